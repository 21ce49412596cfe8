#include "notes/timers/TimeCommandReminders.h"

#include "commands/ReminderIntentDetector.h"

#include "settings/SettingsStore.h"
#include "support/FakeSettingsServices.h"
#include "support/QtPrinters.h"
#include "support/TaskResult.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace ploxen;

namespace {

const Date kDue = Date::fromDateTime(QDateTime(QDate(2026, 1, 1), QTime(17, 30), Qt::UTC));

TimeCommandCoordinator coordinatorOver(SettingsStore& store, const AccountDataScope& scope)
{
    TimeCommandCoordinator::Operations ops;
    ops.createReminder = [&store, &scope](const ReminderIntent& intent) {
        return TimeCommandReminders::create(store, scope, intent);
    };
    ops.remindersWritten = [&store] { return store.remindersWritten(); };
    ops.now = [] { return kDue.addingSeconds(-3600); };
    return TimeCommandCoordinator(std::move(ops));
}

template <typename Harness>
std::optional<TimeCommandOutcome> say(Harness& h, SettingsStore& store, const ReminderIntent& intent)
{
    return test::finishOn(h, coordinatorOver(store, h.scope).executeFirst(std::nullopt, intent, std::nullopt));
}

}  // namespace

TEST(TimeCommandReminders, StoresTheReminderWithTheNoteThatCarriesIt)
{
    test::SignedIn t;
    auto& store = t.make();
    const ReminderIntent intent{"  stretch ", kDue, ReminderRecurrence::make(120)};

    const auto outcome = say(t.h, store, intent);

    ASSERT_TRUE(outcome);
    EXPECT_TRUE(outcome->finalText.startsWith("Reminder set for today at ")) << outcome->finalText.toStdString();
    ASSERT_EQ(store.reminders().size(), 1);
    const ReminderEntry& reminder = store.reminders().first();
    EXPECT_EQ(reminder.text, "stretch");
    EXPECT_EQ(reminder.dueAt, kDue);
    EXPECT_EQ(reminder.recurrence, ReminderRecurrence::make(120));
    ASSERT_EQ(store.notes().size(), 1);
    EXPECT_EQ(reminder.noteId, store.notes().first().id);
    // The store files "Reminder: stretch" as its own note normaliser sees fit.
    EXPECT_TRUE(store.notes().first().text.contains("stretch", Qt::CaseInsensitive))
        << store.notes().first().text.toStdString();
}

// A full disk or a read-only folder: the reminder stays in the store, which writes it again, but
// the user is not told it is set.
// The note and the reminder reach the disk in writes of their own, in the order the store takes
// them: the reminder is in the store before the note that carries it, so a Ploxen that dies between
// the two writes leaves a reminder that rings, never a note that claims one that is not set.
TEST(TimeCommandReminders, TheReminderIsKeptBeforeTheNoteThatCarriesIt)
{
    test::SignedIn t;
    auto& store = t.make();
    bool noteAhead = false;
    const quint64 watching = store.notes.observe([&](const QList<NoteEntry>& notes) {
        const bool carried = std::any_of(notes.begin(), notes.end(), [](const NoteEntry& note) { return note.text.contains("stretch", Qt::CaseInsensitive); });
        const QList<ReminderEntry>& reminders = store.reminders();
        noteAhead = noteAhead || (carried && std::none_of(reminders.begin(), reminders.end(), [](const ReminderEntry& r) { return r.text == "stretch"; }));
    });

    ASSERT_TRUE(TimeCommandReminders::create(store, t.h.scope, ReminderIntent{"stretch", kDue, std::nullopt}));
    store.notes.removeObserver(watching);
    t.h.settle();

    EXPECT_FALSE(noteAhead) << "the note was kept before its reminder";
    ASSERT_EQ(store.reminders().size(), 1);
    ASSERT_EQ(store.notes().size(), 1);
    EXPECT_EQ(store.reminders().first().noteId, store.notes().first().id);
    EXPECT_TRUE(store.notes().first().hasReminderTag(store.reminders().first().id));
}

TEST(TimeCommandReminders, AReminderTheDiskRefusedIsNotConfirmed)
{
    test::SignedIn t;
    auto& store = t.make();
    t.h.domain.setRefusesWrites(true);

    const auto outcome = say(t.h, store, ReminderIntent{"stretch", kDue, {}});

    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->finalText, QStringLiteral("Reminder not saved: the disk refused it. Trying again."));
    EXPECT_FALSE(outcome->preserveNodePreview);
    EXPECT_EQ(store.reminders().size(), 1);

    t.h.domain.setRefusesWrites(false);
    EXPECT_TRUE(say(t.h, store, ReminderIntent{"drink water", kDue, {}})->finalText.startsWith("Reminder set for "));
}

