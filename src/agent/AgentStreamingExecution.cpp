#include "agent/AgentStreamingExecution.h"

#include "agent/AgentFileResults.h"
#include "agent/AgentOutcomeChecks.h"
#include "agent/AgentPendingProposals.h"
#include "agent/AgentRuntimeIntentCheck.h"
#include "agent/AssistantActionRouter.h"
#include "agent/TaskState.h"
#include "platform/Log.h"
#include "records/NotchProgressPhase.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <variant>

namespace ploxen {

namespace {

using Checks = AgentStreamingExecution::OutcomeChecks;

ActionResult cancelledMarker()
{
    return ActionResult::failure(AssistantActionRouter::cancelledAgentExecutionMarker);
}

bool hasWrite(const QList<AgentStep>& steps)
{
    return std::any_of(steps.cbegin(), steps.cend(), [](const AgentStep& step) { return step.isWriteOperation(); });
}

// A tool result in which the application itself told the user why a change is not made (the
// newest change cannot be undone), and the run ended with those words: they are the answer.
bool toldByTheApplication(const QList<AgentStep>& steps, const QString& answer)
{
    return !answer.isEmpty() && std::any_of(steps.cbegin(), steps.cend(), [&answer](const AgentStep& step) {
        if (step.kind != AgentStepKind::toolResult || step.toolResultIsError == true || !step.toolResultContent)
            return false;
        const QJsonObject result = QJsonDocument::fromJson(step.toolResultContent->toUtf8()).object();
        return result.value(QStringLiteral("told")).toString().trimmed() == answer;
    });
}

// The tool arguments may hold file contents, clipboard text or commands: only their length is
// written down.
void logWrite(const AgentStep& step)
{
    LogLine(QStringLiteral("[AgentWrite]"), QStringLiteral("🔒"))
        .text(QStringLiteral("Write tool call: ") + step.toolName.value_or(QStringLiteral("unknown")))
        .kv(QStringLiteral("argsLength"), step.toolArguments ? QString::number(step.toolArguments->size()) : QStringLiteral("none"));
}

// The result of the write call at `index` when the call happened: its result (the next one of
// that tool) succeeded and did not only propose the change for the user to confirm.
const AgentStep* carriedOutResult(const QList<AgentStep>& steps, qsizetype index)
{
    const QString& name = *steps[index].toolName;
    for (qsizetype next = index + 1; next < steps.size(); ++next) {
        const AgentStep& step = steps[next];
        if (step.kind != AgentStepKind::toolResult || step.toolName != name)
            continue;
        if (step.toolResultIsError == true)
            return nullptr;
        const QJsonObject object = QJsonDocument::fromJson(step.toolResultContent.value_or(QString()).toUtf8()).object();
        return object.value(QStringLiteral("requiresConfirmation")).toBool(false) != true ? &step : nullptr;
    }
    return nullptr;
}

// "a", "a and b", "a, b and c".
QString namesInWords(const QStringList& names)
{
    if (names.size() <= 1)
        return names.value(0);
    return names.mid(0, names.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") + names.last();
}

// What an undo did, read from what its result says it put back and took away: the tool's name
// would not tell the user which change went. "Moved report.txt back to Downloads", "Moved 3
// items back and removed the folder Boat Bills".
QString undoneInWords(const AgentStep& result)
{
    const QJsonObject object = QJsonDocument::fromJson(result.toolResultContent.value_or(QString()).toUtf8()).object();
    QStringList names;
    QStringList folders;
    // A rename taken back gave the item its old name again, where it was: it is said as a rename.
    QList<std::pair<QString, QString>> renamedBack;
    for (const QJsonValue& move : object.value(QStringLiteral("restored")).toArray()) {
        const QString from = move.toObject().value(QStringLiteral("sourcePath")).toString();
        const QFileInfo backTo(move.toObject().value(QStringLiteral("destinationPath")).toString());
        if (AgentResultPaths::renamesInPlace(from, backTo.filePath())) {
            renamedBack.append({QFileInfo(from).fileName(), backTo.fileName()});
            continue;
        }
        names.append(backTo.fileName());
        if (!folders.contains(backTo.dir().dirName()))
            folders.append(backTo.dir().dirName());
    }
    QStringList copies;
    for (const QJsonValue& copy : object.value(QStringLiteral("removedCopies")).toArray())
        copies.append(copy.toString());
    copies.removeAll(QString());
    QStringList removed;
    for (const QJsonValue& folder : object.value(QStringLiteral("removedFolders")).toArray())
        removed.append(QFileInfo(folder.toString()).fileName());
    removed.removeAll(QString());

    QStringList said;
    const bool oneFolder = folders.size() == 1 && !folders.first().isEmpty();
    if (!names.isEmpty())
        said.append(QStringLiteral("Moved ") + (names.size() == 1 ? names.first() : QStringLiteral("%1 items").arg(names.size()))
                    + (oneFolder ? QStringLiteral(" back to ") + folders.first() : QStringLiteral(" back")));
    if (!renamedBack.isEmpty())
        said.append((said.isEmpty() ? QStringLiteral("Renamed ") : QStringLiteral("renamed "))
                    + (renamedBack.size() == 1 ? renamedBack.first().first + QStringLiteral(" back to ") + renamedBack.first().second
                                               : QStringLiteral("%1 items back").arg(renamedBack.size())));
    if (!copies.isEmpty()) {
        QString copiesSaid = removedCopiesSentence(copies);
        copiesSaid.chop(1);  // its full stop: the line ends without one
        if (!said.isEmpty())
            copiesSaid[0] = copiesSaid.at(0).toLower();
        said.append(copiesSaid);
    }
    if (!removed.isEmpty())
        said.append((said.isEmpty() ? QStringLiteral("Removed the folder") : QStringLiteral("removed the folder"))
                    + (removed.size() == 1 ? QStringLiteral(" ") : QStringLiteral("s ")) + namesInWords(removed));
    return said.isEmpty() ? QStringLiteral("Undid the last change") : said.join(QStringLiteral(" and "));
}

// What a move or a new folder did, in words, read from the paths its result names, with the
// names an answer that already says it would use (the whole path, or the folder's name); none
// when the result names no path.
struct ChangeInWords {
    QString line;
    QStringList namedBy;
};

std::optional<ChangeInWords> changedInWords(const QString& tool, const AgentStep& result)
{
    const QJsonObject object = QJsonDocument::fromJson(result.toolResultContent.value_or(QString()).toUtf8()).object();
    const QString name = tool.toLower();
    if (name.contains(QLatin1String("create_folder"))) {
        const QString path = object.value(QStringLiteral("path")).toString().trimmed();
        if (path.isEmpty())
            return std::nullopt;
        const QFileInfo folder(path);
        return ChangeInWords{QStringLiteral("Created the folder ") + folder.fileName() + QStringLiteral(" in ") + folder.dir().dirName(),
                             {path, folder.fileName()}};
    }
    if (!name.contains(QLatin1String("move_file")))
        return std::nullopt;
    const QString to = object.value(QStringLiteral("destinationPath")).toString().trimmed();
    const QString from = object.value(QStringLiteral("sourcePath")).toString().trimmed();
    if (to.isEmpty())
        return std::nullopt;
    const QFileInfo target(to);
    // An answer that says it in these words, or names the new path, already told it.
    const QString line = AgentResultPaths::renamesInPlace(from, to)
                             ? QStringLiteral("Renamed ") + QFileInfo(from).fileName() + QStringLiteral(" to ") + target.fileName()
                             : QStringLiteral("Moved ") + target.fileName() + QStringLiteral(" to ") + target.dir().dirName();
    return ChangeInWords{line, {to, line}};
}

struct Attempt {
    QList<AgentStep> steps;
    QString text;
};

// One call of the run, shared by its coroutines and the stream's step handler.
struct Run {
    std::shared_ptr<const AgentStreamingExecution::Operations> ops;
    AssistantActionRequest request;
    AgentStreamingExecution::StepHandler onStep;
    std::function<bool()> isLeaseCurrent;
    CancellationToken token;
    // One blocking request, judged once: the router's own agent workflow branch.
    bool singleRun = false;
    AgentExecutionContext context;
    LocalAgentClient::Request agentRequest;
    bool reuseConversation = false;
    // Every step the caller was given, over all attempts: the write list keeps what the first
    // attempt did even when a later one is judged.
    QList<AgentStep> delivered;

    bool isCurrent() const { return (!isLeaseCurrent || isLeaseCurrent()) && !token.isCancelled(); }
    void deliver(const AgentStep& step)
    {
        delivered.append(step);
        if (onStep)
            onStep(step);
    }
    ActionResult finished(ActionResult result) const
    {
        ops->scheduleIdleStop();
        return result;
    }
    ActionResult failureOf(const AgentClientError& error) const
    {
        return finished(ops->executionFailure(error, context.requirements, context.query));
    }
};

using AttemptOrResult = std::variant<Attempt, ActionResult>;

QCoro::Task<AttemptOrResult> blockingAttempt(std::shared_ptr<Run> run)
{
    auto executed = co_await run->ops->execute(run->agentRequest, run->token);
    if (!executed)
        co_return run->failureOf(executed.error());
    if (!run->isCurrent())
        co_return run->finished(cancelledMarker());
    AgentResult result = std::move(executed).value();
    if (run->reuseConversation)
        run->ops->updateConversationId(result.conversationId);
    for (const AgentStep& step : result.steps)
        run->deliver(step);
    if (!run->isCurrent())
        co_return run->finished(cancelledMarker());
    co_return Attempt{std::move(result.steps), std::move(result.finalText)};
}

// The stream was lost before any write: the blocking request takes over.
struct StreamLost {};

QCoro::Task<std::variant<Attempt, ActionResult, StreamLost>> streamedAttempt(std::shared_ptr<Run> run)
{
    auto attempt = std::make_shared<Attempt>();
    auto stopped = std::make_shared<bool>(false);
    CancellationToken streamToken = run->token.child();
    AgentStreamingExecution::StepHandler onStep = [run, attempt, stopped, streamToken](const AgentStep& step) {
        if (*stopped)
            return;
        if (!run->isCurrent()) {
            *stopped = true;
            streamToken.cancel();
            return;
        }
        attempt->steps.append(step);
        if (step.isWriteOperation())
            logWrite(step);
        run->deliver(step);
        if (step.kind == AgentStepKind::textChunk) {
            attempt->text += step.text.value_or(QString());
        } else if (step.kind == AgentStepKind::finalAnswer) {
            if (step.text && !step.text->isEmpty())
                attempt->text = *step.text;
            if (run->reuseConversation)
                run->ops->updateConversationId(step.conversationId);
        }
    };
    auto streamed = co_await run->ops->stream(run->agentRequest, std::move(onStep), streamToken);
    if (*stopped || !run->isCurrent())
        co_return run->finished(cancelledMarker());
    if (!streamed) {
        const AgentClientError& error = streamed.error();
        if (error.kind == AgentClientError::Kind::transport && error.transportError.kind == HttpError::Kind::cancelled)
            co_return run->finished(cancelledMarker());
        if (!LocalAgentClient::isRecoverableStreamClose(error))
            co_return run->failureOf(error);
        // Sending the command again could repeat a write: after one, the steps so far are judged.
        if (!hasWrite(attempt->steps))
            co_return StreamLost{};
        LogLine(QStringLiteral("[AgentStream]")).text(QStringLiteral("stream lost after a write; judging the steps received"));
    }
    co_return std::move(*attempt);
}

// The attempt is judged as it came: the application never sends the command again by itself. A
// second run would throw away an answer the first one gave (a file it read, what it found) and
// could do or propose the same thing twice; when the tools gave nothing usable, the checks below
// say so and the user decides whether to ask again.
QCoro::Task<ActionResult> evaluate(std::shared_ptr<Run> run, Attempt attempt)
{
    const Checks& checks = run->ops->checks;
    const AgentExecutionContext& context = run->context;
    const AgentToolingRequirements& r = context.requirements;
    const QString trimmed = attempt.text.trimmed();

    // The write the user confirmed is judged by its own result: done, or failed for the reason
    // its tool gave. The checks of a look at files (was a search run) would call a done move a
    // failure and hide why a refused one was refused.
    if (context.confirmedActionId && hasWrite(attempt.steps)) {
        // Its result is the run's first: what the request went on to do after it (the next change
        // it proposes, a look at a folder) does not undo that it was done.
        const auto confirmed = std::find_if(attempt.steps.cbegin(), attempt.steps.cend(),
                                            [](const AgentStep& step) { return step.kind == AgentStepKind::toolResult; });
        const auto failed = confirmed != attempt.steps.cend() && confirmed->toolResultIsError == true ? confirmed : attempt.steps.cend();
        if (failed != attempt.steps.cend()) {
            // The runtime's own answer says that nothing was moved and why; the tool's reason
            // stands in only when the runtime said nothing.
            const QString reason = AgentRuntimeIntentCheck::extractedToolErrorDetail(failed->toolResultContent).value_or(QString()).trimmed();
            co_return run->finished(ActionResult::failure(trimmed.isEmpty() ? reason : trimmed));
        }
        if (!trimmed.isEmpty())
            co_return run->finished(ActionResult::success(AgentStreamingExecution::withActionsTaken(trimmed, run->delivered)));
    }

    // So are the application's own words on a change it does not make: no look at files was due.
    if (toldByTheApplication(attempt.steps, trimmed))
        co_return run->finished(ActionResult::success(trimmed));

    // A write the runtime holds for the user's click is the answer: the checks of a look at files
    // (which tools ran, what they found) do not judge a proposal.
    if (!trimmed.isEmpty() && !AgentPendingProposals::issuedConfirmationIds(attempt.steps).isEmpty()) {
        if (auto refused = AgentRuntimeIntentCheck::runtimeIntentCheckFailure(attempt.steps))
            co_return run->finished(std::move(*refused));
        co_return run->finished(ActionResult::success(AgentStreamingExecution::withActionsTaken(trimmed, run->delivered)));
    }

    std::optional<ActionResult> validation = checks.validationFailure
                                                 ? checks.validationFailure(attempt.steps, attempt.text, context)
                                                 : AgentRuntimeIntentCheck::runtimeIntentCheckFailure(attempt.steps);
    if (validation)
        co_return run->finished(std::move(*validation));

    const std::optional<QString> fallback =
        checks.fallbackAnswer ? checks.fallbackAnswer(context.query, attempt.steps, run->request.fileOperation) : std::nullopt;
    const bool lowSignal = r.requiresFilesystemTools && checks.isLowSignalFilesystemAnswer && checks.isLowSignalFilesystemAnswer(trimmed);

    const auto finish = [&](const ActionResult& result) {
        if (result.status != AssistantActionResultStatus::success)
            return run->finished(result);
        return run->finished(ActionResult::success(AgentStreamingExecution::withActionsTaken(result.userMessage, run->delivered)));
    };

    if (auto refused = AgentRuntimeIntentCheck::runtimeIntentCheckFailure(attempt.steps))
        co_return finish(*refused);
    if (r.requiresFilesystemTools && context.requiresOpenTopLocalFileMatchProof && !AgentOutcomeChecks::hasSuccessfulOpenProof(attempt.steps)
        && !(checks.hasHonestNoMatchFilesystemOutcome && checks.hasHonestNoMatchFilesystemOutcome(attempt.steps)))
        co_return finish(ActionResult::failure(QStringLiteral("Ploxen could not confirm that it opened a matching file."),
                                               run->ops->snapshot().fileSearchRecoverySuggestion(r, context.query)));
    const bool lowSignalAgent = checks.isLowSignalAgentAnswer && checks.isLowSignalAgentAnswer(trimmed);
    if (!trimmed.isEmpty() && !lowSignal && !lowSignalAgent)
        co_return finish(ActionResult::success(trimmed));
    if (fallback)
        co_return finish(ActionResult::success(*fallback));
    if (checks.toolResultFailure)
        if (auto failed = checks.toolResultFailure(attempt.steps, r, context.query))
            co_return finish(*failed);
    co_return finish(ActionResult::failure(QStringLiteral("Ploxen Agent could not generate a readable answer."),
                                           r.requiresFilesystemTools ? run->ops->snapshot().fileSearchRecoverySuggestion(r, context.query)
                                                                     : QStringLiteral("Auto reconfigure and check the connection.")));
}

QCoro::Task<ActionResult> runAgent(std::shared_ptr<Run> run)
{
    const auto& ops = *run->ops;
    if (!run->isCurrent())
        co_return cancelledMarker();
    ops.noteUserCommandActivity();
    run->context = AgentExecutionChecks::agentExecutionContext(run->request);
    const AgentExecutionContext& context = run->context;
    const AgentToolingRequirements& r = context.requirements;

    const auto wait = AgentExecutionChecks::readinessWait(context);
    const UserCommandReadiness readiness = co_await ops.ensureReady(wait.timeoutSeconds, wait.requiresModelProvider);
    if (auto refused = AgentExecutionChecks::readinessFailure(r, readiness))
        co_return run->finished(std::move(*refused));

    if (!run->isCurrent())
        co_return run->finished(cancelledMarker());
    if (AgentExecutionChecks::needsToolStatusRefresh(r))
        co_await ops.refreshToolStatus();
    if (auto refused = AgentExecutionChecks::preflightFailure(r, ops.snapshot()))
        co_return run->finished(std::move(*refused));

    if (!run->isCurrent())
        co_return run->finished(cancelledMarker());
    LocalAgentClient::Request& agentRequest = run->agentRequest;
    agentRequest.message = ops.envelope ? ops.envelope(context, run->request.fileOperation) : context.query;
    agentRequest.agentProfile = AgentStreamingExecution::preferredAgentProfile(r, context.useAssistant2Canary);
    run->reuseConversation = AssistantActionRouter::shouldReuseAgentConversation(r, context.useAssistant2Canary);
    if (run->reuseConversation)
        agentRequest.conversationId = ops.activeConversationId();
    ops.touchSession();
    agentRequest.voicePlan = context.voicePlan;
    agentRequest.executionLane = context.executionLane;
    agentRequest.confirmedActionId = context.confirmedActionId;
    agentRequest.confirmedChange = AgentExecutionChecks::confirmedChange(context);

    if (run->singleRun || AgentStreamingExecution::usesBlockingRequest(context)) {
        auto attempt = co_await blockingAttempt(run);
        if (auto* result = std::get_if<ActionResult>(&attempt))
            co_return std::move(*result);
        co_return co_await evaluate(run, std::get<Attempt>(std::move(attempt)));
    }
    auto streamed = co_await streamedAttempt(run);
    if (auto* result = std::get_if<ActionResult>(&streamed))
        co_return std::move(*result);
    if (auto* attempt = std::get_if<Attempt>(&streamed))
        co_return co_await evaluate(run, std::move(*attempt));
    // The connection was lost: the same request once more, blocking; only its steps are judged.
    auto fallback = co_await blockingAttempt(run);
    if (auto* result = std::get_if<ActionResult>(&fallback))
        co_return std::move(*result);
    co_return co_await evaluate(run, std::get<Attempt>(std::move(fallback)));
}

}  // namespace

AgentStreamingExecution::AgentStreamingExecution(Operations operations)
    : operations_(std::make_shared<const Operations>(std::move(operations)))
{
}

QCoro::Task<ActionResult> AgentStreamingExecution::executeAgentStreaming(AssistantActionRequest request, StepHandler onStep,
                                                                         std::function<bool()> isCurrent, CancellationToken token) const
{
    auto run = std::make_shared<Run>();
    run->ops = operations_;
    run->request = std::move(request);
    run->onStep = std::move(onStep);
    run->isLeaseCurrent = std::move(isCurrent);
    run->token = std::move(token);
    return runAgent(std::move(run));
}

QCoro::Task<ActionResult> AgentStreamingExecution::executeAgentWorkflow(AssistantActionRequest request, std::function<bool()> isCurrent,
                                                                        CancellationToken token) const
{
    auto run = std::make_shared<Run>();
    run->ops = operations_;
    run->request = std::move(request);
    run->isLeaseCurrent = std::move(isCurrent);
    run->token = std::move(token);
    run->singleRun = true;
    return runAgent(std::move(run));
}

AgentStreamingExecution::OutcomeChecks AgentStreamingExecution::toolOutcomeChecks(std::function<AgentAvailabilitySnapshot()> snapshot)
{
    OutcomeChecks checks;
    checks.validationFailure = [snapshot](const QList<AgentStep>& steps, const QString& text, const AgentExecutionContext& context) {
        return AgentOutcomeChecks::requiredToolValidationFailure(steps, text, context.requirements,
                                                                 context.requiresOpenTopLocalFileMatchProof, snapshot(), context.query);
    };
    checks.fallbackAnswer = &AgentOutcomeChecks::fallbackReadableAnswer;
    checks.isLowSignalAgentAnswer = &AgentOutcomeChecks::isLowSignalAgentAnswer;
    checks.isLowSignalFilesystemAnswer = &AgentOutcomeChecks::isLowSignalFilesystemAnswer;
    checks.hasHonestNoMatchFilesystemOutcome = &AgentOutcomeChecks::hasHonestNoMatchFilesystemOutcome;
    checks.toolResultFailure = [snapshot](const QList<AgentStep>& steps, const AgentToolingRequirements& requirements,
                                          const QString& asked) {
        return AgentOutcomeChecks::toolResultFailure(steps, requirements, snapshot(), asked);
    };
    return checks;
}

LocalAgentClient::AgentProfile AgentStreamingExecution::preferredAgentProfile(const AgentToolingRequirements& r, bool canary)
{
    return AssistantActionRouter::preferredAgentProfile(r, canary);
}

bool AgentStreamingExecution::usesBlockingRequest(const AgentExecutionContext& context)
{
    const AgentToolingRequirements& r = context.requirements;
    return context.executionLane == QLatin1String("local_files") || context.executionLane == QLatin1String("macos_automation")
        || r.requiresLocalFileSearch || r.requiresWorkspaceShellTools || r.requiresLocalAppTools || r.requiresOpenURLTools
        || r.requiresDesktopContextTools || r.requiresSelectedTextTools || r.requiresClipboardTools
        || r.requiresMacOSAutomationTools;
}

QString AgentStreamingExecution::withActionsTaken(const QString& message, const QList<AgentStep>& steps)
{
    QStringList lines;
    for (qsizetype index = 0; index < steps.size(); ++index)
        if (const AgentStep* result = steps[index].isWriteOperation() ? carriedOutResult(steps, index) : nullptr) {
            const QString& tool = *steps[index].toolName;
            const bool undo = tool.contains(QLatin1String("undo"), Qt::CaseInsensitive);
            const std::optional<ChangeInWords> change = undo ? std::nullopt : changedInWords(tool, *result);
            const QString line = undo ? undoneInWords(*result) : change ? change->line : NotchProgressPhase::friendlyToolName(tool);
            // A line the answer already says, in the same words or by naming what changed, would
            // only repeat it.
            const QStringList saying = change ? change->namedBy : QStringList{line};
            const bool said = std::any_of(saying.cbegin(), saying.cend(),
                                          [&message](const QString& words) { return message.contains(words, Qt::CaseInsensitive); });
            if (!said)
                lines.append(QStringLiteral("• ") + line);
        }
    if (lines.isEmpty())
        return message;
    return message + QStringLiteral("\n\n📝 Actions taken:\n") + lines.join(QLatin1Char('\n'));
}

}  // namespace ploxen
