/*
 * Judges a generated text by string matching alone; the only state is constant word lists. The
 * leak test looks for prompt phrases anywhere, then for labels at line starts, and finally asks
 * the sanitizer. The loss test reduces input and output to content words in the same way, then
 * checks whether the input's opening and closing words survive as unbroken runs in the output.
 */
#include "llm/LocalLLMOutputChecks.h"

#include "llm/LLMUserFacingOutputSanitizer.h"
#include "platform/Regex.h"

#include <QStringList>

#include <array>

namespace ploxen::LocalLLMOutputChecks {

namespace {

// Compared with lower-cased text, so an entry with a capital letter would never match.
constexpr std::array kScaffoldMarkers{"write a complete ready-to-send message",
                                      "requirements:",
                                      "output only the final message text",
                                      "recipient:",
                                      "message body notes:",
                                      "developer (task contract)",
                                      "system (immutable rules)",
                                      "thinking process:",
                                      "thought process:",
                                      "chain of thought:",
                                      "internal reasoning:"};
// Labels of the application-context block: leaks where they open a line.
constexpr std::array kScaffoldLabels{"context profile:", "intent:", "mode:", "done:"};

// These limits count content words, after fillers are gone. With 12 input words, the output must
// have 4 or 5 to count as a loss, since its length plus 6 has to stay below 12.
constexpr int kLossMinimumInputWords = 12;
constexpr int kLossMinimumOutputWords = 4;
constexpr int kLossEdgeWords = 4;
constexpr int kLossShorterByMoreThan = 6;

// Spoken fillers, single words and two-word phrases.
const QStringList& lossFillerWords()
{
    static const QStringList words{
        QStringLiteral("um"),    QStringLiteral("uh"),       QStringLiteral("uhm"),   QStringLiteral("umm"),
        QStringLiteral("erm"),   QStringLiteral("er"),       QStringLiteral("ah"),    QStringLiteral("hmm"),
        QStringLiteral("mhm"),   QStringLiteral("\u00e4h"),  QStringLiteral("\u00e4hm"), QStringLiteral("\u00f6hm"),
        QStringLiteral("so"),    QStringLiteral("basically"), QStringLiteral("like"), QStringLiteral("well"),
        QStringLiteral("actually"), QStringLiteral("literally"), QStringLiteral("okay"), QStringLiteral("ok"),
        QStringLiteral("also"),  QStringLiteral("halt"),     QStringLiteral("quasi"), QStringLiteral("sozusagen"),
        QStringLiteral("eigentlich"), QStringLiteral("irgendwie"), QStringLiteral("naja"), QStringLiteral("ja"),
    };
    return words;
}

const QStringList& lossFillerPhrases()
{
    static const QStringList phrases{QStringLiteral("you know"), QStringLiteral("i mean"), QStringLiteral("sort of"),
                                     QStringLiteral("kind of"), QStringLiteral("na ja")};
    return phrases;
}

// Lower case, punctuation as space, fillers left out, one space between words.
QStringList contentWords(const QString& text)
{
    // Both apostrophe forms survive, so "don't" stays one word, while "well-known" splits in two
    // and then loses "well" as a filler.
    static const Regex punctuation(QStringLiteral("[^\\p{L}\\p{N}'\u2019\\s]+"));
    static const Regex whiteSpace(QStringLiteral("\\s+"));
    // Punctuation goes before white space is collapsed, so "you, know" becomes "you know" and is
    // recognised as a phrase.
    QString normalised = whiteSpace.replace(punctuation.replace(text.toLower(), QStringLiteral(" ")), QStringLiteral(" "));
    normalised = QLatin1Char(' ') + normalised.trimmed() + QLatin1Char(' ');
    // The padding spaces let a phrase match at either end of the text, but only as whole words.
    // Phrases must go before single words: otherwise "na ja" would lose its "ja" and leave "na"
    // behind.
    for (const QString& phrase : lossFillerPhrases())
        normalised.replace(QLatin1Char(' ') + phrase + QLatin1Char(' '), QStringLiteral(" "));
    QStringList words;
    for (const QString& word : normalised.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (!lossFillerWords().contains(word))
            words << word;
    }
    return words;
}

// Finds the needle as consecutive whole words: the added spaces keep "the cat" from matching in
// "the cattle".
bool containsWords(const QStringList& haystack, const QStringList& needle)
{
    const QString joined = QLatin1Char(' ') + haystack.join(QLatin1Char(' ')) + QLatin1Char(' ');
    return joined.contains(QLatin1Char(' ') + needle.join(QLatin1Char(' ')) + QLatin1Char(' '));
}

}  // namespace

bool containsPromptScaffoldLeak(const QString& text)
{
    const QString lower = text.toLower();
    for (const char* marker : kScaffoldMarkers) {
        if (lower.contains(QString::fromUtf8(marker)))
            return true;
    }
    for (const char* label : kScaffoldLabels) {
        if (LLMUserFacingOutputSanitizer::hasLabelLine(text, QString::fromUtf8(label)))
            return true;
    }
    return LLMUserFacingOutputSanitizer::containsLeak(text);
}

bool looksLikeLeadingContentLoss(const QString& input, const QString& output)
{
    const QStringList inputWords = contentWords(input);
    const QStringList outputWords = contentWords(output);
    // Texts this short are never reported. The minimum of 12 also keeps the four-word head and
    // tail below from overlapping.
    if (inputWords.size() < kLossMinimumInputWords || outputWords.size() < kLossMinimumOutputWords)
        return false;
    const QStringList head = inputWords.mid(0, kLossEdgeWords);
    const QStringList tail = inputWords.mid(inputWords.size() - kLossEdgeWords);
    // All three conditions must hold. For 20 input words, an output of the last 13 counts as a
    // loss (19 < 20), but one of the last 14 does not. One changed word among the first four makes
    // the head count as missing, so the length and the tail have to confirm it.
    return !containsWords(outputWords, head) && outputWords.size() + kLossShorterByMoreThan < inputWords.size()
           && containsWords(outputWords, tail);
}

}  // namespace ploxen::LocalLLMOutputChecks
