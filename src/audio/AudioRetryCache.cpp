#include "audio/AudioRetryCache.h"

#include "records/JsonCoding.h"
#include "platform/AppPaths.h"
#include "platform/FileRemoval.h"
#include "platform/Log.h"
#include "platform/SerialQueue.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace ploxen {

namespace {

const QString kAudioRetryCacheTag = QStringLiteral("[AudioRetryCache]");
const QString kAudioRetryCacheQueueLabel = QStringLiteral("com.ploxen.audioRetryCache");

void audioRetryCacheLog(const QString& emoji, const QString& text, LogLevel level = LogLevel::Info)
{
    LogLine(kAudioRetryCacheTag, emoji, level).text(text);
}

QString shortId(const QUuid& id)
{
    return json::uuidString(id).left(8);
}

// The entry id a cache file is named after ("<ID>.wav"), if its base name is one.
std::optional<QUuid> entryIdOf(const QFileInfo& file)
{
    return json::parseUuid(file.completeBaseName());
}

QDateTime modifiedOrDistantPast(const QFileInfo& file)
{
    const QDateTime modified = file.lastModified();
    return modified.isValid() ? modified : QDateTime::fromMSecsSinceEpoch(std::numeric_limits<qint64>::min() / 2, Qt::UTC);
}

}  // namespace

// The cache's state. Everything here runs on the queue, except construction.
struct AudioRetryCache::Core {
    AccountDataScope& scope;
    QString storageRoot;
    int maxCachedFiles;
    double maxCacheAgeSeconds;
    const Clock& clock;
    AccountDataLease accountLease;
    QList<QUuid> cachedIds;

    std::optional<QString> accountFolder() const { return AccountDataScope::directory(storageRoot, accountLease); }
    QString fileURL(const QString& folder, const QUuid& id) const
    {
        return folder + QLatin1Char('/') + json::uuidString(id) + QStringLiteral(".wav");
    }
    QString metadataURL(const QString& folder, const QUuid& id) const
    {
        return folder + QLatin1Char('/') + json::uuidString(id) + QStringLiteral(".evidence.json");
    }

    // The served account's folder when it is still the scope's current account.
    std::optional<QString> servedFolder() const
    {
        if (!accountLease.accountID || !scope.isCurrent(accountLease))
            return std::nullopt;
        return accountFolder();
    }

    // Writes and removals need the lease they were issued for to be current and served.
    std::optional<QString> folderForChange(const AccountDataLease& lease) const
    {
        if (!lease.accountID || !scope.isCurrent(lease) || lease != accountLease)
            return std::nullopt;
        return accountFolder();
    }

    void reloadAccount()
    {
        accountLease = scope.current();
        cachedIds.clear();
        const std::optional<QString> folder = accountFolder();
        if (!folder)
            return;
        AppPaths::ensurePrivateFolder(*folder);
        loadCachedIds(*folder);
        cleanupExpiredFiles(*folder);
    }

