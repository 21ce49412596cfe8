// What the recording cycle shows and asks of the shell, carried out over the delegate's overlay,
// notch, menu and the services it holds. Nothing here decides: each operation forwards.

#include "app/AppDelegate.h"

#include "app/shell/MenuBarService.h"
#include "app/shell/PermissionPromptService.h"
#include "app/shell/WindowService.h"
#include "diagnostics/AutomationHooksService.h"
#include "dictation/RecordingCyclePresentation.h"
#include "input/HotkeyService.h"
#include "notes/timers/TimerPresentationService.h"
#include "platform/Log.h"
#include "records/AppNotifications.h"
#include "research/ResearchPresentationService.h"
#include "ui/alerts/NativeToolConfirmation.h"
#include "speech/SpeechService.h"
#include "ui/notch/NotchPresentationService.h"
#include "ui/overlay/ProcessingStatusService.h"

#include <QPointer>

namespace ploxen {

namespace {

// Turns the recording cycle's presentation calls into calls on the overlay window, the notch and
// the shell services. One presenter does this; the delegate builds it at first use and it keeps
// only a reference back. Overlay calls do nothing while there is no overlay window, and calls that
// need the processing status service do nothing or answer false without it. The notch, window,
// menu and speech services are used without such a check, so they must be in place before the
// cycle calls. Short messages also pass through the delegate, which clears the loading sequence
// and the pill before it shows a toast.
OverlaySurface::State overlayState(RecordingCyclePresentation::PillState state)
{
    using Pill = RecordingCyclePresentation::PillState;
    // There is no default case, so a compiler that warns about unhandled enumerators can point
    // here when a state is added.
    switch (state) {
    case Pill::mini: return OverlaySurface::State::mini;
    case Pill::idle: return OverlaySurface::State::idle;
    case Pill::loading: return OverlaySurface::State::loading;
    case Pill::listening: return OverlaySurface::State::listening;
    case Pill::locked: return OverlaySurface::State::locked;
    case Pill::processing: return OverlaySurface::State::processing;
    case Pill::success: return OverlaySurface::State::success;
    case Pill::recoverable: return OverlaySurface::State::recoverable;
    case Pill::error: return OverlaySurface::State::error;
    }
    // Reached only by a value outside the listed states, which then shows as the resting pill.
    return OverlaySurface::State::mini;
}

}  // namespace

// Holds no presentation state of its own: what it reads or resets lives in the delegate's state,
// the overlay or a service, so other code that changes those stays in step with it.
class RecordingCyclePresenter final : public RecordingCyclePresentation {
public:
    // Touches neither the overlay nor the services, so the presenter may be built before the
    // overlay window exists.
    explicit RecordingCyclePresenter(AppDelegate& delegate) : d_(delegate) {}

