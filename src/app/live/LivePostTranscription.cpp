#include "app/live/LivePostTranscription.h"

#include "app/AppDelegate.h"
#include "app/live/LiveTextDelivery.h"
#include "delivery/TextDelivery.h"
#include "diagnostics/DictationLatencyTelemetry.h"
#include "records/DictationProcessingRecord.h"
#include "commands/FormatIntentDetector.h"
#include "dictation/DictationCycleState.h"
#include "notes/timers/TimeCommandEffectPresenter.h"
#include "settings/SettingsServices.h"
#include "settings/SettingsStore.h"
#include "text/SentenceStreamPolisher.h"
#include "ui/overlay/OverlaySurface.h"
#include "ui/overlay/OverlayHintPillStyle.h"
#include "delivery/TextInjector.h"
#include "agent/AssistantActionRouter.h"
#include "dictation/completion/CaptureSavePresenter.h"
#include "input/capture/PressTimeCapture.h"
#include "input/capture/SelectionCapture.h"
#include "platform/Async.h"
#include "platform/Clock.h"
#include "platform/SharedPromise.h"
#include "platform/Workspace.h"
#include "settings/AccountDataScope.h"

#include <QCoreApplication>

namespace ploxen {

LivePostTranscription::LivePostTranscription(Dependencies dependencies)
    : d_(std::move(dependencies)), task_(operations())
{
}

void LivePostTranscription::attach(AppDelegate& delegate)
{
    delegate_ = &delegate;
}

PostTranscriptionTask::Operations LivePostTranscription::operations()
{
    PostTranscriptionTask::Operations ops;
    // The delegate's guard: the account and the running cycle are still those of `cycle`.
    ops.canApplyEffect = [this](const DictationCycleID& cycle) { return delegate_ && delegate_->apply([] {}, cycle); };
    ops.finishCycle = [this](const DictationCycleOutcome& outcome, const DictationCycleID& cycle) {
        return delegate_ && delegate_->finishCycle(outcome, cycle);
    };
    LiveTextDelivery* delivery = &d_.delivery;
    ops.completeWithoutInjection = [delivery](bool success, const std::optional<QString>& message, bool preserveNodePreview,
                                              const DictationCycleID& cycle) {
        return delivery->completeOverlayWithoutInjection(success, message, preserveNodePreview, cycle.rawValue());
    };
    ops.writeStatus = [write = d_.writeStatus](const QString& word) {
        if (write)
            write(word);
    };
    ops.endSentenceSession = [](const QString& reason) { SentenceStreamPolisher::shared().endSession(reason); };
    ops.showToast = [this](const QString& text, double seconds) {
        if (delegate_ && delegate_->overlayWindow())
            delegate_->overlayWindow()->showToast(text, seconds);
    };
    ops.showTranscribedText = [this](const QString& text) {
        if (delegate_ && delegate_->overlayWindow())
            delegate_->overlayWindow()->setTranscribedText(text);
    };
    ops.showPolishingStatus = [this] {
        if (!delegate_)
            return;
        const InputMode mode = delegate_->cycleState().currentInputMode;
        RecordingCyclePresentation& ui = delegate_->recordingCyclePresentation();
        if (mode == InputMode::aiCommand || mode == InputMode::agentCommand)
            ui.presentAICommandProcessingStatus(QStringLiteral("Polishing..."), QStringLiteral("polishing"));
        else
            ui.presentDeterministicLoadingStatus(QStringLiteral("Polishing..."), QStringLiteral("polishing"), QStringLiteral("message"));
    };
    ops.showProcessingStatus = [this](const QString& text, const QString& phase, bool commandStyle) {
        if (!delegate_)
            return;
        RecordingCyclePresentation& ui = delegate_->recordingCyclePresentation();
        if (commandStyle)
            ui.presentAICommandProcessingStatus(text, phase);
        else
            ui.presentDeterministicLoadingStatus(text, phase, QStringLiteral("message"));
    };
    ops.showHint = [this](const QString& text, double seconds) {
        if (delegate_ && delegate_->overlayWindow())
            delegate_->overlayWindow()->showDetachedStatusPill(text, OverlayHintPillStyle::notice, seconds);
    };
    // The prompt enhancer and the message composer belong to the text transforms, which this build
    // does not have yet: with `enhancePrompt` and `composeMessage` unset, those branches say so.
    ops.messageGoesIntoAnInput = [delivery](bool autoInject) {
        return delivery->resolveMessageComposeDeliveryTarget(autoInject) == TextCommandDeliveryTarget::inject;
    };
    ops.presentGeneratedTextPanel = [delivery](const QString& text, const QString& panelLanguage, const QString& source) {
        delivery->delivery().presentGeneratedTextPanelAfterOverlayReset(text, panelLanguage, source);
    };
    ops.updateHistoryText = [settings = &d_.settings](const QUuid& id, const QString& text) { settings->updateHistoryEntry(id, text); };
    ops.recordMemoryEvent = [settings = &d_.settings](const QString& source, const QString& title, const QString& body,
                                                      const QMap<QString, QString>& metadata) {
        if (AssistantMemoryEvents* memory = settings->services().assistantMemory)
            memory->recordEvent(source, title, body, metadata);
    };
    ops.detectsFormatIntent = [](const QString& text) { return FormatIntentDetector::shared().detectsFormatIntent(text); };
    ops.executeTimeCommand = [this](const std::optional<CountdownTimerIntent>& countdown, const std::optional<ReminderIntent>& reminder,
                                    const std::optional<TimerIntent>& timer) -> std::optional<TimeCommandOutcome> {
        if (!delegate_)
            return std::nullopt;
        return delegate_->timeCommandCoordinator().executeFirst(countdown, reminder, timer);
    };
    ops.presentTimeCommand = [this](const TimeCommandPresentation& presentation) {
        if (!delegate_)
            return;
        TimeCommandEffectPresenter::Operations effects;
        QPointer<AppDelegate> delegate = delegate_;
        effects.markOverlaySuccess = [delegate] {
            if (delegate)
                delegate->recordingCyclePresentation().setPillState(RecordingCyclePresentation::PillState::success);
        };
        effects.showToast = [delegate](const QString& message) {
            if (delegate && delegate->overlayWindow())
                delegate->overlayWindow()->showToast(message, TimeCommandEffectPresenter::kToastDurationSeconds);
        };
        effects.showReminderPreview = [delegate](const QString& text, double seconds, std::function<void()> onOpen) {
            if (delegate && delegate->overlayWindow())
                delegate->overlayWindow()->showReminderPreview(text, seconds, std::move(onOpen));
        };
        effects.openReminders = [delegate, open = d_.openReminders] {
            if (delegate && open)
                open();
        };
        TimeCommandEffectPresenter(std::move(effects)).apply(presentation);
    };
    ops.currentSelectionSnapshot = [this]() -> std::optional<CapturedTextSnapshot> {
        if (delegate_ && delegate_->cycleState().capturedSelectionSnapshot)
            return delegate_->cycleState().capturedSelectionSnapshot;
        return d_.press ? d_.press->capturedSelectionAtPress() : std::nullopt;
    };
    ops.captureSelectionSnapshot = [capture = d_.selectionCapture]() -> std::optional<CapturedTextSnapshot> {
        return capture ? capture->captureSelectionSnapshot(std::nullopt, true) : std::nullopt;
    };
    ops.reactivatePreviousWorkApp = [this]() -> QCoro::Task<void> {
        if (!d_.press || !d_.workspace || !d_.scheduler)
            co_return;
        const qint64 self = QCoreApplication::applicationPid();
        const std::optional<RunningApplicationInfo> front = d_.workspace->frontmostApplication();
        const std::optional<RunningApplicationInfo> previous = d_.press->previousApp();
        bool previousRuns = false;
        if (previous) {
            for (const RunningApplicationInfo& app : d_.workspace->runningApplications())
                previousRuns = previousRuns || app.processIdentifier == previous->processIdentifier;
        }
        const bool ownInFront = front && front->processIdentifier == self;
        const bool previousBehind = previousRuns && previous->processIdentifier != self
                                    && (!front || front->processIdentifier != previous->processIdentifier);
        if (!ownInFront && !previousBehind)
            co_return;
        d_.press->activatePreviousApp();
        co_await sleepFor(*d_.scheduler, std::chrono::milliseconds(200));
    };
    ops.sleep = [scheduler = d_.scheduler](Duration delay) -> QCoro::Task<void> {
        if (scheduler)
            co_await sleepFor(*scheduler, delay);
    };
    SettingsStore* notes = &d_.settings;
    AccountDataScope* scope = d_.accountScope;
    ops.executeAssistantAction = [notes, scope](AssistantActionRequest request, AccountDataLease lease) -> QCoro::Task<ActionResult> {
        AssistantActionRouter::Operations actions;
        actions.addNote = [notes, scope](const QString& text, std::optional<NoteSection> section, bool asTask,
                                         const AccountDataLease& owner) -> std::optional<QUuid> {
            // Saved only for the account the dictation belongs to.
            if (!scope || !scope->isCurrent(owner))
                return std::nullopt;
            return notes->addNoteReturningId(text, std::nullopt, section, asTask, true);
        };
        co_return AssistantActionRouter(std::move(actions)).execute(request, lease);
    };
    // This build reads no text off the screen: a save of the screen says so.
    ops.captureScreenSavePreviewText = [](std::optional<QString>) -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; };
    ops.executeScreenCaptureSaveDirective = [](SelectionCaptureDirective, std::optional<QString>) -> QCoro::Task<ActionResult> {
        co_return ActionResult{AssistantActionResultStatus::unavailable, QStringLiteral("I couldn't read enough from the current screen."),
                               std::nullopt, QStringLiteral("Select the text to save, then ask again.")};
    };
    ops.presentCaptureSaveResult = [this, notes](const ActionResult& result, const std::optional<QString>& previewText) {
        if (!delegate_)
            return;
        QPointer<AppDelegate> delegate = delegate_;
        CaptureSavePresenter::Operations shown;
        shown.showToast = [delegate](const QString& text, double seconds) {
            if (delegate && delegate->overlayWindow())
                delegate->overlayWindow()->showToast(text, seconds);
        };
        shown.markOverlaySuccess = [delegate] {
            if (delegate)
                delegate->recordingCyclePresentation().setPillState(RecordingCyclePresentation::PillState::success);
        };
        shown.dismissHintPill = [delegate] {
            if (delegate && delegate->overlayWindow())
                delegate->overlayWindow()->dismissHintPill(false);
        };
        shown.noteText = [notes](const QUuid& id) -> std::optional<QString> {
            for (const NoteEntry& note : notes->notes.get()) {
                if (note.id == id)
                    return note.text;
            }
            return std::nullopt;
        };
        shown.showNotePreview = [delegate](const QString& text, const std::optional<QUuid>& noteId, double seconds,
                                           std::function<void()> onOpen) {
            if (delegate && delegate->overlayWindow())
                delegate->overlayWindow()->showNotePreview(text, noteId, seconds, std::move(onOpen));
        };
        shown.openNotes = [delegate, open = d_.openNotes](const std::optional<QUuid>& noteId) {
            if (delegate && open)
                open(noteId);
        };
        CaptureSavePresenter(std::move(shown)).present(result, previewText);
    };
    // No other subsystem's branch is part of this build yet.
    ops.runBranch = [](PostTranscriptionTask::Branch, const PostTranscriptionTaskRequest&) { return false; };

