#include "app/SavedRecordingsJanitor.h"

#include "platform/FileRemoval.h"
#include "platform/Log.h"
#include "platform/MainThread.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace ploxen {

SavedRecordingsJanitor::SavedRecordingsJanitor(std::function<std::optional<QString>()> recordingsFolder,
                                               std::vector<const RecordingReferenceSource*> sources, SerialQueue& io,
                                               const Clock& clock)
    : recordingsFolder_(std::move(recordingsFolder))
    , sources_(std::move(sources))
    , io_(io)
    , clock_(clock)
{
}

void SavedRecordingsJanitor::removeUnreferencedRecordings(std::function<void(const QStringList&)> done)
{
    assertMainThread("SavedRecordingsJanitor::removeUnreferencedRecordings");
    const std::optional<QString> folder = recordingsFolder_ ? recordingsFolder_() : std::nullopt;
    if (!folder || folder->isEmpty())
        return;
    QSet<QUuid> inUse;
    for (const RecordingReferenceSource* source : sources_) {
        const std::optional<QSet<QUuid>> ids = source ? source->recordingIdsInUse() : std::nullopt;
        if (!ids) {
            LogLine("[MemoryManager]", QStringLiteral("🧹"))
                .text(QStringLiteral("Kept saved recordings: their users could not be determined"));
            return;
        }
        inUse.unite(*ids);
    }
    const QDateTime now = clock_.wallNow();
    io_.async([folder = *folder, inUse, now, done = std::move(done)] {
        QStringList removed;
        for (const QString& path : removableRecordings(folder, inUse, now)) {
            if (FileRemoval::removeFile(folder, path))
                removed << path;
        }
        if (!removed.isEmpty()) {
            LogLine("[MemoryManager]", QStringLiteral("🧹"))
                .text(QStringLiteral("Removed saved recordings no longer in use"))
                .kv(QStringLiteral("count"), int(removed.size()));
        }
        if (done)
            done(removed);
    });
}

QStringList SavedRecordingsJanitor::removableRecordings(const QString& folder, const QSet<QUuid>& inUse,
                                                        const QDateTime& now)
{
    QStringList out;
    const QDateTime cutoff = now.addMSecs(-std::chrono::duration_cast<std::chrono::milliseconds>(kMinimumAge).count());
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QFileInfo& info : entries) {
        if (info.isSymLink() || !info.isFile() || info.suffix().compare(QLatin1String("wav"), Qt::CaseInsensitive) != 0)
            continue;
        const QString base = info.completeBaseName();
        const QUuid id = QUuid::fromString(base);
        // Only names that are exactly a UUID: anything else is not ours to judge.
        if (id.isNull() || base.size() != 36)
            continue;
        if (inUse.contains(id) || !(info.lastModified().toUTC() < cutoff))
            continue;
        out << info.absoluteFilePath();
    }
    return out;
}

}  // namespace ploxen
