#pragma once

// The assistant chat of the signed-in account: its messages, the application events the
// assistant remembers, the action cards waiting for the user, the thread state, the compacted
// summary of older conversation and the name the user asked to be called. Main thread only; every
// change is announced by the signal of what changed.
//
// Storage: one JSON file per account ("AssistantMemory.json" in the account's private folder
// under the base folder). A change is saved after a short debounce: the main thread takes a copy
// (the lists share their data), and the save queue encodes and writes it atomically, owner-only.
// A write that fails is logged and tried again, and the state stays in memory; pending writes are
// flushed before the store reloads for another account and by `flush` at quit. A stored element
// that cannot be read is kept aside in the file and the rest loads.

#include "agent/AssistantAgentExecutionOutcome.h"
#include "agent/AssistantConversationRecords.h"
#include "assistant/AssistantMemoryRecords.h"
#include "llm/LocalLLMProcessor.h"
#include "platform/NotificationCenter.h"
#include "platform/Result.h"
#include "platform/Scheduler.h"
#include "settings/AccountDataScope.h"
#include "settings/SettingsServices.h"

#include <qcoro6/qcoro/qcorotask.h>
#include <QJsonObject>
#include <QObject>
#include <QSet>

#include <functional>
#include <memory>
#include <optional>

namespace ploxen {

class SerialQueue;

// A reply as the chat keeps it, with what it may carry.
struct AssistantReply {
    QString content;
    std::optional<AssistantStructuredResultPayload> structuredResult;
    std::optional<QList<AssistantSourceReference>> sourceRefs;
    std::optional<QList<AssistantActionSuggestion>> actionSuggestions;
    std::optional<AssistantAgentRenderPayload> agentPayload;
    std::optional<bool> usedLocalContext;
    std::optional<AssistantConversationRoutingMode> routingMode;
    // An empty id is still stored: it ends the agent conversation.
    std::optional<QString> activeAgentConversationID;
    std::optional<AssistantToolBackedTurnMetadata> toolBackedTurn;
    // Kept exactly as written (shell commands need every character), not cleaned for display.
    bool verbatim = false;
    // Its words were said already where the request was made (a spoken command's hint): the
    // chat shows it but does not say it again as it arrives. Not stored: only an arrival is said.
    bool heardAlready = false;
};

class AssistantMemoryStore final : public QObject, public AssistantMemoryEvents {
    Q_OBJECT
public:
    static constexpr qsizetype maxMessages = 400;
    static constexpr qsizetype maxEvents = 1200;
    static constexpr qsizetype maxActionProposals = 100;
    static constexpr qsizetype autoCompactMessageThreshold = 140;
    static constexpr qsizetype postCompactRecentMessageCount = 36;
    static const QString kFileName;  // "AssistantMemory.json"

    using FileWriter = std::function<Result<void, QString>(const QString& path, const QByteArray& content)>;
    // The on-device model: the answer, or why there is none.
    using LocalModel = std::function<QCoro::Task<Result<QString, QString>>(LocalLLMPolishRequest request)>;

    struct Dependencies {
        AccountDataScope& scope;
        // Accounts' folders are made below it (AccountDataScope::directory).
        QString baseFolder;
        // Encodes and writes; must outlive the store.
        SerialQueue& saveQueue;
        Scheduler& scheduler;
        Duration saveDelay = std::chrono::milliseconds(400);
        Duration retryDelay = std::chrono::seconds(2);
        // Empty: AppPaths::writeFileAtomically, owner-only.
        FileWriter writeFile;
        // Empty: compaction summarises without a model.
        LocalModel localModel;
    };

    explicit AssistantMemoryStore(Dependencies dependencies, QObject* parent = nullptr);
    // Writes what is pending.
    ~AssistantMemoryStore() override;

    const QList<AssistantChatMessage>& messages() const { return messages_; }
    const QList<AssistantMemoryEvent>& events() const { return events_; }
    const QList<AssistantActionProposal>& actionProposals() const { return actionProposals_; }
    const AssistantThreadMetadata& threadMetadata() const { return threadMetadata_; }
    const QString& compactedSummary() const { return compactedSummary_; }
    const QString& preferredUserName() const { return preferredUserName_; }
    std::optional<Date> lastHeartbeatAt() const { return lastHeartbeatAt_; }
    const AccountDataLease& accountLease() const { return lease_; }
    bool hasAccount() const { return lease_.accountID.has_value(); }
    const std::optional<AssistantActionRequest>& pendingClarificationRequest() const { return pendingClarification_; }
    // The file of the store's account; none while signed out.
    std::optional<QString> filePath() const;

