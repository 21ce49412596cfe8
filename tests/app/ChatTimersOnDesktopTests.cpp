// A countdown and the work timer, both going, commanded by typing into the assistant chat of the
// real `ploxen` on a real desktop (support/ChatOnDesktop.h), in English and in German in the
// wordings of the road table (support/EverydayTimerControls.h), as a user types at a person's
// pace: each pause, resume, stop and question reaches the timer the AI keys would reach with the
// same words ("the timer" is the countdown while it goes), and the chat answers in the timer's
// words. Judged by what the home keeps of each timer on disk, the work
// session stored at the stop, the timer pill at the top of the screen and the chat's replies.

#include "support/AnswersOnDesktop.h"
#include "support/ChatOnDesktop.h"
#include "support/EventLoop.h"
#include "support/EverydayTimerControls.h"
#include "support/PloxenOnDesktop.h"
#include "support/RealComponents.h"
#include "support/StoredHistory.h"

#include <gtest/gtest.h>

#include <QJsonObject>

#include <algorithm>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace ploxen;
using namespace std::chrono_literals;

namespace {

const QString kChatTimersPill = QStringLiteral("Ploxen status");

// The table's first wording of a control of `timer` in the language asked for, of letters the
// desktop's keyboard map has (xdotool types an umlaut through a key it maps for a moment, which a
// loaded machine may read after the map is gone).
QString chatTimersWording(EverydayTimerControls::Control control, EverydayTimerControls::Timer timer, bool german)
{
    for (const EverydayTimerControls::TimerControl& wording : EverydayTimerControls::controls()) {
        const bool plain = std::all_of(wording.words.begin(), wording.words.end(), [](QChar c) { return c.unicode() < 0x80; });
        if (wording.control == control && wording.timer == timer && wording.german == german && plain)
            return wording.words;
    }
    ADD_FAILURE() << "no wording of that control in the table";
    return {};
}

class ChatTimersOnDesktop : public testing::Test {
protected:
    void SetUp() override
    {
        if (!desktop_.available())
            PLOXEN_MISSING_REAL_COMPONENT() << desktop_.error().toStdString();
        ASSERT_TRUE(desktop_.startTray()) << desktop_.error().toStdString();
        ASSERT_TRUE(desktop_.startSignedInWithCloudTranscription()) << desktop_.error().toStdString();
    }

    std::string log() const { return desktop_.logText().toStdString(); }

    // What the home keeps under `key` now: a timer's snapshot, or none.
    std::optional<QJsonObject> kept(const QString& key)
    {
        QTemporaryDir copy;
        return copy.isValid() && desktop_.copyHomeTo(copy.path()) ? test::storedObject(copy.path(), key) : std::nullopt;
    }
    qsizetype sessions()
    {
        QTemporaryDir copy;
        return copy.isValid() && desktop_.copyHomeTo(copy.path()) ? test::storedHistoryEntries(copy.path(), QStringLiteral("workTimerSessions")).size()
                                                                  : -1;
    }

    // The countdown and the work timer as the home keeps them: going, paused (no end while it
    // waits; a pause begun) or gone.
    enum class Kept { running, paused, none };
    Kept countdown()
    {
        const std::optional<QJsonObject> snapshot = kept(QStringLiteral("activeCountdownSnapshot"));
        return !snapshot ? Kept::none : snapshot->contains(QStringLiteral("endAt")) ? Kept::running : Kept::paused;
    }
    Kept workTimer()
    {
        const std::optional<QJsonObject> snapshot = kept(QStringLiteral("activeWorkTimerSnapshot"));
        return !snapshot ? Kept::none : snapshot->contains(QStringLiteral("pauseStartedAt")) ? Kept::paused : Kept::running;
    }
    bool keeps(Kept wantedCountdown, Kept wantedWorkTimer)
    {
        return test::waitUntil([&] { return countdown() == wantedCountdown && workTimer() == wantedWorkTimer; }, 30s);
    }

    // Typed and sent; true once the chat answers `reply`.
    ::testing::AssertionResult typedAndAnswered(const QString& typed, const QString& reply)
    {
        if (auto sent = chat_.send(typed); !sent)
            return sent;
        return chat_.waitForText(reply, 30s);
    }

    test::PloxenOnDesktop desktop_;
    test::ChatOnDesktop chat_{desktop_};
};

}  // namespace

