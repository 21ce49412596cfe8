/*
 * Checks the way from parsed intents to what the user sees and hears, in two halves. The first
 * runs a coordinator over recording operations and compares the outcome and, in many tests, the
 * exact list of calls, so a wrong order or an extra call fails as surely as a wrong text. The
 * second gives presentations to the effect presenter, first over recording lambdas and then bound
 * to a real SoundManager, a notification center and recording targets. Most cases sit in tables,
 * and rows that record calls get a fresh recorder so that nothing carries over from the row
 * before.
 */
#include "notes/timers/TimeCommandCoordinator.h"

#include "records/AppNotifications.h"
#include "audio/SoundManager.h"
#include "platform/NotificationCenter.h"
#include "platform/SoundPlayback.h"
#include "support/EventLoop.h"
#include "support/LogCapture.h"
#include "support/QtPrinters.h"
#include "support/TaskResult.h"
#include "notes/timers/TimeCommandEffectPresenter.h"
#include "notes/timers/RecordingTimersFake.h"
#include "notes/timers/TimeCommandTargetsFake.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QSet>
#include <QTimeZone>
#include <QUrl>

#include <cmath>
#include <limits>
#include <type_traits>

using namespace ploxen;

namespace {

using Action = TimerIntentAction;
using test::RecordingTimers;

// The outcome of a time command; every fake answers at once.
std::optional<TimeCommandOutcome> run(const TimeCommandCoordinator& coordinator, std::optional<CountdownTimerIntent> countdown,
                                      std::optional<ReminderIntent> reminder, std::optional<TimerIntent> timer)
{
    // This time only drives the task to its end. The moment that a reminder is compared with comes
    // from the coordinator's own now operation, so the two need not agree.
    test::VirtualTime time;
    return test::finishOn(time, coordinator.executeFirst(std::move(countdown), std::move(reminder), std::move(timer)));
}

TimeCommandOutcome toast(const QString& message)
{
    // The message appears twice, as the final text and in the presentation, and a test compares
    // both. The flag between them is false here and true in the outcome of a reminder that was
    // set.
    return TimeCommandOutcome{message, false, TimeCommandPresentation::toast(message)};
}

// A reminder not set: said in a toast that goes with the error sound.
TimeCommandOutcome refusal(const QString& message)
{
    // Differs from a toast in the presentation alone, so comparing whole outcomes is what tells a
    // refused reminder from an ordinary answer with the same words.
    return TimeCommandOutcome{message, false, TimeCommandPresentation::refusal(message)};
}

// The offset counts east of UTC, so 3600 gives a moment one hour earlier than the same clock time
// with 0.
Date dateAt(int year, int month, int day, int hour, int minute, int offsetSeconds = 0)
{
    return Date::fromDateTime(QDateTime(QDate(year, month, day), QTime(hour, minute), QTimeZone(offsetSeconds)));
}

// Due at 08:30 UTC, 90 minutes after the recorder's default now of 07:00, so it is still ahead and
// can be set.
const ReminderIntent kStretch{QStringLiteral("stretch"), dateAt(2026, 3, 1, 9, 30, 3600), std::nullopt};

}  // namespace

// A move-only member added to the coordinator or its operations would stop the build here.
static_assert(std::is_copy_constructible_v<TimeCommandCoordinator>, "the delegate keeps a copy");

// ---- Precedence

TEST(TimeCommandCoordinator, CountdownIntentWinsOverReminderAndTimer)
{
    RecordingTimers timers;
    const auto outcome = run(timers.coordinator(), CountdownTimerIntent{90, QStringLiteral("Tea")}, kStretch,
                                                           TimerIntent{Action::stop()});
    EXPECT_EQ(outcome, toast("countdown started"));
    // Neither createReminder nor prepareForStop is in the list, so the reminder and the stop were
    // not begun, rather than merely left out of the answer.
    EXPECT_EQ(timers.calls, (QStringList{"countdownState", "startCountdown 90 Tea"}));
}

TEST(TimeCommandCoordinator, BlankReminderEndsTheSearchWithoutConsultingTheTimerIntent)
{
    RecordingTimers timers;
    // Holds only white space, with a newline, a tab and the paragraph separator U+2029 among it,
    // so trimming leaves nothing.
    const ReminderIntent blank{QStringLiteral(" \n\t\u2029 "), dateAt(2026, 3, 1, 9, 30), std::nullopt};
    // The reminder still claims the command although it has no text: the result is no outcome at
    // all, and the stop given beside it is not carried out.
    EXPECT_EQ(run(timers.coordinator(), std::nullopt, blank, TimerIntent{Action::stop()}), std::nullopt);
    EXPECT_TRUE(timers.calls.isEmpty()) << timers.calls.join(", ").toStdString();
}

TEST(TimeCommandCoordinator, NoIntentIsNoTimeCommand)
{
    RecordingTimers timers;
    // With nothing parsed the result is nullopt and not an outcome with an empty text, so a caller
    // can tell the two apart.
    EXPECT_EQ(run(timers.coordinator(), std::nullopt, std::nullopt, std::nullopt), std::nullopt);
    EXPECT_TRUE(timers.calls.isEmpty());
}

