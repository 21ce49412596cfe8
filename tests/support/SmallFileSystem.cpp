#include "support/SmallFileSystem.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace ploxen::test {

namespace {

constexpr int kSmallFileSystemTimeoutMs = 10000;

// Mounts the tmpfs, says so, then answers one request a line until its input closes.
const char* const kSmallFileSystemScript = R"(
mount -t tmpfs -o "size=$1k,mode=0755" ploxen-test "$2" || exit 1
echo mounted
while read -r request; do
  case "$request" in
    "readonly "*)
      folder="$2/${request#readonly }"
      mount --bind "$folder" "$folder" && mount -o remount,bind,ro "$folder" && echo ok || echo failed ;;
    "writable "*)
      umount "$2/${request#writable }" && echo ok || echo failed ;;
    *) echo failed ;;
  esac
done
)";

}  // namespace

SmallFileSystem::SmallFileSystem(int kibibytes)
{
    if (!scratch_.isValid()) {
        fail(QStringLiteral("no temporary folder"));
        return;
    }
    mountPoint_ = scratch_.filePath(QStringLiteral("mount"));
    if (!QDir().mkpath(mountPoint_)) {
        fail(QStringLiteral("could not make the mount point"));
        return;
    }
    if (!launch(QStringLiteral("unshare"),
                {QStringLiteral("-rm"), QStringLiteral("sh"), QStringLiteral("-c"), QString::fromLatin1(kSmallFileSystemScript),
                 QStringLiteral("sh"), QString::number(kibibytes), mountPoint_},
                QProcessEnvironment::systemEnvironment()))
        return;
    if (request({}) != QLatin1String("mounted")) {
        fail(QStringLiteral("no private mount namespace with a tmpfs here: ")
             + QString::fromUtf8(process_->readAllStandardError()).trimmed().right(400));
        stop();
        return;
    }
    path_ = QStringLiteral("/proc/%1/root%2").arg(process_->processId()).arg(mountPoint_);
    struct statfs info {};
    if (::statfs(QFile::encodeName(path_).constData(), &info) != 0 || info.f_type != TMPFS_MAGIC) {
        fail(QStringLiteral("the child's mount is not reachable through /proc/<pid>/root: ") + QString::fromLocal8Bit(strerror(errno)));
        stop();
        path_.clear();
    }
}

SmallFileSystem::~SmallFileSystem() = default;

QString SmallFileSystem::request(const QByteArray& line)
{
    if (!process_)
        return {};
    if (!line.isEmpty()) {
        process_->write(line + '\n');
        process_->waitForBytesWritten(kSmallFileSystemTimeoutMs);
    }
    QElapsedTimer timer;
    timer.start();
    while (!process_->canReadLine()) {
        if (process_->state() == QProcess::NotRunning || timer.elapsed() > kSmallFileSystemTimeoutMs)
            return {};
        process_->waitForReadyRead(50);
    }
    return QString::fromUtf8(process_->readLine()).trimmed();
}

bool SmallFileSystem::fill()
{
    if (path_.isEmpty())
        return false;
    const QByteArray filler = QFile::encodeName(path_ + QStringLiteral("/filler"));
    const int fd = ::open(filler.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    // Whole pages, the unit tmpfs counts in, until one more does not fit.
    const QByteArray page(4096, 'x');
    ssize_t written = 0;
    do
        written = ::write(fd, page.constData(), size_t(page.size()));
    while (written > 0 || (written < 0 && errno == EINTR));
    const bool full = written < 0 && errno == ENOSPC;
    ::close(fd);
    return full;
}

bool SmallFileSystem::release()
{
    return !path_.isEmpty() && QFile::remove(path_ + QStringLiteral("/filler"));
}

bool SmallFileSystem::makeReadOnly(const QString& name)
{
    return requestForFolder("readonly", name);
}

bool SmallFileSystem::makeWritable(const QString& name)
{
    return requestForFolder("writable", name);
}

bool SmallFileSystem::requestForFolder(const QByteArray& verb, const QString& name)
{
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char(' ')) || name.contains(QLatin1Char('\n')))
        return false;
    return request(verb + ' ' + name.toUtf8()) == QLatin1String("ok");
}

}  // namespace ploxen::test
