/*
 * Pins how a workflow request's text payload is read into an execution context and what follows
 * from that context: the readiness wait, the refusal before a run, and the confirmed change that
 * goes back to the runtime. The second half pins the availability snapshot, which from() derives
 * from one set of sources and which then words its own status, labels and ways out. The halves
 * meet in preflightFailure, which weighs a requirement set against a snapshot. Texts are compared
 * literally where the wording is the rule, and against the production helper where the choice of
 * text is.
 */
#include "agent/AgentExecutionContext.h"

#include "agent/AgentAvailabilitySnapshot.h"
#include "agent/AgentOutcomeChecks.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace ploxen {
namespace {

using namespace AgentExecutionChecks;
using Issue = AgentProcessManager::RuntimeIssue;

// The accepted shape is a tool name, a colon and 64 characters, here the hex digit a repeated. The
// payload table sets it against move_file:abc, which has the same prefix but a short tail and is
// dropped.
const QString kValidId = QStringLiteral("move_file:") + QString(64, QLatin1Char('a'));

// The default details double as the expected query: when the payload has no "query" key, the
// context falls back to them, so most rows of the table below expect "the details".
AssistantActionRequest executionContextRequest(QMap<QString, QString> payload, QString details = QStringLiteral("the details"))
{
    AssistantActionRequest request;
    request.intent = AssistantActionIntent::agentWorkflow;
    request.details = std::move(details);
    request.payload = std::move(payload);
    return request;
}

// The plan is written by the production toJson, so the reader is checked against the writer's own
// field names. A renamed field has to change on both sides, or the open flag and the paths get
// lost on the way.
QString openPlanJson()
{
    AgentVoiceControlPlan plan;
    plan.intent = QStringLiteral("manageFiles");
    plan.shouldOpenTopLocalFileMatch = true;
    plan.paths = {QStringLiteral("~/Downloads")};
    return QString::fromUtf8(QJsonDocument(toJson(plan)).toJson());
}

TEST(AgentExecutionContext, ReadsThePayloadStrictly)
{
    // One row holds a payload and the context it must give. Fetch tools have no column because no
    // row sets them with the exact text "true"; the loop expects false for each row instead.
    struct ContextCase {
        const char* name;
        QMap<QString, QString> payload;
        QString query;
        bool files;
        QString lane;
        bool hasPlan;
        bool proof;
        std::optional<QString> confirmed;
    };
    // An absent key and an empty one differ: without "query" the details step in, but "query" set
    // to "" stays empty, and the same goes for the lane. An absent lane is derived, giving
    // "local_files" for a set filesystem flag or a plan that opens a file, and "model" otherwise.
    // The flags are stricter than boolValue further down: "TRUE" and "1" both leave them unset.
    const QList<ContextCase> cases{
        {"flags only by the exact text true", {{"requiresFilesystemTools", "TRUE"}, {"requiresFetchTools", "1"}}, "the details",
         false, "model", false, false, std::nullopt},
        {"a set flag derives the lane", {{"requiresFilesystemTools", "true"}}, "the details", true, "local_files", false, false,
         std::nullopt},
        {"an empty query and lane are kept", {{"query", ""}, {"executionLane", ""}}, "", false, "", false, false, std::nullopt},
        {"a broken plan is no plan", {{"voicePlan", "{not json"}}, "the details", false, "model", false, false, std::nullopt},
        {"a plan's open flag asks for proof", {{"voicePlan", openPlanJson()}}, "the details", false, "local_files", true, true,
         std::nullopt},
        {"a malformed confirmation id is dropped", {{"confirmedActionId", "move_file:abc"}}, "the details", false, "model", false,
         false, std::nullopt},
        {"a well-formed confirmation id goes on", {{"confirmedActionId", QStringLiteral(" ") + kValidId}}, "the details", false,
         "model", false, false, kValidId},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const AgentExecutionContext context = agentExecutionContext(executionContextRequest(c.payload));
        EXPECT_EQ(context.query, c.query);
        EXPECT_EQ(context.requirements.requiresFilesystemTools, c.files);
        EXPECT_FALSE(context.requirements.requiresFetchTools);
        EXPECT_EQ(context.executionLane, c.lane);
        EXPECT_EQ(context.voicePlan.has_value(), c.hasPlan);
        EXPECT_EQ(context.requiresOpenTopLocalFileMatchProof, c.proof);
        // An empty optional means the id was dropped. The last row sends the id with a space in
        // front and expects it back without the space, so trimming comes before the shape check.
        EXPECT_EQ(context.confirmedActionId, c.confirmed);
    }
    // The table checks just that a plan is there, so one is read again here to see that its
    // content survives the round trip through JSON.
    const auto plan = agentExecutionContext(executionContextRequest({{"voicePlan", openPlanJson()}})).voicePlan;
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->paths, QStringList{QStringLiteral("~/Downloads")});
}

