#pragma once

#include "settings/AccountDataScope.h"
#include "audio/DictationAudioEvidenceSnapshot.h"
#include "platform/NotificationCenter.h"

#include <QByteArray>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

namespace ploxen {

class SerialQueue;

// The audio of the last few dictations of the signed-in account, kept on disk so that a dictation
// whose transcription failed can be transcribed again: at most `maxCachedFiles` recordings per
// account, each gone once its file is older than `maxCacheAgeSeconds` (checked when an account is
// loaded and before every save). Files live in "<storage root>/Accounts/<account id>", in
// owner-only folders and files, as "<ENTRY ID>.wav" with "<ENTRY ID>.evidence.json" beside it.
// Only the account the scope currently reports is ever read or written; nothing is stored while
// nobody is signed in.
//
// Callable from any thread. Disk work and the cache's state live on one serial queue; queued
// operations return at once, the others wait for the queue.
class AudioRetryCache {
public:
    static constexpr int defaultMaxCachedFiles = 3;
    static constexpr double defaultMaxCacheAgeSeconds = 259200.0;

    struct Options {
        // Storage root; the application-support folder's "RetryCache" when absent.
        std::optional<QString> cacheDirectory;
        // Values below 1 count as 1.
        int maxCachedFiles = defaultMaxCachedFiles;
        double maxCacheAgeSeconds = defaultMaxCacheAgeSeconds;
        // The queue the cache works on (its clock dates expiry); a queue of its own,
        // "com.ploxen.audioRetryCache", when absent. Must outlive the cache.
        SerialQueue* queue = nullptr;
    };

    AudioRetryCache(AccountDataScope& accountScope, Options options);
    // Over the shared account scope.
    explicit AudioRetryCache(Options options);
    ~AudioRetryCache();
    AudioRetryCache(const AudioRetryCache&) = delete;
    AudioRetryCache& operator=(const AudioRetryCache&) = delete;

    // Over the shared account scope with the defaults; made on first use, lives for the process.
    static AudioRetryCache& shared();

    // Queued. Stores the recording for `owner` (the current lease when absent) when that lease is
    // still current and is the account the cache serves; `completion` then runs on the queue,
    // whether anything was written or not.
    void save(const QByteArray& audioData, const QUuid& entryId,
              const std::optional<DictationAudioEvidenceSnapshot>& audioEvidence = std::nullopt,
              std::function<void()> completion = {}, const std::optional<AccountDataLease>& owner = std::nullopt);
    // Waits. The recording's bytes, from the served account's folder only.
    std::optional<QByteArray> getAudioData(const QUuid& entryId) const;
    // Waits. Its evidence, or the legacy placeholder when none can be read.
    DictationAudioEvidenceSnapshot getAudioEvidence(const QUuid& entryId) const;
    // Waits. Whether the served account has audio for the entry.
    bool hasAudio(const std::optional<QUuid>& entryId) const;
    // Queued, for the lease current now.
    void remove(const QUuid& entryId);
    void clearAll();
    // Waits.
    int count() const;
    qint64 totalSize() const;

    // Waits. Entry ids of the served account, newest first.
    QList<QUuid> cachedIds() const;
    QString storageRoot() const;

private:
    struct Core;
    // Shared with queued work, which holds it weakly and does nothing once the cache is gone.
    std::shared_ptr<Core> core_;
    std::unique_ptr<SerialQueue> ownQueue_;
    SerialQueue* queue_;
    NotificationCenter::Token accountObserver_;
};

}  // namespace ploxen
