#include "records/FeedbackEntry.h"

#include <QSysInfo>

#include <algorithm>

#ifndef PLOXEN_VERSION
#define PLOXEN_VERSION ""
#endif

namespace ploxen {

FeedbackEntry FeedbackEntry::make(int rating, QString comment, std::optional<QString> transcriptText, QString feedbackType,
                                  std::optional<QString> diagnosticsPayload, std::optional<QString> diagnosticsVersion,
                                  std::optional<QString> diagnosticsScope, QDateTime now)
{
    FeedbackEntry entry;
    entry.id = QUuid::createUuid();
    // Stored to the second, as the file writes it.
    entry.timestamp = now.toUTC();
    entry.timestamp.setTime(QTime(entry.timestamp.time().hour(), entry.timestamp.time().minute(), entry.timestamp.time().second()));
    entry.rating = std::clamp(rating, 1, 5);
    entry.comment = std::move(comment);
    entry.transcriptText = std::move(transcriptText);
    entry.appVersion = currentAppVersion();
    entry.osVersion = currentOSVersion();
    entry.feedbackType = std::move(feedbackType);
    entry.diagnosticsPayload = std::move(diagnosticsPayload);
    entry.diagnosticsVersion = std::move(diagnosticsVersion);
    entry.diagnosticsScope = std::move(diagnosticsScope);
    return entry;
}

QString FeedbackEntry::currentAppVersion()
{
    const QString version = QStringLiteral(PLOXEN_VERSION);
    return version.isEmpty() ? QStringLiteral("unknown") : version;
}

QString FeedbackEntry::currentOSVersion()
{
    return QSysInfo::prettyProductName();
}

QJsonObject FeedbackEntry::toJson() const
{
    QJsonObject object{
        {QStringLiteral("id"), id.toString(QUuid::WithoutBraces).toUpper()},
        {QStringLiteral("timestamp"), timestamp.toUTC().toString(Qt::ISODate)},
        {QStringLiteral("rating"), rating},
        {QStringLiteral("comment"), comment},
        {QStringLiteral("appVersion"), appVersion},
        {QStringLiteral("osVersion"), osVersion},
        {QStringLiteral("feedbackType"), feedbackType},
    };
    const auto put = [&object](const char* key, const std::optional<QString>& value) {
        if (value)
            object.insert(QLatin1String(key), *value);
    };
    put("transcriptText", transcriptText);
    put("diagnosticsPayload", diagnosticsPayload);
    put("diagnosticsVersion", diagnosticsVersion);
    put("diagnosticsScope", diagnosticsScope);
    return object;
}

std::optional<FeedbackEntry> FeedbackEntry::fromJson(const QJsonObject& object)
{
    const auto text = [&object](const char* key) -> std::optional<QString> {
        const QJsonValue value = object.value(QLatin1String(key));
        return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
    };
    FeedbackEntry entry;
    entry.id = QUuid::fromString(text("id").value_or(QString()));
    entry.timestamp = QDateTime::fromString(text("timestamp").value_or(QString()), Qt::ISODate);
    const QJsonValue rating = object.value(QStringLiteral("rating"));
    const auto comment = text("comment");
    const auto appVersion = text("appVersion");
    const auto osVersion = text("osVersion");
    const auto feedbackType = text("feedbackType");
    if (entry.id.isNull() || !entry.timestamp.isValid() || !rating.isDouble() || !comment || !appVersion || !osVersion
        || !feedbackType)
        return std::nullopt;
    entry.rating = rating.toInt();
    entry.comment = *comment;
    entry.appVersion = *appVersion;
    entry.osVersion = *osVersion;
    entry.feedbackType = *feedbackType;
    entry.transcriptText = text("transcriptText");
    entry.diagnosticsPayload = text("diagnosticsPayload");
    entry.diagnosticsVersion = text("diagnosticsVersion");
    entry.diagnosticsScope = text("diagnosticsScope");
    return entry;
}

}  // namespace ploxen
