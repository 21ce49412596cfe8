#pragma once

// Small helpers the stored records share: the time a record is made, and the warning written when
// a record holds a number that JSON cannot carry.

#include "platform/Clock.h"
#include "platform/Date.h"
#include "platform/Log.h"

#include <QString>

namespace ploxen::records {

inline Date now()
{
    return Date::fromDateTime(Clock::system().wallNow());
}

// A record held NaN or an infinity under `key`; it was written as a fallback or left out, so the
// rest of its list still saves and loads.
inline void warnNonFiniteNumber(const char* record, const QString& key)
{
    LogLine(QStringLiteral("[SettingsStore]"), QStringLiteral("⚠️"), LogLevel::Warning)
        .text(QStringLiteral("Non-finite number not written"))
        .kv(QStringLiteral("record"), record)
        .kv(QStringLiteral("key"), key);
}

}  // namespace ploxen::records
