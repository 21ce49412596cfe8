#pragma once

// Where a group of dictionary words applies: inside one application, project or contact.

#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

namespace ploxen {

enum class DictationVocabularyScopeKind {
    app,      // "app", paired with the context's appBundleIdentifier
    project,  // "project", paired with projectIdentifier
    contact,  // "contact", paired with contactIdentifier
};

QString toString(DictationVocabularyScopeKind kind);
std::optional<DictationVocabularyScopeKind> dictationVocabularyScopeKindFromString(const QString& raw);
// Every kind, in declaration order.
QList<DictationVocabularyScopeKind> allDictationVocabularyScopeKinds();

class DictationVocabularyScope {
public:
    // Trims white space and line breaks from both ends of `identifier` and of a given
    // `displayName` (which stays present even when it trims to nothing). Nothing is lower-cased.
    DictationVocabularyScope(DictationVocabularyScopeKind kind, const QString& identifier,
                             const std::optional<QString>& displayName = std::nullopt);

    // Exactly as stored, untrimmed: stored scopes keep whatever an earlier version wrote.
    static DictationVocabularyScope stored(DictationVocabularyScopeKind kind, QString identifier,
                                           std::optional<QString> displayName);

    DictationVocabularyScopeKind kind() const { return kind_; }
    const QString& identifier() const { return identifier_; }
    const std::optional<QString>& displayName() const { return displayName_; }

    // The identifier trimmed and lower-cased: what matching and merging compare.
    QString normalizedIdentifier() const;
    bool isUsable() const { return !normalizedIdentifier().isEmpty(); }

    QJsonValue toJson() const;
    static std::optional<DictationVocabularyScope> fromJson(const QJsonValue& value);

    // Exact and case-sensitive: scopes that normalise alike may still differ.
    friend bool operator==(const DictationVocabularyScope&, const DictationVocabularyScope&) = default;

private:
    DictationVocabularyScope() = default;

    DictationVocabularyScopeKind kind_ = DictationVocabularyScopeKind::app;
    QString identifier_;
    std::optional<QString> displayName_;
};

size_t qHash(const DictationVocabularyScope& scope, size_t seed = 0);

}  // namespace ploxen
