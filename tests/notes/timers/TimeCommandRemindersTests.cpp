#include "notes/timers/TimeCommandReminders.h"

#include "settings/SettingsStore.h"
#include "support/FakeSettingsServices.h"
#include "support/QtPrinters.h"
#include "support/TaskResult.h"

#include <gtest/gtest.h>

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
