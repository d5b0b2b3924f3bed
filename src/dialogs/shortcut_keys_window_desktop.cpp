/*
 * Builds and drives the desktop's column of the shortcut key window. desktopShortcutsCreate,
 * called from createWidgets, makes the heading, three key labels and two GNOME buttons, all
 * hidden; showDesktopShortcuts later shows and fills them from a DesktopShortcutView.
 * attachDesktopShortcuts links the window to a DesktopShortcuts object in both directions: letter
 * changes and GNOME requests go out to it, and its views and write failures come back. showEvent
 * asks it to refresh each time the window opens.
 */
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include "dialogs/fit_text.h"
#include "dialogs/shortcut_keys_window.h"

namespace tessarin {

// The desktop's column: where the desktop, not the program, binds the shortcuts (Wayland), what
// it has bound for each action, and GNOME's custom shortcuts to add or remove. Right of the
// action panel and below the colour list, where the window has room; hidden elsewhere.

namespace {
QLabel* makeSmallLabel(QWidget* parent, const QString& name, QRect geometry) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setGeometry(geometry);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QFont f = label->font();
    f.setPixelSize(12);
    label->setFont(f);
    label->hide();
    return label;
}

// Enter must not write GNOME's settings, so these buttons are not default buttons. They stay
// hidden until a view offers them.
QPushButton* makeOfferButton(QWidget* parent, const QString& name, const QString& text,
                             QRect geometry) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setGeometry(geometry);
    button->setAutoDefault(false);
    QFont f = button->font();
    f.setPixelSize(12);
    button->setFont(f);
    button->hide();
    return button;
}
}  // namespace

void ShortcutKeysWindow::desktopShortcutsCreate() {
    // Beside the rows of the action panel (its top 33, rows at 40, 66 and 92 inside it).
    desktopHeading = makeSmallLabel(this, QStringLiteral("desktopHeading"), QRect(254, 44, 90, 17));
    desktopHeading->setText(tr("デスクトップ"));
    for (std::size_t i = 0; i < 3; ++i) {
        // Row i sits at 73 + 26 i, so i 1 gives 99 = 33 + 66, level with the second action row.
        desktopKeyLabels[i] = makeSmallLabel(this, QStringLiteral("desktopKeyLabels%1").arg(i + 1),
                                             QRect(254, 73 + 26 * int(i), 90, 24));
    }
    gnomeAddButton = makeOfferButton(this, QStringLiteral("gnomeAddButton"),
                                     tr("GNOMEのショートカットに登録"), QRect(17, 335, 190, 24));
    gnomeAddButton->setToolTip(
        tr("GNOME のキーボード設定のカスタムショートカットに、[Ctrl]+[Alt]+変更後のキーで "
           "Tessarin の画面選択モード・最小化・終了を実行するショートカットを登録します。"));
    gnomeRemoveButton = makeOfferButton(this, QStringLiteral("gnomeRemoveButton"), tr("登録を削除"),
                                        QRect(213, 335, 90, 24));
    gnomeRemoveButton->setToolTip(
        tr("Tessarin が GNOME のカスタムショートカットに登録したものを削除します。"));
    ensurePolished();
    for (QWidget* w : {static_cast<QWidget*>(desktopHeading), static_cast<QWidget*>(gnomeAddButton),
                       static_cast<QWidget*>(gnomeRemoveButton)}) {
        const auto* button = qobject_cast<QPushButton*>(w);
        const QString text = button ? button->text() : static_cast<QLabel*>(w)->text();
        // Six pixels are left for the button frame and the margin. The static_cast is valid
        // because desktopHeading is the only widget here that is not a button.
        fitFontToWidth(w, text, w->width() - 6);
    }
    // The window only emits these signals; attachDesktopShortcuts connects them to the GNOME
    // writes.
    connect(gnomeAddButton, &QPushButton::clicked, this, [this] { Q_EMIT gnomeShortcutsAdd(); });
    connect(gnomeRemoveButton, &QPushButton::clicked, this,
            [this] { Q_EMIT gnomeShortcutsRemove(); });
}

void ShortcutKeysWindow::showDesktopShortcuts(const DesktopShortcutView& view) {
    desktopHeading->setVisible(view.shown);
    desktopHeading->setToolTip(view.toolTip);
    for (std::size_t i = 0; i < 3; ++i) {
        QLabel* label = desktopKeyLabels[i];
        label->setVisible(view.shown);
        label->setText(view.keys[i]);
        label->setToolTip(view.toolTip);
        // The font is reset to 12 px before each fit because fitFontToWidth only shrinks. Without
        // the reset, a long key text shown once would leave later, shorter texts small.
        QFont f = label->font();
        f.setPixelSize(12);
        label->setFont(f);
        fitFontToWidth(label, view.keys[i], label->width());
        // Bound as chosen in the normal text colour; anything else in the focus orange.
        label->setStyleSheet(view.bound[i] ? QString() : QStringLiteral("color: #F69E2D;"));
    }
    // The add button needs the view shown and GNOME offered; the remove button needs the view
    // shown and entries already added.
    gnomeAddButton->setVisible(view.shown && view.offerGnome);
    gnomeRemoveButton->setVisible(view.shown && view.gnomeAdded);
}

void ShortcutKeysWindow::attachDesktopShortcuts(DesktopShortcuts& shortcuts) {
    // QPointer becomes null if the object is destroyed, and showEvent then skips the refresh.
    desktopShortcuts_ = &shortcuts;
    connect(this, &ShortcutKeysWindow::lettersChanged, &shortcuts,
            &DesktopShortcuts::lettersChanged);
    connect(this, &ShortcutKeysWindow::gnomeShortcutsAdd, &shortcuts,
            [&shortcuts] { shortcuts.writeGnome(true); });
    connect(this, &ShortcutKeysWindow::gnomeShortcutsRemove, &shortcuts,
            [&shortcuts] { shortcuts.writeGnome(false); });
    connect(&shortcuts, &DesktopShortcuts::viewChanged, this,
            &ShortcutKeysWindow::showDesktopShortcuts);
    connect(&shortcuts, &DesktopShortcuts::gnomeWriteFailed, this,
            &ShortcutKeysWindow::showGnomeWriteError);
    shortcuts.refresh();
}

void ShortcutKeysWindow::showEvent(QShowEvent* event) {
    // GNOME's entries may have been changed in its own settings meanwhile.
    if (desktopShortcuts_) desktopShortcuts_->refresh();
    QDialog::showEvent(event);
}

void ShortcutKeysWindow::showGnomeWriteError() {
    auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Tessarin"),
                                tr("GNOME の設定に書き込めませんでした。"), QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("gnomeWriteError"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    // open() shows the box window-modal without blocking this handler, and WA_DeleteOnClose frees
    // each box once it is closed.
    box->open();
}

}  // namespace tessarin
