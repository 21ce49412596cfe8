/*
 * Converts extracted actions and model candidates to and from JSON, and checks candidates for
 * plausible values. Each reading function makes one field reader, pulls its fields through it and
 * lets the reader decide at the end, so a bad field anywhere, even in a nested list item, refuses
 * the whole record. Writing leaves out optional fields that are not set, and reading accepts them
 * as missing. Decoding checks types and formats only; the range checks on candidates are a
 * separate step for the caller.
 */
#include "notes/actions/ExtractedActions.h"

#include <QJsonArray>
#include <QJsonValue>

#include <algorithm>
#include <cmath>
#include <functional>

namespace ploxen {

namespace {

// Reads fields off one JSON object; the first missing or mistyped required field marks the read
// as failed.
struct ActionJsonReader {
    // Held by reference, so a reader must not outlive the object it reads; each one here is a
    // local of a single `fromJson` call.
    const QJsonObject& json;
    bool ok = true;

    // A missing key reads as undefined, so an optional field may be left out or written as null
    // with the same meaning.
    static bool absent(const QJsonValue& v) { return v.isUndefined() || v.isNull(); }

    // `ok` is only ever combined with "and", so a later good field cannot undo an earlier failure.
    // A mistyped value reads as an empty string and reading goes on; the final check discards the
    // result.
    QString string(const QString& key)
    {
        const QJsonValue v = json.value(key);
        ok = ok && v.isString();
        return v.toString();
    }
    // Optional means the field may be absent, not that it may be wrong: a number under this key
    // fails the read.
    std::optional<QString> optionalString(const QString& key)
    {
        const QJsonValue v = json.value(key);
        if (absent(v))
            return std::nullopt;
        ok = ok && v.isString();
        return v.toString();
    }
    QUuid uuid(const QString& key)
    {
        const QString text = string(key);
        const QUuid id(text);
        // The length admits only the form with hyphens and without braces, as QUuid would also
        // parse a braced one. The nil id is refused, which covers unparsable text too.
        ok = ok && text.size() == 36 && !id.isNull();
        return id;
    }
    static std::optional<Date> parseDate(const QString& text)
    {
        const QDateTime dateTime = QDateTime::fromString(text, Qt::ISODate);
        // A date must name its zone, or its instant would depend on the local one. The date's own
        // hyphens are at positions 4 and 7, so only a hyphen past 10 is an offset: in
        // "2024-05-01T09:00:00-05:00" it is at 19, while without the offset the last one is at 7
        // and the text is refused.
        const bool zoned = text.endsWith(QLatin1Char('Z')) || text.contains(QLatin1Char('+'))
                           || text.lastIndexOf(QLatin1Char('-')) > 10;
        // The "T" is required separately because Qt can also read a bare date as a valid date and
        // time.
        if (!dateTime.isValid() || !zoned || !text.contains(QLatin1Char('T')))
            return std::nullopt;
        return Date::fromDateTime(dateTime);
    }
    Date date(const QString& key)
    {
        const auto parsed = parseDate(string(key));
        ok = ok && parsed.has_value();
        // The default date only fills the slot after a failure; `ok` is already false, so it does
        // not reach a caller.
        return parsed.value_or(Date());
    }
    std::optional<Date> optionalDate(const QString& key)
    {
        const auto text = optionalString(key);
        if (!text)
            return std::nullopt;
        const auto parsed = parseDate(*text);
        ok = ok && parsed.has_value();
        return parsed;
    }
    // The value must be a JSON number: 30 and 30.0 both give 30, while 30.5 and the string "30"
    // fail the read.
    std::optional<qint64> optionalInteger(const QString& key)
    {
        const QJsonValue v = json.value(key);
        if (absent(v))
            return std::nullopt;
        const double d = v.toDouble(std::nan(""));
        // Whole numbers that a 64-bit integer holds exactly as JSON carries them.
        const bool whole = v.isDouble() && std::isfinite(d) && std::trunc(d) == d && std::fabs(d) <= 9007199254740992.0;
        ok = ok && whole;
        // The cast happens only after the range check, since converting a double that does not fit
        // the integer type is undefined behaviour.
        return whole ? std::optional<qint64>(static_cast<qint64>(d)) : std::nullopt;
    }
    double number(const QString& key)
    {
        const QJsonValue v = json.value(key);
        ok = ok && v.isDouble();
        return v.toDouble();
    }
    QStringList strings(const QString& key)
    {
        const QJsonValue v = json.value(key);
        ok = ok && v.isArray();
        QStringList result;
        // A value that is not an array yields an empty one, so the loop is skipped and the failure
        // is already recorded.
        for (const QJsonValue& item : v.toArray()) {
            ok = ok && item.isString();
            result << item.toString();
        }
        return result;
    }
    // Each item is decoded by its own type with a reader of its own, and its failure is carried up
    // into this one. One reminder without a title therefore refuses the entire list and the record
    // around it.
    template <typename T>
    QList<T> list(const QString& key)
    {
        const QJsonValue v = json.value(key);
        ok = ok && v.isArray();
        QList<T> result;
        for (const QJsonValue& item : v.toArray()) {
            const auto decoded = item.isObject() ? T::fromJson(item.toObject()) : std::nullopt;
            ok = ok && decoded.has_value();
            if (decoded)
                result << *decoded;
        }
        return result;
    }
    // The one place where the collected state becomes a result, so every `fromJson` has to return
    // through it.
    template <typename T>
    std::optional<T> result(T value) const
    {
        return ok ? std::optional<T>(std::move(value)) : std::nullopt;
    }
};

// Without braces the text has the 36 characters the reader insists on.
QString uuidText(const QUuid& id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

// Fractions of a second are dropped, so a date read back may be up to a second earlier than the
// one written. The floor rounds down before 1970 as well: -0.5 becomes -1, where a plain cast
// would give 0. UTC output ends in "Z", which satisfies the reader's zone rule.
QString dateText(Date date)
{
    return QDateTime::fromSecsSinceEpoch(static_cast<qint64>(std::floor(date.unixSeconds())), Qt::UTC).toString(Qt::ISODate);
}

// These overloads write no key at all for an unset value, rather than a null.
void putOptional(QJsonObject& json, const QString& key, const std::optional<QString>& value)
{
    if (value)
        json.insert(key, *value);
}

void putOptional(QJsonObject& json, const QString& key, const std::optional<Date>& value)
{
    if (value)
        json.insert(key, dateText(*value));
}

void putOptional(QJsonObject& json, const QString& key, const std::optional<qint64>& value)
{
    if (value)
        json.insert(key, *value);
}

template <typename T>
QJsonArray arrayOf(const QList<T>& items)
{
    QJsonArray array;
    for (const T& item : items)
        array.append(item.toJson());
    return array;
}

}  // namespace

// The id, title and participants are always written, the participants even when empty, because the
// reader requires all three.
QJsonObject CalendarEvent::toJson() const
{
    QJsonObject json{{QStringLiteral("id"), uuidText(id)},
                     {QStringLiteral("title"), title},
                     {QStringLiteral("participants"), QJsonArray::fromStringList(participants)}};
    putOptional(json, QStringLiteral("date"), date);
    putOptional(json, QStringLiteral("time"), time);
    putOptional(json, QStringLiteral("duration"), duration);
    putOptional(json, QStringLiteral("location"), location);
    putOptional(json, QStringLiteral("notes"), notes);
    return json;
}

std::optional<CalendarEvent> CalendarEvent::fromJson(const QJsonObject& json)
{
    ActionJsonReader r{json};
    // The values go to the members by position, so their order must follow the declaration of the
    // struct; swapping two text fields would still compile. Braced initialisation also fixes the
    // reads to run from left to right.
    CalendarEvent e{r.uuid(QStringLiteral("id")),
                    r.string(QStringLiteral("title")),
                    r.optionalDate(QStringLiteral("date")),
                    r.optionalString(QStringLiteral("time")),
                    r.optionalInteger(QStringLiteral("duration")),
                    r.optionalString(QStringLiteral("location")),
                    r.strings(QStringLiteral("participants")),
                    r.optionalString(QStringLiteral("notes"))};
    return r.result(std::move(e));
}

QJsonObject ReminderItem::toJson() const
{
    QJsonObject json{{QStringLiteral("id"), uuidText(id)}, {QStringLiteral("title"), title}};
    putOptional(json, QStringLiteral("dueDate"), dueDate);
    putOptional(json, QStringLiteral("priority"), priority);
    putOptional(json, QStringLiteral("notes"), notes);
    return json;
}

std::optional<ReminderItem> ReminderItem::fromJson(const QJsonObject& json)
{
    ActionJsonReader r{json};
    // Only the id and the title are required. A due date that is present but has no zone refuses
    // the reminder instead of being ignored.
    ReminderItem item{r.uuid(QStringLiteral("id")), r.string(QStringLiteral("title")), r.optionalDate(QStringLiteral("dueDate")),
                      r.optionalString(QStringLiteral("priority")), r.optionalString(QStringLiteral("notes"))};
    return r.result(std::move(item));
}

QJsonObject ShoppingItem::toJson() const
{
    QJsonObject json{{QStringLiteral("id"), uuidText(id)}, {QStringLiteral("name"), name}};
    putOptional(json, QStringLiteral("quantity"), quantity);
    putOptional(json, QStringLiteral("unit"), unit);
    putOptional(json, QStringLiteral("category"), category);
    return json;
}

std::optional<ShoppingItem> ShoppingItem::fromJson(const QJsonObject& json)
{
    ActionJsonReader r{json};
    // The quantity must be a whole number, so an amount such as 1.5 refuses the item.
    ShoppingItem item{r.uuid(QStringLiteral("id")), r.string(QStringLiteral("name")), r.optionalInteger(QStringLiteral("quantity")),
                      r.optionalString(QStringLiteral("unit")), r.optionalString(QStringLiteral("category"))};
    return r.result(std::move(item));
}

QJsonObject TaskItem::toJson() const
{
    QJsonObject json{{QStringLiteral("id"), uuidText(id)}, {QStringLiteral("title"), title}};
    putOptional(json, QStringLiteral("owner"), owner);
    putOptional(json, QStringLiteral("deadline"), deadline);
    putOptional(json, QStringLiteral("priority"), priority);
    return json;
}

std::optional<TaskItem> TaskItem::fromJson(const QJsonObject& json)
{
    ActionJsonReader r{json};
    // The deadline is a full date with a zone here, unlike an event's time, which is free text.
    TaskItem item{r.uuid(QStringLiteral("id")), r.string(QStringLiteral("title")), r.optionalString(QStringLiteral("owner")),
                  r.optionalDate(QStringLiteral("deadline")), r.optionalString(QStringLiteral("priority"))};
    return r.result(std::move(item));
}

QJsonObject ExtractedActions::toJson() const
{
    // All six keys are written, with empty arrays for empty lists, since the reader treats a
    // missing list as a failure.
    return QJsonObject{{QStringLiteral("calendarEvents"), arrayOf(calendarEvents)},
                       {QStringLiteral("reminders"), arrayOf(reminders)},
                       {QStringLiteral("shoppingItems"), arrayOf(shoppingItems)},
                       {QStringLiteral("tasks"), arrayOf(tasks)},
                       {QStringLiteral("rawText"), rawText},
                       {QStringLiteral("processedAt"), dateText(processedAt)}};
}

std::optional<ExtractedActions> ExtractedActions::fromJson(const QJsonObject& json)
{
    ActionJsonReader r{json};
    ExtractedActions actions{r.list<CalendarEvent>(QStringLiteral("calendarEvents")),
                             r.list<ReminderItem>(QStringLiteral("reminders")),
                             r.list<ShoppingItem>(QStringLiteral("shoppingItems")),
                             r.list<TaskItem>(QStringLiteral("tasks")),
                             r.string(QStringLiteral("rawText")),
                             r.date(QStringLiteral("processedAt"))};
    return r.result(std::move(actions));
}

namespace {

// The position of each name is the numeric value of its enumerator, and the conversions in both
// directions rely on that. A new or moved enumerator needs the same change here.
const QStringList& extractedActionTypeValues()
{
    static const QStringList values{QStringLiteral("calendar_event"), QStringLiteral("reminder"), QStringLiteral("shopping_item"),
                                    QStringLiteral("task"),           QStringLiteral("contact"),  QStringLiteral("note")};
    return values;
}

// Follows the same rule of position as the list above. These names are also what the "type" of a
// candidate must match.
const QStringList& actionCandidateTypeValues()
{
    static const QStringList values{QStringLiteral("create_calendar_event"), QStringLiteral("create_reminder"),
                                    QStringLiteral("create_todo"), QStringLiteral("shopping_list")};
    return values;
}

}  // namespace

QString toString(ExtractedActionType type)
{
    return extractedActionTypeValues().at(static_cast<int>(type));
}

// The match is exact and case-sensitive: "task" is at index 3 and becomes the enumerator of value
// 3, while "Task" is not found and gives no value.
std::optional<ExtractedActionType> extractedActionTypeFromString(const QString& value)
{
    const qsizetype index = extractedActionTypeValues().indexOf(value);
    return index < 0 ? std::nullopt : std::optional(static_cast<ExtractedActionType>(index));
}

QString toString(ActionCandidateType type)
{
    return actionCandidateTypeValues().at(static_cast<int>(type));
}

std::optional<ActionCandidateType> actionCandidateTypeFromString(const QString& value)
{
    const qsizetype index = actionCandidateTypeValues().indexOf(value);
    return index < 0 ? std::nullopt : std::optional(static_cast<ActionCandidateType>(index));
}

// Checks what decoding lets through: a confidence of 1.7 or a duration of 0 is well-typed JSON but
// not a usable candidate.
bool ActionCandidate::isValid() const
{
    // Looks for anything other than spaces and tabs without changing the title. For a title of two
    // blanks both indexes meet at 2, so it counts as missing.
    qsizetype first = 0;
    qsizetype last = title.size();
    while (first < last && (title[first] == u' ' || title[first] == u'\t'))
        ++first;
    while (last > first && (title[last - 1] == u' ' || title[last - 1] == u'\t'))
        --last;
    const bool hasTitle = last > first;
    const bool confident = confidence >= 0.0 && confidence <= 1.0;  // false for NaN
    // An absent duration is fine; a given one must be at least a minute.
    return hasTitle && confident && (!durationMinutes || *durationMinutes > 0);
}

QJsonObject ActionCandidate::toJson() const
{
    QJsonObject json{{QStringLiteral("type"), toString(type)},
                     {QStringLiteral("title"), title},
                     {QStringLiteral("confidence"), confidence}};
    // The start is kept as the text it came as and is not checked as a date, neither here nor on
    // reading.
    putOptional(json, QStringLiteral("start"), start);
    putOptional(json, QStringLiteral("duration_minutes"), durationMinutes);
    putOptional(json, QStringLiteral("timezone"), timezone);
    putOptional(json, QStringLiteral("location"), location);
    putOptional(json, QStringLiteral("notes"), notes);
    return json;
}

std::optional<ActionCandidate> ActionCandidate::fromJson(const QJsonObject& json)
{
    ActionJsonReader r{json};
    // A missing type reads as an empty string, which matches no name, so missing and unknown types
    // fail alike.
    const auto type = actionCandidateTypeFromString(r.string(QStringLiteral("type")));
    r.ok = r.ok && type.has_value();
    // The to-do type is only a filler for the constructor: when it is used `ok` is already false
    // and the candidate is discarded.
    ActionCandidate candidate{type.value_or(ActionCandidateType::createTodo),
                              r.string(QStringLiteral("title")),
                              r.optionalString(QStringLiteral("start")),
                              r.optionalInteger(QStringLiteral("duration_minutes")),
                              r.optionalString(QStringLiteral("timezone")),
                              r.optionalString(QStringLiteral("location")),
                              r.optionalString(QStringLiteral("notes")),
                              r.number(QStringLiteral("confidence"))};
    return r.result(std::move(candidate));
}

bool ActionCandidatesResponse::isValid() const
{
    // An empty list passes, so an answer with no actions is valid.
    return std::all_of(actions.cbegin(), actions.cend(), [](const ActionCandidate& c) { return c.isValid(); });
}

QJsonObject ActionCandidatesResponse::toJson() const
{
    return QJsonObject{{QStringLiteral("actions"), arrayOf(actions)}};
}

std::optional<ActionCandidatesResponse> ActionCandidatesResponse::fromJson(const QJsonObject& json)
{
    // The "actions" key must hold an array; its items are decoded here but not checked for
    // validity, so callers still need `isValid`.
    ActionJsonReader r{json};
    ActionCandidatesResponse response{r.list<ActionCandidate>(QStringLiteral("actions"))};
    return r.result(std::move(response));
}

}  // namespace ploxen
