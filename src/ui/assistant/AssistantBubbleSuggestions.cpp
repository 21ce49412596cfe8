/*
 * Reads notes, actions and structure out of reply text by means of prefixes, keywords and regular
 * expressions. References go through `noteID`, which `noteFeedbackPayload` also uses to choose the
 * reference for its chip. For a line, `quickActionSuggestion` looks among suggestions it is given,
 * while `derivedBulletActionSuggestion` builds a new one with the help of `reminderSubject`. The
 * functions share no changing state; their static patterns are built on first use and then reused.
 */
#include "ui/assistant/AssistantBubbleSuggestions.h"

#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

namespace ploxen::AssistantBubble {

namespace {

// Unicode properties make \b, \d and \s follow Unicode classes, so a word boundary is also judged
// rightly next to letters such as "ö".
QRegularExpression pattern(const char* p)
{
    return QRegularExpression(QString::fromUtf8(p), QRegularExpression::UseUnicodePropertiesOption);
}

std::optional<QUuid> directNoteID(const QString& text)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // The prefix is taken off once, in any case, and blanks after it are dropped, so "Note:
    // <uuid>" works too.
    if (t.toLower().startsWith(QLatin1String("note:")))
        t = t.mid(5).trimmed();
    static const QRegularExpression canonical(
        QStringLiteral("^[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}$"));
    // The shape is checked before parsing because `QUuid::fromString` also takes a form in braces;
    // here only the hyphenated 8-4-4-4-12 form counts.
    if (!canonical.match(t).hasMatch())
        return std::nullopt;
    return QUuid::fromString(t);
}

QStringList keywords(AssistantActionSuggestionType type)
{
    using T = AssistantActionSuggestionType;
    // Keywords are in lower case because they are sought in a lowered line. "report" belongs to
    // two types, so for that word the order of the suggestions decides.
    switch (type) {
    case T::createEvent:
        return {QStringLiteral("calendar"), QStringLiteral("schedule")};
    case T::createReminder:
        return {QStringLiteral("reminder"), QStringLiteral("timer")};
    case T::createTask:
        return {QStringLiteral("task"), QStringLiteral("todo"), QStringLiteral("to-do")};
    case T::addToNotes:
        return {QStringLiteral("note"), QStringLiteral("write it down")};
    case T::createReport:
        return {QStringLiteral("report"), QStringLiteral("doc"), QStringLiteral("draft")};
    case T::runResearch:
        return {QStringLiteral("research"), QStringLiteral("look up"), QStringLiteral("dig deeper")};
    case T::openSource:
        return {QStringLiteral("source")};
    case T::openWorkspaceDocument:
        return {QStringLiteral("workspace"), QStringLiteral("article"), QStringLiteral("brief"), QStringLiteral("report")};
    }
    return {};
}

}  // namespace

std::optional<QUuid> noteID(const QString& sourceRef)
{
    const QString trimmed = sourceRef.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    // The bare and "note:" forms are tried first, before the text is read as a link.
    if (const auto direct = directNoteID(trimmed))
        return direct;
    const QUrl url(trimmed, QUrl::StrictMode);
    if (!url.isValid() || url.isEmpty())
        return std::nullopt;
    const QUrlQuery query(url);
    for (const auto& [name, value] : query.queryItems(QUrl::FullyDecoded)) {
        const QString lower = name.toLower();
        if (lower == QLatin1String("ref") || lower == QLatin1String("noteid") || lower == QLatin1String("id")) {
            if (const auto id = directNoteID(value))
                return id;
            // Only the first item with one of these names is considered. In "?ref=abc&id=<uuid>"
            // the ref item ends the loop and the id is not read; the link can then still match by
            // its path below.
            break;
        }
    }
    if (url.scheme().toLower() == QLatin1String("ploxen") && url.host().toLower() == QLatin1String("source")) {
        QString path = url.path();
        // Slashes are stripped at both ends, so a trailing one after the id does no harm.
        while (path.startsWith(u'/'))
            path.remove(0, 1);
        while (path.endsWith(u'/'))
            path.chop(1);
        return directNoteID(path);
    }
    return std::nullopt;
}

