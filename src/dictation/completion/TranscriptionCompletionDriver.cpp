/*
 * Takes a finished transcription from the recording cycle and either ends that cycle, hands the
 * words to a command handler, or passes them on to be routed and processed as text.
 * transcriptionCompleted drops stale results, freezes the inputs into a TranscriptionCompletionRun
 * and gives it to handleDisposition, which acts on the preflight verdict. Runs that survive go
 * through continueAfterPreflight, then planRoute, then finishRoute, each relying on fields the
 * earlier ones filled in. The cycle state is shared and mutable, so the mode and raw text are read
 * from the run's snapshot. A step that ends the run says so by returning false, and nothing after
 * it may deliver the text.
 */
#include "dictation/completion/TranscriptionCompletionDriver.h"

#include "agent/AgentCommandCoordinator.h"
#include "diagnostics/DictationLatencyTelemetry.h"
#include "dictation/DictationCycleControl.h"
#include "dictation/RecordingCycle.h"
#include "dictation/completion/AIPresentationDismissal.h"
#include "dictation/completion/CompletionHandOffs.h"
#include "dictation/completion/DictationProcessingPolicy.h"
#include "dictation/completion/TranscriptionCompletionRun.h"
#include "input/HotkeyService.h"
#include "platform/Unbound.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"
#include "records/AppNotifications.h"
#include "records/DictationProcessingRecord.h"
#include "records/HistoryEntry.h"
#include "settings/AccountDataScope.h"
#include "settings/SettingsStore.h"
#include "text/TextPolisher.h"

#include <QDateTime>

