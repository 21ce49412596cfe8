#include "agent/AgentProcessManager.h"
#include "platform/Unbound.h"

#include <QTimer>

namespace ploxen {

const QString AgentProcessManager::localRuntimeDisabledMessage = QStringLiteral(
    "Lightweight local agent tools are off. Normal Assistant and AI command answers still work; local file and command tools "
    "stay off until you enable them.");

QString AgentProcessManager::headline(RuntimeIssue issue)
{
    switch (issue) {
    case RuntimeIssue::nodeMissing: return QStringLiteral("Node.js is missing.");
    case RuntimeIssue::launchFailed: return QStringLiteral("The agent process did not launch cleanly.");
    case RuntimeIssue::localAPIFailed: return QStringLiteral("The local Assistant service did not come online.");
    case RuntimeIssue::healthTimeout: return QStringLiteral("The agent started but never passed its health check.");
    case RuntimeIssue::mcpConfigInvalid: return QStringLiteral("A broken custom integration is blocking tools.");
    case RuntimeIssue::mcpToolsLoading: return QStringLiteral("Ploxen Agent is online. Tools are still loading.");
    case RuntimeIssue::mcpStatusTimeout: return QStringLiteral("Ploxen Agent is online, but tool status timed out.");
    case RuntimeIssue::staleGeneratedAgent: return QStringLiteral("The local agent files need a refresh.");
    case RuntimeIssue::localRuntimeDisabled: return QStringLiteral("Lightweight local agent tools are off.");
    }
    return {};
}

QString AgentProcessManager::issueText(RuntimeIssue issue, const std::optional<QString>& lastError, bool afterRunning)
{
    const bool ownText = issue == RuntimeIssue::launchFailed || (issue == RuntimeIssue::healthTimeout && afterRunning);
    if (ownText && lastError && !lastError->trimmed().isEmpty())
        return *lastError;
    return headline(issue);
}

QString AgentProcessManager::recoveryHint(RuntimeIssue issue)
{
    switch (issue) {
    case RuntimeIssue::nodeMissing: return QStringLiteral("Install Node.js first, then turn the agent on again.");
    case RuntimeIssue::launchFailed: return QStringLiteral("Try Restart. If it happens again, turn the agent on again.");
    case RuntimeIssue::localAPIFailed: return QStringLiteral("Restart the agent so the local Assistant service can relaunch.");
    case RuntimeIssue::healthTimeout: return QStringLiteral("Run Restart first. If it still stalls, turn the agent on again.");
    case RuntimeIssue::mcpConfigInvalid: return QStringLiteral("Fix or remove the broken custom integration in Expert integrations.");
    case RuntimeIssue::mcpToolsLoading: return QStringLiteral("Wait a moment or use Check connection if tools stay stuck.");
    case RuntimeIssue::mcpStatusTimeout: return QStringLiteral("Check connection or remove broken custom integrations.");
    case RuntimeIssue::staleGeneratedAgent: return QStringLiteral("Turn the agent on again to refresh the bundled files.");
    case RuntimeIssue::localRuntimeDisabled:
        return QStringLiteral(
            "Normal Assistant and AI command answers still work. Enable lightweight local tools when you want file search, file "
            "edits, or command execution.");
    }
    return {};
}

bool AgentProcessManager::HealthStatus::isOpenDozuveRuntime() const
{
    if (!runtimeId)
        return false;
    const QString id = runtimeId->toLower();
    return id == QStringLiteral("open-dozuve") || id == QStringLiteral("open-dozuve-upstream-headless")
           || id == QStringLiteral("openwork-orchestrator-headless");
}

const QString UnavailableAgentProcessManager::unavailableMessage = QStringLiteral("The agent could not start.");

AgentProcessManager::State UnavailableAgentProcessManager::state() const
{
    State state;
    state.localAPIError = QStringLiteral("The local Assistant API is not running.");
    return state;
}

void UnavailableAgentProcessManager::ensureReadyForUserCommand(double, bool, std::function<void(UserCommandReadiness)> done)
{
    logUnbound(QStringLiteral("agent process manager"));
    QTimer::singleShot(0, this, [done = std::move(done)] { done(UserCommandReadiness::notConfigured(unavailableMessage)); });
}

void UnavailableAgentProcessManager::refreshMCPStatus(std::function<void()> done)
{
    QTimer::singleShot(0, this, std::move(done));
}

void UnavailableAgentProcessManager::healthStatus(std::function<void(HealthStatus)> done)
{
    QTimer::singleShot(0, this, [done = std::move(done)] { done(HealthStatus{}); });
}

}  // namespace ploxen