std::optional<NoteFeedbackPayload> noteFeedbackPayload(const QString& text, const QList<AssistantSourceReference>& sourceRefs)
{
    const QString trimmed = text.trimmed();
    const QString lower = trimmed.toLower();
    // The phrases must open the text, except "saved to notes", which may stand anywhere in it.
    const bool qualifies = lower.startsWith(QLatin1String("note created")) || lower.startsWith(QLatin1String("saved note")) ||
                           lower.startsWith(QLatin1String("note saved")) || lower.startsWith(QLatin1String("notiz erstellt")) ||
                           lower.startsWith(QLatin1String("notiz gespeichert")) || lower.contains(QLatin1String("saved to notes"));
    // A note moved to another drawer is cited as a saved one is, so that it opens from the reply.
    const bool moved = lower.startsWith(QLatin1String("moved note to "));
    if (!qualifies && !moved)
        return std::nullopt;
    int lines = 0;
    for (const QString& line : trimmed.split(u'\n')) {
        if (!line.trimmed().isEmpty())
            ++lines;
    }
    // Blank lines are not counted. Two lines of text still earn the chip; a third marks a longer
    // reply that should be shown in full.
    if (lines >= 3)
        return std::nullopt;
    NoteFeedbackPayload payload{trimmed, std::nullopt, moved ? QStringLiteral("Moved note") : QStringLiteral("Saved note")};
    for (const AssistantSourceReference& ref : sourceRefs) {
        // The first note reference that yields an id is taken. Without one the payload is still
        // returned, with no reference to open.
        if (ref.sourceType == AssistantKnowledgeSourceType::note && noteID(ref.sourceRef)) {
            payload.sourceRef = ref.sourceRef;
            break;
        }
    }
    return payload;
}

std::optional<AssistantActionSuggestion> quickActionSuggestion(const QString& line,
                                                               const QList<AssistantActionSuggestion>& visibleSuggestions)
{
    const QString lower = line.toLower();
    // Suggestions form the outer loop, so their order decides and not the position of the word in
    // the line. Matching is by substring: "scheduled" hits "schedule".
    for (const AssistantActionSuggestion& suggestion : visibleSuggestions) {
        for (const QString& keyword : keywords(suggestion.type)) {
            if (lower.contains(keyword))
                return suggestion;
        }
    }
    return std::nullopt;
}

std::optional<AssistantActionSuggestion> derivedBulletActionSuggestion(const QString& line)
{
    const QString lower = line.toLower();
    if (!lower.contains(QLatin1String("reminder")) && !lower.contains(QLatin1String("timer")))
        return std::nullopt;
    static const QRegularExpression duration = [] {
        QRegularExpression re = pattern("\\b(\\d+)\\s*(seconds?|secs?|minutes?|mins?|hours?|hrs?)\\b");
        re.setPatternOptions(re.patternOptions() | QRegularExpression::CaseInsensitiveOption);
        return re;
    }();
    // This stands unless the line names a duration; only the first one found is used.
    QString phrase = QStringLiteral("45 minutes");
    if (const QRegularExpressionMatch m = duration.match(line); m.hasMatch()) {
        const QString amount = m.captured(1);
        const QString unit = m.captured(2).toLower();
        bool fits = false;
        const qlonglong value = amount.toLongLong(&fits);
        // Digits too large for the conversion leave `fits` false, which gives the plural, and the
        // phrase keeps them as written. "1 hr" becomes "1 hour" and "10 min" becomes "10 minutes".
        const bool one = fits && value == 1;
        QString word;
        if (unit.startsWith(QLatin1String("sec")))
            word = one ? QStringLiteral("second") : QStringLiteral("seconds");
        else if (unit.startsWith(QLatin1String("min")))
            word = one ? QStringLiteral("minute") : QStringLiteral("minutes");
        else
            word = one ? QStringLiteral("hour") : QStringLiteral("hours");
        phrase = amount + u' ' + word;
    }
    AssistantActionSuggestion suggestion;
    suggestion.type = AssistantActionSuggestionType::createReminder;
    suggestion.title = QStringLiteral("Set Reminder");
    // "Set a reminder for stretching in 10 min" gives "remind me to check stretching in 10
    // minutes". The subject has lost its own duration by then, so the time appears once.
    suggestion.promptTemplate = QStringLiteral("remind me to ") + reminderSubject(line) + QStringLiteral(" in ") + phrase;
    suggestion.executionMode = AssistantActionExecutionMode::direct;
    return suggestion;
}

