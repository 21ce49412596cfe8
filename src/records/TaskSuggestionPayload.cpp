/*
 * Gets at most three suggested tasks out of a model's free-form answer, trying the strictest
 * reading first. The whole text is parsed as JSON, then the part from the first to the last brace,
 * then the single lines; the first reading that yields a task wins. Tasks from JSON carry a higher
 * confidence than tasks from lines.
 */
#include "records/TaskSuggestionPayload.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace ploxen {

namespace {

// The payload's texts, trimmed, empty ones dropped, from the first three tasks.
QList<NoteTaskItem> payloadTasks(const QString& candidate)
{
    QList<NoteTaskItem> items;
    const auto payload = TaskSuggestionPayload::fromJsonText(candidate);
    if (!payload)
        return items;
    // The cut comes before blank texts are dropped, so the tasks "", "a", "b", "c" give only "a"
    // and "b".
    for (const TaskSuggestionPayload::Task& task : payload->tasks.mid(0, TaskSuggestionPayload::kMaximumSuggestions)) {
        const QString text = task.text.trimmed();
        if (!text.isEmpty())
            items.push_back(NoteTaskItem{.text = text, .confidence = TaskSuggestionPayload::kPayloadConfidence});
    }
    return items;
}

bool isLineBreak(QChar c)
{
    // LF, VT, FF and CR, then NEL and the Unicode line and paragraph separators. CR LF counts as
    // two breaks; the empty line between them yields no task.
    const char16_t u = c.unicode();
    return (u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029;
}

bool isListMark(QChar c)
{
    return c == QLatin1Char('-') || c == QChar(0x2022) || c.isDigit() || c == QLatin1Char('.')
        || c == QLatin1Char(')') || c.isSpace();
}

}  // namespace

std::optional<TaskSuggestionPayload> TaskSuggestionPayload::fromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonValue list = value.toObject().value(QStringLiteral("tasks"));
    if (!list.isArray())
        return std::nullopt;
    TaskSuggestionPayload payload;
    for (const QJsonValue& element : list.toArray()) {
        const QJsonValue text = element.toObject().value(QStringLiteral("text"));
        // toObject() on a non-object gives an empty object, so the lookup above can run before
        // this test. One bad element rejects the whole payload.
        if (!element.isObject() || !text.isString())
            return std::nullopt;
        payload.tasks.push_back(Task{text.toString()});
    }
    return payload;
}

std::optional<TaskSuggestionPayload> TaskSuggestionPayload::fromJsonText(const QString& text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return fromJson(document.object());
}

QList<NoteTaskItem> TaskSuggestionPayload::parseTaskSuggestions(const QString& answer)
{
    QString cleaned = answer;
    // The longer marker goes first: removing the bare fence before it would leave "json" in the
    // text.
    cleaned.remove(QStringLiteral("```json"));
    cleaned.remove(QStringLiteral("```"));
    cleaned = cleaned.trimmed();

    QList<NoteTaskItem> items = payloadTasks(cleaned);
    if (!items.isEmpty())
        return items;
    const qsizetype open = cleaned.indexOf(QLatin1Char('{'));
    const qsizetype close = cleaned.lastIndexOf(QLatin1Char('}'));
    // Reaches the object in an answer that wraps it in prose, such as "Here you go: {...} Enjoy!".
    if (open >= 0 && close > open) {
        items = payloadTasks(cleaned.mid(open, close - open + 1));
        if (!items.isEmpty())
            return items;
    }

    // No payload: treat the answer as a list, one task per line.
    qsizetype lineStart = 0;
    // Runs one position past the last character, so that the end of the text closes the final
    // line. "1. Buy milk", a line feed and "2. Call Tom" break at i = 11 and i = 23 and give "Buy
    // milk" and "Call Tom".
    for (qsizetype i = 0; i <= cleaned.size() && items.size() < kMaximumSuggestions; ++i) {
        if (i < cleaned.size() && !isLineBreak(cleaned.at(i)))
            continue;
        QStringView line = QStringView(cleaned).mid(lineStart, i - lineStart);
        lineStart = i + 1;
        qsizetype markEnd = 0;
        while (markEnd < line.size() && isListMark(line.at(markEnd)))
            ++markEnd;
        const QString text = line.mid(markEnd).trimmed().toString();
        if (!text.isEmpty())
            items.push_back(NoteTaskItem{.text = text, .confidence = kLineConfidence});
    }
    return items;
}

}  // namespace ploxen
