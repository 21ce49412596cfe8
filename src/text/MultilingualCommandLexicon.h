#pragma once

// Three constant phrase lists in English, German, French and Spanish by which requests are
// recognised as research, a search for local files, or a request to fetch or browse a web page.
// The lists are vocabulary only; callers prepare the text (lower-cased, for some folded and
// trimmed) before testing it. Kept with the text helpers so that every subsystem that reads
// requests (the command parser and the agent's router alike) can share one vocabulary.

#include <QString>
#include <QStringList>

namespace ploxen::MultilingualCommandLexicon {

const QStringList& researchPhrases();
const QStringList& fileSearchPhrases();
const QStringList& fetchPhrases();

// Any phrase occurs in the text; false for an empty text or list.
bool containsAny(const QString& text, const QStringList& phrases);

}  // namespace ploxen::MultilingualCommandLexicon
