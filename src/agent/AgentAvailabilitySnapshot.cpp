/*
 * Condenses the agent's state, tool status and search helper into one value, and derives from it
 * the texts that explain a problem. from() does the gathering once; the const methods read only
 * the stored fields, so the texts of one snapshot agree with each other. Much hangs on the
 * readiness message that from() picks: localFileSearchKnownUnavailable searches its wording, and
 * the headline, label and repair texts branch on the outcome.
 */
#include "agent/AgentAvailabilitySnapshot.h"

#include "agent/AgentRecoveryHints.h"
#include "records/ProModeRecommendedTools.h"

#include <array>

namespace ploxen {

using Issue = AgentProcessManager::RuntimeIssue;

namespace {

// Returning a reference is fine because the function-local static is built on first use and lives
// until the program ends.
const QString& restartFirstText()
{
    static const QString text =
        QStringLiteral("Restart the assistant first. If that still does not recover file tools, turn the agent on again.");
    return text;
}

QString agentOffText()
{
    return UserCommandReadiness::agentOff().userMessage();
}

}  // namespace

AgentAvailabilitySnapshot AgentAvailabilitySnapshot::from(const Sources& sources)
{
    const bool operational = sources.state.isOperational;
    const bool searchLoaded = ProModeRecommendedTools::isLocalFileSearchToolLoaded(sources.state.loadedTools, operational);
    // A missing error and a blank one are treated alike, so an empty status text cannot win over
    // the more useful messages further down.
    const QString statusError = sources.toolStatusError.value_or(QString()).trimmed();
    QString message;
    // The first case that fits wins. The switch being off outranks everything, and a loaded search
    // tool outranks an old status error. A helper that is available while its tool is not loaded
    // reads as still loading; only when the helper is unavailable too does its own message appear.
    if (!sources.agentEnabled)
        message = agentOffText();
    else if (searchLoaded)
        message = QStringLiteral("Ploxen file search is ready.");
    else if (!statusError.isEmpty())
        message = statusError;
    else if (sources.searchHelper.isAvailable)
        message = QStringLiteral("Ploxen is still loading local file tools. Try again in a few seconds.");
    else
        message = sources.searchHelper.message;

    AgentAvailabilitySnapshot snapshot;
    snapshot.isAgentOperational = operational;
    snapshot.isCoreAssistantOnline = operational;
    snapshot.isAgentEnabled = sources.agentEnabled;
    snapshot.runtimeIssue = sources.state.runtimeIssue;
    snapshot.runtimeLastError = sources.state.lastError;
    snapshot.failedAfterRunning = sources.state.failedAfterRunning;
    snapshot.hasInvalidCustomMCPConfig = sources.hasInvalidCustomMCPConfig;
    snapshot.hasFilesystemTools = ProModeRecommendedTools::isFilesystemToolLoaded(sources.state.loadedTools);
    snapshot.hasLocalFileSearch = searchLoaded;
    snapshot.hasFetchTools = ProModeRecommendedTools::isFetchToolLoaded(sources.state.loadedTools);
    // Availability follows the loaded tool, not the helper's own flag: a helper that is present
    // but not yet loaded by the agent counts as not ready. Only the path is always taken from the
    // helper.
    snapshot.localFileSearchReadiness = {searchLoaded, message, sources.searchHelper.executablePath};
    return snapshot;
}

// Tells a search that is down from one still on its way. Only the two tool-related issues qualify,
// and then the message must contain a marker. A status error "Request timed out" gives true, while
// the "still loading" text from from() matches none and gives false. Rewording a message can
// therefore change the result.
bool AgentAvailabilitySnapshot::localFileSearchKnownUnavailable() const
{
    if (runtimeIssue != Issue::mcpToolsLoading && runtimeIssue != Issue::mcpStatusTimeout)
        return false;
    // Kept in lower case, since the message is lower-cased before the comparison.
    static const std::array<QLatin1String, 7> markers{
        QLatin1String("unavailable"),           QLatin1String("not available"),
        QLatin1String("missing"),               QLatin1String("outside the current local file search scope"),
        QLatin1String("did not answer in time"), QLatin1String("status endpoint did not answer"),
        QLatin1String("timed out")};
    const QString message = localFileSearchReadiness.message.toLower();
    for (const auto& marker : markers)
        if (message.contains(marker))
            return true;
    return false;
}

QString AgentAvailabilitySnapshot::localFileSearchRecoverySuggestion(const QString& asked) const
{
    // A search that is ready is no way out of a failure: saying so under a reply reads as if the
    // request had been a file search. What helps then is the request put in so many words, as
    // fits what was asked.
    if (localFileSearchReadiness.isAvailable)
        return AgentRecoveryHints::filesHint(asked);
    const QString message = localFileSearchReadiness.message.trimmed();
    if (!message.isEmpty())
        return message;
    return QStringLiteral(
        "Restart the assistant. If file search still looks offline, turn the agent on again so the bundled runtime reloads.");
}

// Goes from the plainest cause to the most specific: agent off, search known to be down, no issue
// recorded, then the hint for the issue. The issue is dereferenced only after the check that it is
// set.
QString AgentAvailabilitySnapshot::fileAccessRepairDetail() const
{
    if (!isAgentEnabled)
        return UserCommandReadiness::agentOffRecovery;
    if (localFileSearchKnownUnavailable())
        return localFileSearchRecoverySuggestion();
    if (!runtimeIssue)
        return restartFirstText();
    return AgentProcessManager::recoveryHint(*runtimeIssue);
}

// Nullopt means that no issue is recorded. While tools load, the known-unavailable test comes
// before the loaded flag, so a search that is down is not described as loading.
std::optional<QString> AgentAvailabilitySnapshot::runtimeStatusHeadline() const
{
    if (!runtimeIssue)
        return std::nullopt;
    switch (*runtimeIssue) {
    case Issue::mcpConfigInvalid: return QStringLiteral("Ploxen Agent is online, but a broken custom integration is blocking tools.");
    case Issue::mcpToolsLoading:
        if (localFileSearchKnownUnavailable())
            return QStringLiteral("Ploxen Agent is online, but local file tools are unavailable right now.");
        if (hasLocalFileSearch)
            return QStringLiteral("Ploxen Agent is online. File search is ready, but read/open file tools still need attention.");
        return QStringLiteral("Ploxen Agent is online. File search is still loading.");
    case Issue::mcpStatusTimeout: return QStringLiteral("Ploxen Agent is online, but tool status is not responding.");
    default: return QStringLiteral("Assistant needs attention.");
    }
}

// Branches on the same issues as runtimeStatusHeadline and in the same order, so headline and
// detail describe the same situation. A change to the cases of one needs the matching change in
// the other.
std::optional<QString> AgentAvailabilitySnapshot::runtimeStartupDetail() const
{
    if (!runtimeIssue)
        return std::nullopt;
    switch (*runtimeIssue) {
    case Issue::mcpConfigInvalid: return QStringLiteral("Fix or remove the broken custom integration in Expert integrations.");
    case Issue::mcpToolsLoading:
        if (localFileSearchKnownUnavailable())
            return localFileSearchRecoverySuggestion();
        if (hasLocalFileSearch)
            return QStringLiteral("Ploxen Agent is up. File search is ready, but read/open file tools are still loading.");
        return QStringLiteral("Ploxen Agent is up. File search is still loading.");
    case Issue::mcpStatusTimeout:
        return QStringLiteral("The local agent answered its health check, but the tool status endpoint did not answer in time.");
    // The issue's own words where the generic headline would misstate it: a runtime that ran and
    // was then killed did pass its health check.
    default: return AgentProcessManager::issueText(*runtimeIssue, runtimeLastError, failedAfterRunning);
    }
}

// The most specific obstacle is named first. An invalid configuration or a status timeout would
// otherwise end up as the vaguer "Waiting for assistant" or "Still loading".
QString AgentAvailabilitySnapshot::toolReadinessLabel() const
{
    if (hasInvalidCustomMCPConfig)
        return QStringLiteral("Blocked by invalid custom config");
    if (runtimeIssue == Issue::mcpStatusTimeout)
        return QStringLiteral("Status timed out");
    if (localFileSearchKnownUnavailable())
        return QStringLiteral("Unavailable");
    if (!isAgentOperational)
        return QStringLiteral("Waiting for assistant");
    // Ready needs all three kinds of tool and no recorded issue; with just one missing, the label
    // stays "Still loading".
    if (!runtimeIssue && hasFilesystemTools && hasLocalFileSearch && hasFetchTools)
        return QStringLiteral("Ready");
    return QStringLiteral("Still loading");
}

QString AgentAvailabilitySnapshot::fileSearchRecoverySuggestion(const AgentToolingRequirements& requirements, const QString& asked) const
{
    if (!isAgentEnabled)
        return UserCommandReadiness::agentOffRecovery;
    // A request that needs no filesystem tools gets the search's own advice, fitted to what was
    // asked. One that needs them gets it only when the search is known to be down; otherwise the
    // runtime issue decides.
    if (!requirements.requiresFilesystemMCP || localFileSearchKnownUnavailable())
        return localFileSearchRecoverySuggestion(asked);
    if (!runtimeIssue)
        return restartFirstText();
    return AgentProcessManager::recoveryHint(*runtimeIssue);
}

}  // namespace ploxen
