#include "agent/AgentProcessMemorySampler.h"

namespace ploxen {

AgentProcessMemorySampler::Snapshot AgentProcessMemorySampler::measure(pid_t root,
                                                                       const QList<AgentRuntimeProcesses::ProcessEntry>& table)
{
    if (root <= 0)
        return {};
    QSet<pid_t> counted = AgentRuntimeProcesses::descendants(root, table);
    counted.insert(root);
    Snapshot snapshot;
    quint64 totalKiB = 0;
    for (const auto& entry : table) {
        if (counted.contains(entry.pid)) {
            ++snapshot.processCount;
            totalKiB += entry.residentKiB;
        }
    }
    snapshot.rssMB = int((totalKiB + 1023) / 1024);
    return snapshot;
}

AgentProcessMemorySampler::AgentProcessMemorySampler(const Clock& clock, Operations operations)
    : clock_(clock), ops_(std::move(operations))
{
}

void AgentProcessMemorySampler::store(Cache& cache, SteadyTime now, pid_t pid, Snapshot snapshot)
{
    std::lock_guard lock(cache.mutex);
    cache.key = pid;
    cache.stored = snapshot;
    cache.updatedAt = now;
    cache.refreshInFlight = false;
}

AgentProcessMemorySampler::Snapshot AgentProcessMemorySampler::snapshot(Duration minimumRefreshInterval)
{
    // The pid is read on the calling thread (the manager's state is the main thread's); only the
    // process table is read in the background.
    const pid_t pid = ops_.runtimePid();
    const SteadyTime now = clock_.now();
    std::unique_lock lock(cache_->mutex);
    const bool sameKey = cache_->key == pid;
    const Snapshot cached = sameKey ? cache_->stored : Snapshot{};
    if (sameKey && cache_->updatedAt && now - *cache_->updatedAt < minimumRefreshInterval)
        return cached;
    if (cache_->refreshInFlight)
        return cached;
    cache_->refreshInFlight = true;
    lock.unlock();
    // The main thread never reads the process table itself.
    if (ops_.onMainThread()) {
        // The sample counts from when it was asked for: the background touches no clock, which
        // may be gone by the time it ends.
        ops_.inBackground([cache = cache_, table = ops_.processTable, now, pid] { store(*cache, now, pid, measure(pid, table())); });
        return cached;
    }
    const Snapshot fresh = measure(pid, ops_.processTable());
    store(*cache_, clock_.now(), pid, fresh);
    return fresh;
}

}  // namespace ploxen
