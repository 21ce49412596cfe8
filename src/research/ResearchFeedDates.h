#pragma once

// The dates the research feeds write: ISO 8601 internet date-times (Atom, JSON) and RFC 822
// dates (RSS). A date that does not read is the earliest representable one, which ranks last.

#include "platform/Date.h"

#include <QString>

#include <optional>

namespace ploxen::ResearchFeedDates {

// 0001-01-01 00:00:00 UTC.
Date earliest();
// False for the earliest date (one that did not read) and an invalid one: such a date is not shown.
bool isKnown(const Date& date);
// "2025-06-10T04:00:00Z" or with a "+02:00" zone; no fractional seconds, no date alone.
std::optional<Date> internetDateTime(const QString& text);
// "Tue, 10 Jun 2025 04:00:00 GMT" (also "+0200"), read in en_US_POSIX.
std::optional<Date> rfc822(const QString& text);

}  // namespace ploxen::ResearchFeedDates