    QFileInfoList listing(const QString& folder) const
    {
        QDir dir(folder);
        if (!dir.exists())
            return {};
        return dir.entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::NoSort);
    }

    void loadCachedIds(const QString& folder)
    {
        if (!QFileInfo(folder).isDir())
            return;
        QFileInfoList wavs;
        for (const QFileInfo& entry : listing(folder)) {
            if (entry.suffix() == QLatin1String("wav"))
                wavs.append(entry);
        }
        std::stable_sort(wavs.begin(), wavs.end(), [](const QFileInfo& a, const QFileInfo& b) {
            return modifiedOrDistantPast(a) > modifiedOrDistantPast(b);
        });
        QList<QUuid> ids;
        for (const QFileInfo& wav : wavs) {
            if (const std::optional<QUuid> id = entryIdOf(wav); id && !ids.contains(*id))
                ids.append(*id);
        }
        cachedIds = ids;
        evictIfNeeded(folder);
    }

    // Every removal stays inside the storage root and never follows a link there.
    bool removeFile(const QString& path) const
    {
        const auto removed = FileRemoval::removeFile(storageRoot, path);
        if (!removed)
            audioRetryCacheLog(QStringLiteral("⚠️"), removed.error(), LogLevel::Warning);
        return removed.ok();
    }

    void cleanupExpiredFiles(const QString& folder)
    {
        if (!QFileInfo(folder).isDir())
            return;
        const QDateTime cutoff = clock.wallNow().addMSecs(-qint64(maxCacheAgeSeconds * 1000.0));
        int removed = 0;
        QList<QUuid> removedIds;
        for (const QFileInfo& entry : listing(folder)) {
            if (entry.suffix().toLower() != QLatin1String("wav"))
                continue;
            if (!(modifiedOrDistantPast(entry) < cutoff))
                continue;
            if (!removeFile(entry.absoluteFilePath()))
                continue;
            const std::optional<QUuid> id = entryIdOf(entry);
            if (id) {
                removeFile(metadataURL(folder, *id));
                removedIds.append(*id);
            }
            ++removed;
        }
        if (removed == 0)
            return;
        if (!removedIds.isEmpty())
            cachedIds.removeIf([&](const QUuid& id) { return removedIds.contains(id); });
        else
            loadCachedIds(folder);
        audioRetryCacheLog(QStringLiteral("🧹"), QStringLiteral("Purged %1 expired retry recordings (>72h)").arg(removed));
    }

    void evictIfNeeded(const QString& folder)
    {
        while (cachedIds.size() > maxCachedFiles) {
            const QUuid oldest = cachedIds.takeLast();
            removeFile(fileURL(folder, oldest));
            removeFile(metadataURL(folder, oldest));
            audioRetryCacheLog(QStringLiteral("🗑️"), QStringLiteral("Evicted oldest: ") + shortId(oldest));
        }
    }

    void save(const QByteArray& audioData, const QUuid& entryId,
              const std::optional<DictationAudioEvidenceSnapshot>& evidence, const AccountDataLease& lease)
    {
        const std::optional<QString> folder = folderForChange(lease);
        if (!folder)
            return;
        cleanupExpiredFiles(*folder);
        if (!AppPaths::ensurePrivateFolder(*folder)) {
            audioRetryCacheLog(QStringLiteral("❌"), QStringLiteral("Failed to save audio: the account folder cannot be made private"),
                LogLevel::Error);
            return;
        }
        if (const auto written = AppPaths::writeFileAtomically(fileURL(*folder, entryId), audioData); !written) {
            audioRetryCacheLog(QStringLiteral("❌"), QStringLiteral("Failed to save audio: ") + written.error(), LogLevel::Error);
            return;
        }
        if (!evidence) {
            removeFile(metadataURL(*folder, entryId));
        } else if (const auto written = AppPaths::writeFileAtomically(metadataURL(*folder, entryId), evidence->toJsonBytes());
                   !written) {
            audioRetryCacheLog(QStringLiteral("❌"), QStringLiteral("Failed to save audio: ") + written.error(), LogLevel::Error);
            return;
        }
        cachedIds.removeAll(entryId);
        cachedIds.prepend(entryId);
        evictIfNeeded(*folder);
        audioRetryCacheLog(QStringLiteral("💾"), QStringLiteral("Saved %1 bytes for entry %2").arg(audioData.size()).arg(shortId(entryId)));
    }
};

AudioRetryCache::AudioRetryCache(Options options)
    : AudioRetryCache(AccountDataScope::shared(), std::move(options))
{
}

AudioRetryCache::AudioRetryCache(AccountDataScope& accountScope, Options options)
{
    if (!options.queue)
        ownQueue_ = std::make_unique<ThreadSerialQueue>(kAudioRetryCacheQueueLabel);
    queue_ = options.queue ? options.queue : ownQueue_.get();
    const QString root = options.cacheDirectory ? *options.cacheDirectory
                                                : AppPaths::applicationSupport() + QStringLiteral("/RetryCache");
    core_ = std::shared_ptr<Core>(new Core{accountScope, root, std::max(options.maxCachedFiles, 1),
                                           options.maxCacheAgeSeconds, queue_->clock(), accountScope.current(), {}});
    core_->reloadAccount();

    std::weak_ptr<Core> weak = core_;
    SerialQueue* queue = queue_;
    accountObserver_ = accountScope.notificationCenter().addObserver(
        AccountDataScope::tuskelAccountDataDidChange, &accountScope, [weak, queue](const Notification&) {
            // The posting thread waits, so a reload never interleaves with queued saves.
            queue->sync([weak] {
                if (const auto core = weak.lock())
                    core->reloadAccount();
            });
        });
}

AudioRetryCache::~AudioRetryCache()
{
    accountObserver_.reset();
    // Work still queued finds the cache gone and does nothing.
    core_.reset();
}

AudioRetryCache& AudioRetryCache::shared()
{
    static auto* cache = new AudioRetryCache(Options());
    return *cache;
}

