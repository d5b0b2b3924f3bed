#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QTemporaryDir>
#include <QThreadPool>
#include <memory>
#include <optional>
#include <string>

#include "main_window/activation_token_request.h"

namespace tessarin {
namespace {

// A compositor's socket that takes connections and never answers.
class SilentCompositor {
  public:
    SilentCompositor() {
        fd_ = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray path = QDir(dir_.path()).filePath(QStringLiteral("silent-0")).toUtf8();
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.constData());
        ok_ = fd_ >= 0 && bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
              listen(fd_, 4) == 0;
        setenv("XDG_RUNTIME_DIR", dir_.path().toUtf8().constData(), 1);
        setenv("WAYLAND_DISPLAY", "silent-0", 1);
    }
    ~SilentCompositor() {
        unsetenv("WAYLAND_DISPLAY");
        if (fd_ >= 0) close(fd_);
    }
    SilentCompositor(const SilentCompositor&) = delete;
    SilentCompositor& operator=(const SilentCompositor&) = delete;
    bool ok() const { return ok_; }

  private:
    QTemporaryDir dir_;
    int fd_ = -1;
    bool ok_ = false;
};

// Runs the event loop until the answer came (a cap only against a hang).
void waitFor(const std::optional<std::string>& answer) {
    QDeadlineTimer cap(30000);
    while (!answer && !cap.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
}

TEST(ActivationTokenRequest, ReturnsAtOnceAndAnswersLater) {
    int argc = 1;
    char name[] = "activation_token_request_test";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);

    {
        // The compositor never answers: the call returns before any answer, which comes later
        // on the program's thread, empty once the time is up.
        SilentCompositor compositor;
        ASSERT_TRUE(compositor.ok());
        QObject context;
        std::optional<std::string> answer;
        requestActivationToken(&context, 100, [&](const std::string& token) { answer = token; });
        EXPECT_FALSE(answer.has_value());
        waitFor(answer);
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(*answer, "");
    }
    {
        // The window is gone before the answer: nothing is called.
        SilentCompositor compositor;
        bool called = false;
        auto context = std::make_unique<QObject>();
        requestActivationToken(context.get(), 100, [&](const std::string&) { called = true; });
        context.reset();
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        EXPECT_FALSE(called);
    }
}

}  // namespace
}  // namespace tessarin
