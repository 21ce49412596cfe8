#pragma once

// The editor's pure rules for task texts: the one cleaning of a task text and the key that says
// two texts name the same task; the short topic phrase of a note; and the tolerant reading of the
// task list a language model answers with. No state, no failure.

#include <QList>
#include <QString>

#include <optional>

namespace ploxen::NoteTaskText {

// Trimmed; a leading run of list markers (hyphens, bullets, digits, full stops, closing
// parentheses, white space) removed; inner white space runs made one space; full stops and
// spaces trimmed from both ends. Case kept.
QString normalizeTaskText(const QString& text);
// The normalised text lower-cased (locale-independent); empty: no task.
QString taskKey(const QString& text);

// At most eight words of the note's most substantial sentence (after a colon when the tail has at
// least four characters), reminder and memo filler sentences left out; "this topic" for none.
QString inferTopic(const QString& noteText);

struct TaskJSON {
    QString text;
    std::optional<QString> dueAt;
    friend bool operator==(const TaskJSON&, const TaskJSON&) = default;
};
// The task list in a model's reply: a list of task objects or strings, standing alone, under
// "tasks", "items" or "suggestions", inside a Markdown code fence or inside prose; nothing when
// no reading succeeds.
std::optional<QList<TaskJSON>> decodeTaskArray(const QString& reply);

}  // namespace ploxen::NoteTaskText
