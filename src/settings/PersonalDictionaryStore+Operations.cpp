// The word, scoped-term, correction and suggestion operations of the personal dictionary: what
// the dictionary page, the learning and the correction monitor change, one mutation each.

#include "settings/PersonalDictionaryStore.h"

#include "platform/Log.h"
#include "settings/DictionaryLearningPolicy.h"
#include "settings/SettingsStore.h"

#include <algorithm>

namespace ploxen {

namespace {

const QString kDictionaryOperationsTag = QStringLiteral("[SettingsStore]");

// The first stored entry of the scope: same kind, same trimmed and lower-cased identifier.
qsizetype personalDictionaryScopedEntryIndex(const QList<ScopedDictionaryEntry>& entries, const DictationVocabularyScope& scope)
{
    const QString identifier = scope.normalizedIdentifier();
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const DictationVocabularyScope& stored = entries[i].scope();
        if (stored.kind() == scope.kind() && stored.normalizedIdentifier() == identifier)
            return i;
    }
    // Callers test for a negative index: adding then creates an entry for the scope, while
    // removing and reading have nothing to work on.
    return -1;
}

}  // namespace

// Words are compared by their lower-cased form and the stored spelling wins: adding "QT" while
// "Qt" is in the list leaves "Qt" there.
void PersonalDictionaryStore::addToDictionary(const QString& word, const std::optional<DictationVocabularyScope>& scope)
{
    if (scope) {
        addScopedDictionaryTerm(word, *scope);
        return;
    }
    const QString trimmed = word.trimmed();
    if (trimmed.isEmpty())
        return;
    const QString key = trimmed.toLower();
    // The check for presence runs inside the mutation, on the main thread together with the
    // append, so no other mutation can slip in between the two.
    performDictionaryMutation([this, trimmed, key] {
        const QStringList& words = personalDictionary();
        const bool present = std::any_of(words.cbegin(), words.cend(), [&](const QString& w) { return w.toLower() == key; });
        if (!present)
            personalDictionary.mutate([&](QStringList& list) { list.append(trimmed); });
        // Entering a word that learning had added makes it the user's own.
        if (autoDictionaryWordKeys().contains(key))
            autoDictionaryWordKeys.mutate([&](QSet<QString>& keys) { keys.remove(key); });
    });
}

void PersonalDictionaryStore::addScopedDictionaryTerm(const QString& term, const DictationVocabularyScope& scope)
{
    const QString trimmed = term.trimmed();
    if (trimmed.isEmpty() || !scope.isUsable())
        return;
    const QString key = trimmed.toLower();
    // Works on a copy and assigns the whole list once, so an addition is one change with one save.
    // A term the scope already holds leaves before the assignment and causes no save.
    performDictionaryMutation([this, trimmed, key, scope] {
        QList<ScopedDictionaryEntry> entries = scopedDictionaryEntries();
        const qsizetype index = personalDictionaryScopedEntryIndex(entries, scope);
        if (index < 0) {
            entries.append(ScopedDictionaryEntry(scope, {trimmed}));
        } else {
            QStringList& words = entries[index].words;
            if (std::any_of(words.cbegin(), words.cend(), [&](const QString& w) { return w.toLower() == key; }))
                return;
            words.append(trimmed);
        }
        scopedDictionaryEntries = entries;
    });
}

// A scope that loses its last term loses its entry too, so removal leaves no empty scopes behind.
void PersonalDictionaryStore::removeScopedDictionaryTerm(const QString& term, const DictationVocabularyScope& scope)
{
    const QString key = term.trimmed().toLower();
    if (key.isEmpty() || !scope.isUsable())
        return;
    performDictionaryMutation([this, key, scope] {
        QList<ScopedDictionaryEntry> entries = scopedDictionaryEntries();
        const qsizetype index = personalDictionaryScopedEntryIndex(entries, scope);
        if (index < 0)
            return;
        entries[index].words.removeIf([&](const QString& w) { return w.toLower() == key; });
        if (entries[index].words.isEmpty())
            entries.removeAt(index);
        // The term may not have been there; comparing first avoids a save that would change
        // nothing.
        if (entries != scopedDictionaryEntries())
            scopedDictionaryEntries = entries;
    });
}

QStringList PersonalDictionaryStore::scopedDictionaryTerms(const DictationVocabularyScope& scope) const
{
    if (!scope.isUsable())
        return {};
    const qsizetype index = personalDictionaryScopedEntryIndex(scopedDictionaryEntries(), scope);
    return index < 0 ? QStringList() : scopedDictionaryEntries()[index].words;
}

// Each word maps to itself. No words gives no map at all rather than an empty one, so callers have
// one case to test.
std::optional<QMap<QString, QString>> PersonalDictionaryStore::personalDictionaryMap(
    const std::optional<DictationVocabularyResolutionContext>& context) const
{
    const QStringList words = effectivePersonalDictionary(context);
    if (words.isEmpty())
        return std::nullopt;
    QMap<QString, QString> map;
    for (const QString& word : words)
        map.insert(word, word);
    return map;
}

// The set holds lower-cased keys, so the word has to be lowered before the lookup.
bool PersonalDictionaryStore::isAutoDictionaryWord(const QString& word) const
{
    return autoDictionaryWordKeys().contains(word.toLower());
}