QString reminderSubject(const QString& line)
{
    // The steps run in this order on the result of the one before. The opening phrase goes first
    // so that the rest starts cleanly, and "set a reminder for" must go before the bare word
    // "reminder", or "set a for" would be left over. Removed parts leave gaps, which the last step
    // closes.
    static const QList<std::pair<QRegularExpression, QString>> steps = [] {
        const auto ci = [](const char* p) {
            QRegularExpression re = pattern(p);
            re.setPatternOptions(re.patternOptions() | QRegularExpression::CaseInsensitiveOption);
            return re;
        };
        return QList<std::pair<QRegularExpression, QString>>{
            {ci("^\\s*(?:should i|want me to|would you like me to|i can|you can|if helpful[, ]*)\\s*"), QString()},
            {ci("\\b(?:set|create|add)\\s+(?:a\\s+)?(?:reminder|timer)\\s+(?:for|to)\\s*"), QString()},
            {ci("\\b(?:reminder|timer)\\b"), QString()},
            {ci("\\b(?:in\\s+\\d+\\s*(?:seconds?|secs?|minutes?|mins?|hours?|hrs?))\\b"), QString()},
            {pattern("[?!.]+$"), QString()},
            {pattern("\\s+"), QStringLiteral(" ")},
        };
    }();
    QString subject = line;
    for (const auto& [re, replacement] : steps)
        subject.replace(re, replacement);
    subject = subject.trimmed();
    if (subject.isEmpty())
        return QStringLiteral("check this");
    const QString lower = subject.toLower();
    if (lower.startsWith(QLatin1String("check ")) || lower.startsWith(QLatin1String("take ")))
        return subject;
    return QStringLiteral("check ") + subject;
}

QString plainText(const AssistantStructuredResultPayload& payload)
{
    QStringList lines{payload.title};
    for (const AssistantStructuredResultRow& row : payload.rows) {
        QString line = row.title + QStringLiteral(": ") + row.body;
        // A blank secondary text is left out along with its brackets, as a blank footer is below;
        // title and body are written even when empty.
        if (row.secondaryText && !row.secondaryText->trimmed().isEmpty())
            line += QStringLiteral(" (") + *row.secondaryText + u')';
        lines.append(line);
    }
    if (payload.footer && !payload.footer->trimmed().isEmpty())
        lines.append(*payload.footer);
    return lines.join(u'\n');
}

bool isMarkdownStructureLine(const QString& line)
{
    static const QRegularExpression numbered = pattern("^\\d{1,2}[.)]\\s");
    // Read as a paragraph, a fence and its language would show as text and the code as prose.
    if (line.startsWith(QLatin1String("```")))
        return true;
    qsizetype begin = 0;
    qsizetype end = line.size();
    while (begin < end && (line.at(begin) == u' ' || line.at(begin) == u'\t'))
        ++begin;
    while (end > begin && (line.at(end - 1) == u' ' || line.at(end - 1) == u'\t'))
        --end;
    // Trailing blanks are gone too, so a lone "- " or "1. " has lost the blank its marker needs
    // and does not count. Neither does "3.14", which has no blank after the point, nor "2024. ",
    // which has too many digits.
    const QString t = line.mid(begin, end - begin);
    for (const char* marker : {"# ", "## ", "### ", "- ", "* "}) {
        if (t.startsWith(QLatin1String(marker)))
            return true;
    }
    return numbered.match(t).hasMatch();
}

}  // namespace ploxen::AssistantBubble
