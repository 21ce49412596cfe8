// The callbacks the delegate hands to the dictation completion task and to the research, panel and
// countdown presentations. Each holds the delegate weakly and does nothing (or answers its
// fallback) once the delegate is gone, unless its entry says otherwise.

#include "app/AppDelegate.h"
#include "records/AppNotifications.h"
#include "records/DictationProcessingRecord.h"
#include "research/ResearchAnswerCoordinator.h"
#include "research/ResearchExecutionProgress.h"
#include "research/ResearchFailurePolicy.h"
#include "app/shell/WindowService.h"
#include "delivery/TextDelivery.h"
#include "delivery/TextDeliveryService.h"
#include "research/ResearchPresentationService.h"
#include "ui/alerts/NativeToolConfirmation.h"
#include "ui/overlay/ProcessingStatusService.h"

#include "platform/Log.h"

#include <QPointer>

#include <memory>

namespace ploxen {

// --- AI-command presentation guard -----------------------------------------------------------

bool AppDelegate::shouldSuppressDuplicateAICommandPresentation(const QString& topic, const QString& source,
                                                               const std::optional<QUuid>& token)
{
    const QDateTime now = scheduler_.clock().wallNow();
    // The token is settled in order: the caller's, then that of the dictation cycle the current
    // task runs in, then the active interaction's. The cycle comes before the active token so that
    // a task of an older cycle is compared under its own id, even after a new interaction has
    // begun.
    std::optional<QUuid> effectiveToken = token;
    if (!effectiveToken) {
        if (const std::optional<DictationCycleID> cycle = DictationCycleTaskContext::cycleID())
            effectiveToken = cycle->rawValue();
    }
    if (!effectiveToken)
        effectiveToken = state_.aiInteractionToken;
    AICommandPresentationDeduper& deduper = state_.aiCommandPresentationDeduper;
    // Without a token two presentations cannot be tied to one interaction, so this one is let
    // through. Pruning still happens with the current time, as it would otherwise be skipped on
    // this path.
    if (!effectiveToken) {
        deduper.prune(now);
        return false;
    }
    if (!deduper.shouldSuppress(topic, *effectiveToken, source, now))
        return false;
    // Both traces carry the length of the topic and not its text, which keeps the user's words out
    // of the logs.
    const QString tokenText = effectiveToken->toString(QUuid::WithoutBraces).left(8);
    LogLine(QStringLiteral("[Ploxen][AI_UI]"), QStringLiteral("🧭"))
        .text(QStringLiteral("suppress duplicate AI command presentation source=%1 token=%2 topicChars=%3")
                  .arg(source, tokenText)
                  .arg(topic.size()));
    TextDelivery::logFnControlTrace(QStringLiteral("presentation_drop"),
                                    {{QStringLiteral("reason"), QStringLiteral("duplicate")},
                                     {QStringLiteral("source"), source},
                                     {QStringLiteral("topicChars"), QString::number(topic.size())},
                                     {QStringLiteral("token"), tokenText}});
    return true;
}

// --- Processing-record updaters: each returns an updated copy --------------------------------

DictationProcessingRecord AppDelegate::recordCleanupErrorFallback(const DictationProcessingRecord& record,
                                                                  const QString& errorDescription)
{
    // An error described as "timeout" is stored as polish_error_timeout.
    return record.recordingFallback(QStringLiteral("polish_error_") + errorDescription);
}

// Uses the same prefix as recordCleanupErrorFallback, so the stored record does not tell a reason
// from an error description. Code that searches records by this prefix finds both.
DictationProcessingRecord AppDelegate::recordCleanupReasonFallback(const DictationProcessingRecord& record,
                                                                   const QString& reason)
{
    return record.recordingFallback(QStringLiteral("polish_error_") + reason);
}

DictationProcessingRecord AppDelegate::recordPostProcessingFallback(const DictationProcessingRecord& record,
                                                                    const QString& reason)
{
    // The separator here is an underscore, while recordDraftAndStage uses a colon. A name such as
    // "format" thus gives post_processing_format as a fallback and post_processing:format as a
    // stage.
    return record.recordingFallback(QStringLiteral("post_processing_") + reason);
}

DictationProcessingRecord AppDelegate::recordDraftAndStage(const DictationProcessingRecord& record,
                                                           const TranscriptDraft& draft, const QString& stage,
                                                           qint64 milliseconds)
{
    // The duration is added to the copy that already holds the draft, so the returned record has
    // both. The caller must keep that result, because the record passed in is const and stays as
    // it was.
    return record.recordingDraft(draft).recordingStageDuration(QStringLiteral("post_processing:") + stage, milliseconds);
}

DictationProcessingRecord AppDelegate::recordDelivery(const DictationProcessingRecord& record, TextDeliveryResult result)
{
    return record.recordingDelivery(result);
}

// Folds the replacement results into two delivery results: a verified success is pastedVerified,
// and everything else is pastedUnverified. The finer result is not kept in the delivery field.
DictationProcessingRecord AppDelegate::recordExactReplacementDelivery(const DictationProcessingRecord& record,
                                                                      ExactTextReplacementResult result)
{
    return record.recordingDelivery(ExactTextReplacementResults::isVerifiedSuccess(result)
                                        ? TextDeliveryResult::pastedVerified
                                        : TextDeliveryResult::pastedUnverified);
}

std::function<void(ExactTextReplacementResult)> AppDelegate::makeExactReplacementContinuation(
    std::function<void(ExactTextReplacementResult)> resume)
{
    // A waiting task is resumed once; a second answer would resume it again after it moved on.
    auto pending = std::make_shared<std::function<void(ExactTextReplacementResult)>>(std::move(resume));
    // std::function copies its closure, so the pending call sits behind a shared pointer: when one
    // copy has answered, the others find it used up too.
    return [pending](ExactTextReplacementResult result) {
        // The exchange empties the shared slot before resume runs, so an answer arriving from
        // inside resume already finds nothing to call.
        if (auto resumeOnce = std::exchange(*pending, nullptr))
            resumeOnce(result);
    };
}

// --- Status, research and toasts ---------------------------------------------------------------

std::function<void(const QString&, const QString&)> AppDelegate::makePhaseStatusPresenter(InputMode mode)
{
    QPointer<AppDelegate> self(this);
    return [self, mode](const QString& text, const QString& phase) {
        if (!self)
            return;
        // The mode was fixed when the presenter was made. If the user changes the input mode while
        // the task runs, its status lines still go the way they started.
        if (mode == InputMode::aiCommand || mode == InputMode::agentCommand)
            self->services_.processingStatus->presentAICommandProcessingStatus(text, phase);
        else
            self->services_.processingStatus->presentDeterministicLoadingStatus(text, phase, QStringLiteral("message"));
    };
}

// The suppressed flag is copied in as well, so a presenter made with true stays silent for its
// whole life. The caller can pass it along without testing for suppression at each step.
std::function<void(const QString&, const QString&)> AppDelegate::makeAICommandStatusPresenter(bool suppressed)
{
    QPointer<AppDelegate> self(this);
    return [self, suppressed](const QString& text, const QString& phase) {
        if (self && !suppressed)
            self->services_.processingStatus->presentAICommandProcessingStatus(text, phase);
    };
}

// A plain function and not a coroutine: it hands on the service's task with the message moved into
// it, so no code of the delegate runs between the user's answer and the awaiting caller.
QCoro::Task<bool> AppDelegate::confirmNativeToolAction(QString message)
{
    // The alert's own task: it outlives the delegate if it must, and answers no then.
    return services_.nativeToolConfirmation->confirmNativeToolAction(std::move(message));
}

std::function<void()> AppDelegate::makeResearchFollowUpProgress()
{
    QPointer<AppDelegate> self(this);
    return [self] {
        if (self)
            self->services_.processingStatus->presentAICommandProcessingStatus(QStringLiteral("Researching context..."),
                                                                               QStringLiteral("research_context"));
    };
}

std::function<void(const ResearchPrimaryFlowProgress&)> AppDelegate::makeResearchPrimaryFlowProgress(
    bool notchOwnsResearchStatus, const std::optional<QUuid>& researchSessionID)
{
    QPointer<AppDelegate> self(this);
    return [self, notchOwnsResearchStatus, researchSessionID](const ResearchPrimaryFlowProgress& progress) {
        if (!self)
            return;
        if (const auto* answer = std::get_if<ResearchAnswerProgress>(&progress)) {
            // This flag says that the notch owns the status, while the execution call below takes
            // the opposite sense, whether the overlay should show it. Swapping the two would put
            // the status on the wrong surface.
            self->services_.research->handleResearchAnswerProgress(*answer, notchOwnsResearchStatus);
            return;
        }
        // The answer case has returned above. std::get throws if the variant holds anything but an
        // execution, so a new kind of progress needs a branch of its own before this line.
        const ResearchPrimaryFlowExecution& execution = std::get<ResearchPrimaryFlowExecution>(progress);
        // Both conditions must hold. With notchOwnsResearchStatus false and structuredNews true,
        // the overlay shows no status, although the notch does not own it. The structuredNews flag
        // is passed on as well, so the service can tell the two cases apart.
        const bool showOverlayStatus = !notchOwnsResearchStatus && !execution.structuredNews;
        self->services_.research->handleResearchExecutionProgress(execution.progress, execution.intent.intentKind, showOverlayStatus,
                                                                  researchSessionID, execution.structuredNews);
    };
}

// The session id is copied in, so a late call finishes the session it was made for and not one
// begun since. The session is marked as presenting before the finish is requested.
std::function<void()> AppDelegate::makeResearchPresentationDone(const QUuid& sessionId)
{
    QPointer<AppDelegate> self(this);
    return [self, sessionId] {
        if (!self)
            return;
        self->services_.research->markResearchPresenting(sessionId);
        self->services_.research->finishResearchUISession(sessionId, false, false);
    };
}

std::function<void()> AppDelegate::makeResearchUISessionStart(const QUuid& sessionId, NotchCommandKind mode,
                                                              const std::optional<QUuid>& token, bool overlayOnly)
{
    // Starts the session even when the delegate is gone: the research service outlives it.
    ResearchPresentationService* research = services_.research;
    // The token is copied when the callback is made, so the session begins with the token of that
    // moment, even if another interaction is active by the time it runs.
    return [research, sessionId, mode, token, overlayOnly] {
        research->beginResearchUISession(sessionId, mode, token, overlayOnly);
    };
}

// The flag affects only the fallback used once the delegate is gone. While it lives, the policy's
// message is returned unchanged, with or without a final period.
std::function<QString()> AppDelegate::makeCloudAccessWarningText(bool withFinalPeriod)
{
    QPointer<AppDelegate> self(this);
    return [self, withFinalPeriod] {
        if (self)
            return ResearchFailurePolicy::cloudAccessWarningMessage();
        return withFinalPeriod ? QStringLiteral("Research needs cloud access.") : QStringLiteral("Research needs cloud access");
    };
}

std::function<void(const QString&)> AppDelegate::makeContextualToast()
{
    QPointer<AppDelegate> self(this);
    return [self](const QString& message) {
        if (self)
            self->showContextualToast(message);
    };
}

// The toast text sits in an optional shared with whoever made it, so it can be filled in after
// this callback is created and is read only when a delivery result arrives. An empty optional and
// a null pointer both mean there is nothing to say.
std::function<void(TextDeliveryResult)> AppDelegate::makeToastAfterDelivery(std::shared_ptr<std::optional<QString>> pendingToast)
{
    QPointer<AppDelegate> self(this);
    return [self, pendingToast](TextDeliveryResult result) {
        // A failed delivery keeps the message for a later, confirmed one.
        if (!self || !TextDeliveryResults::isConfirmedSuccess(result) || !pendingToast || !*pendingToast)
            return;
        // A copy and not a reference, since the reset on the next line destroys the string it
        // comes from.
        const QString message = **pendingToast;
        // The arrow empties the shared optional, so every holder sees the message as used and a
        // second confirmed delivery shows nothing. It is used up even when there is no pill to
        // show it.
        pendingToast->reset();
        if (self->overlayWindow_)
            self->overlayWindow_->showToast(message, std::nullopt);
    };
}

std::function<void(const QString&, double)> AppDelegate::makeVisibleAICommandFailure()
{
    QPointer<AppDelegate> self(this);
    return [self](const QString& message, double duration) {
        if (self)
            self->services_.processingStatus->showVisibleAICommandFailure(message, duration);
    };
}

void AppDelegate::completeCompactTextCommandFailure(const QString& message, double duration, bool preserveNodePreview)
{
    services_.processingStatus->completeCompactTextCommandFailure(message, duration, preserveNodePreview);
}

std::function<void()> AppDelegate::makeOpenSettingsRequest()
{
    QPointer<AppDelegate> self(this);
    return [self] {
        if (self)
            self->services_.windows->openSettings(WindowService::Presentation::standard);
    };
}

// Each effect is passed to apply with the cycle id fixed when the runner was made, so late work is
// still tied to the cycle that started it. Once the delegate is gone the effect is dropped without
// being run, so nothing that must happen in any case belongs in it.
std::function<void(std::function<void()>)> AppDelegate::makeCycleEffectRunner(const DictationCycleID& cycleID)
{
    QPointer<AppDelegate> self(this);
    return [self, cycleID](std::function<void()> effect) {
        if (self)
            self->apply(effect, cycleID);
    };
}

// Opens nothing yet: the text, language and source are copied into the closure, and the panel is
// asked for when the caller runs it. The text must therefore be final at this point, as later
// edits by the caller are not seen.
std::function<void()> AppDelegate::makeTranslatedSelectionPanel(const QString& text, const QString& panelLanguage,
                                                                const QString& source)
{
    QPointer<AppDelegate> self(this);
    return [self, text, panelLanguage, source] {
        if (self)
            self->services_.delivery->presentTranslatedSelectionInSummaryWorkspaceAfterOverlayReset(text, panelLanguage,
                                                                                                    source);
    };
}

// Works like makeTranslatedSelectionPanel, with the same copies, but leads to the generated text
// panel and not the summary workspace.
std::function<void()> AppDelegate::makeGeneratedTextPanel(const QString& text, const QString& panelLanguage,
                                                          const QString& source)
{
    QPointer<AppDelegate> self(this);
    return [self, text, panelLanguage, source] {
        if (self)
            self->services_.delivery->presentGeneratedTextPanelAfterOverlayReset(text, panelLanguage, source);
    };
}

// --- Deferred research finish --------------------------------------------------------------

void AppDelegate::scheduleDeferredResearchFinish(const QUuid& sessionId, bool forceFinish)
{
    // Always a task of its own, after the processing step that asked for it has returned.
    QPointer<AppDelegate> self(this);
    // The id is copied, so the finish still names the session it was asked for if another has
    // become current in the meantime.
    scheduler_.schedule(Duration::zero(), [self, sessionId, forceFinish] {
        if (self)
            self->services_.research->finishResearchUISession(sessionId, false, forceFinish);
    });
}

// --- Own-input text injection ----------------------------------------------------------------

void AppDelegate::syncActivePloxenTextInputTarget(std::optional<PloxenTextInputTarget> target)
{
    // The target and its focus time change together: the time is set exactly when there is a
    // target. Reporting the same target again renews the time, so it tells of the last report and
    // not of the first focus.
    state_.activePloxenTextInputTarget = target;
    if (target)
        state_.lastPloxenTextInputFocusAt = now();
    else
        state_.lastPloxenTextInputFocusAt.reset();
}

void AppDelegate::postPloxenTextInjection(const QString& text, PloxenTextInputTarget target,
                                          PloxenTextInjectionMode mode, const std::optional<QString>& previousPreviewText)
{
    AppNotifications::PloxenTextInputInjection injection;
    injection.text = text;
    // Anything other than the assistant composer is sent to the note editor. A new kind of target
    // needs its own case here, or its text would end up in the note.
    injection.target = target == PloxenTextInputTarget::assistantComposer
                           ? AppNotifications::PloxenTextInputTarget::assistantComposer
                           : AppNotifications::PloxenTextInputTarget::noteEditor;
    injection.injectionMode = mode;
    // A missing previous text becomes a null string, which isEmpty treats like an empty one, so a
    // listener that checks it that way cannot tell the two apart.
    injection.previousPreviewText = previousPreviewText.value_or(QString());
    postPloxenTextInjectionOnMainThread(injection.userInfo());
}

}  // namespace ploxen
