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
    // is never later than `nowSeconds` and never earlier than the result before it. A server clock
    // that goes back (a restarted server) takes the new offset, and so does a larger delay that
    // two clocks could have drifted apart by since an event was last read in its own time. Events
    // read late because the reader was busy keep their server times, however late they are read.
    double toMonotonicSeconds(quint32 serverMs, double nowSeconds);
    void reset();

    // A delay up to this much longer than the offset counts as an event read in its own time.
    static constexpr double kPromptReadSeconds = 1.0;
    // Far more than any two clocks drift apart (1%).
    static constexpr double kDriftPerSecond = 0.01;

private:
    std::optional<quint32> lastServerMs_;
    quint64 wraps_ = 0;
    std::optional<double> offset_;
    double lastServerSeconds_ = 0;
    // The server time of the last event read in its own time.
    double promptServerSeconds_ = 0;
    double lastResult_ = 0;
};

}  // namespace ploxen
