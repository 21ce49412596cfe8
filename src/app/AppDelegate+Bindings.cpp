// The coordinators the delegate makes for itself on first use, each bound to it through a weak
// reference that answers with a fixed fallback once the delegate is gone.

#include "app/AppDelegate.h"
#include "records/AppNotifications.h"
#include "settings/SettingsStore.h"
#include "dictation/completion/DictationPresentationCoordinator.h"
#include "research/ResearchFailurePolicy.h"
#include "notes/timers/CountdownTimerEngine.h"
#include "notes/timers/TimeCommandBindings.h"
#include "notes/timers/TimeCommandReminders.h"
#include "notes/timers/WorkTimerEngine.h"
#include "audio/DictationAudioService.h"
#include "audio/SoundLoopService.h"
#include "delivery/TextDeliveryService.h"
#include "notes/timers/TimerPresentationService.h"
#include "research/ResearchPresentationService.h"
#include "speech/SpeechService.h"

#include <QPointer>

namespace ploxen {

// Builds the coordinator on the first call and returns the same object afterwards. The audio,
// delivery and speech pointers are read from services_ once, here, so a service swapped later
// would not reach the callbacks. The delegate is held weakly, but the settings, notifications and
// services are plain pointers and must live as long as the coordinator can call them.
DictationPresentationCoordinator& AppDelegate::dictationPresentationCoordinator()
{
    if (dictationPresentationCoordinator_)
        return *dictationPresentationCoordinator_;

    QPointer<AppDelegate> self(this);
    SettingsStore* settings = &settings_;
    NotificationCenter* notifications = &notifications_;
    DictationAudioService* audio = services_.audio;
    TextDeliveryService* delivery = services_.delivery;
    SpeechService* speech = services_.speech;

    // Base condition for the previews; the injecting variants build on it. With streaming on in
    // dictation mode but autoInject off, for example, a preview is transcribed but not typed into
    // the field. The delegate is tested first, so neither the settings nor the state is read once
    // it is gone.
    const auto livePreviewOn = [self, settings] {
        return self && settings->enableLiveStreamingDictation.get() && self->state_.currentInputMode == InputMode::dictation;
    };
    const auto injectLivePreview = [self, settings, delivery, livePreviewOn] {
        return livePreviewOn() && settings->autoInject.get() && delivery->shouldInjectIntoActivePloxenInput();
    };

    DictationPresentationCoordinator::Operations operations;
    operations.shouldRunLivePreview = livePreviewOn;
    operations.shouldInjectLivePreview = injectLivePreview;
    // The injection conditions plus an ended recording. The input mode must still be dictation, so
    // switching to a command mode after release also stops this preview.
    operations.shouldInjectPostReleasePreview = [self, injectLivePreview] {
        return injectLivePreview() && self && !self->state_.isRecording;
    };
    operations.shouldPresentPostReleasePreview = [settings] { return settings->showPartialDuringProcessing.get(); };
    operations.isRecording = [self] { return self && self->state_.isRecording; };
    operations.currentLanguage = [settings] { return settings->language.get(); };
    operations.capturePreviewAudio = [audio] { return audio->snapshotWAVDataForLivePreview(0.35); };
    // The cycle id is looked up at each call, so a preview is tagged with the cycle running then.
    // With no delegate or no cycle the audio is still transcribed, only without an id.
    operations.transcribePreview = [self, speech](QByteArray audioData, CancellationToken token) {
        std::optional<QUuid> cycle;
        if (self && self->state_.currentDictationCycleID)
            cycle = self->state_.currentDictationCycleID->rawValue();
        return speech->transcribeForLivePreview(std::move(audioData), cycle, std::move(token));
    };
    operations.presentPartial = [self, notifications](const QString& text, float progress) {
        if (self && self->overlayWindow_)
            self->overlayWindow_->setPartialText(text, progress);
        // Listeners hear every partial, whether or not a pill shows it.
        notifications->post(QString(AppNotifications::transcriptionPartialResult), nullptr,
                            AppNotifications::TranscriptionPartialResult{text, progress}.userInfo());
    };
    // The previous preview text goes along with the new one, and the policy marks the text as
    // provisional. The answer is true only when the disposition counts as having reached its
    // target, and false when the delegate is gone.
    operations.injectPreview = [self, delivery](const QString& text, PloxenTextInjectionMode mode,
                                                const std::optional<QString>& previousPreviewText) {
        if (!self)
            return false;
        TextDeliveryService::Injection injection;
        injection.text = text;
        injection.injectionMode = mode;
        injection.previousPreviewText = previousPreviewText;
        injection.externalDeliveryPolicy = ExternalDeliveryPolicy::provisionalPreview;
        return TextDeliveryDispositions::reachedTarget(delivery->injectTextRespectingAssistantFocus(injection));
    };
    operations.isInAppTargetActive = [self, delivery] { return self && delivery->shouldInjectIntoActivePloxenInput(); };
    // The target is tested before it is dereferenced in the post below. Clearing is sent as an
    // injection of a single space in previewClear mode, together with the text that is to go.
    operations.clearInAppPreview = [self, delivery](const QString& previousText) {
        if (!self || !self->state_.activePloxenTextInputTarget || !delivery->shouldInjectIntoActivePloxenInput())
            return;
        self->postPloxenTextInjection(QStringLiteral(" "), *self->state_.activePloxenTextInputTarget,
                                      PloxenTextInjectionMode::previewClear, previousText);
    };
    // This and the undo below use only the delivery service and do not ask for the delegate, so
    // text already typed can still be taken back after the delegate is gone, as long as the
    // service lives.
    operations.deleteExternalCharacters = [delivery](int count) { return delivery->deleteLastCharacters(count); };
    operations.undoExternalInjection = [delivery] { delivery->undoLastInjection(); };

    dictationPresentationCoordinator_ = std::make_unique<DictationPresentationCoordinator>(
        std::move(operations), scheduler_,
        options_.livePreviewServices ? options_.livePreviewServices() : LivePreviewServices::standalone());
    return *dictationPresentationCoordinator_;
}

// Made once and kept in place, like the presentation coordinator, but the timer engines are
// fetched from services_ at each call. They therefore follow a later change of services_ and come
// back null once the delegate is gone. Time is read from the scheduler's clock, so commands and
// scheduled work share one clock. That clock, the settings and the account scope are plain
// pointers and must outlive the coordinator.
const TimeCommandCoordinator& AppDelegate::timeCommandCoordinator()
{
    if (timeCommandCoordinator_)
        return *timeCommandCoordinator_;

    QPointer<AppDelegate> self(this);
    const Clock* clock = &scheduler_.clock();
    const auto now = [clock] { return Date::fromDateTime(clock->wallNow()); };
    TimeCommandCoordinator::Operations operations;
    TimeCommandBindings::bindCountdown(
        operations, [self]() -> CountdownTimerEngine* { return self ? self->services_.countdownTimerEngine : nullptr; }, now);
    TimeCommandBindings::bindWorkTimer(
        operations, [self]() -> WorkTimerEngine* { return self ? self->services_.workTimerEngine : nullptr; }, now);
    // The reminder is the user's words: it is stored even when the delegate is gone.
    SettingsStore* settings = &settings_;
    AccountDataScope* scope = &accountScope_;
    operations.createReminder = [settings, scope](const ReminderIntent& intent) {
        return TimeCommandReminders::create(*settings, *scope, intent);
    };
    operations.remindersWritten = [settings] { return settings->remindersWritten(); };
    operations.now = now;
    operations.prepareForStop = [self]() -> std::optional<QString> {
        if (!self)
            return std::nullopt;
        // Read before the alert is cleared below, because the returned message depends on whether
        // a finished countdown was waiting at the moment of the call.
        const bool waiting = self->services_.timers->pendingCountdownCompletionLabel().has_value();
        // The finished countdown's alarm: a reminder's rings on until the reminder is answered.
        self->services_.soundLoops->stopLoop(SoundLoopService::LoopOwner::countdownDue);
        // The finished countdown's alert is answered; its card goes after this call.
        self->services_.timers->clearCountdownCompletionAlert(true, false);
        return waiting ? std::optional<QString>(QStringLiteral("Countdown alert dismissed")) : std::nullopt;
    };
    timeCommandCoordinator_.emplace(std::move(operations));
    return *timeCommandCoordinator_;
}

// A coroutine, so the question is taken by value: a reference could dangle once the caller has
// moved on. The weak pointer, the research service and the coordinator are copied into locals, and
// the code after the suspension goes through those and not through this.
ResearchTask<FactualAnswer> AppDelegate::retryResearchAnswer(QString question, int timeoutMs)
{
    QPointer<AppDelegate> self(this);
    ResearchPresentationService* research = services_.research;
    auto onProgress = [self, research](const ResearchAnswerProgress& progress) {
        if (self)
            research->handleResearchAnswerProgress(progress, false);
    };
    // While the delegate lives, the policy writes the hand-over answer. Afterwards the caller
    // still gets a complete answer, made of its own question and the retry failure message, and
    // not an empty one.
    auto agentWorkflowAnswer = [self](const QString& q) {
        if (self)
            return ResearchFailurePolicy::agentWorkflowHandoffAnswer(q);
        FactualAnswer answer;
        answer.question = q;
        answer.answer = ResearchFailurePolicy::retryFailureMessage();
        return answer;
    };
    // Copy the coordinator: the answer may arrive after the delegate is gone.
    const ResearchAnswerCoordinator coordinator = researchAnswerCoordinator_;
    co_return co_await coordinator.retryAnswer(std::move(question), timeoutMs, std::move(onProgress),
                                               std::move(agentWorkflowAnswer));
}

ResearchRetryHandler AppDelegate::researchRetryHandler()
{
    QPointer<AppDelegate> self(this);
    // The lambda dereferences self without a test of its own, so it may run only while the
    // delegate lives. The first argument hands the handler a weak pointer to the same object.
    return makeResearchRetryHandler(QPointer<QObject>(this), [self](QString question, int timeoutMs) {
        return self->retryResearchAnswer(std::move(question), timeoutMs);
    });
}

}  // namespace ploxen
