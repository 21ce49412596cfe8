/*
 * Finds actions in dictated text with fixed patterns, renders them, and separately asks a model
 * for action candidates. The pattern path runs four independent extractors over the same text and
 * fills one record, which the Markdown and JSON functions then read. The model path makes up to
 * two generations and passes each output through the same parser, so both attempts meet the same
 * rules. The pattern path and the parser keep no state; only the candidate request uses the stored
 * operations.
 */
#include "notes/actions/ActionExtractor.h"

#include "platform/Log.h"
#include "platform/Regex.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <algorithm>

namespace ploxen {

namespace {

// The emoji decides the level: the check mark logs as information, every other one as a warning,
// the cross included.
void actionExtractorLog(const QString& emoji, const QString& text)
{
    LogLine(QStringLiteral("[ActionExtractor]"), emoji, emoji == QStringLiteral("✅") ? LogLevel::Info : LogLevel::Warning).text(text);
}

// Spaces and tabs only; line breaks stay.
QString trimmedOfBlanks(const QString& text)
{
    // Only the outer blanks go, and a line break stops the scan: " Milk \n" becomes "Milk \n",
    // with the space before the break kept.
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && (text[first] == u' ' || text[first] == u'\t'))
        ++first;
    while (last > first && (text[last - 1] == u' ' || text[last - 1] == u'\t'))
        --last;
    return text.mid(first, last - first);
}

// `lowered` must already be in lower case, as the words are. The test is for a substring, so
// "kaufen" is also found inside "einkaufen".
bool containsAny(const QString& lowered, std::initializer_list<const char16_t*> words)
{
    return std::any_of(words.begin(), words.end(), [&](const char16_t* word) { return lowered.contains(QString::fromUtf16(word)); });
}

// A comma list of short, plain items ("Milch, Eier, Brot"), as opposed to a sentence that merely
// holds commas ("Hello team, thanks for the update, see you soon").
bool looksLikeItemList(const QStringList& parts)
{
    constexpr int kMostWordsPerItem = 3;
    int items = 0;
    for (const QString& part : parts) {
        if (part.isEmpty())
            continue;
        // Empty parts are skipped before counting, so "Milk, , Eggs" holds two items and falls
        // short of the three a list needs without a keyword.
        ++items;
        if (part.split(QLatin1Char(' '), Qt::SkipEmptyParts).size() > kMostWordsPerItem)
            return false;
        if (std::any_of(part.begin(), part.end(), [](QChar c) { return QStringLiteral(".!?:;").contains(c); }))
            return false;
    }
    return items >= 3;
}

// A keyword admits the text whatever its shape: "Milch kaufen" has no comma and gives one item
// with that whole text as its name. Without a keyword the parts must look like a plain item list,
// or nothing is returned.
QList<ShoppingItem> extractShoppingList(const QString& text, const QString& lowered)
{
    const bool keyword = containsAny(lowered, {u"einkauf", u"kaufen", u"shopping", u"grocery", u"supermarkt"});
    QStringList parts;
    for (const QString& part : text.split(QLatin1Char(',')))
        parts << trimmedOfBlanks(part);
    if (!keyword && !looksLikeItemList(parts))
        return {};
    // Compiled once and shared by later calls. The unit is optional, so a bare number counts too.
    static const Regex quantity(QStringLiteral("(\\d+)\\s*(stück|st\\.|x|mal)?"));
    QList<ShoppingItem> items;
    for (const QString& part : parts) {
        if (part.isEmpty())
            continue;
        ShoppingItem item{.name = part};
        // Only the first number of a part is used, and the name keeps it: "3x Eier" matches "3x",
        // the digits give 3, and the item is still called "3x Eier".
        if (const auto m = quantity.firstMatch(part)) {
            QString digits;
            for (const QChar c : m->captured())
                if (c >= u'0' && c <= u'9')
                    digits += c;
            bool ok = false;
            const qint64 value = digits.toLongLong(&ok, 10);
            // A run of digits too large for 64 bits fails the conversion and leaves the quantity
            // unset; the item itself is kept.
            if (ok)
                item.quantity = value;
        }
        items << item;
    }
    return items;
}

QList<TaskItem> extractTasks(const QString& text)
{
    // Group 1 is the single word before the verb, group 2 the shortest text that lets the rest
    // match. In "Anna needs to send the report by Friday." the owner is "Anna" and the title "send
    // the report"; the "by" tail is matched outside group 2, which keeps it out of the title.
    static const QList<Regex> patterns{
        Regex(QStringLiteral("(\\w+)\\s+muss\\s+(.+?)(?:\\s+bis\\s+(.+?))?(?:\\.|$)"), Regex::CaseInsensitive),
        Regex(QStringLiteral("(\\w+)\\s+sollte\\s+(.+?)(?:\\s+bis\\s+(.+?))?(?:\\.|$)"), Regex::CaseInsensitive),
        Regex(QStringLiteral("(\\w+)\\s+needs?\\s+to\\s+(.+?)(?:\\s+by\\s+(.+?))?(?:\\.|$)"), Regex::CaseInsensitive),
        Regex(QStringLiteral("(\\w+)\\s+should\\s+(.+?)(?:\\s+by\\s+(.+?))?(?:\\.|$)"), Regex::CaseInsensitive),
    };
    QList<TaskItem> tasks;
    // Tasks come out pattern by pattern, not in the order of the text: every "muss" match precedes
    // every "should" match.
    for (const Regex& pattern : patterns) {
        for (const RegexMatch& m : pattern.allMatches(text)) {
            if (m.hasGroup(1) && m.hasGroup(2))
                tasks << TaskItem{.title = trimmedOfBlanks(m.captured(2)), .owner = m.captured(1)};
        }
    }
    return tasks;
}

// Gives at most one event per text. A keyword is the only condition; a time is optional.
QList<CalendarEvent> extractCalendarEvents(const QString& text, const QString& lowered)
{
    if (!containsAny(lowered, {u"meeting", u"termin", u"besprechung", u"call", u"appointment", u"treffen", u"conference",
                               u"standup", u"sync"}))
        return {};
    // The title is the text before the first comma or full stop, or all of it when there is
    // neither.
    qsizetype end = 0;
    while (end < text.size() && text[end] != u',' && text[end] != u'.')
        ++end;
    CalendarEvent event{.title = trimmedOfBlanks(text.left(end))};
    // Tried from the most specific to the loosest, and the first hit wins. For "meeting at 3 pm"
    // the am/pm pattern gives "3 pm"; were the last pattern tried first, it would give "at 3" and
    // lose the half of the day.
    static const QList<Regex> times{
        Regex(QStringLiteral("(\\d{1,2}):(\\d{2})"), Regex::CaseInsensitive),
        Regex(QStringLiteral("(\\d{1,2})\\s*uhr"), Regex::CaseInsensitive),
        Regex(QStringLiteral("(\\d{1,2})\\s*(am|pm)"), Regex::CaseInsensitive),
        Regex(QStringLiteral("um\\s+(\\d{1,2})"), Regex::CaseInsensitive),
        Regex(QStringLiteral("at\\s+(\\d{1,2})"), Regex::CaseInsensitive),
    };
    for (const Regex& pattern : times) {
        // Matching runs on the lowered text, so the stored time is in lower case: "3 PM" becomes
        // "3 pm". It stays text and is not converted to a clock time.
        if (const auto m = pattern.firstMatch(lowered)) {
            event.time = m->captured();
            break;
        }
    }
    return {event};
}

QList<ReminderItem> extractReminders(const QString& text)
{
    // The filler words are optional and sit outside the captured group, so "Remind me to call
    // Tom." and "Remind call Tom." both give the title "call Tom".
    static const QList<Regex> patterns{
        Regex(QStringLiteral("erinner(?:e|n)\\s+(?:mich\\s+)?(?:an\\s+)?(.+?)(?:\\.|$)"), Regex::CaseInsensitive),
        Regex(QStringLiteral("remind\\s+(?:me\\s+)?(?:to\\s+)?(.+?)(?:\\.|$)"), Regex::CaseInsensitive),
        Regex(QStringLiteral("vergiss\\s+nicht\\s+(.+?)(?:\\.|$)"), Regex::CaseInsensitive),
        Regex(QStringLiteral("don'?t\\s+forget\\s+(?:to\\s+)?(.+?)(?:\\.|$)"), Regex::CaseInsensitive),
    };
    QList<ReminderItem> reminders;
    for (const Regex& pattern : patterns) {
        for (const RegexMatch& m : pattern.allMatches(text)) {
            if (m.hasGroup(1))
                reminders << ReminderItem{.title = trimmedOfBlanks(m.captured(1))};
        }
    }
    return reminders;
}

// The JSON text of `value` indented, with the keys of every object in alphabetical order (as
// QJsonObject keeps them).
QByteArray prettyJson(const QJsonObject& value)
{
    return QJsonDocument(value).toJson(QJsonDocument::Indented);
}

}  // namespace

