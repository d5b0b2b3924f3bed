// The requests to the running program: the command line, the lines on the wire, the desktop's
// part of the address, and a real server and client (a local socket, or a named pipe on
// Windows) with the one-program claim.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <future>
#include <vector>

#include "instance/instance_channel.h"
#include "instance/instance_command.h"
#include "test_application.h"

namespace tessarin {
namespace {

TEST(ParseStartArguments, Cases) {
    struct Case {
        QStringList arguments;
        // A case may expect both a command and an error: the first command found is still
        // reported, and the extra argument is an error.
        std::optional<InstanceCommand> command;
        bool error;
        QString file = {};
    };
    const std::vector<Case> cases = {
        {{}, std::nullopt, false},
        {{"--capture"}, InstanceCommand::Capture, false},
        {{"--minimise"}, InstanceCommand::Minimise, false},
        {{"--quit"}, InstanceCommand::Quit, false},
        {{"--capture", "--quit"}, InstanceCommand::Capture, true},
        {{"--Capture"}, std::nullopt, true},
        {{"capture"}, std::nullopt, true},
        {{"--show"}, std::nullopt, true},  // a second start's request, not an option
        {{"--quit", "extra"}, InstanceCommand::Quit, true},
        // The file after --pin is taken as it is, even when it looks like an option.
        {{"--pin", "a b.png"}, InstanceCommand::PinFile, false, "a b.png"},
        {{"--pin", "--quit"}, InstanceCommand::PinFile, false, "--quit"},
        {{"--pin"}, InstanceCommand::PinFile, true},
        {{"--pin", ""}, InstanceCommand::PinFile, true},
        {{"--pin", "a.png", "b.png"}, InstanceCommand::PinFile, true, "a.png"},
        {{"--pin-clipboard"}, InstanceCommand::PinClipboard, false},
        {{"--pin-clipboard", "a.png"}, InstanceCommand::PinClipboard, true},
    };
    for (const Case& c : cases) {
        const StartRequest r = parseStartArguments(c.arguments);
        // The arguments joined with '|' name the case in failure messages.
        const QString name = c.arguments.join('|');
        EXPECT_EQ(r.command, c.command) << qPrintable(name);
        // An error is any non-empty error text; its wording is not checked here.
        EXPECT_EQ(!r.error.isEmpty(), c.error) << qPrintable(name);
        EXPECT_EQ(r.file, c.file) << qPrintable(name);
    }
}

TEST(InstanceLines, RequestsRoundTripAndStrangeLinesAreRefused) {
    const std::vector<InstanceRequest> requests = {
        {InstanceCommand::Capture, {}},
        {InstanceCommand::Minimise, {}},
        {InstanceCommand::Quit, {}},
        {InstanceCommand::Show, {}},
        {InstanceCommand::Show, "sway-token_1:2/3=+"},
    };
    for (const InstanceRequest& r : requests) {
        const QByteArray line = instanceRequestLine(r);
        const auto back = parseInstanceRequestLine(line);
        ASSERT_TRUE(back) << line.constData();
        EXPECT_EQ(back->command, r.command) << line.constData();
        EXPECT_EQ(back->activationToken, r.activationToken) << line.constData();
    }
    // A token that could not be passed on is left out rather than sent.
    EXPECT_EQ(instanceRequestLine({InstanceCommand::Show, "two words"}), "show\n");
    EXPECT_EQ(instanceRequestLine({InstanceCommand::Quit, "token"}), "quit\n");
    for (const QByteArray& line :
         {QByteArray("shutdown\n"), QByteArray("quit now\n"), QByteArray("show a b\n"),
          QByteArray("show " + QByteArray(300, 't') + "\n"), QByteArray("show \x01\n"),
          QByteArray(""), QByteArray("\n")}) {
        // Percent encoding keeps control bytes readable in the failure message.
        EXPECT_FALSE(parseInstanceRequestLine(line)) << line.toPercentEncoding().constData();
    }
}

// A path to pin goes on one line whatever it holds, and comes back byte for byte.
TEST(InstanceLines, PinFileRoundTripsAnyPathAndStrangeLinesAreRefused) {
    // The paths hold a newline, spaces, a percent sign, non-ASCII characters, backslashes and URL
    // punctuation, all of which the line must encode.
    for (const QString& path : {QStringLiteral("/home/u/My Pictures/100% done\nsecond line.png"),
                                QStringLiteral("/home/u/画像/スクリーン ショット 2026.png"),
                                QStringLiteral("C:\\Users\\u\\a+b=c&d#e?.png")}) {
        const QByteArray line = instanceRequestLine({InstanceCommand::PinFile, {}, path});
        EXPECT_TRUE(line.endsWith('\n')) << qPrintable(path);
        EXPECT_EQ(line.count('\n'), 1) << qPrintable(path);
        // Exactly one space and one newline show that the path's own spaces and newlines were
        // encoded.
        EXPECT_EQ(line.count(' '), 1) << qPrintable(path);  // the one after the word
        const auto back = parseInstanceRequestLine(line);
        ASSERT_TRUE(back) << line.constData();
        EXPECT_EQ(back->command, InstanceCommand::PinFile);
        EXPECT_EQ(back->file, path);
    }
    const auto clipboard =
        parseInstanceRequestLine(instanceRequestLine({InstanceCommand::PinClipboard, {}, {}}));
    ASSERT_TRUE(clipboard);
    EXPECT_EQ(clipboard->command, InstanceCommand::PinClipboard);
    for (const QByteArray& line :
         {QByteArray("pin-file\n"), QByteArray("pin-file \n"), QByteArray("pin-file a b\n"),
          QByteArray("pin-file %2Fa b\n"), QByteArray("pin-file %2Fa%00b\n"),
          QByteArray("pin-clipboard x\n")}) {
        EXPECT_FALSE(parseInstanceRequestLine(line)) << line.toPercentEncoding().constData();
    }
}

TEST(InstanceLines, AnswersRoundTripOnOneLine) {
    for (const InstanceAnswer& a : {InstanceAnswer{true, "capture mode started"},
                                    InstanceAnswer{false, "its About window is open"}}) {
        const auto back = parseInstanceAnswerLine(instanceAnswerLine(a));
        ASSERT_TRUE(back);
        EXPECT_EQ(back->done, a.done);
        EXPECT_EQ(back->text, a.text);
    }
    // A not-done answer starts with "no", and a newline in its text becomes a space so the answer
    // stays on one line.
    EXPECT_EQ(instanceAnswerLine({false, "two\nlines"}), "no two lines\n");
    // What a connection closed early leaves, or what another program says, is no answer.
    for (const QByteArray& line : {QByteArray(), QByteArray("ok"), QByteArray("ok done"),
                                   QByteArray("yes done\n"), QByteArray("unknown\n")}) {
        EXPECT_FALSE(parseInstanceAnswerLine(line)) << line.constData();
    }
}

TEST(DesktopKey, OneProgramPerDisplay) {
    struct Case {
        const char* wayland;
        const char* x11;
        const char* key;
    } cases[] = {
        {"wayland-0", ":0", "wayland-0"},  // XWayland's display belongs to the Wayland desktop
        {"wayland-1", "", "wayland-1"},
        {"/run/user/1000/wayland-2", "", "wayland-2"},
        {"sway-session", "", "wayland-sway-session"},
        {"", ":0", "x11-0"},
        {"", ":0.1", "x11-0"},  // another screen of the same display
        {"", "unix:0", "x11-0"},
        {"", ":1", "x11-1"},
        {"", "localhost:10.0", "x11-localhost-10"},
        {"", "../evil:3", "x11-.._evil-3"},
        {"", "", "none"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(desktopKey(QString::fromUtf8(c.wayland), QString::fromUtf8(c.x11)),
                  QString::fromUtf8(c.key))
            << c.wayland << " " << c.x11;
    }
}

// Runs `work` (the client) in another thread while this one runs the event loop, in which the
// server answers.
template <typename Work>
auto whileServing(Work work) {
    // The client runs on its own thread because the server answers only from this thread's event
    // loop; blocking here would leave the request unanswered.
    auto result = std::async(std::launch::async, work);
    QEventLoop loop;
    QTimer poll;
    // Polling every 5 ms ends the loop soon after the client finishes.
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (result.wait_for(std::chrono::seconds(0)) == std::future_status::ready) loop.quit();
    });
    poll.start(5);
    loop.exec();
    // get() also rethrows any exception the client thread raised.
    return result.get();
}

class InstanceChannel : public ::testing::Test {
  protected:
    void SetUp() override {
        // Sockets and the event loop need the shared application object.
        test::testApplication();
        ASSERT_TRUE(dir_.isValid());
        // Makes the directory accessible to its owner alone before the address is derived from it.
        QFile::setPermissions(dir_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        address_ = instanceAddressFor(dir_.path(), QStringLiteral("test-desktop"));
        // A non-empty problem means no usable address could be made from this directory.
        ASSERT_TRUE(address_.problem.isEmpty()) << qPrintable(address_.problem);
    }

    static InstanceOutcome send(const InstanceRequest& request, const InstanceAddress& address) {
        // Each send runs the client on a worker thread while this thread serves.
        return whileServing([&] { return sendInstanceRequest(request, address); });
    }

    QTemporaryDir dir_;
    InstanceAddress address_;
};

TEST_F(InstanceChannel, EachRequestReachesTheProgramAndItsAnswerIsTheResult) {
    InstanceServer server;
    // The claim must succeed before listen is called, as it does in every test here.
    ASSERT_EQ(server.claim(address_), InstanceServer::Claim::Ours);
    std::vector<InstanceRequest> received;
    ASSERT_TRUE(server.listen([&](const InstanceRequest& r) {
        received.push_back(r);
        if (r.command == InstanceCommand::Quit)
            return InstanceAnswer{false, "it is in capture mode"};
        return InstanceAnswer{true, "did it"};
    }));
    const std::vector<InstanceRequest> sent = {{InstanceCommand::Capture, {}},
                                               {InstanceCommand::Minimise, {}},
                                               {InstanceCommand::Show, "token-1"},
                                               {InstanceCommand::Quit, {}}};
    for (const InstanceRequest& r : sent) {
        const InstanceOutcome o = send(r, server.address());
        const bool refused = r.command == InstanceCommand::Quit;
        // Status 0 is success and 1 failure, and a refusal's text comes after a fixed prefix.
        EXPECT_EQ(o.status, refused ? 1 : 0) << qPrintable(o.message);
        EXPECT_EQ(o.message, refused ? "the running Tessarin cannot do this now: "
                                       "it is in capture mode"
                                     : "did it");
    }
    // The handler saw every request once, in the order sent, with its token intact.
    ASSERT_EQ(received.size(), sent.size());
    for (std::size_t i = 0; i < sent.size(); ++i) {
        EXPECT_EQ(received[i].command, sent[i].command);
        EXPECT_EQ(received[i].activationToken, sent[i].activationToken);
    }
}

TEST_F(InstanceChannel, NoRunningProgramIsAFailureThatSaysSo) {
    // Nothing claimed this address, so the client cannot connect at all.
    const InstanceOutcome o = send({InstanceCommand::Quit, {}}, address_);
    EXPECT_EQ(o.status, 1);
    EXPECT_TRUE(o.message.startsWith("no running Tessarin on this desktop"))
        << qPrintable(o.message);
}

TEST_F(InstanceChannel, OneProgramHoldsTheAddressUntilItEnds) {
    auto first = std::make_unique<InstanceServer>();
    ASSERT_EQ(first->claim(address_), InstanceServer::Claim::Ours);
    ASSERT_TRUE(first->listen([](const InstanceRequest&) {
        return InstanceAnswer{true, "shown"};
    }));
    {
        InstanceServer second;
        // While the first server lives, a claim at the same address reports Running rather than
        // taking it over.
        EXPECT_EQ(second.claim(address_), InstanceServer::Claim::Running);
        // The second start reaches the first at the address the claim found taken.
        const InstanceOutcome o = send({InstanceCommand::Show, {}}, second.address());
        EXPECT_EQ(o.status, 0);
        EXPECT_EQ(o.message, "shown");
    }
    // Another desktop of the same user has its own program.
    InstanceServer elsewhere;
    // Another desktop key gives another address, so a claim there succeeds beside the first.
    EXPECT_EQ(elsewhere.claim(instanceAddressFor(dir_.path(), QStringLiteral("other-desktop"))),
              InstanceServer::Claim::Ours);
    // Destroying the first server frees the address, so the next claim succeeds and listens there.
    first.reset();
    InstanceServer next;
    EXPECT_EQ(next.claim(address_), InstanceServer::Claim::Ours);
    EXPECT_TRUE(next.listen([](const InstanceRequest&) { return InstanceAnswer{true, "next"}; }));
    EXPECT_EQ(send({InstanceCommand::Capture, {}}, next.address()).message, "next");
}

// Lines that are not a request get an answer that says so, over a real connection, and reach
// nothing; a line too long to be ours ends the connection without an answer.
TEST_F(InstanceChannel, StrangeLinesAreAnsweredAsSuchOrCutOff) {
    InstanceServer server;
    ASSERT_EQ(server.claim(address_), InstanceServer::Claim::Ours);
    int handled = 0;
    ASSERT_TRUE(server.listen([&](const InstanceRequest&) {
        ++handled;
        return InstanceAnswer{true, "did it"};
    }));
    struct Case {
        QByteArray line;
        QByteArray answer;
    } cases[] = {
        {"shutdown\n", "no unknown request\n"},
        {"quit now\n", "no unknown request\n"},
        {QByteArray(4096, 'q'), ""},
    };
    for (const Case& c : cases) {
        const InstanceExchange e =
            whileServing([&] { return exchangeInstanceLine(server.address(), c.line, 0); });
        // Even the cut-off line must have connected, so an empty answer means a closed connection,
        // not a failed connect.
        EXPECT_TRUE(e.connected) << c.line.left(16).constData() << ": " << qPrintable(e.error);
        EXPECT_EQ(e.answer, c.answer) << c.line.left(16).constData();
    }
    // None of these lines may reach the handler.
    EXPECT_EQ(handled, 0);
}

}  // namespace
}  // namespace tessarin
