/*
 * Cleans task text, guesses a note's topic and reads a model's reply into tasks. normalizeTaskText
 * and taskKey define when two tasks count as the same, so a change to them shifts duplicate
 * detection wherever keys are compared. decodeTaskArray tries the reply as it is, then without
 * code fences, then just its bracketed part, handing each parsed value to the small readers above
 * it. Those readers return no value for a shape they cannot read, which is different from an empty
 * list.
 */
#include "ui/notes/NoteTaskText.h"

#include "platform/Regex.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

namespace ploxen::NoteTaskText {

namespace {

const Regex& listMarkers()
{
    static const Regex pattern(QStringLiteral("^[-\u2022\\d\\.\\)\\s]+"));
    return pattern;
}

const Regex& whiteSpaceRuns()
{
    static const Regex pattern(QStringLiteral("\\s+"));
    return pattern;
}

// Strips any of the given characters from both ends; text made only of them comes out empty.
QString trimmedOf(const QString& text, const QString& characters)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && characters.contains(text[start]))
        ++start;
    while (end > start && characters.contains(text[end - 1]))
        --end;
    return text.mid(start, end - start);
}

qsizetype wordCount(const QString& text)
{
    qsizetype words = 0;
    bool inWord = false;
    for (const QChar c : text) {
        // std::exchange returns the old flag while setting it, so only the first character of a
        // word counts: "mix  the dough" gives 3 despite the double space.
        if (c.isSpace())
            inWord = false;
        else if (!std::exchange(inWord, true))
            ++words;
    }
    return words;
}

// The pieces between any of `separators`, empty ones included.
QStringList splitAtAny(const QString& text, const QString& separators)
{
    QStringList out{QString()};
    for (const QChar c : text) {
        if (separators.contains(c))
            out.append(QString());
        else
            out.last().append(c);
    }
    return out;
}

std::optional<TaskJSON> readTask(const QJsonValue& value)
{
    if (value.isString())
        return TaskJSON{value.toString(), std::nullopt};
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    TaskJSON task;
    // The first key holding a string wins, so a null "text" falls through to "task". An object
    // with none of these keys still yields a task with empty text, which the caller has to drop.
    for (const char* key : {"text", "task", "title", "description"}) {
        const QJsonValue field = object.value(QLatin1String(key));
        if (field.isString()) {
            task.text = field.toString();
            break;
        }
    }
    for (const char* key : {"dueAt", "dueDate", "due_date", "due"}) {
        // Only strings are taken, so "dueAt": null leaves the task without a due date.
        const QJsonValue field = object.value(QLatin1String(key));
        if (field.isString()) {
            task.dueAt = field.toString();
            break;
        }
    }
    return task;
}

std::optional<QList<TaskJSON>> readTaskList(const QJsonValue& value)
{
    if (!value.isArray())
        return std::nullopt;
    QList<TaskJSON> out;
    for (const QJsonValue& element : value.toArray()) {
        // One element that is neither string nor object refuses the whole list: ["Bake", 3] gives
        // no value, while [] gives an empty list.
        const std::optional<TaskJSON> task = readTask(element);
        if (!task)
            return std::nullopt;
        out.append(*task);
    }
    return out;
}

std::optional<QList<TaskJSON>> readStringList(const QJsonValue& value)
{
    if (!value.isArray())
        return std::nullopt;
    QList<TaskJSON> out;
    for (const QJsonValue& element : value.toArray()) {
        if (!element.isString())
            return std::nullopt;
        out.append(TaskJSON{element.toString(), std::nullopt});
    }
    return out;
}

std::optional<QJsonValue> parsed(const QString& text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        return std::nullopt;
    return document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
}

// The envelope's first present list: none when the envelope cannot be read or holds none.
std::optional<QList<TaskJSON>> readEnvelope(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    std::optional<QList<TaskJSON>> first;
    for (const char* key : {"tasks", "items", "suggestions"}) {
        const QJsonValue field = object.value(QLatin1String(key));
        if (field.isUndefined() || field.isNull())
            continue;
        // Every key present must be readable: a broken "items" voids a good "tasks". When several
        // are readable, the earliest in the key order is returned, even if it is empty.
        const std::optional<QList<TaskJSON>> list = readTaskList(field);
        if (!list)
            return std::nullopt;
        if (!first)
            first = list;
    }
    return first;
}

}  // namespace

