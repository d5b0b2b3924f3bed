#pragma once

#include <QImage>

namespace tessarin::bench {

// A generated desktop-like picture: a wallpaper, window frames with title bars, flat panels,
// lines of text drawn by QPainter, a task bar and one photo-like noisy gradient. The same size
// always gives the same pixels. Format_ARGB32, alpha 0xFF everywhere, like a capture.
QImage desktopPicture(int width, int height);

}  // namespace tessarin::bench
