/*
 * Picks possible dictionary terms from a text and decides whether a vocabulary scope fits the
 * current target. A text is split at white space, each piece loses its outer punctuation, and the
 * rest passes through the filters before repeats are dropped. Nothing is kept between calls, so
 * the result depends on the arguments alone.
 */
#include "settings/DictionaryLearningPolicy.h"

#include "records/PersonalDictionarySanitizer.h"

#include <QSet>
#include <QStringView>

namespace ploxen::DictionaryLearningPolicy {

namespace {

// Sentence punctuation and quotes around a word; the joiners the high-signal test looks for
// ("-", "_", "+", ".", "@") stay inside a word but a sentence's final "." does not.
bool isSurroundingPunctuation(QChar c)
{
    static const QString kPunctuation = QStringLiteral("\"'()[]{}<>,;:!?.\u2018\u2019\u201C\u201D\u00AB\u00BB\u2026");
    return kPunctuation.contains(c);
}

// Works inwards from both ends and leaves the middle alone: "(v2.0)." becomes "v2.0". A piece made
// only of punctuation comes out empty.
QString strippedOfSurroundingPunctuation(QStringView token)
{
    qsizetype begin = 0;
    qsizetype end = token.size();
    while (begin < end && isSurroundingPunctuation(token[begin]))
        ++begin;
    while (end > begin && isSurroundingPunctuation(token[end - 1]))
        --end;
    return token.mid(begin, end - begin).toString();
}

bool hasLetter(const QString& word)
{
    // Goes by code points, because a letter outside the basic plane takes two QChars and neither
    // half counts as a letter.
    for (char32_t codePoint : QStringView(word).toUcs4()) {
        if (QChar::isLetter(codePoint))
            return true;
    }
    return false;
}

std::optional<QString> contextField(DictationVocabularyScopeKind kind, const DictationVocabularyResolutionContext& context)
{
    switch (kind) {
    case DictationVocabularyScopeKind::app:
        return context.appBundleIdentifier();
    case DictationVocabularyScopeKind::project:
        return context.projectIdentifier();
    case DictationVocabularyScopeKind::contact:
        return context.contactIdentifier();
    }
    // Reached for a kind without a case above; such a scope then applies nowhere.
    return std::nullopt;
}

}  // namespace

QStringList candidateTerms(const QString& text)
{
    QStringList candidates;
    QSet<QString> seen;
    qsizetype position = 0;
    while (position < text.size()) {
        while (position < text.size() && text[position].isSpace())
            ++position;
        const qsizetype start = position;
        while (position < text.size() && !text[position].isSpace())
            ++position;
        // White space at the end of the text leaves an empty piece, which means there is nothing
        // more to read.
        if (start == position)
            break;
        const QString word = strippedOfSurroundingPunctuation(QStringView(text).mid(start, position - start));
        // An empty word has no letter, so it drops out here too, as does a plain number such as
        // "2024".
        if (word.contains(QStringLiteral("://")) || !hasLetter(word)
            || !PersonalDictionarySanitizer::isHighSignalDictionaryTerm(word))
            continue;
        // Compared in lower case while the first spelling is kept: "Foo-Bar foo-bar" gives just
        // "Foo-Bar".
        const QString key = word.toLower();
        if (seen.contains(key))
            continue;
        seen.insert(key);
        candidates << word;
        // Stops reading, so words after the twentieth accepted term are not looked at.
        if (candidates.size() >= kMaximumCandidatesPerText)
            break;
    }
    return candidates;
}

bool isSymbolsOnly(const QString& word)
{
    for (char32_t codePoint : QStringView(word).toUcs4()) {
        if (QChar::isLetterOrNumber(codePoint))
            return false;
    }
    // An empty word also ends here and counts as symbols only.
    return true;
}

bool scopeApplies(const DictationVocabularyScope& scope, const DictationVocabularyResolutionContext& context)
{
    const auto field = contextField(scope.kind(), context);
    if (!field)
        return false;
    const QString wanted = field->trimmed().toLower();
    // The field is normalised here, but the scope's side is taken as already trimmed and
    // lower-cased.
    return !wanted.isEmpty() && wanted == scope.normalizedIdentifier();
}

}  // namespace ploxen::DictionaryLearningPolicy
