#include "commands/TimerIntentDetector.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace ploxen;

namespace ploxen {
void PrintTo(const TimerIntent& intent, std::ostream* os)
{
    const TimerIntentAction& action = intent.action;
    *os << "kind " << static_cast<int>(action.kind()) << " task " << action.task().value_or(QStringLiteral("-")).toStdString()
        << " seconds " << action.seconds() << " label " << action.label().value_or(QStringLiteral("-")).toStdString();
}
}  // namespace ploxen

namespace {

struct Case {
    const char* text;
    std::optional<TimerIntent> expected;
};

std::optional<TimerIntent> intent(TimerIntentAction action)
{
    return TimerIntent{std::move(action)};
}
std::optional<TimerIntent> countdown(double seconds)
{
    return intent(TimerIntentAction::startCountdown(seconds));
}
std::optional<TimerIntent> work(const char* task)
{
    return intent(TimerIntentAction::startWork(QString::fromUtf8(task)));
}

void PrintTo(const Case& c, std::ostream* os)
{
    *os << '"' << c.text << '"';
}

class TimerIntentDetectorTest : public testing::TestWithParam<Case> {};

TEST_P(TimerIntentDetectorTest, ReadsTheCommand)
{
    const Case& c = GetParam();
    EXPECT_EQ(TimerIntentDetector::shared().parse(QString::fromUtf8(c.text)), c.expected) << c.text;
}

INSTANTIATE_TEST_SUITE_P(Commands, TimerIntentDetectorTest, testing::Values(
    // Opening the panel, before any countdown reading.
    Case{"Timer", intent(TimerIntentAction::openPanel())},
    Case{"Show countdown!", intent(TimerIntentAction::openPanel())},
    Case{"Öffne Timer", intent(TimerIntentAction::openPanel())},
    Case{"Setze einen Timer.", intent(TimerIntentAction::openPanel())},
    // Countdowns, with number words, mishearings and German units.
    Case{"Timer for five minutes", countdown(300)},
    Case{"Countdown 90 seconds", countdown(90)},
    Case{"Set a timer for 2 hours", countdown(7200)},
    Case{"Set timer to 45 sec", countdown(45)},
    Case{"Set a count down for 15 mins", countdown(900)},
    Case{"Timer for one hour", countdown(3600)},
    Case{"Count down for ten minutes", countdown(600)},
    Case{"Cowndown for ten minutes", countdown(600)},
    Case{"Setze einen Timer für fünf Minuten", countdown(300)},
    Case{"Setze einen Timer fu\xcc\x88r fu\xcc\x88nf Minuten", countdown(300)},  // decomposed umlauts
    Case{"zwei stunden timer", countdown(7200)},
    Case{"Timer für drei Sekunden", countdown(3)},
    // Amounts that start no countdown and read as nothing else.
    Case{"Timer for 0 minutes", std::nullopt},
    Case{"Timer for 99999999999999999999 minutes", std::nullopt},
    Case{"Timer for 3000000000000000000 hours", std::nullopt},
    Case{"Timer for someone minutes", std::nullopt},  // "one" only as a whole word
    Case{"Please set a timer for 5 minutes", std::nullopt},  // the whole text must be the command
    // Controls of the running timer.
    Case{"Pause timer.", intent(TimerIntentAction::pause())},
    Case{"Timer pausieren", intent(TimerIntentAction::pause())},
    Case{"Hold timer", intent(TimerIntentAction::pause())},
    Case{"Timer continue", intent(TimerIntentAction::resume())},
    Case{"Stoppe Timer", intent(TimerIntentAction::stop())},
    Case{"Continue timer", intent(TimerIntentAction::resume())},
    Case{"Setze Timer fort", intent(TimerIntentAction::resume())},
    Case{"Cancel timer!", intent(TimerIntentAction::stop())},
    Case{"Timer beenden", intent(TimerIntentAction::stop())},
    Case{"Timer status?", intent(TimerIntentAction::status())},
    Case{"Wie lange Timer", intent(TimerIntentAction::status())},
    // The work timer, with and without a task.
    Case{"Start work timer", intent(TimerIntentAction::startWork())},
    Case{"Worktracker!", intent(TimerIntentAction::startWork())},
    Case{"Work timer: Quarterly report", work("quarterly report")},
    Case{"Track work on the website", work("the website")},
    Case{"Start work timer onboarding", work("onboarding")},
    Case{"start work timer for onboarding", work("onboarding")},
    Case{"Starte Arbeitstimer für Buchhaltung", work("buchhaltung")},
    Case{"Starte Arbeitstimer Fürsorge", work("fürsorge")},
    Case{"Arbeitstimer - Steuern -", work("steuern")},
    Case{"Begin worktimer on design review", work("design review")},
    Case{"work timer stop", std::nullopt},
    Case{"Work timer status", std::nullopt},
    // Nothing to read.
    Case{"", std::nullopt},
    Case{" ?!. ", std::nullopt},
    Case{"Let me check the timer settings later", std::nullopt}));

}  // namespace
