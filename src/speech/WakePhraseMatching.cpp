#include "speech/WakePhraseMatching.h"

#include "records/SpokenApplicationNames.h"
#include "records/WakeWordConfig.h"

#include <QRegularExpression>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <vector>

namespace ploxen::WakePhraseMatching {

namespace {

QStringList wakeGraphemes(const QString& text)
{
    QStringList out;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    while (finder.toNextBoundary() != -1) {
        out.append(text.mid(start, finder.position() - start));
        start = finder.position();
    }
    return out;
}

bool isBrandLike(const QString& word)
{
    for (const QString& variant : wakeWordVariants()) {
        if (word == variant || levenshteinDistance(word, variant) <= 1)
            return true;
    }
    return false;
}

bool containsWholeWords(const QString& transcript, const QString& phrase)
{
    return (QLatin1Char(' ') + transcript + QLatin1Char(' ')).contains(QLatin1Char(' ') + phrase + QLatin1Char(' '));
}

// "hey ploxen" (or the former name greeted) heard with its name somewhere in it, also run together
// with the greeting ("heyploxen").
bool greetedNameHeard(const QString& phrase, const QString& transcript)
{
    const QStringList& names = SpokenApplicationNames::names();
    return std::any_of(names.begin(), names.end(), [&](const QString& name) {
        return phrase == QStringLiteral("hey ") + name && transcript.contains(name);
    });
}

}  // namespace

const QStringList& wakeWordVariants()
{
    // The name and the ways a recogniser writes it, then the former name's forms, which users
    // still say. A word one edit from any of them counts as well ("ploxin", "plaxen", "ploxens"),
    // so none is listed that is itself an English word or one edit from one: "blocks in", "the
    // plot" and "plox" (one from "plot") would wake it in ordinary speech.
    static const QStringList variants{QStringLiteral("ploxen"), QStringLiteral("ploxon"),  QStringLiteral("ploksen"),
                                      QStringLiteral("plocksen"), QStringLiteral("tuskel"), QStringLiteral("tuskol"),
                                      QStringLiteral("tuskl"),    QStringLiteral("tuskal"), QStringLiteral("tusker")};
    return variants;
}

QString normalizeForMatching(const QString& text)
{
    static const QRegularExpression other(QStringLiteral("[^a-z0-9\\s]"));
    static const QRegularExpression whitespace(QStringLiteral("\\s+"));
    return text.toLower().replace(other, QStringLiteral(" ")).replace(whitespace, QStringLiteral(" ")).trimmed();
}

int levenshteinDistance(const QString& a, const QString& b)
{
    const QStringList x = wakeGraphemes(a);
    const QStringList y = wakeGraphemes(b);
    std::vector<int> previous(y.size() + 1);
    std::vector<int> current(y.size() + 1);
    for (qsizetype j = 0; j <= y.size(); ++j)
        previous[j] = int(j);
    for (qsizetype i = 1; i <= x.size(); ++i) {
        current[0] = int(i);
        for (qsizetype j = 1; j <= y.size(); ++j) {
            const int substitution = previous[j - 1] + (x[i - 1] == y[j - 1] ? 0 : 1);
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1, substitution});
        }
        std::swap(previous, current);
    }
    return previous[y.size()];
}

float scorePhraseMatch(const QString& rawPhrase, const QString& transcript)
{
    const QString phrase = normalizeForMatching(rawPhrase);
    if (phrase.isEmpty())
        return 0;
    if (containsWholeWords(transcript, phrase))
        return transcript == phrase ? 1.0f : 0.9f;
    if (greetedNameHeard(phrase, transcript))
        return 0.75f;
    const QStringList words = transcript.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const bool brand = std::any_of(words.begin(), words.end(), isBrandLike);
    if (brand && phrase.contains(QStringLiteral("hey")) && words.contains(QStringLiteral("hey")))
        return 0.82f;
    if (brand)
        return 0.76f;
    return 0;
}

