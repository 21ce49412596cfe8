#pragma once

// Speech as the shell drives it: provider readiness and warm-up, the transcription manager, the
// wake phrase and live-preview transcription. Without a recognizer every question gets the answer
// of an idle service and a live-preview transcription fails as "ProviderUnavailable".

#include "platform/CancellationToken.h"
#include "records/DictationLivePreviewTranscript.h"

#include <QByteArray>
#include <QString>
#include <QUuid>

#include <qcoro6/qcoro/qcorotask.h>

#include <optional>

namespace ploxen {

class AppDelegate;

class SpeechService {
public:
    virtual ~SpeechService() = default;
    virtual void startBackgroundLocalTranscriptionPreparationIfNeeded(const QString& /*reason*/) {}
    virtual bool isTranscriptionInProgress() const { return false; }
    virtual bool isEffectiveProviderPreparing() const { return false; }
    virtual bool isEffectiveProviderUsable() const { return false; }
    // The launch's preparation of on-device transcription (the start-up warm-up asks for it; its
    // hint is the delegate's).
    virtual void startStartupWarmupIfNeeded() {}
    virtual void startMicrophoneNameMonitoringIfNeeded() {}
    // The transcription manager and the wake-phrase listener hold the delegate weakly. False when
    // there is no transcription manager to take it.
    virtual bool setTranscriptionDelegate(AppDelegate* /*delegate*/) { return false; }
    virtual void setWakeWordDelegate(AppDelegate* /*delegate*/) {}
    virtual void updateWakeWordListeningState(const QString& /*reason*/) {}
    virtual void stopWakeWordListening() {}
    // A meeting records (or is paused, or about to record): for the wake phrase, a recording.
    virtual bool isMeetingRecording() const { return false; }
    // Transcribes a WAV snapshot of the recording so far with the selected provider, tagged with
    // the cycle; no language hint, no timestamps, no cloud fallback for completed chunks.
    virtual QCoro::Task<LivePreviewTranscription> transcribeForLivePreview(QByteArray audio, std::optional<QUuid> cycleID,
                                                                          CancellationToken token);
};

}  // namespace ploxen
