#pragma once

// The ICU form of a Qt locale, for ICU's date and number formatters.

#include <QLocale>

#include <unicode/locid.h>

namespace ploxen {

// The locale ICU knows by the same name. Under LANG=C (or C.UTF-8) Qt's locale is "C", which ICU
// does not know: it would fall back to its root locale (a 24-hour clock, "2026 Dec 16"), or to a
// default some library in the process set. Qt's C locale is English, so it is English here too.
icu::Locale icuLocale(const QLocale& locale);

}  // namespace ploxen
