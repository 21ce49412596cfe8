#include "ui/settings/AssistantStatusRules.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

using namespace AssistantStatusRules;
using Issue = AgentProcessManager::RuntimeIssue;
using AgentStatus = AgentProcessManager::Status;

const QStringList kAllTools{QStringLiteral("fs_search_files"), QStringLiteral("fs_read_file"), QStringLiteral("fs_list_directory"),
                            QStringLiteral("web_fetch")};

Inputs on()
{
    Inputs in;
    in.proModeEnabled = true;
    in.localAgentRuntimeEnabled = true;
    in.hasSelectedAssistantProviderKey = true;
    return in;
}

Inputs serving()
{
    Inputs in = on();
    in.agent.isOperational = true;
    in.agent.status = AgentStatus::ready;
    in.agent.loadedTools = kAllTools;
    return in;
}

struct CardCase {
    const char* name;
    Inputs in;
    const char* dot;
    const char* title;
    const char* badge;
    const char* headline;
    const char* detail;
};

Inputs with(Inputs in, const std::function<void(Inputs&)>& change)
{
    change(in);
    return in;
}

TEST(AssistantStatusRules, TheStatusCardSaysWhatStateTheAgentIsIn)
{
    const CardCase cases[] = {
        {"off", with(Inputs{}, [](Inputs& in) { in.hasSelectedAssistantProviderKey = true; }), "muted", "Off", "Available",
         "Assistant is available but currently turned off.",
         "Turning it on does not change your access level. It only starts the local assistant service."},
        {"off, with a local model and no key", with(Inputs{}, [](Inputs& in) { in.hasKeylessModelLane = true; }), "muted", "Off",
         "Available", "Assistant is available but currently turned off.",
         "Turning it on does not change your access level. It only starts the local assistant service."},
        {"off, and nothing could answer it", Inputs{}, "yellow", "Needs a key", "Not available",
         "Model answers need the managed cloud or a provider key under Advanced.",
         "Sign in, add a provider key in AI service & model, or download a local model; then the agent can be turned on."},
        {"runtime off", with(on(), [](Inputs& in) { in.localAgentRuntimeEnabled = false; }), "muted", "Runtime off", "Runtime off",
         "Lightweight local tools are off.", nullptr},
        {"starting", with(on(), [](Inputs& in) { in.agent.status = AgentStatus::starting; }), "blue", "Starting", "Local agent starting",
         "Starting the local assistant service.", "Turn it on once. If startup gets stuck, use Restart or Check."},
        {"needs a key", with(on(), [](Inputs& in) {
             in.hasSelectedAssistantProviderKey = false;
             in.missingKeyMessage = QStringLiteral("Agent not started. Add a Claude API key here.");
         }),
         "yellow", "Needs a key", "Local agent offline", "Model answers need the managed cloud or a provider key under Advanced.",
         "Agent not started. Add a Claude API key here."},
        {"fully serving", serving(), "green", "Ready", "Local agent online", "Ready for web research and local file actions.",
         "You can ask it to research, inspect local files, and plan multi-step tasks."},
        {"no file tools", with(serving(), [](Inputs& in) { in.agent.loadedTools = QStringList{QStringLiteral("web_fetch")}; }), "yellow",
         "Tools need attention", "Local agent online", "Local agent is online, but tools still need attention.",
         "The agent responded, but local file access is still unavailable."},
        {"config issue, no invalid server left", with(serving(), [](Inputs& in) { in.agent.runtimeIssue = Issue::mcpConfigInvalid; }), "yellow",
         "Tools need attention", "Local agent online", "Ploxen Agent is online, but a broken custom integration is blocking tools.",
         "Custom integrations are valid."},
        {"failed start", with(on(), [](Inputs& in) { in.agent.status = AgentStatus::error; }), "red", "Failed", "Local agent offline",
         "Local agent did not start cleanly. Try restart or setup again.",
         "Most common causes are missing Node, a failed launch, or a health timeout."},
        // A runtime that ran and then ended: the card says how it ended, not that it never launched.
        {"stopped after running", with(on(), [](Inputs& in) {
             in.agent.status = AgentStatus::error;
             in.agent.runtimeIssue = Issue::launchFailed;
             in.agent.lastError = QStringLiteral("Agent stopped unexpectedly (exit code 137). Restart it from Assistant settings.");
         }),
         "red", "Failed", "Local agent offline", "Assistant needs attention.",
         "Agent stopped unexpectedly (exit code 137). Restart it from Assistant settings."},
        // One that answered, then went silent, did pass its health check: its own end is said.
        {"silent after running", with(on(), [](Inputs& in) {
             in.agent.status = AgentStatus::error;
             in.agent.runtimeIssue = Issue::healthTimeout;
             in.agent.lastError = QStringLiteral("Agent started but is not responding on port 3141.");
             in.agent.failedAfterRunning = true;
         }),
         "red", "Failed", "Local agent offline", "Assistant needs attention.", "Agent started but is not responding on port 3141."},
        {"silent from its launch", with(on(), [](Inputs& in) {
             in.agent.status = AgentStatus::error;
             in.agent.runtimeIssue = Issue::healthTimeout;
             in.agent.lastError = QStringLiteral("Agent started but is not responding on port 3141.");
         }),
         "red", "Failed", "Local agent offline", "Assistant needs attention.", "The agent started but never passed its health check."},
        // Stopped for idleness, or not started yet since launch: the next request starts it.
        {"at rest until the next request", with(on(), [](Inputs& in) { in.agent.restsUntilNextRequest = true; }), "green", "Ready",
         "Starts on request", "Ready. The local agent starts with your next request.",
         "It rests while you are not using it, so it takes no memory. Nothing needs setting up."},
        {"at rest, but nothing could answer it", with(on(), [](Inputs& in) {
             in.agent.restsUntilNextRequest = true;
             in.hasSelectedAssistantProviderKey = false;
             in.missingKeyMessage = QStringLiteral("Agent not started. Add a Claude API key here.");
         }),
         "yellow", "Needs a key", "Local agent offline", "Model answers need the managed cloud or a provider key under Advanced.",
         "Agent not started. Add a Claude API key here."},
        {"not ready", on(), "muted", "Not ready", "Local agent offline",
         "Run setup once, then you can turn the assistant on whenever you want.",
         "Turn it on once. If startup gets stuck, use Restart or Check."},
        {"no runtime that could start", with(on(), [](Inputs& in) { in.runtimeUnavailable = QStringLiteral("No runtime here."); }), "muted",
         "Unavailable", "Not available", "No runtime here.",
         "Web research, local file actions and multi-step tasks need the local agent runtime."},
    };
    for (const CardCase& c : cases) {
        SCOPED_TRACE(c.name);
        const StatusCard card = statusCard(c.in);
        EXPECT_EQ(card.dotTone, QString::fromLatin1(c.dot));
        EXPECT_EQ(card.title, QString::fromLatin1(c.title));
        EXPECT_EQ(card.badge, QString::fromLatin1(c.badge));
        EXPECT_EQ(card.headline, QString::fromLatin1(c.headline));
        EXPECT_EQ(card.detail, c.detail ? QString::fromLatin1(c.detail) : AgentProcessManager::localRuntimeDisabledMessage);
    }
}