// ---- Timer actions

struct TimerActionCase {
    // Becomes part of the GoogleTest name, so it may hold only letters, digits and underscores and
    // must be unique within its instantiation.
    const char* name;
    TimerIntentAction action;
    CountdownTimerState countdown;
    // The complete list in order, compared as a whole. A row with an empty list therefore states
    // that no recorded operation may run.
    QStringList calls;
    std::optional<TimeCommandOutcome> outcome;
    // A finished countdown waits for its answer; the work timer's state.
    bool finishedWaits = false;
    // The last two fields have defaults, so most rows leave them out. Rows are filled by position,
    // which is why a row that sets this one has to spell out the flag before it, as PauseBoth does
    // with false.
    WorkTimerState work = WorkTimerState::idle;
};

// One test body shared by three instantiations below: commands that name no timer, commands that
// name one or both, and commands given while a finished countdown waits.
class TimeCommandTimerActions : public ::testing::TestWithParam<TimerActionCase> {};

TEST_P(TimeCommandTimerActions, ReachTheRightTimer)
{
    const TimerActionCase& c = GetParam();
    RecordingTimers timers;
    timers.countdown = c.countdown;
    // Makes prepareForStop answer with a text. A stop that names no timer, or names the countdown,
    // then ends there with that text as its whole answer: with the countdown running,
    // prepareForStop is still the only call. A stop of both goes on instead and joins three
    // messages, the dismissal first, then the countdown's and the work timer's.
    timers.finishedCountdownWaits = c.finishedWaits;
    // Matters to commands for both timers, which act only on those that are going. Reading it
    // leaves no trace in calls.
    timers.workTimerState = c.work;
    EXPECT_EQ(run(timers.coordinator(), std::nullopt, std::nullopt, TimerIntent{c.action}), c.outcome);
    EXPECT_EQ(timers.calls, c.calls);
}

using S = CountdownTimerState;
// Without a named timer the countdown's state decides: idle sends the command to the work timer,
// running or paused to the countdown. So a pause with S::idle gives countdownState,
// pauseWorkTimer, and with S::running countdownState, pauseCountdown. Starting work and opening
// the panel do not ask for the state. Starting a countdown does, and uses it for the toast: over
// an idle one it has the default duration, over a running or paused one kReplacementToastSeconds.
// A stop calls prepareForStop before it asks.
INSTANTIATE_TEST_SUITE_P(
    TimeCommandCoordinator, TimeCommandTimerActions,
    ::testing::Values(
        TimerActionCase{"StartWorkWithoutTaskIsUntitled", Action::startWork(), S::running,
                        {"startWorkTimer [Untitled Task]"}, toast("work timer started")},
        TimerActionCase{"StartWorkEmptyTaskPassesUnchanged", Action::startWork(QString("")), S::idle,
                        {"startWorkTimer []"}, toast("work timer started")},
        TimerActionCase{"StartWorkNamedTask", Action::startWork(QString("Report")), S::idle,
                        {"startWorkTimer [Report]"}, toast("work timer started")},
        TimerActionCase{"StartCountdown", Action::startCountdown(300), S::idle, {"countdownState", "startCountdown 300 <none>"},
                        toast("countdown started")},
        // The engine's message says what the new countdown replaced; its toast stays to be read.
        TimerActionCase{"StartCountdownOverARunningOneStaysToBeRead", Action::startCountdown(300), S::running,
                        {"countdownState", "startCountdown 300 <none>"},
                        TimeCommandOutcome{"countdown started", false,
                                           TimeCommandPresentation::toast("countdown started", TimeCommandCoordinator::kReplacementToastSeconds)}},
        TimerActionCase{"StartCountdownOverAPausedOneStaysToBeRead", Action::startCountdown(300), S::paused,
                        {"countdownState", "startCountdown 300 <none>"},
                        TimeCommandOutcome{"countdown started", false,
                                           TimeCommandPresentation::toast("countdown started", TimeCommandCoordinator::kReplacementToastSeconds)}},
        TimerActionCase{"OpenPanelCallsNoTimer", Action::openPanel(), S::running, {},
                        TimeCommandOutcome{"Opened timer", false, TimeCommandPresentation::openTimerPanel("Opened timer")}},
        TimerActionCase{"PauseWithCountdownIdleReachesWorkTimer", Action::pause(), S::idle,
                        {"countdownState", "pauseWorkTimer"}, toast("pauseWorkTimer message")},
        TimerActionCase{"PauseWithCountdownRunning", Action::pause(), S::running,
                        {"countdownState", "pauseCountdown"}, toast("pauseCountdown message")},
        TimerActionCase{"ResumeWithCountdownIdle", Action::resume(), S::idle, {"countdownState", "resumeWorkTimer"},
                        toast("resumeWorkTimer message")},
        TimerActionCase{"ResumeWithCountdownPaused", Action::resume(), S::paused,
                        {"countdownState", "resumeCountdown"}, toast("resumeCountdown message")},
        TimerActionCase{"StopSilencesAlarmsFirstThenCountdownIdle", Action::stop(), S::idle,
                        {"prepareForStop", "countdownState", "stopWorkTimer"}, toast("stopWorkTimer message")},
        TimerActionCase{"StopWithCountdownPausedStopsTheCountdown", Action::stop(), S::paused,
                        {"prepareForStop", "countdownState", "stopCountdown"}, toast("stopCountdown message")},
        TimerActionCase{"StopWithCountdownRunningStopsTheCountdown", Action::stop(), S::running,
                        {"prepareForStop", "countdownState", "stopCountdown"}, toast("stopCountdown message")},
        TimerActionCase{"StatusWithCountdownIdle", Action::status(), S::idle, {"countdownState", "workTimerStatus"},
                        toast("workTimerStatus message")},
        TimerActionCase{"StatusWithCountdownRunning", Action::status(), S::running,
                        {"countdownState", "countdownStatus"}, toast("countdownStatus message")}),
    [](const auto& info) { return std::string(info.param.name); });

