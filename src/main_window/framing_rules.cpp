/*
 * Framing geometry in picture pixels for capture mode. Desktop window rectangles are shifted to
 * the monitor's corner and clipped to the picture, and windowAt then searches that top-first list.
 * A frame rectangle is clipped and grown one axis at a time through fitSpan. Sums are taken in 64
 * bits before narrowing back to 32, and results are in picture pixels, view units or
 * device-aligned units as each function needs.
 */
#include "main_window/framing_rules.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace tessarin {

namespace {

// One side of a rectangle cut to [0, limit) and grown to `minimum` (start, end; 64-bit so that
// no stored or listed value can overflow).
struct Span {
    std::int64_t start;
    std::int64_t end;
};
// Capping minimum at limit keeps s at or above zero. For example, start 95, size 10, limit 100,
// minimum 20 clips to [95,100). It is then grown back from the far edge: e = 100, s = 80.
Span fitSpan(std::int64_t start, std::int64_t size, std::int64_t limit, std::int64_t minimum) {
    minimum = std::min(minimum, limit);
    std::int64_t s = std::clamp<std::int64_t>(start, 0, limit);
    // A negative size counts as zero, so the span starts out empty at start.
    std::int64_t e = std::clamp<std::int64_t>(start + std::max<std::int64_t>(size, 0), 0, limit);
    if (e - s < minimum) {
        e = std::min(limit, s + minimum);
        s = e - minimum;
    }
    return {s, e};
}

}  // namespace

std::vector<CropRect> windowsOnPicture(const std::vector<DesktopRect>& windowsTopFirst,
                                       int monitorLeft, int monitorTop, int pictureWidth,
                                       int pictureHeight) {
    std::vector<CropRect> shown;
    shown.reserve(windowsTopFirst.size());
    for (const DesktopRect& w : windowsTopFirst) {
        const std::int64_t left = std::int64_t(w.left) - monitorLeft;
        const std::int64_t top = std::int64_t(w.top) - monitorTop;
        const std::int64_t x0 = std::max<std::int64_t>(left, 0);
        const std::int64_t y0 = std::max<std::int64_t>(top, 0);
        const std::int64_t x1 = std::min<std::int64_t>(left + std::max(w.width, 0), pictureWidth);
        const std::int64_t y1 = std::min<std::int64_t>(top + std::max(w.height, 0), pictureHeight);
        // A window with nothing left after clipping is dropped.
        if (x1 <= x0 || y1 <= y0) continue;
        shown.push_back(
            {std::int32_t(x0), std::int32_t(y0), std::int32_t(x1 - x0), std::int32_t(y1 - y0)});
    }
    return shown;
}

std::optional<CropRect> windowAt(const std::vector<CropRect>& windowsTopFirst, int x, int y) {
    // The first hit is the topmost window because the list is top first; right and bottom edges
    // are exclusive.
    for (const CropRect& w : windowsTopFirst) {
        if (x >= w.left && y >= w.top && std::int64_t(x) < std::int64_t(w.left) + w.width &&
            std::int64_t(y) < std::int64_t(w.top) + w.height)
            return w;
    }
    return std::nullopt;
}

CropRect fitToPicture(const CropRect& rect, int pictureWidth, int pictureHeight, int minimumWidth,
                      int minimumHeight) {
    const Span h = fitSpan(rect.left, rect.width, std::max(pictureWidth, 0), minimumWidth);
    const Span v = fitSpan(rect.top, rect.height, std::max(pictureHeight, 0), minimumHeight);
    return {std::int32_t(h.start), std::int32_t(v.start), std::int32_t(h.end - h.start),
            std::int32_t(v.end - v.start)};
}

int pictureCoordinate(double viewPoint, double areaStart, double scale) {
    // At 150 %, pixel 301 starts at 200.666... units, and 200.666... × 1.5 gives 300.999..., which
    // floors to 300 without the slack.
    const double v = std::floor((viewPoint - areaStart) * scale + 1e-6);
    // NaN fails this test and maps to the lower bound too.
    if (!(v >= -1e9)) return -1000000000;
    if (v > 1e9) return 1000000000;
    return int(v);
}

ViewRect loupePlace(float pointerX, float pointerY, float loupeW, float loupeH, float screenW,
                    float screenH, float gap) {
    const ViewRect candidates[] = {
        {pointerX + gap, pointerY - gap - loupeH, loupeW, loupeH},           // above, right
        {pointerX - gap - loupeW, pointerY - gap - loupeH, loupeW, loupeH},  // above, left
        {pointerX - gap - loupeW, pointerY + gap, loupeW, loupeH},           // below, left
        {pointerX + gap, pointerY + gap, loupeW, loupeH},                    // below, right
    };
    for (const ViewRect& c : candidates) {
        if (c.x >= 0 && c.y >= 0 && c.x + c.w <= screenW && c.y + c.h <= screenH) return c;
    }
    ViewRect c = candidates[0];
    // Where the screen is smaller than the loupe, max wins and the loupe sits at 0.
    c.x = std::max(0.0f, std::min(c.x, screenW - c.w));
    c.y = std::max(0.0f, std::min(c.y, screenH - c.h));
    return c;
}

int deviceAlignedUnits(int units, double devicePixelRatio) {
    // At ratio 1.5, step 2 gives 3.0 device pixels. Then 7 becomes 6, and -3 becomes -4.
    for (int step = 1; step <= 8; ++step) {
        const double device = step * devicePixelRatio;
        if (std::abs(device - std::round(device)) < 1e-6) {
            // Rounded down to a multiple of step, negative values included.
            const int q = units >= 0 ? units / step : -((-units + step - 1) / step);
            return q * step;
        }
    }
    return units;
}

}  // namespace tessarin
