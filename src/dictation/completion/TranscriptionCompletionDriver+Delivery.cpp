// The completion driver's last stretch: the word-deletion editor's pre-clean-up, the fast path
// delivered in the same turn, the hand-over of model routes to the post-transcription task, and
// the history entry every road writes before any delivery can finish.

#include "dictation/completion/TranscriptionCompletionDriver.h"

#include "delivery/TextDelivery.h"
#include "diagnostics/DictationLatencyTelemetry.h"
#include "dictation/DictationCycleControl.h"
#include "dictation/RecordingCycle.h"
#include "dictation/completion/DictationFastPathCoordinator.h"
#include "dictation/completion/DictationPresentationCoordinator.h"
#include "dictation/completion/PostTranscriptionTaskStarter.h"
#include "dictation/completion/TranscriptionCompletionRun.h"
#include "platform/Log.h"
#include "records/DictationProcessingRecord.h"
#include "settings/SettingsStore.h"
#include "text/PunctuationRecognizer.h"
#include "text/SentenceStreamPolisher.h"
#include "text/SpokenListFormatting.h"
#include "text/SpokenStructureFormatting.h"
#include "text/TextMetrics.h"
#include "text/TextPolisher.h"
#include "text/TinyDictationEditPolicy.h"
#include "text/TinyDictationEditorRuntime.h"

#include <QDateTime>

