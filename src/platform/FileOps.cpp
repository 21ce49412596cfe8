#include "platform/FileOps.h"

#include "platform/AppPaths.h"
#include "platform/FileRemoval.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ploxen::FileOps {

namespace {

constexpr int kMaxDepth = 64;
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }

private:
    int fd_;
};

QString errnoText()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

QString cleanAbsolute(const QString& path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// Copies one entry below open folders, never following a link; counts against the limits.
struct TreeCopy {
    TreeCopy(const CopyLimits& copyLimits, const CancellationToken* cancel) : limits(copyLimits), token(cancel) {}

    const CopyLimits& limits;
    const CancellationToken* token;
    qint64 bytes = 0;
    int entries = 0;
    QString error;
    bool madeTarget = false;  // the copy's own top entry exists, so a failure must take it away

    bool fail(const QString& what)
    {
        if (error.isEmpty())
            error = what;
        return false;
    }

    bool count(qint64 more)
    {
        if (token && token->isCancelled())
            return fail(QStringLiteral("the copy was cancelled"));
        ++entries;
        bytes += more;
        if (entries > limits.maxEntries)
            return fail(QStringLiteral("more than %1 items to copy").arg(limits.maxEntries));
        if (bytes > limits.maxBytes)
            return fail(QStringLiteral("more than %1 bytes to copy").arg(limits.maxBytes));
        return true;
    }

    bool entry(int fromFolder, const QByteArray& fromName, int toFolder, const QByteArray& toName, int depth)
    {
        struct stat info {};
        if (::fstatat(fromFolder, fromName.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0)
            return fail(QStringLiteral("%1: %2").arg(QFile::decodeName(fromName), errnoText()));
        if (S_ISLNK(info.st_mode))
            return link(fromFolder, fromName, toFolder, toName, info, depth);
        if (S_ISREG(info.st_mode))
            return file(fromFolder, fromName, toFolder, toName, info, depth);
        if (S_ISDIR(info.st_mode))
            return folder(fromFolder, fromName, toFolder, toName, info, depth);
        return fail(QStringLiteral("%1 is neither file, folder nor link").arg(QFile::decodeName(fromName)));
    }

    bool link(int fromFolder, const QByteArray& fromName, int toFolder, const QByteArray& toName, const struct stat& info,
              int depth)
    {
        if (!count(0))
            return false;
        QByteArray target(qMax<qint64>(info.st_size, 255) + 1, '\0');
        const ssize_t length = ::readlinkat(fromFolder, fromName.constData(), target.data(), target.size());
        if (length < 0 || length >= target.size())
            return fail(QStringLiteral("could not read the link %1").arg(QFile::decodeName(fromName)));
        target.truncate(length);
        if (::symlinkat(target.constData(), toFolder, toName.constData()) != 0)
            return fail(QStringLiteral("%1: %2").arg(QFile::decodeName(toName), errnoText()));
        madeTarget = madeTarget || depth == 0;
        return true;
    }

    bool file(int fromFolder, const QByteArray& fromName, int toFolder, const QByteArray& toName, const struct stat& info,
              int depth)
    {
        if (!count(info.st_size))
            return false;
        Fd from(::openat(fromFolder, fromName.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
        if (!from.valid())
            return fail(QStringLiteral("%1: %2").arg(QFile::decodeName(fromName), errnoText()));
        // O_EXCL: the copy is made new here, never written into something that appeared meanwhile.
        Fd to(::openat(toFolder, toName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                       info.st_mode & 07777));
        if (!to.valid())
            return fail(QStringLiteral("%1: %2").arg(QFile::decodeName(toName), errnoText()));
        madeTarget = madeTarget || depth == 0;
        std::vector<char> buffer(256 * 1024);
        qint64 written = 0;
        for (;;) {
            if (token && token->isCancelled())
                return fail(QStringLiteral("the copy was cancelled"));
            const ssize_t got = ::read(from.get(), buffer.data(), buffer.size());
            if (got < 0) {
                if (errno == EINTR)
                    continue;
                return fail(QStringLiteral("%1: %2").arg(QFile::decodeName(fromName), errnoText()));
            }
            if (got == 0)
                break;
            written += got;
            // A file that grows while it is copied still keeps to the limit.
            if (bytes - info.st_size + written > limits.maxBytes)
                return fail(QStringLiteral("more than %1 bytes to copy").arg(limits.maxBytes));
            for (ssize_t done = 0; done < got;) {
                const ssize_t put = ::write(to.get(), buffer.data() + done, got - done);
                if (put < 0) {
                    if (errno == EINTR)
                        continue;
                    return fail(QStringLiteral("%1: %2").arg(QFile::decodeName(toName), errnoText()));
                }
                done += put;
            }
        }
        if (::fsync(to.get()) != 0)
            return fail(QStringLiteral("%1: %2").arg(QFile::decodeName(toName), errnoText()));
        const struct timespec times[2] = {info.st_atim, info.st_mtim};
        ::futimens(to.get(), times);
        return true;
    }

    bool folder(int fromFolder, const QByteArray& fromName, int toFolder, const QByteArray& toName, const struct stat& info,
                int depth)
    {
        if (depth > kMaxDepth)
            return fail(QStringLiteral("folders nested too deeply"));
        if (!count(0))
            return false;
        Fd from(::openat(fromFolder, fromName.constData(), kFolderFlags));
        if (!from.valid())
            return fail(QStringLiteral("%1: %2").arg(QFile::decodeName(fromName), errnoText()));
        // Owner-writable while filling; the source's mode is put back at the end.
        if (::mkdirat(toFolder, toName.constData(), 0700) != 0)
            return fail(QStringLiteral("%1: %2").arg(QFile::decodeName(toName), errnoText()));
        madeTarget = madeTarget || depth == 0;
        Fd to(::openat(toFolder, toName.constData(), kFolderFlags));
        if (!to.valid())
            return fail(QStringLiteral("%1: %2").arg(QFile::decodeName(toName), errnoText()));
        const int listing = ::dup(from.get());
        DIR* directory = listing >= 0 ? ::fdopendir(listing) : nullptr;
        if (!directory) {
            if (listing >= 0)
                ::close(listing);
            return fail(QStringLiteral("%1: %2").arg(QFile::decodeName(fromName), errnoText()));
        }
        std::vector<QByteArray> names;
        while (const dirent* item = ::readdir(directory)) {
            const QByteArray name(item->d_name);
            if (name != "." && name != "..")
                names.push_back(name);
        }
        ::closedir(directory);
        for (const QByteArray& name : names)
            if (!entry(from.get(), name, to.get(), name, depth + 1))
                return false;
        ::fchmod(to.get(), info.st_mode & 07777);
        const struct timespec times[2] = {info.st_atim, info.st_mtim};
        ::futimens(to.get(), times);
        return true;
    }
};

struct Split {
    QString folder;
    QByteArray name;
};

Split split(const QString& path)
{
    const QString clean = cleanAbsolute(path);
    const QFileInfo info(clean);
    return {info.absolutePath(), QFile::encodeName(info.fileName())};
}

bool sameDevice(const QString& source, const QString& targetFolder)
{
    struct stat a {};
    struct stat b {};
    return ::lstat(QFile::encodeName(source).constData(), &a) == 0
           && ::stat(QFile::encodeName(targetFolder).constData(), &b) == 0 && a.st_dev == b.st_dev;
}

}  // namespace

bool exists(const QString& path)
{
    struct stat info {};
    return !path.isEmpty() && ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

Result<void, QString> copy(const QString& source, const QString& target, const CopyLimits& limits,
                           const CancellationToken* token)
{
    if (source.isEmpty() || target.isEmpty())
        return failure(QStringLiteral("No file name given"));
    const Split from = split(source);
    const Split to = split(target);
    if (from.name.isEmpty() || to.name.isEmpty())
        return failure(QStringLiteral("Cannot copy a file system's root"));
    if (exists(target))
        return failure(QStringLiteral("%1 already exists").arg(QFileInfo(target).fileName()));
    const QString cleanSource = cleanAbsolute(source);
    const QString cleanTarget = cleanAbsolute(target);
    if (cleanTarget == cleanSource || FileRemoval::isBelow(cleanSource, cleanTarget))
        return failure(QStringLiteral("Cannot copy a folder into itself"));
    Fd fromFolder(::open(QFile::encodeName(from.folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fromFolder.valid())
        return failure(QStringLiteral("Could not open %1: %2").arg(from.folder, errnoText()));
    Fd toFolder(::open(QFile::encodeName(to.folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!toFolder.valid())
        return failure(QStringLiteral("Could not open %1: %2").arg(to.folder, errnoText()));
    TreeCopy walk(limits, token);
    if (walk.entry(fromFolder.get(), from.name, toFolder.get(), to.name, 0))
        return {};
    // Only what this copy made is taken away: had the name been taken meanwhile, mkdirat, O_EXCL
    // or symlinkat would have failed before anything was written there.
    if (walk.madeTarget)
        FileRemoval::remove(to.folder, cleanTarget);
    return failure(QStringLiteral("Could not copy %1: %2").arg(QFileInfo(cleanSource).fileName(), walk.error));
}

Result<void, QString> move(const QString& source, const QString& target, const CopyLimits& limits)
{
    if (source.isEmpty() || target.isEmpty())
        return failure(QStringLiteral("No file name given"));
    const QString cleanSource = cleanAbsolute(source);
    const QString cleanTarget = cleanAbsolute(target);
    if (!exists(cleanSource))
        return failure(QStringLiteral("%1 does not exist").arg(cleanSource));
    if (exists(cleanTarget))
        return failure(QStringLiteral("%1 already exists").arg(QFileInfo(cleanTarget).fileName()));
    const QString targetFolder = QFileInfo(cleanTarget).absolutePath();
    if (!QFileInfo(targetFolder).isDir())
        return failure(QStringLiteral("The folder %1 does not exist").arg(targetFolder));
    if (FileRemoval::isBelow(cleanSource, cleanTarget))
        return failure(QStringLiteral("Cannot move a folder into itself"));
    if (sameDevice(cleanSource, targetFolder)) {
        // QDir::rename renames with RENAME_NOREPLACE and never falls back to a copy: it moves a
        // link as a link and a folder whole.
        if (QDir().rename(cleanSource, cleanTarget))
            return {};
        if (exists(cleanTarget))
            return failure(QStringLiteral("%1 already exists").arg(QFileInfo(cleanTarget).fileName()));
        return failure(QStringLiteral("Could not move %1 to %2").arg(QFileInfo(cleanSource).fileName(), targetFolder));
    }
    if (auto copied = copy(cleanSource, cleanTarget, limits); !copied)
        return copied;
    if (auto removed = FileRemoval::remove(QFileInfo(cleanSource).absolutePath(), cleanSource); !removed)
        return failure(QStringLiteral("Copied %1 to %2 but could not remove the original: %3")
                           .arg(QFileInfo(cleanSource).fileName(), targetFolder, removed.error()));
    return {};
}

namespace {

// `copy` holds what `original` holds, entry by entry (see `removeCopy`); `entries` counts what
// was compared, so a tree too large to be a copy made here is not walked to its end.
bool sameTree(const QByteArray& original, const QByteArray& copy, int depth, int& entries)
{
    struct stat a {};
    struct stat b {};
    if (depth > kMaxDepth || ++entries > CopyLimits{}.maxEntries || ::lstat(original.constData(), &a) != 0
        || ::lstat(copy.constData(), &b) != 0 || (a.st_mode & S_IFMT) != (b.st_mode & S_IFMT))
        return false;
    if (S_ISREG(a.st_mode))
        return a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
    if (S_ISLNK(a.st_mode)) {
        QByteArray left(qMax<qint64>(a.st_size, 255) + 1, '\0');
        QByteArray right(qMax<qint64>(b.st_size, 255) + 1, '\0');
        const ssize_t l = ::readlink(original.constData(), left.data(), left.size());
        const ssize_t r = ::readlink(copy.constData(), right.data(), right.size());
        return l >= 0 && l == r && std::memcmp(left.constData(), right.constData(), size_t(l)) == 0;
    }
    if (!S_ISDIR(a.st_mode))
        return false;
    const auto names = [](const QByteArray& folder) {
        std::vector<QByteArray> found;
        if (DIR* directory = ::opendir(folder.constData())) {
            while (const dirent* item = ::readdir(directory)) {
                const QByteArray name(item->d_name);
                if (name != "." && name != "..")
                    found.push_back(name);
            }
            ::closedir(directory);
        }
        std::sort(found.begin(), found.end());
        return found;
    };
    const std::vector<QByteArray> inOriginal = names(original);
    if (inOriginal != names(copy))
        return false;
    for (const QByteArray& name : inOriginal)
        if (!sameTree(original + '/' + name, copy + '/' + name, depth + 1, entries))
            return false;
    return true;
}

}  // namespace

bool isCopy(const QString& original, const QString& copy)
{
    if (original.isEmpty() || copy.isEmpty() || cleanAbsolute(original) == cleanAbsolute(copy))
        return false;
    int entries = 0;
    return sameTree(QFile::encodeName(cleanAbsolute(original)), QFile::encodeName(cleanAbsolute(copy)), 0, entries);
}

Result<void, QString> removeCopy(const QString& original, const QString& copy)
{
    const QString made = cleanAbsolute(copy);
    if (!exists(original))
        return failure(QStringLiteral("The original of %1 is no longer there").arg(QFileInfo(made).fileName()));
    if (!isCopy(original, copy))
        return failure(QStringLiteral("%1 is no longer the same as %2").arg(QFileInfo(made).fileName(), QFileInfo(original).fileName()));
    return FileRemoval::remove(QFileInfo(made).absolutePath(), made);
}

Result<void, QString> writeNewFile(const QString& path, const QByteArray& content)
{
    if (exists(path))
        return failure(QStringLiteral("%1 already exists").arg(QFileInfo(path).fileName()));
    return AppPaths::writeFileAtomically(path, content, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                            | QFileDevice::ReadGroup | QFileDevice::ReadOther);
}

std::optional<QString> canonicalPath(const QString& path)
{
    if (path.isEmpty() || !QDir::isAbsolutePath(path))
        return std::nullopt;
    // Parts that do not exist are taken as written; ".." among them could climb out of a link
    // already resolved, so they are refused rather than guessed at.
    QStringList rest;
    QString existing = path;
    while (!QFileInfo::exists(existing) && !QFileInfo(existing).isSymLink()) {
        const QFileInfo info(existing);
        const QString name = info.fileName();
        if (name == QLatin1String(".."))
            return std::nullopt;
        if (!name.isEmpty() && name != QLatin1String("."))
            rest.prepend(name);
        const QString parent = info.path();
        if (parent == existing)
            return std::nullopt;
        existing = parent;
    }
    // A dangling link resolves to nothing: refused, as its target is unknown.
    QString canonical = QFileInfo(existing).canonicalFilePath();
    if (canonical.isEmpty())
        return std::nullopt;
    for (const QString& name : rest)
        canonical += (canonical.endsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/")) + name;
    return canonical;
}

bool isWithin(const QString& root, const QString& path)
{
    const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
    if (canonicalRoot.isEmpty())
        return false;
    const std::optional<QString> canonical = canonicalPath(path);
    if (!canonical)
        return false;
    if (*canonical == canonicalRoot)
        return true;
    const QString prefix = canonicalRoot.endsWith(QLatin1Char('/')) ? canonicalRoot : canonicalRoot + QLatin1Char('/');
    return canonical->startsWith(prefix);
}

std::optional<QString> containingRoot(const QStringList& roots, const QString& path)
{
    for (const QString& root : roots)
        if (isWithin(root, path))
            return QFileInfo(root).canonicalFilePath();
    return std::nullopt;
}

}  // namespace ploxen::FileOps
