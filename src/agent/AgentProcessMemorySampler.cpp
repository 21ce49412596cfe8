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

AgentProcessMemorySampler::Snapshot AgentProcessMemorySampler::scan() const
{
    return measure(ops_.runtimePid(), ops_.processTable());
}

void AgentProcessMemorySampler::store(pid_t pid, Snapshot snapshot)
{
    std::lock_guard lock(mutex_);
    key_ = pid;
    stored_ = snapshot;
    updatedAt_ = clock_.now();
    refreshInFlight_ = false;
}

AgentProcessMemorySampler::Snapshot AgentProcessMemorySampler::snapshot(Duration minimumRefreshInterval)
{
    const pid_t pid = ops_.runtimePid();
    const SteadyTime now = clock_.now();
    std::unique_lock lock(mutex_);
    const bool sameKey = key_ == pid;
    const Snapshot cached = sameKey ? stored_ : Snapshot{};
    if (sameKey && updatedAt_ && now - *updatedAt_ < minimumRefreshInterval)
        return cached;
    if (refreshInFlight_)
        return cached;
    refreshInFlight_ = true;
    lock.unlock();
    // The main thread never reads the process table itself.
    if (ops_.onMainThread()) {
        ops_.inBackground([this, pid] { store(pid, scan()); });
        return cached;
    }
    const Snapshot fresh = scan();
    store(pid, fresh);
    return fresh;
}

}  // namespace ploxen
