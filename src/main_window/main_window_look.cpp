#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include "desktop/desktop_session.h"
#include "main_window/main_window.h"
#include "platform/full_screen.h"
#include "platform/window_manager.h"
#include "widgets/error_report.h"
#include "widgets/fit_image_view.h"
#include "widgets/title_strip.h"

namespace tessarin {

// The tool bar's look where it depends on the desktop: the title strip of its own where the
// desktop draws none, and how the window keeps out of the monitor's picture. On Wayland a
// window that is hidden and shown again is a new window to the compositor, which places it
// anew (GNOME put it under its top bar); the tool bar's window therefore stays, with nothing
// drawn in it while the picture is taken, and the same window turns full screen and back.

void MainWindow::setUpLook() {
    look_ = toolBarLook(QGuiApplication::platformName().toStdString(),
                        currentDesktopSession().currentDesktop);
    // Nothing drawn must mean see-through: the window gets an alpha channel.
    if (look_.hiding != ToolBarHiding::Unmap) setAttribute(Qt::WA_TranslucentBackground);
    if (look_.ownTitleStrip) {
        // Qt drops the frameless hint while title-bar hints are set.
        setWindowFlags((windowFlags() & ~(Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)) |
                       Qt::FramelessWindowHint);
        titleStrip = new TitleStrip(windowTitle(), this);
        if (auto* outer = qobject_cast<QBoxLayout*>(layout())) outer->insertWidget(0, titleStrip);
        connect(titleStrip, &TitleStrip::closeClicked, this,
                [this] { runGuarded(this, [this] { closeButtonClicked(); }); });
    }
    // A compositor that never makes the window full screen must not leave it see-through.
    revealTimer_ = new QTimer(this);
    revealTimer_->setSingleShot(true);
    revealTimer_->setInterval(1000);
    connect(revealTimer_, &QTimer::timeout, this, &MainWindow::revealPicture);
    restoreTimer_ = new QTimer(this);
    restoreTimer_->setSingleShot(true);
    restoreTimer_->setInterval(1000);
    connect(restoreTimer_, &QTimer::timeout, this, &MainWindow::applyRestoredSize);
}

void MainWindow::prepareFullScreen(QScreen* screen) {
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    if (windowHandle()) windowHandle()->setScreen(screen);
    // Under a window manager the hidden window keeps the tool bar's geometry: the manager maps
    // it full screen and keeps that geometry as the one to restore (one that filled the screen
    // would be taken for a maximised window, whose place the manager keeps). Without one,
    // nobody else makes the window cover the display. A Wayland compositor always does.
    managerDoesFullScreen_ =
        look_.hiding != ToolBarHiding::Unmap || (onX11() && windowManagerDoesFullScreen());
    if (!managerDoesFullScreen_) setGeometry(screen->geometry());
}

void MainWindow::takeOutOfPicture(QScreen* screen) {
    setUpdatesEnabled(true);  // back before the compositor had sized the window back
    toolBarSize_ = size();
    if (titleStrip) titleStrip->hide();
    if (look_.hiding == ToolBarHiding::Unmap) {
        hide();  // before it turns full screen, so nothing of it shows in the picture
    } else {
        setSeeThrough(true);
    }
    if (look_.hiding == ToolBarHiding::ClearInPlace) return;  // full screen with the picture
    prepareFullScreen(screen);
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowFullScreen);
}

void MainWindow::setSeeThrough(bool seeThrough) {
    seeThrough_ = seeThrough;
    bodyPanel->setVisible(!seeThrough);
    if (!seeThrough) return;
    markerPanel->hide();
    // Drawn and handed to the compositor now, before the picture is asked for.
    repaint();
}

bool MainWindow::outOfPicture() const {
    return !isVisible() || seeThrough_;
}

void MainWindow::showPictureFullScreen(QScreen* screen) {
    if (look_.hiding == ToolBarHiding::Unmap) {
        if (!managerDoesFullScreen_) setGeometry(screen->geometry());
        showFullScreen();
        coverMonitorExactly(winId());
        return;
    }
    if (look_.hiding == ToolBarHiding::ClearInPlace) {
        prepareFullScreen(screen);
        setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowFullScreen);
    }
    // Shown once the compositor has made the window full screen: drawn into the tool bar's
    // size first, the picture would flash small where the tool bar was. Its answer is the
    // window's next size (the screen's size as Qt gives it need not be the window's: GNOME at
    // scale 2 in its physical layout).
    revealPending_ = true;
    if (size() != toolBarSize_) {
        revealPicture();  // full screen already (KWin)
    } else {
        sizeAsked_ = size();
        revealTimer_->start();
    }
}

void MainWindow::compositorResized() {
    if (size() == sizeAsked_) return;
    if (revealPending_) revealPicture();
    if (!restoredSize_.isEmpty()) applyRestoredSize();
}

void MainWindow::revealPicture() {
    if (!revealPending_) return;
    revealPending_ = false;
    revealTimer_->stop();
    setSeeThrough(false);
    if (captureMode_) {
        markerPanel->show();
        markerPanel->raise();
    }
}

bool MainWindow::compositorRestoresSize() const {
    // Never full screen (the picture did not come): nothing for the compositor to undo.
    return look_.hiding != ToolBarHiding::Unmap && size() != toolBarSize_;
}

void MainWindow::holdFrameUntilRestored() {
    // Until the compositor has sized the window back, anything drawn would be the tool bar's
    // look at the full screen's size (its title strip above a grey field), shown for a frame or
    // more on the way back: the last frame stays on screen instead.
    if (compositorRestoresSize()) setUpdatesEnabled(false);
}

bool MainWindow::sizeOnceRestored(QSize size) {
    if (!compositorRestoresSize()) return false;
    // A size set before the compositor has answered the end of full screen makes KWin keep
    // the window full screen (at that size, at the screen's corner): the tool bar's size is
    // set once the compositor has sized the window back.
    restoredSize_ = size;
    sizeAsked_ = this->size();
    restoreTimer_->start();
    return true;
}

void MainWindow::applyRestoredSize() {
    if (restoredSize_.isEmpty()) return;
    const QSize size = restoredSize_;
    restoredSize_ = QSize();
    restoreTimer_->stop();
    setFixedSize(size);
    setUpdatesEnabled(true);
}

void MainWindow::backToToolBarLook() {
    revealPending_ = false;
    revealTimer_->stop();
    if (seeThrough_) setSeeThrough(false);
    if (titleStrip) titleStrip->show();
}

}  // namespace tessarin
