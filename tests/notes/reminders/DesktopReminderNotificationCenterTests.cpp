// The reminders' notification centre on a desktop server: requests wait on the wall clock, are
// shown when due, and are closed again when removed as delivered.

#include "notes/reminders/DesktopReminderNotificationCenter.h"

#include "platform/InMemoryDesktopNotifications.h"
#include "support/EventLoop.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace ploxen;

namespace {

// Runs the reminders' notification centre against an in-memory server and virtual time. Tests add
// requests, move time or the wall clock alone, and then compare what the server has shown and
// still holds open with what the centre calls pending or delivered. Answers come back through
// callbacks and the event loop, so the helpers process events before they return. Identifiers are
// the caller's names for a request; the server gives its own id to what it shows.
struct CenterFixture {
    test::VirtualTime time;
    InMemoryDesktopNotifications server;
    DesktopReminderNotificationCenter center{server, time.scheduler()};

    void add(const QString& identifier, double inSeconds, const QString& body = QStringLiteral("Tea"))
    {
        center.add(ReminderNotificationRequest{.identifier = identifier, .title = QStringLiteral("Reminder"), .body = body,
                                               .triggerInterval = inSeconds},
                   nullptr);
    }
    void advance(double seconds)
    {
        time.advance(secondsToDuration(seconds));
        // Lets the server's answer to a notification that just came due reach the centre before
        // the test goes on.
        test::processEvents();
    }
    QStringList delivered()
    {
        QStringList result;
        // The callback writes into a local by reference, so it has to run before this function
        // returns; processing events sees to that.
        center.deliveredNotificationIdentifiers([&](QStringList ids) { result = ids; });
        test::processEvents();
        // Sorted, so a comparison does not hang on the order in which the centre lists them.
        result.sort();
        return result;
    }
    QStringList pending()
    {
        QStringList result;
        center.pendingNotificationRequests([&](QList<ReminderNotificationRequest> requests) {
            for (const auto& r : requests)
                result << r.identifier;
        });
        test::processEvents();
        return result;
    }
};

}  // namespace

TEST(DesktopReminderNotificationCenter, ShowsEachRequestWhenItsTimeComesAndNotBefore)
{
    CenterFixture f;
    // Added first though due last, so the order of showing has to come from the due times.
    f.add(QStringLiteral("late"), 3 * 3600, QStringLiteral("Late"));
    f.add(QStringLiteral("soon"), 5, QStringLiteral("Soon"));
    // One millisecond short of the five seconds; the next step lands exactly on them, and that
    // already counts as due.
    f.advance(4.999);
    EXPECT_TRUE(f.server.shown().isEmpty());
    f.advance(0.001);
    ASSERT_EQ(f.server.shown().size(), 1);
    EXPECT_EQ(f.server.shown()[0].message.summary, QStringLiteral("Reminder"));
    EXPECT_EQ(f.server.shown()[0].message.body, QStringLiteral("Soon"));
    // Once shown, a request moves from pending to delivered.
    EXPECT_EQ(f.pending(), QStringList{QStringLiteral("late")});
    EXPECT_EQ(f.delivered(), QStringList{QStringLiteral("soon")});

    // A long wait is cut into hours, each ending on a look at the wall clock.
    EXPECT_LE(*f.time.scheduler().nextDue() - f.time.clock().now(), DesktopReminderNotificationCenter::kLongestWait);
    // Five seconds have gone, so this reaches 10799.999 of the 10800 and nothing may show yet. The
    // next 0.002 crosses the line.
    f.advance(3 * 3600 - 5.001);
    EXPECT_EQ(f.server.shown().size(), 1);
    f.advance(0.002);
    EXPECT_EQ(f.server.shown().size(), 2);
}

TEST(DesktopReminderNotificationCenter, AWallClockThatJumpedAheadIsCaughtUpOnResynchronize)
{
    CenterFixture f;
    f.add(QStringLiteral("tea"), 1800);
    // A suspend: the wall clock moved half an hour, the monotonic one did not.
    f.time.clock().setWallNow(f.time.clock().wallNow().addSecs(1800));
    // The running wait still has its half hour to go, so the request is found due only because the
    // wall clock is read afresh here.
    f.center.resynchronize();
    test::processEvents();
    EXPECT_EQ(f.server.shown().size(), 1);
}

TEST(DesktopReminderNotificationCenter, RemovingADeliveredNotificationClosesItEvenWhileItIsBeingShown)
{
    CenterFixture f;
    f.add(QStringLiteral("a"), 1);
    f.add(QStringLiteral("b"), 2);
    f.advance(1);
    ASSERT_EQ(f.server.open().size(), 1);
    // Closing takes it off the server's open list, while shown() keeps its record.
    f.center.removeDeliveredNotifications({QStringLiteral("a")});
    test::processEvents();
    EXPECT_TRUE(f.server.open().isEmpty());

    // "b" is handed to the server; its id is not back yet when it is removed.
    f.time.clock().setWallNow(f.time.clock().wallNow().addSecs(1));
    // The clock now stands two seconds after the start, so "b" is due and goes out. No events are
    // processed before the removal, which therefore has to be remembered and carried out once the
    // id arrives.
    f.center.resynchronize();
    f.center.removeDeliveredNotifications({QStringLiteral("b")});
    test::processEvents();
    // Both were really shown, so "b" was closed after showing and not merely held back.
    EXPECT_EQ(f.server.shown().size(), 2);
    EXPECT_TRUE(f.server.open().isEmpty());
    EXPECT_TRUE(f.delivered().isEmpty());
}

TEST(DesktopReminderNotificationCenter, ANotificationTheUserDismissedIsNoLongerDelivered)
{
    CenterFixture f;
    f.add(QStringLiteral("a"), 1);
    f.advance(1);
    ASSERT_EQ(f.delivered(), QStringList{QStringLiteral("a")});
    // Uses the server's id, as a dismissal on the desktop would; the centre has to find its own
    // identifier from it.
    f.server.dismiss(f.server.shown()[0].id);
    test::processEvents();
    EXPECT_TRUE(f.delivered().isEmpty());
}

TEST(DesktopReminderNotificationCenter, IsAuthorisedWhileAServerRunsOrCanBeStarted)
{
    const std::pair<DesktopNotifications::ServerState, ReminderNotificationAuthorizationState> cases[] = {
        {DesktopNotifications::ServerState::running, ReminderNotificationAuthorizationState::authorized},
        {DesktopNotifications::ServerState::activatable, ReminderNotificationAuthorizationState::authorized},
        {DesktopNotifications::ServerState::absent, ReminderNotificationAuthorizationState::denied},
    };
    for (const auto& [server, expected] : cases) {
        CenterFixture f;
        f.server.setState(server);
        // Stays empty until the callback answers, so a callback that does not come fails the
        // comparison as well.
        std::optional<ReminderNotificationAuthorizationState> state;
        f.center.authorizationState([&](ReminderNotificationAuthorizationState s) { state = s; });
        test::processEvents();
        EXPECT_EQ(state, expected);
    }
}
