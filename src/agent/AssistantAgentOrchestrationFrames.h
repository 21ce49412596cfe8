#pragma once

// The eight orchestration frames the agent runtime may attach to a run (task, tool pool, loop,
// subagents, sidechain transcript, context compaction, memory, planner), each absent when it sent
// none. A step carries them as decoded from its event, and a finished result, its display form
// and its render payload carry them on unchanged; each of those records is one of these.

#include "agent/AssistantAgentLoopFrames.h"
#include "agent/AssistantAgentRunFrames.h"
#include "agent/AssistantAgentSubagentFrames.h"
#include "agent/AssistantAgentTaskFrames.h"

#include <optional>

namespace ploxen {

struct AssistantAgentOrchestrationFrames {
    std::optional<AssistantAgentTaskFramePayload> taskFrame;
    std::optional<AssistantAgentToolPoolPayload> toolPool;
    std::optional<AssistantAgentLoopPayload> agentLoop;
    std::optional<AssistantAgentSubagentSpawnerPayload> subagentSpawner;
    std::optional<AssistantAgentSidechainTranscriptPayload> sidechainTranscript;
    std::optional<AssistantAgentContextCompactionPayload> contextCompaction;
    std::optional<AssistantAgentMemoryFramePayload> memoryFrame;
    std::optional<AssistantAgentPlannerFramePayload> plannerFrame;

    // Each frame of a list of carriers from the last one that has it, oldest carrier first.
    template <typename Carriers>
    static AssistantAgentOrchestrationFrames latestOf(const Carriers& carriers)
    {
        AssistantAgentOrchestrationFrames latest;
        for (auto carrier = carriers.crbegin(); carrier != carriers.crend(); ++carrier)
            latest.fillMissingFrom(*carrier);
        return latest;
    }

    // The frames this one lacks, taken from `other`.
    void fillMissingFrom(const AssistantAgentOrchestrationFrames& other)
    {
        const auto fill = [](auto& into, const auto& from) {
            if (!into && from)
                into = from;
        };
        fill(taskFrame, other.taskFrame);
        fill(toolPool, other.toolPool);
        fill(agentLoop, other.agentLoop);
        fill(subagentSpawner, other.subagentSpawner);
        fill(sidechainTranscript, other.sidechainTranscript);
        fill(contextCompaction, other.contextCompaction);
        fill(memoryFrame, other.memoryFrame);
        fill(plannerFrame, other.plannerFrame);
    }

    friend bool operator==(const AssistantAgentOrchestrationFrames&, const AssistantAgentOrchestrationFrames&) = default;
};

}  // namespace ploxen
