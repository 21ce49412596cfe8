/*
 * Cleans generated text for previews in layers: conciseParagraph works on what sanitize returns,
 * and sanitize passes the lines of the Markdown-free text through cleanBullet, which ends in
 * trimmedOf. The functions keep no state between calls, and absent or blank text comes out empty,
 * or as none from conciseParagraph.
 */
#include "meetings/MeetingPreviewText.h"

#include "text/MarkdownPlainText.h"

#include <QRegularExpression>
#include <QStringList>

namespace ploxen::MeetingPreviewText {

namespace {

bool isTrimmable(QChar c)
{
    return c.isSpace() || c == QLatin1Char('-');
}

QString trimmedOf(const QString& line)
{
    // A line of nothing but blanks and hyphens, such as "---", moves start up to end and yields an
    // empty string.
    qsizetype start = 0;
    qsizetype end = line.size();
    while (start < end && isTrimmable(line.at(start)))
        ++start;
    while (end > start && isTrimmable(line.at(end - 1)))
        --end;
    return line.mid(start, end - start);
}

}  // namespace

QString cleanBullet(const QString& line)
{
    QString clean = line;
    for (const QString& mark : {QStringLiteral("**"), QStringLiteral("__"), QStringLiteral("_"), QStringLiteral("#"), QStringLiteral("\u2022")})
        clean.remove(mark);
    return trimmedOf(clean);
}

QString sanitize(const std::optional<QString>& text)
{
    // A model's Markdown reads as plain text first, so that italics, "*" bullets, list numbers,
    // code marks and link targets go as well as the marks removed below.
    QString source = MarkdownPlainText::plainText(text.value_or(QString()));
    // A "\r\n" pair becomes two breaks; the split skips the empty piece between them.
    source.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList kept;
    for (const QString& raw : source.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QString line = cleanBullet(raw);
        if (!line.trimmed().isEmpty())
            kept << line;
    }
    return kept.join(QLatin1Char('\n')).trimmed();
}

std::optional<QString> conciseParagraph(const std::optional<QString>& text)
{
    const QString clean = sanitize(text);
    if (clean.isEmpty())
        return std::nullopt;
    QString flat = clean;
    flat.replace(QLatin1Char('\n'), QLatin1Char(' '));
    static const QRegularExpression endings(QStringLiteral("[.!?]"));
    QStringList sentences;
    for (const QString& piece : flat.split(endings)) {
        const QString sentence = piece.trimmed();
        if (!sentence.isEmpty())
            sentences << sentence;
    }
    // Reached when the text holds only end marks, such as "?!".
    if (sentences.isEmpty())
        return clean.left(180);
    // The split dropped the end marks, so "Go! Why? Now." gives "Go. Why."
    return sentences.mid(0, 2).join(QStringLiteral(". ")) + QLatin1Char('.');
}

}  // namespace ploxen::MeetingPreviewText
