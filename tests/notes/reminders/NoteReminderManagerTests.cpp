// The in-application due alerts: which item is due, how it is shown, and what the user's answer
// does to the notes and reminders.

#include "notes/reminders/NoteReminderManager.h"
#include "notes/reminders/ReminderAlertSurfacesFake.h"

#include "platform/Regex.h"
#include "support/FakeSettingsServices.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace ploxen;
using test::ReminderAlertSurfacesFake;
using test::SignedIn;

namespace {

const Date kR(800000000);

NoteEntry noteWith(QList<NoteTaskItem> tasks, QUuid id = QUuid::createUuid())
{
    return NoteEntry{.id = id, .text = QStringLiteral("note"), .tasks = std::move(tasks)};
}

NoteTaskItem task(const QString& text, std::optional<Date> due, bool done = false)
{
    return NoteTaskItem{.text = text, .isDone = done, .dueAt = due};
}

struct ManagerFixture {
    SignedIn t;
    SettingsStore& store = t.make();
    ReminderAlertSurfacesFake surfaces;
    NoteReminderManager manager{{&t.h.scope, &t.h.time.scheduler(), &surfaces, &surfaces, &surfaces}};

    Date now() { return Date::fromDateTime(t.h.time.clock().wallNow()); }
    void advance(double seconds) { t.h.time.advance(secondsToDuration(seconds)); }
    QString active() { return manager.activeReminder() ? manager.activeReminder()->taskText : QString(); }
    const NoteTaskItem& storedTask(int note, int index) { return store.notes()[note].tasks[index]; }
};

}  // namespace

TEST(DueReminderChoice, PicksTheEarliestDueNoteTaskBeforeAnyReminderAndKeepsTheStoreOrderOnTies)
{
    const NoteEntry first = noteWith({task(QStringLiteral("a1"), kR), task(QStringLiteral("a2"), kR.addingSeconds(-5))});
    const NoteEntry second = noteWith({task(QStringLiteral("b1"), kR.addingSeconds(-5))});
    const ReminderEntry older{.text = QStringLiteral("reminder"), .dueAt = kR.addingSeconds(-3600)};
    struct Case {
        const char* name;
        QList<NoteEntry> notes;
        QList<ReminderEntry> reminders;
        QString expected;
    };
    const Case cases[] = {
        {"a tie goes to the earlier note, then the earlier task", {first, second}, {older}, QStringLiteral("a2")},
        {"due exactly now is due", {noteWith({task(QStringLiteral("now"), kR)})}, {}, QStringLiteral("now")},
        {"a second later is not", {noteWith({task(QStringLiteral("later"), kR.addingSeconds(1))})}, {}, QString()},
        {"done and undated tasks never", {noteWith({task(QStringLiteral("done"), kR, true), task(QStringLiteral("undated"), {})})}, {}, QString()},
        {"no task: the earliest reminder",
         {},
         {ReminderEntry{.text = QStringLiteral("late"), .dueAt = kR}, older, ReminderEntry{.text = QStringLiteral("tie"), .dueAt = kR.addingSeconds(-3600)}},
         QStringLiteral("reminder")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto chosen = DueReminderChoice::choose(c.notes, c.reminders, kR, {});
        EXPECT_EQ(chosen ? chosen->taskText : QString(), c.expected);
    }
}

TEST(DueReminderChoice, ATaskCarriesItsMatchingReminderAndARepeatingOneStandsForIt)
{
    const NoteEntry note = noteWith({task(QStringLiteral("Call Ana"), kR)});
    const auto reminderFor = [&](double offset, std::optional<ReminderRecurrence> recurrence = std::nullopt) {
        return ReminderEntry{.text = QStringLiteral("call ana"), .dueAt = kR.addingSeconds(offset), .noteId = note.id,
                             .recurrence = recurrence};
    };
    const ReminderEntry close = reminderFor(-59);
    auto chosen = DueReminderChoice::choose({note}, {close}, kR, {});
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->taskId, note.tasks[0].id);
    EXPECT_EQ(chosen->reminderId, close.id);

    chosen = DueReminderChoice::choose({note}, {reminderFor(-60)}, kR, {});
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->reminderId, std::nullopt);

    const ReminderEntry repeating = reminderFor(30, ReminderRecurrence::make(1440));
    EXPECT_FALSE(DueReminderChoice::choose({note}, {repeating}, kR, {}));
}

