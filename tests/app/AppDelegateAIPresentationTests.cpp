// The hand-over of the AI presentation between the pill and the notch: who owns it after an owner
// is applied, the guarded transitions, the visibility guard and the recovery it runs.

#include "app/AppDelegateFakes.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

using namespace ploxen;
using namespace ploxen::test;
using namespace std::chrono_literals;

namespace {

// One row of the owner table: what is asked for, the conditions it meets, and the owner and log
// text that must come out. staleToken is read only when withToken is true; without a token its
// value changes nothing.
struct OwnerCase {
    const char* name;
    AIUIOwner asked;
    bool withToken;
    bool staleToken;
    bool settingOn;
    bool notchShows;
    AIUIOwner expected;
    const char* logged;
};

class AIUIOwnerApply : public ::testing::TestWithParam<OwnerCase> {};

// Starts with the pill owning a visible presentation during an AI command and asks for c.asked.
// The notch gets the presentation only with the current token, the setting on and a notch that
// shows; the other rows end with the overlay as owner.
TEST_P(AIUIOwnerApply, GivesTheNotchThePresentationOnlyWhenItCanShowIt)
{
    const OwnerCase& c = GetParam();
    AppDelegateHarness h;
    AppDelegate& delegate = h.launched();
    h.settings.enableNotchCompactPresentation = c.settingOn;
    AppDelegateState& state = delegate.mutableStateForTesting();
    state.aiInteractionToken = QUuid::createUuid();
    state.currentInputMode = InputMode::aiCommand;
    state.aiUIOwner = AIUIOwner::overlay;
    h.overlay().setAIPresentationHidden(false);
    // The fake answers whether the notch shows and sets the pill's hidden flag to match, so the
    // two cannot disagree. The check of isAIPresentationHidden() below rests on this: in the row
    // notchNeverShows the flag is set to false and the pill stays in view.
    h.processingStatus.notchShows = [&] {
        h.overlay().setAIPresentationHidden(c.notchShows);
        return c.notchShows;
    };
    // Gives no token, a new one that cannot match the state's, or the state's own. In the row
    // staleToken both flags are true, so a new UUID is made and the request looks like one left
    // over from another interaction.
    const std::optional<QUuid> token = !c.withToken ? std::nullopt : c.staleToken ? std::optional(QUuid::createUuid()) : state.aiInteractionToken;
    // Drops what start-up recorded, so that the empty journal right after the call speaks for
    // applyAIUIOwner alone.
    h.journal.clear();
    LogCapture log;
    delegate.applyAIUIOwner(c.asked, QStringLiteral("test"), token, {NotchCommandKind::research, std::nullopt, std::nullopt, std::nullopt});
    EXPECT_TRUE(h.journal.calls.isEmpty()) << "applied on a later turn";
    h.settle();
    EXPECT_EQ(delegate.state().aiUIOwner, c.expected);
    EXPECT_EQ(h.overlay().isAIPresentationHidden(), c.expected == AIUIOwner::notch);
    EXPECT_TRUE(log.contains({QString::fromUtf8(c.logged)})) << log.texts().join(QLatin1Char('\n')).toStdString();
    if (c.expected == AIUIOwner::notch) {
        EXPECT_TRUE(h.journal.calls.contains(QStringLiteral("Notch.beginAICommand(research,Thinking…)")));
        // The pin's reason carries the phase given to applyAIUIOwner: "test" becomes "owner_test".
        EXPECT_TRUE(h.journal.calls.contains(QStringLiteral("Notch.setAIPresentationPinned(true,owner_test)")));
    }
}

// The row's name becomes the last part of the test's name. GoogleTest accepts only letters, digits
// and underscores there and refuses duplicates, so a new row needs a name of that kind.
INSTANTIATE_TEST_SUITE_P(
    Cases, AIUIOwnerApply,
    ::testing::Values(
        OwnerCase{"notchShows", AIUIOwner::notch, true, false, true, true, AIUIOwner::notch, "owner=notch phase=test"},
        OwnerCase{"staleToken", AIUIOwner::notch, true, true, true, true, AIUIOwner::overlay, "ownerTransition skipped (stale)"},
        OwnerCase{"missingToken", AIUIOwner::notch, false, false, true, true, AIUIOwner::overlay,
                  "ownerTransition downgraded (missing token)"},
        OwnerCase{"settingOff", AIUIOwner::notch, true, false, false, true, AIUIOwner::overlay, "owner=overlay phase=test"},
        OwnerCase{"notchNeverShows", AIUIOwner::notch, true, false, true, false, AIUIOwner::overlay, "owner=overlay phase=test"},
        OwnerCase{"overlay", AIUIOwner::overlay, true, false, true, true, AIUIOwner::overlay, "owner=overlay phase=test"}),
    [](const auto& info) { return std::string(info.param.name); });

// Tries three moves that must be refused, each for a different reason, and then one that goes
// through. The notch owns the presentation at the start.
TEST(AIUIOwnerTransition, SkipsStaleMismatchedAndNoopMovesAndToTheOverlayOnlyReleasesThePin)
{
    AppDelegateHarness h;
    AppDelegate& delegate = h.launched();
    AppDelegateState& state = delegate.mutableStateForTesting();
    state.aiInteractionToken = QUuid::createUuid();
    state.aiUIOwner = AIUIOwner::notch;
    LogCapture log;
    // A new UUID differs from the interaction's token, so this move is stale. The next two pass no
    // token at all, and the count of exactly one stale_skip shows that a missing token is not
    // taken for a stale one here.
    delegate.transitionAIOwner(std::nullopt, AIUIOwner::overlay, QUuid::createUuid(), QStringLiteral("r"));
    // The caller believes the overlay is the owner while the notch is, so the move is dropped on
    // the first argument. The third move passes nullopt there, which skips that comparison and
    // gets as far as the noop.
    delegate.transitionAIOwner(AIUIOwner::overlay, AIUIOwner::overlay, std::nullopt, QStringLiteral("r"));
    delegate.transitionAIOwner(std::nullopt, AIUIOwner::notch, std::nullopt, QStringLiteral("r"));
    EXPECT_EQ(log.count({QStringLiteral("stale_skip reason=r")}), 1);
    EXPECT_EQ(log.count({QStringLiteral("expected_mismatch reason=r expected=overlay actual=notch")}), 1);
    EXPECT_EQ(log.count({QStringLiteral("noop reason=r owner=notch")}), 1);
    EXPECT_TRUE(h.journal.calls.isEmpty());

    // The expected owner, the actual owner and the token all agree, so the move is made. It also
    // shows that the refused moves left the notch as owner, because otherwise this one would end
    // as a mismatch.
    delegate.transitionAIOwner(AIUIOwner::notch, AIUIOwner::overlay, state.aiInteractionToken, QStringLiteral("done"));
    EXPECT_EQ(delegate.state().aiUIOwner, AIUIOwner::overlay);
    EXPECT_TRUE(h.journal.calls.contains(QStringLiteral("Notch.setAIPresentationPinned(false,transition_done)")));
    EXPECT_TRUE(h.journal.matching(QStringLiteral("Notch.cancelAndHide")).isEmpty()) << "the notch panel stays";
}

// notchShowsLater is what the notch reports when the guard fires, not when it is scheduled; at
// scheduling it shows in every row.
struct GuardCase {
    const char* name;
    bool recording;
    bool notchShowsLater;
    bool recovers;
};

class NotchVisibilityGuard : public ::testing::TestWithParam<GuardCase> {};

TEST_P(NotchVisibilityGuard, RecoversAHiddenPillWithNoNotchShowing450msLater)
{
    const GuardCase& c = GetParam();
    AppDelegateHarness h;
    AppDelegate& delegate = h.launched();
    AppDelegateState& state = delegate.mutableStateForTesting();
    state.aiInteractionToken = QUuid::createUuid();
    state.aiUIOwner = AIUIOwner::notch;
    state.isRecording = c.recording;
    state.activeResearchSessionId = QUuid::createUuid();
    h.overlay().setAIPresentationHidden(true);
    h.notch.owns = true;
    LogCapture log;
    delegate.scheduleNotchVisibilityGuard(QStringLiteral("p"), state.aiInteractionToken);
    // Changed only after scheduling, so the guard has to look at the moment it fires. A guard that
    // kept the earlier answer would find the notch showing and never recover.
    h.notch.owns = c.notchShowsLater;
    // Looks at 440 ms and again at 460 ms, on either side of the 450 ms delay; at the first look
    // the notch must still be the owner.
    h.advance(440ms);
    EXPECT_EQ(delegate.state().aiUIOwner, AIUIOwner::notch);
    h.advance(20ms);
    // The phase "p" given at scheduling ends up in the recovery's reason, here and in the
    // cancelled research hand-back below.
    EXPECT_EQ(log.contains({QStringLiteral("[AI_UI_RECOVERY_APPLIED] reason=notch_visibility_guard_p owner=overlay hidden=0")}),
              c.recovers)
        << log.texts().join(QLatin1Char('\n')).toStdString();
    if (!c.recovers)
        return;
    EXPECT_EQ(delegate.state().aiUIOwner, AIUIOwner::overlay);
    EXPECT_FALSE(h.overlay().isAIPresentationHidden());
    // The research session is dropped in both recovering rows, but the token only in notchGone; in
    // notchGoneWhileRecording it has to survive.
    EXPECT_FALSE(delegate.state().activeResearchSessionId);
    EXPECT_EQ(delegate.state().aiInteractionToken.has_value(), c.recording) << "a recording keeps its token";
    EXPECT_TRUE(h.journal.calls.contains(QStringLiteral("Notch.cancelAndHide(true)")));
    EXPECT_TRUE(h.journal.calls.contains(QStringLiteral("Research.cancelPendingResearchOwnerTransition(recover_notch_visibility_guard_p)")))
        << "a finished session's hand-back is called off";
}

INSTANTIATE_TEST_SUITE_P(Cases, NotchVisibilityGuard,
                         ::testing::Values(GuardCase{"notchGone", false, false, true}, GuardCase{"notchGoneWhileRecording", true, false, true},
                                           GuardCase{"notchStillShows", false, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The flags choose which session the state holds and which one the watchdog is given. With
// sessionIsOther the watchdog gets a UUID found nowhere in the state. panelShows stands last with
// a default, so only the row about the panel has to give it.
struct ResearchWatchdogCase {
    const char* name;
    bool sessionActive;   // else only the last one begun
    bool sessionIsOther;  // the watchdog's session is neither
    bool pillHidden;
    bool notchShows;
    bool recovers;
    bool panelShows = false;  // the answer's panel under the notch, still fading in
};

class ResearchUIInvariantWatchdog : public ::testing::TestWithParam<ResearchWatchdogCase> {};

TEST_P(ResearchUIInvariantWatchdog, RecoversAHiddenPillWithNoNotchOneSecondAfterItsSessionBeganOrFinished)
{
    const ResearchWatchdogCase& c = GetParam();
    AppDelegateHarness h;
    AppDelegate& delegate = h.launched();
    AppDelegateState& state = delegate.mutableStateForTesting();
    const QUuid session = QUuid::createUuid();
    (c.sessionActive ? state.activeResearchSessionId : state.currentResearchSessionId) = session;
    state.aiUIOwner = AIUIOwner::overlay;  // the owner plays no part
    h.overlay().setAIPresentationHidden(c.pillHidden);
    h.notch.owns = c.notchShows;
    h.notch.panelShows = c.panelShows;
    LogCapture log;
    delegate.scheduleResearchUIInvariantWatchdog(c.sessionIsOther ? QUuid::createUuid() : session, QStringLiteral("finish"));
    // 990 ms is just short of the second and the next 20 ms pass it, so the violation may be
    // logged only in the second look.
    h.advance(990ms);
    EXPECT_FALSE(log.contains({QStringLiteral("invariant_violation")}));
    h.advance(20ms);
    // The log names a session by the first eight characters of its UUID without braces, so the
    // expected text is cut the same way.
    EXPECT_EQ(log.contains({QStringLiteral("invariant_violation reason=finish session=") + session.toString(QUuid::WithoutBraces).left(8)
                            + QStringLiteral(" owner=overlay overlayHidden=1 notchVisible=0")}),
              c.recovers)
        << log.texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(log.contains({QStringLiteral("[AI_UI_RECOVERY_APPLIED] reason=research_invariant_finish")}), c.recovers);
    // A recovery brings the pill back; without one its flag stays as it was set. For
    // anotherSession that is true && !false, so the pill is still hidden.
    EXPECT_EQ(h.overlay().isAIPresentationHidden(), c.pillHidden && !c.recovers);
}

// Recovery needs a session the state knows, a hidden pill, no notch and no answer panel. Each of
// the four rows that do not recover differs from activeSessionNothingShows in just one of these.
INSTANTIATE_TEST_SUITE_P(Cases, ResearchUIInvariantWatchdog,
                         ::testing::Values(ResearchWatchdogCase{"activeSessionNothingShows", true, false, true, false, true},
                                           ResearchWatchdogCase{"lastSessionNothingShows", false, false, true, false, true},
                                           ResearchWatchdogCase{"anotherSession", true, true, true, false, false},
                                           ResearchWatchdogCase{"pillShows", true, false, false, false, false},
                                           ResearchWatchdogCase{"notchShows", true, false, true, true, false},
                                           ResearchWatchdogCase{"answerPanelFadingIn", true, false, true, false, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// notchCalls is the complete list of notch calls in order, not a selection. tokenCleared also
// decides whether the owner is checked at the end.
struct CompletionCase {
    const char* name;
    bool settingOn;
    bool success;
    bool researchSession;
    QStringList notchCalls;
    AICommandPresentationState state;
    bool tokenCleared;
};

class AICommandCompletion : public ::testing::TestWithParam<CompletionCase> {};

TEST_P(AICommandCompletion, EndsTheNotchAndHandsThePillBack)
{
    const CompletionCase& c = GetParam();
    AppDelegateHarness h;
    AppDelegate& delegate = h.launched();
    h.settings.enableNotchCompactPresentation = c.settingOn;
    AppDelegateState& state = delegate.mutableStateForTesting();
    state.aiInteractionToken = QUuid::createUuid();
    state.aiUIOwner = AIUIOwner::notch;
    state.aiCommandPresentationState = AICommandPresentationState::running;
    const QUuid session = QUuid::createUuid();
    if (c.researchSession)
        state.activeResearchSessionId = session;
    // Start-up calls must go first, because the notch's calls are compared as a whole list below.
    h.journal.clear();
    delegate.completeAICommandPresentation(c.success, false, false);
    // Looks at 370 ms and then goes on to 390 ms, across the 0.38 s delay, so that the state and
    // token are read after the delayed step has had its time.
    h.advance(370ms);
    EXPECT_TRUE(h.journal.matching(QStringLiteral("Overlay.resetToMini")).isEmpty()) << "not before 0.38 s";
    h.advance(20ms);
    h.settle();
    QStringList notchCalls = h.journal.matching(QStringLiteral("Notch."));
    // An extra, missing or reordered call fails here. In success, for example, the pin has to be
    // released before the notch is told to complete and retract.
    EXPECT_EQ(notchCalls, c.notchCalls);
    EXPECT_EQ(delegate.state().aiCommandPresentationState, c.state);
    EXPECT_EQ(!delegate.state().aiInteractionToken.has_value(), c.tokenCleared);
    // A failure inside a research session is handed to the research side to finish. That is why
    // failureInResearch expects only the unpin from the notch, with the state still running and
    // the token kept.
    if (c.researchSession && !c.success)
        EXPECT_TRUE(h.journal.calls.contains(QStringLiteral("Research.finishResearchUISession(%1,true,true)").arg(session.toString())));
    if (c.tokenCleared)
        EXPECT_EQ(delegate.state().aiUIOwner, AIUIOwner::overlay);
}

using S = AICommandPresentationState;
// With the setting off, completion leaves the notch, the running state and the token alone, even
// though the state names the notch as owner.
INSTANTIATE_TEST_SUITE_P(
    Cases, AICommandCompletion,
    ::testing::Values(
        CompletionCase{"settingOff", false, true, false, {}, S::running, false},
        CompletionCase{"success",
                       true,
                       true,
                       false,
                       {QStringLiteral("Notch.setAIPresentationPinned(false,complete_ai_success)"), QStringLiteral("Notch.completeAndRetract")},
                       S::completed,
                       true},
        CompletionCase{"failure",
                       true,
                       false,
                       false,
                       {QStringLiteral("Notch.setAIPresentationPinned(false,complete_ai_failure)"), QStringLiteral("Notch.cancelAndHide(true)")},
                       S::failed,
                       true},
        CompletionCase{"failureInResearch",
                       true,
                       false,
                       true,
                       {QStringLiteral("Notch.setAIPresentationPinned(false,complete_ai_failure)")},
                       S::running,
                       false}),
    [](const auto& info) { return std::string(info.param.name); });

// Runs the same completion once per input mode on a harness of its own, so nothing recorded for
// the AI command can be mistaken for a call made for the dictation.
TEST(AICommandCompletion, AnAICommandEndingWithoutInjectionEndsItsNotchPresentationAndADictationDoesNot)
{
    for (const InputMode mode : {InputMode::aiCommand, InputMode::dictation}) {
        AppDelegateHarness h;
        AppDelegate& delegate = h.launched();
        const DictationCycleID cycle;
        // The same cycle goes into the state here and into presentCompletionWithoutInjection
        // below, so the step that runs later finds the cycle it was meant for.
        delegate.mutableStateForTesting().currentDictationCycleID = cycle;
        delegate.beginOverlayCompletionCycle();
        delegate.finishCycle(DictationCycleOutcome::completedWithoutInjection(true));
        delegate.mutableStateForTesting().currentInputMode = mode;
        delegate.recordingCyclePresentation().presentCompletionWithoutInjection(true, std::nullopt, false, cycle);
        h.advance(0ms);  // the step runs on a later turn, for the cycle that finished
        EXPECT_EQ(h.journal.calls.contains(QStringLiteral("Notch.completeAndRetract")), mode == InputMode::aiCommand) << toString(mode).toStdString();
    }
}

}  // namespace