    void declineWaitingConfirmations() override
    {
        // The confirmation service is optional; without it there is nothing waiting to be
        // declined.
        if (NativeToolConfirmation* confirmation = d_.services_.nativeToolConfirmation)
            confirmation->declineWaiting();
    }
    void setPillState(PillState state) override
    {
        if (OverlaySurface* o = overlay())
            o->setState(overlayState(state));
    }
    void resetPillToMini(bool preservingNodePreview) override
    {
        if (OverlaySurface* o = overlay())
            o->resetToMini(preservingNodePreview);
    }
    void setTranscribedText(const QString& text) override
    {
        if (OverlaySurface* o = overlay())
            o->setTranscribedText(text);
    }
    void setPartialText(const QString& text, float progress) override
    {
        if (OverlaySurface* o = overlay())
            o->setPartialText(text, progress);
    }
    void clearPartialText() override
    {
        if (OverlaySurface* o = overlay())
            o->clearPartialText();
    }
    void setProcessingStatus(const QString& text) override
    {
        if (OverlaySurface* o = overlay())
            o->setProcessingStatus(text);
    }
    void setListeningHint(const QString& hint) override
    {
        if (OverlaySurface* o = overlay())
            o->setListeningHint(hint);
    }
    void setModeBadge(const std::optional<QString>& label, const std::optional<QImage>& icon) override
    {
        // A missing label is passed on as an empty string, the same form
        // showTransientProcessingInfo uses, together with no icon, to clear the badge.
        if (OverlaySurface* o = overlay())
            o->setModeBadge(label.value_or(QString()), icon);
    }
    void setLockedLook(bool locked) override
    {
        if (OverlaySurface* o = overlay())
            o->setLockedMode(locked);
    }
    void setAIPresentationHidden(bool hidden) override
    {
        if (OverlaySurface* o = overlay())
            o->setAIPresentationHidden(hidden);
    }
    // Without an overlay window the answer is false, as it is for the transient result below, so a
    // caller can't tell "not hidden" from "no pill".
    bool isAIPresentationHidden() const override { return overlay() && overlay()->isAIPresentationHidden(); }
    bool isShowingTransientResultState() const override { return overlay() && overlay()->isShowingTransientResultState(); }
    void setAudioLevel(float level) override
    {
        if (OverlaySurface* o = overlay())
            o->setAudioLevel(level);
    }
    void resetTransientHintSurfaces(bool animated, bool clearModeBadge) override
    {
        if (OverlaySurface* o = overlay())
            o->resetTransientHintSurfaces(animated, clearModeBadge);
    }
    void setDetachedProcessingPillEnabled(bool enabled) override
    {
        if (OverlaySurface* o = overlay())
            o->setDetachedProcessingPillEnabled(enabled);
    }
    void showToast(const QString& text, double durationSeconds) override
    {
        if (OverlaySurface* o = overlay())
            o->showToast(text, durationSeconds);
    }
    void dismissToast() override
    {
        if (OverlaySurface* o = overlay())
            o->dismissToast();
    }
    void showTranslationTargetPicker(const QList<TranslationTargetLanguage>& targets, const QString& selectedCode,
                                     std::function<void(const QString&)> onSelect) override
    {
        // The callback moves into the overlay. Without an overlay it is destroyed uncalled, so a
        // caller must not wait for a selection to arrive.
        if (OverlaySurface* o = overlay())
            o->setTranslationTargetPicker(targets, selectedCode, std::move(onSelect));
    }
    void clearTranslationTargetPicker() override
    {
        if (OverlaySurface* o = overlay())
            o->clearTranslationTargetPicker();
    }
    // Brings the pill back to an attached, visible state before the new text goes up. The loading
    // sequence is cancelled in between, and also when there is no overlay, so its state is cleared
    // in both cases.
    void showProcessingPill(const QString& text) override
    {
        if (OverlaySurface* o = overlay()) {
            // The second argument keeps the mode badge: the work goes on in the same mode, unlike
            // a transient message, which clears it.
            o->resetTransientHintSurfaces(false, false);
            o->setDetachedProcessingPillEnabled(false);
            o->setAIPresentationHidden(false);
        }
        cancelLoadingPillSequencer();
        if (OverlaySurface* o = overlay())
            o->showProcessingPill(text);
    }
    // Clears every field of the loading sequence together. It may be called at any time, also when
    // no sequence runs, and a second call only raises the epoch again.
    void cancelLoadingPillSequencer() override
    {
        AppDelegateState& s = d_.state_;
        // The task is cancelled before its handle is dropped, as the handle is what the cancel
        // goes through.
        if (s.loadingPillSequenceTask)
            s.loadingPillSequenceTask->cancel();
        s.loadingPillSequenceTask.reset();
        s.loadingPillSequence.clear();
        s.loadingPillSequenceIndex = 0;
        s.lastLoadingPillText.clear();
        s.lastLoadingPillSource.reset();
        // Raised even when no task was set. A number taken before the cancel, say 4, no longer
        // equals the current 5, which marks work begun earlier as outdated.
        ++s.loadingPillEpoch;
    }
    void cancelStartupWarmupStatusFlow(const QString& reason) override
    {
        if (OverlaySurface* o = overlay())
            o->cancelStartupWarmupStatusFlow(reason);
    }
    // The hint style is not used: the text takes the same toast whatever style the caller passes.
    void showTransientProcessingInfo(const QString& text, double durationSeconds, HintStyle) override
    {
        // The text is the application's own message, never dictated words.
        LogLine("[Ploxen]", QStringLiteral("💬")).text(QStringLiteral("Transient info: ") + text);
        d_.showTransientProcessingInfo(text, durationSeconds);
    }
    void showCommandHintBanner(const QString& text, double durationSeconds, const std::optional<QString>& actionTitle,
                               std::function<void()> action) override
    {
        LogLine("[Ploxen]", QStringLiteral("💬")).text(QStringLiteral("Hint banner: ") + text);
        // The title decides whether the banner gets an action. When it is absent, a callback
        // passed along is dropped without being called.
        if (actionTitle)
            d_.services_.notch->showCommandHintBannerWithAction(text, durationSeconds, *actionTitle, std::move(action));
        else
            d_.services_.notch->showCommandHintBanner(text, durationSeconds);
    }
    void presentCompletionWithoutInjection(bool success, const std::optional<QString>& errorMessage, bool preserveNodePreview,
                                           const DictationCycleID& cycle) override
    {
        // The cycle is handed on because the completion runs later and has to be checked against
        // it then.
        d_.presentCompletionWithoutInjection(success, errorMessage, preserveNodePreview, cycle);
    }
    // Points at an object the delegate provides, so it is never null and the caller must not
    // delete it.
    DictationPresentationCoordinator* dictationPresentation() override { return &d_.dictationPresentationCoordinator(); }
    void triggerConfirmationPoof() override
    {
        if (OverlaySurface* o = overlay())
            o->triggerConfirmationPoof(std::nullopt);
    }
    void showNotePreview(const QString& text, const std::optional<QUuid>& noteId, double durationSeconds,
                         std::function<void()> onOpen) override
    {
        // As with the language picker, the open callback is moved only when there is an overlay to
        // take it.
        if (OverlaySurface* o = overlay())
            o->showNotePreview(text, noteId, durationSeconds, std::move(onOpen));
    }
    void presentAICommandProcessingStatus(const QString& text, const QString& phase) override
    {
        if (ProcessingStatusService* status = d_.services_.processingStatus)
            status->presentAICommandProcessingStatus(text, phase);
    }
    void updateMessageComposeProcessingStatus(const QString& text, const QString& phase) override
    {
        if (ProcessingStatusService* status = d_.services_.processingStatus)
            status->updateMessageComposeProcessingStatus(text, phase);
    }
    void presentDeterministicLoadingStatus(const QString& text, const QString& phase, const QString& ownerSourcePrefix) override
    {
        if (ProcessingStatusService* status = d_.services_.processingStatus)
            status->presentDeterministicLoadingStatus(text, phase, ownerSourcePrefix);
    }
    bool currentNotchOwnsResearchStatus(bool isOverlayOnly, bool modeIsAICommand) const override
    {
        // No status service means the notch owns no research status, so the answer is false and
        // not an error.
        const ProcessingStatusService* status = d_.services_.processingStatus;
        return status && status->currentNotchOwnsResearchStatus(isOverlayOnly, modeIsAICommand);
    }

