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

// Tests first the choice of the item that is due, then the manager that turns it into an alert.
// The choice is a static call on given lists, with this fixed moment as its now. The manager runs
// on a signed-in store, virtual time and one fake for its surfaces, which logs the calls and keeps
// the buttons' callbacks. A test fills the store, starts the manager, moves time, presses a button
// and compares the active alert with what the store holds. Changes made to the store are given a
// settle before the manager is expected to have followed.
const Date kR(800000000);

// The id can be given so that a test can put the same note back with other tasks.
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
    // One fake stands behind the three surfaces, so its single list shows the order of calls
    // across notch, panel and alarm loop. The manager holds pointers to the members above and is
    // declared last, so it goes first.
    NoteReminderManager manager{{&t.h.scope, &t.h.time.scheduler(), &surfaces, &surfaces, &surfaces}};

    Date now() { return Date::fromDateTime(t.h.time.clock().wallNow()); }
    void advance(double seconds) { t.h.time.advance(secondsToDuration(seconds)); }
    // An empty text stands for no alert, so one comparison covers both the presence and the item.
    QString active() { return manager.activeReminder() ? manager.activeReminder()->taskText : QString(); }
    const NoteTaskItem& storedTask(int note, int index) { return store.notes()[note].tasks[index]; }
};

}  // namespace

TEST(DueReminderChoice, PicksTheEarliestDueNoteTaskBeforeAnyReminderAndKeepsTheStoreOrderOnTies)
{
    // "a2" and "b1" are both five seconds overdue and "a1" is due just now. The tie goes to "a2"
    // because its note comes first, and the reminder loses to it although it is an hour overdue.
    const NoteEntry first = noteWith({task(QStringLiteral("a1"), kR), task(QStringLiteral("a2"), kR.addingSeconds(-5))});
    const NoteEntry second = noteWith({task(QStringLiteral("b1"), kR.addingSeconds(-5))});
    const ReminderEntry older{.text = QStringLiteral("reminder"), .dueAt = kR.addingSeconds(-3600)};
    struct Case {
        const char* name;
        QList<NoteEntry> notes;
        QList<ReminderEntry> reminders;
        QString expected;
    };
    // In the last case "reminder" and "tie" are due at the same moment and the earlier in the list
    // wins, while "late" loses in spite of standing first.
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
    // The text differs from the task's in its capital letters, so the match has to ignore case;
    // the note's id ties the two together.
    const auto reminderFor = [&](double offset, std::optional<ReminderRecurrence> recurrence = std::nullopt) {
        return ReminderEntry{.text = QStringLiteral("call ana"), .dueAt = kR.addingSeconds(offset), .noteId = note.id,
                             .recurrence = recurrence};
    };
    // 59 seconds apart is still a pair, and the alert carries both ids. At 60, in the next step,
    // the task is raised without the reminder.
    const ReminderEntry close = reminderFor(-59);
    auto chosen = DueReminderChoice::choose({note}, {close}, kR, {});
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->taskId, note.tasks[0].id);
    EXPECT_EQ(chosen->reminderId, close.id);

    chosen = DueReminderChoice::choose({note}, {reminderFor(-60)}, kR, {});
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->reminderId, std::nullopt);

    // The reminder is 30 seconds off and so matches the task, which then keeps quiet in its
    // favour. It is not due itself yet, so nothing is chosen, although the task is due now.
    const ReminderEntry repeating = reminderFor(30, ReminderRecurrence::make(1440));
    EXPECT_FALSE(DueReminderChoice::choose({note}, {repeating}, kR, {}));
}

TEST(NoteReminderManager, RaisesNothingWhileNobodyIsSignedIn)
{
    ManagerFixture f;
    f.t.h.scope.transition(std::nullopt);
    f.manager.start(f.store);
    // Asks for an evaluation directly, so the silence does not come from a timer that has not
    // fired.
    f.manager.evaluateNow(f.now());
    EXPECT_FALSE(f.manager.activeReminder());
    // No surface is touched at all, not even to hide it.
    EXPECT_TRUE(f.surfaces.calls.isEmpty());
}

