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

Folders configureHuggingFaceCache(const QString& applicationFolder)
{
    const Folders folders = foldersIn(applicationFolder);
    for (const QString& folder : {applicationFolder, folders.modelHome, folders.hubCache}) {
        if (!AppPaths::ensurePrivateFolder(folder)) {
            LogLine("[Tuskel]", QStringLiteral("❌"), LogLevel::Error)
                .text(QStringLiteral("Failed to create HF cache directories: ")
                      + (QFileInfo(folder).exists() && !QFileInfo(folder).isDir()
                             ? QStringLiteral("%1 is not a folder").arg(folder)
                             : QStringLiteral("could not create %1").arg(folder)));
            break;
        }
    }
    qputenv("HF_HOME", QFile::encodeName(folders.modelHome));
    qputenv("HF_HUB_CACHE", QFile::encodeName(folders.hubCache));
    LogLine("[Tuskel]", QStringLiteral("📦")).text(QStringLiteral("HF_HOME set to: ") + folders.modelHome);
    LogLine("[Tuskel]", QStringLiteral("📦")).text(QStringLiteral("HF_HUB_CACHE set to: ") + folders.hubCache);
    return folders;
}

}  // namespace ploxen::ModelCacheEnvironment
