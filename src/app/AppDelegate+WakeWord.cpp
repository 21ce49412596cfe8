// The delegate's answers to the wake-phrase listener and to the legacy transcription manager.

#include "app/AppDelegate.h"
#include "app/WakeInlineCommands.h"
#include "dictation/RecordingCycleService.h"
#include "input/HotkeyService.h"
#include "platform/Log.h"
#include "settings/SettingsStore.h"
#include "speech/SpeechService.h"
#include "speech/WakeInlineRouting.h"

namespace ploxen {

void AppDelegate::wakeWordDetected(const QString& phrase, float confidence, const std::optional<QString>& trailingText)
{
    // Heard while a command only waits for the user's answer to its question: what the phrase
    // begins takes the pipeline as a key press would, and the question stays up.
    if (settings_.wakeWordEnabled() && !state_.isRecording && services_.hotkeys->isProcessing() && cycleControl_.isProcessingWatchdogHeld()) {
        LogLine(QStringLiteral("[Ploxen]"), QStringLiteral("🛡️")).text(QStringLiteral("Wake phrase begins beside a command waiting for its confirmation"));
        services_.hotkeys->setProcessing(false);
    }
    WakeInlineRouting::Operations ops;
    ops.wakeWordEnabled = [this] { return settings_.wakeWordEnabled(); };
    // A meeting's speech is never a command: a phrase heard in it is ignored as in a dictation.
    ops.isRecording = [this] { return state_.isRecording || services_.speech->isMeetingRecording(); };
    ops.isProcessing = [this] { return services_.hotkeys->isProcessing(); };
    ops.workTimerEnabled = [this] { return settings_.enableWorkTimer(); };
    ops.settingsLanguage = [this] { return settings_.language(); };
    ops.startWakeRecording = [this] {
        services_.recordingCycle->startRecording(false, InputMode::dictation, RecordingTriggerSource::wakeWord);
    };
    ops.runInlineUtterance = [this](const PloxenTranscriptionResult& result, bool isAICommand) {
        services_.recordingCycle->handOffTranscribedUtterance(result, isAICommand ? InputMode::aiCommand : InputMode::dictation,
                                                              TranscribedUtteranceOrigin::wakePhrase);
    };
    WakeInlineCommands::bind(ops, settings_);
    WakeInlineRouting::wakeWordDetected(ops, phrase, confidence, trailingText);
}

void AppDelegate::wakeWordError(WakeWordManagerError, const QString& description)
{
    LogLine(QStringLiteral("[Ploxen]"), QStringLiteral("⚠️")).text(QStringLiteral("Wake word error: ") + description);
}

void AppDelegate::transcriptionCompleted(const PloxenTranscriptionResult& result)
{
    services_.recordingCycle->handOffTranscribedUtterance(result, InputMode::dictation, TranscribedUtteranceOrigin::transcriptionManager);
}

void AppDelegate::transcriptionFailed(const std::optional<TranscriptionError>& error, const std::optional<SpeechError>& providerError)
{
    // No dictation cycle waits for this manager's results: the failure is only logged.
    QString kind = providerError ? providerError->typeName() : QStringLiteral("unknown");
    if (error == TranscriptionError::invalidInput)
        kind = QStringLiteral("invalidInput");
    else if (error == TranscriptionError::emptyResult)
        kind = QStringLiteral("emptyResult");
    LogLine(QStringLiteral("[Ploxen]"), QStringLiteral("⚠️")).text(QStringLiteral("Transcription failed")).kv(QStringLiteral("error"), kind);
}

void AppDelegate::transcriptionPartialResult(const QString& text, float progress)
{
    services_.recordingCycle->transcriptionPartialResult(text, progress);
}

}  // namespace ploxen
