// Where dictated text goes while one of Ploxen's own windows shows or has just closed, through the
// real `ploxen` on a real desktop (see support/PloxenOnDesktop.h): Ploxen starts with the session,
// before the application the user types in, so on the accessibility bus it stands ahead of it, as
// it does on a desktop that starts it at login. A quick answer's panel, the timer card under the
// notch or a reminder's alert shows (or the answer panel has just been closed with Escape); the
// user clicks into the GTK field and dictates with the held key, sentences and messages to be
// written. The field's text is the judge: each lands there, and never in a panel of ours. Escape
// that puts away a panel of ours shown beside the field never reaches the field's dialog.

#include "support/EventLoop.h"
#include "support/FakeSupabaseBackend.h"
#include "support/PloxenOnDesktop.h"
#include "support/RealComponents.h"
#include "support/ResearchPanelOnDesktop.h"

#include <gtest/gtest.h>

#include <QRegion>

#include <functional>

using namespace ploxen;
using namespace std::chrono_literals;

namespace {

const QString kMessage = QStringLiteral("Hi Anna,\n\nI am running late today, about twenty minutes.");

class FocusedFieldDeliveryOnDesktop : public ::testing::Test {
protected:
    void SetUp() override
    {
        PLOXEN_NEEDS_DESKTOP(desktop);
        ASSERT_TRUE(desktop.startSignedInWithCloudTranscription()) << desktop.error().toStdString();
        ASSERT_TRUE(desktop.waitForLaunchGreetingToGo()) << desktop.error().toStdString() << "\n" << log();
        // The field's application starts after Ploxen, as one the user opens after logging in.
        ASSERT_TRUE(desktop.focusTarget()) << desktop.error().toStdString();
        ASSERT_TRUE(desktop.pressKey(QStringLiteral("Escape")));
        ASSERT_TRUE(test::waitUntil([&] { return desktop.targetProcessId() == 0; }, 10s));
        ASSERT_TRUE(desktop.startTarget()) << desktop.error().toStdString();
        // The window manager centres the field's window, where our answer panel comes: the user
        // has it lower on the screen, clear of the panel.
        ASSERT_TRUE(desktop.moveWindow(QStringLiteral("Target"), QPoint(20, desktop.screenSize().height() / 2 + 40)))
            << desktop.error().toStdString();
        ASSERT_TRUE(desktop.focusTarget()) << desktop.error().toStdString();
    }

    std::string log() const { return desktop.logText().toStdString(); }

    // The user clicks into the field (whatever of ours shows) and empties it.
    ::testing::AssertionResult clickIntoTheField()
    {
        // The user clicks once what shows has stopped moving, on a part of the field our panel
        // does not cover.
        std::optional<QRect> panelFrame;
        if (desktop.windowFrame(test::ResearchPanelOnDesktop::title()))
            panelFrame = desktop.settledWindowFrame(test::ResearchPanelOnDesktop::title(), std::chrono::milliseconds(400), 10s);
        const std::optional<QRect> field = desktop.fieldFrame();
        if (!field)
            return ::testing::AssertionFailure() << "the field does not show: " << desktop.error().toStdString();
        QRegion open(*field);
        if (panelFrame)
            open -= QRegion(*panelFrame);
        QRect target;
        for (const QRect& part : open)
            if (part.width() * part.height() > target.width() * target.height())
                target = part;
        if (target.isEmpty())
            return ::testing::AssertionFailure() << "our panel covers the whole field";
        if (!desktop.clickAt(target.center()))
            return ::testing::AssertionFailure() << desktop.error().toStdString();
        if (!test::waitUntil([&] { return desktop.activeWindowTitle() == QStringLiteral("Target"); }, 10s))
            return ::testing::AssertionFailure() << desktop.activeWindowTitle().toStdString() << " in front after the click";
        if (!desktop.fieldText().isEmpty() && !desktop.clearField())
            return ::testing::AssertionFailure() << desktop.error().toStdString();
        return ::testing::AssertionSuccess();
    }

