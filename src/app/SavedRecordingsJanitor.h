#pragma once

#include "platform/Clock.h"
#include "platform/SerialQueue.h"

#include <QDateTime>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <optional>
#include <vector>

namespace ploxen {

// Something that still needs saved recordings: the dictation history (its entries' audio ids) and
// the transcription retry cache. Main thread.
class RecordingReferenceSource {
public:
    virtual ~RecordingReferenceSource() = default;
    // Ids of the recordings in use; nothing when that cannot be told right now.
    virtual std::optional<QSet<QUuid>> recordingIdsInUse() const = 0;
};

// Removes saved recordings nobody can use any more, for the memory manager's clean-up. A recording
// is "<uuid>.wav" in the account's recordings folder; it is removed only when no reference source
// names its id and it is older than `kMinimumAge` (a recording whose dictation is still being
// transcribed may not be in the history yet). Any other file, link or folder is left alone, and
// when any source cannot tell what it uses, nothing is removed.
class SavedRecordingsJanitor {
public:
    static constexpr Duration kMinimumAge = std::chrono::minutes(10);

    // `recordingsFolder` gives the current account's folder (nothing when nobody is signed in);
    // the sources are not owned and outlive the janitor; file work runs on `io`.
    SavedRecordingsJanitor(std::function<std::optional<QString>()> recordingsFolder,
                           std::vector<const RecordingReferenceSource*> sources, SerialQueue& io,
                           const Clock& clock);

    // Main thread: takes what is in use now, then removes the rest on the I/O queue.
    // `done` (optional) gets the removed paths back on the I/O queue.
    void removeUnreferencedRecordings(std::function<void(const QStringList&)> done = {});

    // The recordings in `folder` that may go: unreferenced "<uuid>.wav" regular files last
    // modified before `now - kMinimumAge`.
    static QStringList removableRecordings(const QString& folder, const QSet<QUuid>& inUse, const QDateTime& now);

private:
    std::function<std::optional<QString>()> recordingsFolder_;
    std::vector<const RecordingReferenceSource*> sources_;
    SerialQueue& io_;
    const Clock& clock_;
};

}  // namespace ploxen
