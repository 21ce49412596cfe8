/*
 * Stores one scope's words as JSON and derives the entry's id. The id comes from the scope alone,
 * so editing the words leaves it unchanged, and the JSON carries no copy that could disagree with
 * the scope.
 */
#include "records/ScopedDictionaryEntry.h"

#include "records/JsonCoding.h"

#include <QJsonArray>
#include <QJsonObject>

namespace ploxen {

QString ScopedDictionaryEntry::id() const
{
    return toString(scope_.kind()) + QLatin1Char(':') + scope_.normalizedIdentifier();
}

QJsonValue ScopedDictionaryEntry::toJson() const
{
    QJsonObject object;
    object.insert(QStringLiteral("scope"), scope_.toJson());
    object.insert(QStringLiteral("words"), QJsonArray::fromStringList(words));
    return object;
}

std::optional<ScopedDictionaryEntry> ScopedDictionaryEntry::fromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    json::ObjectReader reader(value.toObject());
    const auto scope = reader.requiredRecord<DictationVocabularyScope>(QStringLiteral("scope"), &DictationVocabularyScope::fromJson);
    QStringList words = reader.requiredStringList(QStringLiteral("words"));
    // Tests the optional as well as the reader, because the return below dereferences it.
    if (!reader.ok() || !scope)
        return std::nullopt;
    return ScopedDictionaryEntry(*scope, std::move(words));
}

}  // namespace ploxen
