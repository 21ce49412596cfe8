#pragma once

// One feedback record: a rating and comment from the user, a diagnostics report, or a record
// another part of the application reports back (latency, assistant reactions, usage).

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QUuid>

#include <optional>

namespace ploxen {

struct FeedbackEntry {
    QUuid id;
    QDateTime timestamp;
    int rating = 1;  // 1 to 5
    QString comment;
    std::optional<QString> transcriptText;
    QString appVersion;
    QString osVersion;
    QString feedbackType = QStringLiteral("transcript");
    std::optional<QString> diagnosticsPayload;
    std::optional<QString> diagnosticsVersion;
    std::optional<QString> diagnosticsScope;

    // A new record: a random id, the given time, the rating clamped to 1...5, this application's
    // version ("unknown" when none is known) and the system's version text.
    static FeedbackEntry make(int rating, QString comment, std::optional<QString> transcriptText = std::nullopt,
                              QString feedbackType = QStringLiteral("transcript"),
                              std::optional<QString> diagnosticsPayload = std::nullopt,
                              std::optional<QString> diagnosticsVersion = std::nullopt,
                              std::optional<QString> diagnosticsScope = std::nullopt,
                              QDateTime now = QDateTime::currentDateTimeUtc());

    static QString currentAppVersion();
    static QString currentOSVersion();

    // Keys are the field names; an absent optional field is left out; dates are ISO 8601 with
    // seconds and a zone designator.
    QJsonObject toJson() const;
    static std::optional<FeedbackEntry> fromJson(const QJsonObject& object);

    bool operator==(const FeedbackEntry&) const = default;
};

}  // namespace ploxen