ActionExtractor::ActionExtractor(Operations operations)
    : operations_(std::move(operations))
{
}

// The lowered copy serves the keyword tests and the time search, while names and titles come from
// the original text. One text may fill several lists: "Remind me to call Tom at 5." gives the
// reminder "call Tom at 5" and, through the word "call", an event with the time "at 5".
ExtractedActions ActionExtractor::extract(const QString& text, Date now)
{
    const QString lowered = text.toLower();
    return ExtractedActions{.calendarEvents = extractCalendarEvents(text, lowered),
                            .reminders = extractReminders(text),
                            .shoppingItems = extractShoppingList(text, lowered),
                            .tasks = extractTasks(text),
                            .rawText = text,
                            .processedAt = now};
}

// Sections appear in a fixed order, and an empty list leaves out its heading too. Each section
// ends with a blank line to part it from the next.
QString ActionExtractor::formatAsMarkdown(const ExtractedActions& actions)
{
    QString markdown;
    if (!actions.calendarEvents.isEmpty()) {
        markdown += QStringLiteral("## 📅 Calendar Events\n");
        for (const CalendarEvent& event : actions.calendarEvents)
            markdown += QStringLiteral("- ") + event.title + (event.time ? QStringLiteral(" @ ") + *event.time : QString()) + u'\n';
        markdown += u'\n';
    }
    if (!actions.tasks.isEmpty()) {
        markdown += QStringLiteral("## ✅ Tasks\n");
        // A task with an owner reads "- [ ] send the report (Owner: Anna)"; without one the
        // bracket is left out.
        for (const TaskItem& task : actions.tasks)
            markdown += QStringLiteral("- [ ] ") + task.title
                        + (task.owner ? QStringLiteral(" (Owner: ") + *task.owner + u')' : QString()) + u'\n';
        markdown += u'\n';
    }
    if (!actions.reminders.isEmpty()) {
        markdown += QStringLiteral("## 🔔 Reminders\n");
        for (const ReminderItem& reminder : actions.reminders)
            markdown += QStringLiteral("- ") + reminder.title + u'\n';
        markdown += u'\n';
    }
    if (!actions.shoppingItems.isEmpty()) {
        markdown += QStringLiteral("## 🛒 Shopping List\n");
        for (const ShoppingItem& item : actions.shoppingItems)
            markdown += QStringLiteral("- [ ] ") + item.name
                        + (item.quantity ? QStringLiteral(" (") + QString::number(*item.quantity) + u')' : QString()) + u'\n';
        markdown += u'\n';
    }
    // With nothing found, the dictated text itself is returned, so the result is empty only when
    // that text is.
    return markdown.isEmpty() ? actions.rawText : markdown;
}

