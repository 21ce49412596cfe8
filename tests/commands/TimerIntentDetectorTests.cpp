/*
 * Checks that a spoken or typed text is read as the right timer command, or as none. Each table
 * row pairs a text with the intent it should give, and small helpers build that intent through the
 * same factories of TimerIntentAction that callers use. One parameterised test runs over four
 * tables, so a new phrase needs just a new row. The rows share the one detector that shared()
 * returns, so an answer must not depend on the text parsed before it. Two PrintTo overloads make a
 * failed row readable.
 */
#include "commands/TimerIntentDetector.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace ploxen;

namespace ploxen {
// GoogleTest finds this overload by argument-dependent lookup, so it has to stand in the namespace
// of TimerIntent; moved into the unnamed namespace below, it would no longer be found that way and
// a mismatch would be printed by a fallback. Task and label print as "-" when they are not set, so
// a task that is itself "-" looks the same in the output, though the comparison still tells them
// apart.
void PrintTo(const TimerIntent& intent, std::ostream* os)
{
    // Kind and target are cast to int below because a scoped enum has no stream output of its own.
    // A failure therefore shows numbers, to be looked up in the order of the enumerators.
    const TimerIntentAction& action = intent.action;
    *os << "kind " << static_cast<int>(action.kind()) << " task " << action.task().value_or(QStringLiteral("-")).toStdString()
        << " seconds " << action.seconds() << " label " << action.label().value_or(QStringLiteral("-")).toStdString()
        << " target " << static_cast<int>(action.target());
}
}  // namespace ploxen

