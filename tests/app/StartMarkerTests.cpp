/*
 * Checks that a start marker is written as a single owner-only file, that anything else found at
 * its path is left alone, and that its date text is in UTC. Each test works in its own temporary
 * folder and judges the result by reading the file system back through the small helpers. The
 * refusal cases share one loop: a case plants something at the marker path, the write must report
 * a skip and log it, and then both the marker and the file it might lead to are examined.
 */
#include "app/StartMarker.h"

#include "support/LogCapture.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimeZone>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

using namespace ploxen;

namespace {

// Uses `lstat`, so a link reports its own mode, not its target's. The mask keeps the set-id and
// sticky bits, so equality with 0600 also rules those out; -1 matches no real mode.
int startMarkerModeOf(const QString& path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

// The fallback text keeps a file that cannot be opened from passing as an empty one.
QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

bool writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

TEST(StartMarker, WritesOneOwnerOnlyLineReplacingTheLast)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.path() + QStringLiteral("/ploxen-main.log");
    ASSERT_TRUE(writeFile(path, "old line\nanother\n"));
    // Widened to 0604 first, so the 0600 below proves that replacing an existing file also
    // tightens its mode.
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther));

    EXPECT_EQ(StartMarker::write(path, QStringLiteral("main executed at 2024-05-01 12:34:56 +0000\n")), StartMarker::Outcome::written);
    EXPECT_EQ(contentOf(path), QByteArray("main executed at 2024-05-01 12:34:56 +0000\n"));
    EXPECT_EQ(startMarkerModeOf(path), 0600);

    const QString fresh = dir.path() + QStringLiteral("/ploxen-init.log");
    EXPECT_EQ(StartMarker::write(fresh, QStringLiteral("AppDelegate init() called at x\n")), StartMarker::Outcome::written);
    EXPECT_EQ(startMarkerModeOf(fresh), 0600);
}

// Whatever sits at the marker path that is not a plain file of ours is left exactly as it was.
TEST(StartMarker, NeverWritesThroughWhatAnotherUserCouldPlant)
{
    struct Case {
        const char* name;
        std::function<bool(const QString& marker, const QString& victim)> plant;
        bool needsRoot;
    };
    const std::vector<Case> cases = {
        {"link to a file", [](const QString& marker, const QString& victim) { return QFile::link(victim, marker); }, false},
        {"dangling link",
         [](const QString& marker, const QString& victim) {
             // With the target gone, `victimExisted` becomes false, and the loop then checks that
             // the write did not create it through the link.
             QFile::remove(victim);
             return QFile::link(victim, marker);
         },
         false},
        {"hard link", [](const QString& marker, const QString& victim) {
             // A hard link looks like a plain file, so only the victim's content can reveal a
             // write through it.
             return ::link(QFile::encodeName(victim).constData(), QFile::encodeName(marker).constData()) == 0;
         }, false},
        {"fifo", [](const QString& marker, const QString&) { return ::mkfifo(QFile::encodeName(marker).constData(), 0666) == 0; }, false},
        {"folder", [](const QString& marker, const QString&) { return QDir().mkdir(marker); }, false},
        {"file of another user", [](const QString& marker, const QString&) {
             return writeFile(marker, "victim\n") && ::chown(QFile::encodeName(marker).constData(), 65534, 65534) == 0;
         }, true},
    };
    for (const Case& c : cases) {
        // Giving a file to another user takes root; without it only this case is passed over.
        if (c.needsRoot && ::geteuid() != 0) {
            std::printf("[ skipped case ] %s needs root to plant\n", c.name);
            continue;
        }
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString marker = dir.path() + QStringLiteral("/ploxen-main.log");
        const QString victim = dir.path() + QStringLiteral("/victim");
        ASSERT_TRUE(writeFile(victim, "victim\n"));
        ASSERT_TRUE(c.plant(marker, victim)) << c.name;
        const QFileInfo before(marker);
        const bool victimExisted = QFileInfo::exists(victim);

        test::LogCapture log;
        // For the fifo, returning at all matters: an ordinary blocking open for writing would wait
        // for a reader.
        EXPECT_EQ(StartMarker::write(marker, QStringLiteral("main executed at now\n")), StartMarker::Outcome::skipped) << c.name;
        EXPECT_EQ(log.count({QStringLiteral("Start marker skipped"), marker}), 1) << c.name;

        const QFileInfo after(marker);
        EXPECT_EQ(after.isSymLink(), before.isSymLink()) << c.name;
        EXPECT_EQ(after.isDir(), before.isDir()) << c.name;
        // A link's target is neither changed nor created.
        ASSERT_EQ(QFileInfo::exists(victim), victimExisted) << c.name;
        if (victimExisted) {
            EXPECT_EQ(contentOf(victim), QByteArray("victim\n")) << c.name;
        }
        // Here the marker itself is the other user's file, separate from `victim`, so its own
        // content needs checking.
        if (c.needsRoot) {
            EXPECT_EQ(contentOf(marker), QByteArray("victim\n")) << c.name;
        }
    }
}

TEST(StartMarker, DateIsUtcWithAZeroOffset)
{
    const QDateTime inBerlinSummer(QDate(2024, 5, 1), QTime(14, 34, 56), QTimeZone(2 * 3600));
    EXPECT_EQ(StartMarker::dateText(inBerlinSummer), QStringLiteral("2024-05-01 12:34:56 +0000"));
    // Half past midnight at +1 hour is 23:30 the day before in UTC, so day, month and year must
    // all roll back.
    const QDateTime newYear(QDate(2025, 1, 1), QTime(0, 30, 0), QTimeZone(3600));
    EXPECT_EQ(StartMarker::dateText(newYear), QStringLiteral("2024-12-31 23:30:00 +0000"));
}

}  // namespace
