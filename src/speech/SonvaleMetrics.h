/*
 * Plain value types for one recognition request. A snapshot holds what was asked for, the metrics
 * hold the modes, timings and counts of the run, and the last struct pairs those metrics with the
 * transcription result. The chunking settings are a struct of their own that both snapshot and
 * metrics may carry. The metrics and the settings convert to JSON and back, where reading yields
 * an optional that the caller must check.
 */
#pragma once

// How one on-device recognition request was asked for (snapshot) and what happened (metrics).
// The metrics travel as JSON into the dictation latency report; keys are the field names.

#include "speech/STTTranscriptionResult.h"
#include "speech/SonvaleRecognitionModes.h"

#include <QJsonObject>
#include <QStringList>
#include <QUuid>

#include <optional>

namespace ploxen {

// The initializers below are the live settings: current() returns a default-built value, so
// editing one changes what current() reports from then on.
struct SonvaleStreamConfigMetrics {
    double chunkSeconds = 8.0;
    double hypothesisChunkSeconds = 0.8;
    bool hypothesisChunkSecondsActive = false;
    QString hypothesisChunkSecondsStatus = QStringLiteral("inactive_sonvale_0_12_1");
    double leftContextSeconds = 2.0;
    double rightContextSeconds = 1.0;
    double minContextForConfirmation = 3.0;
    double confirmationThreshold = 0.72;

    static SonvaleStreamConfigMetrics current() { return {}; }
    QJsonObject toJson() const;
    // Every key is required.
    static std::optional<SonvaleStreamConfigMetrics> fromJson(const QJsonObject& object);
    // The defaulted comparison covers every member and compares doubles exactly, without a
    // tolerance. A new field joins it without further work.
    bool operator==(const SonvaleStreamConfigMetrics&) const = default;
};

struct SonvaleTranscriptionRequestSnapshot {
    QUuid id;
    std::optional<QUuid> cycleID;
    SonvaleRequestPurpose purpose = SonvaleRequestPurpose::final;
    double capturedAtSystemUptime = 0;
    QString language;
    bool enableTimestamps = false;
    QStringList vocabularyHints;
    SonvaleASRMode selectedMode = SonvaleASRMode::batchWarm;
    SonvalePreviewMode previewMode = SonvalePreviewMode::off;
    std::optional<SonvaleStreamConfigMetrics> streamConfig;

    bool operator==(const SonvaleTranscriptionRequestSnapshot&) const = default;
};

// Metrics start out as noVocabularyHints, so code that does work with hints has to set another
// status itself.
enum class SonvaleCTCStatus { noVocabularyHints, notInstalled, ready, loadFailed, unavailableAfterAttempt, noEncodableTerms };
QString toString(SonvaleCTCStatus status);
std::optional<SonvaleCTCStatus> sonvaleCTCStatusFromString(const QString& raw);

struct SonvaleASRMetrics {
    QUuid requestID;
    std::optional<QUuid> cycleID;
    double requestCapturedAtSystemUptime = 0;
    SonvaleRequestPurpose purpose = SonvaleRequestPurpose::final;
    SonvaleASRMode selectedMode = SonvaleASRMode::batchWarm;
    std::optional<SonvaleASRMode> completedMode;
    std::optional<SonvaleASRMode> fallbackMode;
    std::optional<QString> fallbackReason;
    std::optional<QString> actualLocalRoute;
    SonvalePreviewMode previewMode = SonvalePreviewMode::off;
    int audioBytes = 0;
    std::optional<double> audioDurationSeconds;
    // By the formula of realTimeFactorFor, 500 ms spent on 10 s of audio gives 500 / 1000 / 10 =
    // 0.05. Values below 1 mean faster than the audio plays.
    std::optional<double> realTimeFactor;
    int vocabularyHintCount = 0;
    bool providerReadyAtStart = false;
    bool baseManagerResidentAtStart = false;
    bool modelsResidentAtStart = false;
    SonvaleCTCStatus ctcStatus = SonvaleCTCStatus::noVocabularyHints;
    std::optional<SonvaleStreamConfigMetrics> streamConfig;
    int tempWAVMs = 0;
    int vocabularySetupMs = 0;
    std::optional<int> managerSetupMs;
    std::optional<int> decodeMs;
    std::optional<int> feedMs;
    std::optional<int> finishMs;
    std::optional<int> inputBufferCount;
    std::optional<int> streamingWindowCount;
    std::optional<QString> streamingWindowCountSource;
    std::optional<int> windowInferenceMs;
    QString windowInferenceStatus;
    int totalMs = 0;

    // Absent optionals are left out; the 15 others are always written.
    QJsonObject toJson() const;
    static std::optional<SonvaleASRMetrics> fromJson(const QJsonObject& object);
    // totalMs / 1000 / duration when the duration is above 0.
    static std::optional<double> realTimeFactorFor(int totalMs, std::optional<double> audioDurationSeconds);
    bool operator==(const SonvaleASRMetrics&) const = default;
};

struct SonvaleObservedTranscription {
    STTTranscriptionResult result;
    SonvaleASRMetrics metrics;
};

}  // namespace ploxen
