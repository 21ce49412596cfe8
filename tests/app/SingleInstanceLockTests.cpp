/*
 * Checks the single-instance lock against real files in a temporary folder, new for each test. The
 * outcome's kind, descriptor and errno are compared for a free lock, one held in this process or a
 * forked child, a link at the lock path and a missing folder. A lock lasts as long as its
 * descriptor stays open, so the tests close what they acquire before expecting the next attempt to
 * succeed.
 */
#include "app/SingleInstanceLock.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace ploxen;
using Kind = SingleInstanceLock::Outcome::Kind;

namespace {

int singleInstanceLockModeOf(const QString& path)
{
    // lstat reads the path itself, so a link there would show its own mode and not its target's.
    // The mask drops the file type bits, and -1 for a failed call can equal no real mode.
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

// Whether some open file description holds an exclusive lock on `path` (checked through a new one).
bool isLockedElsewhere(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // If nobody holds the lock, this probe takes it for a moment and the close below gives it
    // back. A file that cannot be opened counts as not locked.
    const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    return locked;
}

struct LockFolder {
    QTemporaryDir dir;
    QString lockPath() const { return SingleInstanceLock::pathIn(dir.path()); }
};

TEST(SingleInstanceLock, FirstTakesTheLockOwnerOnlyAndASecondIsRefused)
{
    LockFolder folder;
    ASSERT_TRUE(folder.dir.isValid());
    EXPECT_EQ(folder.lockPath(), folder.dir.path() + QStringLiteral("/com.tuskel.app.single-instance.lock"));

    const auto first = SingleInstanceLock::acquire(folder.lockPath());
    ASSERT_EQ(first.kind, Kind::acquired);
    ASSERT_GE(first.fd, 0);
    EXPECT_EQ(singleInstanceLockModeOf(folder.lockPath()), 0600);
    // Not inherited by child processes, which would otherwise keep the lock after we end.
    EXPECT_TRUE(::fcntl(first.fd, F_GETFD) & FD_CLOEXEC);

    // flock belongs to the open file description: a second open in this process conflicts.
    const auto second = SingleInstanceLock::acquire(folder.lockPath());
    EXPECT_EQ(second.kind, Kind::heldElsewhere);
    EXPECT_EQ(second.fd, -1);
    EXPECT_EQ(second.error, EWOULDBLOCK);

    ::close(first.fd);
    // The test leaves the file in place, so this shows that a leftover lock file alone does not
    // refuse the next start.
    const auto third = SingleInstanceLock::acquire(folder.lockPath());
    EXPECT_EQ(third.kind, Kind::acquired);
    ::close(third.fd);
}

TEST(SingleInstanceLock, LockOfAnotherProcessIsHeldUntilItEnds)
{
    LockFolder folder;
    ASSERT_TRUE(folder.dir.isValid());
    // Encoded before the fork, because the child may not allocate.
    const QByteArray path = QFile::encodeName(folder.lockPath());
    int ready[2];
    int release[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(release), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Only system calls after fork: the child of a threaded process must not allocate.
        const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        const char status = (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0) ? 'y' : 'n';
        [[maybe_unused]] auto written = ::write(ready[1], &status, 1);
        char byte;
        // Blocks with the lock still held until the parent writes its byte.
        [[maybe_unused]] auto read = ::read(release[0], &byte, 1);
        ::_exit(0);
    }
    char status = 0;
    // Waits for the child's report; without it the parent could try the lock before the child has
    // it.
    ASSERT_EQ(::read(ready[0], &status, 1), 1);
    ASSERT_EQ(status, 'y');

    EXPECT_EQ(SingleInstanceLock::acquire(folder.lockPath()).kind, Kind::heldElsewhere);

    ASSERT_EQ(::write(release[1], "x", 1), 1);
    int childStatus = 0;
    // The child's lock goes when its exit closes the descriptor, so it must be reaped before the
    // next attempt.
    ASSERT_EQ(::waitpid(child, &childStatus, 0), child);
    const auto after = SingleInstanceLock::acquire(folder.lockPath());
    EXPECT_EQ(after.kind, Kind::acquired);
    ::close(after.fd);
    for (int fd : {ready[0], ready[1], release[0], release[1]})
        ::close(fd);
}

TEST(SingleInstanceLock, LinkAtTheLockPathIsNotFollowed)
{
    LockFolder folder;
    ASSERT_TRUE(folder.dir.isValid());
    const QString target = folder.dir.path() + QStringLiteral("/elsewhere");
    const QString missing = folder.dir.path() + QStringLiteral("/missing");
    struct Case {
        const char* name;
        QString linkTarget;
    };
    for (const Case& c : {Case{"link to an existing file", target}, Case{"dangling link", missing}}) {
        QFile::remove(folder.lockPath());
        QFile existing(target);
        ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
        existing.close();
        ASSERT_TRUE(QFile::link(c.linkTarget, folder.lockPath())) << c.name;

        const auto outcome = SingleInstanceLock::acquire(folder.lockPath());
        EXPECT_EQ(outcome.kind, Kind::notOpened) << c.name;
        EXPECT_LT(outcome.fd, 0) << c.name;
        // ELOOP is what open reports for a link as the last path component under O_NOFOLLOW.
        EXPECT_EQ(outcome.error, ELOOP) << c.name;
        EXPECT_FALSE(isLockedElsewhere(target)) << c.name;
        // Opening a dangling link with O_CREAT would otherwise create its target.
        EXPECT_FALSE(QFile::exists(missing)) << c.name;
    }
}

TEST(SingleInstanceLock, MissingFolderIsNotOpened)
{
    LockFolder folder;
    ASSERT_TRUE(folder.dir.isValid());
    const auto outcome = SingleInstanceLock::acquire(SingleInstanceLock::pathIn(folder.dir.path() + QStringLiteral("/gone")));
    EXPECT_EQ(outcome.kind, Kind::notOpened);
    EXPECT_EQ(outcome.error, ENOENT);
}

}  // namespace
