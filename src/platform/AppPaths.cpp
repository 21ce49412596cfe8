#include "platform/AppPaths.h"

#include "platform/Log.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSet>
#include <QStandardPaths>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ploxen::AppPaths {

namespace {

// The one folder level the application adds below the generic XDG folders. Built here rather than
// taken from the App*Location values, which would gain a second level as soon as an organization
// name is set.
const QString kApplicationFolder = QStringLiteral("Ploxen");

constexpr QFileDevice::Permissions kOwnerOnlyFolder =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
constexpr QFileDevice::Permissions kAppPathsGroupOrOther = QFileDevice::ReadGroup | QFileDevice::WriteGroup
    | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Creates the missing levels of `path` owner-only and leaves existing ones as they are.
Result<void, QString> createMissingFolders(const QString& path)
{
    const QString target = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QStringList missing;
    QString existing = target;
    while (!QFileInfo::exists(existing)) {
        missing.prepend(existing);
        const QString parent = QFileInfo(existing).path();
        if (parent == existing)
            break;
        existing = parent;
    }
    if (!QFileInfo(existing).isDir())
        return failure(QStringLiteral("%1 is not a folder").arg(existing));
    for (const QString& folder : missing) {
        if (::mkdir(QFile::encodeName(folder).constData(), 0700) != 0 && errno != EEXIST)
            return failure(QStringLiteral("Could not create folder %1: %2").arg(folder, systemError()));
        if (!QFileInfo(folder).isDir())
            return failure(QStringLiteral("%1 is not a folder").arg(folder));
    }
    return {};
}

// What a temporary file of writeFileAtomically is called: ".<name>.ploxen-save-" and six letters
// or digits, the name shortened where the whole would not fit a folder entry.
const QByteArray kTemporaryMarker = QByteArrayLiteral(".ploxen-save-");
constexpr qsizetype kTemporaryRandomLength = 6;

QByteArray temporaryPrefix(const QString& fileName)
{
    QString name = fileName;
    QByteArray prefix = '.' + QFile::encodeName(name) + kTemporaryMarker;
    while (prefix.size() + kTemporaryRandomLength > NAME_MAX && !name.isEmpty()) {
        name.chop(1);
        prefix = '.' + QFile::encodeName(name) + kTemporaryMarker;
    }
    return prefix;
}

bool endsInTemporaryRandom(const QByteArray& entry)
{
    if (entry.size() < kTemporaryRandomLength)
        return false;
    for (qsizetype i = entry.size() - kTemporaryRandomLength; i < entry.size(); ++i) {
        const char c = entry.at(i);
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    }
    return true;
}

// `entry` is a temporary file of the file whose prefix is `prefix`, or of any file when `prefix`
// is empty.
bool isTemporaryName(const QByteArray& entry, const QByteArray& prefix)
{
    if (!endsInTemporaryRandom(entry))
        return false;
    if (!prefix.isEmpty())
        return entry.size() == prefix.size() + kTemporaryRandomLength && entry.startsWith(prefix);
    const qsizetype marker = entry.size() - kTemporaryRandomLength - kTemporaryMarker.size();
    return marker >= 2 && entry.startsWith('.') && entry.mid(marker, kTemporaryMarker.size()) == kTemporaryMarker;
}

// Removes the temporary files in `folder` that `isTemporaryName` accepts, unless a write holds
// them: only a regular file of this user that can be locked, and still the one under that name.
void removeTemporaryFiles(const QString& folder, const QByteArray& prefix)
{
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return;
    const int folderFd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (!isTemporaryName(name, prefix))
            continue;
        const int fd = ::openat(folderFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat opened {};
        struct stat named {};
        if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_uid == ::geteuid()
            && ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstatat(folderFd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0
            && named.st_dev == opened.st_dev && named.st_ino == opened.st_ino) {
            const QString path = folder + QLatin1Char('/') + QFile::decodeName(name);
            if (::unlinkat(folderFd, entry->d_name, 0) == 0) {
                LogLine("[AppPaths]", QStringLiteral("🧹"))
                    .text(QStringLiteral("Removed the rest of an unfinished write"))
                    .kv(QStringLiteral("path"), path);
            } else {
                LogLine("[AppPaths]", QStringLiteral("⚠️"), LogLevel::Warning)
                    .text(QStringLiteral("Could not remove the rest of an unfinished write"))
                    .kv(QStringLiteral("path"), path)
                    .kv(QStringLiteral("error"), systemError());
            }
        }
        ::close(fd);
    }
    ::closedir(dir);
}

// Leftovers only come from a process that ended mid-write, so one look per folder and process
// finds them all.
void removeTemporaryFilesOnce(const QString& folder)
{
    static std::mutex mutex;
    static auto* const looked = new QSet<QString>;
    const QString key = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    {
        std::lock_guard lock(mutex);
        if (looked->contains(key))
            return;
        looked->insert(key);
    }
    removeTemporaryFiles(key, {});
}

mode_t modeFor(QFileDevice::Permissions permissions)
{
    const struct {
        QFileDevice::Permissions flags;
        mode_t mode;
    } bits[] = {
        {QFileDevice::ReadOwner | QFileDevice::ReadUser, S_IRUSR},
        {QFileDevice::WriteOwner | QFileDevice::WriteUser, S_IWUSR},
        {QFileDevice::ExeOwner | QFileDevice::ExeUser, S_IXUSR},
        {QFileDevice::ReadGroup, S_IRGRP},
        {QFileDevice::WriteGroup, S_IWGRP},
        {QFileDevice::ExeGroup, S_IXGRP},
        {QFileDevice::ReadOther, S_IROTH},
        {QFileDevice::WriteOther, S_IWOTH},
        {QFileDevice::ExeOther, S_IXOTH},
    };
    mode_t mode = 0;
    for (const auto& bit : bits) {
        if (permissions & bit.flags)
            mode |= bit.mode;
    }
    return mode;
}

// The file `path` names, links followed: writing through a link replaces the file it points to
// and keeps the link.
QString finalTarget(const QString& path)
{
    QFileInfo info(path);
    int depth = 128;
    while (--depth && info.isSymLink())
        info.setFile(info.symLinkTarget());
    return depth > 0 ? info.filePath() : path;
}

// The new content of a file until it replaces the file. Unnamed while it is written where the
// file system allows it, so a kill mid-write leaves nothing; it gets its temporary name only for
// the moment between linking it in and renaming it over the target. Locked from the start to the
// end, so that a look for leftovers by another thread or process leaves it.
class TemporaryFile {
public:
    explicit TemporaryFile(const QString& target)
        : target_(QFile::encodeName(target))
    {
        const QFileInfo info(target);
        const QByteArray folder = QFile::encodeName(info.absolutePath());
        base_ = folder + '/' + temporaryPrefix(info.fileName());
        if (::access("/proc/self/fd", X_OK) == 0) {
            fd_ = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
            if (fd_ >= 0) {
                ::flock(fd_, LOCK_EX);
                return;
            }
        }
        // One removed between creating and locking it by such a look is replaced by another.
        for (int attempt = 0; attempt < 8; ++attempt) {
            QByteArray name = base_ + QByteArray(kTemporaryRandomLength, 'X');
            fd_ = ::mkostemp(name.data(), O_CLOEXEC);
            if (fd_ < 0) {
                error_ = systemError();
                return;
            }
            struct stat info {};
            if (::flock(fd_, LOCK_EX) != 0 || (::fstat(fd_, &info) == 0 && info.st_nlink > 0)) {
                path_ = name;
                return;
            }
            ::close(fd_);
            fd_ = -1;
        }
        error_ = QStringLiteral("its temporary file kept disappearing");
    }
    ~TemporaryFile()
    {
        if (!path_.isEmpty())
            ::unlink(path_.constData());
        if (fd_ >= 0)
            ::close(fd_);
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    int fd() const { return fd_; }
    const QString& error() const { return error_; }

    bool write(const QByteArray& content)
    {
        const char* data = content.constData();
        qsizetype left = content.size();
        while (left > 0) {
            const ssize_t written = ::write(fd_, data, size_t(left));
            if (written < 0 && errno == EINTR)
                continue;
            if (written == 0)
                errno = EIO;
            if (written <= 0)
                return false;
            data += written;
            left -= written;
        }
        return true;
    }

    // Puts the written file in place of the target; false (errno set) when it could not.
    bool replaceTarget()
    {
        if (path_.isEmpty()) {
            const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd_);
            // A target that does not exist yet is simply the file given its name.
            if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, target_.constData(), AT_SYMLINK_FOLLOW) == 0)
                return true;
            while (errno == EEXIST) {
                const QByteArray name = base_ + randomLetters();
                if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) == 0) {
                    path_ = name;
                    break;
                }
            }
            if (path_.isEmpty())
                return false;
        }
        if (::rename(path_.constData(), target_.constData()) != 0)
            return false;
        path_.clear();
        return true;
    }

