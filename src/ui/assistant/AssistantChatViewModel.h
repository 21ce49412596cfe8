#pragma once

// The state of the in-window assistant chat: the store's conversation as the chat shows it (each
// reply with the cards placed in it), the cards shown above the conversation, the composer's
// text and whether a turn runs. Turns, confirmations and dismissals go to the chat's turns and
// store; a card runs only on the user's click on one of its confirm buttons. Main thread.
//
// A turn that was stopped, or overtaken by a newer one, never clears the flags of the turn that
// runs now. The turn can be stopped only when the application binds a way to stop it; until then
// no Stop is offered, so the chat never shows idle while the turn still runs.

#include "platform/Date.h"

#include <qcoro6/qcoro/qcorotask.h>
#include "ui/agent/AgentTurnContentModel.h"
#include "ui/assistant/AssistantActionCard.h"
#include "ui/assistant/AssistantBubbleFeedback.h"
#include "ui/assistant/AssistantComposerModel.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QSet>
#include <QString>
#include <QUrl>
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
class PageDrafts;
class PloxenTextInputBridge;
class SettingsStore;

class AssistantChatViewModel final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString inputText READ inputText WRITE setInputText NOTIFY inputTextChanged)
    Q_PROPERTY(bool isSending READ isSending NOTIFY sendingChanged)
    Q_PROPERTY(bool canCancelCurrentRequest READ canCancelCurrentRequest NOTIFY sendingChanged)
    // [{id, role, content, pending, progressText, cards, kind, ...}], oldest first; `cards` as
    // `rootCards`; `kind` names what the bubble shows (pending, thinking, agentAnswer,
    // structuredResult, savedNote, status, reminderSummary, markdown, parsed) with its fields; an
    // agent answer's content comes from `agentTurn`.
    Q_PROPERTY(QVariantList messages READ messages NOTIFY messagesChanged)
    // [{id, title, details, face, inFlight, nextActionRow, bottomRow}] shown above the conversation;
    // each row [{title, primary, role ("confirm"/"finder"/"terminal"/"dismiss"), nextActionId}].
    Q_PROPERTY(QVariantList rootCards READ rootCards NOTIFY messagesChanged)
    // The typing row: a turn runs and no reply of it is in progress in the list.
    Q_PROPERTY(bool showsTypingIndicator READ showsTypingIndicator NOTIFY messagesChanged)
    Q_PROPERTY(QString selectedAssistantMessageID READ selectedAssistantMessageID NOTIFY selectionChanged)
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY messagesChanged)
    Q_PROPERTY(QStringList howToSteps READ howToSteps CONSTANT)
    // What the last deletion removed ("Deleted note."), while Undo can bring it back; else empty.
    Q_PROPERTY(QString undoText READ undoText NOTIFY undoChanged)
    // The transcription route in force ("Cloud" or "Local"); follows a change of the route.
    Q_PROPERTY(QString routeTag READ routeTag NOTIFY routeTagChanged)
    Q_PROPERTY(bool canShare READ canShare CONSTANT)
    // The composer's field, checklist card, template tags and paste (AssistantComposerModel).
    Q_PROPERTY(QObject* composer READ composerObject CONSTANT)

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
        // The notes and reminders a reply's rows act on; none: the rows' actions do nothing.
        SettingsStore* settings = nullptr;
        // What an agent answer's file rows do; `now` dates what the composer writes.
        AgentTurnContentModel::FileActions fileActions{};
        std::function<Date()> now{};
        // Opens an agent answer in the agent panel; none: answers offer no "Open in panel".
        std::function<void(const AssistantAgentRenderPayload&)> openInPanel{};
        // Hands a message's text to another application (this desktop has no share picker: a new
        // mail holding it); none: messages offer no Share.
        std::function<void(const QString& text)> share{};
        // Records a vote on a reply; none: nothing is recorded (and the log says so).
        std::function<void(const AssistantChatMessage& message, AssistantBubbleFeedback::Vote vote, const std::optional<QString>& reason,
                           AssistantBubbleFeedback::ContextFlags flags)>
            submitFeedback{};
        // Where images pasted into the composer are saved; none: the application's support folder.
        std::optional<QString> pastedScreenshotFolder{};
        // Opens a web address in the browser; none: a reply's sources are listed but open nothing.
        std::function<bool(const QUrl& address)> openAddress{};
    };

    explicit AssistantChatViewModel(Services services, QObject* parent = nullptr);
    ~AssistantChatViewModel() override;

    // What is typed and not sent (the composer's text, the cards' adjustments) is kept in
    // `drafts` from now on, and what an earlier chat page kept there comes back.
    void keepDrafts(PageDrafts& drafts);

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
    QString undoText() const { return undo_ ? undo_->text : QString(); }

    // The composer's text, trimmed; nothing when it is empty.
    Q_INVOKABLE void send();
    // A follow-up or a resend; ignored while a turn runs.
    Q_INVOKABLE void sendPrompt(const QString& prompt);
    // Stops the running turn, when it can be stopped.
    Q_INVOKABLE void stop();
    // The user's click on a card's confirm button; an empty `nextActionId` confirms the card as a
    // whole. What the user typed in the card's field goes with it: the card changes first.
    Q_INVOKABLE void confirm(const QString& cardId, const QString& nextActionId = QString());
    // The text typed in a card's "Adjust request" field, kept while the card's view is made anew
    // (each card row carries it as "revisionDraft"); let go once the card took it.
    Q_INVOKABLE void setRevisionDraft(const QString& cardId, const QString& text);
    Q_INVOKABLE void reject(const QString& cardId);
    // A card's manual roads: the Finder steps or the Terminal commands go into the chat as a reply;
    // nothing changes on disk and the card keeps waiting. Nothing while the card runs.
    Q_INVOKABLE void useFinder(const QString& cardId);
    Q_INVOKABLE void showTerminalCommands(const QString& cardId);
    // Puts a refinement request for the card into the composer; nothing is sent.
    Q_INVOKABLE void prepareRevisionDraft(const QString& cardId, const QString& revision = QString());
    // Puts the quick action's template into the composer ("createNote", "addTask", ...).
    Q_INVOKABLE void applyTemplate(const QString& action);
    // Selects an assistant message for copying; anything else clears the selection.
    Q_INVOKABLE void selectAssistantMessage(const QString& messageId);
    // Copies the selected reply; whether something was copied.
    Q_INVOKABLE bool copySelectedAssistantMessage();
    Q_INVOKABLE bool copyMessage(const QString& messageId);
    // Copies the message and shares it; whether there was a text to share.
    Q_INVOKABLE bool shareMessage(const QString& messageId);
    bool canShare() const { return bool(s_.share); }
    AssistantComposerModel& composer() const { return *composerModel_; }
    QObject* composerObject() const { return composerModel_; }
    // The composer's text item: dictation meant for the composer lands there.
    Q_INVOKABLE void attachComposer(QObject* input);
    // The page and its composer, for the pointer watch: a press anywhere in the application
    // outside the page clears the reply selection, collapses the composer (the page's
    // `collapseComposer()`) and posts assistantCloseConnectedTools; a press inside the page but
    // outside the composer only collapses it, after its release. Every press goes on unchanged.
    Q_INVOKABLE void attachPage(QQuickItem* page, QQuickItem* composer);
    Q_INVOKABLE void refresh();
    // A chip under a reply, or a key point's pill (by its row's `suggestionId`): an event or
    // reminder goes to the composer to be edited; any other runs as a turn. Whether it went to
    // the composer.
    Q_INVOKABLE bool applySuggestion(const QString& messageId, const QString& suggestionId);
    // A row of a reply's notes and reminders: "edit", "openInEditor", "copy", "duplicate", "delete".
    // A deletion is announced only when the entry was there, and can be undone.
    Q_INVOKABLE void handleStructuredResultAction(const QString& messageId, const QString& rowId, const QString& action);
    Q_INVOKABLE void undoDeletion();
    // A reply's thumbs ("up", "down"): a second click on the active one withdraws the vote. A row
    // then shows `vote`, `feedbackPrompt`, `feedbackReasons` [{id, title}], `reason` and
    // `feedbackConfirmation`. The same feedback is recorded only once in a row.
    Q_INVOKABLE void thumb(const QString& messageId, const QString& vote);
    Q_INVOKABLE void chooseReason(const QString& messageId, const QString& reasonId);
    // An agent answer's "Open in panel": a panel conversation starts from that answer.
    Q_INVOKABLE void openInPanel(const QString& messageId);
    // The web page of a reply's source, by its place in the row's `sources` [{title, address}]
    // (the web pages a lookup's answer rests on); false when it has no address or none opened.
    Q_INVOKABLE bool openSource(const QString& messageId, int index);
    // What a source reference names, opened: a note (the Notes page opens it), or a web page;
    // false when it names neither or nothing opened it. The saved-note chip's "Open note".
    Q_INVOKABLE bool openSourceReference(const QString& reference);
    // `text`, trimmed, on the clipboard; false when there is nothing to copy or no clipboard.
    Q_INVOKABLE bool copyText(const QString& text);
    // A reply's web sources as its row lists them: title (else the address) and address (empty
    // when the source has none).
    static QVariantList sourceRows(const AssistantChatMessage& message);
    // The content model of a shown agent answer, made when its bubble first asks: opening a long
    // chat builds the few answers on screen, not every stored one. The same model until the
    // answer's payload changes; none for any other message.
    Q_INVOKABLE QObject* agentTurn(const QString& messageId);
    Q_INVOKABLE void dismissUndo();

    // For tests: the proposals confirming or dismissing now.
    bool isInFlight(const QUuid& id) const { return actionInFlight_.contains(id); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

Q_SIGNALS:
    void inputTextChanged();
    void sendingChanged();
    void messagesChanged();
    void selectionChanged();
    void undoChanged();
    // The transcription route may have changed (the owner emits it when the route does).
    void routeTagChanged();
    // Words for a screen reader that the chat does not show: what a card's button did (a
    // dismissed card, whose "Action dismissed." the chat keeps out of its bubbles).
    void announced(const QString& words);

private:
    void setSending(bool sending);
    // Runs `turn` as the chat's one turn: the flags while it runs, the list afterwards.
    void runTurn(QCoro::Task<QString> turn);
    void rebuild();
    QVariantMap cardRow(const AssistantActionProposal& proposal) const;
    std::optional<AssistantChatMessage> displayedMessage(const QUuid& id) const;
    QVariantMap contentFields(const AssistantChatMessage& message);
    void announce(const QString& text);
    void setUndo(QString text, std::function<void()> restore);

    void submitFeedback(const AssistantChatMessage& message, AssistantBubbleFeedback::Vote vote, const std::optional<QString>& reason);
    void addFeedbackFields(QVariantMap& row, const QUuid& id) const;

    void keepRevisionDrafts();

    struct Feedback {
        std::optional<AssistantBubbleFeedback::Vote> vote;
        std::optional<QString> reason;
    };
    struct Undo {
        QString text;
        std::function<void()> restore;
    };
    struct AgentAnswer {
        AssistantAgentRenderPayload payload;
        QPointer<AgentTurnContentModel> model;
    };

    Services s_;
    QString inputText_;
    AssistantComposerModel* composerModel_ = nullptr;
    bool isSending_ = false;
    bool canCancel_ = false;
    // Grows with every turn started or stopped: only the newest turn may clear the flags.
    quint64 turnGeneration_ = 0;
    QSet<QUuid> actionInFlight_;
    QHash<QUuid, QString> revisionDrafts_;
    PageDrafts* drafts_ = nullptr;
    std::optional<QUuid> selectedAssistantMessageID_;
    QList<AssistantChatMessage> displayed_;
    QVariantList messageRows_;
    QVariantList rootCards_;
    std::unique_ptr<PloxenTextInputBridge> composerBridge_;
    std::optional<Undo> undo_;
    QHash<QUuid, AgentAnswer> agentAnswers_;
    QPointer<QQuickItem> page_;
    QPointer<QQuickItem> composer_;
    // A press in the page outside the composer collapses it once that press is let go.
    bool collapseOnRelease_ = false;
    // Kept here, not in the bubble: the list drops bubbles scrolled out of view.
    QHash<QUuid, Feedback> feedback_;
    QHash<QUuid, QString> lastFeedbackSignature_;
};

}  // namespace ploxen
