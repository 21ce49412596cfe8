#include "settings/TranslationTargetLanguage.h"

#include "records/JsonCoding.h"

#include <QHashFunctions>

namespace ploxen {

QJsonObject TranslationTargetLanguage::toJson() const
{
    return QJsonObject{{QStringLiteral("code"), code}, {QStringLiteral("name"), name}};
}

std::optional<TranslationTargetLanguage> TranslationTargetLanguage::fromJson(const QJsonObject& object)
{
    json::ObjectReader reader(object);
    TranslationTargetLanguage language;
    language.code = reader.requiredString(QStringLiteral("code"));
    language.name = reader.requiredString(QStringLiteral("name"));
    if (!reader.ok())
        return std::nullopt;
    return language;
}

size_t qHash(const TranslationTargetLanguage& language, size_t seed) noexcept
{
    return qHashMulti(seed, language.code, language.name);
}

}  // namespace ploxen
