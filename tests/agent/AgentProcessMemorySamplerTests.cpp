// The agent runtime's memory sample: what it counts, and its cache.

#include "agent/AgentProcessMemorySampler.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace agentMemorySamplerTest {

using Entry = AgentRuntimeProcesses::ProcessEntry;
using Snapshot = AgentProcessMemorySampler::Snapshot;

// Starts at the runtime's pid and takes in its children and theirs. Table sizes are in KiB and the
// snapshot is in MiB, with a started MiB counted whole: 1024 + 1 KiB gives 2. In the last case 10,
// 11 and 12 add up to 5120 KiB, so three processes and 5 MiB; 1 and 20 stay out.
TEST(AgentProcessMemorySampler, CountsTheRuntimeAndItsDescendantsRoundingUp)
{
    struct Case {
        const char* name;
        pid_t root;
        QList<Entry> table;
        Snapshot expected;
    };
    const Case cases[] = {
        {"oneKiB", 10, {{10, 1, 0, 1}}, {1, 1}},
        {"justOverAMiB", 10, {{10, 1, 0, 1024}, {11, 10, 0, 1}}, {2, 2}},
        {"noRuntime", 0, {{10, 1, 0, 4096}}, {0, 0}},
        {"othersNotCounted", 10, {{10, 1, 0, 2048}, {11, 10, 0, 2048}, {12, 11, 0, 1024}, {1, 0, 0, 99999}, {20, 1, 0, 5000}}, {3, 5}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AgentProcessMemorySampler::measure(c.root, c.table), c.expected) << c.name;
}

TEST(AgentProcessMemorySampler, TheMainThreadGetsTheCacheAndStartsOneRefresh)
{
    VirtualClock clock;
    // Captured by reference below, so a later change of pid reaches the sampler.
    pid_t runtime = 10;
    QList<std::function<void()>> queued;
    int scans = 0;
    AgentProcessMemorySampler::Operations ops;
    ops.runtimePid = [&runtime] { return runtime; };
    ops.processTable = [&scans] {
        ++scans;
        return QList<Entry>{{10, 1, 0, 3072}, {30, 1, 0, 1024}};
    };
    // Holds the work until the test runs it, so the state during a refresh can be checked.
    ops.inBackground = [&queued](std::function<void()> work) { queued.append(std::move(work)); };
    ops.onMainThread = [] { return true; };
    AgentProcessMemorySampler sampler(clock, ops);

    EXPECT_EQ(sampler.snapshot(std::chrono::seconds(5)), Snapshot{});
    EXPECT_EQ(sampler.snapshot(std::chrono::seconds(5)), Snapshot{});
    ASSERT_EQ(queued.size(), 1) << "a second refresh started while one was under way";
    EXPECT_EQ(scans, 0) << "the main thread read the process table";
    queued.takeFirst()();
    EXPECT_EQ(sampler.snapshot(std::chrono::seconds(5)), (Snapshot{1, 3}));
    clock.advance(std::chrono::seconds(5));
    EXPECT_EQ(sampler.snapshot(std::chrono::seconds(5)), (Snapshot{1, 3}));
    EXPECT_EQ(queued.size(), 1) << "a sample exactly as old as the interval is due again";
    // Empties the queue, so the size check below counts just the refresh the new pid starts.
    queued.takeFirst()();

    runtime = 30;
    // The sample of pid 10 is well within 60 seconds, so the changed pid alone makes it unusable.
    EXPECT_EQ(sampler.snapshot(std::chrono::seconds(60)), Snapshot{}) << "another runtime's numbers handed out";
    ASSERT_EQ(queued.size(), 1);
    queued.takeFirst()();
    EXPECT_EQ(sampler.snapshot(std::chrono::seconds(60)), (Snapshot{1, 1}));
}

}  // namespace agentMemorySamplerTest
}  // namespace ploxen
