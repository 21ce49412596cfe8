#pragma once

// The personal dictionary's learning and matching rules that do not depend on stored state: which
// words of a finished dictation are worth proposing as terms, which corrected words are only
// symbols, and which scoped vocabulary applies where the text goes. Pure functions.

#include "records/DictationVocabularyResolutionContext.h"
#include "records/DictationVocabularyScope.h"

#include <QString>
#include <QStringList>

namespace ploxen::DictionaryLearningPolicy {

// Most candidates proposed from one dictation: a long paste must not flood the suggestion queue.
inline constexpr int kMaximumCandidatesPerText = 20;

// The words of `text` that look like names, codes, addresses or acronyms (the high-signal test of
// the dictionary's cleaning rules) and contain a letter, with the punctuation around them taken
// off; in order of first appearance, case-insensitive repeats and web addresses left out.
QStringList candidateTerms(const QString& text);

// True when `word` has no letter and no digit: a correction to it would turn a spoken word into
// punctuation everywhere.
bool isSymbolsOnly(const QString& word);

// True when `scope` names the application, project or contact of `context` (the field paired with
// the scope's kind), compared trimmed and without case; an absent or blank field matches nothing.
bool scopeApplies(const DictationVocabularyScope& scope, const DictationVocabularyResolutionContext& context);

}  // namespace ploxen::DictionaryLearningPolicy
