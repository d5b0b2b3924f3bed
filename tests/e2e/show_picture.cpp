// Shows a known picture in a frameless window covering the given rectangle of the desktop, so
// the end-to-end tests have screen content whose every pixel they can check.
//   show_picture X Y WIDTH HEIGHT [managed|window|maximised] [FILE]
// FILE: show that picture instead of the generated one (for screenshots).
// "managed" leaves the window to the window manager (full screen) instead of bypassing it, so
// that the program under test can be stacked above it; "window" is an ordinary framed window of
// that size, another program the user works in; "maximised" is such a window maximised, one that
// covers every window that does not stay above the others.
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QWidget>

namespace {

// Every pixel differs from its neighbours, so an off-by-one crop cannot match by accident.
QImage knownPicture(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < w; ++x) {
            row[x] = qRgb((x * 7 + y * 3) & 255, (y * 5 + (x >> 3)) & 255, ((x ^ y) * 11) & 255);
        }
    }
    return img;
}

class PictureWindow : public QWidget {
  public:
    explicit PictureWindow(QImage img) : img_(std::move(img)) {}

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.drawImage(0, 0, img_);
    }

  private:
    QImage img_;
};

}  // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    if (argc < 5 || argc > 7) return 2;
    const bool managed = argc >= 6 && QByteArray(argv[5]) == "managed";
    const bool framed = argc >= 6 && QByteArray(argv[5]) == "window";
    const bool maximised = argc >= 6 && QByteArray(argv[5]) == "maximised";
    const QString file = argc == 7 ? QString::fromLocal8Bit(argv[6]) : QString();
    const int x = atoi(argv[1]), y = atoi(argv[2]), w = atoi(argv[3]), h = atoi(argv[4]);
    PictureWindow win(file.isEmpty() ? knownPicture(w, h) : QImage(file));
    win.setGeometry(x, y, w, h);
    if (maximised) {
        win.setWindowTitle(QStringLiteral("maximised"));
        win.showMaximized();
    } else if (framed) {
        win.show();
    } else if (managed) {
        win.setWindowFlags(Qt::FramelessWindowHint);
        win.showFullScreen();
    } else {
        win.setWindowFlags(Qt::FramelessWindowHint | Qt::BypassWindowManagerHint);
        win.show();
    }
    return app.exec();
}