// Removes each entry that has this spelling in whatever letter case. The learned mark goes even
// when the word was not in the list, so that it cannot attach to a later entry of the same
// spelling.
void PersonalDictionaryStore::removeFromDictionary(const QString& word)
{
    const QString key = word.toLower();
    if (key.trimmed().isEmpty())
        return;
    performDictionaryMutation([this, key] {
        QStringList words = personalDictionary();
        if (words.removeIf([&](const QString& w) { return w.toLower() == key; }) > 0)
            personalDictionary = words;
        if (autoDictionaryWordKeys().contains(key))
            autoDictionaryWordKeys.mutate([&](QSet<QString>& keys) { keys.remove(key); });
    });
}

// Renames in place, keeping the word's position in the list, and carries the learned mark over: a
// learned word stays learned under its new key. An old word that is not in the list changes
// nothing.
void PersonalDictionaryStore::updateDictionaryWord(const QString& oldWord, const QString& newWord)
{
    const QString replacement = newWord.trimmed();
    if (replacement.isEmpty())
        return;
    const QString oldKey = oldWord.toLower();
    const QString newKey = replacement.toLower();
    performDictionaryMutation([this, replacement, oldKey, newKey] {
        QStringList words = personalDictionary();
        const auto hasKey = [](const QString& key) { return [key](const QString& w) { return w.toLower() == key; }; };
        const qsizetype position = std::find_if(words.cbegin(), words.cend(), hasKey(oldKey)) - words.cbegin();
        if (position == words.size())
            return;
        const bool wasLearned = autoDictionaryWordKeys().contains(oldKey);
        bool duplicate = false;
        // A change of letter case alone, such as "github" into "GitHub", keeps the key and cannot
        // collide with another key, so the search is skipped.
        if (oldKey != newKey) {
            for (qsizetype i = 0; i < words.size() && !duplicate; ++i)
                duplicate = i != position && words[i].toLower() == newKey;
        }
        if (duplicate) {
            // The new form is already there: renaming would make a second copy.
            words.removeAt(position);
            personalDictionary = words;
            if (wasLearned)
                autoDictionaryWordKeys.mutate([&](QSet<QString>& keys) { keys.remove(oldKey); });
            return;
        }
        words[position] = replacement;
        // The keys first: the dictionary's save prunes learned words by them.
        if (wasLearned) {
            autoDictionaryWordKeys.mutate([&](QSet<QString>& keys) {
                keys.remove(oldKey);
                keys.insert(newKey);
            });
        }
        personalDictionary = words;
    });
}

void PersonalDictionaryStore::clearAutoLearnedDictionaryTerms()
{
    performDictionaryMutation([this] {
        if (autoDictionaryWordKeys().isEmpty())
            return;
        const QSet<QString> keys = autoDictionaryWordKeys();
        QStringList words = personalDictionary();
        words.removeIf([&](const QString& w) { return keys.contains(w.toLower()); });
        // Emptied before the words are assigned: the dictionary's save reads both, and this way it
        // already sees the remaining words as the user's own.
        autoDictionaryWordKeys = QSet<QString>();
        personalDictionary = words;
        LogLine(kDictionaryOperationsTag, QStringLiteral("🧹"))
            .text(QStringLiteral("Cleared auto-learned dictionary terms (manual entries preserved)"));
    });
}

void PersonalDictionaryStore::removeCorrection(const QString& source)
{
    const QString key = source.trimmed().toLower();
    if (key.isEmpty())
        return;
    performDictionaryMutation([this, key] {
        // The mark goes first because the save that the correction's removal triggers copies the
        // marks as they stand at that moment. The set itself has no change handler.
        manualCorrectionKeys_.remove(key);
        if (personalCorrections().contains(key))
            personalCorrections.mutate([&](QMap<QString, QString>& map) { map.remove(key); });
    });
}

void PersonalDictionaryStore::acceptDictionarySuggestion(const QUuid& id)
{
    const auto& queued = dictionarySuggestions();
    const auto found = std::find_if(queued.cbegin(), queued.cend(), [&](const DictionarySuggestion& s) { return s.id == id; });
    if (found == queued.cend())
        return;
    // A copy, because the calls below change the store and the last one takes the entry out of the
    // queue this iterator points into.
    const DictionarySuggestion suggestion = *found;
    if (suggestion.kind == DictionarySuggestionKind::correction) {
        if (!suggestion.source)
            return;
        // Passing false registers the pair as entered by hand, so later learning cannot replace
        // it. Passing true would only queue it as a suggestion again.
        registerLearnedCorrection(*suggestion.source, suggestion.replacement, false);
    } else {
        addToDictionary(suggestion.replacement);
    }
    // Leaves the queue the same way a declined suggestion does, whatever the registration above
    // returned.
    ignoreDictionarySuggestion(id);
}

void PersonalDictionaryStore::ignoreDictionarySuggestion(const QUuid& id)
{
    performDictionaryMutation([this, id] {
        QList<DictionarySuggestion> queued = dictionarySuggestions();
        // An id that is no longer queued changes nothing and triggers no save.
        if (queued.removeIf([&](const DictionarySuggestion& s) { return s.id == id; }) > 0)
            dictionarySuggestions = queued;
    });
}

}  // namespace ploxen
