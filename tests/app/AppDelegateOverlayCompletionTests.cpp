// The end of a finished cycle's presentation on the pill: when the result shows and for how long,
// when research keeps the pill hidden, an AI command at the notch completing there, and a newer
// cycle's pill left alone by the old cycle's late collapse. In virtual time.

#include "app/AppDelegateFakes.h"
#include "records/AppNotifications.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

using namespace ploxen;
using namespace ploxen::test;
using namespace std::chrono_literals;

namespace {

enum class OverlayCompletionResearch { none, running, presenting, notchOwner };

struct OverlayCompletionCase {
    const char* name;
    InputMode mode;
    bool notchOn;
    OverlayCompletionResearch research;
    bool success;
    bool preserveNodePreview;
    const char* pillState;                 // the Overlay.setState call, or nullptr for none
    std::optional<Duration> collapseAfter;  // when the pill goes back to mini; none: not by this step
    bool pillHidden;                        // hidden for the AI presentation once the step ran
    bool notchCompleted;
    bool tokenCleared;  // once every step has run
    QStringList posted;  // the transcriptionCompleted notifications, in order ("success", "failure", "reset")
};

struct OverlayCompletionRun {
    AppDelegateHarness h;
    AppDelegate& delegate = h.launched();
    DictationCycleID cycle;
    QStringList posted;
    NotificationCenter::Token observer;