// What a confirmed card hands back to the runtime beside its id: the change it showed, in the
// shape the id's tool takes it, and nothing for a card that showed none or confirms no such tool.
TEST(AgentExecutionContext, AConfirmedCardHandsBackTheChangeItShowed)
{
    const QString hex(64, QLatin1Char('b'));
    // Four rows share these two paths and differ in the id alone. Only a well-formed move_file id
    // turns them into a change, which shows that the id's tool decides which payload keys are
    // read.
    const QMap<QString, QString> move{{QStringLiteral("confirmedSourcePath"), QStringLiteral("/home/ada/Downloads/report.txt")},
                                      {QStringLiteral("confirmedDestinationPath"), QStringLiteral("/home/ada/Documents/report.txt")}};
    const struct {
        const char* name;
        QString id;
        QMap<QString, QString> shown;
        // The expected object uses the tool's own argument names, not the payload's. The single
        // key confirmedTarget becomes "path" for create_folder and "taskId" for
        // undo_file_operation. An empty object means that nothing is handed back.
        QJsonObject change;
    } cases[] = {
        {"a move", QStringLiteral("move_file:") + hex, move,
         {{QStringLiteral("sourcePath"), QStringLiteral("/home/ada/Downloads/report.txt")},
          {QStringLiteral("destinationPath"), QStringLiteral("/home/ada/Documents/report.txt")}}},
        {"a new folder", QStringLiteral("create_folder:") + hex, {{QStringLiteral("confirmedTarget"), QStringLiteral("/home/ada/Documents/Trips")}},
         {{QStringLiteral("path"), QStringLiteral("/home/ada/Documents/Trips")}}},
        {"an undo", QStringLiteral("undo_file_operation:") + hex, {{QStringLiteral("confirmedTarget"), QStringLiteral("TASK-1")}},
         {{QStringLiteral("taskId"), QStringLiteral("TASK-1")}}},
        {"a move's paths under another tool's id", QStringLiteral("batch_move_files:") + hex, move, {}},
        {"a move's id without its paths", QStringLiteral("move_file:") + hex, {}, {}},
        {"no id", QString(), move, {}},
        {"a malformed id", QStringLiteral("move_file:xyz"), move, {}},
    };
    for (const auto& c : cases) {
        QMap<QString, QString> payload = c.shown;
        // The row without an id leaves the key out altogether, so it covers a payload that
        // confirms nothing rather than one with an empty id.
        if (!c.id.isEmpty())
            payload.insert(QStringLiteral("confirmedActionId"), c.id);
        // The payload goes through agentExecutionContext first, so confirmedChange sees an id that
        // was already checked. For "move_file:xyz" the id is gone by then, and the paths alone
        // must not produce a change.
        EXPECT_EQ(confirmedChange(agentExecutionContext(executionContextRequest(payload))), c.change) << c.name;
    }
}

