// Unix: the socket's folder must be the user's alone, or there is no address at all.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "instance/instance_channel.h"

namespace tessarin {
namespace {

TEST(InstanceAddressUnix, OnlyAFolderOfTheUsersAloneHoldsTheSocket) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString open = dir.filePath("open"), mine = dir.filePath("mine"),
                  file = dir.filePath("file"), link = dir.filePath("link");
    ASSERT_TRUE(QDir().mkdir(open) && QDir().mkdir(mine));
    ::chmod(QFile::encodeName(open).constData(), 0755);
    ::chmod(QFile::encodeName(mine).constData(), 0700);
    QFile(file).open(QIODevice::WriteOnly);
    ASSERT_TRUE(QFile::link(mine, link));
    struct Case {
        QString folder;
        const char* problem;  // part of the reason, or nullptr for an address
    } cases[] = {
        {QString(), "no private runtime folder"},  // what Qt gives for an unfit folder
        {QStringLiteral("relative"), "no private runtime folder"},
        {open, "open to other users (mode 755)"},
        {file, "is not a folder"},
        {link, "is not a folder"},  // a link is not followed: its target may change
        {dir.filePath("missing"), "runtime folder"},
        {mine, nullptr},
    };
    for (const Case& c : cases) {
        const InstanceAddress a = instanceAddressFor(c.folder, QStringLiteral("x11-0"));
        if (c.problem) {
            EXPECT_TRUE(a.name.isEmpty()) << qPrintable(c.folder);
            EXPECT_TRUE(a.problem.contains(QLatin1String(c.problem)))
                << qPrintable(c.folder) << ": " << qPrintable(a.problem);
            InstanceServer server;
            EXPECT_EQ(server.claim(a), InstanceServer::Claim::Unavailable);
            EXPECT_EQ(server.problem(), a.problem);
        } else {
            EXPECT_TRUE(a.problem.isEmpty()) << qPrintable(a.problem);
            EXPECT_EQ(a.name, QDir(mine).filePath("tessarin-x11-0.socket"));
        }
    }
}

}  // namespace
}  // namespace tessarin
