#pragma once

// The one item the due alerts show: a note task, or a standalone reminder.

#include "platform/Date.h"

#include <QString>
#include <QUuid>

#include <optional>

namespace ploxen {

struct ActiveNoteReminder {
    // A note task's alert gets a fresh id at each evaluation; a standalone reminder's is its own.
    QUuid id;
    // A standalone reminder without a note gets a fresh id here.
    QUuid noteId;
    // A standalone reminder's own id.
    QUuid taskId;
    // The reminder behind the alert: a note task's matching open reminder, if any.
    std::optional<QUuid> reminderId;
    QString taskText;  // as stored
    Date dueAt;

    // A standalone reminder stands for itself; a note task's alert carries its reminder beside it.
    bool isStandaloneReminder() const { return reminderId == taskId; }

    bool operator==(const ActiveNoteReminder&) const = default;
};

}  // namespace ploxen
