#pragma once

// The state machine of the one recording session that can run at a time: idle, recording, then
// processing, back to idle when the session finishes or is cancelled.

#include "platform/Clock.h"

#include <QString>
#include <QUuid>

#include <optional>

namespace ploxen {

enum class RecordingSessionPhase { idle, recording, processing };

inline QString toString(RecordingSessionPhase phase)
{
    switch (phase) {
    case RecordingSessionPhase::recording:
        return QStringLiteral("recording");
    case RecordingSessionPhase::processing:
        return QStringLiteral("processing");
    case RecordingSessionPhase::idle:
        break;
    }
    return QStringLiteral("idle");
}

template <typename Mode, typename Trigger>
class RecordingSessionCoordinator {
public:
    RecordingSessionCoordinator(Mode defaultMode, Trigger defaultTrigger)
        : defaultMode_(defaultMode)
        , defaultTrigger_(defaultTrigger)
        , mode_(defaultMode)
        , trigger_(defaultTrigger)
    {
    }

    RecordingSessionPhase phase() const { return phase_; }
    std::optional<QUuid> sessionID() const { return sessionID_; }
    Mode mode() const { return mode_; }
    Trigger trigger() const { return trigger_; }
    std::optional<SteadyTime> startedAt() const { return startedAt_; }
    bool isLocked() const { return isLocked_; }
    bool requiresPhysicalHotkeyRelease() const { return requiresPhysicalHotkeyRelease_; }

    // Opens a new session in the recording phase.
    void begin(Mode mode, Trigger trigger, bool locked, bool requiresPhysicalHotkeyRelease, SteadyTime startedAt)
    {
        phase_ = RecordingSessionPhase::recording;
        sessionID_ = QUuid::createUuid();
        mode_ = mode;
        trigger_ = trigger;
        isLocked_ = locked;
        requiresPhysicalHotkeyRelease_ = requiresPhysicalHotkeyRelease && !locked;
        startedAt_ = startedAt;
    }
    // Recording ended; its audio is being processed. Only from the recording phase.
    bool markProcessing()
    {
        if (phase_ != RecordingSessionPhase::recording)
            return false;
        phase_ = RecordingSessionPhase::processing;
        return true;
    }
    // Ends the session (its result was handled).
    void finish() { reset(); }
    // Drops the session without a result.
    void cancel() { reset(); }
    // Changes the mode of an unlocked session that is recording.
    bool promote(Mode mode)
    {
        if (phase_ != RecordingSessionPhase::recording || isLocked_)
            return false;
        mode_ = mode;
        return true;
    }
    // Locks a session that is recording; it no longer needs a physical key release.
    bool lock()
    {
        if (phase_ != RecordingSessionPhase::recording)
            return false;
        isLocked_ = true;
        requiresPhysicalHotkeyRelease_ = false;
        return true;
    }

private:
    void reset()
    {
        phase_ = RecordingSessionPhase::idle;
        sessionID_.reset();
        mode_ = defaultMode_;
        trigger_ = defaultTrigger_;
        startedAt_.reset();
        isLocked_ = false;
        requiresPhysicalHotkeyRelease_ = false;
    }

    Mode defaultMode_;
    Trigger defaultTrigger_;
    RecordingSessionPhase phase_ = RecordingSessionPhase::idle;
    std::optional<QUuid> sessionID_;
    Mode mode_;
    Trigger trigger_;
    std::optional<SteadyTime> startedAt_;
    bool isLocked_ = false;
    bool requiresPhysicalHotkeyRelease_ = false;
};

}  // namespace ploxen
