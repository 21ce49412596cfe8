#pragma once

// The JSON object in which a language model answers the task-suggestion prompt for a note:
//   {"tasks": [{"text": "Call the dentist"}, ...]}
// Read only, never written; and the reading of a whole model answer into suggested tasks.

#include "records/NoteTaskItem.h"

#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

namespace ploxen {

struct TaskSuggestionPayload {
    struct Task {
        QString text;
        friend bool operator==(const Task&, const Task&) = default;
    };
    QList<Task> tasks;

    static constexpr int kMaximumSuggestions = 3;
    static constexpr double kPayloadConfidence = 0.78;
    static constexpr double kLineConfidence = 0.66;

    // "tasks" is required and must be a list (an empty one is valid); every element needs a
    // string "text". Other keys are ignored. Anything else fails as a whole.
    static std::optional<TaskSuggestionPayload> fromJson(const QJsonValue& value);
    // The same from JSON text; nothing when the text is not a JSON object.
    static std::optional<TaskSuggestionPayload> fromJsonText(const QString& text);

    // At most three open tasks without due dates from a model answer. Code-fence markers are
    // removed and the answer trimmed; it is read as a payload whole, then from its first "{" to
    // its last "}". When neither reading yields a task, each line with its leading list marks
    // (dashes, bullets, digits, dots, closing parentheses, blanks) removed is a task. Empty when
    // nothing remains.
    static QList<NoteTaskItem> parseTaskSuggestions(const QString& answer);

    friend bool operator==(const TaskSuggestionPayload&, const TaskSuggestionPayload&) = default;
};

}  // namespace ploxen
