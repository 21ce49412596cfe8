/*
 * Prepares a run of the built program apart from the user's own: an executable path inside a
 * test's folder, and an environment whose home and XDG directories lie under a root the test
 * chooses. Both functions return an empty value when they cannot deliver, which the caller has to
 * check.
 */
#include "support/RealExecutable.h"

#include "support/BuildPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

namespace ploxen::test {

QString ploxenUnderOwnPath(const QString& folder)
{
    const QString built = builtPloxenPath();
    const QString placed = QDir(folder).filePath(QStringLiteral("ploxen"));
    if (!QFileInfo::exists(built))
        return {};
    // A second call with the same folder reuses the file already there.
    if (QFileInfo::exists(placed))
        return placed;
    // A hard link gives the program a path of its own without copying, where a symbolic link would
    // resolve back to the build. Linking fails across file systems, and then a copy is made.
    if (::link(QFile::encodeName(built).constData(), QFile::encodeName(placed).constData()) == 0
        || QFile::copy(built, placed))
        return placed;
    return {};
}

QProcessEnvironment isolatedPloxenEnvironment(const QString& root)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // keys() returns a separate list, so removing entries inside the loop does not disturb it.
    for (const QString& key : environment.keys()) {
        if (key.startsWith(QLatin1String("TUSKEL_")) || key.startsWith(QLatin1String("XCTest"))
            || key == QLatin1String("DISPLAY") || key == QLatin1String("WAYLAND_DISPLAY"))
            environment.remove(key);
    }
    for (const char* sub : {"config", "data", "cache", "runtime"}) {
        if (!QDir(root).mkpath(QString::fromLatin1(sub)))
            return {};
    }
    // A runtime directory must be open to its owner alone (mode 0700).
    if (!QFile::setPermissions(root + QStringLiteral("/runtime"),
                               QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
        return {};
    environment.insert(QStringLiteral("HOME"), root);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), root + QStringLiteral("/config"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), root + QStringLiteral("/data"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), root + QStringLiteral("/cache"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), root + QStringLiteral("/runtime"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // No test reaches the public model hub: a model is downloaded only from a test's own fake hub.
    environment.insert(QStringLiteral("HF_ENDPOINT"), QStringLiteral("http://127.0.0.1:9"));
    return environment;
}

}  // namespace ploxen::test
