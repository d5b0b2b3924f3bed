#pragma once

#include <memory>

#include "capture/graphics_api.h"

namespace tessarin {

// The Windows fallback when desktop duplication is refused: GDI reads the display with BitBlt.
// GDI cannot tell whether the screen changed, so every acquire delivers a new frame.
std::unique_ptr<GraphicsApi> makeGdiGraphicsApi();

}  // namespace tessarin