    void setNotchAIPresentationPinned(bool pinned, const QString& reason) override
    {
        d_.services_.notch->setAIPresentationPinned(pinned, reason);
    }
    void hideNotch(bool force) override { d_.services_.notch->cancelAndHide(force); }
    void markNotchReadyForExpandedPanel() override
    {
        // The progress is set to ready first and the compact view is suppressed after it, so the
        // ready state is already in place when the expanded panel takes over.
        d_.services_.notch->updateProgress(NotchProgressPhase::ready(), QStringLiteral("Ready"));
        d_.services_.notch->suppressCompactForExpandedPanel();
    }
    void completeAndRetractNotch() override { d_.services_.notch->completeAndRetract(); }
    bool syncOverlayWithNotchAIOwnership(const QString& phase, const std::optional<QUuid>& token) override
    {
        ProcessingStatusService* status = d_.services_.processingStatus;
        // False also covers the case without a status service, in which nothing was synchronised.
        return status && status->syncOverlayWithNotchAIOwnership(phase, token);
    }
    void handAIPresentationToOverlay(const QString& phase, const std::optional<QUuid>& token) override
    {
        // The change goes through the delegate with its phase and token, and is not written into
        // the shared state from here.
        d_.applyAIUIOwner(AIUIOwner::overlay, phase, token);
    }
    void cancelPendingResearchOwnerTransition(const QString& reason) override
    {
        d_.services_.research->cancelPendingResearchOwnerTransition(reason);
    }
    QString notchStateDescription() const override
    {
        // Reads the same flag as isNotchCompactVisible below, so "hidden" here and false there go
        // together.
        return d_.services_.notch->isNotchPresentationHidden() ? QStringLiteral("hidden") : QStringLiteral("visible");
    }
    bool isNotchCompactVisible() const override { return !d_.services_.notch->isNotchPresentationHidden(); }
    bool isNotchShowingAIPresentation() const override { return d_.services_.notch->showsAIPresentation(); }
    bool isResearchPanelVisible() const override { return d_.services_.notch->isResearchPanelVisible(); }
    bool handEscapeToWindowThatCameUp(QObject* pressedIn) override { return d_.services_.windows->handEscapeToWindowThatCameUp(pressedIn); }
    void closeResearchPanel(bool animated) override { d_.services_.notch->closeResearchPanel(animated); }
    void closeResearchSummaryPanel() override { d_.services_.windows->closeSummaryWorkspace(); }

