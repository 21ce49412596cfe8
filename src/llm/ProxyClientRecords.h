#pragma once

// The value records of the managed backend's functions: what transcription, web search, screen
// analysis and the connectors answer, decoded strictly (a missing required key, or a value of the
// wrong type anywhere, fails the whole answer; keys not listed are ignored).

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace ploxen {

// The backend's shared reading of dates: one string holding an ISO 8601 internet date-time with or
// without fractional seconds, or a decimal count of seconds since 1970. Anything else (a JSON
// number too) is no date; a record that holds one fails with "Invalid date: " and the text.
namespace ProxyJsonDates {
std::optional<QDateTime> decode(const QString& text);
}

struct ManagedWordTiming {
    QString word;
    double startTime = 0;
    double endTime = 0;
    std::optional<double> confidence;
    bool isEstimated = false;
    bool operator==(const ManagedWordTiming&) const = default;
};

struct ManagedTranscriptionPayload {
    QString text;
    std::optional<QString> provider;
    std::optional<QString> model;
    std::optional<qint64> processingMs;
    qint64 endToEndRttMs = 0;
    std::optional<qint64> edgePostOverheadMs;
    std::optional<qint64> authValidationMs;
    std::optional<qint64> formDataParseMs;
    std::optional<qint64> accessChecksMs;
    std::optional<qint64> upstreamRequestMs;
    std::optional<qint64> postGroqWritebackMs;
    std::optional<QList<ManagedWordTiming>> wordTimings;
    QStringList detectedLanguages;
    bool fallbackUsed = false;
    qint64 attemptCount = 1;
    bool operator==(const ManagedTranscriptionPayload&) const = default;

    // The 200 body and the client's round trip in milliseconds; none when the body does not decode.
    static std::optional<ManagedTranscriptionPayload> fromResponse(const QByteArray& body, qint64 endToEndRttMs);
};

struct ManagedWebSearchResult {
    QString title;
    QString url;
    QString snippet;
    bool operator==(const ManagedWebSearchResult&) const = default;
};

struct ManagedWebSearchResponse {
    QList<ManagedWebSearchResult> results;
    std::optional<qint64> total;
    static std::optional<ManagedWebSearchResponse> fromJson(const QByteArray& body);
};

struct DeepScreenAnalysisRequestPayload {
    QString text;
    std::optional<QString> languageHint;
    std::optional<QString> appName;
    std::optional<QString> captureContext;
    QString capturePath = QStringLiteral("focused_document");
    QString captureMethod = QStringLiteral("ax_focused_window");
    QString captureCompleteness = QStringLiteral("limited");
    QString captureQuality = QStringLiteral("low");
    QStringList captureWarnings{QStringLiteral("Capture metadata is missing; the analysis is based only on extracted text.")};
    QString commandMode = QStringLiteral("summarize");
    QString summaryStructure = QStringLiteral("automatic");
    QString summaryDetailLevel = QStringLiteral("automatic");

    // Absent optional fields are left out, never written as null.
    QJsonObject toJson() const;
};

struct DeepScreenAnalysisActionPoint {
    QString priority;
    QString action;
    QString reason;
    bool operator==(const DeepScreenAnalysisActionPoint&) const = default;
};

struct DeepScreenAnalysisResponsePayload {
    QString conciseSummary;
    QStringList recognizedContent;
    QStringList contextualInterpretation;
    QList<DeepScreenAnalysisActionPoint> actionPoints;
    QStringList technicalCaptureNotes;
    std::optional<QString> finalMarkdown;
    bool operator==(const DeepScreenAnalysisResponsePayload&) const = default;

    static std::optional<DeepScreenAnalysisResponsePayload> fromJson(const QByteArray& body);
    QJsonObject toJson() const;
};

struct ConnectorCloudState {
    QString provider;
    QString displayName;
    bool connected = false;
    QString status;
    QString detail;
    QStringList capabilities;
    std::optional<QString> providerAccountLabel;
    std::optional<QDateTime> connectedAt;
    std::optional<QDateTime> lastCheckedAt;
    std::optional<QString> lastError;
    bool operator==(const ConnectorCloudState&) const = default;
};

struct ConnectorStatusResponse {
    QList<ConnectorCloudState> connectors;
    // `failure`, when given, says what did not decode: the member's path and why ("connectedAt:
    // Invalid date: yesterday").
    static std::optional<ConnectorStatusResponse> fromJson(const QByteArray& body, QString* failure = nullptr);
};

struct ConnectorSessionResponse {
    QString provider;
    QString displayName;
    std::optional<QString> connectLink;
    std::optional<QDateTime> expiresAt;
    // `failure` as for ConnectorStatusResponse.
    static std::optional<ConnectorSessionResponse> fromJson(const QByteArray& body, QString* failure = nullptr);
    // The connect link when it may be opened in a browser: an https address with a host and no
    // user information. A link of any other kind is never opened.
    std::optional<QUrl> safeConnectLink() const;
};

}  // namespace ploxen
