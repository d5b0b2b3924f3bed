// Windows: the requests over a named pipe through the Win32 API, and the one-program rule by
// the pipe itself: one instance, made only when no pipe of that name exists.
//
// The pipe is the user's alone: its security descriptor lets in the user and nobody else,
// remote clients are refused, and its name holds a random key kept in the user's own folder
// (%LOCALAPPDATA%\Tessarin), so another user cannot create it first. A client checks that the
// process serving the pipe runs as the same user before it sends anything, and lets the server
// impersonate it no further than identification.
#include "platform/windows/win32.h"
// after windows.h:
#include <aclapi.h>
#include <bcrypt.h>
#include <sddl.h>
#include <shlobj.h>

#include <QDir>
#include <QFile>
#include <QWinEventNotifier>
#include <cstdio>
#include <memory>
#include <vector>

#include "instance/instance_channel.h"

namespace tessarin {

namespace {

constexpr int kAnswerWaitMs = 5000;
constexpr int kCheckWaitMs = 2000;
constexpr DWORD kBufferSize = 4096;
const QString kKeyFile = QStringLiteral("instance.key");

QString systemError(DWORD error) {
    wchar_t* text = nullptr;
    const DWORD n = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    QString message =
        n ? QString::fromWCharArray(text, int(n)).trimmed() : QStringLiteral("error %1").arg(error);
    if (text) LocalFree(text);
    return message;
}

struct HandleCloser {
    void operator()(HANDLE h) const {
        if (h && h != INVALID_HANDLE_VALUE) CloseHandle(h);
    }
};
using Handle = std::unique_ptr<void, HandleCloser>;

// The user this process runs as, as a string SID ("S-1-5-21-...").
QString sidOfProcess(HANDLE process) {
    HANDLE token = nullptr;
    if (!OpenProcessToken(process, TOKEN_QUERY, &token)) return {};
    Handle owned(token);
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<unsigned char> buffer(size ? size : 1);
    if (!GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) return {};
    wchar_t* text = nullptr;
    if (!ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &text))
        return {};
    const QString sid = QString::fromWCharArray(text);
    LocalFree(text);
    return sid;
}

const QString& ourSid() {
    static const QString sid = sidOfProcess(GetCurrentProcess());
    return sid;
}

// Whether the process serving the pipe at this client end runs as our user.
bool serverIsOurs(HANDLE pipe, ULONG* serverPid) {
    ULONG pid = 0;
    if (!GetNamedPipeServerProcessId(pipe, &pid)) return false;
    if (serverPid) *serverPid = pid;
    Handle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
    if (!process) return false;  // a process we may not look at is not ours
    const QString sid = sidOfProcess(process.get());
    return !sid.isEmpty() && sid == ourSid();
}

std::wstring toWide(const QString& text) {
    return text.toStdWString();
}

QString localAppDataFolder() {
    wchar_t* path = nullptr;
    if (FAILED(SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_CREATE, nullptr, &path))) {
        CoTaskMemFree(path);
        return {};
    }
    const QString folder = QDir::fromNativeSeparators(QString::fromWCharArray(path));
    CoTaskMemFree(path);
    return folder + QStringLiteral("/Tessarin");
}

bool isKey(const QByteArray& key) {
    if (key.size() != 32) return false;
    for (char c : key) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

QByteArray newKey() {
    unsigned char bytes[16];
    if (!BCRYPT_SUCCESS(
            BCryptGenRandom(nullptr, bytes, sizeof bytes, BCRYPT_USE_SYSTEM_PREFERRED_RNG)))
        return {};
    return QByteArray(reinterpret_cast<const char*>(bytes), sizeof bytes).toHex();
}

// Writes a new key; `replace` puts it in place of one another user's program has seen.
bool writeKey(const QString& path, const QByteArray& key, bool replace) {
    const QString temporary = path + QStringLiteral(".new");
    QFile file(temporary);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(key) != key.size())
        return false;
    file.close();
    const DWORD flags = replace ? MOVEFILE_REPLACE_EXISTING : 0;
    const bool moved = MoveFileExW(toWide(QDir::toNativeSeparators(temporary)).c_str(),
                                   toWide(QDir::toNativeSeparators(path)).c_str(), flags);
    if (!moved) QFile::remove(temporary);
    return moved;
}

