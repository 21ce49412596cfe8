#include "platform/FileOps.h"

#include "support/RealComponents.h"
#include "support/SmallFileSystem.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

using namespace ploxen;

namespace {

void fileOpsWrite(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(content);
}

QByteArray fileOpsRead(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void fileOpsLink(const QString& target, const QString& link)
{
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()), 0);
}

bool fileOpsIsLink(const QString& path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISLNK(info.st_mode);
}

}  // namespace

// A move or copy onto a name that is taken fails and leaves both sides byte for byte.
TEST(FileOps, NeverReplacesWhatStandsAtTheTarget)
{
    QTemporaryDir dir;
    const QString source = dir.filePath("a/report.pdf");
    fileOpsWrite(source, "new");
    for (const char* taken : {"b/report.pdf", "b/folder"}) {
        const QString target = dir.filePath(taken);
        if (QString::fromLatin1(taken).endsWith("folder"))
            QDir().mkpath(target);
        else
            fileOpsWrite(target, "old");
        EXPECT_FALSE(FileOps::move(source, target).ok()) << taken;
        EXPECT_FALSE(FileOps::copy(source, target).ok()) << taken;
        EXPECT_EQ(fileOpsRead(source), "new");
    }
    EXPECT_EQ(fileOpsRead(dir.filePath("b/report.pdf")), "old");
    EXPECT_TRUE(QFileInfo(dir.filePath("b/folder")).isDir());

    // A dangling link is something standing there too.
    fileOpsLink(dir.filePath("nowhere"), dir.filePath("b/dangling"));
    EXPECT_FALSE(FileOps::move(source, dir.filePath("b/dangling")).ok());
    EXPECT_FALSE(FileOps::writeNewFile(dir.filePath("b/dangling"), "x").ok());
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("nowhere")));
    EXPECT_FALSE(FileOps::writeNewFile(dir.filePath("b/report.pdf"), "x").ok());
    EXPECT_EQ(fileOpsRead(dir.filePath("b/report.pdf")), "old");
}

TEST(FileOps, MovesWithinOneFileSystemAndCopiesFoldersWithoutFollowingLinks)
{
    QTemporaryDir dir;
    fileOpsWrite(dir.filePath("outside/secret.txt"), "secret");
    fileOpsWrite(dir.filePath("src/docs/a.txt"), "a");
    fileOpsLink(dir.filePath("outside"), dir.filePath("src/docs/out"));

    ASSERT_TRUE(FileOps::copy(dir.filePath("src/docs"), dir.filePath("src/docs copy")).ok());
    EXPECT_EQ(fileOpsRead(dir.filePath("src/docs copy/a.txt")), "a");
    EXPECT_TRUE(fileOpsIsLink(dir.filePath("src/docs copy/out")));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("src/docs/a.txt")));

    ASSERT_TRUE(FileOps::move(dir.filePath("src/docs"), dir.filePath("moved")).ok());
    EXPECT_FALSE(FileOps::exists(dir.filePath("src/docs")));
    EXPECT_EQ(fileOpsRead(dir.filePath("moved/a.txt")), "a");
    EXPECT_TRUE(fileOpsIsLink(dir.filePath("moved/out")));
    EXPECT_EQ(fileOpsRead(dir.filePath("outside/secret.txt")), "secret");

    // Into itself, or into a folder that is not there: refused, nothing changes.
    EXPECT_FALSE(FileOps::copy(dir.filePath("moved"), dir.filePath("moved/inner")).ok());
    EXPECT_FALSE(FileOps::move(dir.filePath("moved"), dir.filePath("moved/inner")).ok());
    EXPECT_FALSE(FileOps::move(dir.filePath("moved/a.txt"), dir.filePath("missing/a.txt")).ok());
    EXPECT_EQ(fileOpsRead(dir.filePath("moved/a.txt")), "a");
}

// A copy over its limit leaves nothing half made.
TEST(FileOps, ACopyOverItsLimitsLeavesNothingBehind)
{
    QTemporaryDir dir;
    for (int i = 0; i < 5; ++i)
        fileOpsWrite(dir.filePath(QStringLiteral("tree/f%1").arg(i)), QByteArray(100, 'x'));
    const FileOps::CopyLimits fewBytes{250, 100};
    const FileOps::CopyLimits fewEntries{1 << 20, 3};
    for (const auto& limits : {fewBytes, fewEntries}) {
        const auto copied = FileOps::copy(dir.filePath("tree"), dir.filePath("copy"), limits);
        EXPECT_FALSE(copied.ok());
        EXPECT_FALSE(FileOps::exists(dir.filePath("copy")));
    }
    CancellationToken cancelled;
    cancelled.cancel();
    EXPECT_FALSE(FileOps::copy(dir.filePath("tree"), dir.filePath("copy"), {}, &cancelled).ok());
    EXPECT_FALSE(FileOps::exists(dir.filePath("copy")));
    EXPECT_EQ(QDir(dir.filePath("tree")).entryList(QDir::Files).size(), 5);
}

