#pragma once

#include "platform/Scheduler.h"
#include "records/WakeWordConfig.h"

#include <QString>

#include <functional>

namespace ploxen {

// What the listening decision reads from the application delegate and the settings store.
class WakeWordListeningHost {
public:
    virtual ~WakeWordListeningHost() = default;
    virtual bool wakeWordEnabled() const = 0;
    virtual WakeWordConfig wakeWordConfiguration() const = 0;
    virtual bool isRecording() const = 0;
    // The trigger-key manager is processing a dictation.
    virtual bool isHotkeyProcessing() const = 0;
};

// The wake-phrase listener. Starting a running listener or stopping a stopped one is harmless.
class WakeWordListenerControl {
public:
    virtual ~WakeWordListenerControl() = default;
    virtual void updateConfiguration(const WakeWordConfig& config) = 0;
    virtual void startListening() = 0;
    virtual void stopListening() = 0;
};

// The single place that applies the wake-phrase settings and switches listening on or off: it
// listens only while a dictation could be started by voice. Every change of the recording or
// processing state calls `update` afterwards. Main thread.
class WakeWordListeningState {
public:
    WakeWordListeningState(WakeWordListeningHost& host, WakeWordListenerControl& listener);

    void updateWakeWordListeningState(const QString& reason);

private:
    WakeWordListeningHost& host_;
    WakeWordListenerControl& listener_;
};

namespace VoiceStopCommand {
// True when the transcript ends with "stop" or "stopp" as a word of its own sentence: the only
// word, or after a word ending in ".", "!" or "?". Case and surrounding white space are ignored.
bool isTerminalVoiceStopCommand(const QString& transcript);
}  // namespace VoiceStopCommand

// Ends a locked (hands-free) recording 0.5 s after a partial transcript ends with the stop word.
// Main thread.
class LockedRecordingVoiceStop {
public:
    static constexpr Duration kStopDelay = std::chrono::milliseconds(500);

    LockedRecordingVoiceStop(Scheduler& scheduler, std::function<void()> endLockedRecording);
    ~LockedRecordingVoiceStop();

    // Called with each partial transcript of the running recording.
    void handlePartialResult(const QString& transcript, bool isLockedRecording);
    // The recording ended or was cancelled some other way.
    void cancel();
    bool isStopPending() const { return pending_.isValid(); }

private:
    Scheduler& scheduler_;
    std::function<void()> endLockedRecording_;
    TimerHandle pending_;
};

}  // namespace ploxen
