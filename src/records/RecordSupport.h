#pragma once

// Small helpers the stored records share: the time a record is made, and the warning written when
// a record holds a number that JSON cannot carry.

#include "platform/Clock.h"
#include "platform/Date.h"
#include "platform/Log.h"

#include <QString>
#include <QUuid>

#include <optional>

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

// An id as the records and the views write it: upper case, without braces.
inline QString idText(const QUuid& id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

// An id read back from a view; none for text that is no id (or the null id).
inline std::optional<QUuid> idFromText(const QString& text)
{
    const QUuid id(text);
    return id.isNull() ? std::nullopt : std::optional<QUuid>(id);
}

}  // namespace ploxen::records
