#include "shortcuts/desktop_shortcuts.h"

#include <QCoreApplication>
#include <QFutureWatcher>
#include <QPromise>
#include <QThreadPool>

#include "desktop/desktop_session.h"
#include "settings/settings.h"
#include "shortcuts/desktop_shortcut_rules.h"

namespace tessarin {

namespace {
std::array<QChar, 3> lettersInForce() {
    std::array<QChar, 3> letters;
    for (std::size_t i = 0; i < letters.size(); ++i) letters[i] = QChar(shortcutKeyCodes[i]);
    return letters;
}
}  // namespace

DesktopShortcuts::DesktopShortcuts(bool programReadsKeys, std::unique_ptr<GnomeShortcuts> gnome,
                                   const QString& busName, QObject* parent)
    : QObject(parent),
      programReadsKeys_(programReadsKeys),
      gnome_(std::move(gnome)),
      portal_(busName),
      kde_(currentDesktopSession().kde) {
    connect(&portal_, &PortalShortcuts::activated, this, &DesktopShortcuts::activated);
    connect(&portal_, &PortalShortcuts::statusChanged, this, &DesktopShortcuts::refresh);
}

DesktopShortcuts::~DesktopShortcuts() = default;

void DesktopShortcuts::start() {
    if (programReadsKeys_) return;
    askedLetters_ = lettersInForce();
    portal_.bind(askedLetters_);
}

void DesktopShortcuts::lettersChanged() {
    // A portal that answered (or is still asking) binds the new letters in a new session; one
    // that is not there is not asked again at every click.
    if (!programReadsKeys_ && portal_.status() != PortalShortcuts::Status::NoPortal &&
        portal_.status() != PortalShortcuts::Status::Idle) {
        const std::array<QChar, 3> letters = lettersInForce();
        std::array<bool, 3> changed{};
        for (std::size_t i = 0; i < 3; ++i) changed[i] = letters[i] != askedLetters_[i];
        askedLetters_ = letters;
        if (kde_ && portal_.status() == PortalShortcuts::Status::Answered) {
            // KDE keeps the keys it has: they are set first, then the portal reports them.
            kdeKeys_.set(letters, changed, [this, letters](bool allSet) {
                kdeKeysRefused_ = !allSet;
                portal_.bind(letters);
            });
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
    facts.kdeKeysRefused = kdeKeysRefused_;
    facts.gnomeAvailable = gnome_ != nullptr;
    // While a write is being stored a read gives what was asked for, not what GNOME holds:
    // what was read before is shown until the outcome is known.
    if (gnome_ && !gnomeWriting_) gnomeShown_ = gnome_->read();
    facts.gnome = gnomeShown_;
    facts.programPath = QCoreApplication::applicationFilePath().toStdString();
    facts.keyCodes = shortcutKeyCodes;
    Q_EMIT viewChanged(describeDesktopShortcuts(facts));
}

void DesktopShortcuts::writeGnome(bool add) {
    if (!gnome_ || gnomeWriting_) return;
    const GnomeShortcuts::Entries entries =
        add ? wantedGnomeEntries(QCoreApplication::applicationFilePath().toStdString(),
                                 shortcutKeyCodes)
            : GnomeShortcuts::Entries{};
    if (!gnome_->write(entries)) {
        Q_EMIT gnomeWriteFailed();
        refresh();
        return;
    }
    // The settings store the change in the background (dconf): it is shown once GNOME holds
    // it, and a change that was dropped is said. The wait runs in a thread of the pool.
    gnomeWriting_ = true;
    auto promise = std::make_shared<QPromise<void>>();
    auto* watcher = new QFutureWatcher<void>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, entries] {
        watcher->deleteLater();
        gnomeWriting_ = false;
        refresh();
        if (gnomeShown_ != entries) Q_EMIT gnomeWriteFailed();
    });
    watcher->setFuture(promise->future());
    QThreadPool::globalInstance()->start([promise, gnome = gnome_] {
        promise->start();
        gnome->settle();
        promise->finish();
    });
}

}  // namespace tessarin