// Turning the agent on is offered only where something can answer it; a downloaded local model
// answers without a key, and then an agent that runs is ready at its core.
TEST(AssistantStatusRules, TheAgentsActionsAreOfferedOnlyWhereSomethingCanAnswerIt)
{
    struct LaneCase {
        const char* name;
        std::function<void(Inputs&)> change;
        bool offered;
    };
    const LaneCase cases[] = {
        {"signed out, no key, no local model", [](Inputs&) {}, false},
        {"the managed cloud", [](Inputs& in) { in.hasManagedAgentOpenAIProxyCredentials = true; }, true},
        {"the selected provider's key", [](Inputs& in) { in.hasSelectedAssistantProviderKey = true; }, true},
        {"a downloaded local model", [](Inputs& in) { in.hasKeylessModelLane = true; }, true},
        {"a local model in a build without the runtime",
         [](Inputs& in) {
             in.hasKeylessModelLane = true;
             in.runtimeUnavailable = QStringLiteral("No runtime here.");
         },
         false},
    };
    for (const LaneCase& c : cases) {
        SCOPED_TRACE(c.name);
        Inputs in;
        in.proModeEnabled = true;
        in.agent.isOperational = true;
        in.agent.lastError = QStringLiteral("Agent config changed. Start the assistant again when needed.");
        c.change(in);
        EXPECT_EQ(actionsOffered(in), c.offered);
        EXPECT_EQ(coreReadiness(in), hasModelLane(in));
        // A stopped agent's hint points at Turn on or Restart only where they can work.
        in.agent.isOperational = false;
        EXPECT_EQ(hintFor(in).has_value(), hasModelLane(in));
    }
}

