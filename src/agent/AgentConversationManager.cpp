#include "agent/AgentConversationManager.h"

#include "agent/AgentProgress.h"
#include "text/TextTools.h"

#include <QPointer>
#include <QRegularExpression>

#include <array>

namespace ploxen {

namespace {

constexpr auto kStreamThrottle = std::chrono::milliseconds(50);

AgentConversationTurn conversationTurn(AgentConversationRole role, std::optional<QString> text, std::optional<AgentDisplayResult> result,
                                       std::optional<AssistantAgentPendingProposalPayload> proposal, const Clock& clock)
{
    AgentConversationTurn turn;
    turn.role = role;
    turn.text = std::move(text);
    turn.displayResult = std::move(result);
    turn.pendingProposal = std::move(proposal);
    turn.timestamp = Date::fromDateTime(clock.wallNow());
    return turn;
}

}  // namespace

AgentConversationManager::AgentConversationManager(Operations operations, const Clock& clock, QObject* parent)
    : QObject(parent), ops_(std::move(operations)), clock_(clock)
{
}

bool AgentConversationManager::looksLikeCancelFollowUp(const QString& text)
{
    static const QRegularExpression kOtherThanLettersAndDigits(QStringLiteral("[^a-z0-9]+"));
    static const QRegularExpression kWhiteSpaceRun(QStringLiteral("\\s+"));
    static const QRegularExpression kCancelRequest(
        QStringLiteral("^(please )?(cancel|abort|stop) (the )?(current |pending |last )?(agent )?(action|operation|request|task)$"));
    static const std::array<const char*, 32> kPhrases{
        "cancel",    "cancel it",     "cancel this",    "cancel that",    "cancel the action", "cancel the pending action",
        "cancel pending action",      "abort",          "abort it",       "abort this",        "abort that",
        "stop",      "stop it",       "stop this",      "stop that",      "never mind",        "nevermind",
        "don t do it", "don t do that", "dont do it",   "dont do that",   "do not do it",      "do not do that",
        "forget it", "ignore that",   "abbrechen",      "brich ab",       "stopp",             "stoppen",
        "doch nicht", "mach das nicht", "vergiss es"};
    QString normalised = TextTools::folded(text);
    normalised.replace(kOtherThanLettersAndDigits, QStringLiteral(" ")).replace(kWhiteSpaceRun, QStringLiteral(" "));
    normalised = normalised.trimmed();
    if (normalised.isEmpty())
        return false;
    for (const char* other : {"timer", "reminder", "alarm", "meeting", "recording"})
        if (normalised.contains(QLatin1String(other)))
            return false;
    for (const char* phrase : kPhrases)
        if (normalised == QLatin1String(phrase))
            return true;
    return kCancelRequest.match(normalised).hasMatch();
}

AssistantActionRequest AgentConversationManager::confirmationRequest(const AssistantAgentPendingProposalPayload& proposal,
                                                                     const std::optional<QString>& selectedNextActionId) const
{
    AssistantActionRequest request;
    request.intent = AssistantActionIntent::agentWorkflow;
    request.title = proposal.title;
    request.details = proposal.details;
    request.payload = ops_.confirmationPayload ? ops_.confirmationPayload(proposal, selectedNextActionId) : proposal.payload;
    request.requiresConfirmation = true;
    request.executionMode = AssistantActionExecutionMode::confirmRequired;
    request.resolvedFeature = AssistantActionResolvedFeature::aiResearch;
    request.resultKind = AssistantActionResultKind::actionResult;
    request.fileOperation = proposal.fileOperation;
    return request;
}

void AgentConversationManager::clearStreaming()
{
    isStreaming_ = false;
    streamingText_.clear();
    streamingProgressText_.clear();
    pendingStreamChunks_.clear();
    canCancel_ = false;
}

void AgentConversationManager::startNewConversation(const QString& query, const AgentDisplayResult& result,
                                                    const std::optional<AssistantAgentPendingProposalPayload>& pendingProposal)
{
    currentRun_ = 0;
    originalQuery_ = query;
    turns_ = {conversationTurn(AgentConversationRole::assistant, std::nullopt, result, pendingProposal, clock_)};
    clearStreaming();
    Q_EMIT changed();
}

void AgentConversationManager::clearAllPendingProposals()
{
    for (AgentConversationTurn& turn : turns_)
        turn.pendingProposal.reset();
}

void AgentConversationManager::beginStreaming()
{
    isStreaming_ = true;
    canCancel_ = true;
    streamingText_.clear();
    streamingProgressText_.clear();
    pendingStreamChunks_.clear();
    lastStreamUpdate_.reset();
    if (ops_.beginProgress)
        ops_.beginProgress();
    if (ops_.updateProgress)
        ops_.updateProgress(NotchProgressPhase::agentThinking(), QStringLiteral("Thinking…"));
}

QCoro::Task<void> AgentConversationManager::sendFollowUp(QString text)
{
    const AccountDataLease lease = ops_.currentLease ? ops_.currentLease() : AccountDataLease{};
    if (!lease.accountID)
        co_return;
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        co_return;
    if (looksLikeCancelFollowUp(trimmed)) {
        cancelPendingProposalFollowUp(trimmed);
        co_return;
    }
    clearAllPendingProposals();
    turns_.append(conversationTurn(AgentConversationRole::user, trimmed, std::nullopt, std::nullopt, clock_));
    beginStreaming();
    Q_EMIT changed();
    const Run run{++nextRun_, lease, trimmed, true};
    currentRun_ = run.id;
    AssistantActionRequest request = ops_.makeFollowUpRequest ? ops_.makeFollowUpRequest(trimmed) : AssistantActionRequest{};
    co_await start(run, std::move(request), std::nullopt);
}

QCoro::Task<void> AgentConversationManager::confirmPendingProposal(QUuid turnId, std::optional<QString> selectedNextActionId)
{
    const AccountDataLease lease = ops_.currentLease ? ops_.currentLease() : AccountDataLease{};
    if (!lease.accountID || isStreaming_)
        co_return;
    auto turn = std::find_if(turns_.begin(), turns_.end(), [&turnId](const AgentConversationTurn& t) { return t.id == turnId; });
    if (turn == turns_.end() || !turn->pendingProposal)
        co_return;
    const AssistantAgentPendingProposalPayload proposal = *turn->pendingProposal;
    AssistantActionRequest request = confirmationRequest(proposal, selectedNextActionId);

    std::optional<AssistantAgentStructuredNextActionPayload> selected;
    if (selectedNextActionId)
        for (const AssistantAgentStructuredNextActionPayload& action : proposal.nextActions)
            if (action.id == *selectedNextActionId) {
                selected = action;
                break;
            }
    if (!selected)
        selected = AssistantAgentStructuredNextActions::primaryRuntimeConfirmationAction(proposal.nextActions);
    QString label = QStringLiteral("Confirm");
    if (selected) {
        if (const QString followUp = selected->followUpText.trimmed(); !followUp.isEmpty())
            label = followUp;
        else if (const QString named = selected->label.trimmed(); !named.isEmpty())
            label = named;
    }
    turn->pendingProposal.reset();
    turns_.append(conversationTurn(AgentConversationRole::user, label, std::nullopt, std::nullopt, clock_));
    beginStreaming();
    Q_EMIT changed();
    const Run run{++nextRun_, lease, label, false};
    currentRun_ = run.id;
    const auto query = request.payload.constFind(QStringLiteral("query"));
    const std::optional<QString> triggeringInput = query != request.payload.cend() ? *query : proposal.query;
    co_await start(run, std::move(request), triggeringInput);
}

QCoro::Task<void> AgentConversationManager::start(Run run, AssistantActionRequest request, std::optional<QString> triggeringInput)
{
    if (!ops_.execute)
        co_return;
    QPointer<AgentConversationManager> self(this);
    // Named before it is awaited: GCC 12 destroys a capturing closure twice when it is a
    // temporary of a full-expression with co_await.
    StepHandler onStep = [self, run](const AgentStep& step) {
        if (self)
            self->handleStep(run, step);
    };
    QCoro::Task<AssistantAgentExecutionOutcome> running = ops_.execute(std::move(request), std::move(triggeringInput), std::move(onStep));
    const AssistantAgentExecutionOutcome outcome = co_await std::move(running);
    if (self)
        self->complete(run, outcome);
}

bool AgentConversationManager::accepts(const Run& run) const
{
    return run.id == currentRun_ && (!ops_.isCurrent || ops_.isCurrent(run.lease));
}

void AgentConversationManager::handleStep(const Run& run, const AgentStep& step)
{
    if (!accepts(run))
        return;
    const QString label = AgentResultParser::progressLabel(step);
    streamingProgressText_ = label;
    if (ops_.updateProgress)
        ops_.updateProgress(AgentResultParser::progressPhase(step), AgentResultParser::progressPillText(label));
    if (step.kind == AgentStepKind::textChunk && step.text) {
        pendingStreamChunks_ += *step.text;
        const SteadyTime now = clock_.now();
        if (!lastStreamUpdate_ || now - *lastStreamUpdate_ > kStreamThrottle) {
            streamingText_ += pendingStreamChunks_;
            pendingStreamChunks_.clear();
            lastStreamUpdate_ = now;
        }
    }
    Q_EMIT changed();
}

void AgentConversationManager::complete(const Run& run, const AssistantAgentExecutionOutcome& outcome)
{
    if (!accepts(run))
        return;
    currentRun_ = 0;
    turns_.append(conversationTurn(AgentConversationRole::assistant, std::nullopt, outcome.displayResult, outcome.pendingProposal, clock_));
    clearStreaming();
    Q_EMIT changed();
    finishProgressPill(outcome.wasCancelled);
    if (run.isFollowUp && ops_.addResearchContextEntry)
        ops_.addResearchContextEntry(run.userText, outcome.finalMessage, ops_.currentLease ? ops_.currentLease() : run.lease);
    if (ops_.appendUserMessage)
        ops_.appendUserMessage(run.userText);
    std::optional<QUuid> messageId;
    if (ops_.appendAssistantMessage) {
        AssistantMessage message;
        message.text = outcome.finalMessage;
        if (outcome.renderPayload.hasRenderableContent())
            message.agentPayload = outcome.renderPayload;
        message.activeAgentConversationId = ops_.activeAgentConversationId ? ops_.activeAgentConversationId() : std::nullopt;
        message.toolBackedTurn = outcome.toolBackedTurn;
        messageId = ops_.appendAssistantMessage(message);
    }
    if (outcome.pendingProposal && ops_.registerPendingProposal)
        ops_.registerPendingProposal(*outcome.pendingProposal, messageId);
    if (!outcome.wasCancelled && ops_.addResearchHistoryEntry)
        ops_.addResearchHistoryEntry(run.userText, outcome.finalMessage, ops_.currentLease ? ops_.currentLease() : run.lease);
}

void AgentConversationManager::cancelPendingProposalFollowUp(const QString& text)
{
    // A request still running may already have acted: the answer must not claim otherwise.
    const bool wasRunning = isStreaming_;
    const QString answer = wasRunning ? canceledWhileRunningText() : canceledNothingChangedText();
    currentRun_ = 0;
    clearAllPendingProposals();
    turns_.append(conversationTurn(AgentConversationRole::user, text, std::nullopt, std::nullopt, clock_));
    AgentDisplayResult result;
    result.query = text;
    AgentResultItem item;
    item.kind = AgentResultItem::Kind::markdown;
    item.text = answer;
    result.items = {item};
    result.rawMarkdown = answer;
    turns_.append(conversationTurn(AgentConversationRole::assistant, std::nullopt, result, std::nullopt, clock_));
    clearStreaming();
    Q_EMIT changed();
    if (wasRunning)
        finishProgressPill(true);
    if (ops_.appendUserMessage)
        ops_.appendUserMessage(text);
    if (ops_.appendAssistantMessage) {
        AssistantMessage message;
        message.text = answer;
        message.activeAgentConversationId = ops_.activeAgentConversationId ? ops_.activeAgentConversationId() : std::nullopt;
        ops_.appendAssistantMessage(message);
    }
}

void AgentConversationManager::cancelCurrentRequest()
{
    if (!canCancel_)
        return;
    currentRun_ = 0;
    clearStreaming();
    Q_EMIT changed();
    finishProgressPill(true);
}

void AgentConversationManager::finishProgressPill(bool wasCancelled)
{
    if (ops_.updateProgress) {
        if (wasCancelled)
            ops_.updateProgress(NotchProgressPhase::agentToolResult(QStringLiteral("agent"), true), QStringLiteral("Canceled"));
        else
            ops_.updateProgress(NotchProgressPhase::ready(), QStringLiteral("Ready"));
    }
    if (ops_.hideProgress)
        ops_.hideProgress();
}

void AgentConversationManager::reset()
{
    currentRun_ = 0;
    turns_.clear();
    originalQuery_.clear();
    clearStreaming();
    Q_EMIT changed();
}

}  // namespace ploxen