    void setLocalModel(LocalModel model) { d_.localModel = std::move(model); }
    // Empty while no model is bound.
    const LocalModel& localModel() const { return d_.localModel; }
    void setPreferredUserName(const QString& name);
    void setLastHeartbeatAt(std::optional<Date> at);
    void setPendingClarificationRequest(std::optional<AssistantActionRequest> request);
    void setActiveAgentConversationID(std::optional<QString> id);
    void setThreadMetadata(const AssistantThreadMetadata& metadata);

    // The message log. Each change saves; none records an event.
    // The new message's id; nothing (none) while signed out or for a blank text.
    std::optional<QUuid> appendUserMessage(const QString& text, std::optional<AssistantConversationRoutingMode> routingMode = std::nullopt);
    // A request the chat lost (the application died before it was saved) that another record
    // kept with the id of its message: appended again under that id. False (nothing added) when
    // the chat holds that id, while signed out or for a blank text.
    bool appendLostUserMessage(const QUuid& id, const QString& text, std::optional<AssistantConversationRoutingMode> routingMode);
    // The new message's id; none while signed out or when the cleaned text is empty.
    std::optional<QUuid> appendAssistantMessage(const AssistantReply& reply);
    // A reply put under the message `after` (the request it answers): after it and after what
    // already answers it, before the next request, however many came meanwhile; appended when no
    // message has that id; as `appendAssistantMessage` otherwise.
    std::optional<QUuid> insertAssistantMessageAfter(const QUuid& after, const AssistantReply& reply);
    // A reply still being produced ("Working…" for an empty text); under the request `under`, as
    // `insertAssistantMessageAfter` puts a reply, when it is given.
    QUuid appendPendingAssistantMessage(const QString& progressText,
                                        AssistantPendingMessageKind kind = AssistantPendingMessageKind::generic,
                                        std::optional<AssistantAgentRenderPayload> agentPayload = std::nullopt, const QUuid& under = {});
    // Only a pending assistant message changes.
    void updatePendingAssistantMessage(const QUuid& id, const QString& progressText,
                                       std::optional<AssistantAgentRenderPayload> agentPayload = std::nullopt);
    // In place, keeping position and creation time; appended when no assistant message has the
    // id; nothing for an empty cleaned text.
    void resolvePendingAssistantMessage(const QUuid& id, const AssistantReply& reply);
    // Removes one message (a pending bubble whose turn produced nothing).
    void removeMessage(const QUuid& id);
    // Whether the reply of `id` came with its words said already (AssistantReply::heardAlready).
    bool wasHeardAlready(const QUuid& id) const { return heardAlready_.contains(id); }

    // Events, newest first, at most `maxEvents`. Nothing for a blank body. Beyond the limit the
    // oldest events go, what the user asked to remember last.
    void recordEvent(const QString& source, const QString& title, const QString& body,
                     const QMap<QString, QString>& metadata) override;
    // What the user asked the assistant to remember ("my sister is called Marta"): an event of
    // its own, kept across new conversations (only /clear forgets it).
    static inline const QString kRememberedSource = QStringLiteral("assistant_memory");
    static inline const QString kCompactionSource = QStringLiteral("assistant_compaction");
    void rememberFact(const QString& fact);
    // The remembered facts, newest first, at most `limit`.
    QStringList rememberedFacts(qsizetype limit = 24) const;
    // Forgets the remembered facts `forget` picks: they are no longer kept, indexed or handed to a
    // model. The facts forgotten, newest first.
    QStringList forgetFacts(const std::function<bool(const QString& fact)>& forget);
    // What the chat said of something forgotten before it was folded away: the lines `quotes`
    // picks leave the compacted summary, and the compaction events that kept one go.
    void forgetFromSummary(const std::function<bool(const QString& text)>& quotes);