TEST(AgentExecutionContext, ReadinessWaitsAndMessagesFollowTheFamilies)
{
    AgentExecutionContext fetchOnly;
    fetchOnly.requirements.requiresFetchTools = true;
    fetchOnly.executionLane = QStringLiteral("web");
    // Fetch tools alone wait 10 seconds, while files together with local apps wait 14, as checked
    // below. The wait therefore depends on the set of tool families.
    EXPECT_EQ(readinessWait(fetchOnly).timeoutSeconds, 10);
    EXPECT_FALSE(readinessWait(fetchOnly).requiresModelProvider);
    EXPECT_EQ(readinessFailure(fetchOnly.requirements, UserCommandReadiness::starting())->userMessage,
              QStringLiteral("The Ploxen file runtime is still starting."));

    // With no tool family required, the lane alone decides about the model provider: an empty lane
    // needs one, the "web" lane does not.
    AgentExecutionContext none;
    none.executionLane = QString();
    EXPECT_TRUE(readinessWait(none).requiresModelProvider);
    none.executionLane = QStringLiteral("web");
    EXPECT_FALSE(readinessWait(none).requiresModelProvider);

    AgentToolingRequirements fileAndApp;
    fileAndApp.requiresFilesystemTools = true;
    fileAndApp.requiresLocalAppTools = true;
    // Aggregate initialisation relies on the query and the requirements being the first two
    // fields, in that order. The lane keeps its default.
    AgentExecutionContext both{QString(), fileAndApp};
    EXPECT_EQ(readinessWait(both).timeoutSeconds, 14);
    // For the same two families the wording depends on the state: a failure is told as file
    // search, a start still under way as app control. The reason for the failure travels as the
    // second argument of the result, beside the user message.
    const auto failed = readinessFailure(fileAndApp, UserCommandReadiness::failed(QStringLiteral("node is missing")));
    EXPECT_EQ(*failed, ActionResult::failure(QStringLiteral("Ploxen file search is not ready yet."), QStringLiteral("node is missing")));
    EXPECT_EQ(readinessFailure(fileAndApp, UserCommandReadiness::starting())->userMessage,
              QStringLiteral("The Ploxen app-control runtime is still starting."));
    // No failure is expressed as an empty optional, so callers go ahead when there is nothing to
    // unwrap.
    EXPECT_FALSE(readinessFailure(fileAndApp, UserCommandReadiness::ready()));
}

TEST(AgentExecutionContext, PreflightRefusesWhatTheSnapshotCannotServe)
{
    AgentAvailabilitySnapshot offline;
    AgentAvailabilitySnapshot online;
    online.isAgentOperational = true;
    // The broken snapshot is a copy of the online one. Its refusal can therefore come from the
    // runtime issue alone, not from the agent being down.
    AgentAvailabilitySnapshot broken = online;
    broken.runtimeIssue = Issue::mcpConfigInvalid;

    AgentToolingRequirements shell;
    shell.requiresWorkspaceShellTools = true;
    AgentToolingRequirements clipboard;
    clipboard.requiresClipboardTools = true;
    AgentToolingRequirements files;
    files.requiresFilesystemTools = true;

    // Not every tool family asks for a fresh tool status before the run: the clipboard does, the
    // workspace shell does not.
    EXPECT_FALSE(needsToolStatusRefresh(shell));
    EXPECT_TRUE(needsToolStatusRefresh(clipboard));
    EXPECT_EQ(preflightFailure(shell, offline)->userMessage, QStringLiteral("Ploxen Agent is not ready yet."));
    EXPECT_EQ(*preflightFailure(clipboard, offline),
              ActionResult::failure(QStringLiteral("Ploxen clipboard reader is not ready yet."),
                                    QStringLiteral("Try again in a moment, or restart the local assistant in Assistant settings.")));
    // The refusal must pass on the snapshot's own recovery text, so the expectation calls the same
    // method instead of repeating its wording here.
    EXPECT_EQ(preflightFailure(files, offline)->recoverySuggestion, offline.fileSearchRecoverySuggestion(files));
    EXPECT_EQ(preflightFailure(files, broken)->userMessage, QStringLiteral("A broken custom integration is blocking Ploxen tools."));
    // The online snapshot sets nothing but the operational flag, and that is enough for a file
    // request to pass.
    EXPECT_FALSE(preflightFailure(files, online));
}