TEST(NoteReminderManager, RaisesNothingWhileNobodyIsSignedIn)
{
    ManagerFixture f;
    f.t.h.scope.transition(std::nullopt);
    f.manager.start(f.store);
    f.manager.evaluateNow(f.now());
    EXPECT_FALSE(f.manager.activeReminder());
    EXPECT_TRUE(f.surfaces.calls.isEmpty());
}

TEST(NoteReminderManager, AnItemDueBeforeStartAlertsSilentlyAndOneFallingDueLaterWithTheAlarm)
{
    ManagerFixture f;
    f.store.notes = QList<NoteEntry>{noteWith({task(QStringLiteral("Overdue"), f.now().addingSeconds(-3600)),
                                               task(QStringLiteral("Soon"), f.now().addingSeconds(45))})};
    f.manager.start(f.store);
    EXPECT_EQ(f.active(), QStringLiteral("Overdue"));
    EXPECT_EQ(f.surfaces.calls, (QStringList{QStringLiteral("notch.show Overdue"), QStringLiteral("panel.show Overdue")}));
    EXPECT_EQ(f.surfaces.lastRemaining, 0);

    // The next item waits while one shows, and comes at the first evaluation after the answer.
    f.advance(60);
    EXPECT_EQ(f.active(), QStringLiteral("Overdue"));
    f.surfaces.panelDone();
    EXPECT_TRUE(f.storedTask(0, 0).isDone);
    f.t.h.settle();
    EXPECT_EQ(f.active(), QStringLiteral("Soon"));
    EXPECT_TRUE(f.surfaces.lastPlaySound);
    EXPECT_TRUE(f.surfaces.calls.contains(QStringLiteral("loop.stop reminder")));
}

TEST(NoteReminderManager, DoneCompletesTheTaskAndItsReminderOrAdvancesARepeatingReminderOnly)
{
    ManagerFixture f;
    const NoteEntry note = noteWith({task(QStringLiteral("Water plants"), f.now())});
    f.store.notes = QList<NoteEntry>{note};
    const auto once = f.store.addReminder(QStringLiteral("water plants"), f.now().addingSeconds(-59), note.id);
    f.manager.start(f.store);
    ASSERT_TRUE(f.manager.activeReminder());
    EXPECT_EQ(f.manager.activeReminder()->reminderId, once);
    f.manager.markDone(f.now());
    f.t.h.settle();
    EXPECT_TRUE(f.storedTask(0, 0).isDone);
    EXPECT_TRUE(f.store.reminders()[0].isDone);
    EXPECT_FALSE(f.manager.activeReminder());

    // A repeating reminder stands for its task: it alerts alone, and done only moves it on.
    ManagerFixture g;
    const NoteEntry daily = noteWith({task(QStringLiteral("Stretch"), g.now())});
    g.store.notes = QList<NoteEntry>{daily};
    const Date due = g.now();
    const auto repeating = g.store.addReminder(QStringLiteral("Stretch"), due, daily.id, ReminderRecurrence::make(1440));
    g.manager.start(g.store);
    ASSERT_TRUE(g.manager.activeReminder());
    EXPECT_EQ(g.manager.activeReminder()->taskId, *repeating);
    g.surfaces.notchDone();
    g.t.h.settle();
    EXPECT_FALSE(g.storedTask(0, 0).isDone);
    EXPECT_EQ(g.store.reminders()[0].dueAt, due.addingSeconds(86400));
    EXPECT_FALSE(g.store.reminders()[0].isDone);
    // Moved on, it no longer matches the task, which now alerts on its own.
    EXPECT_EQ(g.manager.activeReminder() ? g.manager.activeReminder()->taskId : QUuid(), daily.tasks[0].id);
}

