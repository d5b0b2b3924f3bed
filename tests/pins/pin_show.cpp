// Shows a PNG or JPEG file as a pin, its top-left pixel on device pixel (X, Y) of the primary
// screen, until the pin is closed; prints why when the file is refused (status 1). For looking
// at a pin and for screenshots (screenshot.sh).
//   pin_show FILE X Y [ZOOM]
#include <QApplication>
#include <QScreen>
#include <cstdio>

#include "pins/pin_board.h"
#include "pins/pin_picture_source.h"
#include "pins/pin_window.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: pin_show FILE X Y [ZOOM]\n");
        return 2;
    }
    const tessarin::PinPicture picture =
        tessarin::readPinPictureFile(QString::fromLocal8Bit(argv[1]));
    if (!picture) {
        std::fprintf(stderr, "%s\n", picture.reason().toUtf8().constData());
        return 1;
    }
    tessarin::PinBoard board;
    tessarin::PinWindow* pin =
        board.pinAt(picture.picture(), QColor(0xFF, 0x45, 0x00), QGuiApplication::primaryScreen(),
                    QPoint(atoi(argv[2]), atoi(argv[3])));
    if (argc > 4) pin->setZoom(atof(argv[4]));
    QObject::connect(&board, &tessarin::PinBoard::countChanged, &app, [](int count) {
        if (count == 0) QApplication::quit();
    });
    return app.exec();
}