void AudioRetryCache::save(const QByteArray& audioData, const QUuid& entryId,
                           const std::optional<DictationAudioEvidenceSnapshot>& audioEvidence,
                           std::function<void()> completion, const std::optional<AccountDataLease>& owner)
{
    const AccountDataLease lease = owner ? *owner : core_->scope.current();
    std::weak_ptr<Core> weak = core_;
    queue_->async([weak, audioData, entryId, audioEvidence, completion = std::move(completion), lease] {
        const auto core = weak.lock();
        if (!core)
            return;
        core->save(audioData, entryId, audioEvidence, lease);
        if (completion)
            completion();
    });
}

std::optional<QByteArray> AudioRetryCache::getAudioData(const QUuid& entryId) const
{
    std::optional<QByteArray> out;
    queue_->sync([&] {
        const std::optional<QString> folder = core_->servedFolder();
        if (!folder)
            return;
        QFile file(core_->fileURL(*folder, entryId));
        if (!file.exists())
            return;
        if (!file.open(QIODevice::ReadOnly)) {
            audioRetryCacheLog(QStringLiteral("❌"), QStringLiteral("Failed to load audio: ") + file.errorString(), LogLevel::Error);
            return;
        }
        out = file.readAll();
        audioRetryCacheLog(QStringLiteral("📂"), QStringLiteral("Loaded %1 bytes for entry %2").arg(out->size()).arg(shortId(entryId)));
    });
    return out;
}

DictationAudioEvidenceSnapshot AudioRetryCache::getAudioEvidence(const QUuid& entryId) const
{
    DictationAudioEvidenceSnapshot out = DictationAudioEvidenceSnapshot::legacyUnknown();
    queue_->sync([&] {
        const std::optional<QString> folder = core_->servedFolder();
        if (!folder)
            return;
        QFile file(core_->metadataURL(*folder, entryId));
        if (!file.open(QIODevice::ReadOnly))
            return;
        if (const auto decoded = DictationAudioEvidenceSnapshot::fromJsonBytes(file.readAll()))
            out = *decoded;
    });
    return out;
}

bool AudioRetryCache::hasAudio(const std::optional<QUuid>& entryId) const
{
    if (!entryId)
        return false;
    bool out = false;
    queue_->sync([&] {
        if (const std::optional<QString> folder = core_->servedFolder())
            out = QFileInfo::exists(core_->fileURL(*folder, *entryId));
    });
    return out;
}

void AudioRetryCache::remove(const QUuid& entryId)
{
    const AccountDataLease lease = core_->scope.current();
    std::weak_ptr<Core> weak = core_;
    queue_->async([weak, lease, entryId] {
        const auto core = weak.lock();
        if (!core)
            return;
        const std::optional<QString> folder = core->folderForChange(lease);
        if (!folder)
            return;
        core->removeFile(core->fileURL(*folder, entryId));
        core->removeFile(core->metadataURL(*folder, entryId));
        core->cachedIds.removeAll(entryId);
    });
}

void AudioRetryCache::clearAll()
{
    const AccountDataLease lease = core_->scope.current();
    std::weak_ptr<Core> weak = core_;
    queue_->async([weak, lease] {
        const auto core = weak.lock();
        if (!core)
            return;
        const std::optional<QString> folder = core->folderForChange(lease);
        if (!folder)
            return;
        if (const auto removed = FileRemoval::remove(core->storageRoot, *folder); !removed)
            audioRetryCacheLog(QStringLiteral("⚠️"), removed.error(), LogLevel::Warning);
        AppPaths::ensurePrivateFolder(*folder);
        core->cachedIds.clear();
        audioRetryCacheLog(QStringLiteral("🧹"), QStringLiteral("Cleared all cached recordings"));
    });
}

int AudioRetryCache::count() const
{
    int out = 0;
    queue_->sync([&] {
        if (core_->scope.isCurrent(core_->accountLease))
            out = int(core_->cachedIds.size());
    });
    return out;
}

qint64 AudioRetryCache::totalSize() const
{
    qint64 out = 0;
    queue_->sync([&] {
        const std::optional<QString> folder = core_->servedFolder();
        if (!folder)
            return;
        for (const QUuid& id : core_->cachedIds) {
            for (const QString& path : {core_->fileURL(*folder, id), core_->metadataURL(*folder, id)}) {
                const QFileInfo info(path);
                if (info.exists())
                    out += std::max<qint64>(0, info.size());
            }
        }
    });
    return out;
}

QList<QUuid> AudioRetryCache::cachedIds() const
{
    QList<QUuid> out;
    queue_->sync([&] {
        if (core_->scope.isCurrent(core_->accountLease))
            out = core_->cachedIds;
    });
    return out;
}

QString AudioRetryCache::storageRoot() const
{
    return core_->storageRoot;
}

}  // namespace ploxen