private:
    static QByteArray randomLetters()
    {
        static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
        QByteArray random(kTemporaryRandomLength, Qt::Uninitialized);
        for (char& c : random)
            c = letters[QRandomGenerator::global()->bounded(int(sizeof letters) - 1)];
        return random;
    }

    QByteArray target_;
    QByteArray base_;  // the temporary name without its random letters
    QByteArray path_;  // the temporary name while the file has one
    int fd_ = -1;
    QString error_;
};

QString applicationFolder(QStandardPaths::StandardLocation genericLocation)
{
    const QString path = QStandardPaths::writableLocation(genericLocation) + QLatin1Char('/') + kApplicationFolder;
    ensurePrivateFolder(path);
    return path;
}

bool isPrivateRuntimeFolder(const QString& path)
{
    if (path.isEmpty() || !QDir::isAbsolutePath(path))
        return false;
    const QFileInfo info(path);
    return info.isDir() && info.ownerId() == ::getuid() && !(info.permissions() & kAppPathsGroupOrOther);
}

}  // namespace

QString applicationSupport()
{
    return applicationFolder(QStandardPaths::GenericDataLocation);
}

QString documents()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QString cache()
{
    return applicationFolder(QStandardPaths::GenericCacheLocation);
}

QString config()
{
    return applicationFolder(QStandardPaths::GenericConfigLocation);
}