std::optional<Match> matchWakePhrase(const QString& rawTranscript, const QStringList& phrases, float sensitivity)
{
    const QString transcript = normalizeForMatching(rawTranscript);
    if (transcript.isEmpty())
        return std::nullopt;
    QStringList ordered;
    for (const QString& phrase : phrases) {
        const QString normalized = normalizeForMatching(phrase);
        if (!normalized.isEmpty())
            ordered.append(normalized);
    }
    std::stable_sort(ordered.begin(), ordered.end(), [](const QString& a, const QString& b) {
        const qsizetype wordsA = a.count(QLatin1Char(' ')) + 1;
        const qsizetype wordsB = b.count(QLatin1Char(' ')) + 1;
        return wordsA != wordsB ? wordsA > wordsB : a.size() > b.size();
    });
    for (const QString& phrase : ordered) {
        if (containsWholeWords(transcript, phrase))
            return Match{phrase, transcript == phrase ? 1.0f : 0.9f};
    }
    std::optional<Match> best;
    for (const QString& phrase : ordered) {
        const float score = scorePhraseMatch(phrase, transcript);
        if (score <= 0)
            continue;
        if (!best || score > best->confidence || (std::abs(score - best->confidence) < 0.0001f && phrase.size() > best->phrase.size()))
            best = Match{phrase, score};
    }
    if (!best)
        return std::nullopt;
    float threshold = sensitivity <= 0.3f ? 0.85f : 1.0f - 0.5f * std::min(sensitivity, 0.95f);
    threshold = std::clamp(threshold, 0.45f, 0.9f);
    if (best->confidence < threshold)
        return std::nullopt;
    return best;
}

namespace {

// A transcript in its matching form, with the place in the original of each of its characters, so
// that the words after a phrase are given back as they were said (case, accents and all).
struct WakeMatchingText {
    QString text;
    std::vector<qsizetype> origin;
};

WakeMatchingText wakeMatchingText(const QString& original)
{
    WakeMatchingText out;
    bool blank = false;
    for (qsizetype i = 0; i < original.size(); ++i) {
        const QChar c = original.at(i).toLower();
        if (!((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'))) {
            blank = !out.text.isEmpty();
            continue;
        }
        if (blank) {
            out.text += QLatin1Char(' ');
            out.origin.push_back(i - 1);
            blank = false;
        }
        out.text += c;
        out.origin.push_back(i);
    }
    return out;
}

// The original text after the matching form's first `matchedLength` characters, without the
// blanks and separating marks that follow the phrase.
std::optional<QString> wakeTextAfter(const QString& original, const WakeMatchingText& matching, qsizetype matchedLength)
{
    if (matchedLength <= 0 || matchedLength > qsizetype(matching.origin.size()))
        return std::nullopt;
    static const QString separators = QStringLiteral(",.:;!?\u2026\u2013\u2014-");
    qsizetype from = matching.origin[size_t(matchedLength - 1)] + 1;
    while (from < original.size() && (original.at(from).isSpace() || separators.contains(original.at(from))))
        ++from;
    const QString rest = original.mid(from).trimmed();
    return rest.isEmpty() ? std::nullopt : std::optional<QString>(rest);
}

}  // namespace

std::optional<QString> extractTrailingText(const QString& transcript, const QString& wakePhrase)
{
    const QString phrase = normalizeForMatching(wakePhrase);
    if (phrase.isEmpty())
        return std::nullopt;
    const WakeMatchingText matching = wakeMatchingText(transcript);
    const qsizetype at = matching.text.indexOf(phrase);
    if (at >= 0)
        return wakeTextAfter(transcript, matching, at + phrase.size());
    qsizetype wordStart = 0;
    while (wordStart < matching.text.size()) {
        qsizetype wordEnd = matching.text.indexOf(QLatin1Char(' '), wordStart);
        if (wordEnd < 0)
            wordEnd = matching.text.size();
        if (isBrandLike(matching.text.mid(wordStart, wordEnd - wordStart)))
            return wakeTextAfter(transcript, matching, wordEnd);
        wordStart = wordEnd + 1;
    }
    return std::nullopt;
}

bool shouldTreatAsStopPhrase(const QString& text, bool stopPhrasesEnabled)
{
    if (!stopPhrasesEnabled)
        return false;
    const QString normalized = normalizeForMatching(text);
    if (normalized.isEmpty())
        return false;
    for (const QString& stop : WakeWordConfig::defaultStopPhrases()) {
        if (normalized == normalizeForMatching(stop))
            return true;
    }
    // Only phrases that name the assistant stop a longer utterance; "cancel ..." or "never mind
    // ..." followed by more words is something the user is dictating.
    for (const QString& name : SpokenApplicationNames::names()) {
        if (normalized.startsWith(QStringLiteral("stop ") + name + QLatin1Char(' '))
            || normalized.startsWith(QStringLiteral("cancel ") + name + QLatin1Char(' ')))
            return true;
    }
    return false;
}

}  // namespace ploxen::WakePhraseMatching
