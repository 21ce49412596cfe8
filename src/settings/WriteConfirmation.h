#pragma once

// The step every road takes before telling the user a note or reminder is saved: the store keeps
// a change in memory at once but writes it on its save queue, so "saved" waits for the store's
// answer that the write reached the disk. A refused write stays in the store, which writes it
// again later and at quit.

#include <qcoro6/qcoro/qcorotask.h>

#include <QString>

#include <functional>

namespace ploxen::WriteConfirmation {

// The store's answer for the writes queued so far (SettingsStore::notesWritten, remindersWritten).
using Check = std::function<QCoro::Task<bool>()>;

// Whether `check` answers that the last write reached the disk; a road without one confirms
// nothing.
QCoro::Task<bool> reachedDisk(Check check);

// What the user is told of a note kept in memory whose write the disk refused.
inline const QString noteNotWrittenMessage = QStringLiteral("Note not saved: the disk refused it. Trying again.");
// The same of a reminder, and of a note's move to another drawer.
inline const QString reminderNotWrittenMessage = QStringLiteral("Reminder not saved: the disk refused it. Trying again.");
inline const QString moveNotWrittenMessage = QStringLiteral("Note not moved: the disk refused it. Trying again.");

}  // namespace ploxen::WriteConfirmation
