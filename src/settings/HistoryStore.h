#pragma once

#include "settings/AccountDataScope.h"
#include "records/DictationProcessingRecord.h"
#include "records/HistoryEntry.h"
#include "settings/HistoryRetention.h"
#include "settings/Published.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

namespace ploxen {

class SettingsStore;
class UserDefaults;

// The signed-in account's dictation history, newest first, and its lifetime dictated-word total.
// Both are stored together in the account's own suite ("history", a JSON array, and "totalWords",
// an integer) and rewritten whole on the save queue after every change, into the suite of the
// account current when the change was made. The two preferences that bound the history (a count
// and an age) live in the standard domain.
//
// The operations may be called from any thread. Each takes the account lease at the call and the
// work runs on the main thread, where it is dropped once that account is no longer current;
// trimming and export need no lease.
//
// Unlike a plain cache of recent dictations, nothing here is lost silently: stored history that
// cannot be read is kept aside before the next save can replace it, a refused write is logged,
// and the age limit is applied whenever entries arrive (at load and with every add), not only
// when the user changes it.
class HistoryStore {
public:
    // Index 0 is the newest entry. Assigning it directly saves nothing: only the operations save.
    Published<QList<HistoryEntry>> history{QStringLiteral("history"), {}};
    // Grows only by adds; read from the account's suite at construction and on account changes.
    Published<qint64> totalWords{QStringLiteral("totalWords"), 0};
    // Most entries kept. A negative value is taken as 0 (it cannot be shown or meant).
    Published<qint64> historyRetentionLimit{QStringLiteral("historyRetentionLimit"), kDefaultHistoryRetentionLimit};
    Published<HistoryRetention> historyRetention{QStringLiteral("historyRetention"), HistoryRetention::forever};
    // The last delivered dictation's text; absent after a failed or silent one. Memory only; the
    // dictation subsystems set these two.
    Published<std::optional<QString>> lastTranscriptText{QStringLiteral("lastTranscriptText"), std::nullopt};
    Published<bool> lastRecordingSilent{QStringLiteral("lastRecordingSilent"), false};

    static constexpr qint64 kDefaultHistoryRetentionLimit = 100;
    // Processing-record changes that arrive before their entry wait in a bounded buffer.
    static constexpr int maximumPendingHistoryProcessingRecordUpdates = 64;
    static constexpr int maximumPendingHistoryUpdatesPerEntry = 8;

    using ProcessingRecordTransform = std::function<DictationProcessingRecord(const DictationProcessingRecord&)>;

    // Adds a finished dictation at the front, stamped now (at the call). It counts toward
    // `totalWords` unless it stands for a failure or holds no transcript. A duration that is not
    // a finite number is stored as 0 (not measured). Runs at once on the main thread, else queued.
    void addHistoryEntry(const QUuid& id, const QString& text, const std::optional<QString>& rawText, qint64 latencyMs,
                         bool isLocal, double recordingDurationSeconds, const std::optional<QUuid>& audioFileId,
                         const std::optional<DictationProcessingRecord>& processingRecord);
    // Replaces the visible text of the first entry with `id`. Always queued.
    void updateHistoryEntry(const QUuid& id, const QString& text);
    // Applies `transform` to the processing record of the first entry with `id`; buffered for a
    // later add when there is no such entry yet, or it has no record. At once on the main thread,
    // else queued.
    void updateHistoryProcessingRecord(const QUuid& id, ProcessingRecordTransform transform);
    // Text about to be pasted into another application is in history on disk first, so that a
    // process killed right after the paste never loses it: makes the entry with `id` show
    // `deliveredText` and calls `saved` on the main thread once the list holding it is written.
    // Queued, so an entry added in this turn of the main thread is found. With no such entry, or
    // nowhere to write (nobody signed in), `saved` runs as soon as that is known; always once.
    void saveHistoryEntryBeforeDelivery(const QUuid& id, const QString& deliveredText, std::function<void()> saved);
    // Removes every entry with `id` (and saves, also when none matched). Always queued.
    void deleteHistoryEntry(const QUuid& id);
    // Empties the list; `totalWords` stays. Always queued.
    void clearHistory();
    // Keeps the newest `maximum` entries (none for a negative maximum). Always queued, no lease.
    void trimHistory(qint64 maximum);
    // Writes the whole list, ISO 8601 dates, pretty-printed, to "ploxen_history_<local date and
    // time>.json" in the user's Documents folder; returns its path, or nothing on failure (logged).
    // A file of that name that exists already is not replaced: the new one gets a " 2", " 3", ...
    // before ".json". With `clearAfterExport`, the list is cleared once the file is written.
    std::optional<QString> exportHistory(bool clearAfterExport);

    // The history persistence snapshot: where the list and total would be written now (none with
    // nobody signed in or while the account data is replaced), and copies of both.
    struct HistoryPersistenceSnapshot {
        std::shared_ptr<UserDefaults> destination;
        QList<HistoryEntry> history;
        qint64 words = 0;
    };
    // Main thread; another thread waits while the main thread takes it.
    HistoryPersistenceSnapshot captureHistoryPersistenceSnapshot() const;

protected:
    explicit HistoryStore(SettingsStore& store);

    // The forced save's write of a fresh snapshot, to run on the save queue; empty when it has no
    // destination. Main thread.
    std::function<void()> historySnapshotWriteForForcedSave() const;

private:
    void installChangeHandling();
    void loadHistoryRetentionPreferences();
    void loadTotalWords();
    void loadHistory();
    void cleanupHistoryByAge();
    void saveHistorySnapshotAsync();
    // Runs `work` on the main thread (at once when already there) while the store exists and,
    // with a lease, while its account is current.
    void runOnMain(const std::optional<AccountDataLease>& lease, bool alwaysQueue, std::function<void()> work);
    void insertHistoryEntry(HistoryEntry entry, const AccountDataLease& lease);
    void applyProcessingRecordUpdate(const QUuid& id, ProcessingRecordTransform transform);

    SettingsStore& store_;
    QHash<QUuid, QList<ProcessingRecordTransform>> pendingHistoryProcessingRecordUpdates_;
};

}  // namespace ploxen