// A timer the command names is the one it acts on, whatever the other one does: the work timer
// while a countdown runs, the countdown (which answers that none runs) while only the work timer
// does. A stop of the work timer leaves a ringing countdown alarm alone.
using T = TimerTarget;
// A command for one named timer goes straight to it, so countdownState is missing from those
// lists; a command for both asks again, as each timer is checked. Where both act, the countdown
// comes first and the messages are joined by a full stop and a space, as in "pauseCountdown
// message. pauseWorkTimer message". Where neither is going, the answer "No active timer" comes
// without a pause, resume or stop operation being called.
INSTANTIATE_TEST_SUITE_P(
    NamedTimers, TimeCommandTimerActions,
    ::testing::Values(
        TimerActionCase{"StopTheWorkTimerWhileACountdownRuns", Action::stop(T::workTimer), S::running, {"stopWorkTimer"},
                        toast("stopWorkTimer message")},
        TimerActionCase{"PauseTheWorkTimerWhileACountdownRuns", Action::pause(T::workTimer), S::running, {"pauseWorkTimer"},
                        toast("pauseWorkTimer message")},
        TimerActionCase{"ResumeTheWorkTimerWhileACountdownIsPaused", Action::resume(T::workTimer), S::paused,
                        {"resumeWorkTimer"}, toast("resumeWorkTimer message")},
        TimerActionCase{"StatusOfTheWorkTimerWhileACountdownRuns", Action::status(T::workTimer), S::running,
                        {"workTimerStatus"}, toast("workTimerStatus message")},
        TimerActionCase{"CancelTheCountdownWithOnlyTheWorkTimerRunning", Action::stop(T::countdown), S::idle,
                        {"prepareForStop", "stopCountdown"}, toast("stopCountdown message")},
        TimerActionCase{"PauseTheCountdownWithOnlyTheWorkTimerRunning", Action::pause(T::countdown), S::idle,
                        {"pauseCountdown"}, toast("pauseCountdown message")},
        TimerActionCase{"StatusOfTheCountdown", Action::status(T::countdown), S::paused, {"countdownStatus"},
                        toast("countdownStatus message")},
        // Both, only where both are asked for: each that is going, and what each says.
        TimerActionCase{"PauseBoth", Action::pause(T::both), S::running, {"countdownState", "pauseCountdown", "pauseWorkTimer"},
                        toast("pauseCountdown message. pauseWorkTimer message"), false, WorkTimerState::running},
        TimerActionCase{"StopBothWithOnlyTheWorkTimerGoing", Action::stop(T::both), S::idle,
                        {"prepareForStop", "countdownState", "stopWorkTimer"}, toast("stopWorkTimer message"), false,
                        WorkTimerState::running},
        TimerActionCase{"ResumeBothWithNeitherGoing", Action::resume(T::both), S::idle, {"countdownState"},
                        toast("No active timer")}),
    [](const auto& info) { return std::string(info.param.name); });

