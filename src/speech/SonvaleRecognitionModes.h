#pragma once

// The decoding modes, preview modes and purposes of on-device recognition requests, and the timing
// rules of the local fast lane. Raw strings are case-sensitive and part of logs and JSON records.

#include <QString>

#include <optional>

namespace ploxen {

enum class SonvaleASRMode { streamingReplay, batchWarm, continuousCycle };
enum class SonvalePreviewMode { off, cumulativeReplay, sharedContinuous };
enum class SonvaleRequestPurpose { final, livePreview };

QString toString(SonvaleASRMode mode);
QString toString(SonvalePreviewMode mode);
QString toString(SonvaleRequestPurpose purpose);
std::optional<SonvaleASRMode> sonvaleASRModeFromString(const QString& raw);
std::optional<SonvalePreviewMode> sonvalePreviewModeFromString(const QString& raw);
std::optional<SonvaleRequestPurpose> sonvaleRequestPurposeFromString(const QString& raw);

namespace LocalDictationFastLanePolicy {

constexpr double maximumAudioDurationSeconds = 15.0;
constexpr double livePreviewDelaySeconds = 15.5;

double livePreviewDelay(bool usesAdminSonvale);
double longCleanupWarmupDelay(bool usesAdminSonvale, double defaultDelaySeconds);
// The recording's measured duration when above 0, else the WAV's when above 0, else none.
std::optional<double> resolvedAudioDurationSeconds(std::optional<double> recordingDurationSeconds,
                                                   std::optional<double> wavDurationSeconds);
// A final request in streaming replay of at most 15 s goes to one batch decode when a resident
// batch recognizer exists; everything else keeps its base mode.
SonvaleASRMode finalMode(SonvaleASRMode baseMode, SonvaleRequestPurpose purpose, std::optional<double> audioDurationSeconds,
                         bool residentBatchManagerAvailable);

}  // namespace LocalDictationFastLanePolicy

}  // namespace ploxen