TEST(AgentExecutionContext, TolerantValueReaders)
{
    // The result has three states: true, false and unreadable. Case and surrounding spaces are
    // ignored and one-letter answers count, but "maybe" gives no value rather than false. The
    // number 0 is a real false, while a JSON null is unreadable, so a caller can tell an explicit
    // no from a missing answer.
    EXPECT_EQ(boolValue(QJsonValue(QStringLiteral(" Yes "))), true);
    EXPECT_EQ(boolValue(QJsonValue(QStringLiteral("n"))), false);
    EXPECT_EQ(boolValue(QJsonValue(QStringLiteral("maybe"))), std::nullopt);
    EXPECT_EQ(boolValue(QJsonValue(0)), false);
    EXPECT_EQ(boolValue(QJsonValue()), std::nullopt);
    EXPECT_EQ(stringValue(QJsonValue(QStringLiteral("   "))), std::nullopt);
    EXPECT_EQ(stringValue(QJsonValue(42)), QStringLiteral("42"));
    // 1e20 lies beyond the signed 64-bit range, which ends near 9.22e18, so it cannot pass through
    // such an integer. It must still come out as plain digits without an exponent.
    EXPECT_EQ(stringValue(QJsonValue(1e20)), QStringLiteral("100000000000000000000"));
    // A true becomes "1", not "true", which matters to code that compares the text with the strict
    // payload flags.
    EXPECT_EQ(stringValue(QJsonValue(true)), QStringLiteral("1"));
    EXPECT_EQ(stringValue(QJsonValue(QJsonArray{})), std::nullopt);
}

TEST(AgentAvailabilitySnapshot, TakesOneMomentAndExplainsIt)
{
    AgentAvailabilitySnapshot::Sources sources;
    sources.state.isOperational = false;
    sources.state.loadedTools = QStringList{QStringLiteral("find_files")};
    // A blank error text counts as no error, so the message below is the loading text and not an
    // empty line.
    sources.toolStatusError = QStringLiteral("   ");
    sources.searchHelper = {true, QStringLiteral("Ready to find files by name, type, folder, and recency."), std::nullopt};
    const auto offline = AgentAvailabilitySnapshot::from(sources);
    EXPECT_FALSE(offline.hasLocalFileSearch);  // not operational: a listed search tool does not count
    EXPECT_EQ(offline.localFileSearchReadiness.message,
              QStringLiteral("Ploxen is still loading local file tools. Try again in a few seconds."));
    EXPECT_EQ(offline.toolReadinessLabel(), QStringLiteral("Waiting for assistant"));

    // The tool list and the helper stay as they were. Flipping this one flag turns the loading
    // message into the ready one.
    sources.state.isOperational = true;
    EXPECT_EQ(AgentAvailabilitySnapshot::from(sources).localFileSearchReadiness.message, QStringLiteral("Ploxen file search is ready."));

    // This snapshot is filled by hand instead of through from(), so that the labels can be checked
    // for one field at a time. The steps build on each other: each assignment keeps the earlier
    // ones, and their order matters.
    AgentAvailabilitySnapshot missing;
    missing.isAgentOperational = true;
    missing.localFileSearchReadiness.message = QStringLiteral("The helper is MISSING.");
    EXPECT_EQ(missing.runtimeStatusHeadline(), std::nullopt);
    EXPECT_EQ(missing.toolReadinessLabel(), QStringLiteral("Still loading"));
    missing.runtimeIssue = Issue::mcpToolsLoading;
    EXPECT_EQ(missing.toolReadinessLabel(), QStringLiteral("Unavailable"));
    EXPECT_EQ(missing.runtimeStatusHeadline(), QStringLiteral("Ploxen Agent is online, but local file tools are unavailable right now."));
    EXPECT_EQ(missing.fileAccessRepairDetail(), QStringLiteral("The helper is MISSING."));
    missing.runtimeIssue = Issue::mcpStatusTimeout;
    EXPECT_EQ(missing.toolReadinessLabel(), QStringLiteral("Status timed out"));
    // The timeout issue is still set and the agent is now down as well, yet the label names the
    // custom config. An invalid config outranks both.
    missing.hasInvalidCustomMCPConfig = true;
    missing.isAgentOperational = false;
    EXPECT_EQ(missing.toolReadinessLabel(), QStringLiteral("Blocked by invalid custom config"));

    AgentAvailabilitySnapshot launchFailed;
    launchFailed.runtimeIssue = Issue::launchFailed;
    AgentToolingRequirements mcp;
    mcp.requiresFilesystemMCP = true;
    // A request that needs the filesystem MCP gets the hint for the runtime issue itself. One
    // without that need falls back to the general local search suggestion, as the next line shows.
    EXPECT_EQ(launchFailed.fileSearchRecoverySuggestion(mcp), AgentProcessManager::recoveryHint(Issue::launchFailed));
    EXPECT_EQ(launchFailed.fileSearchRecoverySuggestion({}), launchFailed.localFileSearchRecoverySuggestion());
    EXPECT_EQ(launchFailed.runtimeStartupDetail(), AgentProcessManager::headline(Issue::launchFailed));
}

