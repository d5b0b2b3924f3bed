/*
 * Keeps the desktop's own bindings of the three [Ctrl]+[Alt]+letter shortcuts in step with the
 * settings when the program does not read keys itself. Portal activations reach the main window's
 * shortcutAction only while its key timer runs. Portal status changes, letter changes, GNOME
 * writes and each showing of the shortcut keys window all end in refresh, which gathers the
 * portal, GNOME and key-code facts and hands their description to that window. start makes the
 * first portal bind, and askedLetters_ keeps the letters last asked for so that a later change can
 * tell which ones moved.
 */
#include "app/desktop_shortcuts.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMessageBox>
#include <QTimer>

#include "app/desktop_shortcut_rules.h"
#include "dialogs/tform4.h"
#include "main_window/tform1.h"
#include "settings/settings.h"

namespace tessarin {

namespace {
// Takes each letter from the keyCode setting as it stands at call time, so the letters asked of
// the portal match the codes in force.
std::array<QChar, 3> lettersInForce() {
    std::array<QChar, 3> letters;
    for (std::size_t i = 0; i < letters.size(); ++i) letters[i] = QChar(keyCode[i]);
    return letters;
}
}  // namespace

DesktopShortcuts::DesktopShortcuts(TForm1* form1, TForm4* form4, bool programReadsKeys,
                                   std::unique_ptr<GnomeShortcuts> gnome, const QString& busName,
                                   QObject* parent)
    : QObject(parent),
      form1_(form1),
      form4_(form4),
      programReadsKeys_(programReadsKeys),
      gnome_(std::move(gnome)),
      portal_(busName),
      kde_(currentDesktopIs(qgetenv("XDG_CURRENT_DESKTOP"), "KDE")) {
    // The About window's key monitoring switch stops the desktop's shortcuts as it stops the poll.
    connect(&portal_, &PortalShortcuts::activated, form1_, [this](int action) {
        if (form1_->TtimKeyGet->isActive()) form1_->shortcutAction(action);
    });
    connect(&portal_, &PortalShortcuts::statusChanged, this, &DesktopShortcuts::refresh);
    connect(form4_, &TForm4::lettersChanged, this, &DesktopShortcuts::lettersChanged);
    connect(form4_, &TForm4::gnomeShortcutsAdd, this, [this] { writeGnome(true); });
    connect(form4_, &TForm4::gnomeShortcutsRemove, this, [this] { writeGnome(false); });
    // GNOME's entries may have been changed in its own settings meanwhile.
    form4_->installEventFilter(this);
    // Gives the shortcut keys window a description before any portal status or letter change
    // arrives.
    refresh();
}

DesktopShortcuts::~DesktopShortcuts() = default;

void DesktopShortcuts::start() {
    // When the program reads keys itself, no portal session is opened and askedLetters_ keeps its
    // initial value.
    if (programReadsKeys_) return;
    askedLetters_ = lettersInForce();
    portal_.bind(askedLetters_);
}

bool DesktopShortcuts::eventFilter(QObject* watched, QEvent* event) {
    if (watched == form4_ && event->type() == QEvent::Show) refresh();
    return QObject::eventFilter(watched, event);
}

void DesktopShortcuts::lettersChanged() {
    // A portal that answered (or is still asking) binds the new letters in a new session; one
    // that is not there is not asked again at every click.
    if (!programReadsKeys_ && portal_.status() != PortalShortcuts::Status::NoPortal &&
        portal_.status() != PortalShortcuts::Status::Idle) {
        const std::array<QChar, 3> letters = lettersInForce();
        std::array<bool, 3> changed{};
        // For example, letters going from A,B,C to A,X,C give changed = false,true,false, which
        // kdeKeys_ receives with the letters.
        for (std::size_t i = 0; i < 3; ++i) changed[i] = letters[i] != askedLetters_[i];
        askedLetters_ = letters;
        // The KDE path is taken only after the portal has answered; while it is still asking, the
        // new letters go straight to a new bind.
        if (kde_ && portal_.status() == PortalShortcuts::Status::Answered) {
            // KDE keeps the keys it has: they are set first, then the portal reports them.
            kdeKeys_.set(letters, changed, [this, letters] { portal_.bind(letters); });
        } else {
            portal_.bind(letters);
        }
    }
    refresh();
}

void DesktopShortcuts::refresh() {
    DesktopShortcutFacts facts;
    facts.programReadsKeys = programReadsKeys_;
    facts.portal = portal_.status();
    facts.portalTriggers = portal_.triggers();
    facts.gnomeAvailable = gnome_ != nullptr;
    if (gnome_) facts.gnome = gnome_->read();
    facts.programPath = QCoreApplication::applicationFilePath().toStdString();
    facts.keyCodes = keyCode;
    form4_->showDesktopShortcuts(describeDesktopShortcuts(facts));
}

void DesktopShortcuts::writeGnome(bool add) {
    if (!gnome_) return;
    const GnomeShortcuts::Entries entries =
        add ? wantedGnomeEntries(QCoreApplication::applicationFilePath().toStdString(), keyCode)
            : GnomeShortcuts::Entries{};
    // On failure a warning opens without blocking, over the shortcut keys window, and deletes
    // itself when closed; refresh runs either way so that the window shows what GNOME now holds.
    if (!gnome_->write(entries)) {
        auto* box =
            new QMessageBox(QMessageBox::Warning, QStringLiteral("Tessarin"),
                            tr("GNOME の設定に書き込めませんでした。"), QMessageBox::Ok, form4_);
        box->setObjectName(QStringLiteral("gnomeWriteError"));
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
    }
    refresh();
}

}  // namespace tessarin