    void openNotes(const std::optional<QUuid>& noteId) override { d_.services_.windows->openNotes(noteId); }
    // What a command opens comes up beside the field the user types in, without its keyboard.
    void openAssistantChat() override { d_.services_.windows->openAssistantChat(WindowService::Presentation::withoutTheKeyboard); }
    void setRecordingMenuItemTitle(const QString& title) override { d_.services_.menuBar->setRecordingMenuItemTitle(title); }
    void refreshWorkTimerUI() override { d_.services_.timers->refreshWorkTimerUI(); }
    void updateWakeWordListeningState(const QString& reason) override { d_.services_.speech->updateWakeWordListeningState(reason); }
    void suppressStartupVisualNoise(const QString& reason) override { d_.suppressStartupVisualNoiseForUserInteraction(reason); }
    void requestMicrophonePermissionsIfNeeded(const QString& trigger) override
    {
        // The trigger is passed on unchanged; whether a prompt is needed is left to the permission
        // service.
        d_.services_.permissions->requestMicrophonePermissionsIfNeeded(trigger);
    }
    void logRuntimeContext(const QString& trigger) override { d_.services_.automation->logBetaParityRuntimeContext(trigger); }

private:
    // Looked up for each call and not stored, so a window created, replaced or removed between two
    // calls is picked up. The pointer does not own the window and is meant for the current call
    // only.
    OverlaySurface* overlay() const { return d_.overlayWindow_.get(); }

    // A reference can't be reseated or empty: the delegate has to outlive the presenter, which it
    // does by holding it.
    AppDelegate& d_;
};

// Built at first use, after which each call returns the same object for as long as the delegate
// keeps it. The check takes no lock, so callers have to stay on one thread.
RecordingCyclePresentation& AppDelegate::recordingCyclePresentation()
{
    if (!recordingCyclePresenter_)
        recordingCyclePresenter_ = std::make_unique<RecordingCyclePresenter>(*this);
    return *recordingCyclePresenter_;
}

// Shows a short message as a toast after clearing what an earlier status left on the pill. Without
// an overlay window only the loading sequence is cancelled and the text is not shown.
void AppDelegate::showTransientProcessingInfo(const QString& text, double seconds)
{
    // Comes first and outside the overlay check: a sequence left running could put its next
    // loading text over the message.
    recordingCyclePresentation().cancelLoadingPillSequencer();
    if (OverlaySurface* o = overlayWindow_.get()) {
        // Here the badge is cleared with the hints, where showProcessingPill keeps it.
        o->resetTransientHintSurfaces(false, true);
        o->setDetachedProcessingPillEnabled(false);
        // Has to be undone before the toast, as an AI command may have left the pill hidden.
        o->setAIPresentationHidden(false);
        o->setLockedMode(false);
        o->setModeBadge(QString(), std::nullopt);
        o->clearPartialText();
        // A dictation still being processed keeps its processing pill, with the hint beside it: a
        // pill at rest would say the work had ended.
        if (!state_.isRecording && !services_.hotkeys->isProcessing())
            o->resetToMini(false);
        // A toast: the completion's reset to the resting pill, which follows a delivery's words
        // at once, keeps it for its time.
        o->showToast(text, seconds);
    }
}

}  // namespace ploxen
