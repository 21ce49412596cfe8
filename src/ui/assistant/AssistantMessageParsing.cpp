/*
 * Sorts the lines of a reply into checklist, bullet, numbered and paragraph items, recognises bold
 * heading lines, and reads a reminder summary out of a titled list. The three entry points don't
 * call each other and keep no state between calls except their compiled patterns. Order matters in
 * both list parsers: a line goes to the first kind that accepts it, and a reminder line is
 * stripped from the outside in.
 */
#include "ui/assistant/AssistantMessageParsing.h"

#include <QRegularExpression>

namespace ploxen::AssistantBubble {

namespace {

// Every newline character is a line end of its own, so "\r\n" leaves an empty line between.
QStringList replyLines(const QString& text)
{
    static const QRegularExpression newline(QStringLiteral("[\\n\\x{000B}\\x{000C}\\r\\x{0085}\\x{2028}\\x{2029}]"));
    return text.split(newline);
}

// The pattern goes through UTF-8 because one of them holds a non-ASCII bullet. With Unicode
// properties on, \d and \s also match digits and spaces outside ASCII.
QRegularExpression unicodePattern(const char* pattern,
                                  QRegularExpression::PatternOptions options = QRegularExpression::NoPatternOption)
{
    return QRegularExpression(QString::fromUtf8(pattern), options | QRegularExpression::UseUnicodePropertiesOption);
}

// "- [ ] ", "- [x] " or "- [X] " and a non-empty rest.
std::optional<ParsedChecklistItem> checklistItem(const QString& line, qsizetype index)
{
    const bool open = line.startsWith(QLatin1String("- [ ] "));
    const bool done = line.startsWith(QLatin1String("- [x] ")) || line.startsWith(QLatin1String("- [X] "));
    if (!open && !done)
        return std::nullopt;
    // Each of the three markers is six characters long, so "- [x] Buy milk" leaves "Buy milk".
    const QString rest = line.mid(6).trimmed();
    if (rest.isEmpty())
        return std::nullopt;
    return ParsedChecklistItem{QStringLiteral("todo-%1").arg(index), rest, done};
}

}  // namespace

ParsedAssistantMessage parseAssistantMessage(const QString& text)
{
    static const QRegularExpression numbered = unicodePattern("^\\d+[.)]\\s+(.+)$");
    ParsedAssistantMessage parsed;
    const QStringList lines = replyLines(text);
    for (qsizetype index = 0; index < lines.size(); ++index) {
        const QString line = lines.at(index).trimmed();
        if (line.isEmpty())
            continue;
        // Must come before the bullet test, because a checklist line also starts with "- " and
        // would end up as the bullet "[x] Buy milk".
        if (const auto item = checklistItem(line, index)) {
            parsed.checklistItems.append(*item);
            continue;
        }
        if (line.startsWith(QLatin1String("- "))) {
            if (const QString rest = line.mid(2).trimmed(); !rest.isEmpty()) {
                parsed.bulletItems.append(rest);
                continue;
            }
        }
        // White space is required after the mark, so "2) Pay rent" gives "Pay rent" while "3.5 km"
        // stays a paragraph. The number itself is not kept.
        if (const QRegularExpressionMatch m = numbered.match(line); m.hasMatch()) {
            if (const QString rest = m.captured(1).trimmed(); !rest.isEmpty()) {
                parsed.numberedItems.append(rest);
                continue;
            }
        }
        parsed.paragraphs.append(line);
    }
    // Reached with nothing collected only when every line is blank; the untrimmed text then
    // becomes the single paragraph, so the result is never without content.
    if (parsed.paragraphs.isEmpty() && parsed.numberedItems.isEmpty() && parsed.bulletItems.isEmpty() &&
        parsed.checklistItems.isEmpty())
        parsed.paragraphs = {text};
    return parsed;
}

std::optional<QString> sectionHeading(const QString& line)
{
    const QString trimmed = line.trimmed();
    if (!trimmed.startsWith(QLatin1String("**")))
        return std::nullopt;
    if (!trimmed.endsWith(QLatin1String("**")) && !trimmed.contains(QLatin1String("**:")))
        return std::nullopt;
    // Removes every pair of asterisks, not just the outer ones, and keeps what follows: "**Note**:
    // more" gives "Note: more". A line of asterisk pairs alone leaves nothing and is no heading.
    const QString heading = QString(trimmed).remove(QLatin1String("**")).trimmed();
    if (heading.isEmpty())
        return std::nullopt;
    return heading;
}

std::optional<ReminderSummaryPayload> parseReminderSummary(const QString& text)
{
    static const QRegularExpression number = unicodePattern("^\\d+[\\.\\)]\\s*");
    static const QRegularExpression bullet = unicodePattern("^[-\u2022]\\s*");
    static const QRegularExpression mark =
        unicodePattern("\\s*\\((done|open)\\)\\s*$", QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression label =
        unicodePattern("^(reminder|note)\\s*:\\s*", QRegularExpression::CaseInsensitiveOption);

    QStringList lines;
    for (const QString& line : replyLines(text)) {
        if (const QString t = line.trimmed(); !t.isEmpty())
            lines.append(t);
    }
    // The first non-blank line serves as the title and decides for the whole text; letter case is
    // ignored.
    if (lines.isEmpty() || !lines.first().toLower().contains(QLatin1String("reminder")))
        return std::nullopt;

    ReminderSummaryPayload payload{lines.first(), {}};
    for (qsizetype i = 1; i < lines.size(); ++i) {
        QString item = lines.at(i);
        // The number goes first and the bullet second, so "1. - Call" loses both, but "- 1. Call"
        // keeps its "1.".
        item.remove(number);
        item.remove(bullet);
        item = item.trimmed();
        if (item.isEmpty())
            continue;
        const QString lower = item.toLower();
        // Read before the mark is cut off below, since afterwards done and open can't be told
        // apart. A line without either mark is skipped and doesn't spoil the rest.
        const bool done = lower.endsWith(QLatin1String("(done)"));
        if (!done && !lower.endsWith(QLatin1String("(open)")))
            continue;
        item.remove(mark);
        item = item.trimmed();
        // The label is anchored to the start, so it can match only once number and bullet are
        // gone: "1. Reminder: Call (done)" ends as "Call", done.
        item.remove(label);
        item = item.trimmed();
        // Ids are made anew on each parse, so the same text parsed twice gives items with
        // different ids.
        if (!item.isEmpty())
            payload.items.append(ReminderSummaryItem{QUuid::createUuid(), item, done});
    }
    if (payload.items.isEmpty())
        return std::nullopt;
    return payload;
}

}  // namespace ploxen::AssistantBubble
