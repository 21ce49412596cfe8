// The recovery of the AI presentation: whatever hid the pill for the notch, the pill comes back.

#include "app/AppDelegate.h"
#include "platform/Log.h"
#include "research/ResearchPresentationService.h"
#include "settings/SettingsStore.h"
#include "ui/notch/NotchPresentationService.h"
#include "ui/overlay/OverlaySurface.h"
#include "ui/overlay/ProcessingStatusService.h"

namespace ploxen {

namespace {

// Eight characters of the id, or "none" for an empty token, so log lines of one interaction can be
// matched by eye.
QString shortToken(const std::optional<QUuid>& token)
{
    return token ? token->toString(QUuid::WithoutBraces).left(8) : QStringLiteral("none");
}

LogLine aiUILine()
{
    return LogLine(QStringLiteral("[Ploxen][AI_UI]"), QStringLiteral("🧭"));
}

LogLine transitionLine()
{
    return LogLine(QStringLiteral("[Ploxen][AI_UI_OWNER_TRANSITION]"), QStringLiteral("🧭"));
}

}  // namespace

// Needs both the setting and the notch's own claim. With compact presentation switched off the
// answer is no, whatever the notch service reports, and the two checks that look for a hidden pill
// rely on that.
bool AppDelegate::isNotchVisibleForAIPresentation() const
{
    return settings_.enableNotchCompactPresentation() && services_.notch->ownsAIPresentation();
}

// Queues the change with zero delay, so state_.aiUIOwner still holds the old owner when this
// returns, and the token and setting are judged when the task runs. Asking for the notch is only a
// request: it is granted with a token, the compact setting on and the status service agreeing. In
// the other cases the overlay is recorded as owner.
void AppDelegate::applyAIUIOwner(AIUIOwner owner, const QString& phase, const std::optional<QUuid>& token,
                                 const NotchOwnerRequest& request)
{
    QPointer<AppDelegate> self(this);
    scheduler_.schedule(Duration::zero(), [self, owner, phase, token, request] {
        if (!self)
            return;
        AppDelegateState& s = self->state_;
        // A token that differs from the active one belongs to an earlier interaction, and its late
        // request must not move the current owner. A request without a token passes this test.
        if (token && token != s.aiInteractionToken) {
            aiUILine()
                .text(QStringLiteral("ownerTransition skipped (stale)"))
                .kv(QStringLiteral("phase"), phase)
                .kv(QStringLiteral("token"), shortToken(token))
                .kv(QStringLiteral("activeToken"), shortToken(s.aiInteractionToken));
            return;
        }
        const bool enabled = self->settings_.enableNotchCompactPresentation();
        NotchPresentationService* notch = self->services_.notch;
        AIUIOwner result = AIUIOwner::overlay;
        // This branch only logs. The downgrade itself comes from result starting as overlay and
        // from the token test in the next condition.
        if (owner == AIUIOwner::notch && !token) {
            aiUILine()
                .text(QStringLiteral("ownerTransition downgraded (missing token)"))
                .kv(QStringLiteral("phase"), phase)
                .kv(QStringLiteral("activeToken"), shortToken(s.aiInteractionToken));
        }
        if (owner == AIUIOwner::notch && token && enabled) {
            // The pin is taken for the two command modes only; transitionAIOwner,
            // completeAICommandPresentation and recoverAIUIPresentation release it.
            if (s.currentInputMode == InputMode::aiCommand || s.currentInputMode == InputMode::agentCommand)
                notch->setAIPresentationPinned(true, QStringLiteral("owner_") + phase);
            // Starts a command only while the notch is hidden, so a second request for one already
            // on show updates its progress without starting it again.
            if (request.mode && notch->isNotchPresentationHidden())
                notch->beginAICommand(*request.mode, request.hint.value_or(QStringLiteral("Thinking…")));
            if (request.progress)
                notch->updateProgress(*request.progress, request.progressText);
            ProcessingStatusService* status = self->services_.processingStatus;
            // Reads as (status && sync) ? notch : overlay. A missing status service and a refused
            // sync therefore both record the overlay.
            result = status && status->syncOverlayWithNotchAIOwnership(phase, token) ? AIUIOwner::notch : AIUIOwner::overlay;
        } else {
            // The guard looks for a hidden pill under notch ownership, so it has nothing left to
            // watch once the pill is brought back.
            self->cancelNotchVisibilityGuard();
            if (OverlaySurface* pill = self->overlayWindow_.get())
                pill->setAIPresentationHidden(false);
        }
        s.aiUIOwner = result;
        const std::optional<QUuid> shown = token ? token : s.aiInteractionToken;
        OverlaySurface* pill = self->overlayWindow_.get();
        aiUILine()
            .kv(QStringLiteral("owner"), toString(result))
            .kv(QStringLiteral("phase"), phase)
            .kv(QStringLiteral("token"), shortToken(shown))
            .kv(QStringLiteral("mode"), toString(s.currentInputMode))
            .kv(QStringLiteral("notchVisible"), self->isNotchVisibleForAIPresentation() ? 1 : 0)
            .kv(QStringLiteral("overlayHidden"), pill && pill->isAIPresentationHidden() ? 1 : 0);
        transitionLine()
            .kv(QStringLiteral("owner"), toString(result))
            .kv(QStringLiteral("phase"), phase)
            .kv(QStringLiteral("token"), shortToken(shown));
    });
}

// Moves the owner after three tests in order: stale token, unexpected present owner, no change.
// With expected = notch while the overlay owns, the call logs expected_mismatch and changes
// nothing. A move to the overlay is complete on return, but a move to the notch goes through
// applyAIUIOwner and is still pending, so the caller must not read the new owner from state_
// straight away.
void AppDelegate::transitionAIOwner(std::optional<AIUIOwner> expected, AIUIOwner to, const std::optional<QUuid>& token,
                                    const QString& reason)
{
    if (token && token != state_.aiInteractionToken) {
        transitionLine()
            .text(QStringLiteral("stale_skip"))
            .kv(QStringLiteral("reason"), reason)
            .kv(QStringLiteral("token"), shortToken(token))
            .kv(QStringLiteral("active"), shortToken(state_.aiInteractionToken));
        return;
    }
    if (expected && *expected != state_.aiUIOwner) {
        transitionLine()
            .text(QStringLiteral("expected_mismatch"))
            .kv(QStringLiteral("reason"), reason)
            .kv(QStringLiteral("expected"), toString(*expected))
            .kv(QStringLiteral("actual"), toString(state_.aiUIOwner));
        return;
    }
    if (to == state_.aiUIOwner) {
        transitionLine().text(QStringLiteral("noop")).kv(QStringLiteral("reason"), reason).kv(QStringLiteral("owner"), toString(to));
        return;
    }
    if (to == AIUIOwner::notch) {
        applyAIUIOwner(AIUIOwner::notch, QStringLiteral("transition_") + reason, token);
        return;
    }
    cancelNotchVisibilityGuard();
    services_.notch->setAIPresentationPinned(false, QStringLiteral("transition_") + reason);
    if (OverlaySurface* pill = overlayWindow_.get()) {
        pill->setAIPresentationHidden(false);
        pill->clearModeBadge();
        pill->setLockedMode(false);
    }
    state_.aiUIOwner = AIUIOwner::overlay;
    transitionLine()
        .text(QStringLiteral("to=overlay"))
        .kv(QStringLiteral("reason"), reason)
        .kv(QStringLiteral("token"), shortToken(token ? token : state_.aiInteractionToken));
}

// Arms a single check 450 ms ahead; a new call replaces the one still waiting. When it fires, it
// recovers only if the notch is the owner, the pill exists and is hidden, and the notch is not
// visible, which means the user has neither surface. If one of these fails, the presentation is
// left as it is.
void AppDelegate::scheduleNotchVisibilityGuard(const QString& phase, const std::optional<QUuid>& token)
{
    cancelNotchVisibilityGuard();
    QPointer<AppDelegate> self(this);
    pendingNotchVisibilityGuard_ = scheduler_.schedule(std::chrono::milliseconds(450), [self, phase, token] {
        if (!self)
            return;
        const AppDelegateState& s = self->state_;
        if (token && token != s.aiInteractionToken)
            return;
        OverlaySurface* pill = self->overlayWindow_.get();
        if (s.aiUIOwner != AIUIOwner::notch || !pill || !pill->isAIPresentationHidden() || self->isNotchVisibleForAIPresentation())
            return;
        transitionLine()
            .text(QStringLiteral("invariant_violation reason=notch_visibility_guard"))
            .kv(QStringLiteral("phase"), phase)
            .kv(QStringLiteral("token"), shortToken(token ? token : s.aiInteractionToken))
            .kv(QStringLiteral("overlayHidden"), 1)
            .kv(QStringLiteral("notchVisible"), 0);
        self->recoverAIUIPresentation(QStringLiteral("notch_visibility_guard_") + phase);
    });
}

void AppDelegate::cancelNotchVisibilityGuard()
{
    // The guard's own callback also gets here, through recoverAIUIPresentation, so the handle
    // being cancelled can be that of the timer now running.
    pendingNotchVisibilityGuard_.cancel();
    pendingNotchVisibilityGuard_ = TimerHandle();
}

// Checks one second later that a research session has not left both surfaces hidden. No timer
// handle is kept, so several checks can wait side by side and none can be cancelled; each decides
// by its session id whether it still applies. Unlike the visibility guard it does not ask who the
// owner is, only what is on show.
void AppDelegate::scheduleResearchUIInvariantWatchdog(const QUuid& sessionId, const QString& reason)
{
    QPointer<AppDelegate> self(this);
    scheduler_.schedule(std::chrono::seconds(1), [self, sessionId, reason] {
        if (!self)
            return;
        const AppDelegateState& s = self->state_;
        // It is enough for one of the two ids to match. An empty id equals no session, so once
        // both are cleared the check ends here.
        if (s.currentResearchSessionId != sessionId && s.activeResearchSessionId != sessionId)
            return;
        OverlaySurface* pill = self->overlayWindow_.get();
        if (!pill || !pill->isAIPresentationHidden() || self->isNotchVisibleForAIPresentation())
            return;
        // The answer's panel is showing, still fading in on a busy machine: that is where the
        // answer is, and a recovery would end the command it presents.
        if (self->services_.notch->isResearchPanelVisible())
            return;
        transitionLine()
            .text(QStringLiteral("invariant_violation"))
            .kv(QStringLiteral("reason"), reason)
            .kv(QStringLiteral("session"), shortToken(sessionId))
            .kv(QStringLiteral("owner"), toString(s.aiUIOwner))
            .kv(QStringLiteral("overlayHidden"), 1)
            .kv(QStringLiteral("notchVisible"), 0);
        self->recoverAIUIPresentation(QStringLiteral("research_invariant_") + reason);
    });
}

// Ends a command's presentation along one of three paths. With a research session active, the
// notch is unpinned and the session is closed only on failure. Otherwise success retracts the
// notch and resets the pill after a delay, while failure hides the notch and clears the pill at
// once. preserveNodePreview counts only for success, preserveVisibleFailure only for failure.
void AppDelegate::completeAICommandPresentation(bool success, bool preserveNodePreview, bool preserveVisibleFailure)
{
    if (!settings_.enableNotchCompactPresentation())
        return;
    NotchPresentationService* notch = services_.notch;
    notch->setAIPresentationPinned(false, success ? QStringLiteral("complete_ai_success") : QStringLiteral("complete_ai_failure"));
    const std::optional<QUuid> token = state_.aiInteractionToken;
    if (state_.activeResearchSessionId) {
        if (!success && services_.research)
            services_.research->finishResearchUISession(*state_.activeResearchSessionId, true, true);
        return;
    }
    state_.aiCommandPresentationState = success ? AICommandPresentationState::completed : AICommandPresentationState::failed;
    if (success) {
        notch->completeAndRetract();
        QPointer<AppDelegate> self(this);
        scheduler_.schedule(std::chrono::milliseconds(380), [self, token, preserveNodePreview] {
            if (!self)
                return;
            if (ProcessingStatusService* status = self->services_.processingStatus)
                status->cancelLoadingPillSequencer();
            self->state_.visibleAICommandFailureResetToken.reset();
            if (OverlaySurface* pill = self->overlayWindow_.get()) {
                pill->resetTransientHintSurfaces(false, true);
                pill->setDetachedProcessingPillEnabled(false);
                pill->resetToMini(preserveNodePreview);
            }
            self->applyAIUIOwner(AIUIOwner::overlay, QStringLiteral("complete_success"), token);
            // Read when the timer runs, not when the command ended: a recording begun within the
            // 380 ms does not have its interaction token cleared here.
            if (!self->state_.isRecording) {
                self->state_.aiInteractionToken.reset();
                self->state_.aiUIOwner = AIUIOwner::overlay;
            }
        });
        return;
    }
    notch->cancelAndHide(true);
    if (ProcessingStatusService* status = services_.processingStatus)
        status->clearProcessingPill(!preserveVisibleFailure);
    applyAIUIOwner(AIUIOwner::overlay, QStringLiteral("complete_failure"), token);
    if (!state_.isRecording) {
        state_.aiInteractionToken.reset();
        state_.aiUIOwner = AIUIOwner::overlay;
    }
}

// Brings the pill back without asking for a token or an expected owner, because the stale checks
// belong to the callers. The state changes here happen directly, not through the queued
// applyAIUIOwner, so the overlay is already the recorded owner when the closing log line is
// written.
void AppDelegate::recoverAIUIPresentation(const QString& reason)
{
    NotchPresentationService* notch = services_.notch;
    services_.research->cancelPendingResearchOwnerTransition(QStringLiteral("recover_") + reason);
    cancelNotchVisibilityGuard();
    notch->setAIPresentationPinned(false, QStringLiteral("recovery_") + reason);
    notch->cancelAndHide(true);
    if (ProcessingStatusService* status = services_.processingStatus)
        status->cancelLoadingPillSequencer();
    state_.visibleAICommandFailureResetToken.reset();
    if (OverlaySurface* pill = overlayWindow_.get()) {
        pill->resetTransientHintSurfaces(false, true);
        pill->setDetachedProcessingPillEnabled(false);
        pill->setAIPresentationHidden(false);
        pill->clearModeBadge();
        pill->setLockedMode(false);
        pill->resetToMini(false);
    }
    state_.aiUIOwner = AIUIOwner::overlay;
    // With both ids cleared, a watchdog still waiting for this session returns at its id test and
    // does not recover a second time.
    state_.currentResearchSessionId.reset();
    state_.activeResearchSessionId.reset();
    // A running recording keeps its token. Without it, a queued applyAIUIOwner carrying that token
    // would be skipped as stale.
    if (!state_.isRecording)
        state_.aiInteractionToken.reset();
    // Here notchVisible comes from the notch's hidden flag alone, while applyAIUIOwner logs the
    // same key from the setting and the ownership, so the two values can differ.
    LogLine(QStringLiteral("[Ploxen][AI_UI_RECOVERY_APPLIED]"), QStringLiteral("🧭"))
        .kv(QStringLiteral("reason"), reason)
        .kv(QStringLiteral("owner"), toString(state_.aiUIOwner))
        .kv(QStringLiteral("hidden"), overlayWindow_ && overlayWindow_->isAIPresentationHidden() ? 1 : 0)
        .kv(QStringLiteral("notchVisible"), notch->isNotchPresentationHidden() ? 0 : 1);
}

}  // namespace ploxen