TEST(TimeCommandReminders, WithNobodySignedInNothingIsStoredAndTheUserIsTold)
{
    test::SettingsStoreHarness h;
    auto& store = h.make();
    h.settle();

    const auto outcome = say(h, store, ReminderIntent{"stretch", kDue, {}});

    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->finalText, userMessage(ReminderCreationFailure::notSignedIn));
    EXPECT_FALSE(outcome->preserveNodePreview);
    EXPECT_EQ(outcome->presentation, TimeCommandPresentation::refusal(outcome->finalText));
    EXPECT_TRUE(store.reminders().isEmpty());
    EXPECT_TRUE(store.notes().isEmpty());
}

// Said twice within a few seconds: one reminder is stored, and the second answer says it is
// already set rather than claiming a second one.
TEST(TimeCommandReminders, RepeatedRequestIsAnsweredAsAlreadySetAndLeavesOneNote)
{
    test::SignedIn t;
    auto& store = t.make();
    const ReminderIntent intent{"stretch", kDue, std::nullopt};

    const auto first = say(t.h, store, intent);
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->finalText.startsWith("Reminder set for ")) << first->finalText.toStdString();
    const auto again = say(t.h, store, ReminderIntent{"stretch", kDue.addingSeconds(20), std::nullopt});
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->finalText.startsWith("Reminder already set for today at ")) << again->finalText.toStdString();
    EXPECT_EQ(again->presentation, TimeCommandPresentation::toast(again->finalText));
    EXPECT_EQ(TimeCommandReminders::create(store, t.h.scope, intent).error(), ReminderCreationFailure::alreadySet);

    EXPECT_EQ(store.reminders().size(), 1);
    EXPECT_EQ(store.notes().size(), 1);
}

// The same reminder said twice within a few seconds, the second time in other words, is answered
// as already set and stored once; said with another time or another task it is a reminder of its own.
TEST(TimeCommandReminders, TheSameReminderSaidAgainInOtherWordsIsAlreadySet)
{
    const QDateTime morning(QDate(2026, 3, 4), QTime(10, 0), Qt::UTC);  // a Wednesday
    const auto detectorAt = [](const QDateTime& now) {
        ReminderIntentDetector::Operations operations;
        operations.now = [now] { return Date::fromDateTime(now); };
        operations.currentLocale = [] { return QLocale(QLocale::English, QLocale::UnitedKingdom); };
        operations.currentTimeZone = [] { return QTimeZone::utc(); };
        return ReminderIntentDetector(operations);
    };
    const struct {
        const char* first;
        const char* again;
        bool alreadySet;
    } cases[] = {
        {"remind me to call the bank at 5 pm", "Remind me at 5 pm to call the bank.", true},
        {"remind me in 20 minutes to hang up the washing", "in twenty minutes remind me to hang up the washing", true},
        {"remind me tomorrow morning to pack my bag", "set a reminder for tomorrow at 9 am to pack my bag", true},
        {"remind me at half past six to leave", "remind me at 6:30 pm to leave", true},
        {"remind me on Friday at 10 to renew the permit", "Could you remind me on Friday at 10 am to renew the permit?", true},
        {"remind me in an hour to stretch", "remind me to stretch in 60 minutes", true},
        {"remind me at noon to eat lunch", "remind me to eat lunch at 12:00", true},
        {"remind me at quarter to five to start the call", "remind me at 4:45 pm to start the call", true},
        {"remind me this evening to water the roses", "remind me at 7 pm to water the roses", true},
        {"remind me in half an hour to move the car", "Remind me in thirty minutes to move the car!", true},
        {"remind me tonight at 8 to text Sam", "remind me at 8 pm to text Sam", true},
        {"set a reminder at midnight to lock the door", "remind me at midnight to lock the door", true},
        {"remind me in an hour and a half to check the oven", "remind me in 90 minutes to check the oven", true},
        // Typed with capitals the second time: the store holds it as the same reminder.
        {"remind me to call the bank at 5 pm", "Remind me to Call the Bank at 5 pm", true},
        // Another time or another task is a new reminder.
        {"remind me to call the bank at 5 pm", "remind me to call the bank at 6 pm", false},
        {"remind me in an hour to stretch", "remind me in two hours to stretch", false},
        {"remind me at 7 pm to water the roses", "remind me at 7 pm to water the garden", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.first) + " / " + c.again);
        test::SignedIn t;
        auto& store = t.make();
        const auto first = detectorAt(morning).parse(QString::fromUtf8(c.first), Date::fromDateTime(morning));
        // Said again eight seconds later.
        const QDateTime later = morning.addSecs(8);
        const auto again = detectorAt(later).parse(QString::fromUtf8(c.again), Date::fromDateTime(later));
        ASSERT_TRUE(first && again);
        ASSERT_FALSE(first->unreadTime || again->unreadTime);
        const auto set = say(t.h, store, *first);
        ASSERT_TRUE(set);
        EXPECT_TRUE(set->finalText.startsWith("Reminder set for ")) << set->finalText.toStdString();
        const auto answered = say(t.h, store, *again);
        ASSERT_TRUE(answered);
        EXPECT_EQ(answered->finalText.startsWith("Reminder already set for "), c.alreadySet) << answered->finalText.toStdString();
        EXPECT_EQ(store.reminders().size(), c.alreadySet ? 1 : 2);
    }
}

