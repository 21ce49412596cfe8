#pragma once

#include <QDateTime>

#include <cmath>
#include <compare>

namespace ploxen {

// A point in time as seconds since 1 January 2001 00:00 UTC, the form stored records use. Kept as
// a double so that stored values round-trip exactly (QDateTime has millisecond resolution).
class Date {
public:
    constexpr Date() = default;
    constexpr explicit Date(double secondsSinceReferenceDate) : seconds_(secondsSinceReferenceDate) {}

    static constexpr qint64 kReferenceUnixSeconds = 978307200;  // 2001-01-01T00:00:00Z

    static Date fromDateTime(const QDateTime& dateTime)
    {
        return Date(static_cast<double>(dateTime.toMSecsSinceEpoch()) / 1000.0 - kReferenceUnixSeconds);
    }
    static Date fromUnixSeconds(double unixSeconds) { return Date(unixSeconds - kReferenceUnixSeconds); }

    constexpr double secondsSinceReferenceDate() const { return seconds_; }
    double unixSeconds() const { return seconds_ + kReferenceUnixSeconds; }
    QDateTime toDateTime() const
    {
        return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::llround(unixSeconds() * 1000.0)), Qt::UTC);
    }

    constexpr Date addingSeconds(double seconds) const { return Date(seconds_ + seconds); }
    constexpr double secondsSince(Date other) const { return seconds_ - other.seconds_; }
    bool isFinite() const { return std::isfinite(seconds_); }

    constexpr auto operator<=>(const Date&) const = default;

private:
    double seconds_ = 0;
};

}  // namespace ploxen