// "  1.  Call   the bank. " becomes "Call the bank": markers go first, then runs of white space
// shrink to one space, then dots and spaces leave both ends. Text made only of markers becomes
// empty, so callers must check for that.
QString normalizeTaskText(const QString& text)
{
    QString out = listMarkers().replace(text.trimmed(), QString());
    out = whiteSpaceRuns().replace(out, QStringLiteral(" "));
    return trimmedOf(out, QStringLiteral(". "));
}

QString taskKey(const QString& text)
{
    return normalizeTaskText(text).toLower();
}

QString inferTopic(const QString& noteText)
{
    // Line breaks turn into spaces before the split, so lines without sentence punctuation are
    // weighed as one sentence.
    const QString flat = whiteSpaceRuns().replace(QString(noteText).replace(QLatin1Char('\n'), QLatin1Char(' ')), QStringLiteral(" ")).trimmed();
    if (flat.isEmpty())
        return QStringLiteral("this topic");
    QString base = flat;
    // What follows the first colon is preferred: "Reminder: baked bread" gives "baked bread". The
    // minimum of four characters keeps "Meet at 9:30" whole, since its tail is just "30".
    if (const qsizetype colon = flat.indexOf(QLatin1Char(':')); colon >= 0) {
        const QString tail = flat.mid(colon + 1).trimmed();
        if (tail.size() >= 4)
            base = tail;
    }
    static const QStringList fillers{QStringLiteral("an mich"), QStringLiteral("to myself"), QStringLiteral("for myself"),
                                     QStringLiteral("note to self"), QStringLiteral("reminder"), QStringLiteral("memo")};
    QString chosen;
    qsizetype chosenWords = -1;
    for (const QString& piece : splitAtAny(base, QStringLiteral(".!?;\n"))) {
        const QString sentence = whiteSpaceRuns().replace(piece.trimmed(), QStringLiteral(" "));
        if (sentence.isEmpty())
            continue;
        const QString lower = sentence.toLower();
        const bool filler = std::any_of(fillers.begin(), fillers.end(), [&](const QString& f) {
            return lower == f || lower.startsWith(f + QLatin1Char(' '));
        });
        if (filler)
            continue;
        const qsizetype words = wordCount(sentence);
        // The sentence with the most words wins, and the strict comparison keeps the earlier one
        // on a tie.
        if (words > chosenWords) {
            chosen = sentence;
            chosenWords = words;
        }
    }
    // Still -1 when every piece was empty or filler; the whole base then serves, so "Memo" gives
    // "Memo".
    if (chosenWords < 0)
        chosen = base;
    const QStringList words = chosen.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // Eight words at most, as the topic goes into prompts, searches and titles.
    const QString topic = words.mid(0, 8).join(QLatin1Char(' ')).trimmed();
    return topic.isEmpty() ? QStringLiteral("this topic") : topic;
}

std::optional<QList<TaskJSON>> decodeTaskArray(const QString& reply)
{
    const QString t = reply.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // The longer fence is removed first; the other way round, the word "json" would stay behind
    // and spoil the parse.
    const QString u = QString(t).remove(QStringLiteral("```json")).remove(QStringLiteral("```")).trimmed();
    for (const QString& text : {t, u}) {
        if (text.isEmpty())
            continue;
        const std::optional<QJsonValue> value = parsed(text);
        if (!value)
            continue;
        if (const auto list = readTaskList(*value))
            return list;
        // An empty envelope does not end the search, but {"tasks":[]} still comes out as an empty
        // list through the bracket step below.
        if (const auto enveloped = readEnvelope(*value); enveloped && !enveloped->isEmpty())
            return enveloped;
        if (const auto strings = readStringList(*value); strings && !strings->isEmpty())
            return strings;
    }
    // Rescues a list wrapped in prose: in `Sure: {"tasks":[{"text":"Bake"}]}` the span from the
    // first "[" to the last "]" parses by itself. Stray brackets in the surrounding prose widen
    // the span and usually make it unreadable, which gives no value.
    const qsizetype open = t.indexOf(QLatin1Char('['));
    const qsizetype close = t.lastIndexOf(QLatin1Char(']'));
    if (open < 0 || close <= open)
        return std::nullopt;
    const std::optional<QJsonValue> span = parsed(t.mid(open, close - open + 1));
    if (!span)
        return std::nullopt;
    if (const auto list = readTaskList(*span))
        return list;
    return readStringList(*span);
}

}  // namespace ploxen::NoteTaskText
