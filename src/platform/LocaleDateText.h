#pragma once

// A moment as the user's locale writes it, through ICU's date formatters: one formatter per style
// for the process, made on first use and made again only when the application's locale changes.

#include "platform/Date.h"

#include <QLocale>
#include <QString>

#include <optional>

namespace ploxen {

enum class LocaleDateStyle {
    shortTime,            // the time of day only
    mediumDateShortTime,  // the date, then the time of day
    mediumDate,           // the date only
    longDateShortTime,    // the date written out ("December 16, 2026"), then the time of day
};

// Nothing when ICU cannot make a formatter; callers keep their own fallback.
std::optional<QString> localeDateText(Date date, LocaleDateStyle style);
// The same in `locale` rather than the application's.
std::optional<QString> localeDateText(Date date, LocaleDateStyle style, const QLocale& locale);

}  // namespace ploxen
