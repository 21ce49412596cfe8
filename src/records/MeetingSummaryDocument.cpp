#include "records/MeetingSummaryDocument.h"

#include "records/JsonCoding.h"

namespace ploxen {

std::optional<MeetingBulletItem> MeetingBulletItem::fromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    return MeetingBulletItem{value.toObject()};
}

std::optional<MeetingBulletSection> MeetingBulletSection::fromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    return MeetingBulletSection{value.toObject()};
}

std::optional<MeetingActionItem> MeetingActionItem::fromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    return MeetingActionItem{value.toObject()};
}

namespace {

template <typename T>
QJsonArray objects(const QList<T>& items)
{
    return json::encodeList<T>(items, [](const T& item) { return QJsonValue(item.toJson()); });
}

template <typename T>
QList<T> requiredList(json::ObjectReader& reader, const QString& key)
{
    return reader.requiredRecord<QList<T>>(key, [](const QJsonValue& value) { return json::decodeList<T>(value, &T::fromJson); })
        .value_or(QList<T>());
}

}  // namespace

QJsonObject MeetingSummaryDocument::toJson() const
{
    QJsonObject object;
    object.insert(QStringLiteral("title"), title);
    json::putOptional(object, QStringLiteral("contextLine"), contextLine);
    object.insert(QStringLiteral("overview"), overview);
    object.insert(QStringLiteral("keyPointSections"), objects(keyPointSections));
    object.insert(QStringLiteral("actionItems"), objects(actionItems));
    object.insert(QStringLiteral("decisions"), objects(decisions));
    object.insert(QStringLiteral("risksAndBlockers"), objects(risksAndBlockers));
    object.insert(QStringLiteral("openQuestions"), QJsonArray::fromStringList(openQuestions));
    object.insert(QStringLiteral("nextSteps"), QJsonArray::fromStringList(nextSteps));
    return object;
}

std::optional<MeetingSummaryDocument> MeetingSummaryDocument::fromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    json::ObjectReader reader(value.toObject());
    MeetingSummaryDocument document;
    document.title = reader.requiredString(QStringLiteral("title"));
    document.contextLine = reader.optionalString(QStringLiteral("contextLine"));
    document.overview = reader.requiredString(QStringLiteral("overview"));
    document.keyPointSections = requiredList<MeetingBulletSection>(reader, QStringLiteral("keyPointSections"));
    document.actionItems = requiredList<MeetingActionItem>(reader, QStringLiteral("actionItems"));
    document.decisions = requiredList<MeetingBulletItem>(reader, QStringLiteral("decisions"));
    document.risksAndBlockers = requiredList<MeetingBulletItem>(reader, QStringLiteral("risksAndBlockers"));
    document.openQuestions = reader.requiredStringList(QStringLiteral("openQuestions"));
    document.nextSteps = reader.requiredStringList(QStringLiteral("nextSteps"));
    if (!reader.ok())
        return std::nullopt;
    return document;
}

}  // namespace ploxen
