/*
 * Exercises the dictation history: adding, editing, trimming, ageing, exporting, loading and
 * saving, each tied to the signed-in account. The list and word total live in that account's own
 * suite, while the limit and retention preferences live in the standard defaults. On the main
 * thread an add changes the list at once and queues its save, so tests check memory first, call
 * settle, and then read the stored JSON. Time comes from the harness clock, which lets entries age
 * without waiting. Work queued for an account must never reach another one.
 */
#include "settings/HistoryStore.h"

#include "platform/AppPaths.h"
#include "support/EventLoop.h"
#include "support/FakeSettingsServices.h"
#include "support/LogCapture.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>

using namespace ploxen;

namespace {

// A harness with one account signed in before the store is built.
struct HistoryStoreSignedIn {
    test::SettingsStoreHarness h;
    QUuid account = QUuid::createUuid();

    // The account has to be current before make, so that the store loads from that account's
    // suite.
    HistoryStoreSignedIn() { h.scope.transition(account); }
    // Opens the suite by the name derived from the account, so tests can seed it before the store
    // exists and read what the store wrote.
    std::shared_ptr<UserDefaults> suite(const QUuid& id) { return h.domain.suite(AccountDataScope::suiteName(id)); }
    std::shared_ptr<UserDefaults> suite() { return suite(account); }
    SettingsStore& make(bool synchronizeManagers = true)
    {
        auto& store = h.make(synchronizeManagers);
        // Finishes the work queued by loading, so that later checks see only the effects of the
        // test's own steps.
        h.settle();
        return store;
    }
    // Wall time of the harness clock and not of the machine; ages in the retention test are
    // measured from it.
    Date now() { return Date::fromDateTime(h.time.clock().wallNow()); }
};

// The fixed default timestamp makes entries repeatable. Tests that depend on age pass their own.
HistoryEntry entry(const QString& text, Date timestamp = Date(790000000))
{
    return HistoryEntry::make({.text = text, .timestamp = timestamp, .latencyMs = 500});
}

// Uses the entry type's own JSON form, so seeded lists look to the store like lists it saved
// itself.
QByteArray historyStoreEncoded(const QList<HistoryEntry>& entries)
{
    return QJsonDocument(HistoryEntry::toJsonList(entries)).toJson(QJsonDocument::Compact);
}

// The list stored under "history", or nothing when there is none or it does not decode.
std::optional<QList<HistoryEntry>> storedHistory(UserDefaults& suite)
{
    const auto bytes = suite.dataValue(QStringLiteral("history"));
    if (!bytes)
        return std::nullopt;
    return HistoryEntry::fromJsonList(QJsonDocument::fromJson(*bytes).array());
}

QStringList texts(const QList<HistoryEntry>& entries)
{
    QStringList out;
    for (const auto& e : entries)
        out << e.text;
    return out;
}

// The latency of 840 and the local flag are fixed here, and the assistant memory test expects
// exactly these values in its metadata.
void add(SettingsStore& s, const QString& text, const std::optional<QString>& rawText = std::nullopt, const QUuid& id = QUuid::createUuid(),
         const std::optional<DictationProcessingRecord>& record = std::nullopt, double duration = 2.5)
{
    s.addHistoryEntry(id, text, rawText, 840, true, duration, std::nullopt, record);
}

// Without steps this still gives a record, which is not the same as an entry that has none:
// buffered updates apply only to the former.
DictationProcessingRecord record(const QStringList& steps = {})
{
    return DictationProcessingRecord::make(
        {.route = DictationProcessingRoute::fullPolish, .backend = QStringLiteral("local"), .fallbackReasons = steps});
}

// A transform that appends `step` to the record's list of steps (its fallback reasons).
HistoryStore::ProcessingRecordTransform appending(const QString& step)
{
    // The step is captured by value, because the store may hold the transform until the entry
    // arrives, long after the caller's string is gone.
    return [step](const DictationProcessingRecord& r) { return r.recordingFallback(step); };
}

QStringList steps(const HistoryEntry& e)
{
    // Gives an empty list both for a missing record and for one without steps; where the
    // difference matters, processingRecord is checked directly.
    return e.processingRecord ? e.processingRecord->fallbackReasons : QStringList{};
}

}  // namespace

TEST(HistoryStore, NobodySignedInKeepsHistoryInMemoryOnlyAndForceSaveWritesOnlyPreferences)
{
    test::SettingsStoreHarness h;
    auto& s = h.make();
    h.settle();
    EXPECT_TRUE(s.history().isEmpty());
    EXPECT_EQ(s.totalWords(), 0);

    add(s, QStringLiteral("one two"));
    EXPECT_EQ(texts(s.history()), QStringList{QStringLiteral("one two")});
    EXPECT_EQ(s.totalWords(), 2);
    EXPECT_EQ(h.saveQueue.pendingCount(), 0);  // not even queued

    // A preference changed just before termination is written; the history has nowhere to go.
    s.historyRetentionLimit = 40;
    // No settle comes before this call: forceSave has to write the waiting preference itself, as
    // at termination no queued task would run any more.
    s.forceSave();
    EXPECT_EQ(h.standard()->integerValue(QStringLiteral("historyRetentionLimit")), 40);
    EXPECT_FALSE(h.standard()->contains(QStringLiteral("history")));
    EXPECT_FALSE(h.standard()->contains(QStringLiteral("totalWords")));
}

