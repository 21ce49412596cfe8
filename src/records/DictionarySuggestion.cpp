#include "records/DictionarySuggestion.h"

#include "records/JsonCoding.h"
#include "platform/Clock.h"

#include <QHashFunctions>
#include <QJsonObject>

namespace ploxen {

QString toString(DictionarySuggestionKind kind)
{
    switch (kind) {
    case DictionarySuggestionKind::term:
        return QStringLiteral("term");
    case DictionarySuggestionKind::correction:
        return QStringLiteral("correction");
    }
    return {};
}

std::optional<DictionarySuggestionKind> dictionarySuggestionKindFromString(const QString& raw)
{
    if (raw == QLatin1String("term"))
        return DictionarySuggestionKind::term;
    if (raw == QLatin1String("correction"))
        return DictionarySuggestionKind::correction;
    return std::nullopt;
}

DictionarySuggestionOrigin DictionarySuggestionOrigin::correctionMonitor()
{
    return DictionarySuggestionOrigin(QStringLiteral("correction_monitor"));
}

DictionarySuggestionOrigin DictionarySuggestionOrigin::finalizedDictation()
{
    return DictionarySuggestionOrigin(QStringLiteral("finalized_dictation"));
}

size_t qHash(const DictionarySuggestionOrigin& origin, size_t seed)
{
    return qHash(origin.rawValue(), seed);
}

Date DictionarySuggestion::currentDate()
{
    return Date::fromDateTime(Clock::system().wallNow());
}

QString DictionarySuggestion::displayText() const
{
    if (source && kind == DictionarySuggestionKind::correction)
        return *source + QStringLiteral(" \u2192 ") + replacement;
    return replacement;
}

QString DictionarySuggestion::deduplicationKey() const
{
    return toString(kind) + QLatin1Char('|') + source.value_or(QString()).toLower() + QLatin1Char('|')
        + replacement.toLower();
}

QJsonValue DictionarySuggestion::toJson() const
{
    QJsonObject object;
    json::putUuid(object, QStringLiteral("id"), id);
    object.insert(QStringLiteral("kind"), toString(kind));
    json::putOptional(object, QStringLiteral("source"), source);
    object.insert(QStringLiteral("replacement"), replacement);
    object.insert(QStringLiteral("origin"), origin.rawValue());
    json::putDate(object, QStringLiteral("createdAt"), createdAt);
    return object;
}

std::optional<DictionarySuggestion> DictionarySuggestion::fromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    json::ObjectReader reader(value.toObject());
    DictionarySuggestion suggestion;
    suggestion.id = reader.requiredUuid(QStringLiteral("id"));
    const QString kind = reader.requiredString(QStringLiteral("kind"));
    suggestion.source = reader.optionalString(QStringLiteral("source"));
    suggestion.replacement = reader.requiredString(QStringLiteral("replacement"));
    suggestion.origin = DictionarySuggestionOrigin(reader.requiredString(QStringLiteral("origin")));
    suggestion.createdAt = reader.requiredDate(QStringLiteral("createdAt"));
    if (!reader.ok())
        return std::nullopt;
    const auto decodedKind = dictionarySuggestionKindFromString(kind);
    if (!decodedKind)
        return std::nullopt;
    suggestion.kind = *decodedKind;
    return suggestion;
}

}  // namespace ploxen
