#pragma once

// A proposal from learning that waits for the user's decision: a new dictionary term, or a
// correction from a recognised word to its replacement.

#include "platform/Date.h"

#include <QJsonValue>
#include <QString>
#include <QUuid>

#include <optional>

namespace ploxen {

enum class DictionarySuggestionKind {
    term,        // "term": add `replacement` as a dictionary word
    correction,  // "correction": replace the recognised `source` by `replacement`
};

QString toString(DictionarySuggestionKind kind);
// Only the exact raw strings; anything else gives nothing.
std::optional<DictionarySuggestionKind> dictionarySuggestionKindFromString(const QString& raw);

// Which learning proposed a suggestion. Open-ended: any string is an origin, so origins written by
// other versions survive a round trip.
class DictionarySuggestionOrigin {
public:
    DictionarySuggestionOrigin() = default;
    explicit DictionarySuggestionOrigin(QString rawValue) : rawValue_(std::move(rawValue)) {}

    static DictionarySuggestionOrigin correctionMonitor();   // "correction_monitor"
    static DictionarySuggestionOrigin finalizedDictation();  // "finalized_dictation"

    const QString& rawValue() const { return rawValue_; }

    friend bool operator==(const DictionarySuggestionOrigin&, const DictionarySuggestionOrigin&) = default;

private:
    QString rawValue_;
};

size_t qHash(const DictionarySuggestionOrigin& origin, size_t seed = 0);

// Build with designated initialisers; `id` and `createdAt` default to a new UUID and now:
//   DictionarySuggestion{.kind = DictionarySuggestionKind::term, .replacement = word, .origin = ...}
struct DictionarySuggestion {
    QUuid id = QUuid::createUuid();
    DictionarySuggestionKind kind = DictionarySuggestionKind::term;
    std::optional<QString> source;  // for a correction, the word as recognised
    QString replacement;
    DictionarySuggestionOrigin origin;
    Date createdAt = currentDate();

    // "source → replacement" for a correction with a source, else the replacement alone.
    QString displayText() const;
    // "kind|lower-cased source|lower-cased replacement": suggestions with equal keys are the same
    // proposal.
    QString deduplicationKey() const;

    QJsonValue toJson() const;
    static std::optional<DictionarySuggestion> fromJson(const QJsonValue& value);

    friend bool operator==(const DictionarySuggestion&, const DictionarySuggestion&) = default;

private:
    static Date currentDate();
};

}  // namespace ploxen
