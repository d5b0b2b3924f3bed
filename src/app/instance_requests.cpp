/*
 * Carries out a request from another start of the program on the main window and returns whether
 * it was done, with a sentence explaining the outcome. Show is always acted on. The other commands
 * are refused while the window reports any shortcut block.
 */
#include "app/instance_requests.h"

#include <QTimer>

#include "main_window/tform1.h"

namespace tessarin {

namespace {

// Gives the end of a refusal sentence. OtherWindow and None share the general wording, though
// answerInstanceRequest never passes None.
QString blockReason(TForm1::ShortcutBlock block) {
    switch (block) {
        case TForm1::ShortcutBlock::CaptureMode:
            return QStringLiteral("it is in capture mode ([Esc] there returns to the tool bar)");
        case TForm1::ShortcutBlock::AboutWindow:
            return QStringLiteral("its About window is open");
        case TForm1::ShortcutBlock::ShortcutWindow:
            return QStringLiteral("its shortcut key window is open");
        case TForm1::ShortcutBlock::SaveDialog:
            return QStringLiteral("its save dialog is open");
        case TForm1::ShortcutBlock::Message:
            return QStringLiteral("it shows a message that waits for an answer");
        case TForm1::ShortcutBlock::OtherWindow:
        case TForm1::ShortcutBlock::None:
            break;
    }
    return QStringLiteral("another of its windows is open");
}

// done and refused only pair the text with the outcome flag; true means carried out.
InstanceAnswer done(const QString& text) {
    return {true, text};
}
InstanceAnswer refused(const QString& text) {
    return {false, text};
}

}  // namespace

InstanceAnswer answerInstanceRequest(TForm1& form, const InstanceRequest& request) {
    // Show is answered before the block check, so a second start reaches the tool bar even while a
    // dialog or capture mode is open.
    if (request.command == InstanceCommand::Show) {
        const QString running =
            gamenModo ? QStringLiteral("already running on this desktop, in capture mode")
                      : QStringLiteral("already running on this desktop");
        switch (form.bringForward(request.activationToken)) {
            case TForm1::Forward::BroughtForward:
                return done(running + QStringLiteral(": brought its tool bar forward"));
            case TForm1::Forward::Restored:
                return done(running + QStringLiteral(": restored its minimised tool bar and "
                                                     "brought it forward"));
            // Asked, and any value the switch does not list, end in the "asked the desktop" answer
            // below.
            case TForm1::Forward::Asked:
                break;
        }
        return done(running + QStringLiteral(": asked the desktop to bring its tool bar forward"));
    }
    const TForm1::ShortcutBlock block = form.shortcutBlock();
    if (block != TForm1::ShortcutBlock::None) return refused(blockReason(block));
    switch (request.command) {
        case InstanceCommand::Capture:
            // 0 and 1 here match the Capture and Minimise values of InstanceCommand. Success is
            // judged only by whether form.timChap is active right after the call.
            form.shortcutAction(0);
            // The capture runs once the window is out of the picture; a back-end that cannot
            // capture at all is known at once (and the tool bar says so on the screen too).
            if (form.timChap->isActive()) return done(QStringLiteral("capture mode started"));
            return refused(QStringLiteral("the screen cannot be captured"));
        case InstanceCommand::Minimise:
            // An already minimised tool bar counts as done, not as a refusal.
            if (form.isMinimized())
                return done(QStringLiteral("the tool bar was minimised already"));
            form.shortcutAction(1);
            return done(QStringLiteral("minimised the tool bar"));
        case InstanceCommand::Quit:
            if (form.closeForCommand())
                return done(QStringLiteral("closed; the settings are saved"));
            // The refusal names the file given by TForm1::settingsPath().
            return refused(QStringLiteral("the settings file %1 cannot be written; Tessarin asks "
                                          "on its screen whether to close without saving")
                               .arg(QString::fromStdU16String(TForm1::settingsPath().u16string())));
        case InstanceCommand::Show:
            break;
    }
    return refused(QStringLiteral("unknown request"));
}

}  // namespace tessarin
