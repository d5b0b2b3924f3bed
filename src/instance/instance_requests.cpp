/*
 * Carries out a request from another process on the main window and words the answer. Show is
 * handled first and always reports done, saying how the window came forward. Any other command
 * first cancels a pending wait for the desktop's capture answer; Capture and Minimise end there.
 * Otherwise a shortcut block refuses the command with its reason, and if there is none, the
 * command runs the same shortcut action as the keyboard and reports what it led to.
 */
#include "instance/instance_requests.h"

#include <QTimer>

#include "main_window/main_window.h"
#include "pins/pin_picture_source.h"

namespace tessarin {

namespace {

// OtherWindow shares the general text after the switch; None never arrives from
// answerInstanceRequest, which only asks for a reason when there is a block.
QString blockReason(MainWindow::ShortcutBlock block) {
    switch (block) {
        case MainWindow::ShortcutBlock::CaptureMode:
            return QStringLiteral("it is in capture mode ([Esc] there returns to the tool bar)");
        case MainWindow::ShortcutBlock::AboutWindow:
            return QStringLiteral("its About window is open");
        case MainWindow::ShortcutBlock::ShortcutWindow:
            return QStringLiteral("its shortcut key window is open");
        case MainWindow::ShortcutBlock::SaveDialog:
            return QStringLiteral("its save dialog is open");
        case MainWindow::ShortcutBlock::Message:
            return QStringLiteral("it shows a message that waits for an answer");
        case MainWindow::ShortcutBlock::OtherWindow:
        case MainWindow::ShortcutBlock::None:
            break;
    }
    return QStringLiteral("another of its windows is open");
}

InstanceAnswer done(const QString& text) {
    return {true, text};
}
InstanceAnswer refused(const QString& text) {
    return {false, text};
}

}  // namespace

InstanceAnswer answerInstanceRequest(MainWindow& form, const InstanceRequest& request) {
    // While the desktop's answer to a capture is awaited the tool bar is out of sight: every
    // command gets the user out of that wait.
    const bool awaiting = form.awaitingDesktop();
    const QString waitCancelled =
        QStringLiteral("cancelled the capture that was waiting for the desktop's answer");
    if (request.command == InstanceCommand::Show) {
        const QString running =
            awaiting ? QStringLiteral(
                           "already running on this desktop, waiting for the "
                           "desktop's answer to a capture: ") +
                           waitCancelled
            : form.inCaptureMode()
                ? QStringLiteral("already running on this desktop, in capture mode")
                : QStringLiteral("already running on this desktop");
        // Asked means a request only went to the desktop, so the text says it asked rather than
        // that the tool bar came forward; the request still counts as done.
        switch (form.bringForward(request.activationToken)) {
            case MainWindow::Forward::BroughtForward:
                return done(running + QStringLiteral(": brought its tool bar forward"));
            case MainWindow::Forward::Restored:
                return done(running + QStringLiteral(": restored its minimised tool bar and "
                                                     "brought it forward"));
            case MainWindow::Forward::Asked:
                break;
        }
        return done(running + QStringLiteral(": asked the desktop to bring its tool bar forward"));
    }
    if (awaiting) {
        switch (request.command) {
            case InstanceCommand::Capture:
                // Capture during the wait cancels it instead of starting a second capture, and
                // reports the tool bar's return as the result.
                form.cancelDesktopWait();
                return done(waitCancelled + QStringLiteral("; the tool bar is back"));
            case InstanceCommand::Minimise:
                form.cancelDesktopWait();
                // Action 1 is minimise, since the command values match the main window's shortcut
                // actions.
                form.shortcutAction(1);
                return done(waitCancelled + QStringLiteral(" and minimised the tool bar"));
            default:
                // PinFile and PinClipboard also end the wait here and go on to be pinned below.
                form.cancelDesktopWait();  // --quit: closes below
                break;
        }
    }
    const MainWindow::ShortcutBlock block = form.shortcutBlock();
    // Checked only after the wait has ended, so a window or message that is still open refuses the
    // command; CaptureMode, for example, gives the text that points to Esc.
    if (block != MainWindow::ShortcutBlock::None) return refused(blockReason(block));
    switch (request.command) {
        case InstanceCommand::Capture:
            form.shortcutAction(0);
            // The capture runs once the window is out of the picture; a back-end that cannot
            // capture at all is known at once (and the tool bar says so on the screen too).
            if (form.captureTimer->isActive()) {
                // The picture is the desktop's answer (portal): only asked for so far.
                if (form.capturesAskTheDesktop())
                    return done(QStringLiteral(
                        "capture mode started: asked the desktop for the picture; it shows "
                        "once the desktop answers"));
                return done(QStringLiteral("capture mode started"));
            }
            return refused(QStringLiteral("the screen cannot be captured"));
        case InstanceCommand::Minimise:
            // Asking twice is no error: a tool bar that is already minimised is reported as done.
            if (form.isMinimized())
                return done(QStringLiteral("the tool bar was minimised already"));
            form.shortcutAction(1);
            return done(QStringLiteral("minimised the tool bar"));
        case InstanceCommand::Quit:
            // False when the settings cannot be saved; the refusal then names the settings path,
            // converted through UTF-16 so that non-ASCII characters come through.
            if (form.closeForCommand())
                return done(QStringLiteral("closed; the settings are saved"));
            return refused(
                QStringLiteral("the settings file %1 cannot be written; Tessarin asks "
                               "on its screen whether to close without saving")
                    .arg(QString::fromStdU16String(MainWindow::settingsPath().u16string())));
        case InstanceCommand::PinFile:
        case InstanceCommand::PinClipboard: {
            const QString reason = form.pinPicture(request.command == InstanceCommand::PinFile
                                                       ? readPinPictureFile(request.file)
                                                       : pinPictureFromClipboard());
            // An empty reason from pinPicture means the picture was pinned; any other text becomes
            // the refusal.
            if (!reason.isEmpty()) return refused(reason);
            return done(request.command == InstanceCommand::PinFile
                            ? QStringLiteral("pinned %1").arg(request.file)
                            : QStringLiteral("pinned the clipboard's picture"));
        }
        // Show returned above, so the final refusal is reached only by a value outside the named
        // commands.
        case InstanceCommand::Show:
            break;
    }
    return refused(QStringLiteral("unknown request"));
}

}  // namespace tessarin