// rename(2) fails with EXDEV between file systems; the move copies, then removes the original,
// keeping links as links, and a copy that cannot finish leaves the original untouched.
TEST(FileOps, MovesAFolderAcrossFileSystems)
{
    test::SmallFileSystem disk(256);
    if (!disk.available())
        PLOXEN_MISSING_REAL_COMPONENT() << qPrintable(disk.whyUnavailable());
    QTemporaryDir dir;
    fileOpsWrite(dir.filePath("outside/keep.txt"), "keep");
    fileOpsWrite(dir.filePath("trip/notes.txt"), "notes");
    fileOpsWrite(dir.filePath("trip/sub/ticket.pdf"), "ticket");
    fileOpsLink(dir.filePath("outside"), dir.filePath("trip/sub/out"));
    ::chmod(QFile::encodeName(dir.filePath("trip/notes.txt")).constData(), 0640);

    ASSERT_TRUE(FileOps::move(dir.filePath("trip"), disk.path() + "/trip").ok());
    EXPECT_FALSE(FileOps::exists(dir.filePath("trip")));
    EXPECT_EQ(fileOpsRead(disk.path() + "/trip/notes.txt"), "notes");
    EXPECT_EQ(fileOpsRead(disk.path() + "/trip/sub/ticket.pdf"), "ticket");
    EXPECT_TRUE(fileOpsIsLink(disk.path() + "/trip/sub/out"));
    struct stat mode {};
    ::stat(QFile::encodeName(disk.path() + "/trip/notes.txt").constData(), &mode);
    EXPECT_EQ(mode.st_mode & 0777, 0640u);
    EXPECT_EQ(fileOpsRead(dir.filePath("outside/keep.txt")), "keep");

    // Too big for the small disk: the move fails, the original stays whole, no remnant there.
    fileOpsWrite(dir.filePath("big/a.bin"), QByteArray(200 * 1024, 'a'));
    fileOpsWrite(dir.filePath("big/b.bin"), QByteArray(200 * 1024, 'b'));
    EXPECT_FALSE(FileOps::move(dir.filePath("big"), disk.path() + "/big").ok());
    EXPECT_FALSE(FileOps::exists(disk.path() + "/big"));
    EXPECT_EQ(fileOpsRead(dir.filePath("big/a.bin")).size(), 200 * 1024);
    EXPECT_EQ(fileOpsRead(dir.filePath("big/b.bin")).size(), 200 * 1024);
}

struct FileOpsContainmentCase {
    const char* path;  // relative to the test folder; "/..." absolute, "=..." taken as written
    bool within;       // within "home/Documents"
};

class FileOpsContainment : public ::testing::TestWithParam<FileOpsContainmentCase> {};

TEST_P(FileOpsContainment, DecidesOnCanonicalPaths)
{
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath("home/Documents/Invoices"));
    QDir().mkpath(dir.filePath("home/Documents2"));
    QDir().mkpath(dir.filePath("elsewhere"));
    fileOpsLink(dir.filePath("elsewhere"), dir.filePath("home/Documents/escape"));
    fileOpsLink(dir.filePath("home/Documents/Invoices"), dir.filePath("home/inv"));
    const QString relative = QString::fromUtf8(GetParam().path);
    const QString path = relative.startsWith('/') ? relative
                         : relative.startsWith('=') ? relative.mid(1)
                                                    : dir.filePath(relative);
    EXPECT_EQ(FileOps::isWithin(dir.filePath("home/Documents"), path), GetParam().within) << GetParam().path;
}

INSTANTIATE_TEST_SUITE_P(
    Paths, FileOpsContainment,
    ::testing::Values(FileOpsContainmentCase{"home/Documents", true}, FileOpsContainmentCase{"home/Documents/Invoices", true},
                      FileOpsContainmentCase{"home/Documents/new/deeper/file.txt", true},
                      FileOpsContainmentCase{"home/inv/x.pdf", true},  // a link into the root
                      FileOpsContainmentCase{"home/Documents2", false}, FileOpsContainmentCase{"home/Documents2/x", false},
                      FileOpsContainmentCase{"home/Documents/../Documents2", false},
                      FileOpsContainmentCase{"home/Documents/new/../../Documents2", false},
                      FileOpsContainmentCase{"home/Documents/escape", false},
                      FileOpsContainmentCase{"home/Documents/escape/new.txt", false}, FileOpsContainmentCase{"/tmp", false},
                      FileOpsContainmentCase{"=home/Documents", false}, FileOpsContainmentCase{"=", false}));
