#pragma once

// Puts X server timestamps (milliseconds on the server's own clock, wrapping at 32 bits, about
// every 49.7 days) on the local monotonic clock in seconds, so that the intervals between events
// keep the server's precision while the times compare with the handler's clock.

#include <QtGlobal>

#include <optional>

namespace ploxen {

class X11ServerTimeConverter {
public:
    // `serverMs` is an event's server time, `nowSeconds` the local monotonic time at which it was
    // read. The offset between the clocks is the smallest delivery delay seen so far, so a result
    // is never later than `nowSeconds` and never earlier than the result before it. A jump of
    // more than `kResyncSeconds` (a server restart, a clock that drifted) takes the new offset.
    double toMonotonicSeconds(quint32 serverMs, double nowSeconds);
    void reset();

    static constexpr double kResyncSeconds = 10.0;

private:
    std::optional<quint32> lastServerMs_;
    quint64 wraps_ = 0;
    std::optional<double> offset_;
    double lastResult_ = 0;
};

}  // namespace ploxen
