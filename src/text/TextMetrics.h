#pragma once

// Text measures the rule code shares: whole-phrase containment, whole-word pattern counts, edit
// distance and word count. Pure functions, callable from any thread.

#include <QString>

namespace ploxen::TextMetrics {

// The phrase occurs with no letter or number directly before or after it. Punctuation, symbols,
// spaces, combining marks and "_" all count as boundaries.
bool containsWholePhrase(const QString& text, const QString& phrase);
bool containsWholePhraseCaseInsensitive(const QString& text, const QString& phrase);

// Case-insensitive matches of a pattern fragment that no letter or number touches; 0 for a
// fragment that does not compile.
int countWholeRegexMatches(const QString& text, const QString& pattern);

// Levenshtein distance over user-perceived characters, case-sensitive.
int levenshteinDistance(const QString& a, const QString& b);

// Maximal runs of characters that are not white space.
int wordCount(const QString& text);

}  // namespace ploxen::TextMetrics