    // With `ourWindow` brought up before each, sentences and messages said into the field clicked
    // into land there.
    void expectEachLandsInTheField(const char* ourWindowShowing, const std::function<::testing::AssertionResult()>& ourWindow)
    {
        const struct {
            const char* said;
            QString typed;
        } dictations[] = {
            {"send a message to Anna that I am running late", kMessage},
            {"See you at noon.", QStringLiteral("See you at noon.")},
            {"send a text to Anna saying I'm running a bit late", kMessage},
            {"Let's meet at the station tomorrow morning.", QStringLiteral("Let's meet at the station tomorrow morning.")},
        };
        const auto finishedCycles = [&] { return desktop.logText().count(QStringLiteral("Cycle finished outcome=")); };
        for (const auto& dictation : dictations) {
            SCOPED_TRACE(std::string(ourWindowShowing) + ", said: " + dictation.said);
            desktop.backend().setChatReplies({test::FakeSupabaseBackend::chatReply(kMessage)});
            ASSERT_TRUE(ourWindow()) << log();
            ASSERT_TRUE(clickIntoTheField()) << log();
            const qsizetype before = finishedCycles();
            ASSERT_TRUE(desktop.sayAsDictationWhereFocused(QString::fromUtf8(dictation.said))) << desktop.error().toStdString() << log();
            ASSERT_TRUE(test::waitUntil([&] { return finishedCycles() > before; }, 60s)) << log();
            EXPECT_TRUE(test::waitUntil([&] { return desktop.fieldText() == dictation.typed; }, 10s))
                << "typed: " << desktop.fieldText().toStdString() << "\nin front: " << desktop.activeWindowTitle().toStdString();
        }
    }

    test::PloxenOnDesktop desktop;
    // Given its socket before the launch.
    const test::ResearchPanelOnDesktop panel{desktop};
};

// A quick answer asked on the AI chord shows its panel, which leaves the keyboard with the field;
// the click into the field puts it away. Or the user turns to it and closes it first with Escape.
TEST_F(FocusedFieldDeliveryOnDesktop, BesideAQuickAnswersPanelOrRightAfterItClosedTheFieldClickedIntoGetsTheText)
{
    int asked = 0;
    const auto answerShows = [&] {
        const int percent = 10 + 5 * (asked++ % 4);
        const QString figure = QString::number(percent * 80 / 100);
        if (!desktop.sayAsAiCommand(QStringLiteral("What's %1 percent of 80?").arg(percent)))
            return ::testing::AssertionFailure() << desktop.error().toStdString();
        if (!panel.figureIs(figure) || !panel.cameUpBesideTheField())
            return ::testing::AssertionFailure() << "the answer panel shows " << panel.figure().toStdString() << ", in front "
                                                 << desktop.activeWindowTitle().toStdString();
        return ::testing::AssertionSuccess();
    };
    expectEachLandsInTheField("a quick answer's panel showing", answerShows);
    expectEachLandsInTheField("a quick answer's panel just closed", [&] {
        const ::testing::AssertionResult shown = answerShows();
        if (!shown)
            return shown;
        if (!panel.turnTo())
            return ::testing::AssertionFailure() << "a click on the answer panel did not give it the keyboard: "
                                                 << desktop.activeWindowTitle().toStdString();
        if (!desktop.pressKey(QStringLiteral("Escape")) || !test::waitUntil([&] { return panel.text().isEmpty(); }, 10s))
            return ::testing::AssertionFailure() << "Escape did not close the answer panel";
        return ::testing::AssertionSuccess();
    });
    ASSERT_TRUE(desktop.stopPloxen());
}

// The user has begun a line in the field's dialog, asks a quick question on the AI chord and,
// the answer read, presses Escape to put its panel away, the keyboard still in the field. The
// panel goes; the dialog stays with its text, and goes on taking what the user types. With
// nothing of ours up, the next Escape is the dialog's own (zenity ends with it, cancelled).
TEST_F(FocusedFieldDeliveryOnDesktop, EscapePutsAwayTheAnswerPanelBesideTheFieldAndNeverReachesTheFieldsDialog)
{
    ASSERT_TRUE(desktop.typeText(QStringLiteral("Dear Anna"))) << desktop.error().toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return desktop.fieldText() == QStringLiteral("Dear Anna"); }, 10s)) << desktop.fieldText().toStdString();
    ASSERT_TRUE(desktop.sayAsAiCommand(QStringLiteral("What's 15 percent of 80?"))) << desktop.error().toStdString() << log();
    ASSERT_TRUE(panel.figureIs(QStringLiteral("12"))) << "the panel shows " << panel.figure().toStdString() << log();
    ASSERT_TRUE(panel.cameUpBesideTheField()) << "in front: " << desktop.activeWindowTitle().toStdString();

    ASSERT_TRUE(desktop.pressKey(QStringLiteral("Escape"))) << desktop.error().toStdString();
    EXPECT_TRUE(test::waitUntil([&] { return panel.text().isEmpty() && !desktop.windowFrame(test::ResearchPanelOnDesktop::title()); }, 10s))
        << "Escape did not put the answer panel away\n" << log();
    // The dialog is still there with what the user wrote, and the keys typed next go on from it.
    ASSERT_TRUE(desktop.typeText(QStringLiteral(", see you"))) << desktop.error().toStdString();
    EXPECT_TRUE(test::waitUntil([&] { return desktop.fieldText() == QStringLiteral("Dear Anna, see you"); }, 10s))
        << "the field has \"" << desktop.fieldText().toStdString() << "\"; zenity " << (desktop.targetProcessId() ? "runs" : "ended");

    ASSERT_TRUE(desktop.pressKey(QStringLiteral("Escape"))) << desktop.error().toStdString();
    EXPECT_TRUE(test::waitUntil([&] { return desktop.targetProcessId() == 0; }, 10s)) << "the dialog did not have the second Escape";
    ASSERT_TRUE(desktop.stopPloxen());
}

