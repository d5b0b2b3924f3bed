#include "capture/kwin/kwin_screenshot.h"

#include <fcntl.h>
#include <unistd.h>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusUnixFileDescriptor>
#include <QSocketNotifier>
#include <QTimer>
#include <cerrno>

namespace tessarin {
namespace {

const QString kService = QStringLiteral("org.kde.KWin.ScreenShot2");
const QString kPath = QStringLiteral("/org/kde/KWin/ScreenShot2");
const QString kInterface = QStringLiteral("org.kde.KWin.ScreenShot2");
// KWin answers once it has painted the output again: a frame or two.
constexpr int kCallTimeoutMs = 5000;
// The reply and every byte of the picture, however slowly KWin's writer gets to them.
constexpr int kDeadlineMs = 10000;
// Far beyond any monitor (8K is 133 MB); a larger claim is not believed.
constexpr int kMaxSide = 1 << 15;
constexpr qsizetype kMaxBytes = qsizetype(1) << 30;
// A larger pipe buffer: fewer wake-ups while KWin writes the picture.
constexpr int kPipeBytes = 1 << 20;
constexpr qsizetype kReadChunk = 1 << 20;

}  // namespace

KWinScreenshot::KWinScreenshot(QDBusConnection bus, QString outputName, QObject* parent)
    : QObject(parent), bus_(std::move(bus)), outputName_(std::move(outputName)) {}

KWinScreenshot::~KWinScreenshot() {
    closePipe();
}

void KWinScreenshot::request() {
    if (state_ != State::Idle) return;
    state_ = State::Waiting;
    int fds[2] = {-1, -1};
    if (!bus_.isConnected() || outputName_.isEmpty() || pipe2(fds, O_CLOEXEC) != 0) {
        // Reported through the event loop like every other outcome.
        QMetaObject::invokeMethod(
            this, [this] { fail(QStringLiteral("no session bus, output name or pipe")); },
            Qt::QueuedConnection);
        return;
    }
    // Only our end reads without blocking: KWin's writer expects a blocking pipe.
    fcntl(fds[0], F_SETFL, fcntl(fds[0], F_GETFL) | O_NONBLOCK);
    fcntl(fds[1], F_SETPIPE_SZ, kPipeBytes);  // a wish; the default works too
    readEnd_ = fds[0];
    readable_ = new QSocketNotifier(qintptr(readEnd_), QSocketNotifier::Read, this);
    connect(readable_, &QSocketNotifier::activated, this, &KWinScreenshot::readPipe);

    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface,
                                                       QStringLiteral("CaptureScreen"));
    // Only a running KWin: nothing is to be started for this.
    call.setAutoStartService(false);
    QVariantMap options;
    options.insert(QStringLiteral("native-resolution"), true);
    // The message carries its own copy of the writing end; ours goes at once, so that the
    // pipe ends when KWin's and the message's copies have gone.
    call << outputName_ << options << QVariant::fromValue(QDBusUnixFileDescriptor(fds[1]));
    ::close(fds[1]);
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, kCallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, &KWinScreenshot::replied);

    deadline_ = new QTimer(this);
    deadline_->setSingleShot(true);
    connect(deadline_, &QTimer::timeout, this,
            [this] { fail(QStringLiteral("no whole picture within %1 ms").arg(kDeadlineMs)); });
    deadline_->start(kDeadlineMs);
}

void KWinScreenshot::replied(QDBusPendingCallWatcher* call) {
    // The call's message holds a copy of the pipe's writing end: it goes with the watcher.
    call->deleteLater();
    if (state_ != State::Waiting) return;
    const QDBusPendingReply<QVariantMap> reply = *call;
    if (reply.isError()) return fail(reply.error().name());
    QString why;
    layout_ = layoutOf(reply.value(), why);
    if (layout_.width == 0) return fail(why);
    replied_ = true;
    bytes_.reserve(layout_.bytes());
    tryFinish();
}

void KWinScreenshot::readPipe() {
    if (state_ != State::Waiting || readEnd_ < 0) return;
    for (;;) {
        const qsizetype had = bytes_.size();
        if (had >= kMaxBytes || (replied_ && had >= layout_.bytes())) break;
        bytes_.resize(had + kReadChunk);
        const ssize_t n = ::read(readEnd_, bytes_.data() + had, size_t(kReadChunk));
        bytes_.resize(had + (n > 0 ? n : 0));
        if (n > 0) continue;
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) break;
        // The end of the pipe (or an error reading it): no more bytes will come.
        pipeEnded_ = true;
        closePipe();
        break;
    }
    if (bytes_.size() >= kMaxBytes) return fail(QStringLiteral("more bytes than any picture"));
    tryFinish();
}

