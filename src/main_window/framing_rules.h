#pragma once

#include <optional>
#include <vector>

#include "capture/desktop_rect.h"
#include "main_window/capture_rules.h"

namespace tessarin {

// The rules behind the framing helpers of capture mode: the windows of the frozen monitor,
// a rectangle put back on the picture, and the loupe's place. Everything that has to
// be exact is in picture pixels, which are the monitor's own pixels at any display scale.

// The windows as the monitor's picture shows them: each rectangle (desktop device pixels,
// topmost window first) made relative to the monitor's top-left corner and cut to the picture,
// pictureWidth x pictureHeight pixels from that corner. Windows that show nothing on it are
// dropped; the stacking order stays.
std::vector<CropRect> windowsOnPicture(const std::vector<DesktopRect>& windowsTopFirst,
                                       int monitorLeft, int monitorTop, int pictureWidth,
                                       int pictureHeight);

// The topmost window that holds picture pixel (x, y); nothing when none does.
std::optional<CropRect> windowAt(const std::vector<CropRect>& windowsTopFirst, int x, int y);

// A rectangle made fit for the frame: cut to the picture, then, where it is narrower or lower
// than the minimum, grown to it towards the picture's far side (back from its far edge when
// there is no room). A rectangle wholly outside the picture becomes a rectangle of the minimum
// size at the nearest edge. A picture smaller than the minimum gives the whole picture.
CropRect fitToPicture(const CropRect& rect, int pictureWidth, int pictureHeight, int minimumWidth,
                      int minimumHeight);

// The picture pixel under a point of the view, along one axis: the view's point minus where
// the picture starts in the view, times picture pixels per view unit, rounded down. A little
// slack keeps a point that lies exactly on a pixel's edge (pixel 301 at 150 % is 200.666...
// units) on that pixel despite floating-point error.
int pictureCoordinate(double viewPoint, double areaStart, double scale);

// Where the loupe goes beside the pointer, in view units: `gap` units above and right of it,
// else above and left, below and left, below and right (where the pointer marker trails the
// pointer), whichever lies wholly inside the screen [0, screenW) x [0, screenH) first. The
// pointer's own pixel is never under it. On a screen too small for every place, the first
// place pushed inside the screen.
ViewRect loupePlace(float pointerX, float pointerY, float loupeW, float loupeH, float screenW,
                    float screenH, float gap);

// The nearest whole view unit at or before `units` that starts on a whole device pixel at this
// ratio (every other unit at 150 %, every fourth at 125 %), so that a widget placed there
// draws its device pixels exactly. Ratios that no small step fits are left as they are.
int deviceAlignedUnits(int units, double devicePixelRatio);

}  // namespace tessarin
