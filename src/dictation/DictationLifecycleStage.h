#pragma once

// Where a dictation stands after its recording ended. The stage (with the reason of the last
// failure) is logged, written to the runtime health file and copied into the pending job at every
// change; these are the pure rules around it.

#include "platform/Clock.h"

#include <QString>

#include <optional>

namespace ploxen {

enum class DictationFailureReason;

// Raw values equal the case names. No JSON form.
enum class DictationLifecycleStage {
    idle,                // no dictation is being processed
    waitingForProvider,  // the audio waits until the speech provider is ready
    transcribing,        // the transcription task runs
    postProcessing,      // a transcript arrived; clean-up and delivery run
    retrying,            // an automatic retry is scheduled, or a retry from the retry cache runs
    failed,              // the transcription failed for good
};

QString toString(DictationLifecycleStage stage);
// Exactly the six raw values (case-sensitive); snake case and anything else give none.
std::optional<DictationLifecycleStage> dictationLifecycleStageFromString(const QString& raw);

namespace DictationLifecycleStages {
// "Dictation stage=<stage> reason=<reason or none>", the text of the stage-change log line.
QString stageChangeLogText(DictationLifecycleStage stage, const std::optional<DictationFailureReason>& reason);
// "dictationStage:<stage>", the runtime health file's trigger for a stage change.
QString healthFileTrigger(DictationLifecycleStage stage);

// Labels of who starts the heartbeat.
inline const QString kHeartbeatSourceRetrying = QStringLiteral("dictation_retrying");
inline const QString kHeartbeatSourcePostProcessing = QStringLiteral("dictation_postprocessing");
// Seconds between two heartbeat ticks.
inline constexpr double kHeartbeatIntervalSeconds = 4.0;
}  // namespace DictationLifecycleStages

// The transcription pipeline is busy (a recording start is refused) when any of these holds.
struct TranscriptionPipelineActivity {
    bool hotkeyManagerIsProcessing = false;
    bool providerTranscriptionInProgress = false;
    bool hasPendingTranscriptionJob = false;
    bool hasPendingRecordingStart = false;

    bool isBusy() const
    {
        return hotkeyManagerIsProcessing || providerTranscriptionInProgress || hasPendingTranscriptionJob
            || hasPendingRecordingStart;
    }
};

// The "Still processing..." hint shown when a start is refused as busy appears at most once per
// 0.9 s. Starts in the distant past, so the first refusal always shows it.
class StillProcessingHintThrottle {
public:
    static constexpr double kThrottleSeconds = 0.9;
    static inline const QString kHintText = QStringLiteral("Still processing...");
    static constexpr double kHintDurationSeconds = 1.25;

    // True (and remembers `now`) when the hint is to be shown now.
    bool shouldShow(SteadyTime now);
    // "Recording start blocked - transcription pipeline busy (source=<source>)".
    static QString blockedLogText(const QString& source);

private:
    std::optional<SteadyTime> lastShownAt_;
};

}  // namespace ploxen
