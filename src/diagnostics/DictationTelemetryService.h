#pragma once

// What the dictation cycle reports to telemetry: the latency attempt of each dictation, the
// transcription log, and the classification of the first dictations after launch. None of it
// changes what the cycle does. Without the diagnostics subsystem nothing is recorded and an early
// dictation stays unclassified.

#include "audio/AudioError.h"
#include "audio/StartupDictationDiagnostics.h"

#include <QString>
#include <QUuid>

#include <optional>

namespace ploxen {

// Why an early dictation ended; the raw values equal the case names.
enum class StartupDictationOutcomeReason { success, tooShort, tooQuiet, setupFailed, permissionDenied, engineNotReady, unknown };

QString toString(StartupDictationOutcomeReason reason);

namespace StartupDictationDiagnostics {
// At most 90 s after launch and fewer than 3 attempts so far.
bool shouldTrackAttempt(int attemptIndex, double launchAgeSeconds);
// Each microphone error gives the reason of the same name; anything else is unknown.
StartupDictationOutcomeReason outcomeReason(const RecordingError& error);
// "startup_dictation_" followed by the class code: the health-file trigger of a classified attempt.
QString breadcrumbLabel(const QString& classCode);
}  // namespace StartupDictationDiagnostics

class DictationTelemetryService {
public:
    virtual ~DictationTelemetryService() = default;

    // The latency attempt of one dictation, opened when its recording stops.
    virtual void beginLatencyAttempt(const QString& /*mode*/, const QString& /*trigger*/, const QString& /*launchOrigin*/,
                                     const std::optional<QUuid>& /*cycleID*/)
    {
    }
    virtual void noteAudioReady(qint64 /*audioBytes*/, double /*recordingDurationSeconds*/) {}
    // The first start of a transcription counts.
    virtual void noteTranscriptionStarted() {}
    virtual void finishLatencyAttemptCancelled(const QString& /*reason*/) {}
    virtual void finishLatencyAttemptWithoutInjection(bool /*success*/, const std::optional<QString>& /*failureReason*/) {}

    // The class code of an early dictation's capture; none when it cannot be classified.
    virtual std::optional<QString> classifyStartupDictation(const StartupDictationDiagnosticsSnapshot& /*snapshot*/,
                                                            StartupDictationOutcomeReason /*reason*/) const
    {
        return std::nullopt;
    }
};

}  // namespace ploxen
