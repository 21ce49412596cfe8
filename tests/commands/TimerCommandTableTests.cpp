#include "commands/TimerCommandTable.h"
#include "commands/TimerIntentDetector.h"

#include "support/CommandProduct.h"
#include "support/EverydayTimerControls.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace ploxen;

namespace {

using CommandGrammar::Language;
using TimerCommandTable::Control;

CommandProduct::Values timers()
{
    return EverydayTimerControls::grammarValues();
}

QString toldControl(const std::optional<TimerIntentAction>& action)
{
    if (!action)
        return QStringLiteral("nothing");
    return QStringLiteral("kind %1 of timer %2 task \"%3\"").arg(int(action->kind())).arg(int(action->target())).arg(action->task().value_or(QString()));
}

TimerIntentAction expected(int meaning, std::optional<int> object, const QString& task)
{
    const TimerTarget target = object ? TimerTarget(*object) : TimerCommandTable::targetOf(meaning);
    switch (TimerCommandTable::controlOf(meaning)) {
    case Control::start:
    case Control::startNamed: return TimerIntentAction::startWork(task.isEmpty() ? std::nullopt : std::optional<QString>(task));
    case Control::pause: return TimerIntentAction::pause(target);
    case Control::resume: return TimerIntentAction::resume(target);
    case Control::stop: return TimerIntentAction::stop(target);
    case Control::status: break;
    }
    return TimerIntentAction::status(target);
}

}  // namespace

// Every phrase of the timers' table, in every shape it is said in, of every timer, bare and with
// fillers before, inside and after it, is that control of that timer, or that start of the work
// timer with the task said.
TEST(TimerCommandTable, EveryPhraseInEveryShapeWithEveryFillerIsItsControlOfTheTimerNamed)
{
    QStringList wrong;
    const QList<CommandProduct::Said> said = CommandProduct::product(TimerCommandTable::table(), timers());
    for (const CommandProduct::Said& s : said) {
        const std::optional<TimerIntentAction> read = TimerCommandTable::control(s.words);
        const TimerIntentAction want = expected(s.meaning, s.object, s.carried);
        if (!read || !(*read == want))
            wrong << s.told() + QStringLiteral(": ") + toldControl(read) + QStringLiteral(", not ") + toldControl(want);
    }
    EXPECT_GT(said.size(), 2000);
    EXPECT_TRUE(wrong.isEmpty()) << wrong.size() << " of " << said.size() << " wrong:\n" << wrong.mid(0, 40).join(QLatin1Char('\n')).toStdString();
}

// The wordings people were heard saying, each of its shape.
TEST(TimerCommandTable, EverydayControlsInEveryShape)
{
    using K = TimerIntentAction::Kind;
    const TimerTarget countdown = TimerTarget::countdown;
    const TimerTarget work = TimerTarget::workTimer;
    const TimerTarget timer = TimerTarget::running;
    const struct {
        const char* said;
        K kind;
        TimerTarget target;
    } cases[] = {
        {"Halte den Timer kurz an", K::pause, timer},
        {"Mach beim Arbeitstimer eine Pause", K::pause, work},
        {"Hör mit dem Arbeitstimer auf", K::stop, work},
        {"Schluss mit dem Timer", K::stop, timer},
        {"carry on with the countdown", K::resume, countdown},
        {"keep the countdown going", K::resume, countdown},
        {"start the countdown again", K::resume, countdown},
        {"put the timer on pause", K::pause, timer},
        {"could you put the countdown on hold for a sec", K::pause, countdown},
        {"I'm done, end the timer", K::stop, timer},
        {"I'm done with the work timer", K::stop, work},
        {"ich bin mit dem Arbeitstimer fertig", K::stop, work},
        {"how long have I been working on this?", K::status, work},
        {"Kannst du bitte mal den Countdown kurz anhalten?", K::pause, countdown},
        {"ich möchte, dass du den Arbeitstimer fortsetzt", K::resume, work},
        {"Countdown abbrechen, bitte", K::stop, countdown},
        {"Timer-Pause", K::pause, timer},
        {"okay so, uh, could you just stop the 10 minute timer please, thanks", K::stop, countdown},
        {"Mach den Timer doch mal eben aus", K::stop, timer},
        {"Lass den Countdown mal weiterlaufen", K::resume, countdown},
        // A statement or a reason set off after it, a preamble of the user's day before it, what
        // the timer is for, a compound of its name.
        {"Pause the countdown for a minute, the phone is ringing", K::pause, countdown},
        {"Brich den Countdown ab, das Essen ist fertig", K::stop, countdown},
        {"that's it for today stop the work timer", K::stop, work},
        {"ich bin wieder da lass den Arbeitstimer weiterlaufen", K::resume, work},
        {"Könntest du den Countdown für den Kuchen anhalten?", K::pause, countdown},
        {"stop the timer for the eggs", K::stop, timer},
        {"Wie viele Minuten hat der Pizzatimer noch?", K::status, countdown},
        {"Lass den Backofenwecker wieder laufen", K::resume, countdown},
        // The noun first, or wished for as a thing that goes on.
        {"Timer on hold, please.", K::pause, timer},
        {"I'd like the countdown to keep going", K::resume, countdown},
        {"Ich hätte gern, dass der Arbeitstimer wieder weiterläuft", K::resume, work},
        // Asked after in an embedded question.
        {"how many minutes are left on the egg timer", K::status, countdown},
        {"Sag mir mal, wie viel Zeit auf dem Countdown steht", K::status, countdown},
        {"Can you tell me how long I've been clocked in on the work timer?", K::status, work},
        // Both timers only where both are named.
        {"stop the countdown and the work timer", K::stop, TimerTarget::both},
        {"pause both timers", K::pause, TimerTarget::both},
        {"Halt Countdown und Arbeitstimer an", K::pause, TimerTarget::both},
        {"Stopp alle Timer", K::stop, TimerTarget::both},
        {"stop the timer and the countdown", K::stop, countdown},
    };
    for (const auto& c : cases) {
        const std::optional<TimerIntentAction> read = TimerCommandTable::control(QString::fromUtf8(c.said));
        ASSERT_TRUE(read.has_value()) << c.said;
        EXPECT_EQ(read->kind(), c.kind) << c.said;
        EXPECT_EQ(read->target(), c.target) << c.said;
    }
}