namespace ploxen {

namespace {

void logDeliveryOfCompletion(const QString& emoji, const QString& text)
{
    LogLine(QStringLiteral("[Ploxen]"), emoji).text(text);
}

qint64 wholeMillisecondsOfCompletion(SteadyTime from, SteadyTime to)
{
    return std::max<qint64>(0, std::chrono::duration_cast<std::chrono::milliseconds>(to - from).count());
}

QString secondsSince1970OfCompletion()
{
    return QString::number(double(QDateTime::currentMSecsSinceEpoch()) / 1000.0, 'f', 3);
}

bool hasSpokenFormattingOfCompletion(const QString& text)
{
    return PunctuationRecognizer::containsSpokenPunctuationOrLayoutPhrase(text)
           || SpokenStructureFormatting::hasSpokenParagraphMarkers(text)
           || SpokenListFormatting::hasExplicitListFormattingCommand(text);
}

}  // namespace

void TranscriptionCompletionDriver::finishRoute(TranscriptionCompletionRun& run)
{
    if (run.recordHistory)
        run.historyEntryId = QUuid::createUuid();
    run.processing = DictationProcessingResult(*run.request);
    const QString& text = run.snapshot.rawText;
    const DictationProcessingRoute route = run.routePlan.route;
    const bool cleanupRoute = route == DictationProcessingRoute::localDecisionsOnly || route == DictationProcessingRoute::brenvikCleanup;

    // The editor's shortened transcript feeds the two clean-up routes.
    if (run.plainWithoutCoding && cleanupRoute && services_.editor) {
        const bool formatting = hasSpokenFormattingOfCompletion(text);
        const bool developer = run.request->polishRequest.executionSnapshot.developerDictationModeEnabled;
        if (TinyDictationEditPolicy::isEligibleFastPathInput(text, run.corrections, run.dictionary, developer, false)) {
            const TinyDictationEditOutcome outcome = services_.editor->editIfReady(text);
            const bool preserved = !formatting || PunctuationRecognizer::preservesSpokenPunctuationOrLayoutPhrases(text, outcome.text);
            const bool edited = outcome.status == TinyDictationEditOutcome::Status::edited;
            if (outcome.didRun()) {
                run.processing = run.processing->recordingStageDuration(
                    edited && preserved ? QStringLiteral("tiny_editor_precleanup") : QStringLiteral("tiny_editor_probe"),
                    outcome.latencyMilliseconds);
                LogLine(QStringLiteral("[TinyEditor]"))
                    .text(QStringLiteral("model_route=%1 status=%2 latency_ms=%3 deleted_words=%4 reason=%5")
                              .arg(toString(route), toString(outcome.status))
                              .arg(outcome.latencyMilliseconds)
                              .arg(outcome.deletedWordCount)
                              .arg(outcome.reason));
            } else {
                run.processing = run.processing->recordingFallback(QStringLiteral("tiny_editor_") + outcome.reason);
            }
            if (edited && preserved) {
                run.preCleanupText = TextPolisher::applySpokenFormattingCommandsOnly(outcome.text);
            } else if (edited) {
                LogLine(QStringLiteral("[TinyEditor]"))
                    .text(QStringLiteral("model_route=%1 status=rejected reason=formatting_control_removed").arg(toString(route)));
                run.processing = run.processing->recordingFallback(QStringLiteral("tiny_editor_formatting_control_removed"));
            }
        }
    }
    if (cleanupRoute && run.plainWithoutCoding) {
        if (services_.editor)
            services_.editor->releaseForComplexModelRoute(QStringLiteral("model_route_") + toString(route));
        run.editorReleased = true;
    }

    if (!run.autoInject) {
        logDeliveryOfCompletion(QStringLiteral("ℹ️"), QStringLiteral("Auto-inject disabled, skipping injection"));
    } else if (text.isEmpty()) {
        // Nothing to deliver.
    } else if (run.routePlan.requiresModelProcessing) {
        handOverToModelProcessing(run);
    } else {
        runFastPath(run);
    }
    writeHistoryAndHandOver(run);
}

void TranscriptionCompletionDriver::handOverToModelProcessing(TranscriptionCompletionRun& run)
{
    const DictationProcessingRoute route = run.routePlan.route;
    if (!run.editorReleased && services_.editor)
        services_.editor->releaseForComplexModelRoute(QStringLiteral("model_route_") + toString(route));
    run.editorReleased = true;
    if (RecordingCyclePresentation* ui = cycle_->presentation())
        if (DictationPresentationCoordinator* preview = ui->dictationPresentation(); preview && !preview->lastInjectedPreviewText().isEmpty())
            preview->rollbackPreviewIfNeeded(QStringLiteral("transcription_completed_processing"));

    const CompletionHandOffs::CommandRouting& r = run.routing;
    QString line = QStringLiteral("Skipping raw text injection - will inject polished version");
    if (r.hasMessageIntent)
        line = QStringLiteral("Skipping raw text injection - will inject extracted message");
    else if (r.hasResearchIntent || r.hasResearchFollowUpIntent)
        line = QStringLiteral("Skipping raw text injection - will show notch research panel");
    else if (r.hasTranslateIntent)
        line = QStringLiteral("Skipping raw text injection - will show translation panel");
    else if (r.hasGrammarCorrectIntent)
        line = QStringLiteral("Skipping raw text injection - will inject grammar-corrected text");
    else if (r.hasPromptEnhanceIntent)
        line = QStringLiteral("Skipping raw text injection - will inject enhanced prompt");
    else if (r.canRunRephraseIntent)
        line = QStringLiteral("Skipping raw text injection - will inject rephrased selection");
    else if (r.hasReminderIntent)
        line = QStringLiteral("Skipping raw text injection - will create reminder");
    else if (r.hasCountdownIntent)
        line = QStringLiteral("Skipping raw text injection - will start countdown timer");
    else if (r.hasTimerIntent)
        line = QStringLiteral("Skipping raw text injection - will handle work timer");
    else if (r.hasCodingIntent)
        line = QStringLiteral("Skipping raw text injection - will inject coding prompt output");
    else if (run.smartFormatting)
        line = QStringLiteral("Skipping raw text injection - will inject smart dictation intent=%1")
                   .arg(run.thoughtAwareSmart ? QStringLiteral("thought-aware") : QStringLiteral("structured"));
    else if (run.cloudCleanup)
        line = QStringLiteral("Skipping raw text injection - will inject the automatically cleaned cloud dictation");
    logDeliveryOfCompletion(QStringLiteral("💉"), line);

    const DictationCycleState& s = cycle_->control().state();
    if (s.lastRecordingDuration >= 12 && !r.initialProcessingStatusText.isEmpty()
        && !((r.hasResearchIntent || r.hasResearchFollowUpIntent) && run.notchOwnsResearchStatus)) {
        if (RecordingCyclePresentation* ui = cycle_->presentation())
            ui->setProcessingStatus(r.initialProcessingStatusText);
    }
}

void TranscriptionCompletionDriver::runFastPath(TranscriptionCompletionRun& run)
{
    DictationCycleState& s = cycle_->control().state();
    const QString& text = run.snapshot.rawText;
    const SteadyTime fastPathStart = now();
    if (services_.latency)
        services_.latency->noteProcessingStep(QStringLiteral("fast_path_dispatch"), run.processingSnapshotAt, fastPathStart);
    const bool developer = run.request->polishRequest.executionSnapshot.developerDictationModeEnabled;
    const bool formatting = hasSpokenFormattingOfCompletion(text);

    // The word-deletion editor goes first where it may; its output is used only when it kept every
    // spoken formatting phrase, or when its verifier refused the edit (the transcript as spoken).
    std::optional<TinyDictationEditOutcome> editor;
    bool editorUsed = false;
    bool verifierFallback = false;
    if (services_.editor && run.plainWithoutCoding
        && TinyDictationEditPolicy::isEligibleFastPathInput(text, run.corrections, run.dictionary, developer, false)) {
        editor = services_.editor->editIfReady(text);
        if (editor->status == TinyDictationEditOutcome::Status::edited && formatting
            && !PunctuationRecognizer::preservesSpokenPunctuationOrLayoutPhrases(text, editor->text)) {
            LogLine(QStringLiteral("[TinyEditor]")).text(QStringLiteral("status=rejected reason=formatting_control_removed"));
            run.processing = run.processing->recordingFallback(QStringLiteral("tiny_editor_formatting_control_removed"));
        } else if (!editor->didRun()) {
            run.processing = run.processing->recordingFallback(QStringLiteral("tiny_editor_") + editor->reason);
        } else if (editor->status == TinyDictationEditOutcome::Status::edited) {
            editorUsed = true;
        } else if (editor->status == TinyDictationEditOutcome::Status::rejected && editor->reason.startsWith(QLatin1String("plus_"))) {
            verifierFallback = true;
        }
    }

    TranscriptDraft draft;
    QString candidate;
    qint64 stageMilliseconds = 0;
    std::optional<QString> fallbackReason;
    if (editorUsed || verifierFallback) {
        const QString final = TextPolisher::applySpokenFormattingCommandsOnly(editor->text);
        draft = TranscriptDraft::fromRawTranscript(text).applyingFinalText(final);
        candidate = final;
        stageMilliseconds = editor->latencyMilliseconds;
    } else {
        // The rule-based fast path: the deterministic draft, then the egress guard over it.
        DictationFastPathCoordinator::Operations operations =
            DictationFastPathCoordinator::Operations::over(*services_.polisher, services_.scheduler->clock());
        const DictationFastPathOutcome outcome = DictationFastPathCoordinator(std::move(operations))
                                                     .process({text, run.corrections, run.dictionary, DictionaryMode::preserveExactOnly,
                                                               !run.forceFast, developer});
        draft = outcome.draft;
        candidate = outcome.candidateText;
        stageMilliseconds = outcome.deterministicStageMilliseconds;
        fallbackReason = outcome.fallbackReason;
    }

    if (editor && editor->didRun()) {
        LogLine(QStringLiteral("[TinyEditor]"))
            .text(QStringLiteral("status=%1 latency_ms=%2 deleted_words=%3 confidence=%4 reason=%5")
                      .arg(toString(editor->status))
                      .arg(editor->latencyMilliseconds)
                      .arg(editor->deletedWordCount)
                      .arg(editor->confidence ? QString::number(*editor->confidence, 'f', 6) : QStringLiteral("n/a"), editor->reason));
        if (!editorUsed && !verifierFallback)
            run.processing = run.processing->recordingStageDuration(QStringLiteral("tiny_editor_probe"), editor->latencyMilliseconds);
    }
    run.processing = run.processing
                         ->recordingStageDuration(editorUsed         ? QStringLiteral("tiny_editor")
                                                  : verifierFallback ? QStringLiteral("tiny_plus_raw_fallback")
                                                                     : QStringLiteral("deterministic_dictionary"),
                                                  stageMilliseconds)
                         .recordingDraft(draft);
    if (fallbackReason) {
        run.processing = run.processing->recordingFallback(*fallbackReason);
        LogLine(QStringLiteral("[DICTATION_POLICY]"), QStringLiteral("🛡️"))
            .text(QStringLiteral("fastPathEgressGuard=fallback reason=%1").arg(*fallbackReason));
    } else if (candidate != draft.finalText) {
        LogLine(QStringLiteral("[DICTATION_POLICY]"), QStringLiteral("🛡️")).text(QStringLiteral("fastPathEgressGuard=normalized"));
    }
    const QString finalText = draft.finalText;
    if (run.forceFast) {
        LogLine(QStringLiteral("[DICTATION_POLICY]"), QStringLiteral("🛡️"))
            .text(QStringLiteral("selfCorrectionCut=off words=%1->%2").arg(TextMetrics::wordCount(text)).arg(TextMetrics::wordCount(finalText)));
    }
    if (services_.latency) {
        services_.latency->notePostProcessingRoute(editorUsed         ? QStringLiteral("tiny_editor_fast_path")
                                                   : verifierFallback ? QStringLiteral("tiny_plus_raw_fallback")
                                                   : run.ultraFast    ? QStringLiteral("stage0_ultra_fast_path")
                                                                      : QStringLiteral("stage0_fast_path"));
        services_.latency->noteProcessingStep(QStringLiteral("fast_path_assembly"), fastPathStart, now());
        services_.latency->notePostProcessingCompleted();
    }

    logDeliveryOfCompletion(QStringLiteral("💉"), QStringLiteral("Auto-injecting cleaned text (%1, no LLM)...")
                                                       .arg(run.ultraFast ? QStringLiteral("Stage 0 ultra-fast") : QStringLiteral("Stage 0 only")));
    const SteadyTime injectionStart = now();
    LogLine(QStringLiteral("[TIMING]"), QStringLiteral("⏱️")).text(QStringLiteral("Injection START at ") + secondsSince1970OfCompletion());
    run.guardedFinalText = finalText;

    if (!services_.delivery) {
        // Without delivery the text stays in history only.
        endUnavailable(run, QStringLiteral("Text delivery"), QStringLiteral("Inserting text isn't available. The text is kept in history."));
        return;
    }

    // A live preview standing in one of our own inputs is committed by the final text; one pasted
    // into another application is rolled back before the final text goes there.
    DictationPresentationCoordinator* preview = nullptr;
    if (RecordingCyclePresentation* ui = cycle_->presentation())
        preview = ui->dictationPresentation();
    TextDeliveryService::Injection injection;
    injection.text = finalText;
    injection.allowExternalInjection = true;
    injection.allowPloxenInputInjection = true;
    injection.requireConfirmedEditableTarget = false;
    injection.hasStrongSelectionEvidence = false;
    injection.injectionMode = PloxenTextInjectionMode::append;
    injection.historyEntryId = run.historyEntryId;
    injection.recentExternalDictationContext = run.recentContext;
    injection.externalDeliveryPolicy = ExternalDeliveryPolicy::terminalResultRequired;
    bool previewCommit = false;
    if (preview && !preview->lastInjectedPreviewText().isEmpty()) {
        if (services_.delivery->shouldInjectIntoActivePloxenInput()) {
            previewCommit = true;
            injection.injectionMode = PloxenTextInjectionMode::previewCommit;
            injection.previousPreviewText = preview->lastInjectedPreviewText();
            // The preview coordinator lives as long as the application.
            injection.onExternalDeliveryCompleted = [preview](TextDeliveryResult result) {
                if (TextDeliveryResults::isConfirmedSuccess(result))
                    preview->resetPreviewState();
            };
        } else {
            preview->rollbackPreviewIfNeeded(QStringLiteral("transcription_completed_fast_path"));
        }
    }
    // Right after a preview's rollback the injector pastes as given: its keys may not have landed.
    injection.setOffFromTextBeforeCursor = true;
    const TextDeliveryDisposition disposition = services_.delivery->injectTextRespectingAssistantFocus(injection);

    if (run.recentContext) {
        if (disposition == TextDeliveryDisposition::injectedIntoExternalApp)
            services_.delivery->verifyAndRecordRecentExternalDictationDelivery(finalText, *run.recentContext);
        else if (disposition != TextDeliveryDisposition::externalDeliveryPending)
            s.recentDictationDecisionBuffer.reset();
    }
    std::function<void()> onInjectedSuccess;
    if (previewCommit)
        onInjectedSuccess = [preview] { preview->resetPreviewState(); };
    run.deliveryResult = services_.delivery->completeGeneratedTextDelivery(
        disposition, finalText, run.result.language.value_or(QStringLiteral("Dictation")), QStringLiteral("fast-path"),
        QStringLiteral("fast-path-panel"), false, false, onInjectedSuccess);

    LogLine(QStringLiteral("[PROCESSING_PATH]"), QStringLiteral("🧭")).text(QStringLiteral("source=whisper_stage0 mode=fast_dictation"));
    if (disposition == TextDeliveryDisposition::injectedIntoPloxenInput || disposition == TextDeliveryDisposition::injectedIntoExternalApp
        || disposition == TextDeliveryDisposition::externalDeliveryPending) {
        logDeliveryOfCompletion(QStringLiteral("💉"), QStringLiteral("Cleaned text injected (Stage 0 cleanup applied)"));
    } else {
        logDeliveryOfCompletion(QStringLiteral("📋"), QStringLiteral("Direct injection unavailable - copied for manual paste (outcome=%1)")
                                                          .arg(toString(disposition)));
    }
    LogLine(QStringLiteral("[TIMING]"), QStringLiteral("⏱️"))
        .text(QStringLiteral("Injection COMPLETE at %1 (took %2ms)")
                  .arg(secondsSince1970OfCompletion())
                  .arg(wholeMillisecondsOfCompletion(injectionStart, now())));
}

DictationProcessingRecord TranscriptionCompletionDriver::heardCommandRecord(const TranscriptionCompletionRun& run) const
{
    DictationProcessingRequest asked;
    asked.cycleID = run.cycleID;
    asked.rawTranscript = run.snapshot.rawText;
    asked.transcriptionLanguage = run.result.language;
    asked.routePlan = DictationRoutePlan{DictationProcessingRoute::utilityIntent, true};
    asked.transcriptionBackend = run.result.isLocal ? DictationProcessingBackend::local : DictationProcessingBackend::cloud;
    asked.transcriptionProvider = run.result.provider;
    asked.transcriptionModel = run.result.model;
    asked.cloudCleanupContext.postProcessingMode = services_.settings->normalizedCloudDictationPostProcessingMode();
    asked.polishRequest.level = run.effectivePolishLevel;
    asked.polishRequest.dictionaryMode = DictionaryMode::preserveExactOnly;
    const std::optional<QString> savedAudio = operations_.lastSavedRecordingFileName ? operations_.lastSavedRecordingFileName()
                                                                                     : std::nullopt;
    return DictationProcessingRecords::processed(DictationProcessingResult(asked), run.snapshot.transcriptSanityDecision, std::nullopt,
                                                 savedAudio);
}

std::optional<QUuid> TranscriptionCompletionDriver::writeAnswerRequestHistory(TranscriptionCompletionRun& run)
{
    const QString& text = run.snapshot.rawText;
    if (!run.recordHistory || text.isEmpty())
        return std::nullopt;
    DictationCycleState& s = cycle_->control().state();
    const QUuid id = QUuid::createUuid();
    // The words are kept with what heard them; the answer's road names what wrote the answer once
    // there is one.
    services_.settings->addHistoryEntry(id, text, heardWords(run), run.result.latencyMs, run.result.isLocal, s.lastRecordingDuration,
                                        s.currentAudioFileId, heardCommandRecord(run));
    return id;
}

void TranscriptionCompletionDriver::writeHistoryAndHandOver(TranscriptionCompletionRun& run)
{
    DictationCycleState& s = cycle_->control().state();
    const QString& text = run.snapshot.rawText;
    if (run.recordHistory && !text.isEmpty() && run.historyEntryId) {
        const std::optional<QString> savedAudio = operations_.lastSavedRecordingFileName ? operations_.lastSavedRecordingFileName()
                                                                                         : std::nullopt;
        const DictationProcessingRecord record =
            DictationProcessingRecords::processed(*run.processing, run.snapshot.transcriptSanityDecision, run.deliveryResult, savedAudio);
        // The fast path shows what it delivered; every other road the transcript until it finishes.
        const QString visible = DictationFastPathHistoryPolicy::visibleText(text, run.guardedFinalText);
        services_.settings->addHistoryEntry(*run.historyEntryId, visible, heardWords(run), run.result.latencyMs, run.result.isLocal,
                                            s.lastRecordingDuration, s.currentAudioFileId, record);
    }
    if (s.polishTask) {
        s.polishTask->cancel();
        s.polishTask.reset();
    }

    if (run.routePlan.requiresModelProcessing) {
        logDeliveryOfCompletion(QStringLiteral("🔍"), QStringLiteral("About to create polish task - rawText.count=%1, polishLevel=%2")
                                                           .arg(text.size())
                                                           .arg(toString(run.effectivePolishLevel)));
        PostTranscriptionTaskRequest request;
        request.cycleID = run.cycleID;
        request.accountLease = s.dictationAccountLease;
        request.sentenceSessionID = SentenceStreamPolisher::shared().sessionID();
        request.result = run.result;
        request.text = text;
        request.mode = run.snapshot.inputMode;
        request.polishLevel = services_.settings->polishLevel();
        request.effectivePolishLevel = run.effectivePolishLevel;
        request.enforceMinimumPolishLevel = services_.settings->enforceMinimumPolishLevel();
        request.hasActiveCleanupTrigger = run.longCleanupTrigger;
        request.runsAutomaticCloudCleanup = run.cloudCleanup;
        request.hasUtilityIntent = run.utilityDispatch;
        request.outputMode = services_.settings->outputMode();
        request.allowsTranscriptPersistence = run.recordHistory && run.historyEntryId.has_value();
        request.autoInject = run.autoInject;
        request.instantSelectedTextRewriteEnabled = services_.settings->instantSelectedTextRewriteEnabled();
        request.routing = run.routing;
        request.isThoughtAwareSmartDictation = run.thoughtAwareSmart;
        request.shouldPreferSmartStructuredDictation = run.smartFormatting;
        request.shouldRunLocalLongCleanup = run.localLongCleanup;
        request.shouldBlockMixedThoughtAwareUtility = run.mixedUtilityBlock;
        request.notchOwnsResearchStatus = run.notchOwnsResearchStatus;
        request.capturedSelection = s.capturedSelection;
        request.capturedSelectionSnapshot = s.capturedSelectionSnapshot;
        request.processingRequest = *run.request;
        request.processingResult = *run.processing;
        request.historyEntryId = run.historyEntryId;
        request.preCleanupText = run.preCleanupText;
        request.recentExternalDictationContext = run.recentContext;
        request.laterDecisionReplacement = run.laterDecisionReplacement;
        request.cleanupTrigger = run.cleanupTrigger;
        request.formattingDecision = run.formattingDecision;
        s.polishTask = request.token;
        PostTranscriptionTaskStarter defaultStarter;
        PostTranscriptionTaskStarter& starter = services_.postTask ? *services_.postTask : defaultStarter;
        if (!starter.start(request)) {
            s.polishTask.reset();
            endUnavailable(run, QStringLiteral("model clean-up"), QStringLiteral("The clean-up did not run. The transcript is kept in history."));
        }
        return;
    }
    logDeliveryOfCompletion(QStringLiteral("⚡"), QStringLiteral("FAST PATH: No LLM processing needed - finalizing immediately"));
    if (run.autoInject && !text.isEmpty())
        return;
    if (services_.latency) {
        services_.latency->notePostProcessingRoute(QStringLiteral("stage0_fast_path"));
        services_.latency->notePostProcessingCompleted();
    }
    cycle_->completeOverlayWithoutInjection(true, std::nullopt, false, run.cycleID);
}

}  // namespace ploxen
