// The reminders' system notifications: the pending requests follow the account's open future
// reminders, under the account's own identifiers, and nothing of another account survives.

#include "notes/reminders/ReminderNotificationScheduler.h"
#include "notes/reminders/ReminderNotificationCenterFake.h"

#include "support/FakeSettingsServices.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace ploxen;
using test::ReminderNotificationCenterFake;
using test::SignedIn;

namespace {

// Members are built in declaration order and destroyed in reverse, so the scheduler, which is
// given the centre and the account scope, goes away before either of them.
struct SchedulerFixture {
    SignedIn t;
    SettingsStore& store = t.make();
    ReminderNotificationCenterFake center;
    ReminderNotificationScheduler scheduler{center, [this] { return now(); }, t.h.scope};

    // Wall time of the virtual clock, which stands still until a test advances it; due times and
    // trigger intervals can therefore be compared exactly.
    Date now() { return Date::fromDateTime(t.h.time.clock().wallNow()); }
    // `inSeconds` counts from the virtual now; zero gives a reminder due at this instant and a
    // negative value one already past.
    ReminderEntry reminder(const QString& text, double inSeconds, bool done = false)
    {
        return ReminderEntry{.text = text, .dueAt = now().addingSeconds(inSeconds), .isDone = done};
    }
    // Lets every held completion and the main-thread work it posts run, in order.
    void settle()
    {
        // A released completion may post work that queues another completion, so events are
        // processed before each release and once more when nothing is held. The 1000 rounds turn
        // an endless exchange into a test failure instead of a hang.
        for (int round = 0; round < 1000; ++round) {
            test::processEvents();
            if (!center.runNext()) {
                test::processEvents();
                if (center.held.isEmpty())
                    return;
            }
        }
        FAIL() << "the scheduler never settled";
    }
    // Uses the lease current at the time of the call. After an account transition the same
    // reminder gives another identifier, so a test that needs the old one must take it before the
    // switch.
    QString ownIdentifier(const QUuid& reminderId)
    {
        const AccountDataLease lease = t.h.scope.current();
        return ReminderNotificationScheduler::identifier(reminderId, lease.accountID, lease.generation);
    }
};

}  // namespace

TEST(ReminderNotificationScheduler, AnOpenFutureReminderBecomesOneRequestUnderTheAccountsIdentifier)
{
    SchedulerFixture f;
    const ReminderEntry stretch = f.reminder(QStringLiteral("Stretch <now> & then"), 600);
    f.scheduler.sync({stretch});
    f.settle();

    ASSERT_EQ(f.center.pending.size(), 1);
    const ReminderNotificationRequest& request = f.center.pending.first();
    // 16 characters of prefix, three UUIDs of 36 without braces, and two hyphens between them: 16
    // + 108 + 2 = 126.
    EXPECT_EQ(request.identifier.size(), 126);
    EXPECT_EQ(request.identifier, QStringLiteral("tuskel-reminder-") + f.t.account.toString(QUuid::WithoutBraces).toUpper()
                                      + QLatin1Char('-') + f.t.h.scope.current().generation.toString(QUuid::WithoutBraces).toUpper()
                                      + QLatin1Char('-') + stretch.id.toString(QUuid::WithoutBraces).toUpper());
    EXPECT_EQ(request.title, QStringLiteral("Reminder"));
    EXPECT_EQ(request.body, stretch.text);  // plain text; the desktop layer escapes it for markup
    EXPECT_DOUBLE_EQ(request.triggerInterval, 600);
    EXPECT_EQ(request.userInfo.value(QStringLiteral("reminderId")).toString(), stretch.id.toString(QUuid::WithoutBraces).toUpper());
    EXPECT_EQ(request.userInfo.value(QStringLiteral("accountId")).toString(), f.t.account.toString(QUuid::WithoutBraces).toUpper());
}