// What is no control: how to do it, what was done, why, prose that names a timer, two commands,
// two timers at once.
TEST(TimerCommandTable, QuestionsReportsAndProseAreNoControl)
{
    for (const char* said : {"how do I pause a timer?", "wie halte ich den Timer an?", "I paused the timer an hour ago",
                             "Ich habe den Timer gestern angehalten", "why did the countdown stop?", "warum ist der Timer aus?",
                             "the timer stopped at noon", "stop the timer and remind me to call mom",
                             "don't stop the timer", "pause the timer when the pasta is done",
                             "we talked about the work timer at the meeting", "stop the timer, then remind me to call mom",
                             "der Arbeitstimer ist gestern stehen geblieben"}) {
        EXPECT_FALSE(TimerCommandTable::control(QString::fromUtf8(said)).has_value()) << said;
    }
}

// Starts of the work timer as people ask for them, in either language, read by the one reader
// every road asks: the task is what follows "for"/"on"/"für" or a colon, as said; a clause said
// before the command is no task.
TEST(TimerCommandTable, EverydayStartsOfTheWorkTimerInEveryShape)
{
    const struct {
        const char* said;
        const char* task;
    } cases[] = {
        {"Kannst du den Arbeitstimer für den Bericht starten?", "den Bericht"},
        {"Can you start the work timer for the report?", "the report"},
        {"I'd like to start working on the slides, start the work timer", nullptr},
        {"Ich will mit den Folien anfangen, starte den Arbeitstimer", nullptr},
        {"could you start the work timer for the budget review", "the budget review"},
        {"Könntest du bitte den Arbeitstimer für die Steuererklärung starten?", "die Steuererklärung"},
        {"I'd like you to start my work timer", nullptr},
        {"I'd like you to start the work timer on the slides", "the slides"},
        {"Work timer starten: Steuererklärung", "Steuererklärung"},
        {"Arbeitstimer für die Präsentation starten", "die Präsentation"},
        {"Arbeitstimer starten, bitte", nullptr},
        {"Starte bitte mal den Arbeitstimer", nullptr},
        {"Please start the work timer for the report, thanks", "the report"},
        {"kannst du mir den Arbeitstimer starten", nullptr},
        {"can you just start the work timer for me", nullptr},
        {"start tracking my work on the report", "the report"},
        {"Start tracking my time for the budget", "the budget"},
        {"begin a focus session on the slides", "the slides"},
        {"Beginne die Zeiterfassung für das Angebot", "das Angebot"},
        {"ich möchte, dass du den Arbeitstimer startest", nullptr},
        {"Ich möchte, dass du den Arbeitstimer für das Angebot startest", "das Angebot"},
        {"I want you to start the focus timer for chapter two", "chapter two"},
        {"Ich möchte den Arbeitstimer für die Folien starten", "die Folien"},
        {"kick off the work timer for the launch", "the launch"},
        {"Mach den Arbeitstimer für die Steuer an", "die Steuer"},
        {"Start a new work timer: expense report", "expense report"},
    };
    for (const auto& c : cases) {
        const std::optional<TimerIntent> read = TimerIntentDetector::shared().parse(QString::fromUtf8(c.said));
        ASSERT_TRUE(read.has_value()) << c.said;
        EXPECT_EQ(read->action.kind(), TimerIntentAction::Kind::startWork) << c.said;
        EXPECT_EQ(read->action.task(), c.task ? std::optional<QString>(QString::fromUtf8(c.task)) : std::nullopt) << c.said;
    }
}

// What starts no work timer: how to start one, what was started, why, a start not asked for, and
// a countdown named with no length.
TEST(TimerCommandTable, QuestionsAndReportsOfAStartStartNoWorkTimer)
{
    for (const char* said : {"how do I start the work timer?", "wie starte ich den Arbeitstimer?", "I started the work timer this morning",
                             "Ich habe den Arbeitstimer heute früh gestartet", "why did the work timer start?",
                             "warum ist der Arbeitstimer gestartet?", "don't start the work timer", "starte den Arbeitstimer nicht",
                             "the work timer, it starts on its own", "start the countdown"}) {
        const std::optional<TimerIntent> read = TimerIntentDetector::shared().parse(QString::fromUtf8(said));
        EXPECT_FALSE(read && read->action.kind() == TimerIntentAction::Kind::startWork) << said;
    }
}
