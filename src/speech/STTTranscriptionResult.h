#pragma once

// What a recognizer returns: the transcript with its segments, word timings, provenance and the
// route and timing breakdown of its request.

#include "platform/Result.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace ploxen {

struct TranscriptionSegment {
    QString text;
    double startTime = 0;
    double endTime = 0;
    std::optional<double> confidence;

    bool operator==(const TranscriptionSegment&) const = default;
};

struct TranscriptionWordTiming {
    QString word;
    double startTime = 0;
    double endTime = 0;
    std::optional<double> confidence;
    bool isEstimated = false;

    // Keys word, startTime, endTime, confidence (left out when absent), isEstimated.
    QJsonObject toJson() const;
    // Every key but "confidence" is required.
    static std::optional<TranscriptionWordTiming> fromJson(const QJsonObject& object);

    bool operator==(const TranscriptionWordTiming&) const = default;
};

struct ProviderInfo {
    QString provider;  // the producing recognizer's id
    QString model;
    QString version;
    QString runtime;
    bool isLocal = false;

    QJsonObject toJson() const;
    static std::optional<ProviderInfo> fromJson(const QJsonObject& object);

    bool operator==(const ProviderInfo&) const = default;
};

// The route a transcript took and, for the managed cloud, the backend's own timings (whole ms).
struct TranscriptionLatencyDiagnostics {
    QString route;
    std::optional<int> proxyRttMs;
    std::optional<int> providerProcessingMs;
    std::optional<int> edgePostOverheadMs;
    std::optional<int> authValidationMs;
    std::optional<int> formDataParseMs;
    std::optional<int> accessChecksMs;
    std::optional<int> upstreamRequestMs;
    std::optional<int> postGroqWritebackMs;

    static TranscriptionLatencyDiagnostics local() { return {QStringLiteral("local")}; }
    static TranscriptionLatencyDiagnostics cloudDirect() { return {QStringLiteral("cloud_direct")}; }

    // "route" always; each duration only when present.
    QJsonObject toJson() const;
    // "route" is required; a missing or null duration is absent; other keys are ignored.
    static std::optional<TranscriptionLatencyDiagnostics> fromJson(const QJsonObject& object);

    bool operator==(const TranscriptionLatencyDiagnostics&) const = default;
};

struct STTTranscriptionResult {
    QString text;
    std::optional<QString> language;
    int latencyMs = 0;
    std::optional<double> confidence;
    std::optional<QList<TranscriptionSegment>> segments;
    std::optional<QList<TranscriptionWordTiming>> wordTimings;
    ProviderInfo providerInfo;
    std::optional<TranscriptionLatencyDiagnostics> latencyDiagnostics;
    // The recogniser answered more than TranscriptText::maximumLength characters and `text` holds
    // only the first of them; the user is told.
    bool shortened = false;
    // The recogniser's own words, where the dictation's finisher wrote spoken marks and symbols
    // into `text` ("fünfundzwanzig Euro" for "fünfundzwanzig €"): what was heard.
    std::optional<QString> heardText;

    bool operator==(const STTTranscriptionResult&) const = default;
};

}  // namespace ploxen
