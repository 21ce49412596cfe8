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
    static const QRegularExpression strong(QStringLiteral(R"((\*\*|__)(?=\S)(.+?)(?<=\S)\1)"));
    static const QRegularExpression strike(QStringLiteral(R"(~~(?=\S)(.+?)(?<=\S)~~)"));
    static const QRegularExpression starEmphasis(QStringLiteral(R"(\*(?=\S)(.+?)(?<=\S)\*)"));
    // Underscores inside a word (snake_case) are not emphasis.
    static const QRegularExpression underscoreEmphasis(QStringLiteral(R"((?<!\w)_(?=\S)(.+?)(?<=\S)_(?!\w))"));
    static const QRegularExpression code(QStringLiteral(R"(`+([^`]*)`+)"));
    line.replace(image, QStringLiteral("\\1"));
    line.replace(link, QStringLiteral("\\1"));
    line.replace(code, QStringLiteral("\\1"));
    line.replace(strong, QStringLiteral("\\2"));
    line.replace(strike, QStringLiteral("\\1"));
    line.replace(starEmphasis, QStringLiteral("\\1"));
    line.replace(underscoreEmphasis, QStringLiteral("\\1"));
    return line;
}

}  // namespace

QString oneLine(const QString& markdown)
{
    static const QRegularExpression heading(QStringLiteral(R"(^#{1,6}\s+(.*?)(\s+#+)?$)"));
    static const QRegularExpression quote(QStringLiteral(R"(^(>\s?)+)"));
    static const QRegularExpression bullet(QStringLiteral(R"(^([-*+•]|\d{1,3}[.)])\s+(\[[ xX]\]\s+)?)"));
    static const QRegularExpression rule(QStringLiteral(R"(^([-*_=]\s*){3,}$)"));
    static const QRegularExpression fence(QStringLiteral(R"(^(```|~~~))"));
    static const QRegularExpression tableSeparator(QStringLiteral(R"(^\|?(\s*:?-+:?\s*\|)+\s*:?-*:?\s*\|?$)"));
    static const QRegularExpression spaces(QStringLiteral(R"(\s+)"));
    QString out;
    for (QString line : markdown.split(QRegularExpression(QStringLiteral(R"(\r\n|\r|\n|\x{2028}|\x{2029})")))) {
        line = line.trimmed();
        line.remove(quote);
        line = line.trimmed();
        if (line.isEmpty() || rule.match(line).hasMatch() || fence.match(line).hasMatch() || tableSeparator.match(line).hasMatch())
            continue;
        if (const QRegularExpressionMatch m = heading.match(line); m.hasMatch())
            line = m.captured(1);
        else
            line.remove(bullet);
        if (line.startsWith(QLatin1Char('|')) && line.endsWith(QLatin1Char('|'))) {
            QStringList cells = line.mid(1, line.size() - 2).split(QLatin1Char('|'));
            for (QString& cell : cells)
                cell = cell.trimmed();
            line = cells.join(QStringLiteral(", "));
        }
        line = withoutInlineMarks(line).replace(spaces, QStringLiteral(" ")).trimmed();
        if (line.isEmpty())
            continue;
        if (!out.isEmpty()) {
            const QChar last = out.back();
            const bool sentenceEnded = QStringLiteral(".!?:;,…").contains(last);
            out += sentenceEnded ? QStringLiteral(" ") : QStringLiteral(" — ");
        }
        out += line;
    }
    return out;
}

}  // namespace ploxen::MarkdownPlainText
