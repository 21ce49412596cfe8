/*
 * Drives a ResearchUISession against fake surfaces and virtual time, and checks which surface
 * calls it makes, in what order, and what it leaves in the dictation state. SessionHarness
 * supplies callbacks that write calls into a journal as text, and the tests compare that journal
 * with exact lists. A typical test begins a session, clears the journal, sends progress,
 * presenting or finish calls, and may then advance the clock past the 400 ms hand-back. The
 * session and the tests share one state object, so tests also set its fields directly to prepare a
 * case or to make an unwanted change visible.
 */
#include "research/ResearchUISession.h"

#include "support/EventLoop.h"
#include "support/LogCapture.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace ploxen;
using namespace ploxen::test;
using namespace std::chrono_literals;

namespace {


// The delegate around the session: its state, and a journal line per surface call.
struct SessionHarness {
    VirtualTime time;
    DictationCycleState state;
    bool compactNotch = true;
    bool recording = false;
    QStringList journal;
    // Must stay below the clock, state, flags and journal: members are built in declaration order
    // and destroyed in reverse, so everything the callbacks reach through this exists before the
    // session and outlives it. The callbacks hold the harness address, so a harness must not be
    // copied or moved.
    ResearchUISession session{operations(), time.scheduler()};
    QUuid id = QUuid::createUuid();

    SessionHarness()
    {
        session.attach(&state);
        // A begin is accepted only with the token held in the state, so every harness starts with
        // one that begin() can pass on.
        state.aiInteractionToken = QUuid::createUuid();
    }

    ResearchUISession::Operations operations()
    {
        ResearchUISession::Operations ops;
        // The two-argument form of arg fills both places in one pass, so a percent sign inside the
        // label text is not taken for a placeholder.
        ops.presentOverlayStatus = [this](const QString& text, const QString& phase) { journal << QStringLiteral("pill(%1,%2)").arg(text, phase); };
        ops.updateNotchProgress = [this](ResearchNotchStage stage, const QString& text) {
            journal << QStringLiteral("notch(%1,%2)").arg(toString(stage), text);
        };
        ops.compactNotchPresentationEnabled = [this] { return compactNotch; };
        // The bool is formatted as an integer, so an unpin reads pin(0,reason) in the expected
        // lists.
        ops.pinNotchAIPresentation = [this](bool pinned, const QString& reason) { journal << QStringLiteral("pin(%1,%2)").arg(pinned).arg(reason); };
        ops.hideNotch = [this] { journal << QStringLiteral("hide-notch"); };
        ops.completeAndRetractNotch = [this] { journal << QStringLiteral("retract"); };
        // No expected list contains an apply entry, so a call made here after the journal is
        // cleared fails any exact comparison that follows.
        ops.applyAIUIOwner = [this](AIUIOwner owner, const QString& phase, const std::optional<QUuid>&, std::optional<NotchCommandKind>,
                                    const QString&) { journal << QStringLiteral("apply(%1,%2)").arg(toString(owner), phase); };
        ops.transitionAIOwner = [this](AIUIOwner to, const std::optional<QUuid>&, const QString& reason) {
            journal << QStringLiteral("transition(%1,%2)").arg(toString(to), reason);
            // The one callback that changes the state as well as the journal. Tests that preset
            // the owner to notch rely on this: an owner still at notch shows that no transition to
            // overlay ran.
            state.aiUIOwner = to;
        };
        ops.showOverlayAIPresentation = [this] { journal << QStringLiteral("show-pill"); };
        ops.resetOverlay = [this] { journal << QStringLiteral("reset-pill"); };
        ops.finishActiveCycleIfPending = [this](const DictationCycleOutcome& outcome) {
            journal << QStringLiteral("finish-cycle(%1)").arg(outcome.description());
            return true;
        };
        ops.resetDictationState = [this] { journal << QStringLiteral("reset-dictation"); };
        ops.isRecording = [this] { return recording; };
        ops.hotkeyProcessing = [] { return false; };
        // Only records the request; no timer is started, so advancing the clock adds no watchdog
        // entries of its own.
        ops.scheduleInvariantWatchdog = [this](const QUuid&, const QString& reason) { journal << QStringLiteral("watchdog(%1)").arg(reason); };
        ops.trace = [this](const QString& event, const QList<std::pair<QString, QString>>&) { journal << QStringLiteral("trace(%1)").arg(event); };
        return ops;
    }

