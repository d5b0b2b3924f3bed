#include <QLabel>
#include <QPushButton>

#include "dialogs/fit_text.h"
#include "dialogs/tform4.h"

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

void TForm4::desktopShortcutsCreate() {
    // Beside the rows of the action panel (its top 33, rows at 40, 66 and 92 inside it).
    lblDesktop = makeSmallLabel(this, QStringLiteral("lblDesktop"), QRect(254, 44, 90, 17));
    lblDesktop->setText(tr("デスクトップ"));
    for (std::size_t i = 0; i < 3; ++i) {
        lblDesktopKey[i] = makeSmallLabel(this, QStringLiteral("lblDesktopKey%1").arg(i + 1),
                                          QRect(254, 73 + 26 * int(i), 90, 24));
    }
    btnGnomeAdd = makeOfferButton(this, QStringLiteral("btnGnomeAdd"),
                                  tr("GNOMEのショートカットに登録"), QRect(17, 335, 190, 24));
    btnGnomeAdd->setToolTip(
        tr("GNOME のキーボード設定のカスタムショートカットに、[Ctrl]+[Alt]+変更後のキーで "
           "Tessarin の画面選択モード・最小化・終了を実行するショートカットを登録します。"));
    btnGnomeRemove = makeOfferButton(this, QStringLiteral("btnGnomeRemove"), tr("登録を削除"),
                                     QRect(213, 335, 90, 24));
    btnGnomeRemove->setToolTip(
        tr("Tessarin が GNOME のカスタムショートカットに登録したものを削除します。"));
    ensurePolished();
    for (QWidget* w : {static_cast<QWidget*>(lblDesktop), static_cast<QWidget*>(btnGnomeAdd),
                       static_cast<QWidget*>(btnGnomeRemove)}) {
        const auto* button = qobject_cast<QPushButton*>(w);
        const QString text = button ? button->text() : static_cast<QLabel*>(w)->text();
        fitFontToWidth(w, text, w->width() - 6);
    }
    connect(btnGnomeAdd, &QPushButton::clicked, this, [this] { Q_EMIT gnomeShortcutsAdd(); });
    connect(btnGnomeRemove, &QPushButton::clicked, this, [this] { Q_EMIT gnomeShortcutsRemove(); });
}

void TForm4::showDesktopShortcuts(const DesktopShortcutView& view) {
    lblDesktop->setVisible(view.shown);
    lblDesktop->setToolTip(view.toolTip);
    for (std::size_t i = 0; i < 3; ++i) {
        QLabel* label = lblDesktopKey[i];
        label->setVisible(view.shown);
        label->setText(view.keys[i]);
        label->setToolTip(view.toolTip);
        QFont f = label->font();
        f.setPixelSize(12);
        label->setFont(f);
        fitFontToWidth(label, view.keys[i], label->width());
        // Bound as chosen in the normal text colour; anything else in the focus orange.
        label->setStyleSheet(view.bound[i] ? QString() : QStringLiteral("color: #F69E2D;"));
    }
    btnGnomeAdd->setVisible(view.shown && view.offerGnome);
    btnGnomeRemove->setVisible(view.shown && view.gnomeAdded);
}

}  // namespace tessarin
