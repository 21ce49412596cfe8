// The settings store's timer operations: the countdown and work-timer snapshots and the list of
// finished work sessions of the signed-in account.

#include "support/FakeSettingsServices.h"
#include "support/QtPrinters.h"

#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace ploxen;
using test::SignedIn;
using test::storedJson;

namespace {

// The tests plant raw bytes under these keys and read raw bytes back, so the strings must equal
// the keys the store itself uses. With a mismatch, a planted record would go unseen by the store.
const QString kCountdownKey = QStringLiteral("activeCountdownSnapshot");
const QString kWorkSnapshotKey = QStringLiteral("activeWorkTimerSnapshot");
const QString kTimerSnapshotStoreSessionsKey = QStringLiteral("workTimerSessions");

// Each call makes a new id, so a test that compares results has to keep the returned object and
// not build a second one. An empty endAt stands for a paused countdown. The quarter second in
// startedAt is exact in a double, which lets the tests compare it with plain equality after a trip
// through JSON.
CountdownTimerSnapshot countdown(std::optional<QString> label, std::optional<Date> endAt)
{
    return CountdownTimerSnapshot{.id = QUuid::createUuid(),
                                  .label = std::move(label),
                                  .totalSeconds = 300,
                                  .remainingSeconds = 200,
                                  .endAt = endAt,
                                  .startedAt = Date(790000000.25)};
}

// The end is the start plus the working time plus 120 s, which matches the one pause from
// 790000100 to 790000220. With the default 600 s the session ends at 790000720. The id argument is
// there for tests that need two sessions under the same id; otherwise every call makes its own.
WorkTimerSession session(const QString& task, double elapsedSeconds = 600, QUuid id = QUuid::createUuid())
{
    return WorkTimerSession{.id = id,
                            .taskName = task,
                            .projectName = QStringLiteral("Client work"),
                            .categoryName = QStringLiteral("Work"),
                            .startedAt = Date(790000000),
                            .endedAt = Date(790000000 + elapsedSeconds + 120),
                            .elapsedSeconds = elapsedSeconds,
                            .pauses = {WorkTimerPause{Date(790000100), Date(790000220)}}};
}

// Reads the suite and not the store's memory, so queued writes must have run before the call. A
// missing key gives an empty list, and an entry without a task name gives an empty string instead
// of being skipped.
QStringList storedTaskNames(UserDefaults& suite)
{
    QStringList names;
    for (const QJsonValue& value : storedJson(suite, kTimerSnapshotStoreSessionsKey).toArray())
        names << value[QStringLiteral("taskName")].toString();
    return names;
}

}  // namespace