namespace ploxen {

namespace {

void logCompletionDriver(const QString& emoji, const QString& text)
{
    LogLine(QStringLiteral("[Ploxen]"), emoji).text(text);
}

QString jobModeName(DictationJobInputMode mode)
{
    return toString(mode);
}

// The transcript split at spaces, empty pieces dropped.
int spaceSeparatedWordCount(const QString& text)
{
    // Only the space character separates words: "one two\nthree" counts as two, because the line
    // break stays inside the second piece.
    return int(text.split(QLatin1Char(' '), Qt::SkipEmptyParts).size());
}

// Counts the non-blank pieces between '.', '!' and '?'. The appended full stop closes a last
// sentence that has no end mark. "Wait... what" gives 2: "Wait", two empty pieces that are
// skipped, then " what". A decimal such as "3.5" also counts as two, so this is a rough measure.
int sentenceCountOfCompletion(const QString& text)
{
    int count = 0;
    QString piece;
    for (const QChar c : text + QLatin1Char('.')) {
        if (c == QLatin1Char('.') || c == QLatin1Char('!') || c == QLatin1Char('?')) {
            if (!piece.trimmed().isEmpty())
                ++count;
            piece.clear();
        } else {
            piece += c;
        }
    }
    return count;
}

}  // namespace

TranscriptionCompletionDriver::TranscriptionCompletionDriver(Services services, Operations operations)
    : services_(services), operations_(std::move(operations))
{
}

TranscriptionCompletionDriver::~TranscriptionCompletionDriver() = default;

// Step timings use the scheduler's clock, so the scheduler must be set even though the latency
// recorder may be missing. Wall-clock time is used only for the [TIMING] log line.
SteadyTime TranscriptionCompletionDriver::now() const
{
    return services_.scheduler->clock().now();
}

// Records a step that ends at the moment of the call, so it has to be called directly after the
// work it measures. Without a latency recorder it does nothing.
void TranscriptionCompletionDriver::noteStep(const QString& name, SteadyTime startedAt)
{
    if (services_.latency)
        services_.latency->noteProcessingStep(name, startedAt, now());
}

// --- Entry ---------------------------------------------------------------------------------------------

bool TranscriptionCompletionDriver::transcriptionCompleted(const PloxenTranscriptionResult& result, const DictationCycleContext& context)
{
    // The only path that returns false: there is no attached cycle to take the transcript. Once
    // past this check the result counts as taken, even when it is dropped.
    if (!cycle_ || !cycle_->isAttached())
        return false;
    DictationCycleState& s = cycle_->control().state();
    // A completion of another account's dictation is dropped without a word; it took the
    // transcript all the same, so nothing else reports it.
    if (!services_.accountScope->isCurrent(s.dictationAccountLease))
        return true;
    // Drops a result that belongs to no cycle, to a different cycle, or to one that the finalizer
    // no longer lets act. The optional is tested before it is dereferenced, so the order of the
    // conditions matters.
    if (!s.currentDictationCycleID || *s.currentDictationCycleID != context.cycleID
        || !s.dictationCycleFinalizer.canApplyEffect(context.cycleID)) {
        logCompletionDriver(QStringLiteral("🧭"), QStringLiteral("Ignoring transcription completion without active cycle"));
        return true;
    }
    // Lives until this function returns, so the binding to the cycle covers handleDisposition and
    // everything it calls directly.
    const DictationCycleTaskContext::Binding bound(context.cycleID);
    if (services_.hotkeys && services_.hotkeys->isProcessing())
        s.processingLastProgressAt = now();
    // Stops the heartbeat of the stage that just ended. continueAfterPreflight starts a new one
    // under another name, for dictation only.
    cycle_->control().cancelDictationHeartbeat();
    s.lastTranscriptionFailureAt.reset();
    s.lastTranscriptionFailureMessage.reset();

    SettingsStore& settings = *services_.settings;
    const QString trimmed = result.text.trimmed();
    // The stop phrase counts only in a recording started by the wake word; the same words dictated
    // after a hotkey press are ordinary text. The comparison uses the trimmed text, while the
    // snapshot below receives the untrimmed one.
    const bool stopPhrase = s.currentRecordingTrigger == RecordingTriggerSource::wakeWord && operations_.isWakeStopPhrase
                            && operations_.isWakeStopPhrase(trimmed, settings.wakeWordStopPhrasesEnabled());

    // The run is a local object passed on by reference, so it ends with this call. Work that
    // continues later has to hold its own copy of what it needs.
    TranscriptionCompletionRun run;
    run.result = result;
    run.cycleID = context.cycleID;
    // The mode recorded for the transcription under way, if there is one. currentInputMode may
    // have changed since, so freeze receives both.
    const std::optional<DictationJobInputMode> activeMode =
        s.processing.activeTranscriptionInputMode
            ? std::optional(DictationJobInputModes::from(*s.processing.activeTranscriptionInputMode))
            : std::nullopt;
    const DictationJobInputMode currentMode = DictationJobInputModes::from(s.currentInputMode);
    run.snapshot = TranscriptionCompletionCoordinator::freeze(context.cycleID, activeMode, currentMode,
                                                              s.processing.pendingTranscriptionJob, s.lastAudioCaptureEvidence,
                                                              s.currentAudioFileId, result.text, stopPhrase);
    if (activeMode && *activeMode != currentMode) {
        logCompletionDriver(QStringLiteral("🧭"), QStringLiteral("Frozen transcription mode %1 overriding drifted currentInputMode %2")
                                                      .arg(jobModeName(*activeMode), jobModeName(currentMode)));
    }
    // Cleared only after the snapshot and the drift check have read it; otherwise the mode of this
    // transcription would carry over to the next one.
    s.processing.activeTranscriptionInputMode.reset();

    logCompletionDriver(QStringLiteral("✅"),
                        QStringLiteral("Transcription completed chars=%1 latencyMs=%2").arg(result.text.size()).arg(result.latencyMs));
    LogLine(QStringLiteral("[TIMING]"), QStringLiteral("⏱️"))
        .text(QStringLiteral("Transcription COMPLETE at %1").arg(double(QDateTime::currentMSecsSinceEpoch()) / 1000.0, 0, 'f', 3));
    if (services_.latency)
        services_.latency->noteTranscriptionCompleted(
            DictationLatencyTranscription{result.provider, result.model, result.isLocal, result.latencyMs, std::nullopt});
    run.preflightStartedAt = now();

    // The minimum polish rule is told whether this is a dictation, judged by the frozen mode and
    // not by the cycle's current one.
    const bool plainDictation = run.snapshot.inputMode == DictationJobInputMode::dictation;
    run.effectivePolishLevel =
        DictationProcessingPolicy::polishLevelAfterMinimumEnforcement(settings.polishLevel(), settings.enforceMinimumPolishLevel(), plainDictation);
    run.autoInject = settings.autoInject();
    // Automated test recordings leave no trace in the history or in the last-transcript settings.
    // It is read now because dismiss later sets the trigger back to hotkey, which would hide where
    // the recording came from.
    run.recordHistory = s.currentRecordingTrigger != RecordingTriggerSource::qaAutomation;

    handleDisposition(run);
    return true;
}

// --- Preflight verdicts --------------------------------------------------------------------------------

void TranscriptionCompletionDriver::handleDisposition(TranscriptionCompletionRun& run)
{
    DictationCycleState& s = cycle_->control().state();
    SettingsStore& settings = *services_.settings;
    const TranscriptionCompletionPreflightDisposition& disposition = run.snapshot.disposition;
    // Most verdicts end the run inside their case with a return. Those that break go on to
    // continueAfterPreflight: continueProcessing, a silent recovery without saved audio, and an
    // empty meeting transcript.
    switch (disposition.kind()) {
    case TranscriptionCompletionPreflightDisposition::Kind::rejectTranscriptSanity: {
        // Dereferenced unchecked: a disposition of this kind must carry its sanity decision.
        const TranscriptSanityDecision verdict = *disposition.sanityDecision();
        const QString message = verdict == TranscriptSanityDecision::rejectLikelyHallucination
                                    ? QStringLiteral("No reliable speech was detected. The audio is saved for retry.")
                                    : QStringLiteral("No speech was detected. The audio is saved for retry.");
        // With saved audio the user is offered a retry and the method stops there. The history
        // entry, the latency end and the overlay message below belong to the case without audio.
        if (s.currentAudioFileId) {
            cycle_->presentRecoverableDictationFailure(message, *s.currentAudioFileId, toString(verdict));
            return;
        }
        LogLine(QStringLiteral("[Ploxen]"), QStringLiteral("🚫"))
            .text(QStringLiteral("Transcript sanity blocked delivery without retry audio reason=%1").arg(toString(verdict)));
        // With no audio to retry, the entry keeps a placeholder text along with the heard words
        // and a record of why they were rejected.
        if (run.recordHistory) {
            DictationProcessingRecord record = DictationProcessingRecords::sanityRejected(
                verdict, run.result.isLocal ? DictationProcessingBackend::local : DictationProcessingBackend::cloud,
                s.capturedExternalDeliveryTarget ? std::optional(s.capturedExternalDeliveryTarget->bundleIdentifier) : std::nullopt);
            settings.addHistoryEntry(QUuid::createUuid(), HistoryEntry::failurePlaceholderText(message), heardWords(run),
                                     run.result.latencyMs, run.result.isLocal, 0, std::nullopt, record);
        }
        if (services_.latency)
            services_.latency->finishWithoutInjection(false, toString(verdict));
        // Uses its own wording instead of message, which promises saved audio that does not exist
        // on this path.
        cycle_->completeOverlayWithoutInjection(false, QStringLiteral("No reliable speech was detected. Nothing was pasted."), false,
                                                run.cycleID);
        return;
    }
    case TranscriptionCompletionPreflightDisposition::Kind::offerSilentRecovery:
        if (s.currentAudioFileId) {
            cycle_->presentRecoverableDictationFailure(QStringLiteral("No transcript was returned. Your audio is saved for retry."),
                                                       *s.currentAudioFileId, disposition.recoveryDecision()->reason);
            return;
        }
        // Without saved audio there is no retry to offer, so the result goes through the normal
        // steps like any other.
        break;
    case TranscriptionCompletionPreflightDisposition::Kind::cancelWakeStopPhrase:
        logCompletionDriver(QStringLiteral("🛑"), QStringLiteral("Wake stop phrase detected - suppressing dictation output"));
        dismiss(run, QStringLiteral("wake_stop_phrase"), QStringLiteral("transcriptionCompleted:wakeStopPhrase"), false);
        return;
    case TranscriptionCompletionPreflightDisposition::Kind::rejectKnownHallucination:
        logCompletionDriver(QStringLiteral("🚫"),
                            QStringLiteral("Whisper hallucination detected chars=%1 - silent dismiss").arg(run.snapshot.rawText.size()));
        dismiss(run, QStringLiteral("hallucination_filter"), QStringLiteral("transcriptionCompleted:hallucination"), false);
        return;
    case TranscriptionCompletionPreflightDisposition::Kind::emptyResult:
        // dismiss writes the same two settings, but an empty meeting transcript does not go
        // through dismiss and needs them set here.
        if (run.recordHistory) {
            settings.lastRecordingSilent = true;
            settings.lastTranscriptText = std::nullopt;
        }
        if (run.snapshot.inputMode != DictationJobInputMode::meeting) {
            dismiss(run, QStringLiteral("empty_result"), QStringLiteral("transcriptionCompleted:emptyResult"), true);
            return;
        }
        // An empty meeting transcript ends its cycle; the later steps find nothing to do.
        cycle_->control().finishCycle(DictationCycleOutcome::cancelled(QStringLiteral("empty_meeting_result")), run.cycleID);
        break;
    case TranscriptionCompletionPreflightDisposition::Kind::continueProcessing:
        break;
    }
    // False means the run has been ended or handed to another handler. Planning a route after that
    // could deliver the same words a second time.
    if (!continueAfterPreflight(run))
        return;
    planRoute(run);
    finishRoute(run);
}

// Ends a run that produces no text and returns the cycle to its resting state. reason goes to the
// cycle outcome and the latency record, wakeWordReason to the wake-word listener, and
// emptyResultHint chooses between a short notice and a plain reset of the pill.
void TranscriptionCompletionDriver::dismiss(TranscriptionCompletionRun& run, const QString& reason, const QString& wakeWordReason,
                                            bool emptyResultHint)
{
    DictationCycleState& s = cycle_->control().state();
    // Acts as the gate: if the cycle refuses to finish, someone else has already ended it or it is
    // not this run's, and none of the resets below may touch the state.
    if (!cycle_->control().finishCycle(DictationCycleOutcome::cancelled(reason), run.cycleID))
        return;
    if (services_.latency)
        services_.latency->finishCancelled(reason);
    if (run.recordHistory) {
        services_.settings->lastRecordingSilent = true;
        services_.settings->lastTranscriptText = std::nullopt;
    }
    if (reason == QLatin1String("hallucination_filter") && operations_.playErrorSound)
        operations_.playErrorSound();
    s.aiCommandPresentationState = AICommandPresentationState::idle;
    // Only the two command modes have an AI presentation to take down. The frozen mode is tested,
    // since currentInputMode is reset further below.
    if (run.snapshot.inputMode == DictationJobInputMode::aiCommand || run.snapshot.inputMode == DictationJobInputMode::agentCommand) {
        // Some reasons may map to no dismissal. The presentation effects are then skipped, but the
        // interaction token and the owner are still reset.
        const std::optional<QString> dismissal = AIPresentationDismissal::reason(reason);
        if (RecordingCyclePresentation* ui = cycle_->presentation(); ui && dismissal) {
            DictationCycleControl& control = cycle_->control();
            AIPresentationDismissal::Operations effects;
            // The cycle was finished at the top of this method, so effects on the presentation are
            // offered through the control's post-terminal route, with the cycle's identifier. The
            // callbacks borrow ui and control and must not outlive them.
            effects.applyPostTerminalEffect = [&control](const std::function<void()>& effect, const DictationCycleID& cycle) {
                return control.applyPostTerminalEffect(effect, cycle);
            };
            effects.setNotchAIPresentationPinned = [ui](bool pinned, const QString& why) { ui->setNotchAIPresentationPinned(pinned, why); };
            effects.hideNotch = [ui](bool force) { ui->hideNotch(force); };
            effects.handAIPresentationToOverlay = [ui](const QString& phase, const std::optional<QUuid>& token) {
                ui->handAIPresentationToOverlay(phase, token);
            };
            AIPresentationDismissal::apply(run.cycleID, *dismissal, effects);
        }
        s.aiInteractionToken.reset();
        s.aiUIOwner = AIUIOwner::overlay;
    }
    // Mode and trigger go back to dictation and hotkey so that a command or wake-word recording
    // does not colour the next one. This comes before the wake-word listening state is updated.
    s.currentInputMode = InputMode::dictation;
    s.currentRecordingTrigger = RecordingTriggerSource::hotkey;
    if (RecordingCyclePresentation* ui = cycle_->presentation()) {
        if (emptyResultHint)
            ui->showTransientProcessingInfo(QStringLiteral("Couldn't catch that"), 1.7, RecordingCyclePresentation::HintStyle::notice);
        else
            ui->resetPillToMini(false);
    }
    AppNotifications::post(*services_.notifications, AppNotifications::transcriptionCompleted,
                           AppNotifications::TranscriptionCompletion::resetResult().userInfo());
    if (RecordingCyclePresentation* ui = cycle_->presentation())
        ui->updateWakeWordListeningState(wakeWordReason);
}

// Closes a run whose handler returned false, meaning it did not take the request. It logs which
// feature was wanted, ends the latency record and shows the message in the overlay. The run is
// over afterwards, so callers must not go on to routing.
void TranscriptionCompletionDriver::endUnavailable(TranscriptionCompletionRun& run, const QString& what, const QString& message)
{
    logUnbound(what);
    if (services_.latency)
        services_.latency->finishWithoutInjection(false, QStringLiteral("completion_unavailable"));
    cycle_->completeOverlayWithoutInjection(false, message, false, run.cycleID);
}

// --- Mode dispatch and command hand-offs ---------------------------------------------------------------

void TranscriptionCompletionDriver::handOverCalendarEvent(TranscriptionCompletionRun& run)
{
    // Without supplied hand-offs the local default object stands in, so the calls below need no
    // null check. The reference may point at that local and must not be kept after the method
    // returns.
    CompletionHandOffs defaultHandOffs;
    CompletionHandOffs& handOffs = services_.handOffs ? *services_.handOffs : defaultHandOffs;
    const QString& text = run.snapshot.rawText;
    logCompletionDriver(QStringLiteral("🗓️"), QStringLiteral("Calendar event request handed to the chat rawChars=%1").arg(text.size()));
    // The preflight's command text may be empty; the full transcript then serves as the command.
    const QString& command = run.preflight.intentCommandText.isEmpty() ? text : run.preflight.intentCommandText;
    // "add this to my calendar": the event is the one the selected text names (never this
    // application's own text).
    const DictationCycleState& s = cycle_->control().state();
    // The selection is passed only if the routing says the user meant it, and not if the snapshot
    // shows it is this application's own text. With no snapshot, the captured selection is used as
    // it stands.
    std::optional<QString> selected;
    if (run.routing.addsSelectionToCalendar && !(s.capturedSelectionSnapshot && s.capturedSelectionSnapshot->isPloxenOwned))
        selected = s.capturedSelection;
    if (!handOffs.handleCalendarEventRequest(text, command, run.cycleID, writeAnswerRequestHistory(run), selected))
        endUnavailable(run, QStringLiteral("calendar events"), unboundFailureText());
}

// Sorts the transcript by mode and returns true only if it should be routed and processed as text.
// On false, a handler has taken the words or the run has been ended. The checks go from specific
// to general, so an earlier one claims words that a later one might read differently.
bool TranscriptionCompletionDriver::continueAfterPreflight(TranscriptionCompletionRun& run)
{
    DictationCycleState& s = cycle_->control().state();
    CompletionHandOffs defaultHandOffs;
    CompletionHandOffs& handOffs = services_.handOffs ? *services_.handOffs : defaultHandOffs;
    const DictationJobInputMode mode = run.snapshot.inputMode;
    const QString& text = run.snapshot.rawText;

    const SteadyTime stageStart = now();
    // Dictation moves to its post-processing stage and gets a heartbeat for it. Other modes have
    // no such stage, so any pending dictation processing state is cleared instead.
    if (mode == DictationJobInputMode::dictation) {
        cycle_->control().setDictationLifecycleStage(DictationLifecycleStage::postProcessing, std::nullopt);
        cycle_->control().startDictationHeartbeat(QStringLiteral("dictation_postprocessing"));
    } else {
        cycle_->control().resetPendingDictationProcessingState();
    }
    noteStep(QStringLiteral("lifecycle_transition"), stageStart);

    // Without polish policies thoughtAware keeps its initial value. It is set before the mode
    // checks because the block below, the preflight and planRoute all read it.
    if (const std::shared_ptr<const PolishPolicyServices> policies = services_.polisher->policies())
        run.thoughtAware = policies->analyzeThoughtAware(text);

    if (mode != DictationJobInputMode::dictation && run.thoughtAware.isActive()) {
        // Thought notes may not be mixed with a command.
        if (services_.latency)
            services_.latency->finishCancelled(QStringLiteral("thought_aware_utility_mode_blocked"));
        cycle_->completeOverlayWithoutInjection(false, QStringLiteral("Thought notes cannot be mixed with a command. Nothing was sent."),
                                                false, run.cycleID);
        return false;
    }
    // Translation ends here on every path. It is taken before the command preflight, so words
    // meant for translation are not parsed as a command.
    if (mode == DictationJobInputMode::translate) {
        if (text.isEmpty()) {
            // The target chosen at the start of the recording is dropped along with its picker, so
            // it does not linger after a recording that gave no text.
            s.translateTargetAtRecordingStart.reset();
            if (RecordingCyclePresentation* ui = cycle_->presentation())
                ui->clearTranslationTargetPicker();
            cycle_->completeOverlayWithoutInjection(false, QStringLiteral("Couldn't catch that"), false, run.cycleID);
            return false;
        }
        if (!handOffs.handleTranslateModeTranscription(text, run.result.language, run.cycleID))
            endUnavailable(run, QStringLiteral("translation"), unboundFailureText());
        return false;
    }

    // The snapshot stored in the cycle comes first; the operation is asked only if there is none,
    // and only if it was supplied.
    std::optional<CapturedTextSnapshot> atPress = s.capturedSelectionSnapshot;
    if (!atPress && operations_.capturedSelectionAtPress)
        atPress = operations_.capturedSelectionAtPress();
    // Needs usable text from another application. A selection in this application's own windows
    // gives false, and the to-do request below then gets no selection.
    run.externalSelectionAtPress = atPress && atPress->hasUsableText() && !atPress->isPloxenOwned;
    if (run.externalSelectionAtPress)
        run.externalSelectionText = atPress->normalizedText();
    // Everything after this point that reads run.preflight depends on this call, including
    // planRoute and the calendar hand-over.
    run.preflight = handOffs.commandPreflight(text, mode, run.externalSelectionAtPress, run.thoughtAware.isActive());

    // A to-do is one reading on every road, the chat's of the same words: read before the spoken
    // grammar (whose "remember to ..." or "note down ..." would make it a note), the reminders and
    // the agent.
    if ((mode == DictationJobInputMode::aiCommand || mode == DictationJobInputMode::agentCommand) && handOffs.asksForToDo(text)) {
        logCompletionDriver(QStringLiteral("✅"), QStringLiteral("To-do request handed to the chat rawChars=%1").arg(text.size()));
        // "Add this to my to-do list" over another application's text: the selection is the to-do.
        const std::optional<QString> selected = run.externalSelectionAtPress ? std::optional(run.externalSelectionText) : std::nullopt;
        if (!handOffs.handleToDoRequest(text, run.cycleID, writeAnswerRequestHistory(run), selected))
            endUnavailable(run, QStringLiteral("to-dos"), unboundFailureText());
        return false;
    }
    // So is a note's move to one of the user's drawers: the chat's card, waiting for the user's
    // click, read before the grammar and the routing, whose "move ... to ..." is a file's.
    if ((mode == DictationJobInputMode::aiCommand || mode == DictationJobInputMode::agentCommand) && handOffs.asksToMoveANote(text)) {
        logCompletionDriver(QStringLiteral("✅"), QStringLiteral("Note move handed to the chat rawChars=%1").arg(text.size()));
        // Unlike the to-do request, this hand-off gets no selection: the spoken words alone
        // describe the move.
        if (!handOffs.handleNoteMoveRequest(text, run.cycleID, writeAnswerRequestHistory(run)))
            endUnavailable(run, QStringLiteral("note moves"), unboundFailureText());
        return false;
    }

    if (run.preflight.shouldRunCommandParser) {
        // True means the parser recognised a command and dealt with it, so the run ends. Otherwise
        // the words carry on through analysis and routing.
        if (handleVoiceCommand(run))
            return false;
    } else if (run.preflight.isPlainFnDictation) {
        logCompletionDriver(QStringLiteral("🧭"), QStringLiteral("Skipping voice command parser for plain Fn dictation (no explicit utility trigger)"));
    }
    // Measured from preflightStartedAt, set in transcriptionCompleted, so it includes the
    // lifecycle step noted earlier. Runs that end before this line do not record it.
    noteStep(QStringLiteral("completion_preflight"), run.preflightStartedAt);

    // Recording analysis.
    const double d = s.lastRecordingDuration;
    // Used for the log line only. The limits belong to the longer class: exactly 12 seconds is
    // MEDIUM and exactly 30 is LONG.
    const QString lengthMode = d < 12 ? QStringLiteral("SHORT (silent)") : d < 30 ? QStringLiteral("MEDIUM (fast)") : QStringLiteral("LONG (full)");
    logCompletionDriver(QStringLiteral("🎯"), QStringLiteral("Recording duration: %1s - Mode: %2").arg(d, 0, 'f', 1).arg(lengthMode));
    const int sentences = sentenceCountOfCompletion(text);
    // Must be set before the clean-up trigger is worked out, and planRoute uses the same count for
    // its cloud and short repair decisions.
    run.wordCount = spaceSeparatedWordCount(text);
    // Only a non-empty dictation can get a trigger. In the other cases, or without polish
    // policies, cleanupTrigger keeps its initial value.
    if (mode == DictationJobInputMode::dictation && !text.isEmpty())
        if (const std::shared_ptr<const PolishPolicyServices> policies = services_.polisher->policies())
            run.cleanupTrigger = policies->cleanupTrigger(text, d, run.wordCount);
    // A first answer only: planRoute may clear this flag for a short repair while leaving
    // cleanupTrigger in place.
    run.longCleanupTrigger = run.cleanupTrigger != DictationCleanupTrigger::none;
    // Under 5 seconds the sentence count does not matter. From 5 to just under 10 it must be below
    // five: 8 seconds with 4 sentences qualifies, 8 seconds with 5 does not, and 10 seconds never
    // does.
    run.minimalProcessingCandidate = d < 5 || (d < 10 && sentences < 5);
    logCompletionDriver(QStringLiteral("📊"), QStringLiteral("Text analysis: %1 sentences, %2 words, duration: %3s")
                                                  .arg(sentences)
                                                  .arg(run.wordCount)
                                                  .arg(d, 0, 'f', 1));
    logCompletionDriver(QStringLiteral("⚡"), QStringLiteral("Minimal processing candidate: %1")
                                                  .arg(run.minimalProcessingCandidate ? QStringLiteral("true") : QStringLiteral("false")));
    // Recordings of 12 seconds or more in a mode other than dictation show their text. It runs
    // ahead of the agent branch so that long agent commands are covered too.
    if (mode != DictationJobInputMode::dictation && d >= 12)
        if (RecordingCyclePresentation* ui = cycle_->presentation())
            ui->setTranscribedText(text);

    if (mode == DictationJobInputMode::agentCommand) {
        // The agent's runtime writes no calendar: the event waits for the user's click in the chat.
        // Read as the AI keys read it: said bare, or as said where the padding taken off held the
        // request ("can I get a calendar event …").
        const QString& command = run.preflight.intentCommandText.isEmpty() ? text : run.preflight.intentCommandText;
        // The second question is asked only if the command differs from the full transcript;
        // otherwise it would repeat the first.
        if (handOffs.asksForCalendarEvent(command) || (command != text && handOffs.asksForCalendarEvent(text))) {
            handOverCalendarEvent(run);
            return false;
        }
        logCompletionDriver(QStringLiteral("🤖"), QStringLiteral("Agent command mode - running foreground coordinator"));
        AgentCommandRequest request;
        // The agent gets both the full transcript and the stripped command. The latter may be
        // empty and is passed on unchanged, without the fallback used for the calendar check.
        request.query = text;
        request.commandText = run.preflight.intentCommandText;
        request.hasFinderSelection = handOffs.hasFileManagerSelection(text);
        request.frontmostApplicationName = handOffs.frontmostApplicationName();
        request.useAssistant2Canary = services_.settings->enableAssistant2Canary();
        if (!handOffs.runAgentCommand(request, run.recordHistory, run.cycleID, heardCommandRecord(run)))
            endUnavailable(run, QStringLiteral("agent commands"), unboundFailureText());
        return false;
    }

    const SteadyTime routingStart = now();
    // Looks at the selection text alone. Unlike externalSelectionAtPress, it does not ask which
    // application the text came from.
    const bool hasSelection = s.capturedSelection && !s.capturedSelection->isEmpty();
    run.routing = handOffs.routeCommand(text, mode, run.preflight, hasSelection);
    noteStep(QStringLiteral("command_routing"), routingStart);
    // Also the start time of the route projection step in planRoute, so it is taken right after
    // the routing has been noted.
    run.routingEndedAt = now();
    noteCommandRouting(run);
    // Only continueRouting leaves the switch. The other cases hand the request over and return
    // false, even when the handler refuses it, since endUnavailable has then closed the run.
    switch (handOffs.postRouteDisposition(text, mode, run.routing)) {
    case CompletionHandOffs::PostRoute::generalAssistant:
        logCompletionDriver(QStringLiteral("🧭"),
                            QStringLiteral("General assistant request routed away from clarification promptChars=%1").arg(text.size()));
        // A routing that named no request hands the words over as a question.
        if (!handOffs.handleGeneralAssistantRequest(
                run.routing.generalAssistantRequest.value_or(GeneralAssistantRequestIntent{GeneralAssistantRequestKind::answer, text}),
                text, run.result.language, run.autoInject, run.cycleID, writeAnswerRequestHistory(run)))
            endUnavailable(run, QStringLiteral("assistant answers"), unboundFailureText());
        return false;
    case CompletionHandOffs::PostRoute::universalFallback:
        logCompletionDriver(QStringLiteral("🧭"), QStringLiteral("Fn+Control universal fallback rawChars=%1 queryChars=%2")
                                                      .arg(text.size())
                                                      .arg(run.preflight.normalizedCommandText.size()));
        // Passes the full transcript and the normalised command side by side, so the handler can
        // answer from either wording.
        if (!handOffs.handleUniversalAICommandFallback(text, run.preflight.normalizedCommandText, run.cycleID,
                                                       writeAnswerRequestHistory(run)))
            endUnavailable(run, QStringLiteral("AI command fallback"), unboundFailureText());
        return false;
    case CompletionHandOffs::PostRoute::calendarEvent:
        handOverCalendarEvent(run);
        return false;
    case CompletionHandOffs::PostRoute::unrecognized:
        // The command text is the user's words: only its length reaches the log.
        logCompletionDriver(QStringLiteral("🧭"), QStringLiteral("AI mode parse miss → normalizedChars=%1 | likelyCommand=%2 | followUpLike=%3")
                                                      .arg(run.preflight.normalizedCommandText.size())
                                                      .arg(run.routing.isLikelyAICommandPhrase ? QStringLiteral("true") : QStringLiteral("false"),
                                                           run.routing.soundsLikeResearchFollowUp ? QStringLiteral("true")
                                                                                                  : QStringLiteral("false")));
        // If the suggestions cannot be shown, the user is asked to repeat the command instead of
        // seeing the general failure text used by the other hand-offs.
        if (!handOffs.presentUnrecognizedAICommandSuggestions(text, run.preflight.normalizedCommandText, run.cycleID))
            endUnavailable(run, QStringLiteral("AI command suggestions"), QStringLiteral("I couldn't catch that command. Try again."));
        return false;
    case CompletionHandOffs::PostRoute::continueRouting:
        break;
    }
    // The words are still unclaimed, and preflight, routing and the text analysis are filled in,
    // which is what planRoute needs.
    return true;
}

}  // namespace ploxen
