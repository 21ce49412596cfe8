#pragma once

#include "platform/AudioInput.h"

#include <QString>

#include <variant>

namespace ploxen {

// Why the dictation microphone produced no recording.
enum class AudioError {
    tooShort,
    tooQuiet,        // declared for callers; the engine does not raise it
    engineNotReady,  // declared for callers; the engine does not raise it
    setupFailed,
    permissionDenied,
};

// The user-facing description ("Recording too short", ...).
QString describe(AudioError error);
QString toString(AudioError error);

// What a failed recording reports: one of the engine's own errors, or the capture device's start
// failure passed on as it came.
using RecordingError = std::variant<AudioError, AudioInputError>;

QString describe(const RecordingError& error);

}  // namespace ploxen