TEST(HistoryStore, ForceSaveWritesTheCurrentListAndTotalIntoTheAccountSuite)
{
    HistoryStoreSignedIn t;
    auto& s = t.make();
    add(s, QStringLiteral("alpha beta"));
    // Direct assignments save nothing by themselves; termination still writes them.
    s.totalWords = 41;
    // Writes the values as they stand: the assigned 41 is stored, not the 2 words counted for the
    // added entry.
    s.forceSave();
    EXPECT_EQ(t.suite()->integerValue(QStringLiteral("totalWords")), 41);
    const auto stored = storedHistory(*t.suite());
    ASSERT_TRUE(stored);
    EXPECT_EQ(*stored, s.history());
    // History must stay out of the standard defaults, which are not tied to an account.
    EXPECT_FALSE(t.h.standard()->contains(QStringLiteral("history")));
}

TEST(HistoryStore, AddsCountWordsOfTheTranscriptAndSaveWithTheTotal)
{
    struct Case {
        QString text;
        std::optional<QString> rawText;
        qint64 words;
    };
    // Words are split on any white space, and the raw transcript is counted when there is one:
    // "Polished text here." has three words but adds 2. A failure message adds nothing although it
    // contains words.
    const std::vector<Case> cases = {
        {QStringLiteral("one  two\nthree"), std::nullopt, 3},
        {QStringLiteral("Polished text here."), QStringLiteral("raw\ttranscript"), 2},  // the transcript counts
        {QStringLiteral("eins\u00A0zwei"), std::nullopt, 2},                            // Unicode white space
        {QStringLiteral("⚠️ Transcription failed: timeout"), std::nullopt, 0},
        {QStringLiteral("   "), std::nullopt, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        HistoryStoreSignedIn t;
        // A total other than zero shows that counting adds to the loaded value: three words make
        // 13.
        t.suite()->setInteger(QStringLiteral("totalWords"), 10);
        auto& s = t.make();
        ASSERT_EQ(s.totalWords(), 10);
        add(s, c.text, c.rawText);
        EXPECT_EQ(s.totalWords(), 10 + c.words);
        ASSERT_EQ(s.history().size(), 1);  // inserted also when it counts nothing
        // The add has already changed memory; only the stored list and total have to wait for the
        // queued save.
        t.h.settle();
        EXPECT_EQ(t.suite()->integerValue(QStringLiteral("totalWords")), 10 + c.words);
        EXPECT_EQ(storedHistory(*t.suite()), s.history());
    }
}

TEST(HistoryStore, AddKeepsTheNewestUpToTheLimit)
{
    HistoryStoreSignedIn t;
    QList<HistoryEntry> stored;
    for (int i = 0; i < 100; ++i)
        stored << entry(QStringLiteral("old %1").arg(i));
    t.suite()->setData(QStringLiteral("history"), historyStoreEncoded(stored));
    auto& s = t.make();
    // A hundred entries are exactly the default limit, so loading trims none of them.
    ASSERT_EQ(s.history().size(), 100);
    // The new entry goes to the front and makes 101, so the last one, "old 99", is dropped and
    // "old 98" becomes the last.
    add(s, QStringLiteral("new"));
    ASSERT_EQ(s.history().size(), 100);
    EXPECT_EQ(s.history().first().text, QStringLiteral("new"));
    EXPECT_EQ(s.history().last().text, QStringLiteral("old 98"));

    // A limit of 0 keeps nothing, yet the words still count.
    s.historyRetentionLimit = 0;
    t.h.settle();
    EXPECT_TRUE(s.history().isEmpty());
    const qint64 before = s.totalWords();
    // The entry is removed within the add itself, but its three words stay in the total.
    add(s, QStringLiteral("gone at once"));
    EXPECT_TRUE(s.history().isEmpty());
    EXPECT_EQ(s.totalWords(), before + 3);
}

TEST(HistoryStore, LimitChangesTrimAfterTheCurrentWorkAndNegativeLimitsAreClamped)
{
    HistoryStoreSignedIn t;
    t.suite()->setData(QStringLiteral("history"),
                       historyStoreEncoded({entry(QStringLiteral("a")), entry(QStringLiteral("b")), entry(QStringLiteral("c"))}));
    auto& s = t.make();
    test::LogCapture log;
    s.historyRetentionLimit = 2;
    EXPECT_EQ(s.history().size(), 3);  // the trim is queued
    t.h.settle();
    // Trimming keeps the front of the list, which is where the newest entries are.
    EXPECT_EQ(texts(s.history()), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(log.count({QStringLiteral("[SettingsStore] Trimmed history to 2 entries")}), 1);
    EXPECT_EQ(texts(*storedHistory(*t.suite())), texts(s.history()));
    EXPECT_EQ(t.h.standard()->integerValue(QStringLiteral("historyRetentionLimit")), 2);

    // Raising the limit brings nothing back; trimmed entries are gone from storage as well.
    s.historyRetentionLimit = 50;
    t.h.settle();
    EXPECT_EQ(s.history().size(), 2);

    // A negative limit is no count at all: it becomes 0 and only 0 is saved; nothing crashes.
    s.historyRetentionLimit = -5;
    // The clamp is immediate and only the trim waits, so no reader ever sees a negative limit.
    EXPECT_EQ(s.historyRetentionLimit(), 0);
    t.h.settle();
    EXPECT_TRUE(s.history().isEmpty());
    EXPECT_EQ(t.h.standard()->integerValue(QStringLiteral("historyRetentionLimit")), 0);
    // Calling the trim directly bypasses the setting's clamp, so it has to cope with a negative
    // count itself.
    s.trimHistory(-1);
    t.h.settle();
    EXPECT_TRUE(s.history().isEmpty());
}

// A processing record can be updated before its entry exists. Such updates are held under the
// entry's id and applied by the add, within limits of eight updates per id and 64 ids.
TEST(HistoryStore, ProcessingRecordUpdatesApplyAtOnceOrWaitInABoundedBuffer)
{
    HistoryStoreSignedIn t;
    auto& s = t.make();

    // Three updates before the entry: applied in call order when it arrives with a record.
    const QUuid early = QUuid::createUuid();
    for (const QString& step : {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")})
        s.updateHistoryProcessingRecord(early, appending(step));
    // The same id links the add to the waiting updates, which follow the steps the record already
    // has: base, then a, b and c.
    add(s, QStringLiteral("early"), std::nullopt, early, record({QStringLiteral("base")}));
    EXPECT_EQ(steps(s.history().first()),
              (QStringList{QStringLiteral("base"), QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));

    // An existing entry with a record changes at once, and is saved.
    s.updateHistoryProcessingRecord(early, appending(QStringLiteral("d")));
    EXPECT_EQ(steps(s.history().first()).last(), QStringLiteral("d"));
    t.h.settle();
    EXPECT_EQ(steps(storedHistory(*t.suite())->first()).last(), QStringLiteral("d"));

    // Nine updates for one id: the first is dropped.
    const QUuid busy = QUuid::createUuid();
    // With room for eight, the ninth update pushes out the oldest, so steps 2 to 9 remain.
    for (int i = 1; i <= 9; ++i)
        s.updateHistoryProcessingRecord(busy, appending(QString::number(i)));
    add(s, QStringLiteral("busy"), std::nullopt, busy, record());
    EXPECT_EQ(steps(s.history().first()).first(), QStringLiteral("2"));
    EXPECT_EQ(steps(s.history().first()).size(), 8);

    // An entry added without a record keeps its buffered update out of it for good.
    const QUuid plain = QUuid::createUuid();
    add(s, QStringLiteral("plain"), std::nullopt, plain);
    // The entry is already in the list without a record, and an update must not create one.
    s.updateHistoryProcessingRecord(plain, appending(QStringLiteral("x")));
    EXPECT_FALSE(s.history().first().processingRecord);

    // 64 ids at most: a 65th removes the list of exactly one other id.
    s.clearHistory();
    // An update left from the steps above would take one of the 64 places and spoil the count
    // below.
    t.h.scope.transition(QUuid::createUuid());  // empties the buffer
    QList<QUuid> ids;
    for (int i = 0; i < 65; ++i) {
        ids << QUuid::createUuid();
        s.updateHistoryProcessingRecord(ids.last(), appending(QStringLiteral("u")));
    }
    // Sixty-five entries stay below the limit of 100, so a missing step can only mean a dropped
    // update, not a trimmed entry.
    for (const QUuid& id : ids)
        add(s, QStringLiteral("x"), std::nullopt, id, record());
    int applied = 0;
    for (const auto& e : s.history())
        applied += steps(e).size();
    // One update per id went in and 64 came out. Which earlier id loses its update is left open;
    // only the newest must survive.
    EXPECT_EQ(applied, 64);
    EXPECT_EQ(steps(s.history().first()), QStringList{QStringLiteral("u")});  // the 65th itself
}

TEST(HistoryStore, TextUpdatesDeletesAndClearsRunQueuedAndSave)
{
    HistoryStoreSignedIn t;
    const HistoryEntry first = entry(QStringLiteral("first"));
    const HistoryEntry second = entry(QStringLiteral("second"));
    // The second entry is stored twice under one id, which shows how the operations differ on
    // duplicates: an edit changes the first match, a delete removes both.
    t.suite()->setData(QStringLiteral("history"), historyStoreEncoded({first, second, second}));
    t.suite()->setInteger(QStringLiteral("totalWords"), 7);
    auto& s = t.make();

    s.updateHistoryEntry(second.id, QStringLiteral("edited"));
    EXPECT_EQ(s.history()[1].text, QStringLiteral("second"));  // queued even on the main thread
    t.h.settle();
    EXPECT_EQ(texts(s.history()), (QStringList{QStringLiteral("first"), QStringLiteral("edited"), QStringLiteral("second")}));
    // The text from before the edit is still available as the raw text.
    EXPECT_EQ(s.history()[1].rawText, QStringLiteral("second"));
    EXPECT_EQ(texts(*storedHistory(*t.suite())), texts(s.history()));

    s.deleteHistoryEntry(second.id);  // every entry with the id
    t.h.settle();
    EXPECT_EQ(texts(s.history()), QStringList{QStringLiteral("first")});

    // Deleting an unknown id still writes the list as it is.
    t.suite()->setData(QStringLiteral("history"), QByteArray("[]"));
    s.deleteHistoryEntry(QUuid::createUuid());
    t.h.settle();
    EXPECT_EQ(texts(*storedHistory(*t.suite())), QStringList{QStringLiteral("first")});

    s.clearHistory();
    t.h.settle();
    EXPECT_TRUE(s.history().isEmpty());
    EXPECT_EQ(s.totalWords(), 7);
    // Clearing stores an empty list; the key is not removed. The word total is untouched, as it
    // counts all dictation and not just the entries kept.
    EXPECT_EQ(storedHistory(*t.suite()), QList<HistoryEntry>());
    EXPECT_EQ(t.suite()->integerValue(QStringLiteral("totalWords")), 7);
}

TEST(HistoryStore, WorkForAnAccountNoLongerCurrentIsDropped)
{
    HistoryStoreSignedIn t;
    auto& s = t.make();
    const HistoryEntry kept = entry(QStringLiteral("kept"));
    // A direct assignment, which queues no save; nothing of it may turn up in storage below.
    s.history = {kept};

    // An add from a worker thread is queued; the account changes before the main thread runs it.
    std::thread worker([&] { add(s, QStringLiteral("late")); });
    // Joining makes sure the add has been queued before the account changes; otherwise the order
    // would depend on thread timing.
    worker.join();
    s.updateHistoryEntry(kept.id, QStringLiteral("late edit"));
    const QUuid other = QUuid::createUuid();
    t.h.scope.transition(other);
    t.h.settle();
    EXPECT_TRUE(s.history().isEmpty());
    EXPECT_EQ(s.totalWords(), 0);
    // Late work is dropped, not redirected: neither the old suite nor the new one receives a list.
    EXPECT_FALSE(t.suite()->contains(QStringLiteral("history")));
    EXPECT_FALSE(t.suite(other)->contains(QStringLiteral("history")));
    EXPECT_TRUE(t.h.assistantMemory.events.empty());
}

TEST(HistoryStore, AnAddIsRecordedInTheAssistantMemoryOnlyWhenServicesAreSynchronised)
{
    {
        HistoryStoreSignedIn t;
        auto& s = t.make();
        add(s, QStringLiteral("Polished."), QStringLiteral("  raw words  "));
        EXPECT_TRUE(t.h.assistantMemory.events.empty());  // a later main-thread task
        t.h.settle();
        ASSERT_EQ(t.h.assistantMemory.events.size(), 1u);
        const auto& event = t.h.assistantMemory.events.front();
        EXPECT_EQ(event.source, QStringLiteral("dictation_history"));
        EXPECT_EQ(event.title, QStringLiteral("Dictation captured"));
        // The event carries the trimmed raw transcript and not the polished text.
        EXPECT_EQ(event.body, QStringLiteral("raw words"));
        EXPECT_EQ(event.metadata, (QMap<QString, QString>{{QStringLiteral("latencyMs"), QStringLiteral("840")},
                                                          {QStringLiteral("isLocal"), QStringLiteral("true")}}));

        // Switched before the task runs: not recorded.
        add(s, QStringLiteral("other"));
        // The history entry was added for the old account, but the queued event must not reach the
        // assistant memory of the new one.
        t.h.scope.transition(QUuid::createUuid());
        t.h.settle();
        EXPECT_EQ(t.h.assistantMemory.events.size(), 1u);
    }
    HistoryStoreSignedIn t;
    // Built without synchronising managers, the store still keeps history but reports nothing,
    // even after its queued work has run.
    auto& s = t.make(/*synchronizeManagers*/ false);
    add(s, QStringLiteral("quiet"));
    t.h.settle();
    EXPECT_TRUE(t.h.assistantMemory.events.empty());
}

TEST(HistoryStore, RetentionRemovesEntriesOlderThanTheCutOffWheneverEntriesArrive)
{
    HistoryStoreSignedIn t;
    const Date now = t.now();
    constexpr double kDay = 86400;
    // One entry lies a minute inside the seven days and one a minute outside, so the cut-off is
    // tested closely from both sides.
    t.suite()->setData(QStringLiteral("history"),
                       historyStoreEncoded({entry(QStringLiteral("recent"), now.addingSeconds(-kDay)),
                                entry(QStringLiteral("edge"), now.addingSeconds(-7 * kDay + 60)),
                                entry(QStringLiteral("old"), now.addingSeconds(-7 * kDay - 60))}));
    auto& s = t.make();
    EXPECT_EQ(s.history().size(), 3);  // forever: nothing is too old

    // Setting "1 Week" removes what lies before the cut-off; exactly at it stays.
    s.history.mutate([&](QList<HistoryEntry>& entries) { entries[1].timestamp = t.now().addingSeconds(-7 * kDay); });
    s.historyRetention = HistoryRetention::week;
    // Checked before settle: choosing a retention removes old entries at once, unlike a change of
    // the limit, whose trim is queued.
    EXPECT_EQ(texts(s.history()), (QStringList{QStringLiteral("recent"), QStringLiteral("edge")}));
    t.h.settle();
    EXPECT_EQ(t.h.standard()->stringValue(QStringLiteral("historyRetention")), QStringLiteral("1 Week"));
    EXPECT_EQ(texts(*storedHistory(*t.suite())), texts(s.history()));
    // Going back to keeping everything does not restore what was removed.
    s.historyRetention = HistoryRetention::forever;
    EXPECT_EQ(s.history().size(), 2);

    // The limit holds for entries that age while the application runs: the next add removes them.
    s.historyRetention = HistoryRetention::week;
    // Two days later "recent" is three days old and stays, while "edge" is nine days old and goes
    // with the next add.
    t.h.time.clock().setWallNow(t.h.time.clock().wallNow().addDays(2));
    add(s, QStringLiteral("fresh"));
    EXPECT_EQ(texts(s.history()), (QStringList{QStringLiteral("fresh"), QStringLiteral("recent")}));
    t.h.settle();
    EXPECT_EQ(texts(*storedHistory(*t.suite())), texts(s.history()));

    // And for what is stored: a store built later drops them at load and writes the result.
    t.h.store.reset();
    t.suite()->setData(QStringLiteral("history"),
                       historyStoreEncoded({entry(QStringLiteral("recent"), t.now()), entry(QStringLiteral("ancient"), Date(0))}));
    auto& reloaded = t.make();
    EXPECT_EQ(texts(reloaded.history()), QStringList{QStringLiteral("recent")});
    // The shortened list is written back although nothing was added after loading.
    EXPECT_EQ(texts(*storedHistory(*t.suite())), QStringList{QStringLiteral("recent")});
}

TEST(HistoryStore, ExportWritesPrettyIsoJsonToDocumentsWithoutReplacingAnEarlierExport)
{
    HistoryStoreSignedIn t;
    auto& s = t.make();
    // The 890 milliseconds tell cutting from rounding: the exported second must be 07 and not 08.
    t.h.time.clock().setWallNow(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7, 890), Qt::UTC));
    add(s, QStringLiteral("first"));
    add(s, QStringLiteral("second"));
    test::LogCapture log;

    const QString stamp = QStringLiteral("2026-03-04_050607");  // local time is UTC in tests
    const QString expected = QDir(AppPaths::documents()).filePath(QStringLiteral("ploxen_history_%1.json").arg(stamp));
    // A file left by an interrupted run would otherwise push this export to the name ending in "
    // 2".
    QFile::remove(expected);
    const auto path = s.exportHistory(/*clearAfterExport*/ true);
    ASSERT_EQ(path, expected);
    EXPECT_EQ(log.count({QStringLiteral("[SettingsStore] Exported history to: ") + expected}), 1);
    // The file is written before the call returns, while clearing waits for the queue, so the
    // entries are still in memory here.
    EXPECT_EQ(s.history().size(), 2);  // the clear is queued
    t.h.settle();
    EXPECT_TRUE(s.history().isEmpty());

    QFile file(expected);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray content = file.readAll();
    EXPECT_TRUE(content.contains("\n    {"));  // pretty-printed
    const QJsonArray exported = QJsonDocument::fromJson(content).array();
    ASSERT_EQ(exported.size(), 2);
    // The export keeps the order of the list, newest first.
    EXPECT_EQ(exported[0].toObject().value(QStringLiteral("text")).toString(), QStringLiteral("second"));
    const QString timestamp = exported[0].toObject().value(QStringLiteral("timestamp")).toString();
    EXPECT_EQ(timestamp, QStringLiteral("2026-03-04T05:06:07Z")) << "UTC, whole seconds, trailing Z";

    // A second export within the same second keeps the first file.
    t.h.time.clock().setWallNow(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7, 990), Qt::UTC));
    const auto again = s.exportHistory(false);
    ASSERT_TRUE(again);
    EXPECT_NE(*again, expected);
    EXPECT_TRUE(again->endsWith(QStringLiteral("ploxen_history_%1 2.json").arg(stamp)));
    QFile first(expected);
    ASSERT_TRUE(first.open(QIODevice::ReadOnly));
    // The history is empty by now, so finding two entries shows that the first file was not
    // overwritten.
    EXPECT_EQ(QJsonDocument::fromJson(first.readAll()).array().size(), 2);
    QFile::remove(expected);
    QFile::remove(*again);
}

TEST(HistoryStore, AFailedExportIsLoggedAndClearsNothing)
{
    HistoryStoreSignedIn t;
    auto& s = t.make();
    add(s, QStringLiteral("kept"));
    // A file where the Documents folder should be: nothing can be written there.
    const QString documents = AppPaths::documents();
    // The real folder is moved aside and moved back afterwards, so its contents survive the test.
    const QString away = documents + QStringLiteral(".away");
    const bool existed = QDir(documents).exists();
    if (existed) {
        // Stops here if the folder cannot be moved, before anything is put in its place.
        ASSERT_TRUE(QDir().rename(documents, away));
    }
    {
        QFile blocker(documents);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    test::LogCapture log;
    const auto path = s.exportHistory(true);
    // The folder is restored before any result is checked, so it is back in place whatever the
    // outcome.
    QFile::remove(documents);
    if (existed)
        QDir().rename(away, documents);

    EXPECT_FALSE(path);
    EXPECT_EQ(log.count({QStringLiteral("❌ [SettingsStore] Failed to export history: ")}), 1);
    // Runs anything still queued: had the failed export requested a clear, the entry would be gone
    // after this.
    t.h.settle();
    EXPECT_EQ(texts(s.history()), QStringList{QStringLiteral("kept")});
}

TEST(HistoryStore, AnUnreadableEntryIsKeptAsideAndTheOthersLoadAndSave)
{
    // Two ways to be unreadable: a required field is missing, or a whole-number field holds 1.5.
    QJsonObject missingWordCount = entry(QStringLiteral("x")).toJson();
    missingWordCount.remove(QStringLiteral("wordCount"));
    QJsonObject fractionalLatency = entry(QStringLiteral("y")).toJson();
    fractionalLatency.insert(QStringLiteral("latencyMs"), 1.5);
    HistoryStoreSignedIn t;
    t.suite()->setData(QStringLiteral("history"),
                       test::json(QJsonArray{entry(QStringLiteral("good")).toJson(), missingWordCount, fractionalLatency}));
    auto& s = t.make();
    EXPECT_EQ(texts(s.history()), QStringList{QStringLiteral("good")});
    // The rejected elements are kept as their original JSON and in their original order, so
    // nothing is lost by loading.
    EXPECT_EQ(test::storedJson(*t.suite(), QStringLiteral("history.undecodableElements")),
              (QJsonArray{missingWordCount, fractionalLatency}));

    add(s, QStringLiteral("new words"));
    t.h.settle();
    EXPECT_EQ(texts(*storedHistory(*t.suite())), (QStringList{QStringLiteral("new words"), QStringLiteral("good")}));
    // Saving the list again must not touch the elements set aside, neither dropping nor repeating
    // them.
    EXPECT_EQ(test::storedJson(*t.suite(), QStringLiteral("history.undecodableElements")),
              (QJsonArray{missingWordCount, fractionalLatency}));
}

TEST(HistoryStore, MalformedStoredValuesReadAsDefaultsAndUnreadableHistoryIsKeptAside)
{
    // Two values of the wrong type, JSON that breaks off, and valid JSON that is an object and not
    // a list. None of them can be read even in part.
    const std::vector<QVariant> unreadableHistory = {
        QStringLiteral("not data"),
        qint64(3),
        QByteArray("[{\"id\":"),
        QByteArray("{\"text\": \"x\"}"),
    };
    for (const QVariant& stored : unreadableHistory) {
        SCOPED_TRACE(stored.toString().toStdString());
        HistoryStoreSignedIn t;
        ASSERT_TRUE(t.suite()->setValue(QStringLiteral("history"), stored));
        t.suite()->setInteger(QStringLiteral("totalWords"), 12);
        test::LogCapture log;
        auto& s = t.make();
        EXPECT_TRUE(s.history().isEmpty());
        // The total is read on its own and survives an unreadable list.
        EXPECT_EQ(s.totalWords(), 12);
        // The copy keeps the type as well as the content, so the integer 3 comes back as an
        // integer.
        EXPECT_EQ(t.suite()->value(QStringLiteral("history.undecodable")), stored);
        EXPECT_EQ(log.count({QStringLiteral("⚠️ [SettingsStore] Stored history cannot be read")}), 1);

        // The next add replaces the stored list; the copy stays.
        add(s, QStringLiteral("new words"));
        t.h.settle();
        EXPECT_EQ(texts(*storedHistory(*t.suite())), QStringList{QStringLiteral("new words")});
        EXPECT_EQ(t.suite()->value(QStringLiteral("history.undecodable")), stored);
    }

    struct Preference {
        const char* key;
        QVariant stored;
        qint64 limit;
        HistoryRetention retention;
    };
    // A limit must be a whole number that is not negative: 20.0 counts as 20, but 20.5 and the
    // text "50" give the default 100. A stored -5 also reads as 100, whereas assigning -5 gives 0.
    // Retention names must match exactly, so "1 week" in lower case is not accepted.
    const std::vector<Preference> preferences = {
        {"historyRetentionLimit", QStringLiteral("50"), 100, HistoryRetention::forever},
        {"historyRetentionLimit", qint64(-5), 100, HistoryRetention::forever},
        {"historyRetentionLimit", 20.0, 20, HistoryRetention::forever},
        {"historyRetentionLimit", 20.5, 100, HistoryRetention::forever},
        {"historyRetentionLimit", qint64(0), 0, HistoryRetention::forever},
        {"historyRetention", QStringLiteral("2 Weeks"), 100, HistoryRetention::forever},
        {"historyRetention", QStringLiteral("1 week"), 100, HistoryRetention::forever},
        {"historyRetention", qint64(7), 100, HistoryRetention::forever},
        {"historyRetention", QStringLiteral("3 Months"), 100, HistoryRetention::threeMonths},
    };
    for (const auto& p : preferences) {
        SCOPED_TRACE(std::string(p.key) + " = " + p.stored.toString().toStdString());
        test::SettingsStoreHarness h;
        ASSERT_TRUE(h.standard()->setValue(QString::fromLatin1(p.key), p.stored));
        auto& s = h.make();
        EXPECT_EQ(s.historyRetentionLimit(), p.limit);
        EXPECT_EQ(s.historyRetention(), p.retention);
        h.settle();
        EXPECT_EQ(h.standard()->value(QString::fromLatin1(p.key)), p.stored);  // loading writes nothing
    }

    // A total that is not an integer reads as 0 and is kept aside before the next save.
    HistoryStoreSignedIn t;
    // Text made of digits is not converted to a number.
    t.suite()->setString(QStringLiteral("totalWords"), QStringLiteral("1234"));
    auto& s = t.make();
    EXPECT_EQ(s.totalWords(), 0);
    EXPECT_EQ(t.suite()->value(QStringLiteral("totalWords.undecodable")), QVariant(QStringLiteral("1234")));
}

// JSON has no way to write NaN, so a single such value must not spoil the saving of the whole
// list.
TEST(HistoryStore, ANonFiniteNumberInOneEntryDoesNotStopLaterSaves)
{
    HistoryStoreSignedIn t;
    auto& s = t.make();
    test::LogCapture log;
    add(s, QStringLiteral("odd"), std::nullopt, QUuid::createUuid(), std::nullopt, std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(s.history().first().recordingDurationSeconds, 0);  // refused where it is added
    EXPECT_GE(log.count({QStringLiteral("Non-finite number not written"), QStringLiteral("recordingDurationSeconds")}), 1);
    // Even an entry that reaches the list some other way cannot make the list unsaveable.
    s.history.mutate([](QList<HistoryEntry>& entries) { entries.first().timestamp = Date(std::nan("")); });
    add(s, QStringLiteral("later"));
    t.h.settle();
    const auto stored = storedHistory(*t.suite());
    ASSERT_TRUE(stored);
    // The damaged entry is saved together with the newer one and can be read back.
    EXPECT_EQ(texts(*stored), (QStringList{QStringLiteral("later"), QStringLiteral("odd")}));
}

TEST(HistoryStore, AnAccountSwitchWritesNothingAndSavesBeforeItGoToTheOldAccount)
{
    HistoryStoreSignedIn t;
    t.suite()->setData(QStringLiteral("history"), historyStoreEncoded({entry(QStringLiteral("a1"))}));
    t.suite()->setInteger(QStringLiteral("totalWords"), 5);
    const QUuid other = QUuid::createUuid();
    t.suite(other)->setData(QStringLiteral("history"), historyStoreEncoded({entry(QStringLiteral("b1")), entry(QStringLiteral("b2"))}));
    t.suite(other)->setInteger(QStringLiteral("totalWords"), 70);
    // The exact bytes are kept for comparison, so even rewriting the same entries in another form
    // would be noticed.
    const QByteArray otherHistory = *t.suite(other)->dataValue(QStringLiteral("history"));
    auto& s = t.make();
    // These two values belong to the session and not to the history, but they too must not be
    // visible to the next account.
    s.lastTranscriptText = QStringLiteral("said");
    s.lastRecordingSilent = true;

    add(s, QStringLiteral("a2 words"));  // its save is still queued when the account changes
    t.h.scope.transition(other);
    // Read before settle: the switch itself loads the other account's list and total.
    EXPECT_EQ(texts(s.history()), (QStringList{QStringLiteral("b1"), QStringLiteral("b2")}));
    EXPECT_EQ(s.totalWords(), 70);
    EXPECT_EQ(s.lastTranscriptText(), std::nullopt);
    EXPECT_FALSE(s.lastRecordingSilent());
    t.h.settle();
    // A queued save stays bound to the account it was made for. The add had already run, so its
    // result belongs to the first account and is written there: 5 words plus 2 make 7.
    EXPECT_EQ(texts(*storedHistory(*t.suite())), (QStringList{QStringLiteral("a2 words"), QStringLiteral("a1")}));
    EXPECT_EQ(t.suite()->integerValue(QStringLiteral("totalWords")), 7);
    EXPECT_EQ(t.suite(other)->dataValue(QStringLiteral("history")), otherHistory);
    EXPECT_EQ(t.suite(other)->integerValue(QStringLiteral("totalWords")), 70);

    // Signing out empties everything and nothing more is saved anywhere.
    t.h.scope.transition(std::nullopt);
    EXPECT_TRUE(s.history().isEmpty());
    EXPECT_EQ(s.totalWords(), 0);
    add(s, QStringLiteral("offline"));
    // Even a forced save has no suite to write to once nobody is signed in, so both accounts keep
    // their data.
    s.forceSave();
    EXPECT_EQ(t.suite(other)->dataValue(QStringLiteral("history")), otherHistory);
    EXPECT_EQ(texts(*storedHistory(*t.suite())).size(), 2);

    // Back to the first account: its data again.
    t.h.scope.transition(t.account);
    // The entry added while signed out is not carried over into the account.
    EXPECT_EQ(texts(s.history()), (QStringList{QStringLiteral("a2 words"), QStringLiteral("a1")}));
    EXPECT_EQ(s.totalWords(), 7);
}

// The caller hands over the final text and a callback that lets the delivery go on. The callback
// must run exactly once in each case, or the text would never be delivered when there is no entry
// to update or no account to save to.
TEST(HistoryStore, AnEntryAboutToBeDeliveredIsWrittenWithTheDeliveredTextBeforeTheDeliveryGoesOn)
{
    struct Case {
        const char* name;
        bool signedIn;
        bool entryExists;
        // The stored list when the delivery may go on; none: nothing written for it.
        std::optional<QStringList> storedWhenSaved;
    };
    const Case cases[] = {
        {"the entry holds the transcript", true, true, QStringList{QStringLiteral("Cleaned words.")}},
        {"no such entry", true, false, std::nullopt},
        {"nobody signed in", false, true, std::nullopt},
    };
    for (const Case& c : cases) {
        HistoryStoreSignedIn t;
        // Signed out before the store is built, so the store starts without any account.
        if (!c.signedIn)
            t.h.scope.transition(std::nullopt);
        auto& s = t.make();
        const QUuid id = QUuid::createUuid();
        if (c.entryExists)
            add(s, QStringLiteral("cleaned words"), std::nullopt, id);
        int saves = 0;
        std::optional<QStringList> stored;
        // Storage is read inside the callback, because what matters is its state at the moment the
        // delivery may continue, not later. The captured locals stay valid, since the test waits
        // below for the callback to run.
        s.saveHistoryEntryBeforeDelivery(id, QStringLiteral("Cleaned words."), [&] {
            ++saves;
            if (const auto list = storedHistory(*t.suite()))
                stored = texts(*list);
        });
        EXPECT_EQ(saves, 0) << c.name;  // an entry added in this turn is found
        ASSERT_TRUE(test::waitUntil(
            [&] {
                // The harness clock moves only when told to, so each poll advances it by 10
                // milliseconds to let timed work come due; the five seconds are an upper limit on
                // the wait.
                t.h.time.advance(std::chrono::milliseconds(10));
                return saves > 0;
            },
            std::chrono::seconds(5)))
            << c.name;
        EXPECT_EQ(saves, 1) << c.name;
        // Where nothing is expected in storage the comparison is skipped, and only the single
        // callback is checked.
        if (c.storedWhenSaved)
            EXPECT_EQ(stored, c.storedWhenSaved) << c.name;
        if (c.entryExists && c.signedIn)
            EXPECT_EQ(texts(s.history()), QStringList{QStringLiteral("Cleaned words.")}) << c.name;
    }
}
