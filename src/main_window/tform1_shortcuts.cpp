#include "main_window/tform1.h"

#include <QApplication>
#include <QCursor>
#include <QFileDialog>
#include <QFrame>
#include <QMessageBox>
#include <QScreen>
#include <cmath>

#include "dialogs/tform2.h"
#include "dialogs/tform4.h"
#include "main_window/shortcut_rules.h"
#include "platform/key_state.h"
#include "widgets/front_dialog.h"

namespace tessarin {

// The global shortcut poll and the pointer marker, on the 20 ms tick.

void TForm1::placeMarker() {
    const QPoint p = QCursor::pos();
    if (const auto m = markerPosition(displays_, monitorNum, float(p.x()), float(p.y()))) {
        Panel4->move(int(std::lround(m->x)), int(std::lround(m->y)));
    }
}

void TForm1::updateDisplays() {
    displays_ = displayList();
    for (QScreen* screen : QGuiApplication::screens()) {
        connect(screen, &QScreen::geometryChanged, this, &TForm1::updateDisplays,
                Qt::UniqueConnection);
    }
}

void TForm1::TtimKeyGetTimer() {
    // The marker is only seen in capture mode; it is placed before it is shown, so an idle tick
    // skips the pointer query (one round trip to the display server fewer, 50 times a second).
    if (Panel4->isVisible()) placeMarker();
    if (gamenModo) return;
    // A modal window of ours is open: the shortcuts wait until it closes.
    if (QApplication::activeModalWidget()) return;
    keyState_->refresh();
    const std::array<bool, 3> held = heldShortcuts(*keyState_, keyCode);
    for (int action = 0; action < 3; ++action) {
        if (held[action]) shortcutAction(action);
    }
}

TForm1::ShortcutBlock TForm1::shortcutBlock() const {
    // A modal window of ours first: it is what the user sees, in capture mode too.
    const QWidget* modal = QApplication::activeModalWidget();
    if (!modal) modal = dialogInFront();
    if (modal) {
        if (modal == Form4) return ShortcutBlock::ShortcutWindow;
        if (modal == Form2) return ShortcutBlock::AboutWindow;
        if (SaveDialog1 && modal == SaveDialog1) return ShortcutBlock::SaveDialog;
        if (qobject_cast<const QMessageBox*>(modal)) return ShortcutBlock::Message;
        return ShortcutBlock::OtherWindow;
    }
    if (gamenModo) return ShortcutBlock::CaptureMode;
    return ShortcutBlock::None;
}

void TForm1::shortcutAction(int action) {
    if (shortcutBlock() != ShortcutBlock::None) return;
    if (action == 0) gamenGetModo();
    if (action == 1) minimise();
    if (action == 2) close();
}

}  // namespace tessarin
