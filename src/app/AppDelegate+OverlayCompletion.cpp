// The end of a cycle's presentation, once its cycle has finished: the pill collapses after the
// first typed text, or shows success or failure when nothing was typed, and an AI command at the
// notch completes there. Each step runs on a later turn and only while the finished cycle is still
// the terminal one; so do its delayed steps, so a newer cycle's pill is never collapsed.

#include "app/AppDelegate.h"
#include "platform/Log.h"
#include "records/AppNotifications.h"
#include "settings/SettingsStore.h"
#include "speech/SpeechService.h"
#include "ui/overlay/OverlaySurface.h"
#include "ui/overlay/ProcessingStatusService.h"

#include <QPointer>

namespace ploxen {

namespace {

// Ends a finished cycle's presentation in deferred steps. Both entry points remember the
// interaction token at the moment of the call, and the step compares it with the current one
// before it touches anything. The step reads the input mode and the notch setting first, then
// returns the input state to plain dictation, settles the AI presentation, clears the pill and
// posts the completion. Where a result is held on the pill, a second gated step collapses it later
// and posts the reset of the result.
QString shortCompletionToken(const std::optional<QUuid>& token)
{
    // Eight characters are enough to match log lines: a token that starts 1b2c3d4e-5f60 is logged
    // as 1b2c3d4e.
    return token ? token->toString(QUuid::WithoutBraces).left(8) : QStringLiteral("none");
}

// Both command modes count as AI here; in any other mode the interaction token and the UI owner
// are left alone by the completion steps.
bool isAIMode(InputMode mode)
{
    return mode == InputMode::aiCommand || mode == InputMode::agentCommand;
}

void postCompletion(NotificationCenter& notifications, const AppNotifications::TranscriptionCompletion& completion)
{
    AppNotifications::post(notifications, AppNotifications::transcriptionCompleted, completion.userInfo());
}

}  // namespace

// With token A from the call, an active token B makes the step stale, while an active A or no
// active token lets it run. A call made without a token is not stale either, whatever is active
// now.
bool AppDelegate::isStaleCompletion(const std::optional<QUuid>& token, const QString& which) const
{
    // Only a newer interaction makes the step stale. One that merely ended in the meantime (a
    // research session finishing on the same turn releases its token) still gets its cycle's end,
    // or the views that wait for it would keep showing the cycle as processing.
    if (!token || !state_.aiInteractionToken || token == state_.aiInteractionToken)
        return false;
    LogLine(QStringLiteral("[Ploxen][AI_UI]"), QStringLiteral("🧭"))
        .text(QStringLiteral("skip stale completion (%1)").arg(which))
        .kv(QStringLiteral("token"), shortCompletionToken(token))
        .kv(QStringLiteral("activeToken"), shortCompletionToken(state_.aiInteractionToken));
    return true;
}

// The mode becomes dictation here, so a caller that still needs to know whether the cycle was an
// AI command must read it before this call; afterwards isAIMode would answer false.
void AppDelegate::endCompletedCycleInput()
{
    state_.isLockedRecording = false;
    state_.currentInputMode = InputMode::dictation;
    state_.currentRecordingTrigger = RecordingTriggerSource::hotkey;
}

// Clears what the cycle left on the pill but does not choose its next state: the caller still has
// to collapse it, hide it or show a result. The failure token is dropped even when there is no
// overlay window.
void AppDelegate::resetPillAfterCompletion()
{
    if (ProcessingStatusService* status = services_.processingStatus)
        status->cancelLoadingPillSequencer();
    state_.visibleAICommandFailureResetToken.reset();
    if (OverlaySurface* pill = overlayWindow_.get()) {
        pill->setLockedMode(false);
        // Not animated, and the mode badge goes along with the hints.
        pill->resetTransientHintSurfaces(false, true);
        pill->setDetachedProcessingPillEnabled(false);
        pill->clearPartialText();
        pill->clearModeBadge();
    }
}

// The cycle is copied into the scheduled call, and the gate is asked when the delay has passed,
// not when the step is queued. A step queued for cycle A is therefore judged by what is current at
// that later moment, and is dropped if the delegate is gone.
void AppDelegate::scheduleGatedCompletionStep(Duration delay, const DictationCycleID& cycle, std::function<void()> step)
{
    QPointer<AppDelegate> self(this);
    scheduler_.schedule(delay, [self, cycle, step = std::move(step)] {
        if (self)
            self->applyPostTerminalEffect(step, cycle);
    });
}

void AppDelegate::presentCompletionAfterFirstInjection(const DictationCycleID& cycle)
{
    // Taken now and not inside the step: a token read there would always equal the active one, and
    // a newer interaction would go unnoticed.
    const std::optional<QUuid> token = state_.aiInteractionToken;
    QPointer<AppDelegate> self(this);
    scheduleGatedCompletionStep(Duration::zero(), cycle, [self, token] {
        if (!self || self->isStaleCompletion(token, QStringLiteral("firstInjection")))
            return;
        AppDelegateState& s = self->state_;
        const bool aiMode = isAIMode(s.currentInputMode);
        self->endCompletedCycleInput();
        const bool notchOn = self->settings_.enableNotchCompactPresentation();
        if (aiMode && notchOn) {
            self->completeAICommandPresentation(true, false, false);
        } else {
            // A research session that is still running keeps its presentation state and the pill's
            // visibility. With no session, or with one already presenting, the command is marked
            // completed and the pill is shown.
            if (!s.activeResearchSessionId || s.researchUIState == ResearchUIState::presenting) {
                s.aiCommandPresentationState = AICommandPresentationState::completed;
                if (OverlaySurface* pill = self->overlayWindow_.get())
                    pill->setAIPresentationHidden(false);
            }
            // Reached for an AI command only when the notch is off, so the overlay takes the
            // ownership and the token is released here.
            if (aiMode) {
                s.aiInteractionToken.reset();
                s.aiUIOwner = AIUIOwner::overlay;
            }
        }
        self->resetPillAfterCompletion();
        // The typed text is already the visible result, so the pill collapses at once, without a
        // success look.
        if (OverlaySurface* pill = self->overlayWindow_.get())
            pill->resetToMini(false);
        // Success and reset follow each other directly because nothing is held on the pill; the
        // path without typed text puts a hold between the two.
        postCompletion(self->notifications_, AppNotifications::TranscriptionCompletion::succeeded());
        postCompletion(self->notifications_, AppNotifications::TranscriptionCompletion::resetResult());
        self->services_.speech->updateWakeWordListeningState(QStringLiteral("completeOverlayAfterFirstInjection"));
    });
}

// After the shared cleanup the first matching case ends the step: research owning the display,
// then failure, then a notch completion that keeps its node preview, then plain success. The error
// message is used only on failure.
void AppDelegate::presentCompletionWithoutInjection(bool success, const std::optional<QString>& errorMessage, bool preserveNodePreview,
                                                    const DictationCycleID& cycle)
{
    const std::optional<QUuid> token = state_.aiInteractionToken;
    QPointer<AppDelegate> self(this);
    scheduleGatedCompletionStep(Duration::zero(), cycle, [self, token, success, errorMessage, preserveNodePreview, cycle] {
        if (!self || self->isStaleCompletion(token, QStringLiteral("withoutInjection")))
            return;
        AppDelegateState& s = self->state_;
        const bool aiMode = isAIMode(s.currentInputMode);
        const bool notchOn = self->settings_.enableNotchCompactPresentation();
        // Worked out before the calls below change the mode and possibly the owner. An AI command
        // with the notch on, an overlay owner, no session and idle research gives false; any one
        // of notch ownership, a session or non-idle research gives true.
        const bool researchOwns = aiMode && notchOn
                                  && (s.aiUIOwner == AIUIOwner::notch || s.activeResearchSessionId || s.researchUIState != ResearchUIState::idle);
        const bool settled = !s.activeResearchSessionId || s.researchUIState == ResearchUIState::presenting;
        self->endCompletedCycleInput();

        OverlaySurface* pill = self->overlayWindow_.get();
        // Captures locals by reference, so it may be called only within this step and never from a
        // delayed one.
        const auto mark = [&] {
            s.aiCommandPresentationState = success ? AICommandPresentationState::completed : AICommandPresentationState::failed;
            if (pill)
                pill->setAIPresentationHidden(false);
        };
        const bool notchCompleted = aiMode && notchOn;
        if (notchCompleted) {
            self->completeAICommandPresentation(success, preserveNodePreview, false);
        } else {
            // Settled research, and any failure, show the result on the pill; a success while
            // research still runs leaves the pill to the research session.
            if (settled || !success)
                mark();
            if (aiMode) {
                s.aiInteractionToken.reset();
                s.aiUIOwner = AIUIOwner::overlay;
            }
        }
        self->resetPillAfterCompletion();

        using Completion = AppNotifications::TranscriptionCompletion;
        // Captures the delegate by value, unlike the helper above, so the delayed steps can carry
        // their own copy.
        const auto wakeWord = [self](const char* reason) {
            self->services_.speech->updateWakeWordListeningState(QStringLiteral("completeOverlayWithoutInjection:") + QLatin1String(reason));
        };
        if (researchOwns) {
            // Comes after the cleanup, and the return skips the hold: in this case no reset of the
            // result is posted from here.
            if (pill)
                pill->setAIPresentationHidden(true);
            postCompletion(self->notifications_, success ? Completion::succeeded() : Completion::failed(errorMessage.value_or(QString())));
            wakeWord("researchOwns");
            return;
        }
        if (!success) {
            if (pill) {
                pill->setState(OverlaySurface::State::error);
                if (errorMessage)
                    pill->setProcessingStatus(*errorMessage);
            }
            // Without a message the listeners get "Unknown error", while the pill shows the error
            // state with no status text set.
            postCompletion(self->notifications_, Completion::failed(errorMessage.value_or(QStringLiteral("Unknown error"))));
            self->scheduleGatedCompletionStep(kCompletionFailureHold, cycle, [self, preserveNodePreview, wakeWord, errorMessage] {
                if (OverlaySurface* p = self->overlayWindow_.get()) {
                    p->resetToMini(preserveNodePreview);
                    // A message of blanks only, such as two spaces, trims to empty and brings up
                    // no toast.
                    if (errorMessage && !errorMessage->trimmed().isEmpty()) {
                        // The application's own words, never dictated ones.
                        LogLine("[Ploxen]", QStringLiteral("💬")).text(QStringLiteral("Failure words: ") + *errorMessage);
                        p->showToast(*errorMessage, kCompletionFailureWordsSeconds);
                    }
                }
                postCompletion(self->notifications_, Completion::resetResult());
                wakeWord("error");
            });
            return;
        }
        if (notchCompleted && preserveNodePreview) {
            // The AI command's own completion resets the pill.
            postCompletion(self->notifications_, Completion::succeeded());
            // Only the notification and the wake word wait for this hold; the step does not touch
            // the pill.
            self->scheduleGatedCompletionStep(kCompletionNodePreviewHold, cycle, [self, wakeWord] {
                postCompletion(self->notifications_, Completion::resetResult());
                wakeWord("success_preserveNodePreview");
            });
            return;
        }
        if (pill)
            pill->setState(OverlaySurface::State::success);
        // Uses the mode saved at the start, since the current one already reads dictation by now.
        self->scheduleGatedCompletionStep(aiMode ? kCompletionAISuccessHold : kCompletionSuccessHold, cycle,
                                          [self, preserveNodePreview, wakeWord] {
                                              if (OverlaySurface* p = self->overlayWindow_.get())
                                                  p->resetToMini(preserveNodePreview);
                                              postCompletion(self->notifications_, Completion::resetResult());
                                              wakeWord("success");
                                          });
        postCompletion(self->notifications_, Completion::succeeded());
    });
}

}  // namespace ploxen
