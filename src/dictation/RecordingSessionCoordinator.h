#pragma once

// The one authority on whether the dictation microphone is idle, recording or processing, and on
// the mode, trigger, lock state and start time of the session that runs. Every start, promotion,
// lock, stop, finish or cancel asks it first and acts only when it agrees; a refused request
// changes nothing, so late or doubled requests are harmless. A plain value with no clock and no
// side effects: callers pass in the identity and the times. Owned and used on the main thread.

#include "platform/Clock.h"

#include <QString>
#include <QUuid>

#include <chrono>
#include <cmath>
#include <functional>
#include <optional>

namespace ploxen {

enum class RecordingSessionPhase { idle, recording, processing };

// "idle", "recording", "processing" (the form written in log lines).
QString toString(RecordingSessionPhase phase);
// The phase with that raw value; none for any other text.
std::optional<RecordingSessionPhase> recordingSessionPhaseFromString(const QString& raw);

// An immutable copy of a session that is not idle.
template <typename Mode, typename Trigger>
struct RecordingSessionSnapshot {
    QUuid id;
    RecordingSessionPhase phase = RecordingSessionPhase::idle;
    Mode mode;
    Trigger trigger;
    SteadyTime startedAt;
    bool isLocked = false;
    bool requiresPhysicalHotkeyRelease = false;

    friend bool operator==(const RecordingSessionSnapshot&, const RecordingSessionSnapshot&) = default;
};

// What a stop found: the session as it entered processing, how long it recorded and how short a
// recording of its mode may be before it is dropped unprocessed (both never negative).
template <typename Mode, typename Trigger>
struct RecordingSessionStopDecision {
    RecordingSessionSnapshot<Mode, Trigger> session;
    double duration = 0.0;
    double shortDismissThreshold = 0.0;

    // A recording exactly as long as the threshold is processed.
    bool shouldDismissWithoutProcessing() const { return duration < shortDismissThreshold; }

    friend bool operator==(const RecordingSessionStopDecision&, const RecordingSessionStopDecision&) = default;
};

template <typename Mode, typename Trigger>
class RecordingSessionCoordinator {
public:
    using Snapshot = RecordingSessionSnapshot<Mode, Trigger>;
    using StopDecision = RecordingSessionStopDecision<Mode, Trigger>;
    // Seconds below which a recording of the given mode is dropped without processing.
    using ShortDismissThreshold = std::function<double(const Mode&)>;

    RecordingSessionCoordinator(Mode defaultMode, Trigger defaultTrigger)
        : defaultMode_(defaultMode), defaultTrigger_(defaultTrigger), mode_(defaultMode), trigger_(defaultTrigger)
    {
    }

    const Mode& defaultMode() const { return defaultMode_; }
    const Trigger& defaultTrigger() const { return defaultTrigger_; }
    RecordingSessionPhase phase() const { return phase_; }
    const std::optional<QUuid>& sessionID() const { return sessionID_; }
    const Mode& mode() const { return mode_; }
    const Trigger& trigger() const { return trigger_; }
    const std::optional<SteadyTime>& startedAt() const { return startedAt_; }
    // Hands-free recording: a key release does not stop it.
    bool isLocked() const { return isLocked_; }
    // Started by a held key; ends when that key is physically released.
    bool requiresPhysicalHotkeyRelease() const { return requiresPhysicalHotkeyRelease_; }

    // The running session; none while idle.
    std::optional<Snapshot> snapshot() const
    {
        if (phase_ == RecordingSessionPhase::idle || !sessionID_ || !startedAt_)
            return std::nullopt;
        return Snapshot{*sessionID_, phase_, mode_, trigger_, *startedAt_, isLocked_, requiresPhysicalHotkeyRelease_};
    }

    // Opens session `id` in the recording phase; only from idle. A locked session never waits
    // for a physical release.
    bool begin(Mode mode, Trigger trigger, bool locked, bool requiresPhysicalHotkeyRelease, const QUuid& id, SteadyTime startedAt)
    {
        if (phase_ != RecordingSessionPhase::idle)
            return false;
        sessionID_ = id;
        mode_ = std::move(mode);
        trigger_ = std::move(trigger);
        startedAt_ = startedAt;
        isLocked_ = locked;
        requiresPhysicalHotkeyRelease_ = requiresPhysicalHotkeyRelease && !locked;
        phase_ = RecordingSessionPhase::recording;
        return true;
    }

    // A held dictation becomes a command; only while recording and not locked.
    bool promote(Mode mode)
    {
        if (phase_ != RecordingSessionPhase::recording || isLocked_)
            return false;
        mode_ = std::move(mode);
        return true;
    }

    // Hands-free from now on; only while recording.
    bool lock()
    {
        if (phase_ != RecordingSessionPhase::recording)
            return false;
        isLocked_ = true;
        requiresPhysicalHotkeyRelease_ = false;
        return true;
    }

    // Capture stopped: the session's audio is being processed. Only from recording; the snapshot
    // is taken after both flags were cleared.
    std::optional<Snapshot> beginProcessing()
    {
        if (phase_ != RecordingSessionPhase::recording)
            return std::nullopt;
        phase_ = RecordingSessionPhase::processing;
        isLocked_ = false;
        requiresPhysicalHotkeyRelease_ = false;
        return snapshot();
    }

    // Only while processing: the session, how long it recorded until `at` and its mode's
    // threshold; a negative or undefined duration or threshold counts as 0.
    std::optional<StopDecision> stopDecision(SteadyTime at, const ShortDismissThreshold& shortDismissThreshold) const
    {
        if (phase_ != RecordingSessionPhase::processing || !startedAt_)
            return std::nullopt;
        const std::optional<Snapshot> session = snapshot();
        if (!session)
            return std::nullopt;
        const double duration = std::chrono::duration<double>(at - *startedAt_).count();
        const double threshold = shortDismissThreshold ? shortDismissThreshold(session->mode) : 0.0;
        return StopDecision{*session, nonNegative(duration), nonNegative(threshold)};
    }

    // beginProcessing(), then the stop decision; none when the session was not recording.
    std::optional<StopDecision> beginProcessing(SteadyTime at, const ShortDismissThreshold& shortDismissThreshold)
    {
        if (!beginProcessing())
            return std::nullopt;
        return stopDecision(at, shortDismissThreshold);
    }

    // The single finish of the session; false when already idle.
    bool finish()
    {
        if (phase_ == RecordingSessionPhase::idle)
            return false;
        reset();
        return true;
    }

    // Back to idle from anywhere.
    void cancel() { reset(); }

private:
    static double nonNegative(double seconds) { return !std::isnan(seconds) && seconds > 0.0 ? seconds : 0.0; }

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
