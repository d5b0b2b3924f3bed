#include "main_window/main_window.h"

#include <QApplication>
#include <QCursor>
#include <QFileDialog>
#include <QFrame>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <cmath>

#include "dialogs/about_window.h"
#include "dialogs/shortcut_keys_window.h"
#include "platform/key_state.h"
#include "shortcuts/desktop_shortcuts.h"
#include "shortcuts/shortcut_rules.h"
#include "widgets/front_dialog.h"

namespace tessarin {

// The global shortcut poll and the pointer marker, on the 20 ms tick.

void MainWindow::placeMarker() {
    const QPoint p = QCursor::pos();
    if (const auto m = markerPosition(displays_, captureMonitor_, float(p.x()), float(p.y()))) {
        markerPanel->move(int(std::lround(m->x)), int(std::lround(m->y)));
    }
}

void MainWindow::updateDisplays() {
    displays_ = displayList();
    for (QScreen* screen : QGuiApplication::screens()) {
        connect(screen, &QScreen::geometryChanged, this, &MainWindow::updateDisplays,
                Qt::UniqueConnection);
    }
}

void MainWindow::keyPollTick() {
    // The marker is only seen in capture mode; it is placed before it is shown, so an idle tick
    // skips the pointer query (one round trip to the display server fewer, 50 times a second).
    if (markerPanel->isVisible()) placeMarker();
    if (captureMode_) return;
    // A modal window of ours is open: the shortcuts wait until it closes.
    if (QApplication::activeModalWidget()) return;
    keyState_->refresh();
    const std::array<bool, 3> held = heldShortcuts(*keyState_, shortcutKeyCodes);
    for (int action = 0; action < 3; ++action) {
        if (held[action]) shortcutAction(action);
    }
}

MainWindow::ShortcutBlock MainWindow::shortcutBlock() const {
    // A modal window of ours first: it is what the user sees, in capture mode too.
    const QWidget* modal = QApplication::activeModalWidget();
    if (!modal) modal = dialogInFront();
    if (modal) {
        if (modal == theShortcutKeysWindow) return ShortcutBlock::ShortcutWindow;
        if (modal == theAboutWindow) return ShortcutBlock::AboutWindow;
        if (saveDialog && modal == saveDialog) return ShortcutBlock::SaveDialog;
        if (qobject_cast<const QMessageBox*>(modal)) return ShortcutBlock::Message;
        return ShortcutBlock::OtherWindow;
    }
    if (captureMode_) return ShortcutBlock::CaptureMode;
    return ShortcutBlock::None;
}

void MainWindow::shortcutAction(int action) {
    if (shortcutBlock() != ShortcutBlock::None) return;
    if (action == 0) enterCaptureMode();
    if (action == 1) minimise();
    if (action == 2) close();
}

void MainWindow::attachDesktopShortcuts(DesktopShortcuts& shortcuts) {
    // The About window's key monitoring switch stops the desktop's shortcuts as it stops the poll.
    connect(&shortcuts, &DesktopShortcuts::activated, this, [this](int action) {
        if (keyPollTimer->isActive()) shortcutAction(action);
    });
}

}  // namespace tessarin
