/*
 * Turns the facts of one early dictation attempt into a single diagnostic class and that class
 * into stable text. An audio or recording error is first reduced to an outcome reason, then
 * classify weighs the reason against the snapshot, and breadcrumbLabel builds the label from the
 * resulting class. The functions keep no state, so equal inputs give equal results. Parsing goes
 * through the same toString functions as printing, by way of the two case tables.
 */
#include "diagnostics/StartupDictationDiagnostics.h"

#include <cmath>

namespace ploxen {

namespace {

// The parser searches this table, so a case added to the enum but not here would still print yet
// parse to nothing.
constexpr StartupDictationOutcomeReason kStartupOutcomeReasons[] = {
    StartupDictationOutcomeReason::success,          StartupDictationOutcomeReason::tooShort,
    StartupDictationOutcomeReason::tooQuiet,         StartupDictationOutcomeReason::setupFailed,
    StartupDictationOutcomeReason::permissionDenied, StartupDictationOutcomeReason::engineNotReady,
    StartupDictationOutcomeReason::unknown,
};

// Needs one entry for each class, for the same reason as the table above; the order matters only
// for the search.
constexpr StartupDictationDiagnosticClass kStartupDiagnosticClasses[] = {
    StartupDictationDiagnosticClass::notTracked,    StartupDictationDiagnosticClass::healthy,
    StartupDictationDiagnosticClass::coldStart,     StartupDictationDiagnosticClass::noFirstBuffer,
    StartupDictationDiagnosticClass::quietCapture,  StartupDictationDiagnosticClass::shortCapture,
    StartupDictationDiagnosticClass::setupFailure,  StartupDictationDiagnosticClass::permissionDenied,
};

// Healthy needs both a prewarmed and a ready engine; if either is missing, a dictation that worked
// still counts as a cold start.
StartupDictationDiagnosticClass successClass(const StartupDictationDiagnosticsSnapshot& snapshot)
{
    return snapshot.isPrewarmed && snapshot.engineWasReady ? StartupDictationDiagnosticClass::healthy
                                                           : StartupDictationDiagnosticClass::coldStart;
}

}  // namespace

QString toString(StartupDictationOutcomeReason reason)
{
    switch (reason) {
    case StartupDictationOutcomeReason::success:
        return QStringLiteral("success");
    case StartupDictationOutcomeReason::tooShort:
        return QStringLiteral("tooShort");
    case StartupDictationOutcomeReason::tooQuiet:
        return QStringLiteral("tooQuiet");
    case StartupDictationOutcomeReason::setupFailed:
        return QStringLiteral("setupFailed");
    case StartupDictationOutcomeReason::permissionDenied:
        return QStringLiteral("permissionDenied");
    case StartupDictationOutcomeReason::engineNotReady:
        return QStringLiteral("engineNotReady");
    case StartupDictationOutcomeReason::unknown:
        return QStringLiteral("unknown");
    }
    // Reached only by a value outside the named cases; it gives a null string.
    return {};
}

std::optional<StartupDictationOutcomeReason> startupDictationOutcomeReasonFromString(const QString& raw)
{
    // Comparing against toString keeps each spelling in one place. The match is exact and
    // case-sensitive: "tooShort" is found, "tooshort" and "too_short" are not.
    for (StartupDictationOutcomeReason reason : kStartupOutcomeReasons) {
        if (toString(reason) == raw)
            return reason;
    }
    return std::nullopt;
}

QString toString(StartupDictationDiagnosticClass diagnosticClass)
{
    switch (diagnosticClass) {
    case StartupDictationDiagnosticClass::notTracked:
        return QStringLiteral("not_tracked");
    case StartupDictationDiagnosticClass::healthy:
        return QStringLiteral("healthy");
    case StartupDictationDiagnosticClass::coldStart:
        return QStringLiteral("cold_start");
    case StartupDictationDiagnosticClass::noFirstBuffer:
        return QStringLiteral("no_first_buffer");
    case StartupDictationDiagnosticClass::quietCapture:
        return QStringLiteral("quiet_capture");
    case StartupDictationDiagnosticClass::shortCapture:
        return QStringLiteral("short_capture");
    case StartupDictationDiagnosticClass::setupFailure:
        return QStringLiteral("setup_failure");
    case StartupDictationDiagnosticClass::permissionDenied:
        return QStringLiteral("permission_denied");
    }
    return {};
}

std::optional<StartupDictationDiagnosticClass> startupDictationDiagnosticClassFromString(const QString& raw)
{
    // Only the snake case codes match here, so "cold_start" parses and the case name "coldStart"
    // does not.
    for (StartupDictationDiagnosticClass diagnosticClass : kStartupDiagnosticClasses) {
        if (toString(diagnosticClass) == raw)
            return diagnosticClass;
    }
    return std::nullopt;
}

namespace StartupDictationDiagnostics {

bool shouldTrackAttempt(int attemptIndex, double launchAgeSeconds)
{
    // A NaN age fails the comparison and is not tracked.
    return attemptIndex <= trackedAttemptCount && launchAgeSeconds <= launchAgeWindowSeconds;
}

StartupDictationOutcomeReason outcomeReason(AudioError error)
{
    // There is no default label, so a compiler that warns about unhandled enum cases can point
    // here when AudioError grows; until then the return below catches such a value.
    switch (error) {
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
    return StartupDictationOutcomeReason::unknown;
}

StartupDictationOutcomeReason outcomeReason(const RecordingError& error)
{
    // get_if gives null when the variant holds another alternative, which then falls through to
    // unknown.
    if (const AudioError* audio = std::get_if<AudioError>(&error))
        return outcomeReason(*audio);
    return StartupDictationOutcomeReason::unknown;
}

StartupDictationDiagnosticClass classify(const StartupDictationDiagnosticsSnapshot& snapshot, StartupDictationOutcomeReason reason)
{
    // This gate comes before the reason: a denied permission on attempt 3 is notTracked, not
    // permissionDenied. Attempt 2 at exactly 90 s still goes on to the switch.
    if (!shouldTrackAttempt(snapshot.attemptIndex, snapshot.launchAgeSeconds))
        return StartupDictationDiagnosticClass::notTracked;
    switch (reason) {
    case StartupDictationOutcomeReason::success:
        return successClass(snapshot);
    case StartupDictationOutcomeReason::tooShort:
        // Too short with no buffer at all means that capture never delivered audio, which is told
        // apart from a recording that was merely brief.
        return snapshot.firstBufferReceived ? StartupDictationDiagnosticClass::shortCapture : StartupDictationDiagnosticClass::noFirstBuffer;
    case StartupDictationOutcomeReason::tooQuiet:
        // Checked ahead of the level, since an average says nothing about quietness if no buffer
        // arrived.
        if (!snapshot.firstBufferReceived)
            return StartupDictationDiagnosticClass::noFirstBuffer;
        // An average of 0.0010 gives quietCapture. Exactly 0.0012, a higher level or a missing
        // average gives coldStart, because the comparison is strict and needs a value.
        return snapshot.averageRms && *snapshot.averageRms < quietCaptureAverageRms ? StartupDictationDiagnosticClass::quietCapture
                                                                                     : StartupDictationDiagnosticClass::coldStart;
    case StartupDictationOutcomeReason::setupFailed:
    case StartupDictationOutcomeReason::engineNotReady:
        return StartupDictationDiagnosticClass::setupFailure;
    case StartupDictationOutcomeReason::permissionDenied:
        return StartupDictationDiagnosticClass::permissionDenied;
    case StartupDictationOutcomeReason::unknown:
        // Without a known reason the buffer decides: once audio arrived the attempt is judged like
        // a success, so it can even come out healthy.
        return snapshot.firstBufferReceived ? successClass(snapshot) : StartupDictationDiagnosticClass::noFirstBuffer;
    }
    return StartupDictationDiagnosticClass::notTracked;
}

QString breadcrumbLabel(StartupDictationDiagnosticClass diagnosticClass)
{
    // For example noFirstBuffer becomes "startup_dictation_no_first_buffer"; changing a class's
    // code therefore changes this label too.
    return QStringLiteral("startup_dictation_") + toString(diagnosticClass);
}

}  // namespace StartupDictationDiagnostics
}  // namespace ploxen