    ops.process = [coordinator = DictationPostProcessingCoordinator(d_.processing)](
                      DictationPostProcessingCoordinatorRequest request, CancellationToken token) {
        return coordinator.process(std::move(request), std::move(token));
    };
    // The current account's notes, reminders and earlier dictations, the records that may say who
    // a described person is.
    ops.nameGroundingEvidence = [notes](std::optional<QUuid> excluding) -> QCoro::Task<QList<AssistantKnowledgeRecord>> {
        QList<AssistantKnowledgeRecord> records;
        for (const NoteEntry& note : notes->notes.get())
            records.append({AssistantKnowledgeSourceType::note, QString(), note.text, std::nullopt, AssistantKnowledgeDomain::local});
        for (const ReminderEntry& reminder : notes->reminders.get())
            records.append({AssistantKnowledgeSourceType::reminder, QString(), reminder.text, std::nullopt, AssistantKnowledgeDomain::local});
        for (const HistoryEntry& entry : notes->history.get()) {
            if (entry.id != excluding)
                records.append({AssistantKnowledgeSourceType::dictation, QString(), entry.text, std::nullopt, AssistantKnowledgeDomain::local});
        }
        co_return records;
    };
    DictationLatencyTelemetry* latency = &d_.latency;
    ops.notePostProcessingRoute = [latency](const QString& route) { latency->notePostProcessingRoute(route); };
    ops.notePostProcessingCompleted = [latency] { latency->notePostProcessingCompleted(); };