TEST_F(ChatTimersOnDesktop, EachTimerCommandTypedInTheChatReachesTheTimerTheKeysWouldReach)
{
    using C = EverydayTimerControls::Control;
    using T = EverydayTimerControls::Timer;
    const auto said = &chatTimersWording;
    ASSERT_TRUE(chat_.open()) << log();
    ASSERT_TRUE(typedAndAnswered(QStringLiteral("start the work timer for the quarterly figures"),
                                 QStringLiteral("Timer started: the quarterly figures")))
        << log();
    ASSERT_TRUE(typedAndAnswered(QStringLiteral("set a timer for 20 minutes"), QStringLiteral("Countdown started: 20:00"))) << log();
    ASSERT_TRUE(keeps(Kept::running, Kept::running)) << chat_.texts().toStdString();

    // "The timer" is the countdown while it goes; the work timer runs on.
    EXPECT_TRUE(typedAndAnswered(said(C::pause, T::either, false), QStringLiteral("Countdown paused"))) << log();
    EXPECT_TRUE(keeps(Kept::paused, Kept::running)) << chat_.texts().toStdString();
    // Asked after, it says what it has left, as it stands.
    EXPECT_TRUE(typedAndAnswered(said(C::status, T::countdown, true), QStringLiteral("Countdown paused at 1"))) << log();
    EXPECT_TRUE(typedAndAnswered(said(C::resume, T::either, true), QStringLiteral("Countdown resumed"))) << log();
    EXPECT_TRUE(keeps(Kept::running, Kept::running)) << chat_.texts().toStdString();

    // Named, the work timer pauses and goes on while the countdown runs.
    EXPECT_TRUE(typedAndAnswered(said(C::pause, T::workTimer, true), QStringLiteral("Timer paused"))) << log();
    EXPECT_TRUE(keeps(Kept::running, Kept::paused)) << chat_.texts().toStdString();
    EXPECT_TRUE(typedAndAnswered(said(C::resume, T::workTimer, false), QStringLiteral("Timer resumed"))) << log();
    EXPECT_TRUE(keeps(Kept::running, Kept::running)) << chat_.texts().toStdString();
    EXPECT_TRUE(typedAndAnswered(said(C::status, T::workTimer, false), QStringLiteral("the quarterly figures \u2022 0"))) << log();

    // Stopped: the work timer's session is kept, the countdown is gone, and so is the pill.
    const qsizetype before = sessions();
    EXPECT_TRUE(typedAndAnswered(said(C::stop, T::workTimer, false), QStringLiteral("Timer stopped: the quarterly figures"))) << log();
    EXPECT_TRUE(keeps(Kept::running, Kept::none)) << chat_.texts().toStdString();
    EXPECT_TRUE(test::waitUntil([&] { return sessions() == before + 1; }, 30s)) << log();
    EXPECT_TRUE(typedAndAnswered(said(C::stop, T::countdown, true), QStringLiteral("Countdown stopped"))) << log();
    EXPECT_TRUE(keeps(Kept::none, Kept::none)) << chat_.texts().toStdString();
    EXPECT_TRUE(test::waitUntil([&] { return !desktop_.windowFrame(kChatTimersPill).has_value(); }, 15s)) << "no timer is left at the notch\n"
                                                                                                            << log();
    // And with none going, the chat says so in the timer's words, changing nothing.
    EXPECT_TRUE(typedAndAnswered(said(C::stop, T::either, false), QStringLiteral("No active timer"))) << log();
    EXPECT_EQ(sessions(), before + 1);
    ASSERT_TRUE(desktop_.stopPloxen());
}

// The same timers commanded in the shapes people use beyond the plain imperative, said on the AI
// keys and typed in the chat in turn: a question asking for it, a wish, a German separable verb
// with words between it and its particle, a phrase for the verb, the noun first, a question about
// the state. Each reaches the timer it names, as the home keeps it.
TEST_F(ChatTimersOnDesktop, TimerCommandsInEveryShapeReachTheirTimerOnTheKeysAndInTheChat)
{
    ASSERT_TRUE(chat_.open()) << log();
    ASSERT_TRUE(typedAndAnswered(QStringLiteral("start the work timer for the quarterly figures"),
                                 QStringLiteral("Timer started: the quarterly figures")))
        << log();
    ASSERT_TRUE(typedAndAnswered(QStringLiteral("set a timer for 20 minutes"), QStringLiteral("Countdown started: 20:00"))) << log();
    ASSERT_TRUE(keeps(Kept::running, Kept::running)) << chat_.texts().toStdString();

    ASSERT_TRUE(desktop_.sayAsAiCommand(QStringLiteral("Kannst du bitte mal den Countdown kurz anhalten?"))) << desktop_.error().toStdString();
    EXPECT_TRUE(keeps(Kept::paused, Kept::running)) << log();
    ASSERT_TRUE(desktop_.waitUntilEveryCycleHasEnded()) << log();
    EXPECT_TRUE(typedAndAnswered(QStringLiteral("carry on with the countdown"), QStringLiteral("Countdown resumed"))) << log();
    EXPECT_TRUE(keeps(Kept::running, Kept::running)) << chat_.texts().toStdString();

    ASSERT_TRUE(desktop_.sayAsAiCommand(QStringLiteral("Mach beim Arbeitstimer eine Pause"))) << desktop_.error().toStdString();
    EXPECT_TRUE(keeps(Kept::running, Kept::paused)) << log();
    ASSERT_TRUE(desktop_.waitUntilEveryCycleHasEnded()) << log();
    EXPECT_TRUE(typedAndAnswered(QStringLiteral("I'd like you to keep the work timer going, thanks"), QStringLiteral("Timer resumed"))) << log();
    EXPECT_TRUE(keeps(Kept::running, Kept::running)) << chat_.texts().toStdString();

    EXPECT_TRUE(test::sayAndHear(desktop_, QStringLiteral("how long have I been working on this?"), QStringLiteral("the quarterly figures")))
        << test::newestAnswer(desktop_).toStdString() << log();
    ASSERT_TRUE(desktop_.waitUntilEveryCycleHasEnded()) << log();
    EXPECT_TRUE(typedAndAnswered(QStringLiteral("Schluss mit dem Timer"), QStringLiteral("Countdown stopped"))) << log();
    EXPECT_TRUE(keeps(Kept::none, Kept::running)) << chat_.texts().toStdString();

    ASSERT_TRUE(desktop_.sayAsAiCommand(QStringLiteral("Hör mit dem Arbeitstimer auf"))) << desktop_.error().toStdString();
    EXPECT_TRUE(keeps(Kept::none, Kept::none)) << log();
    EXPECT_TRUE(desktop_.fieldText().isEmpty()) << "a command was typed where the user works: " << desktop_.fieldText().toStdString();
    ASSERT_TRUE(desktop_.stopPloxen());
}