TEST(NoteReminderManager, AnItemDueBeforeStartAlertsSilentlyAndOneFallingDueLaterWithTheAlarm)
{
    ManagerFixture f;
    f.store.notes = QList<NoteEntry>{noteWith({task(QStringLiteral("Overdue"), f.now().addingSeconds(-3600)),
                                               task(QStringLiteral("Soon"), f.now().addingSeconds(45))})};
    f.manager.start(f.store);
    // Start evaluates by itself: the alert is up before any time has passed.
    EXPECT_EQ(f.active(), QStringLiteral("Overdue"));
    EXPECT_EQ(f.surfaces.calls, (QStringList{QStringLiteral("notch.show Overdue"), QStringLiteral("panel.show Overdue")}));
    EXPECT_EQ(f.surfaces.lastRemaining, 0);

    // The next item comes due while one shows: it takes the alert's place, with the alarm.
    f.advance(60);
    EXPECT_EQ(f.active(), QStringLiteral("Soon"));
    EXPECT_TRUE(f.surfaces.lastPlaySound);
    // The first two calls belong to the alert before. The alarm loop is stopped ahead of the new
    // card, which brings its own alarm.
    EXPECT_EQ(f.surfaces.calls.mid(2), (QStringList{QStringLiteral("loop.stop reminder"), QStringLiteral("notch.show Soon"),
                                                    QStringLiteral("panel.show Soon with alarm")}));
    // The button answers the item now on the card, the second task, and leaves the first open.
    f.surfaces.panelDone();
    EXPECT_TRUE(f.storedTask(0, 1).isDone);
    EXPECT_FALSE(f.storedTask(0, 0).isDone);
    // The one it stood in front of, never answered, comes back.
    f.t.h.settle();
    EXPECT_EQ(f.active(), QStringLiteral("Overdue"));
}

// Three reminders in a row, none answered: each rings with its card as it comes due, the items
// already due when an alert came wait their turn, and the ones set aside come back in due order
// as the newer ones are answered. The buttons of an alert set aside do nothing.
TEST(NoteReminderManager, EveryReminderThatComesDueRingsAlsoWhileAnEarlierAlertIsLeftAlone)
{
    ManagerFixture f;
    f.store.addReminder(QStringLiteral("Overdue since yesterday"), f.now().addingSeconds(-86400));
    f.store.addReminder(QStringLiteral("Overdue since lunch"), f.now().addingSeconds(-3600));
    f.manager.start(f.store);
    ASSERT_EQ(f.active(), QStringLiteral("Overdue since yesterday"));
    EXPECT_FALSE(f.surfaces.lastPlaySound);
    // A copy of the first alert's button; the fake's own is replaced when another card shows.
    const auto firstDone = f.surfaces.panelDone;

    const QStringList said{QStringLiteral("Stretch"), QStringLiteral("Drink water"), QStringLiteral("Call Ana")};
    for (int i = 0; i < said.size(); ++i) {
        // Fixed before the reminder is added. The steps below measure what is left to it, so they
        // stay right even if settling moves the clock.
        const Date due = f.now().addingSeconds(20);
        f.store.addReminder(said[i], due);
        f.t.h.settle();
        f.advance(due.secondsSince(f.now()) - 0.1);
        EXPECT_NE(f.active(), said[i]) << "not before it is due";
        // Cleared just before the due moment, so the list holds what coming due causes and nothing
        // from earlier.
        f.surfaces.calls.clear();
        // Goes from a tenth of a second before the due moment to a tenth after it.
        f.advance(0.2);
        EXPECT_EQ(f.active(), said[i]);
        EXPECT_EQ(f.surfaces.calls, (QStringList{QStringLiteral("loop.stop reminder"), QStringLiteral("notch.show ") + said[i],
                                                 QStringLiteral("panel.show ") + said[i] + QStringLiteral(" with alarm")}));
    }
    // Pressing the old button neither answers its own reminder nor closes the alert that took its
    // place.
    firstDone();
    EXPECT_EQ(f.active(), QStringLiteral("Call Ana"));

    // "Call Ana" is on the card when this starts, so it is not listed. Each press answers the one
    // showing and uncovers the next, the oldest due time first.
    const QStringList comeBack{QStringLiteral("Overdue since yesterday"), QStringLiteral("Overdue since lunch"),
                               QStringLiteral("Stretch"), QStringLiteral("Drink water")};
    for (const QString& next : comeBack) {
        f.surfaces.panelDone();
        f.t.h.settle();
        EXPECT_EQ(f.active(), next);
    }
    // Answers "Drink water", the last of the five.
    f.surfaces.panelDone();
    f.t.h.settle();
    EXPECT_FALSE(f.manager.activeReminder());
    for (const ReminderEntry& reminder : f.store.reminders())
        EXPECT_TRUE(reminder.isDone) << reminder.text.toStdString();
}

