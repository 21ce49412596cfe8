#pragma once

#include "platform/Clock.h"

#include <QtGlobal>

#include <cmath>
#include <optional>

namespace ploxen {

// Latency spans in whole milliseconds: the time from `from` to `to` in seconds times 1000, rounded
// to the nearest integer with halves away from zero, never negative. Points are monotonic-clock
// instants, so a step of the wall clock during a dictation never bends a span.
namespace LatencySpan {

inline qint64 roundedMilliseconds(double seconds)
{
    const double rounded = std::round(seconds * 1000.0);
    if (!(rounded > 0))
        return 0;
    return qint64(rounded);
}

inline qint64 milliseconds(SteadyTime from, SteadyTime to)
{
    return roundedMilliseconds(std::chrono::duration<double>(to - from).count());
}

// Absent when either point is absent.
inline std::optional<qint64> milliseconds(std::optional<SteadyTime> from, std::optional<SteadyTime> to)
{
    if (!from || !to)
        return std::nullopt;
    return milliseconds(*from, *to);
}

}  // namespace LatencySpan
}  // namespace ploxen
