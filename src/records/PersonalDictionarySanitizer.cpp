/*
 * Decides which dictionary words are worth keeping and tidies word lists. A word counts as high
 * signal when its form is unusual, such as digits, joiners or inner capitals, and the snapshot
 * drops automatically added words that lack this. A separate check judges whether a learned
 * correction is a real change of word, and the scoped entries are merged by id. Lengths and
 * prefixes are measured in whole user-visible characters, not in code units, through the helpers
 * at the top. Nothing is kept between calls.
 */
#include "records/PersonalDictionarySanitizer.h"

#include <QHash>
#include <QStringView>
#include <QTextBoundaryFinder>

namespace ploxen {

namespace {

// The finder starts at 0, so each step ends one character, and it returns -1 once no boundary is
// left. An "e" with a combining accent counts as one.
qsizetype characterCount(const QString& text)
{
    if (text.isEmpty())
        return 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

// Code-unit offset where the second character starts.
qsizetype endOfFirstCharacter(const QString& text)
{
    if (text.isEmpty())
        return 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    const qsizetype end = finder.toNextBoundary();
    return end == -1 ? text.size() : end;
}

template <typename Predicate>
bool anyCodePoint(QStringView text, Predicate predicate)
{
    // Converting to UCS-4 first joins surrogate pairs, so the predicate sees whole code points
    // even outside the basic plane.
    for (char32_t codePoint : text.toUcs4()) {
        if (predicate(codePoint))
            return true;
    }
    return false;
}

bool isAtCharacterBoundary(const QString& text, qsizetype position)
{
    // Both ends of the text count as boundaries, which also lets a prefix or suffix as long as the
    // whole text pass.
    if (position <= 0 || position >= text.size())
        return true;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.setPosition(position);
    return finder.isAtBoundary();
}

// Prefix and suffix tests by whole characters, on canonically equivalent forms: "e" is not a prefix
// of "é" written as e plus a combining accent.
bool hasPrefixByCharacters(const QString& text, const QString& prefix)
{
    // The code-unit match alone could end inside a character, so the position after the prefix is
    // checked too. Both texts must already be in the same normal form.
    return text.startsWith(prefix) && isAtCharacterBoundary(text, prefix.size());
}

bool hasSuffixByCharacters(const QString& text, const QString& suffix)
{
    return text.endsWith(suffix) && isAtCharacterBoundary(text, text.size() - suffix.size());
}

}  // namespace

// The tests run from the plainest sign to the subtlest, and the first hit decides. "mp3" passes by
// its digit, "e-mail" by its hyphen, "PDF" as a short acronym and "eBook" by its inner capital;
// "Hello" passes none, since its only capital is the first character.
bool PersonalDictionarySanitizer::isHighSignalDictionaryTerm(const QString& word)
{
    const QString term = word.trimmed();
    const qsizetype length = characterCount(term);
    if (length < 2)
        return false;
    if (term.contains(QLatin1Char('@')))
        return true;
    if (anyCodePoint(term, [](char32_t c) { return QChar::isDigit(c); }))
        return true;
    for (QChar joiner : {QLatin1Char('-'), QLatin1Char('_'), QLatin1Char('+'), QLatin1Char('.')}) {
        if (term.contains(joiner))
            return true;
    }
    // A short acronym; also a short run of symbols or of letters without case.
    if (length <= 6 && term.toUpper() == term && !anyCodePoint(term, [](char32_t c) { return QChar::isLower(c); }))
        return true;
    // Inner capitals, as in a product name or "DeVries".
    return anyCodePoint(QStringView(term).mid(endOfFirstCharacter(term)), [](char32_t c) { return QChar::isUpper(c); });
}

// The keys in autoKeys must be lower-cased, as they are looked up by the lower-cased word. With
// the words "hello" and "PDF" and the keys "hello" and "pdf", "hello" is removed, "PDF" is kept
// and cleanedAutoKeys holds "pdf".
DictionarySanitizationSnapshot PersonalDictionarySanitizer::sanitizedDictionarySnapshot(const QStringList& words,
                                                                                         const QSet<QString>& autoKeys)
{
    DictionarySanitizationSnapshot snapshot;
    QSet<QString> highSignalKeys;
    for (const QString& word : words) {
        const QString key = word.toLower();
        const bool highSignal = isHighSignalDictionaryTerm(word);
        // Both conditions are needed: a plain word that is not among the automatic keys stays.
        if (autoKeys.contains(key) && !highSignal) {
            snapshot.removed << word;
            continue;
        }
        snapshot.kept << word;
        if (highSignal)
            highSignalKeys.insert(key);
    }
    // Keeps only automatic keys that still belong to a high-signal word in the list, so keys
    // without such a word drop out.
    snapshot.cleanedAutoKeys = highSignalKeys.intersect(autoKeys);
    return snapshot;
}

bool PersonalDictionarySanitizer::isPlausibleLearnedCorrection(const QString& source, const QString& corrected)
{
    // Lower case and composed form come first, so a pair that differs only in case or in how an
    // accent is encoded counts as no correction.
    const QString s = source.toLower().normalized(QString::NormalizationForm_C);
    const QString c = corrected.toLower().normalized(QString::NormalizationForm_C);
    if (s.isEmpty() || c.isEmpty() || s == c)
        return false;
    // Rejects a mere longer or shorter ending in either direction, whatever its length: "cat" and
    // "cats".
    if (hasPrefixByCharacters(c, s) || hasPrefixByCharacters(s, c))
        return false;
    const qsizetype sLength = characterCount(s);
    const qsizetype cLength = characterCount(c);
    // At the front, only a difference of one or two characters is rejected. "new" to "anew" adds
    // one and fails; "board" to "keyboard" adds three and passes.
    if (hasSuffixByCharacters(c, s) && cLength - sLength <= 2)
        return false;
    if (hasSuffixByCharacters(s, c) && sLength - cLength <= 2)
        return false;
    return true;
}

QList<ScopedDictionaryEntry> PersonalDictionarySanitizer::sanitizedScopedDictionaryEntries(const QList<ScopedDictionaryEntry>& entries)
{
    QList<ScopedDictionaryEntry> merged;
    // Runs in step with merged: the same index means the same entry in both, so the two must be
    // appended to together.
    QList<QSet<QString>> seenWords;  // lower-cased words of each merged entry
    QHash<QString, qsizetype> indexById;
    for (const ScopedDictionaryEntry& entry : entries) {
        if (entry.scope().normalizedIdentifier().isEmpty())
            continue;
        const QString id = entry.id();
        auto found = indexById.constFind(id);
        // An index stays valid when the lists grow, while a reference to an element might not.
        qsizetype index;
        if (found == indexById.constEnd()) {
            index = merged.size();
            indexById.insert(id, index);
            // Takes the scope of the first entry with this id but none of its words yet, so that
            // they pass the same checks as words from later entries.
            merged.append(ScopedDictionaryEntry(entry.scope(), {}));
            seenWords.append(QSet<QString>());
        } else {
            index = *found;
        }
        for (const QString& word : entry.words) {
            const QString trimmed = word.trimmed();
            if (trimmed.isEmpty())
                continue;
            const QString folded = trimmed.toLower();
            // The first spelling wins, also across entries with the same id: " DevOps" followed by
            // "devops" leaves "DevOps".
            if (seenWords[index].contains(folded))
                continue;
            seenWords[index].insert(folded);
            merged[index].words << trimmed;
        }
    }
    QList<ScopedDictionaryEntry> result;
    for (const ScopedDictionaryEntry& entry : merged) {
        // Entries whose words were all blank, or that had none, are dropped only now, because a
        // later entry with the same id could still have added words.
        if (!entry.words.isEmpty())
            result << entry;
    }
    return result;
}

}  // namespace ploxen
