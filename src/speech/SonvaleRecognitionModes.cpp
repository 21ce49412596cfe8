/*
 * Maps the recognition enums to their raw strings and back, and holds the timing rules of the
 * local fast lane. Parsing compares the input with what toString returns for each listed value, so
 * a spelling is defined once. The policy functions keep no state: their results depend on the
 * arguments and the two header constants.
 */
#include "speech/SonvaleRecognitionModes.h"

#include <cmath>

namespace ploxen {

QString toString(SonvaleASRMode mode)
{
    switch (mode) {
    case SonvaleASRMode::streamingReplay: return QStringLiteral("streaming_replay");
    case SonvaleASRMode::batchWarm: return QStringLiteral("batch_warm");
    case SonvaleASRMode::continuousCycle: return QStringLiteral("continuous_cycle");
    }
    // Reached only by a value outside the enumerators, which gives a null string.
    return {};
}

QString toString(SonvalePreviewMode mode)
{
    switch (mode) {
    case SonvalePreviewMode::off: return QStringLiteral("off");
    case SonvalePreviewMode::cumulativeReplay: return QStringLiteral("cumulative_replay");
    case SonvalePreviewMode::sharedContinuous: return QStringLiteral("shared_continuous");
    }
    return {};
}

QString toString(SonvaleRequestPurpose purpose)
{
    return purpose == SonvaleRequestPurpose::final ? QStringLiteral("final") : QStringLiteral("live_preview");
}

std::optional<SonvaleASRMode> sonvaleASRModeFromString(const QString& raw)
{
    // This list is kept by hand: a new mode left out of it could be written by toString but not
    // read back.
    for (auto mode : {SonvaleASRMode::streamingReplay, SonvaleASRMode::batchWarm, SonvaleASRMode::continuousCycle}) {
        if (toString(mode) == raw)
            return mode;
    }
    return std::nullopt;
}

std::optional<SonvalePreviewMode> sonvalePreviewModeFromString(const QString& raw)
{
    for (auto mode : {SonvalePreviewMode::off, SonvalePreviewMode::cumulativeReplay, SonvalePreviewMode::sharedContinuous}) {
        if (toString(mode) == raw)
            return mode;
    }
    return std::nullopt;
}

std::optional<SonvaleRequestPurpose> sonvaleRequestPurposeFromString(const QString& raw)
{
    for (auto purpose : {SonvaleRequestPurpose::final, SonvaleRequestPurpose::livePreview}) {
        if (toString(purpose) == raw)
            return purpose;
    }
    return std::nullopt;
}

namespace LocalDictationFastLanePolicy {

double livePreviewDelay(bool usesAdminSonvale)
{
    // At 15.5 s the delay is half a second longer than the longest audio finalMode moves to batch.
    return usesAdminSonvale ? livePreviewDelaySeconds : 0.0;
}

double longCleanupWarmupDelay(bool usesAdminSonvale, double defaultDelaySeconds)
{
    // With the flag set this is the larger of the two delays: a default of 10 gives 15.5, while 20
    // stays 20.
    return usesAdminSonvale && defaultDelaySeconds <= livePreviewDelaySeconds ? livePreviewDelaySeconds : defaultDelaySeconds;
}

std::optional<double> resolvedAudioDurationSeconds(std::optional<double> recordingDurationSeconds,
                                                   std::optional<double> wavDurationSeconds)
{
    // Zero, negative and NaN durations fail this test and fall through to the WAV value. Infinity
    // passes, and finalMode turns it away.
    if (recordingDurationSeconds && *recordingDurationSeconds > 0)
        return recordingDurationSeconds;
    if (wavDurationSeconds && *wavDurationSeconds > 0)
        return wavDurationSeconds;
    return std::nullopt;
}

SonvaleASRMode finalMode(SonvaleASRMode baseMode, SonvaleRequestPurpose purpose, std::optional<double> audioDurationSeconds,
                         bool residentBatchManagerAvailable)
{
    if (purpose == SonvaleRequestPurpose::livePreview || baseMode != SonvaleASRMode::streamingReplay
        || !residentBatchManagerAvailable || !audioDurationSeconds)
        return baseMode;
    const double duration = *audioDurationSeconds;
    // The limit is inclusive: 15.0 s goes to batch, 15.1 s keeps streaming replay.
    if (std::isfinite(duration) && duration > 0 && duration <= maximumAudioDurationSeconds)
        return SonvaleASRMode::batchWarm;
    return baseMode;
}

}  // namespace LocalDictationFastLanePolicy

}  // namespace ploxen
