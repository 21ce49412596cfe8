/*
 * Turns raw model text into chat text by passing one string through a fixed chain: the shared LLM
 * sanitizer, the greeting patterns, the leading reasoning lines, the code fence and last
 * normalizeChatStyle. Nothing is kept between calls except regexes built once in function-local
 * statics. mergeFailureMessage runs failure and hint through the same chain before comparing them,
 * so the comparison works on what the user would see, while topicAnchorCandidate takes its text
 * without that chain.
 */
#include "assistant/AssistantResponseSanitizer.h"

#include "llm/LLMUserFacingOutputSanitizer.h"
#include "platform/Regex.h"

#include <QStringList>

#include <array>

namespace ploxen::AssistantResponseSanitizer {

namespace {

const Regex& threeOrMoreNewlines()
{
    static const Regex regex(QStringLiteral("\n{3,}"));
    return regex;
}

bool isReasoningOpener(const QString& line)
{
    static const std::array<const char*, 13> openers{
        "let me think",    "let's think",  "first, i need to", "first i need to",     "i need to",
        "i should",        "my reasoning", "reasoning:",       "thinking:",           "analysis:",
        "zuerst muss ich", "lass mich überlegen", "ich denke laut",
    };
    // The words after the colon decide: "Step 1: Analyse the notes" is reasoning, while "Step 1:
    // Open the drawer" is an instruction to the user and has to stay.
    static const Regex stepLine(QStringLiteral(
        "(?i)^step\\s*\\d+\\s*:\\s*(i\\s+(need|should|will)|analy|think|determin|understand|break down|prüf|analys|überleg)"));
    const QString trimmed = line.trimmed();
    const QString lower = trimmed.toLower();
    for (const char* opener : openers) {
        if (lower.startsWith(QString::fromUtf8(opener)))
            return true;
    }
    return stepLine.matches(trimmed);
}

// Serves comparison only: differences in case and white space vanish, and the result is not shown
// to the user.
QString normalizedForComparison(const QString& text)
{
    static const Regex whiteSpace(QStringLiteral("\\s+"));
    return whiteSpace.replace(text.toLower(), QStringLiteral(" ")).trimmed();
}

}  // namespace

QString sanitizeForUserFacingOutput(const QString& text)
{
    QString cleaned = LLMUserFacingOutputSanitizer::sanitize(text);
    static const std::array<Regex, 4> removed{
        Regex(QStringLiteral("(?im)^(?:hey|hi|hallo|servus|moin)\\s+[\\p{L}\\p{M}\\d._'’\\-\\s]{1,40}(?:[!.,:;—–-]\\s*)?")),
        Regex(QStringLiteral("(?im)^\\s*thanks for checking in(?:[!.,:;—–-]\\s*)?")),
        Regex(QStringLiteral("(?is)^\\s*(?:hey|hi|hallo|servus|moin)!?\\s*ich bin (?:ploxen|tuskel)\\b[^.?!]*[.?!]\\s*")),
        Regex(QStringLiteral("(?is)^\\s*ich bin (?:ploxen|tuskel)\\b[^.?!]*[.?!]\\s*")),
    };
    // A pattern that failed to compile is skipped, which leaves the text as it was.
    for (const Regex& regex : removed) {
        if (regex.isValid())
            cleaned = regex.replace(cleaned, QString());
    }

    QStringList kept;
    bool answerStarted = false;
    for (const QString& line : cleaned.split(QLatin1Char('\n'))) {
        if (!answerStarted) {
            if (line.trimmed().isEmpty()) {
                kept.append(line);
                continue;
            }
            if (isReasoningOpener(line))
                continue;
            answerStarted = true;
        }
        kept.append(line);
    }
    cleaned = threeOrMoreNewlines().replace(kept.join(QLatin1Char('\n')), QStringLiteral("\n\n"));

    static const Regex openingFence(QStringLiteral("^```[A-Za-z]*\n"));
    static const Regex closingFence(QStringLiteral("\n```$"));
    cleaned = closingFence.replace(openingFence.replace(cleaned, QString()), QString());
    return normalizeChatStyle(cleaned).trimmed();
}

QString normalizeChatStyle(const QString& text)
{
    QString normalized = text.trimmed();
    normalized.remove(QLatin1Char('*'));
    // A right single quote between two letters is an apostrophe ("I’m", "it’s"), not a quote.
    QString unquoted;
    unquoted.reserve(normalized.size());
    for (qsizetype i = 0; i < normalized.size(); ++i) {
        const QChar c = normalized.at(i);
        if (c == QChar(u'\u2019') && i > 0 && i + 1 < normalized.size() && normalized.at(i - 1).isLetter()
            && normalized.at(i + 1).isLetter()) {
            unquoted.append(c);
            continue;
        }
        // An English closing double quote goes with its opening one, or a reply reads "time next week”".
        if (c == u'"' || c == QChar(u'\u201E') || c == QChar(u'\u201C') || c == QChar(u'\u201D') || c == QChar(u'\u201A')
            || c == QChar(u'\u2018') || c == QChar(u'\u2019') || c == QChar(u'\u00AB') || c == QChar(u'\u00BB'))
            continue;
        unquoted.append(c);
    }
    normalized = unquoted;
    // The UTF-8 bytes of a degree sign read as Latin-1 give this pair. The two lookalikes below
    // become the same sign, so 21º and 21˚ both end as 21°.
    normalized.replace(QStringLiteral("Â°"), QStringLiteral("°"));
    normalized.replace(QChar(u'\u00BA'), QChar(u'°'));
    normalized.replace(QChar(u'\u02DA'), QChar(u'°'));
    normalized.remove(QChar(u'Â'));
    // Runs after the removals, because a line made only of stars leaves bare newlines:
    // a\n\n***\n\nb is a\n\n\n\nb by now and ends as a\n\nb.
    normalized = threeOrMoreNewlines().replace(normalized, QStringLiteral("\n\n"));
    static const Regex spaceRuns(QStringLiteral("[ \\t]{2,}"));
    return spaceRuns.replace(normalized, QStringLiteral(" "));
}

QString mergeFailureMessage(const QString& userMessage, const std::optional<QString>& recoverySuggestion)
{
    const QString failure = sanitizeForUserFacingOutput(userMessage);
    if (!recoverySuggestion || recoverySuggestion->trimmed().isEmpty())
        return failure;
    const QString hint = sanitizeForUserFacingOutput(*recoverySuggestion);
    if (hint.isEmpty())
        return failure;
    const QString failureForm = normalizedForComparison(failure);
    const QString hintForm = normalizedForComparison(hint);
    if (failureForm == hintForm || failureForm.contains(hintForm))
        return failure;
    // An empty string is contained in any other, so a failure that sanitising emptied gives the
    // hint alone instead of a text led by blank lines.
    if (hintForm.contains(failureForm))
        return hint;
    return failure + QStringLiteral("\n\n") + hint;
}

std::optional<QString> topicAnchorCandidate(const QString& text)
{
    const QString collapsed = text.simplified();
    if (collapsed.size() < 16)
        return std::nullopt;
    return collapsed.left(220);
}

}  // namespace ploxen::AssistantResponseSanitizer
