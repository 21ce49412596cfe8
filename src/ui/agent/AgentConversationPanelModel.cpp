/*
 * Turns the conversation manager's turns into row maps for the panel and passes the user's input
 * back to the manager. Each changed() from the manager runs rebuild(), which makes the rows anew,
 * drops what belonged to vanished turns and signals only when the rows differ. Answers are drawn
 * by content models that contentModel() builds once per turn and keeps in contents_, so that
 * unchanged rows compare equal. useRenderedPayload() replaces the payload such a model is built
 * from. Streaming state and text are read from the manager on demand.
 */
#include "ui/agent/AgentConversationPanelModel.h"

#include "agent/AgentChatPayload.h"
#include "platform/Async.h"
#include "platform/Clipboard.h"
#include "ui/agent/AgentConversationPanelText.h"
#include "ui/agent/AgentFileActionPresentation.h"

#include <QVariantMap>

namespace ploxen {

namespace {

// Only actions that are runtime confirmations and carry a confirmed id become buttons. The others
// are left out, so the actions list can be empty while title and details are still filled in.
QVariantMap proposalMap(const AssistantAgentPendingProposalPayload& proposal)
{
    QVariantList actions;
    for (const AssistantAgentStructuredNextActionPayload& action : proposal.nextActions) {
        if (!action.isRuntimeConfirmationAction() || !action.runtimeConfirmedActionId())
            continue;
        actions.append(QVariantMap{{QStringLiteral("id"), action.id},
                                   {QStringLiteral("title"), AgentPendingProposalCard::buttonTitle(action)},
                                   {QStringLiteral("primary"), action.style == AssistantAgentStructuredNextActionStyle::primary}});
    }
    return {{QStringLiteral("title"), proposal.title}, {QStringLiteral("details"), proposal.details}, {QStringLiteral("actions"), actions}};
}

}  // namespace

AgentConversationPanelModel::AgentConversationPanelModel(Services services, QObject* parent)
    : QObject(parent), s_(std::move(services))
{
    connect(&s_.conversation, &AgentConversationManager::changed, this, [this] {
        rebuild();
        Q_EMIT streamingChanged();
        // A running request greys the send button: canSend follows it.
        Q_EMIT inputTextChanged();
    });
    rebuild();
}

void AgentConversationPanelModel::useRenderedPayload(const QUuid& turnId, const AssistantAgentRenderPayload& payload)
{
    rendered_.insert(turnId, payload);
    // contentModel() prefers a cached model to rendered_, so the old one must go before rebuild()
    // for the new payload to take effect. It is deleted later, not at once, because turns_ holds
    // its pointer until the rows are replaced.
    if (auto found = contents_.find(turnId); found != contents_.end()) {
        if (*found)
            (*found)->deleteLater();
        contents_.erase(found);
    }
    rebuild();
}

bool AgentConversationPanelModel::hasConcreteStreamingText() const
{
    return AgentConversationPanelText::hasConcreteStreamingText(s_.conversation.streamingProgressText(), s_.conversation.streamingText());
}

QString AgentConversationPanelModel::streamingDisplayText() const
{
    return AgentConversationPanelText::streamingDisplayText(s_.conversation.streamingProgressText(), s_.conversation.streamingText());
}

void AgentConversationPanelModel::setInputText(const QString& text)
{
    if (text == inputText_)
        return;
    inputText_ = text;
    Q_EMIT inputTextChanged();
}

QVariantList AgentConversationPanelModel::quickActions() const
{
    QVariantList out;
    for (const auto& action : AgentConversationPanelText::quickActions())
        out.append(QVariantMap{{QStringLiteral("id"), action.id}, {QStringLiteral("label"), action.label}, {QStringLiteral("icon"), action.icon}});
    return out;
}

QString AgentConversationPanelModel::activeQuickAction() const
{
    const auto active = AgentConversationPanelText::activeQuickAction(inputText_);
    return active ? AgentConversationPanelText::quickActions().at(*active).id : QString();
}

void AgentConversationPanelModel::sendFollowUp()
{
    if (isStreaming()) {
        cancel();
        return;
    }
    // Copied before the field is emptied, since the send needs the old text.
    const QString text = inputText_;
    setInputText(QString());
    startDetached(s_.conversation.sendFollowUp(text), QStringLiteral("agent_panel_follow_up"));
}

void AgentConversationPanelModel::cancel()
{
    s_.conversation.cancelCurrentRequest();
}

// An id that matches no chip leaves the text alone. The change goes through setInputText(), so the
// active chip and canSend are signalled with it.
void AgentConversationPanelModel::applyQuickAction(const QString& id)
{
    const auto& actions = AgentConversationPanelText::quickActions();
    for (int i = 0; i < actions.size(); ++i)
        if (actions.at(i).id == id)
            setInputText(AgentConversationPanelText::applyQuickAction(inputText_, i));
}

void AgentConversationPanelModel::confirm(const QString& turnId, const QString& actionId)
{
    // Text that is no UUID parses to a null one and stops here. The ids in the rows are written
    // without braces, a form QUuid also reads.
    const QUuid id(turnId);
    if (id.isNull() || isStreaming())
        return;
    startDetached(s_.conversation.confirmPendingProposal(id, actionId.isEmpty() ? std::nullopt : std::optional<QString>(actionId)),
                  QStringLiteral("agent_panel_confirm"));
}

void AgentConversationPanelModel::copyAll()
{
    if (s_.clipboard)
        s_.clipboard->setText(AgentConversationPanelText::copyAllText(s_.conversation.turns()));
}

QObject* AgentConversationPanelModel::contentModel(const AgentConversationTurn& turn)
{
    // The pointer is checked as well as the key: a QPointer turns null when its model is
    // destroyed, and a new model is then built. A cached model keeps the payload it was made with.
    if (auto found = contents_.constFind(turn.id); found != contents_.constEnd() && *found)
        return found->data();
    const auto rendered = rendered_.constFind(turn.id);
    // displayResult is dereferenced unchecked here; rebuild() skips answers without one before it
    // calls this method.
    const AssistantAgentRenderPayload payload = rendered != rendered_.constEnd()
                                                    ? *rendered
                                                    : AgentResultParser::chatPayload(*turn.displayResult, std::nullopt);
    auto* model = new AgentTurnContentModel(payload, AgentTurnContent::Presentation::panel, s_.onRetry, s_.fileActions, this);
    contents_.insert(turn.id, model);
    return model;
}

void AgentConversationPanelModel::rebuild()
{
    QVariantList rows;
    QSet<QUuid> live;
    for (const AgentConversationTurn& turn : s_.conversation.turns()) {
        const bool isUser = turn.role == AgentConversationRole::user;
        // An answer without a result takes no place in the list.
        if (!isUser && !turn.displayResult)
            continue;
        live.insert(turn.id);
        QVariantMap row{{QStringLiteral("id"), turn.id.toString(QUuid::WithoutBraces)},
                        {QStringLiteral("isUser"), isUser},
                        {QStringLiteral("text"), isUser ? turn.text.value_or(QString()) : QString()}};
        row.insert(QStringLiteral("content"), isUser ? QVariant::fromValue<QObject*>(nullptr) : QVariant::fromValue(contentModel(turn)));
        row.insert(QStringLiteral("proposal"), !isUser && turn.pendingProposal ? proposalMap(*turn.pendingProposal) : QVariantMap());
        rows.append(row);
    }
    // Drops the models of turns that are gone, and their rendered payloads with them. A payload
    // stored for a turn that hasn't appeared yet has no entry in contents_, so it stays until the
    // turn arrives.
    for (auto it = contents_.begin(); it != contents_.end();) {
        if (live.contains(it.key())) {
            ++it;
            continue;
        }
        if (*it)
            (*it)->deleteLater();
        rendered_.remove(it.key());
        it = contents_.erase(it);
    }
    // Content models are compared by pointer, which is why contentModel() reuses them: fresh ones
    // would make the rows differ at each change from the manager, and turnsChanged would fire even
    // when no turn had changed.
    if (rows == turns_)
        return;
    turns_ = rows;
    Q_EMIT turnsChanged();
}

}  // namespace ploxen
