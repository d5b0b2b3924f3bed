#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace tessarin {

// A display's bounds in the desktop's logical units; right and bottom lie one past the edge.
struct DisplayBounds {
    float left = 0;
    float top = 0;
    float right = 0;
    float bottom = 0;
};

struct DisplayChoice {
    int monitorNum = 0;
    float offsetX = 0;  // window's left edge relative to the chosen display
    float offsetY = 0;  // window's top edge relative to the chosen display
};

// The display for capture mode: the one whose bounds contain the window's top-left corner;
// when none does, the last display whose left edge lies strictly left of the window's left
// edge, and display 0 with the window's own edges as offsets when none qualifies either.
DisplayChoice chooseDisplay(std::span<const DisplayBounds> displays, int windowLeft, int windowTop);

// Rounding to the nearest integer, halves to the even neighbour (2.5 -> 2, 3.5 -> 4).
std::int32_t roundHalfEven(double v);

// A crop in picture pixels: left/top of the rectangle and its size, which is also the size of
// the exported picture.
struct CropRect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    friend bool operator==(const CropRect&, const CropRect&) = default;
};

// The picture rectangle under a selection given in view units. scaleX and scaleY turn view
// units into picture pixels (picture size / view size; 1 at 100 % display scale).
CropRect cropRectangle(double x, double y, double w, double h, double scaleX = 1.0,
                       double scaleY = 1.0);

// Copies the rectangle out of a 32-bit picture into dst (dstWidth x dstHeight, the rectangle's
// top-left corner at dst's (0, 0)), clipped to both pictures. Pixels of dst that the copy does
// not reach are set to `fill`. Returns whether every pixel of dst came from the source.
bool copyClipped(const std::uint8_t* src, int srcWidth, int srcHeight, std::ptrdiff_t srcPitch,
                 const CropRect& rect, std::uint8_t* dst, int dstWidth, int dstHeight,
                 std::ptrdiff_t dstPitch, std::uint32_t fill);

// Where the pointer marker goes, in the capture window's units: 20 units right of and below
// the pointer, relative to the chosen display. None when monitorNum names no display.
struct MarkerPosition {
    float x = 0;
    float y = 0;
};
std::optional<MarkerPosition> markerPosition(std::span<const DisplayBounds> displays,
                                             int monitorNum, float pointerX, float pointerY);

// Moves a selection so that it starts inside the area [0, areaW) x [0, areaH) and, where it
// fits, lies wholly inside it. Sizes are kept.
struct FramePlacement {
    float x = 0;
    float y = 0;
};
FramePlacement placeFrameInside(float x, float y, float w, float h, float areaW, float areaH);

// Keyboard framing. The frame's crop moves by `step` picture pixels in the arrow's direction,
// or, with `edge`, only its right edge (left and right arrows) or bottom edge (up and down
// arrows) moves, which grows or shrinks it. The crop stays inside the picture; a shrink stops
// at the minimum size (a crop already below it is not shrunk further).
enum class FrameArrow { Left, Right, Up, Down };
CropRect stepCrop(const CropRect& crop, FrameArrow arrow, bool edge, int step, int pictureWidth,
                  int pictureHeight, int minimumWidth, int minimumHeight);

// The fewest picture pixels that keep a side of the frame at least `minimumUnits` view units
// long at `scale` picture pixels per view unit.
int minimumPixels(double minimumUnits, double scale);

// A rectangle in view units.
struct ViewRect {
    float x = 0;
    float y = 0;
    float w = 0;
    float h = 0;
    friend bool operator==(const ViewRect&, const ViewRect&) = default;
};

// Where a label of labelW x labelH goes beside the frame: inside the screen [0, screenW) x
// [0, screenH) and at least `gap` units clear of the frame, above it, below it, right or left
// of it, whichever fits first. When none fits (the frame fills the screen), inside the frame's
// top-left corner, `gap` units clear of its edges.
ViewRect sizeLabelPlace(const ViewRect& frame, float labelW, float labelH, float screenW,
                        float screenH, float gap);

// The proposed file name for a moment: "yyyymmdd-hhnnss".
std::string timestampName(int year, int month, int day, int hour, int minute, int second);

}  // namespace tessarin