// The key in the folder, made when there is none yet (by whichever start comes first).
QByteArray readOrMakeKey(const QString& folder, QString& problem) {
    if (!QDir().mkpath(folder)) {
        problem = QStringLiteral("cannot make the folder %1").arg(QDir::toNativeSeparators(folder));
        return {};
    }
    const QString path = QDir(folder).filePath(kKeyFile);
    for (int attempt = 0; attempt < 3; ++attempt) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
            const QByteArray key = file.read(64).trimmed();
            if (isKey(key)) return key;
            file.close();
            const QByteArray fresh = newKey();
            if (!fresh.isEmpty() && writeKey(path, fresh, true)) return fresh;
        } else {
            const QByteArray fresh = newKey();
            if (!fresh.isEmpty() && writeKey(path, fresh, false)) return fresh;
        }
        Sleep(50);  // another start is writing it: read what it wrote
    }
    problem = QStringLiteral("cannot read or write %1").arg(QDir::toNativeSeparators(path));
    return {};
}

// Connects to the pipe as a client; waits while its one instance is busy. Not further than
// identification: the server cannot act as us.
HANDLE openClientEnd(const QString& name, DWORD& error) {
    const std::wstring wide = toWide(name);
    for (int i = 0; i < 20; ++i) {
        HANDLE pipe = CreateFileW(
            wide.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
            FILE_FLAG_OVERLAPPED | SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION, nullptr);
        if (pipe != INVALID_HANDLE_VALUE) return pipe;
        error = GetLastError();
        if (error != ERROR_PIPE_BUSY) return INVALID_HANDLE_VALUE;
        WaitNamedPipeW(wide.c_str(), 100);
    }
    return INVALID_HANDLE_VALUE;
}

// One overlapped read or write on a client end, waited for at most `waitMs`.
bool transfer(HANDLE pipe, bool write, char* data, DWORD size, DWORD& done, int waitMs) {
    OVERLAPPED overlapped{};
    Handle event(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    overlapped.hEvent = event.get();
    const BOOL started = write ? WriteFile(pipe, data, size, nullptr, &overlapped)
                               : ReadFile(pipe, data, size, nullptr, &overlapped);
    if (!started && GetLastError() != ERROR_IO_PENDING) return false;
    if (WaitForSingleObject(event.get(), DWORD(waitMs)) != WAIT_OBJECT_0) {
        CancelIoEx(pipe, &overlapped);
        GetOverlappedResult(pipe, &overlapped, &done, TRUE);
        return false;
    }
    return GetOverlappedResult(pipe, &overlapped, &done, FALSE);
}

}  // namespace

InstanceAddress instanceAddressFor(const QString& folder, const QString& desktop) {
    InstanceAddress address;
    address.folder = folder;
    address.desktop = desktop;
    if (folder.isEmpty()) {
        address.problem = QStringLiteral("there is no local application data folder");
        return address;
    }
    if (ourSid().isEmpty()) {
        address.problem = QStringLiteral("cannot tell which user runs this program");
        return address;
    }
    const QByteArray key = readOrMakeKey(folder, address.problem);
    if (key.isEmpty()) return address;
    address.name =
        QStringLiteral("\\\\.\\pipe\\tessarin-%1-%2").arg(desktop, QString::fromLatin1(key));
    return address;
}

InstanceAddress instanceAddress() {
    // One program per logon session: its number is part of the name.
    DWORD session = 0;
    ProcessIdToSessionId(GetCurrentProcessId(), &session);
    return instanceAddressFor(localAppDataFolder(), QStringLiteral("session-%1").arg(session));
}

