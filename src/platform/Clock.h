#pragma once

#include <QDateTime>

#include <chrono>
#include <mutex>

namespace ploxen {

using SteadyTime = std::chrono::steady_clock::time_point;
using Duration = std::chrono::nanoseconds;

// Seconds as a double, the unit most tuning constants are written in, rounded to a Duration.
inline Duration secondsToDuration(double seconds)
{
    return std::chrono::round<Duration>(std::chrono::duration<double>(seconds));
}

// Where code asks for the time. Monotonic time drives delays and deadlines; wall time stamps
// records. Tests hand a VirtualClock in so that nothing waits for real time to pass.
class Clock {
public:
    virtual ~Clock() = default;
    virtual SteadyTime now() const = 0;
    virtual QDateTime wallNow() const = 0;

    // The process-wide real clock.
    static Clock& system();
};

class SystemClock final : public Clock {
public:
    SteadyTime now() const override { return std::chrono::steady_clock::now(); }
    QDateTime wallNow() const override { return QDateTime::currentDateTimeUtc(); }
};

// A clock that moves only when told to. Thread-safe, so a worker can read it while a test
// advances it.
class VirtualClock final : public Clock {
public:
    explicit VirtualClock(QDateTime wallStart = QDateTime(QDate(2026, 1, 1), QTime(9, 0), Qt::UTC));

    SteadyTime now() const override;
    QDateTime wallNow() const override;

    void advance(Duration by);
    void setWallNow(const QDateTime& wall);

private:
    mutable std::mutex mutex_;
    SteadyTime steady_;
    // Wall time is derived from the steady time elapsed since it was last set, so many small
    // advances do not drift by rounding each one to whole milliseconds.
    QDateTime wallBase_;
    SteadyTime wallBaseSteady_;
};

}  // namespace ploxen