// A file search that is ready is no way out of a failed request: no text a reply may carry (a
// failure's recovery, the repair detail) is the search's status line, and
// the way out offered is to ask again in so many words.
TEST(AgentAvailabilitySnapshot, NoReplyCarriesTheFileSearchsStatusLine)
{
    AgentAvailabilitySnapshot::Sources sources;
    sources.state.isOperational = true;
    sources.state.loadedTools = QStringList{QStringLiteral("find_files"), QStringLiteral("read_file")};
    sources.searchHelper = {true, QStringLiteral("Ready to find files by name, type, folder, and recency."), std::nullopt};
    AgentToolingRequirements files;
    files.requiresFilesystemTools = true;
    // A copy of the plain file request with the MCP need added, so both routes through the
    // recovery suggestion are covered.
    AgentToolingRequirements integration = files;
    integration.requiresFilesystemMCP = true;
    for (const std::optional<Issue> issue : {std::optional<Issue>(), std::optional<Issue>(Issue::mcpToolsLoading)}) {
        sources.state.runtimeIssue = issue;
        const AgentAvailabilitySnapshot ready = AgentAvailabilitySnapshot::from(sources);
        // Without a ready search there would be no status line to leak, and the checks below would
        // pass without proving anything.
        ASSERT_TRUE(ready.hasLocalFileSearch);
        QStringList told{ready.localFileSearchRecoverySuggestion(), ready.fileSearchRecoverySuggestion(files),
                         ready.fileSearchRecoverySuggestion(integration), ready.fileAccessRepairDetail()};
        // A prose answer to "undo that", judged as a file request that never looked.
        const QList<AgentStep> none;
        // The step list is empty, so no tool backs the claim in the answer. If the validation
        // objects, both of its texts join the list, since a reply may show either one.
        if (const auto failed = AgentOutcomeChecks::requiredToolValidationFailure(none, QStringLiteral("Sure, I undid it."), files, false, ready))
            told << failed->userMessage << failed->recoverySuggestion.value_or(QString());
        for (const QString& text : told)
            EXPECT_FALSE(text.contains(QLatin1String("Ploxen file search is ready."))) << text.toStdString();
        EXPECT_EQ(ready.fileSearchRecoverySuggestion(files),
                  QStringLiteral("Try again naming the file or folder, for example: what's in my Documents folder?"));
    }
}

// The switch and the manager's state are the input, and the last three fields are the texts they
// must lead to. An empty headline or detail means there is no trouble to report, as when the agent
// is off or still starting.
struct AgentStateTextsCase {
    const char* state;
    bool agentEnabled;
    AgentProcessManager::State manager;
    std::optional<QString> headline;
    std::optional<QString> detail;
    QString fileRecovery;
};

