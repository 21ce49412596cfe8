#pragma once

// When a spoken reminder is due: a delay ("in 10 minutes") or a time of day ("at 5 pm",
// "um 17 Uhr").

#include <QDateTime>
#include <QString>

#include <optional>

namespace ploxen::TuskelTimeParser {

// The seconds of the first "in N second(s)/minute(s)/min/hour(s)/hr(s)" in the text.
std::optional<double> delaySeconds(const QString& text);

// The seconds from `now` to the next time of day the text names after "at" or "um" ("at 5 pm",
// "at 17:30", "um 9 uhr"); an hour without am/pm of 12 or less is the nearer of its morning and
// afternoon. None when the text names no time of day.
std::optional<double> secondsUntilClockTime(const QString& text, const QDateTime& now);

}  // namespace ploxen::TuskelTimeParser
