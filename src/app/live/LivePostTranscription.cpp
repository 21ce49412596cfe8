#include "app/live/LivePostTranscription.h"

#include "input/capture/CaptureReader.h"

#include "app/live/LiveAssistantActions.h"
#include "app/live/LiveAssistantKnowledge.h"
#include "assistant/AssistantNameGroundingEvidence.h"

#include "app/live/LiveAssistantMemory.h"

#include "research/ResearchSummaryPanelController.h"
#include "research/ResearchService.h"
#include "research/ResearchSummaryService.h"

#include "app/AppDelegate.h"
#include "app/live/LiveTextDelivery.h"
#include "delivery/TextDelivery.h"
#include "diagnostics/DictationLatencyTelemetry.h"
#include "records/DictationProcessingRecord.h"
#include "commands/FormatIntentDetector.h"
#include "commands/PromptEnhancer.h"
#include "app/live/LiveMessageCompose.h"
#include "commands/compose/MessageComposeCoordinator.h"
#include "commands/promptenhance/PromptEnhanceCoordinator.h"
#include "commands/promptenhance/PromptEnhanceEffectPresenter.h"
#include "dictation/DictationCycleState.h"
#include "notes/timers/TimeCommandEffectPresenter.h"
#include "settings/SettingsServices.h"
#include "settings/SettingsStore.h"
#include "ui/research/ResearchMapPreviewWindow.h"
#include "text/SentenceStreamPolisher.h"
#include "ui/overlay/OverlaySurface.h"
#include "ui/overlay/OverlayHintPillStyle.h"
#include "delivery/TextInjector.h"
#include "agent/AssistantActionRouter.h"
#include "notes/capture/ScreenCaptureSave.h"
#include "agent/TuskelScreenTextCapture.h"
#include "input/capture/WindowScreenshotCapture.h"
#include "platform/Log.h"
#include "dictation/completion/CaptureSavePresenter.h"
#include "input/capture/PressTimeCapture.h"
#include "input/capture/SelectionCapture.h"
#include "platform/Async.h"
#include "platform/Clock.h"
#include "platform/SharedPromise.h"
#include "platform/Workspace.h"
#include "commands/TextCommandRunner.h"
#include "platform/Log.h"
#include "settings/AccountDataScope.h"

#include <QCoreApplication>