QByteArray ActionExtractor::exportToJSON(const ExtractedActions& actions)
{
    return prettyJson(actions.toJson());
}

QList<ActionCandidate> ActionExtractor::parseActionCandidates(const QString& output)
{
    QString cleaned = output;
    // The longer fence must go first: removing the bare one before it would leave the word "json"
    // in front of the document and break the parse.
    cleaned.remove(QStringLiteral("```json"));
    cleaned.remove(QStringLiteral("```"));
    cleaned = cleaned.trimmed();
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(cleaned.toUtf8(), &error);
    // A failed parse leaves a null document, which is not an object, so syntax errors and wrong
    // shapes both end in the branch below.
    const auto response = document.isObject() ? ActionCandidatesResponse::fromJson(document.object()) : std::nullopt;
    if (!response) {
        // Well-formed JSON of the wrong shape carries no parse error, so it needs a reason of its
        // own.
        const QString reason = error.error != QJsonParseError::NoError ? error.errorString()
                                                                       : QStringLiteral("not a document of action candidates");
        actionExtractorLog(QStringLiteral("❌"), QStringLiteral("JSON parsing failed: ") + reason);
        return {};
    }
    // One invalid candidate rejects the whole response, the valid ones with it. This runs before
    // the confidence filter, so a blank title counts even on a candidate the filter would have
    // dropped.
    if (!response->isValid()) {
        actionExtractorLog(QStringLiteral("❌"), QStringLiteral("Invalid action candidates in response"));
        return {};
    }
    QList<ActionCandidate> kept;
    for (const ActionCandidate& candidate : response->actions) {
        if (candidate.confidence >= kMinimumCandidateConfidence)
            kept << candidate;
    }
    actionExtractorLog(QStringLiteral("✅"), QStringLiteral("Extracted %1 action candidates").arg(kept.size()));
    return kept;
}

