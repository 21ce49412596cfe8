/*
 * Runs the notch coordinator against a fake compact panel on virtual time and checks what it
 * shows, when it hides and who may take the notch from whom. The fixture hands the coordinator
 * callbacks that record calls in plain members or answer from flags a test can flip. A test calls
 * the coordinator, moves time with advance, then reads the coordinator's state beside the fake's
 * model, visibility and call list. Delays are pinned by looking just before and just after the
 * moment they end, so a changed timing fails on one side or the other.
 */
#include "ui/notch/NotchPresentationCoordinator.h"

#include "support/EventLoop.h"
#include "support/LogCapture.h"
#include "ui/notch/FakeNotchCompactPanel.h"
#include "ui/notch/NotchLaunchIntroController.h"
#include "ui/theme/SpringValue.h"

#include <gtest/gtest.h>

#include <QTimeZone>

namespace ploxen {
namespace {

using NotchState = NotchPresentationState;
using ProgressPhase = NotchProgressPhase;

// Shared setup for the coordinator tests and the base of the parameterised ones. Its members are
// public because the case tables hold free lambdas that reach into the fixture to start a timer,
// click the compact or call the coordinator.
class NotchCoordinatorTest : public ::testing::Test {
public:
    NotchCoordinatorTest()
    {
        // The services are filled in the constructor body, when the members the lambdas reach
        // through this already exist.
        NotchPresentationCoordinator::Services s;
        s.compact = &compact;
        s.scheduler = &time.scheduler();
        // Answers from the flag at the moment of the call, so a test closes the card by clearing
        // timerPanelOpen.
        s.timerPanelVisible = [this] { return timerPanelOpen; };
        s.showTimerPanel = [this](const QString& name, NotchTimerMode, WorkTimerState, double, std::optional<QRectF> source,
                                  auto, auto, auto onStop, auto onDidClose) {
            timerPanelOpen = true;
            timerPanelShows << name;
            timerPanelSource = source;
            // An empty callback does not overwrite one kept from an earlier show, so the stored
            // stop and close are the last usable ones.
            if (onStop)
                timerPanelStop = onStop;
            if (onDidClose)
                timerPanelClose = onDidClose;
        };
        s.hasActiveReminder = [this] { return reminderActive; };
        s.showResearchPanel = [this](const NotchPresentationCoordinator::ResearchPanelRequest& request) {
            // False tells the coordinator that no panel opened. Nothing is recorded then, so
            // researchRequests lists just the panels that did open.
            if (!researchPanelAvailable)
                return false;
            researchRequests << request.topic;
            researchPanelSource = request.sourceFrame;
            researchPanelClose = request.onDidClose;
            return true;
        };
        s.announce = [this](const QString& words) { said << words; };
        s.showAgentPanel = [this] { agentCalls << QStringLiteral("show"); };
        s.hideAgentPanel = [this] { agentCalls << QStringLiteral("hide"); };
        notch = std::make_unique<NotchPresentationCoordinator>(s);
    }

    // Takes seconds, like the delays in the case tables, and runs what falls due on the virtual
    // scheduler within that span.
    void advance(double seconds) { time.advance(secondsToDuration(seconds)); }
    // One tick of a running work timer. Tests call it again to play the timer's regular refresh;
    // the last callback leaves a trace in stops, which shows whether a stop reached the timer's
    // owner.
    void workTimer(double elapsed = 10)
    {
        notch->showWorkTimerCompact(QStringLiteral("Write"), WorkTimerState::running, elapsed, [] {}, [] {},
                                    [this] { stops << QStringLiteral("stop"); });
    }
    // A reminder with no due moment: 30 seconds left reads \"Reminder 00:30\", and 0 makes it due,
    // with the bare word \"Reminder\" as its title.
    void reminder(double remaining = 30)
    {
        notch->showReminderCompact(QStringLiteral("Stretch"), remaining, std::nullopt, [] {}, [] {});
    }

