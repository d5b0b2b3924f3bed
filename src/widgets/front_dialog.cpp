#include "widgets/front_dialog.h"

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QKeyEvent>
#include <QList>
#include <QPointer>
#include <QWindow>

namespace tessarin {

namespace {

class KeysToDialog;

// The filters of the dialogs shown in front now, the latest last. The filters are listed, not
// the dialogs: a filter that is the dialog's child ends while the dialog is being destroyed.
QList<const KeysToDialog*>& filtersInFront() {
    static QList<const KeysToDialog*> filters;
    return filters;
}

// While the dialog is shown: the program's other windows pass their keys to it and keep their
// mouse input, whichever window the compositor gives them to.
class KeysToDialog : public QObject {
  public:
    explicit KeysToDialog(QDialog* dialog) : dialog_(dialog) {
        qApp->installEventFilter(this);
        filtersInFront().append(this);
    }
    ~KeysToDialog() override {
        if (qApp) qApp->removeEventFilter(this);
        filtersInFront().removeAll(this);
    }
    KeysToDialog(const KeysToDialog&) = delete;
    KeysToDialog& operator=(const KeysToDialog&) = delete;

    QDialog* dialog() const { return dialog_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::KeyPress:
            case QEvent::KeyRelease:
            case QEvent::ShortcutOverride:
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::MouseMove:
            case QEvent::Wheel:
            case QEvent::ContextMenu:
            case QEvent::TouchBegin:
            case QEvent::TouchUpdate:
            case QEvent::TouchEnd:
                break;
            default:
                return false;
        }
        if (!dialog_ || !dialog_->isVisible() || !fromOtherWindow(watched)) return false;
        // An open popup (the file name's completion list) has the keys and the mouse: Qt sends
        // them there from any window.
        if (QApplication::activePopupWidget()) return false;
        switch (event->type()) {
            case QEvent::KeyPress:
            case QEvent::KeyRelease: {
                const auto* key = static_cast<QKeyEvent*>(event);
                QKeyEvent copy(key->type(), key->key(), key->modifiers(), key->nativeScanCode(),
                               key->nativeVirtualKey(), key->nativeModifiers(), key->text(),
                               key->isAutoRepeat(), ushort(key->count()));
                // The dialog is the active window for its widgets from now on, as if the
                // compositor had given it the keyboard: some look at their focus (the file
                // dialog's name completion keeps what a typed path passed by without it).
                if (QApplication::activeWindow() != dialog_) QApplication::setActiveWindow(dialog_);
                QWidget* target = dialog_->focusWidget() ? dialog_->focusWidget() : dialog_.data();
                QCoreApplication::sendEvent(target, &copy);
                return true;
            }
            case QEvent::ShortcutOverride:
                // Accepted: the other window's shortcuts do not fire; the key then comes here.
                event->accept();
                return true;
            case QEvent::MouseButtonPress:
                dialog_->raise();
                dialog_->activateWindow();
                return true;
            default:
                return true;
        }
    }

  private:
    // A window of the program other than the dialog and the windows it opened (menus, lists).
    bool fromOtherWindow(QObject* watched) const {
        QWindow* window = qobject_cast<QWindow*>(watched);
        if (!window && watched->isWidgetType()) {
            window = static_cast<QWidget*>(watched)->window()->windowHandle();
        }
        const QWindow* own = dialog_->windowHandle();
        return window && own && window != own && !own->isAncestorOf(window);
    }

    QPointer<QDialog> dialog_;
};

// The window the dialog belongs to gets the keyboard back; under sway it never lost it (asking
// again would only mark it urgent), and is only made the active window for its widgets again.
void giveKeyboardBack(QWidget* owner) {
    if (!owner || !owner->isVisible()) return;
    if (QGuiApplication::focusWindow() != owner->windowHandle()) {
        owner->activateWindow();
    } else if (QApplication::activeWindow() != owner) {
        QApplication::setActiveWindow(owner);
    }
}

}  // namespace

void openInFront(QDialog* dialog) {
    dialog->setWindowModality(Qt::NonModal);
    auto* keys = new KeysToDialog(dialog);
    keys->setParent(dialog);
    QPointer<QWidget> owner = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
    QObject::connect(dialog, &QDialog::finished, keys, [keys, owner] {
        keys->deleteLater();
        giveKeyboardBack(owner);
    });
    dialog->show();
}

QDialog* dialogInFront() {
    const QList<const KeysToDialog*>& filters = filtersInFront();
    for (auto it = filters.crbegin(); it != filters.crend(); ++it) {
        if (QDialog* dialog = (*it)->dialog(); dialog && dialog->isVisible()) return dialog;
    }
    return nullptr;
}

int execInFront(QDialog& dialog) {
    if (QApplication::activeModalWidget()) return dialog.exec();
    QPointer<QDialog> guard(&dialog);
    QPointer<QWidget> owner = dialog.parentWidget() ? dialog.parentWidget()->window() : nullptr;
    {
        dialog.setWindowModality(Qt::NonModal);
        KeysToDialog keys(&dialog);
        QEventLoop loop;
        QObject::connect(&dialog, &QDialog::finished, &loop, &QEventLoop::quit);
        dialog.show();
        // Hidden without an answer, as QDialog::exec() ends then too.
        QObject::connect(dialog.windowHandle(), &QWindow::visibleChanged, &loop,
                         [&loop](bool visible) {
                             if (!visible) loop.quit();
                         });
        loop.exec(QEventLoop::DialogExec);
    }
    giveKeyboardBack(owner);
    return guard ? guard->result() : int(QDialog::Rejected);
}

}  // namespace tessarin