InstanceExchange exchangeInstanceLine(const InstanceAddress& address, const QByteArray& line,
                                      int connectWaitMs) {
    InstanceExchange exchange;
    const ULONGLONG start = GetTickCount64();
    DWORD error = 0;
    Handle pipe;
    for (;;) {
        pipe.reset(openClientEnd(address.name, error));
        if (pipe.get() != INVALID_HANDLE_VALUE) break;
        pipe.release();
        if (error != ERROR_FILE_NOT_FOUND || GetTickCount64() - start >= ULONGLONG(connectWaitMs)) {
            exchange.error = error == ERROR_FILE_NOT_FOUND
                                 ? QStringLiteral("nothing listens at %1").arg(address.name)
                                 : QStringLiteral("%1: %2").arg(address.name, systemError(error));
            return exchange;
        }
        Sleep(100);
    }
    ULONG serverPid = 0;
    if (!serverIsOurs(pipe.get(), &serverPid)) {
        exchange.error = QStringLiteral("the program at %1 is not the user's own; nothing was sent")
                             .arg(address.name);
        return exchange;
    }
    exchange.connected = true;
    // The user started us: the running program may take the focus on the user's behalf.
    AllowSetForegroundWindow(serverPid);
    QByteArray out = line;
    DWORD done = 0;
    if (!transfer(pipe.get(), true, out.data(), DWORD(out.size()), done, kAnswerWaitMs))
        return exchange;
    QByteArray answer;
    char buffer[256];
    const ULONGLONG asked = GetTickCount64();
    while (!answer.contains('\n') && answer.size() <= kMaxInstanceLine) {
        const int left = kAnswerWaitMs - int(GetTickCount64() - asked);
        if (left <= 0 || !transfer(pipe.get(), false, buffer, sizeof buffer, done, left) ||
            done == 0)
            break;
        answer.append(buffer, int(done));
    }
    const int end = answer.indexOf('\n');
    exchange.answer = end < 0 ? answer.left(kMaxInstanceLine) : answer.left(end + 1);
    return exchange;
}

struct InstanceServer::Private {
    enum class State { Idle, Connecting, Reading, Answering, Closing };

    InstanceAddress address;
    QString problem;
    Handle pipe;
    Handle event;
    OVERLAPPED overlapped{};
    std::unique_ptr<QWinEventNotifier> notifier;
    State state = State::Idle;
    QByteArray received;
    QByteArray answer;
    char buffer[256];
    Handler handler;

    bool createPipe();
    void connectNext();
    void readMore();
    void completed();
    void finish(State next);
};

bool InstanceServer::Private::createPipe() {
    // Full access for the user who runs us and nobody else; the first instance only, so a
    // name that exists (another program of ours, or someone else's) is never joined.
    const std::wstring sddl = toWide(QStringLiteral("D:P(A;;GA;;;%1)").arg(ourSid()));
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1,
                                                              &descriptor, nullptr)) {
        problem = QStringLiteral("cannot make the pipe's security descriptor: %1")
                      .arg(systemError(GetLastError()));
        return false;
    }
    SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
    HANDLE h = CreateNamedPipeW(
        toWide(address.name).c_str(),
        PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
        PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1,
        kBufferSize, kBufferSize, 0, &attributes);
    const DWORD error = GetLastError();
    LocalFree(descriptor);
    if (h == INVALID_HANDLE_VALUE) {
        SetLastError(error);
        return false;
    }
    pipe.reset(h);
    return true;
}

InstanceServer::InstanceServer() : d_(std::make_unique<Private>()) {}

InstanceServer::~InstanceServer() {
    if (d_->pipe && d_->state == Private::State::Closing) {
        // The last answer (to --quit, say) is in the pipe: give the client a moment to read it.
        WaitForSingleObject(d_->event.get(), 1000);
    }
    d_->notifier.reset();
    if (d_->pipe && d_->state != Private::State::Idle) {
        CancelIoEx(d_->pipe.get(), &d_->overlapped);
        DWORD done = 0;
        GetOverlappedResult(d_->pipe.get(), &d_->overlapped, &done, TRUE);
    }
}

const InstanceAddress& InstanceServer::address() const {
    return d_->address;
}

QString InstanceServer::problem() const {
    return d_->problem;
}

InstanceServer::Claim InstanceServer::claim(const InstanceAddress& address) {
    d_->address = address;
    if (!address.problem.isEmpty()) {
        d_->problem = address.problem;
        return Claim::Unavailable;
    }
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (d_->createPipe()) return Claim::Ours;
        const DWORD error = GetLastError();
        if (error != ERROR_ACCESS_DENIED && error != ERROR_PIPE_BUSY) {
            if (d_->problem.isEmpty())
                d_->problem = QStringLiteral("%1: %2").arg(d_->address.name, systemError(error));
            return Claim::Unavailable;
        }
        // The name exists. Ours: another start of the program holds it. Someone else's: that
        // user has seen the name; a new key makes one they do not know.
        DWORD openError = 0;
        Handle client(openClientEnd(d_->address.name, openError));
        if (client.get() != INVALID_HANDLE_VALUE) {
            if (serverIsOurs(client.get(), nullptr)) return Claim::Running;
        } else if (openError == ERROR_PIPE_BUSY) {
            return Claim::Running;  // busy answering others: a pipe of ours lets only us in
        } else if (openError != ERROR_ACCESS_DENIED) {
            continue;  // gone a moment ago: try to make it again
        }
        client.reset();
        const QByteArray key = newKey();
        if (key.isEmpty() || !writeKey(QDir(address.folder).filePath(kKeyFile), key, true)) break;
        d_->address = instanceAddressFor(address.folder, address.desktop);
        if (!d_->address.problem.isEmpty()) break;
    }
    d_->problem = QStringLiteral("another user holds the name of the pipe %1").arg(address.name);
    return Claim::Unavailable;
}

