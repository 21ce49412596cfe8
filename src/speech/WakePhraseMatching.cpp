#include "speech/WakePhraseMatching.h"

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

}  // namespace

const QStringList& wakeWordVariants()
{
    static const QStringList variants{QStringLiteral("tuskel"), QStringLiteral("tuskol"), QStringLiteral("tuskl"),
                                      QStringLiteral("tuskal"), QStringLiteral("tusker")};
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
    if (phrase == QStringLiteral("hey tuskel") && transcript.contains(QStringLiteral("tuskel")))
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

std::optional<QString> extractTrailingText(const QString& transcript, const QString& wakePhrase)
{
    const QString phrase = normalizeForMatching(wakePhrase);
    if (phrase.isEmpty())
        return std::nullopt;
    const qsizetype at = transcript.indexOf(phrase);
    if (at >= 0) {
        const QString rest = transcript.mid(at + phrase.size()).trimmed();
        return rest.isEmpty() ? std::nullopt : std::optional<QString>(rest);
    }
    const QStringList words = transcript.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < words.size(); ++i) {
        if (!isBrandLike(words.at(i)))
            continue;
        const QString rest = words.mid(i + 1).join(QLatin1Char(' ')).trimmed();
        return rest.isEmpty() ? std::nullopt : std::optional<QString>(rest);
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
    for (const QString& prefix : {QStringLiteral("stop tuskel "), QStringLiteral("cancel tuskel ")}) {
        if (normalized.startsWith(prefix))
            return true;
    }
    return false;
}

}  // namespace ploxen::WakePhraseMatching
