/*
 * Keeps the dictation history and the running word total of the current account, newest entry
 * first. Changes may be requested from other threads, but they are applied on the main thread, and
 * most carry a lease that drops them if the account has changed meanwhile. After a change, a copy
 * of the list and the total goes to the save queue and is written to the account's own suite.
 * Changes to a processing record that arrive before their entry wait in a bounded buffer until the
 * entry is added. The size and age limits are applied as entries arrive and when the limits
 * change, the age limit also after loading.
 */
#include "settings/HistoryStore.h"

#include "settings/SettingsSaveEngine.h"
#include "settings/SettingsServices.h"
#include "settings/SettingsStore.h"
#include "settings/StoredCollectionCoding.h"
#include "platform/AppPaths.h"
#include "platform/Log.h"
#include "platform/MainThread.h"
#include "platform/Scheduler.h"
#include "platform/UserDefaults.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QMap>
#include <QPointer>

#include <algorithm>

namespace ploxen {

namespace {

const QString kHistoryStoreTag = QStringLiteral("[SettingsStore]");
// Both keys live in the account's suite, while the retention preferences are kept in the store's
// general defaults.
const QString kHistoryKey = QStringLiteral("history");
const QString kTotalWordsKey = QStringLiteral("totalWords");

// Runs on the save queue. The list cannot fail to encode: an entry never writes a number JSON has
// no form for (it writes a fallback and warns), so one odd entry cannot stop every later save. A
// write the suite refuses is logged rather than lost in silence.
void writeHistorySnapshot(const HistoryStore::HistoryPersistenceSnapshot& snapshot)
{
    // The destination must be set; both callers check it before a write is made.
    UserDefaults& suite = *snapshot.destination;
    // The total and the list are written independently, so a refused total does not keep the list
    // from being saved.
    if (!suite.setInteger(kTotalWordsKey, snapshot.words)) {
        LogLine(kHistoryStoreTag, QStringLiteral("❌"), LogLevel::Error)
            .text(QStringLiteral("Failed to save totalWords"))
            .kv(QStringLiteral("suite"), suite.suiteName());
    }
    if (!suite.setData(kHistoryKey, StoredCollectionCoding::encodedList(snapshot.history))) {
        LogLine(kHistoryStoreTag, QStringLiteral("❌"), LogLevel::Error)
            .text(QStringLiteral("Failed to save history"))
            .kv(QStringLiteral("suite"), suite.suiteName())
            .kv(QStringLiteral("entries"), qint64(snapshot.history.size()));
    }
    suite.synchronize();
}

// "<folder>/<stem>.json", or "<stem> 2.json", "<stem> 3.json", ... when that name is taken: an
// export never replaces an earlier one (two in one second, the first made with clearing after it,
// would otherwise lose the cleared history).
QString unusedExportPath(const QString& folder, const QString& stem)
{
    const QDir dir(folder);
    QString path = dir.filePath(stem + QStringLiteral(".json"));
    // Counting starts at 2 because the name without a number stands for the first export.
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = dir.filePath(QStringLiteral("%1 %2.json").arg(stem).arg(n));
    return path;
}

}  // namespace

// --- Construction ----------------------------------------------------------------------------------

HistoryStore::HistoryStore(SettingsStore& store)
    : store_(store)
{
    using Seq = SettingsStoreCore::Sequence;
    store.registerStep(Seq::Construction, 18, [this] { loadTotalWords(); });
    // Comes before the list is loaded at 31.1, because `loadHistory` applies the age limit and
    // needs to know it by then.
    store.registerStep(Seq::Construction, 29.5, [this] { loadHistoryRetentionPreferences(); });
    store.registerStep(Seq::Construction, 30, [this] { installChangeHandling(); });
    store.registerStep(Seq::Construction, 31.1, [this] { loadHistory(); });

    // An account change: the old list goes (its saves find no destination while the accounts
    // change), the new account's total and list are read.
    store.registerStep(Seq::AccountSwitch, 3, [this] {
        // The buffered record changes belong to entries of the old account, so they are cleared
        // together with its list.
        history = {};
        loadTotalWords();
        pendingHistoryProcessingRecordUpdates_.clear();
    });
    store.registerStep(Seq::AccountSwitch, 8, [this] {
        lastTranscriptText = std::nullopt;
        lastRecordingSilent = false;
    });
    // The list is read in a later step than the total, so between the two the history is empty
    // while the word total is already that of the new account.
    store.registerStep(Seq::AccountSwitch, 9.1, [this] { loadHistory(); });
}

void HistoryStore::loadHistoryRetentionPreferences()
{
    // A negative count cannot have been chosen; it reads as the default rather than as "keep
    // nothing", which would empty the history at the next dictation.
    const auto limit = store_.defaults().integerValue(historyRetentionLimit.name());
    historyRetentionLimit.load(limit && *limit >= 0 ? *limit : kDefaultHistoryRetentionLimit);
    historyRetention.load(store_.readChoice(historyRetention.name(), HistoryRetention::forever, &historyRetentionFromString));
}

void HistoryStore::installChangeHandling()
{
    // A limit of 0 is valid and keeps no entries. A negative one is set to 0, which runs this
    // handler again, and that second run saves and trims.
    historyRetentionLimit.setDidSet([this](const qint64&) {
        if (historyRetentionLimit() < 0) {
            historyRetentionLimit = 0;
            return;
        }
        const qint64 limit = historyRetentionLimit();
        store_.debouncedSave(historyRetentionLimit.name(), QVariant(limit));
        if (limit < history().size())
            trimHistory(limit);
    });
    // A shorter period takes effect at once. Choosing a longer one does not bring back entries
    // that were already removed.
    historyRetention.setDidSet([this](const HistoryRetention&) {
        store_.debouncedSave(historyRetention.name(), QVariant(toString(historyRetention())));
        cleanupHistoryByAge();
    });
}

// --- Loading ---------------------------------------------------------------------------------------

void HistoryStore::loadTotalWords()
{
    // Without an account suite the total becomes 0, so the previous account's count does not
    // remain visible.
    qint64 words = 0;
    if (const auto suite = store_.currentAccountSuite()) {
        if (const auto stored = suite->integerValue(kTotalWordsKey))
            words = *stored;
        else if (suite->contains(kTotalWordsKey))
            // The next save would write the new account's count over it.
            SettingsStoreCore::keepUndecodableAside(*suite, kTotalWordsKey, QStringLiteral("not an integer"));
    }
    totalWords = words;
}

// Returns without touching the list when there is no suite or no readable list. On an account
// change the list has been emptied by an earlier step, so it stays empty.
void HistoryStore::loadHistory()
{
    const auto suite = store_.currentAccountSuite();
    if (!suite)
        return;
    const auto stored = StoredCollectionCoding::readList<HistoryEntry>(*suite, kHistoryKey, &HistoryEntry::fromJson);
    if (!stored)
        return;
    // This assignment saves nothing by itself; the stored list is written again only if the age
    // check below removes something.
    history = *stored;
    // The age limit holds for what was stored as much as for what is added.
    cleanupHistoryByAge();
}

// --- Saving ----------------------------------------------------------------------------------------

HistoryStore::HistoryPersistenceSnapshot HistoryStore::captureHistoryPersistenceSnapshot() const
{
    // Copies the list and the total in one visit to the main thread, so the two belong together.
    // The caller waits for that visit, whichever thread it is on.
    HistoryPersistenceSnapshot snapshot;
    runOnMainThreadAndWait([&] {
        // While account data is being replaced the destination stays empty, and both callers take
        // that to mean that nothing should be written.
        if (!store_.isReplacingAccountData())
            snapshot.destination = store_.currentAccountSuite();
        snapshot.history = history();
        snapshot.words = totalWords();
    });
    return snapshot;
}

void HistoryStore::saveHistorySnapshotAsync()
{
    // The copy is taken now and the write happens later, so changes made in between are not part
    // of it. Each of them queues its own snapshot.
    HistoryPersistenceSnapshot snapshot = captureHistoryPersistenceSnapshot();
    if (!snapshot.destination)
        return;
    store_.saveEngine().enqueueWrite([snapshot = std::move(snapshot)] { writeHistorySnapshot(snapshot); });
}

// Hands the write to the caller instead of queueing it. The returned function is empty when there
// is no destination, so it must be tested before it is called.
std::function<void()> HistoryStore::historySnapshotWriteForForcedSave() const
{
    HistoryPersistenceSnapshot snapshot = captureHistoryPersistenceSnapshot();
    if (!snapshot.destination)
        return {};
    return [snapshot = std::move(snapshot)] { writeHistorySnapshot(snapshot); };
}

// --- Operations ------------------------------------------------------------------------------------

void HistoryStore::runOnMain(const std::optional<AccountDataLease>& lease, bool alwaysQueue, std::function<void()> work)
{
    // Runs the work at once when already on the main thread, unless the caller wants it to wait
    // until the current call has finished. The lease is checked on this path too.
    if (!alwaysQueue && isMainThread()) {
        if (!lease || store_.accountScope().isCurrent(*lease))
            work();
        return;
    }
    // The lease is checked when the queued work runs, not when it is posted, because the account
    // can change in between. Without a lease the work applies to whichever account is current by
    // then. The guard comes first, since the work may use the store.
    QPointer<SettingsStore> guard(&store_);
    postToMainThread([guard, lease, work = std::move(work)] {
        if (!guard || (lease && !guard->accountScope().isCurrent(*lease)))
            return;
        work();
    });
}

void HistoryStore::addHistoryEntry(const QUuid& id, const QString& text, const std::optional<QString>& rawText,
                                   qint64 latencyMs, bool isLocal, double recordingDurationSeconds,
                                   const std::optional<QUuid>& audioFileId,
                                   const std::optional<DictationProcessingRecord>& processingRecord)
{
    // Taken on the calling thread, so an entry dictated under one account is dropped rather than
    // added to another if the account changes before the main thread gets to it.
    const AccountDataLease lease = store_.accountScope().current();
    // Stamped when the dictation finished, not when the main thread gets to it. `make` refuses a
    // non-finite duration (stored as 0, with a warning), so the entry always saves.
    HistoryEntry entry = HistoryEntry::make({
        .id = id,
        .text = text,
        .rawText = rawText,
        .timestamp = Date::fromDateTime(store_.scheduler().clock().wallNow()),
        .latencyMs = latencyMs,
        .isLocal = isLocal,
        .recordingDurationSeconds = recordingDurationSeconds,
        .audioFileId = audioFileId,
        .processingRecord = processingRecord,
    });
    runOnMain(lease, false, [this, entry = std::move(entry), lease]() mutable { insertHistoryEntry(std::move(entry), lease); });
}

void HistoryStore::insertHistoryEntry(HistoryEntry entry, const AccountDataLease& lease)
{
    // Changes to the processing record that came before the entry apply now, oldest first.
    if (entry.processingRecord) {
        // Taking the list out of the buffer ensures that each change is applied once. For an entry
        // without a processing record the buffered changes are left where they are.
        const auto buffered = pendingHistoryProcessingRecordUpdates_.take(entry.id);
        if (!buffered.isEmpty()) {
            DictationProcessingRecord record = *entry.processingRecord;
            for (const ProcessingRecordTransform& transform : buffered)
                record = transform(record);
            entry = entry.updatingProcessingRecord(record);
        }
    }

    QList<HistoryEntry> entries = history();
    // New entries go to the front, so cutting the end of the list removes the oldest. With a limit
    // of 3 and 3 entries present, the list grows to 4 and the last one is dropped.
    entries.prepend(entry);
    const qint64 limit = std::max<qint64>(0, historyRetentionLimit());
    if (limit < entries.size())
        entries = entries.mid(0, limit);
    history = entries;
    // A running total: trimming, deleting or clearing entries does not lower it. Even with a limit
    // of 0, where the entry itself is not kept, its words are counted.
    totalWords = totalWords() + (entry.countsTowardDictationMetrics() ? entry.originalWordCount() : 0);
    // Entries that passed the age limit leave as new ones arrive; the save below covers both.
    const qint64 before = history().size();
    cleanupHistoryByAge();
    // The age check saves by itself when it removes something. An unchanged size means that it did
    // not, so the new entry still has to be saved here.
    if (history().size() == before)
        saveHistorySnapshotAsync();

    // The rest of the work needs only these copies, so the later task does not depend on the entry
    // still being in the list.
    QPointer<SettingsStore> guard(&store_);
    const QString body = entry.originalTranscription();
    const QMap<QString, QString> metadata{{QStringLiteral("latencyMs"), QString::number(entry.latencyMs)},
                                          {QStringLiteral("isLocal"), entry.isLocal ? QStringLiteral("true") : QStringLiteral("false")}};
    store_.scheduler().schedule(Duration::zero(), [guard, lease, body, metadata] {
        // The account is checked once more, so that text dictated under the old account does not
        // enter the assistant memory after a switch.
        if (!guard || !guard->synchronizesManagers() || !guard->accountScope().isCurrent(lease))
            return;
        if (auto* memory = guard->services().assistantMemory)
            memory->recordEvent(QStringLiteral("dictation_history"), QStringLiteral("Dictation captured"), body, metadata);
    });
}

void HistoryStore::updateHistoryEntry(const QUuid& id, const QString& text)
{
    // Queued even from the main thread. If the entry has been deleted or trimmed by the time this
    // runs, nothing happens.
    runOnMain(store_.accountScope().current(), true, [this, id, text] {
        QList<HistoryEntry> entries = history();
        const auto it = std::find_if(entries.begin(), entries.end(), [&](const HistoryEntry& e) { return e.id == id; });
        if (it == entries.end())
            return;
        *it = it->updatingVisibleText(text);
        history = entries;
        saveHistorySnapshotAsync();
    });
}

// Stores the delivered text and then calls `saved` on the main thread, once the write has been
// carried out. Each way through the task ends in `saved`, including those where nothing can be
// stored, so a delivery waiting for it is not held up. The call does not say whether the write
// succeeded.
void HistoryStore::saveHistoryEntryBeforeDelivery(const QUuid& id, const QString& deliveredText, std::function<void()> saved)
{
    QPointer<SettingsStore> guard(&store_);
    store_.scheduler().schedule(Duration::zero(), [this, guard, id, deliveredText, saved = std::move(saved)]() mutable {
        // Tested before any member is used, as the store may have been destroyed while the task
        // was waiting.
        if (!guard) {
            saved();
            return;
        }
        QList<HistoryEntry> entries = history();
        const auto it = std::find_if(entries.begin(), entries.end(), [&](const HistoryEntry& e) { return e.id == id; });
        // No write can be made for this entry now, so there is nothing to wait for.
        if (it == entries.end() || !store_.currentAccountSuite() || store_.isReplacingAccountData()) {
            saved();
            return;
        }
        // With equal text no new write is needed, but the callback still goes through the queue,
        // because an earlier write of this entry may not have run yet.
        if (it->text != deliveredText) {
            *it = it->updatingVisibleText(deliveredText);
            history = entries;
            saveHistorySnapshotAsync();
        }
        // Writes run in order on the save queue: once this runs, the entry's write has ended.
        store_.saveEngine().enqueueWrite([saved = std::move(saved)] { postToMainThread(saved); });
    });
}

void HistoryStore::updateHistoryProcessingRecord(const QUuid& id, ProcessingRecordTransform transform)
{
    // Applied at once on the main thread. From another thread it may run before or after the entry
    // is added, and `applyProcessingRecordUpdate` handles both orders.
    runOnMain(store_.accountScope().current(), false,
              [this, id, transform = std::move(transform)]() mutable { applyProcessingRecordUpdate(id, std::move(transform)); });
}

void HistoryStore::applyProcessingRecordUpdate(const QUuid& id, ProcessingRecordTransform transform)
{
    QList<HistoryEntry> entries = history();
    const auto it = std::find_if(entries.begin(), entries.end(), [&](const HistoryEntry& e) { return e.id == id; });
    // An entry that exists without a processing record gives the transform nothing to work on, so
    // the change goes to the buffer as well.
    if (it != entries.end() && it->processingRecord) {
        *it = it->updatingProcessingRecord(transform(*it->processingRecord));
        history = entries;
        saveHistorySnapshotAsync();
        return;
    }
    // Not there yet (or without a record): kept for the add, within bounds. The hash keeps no age
    // order, so which other entry's list makes room is not chosen by age.
    auto& pending = pendingHistoryProcessingRecordUpdates_;
    // Room is made only for an id that is not buffered yet, and before `pending[id]` below creates
    // its list. In the opposite order the new list itself could be the one erased.
    if (!pending.contains(id) && pending.size() >= maximumPendingHistoryProcessingRecordUpdates)
        pending.erase(pending.begin());
    QList<ProcessingRecordTransform>& transforms = pending[id];
    // With a full list the oldest change of this entry is given up, so the latest ones survive.
    if (transforms.size() >= maximumPendingHistoryUpdatesPerEntry)
        transforms.removeFirst();
    transforms.append(std::move(transform));
}

void HistoryStore::deleteHistoryEntry(const QUuid& id)
{
    runOnMain(store_.accountScope().current(), true, [this, id] {
        // An unknown id removes nothing; the unchanged list is then simply saved again.
        history.mutate([&](QList<HistoryEntry>& entries) { entries.removeIf([&](const HistoryEntry& e) { return e.id == id; }); });
        saveHistorySnapshotAsync();
    });
}

void HistoryStore::clearHistory()
{
    runOnMain(store_.accountScope().current(), true, [this] {
        // The empty list is saved like any other, so the stored history is emptied too. The word
        // total stays as it was.
        history = {};
        saveHistorySnapshotAsync();
    });
}

void HistoryStore::trimHistory(qint64 maximum)
{
    // Needs no lease because the limit is a general preference that holds for whichever account is
    // current when the work runs.
    runOnMain(std::nullopt, true, [this, maximum] {
        const qint64 kept = std::max<qint64>(0, maximum);
        // Compared again at this point, since the list may have become shorter while the work was
        // queued.
        if (kept >= history().size())
            return;
        // Newest entries come first, so the front part is the one to keep.
        history = history().mid(0, kept);
        saveHistorySnapshotAsync();
        LogLine(kHistoryStoreTag).text(QStringLiteral("Trimmed history to %1 entries").arg(kept));
    });
}

// Works directly on the list without changing threads, so it has to be called on the main thread.
// It saves only when it removes something, and `insertHistoryEntry` relies on that.
void HistoryStore::cleanupHistoryByAge()
{
    const HistoryRetention retention = historyRetention();
    // Returns before any date is computed, so the huge day count that stands for forever is not
    // subtracted from the current time.
    if (retention == HistoryRetention::forever)
        return;
    // Counting back in local time keeps the time of day across a clock change. With one week
    // chosen on a Friday at 10:00, the cut-off is the previous Friday at 10:00.
    const QDateTime now = store_.scheduler().clock().wallNow().toLocalTime();
    QDateTime cutOff = now.addDays(-HistoryRetentions::days(retention));
    if (!cutOff.isValid())
        cutOff = now;
    const Date oldestKept = Date::fromDateTime(cutOff);
    const qsizetype before = history().size();
    QList<HistoryEntry> entries = history();
    // An entry stamped exactly at the cut-off stays, because only earlier ones are removed.
    entries.removeIf([&](const HistoryEntry& e) { return e.timestamp < oldestKept; });
    if (entries.size() == before)
        return;
    history = entries;
    saveHistorySnapshotAsync();
}

// --- Export ----------------------------------------------------------------------------------------

std::optional<QString> HistoryStore::exportHistory(bool clearAfterExport)
{
    // Logs the reason and yields the empty result, so each failure below can leave in one
    // statement.
    const auto fail = [](const QString& error) -> std::optional<QString> {
        LogLine(kHistoryStoreTag, QStringLiteral("❌"), LogLevel::Error).text(QStringLiteral("Failed to export history: ") + error);
        return std::nullopt;
    };
    const QString folder = AppPaths::documents();
    if (folder.isEmpty())
        return fail(QStringLiteral("no Documents folder was found"));
    // Precise to the second and ordered from year to second, so the names of exports sort by time.
    const QString stamp = store_.scheduler().clock().wallNow().toLocalTime().toString(QStringLiteral("yyyy-MM-dd_HHmmss"));
    const QString path = unusedExportPath(folder, QStringLiteral("ploxen_history_") + stamp);
    // Dates are written in ISO 8601 form. The list comes from memory, so changes still waiting on
    // the save queue are included.
    const QByteArray content =
        QJsonDocument(HistoryEntry::toJsonList(history(), HistoryDateForm::iso8601)).toJson(QJsonDocument::Indented);
    // A failed write returns here, before the clearing below, so the history is not emptied
    // without a finished export.
    if (const auto written = AppPaths::writeFileAtomically(path, content); !written)
        return fail(written.error());
    LogLine(kHistoryStoreTag).text(QStringLiteral("Exported history to: ") + path);
    // Clearing is queued, so the list can still be full when this function returns. An entry added
    // before the clearing runs is removed as well, although it is not in the exported file.
    if (clearAfterExport)
        clearHistory();
    return path;
}

}  // namespace ploxen
