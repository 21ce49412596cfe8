#include "assistant/AssistantCheckInHeartbeat.h"

#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "support/EventLoop.h"
#include "support/QtPrinters.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace ploxen {
namespace checkInHeartbeatTests {

using namespace std::chrono_literals;

Date at(double seconds)
{
    return Date(seconds);
}

ReminderEntry dueReminder(const QString& text, Date due, bool done = false)
{
    ReminderEntry reminder;
    reminder.text = text;
    reminder.dueAt = due;
    reminder.isDone = done;
    return reminder;
}

WorkTimerSnapshot runningTimer(const QString& task, Date started, double pausedSeconds, std::optional<Date> pauseStarted = std::nullopt)
{
    WorkTimerSnapshot timer;
    timer.taskName = task;
    timer.startedAt = started;
    timer.accumulatedPausedSeconds = pausedSeconds;
    timer.pauseStartedAt = pauseStarted;
    return timer;
}

TEST(AssistantCheckInHeartbeat, TheTextReportsTheTimerTheNextOpenReminderAndTheWaitingCards)
{
    const Date now = at(1.0e6);
    const auto in = [now](double seconds) { return Date(now.secondsSinceReferenceDate() + seconds); };
    struct CheckInTextCase {
        const char* what;
        std::optional<WorkTimerSnapshot> timer;
        QList<ReminderEntry> reminders;
        qsizetype cards;
        std::optional<QString> text;
    };
    const QString longName(120, QLatin1Char('r'));
    const std::vector<CheckInTextCase> cases{
        {"nothing to report", std::nullopt, {}, 0, std::nullopt},
        {"overdue and done reminders only", std::nullopt,
         {dueReminder(QStringLiteral("late"), in(-60)), dueReminder(QStringLiteral("done"), in(3600), true)}, 0, std::nullopt},
        {"one card, plural all the same", std::nullopt, {}, 1, QStringLiteral("Ploxen check-in: 1 pending action cards.")},
        {"a reminder in 30 seconds counts a minute", std::nullopt, {dueReminder(QStringLiteral("soon"), in(30))}, 0,
         QStringLiteral("Ploxen check-in: next reminder in ~1h.")},
        {"the earliest future one, whatever the stored order", std::nullopt,
         {dueReminder(QStringLiteral("later"), in(5 * 86400 + 3 * 3600)), dueReminder(QStringLiteral("sooner"), in(26 * 3600)),
          dueReminder(QStringLiteral("past"), in(-10))},
         0, QStringLiteral("Ploxen check-in: next reminder in ~1d 2h.")},
        {"a pause in progress still runs; the task name stays whole",
         runningTimer(longName, in(-(2 * 3600 + 600)), 600, in(-1800)), {}, 0,
         QStringLiteral("Ploxen check-in: work timer '") + longName + QStringLiteral("' running (~2h).")},
        {"a timer started in the future reads as just started", runningTimer(QStringLiteral("Clock skew"), in(600), 0), {}, 0,
         QStringLiteral("Ploxen check-in: work timer 'Clock skew' running (~1h).")},
        {"all three, in order", runningTimer(QStringLiteral("Report"), in(-7300), 0), {dueReminder(QStringLiteral("call"), in(3000))}, 2,
         QStringLiteral("Ploxen check-in: work timer 'Report' running (~2h), next reminder in ~1h, 2 pending action cards.")},
    };
    for (const CheckInTextCase& c : cases)
        EXPECT_EQ(AssistantCheckInHeartbeat::checkInText(now, c.timer, c.reminders, c.cards), c.text) << c.what;
}

struct CheckInHeartbeatFixture : ::testing::Test {
    QTemporaryDir folder;
    InMemoryDefaultsDomain domain;
    NotificationCenter notifications;
    AccountDataScope scope{domain, notifications};
    test::VirtualTime time;
    ManualSerialQueue& queue = time.queue(QStringLiteral("assistant-memory"));
    QUuid accountA = QUuid::createUuid();
    QUuid accountB = QUuid::createUuid();
    Published<bool> enabled{QStringLiteral("enableAdminAssistantHeartbeat"), false};
    Published<int> interval{QStringLiteral("assistantHeartbeatIntervalMinutes"), 60};
    std::optional<WorkTimerSnapshot> workTimer;
    QList<ReminderEntry> reminders;
    std::unique_ptr<AssistantMemoryStore> store;
    std::unique_ptr<AssistantCheckInHeartbeat> heartbeat;