namespace ploxen {

namespace {

// The research service's short answer to a fact asked for in a dictated message; the failure
// names only the kind of error, for the enricher's log.
QCoro::Task<Result<QString, TextCommandError>> researchSmartAnswer(QString question, int timeoutMs)
{
    const Result<FactualAnswer, ResearchError> answered = co_await ResearchService::shared().answerSmart(std::move(question), timeoutMs);
    if (answered.ok())
        co_return answered.value().answer;
    const ResearchError& error = answered.error();
    const QString type = error.isCancellation()  ? QStringLiteral("CancellationError")
                         : error.serviceError() ? QStringLiteral("ResearchServiceError")
                         : error.proxyError()   ? QStringLiteral("ProxyError")
                                                : QStringLiteral("ResearchError");
    co_return failure(TextCommandError{type, 0, error.description()});
}

// The screen's text, or the message saying why it could not be read.
QCoro::Task<Result<QString, QString>> visibleScreenText(TuskelScreenTextCapture* reader)
{
    using Outcome = Result<QString, QString>;
    if (!reader)
        co_return Outcome(failure(ScreenTextCaptureError::of(ScreenTextCaptureError::captureFailed).description));
    QCoro::Task<Result<QString, ScreenTextCaptureError>> reading = reader->captureVisibleText();
    const Result<QString, ScreenTextCaptureError> read = co_await std::move(reading);
    if (!read.ok())
        co_return Outcome(failure(read.error().description));
    co_return Outcome(read.value());
}

// The screen's text as a capture named after the work application, or the front one when there
// is none.
QCoro::Task<Result<CapturedTextSnapshot, QString>> screenTextSnapshot(TuskelScreenTextCapture* reader, PressTimeCapture* press,
                                                                      Workspace* workspace)
{
    using Outcome = Result<CapturedTextSnapshot, QString>;
    QCoro::Task<Result<QString, QString>> reading = visibleScreenText(reader);
    const Result<QString, QString> read = co_await std::move(reading);
    if (!read.ok())
        co_return Outcome(failure(read.error()));
    std::optional<RunningApplicationInfo> application = press ? press->previousApp() : std::nullopt;
    if (!application && workspace)
        application = workspace->frontmostApplication();
    co_return Outcome(CapturedTextSnapshot::screenOCR(read.value(), application));
}

// The focused text of the application the user worked in at the press; none without a reader.
QCoro::Task<std::optional<CapturedTextSnapshot>> focusedTextOfWorkApp(CaptureReader* reader, PressTimeCapture* press)
{
    if (!reader)
        co_return std::nullopt;
    std::optional<RunningApplicationInfo> workApp;
    if (press)
        workApp = press->previousApp();
    co_return co_await reader->focusedText(workApp);
}

QCoro::Task<std::optional<TimeCommandOutcome>> noTimeCommand()
{
    co_return std::nullopt;
}

}  // namespace

LivePostTranscription::LivePostTranscription(Dependencies dependencies)
    : d_(std::move(dependencies)), task_(operations())
{
}

LivePostTranscription::~LivePostTranscription() = default;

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
    // The prompt enhancer of the text transforms: the source chosen among the spoken body, the
    // selection taken with the recording and the one read now, then its ladder of rungs; its
    // presenter shows the status, toasts, hint and log lines on the pill.
    ops.enhancePrompt = [this, capture = d_.captureReader](PostTranscriptionTask::PromptEnhanceRequest request,
                                                              std::function<void(const QString&, const QString&)> showStatus)
        -> QCoro::Task<PostTranscriptionTask::PromptEnhancement> {
        using Enhancement = PostTranscriptionTask::PromptEnhancement;
        QPointer<AppDelegate> delegate = delegate_;
        const PromptEnhanceEffectPresenter presenter = PromptEnhanceEffectPresenter::live(
            std::move(showStatus),
            [delegate](const QString& text) {
                if (delegate && delegate->overlayWindow())
                    delegate->overlayWindow()->showToast(text, TimeCommandEffectPresenter::kToastDurationSeconds);
            },
            [delegate](const QString& text, double seconds) {
                if (delegate && delegate->overlayWindow())
                    delegate->overlayWindow()->showDetachedStatusPill(text, OverlayHintPillStyle::notice, seconds);
            });
        const PromptEnhanceCoordinator coordinator(PromptEnhanceCoordinator::Operations::live(capture, PromptEnhancer::shared()));
        PromptEnhanceCoordinatorRequest asked;
        asked.match = PromptEnhanceIntentMatch{true, request.confidence, request.extractedBody};
        asked.rawText = request.rawText;
        asked.normalizedCommandText = request.normalizedCommandText;
        asked.selectedText = request.selectedText;
        asked.outputLanguageHint = request.outputLanguageHint;
        QCoro::Task<PromptEnhanceCoordinatorOutcome> running =
            coordinator.execute(std::move(asked), [presenter] { presenter.applyEnhancingStatus(); });
        const PromptEnhanceCoordinatorOutcome outcome = co_await std::move(running);
        Enhancement enhancement;
        switch (outcome.kind) {
        case PromptEnhanceCoordinatorOutcome::Kind::missingSource: enhancement.kind = Enhancement::Kind::missingSource; break;
        case PromptEnhanceCoordinatorOutcome::Kind::failed: enhancement.kind = Enhancement::Kind::failed; break;
        case PromptEnhanceCoordinatorOutcome::Kind::enhanced:
            enhancement.kind = Enhancement::Kind::enhanced;
            enhancement.text = outcome.result->text;
            enhancement.madeFromSelection = outcome.madeFromSelection;
            enhancement.backend = outcome.result->metadata.backend;
            enhancement.provider = outcome.result->metadata.provider;
            enhancement.model = outcome.result->metadata.model;
            enhancement.route = outcome.result->metadata.route;
            enhancement.author = outcome.result->metadata.author();
            break;
        }
        enhancement.panelLanguage = PromptEnhanceDeliveryPresentation::panelLanguage;
        enhancement.successSource = PromptEnhanceDeliveryPresentation::successSource;
        enhancement.panelSource = PromptEnhanceDeliveryPresentation::panelSource;
        if (outcome.kind == PromptEnhanceCoordinatorOutcome::Kind::missingSource)
            enhancement.historyText = presenter.apply(outcome).missingSource.value_or(PromptEnhanceMissingSourcePresentation{}).historyText;
        // The effects wait for the task, which first makes sure the command is still wanted.
        auto receipt = std::make_shared<std::optional<PromptEnhanceEffectPresenter::Receipt>>();
        enhancement.present = [presenter, outcome, receipt] { *receipt = presenter.apply(outcome); };
        enhancement.presentAfterHistory = [presenter, receipt] {
            if (*receipt)
                presenter.applyDeferredPresentation(**receipt);
        };
        co_return enhancement;
    };
    // The message composer over the process's text lanes. Live data ("the weather in Berlin")
    // is the research service's smart answer; a fact it cannot give stays as said with its
    // not-available note.
    ops.composeMessage = [this](PostTranscriptionTask::MessageComposeRequest request,
                                std::function<void(const QString& text, const QString& phase)> updateProcessingStatus)
        -> QCoro::Task<PostTranscriptionTask::ComposedMessage> {
        MessageComposeCoordinator::Operations operations;
        // Each object lives in the coroutine that uses it, not in a temporary of the call.
        operations.enrich = [](QString commandText, int timeoutMs) -> QCoro::Task<InlineDataEnrichmentResult> {
            const InlineDataEnricher enricher(&researchSmartAnswer);
            co_return co_await enricher.enrich(std::move(commandText), timeoutMs);
        };
        // What wrote the draft, as the composer says.
        auto writtenBy = std::make_shared<std::optional<TextAuthor>>();
        operations.compose = [writtenBy](MessageComposeRequest compose) -> QCoro::Task<MessageComposeResult> {
            const MessageComposer composer(LiveAssistantMemory::messageComposerServices());
            co_return co_await composer.compose(std::move(compose), {}, writtenBy.get());
        };
        const MessageComposeCoordinator coordinator(std::move(operations));
        QPointer<AppDelegate> delegate = delegate_;
        const MessageComposeEffectPresenter presenter = MessageComposeEffectPresenter::live(
            [delegate](const QString& message) {
                if (delegate && delegate->overlayWindow())
                    delegate->overlayWindow()->showToast(message, std::nullopt);  // its default 1.15 s
            },
            std::move(updateProcessingStatus));
        auto phases = [presenter](MessageComposePhase phase) { presenter.apply(MessageComposePresentationAssembly::phaseEffect(phase)); };
        QCoro::Task<MessageComposeCoordinatorResult> running = coordinator.execute(
            MessageComposeCoordinatorRequest{request.rawText, request.recipient, request.body, request.languageHint,
                                             request.recordingDurationSeconds},
            std::move(phases));
        MessageComposeCoordinatorResult result = co_await std::move(running);
        co_return LiveMessageCompose::composedMessage(std::move(result), presenter, *writtenBy);
    };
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
    ops.executeTimeCommand = [this](std::optional<CountdownTimerIntent> countdown, std::optional<ReminderIntent> reminder,
                                    std::optional<TimerIntent> timer,
                                    std::optional<TimeCommandRefusal> refusal) -> QCoro::Task<std::optional<TimeCommandOutcome>> {
        if (!delegate_)
            return noTimeCommand();
        return delegate_->timeCommandCoordinator().executeFirst(std::move(countdown), std::move(reminder), std::move(timer),
                                                                 std::move(refusal));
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
        effects.showToast = [delegate](const QString& message, double seconds) {
            if (delegate && delegate->overlayWindow())
                delegate->overlayWindow()->showToast(message, seconds);
        };
        effects.showReminderPreview = [delegate](const QString& text, double seconds, std::function<void()> onOpen) {
            if (delegate && delegate->overlayWindow())
                delegate->overlayWindow()->showReminderPreview(text, seconds, std::move(onOpen));
        };
        effects.openReminders = [delegate, open = d_.openReminders] {
            if (delegate && open)
                open();
        };
        effects.playNoteSaved = d_.playNoteSaved;
        effects.playError = d_.playError;
        effects.cancelNotch = d_.cancelNotch;
        effects.openSettings = d_.openSettings;
        effects.showWorkTimer = d_.showWorkTimer;
        effects.refreshWorkTimerUI = d_.refreshWorkTimerUI;
        TimeCommandEffectPresenter(std::move(effects)).apply(presentation);
    };
    ops.currentSelectionSnapshot = [this]() -> std::optional<CapturedTextSnapshot> {
        if (delegate_ && delegate_->cycleState().capturedSelectionSnapshot)
            return delegate_->cycleState().capturedSelectionSnapshot;
        return d_.press ? d_.press->capturedSelectionAtPress() : std::nullopt;
    };
    ops.captureSelectionSnapshot = [reader = d_.captureReader]() -> QCoro::Task<std::optional<CapturedTextSnapshot>> {
        if (!reader)
            co_return std::nullopt;
        co_return co_await reader->selection(true);
    };
    ops.reactivatePreviousWorkApp = [this] { return reactivatePreviousWorkApp(); };
    ops.sleep = [scheduler = d_.scheduler](Duration delay) -> QCoro::Task<void> {
        if (scheduler)
            co_await sleepFor(*scheduler, delay);
    };
    SettingsStore* notes = &d_.settings;
    AccountDataScope* scope = d_.accountScope;
    ops.executeAssistantAction = [notes, scope](AssistantActionRequest request, AccountDataLease lease) -> QCoro::Task<ActionResult> {
        AssistantActionRouter::Operations actions;
        // Saved only for the account the dictation belongs to.
        actions.addNote = LiveAssistantActions::captureSaver(notes, scope);
        actions.notesWritten = [notes] { return notes->notesWritten(); };
        const AssistantActionRouter router(std::move(actions));
        QCoro::Task<ActionResult> executing = router.execute(std::move(request), std::move(lease));
        co_return co_await std::move(executing);
    };
    // Saving what is on screen: the focused text of the work application, or where that will not
    // do, the text recognised on the screen.
    ScreenCaptureSave::Operations screen;
    screen.reactivatePreviousWorkApp = ops.reactivatePreviousWorkApp;
    screen.captureFocusedTextSnapshot = [reader = d_.captureReader, press = d_.press] { return focusedTextOfWorkApp(reader, press); };
    screen.captureVisibleText = [reader = d_.screenText]() -> QCoro::Task<Result<QString, QString>> {
        return visibleScreenText(reader);
    };
    screen.screenApplication = [press = d_.press, workspace = d_.workspace]() -> std::optional<RunningApplicationInfo> {
        if (press && press->previousApp())
            return press->previousApp();
        return workspace ? workspace->frontmostApplication() : std::nullopt;
    };
    // The saved body is a short paragraph of what the screen shows, written by the summary writer.
    screen.summarize = [](QString text, std::optional<QString> languageHint, CapturedTextSnapshot capture) -> QCoro::Task<Result<QString, QString>> {
        QCoro::Task<Result<QString, ResearchError>> writing =
            ResearchSummaryService::shared().summarizeScreenSnippet(std::move(text), std::move(languageHint), ScreenSummaryMode::summarize, std::move(capture));
        const Result<QString, ResearchError> paragraph = co_await std::move(writing);
        if (!paragraph.ok())
            co_return Result<QString, QString>(failure(paragraph.error().description()));
        co_return Result<QString, QString>(paragraph.value());
    };
    screen.makeRequest = [](SelectionCaptureDirective directive, const QString& body) {
        return AssistantActionRouter::makeSelectionCaptureRequest(directive, body);
    };
    screen.execute = ops.executeAssistantAction;
    if (scope) {
        auto saver = std::make_shared<ScreenCaptureSave>(std::move(screen), *scope);
        ops.captureScreenSavePreviewText = [saver](std::optional<QString> languageHint) { return saver->previewText(std::move(languageHint)); };
        ops.executeScreenCaptureSaveDirective = [saver](SelectionCaptureDirective directive, std::optional<QString> languageHint) {
            return saver->execute(directive, std::move(languageHint));
        };
    }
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
    ops.runTextTransform = [this](PostTranscriptionTaskRequest request) -> QCoro::Task<std::optional<TextAuthor>> {
        const TextTransformBranch branch(textTransformOperations());
        co_return co_await branch.run(std::move(request));
    };
    bindResearch(ops);
    // Every branch above has its own binding; no other is handed to this task.
    ops.runBranch = [](PostTranscriptionTask::Branch, const PostTranscriptionTaskRequest&) { return false; };