    // The order of these three matters: the fake panel is built from the scheduler in time, and
    // the coordinator holds pointers to both. Members are destroyed in reverse, so the coordinator
    // goes first and never outlives what it points to.
    test::VirtualTime time;
    test::FakeNotchCompactPanel compact{time.scheduler()};
    std::unique_ptr<NotchPresentationCoordinator> notch;
    bool timerPanelOpen = false;
    // Starts true, so a pending reminder counts as still due unless a test clears this to say that
    // it was answered.
    bool reminderActive = true;
    bool researchPanelAvailable = true;
    QStringList timerPanelShows;
    std::optional<QRectF> timerPanelSource;
    std::function<void()> timerPanelStop;
    std::function<void()> timerPanelClose;
    QStringList researchRequests;
    std::optional<QRectF> researchPanelSource;
    std::function<void()> researchPanelClose;
    QStringList agentCalls;
    QStringList stops;
    // What the notch said to a screen reader, in order.
    QStringList said;
};

// --- Progress ------------------------------------------------------------------------------------------

struct ThrottleCase {
    // Also becomes the test's name, for which GoogleTest takes only letters, digits and
    // underscores; the same holds for the other case tables that pass their name to the suite.
    const char* name;
    ProgressPhase second;
    // None leaves the wording to the phase's default label, which the test then expects on the
    // pill.
    std::optional<QString> secondText;
    // Seconds between the first update and the second.
    double gap;
    bool shown;
};

class NotchProgressThrottle : public NotchCoordinatorTest, public ::testing::WithParamInterface<ThrottleCase> {};

// Sends one update that is certain to be drawn, waits for the gap, sends a second and looks at
// whether the fake received any further call.
TEST_P(NotchProgressThrottle, AnUpdateInsideTheGapIsDropped)
{
    const ThrottleCase& c = GetParam();
    notch->beginAICommand(NotchCommandKind::research, std::nullopt);
    notch->updateProgress(ProgressPhase::finding(), std::nullopt);
    ASSERT_EQ(compact.model.trailingText, QStringLiteral("Finding…"));
    advance(c.gap);
    // Counted after the wait, so a call made by the passing of time is not taken for the second
    // update's drawing.
    const qsizetype drawn = compact.calls.size();
    notch->updateProgress(c.second, c.secondText);
    EXPECT_EQ(compact.calls.size() > drawn, c.shown);
    if (c.shown)
        EXPECT_EQ(compact.model.trailingText, c.secondText.value_or(c.second.defaultLabel()));
}

// Two gaps are at work. A change of phase or text is dropped at 0.2 s and drawn at 0.4 s; an exact
// repeat is still dropped at 0.5 s and drawn at 0.7 s. The third case shows that new text alone,
// in the same phase, counts as a change.
INSTANTIATE_TEST_SUITE_P(Cases, NotchProgressThrottle,
                         ::testing::Values(ThrottleCase{"otherPhaseAfter200ms", ProgressPhase::collecting(), std::nullopt, 0.2, false},
                                           ThrottleCase{"otherPhaseAfter400ms", ProgressPhase::collecting(), std::nullopt, 0.4, true},
                                           ThrottleCase{"samePhaseOtherText400ms", ProgressPhase::finding(), QStringLiteral("Sources"), 0.4, true},
                                           ThrottleCase{"sameAfter500ms", ProgressPhase::finding(), std::nullopt, 0.5, false},
                                           ThrottleCase{"sameAfter700ms", ProgressPhase::finding(), std::nullopt, 0.7, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// An update never opens the notch by itself; a command has to begin first. Ready is tried as well
// because it is handled apart from the other phases.
TEST_F(NotchCoordinatorTest, ProgressOnAHiddenNotchDoesNothingEvenWhenReady)
{
    notch->updateProgress(ProgressPhase::finding(), std::nullopt);
    notch->updateProgress(ProgressPhase::ready(), std::nullopt);
    EXPECT_EQ(notch->state(), NotchState::hidden);
    EXPECT_TRUE(compact.calls.isEmpty());
}

TEST_F(NotchCoordinatorTest, AgentStepsBecomeTheHoverTextOfTheLastFourAndReadyKeepsTheLastWording)
{
    notch->beginAICommand(NotchCommandKind::research, std::nullopt);
    EXPECT_EQ(compact.model.trailingText, QStringLiteral("Listening"));
    EXPECT_EQ(compact.model.leadingIcon, QStringLiteral("magnifyingglass"));
    notch->updateProgress(ProgressPhase::agentToolCall(QStringLiteral("web_search")), QStringLiteral("a"));
    EXPECT_EQ(compact.model.hoverHintText, std::nullopt) << "one line is no trail yet";
    advance(0.7);
    // The wait of 0.7 s lets this repeat through the gap for identical updates, yet the trail must
    // not gain a second \"a\" line: the list checked below holds one \"a\" and then \"b\".
    notch->updateProgress(ProgressPhase::agentToolCall(QStringLiteral("web_search")), QStringLiteral("a"));
    advance(0.4);
    // The flag marks a failed tool call: false puts a tick before the line and gives a wave level
    // of 0.45, true puts a cross and gives 0.2.
    notch->updateProgress(ProgressPhase::agentToolResult(QStringLiteral("web_search"), false), QStringLiteral("b"));
    EXPECT_EQ(notch->agentStepSummaries(), (QStringList{QStringLiteral("▸ a"), QStringLiteral("✓ b")}));
    EXPECT_EQ(compact.model.hoverHintText, QStringLiteral("▸ a\n✓ b"));
    EXPECT_DOUBLE_EQ(compact.model.leadingWaveLevel, 0.45);
    // Four more steps make six in all, so \"a\" and \"b\" fall off the front of the hover text.
    // Each wait of 0.4 s is long enough for an update with new text.
    for (const char* text : {"c", "d", "e", "f"}) {
        advance(0.4);
        notch->updateProgress(ProgressPhase::agentToolResult(QStringLiteral("x"), true), QString::fromLatin1(text));
    }
    EXPECT_EQ(compact.model.hoverHintText, QStringLiteral("✗ c\n✗ d\n✗ e\n✗ f"));
    EXPECT_DOUBLE_EQ(compact.model.leadingWaveLevel, 0.2);

    // Sent with no wait after \"f\", so ready must get past the gap that would drop an ordinary
    // update. It clears the phase and the step trail but leaves the last wording on the pill.
    notch->updateProgress(ProgressPhase::ready(), std::nullopt);
    EXPECT_EQ(compact.model.trailingText, QStringLiteral("f"));
    EXPECT_EQ(compact.model.progressPhase, std::nullopt);
    EXPECT_DOUBLE_EQ(compact.model.leadingWaveLevel, 0.24);
    EXPECT_TRUE(notch->agentStepSummaries().isEmpty());
    EXPECT_EQ(notch->state(), NotchState::compactProgress) << "ready changes no state";
}

// --- Retract, cancel and the pin -----------------------------------------------------------------------

TEST_F(NotchCoordinatorTest, CompletionHidesTheCompactAfter140msAndTheStateAfter260ms)
{
    notch->beginAICommand(NotchCommandKind::summary, QStringLiteral("Summarising"));
    notch->completeAndRetract();
    EXPECT_EQ(notch->state(), NotchState::retracting);
    // The checks fall at 0.13, 0.15, 0.25 and 0.27 s, on either side of the two delays. Both are
    // counted from the call to completeAndRetract: the state turns hidden at 0.26 s, not 0.26 s
    // after the compact went.
    advance(0.13);
    EXPECT_TRUE(compact.visible);
    advance(0.02);
    EXPECT_FALSE(compact.visible);
    advance(0.10);
    EXPECT_EQ(notch->state(), NotchState::retracting);
    advance(0.02);
    EXPECT_EQ(notch->state(), NotchState::hidden);
}

TEST_F(NotchCoordinatorTest, ANewCommandDuringTheRetractIsNotHiddenByTheStaleTransition)
{
    notch->beginAICommand(NotchCommandKind::research, std::nullopt);
    notch->completeAndRetract();
    // At 0.1 s both steps of the first retract, due at 0.14 and 0.26 s, are still waiting. The new
    // command has to make them void, because the next wait runs to 0.4 s, past both of them.
    advance(0.1);
    test::LogCapture log;
    notch->beginAICommand(NotchCommandKind::research, std::nullopt);
    advance(0.3);
    EXPECT_EQ(notch->state(), NotchState::compactIdle);
    EXPECT_TRUE(compact.visible);
}

// A cancel with or without the pin and with or without force, and the seconds until the state is
// hidden.
struct NotchCancelCase {
    const char* name;
    bool pinned;
    bool force;
    std::optional<double> hiddenAfter;  // none: the cancel is skipped
};

class NotchCancel : public NotchCoordinatorTest, public ::testing::WithParamInterface<NotchCancelCase> {};

// Unlike a completion, a cancel takes the compact away within the call itself; only the state
// follows later.
TEST_P(NotchCancel, RetractsAtOnceUnlessPinnedAndReachesHiddenOnSchedule)
{
    const NotchCancelCase& c = GetParam();
    notch->beginAICommand(NotchCommandKind::research, std::nullopt);
    notch->setAIPresentationPinned(c.pinned, QStringLiteral("test"));
    notch->cancelAndHide(c.force);
    // A skipped cancel leaves the command as it was, so there is no schedule left to check.
    if (!c.hiddenAfter) {
        EXPECT_EQ(notch->state(), NotchState::compactIdle);
        EXPECT_TRUE(compact.visible);
        return;
    }
    EXPECT_FALSE(compact.visible);
    // For 0.3 s the two looks fall at 0.29 and 0.31 s, so the hidden state may come no earlier and
    // no later than that.
    advance(*c.hiddenAfter - 0.01);
    EXPECT_EQ(notch->state(), NotchState::retracting);
    advance(0.02);
    EXPECT_EQ(notch->state(), NotchState::hidden);
}

// The pin stops just the unforced cancel. Force goes through it and is as quick as without a pin,
// 0.1 s against 0.3 s for the ordinary way.
INSTANTIATE_TEST_SUITE_P(Cases, NotchCancel,
                         ::testing::Values(NotchCancelCase{"unforced", false, false, 0.3}, NotchCancelCase{"forced", false, true, 0.1},
                                           NotchCancelCase{"pinnedUnforced", true, false, std::nullopt},
                                           NotchCancelCase{"pinnedForced", true, true, 0.1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(NotchCoordinatorTest, APinnedCompactSurvivesCompletionAndResearchStaysOwnedWhileHidden)
{
    // Pinned before any command has begun: ownership must not depend on the compact being visible,
    // and the coordinator's starting kind counts as research.
    notch->setAIPresentationPinned(true, QStringLiteral("owner_test"));
    EXPECT_TRUE(notch->ownsAIPresentation()) << "research, hidden but pinned";
    notch->beginAICommand(NotchCommandKind::howTo, std::nullopt);
    EXPECT_FALSE(notch->ownsAIPresentation()) << "only research owns the AI presentation";
    test::LogCapture log;
    // The pin outlives the change of command and still blocks the completion, even though a how-to
    // command does not own the presentation.
    notch->completeAndRetract();
    EXPECT_TRUE(log.texts().join('\n').contains(QStringLiteral("notch completeAndRetract skipped (pinned)")));
    EXPECT_EQ(notch->state(), NotchState::compactIdle);
    EXPECT_TRUE(compact.visible);
}

// --- The expanded research panel ------------------------------------------------------------------------

TEST_F(NotchCoordinatorTest, TheResearchPanelOpensFromTheCompactAndClosesThroughADoneCompact)
{
    notch->beginAICommand(NotchCommandKind::research, std::nullopt);
    // The compact gives way in the same call, and its frame is handed on as the place the panel
    // comes from.
    notch->showExpandedResearch(QStringLiteral("solar power"), {}, ResearchDisplayMode::resultsList, std::nullopt, nullptr,
                                nullptr, nullptr);
    EXPECT_EQ(notch->state(), NotchState::expanded);
    EXPECT_FALSE(compact.visible);
    EXPECT_EQ(researchRequests, QStringList{QStringLiteral("solar power")});
    EXPECT_EQ(researchPanelSource, compact.frame) << "the panel drops in from the compact";
    EXPECT_TRUE(notch->ownsAIPresentation());

    // Calling an empty std::function throws, so the test stops here if the coordinator passed no
    // close callback.
    ASSERT_TRUE(researchPanelClose);
    // Closing brings the compact back with \"Done\" rather than going straight to hidden. Counted
    // from here it is still visible at 0.44 s, gone at 0.46 s, and the state is hidden by 0.51 s.
    researchPanelClose();
    EXPECT_EQ(compact.model.trailingText, QStringLiteral("Done"));
    EXPECT_FALSE(notch->hasPendingExpandedPayload());
    advance(0.44);
    EXPECT_TRUE(compact.visible);
    advance(0.02);
    EXPECT_FALSE(compact.visible);
    advance(0.05);
    EXPECT_EQ(notch->state(), NotchState::hidden);
}

// When the panel service answers false there is nothing whose closing could end the expanded
// state, so the coordinator has to start retracting by itself in the same call.
TEST_F(NotchCoordinatorTest, WithoutAResearchPanelTheNotchDoesNotStayExpanded)
{
    researchPanelAvailable = false;
    notch->beginAICommand(NotchCommandKind::research, std::nullopt);
    notch->showExpandedResearch(QStringLiteral("solar"), {}, ResearchDisplayMode::resultsList, std::nullopt, nullptr, nullptr,
                                nullptr);
    EXPECT_EQ(notch->state(), NotchState::retracting);
    advance(0.6);
    EXPECT_EQ(notch->state(), NotchState::hidden);
    EXPECT_FALSE(compact.visible);
}

// --- Timers and reminders ---------------------------------------------------------------------------------

struct TitleCase {
    // One way to show a timer or reminder, with the pill's title and hover text it must lead to.
    const char* name;
    std::function<void(NotchPresentationCoordinator&)> show;
    QString title;
    QString hover;
};

class NotchTimerTitles : public NotchCoordinatorTest, public ::testing::WithParamInterface<TitleCase> {};

// Reads the model straight after the call, so title and hover have to be complete in the first
// drawing, without waiting for a tick.
TEST_P(NotchTimerTitles, ShowTheirTitleAndHover)
{
    GetParam().show(*notch);
    EXPECT_EQ(compact.model.trailingText, GetParam().title);
    EXPECT_EQ(compact.model.hoverHintText, GetParam().hover);
    EXPECT_EQ(notch->state(), NotchState::compactProgress);
}

// Builds the call to make later. The seconds are captured by value because the returned lambda
// runs long after this one has ended.
const auto reminderIn = [](double seconds) {
    return [seconds](NotchPresentationCoordinator& n) { n.showReminderCompact(QStringLiteral("Stretch"), seconds, std::nullopt, {}, {}); };
};
// The time left is fixed at 90 seconds, which reads 01:30; the cases differ in label and state.
const auto countdownOf = [](std::optional<QString> label, WorkTimerState state) {
    return [label, state](NotchPresentationCoordinator& n) { n.showCountdownCompact(label, state, 90, {}, {}, {}); };
};
// A finished countdown has its own call and takes no time left, so its title can hold no clock.
const auto finishedCountdown = [](QString label) {
    return [label](NotchPresentationCoordinator& n) { n.showFinishedCountdownCompact(label, [] {}, [] {}); };
};

// A clock shows hours only when there are some: 65 s gives 01:05, and 3725 s = 3600 + 120 + 5
// gives 01:02:05. Less than half a second left already counts as due and drops the clock. An idle
// countdown drops it too, despite its 90 seconds. The hover text is a word for the state and then
// the label, and a missing or blank label becomes \"Countdown\".
INSTANTIATE_TEST_SUITE_P(
    Cases, NotchTimerTitles,
    ::testing::Values(TitleCase{"reminderDue", reminderIn(0.4), "Reminder", "Reminder: Stretch"},
                      TitleCase{"reminderMinute", reminderIn(65), "Reminder 01:05", "Reminder: Stretch"},
                      TitleCase{"reminderHour", reminderIn(3725), "Reminder 01:02:05", "Reminder: Stretch"},
                      TitleCase{"countdownBlankLabel", countdownOf(QStringLiteral("  "), WorkTimerState::running),
                                "Countdown 01:30", "Timer Countdown"},
                      TitleCase{"countdownIdle", countdownOf(QStringLiteral("Tea"), WorkTimerState::idle), "Countdown",
                                "Idle Tea"},
                      TitleCase{"countdownPaused", countdownOf(std::nullopt, WorkTimerState::paused), "Countdown 01:30",
                                "Paused Countdown"},
                      // A finished countdown waiting for its answer says so.
                      TitleCase{"countdownFinished", finishedCountdown(QStringLiteral("Tea")), "Countdown Finished", "Finished Tea"},
                      TitleCase{"countdownFinishedBlankLabel", finishedCountdown(QStringLiteral(" ")), "Countdown Finished",
                                "Finished Countdown"},
                      TitleCase{"workTimer",
                                [](NotchPresentationCoordinator& n) {
                                    n.showWorkTimerCompact(QStringLiteral("Write"), WorkTimerState::running, 61, {}, {}, {});
                                },
                                "Work Timer 01:01", "Task: Write"}),
    [](const auto& info) { return std::string(info.param.name); });

// A due reminder's pill says when it was due, in the user's words and short enough for the pill:
// the time for today, and the day with it before today.
TEST(NotchReminderTitle, ADueReminderSaysItsDayAndTime)
{
    // A default-built QLocale is a copy of the default locale in force at this moment, kept so
    // that the end of the test can put it back. The expected titles need US English for their day
    // names and AM or PM.
    const QLocale before;
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    // Monday, 4 January 2027, 11:00 (the tests' clocks run in UTC).
    const auto at = [](int year, int month, int day, int hour, int minute) {
        return Date::fromDateTime(QDateTime(QDate(year, month, day), QTime(hour, minute), QTimeZone::utc()));
    };
    // Handed to reminderTitle as the present moment, so the result does not depend on the day the
    // tests run.
    const Date now = at(2027, 1, 4, 11, 0);
    const struct {
        const char* name;
        double remaining;
        std::optional<Date> dueAt;
        QString title;
    } cases[] = {
        {"due this morning", 0, at(2027, 1, 4, 9, 30), QStringLiteral("Reminder 9:30\u202FAM")},
        {"due just now", 0.4, at(2027, 1, 4, 11, 0), QStringLiteral("Reminder 11:00\u202FAM")},
        {"due yesterday", 0, at(2027, 1, 3, 21, 15), QStringLiteral("Yesterday 9:15\u202FPM")},
        {"due earlier this week", 0, at(2026, 12, 31, 9, 30), QStringLiteral("Thu 9:30\u202FAM")},
        {"due weeks ago", 0, at(2026, 12, 18, 9, 30), QStringLiteral("Dec 18 9:30\u202FAM")},
        {"coming in a minute", 65, at(2027, 1, 4, 11, 1), QStringLiteral("Reminder 01:05")},
        {"due, its moment unknown", 0, std::nullopt, QStringLiteral("Reminder")},
    };
    for (const auto& c : cases) {
        const QString title = NotchPresentationCoordinator::reminderTitle(c.remaining, c.dueAt, now);
        EXPECT_EQ(title, c.title) << c.name;
        // Counts UTF-16 units, so the narrow space takes one: \"Yesterday 9:15 PM\" has 17, and an
        // hour of two digits would just reach 18.
        EXPECT_LE(title.size(), 18) << c.name << ": longer than the pill shows";
    }
    // The default locale is shared by the whole process, so leaving it changed would reach into
    // later tests.
    QLocale::setDefault(before);
}

// The pill of a reminder due a while ago says so as it shows and when it comes back after a command.
TEST_F(NotchCoordinatorTest, ADueRemindersPillSaysWhenItWasDueAlsoWhenItComesBack)
{
    const QLocale before;
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    // Taken from the virtual clock, which the coordinator's scheduler belongs to, and not from the
    // real one.
    const Date now = Date::fromDateTime(time.clock().wallNow());
    // 86400 seconds are one day, which puts the due moment on the day before.
    const Date due = now.addingSeconds(-86400);
    const QString title = NotchPresentationCoordinator::reminderTitle(0, due, now);
    // Makes sure that the title used for comparison really carries a day. A bare \"Reminder\" on
    // both sides would also match and prove nothing.
    ASSERT_TRUE(title.startsWith(QStringLiteral("Yesterday "))) << title.toStdString();
    notch->showReminderCompact(QStringLiteral("Stretch"), 0, due, [] {}, [] {});
    EXPECT_EQ(compact.model.trailingText, title);
    EXPECT_EQ(compact.model.hoverHintText, QStringLiteral("Reminder: Stretch"));
    notch->beginAICommand(NotchCommandKind::research, std::nullopt);
    notch->completeAndRetract();
    // No time has passed since the completion, so the reminder returns within that call, and it
    // must have kept its due moment to show the same title.
    EXPECT_EQ(notch->currentKind(), NotchCommandKind::reminder);
    EXPECT_EQ(compact.model.trailingText, title);
    QLocale::setDefault(before);
}

// While a meeting records, the notch shows the meeting, whatever timer or due reminder showed
// before it or wants the notch meanwhile: their ticks leave it alone (a timer card the user opened
// gives way once it closes). Once the meeting's outcome has gone, a timer is back on its next tick
// and a reminder still due comes back by itself; one answered meanwhile does not.
struct MeetingFirstCase {
    // The hooks may be empty. They take the fixture, so a case can use its helpers, its
    // coordinator and its fake compact alike.
    const char* name;
    // Shows before the meeting starts, or comes up during it.
    std::function<void(NotchCoordinatorTest&)> before, during;
    // The timer's refresh, every second of the meeting and after it.
    std::function<void(NotchCoordinatorTest&)> tick;
    // The reminder is answered while the meeting records.
    bool answered;
    // What the pill reads once the meeting's outcome has gone; empty stands for no visible
    // compact.
    QString afterwards;
};

class NotchMeetingFirst : public NotchCoordinatorTest, public ::testing::WithParamInterface<MeetingFirstCase> {};

// Plays a whole meeting in order: what ran before it, its start, half-second updates with the
// timer ticking in between, its outcome, and the time after. The steps build on one another, since
// what is pending at each point comes from the ones before.
TEST_P(NotchMeetingFirst, AMeetingHasTheNotchWhateverRunsBesideItAndTheRestComesBackAfterIt)
{
    const MeetingFirstCase& c = GetParam();
    // Reminders have no refresh, so their cases leave the tick empty, and an empty std::function
    // must not be called.
    const auto tick = [&] {
        if (c.tick)
            c.tick(*this);
    };
    if (c.before)
        c.before(*this);
    // True only for the case that clicked the compact and so opened the timer card. The meeting's
    // first update has to leave that card alone, and the next one, after the card has closed,
    // takes the notch.
    if (timerPanelOpen) {
        notch->showMeetingRecordingCompact(1, 0.3, QStringLiteral("Meeting"));
        EXPECT_EQ(notch->currentKind(), NotchCommandKind::workTimer) << "the meeting took the notch from the open timer card";
        // Cleared before the close callback runs, so a coordinator that asks about the card during
        // the callback hears that it is closed.
        timerPanelOpen = false;
        timerPanelClose();
    }
    notch->showMeetingRecordingCompact(2, 0.3, QStringLiteral("Meeting"));
    if (c.during)
        c.during(*this);
    // Runs for 3, 3.5, 4, 4.5 and 5. Steps of 0.5 are exact in binary, so the last update really
    // is second 5 and the pill ends on 00:05. The tick comes before each meeting update, so a
    // timer gets its chance to take over every time.
    for (double second = 3; second <= 5; second += 0.5) {
        tick();
        notch->showMeetingRecordingCompact(second, 0.3, QStringLiteral("Meeting"));
        advance(0.5);
    }
    EXPECT_EQ(notch->currentKind(), NotchCommandKind::meeting);
    EXPECT_TRUE(compact.visible);
    EXPECT_EQ(compact.model.trailingText, QStringLiteral("Meeting 00:05"));

    if (c.answered) {
        // The flag goes first, so a coordinator that asks about the reminder while hiding it
        // already hears that it is no longer due.
        reminderActive = false;
        notch->hideReminderCompact(true);
    }
    notch->showMeetingOutcomeCompact(QStringLiteral("Meeting saved"), false, std::nullopt);
    // The outcome has released the meeting's lock, and still a tick must not replace it while it
    // is being read.
    tick();
    EXPECT_EQ(compact.model.trailingText, QStringLiteral("Meeting saved")) << "the outcome gave way at once";
    // A success without a duration holds for 3.4 s and needs 0.12 s more to be hidden, so 4 s
    // leaves the notch free. The tick after it brings a timer back; a reminder has no tick and
    // must have come back on its own.
    advance(4);
    tick();
    advance(0.1);
    // The text counts only while the compact is visible, because words left in the model of a
    // hidden pill are seen by nobody.
    EXPECT_EQ(compact.visible ? compact.model.trailingText : QString(), c.afterwards);
}

// 65 seconds on every tick, so the pill reads 01:05 however often it is refreshed.
const auto workTimerTick = [](NotchCoordinatorTest& t) { t.workTimer(65); };
const auto countdownTick = [](NotchCoordinatorTest& t) {
    t.notch->showCountdownCompact(QStringLiteral("Tea"), WorkTimerState::running, 90, [] {}, [] {}, [] {});
};
const auto dueReminder = [](NotchCoordinatorTest& t) { t.reminder(0); };

// The last three cases differ in when the reminder falls due and whether it is answered: before or
// during the meeting makes no difference, while an answer leaves the notch empty afterwards.
INSTANTIATE_TEST_SUITE_P(
    Cases, NotchMeetingFirst,
    ::testing::Values(
        MeetingFirstCase{"aWorkTimer", workTimerTick, {}, workTimerTick, false, QStringLiteral("Work Timer 01:05")},
        MeetingFirstCase{"aCountdown", countdownTick, {}, countdownTick, false, QStringLiteral("Countdown 01:30")},
        MeetingFirstCase{"theTimerCardOpenOnTheWorkTimer",
                         [](NotchCoordinatorTest& t) {
                             t.workTimer(65);
                             // The click opens the card through showTimerPanel, which sets
                             // timerPanelOpen and so leads the test into its extra step.
                             t.compact.click();
                         },
                         {}, workTimerTick, false, QStringLiteral("Work Timer 01:05")},
        MeetingFirstCase{"aDueReminder", dueReminder, {}, {}, false, QStringLiteral("Reminder")},
        MeetingFirstCase{"aReminderComingDueDuringTheMeeting", {}, dueReminder, {}, false, QStringLiteral("Reminder")},
        MeetingFirstCase{"aDueReminderAnsweredDuringTheMeeting", dueReminder, {}, {}, true, QString()}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NotchCoordinatorTest, ATimerWaitsWhileAnAICommandHasTheNotchAndShowsOnTheTickAfterItRetracted)
{
    notch->beginAICommand(NotchCommandKind::research, std::nullopt);
    notch->updateProgress(ProgressPhase::finding(), std::nullopt);
    // The tick is turned away without touching the pill; the timer is not queued by it, as the
    // test calls again after the retract.
    workTimer();
    EXPECT_EQ(notch->currentKind(), NotchCommandKind::research);
    EXPECT_EQ(compact.model.trailingText, QStringLiteral("Finding…"));
    notch->completeAndRetract();
    // Longer than the 0.26 s a completed command takes to reach hidden, so the notch is free when
    // the next tick comes.
    advance(0.3);
    workTimer();
    EXPECT_EQ(notch->currentKind(), NotchCommandKind::workTimer);
    EXPECT_TRUE(compact.visible);
}

TEST_F(NotchCoordinatorTest, TheCancelControlOpensTheTimerCardWhoseStopClearsThePayloadAndWhoseCloseRetracts)
{
    workTimer();
    // On a timer the cancel control does not stop anything; it opens the card, where the user can
    // decide.
    compact.pressCancel();
    EXPECT_EQ(notch->state(), NotchState::expanded);
    EXPECT_EQ(timerPanelShows, QStringList{QStringLiteral("Write")});
    EXPECT_EQ(timerPanelSource, compact.frame);
    ASSERT_TRUE(timerPanelStop);
    // The stop handed to the panel has two effects: it reaches the callback the timer gave, seen
    // in stops, and it drops the coordinator's payload, so the timer cannot be brought back from
    // it.
    timerPanelStop();
    EXPECT_EQ(stops, QStringList{QStringLiteral("stop")});
    EXPECT_FALSE(notch->hasPendingTimerPayload());
    // It is the close, not the stop, that lets the notch go.
    timerPanelClose();
    EXPECT_EQ(notch->state(), NotchState::retracting);
    advance(0.36);
    EXPECT_EQ(notch->state(), NotchState::hidden);
}

struct RestoreCase {
    const char* name;
    bool reminderStillActive;
    bool restored;
};

class NotchReminderRestore : public NotchCoordinatorTest, public ::testing::WithParamInterface<RestoreCase> {};

// The reminder is covered by the command but kept as a payload, and the completion decides its
// fate by asking hasActiveReminder.
TEST_P(NotchReminderRestore, AReminderComesBackAfterAnAICommandOnlyWhileStillDue)
{
    reminder();
    notch->beginAICommand(NotchCommandKind::research, std::nullopt);
    EXPECT_TRUE(notch->hasPendingTimerPayload()) << "a pending reminder survives the command";
    // Changed while the command has the notch, so an answer remembered from before the command
    // would be out of date.
    reminderActive = GetParam().reminderStillActive;
    notch->completeAndRetract();
    // Read with no wait: a reminder still due takes the place of the retract in the same call. It
    // shows 00:30, the time it was given, as the virtual clock has not moved.
    EXPECT_EQ(notch->currentKind() == NotchCommandKind::reminder && notch->state() == NotchState::compactProgress,
              GetParam().restored);
    if (GetParam().restored)
        EXPECT_EQ(compact.model.trailingText, QStringLiteral("Reminder 00:30"));
    else
        EXPECT_EQ(notch->state(), NotchState::retracting);
}

INSTANTIATE_TEST_SUITE_P(Cases, NotchReminderRestore,
                         ::testing::Values(RestoreCase{"stillDue", true, true}, RestoreCase{"handled", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// An unforced cancel gives way to a pending timer, so the pill stays up; force removes the pill
// and the payload in one call, and nothing is left to restore.
TEST_F(NotchCoordinatorTest, AnUnforcedCancelKeepsAPendingTimerAndAForcedOneDropsIt)
{
    workTimer();
    notch->cancelAndHide(false);
    EXPECT_TRUE(compact.visible);
    EXPECT_TRUE(notch->hasPendingTimerPayload());
    notch->cancelAndHide(true);
    EXPECT_FALSE(compact.visible);
    EXPECT_FALSE(notch->hasPendingTimerPayload());
}

// The timers hide only their own compact: a research, meeting or reminder compact stays, and a
// hidden timer compact leaves no transition behind to act later.
struct HideTimerCase {
    const char* name;
    std::function<void(NotchCoordinatorTest&, NotchPresentationCoordinator&)> present;
    // True when the compact belongs to a work timer or a countdown, which share the same hide
    // call.
    bool hides;
};

class NotchHideWorkTimer : public NotchCoordinatorTest, public ::testing::WithParamInterface<HideTimerCase> {};

TEST_P(NotchHideWorkTimer, HidesOnlyATimersOwnCompact)
{
    GetParam().present(*this, *notch);
    // Noted beforehand, so the cases that must stay can be compared with whatever their own setup
    // produced.
    const NotchState before = notch->state();
    const NotchCommandKind kind = notch->currentKind();
    notch->hideWorkTimerCompact(true);
    if (GetParam().hides) {
        // With true the state is hidden as soon as the call returns, with no retracting stage in
        // between that could act on a later compact.
        EXPECT_EQ(notch->state(), NotchState::hidden);
        EXPECT_FALSE(compact.visible);
        EXPECT_FALSE(notch->hasPendingTimerPayload());
    } else {
        EXPECT_EQ(notch->state(), before);
        EXPECT_EQ(notch->currentKind(), kind);
        EXPECT_TRUE(compact.visible);
    }
}

// The pinned research and the plain how-to command both stay, which shows that it is the kind of
// the compact that protects it and not the pin.
INSTANTIATE_TEST_SUITE_P(
    Cases, NotchHideWorkTimer,
    ::testing::Values(
        HideTimerCase{"workTimer", [](NotchCoordinatorTest& t, NotchPresentationCoordinator&) { t.workTimer(); }, true},
        HideTimerCase{"countdown",
                      [](NotchCoordinatorTest&, NotchPresentationCoordinator& n) {
                          n.showCountdownCompact(std::nullopt, WorkTimerState::running, 60, {}, {}, {});
                      },
                      true},
        HideTimerCase{"reminder", [](NotchCoordinatorTest& t, NotchPresentationCoordinator&) { t.reminder(); }, false},
        HideTimerCase{"pinnedResearch",
                      [](NotchCoordinatorTest&, NotchPresentationCoordinator& n) {
                          n.beginAICommand(NotchCommandKind::research, std::nullopt);
                          n.setAIPresentationPinned(true, QStringLiteral("owner_test"));
                      },
                      false},
        HideTimerCase{"howTo",
                      [](NotchCoordinatorTest&, NotchPresentationCoordinator& n) {
                          n.beginAICommand(NotchCommandKind::howTo, std::nullopt);
                      },
                      false}),
    [](const auto& info) { return std::string(info.param.name); });

// What the notch shows is an AI command's only while a command, research or the agent is on it: a
// meeting's, a timer's or a due reminder's compact is none (an Escape is then no command's to end).
struct AIPresentationCase {
    const char* name;
    std::function<void(NotchPresentationCoordinator&)> show;
    bool aiPresentation;
};

class NotchAIPresentation : public NotchCoordinatorTest, public ::testing::WithParamInterface<AIPresentationCase> {};

// Starts from a fresh coordinator for each case, so the answer comes from that one call alone; the
// first case makes no call and covers the empty notch.
TEST_P(NotchAIPresentation, OnlyACommandsCompactCountsAsOne)
{
    GetParam().show(*notch);
    EXPECT_EQ(notch->showsAIPresentation(), GetParam().aiPresentation);
}

// Research and translation stand for commands in general. The meeting appears both while it
// records and while it is being finished, since it must count as no command in either stage.
INSTANTIATE_TEST_SUITE_P(
    WhatTheNotchShows, NotchAIPresentation,
    ::testing::Values(
        AIPresentationCase{"nothing", [](NotchPresentationCoordinator&) {}, false},
        AIPresentationCase{"an_AI_command", [](NotchPresentationCoordinator& n) { n.beginAICommand(NotchCommandKind::research, std::nullopt); }, true},
        AIPresentationCase{"a_translation", [](NotchPresentationCoordinator& n) { n.beginAICommand(NotchCommandKind::translate, std::nullopt); }, true},
        AIPresentationCase{"a_meeting_recording",
                           [](NotchPresentationCoordinator& n) { n.showMeetingRecordingCompact(3, 0.3, QStringLiteral("Meeting")); }, false},
        AIPresentationCase{"a_meeting_finishing",
                           [](NotchPresentationCoordinator& n) { n.showMeetingProcessingCompact(QStringLiteral("Finishing transcript"), 0.92); },
                           false},
        AIPresentationCase{"a_work_timer",
                           [](NotchPresentationCoordinator& n) {
                               n.showWorkTimerCompact(QStringLiteral("Write"), WorkTimerState::running, 10, [] {}, [] {}, [] {});
                           },
                           false},
        AIPresentationCase{"a_countdown",
                           [](NotchPresentationCoordinator& n) {
                               n.showCountdownCompact(QStringLiteral("Tea"), WorkTimerState::running, 30, [] {}, [] {}, [] {});
                           },
                           false},
        AIPresentationCase{"a_due_reminder",
                           [](NotchPresentationCoordinator& n) { n.showReminderCompact(QStringLiteral("Stretch"), 0, std::nullopt, [] {}, [] {}); }, false}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Meetings ------------------------------------------------------------------------------------------------

TEST_F(NotchCoordinatorTest, AMeetingRedrawsOnlyOnANewSecondLabelOrLevelBucketAndLocksTheNotch)
{
    // The clock cuts 3.2 s down to 00:03, and the level falls into bucket 3, its whole tenths.
    notch->showMeetingRecordingCompact(3.2, 0.34, QStringLiteral("Recording"));
    EXPECT_EQ(compact.model.trailingText, QStringLiteral("Recording 00:03"));
    const qsizetype drawn = compact.calls.size();
    // 0.36 stays in bucket 3 because tenths are cut off; rounding would have made it 4 and caused
    // a drawing.
    notch->showMeetingRecordingCompact(3.7, 0.36, QStringLiteral("Recording"));
    EXPECT_EQ(compact.calls.size(), drawn) << "same second, same bucket";
    notch->showMeetingRecordingCompact(3.8, 0.41, QStringLiteral("Recording"));
    // One more call exactly, so a redraw is a single call on the panel.
    EXPECT_EQ(compact.calls.size(), drawn + 1) << "bucket 3 to 4";
    // The level is capped at 0.95, so an input above 1 does not reach the panel as it is.
    notch->showMeetingRecordingCompact(4.0, 1.3, QStringLiteral("Recording"));
    EXPECT_DOUBLE_EQ(compact.model.leadingWaveLevel, 0.95);

    test::LogCapture log;
    // Both calls return without effect while the meeting records, and each leaves its own line in
    // the log.
    notch->beginAICommand(NotchCommandKind::research, std::nullopt);
    notch->hideWorkTimerCompact(false);
    EXPECT_EQ(notch->currentKind(), NotchCommandKind::meeting);
    EXPECT_TRUE(log.texts().join('\n').contains(QStringLiteral("beginAICommand skipped while meeting owns notch")));
    EXPECT_TRUE(log.texts().join('\n').contains(QStringLiteral("hideWorkTimerCompact skipped while meeting owns notch")));
}

struct OutcomeCase {
    const char* name;
    bool isError;
    // None picks the default hold for the kind of outcome; a given value wins over it, for an
    // error as well.
    std::optional<double> duration;
    double hold;
};

class NotchMeetingOutcome : public NotchCoordinatorTest, public ::testing::WithParamInterface<OutcomeCase> {};

// For a hold of 3.0 s the looks fall at 2.99, 3.01 and 3.13 s: the compact goes at 3.0 and the
// state is hidden at 3.12.
TEST_P(NotchMeetingOutcome, HoldsThenHidesAndReachesHidden120msLater)
{
    const OutcomeCase& c = GetParam();
    notch->showMeetingProcessingCompact(QStringLiteral("Summarising"), 0.5);
    notch->showMeetingOutcomeCompact(QStringLiteral("Done"), c.isError, c.duration);
    // The lock ends as the outcome appears, not when its hold is over, so a command may begin
    // while it is still being read.
    EXPECT_FALSE(notch->isMeetingLifecycleLocked());
    advance(c.hold - 0.01);
    EXPECT_TRUE(compact.visible);
    advance(0.02);
    EXPECT_FALSE(compact.visible);
    EXPECT_EQ(notch->state(), NotchState::retracting);
    advance(0.12);
    EXPECT_EQ(notch->state(), NotchState::hidden);
}

INSTANTIATE_TEST_SUITE_P(Cases, NotchMeetingOutcome,
                         ::testing::Values(OutcomeCase{"error", true, std::nullopt, 3.0},
                                           OutcomeCase{"success", false, std::nullopt, 3.4},
                                           OutcomeCase{"given", true, 5.0, 5.0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(NotchCoordinatorTest, AfterAnOutcomeCompletionStillWaitsForTheMeetingKindButACommandMayBegin)
{
    notch->showMeetingOutcomeCompact(QStringLiteral("Saved"), false, std::nullopt);
    test::LogCapture log;
    // Completion looks at the kind, which is still the meeting's while its outcome shows, and so
    // it is skipped. Beginning a command goes by the lock, which the outcome has already released.
    notch->completeAndRetract();
    EXPECT_TRUE(log.texts().join('\n').contains(QStringLiteral("completeAndRetract skipped while meeting owns notch")));
    notch->beginAICommand(NotchCommandKind::summary, std::nullopt);
    EXPECT_EQ(notch->currentKind(), NotchCommandKind::summary);
    EXPECT_EQ(notch->state(), NotchState::compactIdle);
}

// --- The agent panel -----------------------------------------------------------------------------------------

// A meeting, which comes to show at the notch by itself, is said once in the words it shows, and
// its clock's ticks say nothing: its start, a pause, its stop and its outcome, again for the next
// meeting. An insight job asked for after the meeting is shown where it was asked for, and a
// timer's start is said by its own notice on the pill, not twice.
TEST_F(NotchCoordinatorTest, WhatComesToShowByItselfIsSaidOnceInItsWords)
{
    // One thing that happens at the notch, and exactly what a screen reader hears from it; an
    // empty list means silence.
    struct Step {
        const char* name;
        std::function<void()> show;
        QStringList heard;
    };
    // Captures the fixture through this, while the steps below take this lambda by reference and
    // run while it is still in scope.
    const auto countdown = [this](double remaining, WorkTimerState state = WorkTimerState::running) {
        notch->showCountdownCompact(std::nullopt, state, remaining, [] {}, [] {}, [] {});
    };
    // The steps share one coordinator and must run in this order: whether words are spoken depends
    // on what came before, such as a recording that makes the later processing and outcome part of
    // a meeting.
    const Step steps[] = {
        {"a meeting starts", [&] { notch->showMeetingRecordingCompact(0, 0.1, QStringLiteral("Meeting")); }, {QStringLiteral("Meeting 00:00")}},
        {"its clock ticks", [&] {
             // Both ticks change the clock and the level and are therefore drawn, so silence here
             // does not come from a skipped redraw.
             notch->showMeetingRecordingCompact(1, 0.3, QStringLiteral("Meeting"));
             notch->showMeetingRecordingCompact(2, 0.5, QStringLiteral("Meeting"));
         }, {}},
        {"it pauses", [&] { notch->showMeetingRecordingCompact(3, 0.05, QStringLiteral("Meeting paused")); },
         {QStringLiteral("Meeting paused 00:03")}},
        {"it stops", [&] {
             // The second call differs only in its number, and the same words are not said again.
             notch->showMeetingProcessingCompact(QStringLiteral("Finishing transcript"), 0.92);
             notch->showMeetingProcessingCompact(QStringLiteral("Finishing transcript"), 0.95);
         }, {QStringLiteral("Finishing transcript")}},
        {"it is saved", [&] { notch->showMeetingOutcomeCompact(QStringLiteral("Meeting saved"), false, std::nullopt); },
         {QStringLiteral("Meeting saved")}},
        {"a summary asked for afterwards", [&] {
             // Lets the saved meeting's outcome run out, 3.4 s and then 0.12 s, so that what
             // follows stands apart from that meeting. The summary and its own outcome then stay
             // silent.
             advance(4);
             notch->showMeetingProcessingCompact(QStringLiteral("Summarizing\u2026 7%"), 0.07);
             notch->showMeetingOutcomeCompact(QStringLiteral("Summary ready"), false, std::nullopt);
             advance(4);
         }, {}},
        {"a countdown and a work timer", [&] {
             countdown(300);
             countdown(299);
             workTimer(0);
         }, {}},
        {"the next meeting", [&] {
             // Takes the timer off the notch and lets that finish before the meeting starts. Its
             // opening words equal those of the first meeting and must be heard again all the
             // same.
             notch->hideWorkTimerCompact(false);
             advance(1);
             notch->showMeetingRecordingCompact(0, 0.1, QStringLiteral("Meeting"));
         }, {QStringLiteral("Meeting 00:00")}},
    };
    for (const Step& step : steps) {
        // Emptied before each step, so a late announcement counts against the step in which it is
        // heard.
        said.clear();
        step.show();
        EXPECT_EQ(said, step.heard) << step.name;
    }
}

// The pin holds off completions and unforced cancels but not the agent: its panel and the compact
// must not both be up. The compact is gone within the call while the state is still retracting.
TEST_F(NotchCoordinatorTest, TheAgentPanelRetractsAPinnedCompactFirst)
{
    notch->beginAICommand(NotchCommandKind::research, std::nullopt);
    notch->setAIPresentationPinned(true, QStringLiteral("owner_test"));
    notch->showAgentWorking();
    EXPECT_FALSE(compact.visible);
    EXPECT_EQ(notch->state(), NotchState::retracting);
    notch->completeAgentAndShowResult();
    // The order is part of the check: one show for the start of the work and one hide when its
    // result comes.
    EXPECT_EQ(agentCalls, (QStringList{QStringLiteral("show"), QStringLiteral("hide")}));
}

TEST(NotchCoordinatorIntro, WhateverComesToTheNotchFirstEndsTheLaunchIntro)
{
    test::VirtualTime time;
    // Replaces the scheduler for the whole process so that the launch intro, which is handed none
    // of its own, moves on virtual time too. It is set before the intro is built.
    setUiFrameSchedulerForTesting(&time.scheduler());
    {
        test::FakeNotchCompactPanel compact{time.scheduler()};
        NotchLaunchIntroController intro(NotchLaunchIntroController::Services{[] { return true; }, false, {}, [] {
            return QRectF(490, 24, 300, 38);
        }});
        int hidden = 0;
        // Needs the intro service, which the shared fixture does not set, and so builds its own
        // coordinator with just the compact, the scheduler and the intro.
        NotchPresentationCoordinator::Services s;
        s.compact = &compact;
        s.scheduler = &time.scheduler();
        s.intro = &intro;
        NotchPresentationCoordinator notch(s);
        notch.setLaunchIntroOnHide([&] { ++hidden; });
        notch.showLaunchIntroIfNeeded();
        ASSERT_TRUE(intro.isVisible());
        // The intro counts as something at the notch, although no compact is up yet.
        EXPECT_FALSE(notch.isNotchPresentationHidden());
        // Any other comer would do for the point being made; the intro must be out of sight as
        // soon as this call returns.
        notch.showCountdownCompact(std::nullopt, WorkTimerState::running, 60, {}, {}, {});
        EXPECT_FALSE(intro.isVisible());
        EXPECT_TRUE(compact.visible);
        // Runs what is still waiting before counting, as the callback may come later than the hide
        // itself. Exactly one call also rules out a second report for the same hide.
        time.settle();
        EXPECT_EQ(hidden, 1) << "the shell is told, as after any hide";
    }
    // Comes after the inner block, so the intro, the compact and the coordinator are destroyed
    // while the test scheduler is still in place, and before time itself goes away.
    setUiFrameSchedulerForTesting(nullptr);
}

}  // namespace
}  // namespace ploxen
