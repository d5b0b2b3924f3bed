#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>

class QScreen;

namespace tessarin {

class PinWindow;

// The open pins of the program: it shows new ones and closes them all, from a pin's menu or
// when the program ends (its owner, the main window, destroys it then). The pins are windows of
// their own, not children of the tool bar, so minimising the tool bar leaves them on screen.
class PinBoard : public QObject {
    Q_OBJECT
  public:
    explicit PinBoard(QObject* parent = nullptr);
    ~PinBoard() override;
    PinBoard(const PinBoard&) = delete;
    PinBoard& operator=(const PinBoard&) = delete;

    // Shows `picture` as a new pin whose top-left picture pixel is device pixel `devicePixel`
    // of `screen` (counted from the screen's top-left corner), so a region pinned from the
    // frozen picture stays exactly where it was. The picture is shared, not copied. Null (no
    // window) for a null picture.
    PinWindow* pinAt(const QImage& picture, const QColor& frameColor, QScreen* screen,
                     QPoint devicePixel);
    // Shows `picture` as a new pin in the middle of `screen`, at 100 % or, when it is larger
    // than the screen, reduced to the largest zoom step that fits (for a file or the clipboard).
    PinWindow* pinInMiddle(const QImage& picture, const QColor& frameColor, QScreen* screen);

    // Closes every pin.
    void closeAll();
    // Hides every pin, or shows them again (capture mode may want them out of the way; hidden
    // pins still count).
    void setPinsShown(bool shown);
    // The pins open (not closed), shown or hidden.
    int count() const;
    QList<PinWindow*> pins() const;

  Q_SIGNALS:
    void countChanged(int count);

  private:
    PinWindow* add(PinWindow* pin);

    void forget(const PinWindow* pin);

    QList<QPointer<PinWindow>> pins_;
    bool shown_ = true;
};

}  // namespace tessarin
