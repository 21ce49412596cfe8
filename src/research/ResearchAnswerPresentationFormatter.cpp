/*
 * Turns raw answer text into a small, regular Markdown, and from that into plain text with
 * bullets. canonicalMarkdown() first cleans the text as a whole in sanitizeBase(), then rewrites
 * it line by line; compactPlainText() starts from that result, so both forms share the same
 * cleaning. The steps of sanitizeBase() build on one another, and several would miss their target
 * or remove real content if they were moved. Text that is empty after cleaning gives an empty
 * string.
 */
#include "research/ResearchAnswerPresentationFormatter.h"

#include "llm/LLMUserFacingOutputSanitizer.h"
#include "platform/Regex.h"
#include "text/TextTools.h"

#include <QStringList>

#include <array>
#include <utility>

namespace ploxen::ResearchAnswerPresentationFormatter {

namespace {

// The Regex cache compiles each pattern once; a lookup is all a repeat costs.
Regex regex(const QString& pattern, Regex::Options options = {})
{
    return Regex(pattern, options);
}

QString replaced(const QString& text, const QString& pattern, const QString& replacement, Regex::Options options = {})
{
    // `replacement` is a template in which $1 stands for the first group; an empty one deletes the
    // match.
    return regex(pattern, options).replace(text, replacement);
}

QStringList lines(const QString& text)
{
    return TextTools::lines(text);
}

// Names are matched by exact case, and one outside this table, such as &copy;, stays as written.
// Other numeric forms are handled by the second pass of decodeHTMLEntities().
const std::array<std::pair<const char*, const char16_t*>, 10> kNamedEntities{{
    {"&quot;", u"\""},
    {"&#34;", u"\""},
    {"&apos;", u"'"},
    {"&#39;", u"'"},
    {"&amp;", u"&"},
    {"&lt;", u"<"},
    {"&gt;", u">"},
    {"&nbsp;", u" "},
    {"&mdash;", u"\u2014"},
    {"&ndash;", u"\u2013"},
}};

// Entries must be lower case, because normalizeLine() lowercases a line before looking it up.
const QStringList kHeadingWords{QStringLiteral("answer"),  QStringLiteral("details"),      QStringLiteral("summary"),
                                QStringLiteral("overview"), QStringLiteral("result"),      QStringLiteral("what matters"),
                                QStringLiteral("next steps"), QStringLiteral("key points")};

// Expects a trimmed line, as the pattern is tied to its start. "12. Text" counts; "12.Text" and
// "1) Text" do not.
bool isNumberedItem(const QString& line)
{
    return regex(QStringLiteral(R"(^\d+\.\s+)")).matches(line);
}

// Drops a leading "Answer:" (or "Final answer", "Result", "Antwort", "Final") from the first
// non-empty line; the line goes when nothing follows the label.
QString normalizeRepeatedLeadLabels(const QString& text)
{
    QStringList all = lines(text);
    for (qsizetype i = 0; i < all.size(); ++i) {
        const QString line = TextTools::trimmed(all[i]);
        if (line.isEmpty())
            continue;
        // "final answer" has to stand before "final" in the alternation, or "Final answer: Paris"
        // would leave "answer: Paris". As written, group 3 holds "Paris", also for "## Answer:
        // Paris".
        const auto match = regex(QStringLiteral(R"((?i)^(#{1,3}\s*)?(final answer|answer|result|antwort|final)\s*:?\s*(.*)$)")).firstMatch(line);
        // The first non-empty line alone decides: without a label there, later lines are not
        // searched and the text comes back unchanged.
        if (!match)
            return text;
        const QString rest = TextTools::trimmed(match->captured(3));
        if (rest.isEmpty())
            all.removeAt(i);
        else
            all[i] = rest;
        return all.join(QLatin1Char('\n'));
    }
    return text;
}

QString sanitizeBase(const QString& input)
{
    QString text = LLMUserFacingOutputSanitizer::sanitize(input);
    // Pairs go first; if single carriage returns were replaced before them, one Windows line break
    // would turn into two newlines. The line patterns below rely on plain newlines.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text = TextTools::trimmed(text);
    if (text.isEmpty())
        return {};

    // HTML structure to line breaks, then every other tag away.
    const std::array<std::pair<const char*, const char*>, 6> structure{{
        {R"((?i)<br\s*/?>)", "\n"},
        {R"((?i)<li\s*>)", "\n- "},
        {R"((?i)</p\s*>)", "\n\n"},
        {R"((?i)</div\s*>)", "\n"},
        {R"((?i)</li\s*>)", "\n"},
        {R"((?i)</h[1-6]\s*>)", "\n"},
    }};
    // "<li>One</li><li>Two</li>" becomes two "- " lines with a blank line between them. The
    // replacements are escaped so that they are inserted literally, not read as templates.
    for (const auto& [pattern, replacement] : structure)
        text = replaced(text, QString::fromLatin1(pattern), Regex::escapedTemplate(QString::fromLatin1(replacement)));
    text = replaced(text, QStringLiteral(R"((?is)<[^>]+>)"), {});
    // Decoding waits until the tags are gone. Decoded earlier, "x &lt; 5 and y &gt; 2" would hold
    // a < and a >, and everything between them would be removed as a tag.
    text = decodeHTMLEntities(text);
    // A fence line goes whole, with its language word, while the code between the fences stays.
    // The later removal of backticks alone would leave a stray "json" behind.
    text = replaced(text, QStringLiteral(R"((?im)^```(?:[a-zA-Z0-9_-]+)?\s*$)"), {});
    // Catches tags that appeared only through decoding, and only where one fills a line by itself.
    text = replaced(text, QStringLiteral(R"((?im)^</?[a-z][a-z0-9:_-]*>\s*$)"), {});
    text = replaced(text, QStringLiteral(R"((?im)^<!doctype[^>]*>\s*$)"), {});
    // Must run before links are reduced to their labels, because a link is one of the signs by
    // which a source line is recognised.
    text = stripTrailingSourceSection(text);
    // Removes bracketed metadata such as "[title: Foo, snippet: Bar]". The lookahead wants one of
    // the keys followed by a colon inside the same brackets, so "[1]" stays.
    text = replaced(text, QStringLiteral(R"(\[(?=[^\]]*(?:title|url|content|snippet|source)\s*:)[^\]]+\])"), {}, Regex::CaseInsensitive);
    text = replaced(text, QStringLiteral(R"([ \t]{2,})"), QStringLiteral(" "));
    // Indentation is dropped here, so nested list items end up on the same level as their parents.
    text = replaced(text, QStringLiteral(R"(\n[ \t]+)"), QStringLiteral("\n"));
    text = normalizeRepeatedLeadLabels(TextTools::trimmed(text));
    // Escaped brackets of mathematical markup lose their backslash.
    text = replaced(text, QStringLiteral(R"re(\\([()\[\]{}]))re"), QStringLiteral("$1"));
    text.remove(QLatin1Char('`'));
    // The lazy groups keep neighbouring links apart: "[a](x) and [b](y)" gives "a and b".
    text = replaced(text, QStringLiteral(R"(\[(.*?)\]\((.*?)\))"), QStringLiteral("$1"));
    text = replaced(text, QStringLiteral(R"(\*\*([^*]+)\*\*)"), QStringLiteral("$1"));
    text = replaced(text, QStringLiteral(R"(__([^_]+)__)"), QStringLiteral("$1"));
    text = replaced(text, QStringLiteral(R"((?m)^\s*>\s*)"), {});
    text.replace(QChar(0x00A0), QLatin1Char(' '));
    // Zero-width characters cannot be seen but would defeat the exact comparison with the heading
    // words later on.
    for (const char16_t invisible : {u'\u200B', u'\u200C', u'\u200D', u'\uFEFF'})
        text.remove(QChar(invisible));
    return TextTools::trimmed(text);
}

QString titleCasedWords(const QString& text)
{
    // "KEY points" gives "Key Points"; runs of spaces shrink to one because empty parts are
    // skipped.
    QStringList words;
    for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        words << word.left(1).toUpper() + word.mid(1).toLower();
    return words.join(QLatin1Char(' '));
}

QString normalizeLine(const QString& raw)
{
    const QString line = TextTools::trimmed(raw);
    if (line.isEmpty())
        return {};
    const QString headingRest = TextTools::trimmed(replaced(line, QStringLiteral(R"(^#+\s*)"), {}));
    // A known heading word counts with or without # marks: "### KEY POINTS" becomes "## Key
    // Points" and a bare "summary" becomes "## Summary". The whole line must match, so "Summary of
    // costs" is left as text, and a heading outside the list keeps its own level.
    if (kHeadingWords.contains(headingRest.toLower()))
        return QStringLiteral("## ") + titleCasedWords(headingRest);
    if (!isNumberedItem(line)
        && (line.startsWith(QStringLiteral("- ")) || line.startsWith(QStringLiteral("* ")) || line.startsWith(QStringLiteral("• ")))) {
        const QString rest = TextTools::trimmed(replaced(line, QStringLiteral(R"(^[-*•]\s+)"), {}));
        return rest.isEmpty() ? QString() : QStringLiteral("- ") + rest;
    }
    return line;
}

QString finalizeCanonicalMarkdown(const QString& text)
{
    QStringList kept;
    for (const QString& raw : lines(text)) {
        const QString line = normalizeLine(raw);
        // A blank line is kept only after a non-blank one, which drops leading blanks and reduces
        // a run of them to one.
        if (!line.isEmpty() || (!kept.isEmpty() && !kept.last().isEmpty()))
            kept << line;
    }
    while (!kept.isEmpty() && kept.last().isEmpty())
        kept.removeLast();
    return TextTools::trimmed(replaced(kept.join(QLatin1Char('\n')), QStringLiteral(R"(\n{3,})"), QStringLiteral("\n\n")));
}

QString finalizeCompactPlainText(const QString& markdown)
{
    // "## Summary", "- One", "2. Two" come out as "Summary", "• One", "2. Two". mid(2) cuts off
    // exactly the marker and its space.
    QStringList out;
    for (const QString& raw : lines(markdown)) {
        const QString line = TextTools::trimmed(raw);
        if (line.startsWith(QLatin1Char('#')))
            out << replaced(line, QStringLiteral(R"(^#+\s*)"), {});
        else if (!isNumberedItem(line) && (line.startsWith(QStringLiteral("- ")) || line.startsWith(QStringLiteral("* "))))
            out << QStringLiteral("• ") + line.mid(2);
        else
            out << line;
    }
    QString text = replaced(out.join(QLatin1Char('\n')), QStringLiteral(R"(\n{3,})"), QStringLiteral("\n\n"));
    return TextTools::trimmed(replaced(text, QStringLiteral(R"([ \t]{2,})"), QStringLiteral(" ")));
}

}  // namespace

QString decodeHTMLEntities(const QString& input)
{
    QString text = input;
    for (const auto& [entity, character] : kNamedEntities)
        text.replace(QString::fromLatin1(entity), QString::fromUtf16(character));
    const Regex numeric = regex(QStringLiteral("&#x([0-9A-Fa-f]+);|&#([0-9]+);"));
    if (!numeric.isValid())
        return text;
    const QList<RegexMatch> matches = numeric.allMatches(text);
    // Replaced from the last match to the first, because each replacement changes the length and
    // would shift the positions of matches after it. In "&#65;&#x42;" the matches start at 0 and
    // 5; replacing the second first leaves 0 valid, and the result is "AB".
    for (qsizetype i = matches.size() - 1; i >= 0; --i) {
        const RegexMatch& match = matches[i];
        const bool hex = match.hasGroup(1);
        bool ok = false;
        const uint value = (hex ? match.captured(1) : match.captured(2)).toUInt(&ok, hex ? 16 : 10);
        QString character;
        // Numbers that overflow, lie above U+10FFFF or fall in the surrogate range are not
        // characters. `character` then stays empty and the entity disappears, as with "&#xD800;".
        if (ok && value < 0x110000 && (value < 0xD800 || value > 0xDFFF)) {
            // fromUcs4 also covers code points above U+FFFF, which take two UTF-16 units:
            // "&#128512;" becomes a surrogate pair.
            const char32_t codePoint = value;
            character = QString::fromUcs4(&codePoint, 1);
        }
        text.replace(match.start(), match.length(), character);
    }
    return text;
}

QString stripTrailingSourceSection(const QString& text)
{
    const QStringList all = lines(text);
    const Regex heading = regex(QStringLiteral(R"((?i)^(#{1,3}\s*)?(sources?|references?|citations?|links?)\s*:?\s*$)"));
    qsizetype headingIndex = -1;
    // Stops at the first heading of this kind; the lines after that one decide whether anything is
    // cut.
    for (qsizetype i = 0; i < all.size() && headingIndex < 0; ++i) {
        if (heading.matches(TextTools::trimmed(all[i])))
            headingIndex = i;
    }
    if (headingIndex < 0)
        return text;
    QStringList after;
    for (qsizetype i = headingIndex + 1; i < all.size(); ++i) {
        const QString line = TextTools::trimmed(all[i]);
        if (!line.isEmpty())
            after << line;
    }
    if (after.isEmpty())
        return text;
    // One line that does not look like a source keeps the entire section, so prose below a "Links"
    // heading is not lost. "- Foo" counts as a source, while "1. Foo" needs a web address or a
    // Markdown link.
    for (const QString& line : after) {
        const bool sourceLike = line.startsWith(QStringLiteral("- ")) || line.startsWith(QStringLiteral("* "))
                                || regex(QStringLiteral("https?://")).matches(line)
                                || regex(QStringLiteral(R"(\[[^\]]+\]\(([^)]+)\))")).matches(line);
        if (!sourceLike)
            return text;
    }
    return all.mid(0, headingIndex).join(QLatin1Char('\n'));
}

QString canonicalMarkdown(const QString& text)
{
    const QString base = sanitizeBase(text);
    return base.isEmpty() ? QString() : finalizeCanonicalMarkdown(base);
}

QString compactPlainText(const QString& text)
{
    const QString markdown = canonicalMarkdown(text);
    return markdown.isEmpty() ? QString() : finalizeCompactPlainText(markdown);
}

QString format(const QString& text, Mode mode)
{
    return mode == Mode::canonicalMarkdown ? canonicalMarkdown(text) : compactPlainText(text);
}

// Changes the answer text alone, on its own copy; the question, sources and style pass through as
// they came.
FactualAnswer formattedAnswer(FactualAnswer answer)
{
    answer.answer = canonicalMarkdown(answer.answer);
    return answer;
}

}  // namespace ploxen::ResearchAnswerPresentationFormatter
