#include "llm/LocalLLMModelLocation.h"

#include "llm/TrainedModelDownloader.h"
#include "platform/AppPaths.h"
#include "platform/FileRemoval.h"
#include "platform/Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace ploxen::LocalLLMModelLocation {

QString managedRoot()
{
    // The speech models share this root.
    return QDir(AppPaths::applicationSupport()).filePath(QStringLiteral("huggingface/models"));
}

QString trainedArtifactLocation(LocalLLMModel model, const QString& root)
{
    // The stored id is "tuskel-trained/<tier>".
    return QDir::cleanPath(QDir(root).filePath(toString(model)));
}

bool isCompleteModelFolder(const QString& folder)
{
    const QFileInfo info(folder);
    if (!info.isDir())
        return false;
    const QFileInfo file(QDir(folder).filePath(QLatin1String(kModelFileName)));
    return file.isFile() && file.size() > 0 && TrainedModelDownloader::isInstalled(folder);
}

std::optional<QString> availableModelFile(LocalLLMModel model, const QString& root)
{
    const QString folder = trainedArtifactLocation(model, root);
    if (!isCompleteModelFolder(folder))
        return std::nullopt;
    return QDir(folder).filePath(QLatin1String(kModelFileName));
}

QStringList removeDownloadedArtifacts(LocalLLMModel model, const QString& root)
{
    const QString folder = trainedArtifactLocation(model, root);
    const QFileInfo info(folder);
    if (!info.exists() && !info.isSymLink())
        return {};
    // A link is removed itself, and a linked "tuskel-trained" folder stops the removal: what a
    // link points to was never ours to delete.
    if (const auto removed = FileRemoval::remove(root, folder); !removed) {
        LogLine(QStringLiteral("[LocalLLMProcessor]"), QStringLiteral("❌"), LogLevel::Warning)
            .text(QStringLiteral("Failed deleting Ploxen model at %1: %2").arg(folder, removed.error()));
        return {};
    }
    return {folder};
}

}  // namespace ploxen::LocalLLMModelLocation