    CheckInHeartbeatFixture()
    {
        scope.transition(accountA);
        start();
    }

    void start()
    {
        heartbeat.reset();
        store = std::make_unique<AssistantMemoryStore>(
            AssistantMemoryStore::Dependencies{.scope = scope, .baseFolder = folder.path(), .saveQueue = queue, .scheduler = time.scheduler()});
        heartbeat = std::make_unique<AssistantCheckInHeartbeat>(
            *store, time.scheduler(), AssistantCheckInHeartbeat::Settings{enabled, interval},
            AssistantCheckInHeartbeat::Operations{.activeWorkTimer = [this] { return workTimer; }, .reminders = [this] { return reminders; }});
        time.settle();
    }

    Date now() { return Date::fromDateTime(time.clock().wallNow()); }
    Date fromNow(Duration by) { return Date(now().secondsSinceReferenceDate() + std::chrono::duration<double>(by).count()); }

    void switchOn(int minutes)
    {
        interval = minutes;
        enabled = true;
        time.settle();
    }

    qsizetype checkIns() const
    {
        return std::count_if(store->messages().cbegin(), store->messages().cend(),
                             [](const AssistantChatMessage& m) { return m.content.startsWith(QStringLiteral("Ploxen check-in:")); });
    }
};

TEST_F(CheckInHeartbeatFixture, RunsOnlyWhenSwitchedOnForASignedInAccountWithAFloorOfFifteenMinutes)
{
    EXPECT_FALSE(heartbeat->scheduledIntervalMinutes());
    switchOn(5);
    EXPECT_EQ(heartbeat->scheduledIntervalMinutes(), 15);
    interval = 90;
    time.settle();
    EXPECT_EQ(heartbeat->scheduledIntervalMinutes(), 90);
    scope.transition(std::nullopt);
    EXPECT_FALSE(heartbeat->scheduledIntervalMinutes());
    scope.transition(accountB);
    EXPECT_EQ(heartbeat->scheduledIntervalMinutes(), 90);
    enabled = false;
    time.settle();
    EXPECT_FALSE(heartbeat->scheduledIntervalMinutes());
    EXPECT_EQ(time.scheduler().pendingCount(), 0);
}

TEST_F(CheckInHeartbeatFixture, TheFirstCheckInComesOneFullPeriodAfterTheStartAndRepeats)
{
    reminders = {dueReminder(QStringLiteral("call Anna"), fromNow(10h))};
    switchOn(15);
    time.advance(15min - 1s);
    EXPECT_EQ(checkIns(), 0);
    time.advance(1s);
    ASSERT_EQ(checkIns(), 1);
    EXPECT_EQ(store->messages().last().content, QStringLiteral("Ploxen check-in: next reminder in ~10h."));
    EXPECT_EQ(store->messages().last().role, AssistantMessageRole::assistant);
    EXPECT_EQ(store->lastHeartbeatAt(), now());
    ASSERT_EQ(store->events().size(), 1);
    EXPECT_EQ(store->events()[0].source, QStringLiteral("assistant_heartbeat"));
    EXPECT_EQ(store->events()[0].title, QStringLiteral("Heartbeat"));
    EXPECT_TRUE(store->events()[0].metadata.isEmpty());
    // The chat's last message is the check-in itself, so the next tick must wait for it to age.
    time.advance(15min);
    EXPECT_EQ(checkIns(), 2);
}

TEST_F(CheckInHeartbeatFixture, ANewIntervalRestartsThePeriodFromTheChange)
{
    reminders = {dueReminder(QStringLiteral("call Anna"), fromNow(10h))};
    switchOn(15);
    time.advance(10min);
    interval = 20;
    time.settle();
    time.advance(19min);
    EXPECT_EQ(checkIns(), 0);
    time.advance(1min);
    EXPECT_EQ(checkIns(), 1);
}

struct CheckInSpacingCase {
    int setting;
    Duration sinceLast;
    bool posts;
};

TEST_F(CheckInHeartbeatFixture, ATickWellBeforeTheIntervalIsOverIsSkipped)
{
    reminders = {dueReminder(QStringLiteral("call Anna"), fromNow(100h))};
    const std::vector<CheckInSpacingCase> cases{{5, 12min, false}, {5, 13min, true}, {60, 50min, false}, {60, 52min, true}};
    for (const CheckInSpacingCase& c : cases) {
        const int period = std::max(c.setting, 15);
        store->clearAllMemory();
        switchOn(c.setting);
        // The last check-in lies `sinceLast` before the tick.
        store->setLastHeartbeatAt(Date(fromNow(std::chrono::minutes(period)).secondsSinceReferenceDate()
                                       - std::chrono::duration<double>(c.sinceLast).count()));
        const std::optional<Date> before = store->lastHeartbeatAt();
        time.advance(std::chrono::minutes(period));
        EXPECT_EQ(checkIns(), c.posts ? 1 : 0) << c.setting << " " << std::chrono::duration<double>(c.sinceLast).count();
        EXPECT_EQ(store->lastHeartbeatAt() != before, c.posts);
        enabled = false;
        time.settle();
    }
}

TEST_F(CheckInHeartbeatFixture, ARecentMessageOrNothingToReportLeavesTheChatAlone)
{
    switchOn(15);
    // Nothing to report: nothing posted or recorded, and the last check-in does not move.
    time.advance(15min);
    EXPECT_TRUE(store->messages().isEmpty());
    EXPECT_TRUE(store->events().isEmpty());
    EXPECT_FALSE(store->lastHeartbeatAt());

    reminders = {dueReminder(QStringLiteral("call Anna"), fromNow(10h))};
    time.advance(8min);
    store->appendUserMessage(QStringLiteral("hello"));
    time.advance(7min);  // the message is 7 minutes old at the tick
    EXPECT_EQ(checkIns(), 0);
    time.advance(15min);  // now 22 minutes
    EXPECT_EQ(checkIns(), 1);
}

TEST_F(CheckInHeartbeatFixture, TheChatShowsTheCleanedTextAndTheEventKeepsItAsItWas)
{
    workTimer = runningTimer(QStringLiteral("Fix \"login\" *now*"), fromNow(-1h), 0);
    switchOn(15);
    time.advance(15min);
    ASSERT_EQ(store->messages().size(), 1);
    EXPECT_EQ(store->messages()[0].content, QStringLiteral("Ploxen check-in: work timer 'Fix login now' running (~1h)."));
    ASSERT_EQ(store->events().size(), 1);
    EXPECT_EQ(store->events()[0].body, QStringLiteral("Ploxen check-in: work timer 'Fix \"login\" *now*' running (~1h)."));
}

TEST_F(CheckInHeartbeatFixture, SpacingSurvivesARestartAndEachAccountKeepsItsOwn)
{
    reminders = {dueReminder(QStringLiteral("call Anna"), fromNow(100h))};
    switchOn(60);
    time.advance(60min);
    ASSERT_EQ(checkIns(), 1);
    const std::optional<Date> postedA = store->lastHeartbeatAt();
    time.advance(1s);

    start();
    EXPECT_EQ(store->lastHeartbeatAt(), postedA);
    EXPECT_EQ(heartbeat->scheduledIntervalMinutes(), 60);

    // Account B has no check-in yet: its first comes a period after the switch, in its own chat.
    time.advance(20min);
    scope.transition(accountB);
    EXPECT_FALSE(store->lastHeartbeatAt());
    time.advance(60min);
    EXPECT_EQ(checkIns(), 1);
    EXPECT_EQ(store->lastHeartbeatAt(), now());
    time.advance(1s);
    scope.transition(accountA);
    EXPECT_EQ(store->lastHeartbeatAt(), postedA);
    EXPECT_EQ(checkIns(), 1);
}

}  // namespace checkInHeartbeatTests
}  // namespace ploxen
