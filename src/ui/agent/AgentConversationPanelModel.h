#pragma once

// The agent panel's view of the one agent conversation: its turns as the panel draws them (each
// answer through its own turn content, a waiting proposal under it), the live preview of a
// running request, the follow-up being typed and the quick chips. Follow-ups, proposal
// confirmations and cancels go to the conversation manager; the panel keeps only the typed text.
// Main thread.

#include "agent/AgentConversationManager.h"
#include "platform/Date.h"
#include "ui/agent/AgentTurnContentModel.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QUuid>
#include <QVariantList>

#include <functional>

namespace ploxen {

class Clipboard;

class AgentConversationPanelModel final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString title READ title NOTIFY turnsChanged)
    // [{id, isUser, text, content (the answer's turn model, or null), proposal ({} or
    // {title, details, actions [{id, title, primary}]})}], oldest first.
    Q_PROPERTY(QVariantList turns READ turns NOTIFY turnsChanged)
    Q_PROPERTY(bool isStreaming READ isStreaming NOTIFY streamingChanged)
    Q_PROPERTY(bool canCancelCurrentRequest READ canCancelCurrentRequest NOTIFY streamingChanged)
    Q_PROPERTY(bool hasConcreteStreamingText READ hasConcreteStreamingText NOTIFY streamingChanged)
    Q_PROPERTY(QString streamingDisplayText READ streamingDisplayText NOTIFY streamingChanged)
    Q_PROPERTY(QString inputText READ inputText WRITE setInputText NOTIFY inputTextChanged)
    Q_PROPERTY(bool canSend READ canSend NOTIFY inputTextChanged)
    // [{id, label, icon}] in their order; `activeQuickAction` the id whose prefix starts the text.
    Q_PROPERTY(QVariantList quickActions READ quickActions CONSTANT)
    Q_PROPERTY(QString activeQuickAction READ activeQuickAction NOTIFY inputTextChanged)

public:
    struct Services {
        AgentConversationManager& conversation;
        Clipboard* clipboard = nullptr;
        AgentTurnContentModel::FileActions fileActions{};
        // An answer's Retry with its query; none: errors offer no retry.
        std::function<void(const QString&)> onRetry{};
    };

    explicit AgentConversationPanelModel(Services services, QObject* parent = nullptr);

    // The payload an answer is drawn from, when the panel was opened from one already rendered
    // (the chat's answer keeps its file groups, plan and receipt).
    void useRenderedPayload(const QUuid& turnId, const AssistantAgentRenderPayload& payload);

    QString title() const { return s_.conversation.originalQuery(); }
    QVariantList turns() const { return turns_; }
    bool isStreaming() const { return s_.conversation.isStreaming(); }
    bool canCancelCurrentRequest() const { return s_.conversation.canCancelCurrentRequest(); }
    bool hasConcreteStreamingText() const;
    QString streamingDisplayText() const;
    QString inputText() const { return inputText_; }
    void setInputText(const QString& text);
    bool canSend() const { return !isStreaming() && !inputText_.trimmed().isEmpty(); }
    QVariantList quickActions() const;
    QString activeQuickAction() const;

    // Return or the send button: while a request runs it stops it; otherwise the typed text goes
    // to the conversation and the field empties.
    Q_INVOKABLE void sendFollowUp();
    Q_INVOKABLE void cancel();
    Q_INVOKABLE void applyQuickAction(const QString& id);
    // The user's click on a proposal's action button.
    Q_INVOKABLE void confirm(const QString& turnId, const QString& actionId);
    // Puts the whole conversation on the clipboard.
    Q_INVOKABLE void copyAll();

Q_SIGNALS:
    void turnsChanged();
    void streamingChanged();
    void inputTextChanged();

private:
    void rebuild();
    QObject* contentModel(const AgentConversationTurn& turn);

    Services s_;
    QString inputText_;
    QVariantList turns_;
    QHash<QUuid, AssistantAgentRenderPayload> rendered_;
    QHash<QUuid, QPointer<AgentTurnContentModel>> contents_;
};

}  // namespace ploxen
