#pragma once

#include <QColor>
#include <QFileDialog>
#include <QImage>
#include <QPoint>
#include <QPointer>
#include <QWidget>

class QMenu;
class QScreen;

namespace tessarin {

// A picture kept on screen: a window without a title bar, above other windows where the desktop
// allows it, showing the pinned pixels inside a thin border of the frame colour. At 100 % one
// picture pixel is one device pixel at any display scale: the picture is drawn in device pixels,
// never through Qt's scaling of view units. A left drag moves it, the wheel zooms it,
// [Ctrl]+wheel changes its opacity, [Ctrl]+[C] copies it, a double click or [Esc] closes it; its
// context menu copies, saves, returns to 100 %, closes it or closes every pin.
// It deletes itself when closed.
class PinWindow : public QWidget {
    Q_OBJECT
  public:
    // The border's width in device pixels, at least: a window on a whole view unit may leave
    // up to one more device pixel of border on each side (see pinPlacement()).
    static constexpr int kBorder = 1;

    // `picture` is shared, not copied, and never changed. The border takes `frameColor`
    // without its alpha (the border is always drawn).
    PinWindow(const QImage& picture, const QColor& frameColor);
    ~PinWindow() override;

    // Puts the window on `screen` so that the picture's top-left pixel is device pixel
    // `devicePixel` of that screen, counted from its top-left corner, at 100 %.
    void placeAt(QScreen* screen, QPoint devicePixel);

    const QImage& picture() const { return picture_; }
    // The zoom (1 is 100 %) and where the picture is inside the window, in device pixels.
    double zoom() const { return zoom_; }
    QRect pictureDeviceRect() const;
    // The window's ratio of device pixels to view units, as the picture is laid out for it.
    double layoutRatio() const { return ratio_; }

    // Zooms to `zoom` keeping the picture pixel under `anchor` (global view units) where it is;
    // returns false, changing nothing, for a zoom whose window would be too large.
    bool setZoomAround(double zoom, QPoint anchor);
    // Zooms to `zoom`, the window's top-left corner staying where it is; false as above.
    bool setZoom(double zoom);
    // Back to 100 %: the picture returns to the pixels it was placed on.
    void resetZoom() { setZoom(1); }
    // The opacity, 0.2 to 1.
    void setOpacityLevel(double opacity);

    // Puts the picture's pixels (at 100 %) on the clipboard.
    void copyToClipboard();
    // Opens the save dialog (JPEG or PNG, the moment's time stamp as the name) and saves the
    // picture under the name chosen; a failure is reported in a message box.
    void saveWithDialog();

    // The save dialog while it exists, for tests.
    QFileDialog* saveDialog() const { return saveDialog_; }
    // The context menu once it has been shown, for tests.
    QMenu* contextMenu() const { return menu_; }

  Q_SIGNALS:
    // The context menu's "close all pins".
    void closeAllRequested();
    // The window is closing (it is deleted at the next turn of the event loop).
    void closing();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void applyRatio(double ratio);
    void updateWindowSize();
    void screenChanged(QScreen* screen);
    QMenu* buildMenu();

    const QImage picture_;
    const QColor frameColor_;
    double zoom_ = 1;
    double ratio_ = 1;
    QPoint pictureOffset_{kBorder, kBorder};  // device pixels inside the window
    int wheelRest_ = 0;                       // wheel angle not yet a whole notch

    // A left-button drag the pin makes itself (where the desktop offers no move of its own):
    // where it started, and whether the pointer has gone far enough to move the window.
    bool pressed_ = false;
    bool moving_ = false;
    QPoint pressGlobal_;
    QPoint pressWindowPos_;

    QMenu* menu_ = nullptr;
    QPointer<QFileDialog> saveDialog_;
    bool screenWatched_ = false;
};

}  // namespace tessarin
