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
    // The user's Agent switch. With it off nothing is loading or stalled: the texts say the agent
    // is off and where to turn it on.
    bool isAgentEnabled = true;
    std::optional<AgentProcessManager::RuntimeIssue> runtimeIssue;
    // How the issue came about: the manager's last error, and whether the runtime that failed
    // had run and answered (killed, crashed or gone silent) rather than never started.
    std::optional<QString> runtimeLastError;
    bool failedAfterRunning = false;
    bool hasInvalidCustomMCPConfig = false;
    bool hasFilesystemTools = false;
    bool hasLocalFileSearch = false;
    bool hasFetchTools = false;
    LocalFileSearchReadiness localFileSearchReadiness;

    // What a snapshot is taken from: the manager's state, its tool status's error (if any), the
    // settings' integration check and the search helper's own readiness.
    struct Sources {
        AgentProcessManager::State state;
        bool agentEnabled = true;
        std::optional<QString> toolStatusError;
        bool hasInvalidCustomMCPConfig = false;
        LocalFileSearchReadiness searchHelper;
    };
    static AgentAvailabilitySnapshot from(const Sources& sources);

    // What to do when a file request failed: the way to ask again while the search is ready, fit
    // for what was `asked` (`AgentRecoveryHints::filesHint`), else what its readiness says.
    QString localFileSearchRecoverySuggestion(const QString& asked = {}) const;
    QString fileAccessRepairDetail() const;
    std::optional<QString> runtimeStatusHeadline() const;
    std::optional<QString> runtimeStartupDetail() const;
    QString toolReadinessLabel() const;
    QString fileSearchRecoverySuggestion(const AgentToolingRequirements& requirements, const QString& asked = {}) const;

    friend bool operator==(const AgentAvailabilitySnapshot&, const AgentAvailabilitySnapshot&) = default;

private:
    bool localFileSearchKnownUnavailable() const;
};

}  // namespace ploxen
