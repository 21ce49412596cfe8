#pragma once

#include "records/WakeWordConfig.h"

#include <QString>

namespace ploxen {

// What the listening decision reads from the application delegate and the settings store.
class WakeWordListeningHost {
public:
    virtual ~WakeWordListeningHost() = default;
    virtual bool wakeWordEnabled() const = 0;
    virtual WakeWordConfig wakeWordConfiguration() const = 0;
    virtual bool isRecording() const = 0;
    // A meeting records, is paused or is about to record: it holds a microphone of its own, and
    // what is said in it is the meeting's, never a command.
    virtual bool isMeetingRecording() const = 0;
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
// listens only while a dictation could be started by voice, so never while anything records (a
// dictation of any kind, or a meeting). Every change of the recording or processing state, a
// meeting's included, calls `update` afterwards. Main thread.
class WakeWordListeningState {
public:
    WakeWordListeningState(WakeWordListeningHost& host, WakeWordListenerControl& listener);

    void updateWakeWordListeningState(const QString& reason);

private:
    WakeWordListeningHost& host_;
    WakeWordListenerControl& listener_;
};

}  // namespace ploxen