// Every timer command while a finished countdown waits for its answer. Only a stop ends it, and its
// answer says so, never that no timer ran; one command acts on one timer, so a timer running
// beside it runs on. A start, a pause, a resume or a status leave it waiting, as does a stop of the
// work timer by name; a stop of both ends it and stops both.
INSTANTIATE_TEST_SUITE_P(
    AFinishedCountdownWaits, TimeCommandTimerActions,
    ::testing::Values(
        TimerActionCase{"StartACountdown", Action::startCountdown(300), S::idle, {"countdownState", "startCountdown 300 <none>"},
                        toast("countdown started"), true},
        TimerActionCase{"Pause", Action::pause(), S::idle, {"countdownState", "pauseWorkTimer"}, toast("pauseWorkTimer message"), true},
        TimerActionCase{"Resume", Action::resume(), S::idle, {"countdownState", "resumeWorkTimer"}, toast("resumeWorkTimer message"), true},
        TimerActionCase{"Status", Action::status(), S::idle, {"countdownState", "workTimerStatus"}, toast("workTimerStatus message"), true},
        TimerActionCase{"StopWithNothingRunning", Action::stop(), S::idle, {"prepareForStop"}, toast("Countdown alert dismissed"), true},
        TimerActionCase{"StopTheCountdownByNameWithNothingRunning", Action::stop(T::countdown), S::idle, {"prepareForStop"},
                        toast("Countdown alert dismissed"), true},
        TimerActionCase{"StopWithACountdownRunning", Action::stop(), S::running, {"prepareForStop"}, toast("Countdown alert dismissed"), true},
        TimerActionCase{"StopWithTheWorkTimerRunning", Action::stop(), S::idle, {"prepareForStop"}, toast("Countdown alert dismissed"), true,
                        WorkTimerState::running},
        TimerActionCase{"StopTheWorkTimerByName", Action::stop(T::workTimer), S::idle, {"stopWorkTimer"}, toast("stopWorkTimer message"), true,
                        WorkTimerState::running},
        TimerActionCase{"StopBoth", Action::stop(T::both), S::running, {"prepareForStop", "countdownState", "stopCountdown", "stopWorkTimer"},
                        toast("Countdown alert dismissed. stopCountdown message. stopWorkTimer message"), true, WorkTimerState::running}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Reminders

// The application's locale for a test, then the previous one again.
struct PinnedLocale {
    // A default-constructed QLocale takes the current default, and members are initialised before
    // the constructor's body runs. This therefore holds the old locale by the time setDefault
    // replaces it.
    const QLocale before;
    explicit PinnedLocale(const QLocale& locale) { QLocale::setDefault(locale); }
    // Runs as well when a failed ASSERT leaves the test early, so the pinned locale does not reach
    // the tests that follow.
    ~PinnedLocale() { QLocale::setDefault(before); }
};

TEST(TimeCommandCoordinator, ReminderStoresTheTrimmedTextAndConfirmsInTheUsersWords)
{
    // The expected wording holds for en_US, with its 12-hour clock and the narrow no-break space
    // U+202F before AM, and would differ under another default locale.
    const PinnedLocale english(QLocale(QStringLiteral("en_US")));
    RecordingTimers timers;
    // Given so that the comparison with the stored intent also shows the recurrence arriving
    // unchanged.
    const auto recurrence = ReminderRecurrence::make(1440);
    const ReminderIntent spoken{QStringLiteral("  stretch\n"), dateAt(2026, 3, 1, 9, 30, 3600), recurrence};

    // The stop is there to be ignored: a reminder with text comes before a timer intent, and the
    // list of calls at the end has no trace of the stop.
    const auto outcome = run(timers.coordinator(), std::nullopt, spoken, TimerIntent{Action::stop()});

    // 9:30 at UTC+1 is 08:30 in the tests' zone (UTC); the preview names the wording and when.
    EXPECT_EQ(outcome, (TimeCommandOutcome{QStringLiteral("Reminder set for today at 8:30\u202FAM"), true,
                                           TimeCommandPresentation::reminderPreview(QStringLiteral("stretch \u2014 today at 8:30\u202FAM"))}));
    ASSERT_EQ(timers.storedReminders.size(), 1);
    // Only the text changes on the way to the store, losing its spaces and newline; the due moment
    // is the one that was spoken.
    EXPECT_EQ(timers.storedReminders[0], (ReminderIntent{"stretch", spoken.dueAt, recurrence}));
    // The write is asked about after the reminder is created, and the confirmation depends on both
    // answers.
    EXPECT_EQ(timers.calls, (QStringList{"createReminder", "remindersWritten"}));
}

TEST(TimeCommandCoordinator, RefusedReminderIsReportedNotConfirmed)
{
    // Not written: the store keeps it, but its write did not reach the disk.
    for (const auto reason : {ReminderCreationFailure::notSignedIn, ReminderCreationFailure::notStored, ReminderCreationFailure::notWritten}) {
        RecordingTimers timers;
        // The third reason does not come from createReminder here. Storing succeeds, then
        // remindersWritten answers false, and the coordinator itself has to turn that into
        // notWritten. The other two reasons are returned by createReminder as they are.
        if (reason == ReminderCreationFailure::notWritten)
            timers.remindersReachDisk = false;
        else
            timers.refuseReminders = reason;
        test::LogCapture log;
        const auto outcome = run(timers.coordinator(), std::nullopt, kStretch, std::nullopt);
        // Stops the test before the outcome is dereferenced below, which would be undefined for an
        // empty optional.
        ASSERT_TRUE(outcome);
        EXPECT_FALSE(outcome->finalText.startsWith("Reminder set")) << outcome->finalText.toStdString();
        EXPECT_TRUE(outcome->finalText.startsWith("Reminder not saved")) << outcome->finalText.toStdString();
        EXPECT_EQ(*outcome, refusal(userMessage(reason)));
        EXPECT_TRUE(log.texts().join('\n').contains("[TimeCommandCoordinator] Reminder not stored"));
    }
    // Three texts in a set of size 3 are three different texts. The loop alone would also pass if
    // all the reasons shared one message.
    EXPECT_EQ((QSet<QString>{userMessage(ReminderCreationFailure::notSignedIn), userMessage(ReminderCreationFailure::notStored),
                             userMessage(ReminderCreationFailure::notWritten)})
                  .size(),
              3);
}

TEST(TimeCommandCoordinator, ReminderAtAnUnwritableMomentIsRefusedAndNotStored)
{
    // Not a number, infinite, and two finite values far outside the calendar, one in each
    // direction: -1e18 seconds lies about 32 billion years back. A check for finite values alone
    // would let the last two through.
    for (const double seconds : {std::nan(""), std::numeric_limits<double>::infinity(), 1e300, -1e18}) {
        RecordingTimers timers;
        test::LogCapture log;
        const auto outcome = run(timers.coordinator(),
            std::nullopt, ReminderIntent{"stretch", Date(seconds), std::nullopt}, std::nullopt);
        EXPECT_EQ(outcome, refusal("Reminder not set: its time could not be read.")) << seconds;
        // No call at all means that the time is judged before createReminder, so a moment that
        // cannot be written does not get to the store.
        EXPECT_TRUE(timers.calls.isEmpty()) << seconds;
    }
}

TEST(TimeCommandCoordinator, ConfirmationDateText)
{
    const PinnedLocale english(QLocale(QStringLiteral("en_US")));
    // Today and tomorrow go by calendar day and not by 24 hours: midnight on March 2 is only 17
    // hours after this moment and reads as tomorrow. March 3 and the day before, February 28, get
    // the full date instead.
    const Date now = dateAt(2026, 3, 1, 7, 0);
    const struct {
        Date date;
        // Empty in the rows whose date is not a number or falls outside the years 1 to 9999. The
        // last minute of 9999 is still written out, and one second before year 1 is not.
        std::optional<QString> text;
    } cases[] = {
        {dateAt(2026, 3, 1, 23, 59), QStringLiteral("today at 11:59\u202FPM")},
        {dateAt(2026, 3, 1, 8, 29).addingSeconds(59.9), QStringLiteral("today at 8:29\u202FAM")},  // cut, not rounded up
        {dateAt(2026, 3, 2, 0, 0), QStringLiteral("tomorrow at 12:00\u202FAM")},
        {dateAt(2026, 3, 3, 9, 0), QStringLiteral("Mar 3, 2026 at 9:00\u202FAM")},
        {dateAt(2026, 2, 28, 18, 0), QStringLiteral("Feb 28, 2026 at 6:00\u202FPM")},
        {dateAt(9999, 12, 31, 23, 59), QStringLiteral("Dec 31, 9999 at 11:59\u202FPM")},
        {dateAt(1, 1, 1, 0, 0).addingSeconds(-1), std::nullopt},  // before year 1
        {Date::fromUnixSeconds(253402300800.0), std::nullopt},  // year 10000
        {Date(std::nan("")), std::nullopt},
    };
    // The raw seconds are printed on failure because the rows without a text would otherwise look
    // alike.
    for (const auto& c : cases)
        EXPECT_EQ(TimeCommandCoordinator::confirmationDateText(c.date, now), c.text) << c.date.secondsSinceReferenceDate();
}

// A reminder at a moment already past (a clock time of today said after it, or one reached while
// the command was on its way) is read, and not set: the answer says it has passed, whatever the
// seconds, and nothing is stored; a moment one second ahead is set.
TEST(TimeCommandCoordinator, AReminderWhoseMomentIsNotAheadIsRefusedAsPassedAndNotStored)
{
    const Date now = dateAt(2026, 3, 1, 21, 17);
    // Each refusal in the table ends with this sentence, so the rows hold only the part that
    // differs and the check adds the two together.
    const QString hint = QStringLiteral(" Say a time still ahead, like \u201Ctomorrow at 9\u201D or \u201Cin 20 minutes\u201D.");
    // A reminder due exactly now is refused, so the due moment has to be strictly later. Half a
    // second before 21:17:00 is 21:16:59.5, which reads 9:16 because seconds are cut and not
    // rounded. One second after now still reads 9:17, the same minute as now, and is set: the
    // comparison uses the full moment and not the minute shown.
    const struct {
        Date due;
        const char* refusal;  // none: set
    } cases[] = {
        {dateAt(2026, 3, 1, 21, 0), "Reminder not set: today at 9:00\u202FPM has already passed."},
        {dateAt(2026, 3, 1, 7, 0), "Reminder not set: today at 7:00\u202FAM has already passed."},
        {now, "Reminder not set: today at 9:17\u202FPM has already passed."},
        {now.addingSeconds(-0.5), "Reminder not set: today at 9:16\u202FPM has already passed."},
        {dateAt(2026, 2, 28, 20, 0), "Reminder not set: Feb 28, 2026 at 8:00\u202FPM has already passed."},
        {now.addingSeconds(1), nullptr},
    };
    for (const auto& c : cases) {
        RecordingTimers timers;
        // Replaces the recorder's default of 07:00, against which the rows due in the evening of
        // March 1 would still be ahead.
        timers.now = now;
        const auto outcome = run(timers.coordinator(), std::nullopt, ReminderIntent{QStringLiteral("call mom"), c.due, std::nullopt}, std::nullopt);
        ASSERT_TRUE(outcome) << c.due.secondsSince(now);
        if (c.refusal) {
            EXPECT_EQ(*outcome, refusal(QString::fromUtf8(c.refusal) + hint)) << outcome->finalText.toStdString();
            // Looks for createReminder alone and not for an empty list, so the test does not
            // settle which other operations may run before the refusal.
            EXPECT_TRUE(timers.calls.filter(QStringLiteral("createReminder")).isEmpty()) << timers.calls.join(", ").toStdString();
        } else {
            // Compares the text up to the minute, which is enough to tell a set reminder from a
            // refused one.
            EXPECT_TRUE(outcome->finalText.startsWith(QStringLiteral("Reminder set for today at 9:17"))) << outcome->finalText.toStdString();
        }
    }
}

// ---- Operations left unset answer as the application does without its delegate

TEST(TimeCommandCoordinator, UnsetOperationsRefuseWithTheFallbackTexts)
{
    // Only the moment is given, before the reminder is due.
    TimeCommandCoordinator::Operations unset;
    unset.now = [] { return dateAt(2026, 3, 1, 7, 0); };
    // Apart from now, the operations stay unset here, so the answers below come from the
    // coordinator itself.
    const TimeCommandCoordinator bare{unset};
    const struct {
        TimerIntentAction action;
        const char* text;
    } cases[] = {
        {Action::startCountdown(60), "Invalid timer duration"}, {Action::startWork(), "Timer unavailable"},
        {Action::pause(), "No active timer to pause"},          {Action::resume(), "No active timer to resume"},
        {Action::stop(), "No active timer"},                    {Action::status(), "No active timer"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(run(bare, std::nullopt, std::nullopt, TimerIntent{c.action}), toast(c.text)) << c.text;
    // A missing createReminder answers exactly like a store that returned notStored, error
    // presentation included, so the user is not told that a reminder was set. The timer commands
    // above get plain toasts instead.
    EXPECT_EQ(run(bare, std::nullopt, kStretch, std::nullopt),
              refusal(userMessage(ReminderCreationFailure::notStored)));
}

TEST(TimeCommandCoordinator, CopiesShareTheOperations)
{
    RecordingTimers timers;
    const TimeCommandCoordinator original = timers.coordinator();
    const TimeCommandCoordinator copy = original;  // NOLINT(performance-unnecessary-copy-initialization)
    // The operations hold a pointer to the one recorder and copying the coordinator copies that
    // pointer, so calls through the copy and through the original land in the same list, in the
    // order they were made.
    run(copy, std::nullopt, std::nullopt, TimerIntent{Action::pause()});
    run(original, std::nullopt, std::nullopt, TimerIntent{Action::status()});
    EXPECT_EQ(timers.calls, (QStringList{"countdownState", "pauseWorkTimer", "countdownState", "workTimerStatus"}));
}

// ---- Effect presenter

namespace {

// Presenter operations that record each effect in order.
TimeCommandEffectPresenter recordingPresenter(QStringList& effects, std::function<void()>* openAction = nullptr)
{
    // The lambdas refer to the caller's list and keep the caller's openAction pointer. Both must
    // outlive the presenter, and the list must also outlive a stored open action, which may add to
    // it after the presenter is gone.
    TimeCommandEffectPresenter::Operations ops;
    ops.markOverlaySuccess = [&effects] { effects.append("markOverlaySuccess"); };
    ops.showToast = [&effects](const QString& message, double seconds) {
        effects.append(QStringLiteral("showToast %1 %2s").arg(message).arg(seconds));
    };
    ops.playNoteSaved = [&effects] { effects.append("playNoteSaved"); };
    ops.playError = [&effects] { effects.append("playError"); };
    ops.showReminderPreview = [&effects, openAction](const QString& text, double duration, std::function<void()> onOpen) {
        // Built before onOpen is moved out below, since a moved-from function could read as empty.
        // The flag is printed as a number, so open=1 means that an action was passed.
        effects.append(QStringLiteral("showReminderPreview %1 %2s open=%3").arg(text).arg(duration).arg(bool(onOpen)));
        // Left null by tests that only look at the effects; the action is then dropped with the
        // parameter.
        if (openAction)
            *openAction = std::move(onOpen);
    };
    ops.cancelNotch = [&effects](bool force) { effects.append(QStringLiteral("cancelNotch %1").arg(force)); };
    ops.openSettings = [&effects] { effects.append("openSettings"); };
    ops.showWorkTimer = [&effects] { effects.append("showWorkTimer"); };
    ops.refreshWorkTimerUI = [&effects] { effects.append("refreshWorkTimerUI"); };
    ops.openReminders = [&effects] { effects.append("openReminders"); };
    return TimeCommandEffectPresenter(std::move(ops));
}

}  // namespace

TEST(TimeCommandEffectPresenter, EachPresentationAppliesItsEffectsInOrder)
{
    // The lists fix the order as well as the effects. Each one ends with refreshWorkTimerUI, and
    // the refusal is the one that starts without markOverlaySuccess. For a reminder the preview is
    // shown before the notch is cancelled, and for the panel the settings open before the work
    // timer is shown in them. A toast without a duration of its own gets 1.15 seconds, while one
    // made with 4.0 prints as 4s because the number is written in its shortest form.
    const struct {
        TimeCommandPresentation presentation;
        QStringList effects;
    } cases[] = {
        {TimeCommandPresentation::toast("No active timer"),
         {"markOverlaySuccess", "showToast No active timer 1.15s", "refreshWorkTimerUI"}},
        {TimeCommandPresentation::toast("Countdown started: 04:00, replacing the running countdown (01:50 left)", 4.0),
         {"markOverlaySuccess", "showToast Countdown started: 04:00, replacing the running countdown (01:50 left) 4s",
          "refreshWorkTimerUI"}},
        // Nothing was done: no success look, and the dictation's failure shows the message.
        {TimeCommandPresentation::refusal("Reminder not set"), {"playError", "refreshWorkTimerUI"}},
        {TimeCommandPresentation::reminderPreview("stretch"),
         {"markOverlaySuccess", "playNoteSaved", "showReminderPreview stretch 4s open=1", "cancelNotch 1",
          "refreshWorkTimerUI"}},
        {TimeCommandPresentation::openTimerPanel("Opened timer"),
         {"markOverlaySuccess", "openSettings", "showWorkTimer", "showToast Opened timer 1.15s", "refreshWorkTimerUI"}},
    };
    for (const auto& c : cases) {
        QStringList effects;
        // The presenter is a temporary that is gone after this statement, so what the list holds
        // here was done while apply ran.
        recordingPresenter(effects).apply(c.presentation);
        EXPECT_EQ(effects, c.effects);
    }
}

TEST(TimeCommandEffectPresenter, OpeningTheReminderPreviewOpensRemindersOnALaterTurn)
{
    QStringList effects;
    std::function<void()> open;
    recordingPresenter(effects, &open).apply(TimeCommandPresentation::reminderPreview("stretch"));
    // Calling an empty std::function would throw, so the test stops here if no action was handed
    // over.
    ASSERT_TRUE(open);
    // Drops the effects of showing the preview, which leaves only what opening it adds.
    effects.clear();

    open();  // the presenter itself is gone by now
    // Still empty straight after the call: the action queues openReminders for the event loop and
    // does not run it in place. An implementation that opened the reminders at once would fail
    // here, before processEvents gives the queued work its turn.
    EXPECT_TRUE(effects.isEmpty());
    test::processEvents();
    EXPECT_EQ(effects, QStringList{"openReminders"});
}

namespace {

// Players that note each clip they are asked to play.
struct NotingPlayers final : SoundPlayerFactory {
    QStringList played;
    struct Player final : SoundPlayer {
        // Points into the factory, which must therefore outlive the players it has made.
        QStringList* played;
        QString clip;
        void setVolume(float) override {}
        void setLoopingForever(bool) override {}
        void play() override { played->append(clip); }
        void stop() override {}
        // Never reports a clip as still sounding, so a player made earlier does not look busy when
        // the next sound is asked for.
        bool isPlaying() const override { return false; }
    };
    std::unique_ptr<SoundPlayer> create(const QUrl& url, QString*) override
    {
        auto player = std::make_unique<Player>();
        player->played = &played;
        player->clip = url.fileName();
        return player;
    }
};

// Puts a real SoundManager and NotificationCenter behind the live presenter and records what
// reaches them. The players and the clock are declared before the manager that gets pointers to
// them, and so are destroyed after it. The observer and the closures of the presenter capture this
// object, so it has to stay in place while they are in use.
struct LiveFixture {
    NotingPlayers players;
    VirtualClock clock;
    std::unique_ptr<SoundManager> sounds;
    NotificationCenter notifications;
    test::RecordingTimeCommandTargets targets;
    QStringList callerClosures;
    int showWorkTimerPosts = 0;
    NotificationCenter::Token observer;

    LiveFixture()
    {
        SoundManager::Services services;
        services.players = &players;
        services.clock = &clock;
        // Builds an address from the name and the extension without looking for a file. None has
        // to exist, because the players only note the name.
        services.locateResource = [](const QString& file, const QString& ext) -> std::optional<QUrl> {
            return QUrl(QStringLiteral("file:///sounds/") + file + '.' + ext);
        };
        sounds = std::make_unique<SoundManager>(services);
        observer = notifications.addObserver(QString(AppNotifications::showWorkTimer), nullptr, [this](const Notification&) {
            ++showWorkTimerPosts;
            // Written to the same journal as the overlay, the notch and the caller's closures, so
            // a single list shows the order across all of them.
            targets.journal.append("posted showWorkTimer");
        });
    }

    // Overlay and notch are parameters and not taken from the fixture, so that a test can also
    // pass null for them. The closures append to the fixture's journal, which is why the presenter
    // must not be used after the fixture is gone.
    TimeCommandEffectPresenter presenter(TimeCommandOverlay* overlay, TimeCommandNotch* notch)
    {
        return TimeCommandEffectPresenter::live(
            overlay, notch, sounds.get(), notifications, [this] { targets.journal.append("caller.openSettings"); },
            [this] { targets.journal.append("caller.openReminders"); },
            [this] { targets.journal.append("caller.refreshWorkTimerUI"); });
    }
};

}  // namespace

TEST(TimeCommandEffectPresenter, LiveBindingReachesOverlayNotchSoundAndMainWindow)
{
    LiveFixture live;
    test::LogCapture log;

    // One object stands in for both the overlay and the notch, so their calls are journalled in
    // the order in which they happen.
    live.presenter(&live.targets, &live.targets).apply(TimeCommandPresentation::reminderPreview("stretch"));
    EXPECT_EQ(live.targets.journal, (QStringList{"overlay.success", "overlay.reminderPreview stretch 4s",
                                                 "notch.cancelAndHide force=true", "caller.refreshWorkTimerUI"}));
    // Sounds leave no entry in the journal, so the clip is checked here by itself; its place among
    // the other effects is covered by the recording presenter's test.
    EXPECT_EQ(live.players.played, QStringList{"start_2.mp3"});
    ASSERT_TRUE(live.targets.lastOpenAction);
    // Cleared so that the next comparison sees only what the open action causes. The presenter
    // that made the action is already gone by then.
    live.targets.journal.clear();
    live.targets.lastOpenAction();
    test::processEvents();
    EXPECT_EQ(live.targets.journal, QStringList{"caller.openReminders"});

    live.targets.journal.clear();
    live.presenter(&live.targets, &live.targets).apply(TimeCommandPresentation::openTimerPanel("Opened timer"));
    EXPECT_EQ(live.targets.journal, (QStringList{"overlay.success", "caller.openSettings", "posted showWorkTimer",
                                                 "overlay.toast Opened timer 1.15s", "caller.refreshWorkTimerUI"}));
    // The journal shows where the post comes among the effects, and this count shows that the
    // observer was called once over the whole test.
    EXPECT_EQ(live.showWorkTimerPosts, 1);
}

// A reminder set is a saved item and sounds as one (a result sound, not the recording's warning);
// one refused sounds as an error; other answers of a time command bring no sound of their own.
TEST(TimeCommandEffectPresenter, ASetReminderSoundsSavedARefusedOneSoundsAnErrorAndNeitherWarns)
{
    // The clip lists are compared whole, so an empty one means that the answer must stay silent.
    // That holds for a toast that speaks of a reminder already set: the presentation decides on
    // the sound, not the words.
    const struct {
        TimeCommandPresentation presentation;
        QStringList clips;
    } cases[] = {
        {TimeCommandPresentation::reminderPreview("stretch"), {"start_2.mp3"}},
        {TimeCommandPresentation::refusal("Reminder not set: its time could not be read."), {"error-cancel.mp3"}},
        {TimeCommandPresentation::toast("Reminder already set for today at 9:00 PM"), {}},
        {TimeCommandPresentation::toast("Countdown started: 10:00"), {}},
    };
    for (const auto& c : cases) {
        // Each presentation is tried with the recording scope on and off and must give the same
        // clips both times, which shows that its sound does not depend on that scope.
        for (const bool recordingSounds : {true, false}) {
            // Created inside the inner loop, so the four presentations with two settings each use
            // eight separate fixtures and played holds the clips of one apply alone.
            LiveFixture live;
            // Sounds of the recording itself off, result sounds on: a reminder's sound still plays.
            live.sounds->setScopeEnabled(SoundScope::recording, recordingSounds);
            test::LogCapture log;
            live.presenter(&live.targets, &live.targets).apply(c.presentation);
            EXPECT_EQ(live.players.played, c.clips) << live.targets.journal.join(" | ").toStdString();
            EXPECT_FALSE(log.texts().join('\n').contains("warning sound"));
        }
    }
}

TEST(TimeCommandEffectPresenter, LiveBindingWithoutOverlayOrNotchStillRefreshes)
{
    LiveFixture live;
    live.presenter(nullptr, nullptr).apply(TimeCommandPresentation::reminderPreview("stretch"));
    live.presenter(nullptr, nullptr).apply(TimeCommandPresentation::toast("No active timer"));
    // With both targets null their effects are left out, and each of the two presentations still
    // ends with its refresh. Sounds are not journalled, so this list says nothing about whether
    // the reminder's clip was played.
    EXPECT_EQ(live.targets.journal, (QStringList{"caller.refreshWorkTimerUI", "caller.refreshWorkTimerUI"}));
}
