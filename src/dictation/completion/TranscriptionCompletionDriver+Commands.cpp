// The completion driver's spoken commands: voice commands (a status-only command runs here at
// once, a note once its write was tried, any other in its own task) and the decision logs of command routing with the research
// ownership and the follow-up hint.

#include "diagnostics/DictationLatencyTelemetry.h"
#include "dictation/completion/TranscriptionCompletionDriver.h"

#include "delivery/TextDelivery.h"
#include "dictation/DictationCycleControl.h"
#include "dictation/RecordingCycle.h"
#include "dictation/completion/DictationProcessingPolicy.h"
#include "dictation/completion/TranscriptionCompletionRun.h"
#include "dictation/completion/VoiceCommandService.h"
#include "dictation/completion/VoiceCommandTask.h"
#include "platform/Async.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"
#include "records/AppNotifications.h"
#include "settings/NoteCommandNormalizer.h"

#include <QPointer>

namespace ploxen {

namespace {

void logDriverCommands(const QString& emoji, const QString& text)
{
    LogLine(QStringLiteral("[Ploxen]"), emoji).text(text);
}

QString trueFalseOfCommands(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// A confidence as the logs show it: percent, cut to an integer.
int percentOfCommands(double confidence)
{
    return int(confidence * 100);
}

}  // namespace

// --- Voice commands ------------------------------------------------------------------------------------

bool TranscriptionCompletionDriver::handleVoiceCommand(TranscriptionCompletionRun& run)
{
    // The absent subsystem's answers; it outlives any task that could be started from it.
    static VoiceCommandService absent;
    VoiceCommandService& commands = services_.voiceCommands ? *services_.voiceCommands : absent;
    // The grammar reads the command without the padding said around it; the editing commands
    // then read that text's normalised form (the routing's is of the words as said).
    const bool padded = !run.preflight.intentCommandText.isEmpty();
    const QString& text = padded ? run.preflight.intentCommandText : run.snapshot.rawText;
    VoiceCommandService::ParseContext context;
    if (!padded)
        context.normalizedCommandText = run.preflight.normalizedCommandText;
    context.readsSpokenEdits = run.snapshot.inputMode != DictationJobInputMode::agentCommand;
    const std::optional<VoiceCommandService::Parsed> parsed = commands.parse(text, context);
    if (!parsed)
        return false;
    // A note with words of its own is that note, whatever is selected (and the selection stays as
    // it is). One that points at the selection ("note this") gives way to the selection's capture,
    // or, where nothing would capture it, is the selected text itself: never typed over it.
    VoiceCommand command = parsed->command;
    if (command.kind() == VoiceCommand::Kind::note && !DictationProcessingPolicy::noteCarriesItsOwnWords(command.text())
        && DictationProcessingPolicy::shouldBypassSelectionCaptureForNote(text, run.preflight.shouldPreferSelectionCaptureRouting,
                                                                          run.externalSelectionAtPress)) {
        if (run.preflight.shouldPreferSelectionCaptureRouting || run.externalSelectionText.isEmpty()) {
            logDriverCommands(QStringLiteral("🧭"),
                              QStringLiteral("Bypassing generic note shortcut to preserve selection/screen capture routing"));
            return false;
        }
        logDriverCommands(QStringLiteral("🧭"), QStringLiteral("Note command points at the selection: the selected text is the note"));
        command = VoiceCommand::note(run.externalSelectionText);
    }
    logDriverCommands(QStringLiteral("🎛️"), QStringLiteral("Voice command detected: %1 (prefix: %2, words: %3)")
                                                  .arg(parsed->meta.matchedRule, trueFalseOfCommands(parsed->meta.usedPrefix))
                                                  .arg(parsed->meta.wordCount));
    if (command.isStatusOnlyCommand())
        runStatusOnlyCommand(run, commands, command);
    else
        startVoiceCommandTask(run, commands, command);
    return true;
}

void TranscriptionCompletionDriver::runStatusOnlyCommand(TranscriptionCompletionRun& run, VoiceCommandService& commands,
                                                         const VoiceCommand& command)
{
    if (!command.confirmsOnlyOnceStored()) {
        presentStatusOnlyResult(run.cycleID, run.snapshot.inputMode, command, commands.execute(command));
        return;
    }
    // Its result waits for the disk; a cycle that has moved on by then shows nothing of it.
    const auto awaitStored = [](TranscriptionCompletionDriver* driver, std::weak_ptr<int> alive, QPointer<RecordingCycle> cycle,
                                VoiceCommandService& service, VoiceCommand stored, DictationCycleID id,
                                DictationJobInputMode mode) -> QCoro::Task<void> {
        QCoro::Task<CommandExecutionResult> running = service.executeAsync(stored, CancellationToken());
        const CommandExecutionResult result = co_await std::move(running);
        if (alive.expired() || !cycle || !cycle->control().apply([] {}, id))
            co_return;
        driver->presentStatusOnlyResult(id, mode, stored, result);
    };
    startDetached(awaitStored(this, alive_, QPointer<RecordingCycle>(cycle_), commands, command, run.cycleID, run.snapshot.inputMode),
                  QStringLiteral("voice_command_stored"));
}

void TranscriptionCompletionDriver::presentStatusOnlyResult(const DictationCycleID& cycleID, DictationJobInputMode inputMode,
                                                            const VoiceCommand& command, const CommandExecutionResult& result)
{
    DictationCycleState& s = cycle_->control().state();
    RecordingCyclePresentation* ui = cycle_->presentation();
    QPointer<RecordingCycle> cycle(cycle_);

    if (command.kind() == VoiceCommand::Kind::note && result.didExecute && result.createdObjectRef && ui) {
        const QUuid noteId = QUuid::fromString(*result.createdObjectRef);
        if (!noteId.isNull()) {
            ui->showNotePreview(NoteCommandNormalizer::normalizeForCapture(command.text()), noteId, 4.0, [cycle, noteId] {
                if (cycle && cycle->presentation())
                    cycle->presentation()->openNotes(noteId);
            });
        }
    }
    if (!result.userVisibleStatus.isEmpty()) {
        cycle_->showContextualToast(result.userVisibleStatus);
        if (ui) {
            if (inputMode == DictationJobInputMode::aiCommand)
                ui->presentAICommandProcessingStatus(result.userVisibleStatus, QStringLiteral("voice_command_status"));
            else
                ui->updateMessageComposeProcessingStatus(result.userVisibleStatus, QStringLiteral("voice_command_status"));
        }
    }

    const DictationCycleOutcome outcome = result.didExecute
                                              ? DictationCycleOutcome::completedWithoutInjection(true)
                                              : DictationCycleOutcome::failed(QStringLiteral("status_only_command_failed"));
    if (!cycle_->control().finishCycle(outcome, cycleID))
        return;
    // No delivery ends this cycle, so its latency attempt is closed here as done; left open, the
    // next dictation would close it as failed. A failed finish has closed it already.
    if (result.didExecute && services_.latency)
        services_.latency->finishWithoutInjection(true, std::nullopt);
    // The pill goes back to mini a moment later, unless a newer cycle has begun by then.
    NotificationCenter* notifications = services_.notifications;
    const DictationCycleID finished = cycleID;
    const bool preserveNodePreview = result.didExecute && command.preservesNodePreviewOnReset();
    const auto resetPillLater = [this, cycle, notifications, finished, preserveNodePreview](Duration delay) {
        services_.scheduler->schedule(delay, [cycle, notifications, finished, preserveNodePreview] {
            if (!cycle)
                return;
            cycle->control().applyPostTerminalEffect(
                [cycle, notifications, preserveNodePreview] {
                    if (RecordingCyclePresentation* presentation = cycle->presentation())
                        presentation->resetPillToMini(preserveNodePreview);
                    AppNotifications::post(*notifications, AppNotifications::transcriptionCompleted,
                                           AppNotifications::TranscriptionCompletion::resetResult().userInfo());
                },
                finished);
        });
    };
    if (result.didExecute) {
        if (ui) {
            ui->triggerConfirmationPoof();
            ui->setPillState(RecordingCyclePresentation::PillState::success);
        }
        resetPillLater(std::chrono::milliseconds(1150));
        AppNotifications::post(*services_.notifications, AppNotifications::transcriptionCompleted,
                               AppNotifications::TranscriptionCompletion::succeeded().userInfo());
    } else {
        if (operations_.playErrorSound)
            operations_.playErrorSound();
        if (ui)
            ui->setPillState(RecordingCyclePresentation::PillState::error);
        resetPillLater(std::chrono::milliseconds(1000));
    }
    s.currentRecordingTrigger = RecordingTriggerSource::hotkey;
    if (ui)
        ui->updateWakeWordListeningState(QStringLiteral("transcriptionCompleted:statusOnlyCommand"));
}

void TranscriptionCompletionDriver::startVoiceCommandTask(TranscriptionCompletionRun& run, VoiceCommandService& commands,
                                                          const VoiceCommand& command)
{
    QPointer<RecordingCycle> cycle(cycle_);
    const std::weak_ptr<int> alive = alive_;
    TextDelivery* delivery = services_.delivery;
    VoiceCommandTask::Operations ops;
    // The cycle's teardown (Escape, a new recording) calls off a command that is still waiting.
    DictationCycleState& s = cycle_->control().state();
    const CancellationToken token;
    if (s.polishTask)
        s.polishTask->cancel();
    s.polishTask = token;
    ops.executeAsync = [&commands, token](VoiceCommand c) { return commands.executeAsync(std::move(c), token); };
    // The driver, the cycle or the delivery gone means the application is going away.
    ops.mayApplyEffect = [cycle, alive](const DictationCycleID& id) {
        return !alive.expired() && cycle && cycle->control().apply([] {}, id);
    };
    ops.showContextualToast = [cycle](const QString& text) {
        if (cycle)
            cycle->showContextualToast(text);
    };
    ops.currentInputMode = [cycle] {
        return cycle ? DictationJobInputModes::from(cycle->control().state().currentInputMode) : DictationJobInputMode::dictation;
    };
    ops.isTriggerKeyRecording = [cycle] {
        return cycle && cycle->control().state().currentRecordingTrigger == RecordingTriggerSource::hotkey;
    };
    ops.presentAICommandProcessingStatus = [cycle](const QString& text, const QString& phase) {
        if (cycle && cycle->presentation())
            cycle->presentation()->presentAICommandProcessingStatus(text, phase);
    };
    ops.presentDeterministicLoadingStatus = [cycle](const QString& text, const QString& phase, const QString& owner) {
        if (cycle && cycle->presentation())
            cycle->presentation()->presentDeterministicLoadingStatus(text, phase, owner);
    };
    ops.deliver = [delivery](const TextDeliveryService::Injection& injection) {
        return delivery ? delivery->injectTextRespectingAssistantFocus(injection) : TextDeliveryDisposition::failed;
    };
    ops.completeOverlayAfterFirstInjection = [delivery](const QString& source) {
        return delivery && delivery->completeOverlayAfterFirstInjection(source);
    };
    ops.copyTextForManualPaste = [delivery](const QString& text) { return delivery && delivery->copyTextForManualPaste(text); };
    ops.completeOverlayWithoutInjection = [cycle](bool success, const std::optional<QString>& message, const DictationCycleID& id) {
        return cycle && cycle->completeOverlayWithoutInjection(success, message, false, id);
    };
    startDetached(VoiceCommandTask::run(std::move(ops), run.cycleID, command, run.snapshot.inputMode), QStringLiteral("voice_command"));
}

// --- Command routing decisions -------------------------------------------------------------------------

void TranscriptionCompletionDriver::noteCommandRouting(TranscriptionCompletionRun& run)
{
    const CompletionHandOffs::CommandRouting& r = run.routing;
    const DictationJobInputMode mode = run.snapshot.inputMode;
    const bool aiCommand = mode == DictationJobInputMode::aiCommand;
    if (r.research && r.research->wasRescued && r.research->topicChars > 0)
        logDriverCommands(QStringLiteral("📚"), QStringLiteral("RESEARCH INTENT RESCUED source=%1 topicChars=%2")
                                                     .arg(r.research->source)
                                                     .arg(r.research->topicChars));
    if (r.research && r.research->forcedWebSource && r.research->topicChars > 0)
        logDriverCommands(QStringLiteral("📚"),
                          QStringLiteral("WEBSEARCH OVERRIDE source=web topicChars=%1").arg(r.research->topicChars));
    if (aiCommand) {
        TextDelivery::logFnControlTrace(QStringLiteral("parse_intent"),
                                        {{QStringLiteral("detectedIntent"), r.detectedIntentCategory},
                                         {QStringLiteral("research"), trueFalseOfCommands(r.hasResearchIntent)},
                                         {QStringLiteral("researchFollowUp"), trueFalseOfCommands(r.hasResearchFollowUpIntent)},
                                         {QStringLiteral("composeSuppressesResearch"), trueFalseOfCommands(r.composeSuppressesResearch)},
                                         {QStringLiteral("utilityMath"), trueFalseOfCommands(r.routesAsMath)}});
    }

    // Research ownership: research said as an AI command stays on the pill alone; otherwise the
    // notch owns the status while it presents the AI command (with the compact notch setting on).
    RecordingCyclePresentation* ui = cycle_->presentation();
    const bool overlayOnly = aiCommand && (r.hasResearchIntent || r.hasResearchFollowUpIntent);
    run.notchOwnsResearchStatus = ui && ui->currentNotchOwnsResearchStatus(overlayOnly, aiCommand);

    if (r.hasMessageIntent) {
        // The recipient is the user's words: the log says only whether one was named.
        logDriverCommands(QStringLiteral("📨"), QStringLiteral("MESSAGE INTENT DETECTED! Recipient: %1 (confidence: %2%)")
                                                     .arg(r.hasMessageRecipient ? QStringLiteral("named") : QStringLiteral("unknown"))
                                                     .arg(percentOfCommands(r.messageConfidence)));
        logDriverCommands(QStringLiteral("📨"), QStringLiteral("Will auto-trigger message extraction (ignoring Polish Level setting)"));
    }
    if (r.hasCodingIntent)
        logDriverCommands(QStringLiteral("🧠"),
                          QStringLiteral("CODING INTENT DETECTED (confidence: %1%)").arg(percentOfCommands(r.codingConfidence)));
    if (r.hasTranslateIntent)
        logDriverCommands(QStringLiteral("🌍"), QStringLiteral("TRANSLATE INTENT DETECTED → target: ")
                                                     + r.translateTargetLanguage.value_or(QStringLiteral("none")));
    if (r.composedTextCommand && r.composedTextCommand->hasAnyTransform()) {
        const ComposedTextCommandIntent& c = *r.composedTextCommand;
        logDriverCommands(QStringLiteral("🧭"),
                          QStringLiteral("COMPOSED TEXT COMMAND detected translate=%1 target=%2 grammar=%3 rephrase=%4 tone=%5 emailStyle=%6")
                              .arg(c.wantsTranslate ? 1 : 0)
                              .arg(c.targetLanguage.value_or(QStringLiteral("none")))
                              .arg(c.wantsGrammarCorrect ? 1 : 0)
                              .arg(c.wantsRephrase ? 1 : 0)
                              .arg(c.tonality.value_or(QStringLiteral("none")))
                              .arg(c.wantsEmailStyle ? 1 : 0));
        if (services_.delivery)
            services_.delivery->prewarmManagedTextCommandCredentialsIfNeeded(c);
    }
    if (r.hasPromptEnhanceIntent) {
        logDriverCommands(QStringLiteral("🪄"), QStringLiteral("PROMPT ENHANCE INTENT DETECTED"));
        LogLine(QStringLiteral("[Ploxen][PROMPT_ENHANCE_ROUTE]"), QStringLiteral("🪄"))
            .text(QStringLiteral("mode=%1 allowAI=%2 keyword=%3")
                      .arg(r.promptEnhanceRouteMode)
                      .arg(r.promptEnhanceAllowsAI ? 1 : 0)
                      .arg(r.hasPromptEnhanceKeyword ? 1 : 0));
    }
    if (r.research && r.research->topicChars > 0) {
        if (r.research->fromFallbackIntent)
            logDriverCommands(QStringLiteral("📚"), QStringLiteral("RESEARCH INTENT FALLBACK source=%1 topicChars=%2 commandChars=%3 limit=%4")
                                                         .arg(r.research->source)
                                                         .arg(r.research->topicChars)
                                                         .arg(r.research->commandChars)
                                                         .arg(r.research->limit));
        else
            logDriverCommands(QStringLiteral("📚"), QStringLiteral("RESEARCH INTENT DETECTED source=%1 topicChars=%2 limit=%3")
                                                         .arg(r.research->source)
                                                         .arg(r.research->topicChars)
                                                         .arg(r.research->limit));
    }

    if (!r.hasResearchFollowUpIntent) {
        if (!run.notchOwnsResearchStatus && r.allowResearchHotkeyRouting && r.soundsLikeResearchFollowUp) {
            QPointer<RecordingCycle> cycle(cycle_);
            services_.scheduler->schedule(Duration::zero(), [cycle] {
                if (cycle && cycle->presentation())
                    cycle->presentation()->showToast(QStringLiteral("Try: summarize result 2"), 1.15);
            });
        }
    } else {
        logDriverCommands(QStringLiteral("📚"),
                          QStringLiteral("RESEARCH FOLLOW-UP DETECTED → ") + r.researchFollowUpAction.value_or(QStringLiteral("unknown")));
    }
    if (r.detectedIntentCategory != QLatin1String("none") && r.detectedIntentCategory != QLatin1String("message")
        && r.detectedIntentCategory != QLatin1String("coding"))
        logDriverCommands(QStringLiteral("🎯"), QStringLiteral("Intent detected: %1 (confidence: %2%)")
                                                     .arg(r.detectedIntentCategory)
                                                     .arg(percentOfCommands(r.detectedIntentConfidence)));
}

}  // namespace ploxen
