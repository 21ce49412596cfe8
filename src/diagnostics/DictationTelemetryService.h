#pragma once

// What the dictation cycle reports to telemetry: the latency attempt of each dictation and the
// transcription log. None of it changes what the cycle does. Without the diagnostics subsystem
// nothing is recorded.

#include "diagnostics/DictationLatencyTranscription.h"
#include "diagnostics/StartupDictationDiagnostics.h"

#include <QString>
#include <QUuid>

#include <optional>

namespace ploxen {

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
    // The recognition result has arrived (completion notes it; the cycle does when no completion
    // takes the transcript).
    virtual void noteTranscriptionCompleted(const DictationLatencyTranscription& /*result*/) {}
    // Whether the open attempt is the one opened for `cycleID`.
    virtual bool hasOpenLatencyAttempt(const QUuid& /*cycleID*/) const { return false; }
    virtual void finishLatencyAttemptCancelled(const QString& /*reason*/) {}
    virtual void finishLatencyAttemptWithoutInjection(bool /*success*/, const std::optional<QString>& /*failureReason*/) {}
};

}  // namespace ploxen
