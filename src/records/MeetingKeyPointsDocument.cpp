#include "records/MeetingKeyPointsDocument.h"

#include "records/JsonCoding.h"

namespace ploxen {

QJsonObject MeetingKeyPointsDocument::toJson() const
{
    QJsonObject object;
    object.insert(QStringLiteral("title"), title);
    json::putOptional(object, QStringLiteral("contextLine"), contextLine);
    object.insert(QStringLiteral("sections"), json::encodeList<MeetingBulletSection>(sections, [](const MeetingBulletSection& section) {
                      return QJsonValue(section.toJson());
                  }));
    return object;
}

std::optional<MeetingKeyPointsDocument> MeetingKeyPointsDocument::fromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    json::ObjectReader reader(value.toObject());
    MeetingKeyPointsDocument document;
    document.title = reader.requiredString(QStringLiteral("title"));
    document.contextLine = reader.optionalString(QStringLiteral("contextLine"));
    document.sections = reader
                            .requiredRecord<QList<MeetingBulletSection>>(QStringLiteral("sections"), [](const QJsonValue& list) {
                                return json::decodeList<MeetingBulletSection>(list, &MeetingBulletSection::fromJson);
                            })
                            .value_or(QList<MeetingBulletSection>());
    if (!reader.ok())
        return std::nullopt;
    return document;
}

}  // namespace ploxen
