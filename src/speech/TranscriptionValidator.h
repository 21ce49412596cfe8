#pragma once

// Judges whether a transcript looks like speech or like a typical recognition failure (empty,
// hallucinated repetition, gibberish word lengths, punctuation noise, markup, too few words for
// the audio, no capitals). Pure; no part of the system depends on its verdicts.

#include <QString>
#include <QStringList>

#include <optional>

namespace ploxen::TranscriptionValidator {

struct ValidationResult {
    bool isValid = false;
    float confidence = 0;
    QStringList issues;
    bool operator==(const ValidationResult&) const = default;
};

ValidationResult validate(const QString& text, std::optional<double> audioDuration = std::nullopt);
bool quickValidate(const QString& text);

}  // namespace ploxen::TranscriptionValidator
