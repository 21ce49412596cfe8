/*
 * Splits a text into words, decides whether a transcript may take the word-deletion path, and
 * rebuilds the text from one keep flag per word. The spans from wordSpans are the common currency:
 * the eligibility check counts them, and applyingKeepDecisions expects them for the same text, in
 * order, with one flag each. What lies between two spans is a separator and belongs to the word
 * before it. Nothing is stored between calls.
 */
#include "text/TinyDictationEditPolicy.h"

#include "text/TextTools.h"

#include <array>

namespace ploxen::TinyDictationEditPolicy {

namespace {

bool isTinyEditWordScalar(char32_t c)
{
    if (c == U'_' || TextTools::isLetterOrNumber(c))
        return true;
    switch (QChar::category(c)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
        return true;
    default:
        return false;
    }
}

bool isTinyEditDecimalDigit(char32_t c)
{
    // Zero is what valueAt in wordSpans yields outside the text, so a missing neighbour never
    // counts as a digit.
    return c != 0 && QChar::category(c) == QChar::Number_DecimalDigit;
}

// The spoken formatting controls; the blanks around them are part of the match.
constexpr std::array<const char*, 12> kTinyEditFormattingControls{
    " end bold", " end italic", " close brackets", " end brackets", " unquote", " ende zitat",
    " zitat ende", " emoji ", " fett ", " kursiv ", " in klammern", " in brackets"};

// Case folded and combining marks removed after canonical decomposition.
QString tinyEditFolded(const QString& text)
{
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString out;
    out.reserve(decomposed.size());
    for (QChar c : decomposed) {
        if (!c.isMark())
            out += c;
    }
    return out.toCaseFolded();
}

}  // namespace

QList<TinyDictationWordSpan> wordSpans(const QString& text)
{
    // Scalars with their UTF-16 offsets, so look-behind and look-ahead are one step each.
    struct Scalar {
        char32_t value;
        qsizetype offset;
    };
    QList<Scalar> scalars;
    for (qsizetype i = 0; i < text.size();) {
        const char32_t c = TextTools::codePointAt(text, i);
        scalars.push_back({c, i});
        i += QChar::requiresSurrogates(c) ? 2 : 1;
    }
    const auto offsetAt = [&](qsizetype index) { return index < scalars.size() ? scalars[index].offset : text.size(); };
    const auto valueAt = [&](qsizetype index) { return index >= 0 && index < scalars.size() ? scalars[index].value : char32_t(0); };

    QList<TinyDictationWordSpan> spans;
    qsizetype i = 0;
    while (i < scalars.size()) {
        if (!isTinyEditWordScalar(scalars[i].value)) {
            ++i;
            continue;
        }
        const qsizetype start = i;
        while (i < scalars.size()) {
            const char32_t c = scalars[i].value;
            if (isTinyEditWordScalar(c)) {
                ++i;
            } else if ((c == U'\'' || c == U'\u2019') && isTinyEditWordScalar(valueAt(i + 1))) {
                // Skips the apostrophe and the scalar just checked behind it: "don't" stays one
                // word, while the closing mark in "dogs' " ends the word before it.
                i += 2;
            } else if ((c == U',' || c == U'.' || c == U':') && isTinyEditDecimalDigit(valueAt(i - 1))
                       && isTinyEditDecimalDigit(valueAt(i + 1))) {
                // "3.14" and "10:30" stay whole, but "3." ends after the digit because no digit
                // follows. Looking back is in range, since the run began with a word scalar at
                // start.
                i += 2;
            } else {
                break;
            }
        }
        const qsizetype from = offsetAt(start);
        const qsizetype to = offsetAt(i);
        spans.push_back({from, to, text.mid(from, to - from)});
    }
    return spans;
}

bool isEligibleFastPathInput(const QString& transcript, const std::optional<QMap<QString, QString>>& corrections,
                             const std::optional<QMap<QString, QString>>& dictionary, bool developerDictationModeEnabled,
                             bool hasSpokenFormattingPhrase)
{
    if (developerDictationModeEnabled || hasSpokenFormattingPhrase)
        return false;
    const qsizetype words = wordSpans(transcript).size();
    if (words == 0 || words > maximumWordCount)
        return false;
    // The added blanks let a phrase match at either edge of the text: the transcript "fett"
    // becomes " fett " and hits the entry of that form.
    const QString probe = QStringLiteral(" ") + transcript.toLower() + QStringLiteral(" ");
    for (const char* phrase : kTinyEditFormattingControls) {
        if (probe.contains(QLatin1String(phrase)))
            return false;
    }
    // Both sides are folded alike, so the key "Café" is found in "cafe". The search is for a
    // substring, so that key also blocks "cafeteria".
    const QString foldedTranscript = tinyEditFolded(transcript);
    for (const auto* map : {&corrections, &dictionary}) {
        if (!*map)
            continue;
        for (auto it = (*map)->cbegin(); it != (*map)->cend(); ++it) {
            const QString key = TextTools::trimmed(it.key());
            if (!key.isEmpty() && foldedTranscript.contains(tinyEditFolded(key)))
                return false;
        }
    }
    return true;
}

std::optional<QString> applyingKeepDecisions(const QString& text, const QList<TinyDictationWordSpan>& spans,
                                             const QList<bool>& keep)
{
    // Flags pair with spans by index, so a differing count cannot be applied.
    if (spans.isEmpty() || keep.size() != spans.size() || !keep.contains(true))
        return std::nullopt;
    if (!keep.contains(false))
        return text;
    // Text ahead of the first word survives even when that word is deleted.
    QString result = text.left(spans.front().start);
    for (qsizetype i = 0; i < spans.size(); ++i) {
        if (!keep[i])
            continue;
        // The separator runs to the next word, kept or not. Deleting the first word of "um, so
        // yes" takes ", " with it and leaves "so yes".
        const qsizetype separatorEnd = i + 1 < spans.size() ? spans[i + 1].start : text.size();
        result += spans[i].text;
        result += text.mid(spans[i].end, separatorEnd - spans[i].end);
    }
    if (TextTools::trimmed(result).isEmpty())
        return std::nullopt;
    return result;
}

}  // namespace ploxen::TinyDictationEditPolicy
