#pragma once

// Finds the tasks in a note text by rules, without a model: candidate lines that start with or
// contain an action verb (English or German) or name a day or a clock time become tasks, with a
// due date read from the day words and times, those words removed from the task text, and a
// confidence.

#include "records/NoteTaskItem.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace ploxen::NoteTaskExtractor {

// The tasks of `text` in line order, repeats (by lower-cased text) dropped. `now` is the current
// local time: day words count from its date, in its time zone. The locale id does not change the
// result; English and German rules always apply together.
QList<NoteTaskItem> extract(const QString& text, const QString& localeIdentifier, const QDateTime& now);

}  // namespace ploxen::NoteTaskExtractor
