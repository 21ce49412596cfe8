#pragma once

// The dictionary words of one scope.

#include "records/DictationVocabularyScope.h"

#include <QJsonValue>
#include <QStringList>

#include <optional>

namespace ploxen {

class ScopedDictionaryEntry {
public:
    ScopedDictionaryEntry(DictationVocabularyScope scope, QStringList words)
        : words(std::move(words))
        , scope_(std::move(scope))
    {
    }

    // The scope is fixed once the entry exists; the words may be edited in place.
    const DictationVocabularyScope& scope() const { return scope_; }
    QStringList words;

    // "kind:normalised identifier", e.g. "app:com.example.app": scopes that normalise alike
    // share one id.
    QString id() const;

    QJsonValue toJson() const;
    static std::optional<ScopedDictionaryEntry> fromJson(const QJsonValue& value);

    friend bool operator==(const ScopedDictionaryEntry&, const ScopedDictionaryEntry&) = default;

private:
    DictationVocabularyScope scope_;
};

}  // namespace ploxen
