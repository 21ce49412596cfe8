#pragma once

// How many processes the agent runtime runs and how much resident memory they use together: the
// runtime the manager launched and every descendant of it, read from /proc. A main-thread caller
// gets the cached sample at once and at most one refresh runs in the background; a background
// caller may read /proc itself when the sample is too old.

#include "agent/AgentRuntimeProcesses.h"
#include "platform/Clock.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace ploxen {

class AgentProcessMemorySampler {
public:
    struct Snapshot {
        int processCount = 0;
        // Summed resident memory in MiB, rounded up.
        int rssMB = 0;
        bool operator==(const Snapshot&) const = default;
    };

    // The runtime process rooted at `root` with its descendants in `table`.
    static Snapshot measure(pid_t root, const QList<AgentRuntimeProcesses::ProcessEntry>& table);

    struct Operations {
        // The pid of the runtime now launched; 0 when none.
        std::function<pid_t()> runtimePid;
        std::function<QList<AgentRuntimeProcesses::ProcessEntry>()> processTable;
        // Runs work off the main thread.
        std::function<void(std::function<void()>)> inBackground;
        std::function<bool()> onMainThread;
    };

    AgentProcessMemorySampler(const Clock& clock, Operations operations);

    Snapshot snapshot(Duration minimumRefreshInterval);

private:
    // Shared with a background refresh, which may end after the sampler.
    struct Cache {
        std::mutex mutex;
        std::optional<pid_t> key;
        Snapshot stored;
        std::optional<SteadyTime> updatedAt;
        bool refreshInFlight = false;
    };
    static void store(Cache& cache, SteadyTime now, pid_t pid, Snapshot snapshot);

    const Clock& clock_;
    Operations ops_;
    std::shared_ptr<Cache> cache_ = std::make_shared<Cache>();
};

}  // namespace ploxen
