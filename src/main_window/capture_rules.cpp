/*
 * Stateless geometry and naming helpers for capture mode: choosing the display under a window,
 * turning a view-unit selection into picture pixels with half-even rounding, copying a clipped
 * block of 4-byte pixels, keeping a frame, a crop and its size label on screen, and formatting a
 * file name. Each result depends only on the arguments, so the functions can be combined in any
 * order, such as cropRectangle feeding copyClipped or stepCrop.
 */
#include "main_window/capture_rules.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace tessarin {

DisplayChoice chooseDisplay(std::span<const DisplayBounds> displays, int windowLeft,
                            int windowTop) {
    const double wl = windowLeft, wt = windowTop;
    // The display that shows the window's top-left corner is the one the user is looking at.
    for (std::size_t i = 0; i < displays.size(); ++i) {
        const DisplayBounds& b = displays[i];
        // Half-open test: with a display spanning 0 to 1920, a corner at x = 1920 belongs to the
        // next display, not this one.
        if (wl >= b.left && wl < b.right && wt >= b.top && wt < b.bottom) {
            return {int(i), float(wl - b.left), float(wt - b.top)};
        }
    }
    // A window outside every display: the last display left of the window's left edge.
    DisplayChoice c{0, float(wl), float(wt)};
    for (std::size_t i = 0; i < displays.size(); ++i) {
        const DisplayBounds& b = displays[i];
        // Later displays overwrite earlier ones, so the last match in span order wins, not the
        // nearest display.
        if (double(b.left) < wl) c = {int(i), float(wl - b.left), float(wt - b.top)};
    }
    return c;
}

std::int32_t roundHalfEven(double v) {
    // nearbyint honours the current rounding mode, which is round-to-nearest-even by default.
    const double r = std::nearbyint(v);
    constexpr double lo = std::numeric_limits<std::int32_t>::min();
    constexpr double hi = std::numeric_limits<std::int32_t>::max();
    // Written as a negated comparison so that a NaN, which fails every comparison, also ends up at
    // the int32 minimum.
    if (!(r >= lo)) return std::numeric_limits<std::int32_t>::min();
    if (r > hi) return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(r);
}

CropRect cropRectangle(double x, double y, double w, double h, double scaleX, double scaleY) {
    CropRect r;
    r.left = roundHalfEven(x * scaleX);
    r.top = roundHalfEven(y * scaleY);
    // Negative sizes become 0; -0.4 rounds to 0 anyway.
    r.width = std::max(0, roundHalfEven(w * scaleX));
    r.height = std::max(0, roundHalfEven(h * scaleY));
    return r;
}

bool copyClipped(const std::uint8_t* src, int srcWidth, int srcHeight, std::ptrdiff_t srcPitch,
                 const CropRect& rect, std::uint8_t* dst, int dstWidth, int dstHeight,
                 std::ptrdiff_t dstPitch, std::uint32_t fill) {
    // The block of rect that lies inside the source, in source coordinates (64-bit: no overflow).
    const std::int64_t rw = std::min<std::int64_t>(rect.width, dstWidth);
    const std::int64_t rh = std::min<std::int64_t>(rect.height, dstHeight);
    const std::int64_t x0 = std::max<std::int64_t>(rect.left, 0);
    const std::int64_t y0 = std::max<std::int64_t>(rect.top, 0);
    const std::int64_t x1 = std::min<std::int64_t>(std::int64_t(rect.left) + rw, srcWidth);
    const std::int64_t y1 = std::min<std::int64_t>(std::int64_t(rect.top) + rh, srcHeight);
    // No copy at all when src is null or the rect misses the source entirely; dst is then all
    // fill.
    const bool any = src != nullptr && x1 > x0 && y1 > y0;
    // The fill is skipped only when the copied block exactly covers dst from its origin, since
    // every pixel is then overwritten.
    const bool whole =
        any && x0 == rect.left && y0 == rect.top && x1 - x0 == dstWidth && y1 - y0 == dstHeight;
    if (!whole) {
        for (int y = 0; y < dstHeight; ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(dst + y * dstPitch);
            std::fill(row, row + dstWidth, fill);
        }
    }
    if (!any) return false;
    const std::size_t bytes = std::size_t(x1 - x0) * 4;
    // Where the clipped block lands in dst: with rect.left = -10, x0 is 0 and dx is 10, so the
    // first 10 columns of each dst row keep the fill.
    const std::int64_t dx = x0 - rect.left;
    const std::int64_t dy = y0 - rect.top;
    for (std::int64_t y = y0; y < y1; ++y) {
        std::memcpy(dst + (y - y0 + dy) * dstPitch + dx * 4, src + y * srcPitch + x0 * 4, bytes);
    }
    // A partial copy returns false even though some pixels came from the source.
    return whole;
}