// The texts that explain a missing capability say what is true of each state the agent can be
// in: switched off (never on, or off later), starting, never through its health check, and a
// runtime that ran and answered and was then killed or went silent.
TEST(AgentAvailabilitySnapshot, EachAgentStateIsExplainedTruly)
{
    using Status = AgentProcessManager::Status;
    const auto state = [](Status status, std::optional<Issue> issue, std::optional<QString> lastError, bool afterRunning) {
        AgentProcessManager::State s;
        s.status = status;
        s.runtimeIssue = issue;
        s.lastError = std::move(lastError);
        // This flag decides which detail is told. Two rows share the error status, the health
        // timeout and the same last error: with false the detail says the agent never passed its
        // health check, with true it is the last error itself. The recovery hint is the same for
        // both.
        s.failedAfterRunning = afterRunning;
        return s;
    };
    const QString killed = QStringLiteral("Agent stopped unexpectedly (exit code 137). Restart it from Assistant settings or press Super+Alt again.");
    const QString silent = QStringLiteral("Agent started but is not responding on port 3141.");
    const QString off = QStringLiteral("Turn it on in Settings → Assistant → Turn On Agent, then ask again.");
    const QString restartFirst = QStringLiteral("Restart the assistant first. If that still does not recover file tools, turn the agent on again.");
    const AgentStateTextsCase cases[] = {
        // Never turned on, or switched off (which stops the runtime and clears its state).
        {"off", false, state(Status::notInstalled, std::nullopt, std::nullopt, false), std::nullopt, std::nullopt, off},
        {"starting", true, state(Status::starting, std::nullopt, std::nullopt, false), std::nullopt, std::nullopt, restartFirst},
        {"never passed its health check", true, state(Status::error, Issue::healthTimeout, silent, false),
         QStringLiteral("Assistant needs attention."), QStringLiteral("The agent started but never passed its health check."),
         AgentProcessManager::recoveryHint(Issue::healthTimeout)},
        {"ran, then killed", true, state(Status::error, Issue::launchFailed, killed, true), QStringLiteral("Assistant needs attention."), killed,
         AgentProcessManager::recoveryHint(Issue::launchFailed)},
        {"ran, then stopped answering", true, state(Status::error, Issue::healthTimeout, silent, true),
         QStringLiteral("Assistant needs attention."), silent, AgentProcessManager::recoveryHint(Issue::healthTimeout)},
    };
    AgentToolingRequirements files;
    files.requiresFilesystemTools = true;
    // With the MCP need set, the recovery text is the hint for the runtime issue. The starting row
    // has no issue and gets the advice to restart first.
    files.requiresFilesystemMCP = true;
    for (const AgentStateTextsCase& c : cases) {
        SCOPED_TRACE(c.state);
        AgentAvailabilitySnapshot::Sources sources;
        sources.state = c.manager;
        sources.agentEnabled = c.agentEnabled;
        // The helper is ready in each row, so no text can be put down to a missing search helper;
        // the differences come from the agent.
        sources.searchHelper = {true, QStringLiteral("Ready to find files by name, type, folder, and recency."), std::nullopt};
        const AgentAvailabilitySnapshot snapshot = AgentAvailabilitySnapshot::from(sources);
        EXPECT_EQ(snapshot.runtimeStatusHeadline(), c.headline);
        EXPECT_EQ(snapshot.runtimeStartupDetail(), c.detail);
        EXPECT_EQ(snapshot.fileSearchRecoverySuggestion(files), c.fileRecovery);
        // Nothing is loading or to be restarted while the agent is off.
        if (!c.agentEnabled) {
            EXPECT_EQ(snapshot.fileAccessRepairDetail(), off);
            // The headline is empty for this row, so the suggestion itself has to say that the
            // agent is off before it tells how to turn it on.
            EXPECT_EQ(snapshot.localFileSearchRecoverySuggestion(), QStringLiteral("Ploxen Agent is off. ") + off);
        }
    }
}

}  // namespace
}  // namespace ploxen