void KWinScreenshot::tryFinish() {
    if (state_ != State::Waiting) return;
    if (replied_ && bytes_.size() >= layout_.bytes()) {
        closePipe();
        bytes_.truncate(layout_.bytes());
        picture_ = pictureOf(std::move(bytes_), layout_);
        bytes_ = QByteArray();
        if (picture_.isNull()) return fail(QStringLiteral("the picture cannot be read"));
        return finish(State::Done);
    }
    if (replied_ && pipeEnded_) {
        fail(QStringLiteral("the pipe ended after %1 of %2 bytes")
                 .arg(bytes_.size())
                 .arg(layout_.bytes()));
    }
}

void KWinScreenshot::fail(const QString& why) {
    if (state_ != State::Waiting) return;
    failure_ = why;
    closePipe();
    bytes_ = QByteArray();
    finish(State::Failed);
}

void KWinScreenshot::finish(State state) {
    state_ = state;
    if (deadline_) deadline_->stop();
    if (finished_) {
        auto finished = std::move(finished_);
        finished_ = nullptr;
        finished();
    }
}

void KWinScreenshot::closePipe() {
    if (readable_) {
        readable_->setEnabled(false);
        readable_->deleteLater();
        readable_ = nullptr;
    }
    if (readEnd_ >= 0) {
        ::close(readEnd_);
        readEnd_ = -1;
    }
}

KWinScreenshot::Layout KWinScreenshot::layoutOf(const QVariantMap& results, QString& why) {
    const auto number = [&results](const char* key, bool& ok) {
        return results.value(QLatin1String(key)).toLongLong(&ok);
    };
    bool okWidth = false, okHeight = false, okStride = false, okFormat = false;
    const qint64 width = number("width", okWidth);
    const qint64 height = number("height", okHeight);
    const qint64 stride = number("stride", okStride);
    const qint64 format = number("format", okFormat);
    const QString type = results.value(QStringLiteral("type")).toString();
    if (type != QLatin1String("raw") || !okWidth || !okHeight || !okStride || !okFormat) {
        why = QStringLiteral("no raw picture in the answer");
        return {};
    }
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
        why = QStringLiteral("a picture of %1 x %2").arg(width).arg(height);
        return {};
    }
    if (format <= QImage::Format_Invalid || format >= QImage::NImageFormats) {
        why = QStringLiteral("unknown pixel format %1").arg(format);
        return {};
    }
    const auto f = QImage::Format(format);
    const int bits = QImage::toPixelFormat(f).bitsPerPixel();
    if (bits < 8 || bits % 8 != 0) {
        why = QStringLiteral("pixel format %1 is not whole bytes").arg(format);
        return {};
    }
    if (stride < width * (bits / 8) || stride > width * 16 || stride * height > kMaxBytes) {
        why = QStringLiteral("rows of %1 bytes for %2 pixels").arg(stride).arg(width);
        return {};
    }
    return {int(width), int(height), qsizetype(stride), f};
}

QImage KWinScreenshot::pictureOf(QByteArray bytes, const Layout& layout) {
    if (layout.width <= 0 || bytes.size() < layout.bytes()) return {};
    // The image keeps the bytes alive; nothing is copied for the usual 32-bit formats.
    auto* owner = new QByteArray(std::move(bytes));
    QImage picture(
        reinterpret_cast<uchar*>(owner->data()), layout.width, layout.height, layout.stride,
        layout.format, [](void* p) { delete static_cast<QByteArray*>(p); }, owner);
    switch (layout.format) {
        case QImage::Format_RGB32:
        case QImage::Format_ARGB32:
        case QImage::Format_ARGB32_Premultiplied:
            // The same bytes in memory: B, G, R and a fourth byte, made 0xFF below.
            picture.reinterpretAsFormat(QImage::Format_RGB32);
            break;
        default:
            picture = picture.convertToFormat(QImage::Format_RGB32);
            break;
    }
    if (picture.isNull()) return {};
    // A desktop is opaque: the fourth byte of every pixel is 0xFF, whatever the answer said.
    for (int y = 0; y < picture.height(); ++y) {
        auto* row = reinterpret_cast<quint32*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x) row[x] |= 0xFF000000u;
    }
    return picture;
}

}  // namespace tessarin
