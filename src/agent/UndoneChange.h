#pragma once

// Which change of the user's files an undo takes back: the newest one ("undo that", "take that
// back"), or the one it names by its kind and by the words of its file ("undo the copy of the tax
// bill", "mach das Verschieben der Rechnung rückgängig", "put the boat papers back"): the newest
// change not yet undone of that kind whose files the words name, or none, said in words. An undo
// that names its change never takes back another. Reads the store only; main thread, as the
// store is.

#include "agent/FileCommandTable.h"
#include "agent/TaskState.h"

#include <optional>

namespace ploxen::UndoneChange {

// What an undo says of the change it takes back.
struct Named {
    // Move, copy or rename, when it names the kind.
    std::optional<FileCommandTable::Meaning> kind;
    // The file's words as said ("the tax bill"); empty when it names none ("undo that").
    QString words;
    bool names() const { return kind.has_value() || !words.isEmpty(); }
};
Named named(const QString& said);

struct Found {
    std::optional<TaskState> change;
    // Why none is taken back: what the log keeps, and what the user is told.
    QString message;
    QString reason;
    // Taken by what was said of it rather than as the newest change.
    bool named = false;
};
Found of(const QString& said, const TaskStateStore& store);

// The change a record made, as an undo names it: move, copy or rename; none for another.
std::optional<FileCommandTable::Meaning> kindOf(const TaskState& change);

}  // namespace ploxen::UndoneChange
