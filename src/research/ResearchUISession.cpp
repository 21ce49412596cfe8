/*
 * Drives what the overlay and the notch show during a research session and decides which of them
 * owns the AI presentation. A session begins only under the current interaction token, moves
 * through searching, clarifying, synthesizing and presenting as progress arrives, and is closed by
 * a finish or a forced finalize. The session ids, the token and the UI states live in the shared
 * state_, and without it the public session calls do nothing; the surfaces are reached through
 * ops_. A successful notch session hands ownership back to the overlay after a delay, and a new
 * session cancels that pending hand-back. Progress for a session that is no longer active cannot
 * change the research state.
 */
#include "research/ResearchUISession.h"

#include "platform/Log.h"
#include "platform/MainThread.h"

namespace ploxen {

namespace {

const QString kSessionLogTag = QStringLiteral("[Ploxen][AI_UI]");
const QString kSessionLogEmoji = QStringLiteral("🧭");

// Log form of an id: its first eight hex digits in upper case, or "none" when there is no id.
QString sessionPrefix(const std::optional<QUuid>& id)
{
    return id ? id->toString(QUuid::WithoutBraces).toUpper().left(8) : QStringLiteral("none");
}

// The overlay's and the notch's label of one stage: the same word, three full stops or an ellipsis.
struct StageLabel {
    QString word;
    ResearchNotchStage phase;
    QString overlay() const { return word + QStringLiteral("..."); }
    QString notch() const { return word + QStringLiteral("…"); }
};

// Maps a phase to its notch stage while the caller picks the words, so the same phase can read
// "Searching" in one flow and "Collecting" in another. A value outside the three phases is treated
// as researching.
StageLabel stageOf(ResearchProgressPhase phase, const QString& researching, const QString& searching, const QString& ranking)
{
    switch (phase) {
    case ResearchProgressPhase::researching: return {researching, ResearchNotchStage::finding};
    case ResearchProgressPhase::searching: return {searching, ResearchNotchStage::collecting};
    case ResearchProgressPhase::ranking: return {ranking, ResearchNotchStage::structuring};
    }
    return {researching, ResearchNotchStage::finding};
}

}  // namespace

QString toString(ResearchNotchStage stage)
{
    switch (stage) {
    case ResearchNotchStage::finding: return QStringLiteral("finding");
    case ResearchNotchStage::collecting: return QStringLiteral("collecting");
    case ResearchNotchStage::structuring: return QStringLiteral("structuring");
    case ResearchNotchStage::ready: return QStringLiteral("ready");
    }
    return QStringLiteral("finding");
}

ResearchUISession::ResearchUISession(Operations operations, Scheduler& scheduler) : ops_(std::move(operations)), scheduler_(scheduler) {}

// The active id is set at begin and cleared at finish, so updates that arrive late, or for a
// session replaced by a newer one, fail this test.
bool ResearchUISession::isActive(const QUuid& sessionId) const
{
    return state_ && state_->activeResearchSessionId && *state_->activeResearchSessionId == sessionId;
}

// Without an active session the current one decides. Finishing erases the id from the overlay-only
// set, so a finished session no longer counts as overlay-only.
bool ResearchUISession::isOverlayOnly() const
{
    if (!state_)
        return false;
    const std::optional<QUuid> id = state_->activeResearchSessionId ? state_->activeResearchSessionId : state_->currentResearchSessionId;
    return id && state_->overlayOnlyResearchSessionIds.count(*id) > 0;
}

// Gates the labels that are sent without regard to the active session: compact notch presentation
// must be on, and an overlay-only session must not reach the notch.
bool ResearchUISession::notchProgressAllowed() const
{
    return ops_.compactNotchPresentationEnabled() && !isOverlayOnly();
}

// Stops a scheduled hand-back to the overlay, if there is one, and forgets its handle. It logs the
// current session, so a caller that is about to change currentResearchSessionId has to call this
// first for the log to name the old one.
void ResearchUISession::cancelPendingResearchOwnerTransition(const QString& reason)
{
    if (pendingHandBack_.isValid()) {
        LogLine(kSessionLogTag, kSessionLogEmoji)
            .text(QStringLiteral("cancel pending research owner transition"))
            .kv(QStringLiteral("reason"), reason)
            .kv(QStringLiteral("session"), sessionPrefix(state_ ? state_->currentResearchSessionId : std::nullopt));
        pendingHandBack_.cancel();
    }
    pendingHandBack_ = {};
}

// Shows the active session's label on the one surface that session uses. The overlay gets the
// notch wording here, with the ellipsis character. The notch branch does not ask whether compact
// presentation is on, unlike notchProgressAllowed.
void ResearchUISession::showSessionLabel(ResearchNotchStage phase, const QString& notchLabel)
{
    if (isOverlayOnly())
        ops_.presentOverlayStatus(notchLabel, QStringLiteral("research_session_update"));
    else
        ops_.updateNotchProgress(phase, notchLabel);
}

// Gives up the interaction token and returns ownership to the overlay, unless a recording is
// running, which keeps both. With a captured token, the release happens only if that token is
// still the held one, so a newer interaction that began in the meantime keeps its own. The caller
// must have checked state_.
void ResearchUISession::releaseToken(const std::optional<QUuid>& captured)
{
    if (ops_.isRecording())
        return;
    if (!captured || state_->aiInteractionToken == captured) {
        state_->aiInteractionToken.reset();
        state_->aiUIOwner = AIUIOwner::overlay;
    }
}

// Starts a session, or restarts one with the same id. The token must be present and equal to the
// one in state_; otherwise the request belongs to an interaction that has been superseded, and
// nothing is changed.
void ResearchUISession::beginResearchUISession(const QUuid& sessionId, NotchCommandKind mode, const std::optional<QUuid>& token,
                                               bool overlayOnly)
{
    if (!state_)
        return;
    assertMainThread("ResearchUISession::begin");
    if (!token) {
        LogLine(kSessionLogTag, kSessionLogEmoji).text(QStringLiteral("skip stale research session begin (missing token)"));
        return;
    }
    if (state_->aiInteractionToken != token) {
        LogLine(kSessionLogTag, kSessionLogEmoji)
            .text(QStringLiteral("skip stale research session begin"))
            .kv(QStringLiteral("token"), sessionPrefix(token))
            .kv(QStringLiteral("activeToken"), sessionPrefix(state_->aiInteractionToken));
        return;
    }
    state_->aiCommandPresentationState = AICommandPresentationState::running;
    // Must come before the new id is stored: a hand-back left from the previous session would
    // otherwise still be pending while this one runs, and the log line would name the wrong
    // session.
    cancelPendingResearchOwnerTransition(QStringLiteral("research_session_begin"));
    // An id that finished before may begin again; left in this set, its next finish would be
    // ignored as a repeat.
    state_->finishedResearchSessionIds.erase(sessionId);
    state_->currentResearchSessionId = sessionId;
    state_->activeResearchSessionId = sessionId;
    state_->researchUIState = ResearchUIState::searching;
    if (overlayOnly) {
        // From here isOverlayOnly is true for this session, which keeps later progress labels off
        // the notch.
        state_->overlayOnlyResearchSessionIds.insert(sessionId);
        ops_.pinNotchAIPresentation(false, QStringLiteral("research_overlay_only"));
        ops_.hideNotch();
        ops_.applyAIUIOwner(AIUIOwner::overlay, QStringLiteral("research_session_begin_overlay"), token, std::nullopt, {});
        ops_.showOverlayAIPresentation();
        ops_.presentOverlayStatus(QStringLiteral("Researching..."), QStringLiteral("research_session_begin"));
    } else {
        // The same id may have begun as overlay-only earlier, so the mark is removed before the
        // notch takes over.
        state_->overlayOnlyResearchSessionIds.erase(sessionId);
        ops_.pinNotchAIPresentation(true, QStringLiteral("research_session_begin"));
        ops_.applyAIUIOwner(AIUIOwner::notch, QStringLiteral("research_session_begin"), token, mode, QStringLiteral("Researching…"));
    }
    ops_.scheduleInvariantWatchdog(sessionId, QStringLiteral("begin"));
}

// Moves the active session to clarifying. The next execution progress other than an article's sets
// the state back to searching or synthesizing.
void ResearchUISession::markResearchClarifying(const QUuid& sessionId)
{
    if (!state_)
        return;
    if (!isActive(sessionId))
        return;
    state_->researchUIState = ResearchUIState::clarifying;
    if (isOverlayOnly())
        ops_.presentOverlayStatus(QStringLiteral("Clarifying…"), QStringLiteral("research_session_update"));
    else
        ops_.updateNotchProgress(ResearchNotchStage::finding, QStringLiteral("Clarifying…"));
}

// Shows the first label before any progress arrives: "Finding" for a how-to, else "Researching".
// The three outputs are decided separately, so without a session id the overlay and notch labels
// still appear, but the research state stays as it was.
void ResearchUISession::presentResearchStartStatus(const ResearchIntent& intent, const std::optional<QUuid>& sessionId,
                                                   bool notchOwnsResearchStatus)
{
    if (!state_)
        return;
    const bool howTo = intent.intentKind == ResearchIntentKind::howTo;
    const StageLabel label{howTo ? QStringLiteral("Finding") : QStringLiteral("Researching"), ResearchNotchStage::finding};
    if (!notchOwnsResearchStatus)
        ops_.presentOverlayStatus(label.overlay(), QStringLiteral("research_begin"));
    if (notchProgressAllowed())
        ops_.updateNotchProgress(label.phase, label.notch());
    if (sessionId && isActive(*sessionId)) {
        state_->researchUIState = ResearchUIState::searching;
        showSessionLabel(label.phase, label.notch());
    }
}

// Turns one progress step into overlay and notch labels and, for the active session, into a
// research state. showOverlayStatus governs only the direct overlay label; an active overlay-only
// session still gets its session label there.
void ResearchUISession::handleResearchExecutionProgress(const ResearchExecutionProgress& progress, ResearchIntentKind intentKind,
                                                        bool showOverlayStatus, const std::optional<QUuid>& researchSessionID,
                                                        bool structuredNews)
{
    if (!state_)
        return;
    const bool howTo = intentKind == ResearchIntentKind::howTo;
    if (progress.kind == ResearchExecutionProgress::Kind::article) {
        // Indexed by the phase's numeric value, so the entries must keep the order of the enum,
        // and a new phase needs an entry here. The same holds for the other code lists below.
        static const QStringList phases{QStringLiteral("article_researching"), QStringLiteral("article_collecting"), QStringLiteral("article_writing")};
        const StageLabel label = stageOf(progress.phase, QStringLiteral("Researching"), QStringLiteral("Collecting"), QStringLiteral("Writing"));
        if (showOverlayStatus)
            ops_.presentOverlayStatus(label.overlay(), phases[int(progress.phase)]);
        if (notchProgressAllowed())
            ops_.updateNotchProgress(label.phase, label.notch());
        // Article progress changes labels only; it never touches researchUIState, even when a
        // session id is given.
        return;
    }
    static const QStringList phases{QStringLiteral("research_finding"), QStringLiteral("research_search_collect"),
                                    QStringLiteral("research_structuring")};
    // Structured news borrows the how-to words on the notch but not on the overlay. For its
    // ranking phase the overlay reads "Ranking..." while the notch reads "Structuring…"; a how-to
    // reads "Structuring" on both.
    const bool guided = howTo || structuredNews;
    const StageLabel overlay = stageOf(progress.phase, howTo ? QStringLiteral("Finding") : QStringLiteral("Researching"),
                                       howTo ? QStringLiteral("Collecting") : QStringLiteral("Searching"),
                                       howTo ? QStringLiteral("Structuring") : QStringLiteral("Ranking"));
    const StageLabel notch = stageOf(progress.phase, guided ? QStringLiteral("Finding") : QStringLiteral("Researching"),
                                     guided ? QStringLiteral("Collecting") : QStringLiteral("Searching"),
                                     guided ? QStringLiteral("Structuring") : QStringLiteral("Ranking"));
    if (showOverlayStatus)
        ops_.presentOverlayStatus(overlay.overlay(), phases[int(progress.phase)]);
    if (notchProgressAllowed())
        ops_.updateNotchProgress(notch.phase, notch.notch());
    if (researchSessionID && isActive(*researchSessionID)) {
        // Ranking counts as synthesizing; the earlier phases both count as searching.
        state_->researchUIState = progress.phase == ResearchProgressPhase::ranking ? ResearchUIState::synthesizing : ResearchUIState::searching;
        showSessionLabel(notch.phase, notch.notch());
    }
}

// Reports progress of an answer rather than of a search session, so it changes labels and traces
// but leaves the research state and the session ids alone.
void ResearchUISession::handleResearchAnswerProgress(const ResearchAnswerProgress& progress, bool notchOwnsResearchStatus)
{
    if (!state_)
        return;
    using Kind = ResearchAnswerProgress::Kind;
    switch (progress.kind) {
    case Kind::mathSolved:
        // A locally solved expression shows no label. The trace carries the length of the
        // expression, not its text.
        ops_.trace(QStringLiteral("utility_math_result"),
                   {{QStringLiteral("lane"), QStringLiteral("local")}, {QStringLiteral("expressionChars"), QString::number(progress.expressionCharacters)}});
        return;
    case Kind::mathWebRetry:
        // The retry message goes to the overlay even when the notch owns the research status.
        ops_.presentOverlayStatus(QStringLiteral("Math local failed, retrying web…"), QStringLiteral("math_web_retry"));
        ops_.trace(QStringLiteral("utility_math_result"), {{QStringLiteral("lane"), QStringLiteral("web_retry")},
                                                           {QStringLiteral("expressionChars"), QString::number(progress.expressionCharacters)},
                                                           {QStringLiteral("reason"), progress.reason}});
        return;
    case Kind::answerThinking: {
        const StageLabel label{QStringLiteral("Thinking"), ResearchNotchStage::finding};
        if (!notchOwnsResearchStatus)
            ops_.presentOverlayStatus(label.overlay(), QStringLiteral("answer_thinking"));
        if (notchProgressAllowed())
            ops_.updateNotchProgress(label.phase, label.notch());
        return;
    }
    case Kind::web:
    case Kind::hybrid:
    case Kind::primaryWeb: break;
    }
    // Progress without a phase is shown as the first one, researching.
    const ResearchProgressPhase phase = progress.phase.value_or(ResearchProgressPhase::researching);
    // The status code joins a prefix for the kind with a code for the phase. A hybrid answer in
    // the searching phase gives "answer_collecting" with the label "Collecting..."; a web answer
    // in the ranking phase gives "recover_synthesizing".
    const QString prefix = progress.kind == Kind::web ? QStringLiteral("recover_") : progress.kind == Kind::hybrid ? QStringLiteral("answer_")
                                                                                                                    : QStringLiteral("research_");
    static const QStringList hybridCodes{QStringLiteral("verifying"), QStringLiteral("collecting"), QStringLiteral("synthesizing")};
    static const QStringList webCodes{QStringLiteral("searching"), QStringLiteral("collecting"), QStringLiteral("synthesizing")};
    const bool hybrid = progress.kind == Kind::hybrid;
    const StageLabel label = stageOf(phase, hybrid ? QStringLiteral("Verifying") : QStringLiteral("Searching"), QStringLiteral("Collecting"),
                                     QStringLiteral("Synthesizing"));
    if (!notchOwnsResearchStatus)
        ops_.presentOverlayStatus(label.overlay(), prefix + (hybrid ? hybridCodes : webCodes)[int(phase)]);
    if (notchProgressAllowed())
        ops_.updateNotchProgress(label.phase, label.notch());
}

// Marks the answer as being shown. A successful finish that is not forced is accepted only after
// this call, so it has to come first.
void ResearchUISession::markResearchPresenting(const QUuid& sessionId)
{
    if (!state_)
        return;
    if (!isActive(sessionId))
        return;
    state_->aiCommandPresentationState = AICommandPresentationState::presenting;
    state_->researchUIState = ResearchUIState::presenting;
    if (isOverlayOnly())
        ops_.presentOverlayStatus(QStringLiteral("Finalizing..."), QStringLiteral("research_session_presenting"));
    else
        ops_.updateNotchProgress(ResearchNotchStage::ready, QStringLiteral("Ready"));
}

// Closes a session as failed or completed. An overlay-only or failed session gives ownership back
// to the overlay at once; a successful notch session lets the notch retract first and hands back
// later.
void ResearchUISession::finishResearchUISession(const QUuid& sessionId, bool failed, bool forceFinish)
{
    if (!state_)
        return;
    assertMainThread("ResearchUISession::finish");
    cancelPendingResearchOwnerTransition(QStringLiteral("finish_research_request"));
    if (state_->finishedResearchSessionIds.count(sessionId) > 0) {
        LogLine(kSessionLogTag, kSessionLogEmoji)
            .text(QStringLiteral("research session finish ignored (already finished)"))
            .kv(QStringLiteral("session"), sessionPrefix(sessionId));
        return;
    }
    // A session that a newer one has replaced is neither active nor current, so its late finish
    // must not disturb the newer one.
    if (state_->activeResearchSessionId != sessionId && state_->currentResearchSessionId != sessionId)
        return;
    // Success counts only once the answer is being presented. A plain finish during searching
    // leaves the session running, while a failure or a forced finish passes in any state.
    if (!failed && !forceFinish && state_->researchUIState != ResearchUIState::presenting)
        return;
    const ResearchUIState nextState = failed ? ResearchUIState::failed : ResearchUIState::idle;
    const AICommandPresentationState nextPresentation = failed ? AICommandPresentationState::failed : AICommandPresentationState::completed;
    const QString reason = failed ? QStringLiteral("research_session_failed") : QStringLiteral("research_session_finish");
    const bool finishedCycle = ops_.finishActiveCycleIfPending(failed ? DictationCycleOutcome::failed(reason)
                                                                      : DictationCycleOutcome::completedWithoutInjection(true));

    state_->finishedResearchSessionIds.insert(sessionId);
    // Erasing also tells whether the session was overlay-only. The answer is kept in a local
    // because isOverlayOnly can no longer give it after this line.
    const bool overlayOnly = state_->overlayOnlyResearchSessionIds.erase(sessionId) > 0;
    ops_.pinNotchAIPresentation(false, reason);
    // Captured before ownership moves, so that releaseToken can later tell this interaction's
    // token from a newer one.
    const std::optional<QUuid> token = state_->aiInteractionToken;
    state_->researchUIState = nextState;
    // Clearing the active id makes late progress for this session fail isActive. The current id
    // stays until ownership is handed back, and the delayed task below relies on it to recognise
    // its own session.
    state_->activeResearchSessionId.reset();
    state_->aiCommandPresentationState = nextPresentation;
    state_->currentResearchSessionId = sessionId;

    if (overlayOnly) {
        cancelPendingResearchOwnerTransition(QStringLiteral("finish_overlay"));
        ops_.transitionAIOwner(AIUIOwner::overlay, token, failed ? QStringLiteral("research_overlay_failed") : QStringLiteral("research_overlay_finish"));
        ops_.resetOverlay();
        // The dictation state is reset directly only when there was no pending cycle for the call
        // above to finish.
        if (!finishedCycle)
            ops_.resetDictationState();
        releaseToken(token);
        state_->currentResearchSessionId.reset();
        ops_.scheduleInvariantWatchdog(sessionId, failed ? QStringLiteral("failed_overlay") : QStringLiteral("finish_overlay"));
        return;
    }
    // A failed session has nothing to show on the notch, so it is hidden and ownership moves
    // without the delay.
    if (failed) {
        ops_.hideNotch();
        ops_.transitionAIOwner(AIUIOwner::overlay, token, QStringLiteral("research_session_failed"));
        releaseToken(token);
        state_->currentResearchSessionId.reset();
        ops_.scheduleInvariantWatchdog(sessionId, QStringLiteral("failed"));
        return;
    }
    ops_.completeAndRetractNotch();
    // The overlay takes over only after kHandBackDelay, which leaves the notch time to retract.
    // The token is captured by value, so the task releases the one held at finish.
    pendingHandBack_ = scheduler_.schedule(kHandBackDelay, [this, sessionId, token] {
        // The task has fired, so its handle is dropped first and a later cancel finds nothing
        // pending.
        pendingHandBack_ = {};
        // Another session, or none, may be current by now; ownership and token are then no longer
        // this session's to change.
        if (state_->currentResearchSessionId != sessionId) {
            LogLine(kSessionLogTag, kSessionLogEmoji)
                .text(QStringLiteral("skip stale research finish transition"))
                .kv(QStringLiteral("session"), sessionPrefix(sessionId))
                .kv(QStringLiteral("active"), sessionPrefix(state_->currentResearchSessionId));
            return;
        }
        ops_.transitionAIOwner(AIUIOwner::overlay, token, QStringLiteral("research_session_finish"));
        releaseToken(token);
        state_->currentResearchSessionId.reset();
    });
    ops_.scheduleInvariantWatchdog(sessionId, QStringLiteral("finish"));
}

// Ends research work from outside the normal flow, whether or not a session is known.
void ResearchUISession::forceFinalizeResearchCycleIfNeeded(bool failed, const QString& reason)
{
    if (!state_)
        return;
    assertMainThread("ResearchUISession::forceFinalize");
    cancelPendingResearchOwnerTransition(reason);
    // With a known session the normal finish does the work. The true argument waives the need to
    // be presenting, and the given reason then serves only the cancellation above, since finish
    // uses reasons of its own.
    if (const std::optional<QUuid> id = state_->activeResearchSessionId ? state_->activeResearchSessionId : state_->currentResearchSessionId) {
        finishResearchUISession(*id, failed, true);
        return;
    }
    // With nothing running, only the surfaces are cleared; no cycle outcome is reported and no
    // state is written. A presentation state of completed or failed is not idle and takes the path
    // below.
    if (state_->aiCommandPresentationState == AICommandPresentationState::idle && !state_->aiInteractionToken && !ops_.hotkeyProcessing()) {
        ops_.pinNotchAIPresentation(false, reason + QStringLiteral("_already_idle"));
        ops_.hideNotch();
        ops_.resetOverlay();
        return;
    }
    const bool finishedCycle = ops_.finishActiveCycleIfPending(failed ? DictationCycleOutcome::failed(reason)
                                                                      : DictationCycleOutcome::completedWithoutInjection(true));
    ops_.pinNotchAIPresentation(false, reason);
    ops_.hideNotch();
    const std::optional<QUuid> token = state_->aiInteractionToken;
    ops_.applyAIUIOwner(AIUIOwner::overlay, reason, token, std::nullopt, {});
    state_->researchUIState = failed ? ResearchUIState::failed : ResearchUIState::idle;
    state_->aiCommandPresentationState = failed ? AICommandPresentationState::failed : AICommandPresentationState::completed;
    state_->activeResearchSessionId.reset();
    state_->currentResearchSessionId.reset();
    // No session is active or current on this path, so the whole set can be emptied rather than a
    // single id.
    state_->overlayOnlyResearchSessionIds.clear();
    ops_.resetOverlay();
    if (!finishedCycle)
        ops_.resetDictationState();
    // The token is dropped without comparing it with a captured one, but a running recording still
    // keeps it.
    if (!ops_.isRecording()) {
        state_->aiInteractionToken.reset();
        state_->aiUIOwner = AIUIOwner::overlay;
    }
}

}  // namespace ploxen