// The text is taken by value because it is used again after the first await, when a caller's
// reference might no longer hold.
QCoro::Task<QList<ActionCandidate>> ActionExtractor::extractActionCandidates(QString text) const
{
    // A copy: the extractor may be gone by the time the model answers.
    const Operations ops = operations_;
    // Both operations are tested for being set before either is called, since calling an empty
    // std::function throws.
    if (!ops.isModelAvailable || !ops.generateJson || !ops.isModelAvailable()) {
        actionExtractorLog(QStringLiteral("⚠️"), QStringLiteral("LLM not available, skipping extraction"));
        co_return QList<ActionCandidate>{};
    }
    const Result<QString, QString> first = co_await ops.generateJson(text, false);
    if (first.ok()) {
        QList<ActionCandidate> candidates = parseActionCandidates(first.value());
        // An empty list does not tell why it is empty: unreadable output, an invalid candidate and
        // a valid answer with nothing at 0.5 or above all lead to the second attempt.
        if (!candidates.isEmpty())
            co_return candidates;
        actionExtractorLog(QStringLiteral("⚠️"), QStringLiteral("Attempt 1 parse failed, retrying with strict JSON prompt"));
    } else {
        actionExtractorLog(QStringLiteral("⚠️"),
                           QStringLiteral("Attempt 1 LLM failed: ") + first.error() + QStringLiteral(", retrying with strict prompt"));
    }
    // The last attempt: the same text with the strict form of the task. Whatever it gives, there
    // is no third.
    const Result<QString, QString> second = co_await ops.generateJson(text, true);
    if (!second.ok()) {
        actionExtractorLog(QStringLiteral("❌"),
                           QStringLiteral("Attempt 2 LLM failed: ") + second.error() + QStringLiteral(", returning empty array"));
        co_return QList<ActionCandidate>{};
    }
    QList<ActionCandidate> candidates = parseActionCandidates(second.value());
    if (candidates.isEmpty()) {
        actionExtractorLog(QStringLiteral("❌"), QStringLiteral("Attempt 2 parse also failed, returning empty array"));
        co_return QList<ActionCandidate>{};
    }
    actionExtractorLog(QStringLiteral("✅"), QStringLiteral("Attempt 2 succeeded with %1 candidates").arg(candidates.size()));
    co_return candidates;
}

}  // namespace ploxen
