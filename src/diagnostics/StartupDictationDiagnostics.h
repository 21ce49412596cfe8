#pragma once

// The first dictations after launch: which attempts are diagnosed, and the one diagnosis with a
// stable code that what the audio engine observed during such an attempt comes to. Pure
// decisions; the facts come from the audio engine, the attempt count from the dictation cycle.

#include "audio/AudioError.h"
#include "audio/StartupDictationDiagnostics.h"

#include <QString>

#include <optional>

namespace ploxen {

enum class StartupDictationOutcomeReason { success, tooShort, tooQuiet, setupFailed, permissionDenied, engineNotReady, unknown };

// The case names: "success", "tooShort", … "unknown".
QString toString(StartupDictationOutcomeReason reason);
std::optional<StartupDictationOutcomeReason> startupDictationOutcomeReasonFromString(const QString& raw);

enum class StartupDictationDiagnosticClass {
    notTracked,
    healthy,
    coldStart,
    noFirstBuffer,
    quietCapture,
    shortCapture,
    setupFailure,
    permissionDenied,
};

// Snake case: "not_tracked", "healthy", "cold_start", "no_first_buffer", "quiet_capture",
// "short_capture", "setup_failure", "permission_denied".
QString toString(StartupDictationDiagnosticClass diagnosticClass);
std::optional<StartupDictationDiagnosticClass> startupDictationDiagnosticClassFromString(const QString& raw);

namespace StartupDictationDiagnostics {

inline constexpr int trackedAttemptCount = 2;
inline constexpr double launchAgeWindowSeconds = 90;
// Below this average level a capture judged too quiet was really quiet.
inline constexpr float quietCaptureAverageRms = 0.0012f;

// Attempts 1 and 2 within 90 s of launch (both bounds inclusive; a launch age that is not a number
// is not tracked).
bool shouldTrackAttempt(int attemptIndex, double launchAgeSeconds);
// Capture errors map case for case; a start failure of the capture device is "unknown".
StartupDictationOutcomeReason outcomeReason(AudioError error);
StartupDictationOutcomeReason outcomeReason(const RecordingError& error);
StartupDictationDiagnosticClass classify(const StartupDictationDiagnosticsSnapshot& snapshot, StartupDictationOutcomeReason outcomeReason);
// "startup_dictation_" and the class's code: the health file trigger of the diagnosis.
QString breadcrumbLabel(StartupDictationDiagnosticClass diagnosticClass);

}  // namespace StartupDictationDiagnostics
}  // namespace ploxen
