#pragma once

// "Summarize by Topic": every finished session summed by its task name (letter case and spacing
// ignored) into a short Markdown text that is saved as a note. Pure functions over values.

#include "records/TimerRecords.h"

#include <QList>
#include <QString>

namespace ploxen::WorkTimerTopicSummary {

// The task name lower-cased, trimmed and with every run of white space made one space.
QString topicKey(const QString& taskName);
// "1h 30m" from an hour on, "59m" below; seconds dropped, negative as zero.
QString longDuration(double seconds);
// The summary of `sessions` (in session order, newest first) dated `dateText`: a heading, the
// totals line and one line per topic, largest total first, each named after its newest session.
QString buildTopicSummary(const QList<WorkTimerSession>& sessions, const QString& dateText);

}  // namespace ploxen::WorkTimerTopicSummary