QString runtime()
{
    const QString xdg = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (isPrivateRuntimeFolder(xdg))
        return QDir::cleanPath(xdg);
    // The session normally provides this folder; without it (or with one that others can read)
    // locks and status files go to a folder of our own instead of a shared /tmp.
    static std::atomic<bool> warned{false};
    if (!warned.exchange(true)) {
        LogLine("[AppPaths]", QStringLiteral("⚠️"), LogLevel::Warning)
            .text(xdg.isEmpty() ? QStringLiteral("XDG_RUNTIME_DIR is not set; using a private folder in the cache")
                                : QStringLiteral("XDG_RUNTIME_DIR is not a private folder of this user; using a private folder in the cache"))
            .kv(QStringLiteral("XDG_RUNTIME_DIR"), xdg);
    }
    const QString fallback = cache() + QStringLiteral("/runtime");
    ensurePrivateFolder(fallback);
    return fallback;
}

bool ensurePrivateFolder(const QString& path)
{
    if (path.isEmpty())
        return false;
    if (const auto created = createMissingFolders(path); !created) {
        LogLine("[AppPaths]", QStringLiteral("❌"), LogLevel::Error).text(created.error());
        return false;
    }
    const QFileInfo info(path);
    if ((info.permissions() & (kOwnerOnlyFolder | kAppPathsGroupOrOther)) != kOwnerOnlyFolder
        && !QFile::setPermissions(path, kOwnerOnlyFolder)) {
        LogLine("[AppPaths]", QStringLiteral("❌"), LogLevel::Error)
            .text(QStringLiteral("Could not make folder owner-only"))
            .kv(QStringLiteral("path"), path);
        return false;
    }
    removeTemporaryFilesOnce(path);
    return true;
}

void removeLeftoverWrites(const QString& path)
{
    if (path.isEmpty())
        return;
    const QFileInfo info(finalTarget(path));
    removeTemporaryFiles(info.absolutePath(), temporaryPrefix(info.fileName()));
}

QString containedPath(const QString& base, const QString& name)
{
    if (base.isEmpty() || name.isEmpty() || QDir::isAbsolutePath(name) || name.contains(QChar(u'\0')))
        return {};
    const QStringList parts = name.split(QLatin1Char('/'));
    if (parts.contains(QStringLiteral("..")))
        return {};
    const QString cleanBase = QDir::cleanPath(base);
    const QString path = QDir::cleanPath(cleanBase + QLatin1Char('/') + name);
    const QString prefix = cleanBase.endsWith(QLatin1Char('/')) ? cleanBase : cleanBase + QLatin1Char('/');
    if (!path.startsWith(prefix) || path.size() == prefix.size())
        return {};
    return path;
}

Result<void, QString> writeFileAtomically(const QString& path, const QByteArray& content,
                                          QFileDevice::Permissions permissions)
{
    if (path.isEmpty())
        return failure(QStringLiteral("No file name given"));
    if (const auto parents = createMissingFolders(QFileInfo(path).absolutePath()); !parents)
        return failure(QStringLiteral("Could not write %1: %2").arg(path, parents.error()));

    const QFileInfo existing(path);
    if (existing.exists() && !existing.isWritable())
        return failure(QStringLiteral("Could not open %1 for writing: Existing file %1 is not writable").arg(path));
    if (existing.isDir())
        return failure(QStringLiteral("Could not open %1 for writing: Filename refers to a directory").arg(path));
    const QString target = finalTarget(path);

    TemporaryFile file(target);
    if (file.fd() < 0)
        return failure(QStringLiteral("Could not open %1 for writing: %2").arg(path, file.error()));
    // Set before any content is written, so the temporary file never holds data under looser
    // permissions; the rename then carries them to the target.
    if (::fchmod(file.fd(), modeFor(permissions)) != 0)
        return failure(QStringLiteral("Could not set the permissions of %1: %2").arg(path, systemError()));
    if (!file.write(content) || ::fdatasync(file.fd()) != 0)
        return failure(QStringLiteral("Could not write %1: %2").arg(path, systemError()));
    if (!file.replaceTarget())
        return failure(QStringLiteral("Could not save %1: %2").arg(path, systemError()));
    return {};
}

}  // namespace ploxen::AppPaths
