/*
 * Counts and clips text by walking grapheme boundaries, so a letter with its combining marks is
 * one character and is never cut in half, and cleans model fields with regular expressions.
 */
#include "research/ResearchSummaryText.h"

#include "llm/LLMUserFacingOutputSanitizer.h"
#include "platform/Regex.h"

#include <QTextBoundaryFinder>

namespace ploxen::ResearchSummaryText {

QString collapsed(const QString& text)
{
    static const Regex whitespace(QStringLiteral("\\s+"));
    return whitespace.replace(text, QStringLiteral(" "));
}

int characterCount(const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

QString firstCharacters(const QString& text, int count)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int seen = 0;
    while (seen < count && finder.toNextBoundary() != -1)
        ++seen;
    // Running out of boundaries early means the text is shorter than the limit and is returned
    // whole.
    return seen < count ? text : text.left(finder.position());
}

QString sanitizeAnalysisField(const QString& text)
{
    // Only the label and its colon are removed; the words after them stay.
    static const Regex labels(QStringLiteral("(?i)\\b(thinking process|internal reasoning|chain of thought)\\s*:\\s*"));
    return collapsed(labels.replace(LLMUserFacingOutputSanitizer::sanitize(text), QString())).trimmed();
}

}  // namespace ploxen::ResearchSummaryText