// A countdown's pill under the notch, its card opened by a click on it; and a reminder's alert.
TEST_F(FocusedFieldDeliveryOnDesktop, BesideTheTimerCardOrAReminderAlertTheFieldClickedIntoGetsTheText)
{
    const QString notch = QStringLiteral("Ploxen status");
    const QString timerCard = QStringLiteral("Ploxen timer panel");
    ASSERT_TRUE(desktop.sayAsAiCommand(QStringLiteral("set a timer for 20 minutes"))) << desktop.error().toStdString() << log();
    ASSERT_TRUE(test::waitUntil([&] { return desktop.windowFrame(notch).has_value(); }, 30s)) << log();
    expectEachLandsInTheField("the timer card showing", [&] {
        const std::optional<QRect> pill = desktop.settledWindowFrame(notch);
        if (!pill || !desktop.clickAt(pill->center()))
            return ::testing::AssertionFailure() << "no timer pill to click";
        if (!test::waitUntil([&] { return desktop.windowFrame(timerCard).has_value(); }, 10s))
            return ::testing::AssertionFailure() << "the timer card did not open";
        return ::testing::AssertionSuccess();
    });
    int reminders = 0;
    expectEachLandsInTheField("a reminder's alert showing", [&] {
        const QString what = QStringLiteral("water the plants %1").arg(++reminders);
        if (!desktop.sayReminder(what, 3))
            return ::testing::AssertionFailure() << desktop.error().toStdString();
        if (!test::waitUntil([&] { return desktop.windowFrame(QStringLiteral("Reminder")).has_value(); }, 30s))
            return ::testing::AssertionFailure() << "the reminder's alert did not show";
        return ::testing::AssertionSuccess();
    });
    ASSERT_TRUE(desktop.stopPloxen());
}

