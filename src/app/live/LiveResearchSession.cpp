// The research UI session of the running application, over the delegate's state, its pill and the
// notch presentation (its progress words in the compact), whose owner moves and invariant
// watchdog the session asks for.

#include "app/live/LiveAppServices.h"

#include "app/AppDelegate.h"
#include "app/live/LiveHotkeyService.h"
#include "dictation/RecordingCyclePresentation.h"
#include "platform/Log.h"
#include "settings/SettingsStore.h"
#include "ui/notch/NotchPresentationCoordinator.h"
#include "ui/notch/NotchPresentationService.h"
#include "ui/overlay/OverlaySurface.h"

namespace ploxen {

// The operations look up the delegate, the notch presentation and the pill at each call and do
// nothing, or answer false, when the one they need is absent. Several hold a bare pointer to this
// object, so they must not be called after it is gone.
ResearchUISession::Operations LiveAppServices::researchSessionOperations()
{
    ResearchUISession::Operations ops;
    const auto delegate = [this]() -> AppDelegate* { return delegate_.data(); };
    const auto notch = [this]() -> NotchPresentationService* { return notchPresentation_.get(); };
    const auto pill = [this]() -> OverlaySurface* { return delegate_ ? delegate_->overlayWindow() : nullptr; };
    ops.presentOverlayStatus = [delegate](const QString& text, const QString& phase) {
        if (AppDelegate* d = delegate())
            d->recordingCyclePresentation().presentAICommandProcessingStatus(text, phase);
    };
    ops.updateNotchProgress = [notch](ResearchNotchStage stage, const QString& text) {
        NotchPresentationService* n = notch();
        if (!n)
            return;
        // There is no default case: a stage added to the enum needs its own line here, or its
        // progress words are silently dropped.
        switch (stage) {
        case ResearchNotchStage::finding: n->updateProgress(NotchProgressPhase::finding(), text); return;
        case ResearchNotchStage::collecting: n->updateProgress(NotchProgressPhase::collecting(), text); return;
        case ResearchNotchStage::structuring: n->updateProgress(NotchProgressPhase::structuring(), text); return;
        case ResearchNotchStage::ready: n->updateProgress(NotchProgressPhase::ready(), text); return;
        }
    };
    // The setting is read at each question, so a change made during a session counts from the next
    // one.
    ops.compactNotchPresentationEnabled = [settings = &d_.settings] { return settings->enableNotchCompactPresentation(); };
    ops.pinNotchAIPresentation = [notch](bool pinned, const QString& reason) {
        if (NotchPresentationService* n = notch())
            n->setAIPresentationPinned(pinned, reason);
    };
    ops.hideNotch = [notch] {
        if (NotchPresentationService* n = notch())
            n->cancelAndHide(true);
    };
    ops.completeAndRetractNotch = [notch] {
        if (NotchPresentationService* n = notch())
            n->completeAndRetract();
    };
    ops.applyAIUIOwner = [delegate](AIUIOwner owner, const QString& phase, const std::optional<QUuid>& token,
                                    std::optional<NotchCommandKind> mode, const QString& progressText) {
        AppDelegate* d = delegate();
        if (!d)
            return;
        // A session begun at the notch opens its compact with the first progress words as both
        // its hint and its first (finding) step.
        AppDelegate::NotchOwnerRequest request;
        // The mode is passed on even without words. Words without a mode go no further: with no
        // mode and the text "Searching", the request stays empty, and with a mode and no text it
        // carries the mode alone.
        request.mode = mode;
        if (mode && !progressText.isEmpty()) {
            request.hint = progressText;
            request.progress = NotchProgressPhase::finding();
            request.progressText = progressText;
        }
        d->applyAIUIOwner(owner, phase, token, request);
    };
    ops.transitionAIOwner = [delegate](AIUIOwner to, const std::optional<QUuid>& token, const QString& reason) {
        if (AppDelegate* d = delegate())
            d->transitionAIOwner(std::nullopt, to, token, reason);
    };
    ops.showOverlayAIPresentation = [pill] {
        if (OverlaySurface* window = pill())
            window->setAIPresentationHidden(false);
    };
    // A research session ends a moment after its answer shows, when the user may already have
    // pressed for the next recording: its clean-up is of its own cycle and leaves the next alone.
    // While a recording runs or is starting, the cycle at hand is that recording's.
    const auto recordingUnderWay = [delegate] {
        // A recording that is starting counts as well as one that runs, since a pending start
        // already belongs to the next cycle.
        AppDelegate* d = delegate();
        return d && (d->cycleState().isRecording || d->cycleState().pendingRecordingStart.has_value());
    };
    // Wider than the check above: it also counts a hotkey still held and pending starts of the
    // command, agent and translate modes. With a key down but neither the recording flag nor a
    // pending start set, the check above answers false and this one true, so the resets below are
    // skipped.
    const auto newerRecordingUnderWay = [this, delegate, recordingUnderWay] {
        AppDelegate* d = delegate();
        if (!d)
            return false;
        const bool underWay = recordingUnderWay() || (hotkeys_ && hotkeys_->holdsAPress())
                              || d->commandHotkeyLifecycle().hasAnyPendingStart(
                                  {CommandHotkeyLifecycleCoordinator::Mode::aiCommand, CommandHotkeyLifecycleCoordinator::Mode::agentCommand,
                                   CommandHotkeyLifecycleCoordinator::Mode::translate});
        if (underWay)
            LogLine(QStringLiteral("[Ploxen][Research]"), QStringLiteral("🧭")).text(QStringLiteral("Research finish leaves the next recording alone"));
        return underWay;
    };
    ops.resetOverlay = [delegate, pill, newerRecordingUnderWay] {
        AppDelegate* d = delegate();
        OverlaySurface* window = pill();
        // The check comes before the first change, so the reset happens as a whole or not at all;
        // a half reset would wipe the badge or partial text of a recording already on the pill.
        if (!d || !window || newerRecordingUnderWay())
            return;
        d->cycleState().visibleAICommandFailureResetToken.reset();
        window->setAIPresentationHidden(false);
        window->clearModeBadge();
        window->resetTransientHintSurfaces(false, true);
        window->setDetachedProcessingPillEnabled(false);
        window->clearPartialText();
        window->resetToMini(false);
    };
    // Uses the narrower check: a key merely held does not keep the old cycle from being finished,
    // as the cycle at hand is still the old one until a recording is starting. True means the
    // delegate did finish a cycle; no delegate, a recording under way or no pending cycle all give
    // false.
    ops.finishActiveCycleIfPending = [delegate, recordingUnderWay](const DictationCycleOutcome& outcome) {
        AppDelegate* d = delegate();
        return d && !recordingUnderWay() && d->finishActiveCycleIfPending(outcome).has_value();
    };
    // Puts the hotkeys, the processing state and the cycle's captured targets back to rest, unless
    // a newer recording has begun to use them.
    ops.resetDictationState = [this, delegate, newerRecordingUnderWay] {
        AppDelegate* d = delegate();
        if (!d || newerRecordingUnderWay())
            return;
        // Without a hotkey service the rest of the reset still runs.
        if (hotkeys_) {
            hotkeys_->setProcessing(false);
            hotkeys_->resetState();
        }
        d->cancelProcessingWatchdog();
        d->resetPendingDictationProcessingState();
        DictationCycleState& state = d->cycleState();
        // The captured application, delivery target, window and focus flag describe where the
        // finished recording was to deliver. Left set, they would still be in the cycle state for
        // whatever reads it next.
        state.capturedPreferredExternalAppForInjection.reset();
        state.capturedExternalDeliveryTarget.reset();
        state.capturedExternalDeliveryWindow.reset();
        state.capturedHadEditableFocusAtRecordingStart = false;
        state.overlayCompletionState = OverlayCompletionState::finished;
    };
    // Answers for a running recording only; a pending start is not counted here, unlike in the
    // checks above.
    ops.isRecording = [delegate] {
        AppDelegate* d = delegate();
        return d && d->cycleState().isRecording;
    };
    // Without a hotkey service nothing counts as processing.
    ops.hotkeyProcessing = [this] { return hotkeys_ && hotkeys_->isProcessing(); };
    ops.scheduleInvariantWatchdog = [delegate](const QUuid& session, const QString& reason) {
        if (AppDelegate* d = delegate())
            d->scheduleResearchUIInvariantWatchdog(session, reason);
    };
    // Details are written in the order of the list, and a repeated key is written again. The event
    // "finish" with the pair "owner" and "none" gives the text "trace finish" followed by that one
    // pair.
    ops.trace = [](const QString& event, const QList<std::pair<QString, QString>>& details) {
        LogLine line(QStringLiteral("[Ploxen][AI_UI]"), QStringLiteral("🧭"));
        line.text(QStringLiteral("trace ") + event);
        for (const auto& [key, value] : details)
            line.kv(key, value);
    };
    return ops;
}

}  // namespace ploxen