    void begin(bool overlayOnly = false)
    {
        session.beginResearchUISession(id, NotchCommandKind::research, state.aiInteractionToken, overlayOnly);
        // Drops whatever the begin itself reported, so expected lists start with the first call
        // the test makes afterwards.
        journal.clear();
    }
};

TEST(ResearchUISession, ABeginWithAnOlderTokenChangesNothing)
{
    SessionHarness harness;
    // A fresh random id cannot match the token set by the harness, and the next call covers a
    // missing token. Both must leave the journal empty and the state idle.
    harness.session.beginResearchUISession(harness.id, NotchCommandKind::research, QUuid::createUuid(), false);
    harness.session.beginResearchUISession(harness.id, NotchCommandKind::research, std::nullopt, false);
    EXPECT_TRUE(harness.journal.isEmpty());
    EXPECT_EQ(harness.state.activeResearchSessionId, std::nullopt);
    EXPECT_EQ(harness.state.aiCommandPresentationState, AICommandPresentationState::idle);
}

TEST(ResearchUISession, AnOpenSessionWaitsForItsPresentationThenEndsOnceAndHandsBackLater)
{
    SessionHarness harness;
    harness.begin();
    harness.session.finishResearchUISession(harness.id, false, false);
    EXPECT_EQ(harness.state.activeResearchSessionId, harness.id);  // still searching: left open
    EXPECT_TRUE(harness.journal.isEmpty());

    harness.session.markResearchPresenting(harness.id);
    harness.session.finishResearchUISession(harness.id, false, false);
    // The journal was not cleared between the two calls above, so this list covers presenting and
    // finish together. The extra parentheses are needed because braces do not shield commas from
    // the macro preprocessor.
    EXPECT_EQ(harness.journal, (QStringList{QStringLiteral("notch(ready,Ready)"), QStringLiteral("finish-cycle(completedWithoutInjection(success=true))"),
                                            QStringLiteral("pin(0,research_session_finish)"), QStringLiteral("retract"),
                                            QStringLiteral("watchdog(finish)")}));
    EXPECT_EQ(harness.state.aiCommandPresentationState, AICommandPresentationState::completed);
    // The current session id outlives the finish and is cleared only by the delayed hand-back,
    // together with the token.
    EXPECT_EQ(harness.state.currentResearchSessionId, harness.id);

    harness.journal.clear();
    // Pins the delay from both sides: nothing at 399 ms, the transition at 399 + 1 = 400 ms.
    harness.time.advance(399ms);
    EXPECT_TRUE(harness.journal.isEmpty());
    harness.time.advance(1ms);
    EXPECT_EQ(harness.journal, QStringList{QStringLiteral("transition(overlay,research_session_finish)")});
    EXPECT_EQ(harness.state.currentResearchSessionId, std::nullopt);
    EXPECT_EQ(harness.state.aiInteractionToken, std::nullopt);
}

TEST(ResearchUISession, ARepeatedFinishIsRefusedButStillCancelsThePendingHandBack)
{
    LogCapture logs;
    SessionHarness harness;
    harness.state.aiUIOwner = AIUIOwner::notch;
    harness.begin();
    harness.session.markResearchPresenting(harness.id);
    harness.session.finishResearchUISession(harness.id, false, false);
    harness.journal.clear();
    harness.time.advance(200ms);
    // Arrives 200 ms into the 400 ms delay and with different flags. It must run neither finish
    // path, yet the pending hand-back is dropped: by 1200 ms no transition has been recorded, and
    // both owner and current session id are unchanged.
    harness.session.finishResearchUISession(harness.id, true, true);
    harness.time.advance(1s);
    EXPECT_TRUE(harness.journal.isEmpty());
    EXPECT_TRUE(logs.contains(QStringLiteral("research session finish ignored (already finished)")));
    EXPECT_EQ(harness.state.aiUIOwner, AIUIOwner::notch);
    EXPECT_EQ(harness.state.currentResearchSessionId, harness.id);
}

TEST(ResearchUISession, AFailedFinishEndsTheSessionInAnyStateAndGivesThePillBackAtOnce)
{
    SessionHarness harness;
    harness.begin();
    harness.session.finishResearchUISession(harness.id, true, false);
    // No presenting call and no clock advance come first: a failure ends a session that is still
    // searching, hides the notch instead of retracting it, and makes the owner transition within
    // the same call.
    EXPECT_EQ(harness.journal, (QStringList{QStringLiteral("finish-cycle(failed(research_session_failed))"), QStringLiteral("pin(0,research_session_failed)"),
                                            QStringLiteral("hide-notch"), QStringLiteral("transition(overlay,research_session_failed)"),
                                            QStringLiteral("watchdog(failed)")}));
    EXPECT_EQ(harness.state.researchUIState, ResearchUIState::failed);
    EXPECT_EQ(harness.state.currentResearchSessionId, std::nullopt);
}

TEST(ResearchUISession, AnOverlayOnlySessionNeverTouchesTheNotchProgress)
{
    SessionHarness harness;
    harness.begin(true);
    harness.session.handleResearchExecutionProgress(ResearchExecutionProgress::lookup(ResearchProgressPhase::ranking), ResearchIntentKind::lookup,
                                                    false, harness.id, false);
    harness.session.markResearchPresenting(harness.id);
    // Labels are compared character by character, and the two here differ: the first ends in a
    // single ellipsis character, the second in three dots.
    EXPECT_EQ(harness.journal, (QStringList{QStringLiteral("pill(Ranking…,research_session_update)"),
                                            QStringLiteral("pill(Finalizing...,research_session_presenting)")}));
    EXPECT_EQ(harness.state.researchUIState, ResearchUIState::presenting);
}

// One progress report with the exact journal and session state it must produce. The name also
// becomes part of the generated test name, so it must be unique and use only letters, digits and
// underscores.
struct LabelCase {
    const char* name;
    ResearchExecutionProgress progress;
    ResearchIntentKind kind;
    bool structuredNews;
    QStringList journal;
    ResearchUIState state;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as
// LabelCase; without it a failing case would be printed as raw bytes.
void PrintTo(const LabelCase& c, std::ostream* os) { *os << c.name; }

class ResearchProgressLabelTest : public ::testing::TestWithParam<LabelCase> {};

TEST_P(ResearchProgressLabelTest, EachReportShowsItsLabelsAndMovesTheActiveSession)
{
    const LabelCase& c = GetParam();
    SessionHarness harness;
    harness.begin();
    harness.session.handleResearchExecutionProgress(c.progress, c.kind, true, harness.id, c.structuredNews);
    EXPECT_EQ(harness.journal, c.journal);
    // A begun session is already searching, so a case that expects searching shows that the report
    // did not move it on; ranking is the case that reaches synthesizing.
    EXPECT_EQ(harness.state.researchUIState, c.state);
}

// A lookup report gives a pill entry and two equal notch entries, while the article report gives
// one notch entry and leaves the state alone.
INSTANTIATE_TEST_SUITE_P(
    Reports, ResearchProgressLabelTest,
    ::testing::Values(
        LabelCase{"how_to_lookup", ResearchExecutionProgress::lookup(ResearchProgressPhase::researching), ResearchIntentKind::howTo, false,
                  {QStringLiteral("pill(Finding...,research_finding)"), QStringLiteral("notch(finding,Finding…)"), QStringLiteral("notch(finding,Finding…)")},
                  ResearchUIState::searching},
        LabelCase{"structured_news", ResearchExecutionProgress::lookup(ResearchProgressPhase::searching), ResearchIntentKind::lookup, true,
                  {QStringLiteral("pill(Searching...,research_search_collect)"), QStringLiteral("notch(collecting,Collecting…)"),
                   QStringLiteral("notch(collecting,Collecting…)")},
                  ResearchUIState::searching},
        LabelCase{"ranking_synthesizes", ResearchExecutionProgress::lookup(ResearchProgressPhase::ranking), ResearchIntentKind::lookup, false,
                  {QStringLiteral("pill(Ranking...,research_structuring)"), QStringLiteral("notch(structuring,Ranking…)"),
                   QStringLiteral("notch(structuring,Ranking…)")},
                  ResearchUIState::synthesizing},
        LabelCase{"article_leaves_the_state", ResearchExecutionProgress::article(ResearchProgressPhase::ranking), ResearchIntentKind::lookup, false,
                  {QStringLiteral("pill(Writing...,article_writing)"), QStringLiteral("notch(structuring,Writing…)")}, ResearchUIState::searching}),
    [](const ::testing::TestParamInfo<LabelCase>& info) { return std::string(info.param.name); });

TEST(ResearchUISession, AReportForAnotherSessionChangesLabelsOnly)
{
    SessionHarness harness;
    harness.begin();
    harness.session.handleResearchExecutionProgress(ResearchExecutionProgress::lookup(ResearchProgressPhase::ranking), ResearchIntentKind::lookup,
                                                    false, QUuid::createUuid(), false);
    // The same ranking report sent with the session's own id gives two notch entries and moves the
    // state to synthesizing; with a foreign id one entry remains and the state stays put.
    EXPECT_EQ(harness.journal, QStringList{QStringLiteral("notch(structuring,Ranking…)")});
    EXPECT_EQ(harness.state.researchUIState, ResearchUIState::searching);
}

TEST(ResearchUISession, AnswerReportsShowTheirWordsAndTheMathRetryAlways)
{
    SessionHarness harness;
    harness.compactNotch = false;
    // No session has been begun, so these labels do not depend on one. Passing true as the second
    // argument silences the web report but not the math retry: four reports give three pill
    // entries, plus one trace that follows the retry.
    harness.session.handleResearchAnswerProgress(ResearchAnswerProgress::hybrid(ResearchProgressPhase::researching), false);
    harness.session.handleResearchAnswerProgress(ResearchAnswerProgress::web(ResearchProgressPhase::ranking), true);
    harness.session.handleResearchAnswerProgress(ResearchAnswerProgress::mathWebRetry(5, QStringLiteral("overflow")), true);
    harness.session.handleResearchAnswerProgress(ResearchAnswerProgress::answerThinking(), false);
    EXPECT_EQ(harness.journal, (QStringList{QStringLiteral("pill(Verifying...,answer_verifying)"),
                                            QStringLiteral("pill(Math local failed, retrying web…,math_web_retry)"), QStringLiteral("trace(utility_math_result)"),
                                            QStringLiteral("pill(Thinking...,answer_thinking)")}));
}

TEST(ResearchUISession, AForceFinalizeWithNothingRunningOnlyHidesTheNotchAndRestsThePill)
{
    SessionHarness harness;
    // Removes the token set by the harness constructor, leaving neither a session nor a token. The
    // given reason then comes back with _already_idle appended, and no finish-cycle or
    // reset-dictation entry may appear.
    harness.state.aiInteractionToken.reset();
    harness.session.forceFinalizeResearchCycleIfNeeded(true, QStringLiteral("answer_panel_watchdog"));
    EXPECT_EQ(harness.journal, (QStringList{QStringLiteral("pin(0,answer_panel_watchdog_already_idle)"), QStringLiteral("hide-notch"),
                                            QStringLiteral("reset-pill")}));
}

TEST(ResearchUISession, ANewCommandWithinTheHandBackKeepsTheNotch)
{
    SessionHarness harness;
    harness.begin();
    harness.session.markResearchPresenting(harness.id);
    harness.session.finishResearchUISession(harness.id, false, false);
    harness.time.advance(100ms);
    const QUuid second = QUuid::createUuid();
    // The state must hold the new token before the begin below, which would otherwise be refused
    // as stale.
    harness.state.aiInteractionToken = QUuid::createUuid();
    harness.session.beginResearchUISession(second, NotchCommandKind::research, harness.state.aiInteractionToken, false);
    harness.journal.clear();
    // Reaches 1100 ms, well past the first session's 400 ms. A hand-back that still fired would
    // add a transition and clear the current session id, which now belongs to the second session.
    harness.time.advance(1s);
    EXPECT_TRUE(harness.journal.isEmpty());
    EXPECT_EQ(harness.state.currentResearchSessionId, second);
}

TEST(ResearchUISession, ACancelledHandBackLeavesOwnerAndSessionAndIsLoggedOnlyWhenOneWasPending)
{
    // Recovery, a new AI command from the trigger key or a forced reset call it from outside.
    LogCapture logs;
    SessionHarness harness;
    harness.state.aiUIOwner = AIUIOwner::notch;
    harness.session.cancelPendingResearchOwnerTransition(QStringLiteral("new_ai_cycle"));
    // Has to be checked before the later cancel, because that one does write this message into the
    // same capture.
    EXPECT_FALSE(logs.contains(QStringLiteral("cancel pending research owner transition")));
    harness.begin();
    harness.session.markResearchPresenting(harness.id);
    harness.session.finishResearchUISession(harness.id, false, false);
    harness.journal.clear();
    harness.session.cancelPendingResearchOwnerTransition(QStringLiteral("new_ai_cycle"));
    harness.time.advance(1s);
    EXPECT_TRUE(harness.journal.isEmpty());
    EXPECT_EQ(harness.state.aiUIOwner, AIUIOwner::notch);
    EXPECT_EQ(harness.state.currentResearchSessionId, harness.id);
    // The log carries the first eight characters of the id in upper case without braces, so an id
    // starting {3f2a9c1e- appears as 3F2A9C1E.
    EXPECT_TRUE(logs.contains(QStringLiteral("cancel pending research owner transition reason=new_ai_cycle session=")
                              + harness.id.toString(QUuid::WithoutBraces).toUpper().left(8)));
}

TEST(ResearchUISession, AFinishWhileRecordingLeavesTheTokenToTheRecording)
{
    SessionHarness harness;
    harness.begin(true);
    harness.recording = true;
    // Copied by value, so a reset of the token in the state would show up as a difference below.
    const std::optional<QUuid> token = harness.state.aiInteractionToken;
    harness.session.finishResearchUISession(harness.id, true, false);
    EXPECT_EQ(harness.state.aiInteractionToken, token);
}

}  // namespace