// A reminder's card or a finished countdown's card comes up by itself while the user is in the
// field: it leaves the keyboard there, so a dictation held the moment it shows, and the keys typed
// right after, land in the field. The user then turns to the card (a click on its heading), which
// takes the keyboard, and Escape there puts it away.
TEST_F(FocusedFieldDeliveryOnDesktop, AnAlertCardComingUpAsTheUserDictatesLeavesTheKeyboardInTheField)
{
    const struct {
        const char* kind;
        QString card;
        std::function<bool()> set;
        QString putAway;
    } alerts[] = {
        {"a reminder's card", QStringLiteral("Reminder"), [&] { return desktop.sayReminder(QStringLiteral("stretch your legs"), 6); },
         QStringLiteral("Due alert put away without an answer way=escape")},
        {"a finished countdown's card", QStringLiteral("Countdown Finished"),
         [&] { return desktop.sayAsAiCommand(QStringLiteral("set a timer for 6 seconds")); },
         QStringLiteral("Countdown alert put away without an answer way=escape")},
    };
    const auto finishedCycles = [&] { return desktop.logText().count(QStringLiteral("Cycle finished outcome=")); };
    for (const auto& alert : alerts) {
        SCOPED_TRACE(alert.kind);
        ASSERT_TRUE(alert.set()) << desktop.error().toStdString() << log();
        ASSERT_TRUE(desktop.waitUntilEveryCycleHasEnded()) << log();
        ASSERT_TRUE(clickIntoTheField()) << log();
        ASSERT_TRUE(test::waitUntil([&] { return desktop.windowFrame(alert.card).has_value(); }, 60s)) << log();
        // At once, as it comes up: the held key with speech, then a few keys typed.
        const qsizetype before = finishedCycles();
        ASSERT_TRUE(desktop.sayAsDictationWhereFocused(QStringLiteral("See you at noon."))) << desktop.error().toStdString() << log();
        ASSERT_TRUE(test::waitUntil([&] { return finishedCycles() > before; }, 60s)) << log();
        EXPECT_TRUE(test::waitUntil([&] { return desktop.fieldText() == QStringLiteral("See you at noon."); }, 10s))
            << "typed: " << desktop.fieldText().toStdString() << "\nin front: " << desktop.activeWindowTitle().toStdString() << "\n" << log();
        EXPECT_FALSE(desktop.logText().contains(QStringLiteral("Nothing was pasted"))) << log();
        EXPECT_EQ(desktop.activeWindowTitle(), QStringLiteral("Target"));
        ASSERT_TRUE(desktop.typeText(QStringLiteral(" Thanks"))) << desktop.error().toStdString();
        EXPECT_TRUE(test::waitUntil([&] { return desktop.fieldText() == QStringLiteral("See you at noon. Thanks"); }, 10s))
            << "typed: " << desktop.fieldText().toStdString();
        ASSERT_TRUE(desktop.windowFrame(alert.card).has_value()) << "the card went by itself";

        // The user turns to the card; Escape there puts it away.
        const std::optional<QRect> card = desktop.settledWindowFrame(alert.card);
        ASSERT_TRUE(card) << log();
        ASSERT_TRUE(desktop.clickAt(card->topLeft() + QPoint(260, 30))) << desktop.error().toStdString();
        ASSERT_TRUE(test::waitUntil([&] { return desktop.activeWindowTitle() == alert.card; }, 10s))
            << "a click on the card did not give it the keyboard: " << desktop.activeWindowTitle().toStdString();
        ASSERT_TRUE(desktop.pressKey(QStringLiteral("Escape"))) << desktop.error().toStdString();
        EXPECT_TRUE(test::waitUntil([&] { return !desktop.windowFrame(alert.card) && desktop.logText().contains(alert.putAway); }, 10s))
            << log();
        EXPECT_EQ(desktop.fieldText(), QStringLiteral("See you at noon. Thanks"));
    }
    ASSERT_TRUE(desktop.stopPloxen());
}

}  // namespace