    // Cards. A new card goes first; beyond `maxActionProposals` the oldest processed ones go,
    // and a pending one only when nothing else is left (logged).
    AssistantActionProposal registerPendingProposal(const AssistantAgentPendingProposalPayload& proposal,
                                                    const std::optional<QUuid>& sourceMessageID);
    void insertActionProposal(const AssistantActionProposal& proposal);
    // Pending cards, newest first (stable for equal times).
    QList<AssistantActionProposal> pendingActionProposals() const;
    std::optional<AssistantActionProposal> actionProposal(const QUuid& id) const;
    // Moves a pending card to `status`; false when it is not pending (or not there). The reply that
    // said the card's draft was ready to run says, from then on, that it was run or dismissed.
    bool setActionProposalStatus(const QUuid& id, AssistantActionStatus status);
    // The reply that brings a card waiting for confirmation, and what it says once the card is no
    // longer pending (`status` completed or failed: run; rejected: dismissed).
    static QString draftReadyText();
    static QString draftSettledText(AssistantActionStatus status, const QString& title);
    // A pending card as an adjustment the user asked for changed it; false when it is not
    // pending (or not there).
    bool reviseActionProposal(const QUuid& id, const QString& title, const QString& details, const QMap<QString, QString>& payload);
    // The user dismissed the card: the text to show.
    QString rejectActionProposal(const QUuid& id);

    // Resets and the history preview.
    void resetUnifiedThread();
    void resetConversation();
    void clearAllMemory();
    QString historyPreviewText() const;
    // Folds all but the newest 36 messages into the summary ("auto" or "manual"); the text to show.
    // `postNotice`: the chat also gets that text as a note of its own (the slash command's reply
    // says it instead).
    QCoro::Task<QString> compactConversation(QString trigger, bool postNotice = true);
    // A slash command's answer, posted to the chat; none when `text` is no slash command. A
    // command whose account changed before it answered posts nothing: its answer would land in
    // the other account's chat.
    QCoro::Task<std::optional<QString>> runSlashCommand(QString text);

    // While the token lives, changes wait for `keepNow`, `flush` or the token's end instead of the
    // short debounce: what must reach the disk before them (a change's record) goes first.
    std::shared_ptr<void> holdSaves();
    // Writes what is pending now and waits for it.
    void flush();
    // Writes what is pending now, without blocking, and resumes once it is on disk: whether it
    // is (a refused write stays in memory and is tried again, as every write of the store).
    QCoro::Task<bool> keepNow();
    // The same, calling `then` on the main thread once the write is done (not at all where the
    // process ends first: nothing is left waiting).
    void keepNow(std::function<void(bool kept)> then);
    // Whether the last write of this store failed (it is being retried).
    bool lastWriteFailed() const;

Q_SIGNALS:
    void messagesChanged();
    void eventsChanged();
    void actionProposalsChanged();
    // The user dismissed this card (it is rejected now): what it would have done did not happen.
    void actionProposalDismissed(const ploxen::AssistantActionProposal& proposal);
    // The card now holds the adjustment the user asked for.
    void actionProposalRevised(const QUuid& id);
    void threadMetadataChanged();
    // After a reload for another account (or sign-out).
    void accountChanged();

public:
    // Internal to the save: one write's state, and what the queued writes share.
    struct Snapshot;
    struct WriteState;

private:

    void load();
    void save();
    void writePending();
    void onAccountChanged();
    void threadBookkeeping(const QString& text, const AssistantReply* reply, std::optional<AssistantConversationRoutingMode> mode);
    void trimMessages();
    // Where a reply to the message `request` goes: after it and what already answers it; the end
    // when no message has that id.
    qsizetype replyPlace(const QUuid& request) const;
    void trimActionProposals();
    QCoro::Task<QString> summarizeMessages(QList<AssistantChatMessage> older);
    Date now() const;

    Dependencies d_;
    AccountDataLease lease_;
    NotificationCenter::Token accountObserver_;
    QList<AssistantChatMessage> messages_;
    // Replies of this session whose words were said where they were asked.
    QSet<QUuid> heardAlready_;
    QList<AssistantMemoryEvent> events_;
    QList<AssistantActionProposal> actionProposals_;
    AssistantThreadMetadata threadMetadata_;
    QString compactedSummary_;
    QString preferredUserName_;
    std::optional<Date> lastHeartbeatAt_;
    std::optional<AssistantActionRequest> pendingClarification_;
    // Keys of the file this store does not own (and elements kept aside), written back unchanged.
    QJsonObject preserved_;
    bool dirty_ = false;
    int savesHeld_ = 0;
    std::shared_ptr<Snapshot> pendingSnapshot_;
    TimerHandle saveTimer_;
    std::shared_ptr<WriteState> writeState_;
};

}  // namespace ploxen
