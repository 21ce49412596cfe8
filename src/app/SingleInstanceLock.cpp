#include "app/SingleInstanceLock.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace ploxen::SingleInstanceLock {

QString pathIn(const QString& runtimeFolder)
{
    return runtimeFolder + QLatin1Char('/') + kFileName;
}

Outcome acquire(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return {Outcome::Kind::notOpened, fd, errno};
    int result;
    do {
        result = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        const int error = errno;
        ::close(fd);
        return {Outcome::Kind::heldElsewhere, -1, error};
    }
    return {Outcome::Kind::acquired, fd, 0};
}

}  // namespace ploxen::SingleInstanceLock
