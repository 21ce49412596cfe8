#pragma once

// The ICU form of a Qt time zone, for ICU's calendars and date formatters.

#include "platform/Date.h"

#include <QTimeZone>

#include <unicode/timezone.h>

#include <memory>

namespace ploxen {

// The zone ICU knows by the same id; a zone it does not know (a bare offset) becomes a fixed zone
// of its offset at `at`, named by its id. An invalid zone gives a fixed zone
// of offset zero with an empty name.
std::unique_ptr<icu::TimeZone> icuTimeZone(const QTimeZone& zone, Date at);

}  // namespace ploxen
