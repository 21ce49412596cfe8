// The alarms of alerts that wait side by side, through the real `ploxen` on a real desktop (see
// support/PloxenOnDesktop.h), heard as the sound server hears them: a stream of the application's.
// A reminder said on the AI chord comes due and rings with its card; a countdown said beside it
// finishes and its card rings too. Done on one card leaves the other up and ringing, whichever
// came first; its own Done silences it. The reminder's pill at the notch says when it was due.

#include "support/EventLoop.h"
#include "support/PloxenOnDesktop.h"
#include "support/RealComponents.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <algorithm>

using namespace ploxen;
using namespace std::chrono_literals;

namespace {

const QString kReminderCard = QStringLiteral("Reminder");
const QString kCountdownCard = QStringLiteral("Countdown Finished");

TEST(AlertAlarmsOnDesktop, DoneOnOneOfTwoRingingCardsLeavesTheOtherRingingUntilItsOwnDone)
{
    test::PloxenOnDesktop desktop;
    PLOXEN_NEEDS_DESKTOP(desktop);
    ASSERT_TRUE(desktop.startSignedInWithCloudTranscription()) << desktop.error().toStdString();
    const auto log = [&] { return desktop.logText().toStdString(); };
    const auto alarmPlays = [&] {
        return desktop.pactl({QStringLiteral("list"), QStringLiteral("sink-inputs")})
            .contains(QStringLiteral("application.process.id = \"%1\"").arg(desktop.ploxenProcessId()));
    };
    const auto shows = [&](const QString& card) { return desktop.windowFrame(card).has_value(); };
    const auto rings = [&](const QString& owner) {
        return desktop.logText().count(QStringLiteral("Playing loop: timerAlarm owner=") + owner);
    };
    // The card comes up and rings with its own alarm.
    const auto ringingCard = [&](const QString& card, const QString& owner, qsizetype before) {
        if (!test::waitUntil([&] { return shows(card) && rings(owner) > before && alarmPlays(); }, 40s))
            return testing::AssertionFailure() << card.toStdString() << " never came up ringing";
        if (!desktop.settledWindowFrame(card))
            return testing::AssertionFailure() << card.toStdString() << " never came to rest";
        return testing::AssertionSuccess();
    };
    // The user clicks the Done of `card`, among the Done buttons of both cards, once the card
    // stands still (one moves up into its own place as the other goes).
    const auto doneOn = [&](const QString& card) {
        const std::optional<QRect> frame = desktop.settledWindowFrame(card);
        for (const QRect& done : desktop.ownElementFrames({QStringLiteral("push button")}, QStringLiteral("Done"))) {
            if (frame && frame->contains(done.center()))
                return desktop.clickAt(done.center()) ? testing::AssertionSuccess() : testing::AssertionFailure() << desktop.error().toStdString();
        }
        return testing::AssertionFailure() << "no Done on " << card.toStdString();
    };

    struct Round {
        const char* name;
        bool reminderFirst;
    };
    for (const Round round : {Round{"the reminder first, then the countdown", true}, Round{"the countdown first, then the reminder", false}}) {
        SCOPED_TRACE(round.name);
        const qsizetype reminderRang = rings(QStringLiteral("reminder-due"));
        const qsizetype countdownRang = rings(QStringLiteral("countdown-due"));
        if (round.reminderFirst) {
            ASSERT_TRUE(desktop.sayReminder(QStringLiteral("water the plants"), 6)) << desktop.error().toStdString() << log();
            ASSERT_TRUE(ringingCard(kReminderCard, QStringLiteral("reminder-due"), reminderRang)) << log();
            // The notch's pill says when it was due.
            EXPECT_TRUE(test::waitUntil([&] {
                const QStringList names = desktop.ownElementNames({QStringLiteral("push button")});
                return std::any_of(names.begin(), names.end(), [](const QString& name) {
                    return QRegularExpression(QStringLiteral("^Reminder \\d{1,2}:\\d{2}")).match(name).hasMatch();
                });
            }, 10s)) << desktop.ownElementNames({QStringLiteral("push button")}).join(QStringLiteral(" | ")).toStdString();
            ASSERT_TRUE(desktop.sayAsAiCommand(QStringLiteral("set a timer for 3 seconds"))) << desktop.error().toStdString();
            ASSERT_TRUE(ringingCard(kCountdownCard, QStringLiteral("countdown-due"), countdownRang)) << log();
        } else {
            ASSERT_TRUE(desktop.sayAsAiCommand(QStringLiteral("set a timer for 3 seconds"))) << desktop.error().toStdString();
            ASSERT_TRUE(ringingCard(kCountdownCard, QStringLiteral("countdown-due"), countdownRang)) << log();
            ASSERT_TRUE(desktop.waitUntilEveryCycleHasEnded()) << log();
            ASSERT_TRUE(desktop.sayReminder(QStringLiteral("water the plants"), 6)) << desktop.error().toStdString() << log();
            ASSERT_TRUE(ringingCard(kReminderCard, QStringLiteral("reminder-due"), reminderRang)) << log();
        }
        ASSERT_TRUE(shows(kReminderCard) && shows(kCountdownCard)) << "not both up\n" << log();

        // Done on the newer card: it goes, and the older one rings on, up and waiting.
        const QString answered = round.reminderFirst ? kCountdownCard : kReminderCard;
        const QString waiting = round.reminderFirst ? kReminderCard : kCountdownCard;
        ASSERT_TRUE(doneOn(answered)) << log();
        ASSERT_TRUE(test::waitUntil([&] { return !shows(answered); }, 10s)) << log();
        EXPECT_TRUE(shows(waiting)) << "Done on the other card put it away\n" << log();
        EXPECT_TRUE(alarmPlays()) << "Done on the other card silenced it\n" << log();

        // Its own Done silences it.
        ASSERT_TRUE(doneOn(waiting)) << log();
        EXPECT_TRUE(test::waitUntil([&] { return !shows(waiting) && !alarmPlays(); }, 10s)) << "still ringing with nothing to answer\n" << log();
        ASSERT_TRUE(desktop.waitUntilEveryCycleHasEnded()) << log();
    }
    ASSERT_TRUE(desktop.stopPloxen());
}

}  // namespace
