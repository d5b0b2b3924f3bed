/*
 * Decides what the shortcut panel shows from DesktopShortcutFacts. For each of the three actions
 * it works out whether the desktop portal or a GNOME custom shortcut binds it, and which key text
 * to show. It also decides whether the GNOME button is offered and which tooltip applies. Nothing
 * is shown when the program reads the keys itself. A portal trigger counts only as Ctrl+Alt plus
 * the action's letter or digit. A GNOME entry counts only when it equals the entry gnomeEntry
 * builds for this program path and key code.
 */
#include "shortcuts/desktop_shortcut_rules.h"

#include <QCoreApplication>
#include <QStringList>

#include "shortcuts/gnome_shortcut_rules.h"

namespace tessarin {

bool triggerIsCtrlAltKey(const QString& trigger, std::uint16_t keyCode) {
    const bool letter = keyCode >= 'A' && keyCode <= 'Z';
    const bool digit = keyCode >= '0' && keyCode <= '9';
    // Other key codes, such as a non-ASCII letter, never match a portal trigger.
    if (!letter && !digit) return false;
    const QString key{QChar(keyCode)};
    // A trigger may list alternatives separated by commas, and any one of them matching is enough;
    // spaces are removed and case is ignored, so "ctrl + alt + g" matches 'G'.
    for (QString one : trigger.split(QLatin1Char(','))) {
        one.remove(QLatin1Char(' '));
        const QStringList parts = one.toUpper().split(QLatin1Char('+'));
        // Exactly two modifiers and the key: "Ctrl+Shift+Alt+G" has four parts and does not count.
        if (parts.size() != 3 || parts.last() != key) continue;
        const QString a = parts[0], b = parts[1];
        const auto isCtrl = [](const QString& m) {
            return m == QLatin1String("CTRL") || m == QLatin1String("CONTROL");
        };
        const auto isAlt = [](const QString& m) { return m == QLatin1String("ALT"); };
        if ((isCtrl(a) && isAlt(b)) || (isAlt(a) && isCtrl(b))) return true;
    }
    return false;
}

GnomeShortcuts::Entries wantedGnomeEntries(const std::string& programPath,
                                           const std::array<std::uint16_t, 3>& keyCodes) {
    GnomeShortcuts::Entries entries;
    for (std::size_t i = 0; i < 3; ++i) {
        entries[i] = gnomeEntry(static_cast<int>(i), programPath, keyCodes[i]);
    }
    return entries;
}

namespace {

using Status = PortalShortcuts::Status;

// GNOME's "<Control><Alt>g" as the window writes keys: "Ctrl+Alt+G".
QString readableGnomeBinding(const std::string& binding) {
    QString text = QString::fromStdString(binding);
    text.replace(QLatin1String("<Control>"), QLatin1String("Ctrl+"));
    text.replace(QLatin1String("<Primary>"), QLatin1String("Ctrl+"));
    text.replace(QLatin1String("<Alt>"), QLatin1String("Alt+"));
    text.replace(QLatin1String("<Shift>"), QLatin1String("Shift+"));
    text.replace(QLatin1String("<Super>"), QLatin1String("Super+"));
    const int last = text.lastIndexOf(QLatin1Char('+'));
    // Only the key after the last '+' is upper-cased: "<Primary><Shift>x" becomes "Ctrl+Shift+X";
    // with no '+', last is -1 and the whole text is upper-cased.
    return text.left(last + 1) + text.mid(last + 1).toUpper();
}

QString toolTipFor(const DesktopShortcutFacts& facts) {
    switch (facts.portal) {
        case Status::Answered:
            return QCoreApplication::translate(
                "tessarin::DesktopShortcuts",
                "デスクトップのショートカット機能に登録したキーです。"
                "デスクトップが別のキーを割り当てている場合は、デスクトップの設定で変更できます。");
        case Status::Asking:
            return QCoreApplication::translate(
                "tessarin::DesktopShortcuts",
                "デスクトップにショートカットの登録を問い合わせています。");
        case Status::Refused:
            return QCoreApplication::translate("tessarin::DesktopShortcuts",
                                               "デスクトップがショートカットの登録を断りました。");
        // Idle and NoPortal fall through to the GNOME or the general text below.
        case Status::Idle:
        case Status::NoPortal:
            break;
    }
    if (facts.gnomeAvailable) {
        return QCoreApplication::translate(
            "tessarin::DesktopShortcuts",
            "GNOME にはアプリがショートカットを登録する機能がありません。"
            "下のボタンで GNOME のカスタムショートカットに登録できます。");
    }
    return QCoreApplication::translate(
        "tessarin::DesktopShortcuts",
        "このデスクトップにはアプリがショートカットを登録する機能がありません。"
        "デスクトップのキーボード設定で tessarin --capture、--minimise、--quit を"
        "キーに割り当ててください。");
}

}  // namespace

DesktopShortcutView describeDesktopShortcuts(const DesktopShortcutFacts& facts) {
    DesktopShortcutView view;
    // The default view is returned as it stands, with nothing marked shown.
    if (facts.programReadsKeys) return view;
    view.shown = true;
    const GnomeShortcuts::Entries wanted = wantedGnomeEntries(facts.programPath, facts.keyCodes);
    for (std::size_t i = 0; i < 3; ++i) {
        const QString& trigger = facts.portalTriggers[i];
        const bool portalBound =
            facts.portal == Status::Answered && triggerIsCtrlAltKey(trigger, facts.keyCodes[i]);
        const auto& gnome = facts.gnome[i];
        // An entry counts when it runs this program on these keys (not an older copy's path).
        const bool gnomeBound = gnome && wanted[i] && gnome->binding == wanted[i]->binding &&
                                gnome->command == wanted[i]->command;
        view.bound[i] = portalBound || gnomeBound;
        if (view.bound[i]) {
            view.keys[i] = QCoreApplication::translate("tessarin::DesktopShortcuts", "登録済み");
        } else if (facts.portal == Status::Answered && !trigger.isEmpty()) {
            view.keys[i] = trigger;
        } else if (gnome) {
            view.keys[i] = readableGnomeBinding(gnome->binding);
        } else if (facts.portal == Status::Asking) {
            view.keys[i] = QCoreApplication::translate("tessarin::DesktopShortcuts", "確認中");
        } else {
            view.keys[i] = QCoreApplication::translate("tessarin::DesktopShortcuts", "未登録");
        }
        // Set for any GNOME entry of ours, even one bound to other keys or an older path.
        if (gnome) view.gnomeAdded = true;
    }
    // Offered only while the portal is Idle, NoPortal or Refused, so a desktop with a portal
    // answer never gets the GNOME button.
    view.offerGnome =
        facts.gnomeAvailable && facts.portal != Status::Answered && facts.portal != Status::Asking;
    view.toolTip = toolTipFor(facts);
    // The KDE notice goes first, on its own line, ahead of the status tooltip chosen above.
    if (facts.kdeKeysRefused) {
        // KDE keeps the keys it has for the portal's shortcuts: the new letters reach it only
        // through its own settings then.
        view.toolTip =
            QCoreApplication::translate(
                "tessarin::DesktopShortcuts",
                "変更後のキーを KDE のショートカット設定に書き込めませんでした。"
                "システム設定の「ショートカット」で Tessarin のキーを変更してください。") +
            QLatin1Char('\n') + view.toolTip;
    }
    return view;
}

}  // namespace tessarin