bool InstanceServer::listen(Handler handler) {
    if (!d_->pipe) return false;
    d_->handler = std::move(handler);
    d_->event.reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!d_->event) {
        d_->problem = systemError(GetLastError());
        return false;
    }
    d_->notifier = std::make_unique<QWinEventNotifier>(d_->event.get());
    QObject::connect(d_->notifier.get(), &QWinEventNotifier::activated, d_->notifier.get(),
                     [d = d_.get()] { d->completed(); });
    d_->connectNext();
    return true;
}

void InstanceServer::Private::connectNext() {
    received.clear();
    overlapped = OVERLAPPED{};
    overlapped.hEvent = event.get();
    state = State::Connecting;
    if (ConnectNamedPipe(pipe.get(), &overlapped)) return;  // the event says so
    const DWORD error = GetLastError();
    if (error == ERROR_PIPE_CONNECTED) {
        SetEvent(event.get());  // a client came between the last disconnect and now
    } else if (error != ERROR_IO_PENDING) {
        DisconnectNamedPipe(pipe.get());
        state = State::Idle;
    }
}

void prepareCommandLineOutput() {
    // A program of the GUI subsystem gets no console: when started from one, write to it.
    const HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
    if (err && err != INVALID_HANDLE_VALUE) return;
    if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;
    std::freopen("CONOUT$", "w", stdout);
    std::freopen("CONOUT$", "w", stderr);
}

void InstanceServer::Private::readMore() {
    overlapped = OVERLAPPED{};
    overlapped.hEvent = event.get();
    if (!ReadFile(pipe.get(), buffer, sizeof buffer, nullptr, &overlapped) &&
        GetLastError() != ERROR_IO_PENDING) {
        finish(State::Connecting);
    }
}

void InstanceServer::Private::finish(State next) {
    DisconnectNamedPipe(pipe.get());
    if (next == State::Connecting) connectNext();
}

void InstanceServer::Private::completed() {
    DWORD done = 0;
    const bool ok = GetOverlappedResult(pipe.get(), &overlapped, &done, FALSE);
    ResetEvent(event.get());
    switch (state) {
        case State::Idle:
            return;
        case State::Connecting:
            if (!ok) return finish(State::Connecting);
            state = State::Reading;
            return readMore();
        case State::Reading: {
            if (!ok) return finish(State::Connecting);
            received.append(buffer, int(done));
            const int end = received.indexOf('\n');
            if (end < 0) {
                if (received.size() > kMaxInstanceLine) return finish(State::Connecting);
                return readMore();
            }
            const std::optional<InstanceRequest> request =
                parseInstanceRequestLine(received.left(end + 1));
            const InstanceAnswer reply =
                request ? handler(*request)
                        : InstanceAnswer{false, QStringLiteral("unknown request")};
            answer = instanceAnswerLine(reply);
            overlapped = OVERLAPPED{};
            overlapped.hEvent = event.get();
            state = State::Answering;
            if (!WriteFile(pipe.get(), answer.constData(), DWORD(answer.size()), nullptr,
                           &overlapped) &&
                GetLastError() != ERROR_IO_PENDING) {
                return finish(State::Connecting);
            }
            return;
        }
        case State::Answering:
            // Wait for the client to close its end, which tells that it has read the answer
            // (a disconnect would throw away what it has not read yet).
            state = State::Closing;
            if (!ok) return finish(State::Connecting);
            return readMore();
        case State::Closing:
            if (ok) return readMore();  // more than it should send: read on until it closes
            return finish(State::Connecting);
    }
}

}  // namespace tessarin
