#pragma once

// The delegate operations of the dictation recording cycle and of text delivery. The
// microphone's results go to it unchanged. Without the cycle nothing records.

#include "audio/AudioEngineDelegate.h"
#include "dictation/InputMode.h"
#include "settings/TranslationTargetLanguage.h"
#include "speech/PloxenTranscriptionResult.h"

#include <QMap>
#include <QString>
#include <QUuid>

namespace ploxen {

struct Notification;
struct RunningApplicationInfo;

// Where words that are already text come from: said after the wake phrase, where the user works
// (their text goes to the field in focus as they were said, as a recording's goes to the one in
// focus at its start), or finished by the transcription manager, for no place of the user's.
enum class TranscribedUtteranceOrigin { wakePhrase, transcriptionManager };

class RecordingCycleService : public AudioEngineDelegate {
public:
    ~RecordingCycleService() override = default;
    virtual void startRecording(bool /*locked*/, InputMode /*mode*/, RecordingTriggerSource /*trigger*/) {}
    virtual void stopRecording() {}
    virtual void cancelRecording() {}
    virtual void retryTranscription(const QUuid& /*audioFileId*/) {}
    // Prepares the recognizer a dictation would use again after its setup failed, with its
    // progress and outcome on the pill; nothing while a recording runs or waits to start.
    virtual void retryLocalTranscriptionSetup() {}
    // Words that are already text (said after the wake phrase, or finished by the transcription
    // manager) go on as a finished transcript of `mode` in a cycle of their own. False when they
    // were not taken (no cycle, or a dictation runs).
    virtual bool handOffTranscribedUtterance(const PloxenTranscriptionResult& /*result*/, InputMode /*mode*/,
                                             TranscribedUtteranceOrigin /*origin*/)
    {
        return false;
    }
    // A partial transcript of the transcription manager.
    virtual void transcriptionPartialResult(const QString& /*text*/, float /*progress*/) {}
    virtual void showStillProcessingHintIfNeeded(const QString& /*source*/) {}
    virtual void cancelPendingRecordingStart(const QString& /*reason*/) {}
    // Freezes the active translation target for the recording, shows the picker and returns it.
    virtual TranslationTargetLanguage configureTranslationTargetPickerForRecording() { return {}; }
    virtual QString dictationBadgeLabel() const { return QStringLiteral("Dictation"); }
    virtual void prepareForSystemSleep() {}
    virtual void logFnControlTrace(const QString& /*event*/, const QMap<QString, QString>& /*details*/) {}
    virtual void handleAccountDataChanged() {}
    virtual void handleToggleRecording() {}
    virtual void handleStopLockedRecording() {}
    virtual void handleCancelRecording() {}
    virtual void syncPassiveInputFocusState(const QString& /*reason*/) {}
    virtual void handleAssistantChatInputFocusChanged(const Notification& /*notification*/) {}
    virtual void handlePloxenTextInputFocusChanged(const Notification& /*notification*/) {}
    // The Escape monitors and the text-editing shortcut monitor, and their removal. The set-ups
    // are false when no monitor could be installed.
    virtual bool setupEscKeyMonitor() { return false; }
    virtual bool setupTextEditingKeyMonitor() { return false; }
    virtual void removeKeyMonitors() {}
    // The delegate whose state the cycle works on is going away; nothing of it may be touched later.
    virtual void detachFromDelegate() {}

    // An automation-requested dictation of ready text: where it goes is captured first, then the
    // text takes the road of a recognised dictation. False where nothing can deliver.
    virtual bool captureQAAutomationDeliveryTarget(const RunningApplicationInfo& /*target*/) { return false; }
    virtual bool completeQAAutomationDictation(const QString& /*text*/, const RunningApplicationInfo& /*target*/) { return false; }
    // An automation-requested dictation of a recorded fixture: a processing cycle as if a recording
    // of `durationSeconds` had just been released, delivering into `target`. False when another
    // cycle holds the session.
    virtual bool beginQAAutomationAudioCycle(double /*durationSeconds*/, const RunningApplicationInfo& /*target*/) { return false; }

    // The microphone's results, dropped without a cycle.
    void audioLevelUpdated(float) override {}
    void recordingCompleted(const QByteArray&, const AudioCaptureEvidence&) override {}
    void recordingFailed(const RecordingError&) override {}
    void recordingLimitWarning(int) override {}
    void recordingLimitReached() override {}
};

}  // namespace ploxen
