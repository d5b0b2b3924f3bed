#pragma once

#include <algorithm>
#include <cmath>

namespace tessarin {

// The loupe: kLoupeCells x kLoupeCells picture pixels around the one under the pointer, each
// shown as a square cell of kLoupeCellUnits view units, whole device pixels at any scale. No Qt:
// the framing rules place the loupe with the same figures.
inline constexpr int kLoupeCells = 15;
inline constexpr double kLoupeCellUnits = 8.0;

// Device pixels a cell takes at this device pixel ratio (at least one).
inline int loupeCellPixels(double devicePixelRatio) {
    const double r = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    return std::max(1, int(std::lround(kLoupeCellUnits * r)));
}

}  // namespace tessarin
