// Windows: the pipe's name holds a key kept in the user's folder, the pipe lets in the user
// alone, and a name another user's pipe holds is given up for a new one.
#include <gtest/gtest.h>

#include "platform/windows/win32.h"
// after windows.h:
#include <aclapi.h>
#include <sddl.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "instance/instance_channel.h"
#include "test_application.h"

namespace tessarin {
namespace {

QString userSid() {
    HANDLE token = nullptr;
    OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token);
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<unsigned char> buffer(size);
    GetTokenInformation(token, TokenUser, buffer.data(), size, &size);
    CloseHandle(token);
    wchar_t* text = nullptr;
    ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &text);
    const QString sid = QString::fromWCharArray(text);
    LocalFree(text);
    return sid;
}

TEST(InstancePipe, TheNameHoldsTheKeyKeptInTheUsersFolder) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const InstanceAddress a = instanceAddressFor(dir.path(), QStringLiteral("session-1"));
    ASSERT_TRUE(a.problem.isEmpty()) << qPrintable(a.problem);
    const QRegularExpression form(
        QStringLiteral("^\\\\\\\\\\.\\\\pipe\\\\tessarin-session-1-[0-9a-f]{32}$"));
    EXPECT_TRUE(form.match(a.name).hasMatch()) << qPrintable(a.name);
    QFile key(QDir(dir.path()).filePath(QStringLiteral("instance.key")));
    ASSERT_TRUE(key.open(QIODevice::ReadOnly));
    EXPECT_TRUE(a.name.endsWith(QString::fromLatin1(key.readAll())));
    // The same folder gives the same name to every start; another folder (user) another key.
    EXPECT_EQ(instanceAddressFor(dir.path(), QStringLiteral("session-1")).name, a.name);
    QTemporaryDir other;
    EXPECT_NE(instanceAddressFor(other.path(), QStringLiteral("session-1")).name.right(32),
              a.name.right(32));
}

TEST(InstancePipe, OnlyTheUserMayOpenThePipe) {
    test::testApplication();
    QTemporaryDir dir;
    InstanceServer server;
    ASSERT_EQ(server.claim(instanceAddressFor(dir.path(), QStringLiteral("d"))),
              InstanceServer::Claim::Ours);
    ASSERT_TRUE(server.listen([](const InstanceRequest&) { return InstanceAnswer{true, "x"}; }));
    HANDLE pipe = CreateFileW(server.address().name.toStdWString().c_str(),
                              GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(pipe, INVALID_HANDLE_VALUE) << GetLastError();
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ASSERT_EQ(GetSecurityInfo(pipe, SE_KERNEL_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                              &dacl, nullptr, &descriptor),
              DWORD(ERROR_SUCCESS));
    wchar_t* text = nullptr;
    ASSERT_TRUE(ConvertSecurityDescriptorToStringSecurityDescriptorW(
        descriptor, SDDL_REVISION_1, DACL_SECURITY_INFORMATION, &text, nullptr));
    const QString sddl = QString::fromWCharArray(text);
    LocalFree(text);
    LocalFree(descriptor);
    CloseHandle(pipe);
    // One entry, for the user; nothing for everyone, the users' group or anonymous logons.
    EXPECT_EQ(sddl.count(QStringLiteral("(A;")), 1) << qPrintable(sddl);
    EXPECT_TRUE(sddl.contains(userSid()) || sddl.contains(QStringLiteral(";;;OW)")))
        << qPrintable(sddl);
    for (const char* other : {";WD)", ";BU)", ";AN)", ";AU)"})
        EXPECT_FALSE(sddl.contains(QLatin1String(other))) << qPrintable(sddl);
}

// A pipe of that name that is not the user's (here one only the system may open): the program
// does not join it, makes a new key and listens under the new name.
TEST(InstancePipe, ANameTakenByAnotherUserIsGivenUp) {
    QTemporaryDir dir;
    const InstanceAddress taken = instanceAddressFor(dir.path(), QStringLiteral("d"));
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(
        L"D:P(A;;GA;;;SY)", SDDL_REVISION_1, &descriptor, nullptr));
    SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
    HANDLE squatter = CreateNamedPipeW(taken.name.toStdWString().c_str(), PIPE_ACCESS_DUPLEX,
                                       PIPE_TYPE_BYTE, 1, 64, 64, 0, &attributes);
    LocalFree(descriptor);
    ASSERT_NE(squatter, INVALID_HANDLE_VALUE);
    HANDLE probe = CreateFileW(taken.name.toStdWString().c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                               nullptr, OPEN_EXISTING, 0, nullptr);
    if (probe != INVALID_HANDLE_VALUE) {
        CloseHandle(probe);
        CloseHandle(squatter);
        GTEST_SKIP() << "this system lets us open a pipe only the system may open (wine)";
    }
    InstanceServer server;
    EXPECT_EQ(server.claim(taken), InstanceServer::Claim::Ours) << qPrintable(server.problem());
    EXPECT_NE(server.address().name, taken.name);
    EXPECT_EQ(instanceAddressFor(dir.path(), QStringLiteral("d")).name, server.address().name);
    CloseHandle(squatter);
}

}  // namespace
}  // namespace tessarin
