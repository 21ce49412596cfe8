/*
 * Reduces Markdown to its words in two passes: blocks sorts the lines into headings and
 * paragraphs, and withoutInlineMarks strips the marks within a line. plainText flattens those
 * blocks to lines, and oneLine joins these into a single line, so a change to the parsing in
 * blocks reaches all three results. The patterns are function-local statics, built on first use
 * and shared by later calls.
 */
#include "text/MarkdownPlainText.h"

#include <QRegularExpression>
#include <QStringList>

namespace ploxen::MarkdownPlainText {

namespace {

// Inline Markdown marks around words; the text inside stays.
QString withoutInlineMarks(QString line)
{
    static const QRegularExpression image(QStringLiteral(R"(!\[([^\]]*)\]\([^)]*\))"));
    static const QRegularExpression link(QStringLiteral(R"(\[([^\]]+)\]\([^)]*\))"));
    static const QRegularExpression referenceLink(QStringLiteral(R"(\[([^\]]+)\]\[[^\]]*\])"));
    // Group 1 is the opening mark, which the closing one must repeat, so the words are in group 2.
    static const QRegularExpression strong(QStringLiteral(R"((\*\*|__)(?=\S)(.+?)(?<=\S)\1)"));
    static const QRegularExpression strike(QStringLiteral(R"(~~(?=\S)(.+?)(?<=\S)~~)"));
    // The mark must touch the words on both sides, so "2 * 3 * 4" keeps its stars.
    static const QRegularExpression starEmphasis(QStringLiteral(R"(\*(?=\S)(.+?)(?<=\S)\*)"));
    // Underscores inside a word (snake_case) are not emphasis.
    static const QRegularExpression underscoreEmphasis(QStringLiteral(R"((?<!\w)_(?=\S)(.+?)(?<=\S)_(?!\w))"));
    static const QRegularExpression code(QStringLiteral(R"(`+([^`]*)`+)"));
    // Images go before links, or the link pattern would leave the "!" of "![alt](url)" behind.
    line.replace(image, QStringLiteral("\\1"));
    line.replace(link, QStringLiteral("\\1"));
    line.replace(referenceLink, QStringLiteral("\\1"));
    line.replace(code, QStringLiteral("\\1"));
    // Has to run before the single star, which would turn "**beta**" into "*beta*".
    line.replace(strong, QStringLiteral("\\2"));
    line.replace(strike, QStringLiteral("\\1"));
    line.replace(starEmphasis, QStringLiteral("\\1"));
    line.replace(underscoreEmphasis, QStringLiteral("\\1"));
    // A bold mark a model left open ("**Note: ...") means nothing in plain text.
    line.remove(QStringLiteral("**"));
    return line.trimmed();
}

}  // namespace

QList<Block> blocks(const QString& markdown)
{
    // "\r\n" comes first so that it counts as one break; split in two, it would add an empty line
    // and end the paragraph.
    static const QRegularExpression lineBreaks(QStringLiteral(R"(\r\n|\r|\n|\x{2028}|\x{2029})"));
    static const QRegularExpression heading(QStringLiteral(R"(^#{1,6}(?:\s+(.*?))?(?:\s+#+)?$)"));
    static const QRegularExpression quote(QStringLiteral(R"(^(>\s?)+)"));
    static const QRegularExpression bullet(QStringLiteral(R"(^([-*+•]|\d{1,3}[.)])\s+(\[[ xX]\]\s+)?)"));
    static const QRegularExpression rule(QStringLiteral(R"(^([-*_=]\s*){3,}$)"));
    static const QRegularExpression fence(QStringLiteral(R"(^(```|~~~))"));
    static const QRegularExpression tableSeparator(QStringLiteral(R"(^\|?(\s*:?-+:?\s*\|)+\s*:?-*:?\s*\|?$)"));
    QList<Block> out;
    QStringList paragraph;
    const auto endParagraph = [&] {
        if (!paragraph.isEmpty())
            out.append(Block{paragraph.join(QLatin1Char('\n'))});
        paragraph.clear();
    };
    for (QString line : markdown.split(lineBreaks)) {
        line = line.trimmed();
        // Nested marks ("> > text") go in one match; the second trim matters because the patterns
        // below are anchored at the line's start.
        line.remove(quote);
        line = line.trimmed();
        // Skipped without ending the paragraph, so a table's header stays with its rows.
        if (fence.match(line).hasMatch() || tableSeparator.match(line).hasMatch())
            continue;
        // Must come before the bullet is removed, which would take the first mark off "- - -".
        if (line.isEmpty() || rule.match(line).hasMatch()) {
            endParagraph();
            continue;
        }
        // "#tag" is no heading, as white space or the line's end must follow the marks.
        if (const QRegularExpressionMatch m = heading.match(line); m.hasMatch()) {
            endParagraph();
            if (const QString words = withoutInlineMarks(m.captured(1)); !words.isEmpty())
                out.append(Block{words, true});
            continue;
        }
        line.remove(bullet);
        // "| Name | Age |" becomes "Name, Age"; a row without both outer pipes stays as written.
        if (line.startsWith(QLatin1Char('|')) && line.endsWith(QLatin1Char('|'))) {
            QStringList cells = line.mid(1, line.size() - 2).split(QLatin1Char('|'));
            for (QString& cell : cells)
                cell = cell.trimmed();
            line = cells.join(QStringLiteral(", "));
        }
        if (const QString words = withoutInlineMarks(line); !words.isEmpty())
            paragraph << words;
    }
    // The last paragraph may have no blank line after it to end it.
    endParagraph();
    return out;
}

QString plainText(const QString& markdown)
{
    QStringList texts;
    for (const Block& block : blocks(markdown))
        texts << block.text;
    return texts.join(QLatin1Char('\n'));
}

QString oneLine(const QString& markdown)
{
    static const QRegularExpression spaces(QStringLiteral(R"(\s+)"));
    QString out;
    for (QString line : plainText(markdown).split(QLatin1Char('\n'))) {
        line = line.replace(spaces, QStringLiteral(" ")).trimmed();
        if (line.isEmpty())
            continue;
        if (!out.isEmpty()) {
            const QChar last = out.back();
            // "Summary", "All done." and "Next" give "Summary — All done. Next".
            const bool sentenceEnded = QStringLiteral(".!?:;,…").contains(last);
            out += sentenceEnded ? QStringLiteral(" ") : QStringLiteral(" — ");
        }
        out += line;
    }
    return out;
}

}  // namespace ploxen::MarkdownPlainText