    explicit OverlayCompletionRun(const OverlayCompletionCase& c)
    {
        h.advance(10s);  // the launch's own delayed work is done
        h.settings.enableNotchCompactPresentation = c.notchOn;
        AppDelegateState& s = delegate.mutableStateForTesting();
        s.currentDictationCycleID = cycle;
        delegate.beginOverlayCompletionCycle();
        delegate.finishCycle(DictationCycleOutcome::completedWithoutInjection(c.success));
        s.currentInputMode = c.mode;
        s.aiInteractionToken = QUuid::createUuid();
        s.isLockedRecording = true;
        if (c.research == OverlayCompletionResearch::running || c.research == OverlayCompletionResearch::presenting) {
            s.activeResearchSessionId = QUuid::createUuid();
            s.researchUIState = c.research == OverlayCompletionResearch::running ? ResearchUIState::searching : ResearchUIState::presenting;
        }
        if (c.research == OverlayCompletionResearch::notchOwner)
            s.aiUIOwner = AIUIOwner::notch;
        observer = h.settingsHarness.notifications.addObserver(QString(AppNotifications::transcriptionCompleted), nullptr,
                                                               [this](const Notification& n) {
                                                                   const auto done = AppNotifications::TranscriptionCompletion::fromUserInfo(n.userInfo);
                                                                   posted << (!done ? QStringLiteral("?")
                                                                              : done->reset ? QStringLiteral("reset")
                                                                              : done->success ? QStringLiteral("success")
                                                                                              : QStringLiteral("failure:") + done->error);
                                                               });
        h.journal.clear();
    }
    bool collapsed() const { return !h.journal.matching(QStringLiteral("Overlay.resetToMini")).isEmpty(); }
};

class OverlayCompletionWithoutInjection : public ::testing::TestWithParam<OverlayCompletionCase> {};

TEST_P(OverlayCompletionWithoutInjection, ShowsTheResultForItsHoldAndLeavesResearchItsPill)
{
    const OverlayCompletionCase& c = GetParam();
    OverlayCompletionRun run(c);
    run.delegate.presentCompletionWithoutInjection(c.success, std::nullopt, c.preserveNodePreview, run.cycle);
    EXPECT_TRUE(run.h.journal.calls.isEmpty()) << "on a later turn";
    run.h.advance(0ms);

    const QString state = c.pillState ? QStringLiteral("Overlay.setState(%1)").arg(QString::fromUtf8(c.pillState)) : QString();
    EXPECT_EQ(run.h.journal.matching(QStringLiteral("Overlay.setState")), c.pillState ? QStringList{state} : QStringList{});
    EXPECT_EQ(run.h.overlay().isAIPresentationHidden(), c.pillHidden);
    EXPECT_EQ(!run.h.journal.matching(QStringLiteral("Notch.")).isEmpty(), c.notchCompleted);
    EXPECT_EQ(run.delegate.state().currentInputMode, InputMode::dictation);
    EXPECT_FALSE(run.delegate.state().isLockedRecording);

    if (c.collapseAfter) {
        run.h.advance(*c.collapseAfter - 10ms);
        EXPECT_FALSE(run.collapsed()) << "held until " << c.collapseAfter->count();
        run.h.advance(20ms);
        EXPECT_TRUE(run.collapsed());
    } else {
        run.h.advance(4s);
        // The notch's own hand-back may reset the pill 0.38 s after the notch completed; nothing else does.
        if (!c.notchCompleted)
            EXPECT_FALSE(run.collapsed());
    }
    run.h.advance(4s);
    EXPECT_EQ(run.posted, c.posted);
    EXPECT_EQ(!run.delegate.state().aiInteractionToken.has_value(), c.tokenCleared);
}

using R = OverlayCompletionResearch;
constexpr auto kOverlayCompletionSuccess = "6";
constexpr auto kOverlayCompletionError = "8";
INSTANTIATE_TEST_SUITE_P(
    Cases, OverlayCompletionWithoutInjection,
    ::testing::Values(
        OverlayCompletionCase{"dictationSuccess", InputMode::dictation, true, R::none, true, false, kOverlayCompletionSuccess, 350ms, false,
                              false, false, {"success", "reset"}},
        OverlayCompletionCase{"dictationFailure", InputMode::dictation, true, R::none, false, false, kOverlayCompletionError, 1000ms, false,
                              false, false, {"failure:Unknown error", "reset"}},
        OverlayCompletionCase{"aiCommandSuccessNotchOff", InputMode::aiCommand, false, R::none, true, false, kOverlayCompletionSuccess,
                              3000ms, false, false, true, {"success", "reset"}},
        OverlayCompletionCase{"agentCommandFailureNotchOff", InputMode::agentCommand, false, R::running, false, false,
                              kOverlayCompletionError, 1000ms, false, false, true, {"failure:Unknown error", "reset"}},
        // The notch completes the command; the pill still shows the result for the AI hold.
        OverlayCompletionCase{"aiCommandSuccessAtTheNotch", InputMode::aiCommand, true, R::none, true, false, kOverlayCompletionSuccess,
                              std::nullopt, false, true, true, {"success", "reset"}},
        OverlayCompletionCase{"aiCommandKeepingItsNodePreview", InputMode::aiCommand, true, R::none, true, true, nullptr, std::nullopt,
                              false, true, true, {"success", "reset"}},
        // Research owns the outcome: the pill stays hidden and unchanged, and nothing is deferred.
        OverlayCompletionCase{"researchAtTheNotchSucceeds", InputMode::aiCommand, true, R::notchOwner, true, false, nullptr, std::nullopt,
                              true, true, true, {"success"}},
        OverlayCompletionCase{"researchStillRunningFails", InputMode::aiCommand, true, R::running, false, false, nullptr, std::nullopt,
                              true, true, false, {"failure:"}},
        // A dictation while research still runs: a success leaves the pill be, a failure shows.
        OverlayCompletionCase{"dictationSuccessDuringResearch", InputMode::dictation, true, R::running, true, false,
                              kOverlayCompletionSuccess, 350ms, false, false, false, {"success", "reset"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OverlayCompletionWithoutInjection, TheStateOfResearchDecidesWhetherThePillIsMarkedDone)
{
    for (const R research : {R::running, R::presenting}) {
        const OverlayCompletionCase c{"", InputMode::dictation, true, research, true, false, nullptr, std::nullopt, false, false, false, {}};
        OverlayCompletionRun run(c);
        run.delegate.mutableStateForTesting().aiCommandPresentationState = AICommandPresentationState::running;
        run.delegate.presentCompletionWithoutInjection(true, std::nullopt, false, run.cycle);
        run.h.advance(0ms);
        EXPECT_EQ(run.delegate.state().aiCommandPresentationState,
                  research == R::presenting ? AICommandPresentationState::completed : AICommandPresentationState::running);
    }
}

TEST(OverlayCompletionWithoutInjection, AFailuresWordsFollowItsErrorLookAndOutlastTheReset)
{
    const OverlayCompletionCase c{"", InputMode::agentCommand, false, R::none, false, false, nullptr, std::nullopt, false, false, false, {}};
    const QString words = QStringLiteral("Reminder not set: a reminder repeats every day or every week");
    OverlayCompletionRun run(c);
    run.delegate.presentCompletionWithoutInjection(false, words, false, run.cycle);
    run.h.advance(0ms);
    // The error look comes first and alone: no processing look with the words over it.
    EXPECT_EQ(run.h.journal.matching(QStringLiteral("Overlay.setState")), QStringList{QStringLiteral("Overlay.setState(%1)").arg(QString::fromUtf8(kOverlayCompletionError))});
    EXPECT_TRUE(run.h.journal.matching(QStringLiteral("Overlay.showToast")).isEmpty());
    run.h.advance(AppDelegate::kCompletionFailureHold);
    // Then the pill rests and says why, for long enough to be read.
    const QStringList calls = run.h.journal.matching(QStringLiteral("Overlay."));
    const qsizetype reset = calls.indexOf(QStringLiteral("Overlay.resetToMini(false)"));
    const qsizetype toast = calls.indexOf(QStringLiteral("Overlay.showToast(%1,4)").arg(words));
    EXPECT_GE(reset, 0) << calls.join(QLatin1Char('\n')).toStdString();
    EXPECT_GT(toast, reset) << calls.join(QLatin1Char('\n')).toStdString();

    // A failure without words rests with nothing to say.
    OverlayCompletionRun silent(c);
    silent.delegate.presentCompletionWithoutInjection(false, std::nullopt, false, silent.cycle);
    silent.h.advance(AppDelegate::kCompletionFailureHold + 10ms);
    EXPECT_TRUE(silent.collapsed());
    EXPECT_TRUE(silent.h.journal.matching(QStringLiteral("Overlay.showToast")).isEmpty());
}

TEST(OverlayCompletionWithoutInjection, ANewerCycleOrAnotherInteractionKeepsItsPillAndAnEndedOneStillEnds)
{
    const OverlayCompletionCase c{"", InputMode::dictation, true, R::none, true, false, nullptr, std::nullopt, false, false, false, {}};
    {
        // A new recording within the success hold: the old cycle's collapse is dropped and logged.
        OverlayCompletionRun run(c);
        run.delegate.presentCompletionWithoutInjection(true, std::nullopt, false, run.cycle);
        run.h.advance(100ms);
        LogCapture log;
        run.delegate.mutableStateForTesting().currentDictationCycleID = DictationCycleID();
        run.delegate.beginOverlayCompletionCycle();
        run.h.advance(1s);
        EXPECT_FALSE(run.collapsed());
        EXPECT_TRUE(log.contains({QStringLiteral("Deferred terminal cycle effect ignored cycle=") + run.cycle.logText()}))
            << log.texts().join(QLatin1Char('\n')).toStdString();
    }
    {
        // Another AI interaction began before the step ran: the step changes nothing.
        OverlayCompletionRun run(c);
        run.delegate.presentCompletionWithoutInjection(false, QStringLiteral("Couldn't finish"), false, run.cycle);
        run.delegate.mutableStateForTesting().aiInteractionToken = QUuid::createUuid();
        LogCapture log;
        run.h.advance(2s);
        EXPECT_TRUE(run.h.journal.matching(QStringLiteral("Overlay.")).isEmpty())
            << run.h.journal.calls.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(run.posted.isEmpty());
        EXPECT_TRUE(log.contains({QStringLiteral("skip stale completion (withoutInjection)")}));
    }
    {
        // The interaction merely ended before the step ran (a research session finishing on the
        // same turn releases its token): the cycle still gets its end.
        OverlayCompletionRun run(c);
        run.delegate.presentCompletionWithoutInjection(true, std::nullopt, false, run.cycle);
        run.delegate.mutableStateForTesting().aiInteractionToken.reset();
        run.h.advance(1s);
        EXPECT_EQ(run.posted, (QStringList{QStringLiteral("success"), QStringLiteral("reset")}));
        EXPECT_TRUE(run.collapsed());
    }
}

TEST(OverlayCompletionAfterFirstInjection, CollapsesAtOnceAndEndsAnAICommandAtTheNotch)
{
    for (const InputMode mode : {InputMode::dictation, InputMode::aiCommand}) {
        const OverlayCompletionCase c{"", mode, true, R::none, true, false, nullptr, std::nullopt, false, false, false, {}};
        OverlayCompletionRun run(c);
        run.delegate.presentCompletionAfterFirstInjection(run.cycle);
        run.h.advance(0ms);
        EXPECT_TRUE(run.collapsed()) << toString(mode).toStdString();
        EXPECT_EQ(run.posted, (QStringList{QStringLiteral("success"), QStringLiteral("reset")}));
        EXPECT_EQ(run.h.journal.calls.contains(QStringLiteral("Notch.completeAndRetract")), mode == InputMode::aiCommand);
        EXPECT_EQ(run.delegate.state().currentInputMode, InputMode::dictation);
        EXPECT_TRUE(run.h.journal.calls.contains(QStringLiteral("Speech.updateWakeWordListeningState(completeOverlayAfterFirstInjection)")));
    }
}

}  // namespace
