#pragma once

#include "platform/Clock.h"
#include "platform/Scheduler.h"
#include "platform/SerialQueue.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace ploxen::test {

// Handles the Qt events already queued (posted calls, queued signals, deferred deletes).
void processEvents();

// Runs the real event loop until `condition` holds or `timeout` passes; true when it held. For
// work that truly happens elsewhere (a worker thread, a socket); delays of the system's own are
// driven by VirtualTime instead. The default bound is generous: on a busy machine (the test run
// starts many binaries at once) a child process can take several seconds to start, and a
// condition that holds returns at once anyway.
bool waitUntil(const std::function<bool()>& condition,
               std::chrono::milliseconds timeout = std::chrono::milliseconds(20000));

// What `read` gives once it has stayed the same for `still` and `ready` holds (something on screen
// at rest, where a user's click goes); none when it kept changing, or never showed, for all of
// `timeout`.
template <typename T>
std::optional<T> waitUntilSettled(const std::function<std::optional<T>()>& read, std::chrono::milliseconds still,
                                  std::chrono::milliseconds timeout, const std::function<bool()>& ready = {})
{
    std::optional<T> value;
    auto since = std::chrono::steady_clock::now();
    const bool settled = waitUntil(
        [&] {
            std::optional<T> now = read();
            if (now != value) {
                value = std::move(now);
                since = std::chrono::steady_clock::now();
                return false;
            }
            return value && (!ready || ready()) && std::chrono::steady_clock::now() - since >= still;
        },
        timeout);
    return settled ? value : std::nullopt;
}

// Runs the real event loop for `duration`, waking only for events: a pause between two steps.
void pauseFor(std::chrono::milliseconds duration);

// Virtual time for one test: a clock, a main-thread scheduler and any number of serial queues
// that all move together. `advance` runs every timer and queued job in due order, handling the
// Qt events they post in between, and never sleeps.
class VirtualTime {
public:
    VirtualTime();
    ~VirtualTime();

    VirtualClock& clock() { return clock_; }
    VirtualScheduler& scheduler() { return scheduler_; }
    // A serial queue on this virtual time (owned here).
    ManualSerialQueue& queue(const QString& label);

    void advance(Duration by);
    // Runs what is due now, and the Qt events it posts, until nothing more is due.
    void settle();

private:
    VirtualClock clock_;
    VirtualScheduler scheduler_{clock_};
    std::vector<std::unique_ptr<ManualSerialQueue>> queues_;
};

}  // namespace ploxen::test
