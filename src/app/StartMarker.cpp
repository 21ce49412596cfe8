#include "app/StartMarker.h"

#include "platform/AppPaths.h"
#include "platform/Log.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ploxen::StartMarker {

namespace {

void logSkipped(const QString& path, const QString& reason)
{
    LogLine("[Ploxen]", QStringLiteral("⚠️"), LogLevel::Warning)
        .text(QStringLiteral("Start marker skipped"))
        .kv(QStringLiteral("path"), path)
        .kv(QStringLiteral("reason"), reason);
}

// Claims `path` for this user: creates it owner-only when missing and confirms that what is there
// is a plain file of ours. Once that holds, nobody else can swap it for a link, since the shared
// temporary folder only lets a file's owner rename or remove it.
bool isOurRegularFile(const QString& path)
{
    // Non-blocking, so that a FIFO planted at the path cannot hold the start-up.
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_RDONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0600);
    if (fd < 0) {
        const int error = errno;
        logSkipped(path, error == ELOOP ? QStringLiteral("the path is a symbolic link")
                                        : QString::fromLocal8Bit(std::strerror(error)));
        return false;
    }
    struct stat info {};
    const bool statted = ::fstat(fd, &info) == 0;
    const int error = errno;
    ::close(fd);
    if (!statted) {
        logSkipped(path, QString::fromLocal8Bit(std::strerror(error)));
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        logSkipped(path, QStringLiteral("not a regular file"));
        return false;
    }
    if (info.st_uid != ::geteuid()) {
        logSkipped(path, QStringLiteral("owned by another user"));
        return false;
    }
    if (info.st_nlink != 1) {
        logSkipped(path, QStringLiteral("the file has other names"));
        return false;
    }
    return true;
}

}  // namespace

QString dateText(const QDateTime& date)
{
    return date.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(" +0000");
}

Outcome write(const QString& path, const QString& line)
{
    if (!isOurRegularFile(path))
        return Outcome::skipped;
    if (const auto written = AppPaths::writeFileAtomically(path, line.toUtf8()); !written) {
        LogLine("[Ploxen]", QStringLiteral("⚠️"), LogLevel::Warning)
            .text(QStringLiteral("Start marker not written"))
            .kv(QStringLiteral("error"), written.error());
        return Outcome::failed;
    }
    return Outcome::written;
}

}  // namespace ploxen::StartMarker
