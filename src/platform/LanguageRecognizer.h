#pragma once

// The dominant language of a text (a lower-case ISO 639-1 code such as "de" or "en"), or nothing
// when no language is recognised with confidence. Thread-safe; implementations keep no state
// between calls.

#include <QHash>
#include <QString>

#include <optional>

namespace ploxen {

class LanguageRecognizer {
public:
    virtual ~LanguageRecognizer() = default;
    virtual std::optional<QString> dominantLanguage(const QString& text) const = 0;

    // The process-wide recogniser over cld2.
    static const LanguageRecognizer& system();
};

// cld2 ("Compact Language Detector 2"); answers only when it calls its result reliable.
class Cld2LanguageRecognizer final : public LanguageRecognizer {
public:
    std::optional<QString> dominantLanguage(const QString& text) const override;
};

// Answers from a table of texts, else a fixed language (none by default).
class InMemoryLanguageRecognizer final : public LanguageRecognizer {
public:
    explicit InMemoryLanguageRecognizer(std::optional<QString> fallback = std::nullopt) : fallback_(std::move(fallback)) {}

    void setLanguage(const QString& text, const QString& language) { languages_.insert(text, language); }
    std::optional<QString> dominantLanguage(const QString& text) const override;

private:
    std::optional<QString> fallback_;
    QHash<QString, QString> languages_;
};

}  // namespace ploxen
