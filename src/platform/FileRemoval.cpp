#include "platform/FileRemoval.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ploxen::FileRemoval {

namespace {

// Deeper trees than this are not ours: the walk stops instead of running out of descriptors.
constexpr int kMaxDepth = 64;

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }

private:
    int fd_;
};

QString cleanAbsolute(const QString& path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// Collects the first error and keeps going, like a removal that tries everything it can.
struct Walk {
    QString error;
    bool removesFolders = true;  // at the target itself; inside a removed folder everything goes

    bool fail(const QString& shown, const QString& what)
    {
        if (error.isEmpty())
            error = QStringLiteral("Could not remove %1: %2").arg(shown, what);
        return false;
    }
    bool failErrno(const QString& shown) { return fail(shown, QString::fromLocal8Bit(std::strerror(errno))); }

    // Everything inside the open folder `folder`, whose links are removed as links.
    bool empty(int folder, const QString& shown, int depth)
    {
        // Only the owner's write bit matters for removing entries; a read-only folder of ours
        // (some archives unpack that way) would otherwise keep its contents.
        struct stat own {};
        if (::fstat(folder, &own) == 0 && (own.st_mode & S_IRWXU) != S_IRWXU)
            ::fchmod(folder, own.st_mode | S_IRWXU);
        const int listing = ::dup(folder);
        if (listing < 0)
            return failErrno(shown);
        DIR* directory = ::fdopendir(listing);
        if (!directory) {
            ::close(listing);
            return failErrno(shown);
        }
        // Names first: removing while reading leaves it open whether later entries are seen.
        std::vector<QByteArray> names;
        while (const dirent* entry = ::readdir(directory)) {
            const QByteArray name(entry->d_name);
            if (name != "." && name != "..")
                names.push_back(name);
        }
        ::closedir(directory);
        bool ok = true;
        for (const QByteArray& name : names)
            ok = entry(folder, name, shown + QLatin1Char('/') + QFile::decodeName(name), depth + 1) && ok;
        return ok;
    }

    // The entry `name` of the open folder `parent`: a folder with its contents, anything else as
    // itself.
    bool entry(int parent, const QByteArray& name, const QString& shown, int depth)
    {
        struct stat info {};
        if (::fstatat(parent, name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0)
            return errno == ENOENT || failErrno(shown);
        if (!S_ISDIR(info.st_mode))
            return ::unlinkat(parent, name.constData(), 0) == 0 || errno == ENOENT || failErrno(shown);
        if (depth == 0 && !removesFolders)
            return fail(shown, QStringLiteral("it is a folder"));
        if (depth > kMaxDepth)
            return fail(shown, QStringLiteral("the folder tree is too deep"));
        const Descriptor folder(::openat(parent, name.constData(), kFolderFlags));
        if (!folder.valid()) {
            // Replaced by a link or a file since it was looked at: that is removed as itself.
            if (errno == ELOOP || errno == ENOTDIR)
                return ::unlinkat(parent, name.constData(), 0) == 0 || errno == ENOENT || failErrno(shown);
            return errno == ENOENT || failErrno(shown);
        }
        const bool emptied = empty(folder.get(), shown, depth);
        if (::unlinkat(parent, name.constData(), AT_REMOVEDIR) == 0 || errno == ENOENT)
            return emptied;
        return emptied ? failErrno(shown) : false;
    }
};

Result<void, QString> removeBelow(const QString& boundary, const QString& path, bool filesOnly)
{
    if (!isBelow(boundary, path))
        return failure(QStringLiteral("Refusing to remove %1: it does not lie inside %2").arg(path, boundary));
    const QString base = cleanAbsolute(boundary);
    const QString target = cleanAbsolute(path);
    const QStringList parts = target.mid(base.endsWith(QLatin1Char('/')) ? base.size() : base.size() + 1).split(QLatin1Char('/'));

    // The boundary is opened as given; every level below it without following a link.
    auto folder = std::make_unique<Descriptor>(::open(QFile::encodeName(base).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder->valid()) {
        if (errno == ENOENT)
            return {};
        return failure(QStringLiteral("Could not open %1: %2").arg(base, QString::fromLocal8Bit(std::strerror(errno))));
    }
    QString reached = base;
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        const QByteArray name = QFile::encodeName(parts.at(i));
        reached += QLatin1Char('/') + parts.at(i);
        auto next = std::make_unique<Descriptor>(::openat(folder->get(), name.constData(), kFolderFlags));
        if (!next->valid()) {
            const int openError = errno;
            struct stat info {};
            const bool isLink = ::fstatat(folder->get(), name.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode);
            if (isLink)
                return failure(QStringLiteral("Refusing to remove %1: %2 is a symbolic link").arg(target, reached));
            // A missing level, or a file where a folder would be: nothing stands at the target.
            if (openError == ENOENT || openError == ENOTDIR)
                return {};
            return failure(QStringLiteral("Could not open %1: %2").arg(reached, QString::fromLocal8Bit(std::strerror(openError))));
        }
        folder = std::move(next);
    }

    const QByteArray last = QFile::encodeName(parts.constLast());
    Walk walk;
    walk.removesFolders = !filesOnly;
    if (!walk.entry(folder->get(), last, target, 0))
        return failure(walk.error);
    return {};
}

}  // namespace

bool isBelow(const QString& boundary, const QString& path)
{
    if (boundary.isEmpty() || path.isEmpty() || boundary.contains(QChar(u'\0')) || path.contains(QChar(u'\0')))
        return false;
    const QString base = cleanAbsolute(boundary);
    const QString target = cleanAbsolute(path);
    const QString prefix = base.endsWith(QLatin1Char('/')) ? base : base + QLatin1Char('/');
    return target.size() > prefix.size() && target.startsWith(prefix);
}

Result<void, QString> remove(const QString& boundary, const QString& path)
{
    return removeBelow(boundary, path, false);
}

Result<void, QString> removeFile(const QString& boundary, const QString& path)
{
    return removeBelow(boundary, path, true);
}

}  // namespace ploxen::FileRemoval