TEST(TimerSnapshotStore, CountdownSnapshotsAreWrittenWithOnlyTheirPresentOptionalKeys)
{
    struct Case {
        const char* name;
        std::optional<QString> label;
        std::optional<Date> endAt;
    };
    const Case cases[] = {
        {"running with label", QStringLiteral("Tea"), Date(790000300.5)},
        {"paused with label", QStringLiteral("Tea"), std::nullopt},
        {"running without label", std::nullopt, Date(790000300.5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh account for each case keeps a key written by an earlier case from disturbing the
        // checks for absent keys.
        SignedIn t;
        auto& s = t.make();
        const CountdownTimerSnapshot snapshot = countdown(c.label, c.endAt);
        s.setActiveCountdownSnapshot(snapshot);
        // The queue has not run yet, so this answer comes from memory: a setter takes effect at
        // once and the write follows later.
        EXPECT_EQ(s.activeCountdownSnapshot(), snapshot);
        t.h.settle();

        const QJsonObject stored = storedJson(*t.suite(), kCountdownKey).toObject();
        // An absent value has to be a missing key. A key holding null would also make contains()
        // true and fail here.
        EXPECT_EQ(stored.contains(QStringLiteral("label")), c.label.has_value());
        EXPECT_EQ(stored.contains(QStringLiteral("endAt")), c.endAt.has_value());
        // Ids are stored in upper case without braces. QUuid prints lower case, hence the
        // conversion before comparing.
        EXPECT_EQ(stored[QStringLiteral("id")].toString(), snapshot.id.toString(QUuid::WithoutBraces).toUpper());
        EXPECT_EQ(stored[QStringLiteral("startedAt")].toDouble(), 790000000.25);

        // The next start of the application reads the same countdown back.
        t.h.store.reset();
        // The old store is gone by now, so its memory cannot supply the answer and the snapshot
        // has to come from the suite, fractions included.
        EXPECT_EQ(t.make().activeCountdownSnapshot(), snapshot);
    }
}

TEST(TimerSnapshotStore, AStoredCountdownWithoutOptionalKeysAndALowerCaseIdReads)
{
    SignedIn t;
    const QUuid id = QUuid::createUuid();
    // One record covers several tolerances: a lower-case id, whole numbers where fractions are
    // allowed, a label that is null, an endAt that is missing and a key the store does not know.
    const QJsonObject stored{{QStringLiteral("id"), id.toString(QUuid::WithoutBraces).toLower()},
                             {QStringLiteral("totalSeconds"), 90},
                             {QStringLiteral("remainingSeconds"), 45.5},
                             {QStringLiteral("startedAt"), 790000000},
                             {QStringLiteral("label"), QJsonValue::Null},
                             {QStringLiteral("unknown"), true}};
    // The record goes into the suite before make(), so that the store finds it when it loads.
    t.suite()->setData(kCountdownKey, test::json(stored));
    const auto loaded = t.make().activeCountdownSnapshot();
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(loaded->id, id);
    // A null label and a missing endAt end up the same way, as no value.
    EXPECT_EQ(loaded->label, std::nullopt);
    EXPECT_EQ(loaded->endAt, std::nullopt);
    EXPECT_EQ(loaded->remainingSeconds, 45.5);
}

// Records written before a timer had a project or a category read with the defaults, and the
// next write of the list stores them.
TEST(TimerSnapshotStore, AStoredTimerOrSessionWithoutProjectOrCategoryReadsAsTheDefaultsAndIsWrittenWithThem)
{
    SignedIn t;
    // The two fields are left out in different ways, projectName by having no key and categoryName
    // by being null, so both ways are tested against the defaults.
    const QJsonObject older{{QStringLiteral("id"), QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()},
                            {QStringLiteral("taskName"), QStringLiteral("Draft")},
                            {QStringLiteral("categoryName"), QJsonValue::Null},
                            {QStringLiteral("startedAt"), 790000000},
                            {QStringLiteral("endedAt"), 790000600},
                            {QStringLiteral("elapsedSeconds"), 600},
                            {QStringLiteral("pauses"), QJsonArray{}}};
    // The active timer is built from the finished session by taking away the two fields that exist
    // only after a stop. Both records therefore lack project and category in the same way.
    QJsonObject running = older;
    running.remove(QStringLiteral("endedAt"));
    running.remove(QStringLiteral("elapsedSeconds"));
    running.insert(QStringLiteral("accumulatedPausedSeconds"), 0);
    t.suite()->setData(kTimerSnapshotStoreSessionsKey, test::json(QJsonArray{older}));
    t.suite()->setData(kWorkSnapshotKey, test::json(running));

    auto& s = t.make();
    ASSERT_EQ(s.workTimerSessions().size(), 1);
    EXPECT_EQ(s.workTimerSessions().first().projectName, QStringLiteral("Uncategorized"));
    EXPECT_EQ(s.workTimerSessions().first().categoryName, QStringLiteral("General"));
    ASSERT_TRUE(s.activeWorkTimerSnapshot().has_value());
    EXPECT_EQ(s.activeWorkTimerSnapshot()->projectName, QStringLiteral("Uncategorized"));
    EXPECT_EQ(s.activeWorkTimerSnapshot()->categoryName, QStringLiteral("General"));

    // The old session is not touched directly. Saving another one rewrites the whole list, and
    // that is what puts the defaults into the old record.
    s.saveWorkTimerSession(session(QStringLiteral("Newer")));
    // This snapshot names no project or category either, so the defaults checked at the end belong
    // to the new snapshot and not to the planted one it replaces.
    s.setActiveWorkTimerSnapshot(WorkTimerSnapshot{.taskName = QStringLiteral("Report"), .startedAt = Date(790000000)});
    t.h.settle();
    // New sessions go to the front, so the old record has moved from index 0 to index 1.
    const QJsonObject written = storedJson(*t.suite(), kTimerSnapshotStoreSessionsKey).toArray().at(1).toObject();
    EXPECT_EQ(written[QStringLiteral("projectName")].toString(), QStringLiteral("Uncategorized"));
    EXPECT_EQ(written[QStringLiteral("categoryName")].toString(), QStringLiteral("General"));
    const QJsonObject snapshot = storedJson(*t.suite(), kWorkSnapshotKey).toObject();
    EXPECT_EQ(snapshot[QStringLiteral("projectName")].toString(), QStringLiteral("Uncategorized"));
    EXPECT_EQ(snapshot[QStringLiteral("categoryName")].toString(), QStringLiteral("General"));
}

TEST(TimerSnapshotStore, SettingAndClearingAtOnceQueueTwoWritesAndTheKeyEndsRemoved)
{
    SignedIn t;
    auto& s = t.make();
    s.setActiveCountdownSnapshot(countdown(QStringLiteral("Tea"), Date(790000300)));
    s.setActiveWorkTimerSnapshot(WorkTimerSnapshot{.taskName = QStringLiteral("Report"), .startedAt = Date(790000000)});
    s.clearActiveCountdownSnapshot();
    s.clearActiveWorkTimerSnapshot();
    // Two sets and two clears make four queued writes: a clear does not cancel or merge with the
    // set before it. They must run in the order they were queued, because a set running after its
    // clear would bring the key back.
    EXPECT_EQ(t.h.saveQueue.pendingCount(), 4);
    EXPECT_EQ(s.activeCountdownSnapshot(), std::nullopt);
    EXPECT_EQ(s.activeWorkTimerSnapshot(), std::nullopt);
    t.h.saveQueue.runUntilIdle();
    EXPECT_FALSE(t.suite()->contains(kCountdownKey));
    EXPECT_FALSE(t.suite()->contains(kWorkSnapshotKey));
}

TEST(TimerSnapshotStore, WithNobodySignedInTheChangesStandInMemoryAndNothingIsWritten)
{
    test::SettingsStoreHarness h;
    auto& s = h.make();
    // Settling first means that whatever is pending at the end could only come from the changes
    // made below.
    h.settle();
    s.setActiveCountdownSnapshot(countdown(QStringLiteral("Tea"), Date(790000300)));
    s.saveWorkTimerSession(session(QStringLiteral("Offline")));
    EXPECT_TRUE(s.activeCountdownSnapshot().has_value());
    EXPECT_EQ(s.workTimerSessions().size(), 1);
    s.clearActiveCountdownSnapshot();
    EXPECT_EQ(s.activeCountdownSnapshot(), std::nullopt);
    // The queue has not been run since the changes, so a write queued by one of them would still
    // be counted here.
    EXPECT_EQ(h.saveQueue.pendingCount(), 0);
}

TEST(TimerSnapshotStore, SavedSessionsGoFirstAndAreRecordedInTheAssistantsMemory)
{
    SignedIn t;
    auto& s = t.make();
    s.saveWorkTimerSession(session(QStringLiteral("A"), 60));
    s.saveWorkTimerSession(session(QStringLiteral("B"), 120));
    // 35 * 60 + 50 is 2150 s, or 35.8 minutes, which the event text below must cut to 35m and not
    // round to 36m.
    s.saveWorkTimerSession(session(QStringLiteral("C"), 35 * 60 + 50));
    EXPECT_EQ(t.h.saveQueue.pendingCount(), 3);
    EXPECT_TRUE(t.h.assistantMemory.events.empty());  // recorded later, not inside the call
    t.h.settle();

    // The list is newest first, while the events are in the order of saving, so C is first here
    // and last among the events.
    EXPECT_EQ(storedTaskNames(*t.suite()), (QStringList{QStringLiteral("C"), QStringLiteral("B"), QStringLiteral("A")}));
    ASSERT_EQ(t.h.assistantMemory.events.size(), 3u);
    const auto& last = t.h.assistantMemory.events.back();
    EXPECT_EQ(last.source, QStringLiteral("work_timer"));
    EXPECT_EQ(last.title, QStringLiteral("C"));
    EXPECT_EQ(last.body, QStringLiteral("Client work • 35m"));
    EXPECT_EQ(last.metadata, (QMap<QString, QString>{{QStringLiteral("project"), QStringLiteral("Client work")},
                                                     {QStringLiteral("category"), QStringLiteral("Work")}}));
}

TEST(TimerSnapshotStore, TheAssistantEventIsDroppedAfterAnAccountSwitchOrWithoutManagerSync)
{
    {
        SignedIn t;
        auto& s = t.make();
        s.saveWorkTimerSession(session(QStringLiteral("Switched away")));
        // The switch comes after the save but before settle(), while the event is still waiting to
        // be recorded. Settling first would record it under the old account and the case would
        // test nothing.
        t.h.scope.transition(QUuid::createUuid());
        t.h.settle();
        EXPECT_TRUE(t.h.assistantMemory.events.empty());
        // The session itself still lands in the account it was saved for.
        EXPECT_EQ(storedTaskNames(*t.suite()), QStringList{QStringLiteral("Switched away")});
    }
    {
        SignedIn t;
        // The harness is called directly because this case has to pass false for the manager
        // synchronization.
        auto& s = t.h.make(/*synchronizeManagers*/ false);
        t.h.settle();
        s.saveWorkTimerSession(session(QStringLiteral("Unsynced")));
        t.h.settle();
        EXPECT_TRUE(t.h.assistantMemory.events.empty());
    }
}

TEST(TimerSnapshotStore, AssistantEventMinutesAreWholeAndNeverFromANonsenseDuration)
{
    struct Case {
        double elapsed;
        const char* body;
    };
    // Minutes are cut down, so 59.9 s gives 0m, and they are not turned into hours, so 3600 s
    // gives 60m. Negative, infinite and NaN durations must be caught before the conversion, since
    // converting a non-finite double to an integer is undefined in C++.
    const Case cases[] = {{59.9, "Client work • 0m"},
                          {3600, "Client work • 60m"},
                          {-30, "Client work • 0m"},
                          {std::numeric_limits<double>::infinity(), "Client work • 0m"},
                          {std::nan(""), "Client work • 0m"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.elapsed);
        SignedIn t;
        t.make().saveWorkTimerSession(session(QStringLiteral("Task"), c.elapsed));
        t.h.settle();
        // Even a nonsense duration records its event; only the minutes in the text fall back to
        // zero.
        ASSERT_EQ(t.h.assistantMemory.events.size(), 1u);
        EXPECT_EQ(t.h.assistantMemory.events.front().body, QString::fromUtf8(c.body));
    }
}

TEST(TimerSnapshotStore, DeletingRemovesEveryMatchAndWritesEvenWithoutOne)
{
    SignedIn t;
    auto& s = t.make();
    const QUuid twice = QUuid::createUuid();
    s.saveWorkTimerSession(session(QStringLiteral("first"), 60, twice));
    s.saveWorkTimerSession(session(QStringLiteral("kept")));
    // Saving under an id that is already in the list adds a second entry and does not replace the
    // first, which is how one delete comes to have two matches.
    s.saveWorkTimerSession(session(QStringLiteral("second"), 60, twice));
    t.h.settle();

    s.deleteWorkTimerSession(twice);
    EXPECT_EQ(s.workTimerSessions().size(), 1);
    t.h.settle();
    EXPECT_EQ(storedTaskNames(*t.suite()), QStringList{QStringLiteral("kept")});

    // The queue is empty after the last settle, so the single pending write belongs to this
    // delete, although no session has that id. Renaming an unknown session behaves differently and
    // queues nothing.
    s.deleteWorkTimerSession(QUuid::createUuid());
    EXPECT_EQ(t.h.saveQueue.pendingCount(), 1);
}

TEST(TimerSnapshotStore, RenamingCleansTheNamesAndKeepsEverythingElse)
{
    struct Case {
        const char* name;
        QString task, project, category;
        QString expectedTask, expectedProject, expectedCategory;
    };
    // Whitespace is trimmed from both ends, line breaks and tabs included. Where nothing is left,
    // or the string was null from the start, each field falls back to its own default.
    const Case cases[] = {
        {"trimmed", QStringLiteral("  Draft \n"), QStringLiteral("\tAcme "), QStringLiteral(" Ideas"), QStringLiteral("Draft"),
         QStringLiteral("Acme"), QStringLiteral("Ideas")},
        {"blank", QStringLiteral(" \n "), QString(), QStringLiteral("  "), QStringLiteral("Untitled Task"),
         QStringLiteral("Uncategorized"), QStringLiteral("General")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SignedIn t;
        auto& s = t.make();
        const WorkTimerSession original = session(QStringLiteral("Report"), 2150);
        // Saved first, so it ends up behind the session being renamed. It shows that the rename
        // finds its target by id and leaves the neighbour alone.
        s.saveWorkTimerSession(session(QStringLiteral("Other")));
        s.saveWorkTimerSession(original);
        t.h.settle();

        s.updateWorkTimerSessionMetadata(original.id, c.task, c.project, c.category);
        // Starting from a copy of the original means that a change to the id, the times or the
        // pauses would fail the comparison, not only a wrong name.
        WorkTimerSession expected = original;
        expected.taskName = c.expectedTask;
        expected.projectName = c.expectedProject;
        expected.categoryName = c.expectedCategory;
        ASSERT_EQ(s.workTimerSessions().size(), 2);
        EXPECT_EQ(s.workTimerSessions().first(), expected);  // same place, times and pauses
        EXPECT_EQ(s.workTimerSessions().last().taskName, QStringLiteral("Other"));

        // The name-only update gets the same raw text and must clean it the same way. Project and
        // category have to stay as the call before left them, so the expected session does not
        // change.
        s.updateWorkTimerSessionName(original.id, c.task);
        EXPECT_EQ(s.workTimerSessions().first(), expected);
        t.h.settle();
        t.h.store.reset();
        EXPECT_EQ(t.make().workTimerSessions().first(), expected);
    }
}

TEST(TimerSnapshotStore, RenamingAnUnknownSessionChangesAndWritesNothing)
{
    SignedIn t;
    auto& s = t.make();
    s.saveWorkTimerSession(session(QStringLiteral("Report")));
    t.h.settle();
    // The list is copied before the calls, so the comparison covers its order and every field.
    const auto before = s.workTimerSessions();
    s.updateWorkTimerSessionName(QUuid::createUuid(), QStringLiteral("New"));
    s.updateWorkTimerSessionMetadata(QUuid::createUuid(), QStringLiteral("New"), QStringLiteral("P"), QStringLiteral("C"));
    EXPECT_EQ(s.workTimerSessions(), before);
    EXPECT_EQ(t.h.saveQueue.pendingCount(), 0);
}

TEST(TimerSnapshotStore, ADamagedCountdownSnapshotLosesNothingElseAndSurvivesTheNextWrite)
{
    SignedIn t;
    // This is well-formed JSON that still cannot become a countdown, because the id does not parse
    // and other fields are missing. The failure lies in decoding the record and not in reading the
    // JSON.
    const QByteArray damaged("{\"id\":\"not a uuid\",\"totalSeconds\":300}");
    t.suite()->setData(kCountdownKey, damaged);
    t.suite()->setData(kTimerSnapshotStoreSessionsKey, test::json(QJsonArray{session(QStringLiteral("Kept")).toJson()}));

    auto& s = t.make();
    // The damage stays within its own key: the countdown reads as absent, while the session list
    // next to it loads as usual.
    EXPECT_EQ(s.activeCountdownSnapshot(), std::nullopt);
    EXPECT_EQ(s.workTimerSessions().size(), 1);

    // A new countdown replaces the damaged one, whose bytes are still there to be looked at.
    const CountdownTimerSnapshot fresh = countdown(QStringLiteral("Tea"), Date(790000300));
    s.setActiveCountdownSnapshot(fresh);
    t.h.settle();
    // The old bytes are kept under the same key with a suffix and compared byte for byte, so that
    // replacing the countdown does not destroy them.
    EXPECT_EQ(t.suite()->dataValue(kCountdownKey + QStringLiteral(".undecodable")), damaged);
    EXPECT_EQ(storedJson(*t.suite(), kCountdownKey).toObject()[QStringLiteral("label")].toString(), QStringLiteral("Tea"));
    EXPECT_EQ(storedTaskNames(*t.suite()), QStringList{QStringLiteral("Kept")});
}

TEST(TimerSnapshotStore, ADamagedWorkTimerSnapshotIsKeptAsideAndTheNextWriteReplacesIt)
{
    SignedIn t;
    // A number where the task name should be text makes the whole snapshot unreadable; it does not
    // come back as a timer with a default name.
    const QByteArray damaged("{\"taskName\":42}");
    t.suite()->setData(kWorkSnapshotKey, damaged);

    auto& s = t.make();
    EXPECT_EQ(s.activeWorkTimerSnapshot(), std::nullopt);

    s.setActiveWorkTimerSnapshot(WorkTimerSnapshot{.taskName = QStringLiteral("Report"), .startedAt = Date(790000000)});
    t.h.settle();
    EXPECT_EQ(t.suite()->dataValue(kWorkSnapshotKey + QStringLiteral(".undecodable")), damaged);
    EXPECT_EQ(storedJson(*t.suite(), kWorkSnapshotKey).toObject()[QStringLiteral("taskName")].toString(), QStringLiteral("Report"));
}