// The alert shows at the due moment, not at the next 30 s evaluation: also for a reminder set just
// before the application went to rest (its compiled patterns and hidden cards let go).
TEST(NoteReminderManager, AnAlertShowsAtItsDueMomentAlsoAfterTheRestStep)
{
    ManagerFixture f;
    f.manager.start(f.store);
    f.advance(7);
    const Date due = f.now().addingSeconds(48);
    f.store.addReminder(QStringLiteral("Stretch"), due);
    f.t.h.settle();
    Regex::releaseCompiledPatterns();
    f.advance(due.secondsSince(f.now()) - 0.1);
    EXPECT_FALSE(f.manager.activeReminder());
    f.advance(0.2);
    EXPECT_EQ(f.active(), QStringLiteral("Stretch"));
    EXPECT_TRUE(f.surfaces.lastPlaySound);

    // Snoozed: it comes back when the snooze ends.
    const Date snoozedAt = f.now();
    f.surfaces.panelSnooze();
    f.t.h.settle();
    f.advance(snoozedAt.addingSeconds(NoteReminderManager::kBannerSnoozeMinutes * 60).secondsSince(f.now()) - 0.5);
    EXPECT_FALSE(f.manager.activeReminder());
    f.advance(1);
    EXPECT_EQ(f.active(), QStringLiteral("Stretch"));
}

TEST(NoteReminderManager, SnoozeKeepsTheTaskQuietByIdAndByContentAndDismissForTwoMinutes)
{
    ManagerFixture f;
    const NoteEntry note = noteWith({task(QStringLiteral("Buy milk"), f.now())});
    f.store.notes = QList<NoteEntry>{note};
    f.manager.start(f.store);
    ASSERT_EQ(f.active(), QStringLiteral("Buy milk"));
    f.surfaces.panelSnooze();
    EXPECT_FALSE(f.manager.activeReminder());

    // Recreated with the same text under another task id: still snoozed by its content.
    f.store.notes = QList<NoteEntry>{noteWith({task(QStringLiteral("  BUY MILK "), f.now().addingSeconds(-10))}, note.id)};
    f.advance(9 * 60 + 59);
    EXPECT_FALSE(f.manager.activeReminder());
    f.advance(31);
    EXPECT_EQ(f.active(), QStringLiteral("  BUY MILK "));

    f.surfaces.panelDismiss();
    EXPECT_FALSE(f.manager.activeReminder());
    EXPECT_EQ(f.surfaces.calls.mid(f.surfaces.calls.size() - 3),
              (QStringList{QStringLiteral("loop.stop reminder"), QStringLiteral("panel.hide"), QStringLiteral("notch.hide animated")}));
    f.advance(119);
    EXPECT_FALSE(f.manager.activeReminder());
    f.advance(30);
    EXPECT_TRUE(f.manager.activeReminder());
}

TEST(NoteReminderManager, SnoozingAReminderMovesItsDueTime)
{
    ManagerFixture f;
    const auto id = f.store.addReminder(QStringLiteral("Call back"), f.now());
    f.manager.start(f.store);
    ASSERT_TRUE(f.manager.activeReminder());
    const Date snoozedAt = f.now();
    f.manager.snooze(10);
    f.t.h.settle();
    EXPECT_EQ(f.store.reminders()[0].id, *id);
    EXPECT_NEAR(f.store.reminders()[0].dueAt.secondsSince(snoozedAt), 600, 0.01);
    EXPECT_FALSE(f.manager.activeReminder());
}

TEST(NoteReminderManager, AnAccountChangeClosesTheAlertAndForgetsSnoozesAndOldButtonsDoNothing)
{
    ManagerFixture f;
    f.store.addReminder(QStringLiteral("First"), f.now().addingSeconds(-5));
    f.manager.start(f.store);
    ASSERT_EQ(f.active(), QStringLiteral("First"));
    const auto staleDone = f.surfaces.panelDone;

    f.t.h.scope.transition(QUuid::createUuid());
    EXPECT_FALSE(f.manager.activeReminder());
    EXPECT_EQ(f.surfaces.calls.mid(f.surfaces.calls.size() - 3),
              (QStringList{QStringLiteral("loop.stop reminder"), QStringLiteral("panel.hide"), QStringLiteral("notch.hide")}));

    // The new account's overdue reminder alerts silently; the old alert's button does nothing.
    f.store.addReminder(QStringLiteral("Second"), f.now().addingSeconds(-5));
    f.t.h.settle();
    ASSERT_EQ(f.active(), QStringLiteral("Second"));
    EXPECT_FALSE(f.surfaces.lastPlaySound);
    staleDone();
    EXPECT_EQ(f.active(), QStringLiteral("Second"));
    EXPECT_FALSE(f.store.reminders()[0].isDone);
}