// A reminder whose time did not read is said so, and nothing is stored at a guessed time.
TEST(TimeCommandReminders, AReminderWhoseTimeDidNotReadIsNotSet)
{
    test::SignedIn t;
    auto& store = t.make();
    ReminderIntent intent{"call the bank", kDue, std::nullopt};
    intent.unreadTime = QStringLiteral("at 25");

    const auto outcome = say(t.h, store, intent);

    ASSERT_TRUE(outcome);
    EXPECT_TRUE(outcome->finalText.startsWith(QStringLiteral("Reminder not set: I couldn't read the time \u201Cat 25\u201D")))
        << outcome->finalText.toStdString();
    EXPECT_TRUE(store.reminders().isEmpty());
    EXPECT_TRUE(store.notes().isEmpty());
}

// A weekly series said in words is stored as a series with its first day and time; a repeat no
// fixed interval keeps is said so, and nothing is stored.
TEST(TimeCommandReminders, AWeeklySeriesIsStoredAndARepeatWithoutAFixedIntervalIsRefused)
{
    const QDateTime morning(QDate(2026, 3, 4), QTime(10, 0), Qt::UTC);  // a Wednesday
    ReminderIntentDetector::Operations operations;
    operations.now = [morning] { return Date::fromDateTime(morning); };
    operations.currentLocale = [] { return QLocale(QLocale::English, QLocale::UnitedKingdom); };
    operations.currentTimeZone = [] { return QTimeZone::utc(); };
    operations.connectStages();
    const ReminderIntentDetector detector(operations);

    test::SignedIn t;
    auto& store = t.make();
    const auto weekly = detector.parse(QStringLiteral("Remind me every Tuesday at 7 pm to put the bins out"));
    ASSERT_TRUE(weekly);
    const auto set = say(t.h, store, *weekly);
    ASSERT_TRUE(set);
    EXPECT_TRUE(set->finalText.startsWith(QStringLiteral("Reminder set for "))) << set->finalText.toStdString();
    ASSERT_EQ(store.reminders().size(), 1);
    EXPECT_EQ(store.reminders().first().text, QStringLiteral("put the bins out"));
    EXPECT_EQ(store.reminders().first().recurrence, ReminderRecurrence::make(7 * 1440));
    EXPECT_EQ(store.reminders().first().dueAt, Date::fromDateTime(QDateTime(QDate(2026, 3, 10), QTime(19, 0), Qt::UTC)));

    const auto weekdays = detector.parse(QStringLiteral("remind me every weekday at 9 to stand up"));
    ASSERT_TRUE(weekdays);
    const auto refused = say(t.h, store, *weekdays);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->finalText, QStringLiteral("Reminder not set: a reminder repeats every day or every week, not \u201Cevery weekday\u201D. "
                                                 "Say it like \u201Cevery Monday at 9\u201D or \u201Cevery day at 8\u201D."));
    EXPECT_EQ(refused->presentation, TimeCommandPresentation::refusal(refused->finalText));
    EXPECT_EQ(store.reminders().size(), 1);
    EXPECT_EQ(store.notes().size(), 1);
}

TEST(TimeCommandReminders, RefusedReminderRemovesItsNote)
{
    test::SignedIn t;
    auto& store = t.make();
    // Finite for the store's note but refused as a reminder: the store takes no due date that is
    // not a finite number; the coordinator never passes one, so call the binding directly.
    const auto result = TimeCommandReminders::create(store, t.h.scope,
                                                     ReminderIntent{"stretch", Date(std::nan("")), std::nullopt});
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), ReminderCreationFailure::notStored);
    EXPECT_TRUE(store.reminders().isEmpty());
    EXPECT_TRUE(store.notes().isEmpty());
}
