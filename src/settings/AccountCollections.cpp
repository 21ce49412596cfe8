#include "settings/AccountCollections.h"

#include "records/NoteSection.h"
#include "settings/SettingsSaveEngine.h"
#include "settings/SettingsStore.h"
#include "settings/StoredCollectionCoding.h"
#include "platform/Log.h"
#include "platform/QueueTask.h"
#include "platform/Scheduler.h"
#include "platform/UserDefaults.h"

#include <QJsonArray>

#include <functional>

namespace ploxen {

const QString AccountCollections::defaultTodoCategoryName = QStringLiteral("To Do");

namespace {

const QString kAccountCollectionsTag = QStringLiteral("[SettingsStore]");
const QString kDebugTag = QStringLiteral("[DEBUG]");
const QString kNotesKey = QStringLiteral("notes");
const QString kRemindersKey = QStringLiteral("reminders");
const QString kMeetingSessionsKey = QStringLiteral("meetingSessions");
const QString kWorkTimerSessionsKey = QStringLiteral("workTimerSessions");
const QString kActiveWorkTimerSnapshotKey = QStringLiteral("activeWorkTimerSnapshot");
const QString kActiveCountdownSnapshotKey = QStringLiteral("activeCountdownSnapshot");
// The one finished countdown an earlier version kept; read, and removed at the next write.
const QString kFinishedCountdownSnapshotKey = QStringLiteral("finishedCountdownSnapshot");
const QString kFinishedCountdownSnapshotsKey = QStringLiteral("finishedCountdownSnapshots");

// The records always encode (a number JSON cannot carry is written as a fallback), so a write
// fails only where the suite refuses the value or the disk refuses the file; the suite keeps the
// value and writes it again later.
const QString kWriteRefused = QStringLiteral("the account's defaults or the disk refused the value; it is written again later");

void warn(const QString& text)
{
    LogLine(kAccountCollectionsTag, QStringLiteral("⚠️"), LogLevel::Warning).text(text);
}

// Save queue: stores the bytes and writes them out; true only when they reached the disk.
bool writeData(UserDefaults& suite, const QString& key, const QByteArray& bytes)
{
    const bool stored = suite.setData(key, bytes);
    const bool written = suite.synchronize();
    return stored && written;
}

template <typename T>
bool writeSnapshot(UserDefaults& suite, const QString& key, const std::optional<T>& snapshot)
{
    if (!snapshot) {
        suite.remove(key);
        suite.synchronize();
        return true;
    }
    return writeData(suite, key, StoredCollectionCoding::encoded(snapshot->toJson()));
}

// The stored value under `key` when it decodes, read with `decode`. An absent key gives nothing
// and leaves `error` empty; a value that is not data or does not decode gives nothing, sets
// `error` and is kept aside before anything can overwrite it.
template <typename T>
std::optional<T> readCollection(UserDefaults& suite, const QString& key,
                                const std::function<Result<T, QString>(const QByteArray&)>& decode, QString& error)
{
    const auto bytes = SettingsStoreCore::readStoredData(suite, key, &error);
    if (!bytes)
        return std::nullopt;
    auto decoded = decode(*bytes);
    if (!decoded) {
        error = decoded.error();
        SettingsStoreCore::keepUndecodableAside(suite, key, error);
        return std::nullopt;
    }
    return std::move(decoded).value();
}

// The list under `key` of the current account, element by element (StoredCollectionCoding::readList):
// nothing with nobody signed in, for an absent key or for a value that is no list (`error` set).
// Elements that do not decode are kept aside and named in `error`; the rest load.
template <typename T>
std::optional<QList<T>> readAccountList(const std::shared_ptr<UserDefaults>& suite, const QString& key, QString& error,
                                        StoredCollectionCoding::ElementDecoder<T> decode = [](const QJsonValue& v) {
                                            return T::fromJson(v);
                                        })
{
    if (!suite)
        return std::nullopt;
    return StoredCollectionCoding::readList<T>(*suite, key, decode, &error);
}

template <typename T>
std::function<Result<T, QString>(const QByteArray&)> objectDecoder()
{
    return [](const QByteArray& bytes) {
        return StoredCollectionCoding::decodeObject<T>(bytes, [](const QJsonValue& v) { return T::fromJson(v); });
    };
}

}  // namespace

// --- Construction ----------------------------------------------------------------------------------

AccountCollections::AccountCollections(SettingsStore& store)
    : store_(store)
{
    using Seq = SettingsStoreCore::Sequence;
    // Notes and reminders start empty and are filled by their loaders below.
    store.registerStep(Seq::Construction, 16, [this] { customNoteCategories.load(storedCustomNoteCategories()); });
    store.registerStep(Seq::Construction, 30, [this] { installChangeHandling(); });
    // After the history (31.1) and the dictionary (31.2 to 31.6). The numbers past 31.9 go on as
    // 31.91, ... so that they sort after it.
    store.registerStep(Seq::Construction, 31.7, [this] { loadMeetingSessions(); });
    store.registerStep(Seq::Construction, 31.8, [this] { loadWorkTimerSessions(); });
    store.registerStep(Seq::Construction, 31.9, [this] { loadActiveWorkTimerSnapshot(); });
    store.registerStep(Seq::Construction, 31.91, [this] { loadActiveCountdownSnapshot(); });
    store.registerStep(Seq::Construction, 31.915, [this] { loadFinishedCountdownSnapshots(); });
    store.registerStep(Seq::Construction, 31.92, [this] { loadNotes(); });
    store.registerStep(Seq::Construction, 31.93, [this] { loadReminders(); });

    // An account change empties everything (the saves this triggers write nothing while the
    // accounts change, so neither account's suite sees the empty values) and loads the new
    // account's collections.
    store.registerStep(Seq::AccountSwitch, 4, [this] {
        meetingSessions = {};
        workTimerSessions = {};
        activeWorkTimerSnapshot = std::nullopt;
        activeCountdownSnapshot = std::nullopt;
        finishedCountdownSnapshots = {};
    });
    store.registerStep(Seq::AccountSwitch, 5, [this] {
        notes = {};
        reminders = {};
        enrichmentSuggestions = {};
    });
    store.registerStep(Seq::AccountSwitch, 7, [this] { customNoteCategories = storedCustomNoteCategories(); });
    store.registerStep(Seq::AccountSwitch, 9.7, [this] { loadMeetingSessions(); });
    store.registerStep(Seq::AccountSwitch, 9.8, [this] { loadWorkTimerSessions(); });
    store.registerStep(Seq::AccountSwitch, 9.9, [this] { loadActiveWorkTimerSnapshot(); });
    store.registerStep(Seq::AccountSwitch, 9.91, [this] { loadActiveCountdownSnapshot(); });
    store.registerStep(Seq::AccountSwitch, 9.915, [this] { loadFinishedCountdownSnapshots(); });
    store.registerStep(Seq::AccountSwitch, 9.92, [this] { loadNotes(); });
    store.registerStep(Seq::AccountSwitch, 9.93, [this] { loadReminders(); });
}

void AccountCollections::installChangeHandling()
{
    notes.setDidSet([this](const QList<NoteEntry>&) { saveNotesSnapshotAsync(); });
    reminders.setDidSet([this](const QList<ReminderEntry>&) { saveRemindersSnapshotAsync(); });
    customNoteCategories.setDidSet([this](const QStringList&) {
        const QStringList normalized = normalizeCustomCategoryList(customNoteCategories());
        if (normalized != customNoteCategories()) {
            // The nested assignment saves the normalised list; the raw one is never saved.
            customNoteCategories = normalized;
            return;
        }
        store_.debouncedSave(customNoteCategories.name(), QVariant(normalized));
    });
}

// --- Custom categories -----------------------------------------------------------------------------

QStringList AccountCollections::normalizeCustomCategoryList(const QStringList& names)
{
    QStringList builtIn;
    for (NoteSection section : allNoteSections())
        builtIn << title(section);
    QStringList kept;
    QSet<QString> seen;
    for (const QString& name : names) {
        const QString trimmed = name.trimmed();
        if (trimmed.isEmpty() || builtIn.contains(trimmed, Qt::CaseInsensitive))
            continue;
        const QString key = trimmed.toLower();
        if (seen.contains(key))
            continue;
        seen.insert(key);
        kept << trimmed;
    }
    return kept;
}

QStringList AccountCollections::storedCustomNoteCategories() const
{
    const auto suite = store_.currentAccountSuite();
    if (!suite)
        return normalizeCustomCategoryList({});
    const QString key = customNoteCategories.name();
    const QVariant stored = suite->value(key);
    if (!stored.isValid())
        return normalizeCustomCategoryList({});
    if (stored.typeId() == QMetaType::QStringList)
        return normalizeCustomCategoryList(stored.toStringList());
    // An array written some other way counts too: its strings load, anything else is kept aside.
    if (stored.typeId() == QMetaType::QJsonArray) {
        const QJsonArray array = stored.toJsonArray();
        const auto names = StoredCollectionCoding::decodeElements<QString>(array, &StoredCollectionCoding::stringElement);
        StoredCollectionCoding::keepElementsAside(*suite, key, names.undecodable, array.size());
        return normalizeCustomCategoryList(names.records);
    }
    // Read as empty; the next change would replace it.
    SettingsStoreCore::keepUndecodableAside(*suite, key, QStringLiteral("not a list of strings"));
    return normalizeCustomCategoryList({});
}

// --- Saving ----------------------------------------------------------------------------------------
//
// The suite and a copy of the value are taken on the main thread when the save is requested, so a
// write lands in the account that was current then. Encoding runs on the save queue. A write holds
// only the suite and the copy: one still queued when the store goes away completes instead of
// losing the last change.

std::shared_ptr<UserDefaults> AccountCollections::saveDestination() const
{
    if (store_.isReplacingAccountData())
        return nullptr;
    return store_.currentAccountSuite();
}

void AccountCollections::saveNotesSnapshotAsync()
{
    auto suite = saveDestination();
    if (!suite)
        return;
    store_.saveEngine().enqueueWrite([suite, list = notes(), outcome = notesWriteOutcome_] {
        const bool written = writeData(*suite, kNotesKey, StoredCollectionCoding::encodedList(list));
        outcome->store(written);
        if (!written)
            warn(QStringLiteral("Failed to save notes: ") + kWriteRefused);
    });
}

QCoro::Task<bool> AccountCollections::lastWriteReachedDisk(std::shared_ptr<std::atomic<bool>> outcome)
{
    // Behind every write queued so far, on the same queue. The read is named first: GCC 12
    // mishandles temporaries in a full-expression with co_await.
    std::function<bool()> readOutcome = [outcome = std::move(outcome)] { return outcome->load(); };
    QCoro::Task<bool> queued = runOnQueue<bool>(store_.saveEngine().queue(), std::move(readOutcome));
    const bool written = co_await std::move(queued);
    co_return written;
}

QCoro::Task<bool> AccountCollections::notesWritten()
{
    return lastWriteReachedDisk(notesWriteOutcome_);
}

void AccountCollections::saveRemindersSnapshotAsync()
{
    auto suite = saveDestination();
    if (!suite)
        return;
    store_.saveEngine().enqueueWrite([suite, list = reminders(), outcome = remindersWriteOutcome_] {
        const bool written = writeData(*suite, kRemindersKey, StoredCollectionCoding::encodedList(list));
        outcome->store(written);
        if (!written)
            warn(QStringLiteral("Failed to save reminders: ") + kWriteRefused);
    });
}

QCoro::Task<bool> AccountCollections::remindersWritten()
{
    return lastWriteReachedDisk(remindersWriteOutcome_);
}

QCoro::Task<bool> AccountCollections::workTimerWritten()
{
    return lastWriteReachedDisk(workTimerWriteOutcome_);
}

void AccountCollections::deleteMeetingSession(const QUuid& id)
{
    LogLine(kDebugTag, QStringLiteral("🔍")).text(QStringLiteral("Deleting meeting session: ") + id.toString(QUuid::WithoutBraces).toUpper());
    meetingSessions.mutate([&](QList<MeetingSession>& sessions) { sessions.removeIf([&](const MeetingSession& s) { return s.id == id; }); });
    LogLine(kDebugTag, QStringLiteral("🔍")).text(QStringLiteral("Sessions count after delete: %1").arg(meetingSessions().size()));
    saveMeetingSessionsAsync();
}

void AccountCollections::saveMeetingSessionsAsync()
{
    auto suite = saveDestination();
    if (!suite)
        return;
    store_.saveEngine().enqueueWrite([suite, list = meetingSessions()] {
        if (!writeData(*suite, kMeetingSessionsKey, StoredCollectionCoding::encodedList(list))) {
            LogLine(kDebugTag, QStringLiteral("⚠️"), LogLevel::Warning).text(QStringLiteral("Failed to encode meeting sessions"));
            return;
        }
        LogLine(kDebugTag, QStringLiteral("🔍"))
            .text(QStringLiteral("Meeting sessions saved to UserDefaults - Count: %1").arg(list.size()));
    });
}

void AccountCollections::saveWorkTimerSessionsAsync()
{
    auto suite = saveDestination();
    if (!suite)
        return;
    store_.saveEngine().enqueueWrite([suite, list = workTimerSessions(), outcome = workTimerWriteOutcome_] {
        const bool written = writeData(*suite, kWorkTimerSessionsKey, StoredCollectionCoding::encodedList(list));
        outcome->store(written);
        if (!written)
            warn(QStringLiteral("Failed to encode work timer sessions: ") + kWriteRefused);
    });
}

void AccountCollections::saveActiveWorkTimerSnapshotAsync()
{
    auto suite = saveDestination();
    if (!suite)
        return;
    store_.saveEngine().enqueueWrite([suite, snapshot = activeWorkTimerSnapshot(), outcome = workTimerWriteOutcome_] {
        const bool written = writeSnapshot(*suite, kActiveWorkTimerSnapshotKey, snapshot);
        outcome->store(written);
        if (!written)
            warn(QStringLiteral("Failed to encode active work timer snapshot: ") + kWriteRefused);
    });
}

void AccountCollections::saveActiveCountdownSnapshotAsync()
{
    auto suite = saveDestination();
    if (!suite)
        return;
    store_.saveEngine().enqueueWrite([suite, snapshot = activeCountdownSnapshot()] {
        if (!writeSnapshot(*suite, kActiveCountdownSnapshotKey, snapshot))
            warn(QStringLiteral("Failed to encode active countdown snapshot: ") + kWriteRefused);
    });
}

namespace {

// The list written whole; none removes the key. The earlier version's single key goes with it.
bool writeFinishedCountdowns(UserDefaults& suite, const QList<CountdownTimerSnapshot>& snapshots)
{
    suite.remove(kFinishedCountdownSnapshotKey);
    if (snapshots.isEmpty()) {
        suite.remove(kFinishedCountdownSnapshotsKey);
        suite.synchronize();
        return true;
    }
    return writeData(suite, kFinishedCountdownSnapshotsKey, StoredCollectionCoding::encodedList(snapshots));
}

}  // namespace

void AccountCollections::saveFinishedCountdownSnapshotsAsync()
{
    auto suite = saveDestination();
    if (!suite)
        return;
    store_.saveEngine().enqueueWrite([suite, snapshots = finishedCountdownSnapshots()] {
        if (!writeFinishedCountdowns(*suite, snapshots))
            warn(QStringLiteral("Failed to encode finished countdown snapshots: ") + kWriteRefused);
    });
}

void AccountCollections::forgetFinishedCountdownSnapshot(std::shared_ptr<UserDefaults> suite, const QUuid& id)
{
    if (!suite)
        return;
    store_.saveEngine().enqueueWrite([suite = std::move(suite), id] {
        QList<CountdownTimerSnapshot> kept = storedFinishedCountdowns(*suite);
        kept.removeIf([&](const CountdownTimerSnapshot& snapshot) { return snapshot.id == id; });
        writeFinishedCountdowns(*suite, kept);
    });
}

QList<CountdownTimerSnapshot> AccountCollections::storedFinishedCountdowns(UserDefaults& suite)
{
    QString error;
    QList<CountdownTimerSnapshot> snapshots =
        StoredCollectionCoding::readList<CountdownTimerSnapshot>(suite, kFinishedCountdownSnapshotsKey,
                                                                 [](const QJsonValue& v) { return CountdownTimerSnapshot::fromJson(v); }, &error)
            .value_or(QList<CountdownTimerSnapshot>());
    if (!error.isEmpty())
        warn(QStringLiteral("Failed to decode finished countdown snapshots: ") + error);
    QString earlierError;
    if (const auto earlier = readCollection<CountdownTimerSnapshot>(suite, kFinishedCountdownSnapshotKey,
                                                                    objectDecoder<CountdownTimerSnapshot>(), earlierError)) {
        if (std::none_of(snapshots.cbegin(), snapshots.cend(), [&](const CountdownTimerSnapshot& s) { return s.id == earlier->id; }))
            snapshots.prepend(*earlier);
    }
    if (!earlierError.isEmpty())
        warn(QStringLiteral("Failed to decode finished countdown snapshot: ") + earlierError);
    return snapshots;
}

// --- Loading ---------------------------------------------------------------------------------------

void AccountCollections::loadMeetingSessions()
{
    const auto suite = store_.currentAccountSuite();
    QString error;
    const auto sessions = readAccountList<MeetingSession>(suite, kMeetingSessionsKey, error);
    if (!error.isEmpty())
        warn(QStringLiteral("Failed to decode meeting sessions: ") + error);
    if (!sessions) {
        LogLine(kDebugTag, QStringLiteral("🔍"))
            .text(QStringLiteral("No meeting sessions found in UserDefaults or decode failed"));
        return;
    }
    LogLine(kDebugTag, QStringLiteral("🔍"))
        .text(QStringLiteral("Loaded %1 meeting sessions from UserDefaults").arg(sessions->size()));
    meetingSessions = *sessions;
}

void AccountCollections::loadWorkTimerSessions()
{
    const auto suite = store_.currentAccountSuite();
    QString error;
    const auto sessions = readAccountList<WorkTimerSession>(suite, kWorkTimerSessionsKey, error);
    if (!error.isEmpty())
        warn(QStringLiteral("Failed to decode work timer sessions: ") + error);
    workTimerSessions = sessions.value_or(QList<WorkTimerSession>());
}

void AccountCollections::loadActiveWorkTimerSnapshot()
{
    const auto suite = store_.currentAccountSuite();
    QString error;
    auto snapshot = suite ? readCollection<WorkTimerSnapshot>(*suite, kActiveWorkTimerSnapshotKey,
                                                              objectDecoder<WorkTimerSnapshot>(), error)
                          : std::nullopt;
    if (!error.isEmpty())
        warn(QStringLiteral("Failed to decode active work timer snapshot: ") + error);
    activeWorkTimerSnapshot = std::move(snapshot);
}

void AccountCollections::loadActiveCountdownSnapshot()
{
    const auto suite = store_.currentAccountSuite();
    QString error;
    auto snapshot = suite ? readCollection<CountdownTimerSnapshot>(*suite, kActiveCountdownSnapshotKey,
                                                                   objectDecoder<CountdownTimerSnapshot>(), error)
                          : std::nullopt;
    if (!error.isEmpty())
        warn(QStringLiteral("Failed to decode active countdown snapshot: ") + error);
    activeCountdownSnapshot = std::move(snapshot);
}

void AccountCollections::loadFinishedCountdownSnapshots()
{
    const auto suite = store_.currentAccountSuite();
    finishedCountdownSnapshots = suite ? storedFinishedCountdowns(*suite) : QList<CountdownTimerSnapshot>();
}

void AccountCollections::loadNotes()
{
    const auto suite = store_.currentAccountSuite();
    QString error;
    // Notes written by earlier versions may lack their creation time; they take the time of reading.
    const Date now = Date::fromDateTime(store_.scheduler().clock().wallNow());
    const auto stored = readAccountList<NoteEntry>(suite, kNotesKey, error,
                                                   [now](const QJsonValue& v) { return NoteEntry::fromJson(v, now); });
    if (!error.isEmpty())
        warn(QStringLiteral("Failed to decode notes: ") + error);
    // A value that is no list leaves the list empty and writes nothing now; it is kept aside.
    if (!stored && !error.isEmpty())
        return;
    notes = stored.value_or(QList<NoteEntry>());
}

void AccountCollections::loadReminders()
{
    const auto suite = store_.currentAccountSuite();
    QString error;
    const auto stored = readAccountList<ReminderEntry>(suite, kRemindersKey, error);
    if (!error.isEmpty())
        warn(QStringLiteral("Failed to decode reminders: ") + error);
    if (!stored && !error.isEmpty())
        return;
    reminders = stored.value_or(QList<ReminderEntry>());
}

}  // namespace ploxen