    ops.process = [coordinator = DictationPostProcessingCoordinator(d_.processing)](
                      DictationPostProcessingCoordinatorRequest request, CancellationToken token) {
        return coordinator.process(std::move(request), std::move(token));
    };
    // The current account's dictations, notes, reminders, meetings and work periods, the records
    // that may say who a described person is.
    ops.nameGroundingEvidence = [notes](std::optional<QUuid> excluding) -> QCoro::Task<QList<AssistantKnowledgeRecord>> {
        co_return AssistantNameGroundingEvidence::build(notes->history.get(), notes->notes.get(), notes->reminders.get(), notes->meetingSessions.get(),
                                                        LiveAssistantKnowledge::workPeriodsAsShown(*notes), excluding);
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

QCoro::Task<void> LivePostTranscription::reactivatePreviousWorkApp()
{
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
    // The application's windows include the summary workspace's, drawn by a process of its own.
    const bool ownInFront = front && (front->processIdentifier == self || SelectionCapture::isPloxen(front->bundleIdentifier));
    const bool previousBehind = previousRuns && previous->processIdentifier != self
                                && (!front || front->processIdentifier != previous->processIdentifier);
    if (!ownInFront && !previousBehind)
        co_return;
    // Our own window in front and no application of the user's known since the launch (or the one
    // known has quit): the window beneath ours is the one the user worked in.
    if (ownInFront && !previousRuns && !d_.press->preferredExternalAppForInjection() && d_.windowScreenshots) {
        if (const std::optional<RunningApplicationInfo> beneath = d_.windowScreenshots->applicationBeneathOwnWindows(self))
            d_.press->updateLastKnownExternalApp(*beneath, QStringLiteral("windowBeneath"));
    }
    d_.press->activatePreviousApp();
    co_await sleepFor(*d_.scheduler, std::chrono::milliseconds(200));
}

namespace {

QString documentText(const ScreenSummaryDocument& document)
{
    return QStringLiteral("## ") + document.title + QStringLiteral("\n\n") + document.body;
}

}  // namespace

TextTransformBranch::Operations LivePostTranscription::textTransformOperations()
{
    TextTransformBranch::Operations ops;
    QPointer<AppDelegate> delegate = delegate_;
    LiveTextDelivery* delivery = &d_.delivery;
    SettingsStore* settings = &d_.settings;
    PressTimeCapture* press = d_.press;
    Workspace* workspace = d_.workspace;
    ops.canApplyEffect = [delegate](const DictationCycleID& cycle) { return delegate && delegate->apply([] {}, cycle); };
    ops.now = [] { return Date::fromDateTime(Clock::system().wallNow()); };
    ops.reactivatePreviousWorkApp = [this] { return reactivatePreviousWorkApp(); };
    CaptureReader* reader = d_.captureReader;
    ops.captureSelectionSnapshot = [reader]() -> QCoro::Task<std::optional<CapturedTextSnapshot>> {
        if (!reader)
            co_return std::nullopt;
        co_return co_await reader->selection(true);
    };
    // The front window of the application the user worked in.
    ops.captureWindowScreenshot = [shots = d_.windowScreenshots, press]() -> std::optional<CapturedWindowScreenshot> {
        return shots ? shots->captureCurrentWindowScreenshot(press ? press->previousApp() : std::nullopt) : std::nullopt;
    };
    ops.captureFocusedTextSnapshot = [reader, press] { return focusedTextOfWorkApp(reader, press); };
    // The screen's text, named after the work application (or the front one when there is none).
    ops.captureScreenText = [reader = d_.screenText, press, workspace] { return screenTextSnapshot(reader, press, workspace); };
    ops.resolveDeliveryTarget = [delivery](bool autoInject, bool strongEvidence) {
        return delivery->resolveTextCommandDeliveryTarget(autoInject, strongEvidence);
    };
    ops.instantSelectedTextRewriteEnabled = [settings] { return settings->instantSelectedTextRewriteEnabled(); };
    ops.useLocalLLM = [settings] { return settings->useLocalLLM(); };
    // A window picture is summarised by the vision model; a failure reaches the coordinator,
    // which then runs the transform over the lanes on the screen's text.
    ops.summarizeScreenshot = [](CapturedWindowScreenshot screenshot, std::optional<QString> languageHint, ScreenSummaryMode mode,
                                 std::optional<QString> structure, std::optional<QString> detailLevel,
                                 QString userRequest) -> QCoro::Task<TextTransformCoordinator::SummaryResult> {
        const QString summaryStructure = structure.value_or(QStringLiteral("automatic"));
        const QString summaryDetail = detailLevel.value_or(QStringLiteral("automatic"));
        const std::optional<QString> asked = userRequest.trimmed().isEmpty() ? std::nullopt : std::optional<QString>(userRequest);
        const Result<ResearchSummaryDocument, ResearchError> summary = co_await ResearchSummaryService::shared().summarizeWindowScreenshot(
            std::move(screenshot), std::move(languageHint), mode, summaryStructure, summaryDetail, asked);
        if (!summary.ok())
            co_return TextTransformCoordinator::SummaryResult(failure(summary.error().isCancellation()
                                                                          ? TextCommandError::cancelled()
                                                                          : TextCommandError{QStringLiteral("ResearchSummaryService"), 0,
                                                                                             summary.error().description()}));
        co_return TextTransformCoordinator::SummaryResult(summary.value());
    };
    // A screen's text: the managed deep analysis where it applies, else the summary by fixed rules.
    ops.summarizeScreenText = [](QString text, std::optional<QString> languageHint, ScreenSummaryMode mode, std::optional<QString> structure,
                                 std::optional<QString> detailLevel,
                                 std::optional<CapturedTextSnapshot> captureMetadata) -> QCoro::Task<TextTransformCoordinator::SummaryResult> {
        const Result<ResearchSummaryDocument, ResearchError> summary = co_await ResearchSummaryService::shared().summarizeScreenText(
            std::move(text), std::move(languageHint), mode, structure.value_or(QStringLiteral("automatic")),
            detailLevel.value_or(QStringLiteral("automatic")), std::move(captureMetadata));
        if (!summary.ok())
            co_return TextTransformCoordinator::SummaryResult(failure(TextCommandError::cancelled()));
        co_return TextTransformCoordinator::SummaryResult(summary.value());
    };
    ops.runCommand = [](TextTransformCommand::Run job) { return TextTransformCommand::run(TextCommandRunner::shared(), std::move(job)); };
    ops.showProcessingStatus = [delegate](const QString& status) {
        if (delegate)
            delegate->recordingCyclePresentation().presentAICommandProcessingStatus(status, QStringLiteral("fnctrl_transform"));
    };
    // The cycle ends as failed and the pill says why in words for the given time.
    ops.completeCompactFailure = [delegate](const QString& message, double seconds, const DictationCycleID& cycle) {
        if (!delegate)
            return;
        DictationCycleTaskContext::Binding bound(cycle);
        delegate->completeCompactTextCommandFailure(message, seconds, false);
    };
    ops.completeWithoutInjection = [delivery](bool success, const DictationCycleID& cycle) {
        delivery->completeOverlayWithoutInjection(success, std::nullopt, false, cycle.rawValue());
    };
    ops.showTransientInfo = [delegate](const QString& text, double seconds) {
        if (delegate)
            delegate->recordingCyclePresentation().showTransientProcessingInfo(text, seconds,
                                                                               RecordingCyclePresentation::HintStyle::processing);
    };
    // Screen summaries open in the summary workspace, after the pill has finished; where this
    // process has no workspace, in the generated-text panel.
    ResearchSummaryPanelController* summaryPanel = summaryPanel_ && summaryPanel_->isAvailable() ? summaryPanel_ : nullptr;
    const auto presentScreenDocument = [delivery, summaryPanel](const ScreenSummaryDocument& document, const QString& source) {
        if (!summaryPanel) {
            delivery->delivery().presentGeneratedTextPanelAfterOverlayReset(documentText(document), QStringLiteral("Screen"), source);
            return;
        }
        delivery->delivery().completeOverlayAfterVisiblePanelDelivery(source);
        summaryPanel->show(document, ResearchSummaryPanelPresentation::standard);
    };
    ops.presentIncompleteCapture = [presentScreenDocument](const ScreenSummaryDocument& document, const DictationCycleID& cycle) {
        DictationCycleTaskContext::Binding bound(cycle);
        presentScreenDocument(document, QStringLiteral("fnctrl-transform-screen-capture-unavailable"));
    };
    ops.presenter.presentScreenSummary = [presentScreenDocument](const ScreenSummaryDocument& document) {
        presentScreenDocument(document, QStringLiteral("fnctrl-transform-screen-summary"));
    };
    ops.presenter.presentSummaryWorkspace = [delivery](const QString& text, const QString& language, const QString& source) {
        delivery->delivery().presentTranslatedSelectionInSummaryWorkspaceAfterOverlayReset(text, language, source);
    };
    ops.presenter.presentGeneratedPanel = [delivery](const QString& text, const QString& language, const QString& source) {
        delivery->delivery().presentGeneratedTextPanelAfterOverlayReset(text, language, source);
    };
    ops.deliver = [delivery, workspace](const TextTransformInjectionPresentation& presentation) {
        TextDeliveryService::Injection injection;
        injection.text = presentation.text;
        injection.allowExternalInjection = true;
        injection.allowPloxenInputInjection = presentation.allowPloxenInputInjection;
        injection.requireConfirmedEditableTarget = presentation.requireConfirmedEditableTarget;
        injection.hasStrongSelectionEvidence = presentation.hasStrongSelectionEvidence;
        injection.injectionMode = presentation.injectionMode;
        // The application the source text came from.
        if (workspace && presentation.captureMetadata && presentation.captureMetadata->bundleIdentifier) {
            for (const RunningApplicationInfo& app : workspace->runningApplications()) {
                if (app.bundleIdentifier == *presentation.captureMetadata->bundleIdentifier) {
                    injection.preferredExternalAppOverride = app;
                    break;
                }
            }
        }
        injection.externalDeliveryPolicy = ExternalDeliveryPolicy::bestEffortTracked;
        return delivery->service().injectTextRespectingAssistantFocus(injection);
    };
    ops.completeAfterInjection = [delivery](const QString& source) { delivery->delivery().completeOverlayAfterFirstInjection(source); };
    ops.logTiming = [](const QString& stage, TextTransformKind kind, TextTransformSource source, const Date& startedAt) {
        TextTransformBranch::logTextTransformTiming(stage, kind, source, startedAt, Date::fromDateTime(Clock::system().wallNow()));
    };
    ops.recordMemoryEvent = [settings](const QString& source, const QString& title, const QString& body, const QMap<QString, QString>& metadata) {
        if (AssistantMemoryEvents* memory = settings->services().assistantMemory)
            memory->recordEvent(source, title, body, metadata);
    };
    ops.noteProgress = [delegate] {
        if (delegate)
            delegate->cycleControl().stampProgress();
    };
    return ops;
}

}  // namespace ploxen