// A runtime at rest is no fault: nothing asks the user to set it up or turn it on, and nothing says
// it is offline or still loading.
TEST(AssistantStatusRules, ARuntimeAtRestIsReadyAndStartsWithTheNextRequest)
{
    const Inputs resting = with(on(), [](Inputs& in) { in.agent.restsUntilNextRequest = true; });
    EXPECT_TRUE(restsUntilNextRequest(resting));
    EXPECT_EQ(setupButtonTitle(resting), QString());
    EXPECT_FALSE(hintFor(resting).has_value());
    EXPECT_FALSE(assistantAttentionReason(resting).has_value());
    EXPECT_FALSE(showsWhyCard(resting));
    EXPECT_EQ(toolReadinessLabel(resting), QStringLiteral("Loads with the next request"));
    const QList<DiagnosticRow> rows = diagnosticRows(resting, [](const QDateTime&) { return QString(); });
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0].value, QStringLiteral("Starts on request"));
    EXPECT_EQ(rows[0].tone, QStringLiteral("neutral"));
    EXPECT_EQ(rows[1].value, QStringLiteral("Starts on request"));
    EXPECT_EQ(rows[1].tone, QStringLiteral("neutral"));

    // Whatever else holds, the manager's word alone is not enough: a fault, a start under way, a
    // switch off or a build without the runtime says what it is.
    const std::pair<const char*, std::function<void(Inputs&)>> notResting[] = {
        {"agent off", [](Inputs& in) { in.proModeEnabled = false; }},
        {"runtime off", [](Inputs& in) { in.localAgentRuntimeEnabled = false; }},
        {"starting", [](Inputs& in) { in.agent.status = AgentStatus::starting; }},
        {"failed", [](Inputs& in) { in.agent.status = AgentStatus::error; }},
        {"an issue", [](Inputs& in) { in.agent.runtimeIssue = Issue::launchFailed; }},
        {"nothing to answer", [](Inputs& in) { in.hasSelectedAssistantProviderKey = false; }},
        {"no runtime in this build", [](Inputs& in) { in.runtimeUnavailable = QStringLiteral("No runtime here."); }},
    };
    for (const auto& [name, change] : notResting) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(restsUntilNextRequest(with(resting, change)));
    }
    // Not at rest, the button is the one to set it up.
    EXPECT_EQ(setupButtonTitle(on()), QStringLiteral("Turn on agent"));
    EXPECT_EQ(setupButtonTitle(serving()), QStringLiteral("Repair setup"));
}

TEST(AssistantStatusRules, RecoveryHintsFollowTheProblem)
{
    const std::pair<const char*, const char*> cases[] = {
        {"The agent FAILED TO LAUNCH", "Try Restart agent or Turn on to relaunch it."},
        {"NPM install failed", "Install Node.js first, then try Turn on again."},
        {"health check timed out", "Restart the agent or run Turn on again."},
        {"", "Try Turn on or Restart agent to recover."},
    };
    for (const auto& [problem, hint] : cases)
        EXPECT_EQ(recoveryHint(QString::fromLatin1(problem)), QString::fromLatin1(hint)) << problem;
}

