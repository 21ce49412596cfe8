/*
 * Runs one spoken command as a coroutine with a single suspension: the wait for the executor.
 * Whatever follows happens in one go on the main thread: the guard, the status, then one of three
 * ends. A result without text completes the pill at once, delivered text ends the cycle as an
 * injection or leaves that to a pending paste, and text that found no target goes to the
 * clipboard.
 */
#include "dictation/completion/VoiceCommandTask.h"

#include "platform/Log.h"

namespace ploxen {

QString VoiceCommandTask::notCopiedMessage()
{
    return QStringLiteral("The command's text couldn't be inserted or copied.");
}

QCoro::Task<void> VoiceCommandTask::run(Operations ops, DictationCycleID cycle, VoiceCommand command, DictationJobInputMode mode)
{
    QCoro::Task<CommandExecutionResult> running = ops.executeAsync(command);
    const CommandExecutionResult result = co_await std::move(running);
    // The wait may have outlasted the cycle, so this check comes before the first visible effect;
    // a refused result shows no status and inserts nothing.
    if (!ops.mayApplyEffect(cycle))
        co_return;
    // Made after the wait, so the binding never spans a suspension;
    // `completeOverlayAfterFirstInjection` takes no cycle argument and depends on it.
    const DictationCycleTaskContext::Binding bound(cycle);

    if (!result.userVisibleStatus.isEmpty()) {
        ops.showContextualToast(result.userVisibleStatus);
        const DictationJobInputMode current = ops.currentInputMode();
        // The dictation's own mode wins over a mode the delegate has moved on to.
        if (mode == DictationJobInputMode::aiCommand || current == DictationJobInputMode::aiCommand
            || current == DictationJobInputMode::agentCommand)
            ops.presentAICommandProcessingStatus(result.userVisibleStatus, QStringLiteral("voice_command_async"));
        else
            ops.presentDeterministicLoadingStatus(result.userVisibleStatus, QStringLiteral("voice_command_async"),
                                                  QStringLiteral("message"));
    }

    // An absent text and an empty one are treated alike. On failure the status doubles as the
    // pill's message; on success the pill gets none.
    const QString text = result.optionalInjectionText.value_or(QString());
    if (text.isEmpty()) {
        ops.completeOverlayWithoutInjection(result.didExecute,
                                            result.didExecute ? std::nullopt : std::optional(result.userVisibleStatus), cycle);
        co_return;
    }

    TextDeliveryService::Injection injection;
    injection.text = text;
    injection.injectionMode = PloxenTextInjectionMode::append;
    injection.externalDeliveryPolicy = ExternalDeliveryPolicy::terminalResultRequired;
    const TextDeliveryDisposition disposition = ops.deliver(injection);
    if (ops.currentInputMode() == DictationJobInputMode::dictation && ops.isTriggerKeyRecording()) {
        LogLine(QStringLiteral("[BetaParity]"))
            .text(QStringLiteral("trigger=plain_fn_delivery outcome=%1 panelAllowed=%2 panelLanguage=%3 textLength=%4")
                      .arg(toString(disposition))
                      .arg(0)
                      .arg(QStringLiteral("Command"))
                      .arg(text.size()));
    }
    switch (disposition) {
    case TextDeliveryDisposition::injectedIntoPloxenInput:
    case TextDeliveryDisposition::injectedIntoExternalApp:
        ops.completeOverlayAfterFirstInjection(QStringLiteral("voice-command"));
        co_return;
    case TextDeliveryDisposition::externalDeliveryPending:
        // The delivery ends the cycle when its paste has a result.
        co_return;
    // No target took the text. These outcomes leave the switch for the clipboard fallback below,
    // while the cases above have returned, so delivered or pending text is not copied as well.
    case TextDeliveryDisposition::panelPresented:
    case TextDeliveryDisposition::fallbackToPanel:
    case TextDeliveryDisposition::failed:
        break;
    }
    LogLine(QStringLiteral("[BetaParity]"))
        .text(QStringLiteral("suppressing_generated_text_panel outcome=%1 panelLanguage=%2 textLength=%3")
                  .arg(toString(disposition), QStringLiteral("Command"))
                  .arg(text.size()));
    // Only a text that is on the clipboard counts as a success.
    const bool copied = ops.copyTextForManualPaste(text);
    ops.completeOverlayWithoutInjection(copied, copied ? std::nullopt : std::optional(notCopiedMessage()), cycle);
}

}  // namespace ploxen
