#pragma once

// Spoken punctuation and layout in German and English ("komma", "question mark", "neue Zeile",
// "new paragraph") become the marks, line breaks, blank lines and tabs they name; the spacing
// around punctuation is tidied and sentence starts are capitalised. Pure static functions.

#include <QString>

namespace ploxen::PunctuationRecognizer {

// `language` is "de", "en" or "auto" (both tables); any other code gets only the spacing clean-up
// and the capitals.
QString replacePunctuation(const QString& text, const QString& language);

// Whether the text holds any spoken phrase (folded, as a plain substring).
bool containsSpokenPunctuationOrLayoutPhrase(const QString& text);

// Whether `output` holds every spoken phrase at least as often as `source` does.
bool preservesSpokenPunctuationOrLayoutPhrases(const QString& source, const QString& output);

}  // namespace ploxen::PunctuationRecognizer
