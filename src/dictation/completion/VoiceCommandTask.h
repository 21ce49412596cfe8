#pragma once

// The task that runs a spoken command which inserts text or needs other applications: it waits for
// the command executor, shows the command's status, delivers its text where the user works (or
// copies it for a manual paste) and ends the dictation cycle. After the wait it checks that its
// cycle may still take effects and drops the late result otherwise. Main thread; the task keeps
// its own copy of the operations.

#include "dictation/completion/VoiceCommand.h"
#include "delivery/TextDeliveryService.h"
#include "dictation/DictationCycle.h"
#include "dictation/PendingTranscriptionJob.h"

#include <qcoro6/qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace ploxen {

class VoiceCommandTask {
public:
    // Every member must be set; all are called on the main thread.
    struct Operations {
        std::function<QCoro::Task<CommandExecutionResult>(VoiceCommand command)> executeAsync;
        // Whether effects of the cycle may still be applied (the guard logs a drop).
        std::function<bool(const DictationCycleID& cycle)> mayApplyEffect;
        std::function<void(const QString& text)> showContextualToast;
        // The delegate's input mode and trigger of the moment.
        std::function<DictationJobInputMode()> currentInputMode;
        std::function<bool()> isTriggerKeyRecording;
        std::function<void(const QString& text, const QString& phase)> presentAICommandProcessingStatus;
        std::function<void(const QString& text, const QString& phase, const QString& ownerSourcePrefix)>
            presentDeterministicLoadingStatus;
        std::function<TextDeliveryDisposition(const TextDeliveryService::Injection& injection)> deliver;
        // Finishes the bound cycle as delivered and collapses the pill; whether it finished it.
        std::function<bool(const QString& source)> completeOverlayAfterFirstInjection;
        // Whether the text is now on the clipboard.
        std::function<bool(const QString& text)> copyTextForManualPaste;
        // Finishes `cycle` completed without injection and, only when that finished it, completes
        // the pill with the message; whether it finished it.
        std::function<bool(bool success, const std::optional<QString>& message, const DictationCycleID& cycle)>
            completeOverlayWithoutInjection;
    };

    // Runs `command` for `cycle`; `mode` is the dictation's own input mode.
    static QCoro::Task<void> run(Operations ops, DictationCycleID cycle, VoiceCommand command, DictationJobInputMode mode);

    // The end of a command whose text could be neither inserted nor copied.
    static QString notCopiedMessage();
};

}  // namespace ploxen
