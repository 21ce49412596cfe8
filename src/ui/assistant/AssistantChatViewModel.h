#pragma once

// The state of the in-window assistant chat: the store's conversation as the chat shows it (each
// reply with the cards placed in it), the cards shown above the conversation, the composer's
// text and whether a turn runs. Turns, confirmations and dismissals go to the chat's turns and
// store; a card runs only on the user's click on one of its confirm buttons. Main thread.
//
// A turn that was stopped, or overtaken by a newer one, never clears the flags of the turn that
// runs now. The turn can be stopped only when the application binds a way to stop it; until then
// no Stop is offered, so the chat never shows idle while the turn still runs.

#include "ui/assistant/AssistantActionCard.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUuid>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

namespace ploxen {

class AssistantChatTurns;
class AssistantMemoryStore;
class Clipboard;
class NotificationCenter;
class PloxenTextInputBridge;

class AssistantChatViewModel final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString inputText READ inputText WRITE setInputText NOTIFY inputTextChanged)
    Q_PROPERTY(bool isSending READ isSending NOTIFY sendingChanged)
    Q_PROPERTY(bool canCancelCurrentRequest READ canCancelCurrentRequest NOTIFY sendingChanged)
    // [{id, role, content, pending, progressText, cards}], oldest first; `cards` as `rootCards`.
    Q_PROPERTY(QVariantList messages READ messages NOTIFY messagesChanged)
    // [{id, title, details, face, inFlight, nextActionRow, bottomRow}] shown above the conversation;
    // each row [{title, primary, role ("confirm"/"finder"/"terminal"/"dismiss"), nextActionId}].
    Q_PROPERTY(QVariantList rootCards READ rootCards NOTIFY messagesChanged)
    // The typing row: a turn runs and no reply of it is in progress in the list.
    Q_PROPERTY(bool showsTypingIndicator READ showsTypingIndicator NOTIFY messagesChanged)
    Q_PROPERTY(QString selectedAssistantMessageID READ selectedAssistantMessageID NOTIFY selectionChanged)
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY messagesChanged)
    Q_PROPERTY(QStringList howToSteps READ howToSteps CONSTANT)
    Q_PROPERTY(QString routeTag READ routeTag CONSTANT)

public:
    struct Services {
        AssistantMemoryStore& store;
        AssistantChatTurns& turns;
        NotificationCenter& notifications;
        Clipboard* clipboard = nullptr;
        // Stops the turn that runs; empty when this build cannot stop one.
        std::function<void()> cancelTurn{};
        QStringList howToSteps{};
        std::function<QString()> routeTag{};
    };

    explicit AssistantChatViewModel(Services services, QObject* parent = nullptr);
    ~AssistantChatViewModel() override;

    QString inputText() const { return inputText_; }
    void setInputText(const QString& text);
    bool isSending() const { return isSending_; }
    bool canCancelCurrentRequest() const { return canCancel_; }
    QVariantList messages() const { return messageRows_; }
    QVariantList rootCards() const { return rootCards_; }
    bool showsTypingIndicator() const;
    QString selectedAssistantMessageID() const;
    bool signedIn() const;
    QStringList howToSteps() const { return s_.howToSteps; }
    QString routeTag() const;

    // The composer's text, trimmed; nothing when it is empty.
    Q_INVOKABLE void send();
    // A follow-up or a resend; ignored while a turn runs.
    Q_INVOKABLE void sendPrompt(const QString& prompt);
    // Stops the running turn, when it can be stopped.
    Q_INVOKABLE void stop();
    // The user's click on a card's confirm button; an empty `nextActionId` confirms the card as a whole.
    Q_INVOKABLE void confirm(const QString& cardId, const QString& nextActionId = QString());
    Q_INVOKABLE void reject(const QString& cardId);
    // Puts a refinement request for the card into the composer; nothing is sent.
    Q_INVOKABLE void prepareRevisionDraft(const QString& cardId, const QString& revision = QString());
    // Puts the quick action's template into the composer ("createNote", "addTask", ...).
    Q_INVOKABLE void applyTemplate(const QString& action);
    // Selects an assistant message for copying; anything else clears the selection.
    Q_INVOKABLE void selectAssistantMessage(const QString& messageId);
    // Copies the selected reply; whether something was copied.
    Q_INVOKABLE bool copySelectedAssistantMessage();
    Q_INVOKABLE bool copyMessage(const QString& messageId);
    // The composer's text item: dictation meant for the composer lands there.
    Q_INVOKABLE void attachComposer(QObject* input);
    Q_INVOKABLE void refresh();

    // For tests: the proposals confirming or dismissing now.
    bool isInFlight(const QUuid& id) const { return actionInFlight_.contains(id); }

Q_SIGNALS:
    void inputTextChanged();
    void sendingChanged();
    void messagesChanged();
    void selectionChanged();

private:
    void setSending(bool sending);
    void rebuild();
    QVariantMap cardRow(const AssistantActionProposal& proposal) const;
    std::optional<AssistantChatMessage> displayedMessage(const QUuid& id) const;

    Services s_;
    QString inputText_;
    bool isSending_ = false;
    bool canCancel_ = false;
    // Grows with every turn started or stopped: only the newest turn may clear the flags.
    quint64 turnGeneration_ = 0;
    QSet<QUuid> actionInFlight_;
    std::optional<QUuid> selectedAssistantMessageID_;
    QList<AssistantChatMessage> displayed_;
    QVariantList messageRows_;
    QVariantList rootCards_;
    std::unique_ptr<PloxenTextInputBridge> composerBridge_;
};

}  // namespace ploxen
