/*
 * Derives the model folders from the application folder, creates them and exports their paths as
 * environment variables. Creation and export are separate steps, so the variables can be set early
 * and the folders made later.
 */
#include "app/ModelCacheEnvironment.h"

#include "platform/AppPaths.h"
#include "platform/Log.h"

#include <QFile>
#include <QFileInfo>

namespace ploxen::ModelCacheEnvironment {

Folders foldersIn(const QString& applicationFolder)
{
    const QString modelHome = applicationFolder + QStringLiteral("/huggingface");
    return {modelHome, modelHome + QStringLiteral("/models")};
}

void exportFolders(const Folders& folders)
{
    const auto put = [](const char* name, const QString& folder) {
        // The variable holds the path in the file system's encoding, as file calls expect it.
        const QByteArray value = QFile::encodeName(folder);
        // When the same folders were exported earlier, a later call only reads the environment.
        if (qgetenv(name) != value)
            qputenv(name, value);
    };
    put("HF_HOME", folders.modelHome);
    put("HF_HUB_CACHE", folders.hubCache);
}

Folders configureHuggingFaceCache(const QString& applicationFolder)
{
    const Folders folders = foldersIn(applicationFolder);
    // Parents come before children, so after one failure the deeper folders are not tried.
    for (const QString& folder : {applicationFolder, folders.modelHome, folders.hubCache}) {
        if (!AppPaths::ensurePrivateFolder(folder)) {
            LogLine("[Ploxen]", QStringLiteral("❌"), LogLevel::Error)
                .text(QStringLiteral("Failed to create HF cache directories: ")
                      + (QFileInfo(folder).exists() && !QFileInfo(folder).isDir()
                             ? QStringLiteral("%1 is not a folder").arg(folder)
                             : QStringLiteral("could not create %1").arg(folder)));
            break;
        }
    }
    exportFolders(folders);
    LogLine("[Ploxen]", QStringLiteral("📦")).text(QStringLiteral("HF_HOME set to: ") + folders.modelHome);
    LogLine("[Ploxen]", QStringLiteral("📦")).text(QStringLiteral("HF_HUB_CACHE set to: ") + folders.hubCache);
    return folders;
}

}  // namespace ploxen::ModelCacheEnvironment
