/*
 * Tests how start arguments are parsed into a command or an error, and how a command travels over
 * a local socket to InstanceServer. Each socket test takes its socket name inside its own
 * temporary directory. The blocking client runs on another thread while this thread spins an event
 * loop so the server can answer. A 5 ms timer polls the client's future and ends the loop once the
 * result is there.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <future>
#include <vector>

#include "app/instance_command.h"
#include "app/instance_server.h"

namespace tessarin {
namespace {

// One QCoreApplication for the whole test program, made on first use and never deleted; argc and
// argv are static because the application holds a reference to argc.
QCoreApplication& app() {
    static int argc = 1;
    static char name[] = "instance_command_test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* instance = new QCoreApplication(argc, argv);
    return *instance;
}

TEST(ParseStartArguments, Cases) {
    struct Case {
        QStringList arguments;
        std::optional<InstanceCommand> command;
        bool error;
    };
    // Each case gives the arguments, the command expected and whether an error text is expected;
    // after a bad extra word the first command is still parsed, as in --capture --quit.
    const std::vector<Case> cases = {
        {{}, std::nullopt, false},
        {{"--capture"}, InstanceCommand::Capture, false},
        {{"--minimise"}, InstanceCommand::Minimise, false},
        {{"--quit"}, InstanceCommand::Quit, false},
        {{"--capture", "--quit"}, InstanceCommand::Capture, true},
        {{"--Capture"}, std::nullopt, true},
        {{"capture"}, std::nullopt, true},
        {{"--quit", "extra"}, InstanceCommand::Quit, true},
    };
    for (const Case& c : cases) {
        const StartRequest r = parseStartArguments(c.arguments);
        const QString name = c.arguments.join(' ');
        // The joined arguments name the failing case.
        EXPECT_EQ(r.command, c.command) << qPrintable(name);
        EXPECT_EQ(!r.error.isEmpty(), c.error) << qPrintable(name);
    }
}

// Runs the client in another thread while this one runs the server's event loop.
int sendWhileServing(InstanceCommand command, const QString& name) {
    // The lambda takes command and name by reference; the loop below waits until the future is
    // ready, so both outlive it.
    auto result =
        std::async(std::launch::async, [&] { return sendInstanceCommand(command, name); });
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (result.wait_for(std::chrono::seconds(0)) == std::future_status::ready) loop.quit();
    });
    poll.start(5);
    // Blocks until the poll sees the client finished.
    loop.exec();
    return result.get();
}

class InstanceSocket : public ::testing::Test {
  protected:
    void SetUp() override {
        app();
        ASSERT_TRUE(dir_.isValid());
        name_ = QDir(dir_.path()).filePath(QStringLiteral("tessarin.socket"));
    }
    QTemporaryDir dir_;
    QString name_;
};

TEST_F(InstanceSocket, EachCommandReachesTheRunningProgram) {
    InstanceServer server;
    ASSERT_TRUE(server.listen(name_));
    std::vector<InstanceCommand> received;
    QObject::connect(&server, &InstanceServer::commandReceived,
                     [&](InstanceCommand c) { received.push_back(c); });
    const std::vector<InstanceCommand> sent = {InstanceCommand::Capture, InstanceCommand::Minimise,
                                               InstanceCommand::Quit};
    // Each send must return 0, and the server must report the three commands in the order sent.
    for (InstanceCommand c : sent) EXPECT_EQ(sendWhileServing(c, name_), 0);
    EXPECT_EQ(received, sent);
}

TEST_F(InstanceSocket, NoRunningProgramIsAFailure) {
    // With no server listening on the name, the client returns non-zero.
    EXPECT_NE(sendInstanceCommand(InstanceCommand::Quit, name_), 0);
}

TEST_F(InstanceSocket, UnknownWordsAndOverlongLinesAreRefused) {
    InstanceServer server;
    ASSERT_TRUE(server.listen(name_));
    int received = 0;
    QObject::connect(&server, &InstanceServer::commandReceived, [&] { ++received; });
    // An unknown word, and 4096 bytes of 'q' with no newline: neither may be answered with ok or
    // raise commandReceived.
    for (const QByteArray& line : {QByteArray("shutdown\n"), QByteArray(4096, 'q')}) {
        auto answer = std::async(std::launch::async, [&] {
            QLocalSocket socket;
            socket.connectToServer(name_);
            if (!socket.waitForConnected(3000)) return QByteArray("no connection");
            socket.write(line);
            socket.waitForBytesWritten(3000);
            socket.waitForReadyRead(3000);
            socket.waitForDisconnected(3000);
            return socket.readAll();
        });
        QEventLoop loop;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready) loop.quit();
        });
        poll.start(5);
        loop.exec();
        // The first 16 bytes label the case in the failure message.
        EXPECT_NE(answer.get(), "ok\n") << line.left(16).constData();
    }
    EXPECT_EQ(received, 0);
}

TEST_F(InstanceSocket, ASocketLeftByAnEndedProgramIsTakenOver) {
    {
        // A socket file with nobody listening: what a crashed program leaves.
        QLocalServer left;
        left.setSocketOptions(QLocalServer::UserAccessOption);
        ASSERT_TRUE(left.listen(name_));
        left.close();
    }
    // QLocalServer::close removes its file: make a stale one by hand.
    QFile(name_).open(QIODevice::WriteOnly);
    InstanceServer server;
    EXPECT_TRUE(server.listen(name_));
    InstanceServer second;
    // While the first server listens, a second listen on the same name must fail.
    EXPECT_FALSE(second.listen(name_)) << "a running program's socket must be left alone";
}

}  // namespace
}  // namespace tessarin
