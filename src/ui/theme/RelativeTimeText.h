#pragma once

// A moment relative to now as ICU's relative date-time formatter writes it, in the largest unit
// (years, months of 30 days, weeks, days, hours, minutes, seconds) of which at least one whole has
// passed or is left: abbreviated and numeric ("5 min. ago", "in 2 hr."), or in full with the named
// forms ("3 minutes ago", "tomorrow", "now"). Empty when ICU has no formatter for the locale.

#include <QLocale>
#include <QString>

namespace ploxen {

enum class RelativeTimeStyle { abbreviatedNumeric, named };

// `secondsFromNow` is positive for a moment to come, negative for one past. Qt's C locale (LANG=C)
// is English: ICU does not know it and would give "in 1 minutes".
QString relativeTimeText(double secondsFromNow, const QLocale& locale, RelativeTimeStyle style);

// How long until `relativeTimeText` of that moment says something else: the next whole unit it
// counts reached or passed (just after it, so that the new words are due).
double secondsUntilRelativeTextChanges(double secondsFromNow);

}  // namespace ploxen
