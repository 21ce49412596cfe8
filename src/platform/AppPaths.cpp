#include "platform/AppPaths.h"

#include "platform/Log.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <atomic>
#include <cerrno>
#include <cstring>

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
    if ((info.permissions() & (kOwnerOnlyFolder | kAppPathsGroupOrOther)) == kOwnerOnlyFolder)
        return true;
    if (!QFile::setPermissions(path, kOwnerOnlyFolder)) {
        LogLine("[AppPaths]", QStringLiteral("❌"), LogLevel::Error)
            .text(QStringLiteral("Could not make folder owner-only"))
            .kv(QStringLiteral("path"), path);
        return false;
    }
    return true;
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

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return failure(QStringLiteral("Could not open %1 for writing: %2").arg(path, file.errorString()));
    // Set before any content is written, so the temporary file never holds data under looser
    // permissions; the rename then carries them to the target.
    if (!file.setPermissions(permissions)) {
        const QString error = file.errorString();
        file.cancelWriting();
        return failure(QStringLiteral("Could not set the permissions of %1: %2").arg(path, error));
    }
    if (file.write(content) != content.size()) {
        const QString error = file.errorString();
        file.cancelWriting();
        return failure(QStringLiteral("Could not write %1: %2").arg(path, error));
    }
    // QSaveFile buffers what is written, and Qt 6.4's commit still puts the file in place when
    // writing out that buffer fails (no space left): the target would become a short or empty
    // file with success reported. Writing it out and syncing first lets such a failure cancel.
    if (!file.flush()) {
        const QString error = file.errorString();
        file.cancelWriting();
        return failure(QStringLiteral("Could not write %1: %2").arg(path, error));
    }
    if (::fdatasync(file.handle()) != 0) {
        const QString error = QString::fromLocal8Bit(std::strerror(errno));
        file.cancelWriting();
        return failure(QStringLiteral("Could not write %1: %2").arg(path, error));
    }
    if (!file.commit())
        return failure(QStringLiteral("Could not save %1: %2").arg(path, file.errorString()));
    return {};
}

}  // namespace ploxen::AppPaths
