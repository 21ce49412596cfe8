/*
 * Converts enrichment tags to JSON and back, alone and as lists. The type travels as its raw
 * string, and toString is the one place where those strings are spelled, since reading compares
 * against its results. Reading gathers the fields through one reader and gives a tag only when
 * both the fields and the type are valid.
 */
#include "records/NoteEnrichmentTag.h"

#include "records/JsonCoding.h"

namespace ploxen {

QString toString(NoteEnrichmentTagType type)
{
    switch (type) {
    case NoteEnrichmentTagType::shopping: return QStringLiteral("shopping");
    case NoteEnrichmentTagType::link: return QStringLiteral("link");
    case NoteEnrichmentTagType::reminder: return QStringLiteral("reminder");
    case NoteEnrichmentTagType::research: return QStringLiteral("research");
    }
    // Reached only by a value outside the enum, such as one made by a cast; it is then written as
    // "shopping".
    return QStringLiteral("shopping");
}

std::optional<NoteEnrichmentTagType> noteEnrichmentTagTypeFromString(const QString& raw)
{
    // A new type must be added to this list as well as to toString. Otherwise its tags could be
    // written but would fail when read back.
    for (NoteEnrichmentTagType type : {NoteEnrichmentTagType::shopping, NoteEnrichmentTagType::link,
                                       NoteEnrichmentTagType::reminder, NoteEnrichmentTagType::research}) {
        if (toString(type) == raw)
            return type;
    }
    return std::nullopt;
}

QJsonObject NoteEnrichmentTag::toJson() const
{
    QJsonObject object;
    json::putUuid(object, QStringLiteral("id"), id);
    object.insert(QStringLiteral("type"), toString(type));
    object.insert(QStringLiteral("label"), label);
    json::putOptional(object, QStringLiteral("url"), url);
    json::putOptional(object, QStringLiteral("reminderId"), reminderId);
    json::putOptional(object, QStringLiteral("source"), source);
    return object;
}

std::optional<NoteEnrichmentTag> NoteEnrichmentTag::fromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    json::ObjectReader reader(value.toObject());
    NoteEnrichmentTag tag;
    tag.id = reader.requiredUuid(QStringLiteral("id"));
    // The type stays text until the reader has been checked, so a missing type and an unknown one
    // are turned away at two separate steps.
    const QString type = reader.requiredString(QStringLiteral("type"));
    tag.label = reader.requiredString(QStringLiteral("label"));
    tag.url = reader.optionalString(QStringLiteral("url"));
    tag.reminderId = reader.optionalUuid(QStringLiteral("reminderId"));
    tag.source = reader.optionalString(QStringLiteral("source"));
    // One check covers the reads above it, so a half-filled tag is not returned.
    if (!reader.ok())
        return std::nullopt;
    const auto parsedType = noteEnrichmentTagTypeFromString(type);
    if (!parsedType)
        return std::nullopt;
    tag.type = *parsedType;
    return tag;
}

QJsonArray NoteEnrichmentTag::toJsonList(const QList<NoteEnrichmentTag>& tags)
{
    return json::encodeList<NoteEnrichmentTag>(tags, [](const NoteEnrichmentTag& tag) { return QJsonValue(tag.toJson()); });
}

std::optional<QList<NoteEnrichmentTag>> NoteEnrichmentTag::fromJsonList(const QJsonValue& value)
{
    return json::decodeList<NoteEnrichmentTag>(value, &NoteEnrichmentTag::fromJson);
}

}  // namespace ploxen
