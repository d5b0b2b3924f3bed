// Writes the generated desktop-like picture (panels, window frames, text, a photo-like area)
// to a PNG file, for screenshots that look like a real desktop without being anyone's.
//   make_desktop_picture OUT.png WIDTH HEIGHT
#include <QGuiApplication>

#include "desktop_picture.h"

int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    if (argc != 4) return 2;
    return tessarin::bench::desktopPicture(atoi(argv[2]), atoi(argv[3]))
                   .save(QString::fromLocal8Bit(argv[1]))
               ? 0
               : 1;
}
