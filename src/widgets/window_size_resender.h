#pragma once

#include <QObject>

class QWindow;

namespace tessarin {

// Makes sure a Wayland compositor learns a window's size after the compositor has resized it.
//
// Qt's Wayland client (6.4) tells the compositor a window's size (its window geometry) only
// while the window counts as exposed, and it stops counting a window as exposed when the
// compositor is late with the signal that a drawn frame was shown (a tenth of a second). A
// resize the compositor asks for in that time (the end of full screen, GNOME on a busy machine)
// is drawn at the new size once the signal comes, but the compositor is never told the window's
// new size: GNOME then keeps the small tool bar as a window covering the whole screen.
//
// Watching the window, this re-sends its size each time it becomes exposed again; on other
// platforms it does nothing.
class WindowSizeResender : public QObject {
    Q_OBJECT
  public:
    // Watches window for as long as both exist; window keeps its parent.
    explicit WindowSizeResender(QWindow* window);

    // How many times the size has been sent again (for tests and logs).
    int resent() const { return resent_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void resend();

    QWindow* window_;
    bool wasExposed_ = false;
    int resent_ = 0;
};

}  // namespace tessarin