TEST(ReminderNotificationScheduler, OnlyOpenFutureRemindersAreRequestedAndTheTriggerIsAtLeastOneSecond)
{
    struct Case {
        const char* name;
        double inSeconds;
        bool done;
        // Empty when the reminder must not lead to a request at all.
        std::optional<double> interval;
    };
    // 0.3 seconds is still in the future and is raised to the one-second minimum, while a reminder
    // due exactly now no longer counts as future.
    const Case cases[] = {
        {"a third of a second ahead", 0.3, false, 1.0},
        {"due now", 0, false, std::nullopt},
        {"past", -30, false, std::nullopt},
        {"done", 600, true, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh fixture for each case, so a request left by one case cannot satisfy the next.
        SchedulerFixture f;
        f.scheduler.sync({f.reminder(QStringLiteral("Tea"), c.inSeconds, c.done)});
        f.settle();
        ASSERT_EQ(f.center.pending.size(), c.interval ? 1 : 0);
        if (c.interval)
            EXPECT_DOUBLE_EQ(f.center.pending.first().triggerInterval, *c.interval);
    }
}

TEST(ReminderNotificationScheduler, EveryChangeReplacesThePendingRequestsInDueOrderAndLeavesForeignOnesAlone)
{
    SchedulerFixture f;
    // Carries none of the account's identifier scheme, so it stands for a request the scheduler
    // must not remove.
    const ReminderNotificationRequest foreign{.identifier = QStringLiteral("calendar-42"), .title = QStringLiteral("Other")};
    f.center.pending.append(foreign);
    f.scheduler.start(f.store);
    f.settle();
    // The later reminder goes in first, so the expected order can come only from sorting by due
    // time and not from the order of insertion.
    const auto late = f.store.addReminder(QStringLiteral("Late"), f.now().addingSeconds(900));
    const auto early = f.store.addReminder(QStringLiteral("Early"), f.now().addingSeconds(300));
    ASSERT_TRUE(late && early);
    f.settle();
    EXPECT_EQ(f.center.pendingIdentifiers(),
              (QStringList{foreign.identifier, f.ownIdentifier(*early), f.ownIdentifier(*late)}));

    // Forgets the earlier adds, so the count below covers just the synchronisation that follows
    // marking Early as done: one add, for Late.
    f.center.added.clear();
    f.store.setReminderDone(*early, true);
    f.settle();
    EXPECT_EQ(f.center.pendingIdentifiers(), (QStringList{foreign.identifier, f.ownIdentifier(*late)}));
    ASSERT_EQ(f.center.added.size(), 1);

    // An empty list removes ours and asks for nothing.
    const int queries = f.center.authorizationQueries;
    f.scheduler.sync({});
    f.settle();
    EXPECT_EQ(f.center.pendingIdentifiers(), QStringList{foreign.identifier});
    // The count is unchanged because an empty list has nothing to add, so the scheduler does not
    // even query the permission.
    EXPECT_EQ(f.center.authorizationQueries, queries);
}

TEST(ReminderNotificationScheduler, AnUndecidedPermissionIsAskedOnceAndTheLatestListIsAdded)
{
    SchedulerFixture f;
    // The fake grants on request by default, so releasing the prompt's completion also turns this
    // state into authorized.
    f.center.state = ReminderNotificationAuthorizationState::notDetermined;
    const ReminderEntry first = f.reminder(QStringLiteral("First"), 600);
    const ReminderEntry second = f.reminder(QStringLiteral("Second"), 1200);
    f.scheduler.sync({first});
    // The first synchronisation reaches its prompt; the answer waits while a second one runs.
    while (f.center.authorizationRequests == 0 && f.center.runNext())
        test::processEvents();
    ASSERT_EQ(f.center.authorizationRequests, 1);
    // Arrives while the answer to the prompt is still held. The scheduler has to avoid a second
    // prompt and, once the answer comes, add the list of this call and not the one that caused the
    // prompt.
    f.scheduler.sync({first, second});
    f.settle();
    EXPECT_EQ(f.center.authorizationRequests, 1);
    EXPECT_EQ(f.center.pendingIdentifiers(), (QStringList{f.ownIdentifier(first.id), f.ownIdentifier(second.id)}));
}

TEST(ReminderNotificationScheduler, ADeniedPermissionAddsNothingAndRemovesWhatWasPending)
{
    SchedulerFixture f;
    f.scheduler.sync({f.reminder(QStringLiteral("Tea"), 600)});
    f.settle();
    ASSERT_EQ(f.center.pending.size(), 1);
    // The fake reads `state` when a completion is released, so the next synchronisation sees the
    // denial although the first one was authorized.
    f.center.state = ReminderNotificationAuthorizationState::denied;
    f.scheduler.sync({f.reminder(QStringLiteral("Coffee"), 600)});
    f.settle();
    // Empty means both that Coffee was not added and that Tea, added while permission was there,
    // has been taken back.
    EXPECT_TRUE(f.center.pending.isEmpty());
    EXPECT_EQ(f.center.authorizationRequests, 0);
}

TEST(ReminderNotificationScheduler, AccountChangesRemoveThePreviousAccountsPendingAndDeliveredNotifications)
{
    // Each case ends the lease under which the reminder was requested, in a different way.
    struct Case {
        const char* name;
        std::function<void(SchedulerFixture&)> change;
    };
    const Case cases[] = {
        {"sign out", [](SchedulerFixture& f) { f.t.h.scope.transition(std::nullopt); }},
        {"another account", [](SchedulerFixture& f) { f.t.h.scope.transition(QUuid::createUuid()); }},
        {"the same account again, new generation",
         [](SchedulerFixture& f) {
             // The account is the same at the end, but the generation is part of the identifier,
             // so requests of the earlier sign-in still count as old.
             f.t.h.scope.transition(std::nullopt);
             f.t.h.scope.transition(f.t.account);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SchedulerFixture f;
        f.scheduler.start(f.store);
        const auto id = f.store.addReminder(QStringLiteral("Tea"), f.now().addingSeconds(600));
        f.settle();
        // Taken before the change, because afterwards `ownIdentifier` would build it from the new
        // lease.
        const QString old = f.ownIdentifier(*id);
        ASSERT_EQ(f.center.pendingIdentifiers(), QStringList{old});
        // Set by hand, since the fake marks nothing as delivered on an ordinary add. The second
        // entry shows that the sweep spares identifiers that are not the scheduler's.
        f.center.delivered = {old, QStringLiteral("calendar-42")};

        c.change(f);
        f.settle();
        EXPECT_FALSE(f.center.pendingIdentifiers().contains(old));
        EXPECT_EQ(f.center.delivered, QStringList{QStringLiteral("calendar-42")});
    }
}

TEST(ReminderNotificationScheduler, ARequestAddedAcrossAnAccountSwitchIsRemovedWhenItsAddCompletes)
{
    SchedulerFixture f;
    // With this set the request reaches the pending list when its completion is released, not when
    // `add` is called.
    f.center.addLandsLate = true;
    f.scheduler.sync({f.reminder(QStringLiteral("Tea"), 600)});
    // Stops as soon as the scheduler has called `add`, leaving that add's completion held.
    while (f.center.added.isEmpty() && f.center.runNext())
        test::processEvents();
    ASSERT_EQ(f.center.added.size(), 1);
    ASSERT_EQ(f.center.held.size(), 1);  // the add, not landed yet
    const QString added = f.center.added.first().identifier;

    // The switch's own sweep runs before the add lands, so only the add's completion can catch it.
    f.t.h.scope.transition(QUuid::createUuid());
    // The add is the oldest held completion and new ones are appended, so it stays at index 0.
    // Releasing index 1 until one is left runs everything else the switch caused, in order, ahead
    // of the add.
    while (f.center.held.size() > 1) {
        f.center.runAt(1);
        test::processEvents();
    }
    // Now the old account's request appears in both the pending and the delivered list, and
    // settling gives the scheduler the chance to remove it from both.
    f.center.runAt(0);
    f.settle();
    EXPECT_FALSE(f.center.pendingIdentifiers().contains(added));
    EXPECT_FALSE(f.center.delivered.contains(added));
}
