#include "records/DictationVocabularyScope.h"

#include "records/JsonCoding.h"

#include <QHashFunctions>
#include <QJsonObject>

namespace ploxen {

QString toString(DictationVocabularyScopeKind kind)
{
    switch (kind) {
    case DictationVocabularyScopeKind::app:
        return QStringLiteral("app");
    case DictationVocabularyScopeKind::project:
        return QStringLiteral("project");
    case DictationVocabularyScopeKind::contact:
        return QStringLiteral("contact");
    }
    return {};
}

std::optional<DictationVocabularyScopeKind> dictationVocabularyScopeKindFromString(const QString& raw)
{
    for (DictationVocabularyScopeKind kind : allDictationVocabularyScopeKinds()) {
        if (toString(kind) == raw)
            return kind;
    }
    return std::nullopt;
}

QList<DictationVocabularyScopeKind> allDictationVocabularyScopeKinds()
{
    return {DictationVocabularyScopeKind::app, DictationVocabularyScopeKind::project,
            DictationVocabularyScopeKind::contact};
}

DictationVocabularyScope::DictationVocabularyScope(DictationVocabularyScopeKind kind, const QString& identifier,
                                                   const std::optional<QString>& displayName)
    : kind_(kind)
    , identifier_(identifier.trimmed())
{
    if (displayName)
        displayName_ = displayName->trimmed();
}

DictationVocabularyScope DictationVocabularyScope::stored(DictationVocabularyScopeKind kind, QString identifier,
                                                          std::optional<QString> displayName)
{
    DictationVocabularyScope scope;
    scope.kind_ = kind;
    scope.identifier_ = std::move(identifier);
    scope.displayName_ = std::move(displayName);
    return scope;
}

QString DictationVocabularyScope::normalizedIdentifier() const
{
    return identifier_.trimmed().toLower();
}

QJsonValue DictationVocabularyScope::toJson() const
{
    QJsonObject object;
    object.insert(QStringLiteral("kind"), toString(kind_));
    object.insert(QStringLiteral("identifier"), identifier_);
    json::putOptional(object, QStringLiteral("displayName"), displayName_);
    return object;
}

std::optional<DictationVocabularyScope> DictationVocabularyScope::fromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    json::ObjectReader reader(value.toObject());
    const QString kind = reader.requiredString(QStringLiteral("kind"));
    QString identifier = reader.requiredString(QStringLiteral("identifier"));
    std::optional<QString> displayName = reader.optionalString(QStringLiteral("displayName"));
    if (!reader.ok())
        return std::nullopt;
    const auto decodedKind = dictationVocabularyScopeKindFromString(kind);
    if (!decodedKind)
        return std::nullopt;
    return stored(*decodedKind, std::move(identifier), std::move(displayName));
}

size_t qHash(const DictationVocabularyScope& scope, size_t seed)
{
    return qHashMulti(seed, static_cast<int>(scope.kind()), scope.identifier(), scope.displayName().has_value(),
                      scope.displayName().value_or(QString()));
}

}  // namespace ploxen
