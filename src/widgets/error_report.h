#pragma once

#include <QString>
#include <exception>
#include <utility>

class QWidget;

namespace tessarin {

// The program's one report of an error that leaves an event handler: a message box with the
// error's text, after which the event loop goes on in the state reached.
void showErrorReport(QWidget* parent, const QString& text);

// The text shown for an error message: a full stop is appended when the last character's
// code is above that of ".".
QString errorReportText(const QString& message);

// Runs a handler; an exception leaving it is reported instead of crossing Qt's event dispatch.
template <class Handler>
void runGuarded(QWidget* parent, Handler&& handler) {
    try {
        std::forward<Handler>(handler)();
    } catch (const std::exception& e) {
        showErrorReport(parent, QString::fromUtf8(e.what()));
    } catch (...) {
        showErrorReport(parent, QStringLiteral("Unknown error"));
    }
}

}  // namespace tessarin
