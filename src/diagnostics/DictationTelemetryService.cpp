/*
 * Decides which dictations soon after launch are tracked and puts their outcome into short codes.
 * A recording error is first reduced to an outcome reason, and toString then takes that reason's
 * text from the table. The functions keep no state, so callers supply the attempt index and launch
 * age.
 */
#include "diagnostics/DictationTelemetryService.h"

#include "platform/RawValues.h"

#include <array>
#include <utility>
#include <variant>

namespace ploxen {

namespace {

constexpr std::array<std::pair<StartupDictationOutcomeReason, const char*>, 7> kStartupDictationOutcomeReasons{
    {{StartupDictationOutcomeReason::success, "success"},
     {StartupDictationOutcomeReason::tooShort, "tooShort"},
     {StartupDictationOutcomeReason::tooQuiet, "tooQuiet"},
     {StartupDictationOutcomeReason::setupFailed, "setupFailed"},
     {StartupDictationOutcomeReason::permissionDenied, "permissionDenied"},
     {StartupDictationOutcomeReason::engineNotReady, "engineNotReady"},
     {StartupDictationOutcomeReason::unknown, "unknown"}}};

constexpr double kStartupDictationTrackingSeconds = 90.0;
constexpr int kStartupDictationTrackedAttempts = 3;

}  // namespace

QString toString(StartupDictationOutcomeReason reason) { return rawValue(kStartupDictationOutcomeReasons, reason); }

namespace StartupDictationDiagnostics {

// Both limits must hold: at exactly 90.0 seconds index 2 still passes, while index 3 fails at any
// age.
bool shouldTrackAttempt(int attemptIndex, double launchAgeSeconds)
{
    return launchAgeSeconds <= kStartupDictationTrackingSeconds && attemptIndex < kStartupDictationTrackedAttempts;
}

StartupDictationOutcomeReason outcomeReason(const RecordingError& error)
{
    const AudioError* audio = std::get_if<AudioError>(&error);
    // The error is a variant; an alternative other than AudioError carries no finer reason here.
    if (!audio)
        return StartupDictationOutcomeReason::unknown;
    switch (*audio) {
    case AudioError::tooShort:
        return StartupDictationOutcomeReason::tooShort;
    case AudioError::tooQuiet:
        return StartupDictationOutcomeReason::tooQuiet;
    case AudioError::engineNotReady:
        return StartupDictationOutcomeReason::engineNotReady;
    case AudioError::setupFailed:
        return StartupDictationOutcomeReason::setupFailed;
    case AudioError::permissionDenied:
        return StartupDictationOutcomeReason::permissionDenied;
    }
    // Reached when the value matches no case, so an AudioError added without its own case is
    // reported as unknown.
    return StartupDictationOutcomeReason::unknown;
}

QString breadcrumbLabel(const QString& classCode) { return QStringLiteral("startup_dictation_") + classCode; }

}  // namespace StartupDictationDiagnostics

}  // namespace ploxen
