/*
 * Judges one snapshot of settings and agent state and returns the texts, tones and yes-or-no
 * answers that a status page needs. The functions keep no state and change nothing, so equal
 * inputs give equal answers, apart from the time formatting passed in by the caller. Small
 * predicates for model lane, starting, core readiness and tools build on each other, and the card,
 * hints and diagnostic rows are chosen from them. Those choices are chains in which the first
 * match wins, so the order of the tests is part of the rules.
 */
#include "ui/settings/AssistantStatusRules.h"

#include "records/ProModeRecommendedTools.h"

namespace ploxen::AssistantStatusRules {

namespace {

using Issue = AgentProcessManager::RuntimeIssue;
using Status = AgentProcessManager::Status;
using Phase = AgentProcessManager::StartupPhase;

// An error text that is set but empty counts as no error.
bool present(const std::optional<QString>& text)
{
    return text && !text->isEmpty();
}

bool agentOff(const Inputs& in)
{
    return !in.proModeEnabled;
}

// Excludes agentOff by its first condition, so the two never hold together.
bool runtimeOff(const Inputs& in)
{
    return in.proModeEnabled && !in.localAgentRuntimeEnabled;
}

// Narrower than isCoreAssistantStarting: an agent that already answers is not shown as starting,
// even if its startup phase has not moved on yet.
bool starting(const Inputs& in)
{
    return !in.agent.isOperational && isCoreAssistantStarting(in);
}

// Comes down to core readiness, file and web tools loaded and no runtime issue. Broken custom
// integrations do not count here; isTrustSurfaceReady adds them.
bool fullyServing(const Inputs& in)
{
    return coreReadiness(in) && !isPartiallyReady(in);
}

// Matches part of a name, so a tool listed with a prefix, such as "files_search_files", is found
// as well. A tool list that has not been reported counts as not loaded.
bool toolNamed(const Inputs& in, const QString& part)
{
    if (!in.agent.loadedTools)
        return false;
    for (const QString& tool : *in.agent.loadedTools) {
        if (tool.contains(part))
            return true;
    }
    return false;
}

bool fileSearchLoaded(const Inputs& in)
{
    return toolNamed(in, QStringLiteral("search_files"));
}

}  // namespace

// Both switches are tested first, so a phase left over from before a switch-off does not read as
// starting. After that, provisioning, the status or one of three startup phases is enough on its
// own.
bool isCoreAssistantStarting(const Inputs& in)
{
    if (!in.proModeEnabled || !in.localAgentRuntimeEnabled)
        return false;
    if (in.agent.isProvisioning || in.agent.status == Status::starting)
        return true;
    return in.agent.startupPhase == Phase::preparing || in.agent.startupPhase == Phase::launching
           || in.agent.startupPhase == Phase::healthChecking;
}

// One source of model answers is enough: managed credentials, a key for the selected provider, or
// a lane that needs no key.
bool hasModelLane(const Inputs& in)
{
    return in.hasManagedAgentOpenAIProxyCredentials || in.hasSelectedAssistantProviderKey || in.hasKeylessModelLane;
}

bool actionsOffered(const Inputs& in)
{
    return !in.runtimeUnavailable && hasModelLane(in);
}

// The agent is on, answers and has a model. Tools are left out on purpose of the name "core": the
// partial and full states are told apart on top of this.
bool coreReadiness(const Inputs& in)
{
    return in.proModeEnabled && in.agent.isOperational && hasModelLane(in);
}

bool fileToolsLoaded(const Inputs& in)
{
    return ProModeRecommendedTools::isFilesystemToolLoaded(in.agent.loadedTools);
}

bool webToolsLoaded(const Inputs& in)
{
    return ProModeRecommendedTools::isFetchToolLoaded(in.agent.loadedTools);
}

// False has two meanings: the agent serves fully, or it has not reached core readiness at all.
// Callers that need to tell them apart test coreReadiness as well. With file tools loaded and web
// tools missing, for example, it is true.
bool isPartiallyReady(const Inputs& in)
{
    return coreReadiness(in) && !(fileToolsLoaded(in) && webToolsLoaded(in) && !in.agent.runtimeIssue);
}

// The strictest test, and the one the model's waits and its connection check use for success. One
// invalid custom integration is enough to fail it.
bool isTrustSurfaceReady(const Inputs& in)
{
    return coreReadiness(in) && fileToolsLoaded(in) && webToolsLoaded(in) && !in.agent.runtimeIssue && !in.hasInvalidCustomMCPServerConfigs;
}

// An agent that is down but in order. Each further condition rules out a state with its own
// message, such as an error, a missing key or a start under way, so that a resting agent is never
// confused with a broken one.
bool restsUntilNextRequest(const Inputs& in)
{
    return in.proModeEnabled && in.localAgentRuntimeEnabled && in.agent.restsUntilNextRequest && !in.agent.isOperational
           && !isCoreAssistantStarting(in) && !in.agent.runtimeIssue && in.agent.status != Status::error && hasModelLane(in)
           && !needsKey(in) && !in.runtimeUnavailable;
}

// Tests the message rather than the lanes, so a true result guarantees that missingKeyMessage can
// be dereferenced.
bool needsKey(const Inputs& in)
{
    return in.proModeEnabled && in.localAgentRuntimeEnabled && in.missingKeyMessage.has_value();
}

// Finds the most pressing problem, or none. A missing key and a runtime issue count even while the
// agent is up, whereas plain error texts matter only while it is down.
std::optional<QString> assistantAttentionReason(const Inputs& in)
{
    if (needsKey(in))
        return in.missingKeyMessage;
    if (in.agent.runtimeIssue)
        return AgentProcessManager::issueText(*in.agent.runtimeIssue, in.agent.lastError, in.agent.failedAfterRunning);
    // An error text left over from an earlier failure is ignored once the agent answers.
    if (in.agent.isOperational)
        return std::nullopt;
    if (present(in.agent.lastError))
        return in.agent.lastError;
    // Placed between the two error texts: lastError is reported even during a start, while a
    // provisioner error is held back until the start is over.
    if (isCoreAssistantStarting(in))
        return std::nullopt;
    if (present(in.agent.provisionerError))
        return in.agent.provisionerError;
    return std::nullopt;
}

// Picks advice by searching the problem text, with the most specific causes first. "npm failed to
// launch" contains both "npm" and "launch" and gets the Node.js advice. The search parts must be
// lower case, because the text has been lowered.
QString recoveryHint(const QString& problem)
{
    const QString text = problem.toLower();
    const auto has = [&text](std::initializer_list<const char*> parts) {
        for (const char* part : parts) {
            if (text.contains(QLatin1String(part)))
                return true;
        }
        return false;
    };
    if (has({"node.js", "npm", "npx"}))
        return QStringLiteral("Install Node.js first, then try Turn on again.");
    if (has({"health check", "not responding"}))
        return QStringLiteral("Restart the agent or run Turn on again.");
    if (has({"launch"}))
        return QStringLiteral("Try Restart agent or Turn on to relaunch it.");
    return QStringLiteral("Try Turn on or Restart agent to recover.");
}

std::optional<QString> hintFor(const Inputs& in)
{
    // Each hint points at Turn on or Restart, which are not offered while nothing can answer.
    if (!hasModelLane(in))
        return std::nullopt;
    // A known issue has advice of its own; matching words in a text is left for problems that come
    // only as text.
    if (in.agent.runtimeIssue)
        return AgentProcessManager::recoveryHint(*in.agent.runtimeIssue);
    if (const auto reason = assistantAttentionReason(in))
        return recoveryHint(*reason);
    return std::nullopt;
}

// Has an answer for each runtime issue and none without one, so callers can tell "no issue" from a
// general problem.
std::optional<QString> runtimeStatusHeadline(const Inputs& in)
{
    if (!in.agent.runtimeIssue)
        return std::nullopt;
    switch (*in.agent.runtimeIssue) {
    case Issue::mcpConfigInvalid:
        return QStringLiteral("Ploxen Agent is online, but a broken custom integration is blocking tools.");
    // File search is told apart from the other file tools here, because it can be loaded while
    // those are still missing.
    case Issue::mcpToolsLoading:
        return fileSearchLoaded(in) ? QStringLiteral("Ploxen Agent is online. File search is ready, but read/open file tools still need attention.")
                                    : QStringLiteral("Ploxen Agent is online. File search is still loading.");
    case Issue::mcpStatusTimeout:
        return QStringLiteral("Ploxen Agent is online, but tool status is not responding.");
    default:
        return QStringLiteral("Assistant needs attention.");
    }
}

// The longer companion of runtimeStatusHeadline. Issues without a text here pass the agent's last
// error on to issueText, so the detail can be more exact than the headline.
std::optional<QString> runtimeStartupDetail(const Inputs& in)
{
    if (!in.agent.runtimeIssue)
        return std::nullopt;
    switch (*in.agent.runtimeIssue) {
    case Issue::mcpConfigInvalid:
        return QStringLiteral("Fix or remove the broken custom integration in Expert integrations.");
    case Issue::mcpToolsLoading:
        return fileSearchLoaded(in) ? QStringLiteral("Ploxen Agent is up. File search is ready, but read/open file tools are still loading.")
                                    : QStringLiteral("Ploxen Agent is up. File search is still loading.");
    case Issue::mcpStatusTimeout:
        return QStringLiteral("The local agent answered its health check, but the tool status endpoint did not answer in time.");
    default:
        return AgentProcessManager::issueText(*in.agent.runtimeIssue, in.agent.lastError, in.agent.failedAfterRunning);
    }
}

// Names the first obstacle to using tools, starting with the one the user has to remove. An absent
// runtime issue never equals a value, so the comparison needs no separate test.
QString toolReadinessLabel(const Inputs& in)
{
    if (in.hasInvalidCustomMCPServerConfigs)
        return QStringLiteral("Blocked by invalid custom config");
    if (in.agent.runtimeIssue == Issue::mcpStatusTimeout)
        return QStringLiteral("Status timed out");
    // Has to come before the operational test: a resting agent is not operational either and would
    // read as waiting.
    if (restsUntilNextRequest(in))
        return QStringLiteral("Loads with the next request");
    if (!in.agent.isOperational)
        return QStringLiteral("Waiting for assistant");
    // Asks for search_files in addition to the general file test, so file tools without search
    // still read as loading.
    if (!in.agent.runtimeIssue && fileToolsLoaded(in) && fileSearchLoaded(in) && webToolsLoaded(in))
        return QStringLiteral("Ready");
    return QStringLiteral("Still loading");
}

// Fills each field through its own chain, then lets three special cases overwrite the result. A
// new state usually needs a place in several chains, because dot, title, headline and detail do
// not test in the same order.
StatusCard statusCard(const Inputs& in)
{
    StatusCard card;
    const bool issue = in.agent.runtimeIssue.has_value();
    const bool failed = in.agent.status == Status::error;
    const auto attention = assistantAttentionReason(in);

    // Partial readiness is tested before issues. An operational agent with a model and a
    // loading-tools issue therefore gets a yellow dot, and red is left for an agent without core
    // readiness.
    if (agentOff(in) || runtimeOff(in))
        card.dotTone = QStringLiteral("muted");
    else if (starting(in))
        card.dotTone = QStringLiteral("blue");
    else if (needsKey(in))
        card.dotTone = QStringLiteral("yellow");
    else if (fullyServing(in))
        card.dotTone = QStringLiteral("green");
    else if (isPartiallyReady(in))
        card.dotTone = QStringLiteral("yellow");
    else if (issue || failed)
        card.dotTone = QStringLiteral("red");
    else
        card.dotTone = QStringLiteral("muted");

    // Uses the same order as the dot, so colour and title agree: the loading-tools case above
    // reads "Tools need attention", not "Failed".
    if (agentOff(in))
        card.title = QStringLiteral("Off");
    else if (runtimeOff(in))
        card.title = QStringLiteral("Runtime off");
    else if (starting(in))
        card.title = QStringLiteral("Starting");
    else if (needsKey(in))
        card.title = QStringLiteral("Needs a key");
    else if (coreReadiness(in))
        card.title = isPartiallyReady(in) ? QStringLiteral("Tools need attention") : QStringLiteral("Ready");
    else if (issue || failed)
        card.title = QStringLiteral("Failed");
    else
        card.title = QStringLiteral("Not ready");

    // Once both switches are on, the badge speaks only of the process and ignores keys and tools.
    if (agentOff(in))
        card.badge = QStringLiteral("Available");
    else if (runtimeOff(in))
        card.badge = QStringLiteral("Runtime off");
    else
        card.badge = in.agent.isOperational        ? QStringLiteral("Local agent online")
                     : isCoreAssistantStarting(in) ? QStringLiteral("Local agent starting")
                                                   : QStringLiteral("Local agent offline");
    card.badgeTone = in.agent.isOperational ? QStringLiteral("green") : isCoreAssistantStarting(in) ? QStringLiteral("blue") : QStringLiteral("muted");

    // Provisioning comes early so that its current step stays visible. A missing key is named even
    // during a start, when the title still says "Starting".
    if (agentOff(in))
        card.headline = QStringLiteral("Assistant is available but currently turned off.");
    else if (runtimeOff(in))
        card.headline = QStringLiteral("Lightweight local tools are off.");
    else if (in.agent.isProvisioning)
        card.headline = in.agent.provisionStep;
    else if (needsKey(in))
        card.headline = QStringLiteral("Model answers need the managed cloud or a provider key under Advanced.");
    else if (issue)
        card.headline = runtimeStatusHeadline(in).value_or(AgentProcessManager::headline(*in.agent.runtimeIssue));
    else if (starting(in))
        card.headline = QStringLiteral("Starting the local assistant service.");
    else if (fullyServing(in))
        card.headline = QStringLiteral("Ready for web research and local file actions.");
    else if (isPartiallyReady(in))
        card.headline = QStringLiteral("Local agent is online, but tools still need attention.");
    else if (failed)
        card.headline = in.agent.provisionerError.value_or(QStringLiteral("Local agent did not start cleanly. Try restart or setup again."));
    else
        card.headline = QStringLiteral("Run setup once, then you can turn the assistant on whenever you want.");

    // The switched-off case is not tested first here, so a remaining problem is still explained.
    // The text about access levels is the last resort, for an agent that is off with nothing to
    // report.
    if (runtimeOff(in))
        card.detail = AgentProcessManager::localRuntimeDisabledMessage;
    else if (in.agent.runtimeIssue == Issue::mcpConfigInvalid)
        card.detail = in.hasInvalidCustomMCPServerConfigs
                          ? in.invalidCustomMCPConfigSummary.value_or(QStringLiteral("A custom integration needs cleanup."))
                          : QStringLiteral("Custom integrations are valid.");
    else if (issue)
        card.detail = runtimeStartupDetail(in).value_or(AgentProcessManager::headline(*in.agent.runtimeIssue));
    else if (attention)
        card.detail = *attention;
    else if (in.agent.isProvisioning)
        card.detail = QStringLiteral("Setup is handling Node, dependencies, startup, and a health check for you.");
    else if (fullyServing(in))
        card.detail = QStringLiteral("You can ask it to research, inspect local files, and plan multi-step tasks.");
    else if (isPartiallyReady(in))
        card.detail = QStringLiteral("The agent responded, but local file access is still unavailable.");
    else if (failed)
        card.detail = QStringLiteral("Most common causes are missing Node, a failed launch, or a health timeout.");
    else if (in.proModeEnabled)
        card.detail = QStringLiteral("Turn it on once. If startup gets stuck, use Restart or Check.");
    else
        card.detail = QStringLiteral("Turning it on does not change your access level. It only starts the local assistant service.");

    // A switched-off agent gets no advice on recovery.
    if (in.proModeEnabled)
        card.hint = hintFor(in);

    // A runtime at rest is ready: the next request starts it, with nothing to set up or turn on.
    if (restsUntilNextRequest(in)) {
        // This case requires a model lane and an available runtime, so neither of the two blocks
        // below can apply together with it. The hint is cleared because there is nothing to
        // recover from.
        card.dotTone = QStringLiteral("green");
        card.title = QStringLiteral("Ready");
        card.badge = QStringLiteral("Starts on request");
        card.badgeTone = QStringLiteral("green");
        card.headline = QStringLiteral("Ready. The local agent starts with your next request.");
        card.detail = QStringLiteral("It rests while you are not using it, so it takes no memory. Nothing needs setting up.");
        card.hint.reset();
    }
    // Nothing can answer the agent (nobody signed in, no key, no local model): turning it on would
    // end in an error, so it is not offered and the card says what is missing instead of calling
    // the agent available.
    if (!hasModelLane(in) && agentOff(in)) {
        // No hint has to be cleared, since none was set for an agent that is off.
        card.dotTone = QStringLiteral("yellow");
        card.title = QStringLiteral("Needs a key");
        card.badge = QStringLiteral("Not available");
        card.headline = QStringLiteral("Model answers need the managed cloud or a provider key under Advanced.");
        card.detail = QStringLiteral("Sign in, add a provider key in AI service & model, or download a local model; then the agent can be turned on.");
    }
    // Without a runtime that could start nothing here can become available: say so instead.
    if (in.runtimeUnavailable) {
        // Comes last and sets every field, so it wins when the runtime is unavailable and the
        // model lane is missing as well.
        card.dotTone = QStringLiteral("muted");
        card.title = QStringLiteral("Unavailable");
        card.badge = QStringLiteral("Not available");
        card.badgeTone = QStringLiteral("muted");
        card.headline = *in.runtimeUnavailable;
        card.detail = QStringLiteral("Web research, local file actions and multi-step tasks need the local agent runtime.");
        card.hint.reset();
    }
    return card;
}

// The empty title for a resting agent means that no setup is called for. A working agent is
// offered a repair instead.
QString setupButtonTitle(const Inputs& in)
{
    if (coreReadiness(in))
        return QStringLiteral("Repair setup");
    return restsUntilNextRequest(in) ? QString() : QStringLiteral("Turn on agent");
}

bool showsWhyCard(const Inputs& in)
{
    // A resting agent without errors passes all of these tests, so being down does not by itself
    // bring up the card. A switch that is off does.
    const bool allClear = !assistantAttentionReason(in) && !in.agent.isProvisioning
                          && (in.agent.isOperational || !isCoreAssistantStarting(in)) && !isPartiallyReady(in)
                          && !in.agent.runtimeIssue && in.proModeEnabled && in.localAgentRuntimeEnabled;
    return !allClear;
}

// Missing file tools are normal before the agent is up, so they are reported only after core
// readiness.
bool showsFileAccessCard(const Inputs& in)
{
    return coreReadiness(in) && !fileToolsLoaded(in);
}

// Builds four rows in a fixed order, which the model passes on unchanged. timeText must be
// callable, as it is used whenever a check time is known.
QList<DiagnosticRow> diagnosticRows(const Inputs& in, const std::function<QString(const QDateTime&)>& timeText)
{
    const bool operational = in.agent.isOperational;
    const bool startingNow = isCoreAssistantStarting(in);
    const bool resting = restsUntilNextRequest(in);
    // A resting or starting agent is neutral and only a plain offline one is a warning. The time
    // of the last healthy check takes the place of the error text, so lastError shows only when no
    // check has succeeded.
    DiagnosticRow core{QStringLiteral("Core agent service"),
                       operational ? QStringLiteral("Online")
                       : startingNow ? QStringLiteral("Starting")
                       : resting     ? QStringLiteral("Starts on request")
                                     : QStringLiteral("Offline"),
                       operational ? QStringLiteral("good") : startingNow || resting ? QStringLiteral("neutral") : QStringLiteral("warning"),
                       in.agent.lastSuccessfulCoreHealthCheckAt
                           ? QStringLiteral("Last healthy check: ") + timeText(*in.agent.lastSuccessfulCoreHealthCheckAt)
                           : in.agent.lastError.value_or(QString())};
    // Judged by its own running flag and not by isOperational, so this row can differ from the one
    // above.
    DiagnosticRow api{QStringLiteral("Local Assistant API"),
                      in.agent.localAPIRunning ? QStringLiteral("Online") : resting ? QStringLiteral("Starts on request") : QStringLiteral("Offline"),
                      in.agent.localAPIRunning ? QStringLiteral("good") : resting ? QStringLiteral("neutral") : QStringLiteral("warning"),
                      in.agent.localAPIError.value_or(QString())};
    // A broken custom integration or a status timeout outranks full service; tools that are merely
    // loading stay neutral.
    const QString toolTone = in.hasInvalidCustomMCPServerConfigs || in.agent.runtimeIssue == Issue::mcpStatusTimeout ? QStringLiteral("warning")
                             : fullyServing(in)                                                                    ? QStringLiteral("good")
                                                                                                                   : QStringLiteral("neutral");
    DiagnosticRow tools{QStringLiteral("Tool readiness"), toolReadinessLabel(in), toolTone,
                        in.agent.lastSuccessfulMCPStatusCheckAt
                            ? QStringLiteral("Last tool check: ") + timeText(*in.agent.lastSuccessfulMCPStatusCheckAt)
                            : QString()};
    DiagnosticRow custom{QStringLiteral("Custom integrations"),
                         in.hasInvalidCustomMCPServerConfigs ? QStringLiteral("Needs cleanup") : QStringLiteral("Valid"),
                         in.hasInvalidCustomMCPServerConfigs ? QStringLiteral("warning") : QStringLiteral("good"),
                         in.invalidCustomMCPConfigSummary.value_or(QString())};
    return {core, api, tools, custom};
}

}  // namespace ploxen::AssistantStatusRules
