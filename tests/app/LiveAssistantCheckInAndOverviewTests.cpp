// The chat's check-in and its overview answers over the real settings store: the switch, the
// clamped interval, the running work timer and the reminders come from the account's settings; an
// overview question is answered by the reply ladder from the account's notes without the model.

#include "app/live/LiveAssistantCheckInHeartbeat.h"
#include "app/live/LiveLifeMemoryOverview.h"

#include "settings/SettingsStore.h"
#include "support/FakeSettingsServices.h"
#include "support/QtPrinters.h"
#include "support/TaskResult.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace ploxen {
namespace liveCheckInAndOverviewTests {

using namespace std::chrono_literals;

// The fixture puts a signed-in account's settings and a chat memory store on one virtual clock, so
// a test changes settings or notes, moves time by hand and reads what comes out. One test lets
// settings changes drive a heartbeat, which posts its line into the memory store. The other binds
// a reply ladder to a snapshot of the same settings and memory and asks it questions. The members
// build on each other in the order they are declared: settings, time and queue come from signedIn,
// and memory needs the queue.
struct LiveCheckInAndOverviewTest : ::testing::Test {
    QTemporaryDir folder;
    test::SignedIn signedIn;
    SettingsStore& settings = signedIn.make();
    test::VirtualTime& time = signedIn.h.time;
    ManualSerialQueue& queue = time.queue(QStringLiteral("assistant-memory"));
    AssistantMemoryStore memory{
        {.scope = signedIn.h.scope, .baseFolder = folder.path(), .saveQueue = queue, .scheduler = time.scheduler()}};

    // Counts from the virtual clock at the moment of the call, so the same offset gives a later
    // date once time has advanced; negative seconds lie in the past.
    Date fromNow(double seconds) { return Date(Date::fromDateTime(time.clock().wallNow()).secondsSinceReferenceDate() + seconds); }
};

TEST_F(LiveCheckInAndOverviewTest, TheCheckInFollowsTheSettingsAndReportsTheAccountsTimerAndReminders)
{
    const auto heartbeat = LiveAssistantCheckInHeartbeat::make(settings, memory, time.scheduler());
    settings.assistantHeartbeatIntervalMinutes = 5;
    settings.enableAdminAssistantHeartbeat = true;
    // Changed settings reach the heartbeat only once pending work has run. Without this the
    // clamped interval could not be read yet: 5 minutes becomes 15.
    time.settle();
    EXPECT_EQ(settings.assistantHeartbeatIntervalMinutes(), 15);
    EXPECT_EQ(heartbeat->scheduledIntervalMinutes(), 15);

    ReminderEntry reminder;
    reminder.text = QStringLiteral("Call Anna");
    // The text is written 15 minutes from now, so the extra 15 minutes and 60 seconds leave 2 h 1
    // min by then, reported as ~2h.
    reminder.dueAt = fromNow(2 * 3600 + 15 * 60 + 60);
    settings.reminders = QList<ReminderEntry>{reminder};
    WorkTimerSnapshot timer;
    timer.taskName = QStringLiteral("Report");
    // 45 minutes already worked plus the 15 until the check-in make the ~1h in the message.
    timer.startedAt = fromNow(-45 * 60);
    settings.activeWorkTimerSnapshot = timer;
    time.advance(15min);
    ASSERT_EQ(memory.messages().size(), 1);
    EXPECT_EQ(memory.messages()[0].content, QStringLiteral("Ploxen check-in: work timer 'Report' running (~1h), next reminder in ~2h."));

    settings.enableAdminAssistantHeartbeat = false;
    time.settle();
    EXPECT_FALSE(heartbeat->scheduledIntervalMinutes());
}

TEST_F(LiveCheckInAndOverviewTest, AnOverviewQuestionIsAnsweredFromTheAccountsNotesWithoutTheModel)
{
    NoteEntry release = NoteEntry::make({.createdAt = fromNow(-600), .text = QStringLiteral("Release checklist: build, tests, deploy")});
    NoteEntry groceries = NoteEntry::make({.createdAt = fromNow(-300), .text = QStringLiteral("Milch und Eier")});
    settings.notes = QList<NoteEntry>{groceries, release};
    AssistantReplyLadder::Operations ops;
    // The snapshot is taken when the ladder asks, not when it is bound, so it sees the settings
    // and the virtual time of that moment.
    ops.lifeMemory = [this] { return LiveLifeMemoryOverview::lifeMemoryOverviewSnapshot(settings, memory, fromNow(0)); };
    AssistantReplyLadder ladder(memory, signedIn.h.scope, ops);

    const auto overview = test::finishOn(time, ladder.generateReplyPackage(QStringLiteral("What topics are in my notes about the release?")));
    ASSERT_TRUE(overview);
    EXPECT_TRUE(overview->message.startsWith(QStringLiteral("# Ploxen Memory Checkpoint: the release\n"))) << overview->message.toStdString();
    // Sections count from zero, so this is the sixth line of the message, the first theme. The
    // groceries note does not match the release, hence 1 item from 1 note.
    const QString theme = overview->message.section(QLatin1Char('\n'), 5, 5);
    EXPECT_TRUE(theme.startsWith(QStringLiteral("- **Release and engineering workflow**: 1 item, latest "))) << theme.toStdString();
    EXPECT_TRUE(theme.endsWith(QStringLiteral(", from 1 note."))) << theme.toStdString();
    EXPECT_TRUE(overview->usedLocalContext);
    ASSERT_EQ(overview->sourceRefs.size(), 1);
    EXPECT_EQ(overview->sourceRefs[0].sourceRef, QStringLiteral("note:") + release.id.toString(QUuid::WithoutBraces).toUpper());

    // Any other question goes on down the ladder to the model (none here).
    const auto other = test::finishOn(time, ladder.generateReplyPackage(QStringLiteral("plan my day")));
    ASSERT_TRUE(other);
    EXPECT_EQ(other->message, AssistantReplyLadder::kModelUnavailable);
}

}  // namespace liveCheckInAndOverviewTests
}  // namespace ploxen