// An answer given elsewhere (the Reminders page, the notes board) closes the alert as the card's
// own would: the alarm stops, the card goes, the counterpart of a note task's pair follows, the
// item does not ring again at once, and the next reminder that comes due rings.
TEST(NoteReminderManager, AnAlertAnsweredElsewhereClosesAndTheNextReminderRings)
{
    // With noteTask the alert is for a task that has a matching reminder; without it, for the
    // reminder alone.
    struct Case {
        const char* name;
        bool noteTask;
        std::function<void(SettingsStore&, const QUuid& reminder, const NoteEntry& note)> answer;
    };
    const Case cases[] = {
        {"a reminder done on the page", false, [](SettingsStore& s, const QUuid& r, const NoteEntry&) { s.setReminderDone(r, true); }},
        {"a reminder snoozed on the page", false, [](SettingsStore& s, const QUuid& r, const NoteEntry&) { s.snoozeReminder(r, 10); }},
        {"a reminder deleted on the page", false, [](SettingsStore& s, const QUuid& r, const NoteEntry&) { s.deleteReminder(r); }},
        {"a task's reminder done on the page", true, [](SettingsStore& s, const QUuid& r, const NoteEntry&) { s.setReminderDone(r, true); }},
        {"a task's reminder snoozed on the page", true, [](SettingsStore& s, const QUuid& r, const NoteEntry&) { s.snoozeReminder(r, 10); }},
        {"a task done on the board", true,
         [](SettingsStore& s, const QUuid&, const NoteEntry& n) { s.setTaskDone(n.id, n.tasks[0].id, true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ManagerFixture f;
        // Made in each case, as the reminder takes its id. It goes into the store only for the
        // task cases; otherwise the reminder names a note the store does not hold and alerts on
        // its own.
        const NoteEntry note = noteWith({task(QStringLiteral("Water plants"), f.now().addingSeconds(5))});
        if (c.noteTask)
            f.store.notes = QList<NoteEntry>{note};
        const auto reminder = f.store.addReminder(QStringLiteral("Water plants"), f.now().addingSeconds(5), note.id);
        ASSERT_TRUE(reminder);
        f.manager.start(f.store);
        f.advance(5);
        ASSERT_EQ(f.active(), QStringLiteral("Water plants"));
        ASSERT_EQ(f.manager.activeReminder()->reminderId, reminder);
        // Makes sure the case really raised the kind of alert it is about before the answer is
        // given.
        ASSERT_EQ(f.manager.activeReminder()->isStandaloneReminder(), !c.noteTask);

        f.surfaces.calls.clear();
        c.answer(f.store, *reminder, note);
        f.t.h.settle();
        EXPECT_FALSE(f.manager.activeReminder());
        // The closing calls in their order: alarm first, then the panel, then the notch with its
        // animation. Nothing else may be called, so no new alert was raised in between.
        EXPECT_EQ(f.surfaces.calls,
                  (QStringList{QStringLiteral("loop.stop reminder"), QStringLiteral("panel.hide"), QStringLiteral("notch.hide animated")}));
        // Done must hold for both halves or for neither. After a snooze both are still open, which
        // is agreement too.
        if (c.noteTask && f.store.reminders()[0].isDone != f.store.notes()[0].tasks[0].isDone)
            ADD_FAILURE() << "the pair disagrees";
        // Longer than the 30 s between evaluations, so at least one has looked again, yet well
        // inside the ten minutes of the snoozed cases.
        f.advance(60);
        EXPECT_FALSE(f.manager.activeReminder()) << "nothing rings again at once";

        // Shows that an answer from outside leaves the manager ready for the next alarm.
        f.store.addReminder(QStringLiteral("Stretch"), f.now().addingSeconds(20));
        f.t.h.settle();
        f.advance(20);
        EXPECT_EQ(f.active(), QStringLiteral("Stretch"));
        EXPECT_TRUE(f.surfaces.lastPlaySound);
    }
}

TEST(NoteReminderManager, DoneCompletesTheTaskAndItsReminderOrAdvancesARepeatingReminderOnly)
{
    ManagerFixture f;
    const NoteEntry note = noteWith({task(QStringLiteral("Water plants"), f.now())});
    f.store.notes = QList<NoteEntry>{note};
    // Within the minute and equal but for the capital letter, so the two count as one item and are
    // answered together.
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
    // Due at the same moment as the task. The 1440 are minutes, one day.
    const auto repeating = g.store.addReminder(QStringLiteral("Stretch"), due, daily.id, ReminderRecurrence::make(1440));
    g.manager.start(g.store);
    ASSERT_TRUE(g.manager.activeReminder());
    // An alert for a reminder alone carries the reminder's id in taskId, so code that reads it
    // must not take it for a task without asking which kind it is.
    EXPECT_EQ(g.manager.activeReminder()->taskId, *repeating);
    // The notch's button leads to the same answer as the panel's.
    g.surfaces.notchDone();
    g.t.h.settle();
    EXPECT_FALSE(g.storedTask(0, 0).isDone);
    // One day is 86400 seconds, counted from the due time and not from the press. The reminder
    // itself stays open.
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
    // Puts the due moment at about 55 seconds after start, between the evaluations at 30 and 60,
    // so a manager that relied on those would be late.
    f.advance(7);
    const Date due = f.now().addingSeconds(48);
    f.store.addReminder(QStringLiteral("Stretch"), due);
    f.t.h.settle();
    // Patterns needed after this have to be compiled again, and the alert must still be on time.
    Regex::releaseCompiledPatterns();
    // Stops a tenth of a second early to show that nothing comes too soon; the next step passes
    // the moment by as much.
    f.advance(due.secondsSince(f.now()) - 0.1);
    EXPECT_FALSE(f.manager.activeReminder());
    f.advance(0.2);
    EXPECT_EQ(f.active(), QStringLiteral("Stretch"));
    EXPECT_TRUE(f.surfaces.lastPlaySound);

    // Snoozed: it comes back when the snooze ends.
    const Date snoozedAt = f.now();
    f.surfaces.panelSnooze();
    f.t.h.settle();
    // Half a second before the snooze ends, counted from the press. The one second that follows
    // carries it past the end.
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
    // The manager has to remember this itself: the store is overwritten next with a task that is
    // already due, and that must stay quiet.
    f.surfaces.panelSnooze();
    EXPECT_FALSE(f.manager.activeReminder());

    // Recreated with the same text under another task id: still snoozed by its content.
    f.store.notes = QList<NoteEntry>{noteWith({task(QStringLiteral("  BUY MILK "), f.now().addingSeconds(-10))}, note.id)};
    // 9:59 after the snooze. Another 31 seconds make 10:30, by which the snooze is over and a 30 s
    // evaluation has had its turn.
    f.advance(9 * 60 + 59);
    EXPECT_FALSE(f.manager.activeReminder());
    f.advance(31);
    // Spaces and capitals are ignored for the comparison only; the alert shows the text as it is
    // stored.
    EXPECT_EQ(f.active(), QStringLiteral("  BUY MILK "));

    // The task stays open and due, so it is kept back for a while and then returns.
    f.surfaces.panelDismiss();
    EXPECT_FALSE(f.manager.activeReminder());
    EXPECT_EQ(f.surfaces.calls.mid(f.surfaces.calls.size() - 3),
              (QStringList{QStringLiteral("loop.stop reminder"), QStringLiteral("panel.hide"), QStringLiteral("notch.hide animated")}));
    // One second short of two minutes. The 30 seconds after it leave room for the next evaluation,
    // so the alert is back by 149 seconds at the latest.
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
    // Ten minutes from the moment of the snooze. For a reminder this is written to the store,
    // under the same id, and so is not just remembered by the manager.
    EXPECT_NEAR(f.store.reminders()[0].dueAt.secondsSince(snoozedAt), 600, 0.01);
    EXPECT_FALSE(f.manager.activeReminder());
}

TEST(NoteReminderManager, AnAccountChangeClosesTheAlertAndForgetsSnoozesAndOldButtonsDoNothing)
{
    ManagerFixture f;
    f.store.addReminder(QStringLiteral("First"), f.now().addingSeconds(-5));
    f.manager.start(f.store);
    ASSERT_EQ(f.active(), QStringLiteral("First"));
    // Kept from the first account's alert, to be pressed once another account's alert is up.
    const auto staleDone = f.surfaces.panelDone;

    f.t.h.scope.transition(QUuid::createUuid());
    // Checked without a settle: the alert must be gone as soon as the account has changed.
    EXPECT_FALSE(f.manager.activeReminder());
    // The same three calls as for an answered alert, except that the notch goes without animation.
    EXPECT_EQ(f.surfaces.calls.mid(f.surfaces.calls.size() - 3),
              (QStringList{QStringLiteral("loop.stop reminder"), QStringLiteral("panel.hide"), QStringLiteral("notch.hide")}));

    // The new account's overdue reminder alerts silently; the old alert's button does nothing.
    f.store.addReminder(QStringLiteral("Second"), f.now().addingSeconds(-5));
    f.t.h.settle();
    ASSERT_EQ(f.active(), QStringLiteral("Second"));
    // It was five seconds overdue when the store got it, so it shows without the alarm, like an
    // item due before start.
    EXPECT_FALSE(f.surfaces.lastPlaySound);
    // Must not complete the new account's reminder, which now stands where the old one was.
    staleDone();
    EXPECT_EQ(f.active(), QStringLiteral("Second"));
    EXPECT_FALSE(f.store.reminders()[0].isDone);
}
