#pragma once

// How ready the agent and its tools are at one moment, with the texts that explain a missing
// capability and what to do about it. Taken afresh whenever a failure needs explaining; never
// updated. Main thread.

#include "agent/AgentProcessManager.h"
#include "agent/AgentToolingRequirements.h"
#include "agent/LocalFileSearchReadiness.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace ploxen {

struct AgentAvailabilitySnapshot {
    bool isAgentOperational = false;
    bool isCoreAssistantOnline = false;
    std::optional<AgentProcessManager::RuntimeIssue> runtimeIssue;
    bool hasInvalidCustomMCPConfig = false;
    bool hasFilesystemTools = false;
    bool hasLocalFileSearch = false;
    bool hasFetchTools = false;
    LocalFileSearchReadiness localFileSearchReadiness;

    // What a snapshot is taken from: the manager's state, its tool status's error (if any), the
    // settings' integration check and the search helper's own readiness.
    struct Sources {
        AgentProcessManager::State state;
        std::optional<QString> toolStatusError;
        bool hasInvalidCustomMCPConfig = false;
        LocalFileSearchReadiness searchHelper;
    };
    static AgentAvailabilitySnapshot from(const Sources& sources);

    QString localFileSearchRecoverySuggestion() const;
    QString fileAccessRepairDetail() const;
    std::optional<QString> runtimeStatusHeadline() const;
    std::optional<QString> runtimeStartupDetail() const;
    QString toolReadinessLabel() const;
    QString fileSearchRecoverySuggestion(const AgentToolingRequirements& requirements) const;

    friend bool operator==(const AgentAvailabilitySnapshot&, const AgentAvailabilitySnapshot&) = default;

private:
    bool localFileSearchKnownUnavailable() const;
};

}  // namespace ploxen