    ops.deliver = [delivery](const TextDeliveryService::Injection& injection) {
        return delivery->service().injectTextRespectingAssistantFocus(injection);
    };
    ops.completeDelivery = [delivery](TextDeliveryDisposition disposition, const QString& text,
                                      const PostTranscriptionTask::GeneratedTextDelivery& how) {
        return delivery->delivery().completeGeneratedTextDelivery(disposition, text, how.panelLanguage, how.successSource, how.panelSource,
                                                                  how.allowPanelFallback, how.copyOnPanelFallback, {});
    };
    ops.verifyAndRecordRecentDelivery = [delivery](const QString& text, const RecentExternalDictationContext& context) {
        delivery->delivery().verifyAndRecordRecentExternalDictationDelivery(text, context);
    };
    ops.replaceExactTrailingText = [delivery](QString expected, QString replacement,
                                              ExactTextReplacementTarget target) -> QCoro::Task<ExactTextReplacementResult> {
        SharedPromise<ExactTextReplacementResult> done;
        delivery->injector().replaceExactTrailingText(expected, replacement, target,
                                                      [done](ExactTextReplacementResult result) mutable { done.resolve(result); });
        co_return co_await done.wait();
    };
    ops.recordRecentTurn = [this](const QString& text, const RecentDictationDecisionBuffer::Scope& scope) {
        if (delegate_)
            delegate_->recentDictationDecisionBuffer().recordExternalDelivery(text, scope, true, true);
    };
    ops.completeAfterInjection = [delivery](const QString& source) { delivery->delivery().completeOverlayAfterFirstInjection(source); };
    ops.writeCapturedOutput = [write = d_.writeCapturedOutput](const QString& text) {
        if (write)
            write(text);
    };
    ops.noteDeliveryStarted = [latency = &d_.latency] { latency->noteDeliveryStarted(); };
    ops.noteDeliveryOutcome = [latency = &d_.latency](const QString& outcome) { latency->noteDeliveryOutcome(outcome); };
    ops.resetRecentDictations = [this] {
        if (delegate_)
            delegate_->recentDictationDecisionBuffer().reset();
    };

    SettingsStore* settings = &d_.settings;
    ops.updateProcessingRecord = [settings](const QUuid& id, PostTranscriptionTask::RecordTransform transform) {
        settings->updateHistoryProcessingRecord(id, std::move(transform));
    };
    ops.finalize = [finalizer = DictationCompletionFinalizer(DictationCompletionFinalizer::Operations::boundTo(*settings, latency))](
                       DictationCompletionFinalizationRequest request) { return finalizer.finalize(std::move(request)); };
    ops.shouldExtractActions = [settings] { return settings->extractActions(); };
    ops.now = [] { return Date::fromDateTime(Clock::system().wallNow()); };
    return ops;
}

}  // namespace ploxen
