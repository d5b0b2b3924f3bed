#pragma once
// Tests that talk to fakes on a session bus. CTest runs them under dbus-run-session and says so
// (TESSARIN_TEST_NEEDS_BUS); there, and in CI (CI=true), a missing bus fails the test, so that
// it cannot count as passed. A developer who runs the program without a bus sees it skipped.

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QtGlobal>

namespace tessarin::test {

inline bool sessionBusMayBeMissing() {
    return qEnvironmentVariableIsEmpty("TESSARIN_TEST_NEEDS_BUS") &&
           qgetenv("CI") != QByteArrayLiteral("true");
}

}  // namespace tessarin::test

// In a test's body or SetUp: ends the test (skipped, or failed where a bus is required) when
// there is no session bus.
#define TESSARIN_NEED_SESSION_BUS()                                               \
    do {                                                                          \
        if (!QDBusConnection::sessionBus().isConnected()) {                       \
            if (::tessarin::test::sessionBusMayBeMissing())                       \
                GTEST_SKIP() << "no session bus (run under dbus-run-session)";    \
            FAIL() << "no session bus, where the test must have one (CTest, CI)"; \
        }                                                                         \
    } while (false)