TEST(AssistantStatusRules, TheAttentionReasonPutsAMissingKeyThenAnIssueFirstAndIgnoresAnOldErrorWhileStarting)
{
    Inputs issue = serving();
    issue.agent.runtimeIssue = Issue::healthTimeout;
    EXPECT_EQ(assistantAttentionReason(issue), AgentProcessManager::headline(Issue::healthTimeout));
    EXPECT_EQ(hintFor(issue), AgentProcessManager::recoveryHint(Issue::healthTimeout));

    Inputs startingWithOldError = on();
    startingWithOldError.agent.startupPhase = AgentProcessManager::StartupPhase::launching;
    startingWithOldError.agent.provisionerError = QStringLiteral("npm failed yesterday");
    EXPECT_EQ(assistantAttentionReason(startingWithOldError), std::nullopt);

    Inputs stopped = on();
    stopped.agent.lastError = QStringLiteral("Agent config changed. Start the assistant again when needed.");
    EXPECT_EQ(assistantAttentionReason(stopped), stopped.agent.lastError);
    EXPECT_EQ(hintFor(stopped), QStringLiteral("Try Turn on or Restart agent to recover."));
    // Only while the agent is on does the card carry the hint line.
    stopped.proModeEnabled = false;
    EXPECT_EQ(statusCard(stopped).hint, std::nullopt);
}

TEST(AssistantStatusRules, AnInvalidCustomIntegrationKeepsTheAgentFromBeingReadyOrPartlyReady)
{
    Inputs in = serving();
    EXPECT_TRUE(isTrustSurfaceReady(in));
    in.hasInvalidCustomMCPServerConfigs = true;
    EXPECT_FALSE(isTrustSurfaceReady(in));
    EXPECT_FALSE(isPartiallyReady(in));
    EXPECT_EQ(toolReadinessLabel(in), QStringLiteral("Blocked by invalid custom config"));
}

TEST(AssistantStatusRules, TheCardsShowOnlyWhileSomethingIsNotInOrder)
{
    EXPECT_FALSE(showsWhyCard(serving()));
    EXPECT_FALSE(showsFileAccessCard(serving()));
    EXPECT_EQ(setupButtonTitle(serving()), QStringLiteral("Repair setup"));
    // On, allowed, not operational, not starting, nothing reported: all clear, though not ready.
    EXPECT_FALSE(showsWhyCard(on()));
    EXPECT_EQ(statusCard(on()).title, QStringLiteral("Not ready"));
    EXPECT_TRUE(showsWhyCard(Inputs{}));

    Inputs noFiles = serving();
    noFiles.agent.loadedTools = QStringList{QStringLiteral("web_fetch")};
    EXPECT_TRUE(showsFileAccessCard(noFiles));
    EXPECT_TRUE(showsWhyCard(noFiles));
}

TEST(AssistantStatusRules, DiagnosticRowsNameEachPartAndWhenItLastAnswered)
{
    Inputs in = serving();
    in.agent.lastSuccessfulCoreHealthCheckAt = QDateTime::fromSecsSinceEpoch(0);
    in.agent.localAPIError = QStringLiteral("Port in use");
    const auto rows = diagnosticRows(in, [](const QDateTime&) { return QStringLiteral("2:05:09 PM"); });
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0], (DiagnosticRow{QStringLiteral("Core agent service"), QStringLiteral("Online"), QStringLiteral("good"),
                                      QStringLiteral("Last healthy check: 2:05:09 PM")}));
    EXPECT_EQ(rows[1], (DiagnosticRow{QStringLiteral("Local Assistant API"), QStringLiteral("Offline"), QStringLiteral("warning"),
                                      QStringLiteral("Port in use")}));
    EXPECT_EQ(rows[2].value, QStringLiteral("Ready"));
    EXPECT_EQ(rows[2].detail, QString());
    EXPECT_EQ(rows[3].value, QStringLiteral("Valid"));
}

}  // namespace
}  // namespace ploxen