namespace {

// Filled by position in the tables, text first and then the expected intent, so a field added
// between the two would shift the rows.
struct TimerIntentDetectorCase {
    // UTF-8 bytes of a string literal, which stays valid for the whole run, so keeping the bare
    // pointer is enough. In a row with hex escapes, mind the letter that follows: an escape takes
    // in all hex digits after it. "u\xcc\x88nf" works because n is no hex digit, but "u\xcc\x88b"
    // would swallow the b; split the literal there.
    const char* text;
    // std::nullopt says that the text is no timer command. It differs from an intent with default
    // values: "Timer for 0 minutes" must give nothing at all, not a countdown of 0 seconds.
    std::optional<TimerIntent> expected;
};

// Wraps an action into the optional that parse() is compared with, so that the rows name just the
// action. Controls without a target argument take the factory's default target, while rows that
// name a timer pass TimerTarget::workTimer or TimerTarget::countdown.
std::optional<TimerIntent> intent(TimerIntentAction action)
{
    // The action is taken by value and moved on, as the helper has no further use for it; the
    // return then converts the intent into a filled optional.
    return TimerIntent{std::move(action)};
}
// Takes the length in seconds, whatever unit the phrase uses. "one and a half hours" is 1.5 * 3600
// = 5400, and "2 hours and 30 minutes" is 7200 + 1800 = 9000. The values in the tables are whole
// numbers, which a double holds exactly, so comparing them with == needs no tolerance.
std::optional<TimerIntent> countdown(double seconds)
{
    return intent(TimerIntentAction::startCountdown(seconds));
}
// Expects a work timer with a task, spelled as the user said it: "Quarterly report" keeps its
// capital. A start without a task is written as intent(TimerIntentAction::startWork()) instead,
// because this helper passes a task in each call, even an empty one.
std::optional<TimerIntent> work(const char* task)
{
    // Decoding as UTF-8 matters for tasks such as "Fürsorge". That row also guards the cut after
    // the timer's name: taking "Für" for the preposition would leave "sorge".
    return intent(TimerIntentAction::startWork(QString::fromUtf8(task)));
}

// Prints the phrase where GoogleTest shows the parameter of a row. It stands in the unnamed
// namespace beside its type for the same lookup reason as the overload above.
void PrintTo(const TimerIntentDetectorCase& c, std::ostream* os)
{
    *os << '"' << c.text << '"';
}

// Holds no state of its own; it ties the row type to the test. GoogleTest makes a fresh fixture
// for each row and numbers the rows from 0 within a table, as in
// SpokenForms/TimerIntentDetectorTest.ReadsTheCommand/3. A row inserted in the middle thus
// renumbers those after it, which matters to a filter that names a number.
class TimerIntentDetectorTest : public testing::TestWithParam<TimerIntentDetectorCase> {};

// The prefix of each table below becomes the first part of the test names, so it has to differ
// from table to table.
TEST_P(TimerIntentDetectorTest, ReadsTheCommand)
{
    const TimerIntentDetectorCase& c = GetParam();
    // Compares whole optionals: two empty ones are equal, an empty and a filled one never are, and
    // two filled ones are compared by the intent's own operator==. The phrase is streamed as well,
    // so that the failure names it next to the two values.
    EXPECT_EQ(TimerIntentDetector::shared().parse(QString::fromUtf8(c.text)), c.expected) << c.text;
}

// The two huge amounts test different limits. 99999999999999999999 is itself beyond any 64-bit
// integer, whereas 3000000000000000000 still fits a signed one and leaves it only when hours
// become seconds: 3e18 * 3600 is about 1.08e22. Neighbouring rows often differ in one detail that
// decides the reading: "Work timer onboarding" names a task, but "work timer stop" is a control,
// so control words have to be tried before the rest of the text is taken as a task.
INSTANTIATE_TEST_SUITE_P(Commands, TimerIntentDetectorTest, testing::Values(
    // Opening the panel, before any countdown reading.
    TimerIntentDetectorCase{"Timer", intent(TimerIntentAction::openPanel())},
    TimerIntentDetectorCase{"Show countdown!", intent(TimerIntentAction::openPanel())},
    TimerIntentDetectorCase{"Öffne Timer", intent(TimerIntentAction::openPanel())},
    TimerIntentDetectorCase{"Setze einen Timer.", intent(TimerIntentAction::openPanel())},
    // Countdowns, with number words, mishearings and German units.
    TimerIntentDetectorCase{"Timer for five minutes", countdown(300)},
    TimerIntentDetectorCase{"Countdown 90 seconds", countdown(90)},
    TimerIntentDetectorCase{"Set a timer for 2 hours", countdown(7200)},
    TimerIntentDetectorCase{"Set timer to 45 sec", countdown(45)},
    TimerIntentDetectorCase{"Set a count down for 15 mins", countdown(900)},
    TimerIntentDetectorCase{"Timer for one hour", countdown(3600)},
    TimerIntentDetectorCase{"Count down for ten minutes", countdown(600)},
    TimerIntentDetectorCase{"Cowndown for ten minutes", countdown(600)},
    TimerIntentDetectorCase{"Setze einen Timer für fünf Minuten", countdown(300)},
    TimerIntentDetectorCase{"Setze einen Timer fu\xcc\x88r fu\xcc\x88nf Minuten", countdown(300)},  // decomposed umlauts
    TimerIntentDetectorCase{"zwei stunden timer", countdown(7200)},
    TimerIntentDetectorCase{"Timer für drei Sekunden", countdown(3)},
    // Amounts that start no countdown and read as nothing else.
    TimerIntentDetectorCase{"Timer for 0 minutes", std::nullopt},
    TimerIntentDetectorCase{"Timer for 99999999999999999999 minutes", std::nullopt},
    TimerIntentDetectorCase{"Timer for 3000000000000000000 hours", std::nullopt},
    TimerIntentDetectorCase{"Timer for someone minutes", std::nullopt},  // "one" only as a whole word
    TimerIntentDetectorCase{"Please set a timer for 5 minutes", std::nullopt},  // the whole text must be the command
    // Controls of the running timer.
    TimerIntentDetectorCase{"Pause timer.", intent(TimerIntentAction::pause())},
    TimerIntentDetectorCase{"Timer pausieren", intent(TimerIntentAction::pause())},
    TimerIntentDetectorCase{"Hold timer", intent(TimerIntentAction::pause())},
    TimerIntentDetectorCase{"Timer continue", intent(TimerIntentAction::resume())},
    TimerIntentDetectorCase{"Stoppe Timer", intent(TimerIntentAction::stop())},
    TimerIntentDetectorCase{"Continue timer", intent(TimerIntentAction::resume())},
    TimerIntentDetectorCase{"Setze Timer fort", intent(TimerIntentAction::resume())},
    TimerIntentDetectorCase{"Cancel timer!", intent(TimerIntentAction::stop())},
    TimerIntentDetectorCase{"Timer beenden", intent(TimerIntentAction::stop())},
    TimerIntentDetectorCase{"Timer status?", intent(TimerIntentAction::status())},
    TimerIntentDetectorCase{"Wie lange Timer", intent(TimerIntentAction::status())},
    // The work timer, with and without a task, which is named in the words as said.
    TimerIntentDetectorCase{"Start work timer", intent(TimerIntentAction::startWork())},
    TimerIntentDetectorCase{"Worktracker!", intent(TimerIntentAction::startWork())},
    TimerIntentDetectorCase{"Work timer: Quarterly report", work("Quarterly report")},
    TimerIntentDetectorCase{"Track work on the website", work("the website")},
    TimerIntentDetectorCase{"Start work timer onboarding", work("onboarding")},
    TimerIntentDetectorCase{"start work timer for onboarding", work("onboarding")},
    TimerIntentDetectorCase{"start a work timer for writing", work("writing")},
    TimerIntentDetectorCase{"Start the work timer", intent(TimerIntentAction::startWork())},
    TimerIntentDetectorCase{"Starte den Arbeitstimer für Steuern", work("Steuern")},
    TimerIntentDetectorCase{"Starte Arbeitstimer für Buchhaltung", work("Buchhaltung")},
    TimerIntentDetectorCase{"Starte Arbeitstimer Fürsorge", work("Fürsorge")},
    TimerIntentDetectorCase{"Arbeitstimer - Steuern -", work("Steuern")},
    TimerIntentDetectorCase{"Begin worktimer on design review", work("design review")},
    // The timer's own name first, the task after it with or without "for".
    TimerIntentDetectorCase{"Work timer onboarding", work("onboarding")},
    TimerIntentDetectorCase{"work timer for the quarterly report", work("the quarterly report")},
    TimerIntentDetectorCase{"Arbeitstimer für die Steuer", work("die Steuer")},
    TimerIntentDetectorCase{"Arbeits-Timer Buchhaltung", work("Buchhaltung")},
    TimerIntentDetectorCase{"starte den Arbeittimer", intent(TimerIntentAction::startWork())},
    // The timer's name, then the control: no task of the work timer, but that control.
    TimerIntentDetectorCase{"work timer stop", intent(TimerIntentAction::stop(TimerTarget::workTimer))},
    TimerIntentDetectorCase{"Work timer status", intent(TimerIntentAction::status(TimerTarget::workTimer))},
    // Nothing to read.
    TimerIntentDetectorCase{"", std::nullopt},
    TimerIntentDetectorCase{" ?!. ", std::nullopt},
    TimerIntentDetectorCase{"Let me check the timer settings later", std::nullopt}));

// Timers as people say them: lengths in words, with "and a half", articles and the timer's name.
INSTANTIATE_TEST_SUITE_P(SpokenForms, TimerIntentDetectorTest, testing::Values(
    TimerIntentDetectorCase{"Set a 15 minute timer", countdown(900)},
    TimerIntentDetectorCase{"start a timer for one and a half hours", countdown(5400)},
    TimerIntentDetectorCase{"Timer for twenty seconds.", countdown(20)},
    TimerIntentDetectorCase{"set a timer for forty-five minutes", countdown(2700)},
    TimerIntentDetectorCase{"Start a countdown of 2 hours and 30 minutes", countdown(9000)},
    TimerIntentDetectorCase{"make a three minute timer", countdown(180)},
    TimerIntentDetectorCase{"a half an hour timer", countdown(1800)},
    TimerIntentDetectorCase{"set the timer for an hour and a half", countdown(5400)},
    TimerIntentDetectorCase{"put on a twelve minute timer", countdown(720)},
    TimerIntentDetectorCase{"30 second timer", countdown(30)},
    TimerIntentDetectorCase{"Set a 20-minute timer", countdown(1200)},
    TimerIntentDetectorCase{"Stop my work timer", intent(TimerIntentAction::stop(TimerTarget::workTimer))},
    TimerIntentDetectorCase{"end the work timer.", intent(TimerIntentAction::stop(TimerTarget::workTimer))},
    TimerIntentDetectorCase{"Pause the work timer", intent(TimerIntentAction::pause(TimerTarget::workTimer))},
    TimerIntentDetectorCase{"resume my timer", intent(TimerIntentAction::resume())},
    TimerIntentDetectorCase{"cancel the countdown", intent(TimerIntentAction::stop(TimerTarget::countdown))},
    TimerIntentDetectorCase{"turn off the kitchen timer", intent(TimerIntentAction::stop(TimerTarget::countdown))},
    TimerIntentDetectorCase{"How much time is left on my timer?", intent(TimerIntentAction::status())},
    TimerIntentDetectorCase{"I need a 5 minute timer", countdown(300)},
    TimerIntentDetectorCase{"give me a ten minute countdown please", countdown(600)},
    TimerIntentDetectorCase{"Stop the work timer, please.", intent(TimerIntentAction::stop(TimerTarget::workTimer))},
    TimerIntentDetectorCase{"kill the timer", intent(TimerIntentAction::stop())},
    TimerIntentDetectorCase{"pause my countdown now", intent(TimerIntentAction::pause(TimerTarget::countdown))},
    // Still nothing: a sentence about a timer, and a length of nothing.
    TimerIntentDetectorCase{"I stopped the timer yesterday", std::nullopt},
    TimerIntentDetectorCase{"set a 0 minute timer", std::nullopt}));

// Each control acts on the timer it names: the work timer by its names (and the "focus" timer
// or session people time their work with), the countdown by its own (or its length); "the
// timer" alone is whichever runs.
INSTANTIATE_TEST_SUITE_P(NamedTimers, TimerIntentDetectorTest, testing::Values(
    TimerIntentDetectorCase{"Stop the Work Timer", intent(TimerIntentAction::stop(TimerTarget::workTimer))},
    TimerIntentDetectorCase{"pause my focus timer", intent(TimerIntentAction::pause(TimerTarget::workTimer))},
    TimerIntentDetectorCase{"Resume the work session", intent(TimerIntentAction::resume(TimerTarget::workTimer))},
    TimerIntentDetectorCase{"finish my focus session", intent(TimerIntentAction::stop(TimerTarget::workTimer))},
    TimerIntentDetectorCase{"unpause the worktracker", intent(TimerIntentAction::resume(TimerTarget::workTimer))},
    TimerIntentDetectorCase{"stop tracking my work", intent(TimerIntentAction::stop(TimerTarget::workTimer))},
    TimerIntentDetectorCase{"How long has my work timer been running?", intent(TimerIntentAction::status(TimerTarget::workTimer))},
    TimerIntentDetectorCase{"how long have I been working", intent(TimerIntentAction::status(TimerTarget::workTimer))},
    TimerIntentDetectorCase{"check the work timer", intent(TimerIntentAction::status(TimerTarget::workTimer))},
    TimerIntentDetectorCase{"Cancel the count down", intent(TimerIntentAction::stop(TimerTarget::countdown))},
    TimerIntentDetectorCase{"scrap the countdown", intent(TimerIntentAction::stop(TimerTarget::countdown))},
    TimerIntentDetectorCase{"switch off my egg timer", intent(TimerIntentAction::stop(TimerTarget::countdown))},
    TimerIntentDetectorCase{"cancel the ten minute timer", intent(TimerIntentAction::stop(TimerTarget::countdown))},
    TimerIntentDetectorCase{"Hold the 5-minute countdown", intent(TimerIntentAction::pause(TimerTarget::countdown))},
    TimerIntentDetectorCase{"continue the countdown", intent(TimerIntentAction::resume(TimerTarget::countdown))},
    TimerIntentDetectorCase{"What's left on the countdown?", intent(TimerIntentAction::status(TimerTarget::countdown))},
    TimerIntentDetectorCase{"how much is left on my kitchen timer", intent(TimerIntentAction::status(TimerTarget::countdown))},
    TimerIntentDetectorCase{"scrap my timer", intent(TimerIntentAction::stop())},
    TimerIntentDetectorCase{"get rid of the timer", intent(TimerIntentAction::stop())},
    TimerIntentDetectorCase{"Dismiss the timer", intent(TimerIntentAction::stop())},
    TimerIntentDetectorCase{"freeze my timer", intent(TimerIntentAction::pause())},
    TimerIntentDetectorCase{"what's the status of my timer", intent(TimerIntentAction::status())},
    TimerIntentDetectorCase{"Pause timer", intent(TimerIntentAction::pause())},
    // A sentence about a timer is still no control of one.
    TimerIntentDetectorCase{"I need to stop the work timer habit", std::nullopt},
    TimerIntentDetectorCase{"scrap the timer idea", std::nullopt}));

// The work timer started by the names the onboarding teaches ("start work session") and the focus
// timer's; given a length, a work or focus timer or session counts down.
INSTANTIATE_TEST_SUITE_P(WorkSessions, TimerIntentDetectorTest, testing::Values(
    TimerIntentDetectorCase{"Start work session.", intent(TimerIntentAction::startWork())},
    TimerIntentDetectorCase{"start a focus session", intent(TimerIntentAction::startWork())},
    TimerIntentDetectorCase{"Begin my work session!", intent(TimerIntentAction::startWork())},
    TimerIntentDetectorCase{"start the focus timer", intent(TimerIntentAction::startWork())},
    TimerIntentDetectorCase{"Start a work session on the budget", work("the budget")},
    TimerIntentDetectorCase{"begin a focus session for chapter two", work("chapter two")},
    TimerIntentDetectorCase{"set a 25 minute focus timer", countdown(1500)},
    TimerIntentDetectorCase{"Start a 50-minute work session", countdown(3000)},
    TimerIntentDetectorCase{"start a work timer for 30 minutes", countdown(1800)},
    TimerIntentDetectorCase{"start a focus session for twenty five minutes", countdown(1500)},
    TimerIntentDetectorCase{"a 45 minute focus session", countdown(2700)},
    // "Timer: design review", as the timers' examples teach it, and with the pause a recogniser
    // writes there instead of the colon.
    TimerIntentDetectorCase{"Timer: design review", work("design review")},
    TimerIntentDetectorCase{"Timer, design review.", work("design review")},
    TimerIntentDetectorCase{"timer - the quarterly report", work("the quarterly report")},
    TimerIntentDetectorCase{"Timer: 0 minutes", std::nullopt},
    TimerIntentDetectorCase{"Timer, for half an hour", countdown(1800)},
    TimerIntentDetectorCase{"Timer: stop", intent(TimerIntentAction::stop())},
    TimerIntentDetectorCase{"timer design review", std::nullopt},
    // Still the user's words: no start, or a session that is no timer's.
    TimerIntentDetectorCase{"work session", std::nullopt},
    TimerIntentDetectorCase{"I had a long work session yesterday", std::nullopt},
    TimerIntentDetectorCase{"start a session", std::nullopt}));

}  // namespace