std::optional<MarkerPosition> markerPosition(std::span<const DisplayBounds> displays,
                                             int monitorNum, float pointerX, float pointerY) {
    if (monitorNum < 0 || std::size_t(monitorNum) >= displays.size()) return std::nullopt;
    const DisplayBounds& b = displays[std::size_t(monitorNum)];
    // Pointer at (2000, 100) on a display whose left is 1920 and top is 0 gives (100, 120).
    return MarkerPosition{float(double(pointerX) + 20.0 - b.left),
                          float(double(pointerY) + 20.0 - b.top)};
}

FramePlacement placeFrameInside(float x, float y, float w, float h, float areaW, float areaH) {
    auto place = [](float p, float size, float area) {
        // With p = 900, size 200 and area 1000 the frame starts at 800; a frame larger than the
        // area goes negative here and is then held at 0, overflowing the far side.
        if (p + size > area) p = area - size;  // slide back so the whole frame shows
        return std::max(p, 0.0f);              // and never start outside the picture
    };
    return {place(x, w, areaW), place(y, h, areaH)};
}

CropRect stepCrop(const CropRect& crop, FrameArrow arrow, bool edge, int step, int pictureWidth,
                  int pictureHeight, int minimumWidth, int minimumHeight) {
    const bool horizontal = arrow == FrameArrow::Left || arrow == FrameArrow::Right;
    const std::int64_t delta =
        (arrow == FrameArrow::Left || arrow == FrameArrow::Up) ? -std::int64_t(step) : step;
    CropRect r = crop;
    std::int32_t& start = horizontal ? r.left : r.top;
    std::int32_t& size = horizontal ? r.width : r.height;
    const std::int64_t limit = horizontal ? pictureWidth : pictureHeight;
    const std::int64_t minimum = horizontal ? minimumWidth : minimumHeight;
    if (edge) {
        // The far edge moves: never past the picture, never below the minimum.
        const std::int64_t lo = std::min<std::int64_t>(size, minimum);
        const std::int64_t hi = std::max<std::int64_t>(size, limit - start);
        size = std::int32_t(std::clamp<std::int64_t>(size + delta, lo, hi));
    } else {
        // The whole crop moves: its start stays where all of it lies inside the picture.
        const std::int64_t lo = std::min<std::int64_t>(start, 0);
        const std::int64_t hi = std::max<std::int64_t>(start, limit - size);
        start = std::int32_t(std::clamp<std::int64_t>(start + delta, lo, hi));
    }
    return r;
}

int minimumPixels(double minimumUnits, double scale) {
    // A little slack: 15 units at 150 % are 22.5 pixels, which must give 23, not 22 or 24.
    return int(std::ceil(minimumUnits * scale - 1e-6));
}

ViewRect sizeLabelPlace(const ViewRect& frame, float labelW, float labelH, float screenW,
                        float screenH, float gap) {
    // When the label is larger than the area, area - size is negative and the 0 wins, so the label
    // starts at the area's edge.
    auto inside = [](float p, float size, float area) {
        return std::max(0.0f, std::min(p, area - size));
    };
    // Clear when the label ends at least `gap` before the frame or starts at least `gap` past it
    // on either axis.
    auto clear = [&](const ViewRect& l) {
        return l.x + l.w + gap <= frame.x || l.x >= frame.x + frame.w + gap ||
               l.y + l.h + gap <= frame.y || l.y >= frame.y + frame.h + gap;
    };
    // Labels above or below align with the frame's left edge, those right or left with its top,
    // pulled back onto the screen.
    const float left = inside(frame.x, labelW, screenW);
    const float top = inside(frame.y, labelH, screenH);
    const ViewRect candidates[] = {
        {left, frame.y - gap - labelH, labelW, labelH},   // above
        {left, frame.y + frame.h + gap, labelW, labelH},  // below
        {frame.x + frame.w + gap, top, labelW, labelH},   // right
        {frame.x - gap - labelW, top, labelW, labelH},    // left
    };
    // A frame touching the top of the screen puts the first candidate at negative y, so the label
    // goes below.
    for (const ViewRect& c : candidates) {
        const bool onScreen = c.x >= 0 && c.y >= 0 && c.x + c.w <= screenW && c.y + c.h <= screenH;
        if (onScreen && clear(c)) return c;
    }
    return {inside(frame.x + gap, labelW, screenW), inside(frame.y + gap, labelH, screenH), labelW,
            labelH};
}

std::string timestampName(int year, int month, int day, int hour, int minute, int second) {
    char buf[32];
    // Each modulo keeps a field to its width: year 12345 is written as 2345.
    std::snprintf(buf, sizeof buf, "%04d%02d%02d-%02d%02d%02d", year % 10000, month % 100,
                  day % 100, hour % 100, minute % 100, second % 100);
    return buf;
}

}  // namespace tessarin
