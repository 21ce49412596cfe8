#include "diagnostics/RuntimeDiagnosticsLogFile.h"

#include "platform/AppPaths.h"
#include "platform/FileRemoval.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ploxen::RuntimeDiagnosticsLogFile {

namespace {

QString logErrnoText()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// A descriptor that closes itself.
class LogDescriptor {
public:
    explicit LogDescriptor(int fd) : fd_(fd) {}
    ~LogDescriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    LogDescriptor(const LogDescriptor&) = delete;
    LogDescriptor& operator=(const LogDescriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

bool isOwnRegularFile(int fd)
{
    struct stat info {};
    return ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid();
}

int openPrivate(const QString& path, int flags)
{
    return ::open(QFile::encodeName(path).constData(), flags | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0600);
}

}  // namespace

QString defaultPath()
{
    return AppPaths::applicationSupport() + QStringLiteral("/runtime-diagnostics.log");
}

QString rotatedPath(const QString& path)
{
    return path + QStringLiteral(".1");
}

Result<void, QString> append(const QString& path, const QByteArray& line, qint64 rotationLimitBytes)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QFileInfo(folder).isDir() && !AppPaths::ensurePrivateFolder(folder))
        return failure(QStringLiteral("Could not create %1").arg(folder));

    const LogDescriptor lock(openPrivate(path + QStringLiteral(".lock"), O_RDWR | O_CREAT));
    if (lock.get() < 0 || !isOwnRegularFile(lock.get()))
        return failure(QStringLiteral("Could not open the lock of %1: %2").arg(path, logErrnoText()));
    while (::flock(lock.get(), LOCK_EX) != 0) {
        if (errno != EINTR)
            return failure(QStringLiteral("Could not lock %1: %2").arg(path, logErrnoText()));
    }

    // Rotation: only a regular file of ours larger than the limit moves; a failure costs the
    // rotation, not the line.
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > rotationLimitBytes) {
        const QString rotated = rotatedPath(path);
        FileRemoval::removeFile(QFileInfo(rotated).absolutePath(), rotated);
        ::rename(QFile::encodeName(path).constData(), QFile::encodeName(rotated).constData());
    }

    const LogDescriptor file(openPrivate(path, O_WRONLY | O_APPEND | O_CREAT));
    if (file.get() < 0)
        return failure(QStringLiteral("Could not open %1: %2").arg(path, errno == ELOOP ? QStringLiteral("the path is a symbolic link") : logErrnoText()));
    if (!isOwnRegularFile(file.get()))
        return failure(QStringLiteral("%1 is not a regular file of this user").arg(path));
    const QByteArray bytes = line + '\n';
    qint64 written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(file.get(), bytes.constData() + written, size_t(bytes.size() - written));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return failure(QStringLiteral("Could not write %1: %2").arg(path, logErrnoText()));
        }
        written += n;
    }
    ::fdatasync(file.get());
    return {};
}

}  // namespace ploxen::RuntimeDiagnosticsLogFile
