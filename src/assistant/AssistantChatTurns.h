#pragma once

// The typed turns of the assistant chat over the account's memory store: the turn ladder (account
// check, empty input, the user's preferred name, slash commands, a pending clarification, a "yes"
// that confirms the waiting card, the route decision between an explicit action, a research
// article, an agent turn and a conversational reply), the handling of one routed action request
// (clarification, card, native run, agent run) and the confirmation of a card. Main thread.
//
// What lies in other subsystems (the action routers, the action runner, the agent run, the reply
// ladder) comes as operations, bound by the application; an operation left empty counts as "no
// request" or as an honest failure, never as a success. A card runs only on the user's own click
// or whole-text "yes", once, and only for the account it belongs to.

#include "agent/ActionResult.h"
#include "agent/AssistantActionRequest.h"
#include "agent/AgentDisplayResult.h"
#include "agent/AssistantAgentExecutionOutcome.h"
#include "agent/UserCommandReadiness.h"
#include "platform/Result.h"
#include "assistant/AssistantFileWorkflowInstructions.h"
#include "assistant/AssistantForgetRequests.h"
#include "assistant/AssistantNamedNotes.h"
#include "assistant/AssistantMemoryStore.h"
#include "settings/AccountDataScope.h"

#include <qcoro6/qcoro/qcorotask.h>

#include <QObject>
#include <QPointer>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <variant>

namespace ploxen {

// A conversational reply.
struct AssistantReplyPackage {
    QString message;
    std::optional<AssistantStructuredResultPayload> structuredResult;
    QList<AssistantSourceReference> sourceRefs;
    QList<AssistantActionSuggestion> actionSuggestions;
    bool usedLocalContext = false;
};

class AssistantChatTurns final : public QObject {
    Q_OBJECT
public:
    enum class RouteKind { conversationalWithTools, explicitAction, researchArticle, conversational };
    struct RouteDecision {
        RouteKind kind = RouteKind::conversational;
        std::optional<AssistantActionRequest> request;
        AssistantConversationRoutingMode routingMode() const;
    };

    using Router = std::function<std::optional<AssistantActionRequest>(const QString& input)>;
    struct Operations {
        // The action routers, in their order of priority; empty: no request.
        Router routeExplicitAction;
        Router routeResearch;
        // `recentUserMessages`: the chat's own user turns before this one, newest first, which a
        // follow-up continues ("what about downloads" after a listing).
        std::function<std::optional<AssistantActionRequest>(const QString& input, bool useAssistant2Canary,
                                                            const std::function<QStringList()>& recentUserMessages)>
            routeToAgent;
        std::function<bool()> useAssistant2Canary;
        // What the agent is not offered to do, read from agent work before it runs ("delete the
        // old screenshots"): the words that say so, or none. Empty: nothing is refused.
        std::function<std::optional<QString>(const QString& input)> refuseAgentRequest;
        // Agent work the spoken agent command carries out with a native tool and the runtime has
        // no tool for (a copy of files): how to carry it out as the spoken command does, its own
        // question waiting for the user's click, answering the sentence that says what was done.
        // It is given `link` (`nativeCommandLink` of the request's message), which its change
        // keeps. None, or empty: the turn goes to the agent.
        using NativeCommand = std::function<QCoro::Task<QString>(QString link)>;
        std::function<std::optional<NativeCommand>(const QString& input)> nativeCommand;
        // What the change kept under `link` ended as, once it ended (the application may have
        // died before the turn could say it); none while it runs or when none was kept.
        std::function<std::optional<QString>(const QString& link)> nativeCommandOutcome;
        // Runs a native action or research for the lease's account.
        std::function<QCoro::Task<ActionResult>(AssistantActionRequest request, AccountDataLease lease)> executeAction;
        // A direct change of the account's own data (a note, a to-do, a reminder, a timer, a
        // calendar event, a note's move) is kept before it runs, under `link` (the request's
        // message, `nativeCommandLink`) with the request's words (`asked`), so that what it did
        // is told after a crash; resumes once that is on disk (or could not be). False, and
        // nothing kept, for a request that changes none. Empty: nothing is kept.
        std::function<QCoro::Task<bool>(AssistantActionRequest request, QString link, QString asked)> keepDirectChange;
        // What each direct change kept under a link ended as, by link, once the changes the
        // application died making are settled from what the account's data holds (made, or not
        // made and why); handed to `tell`, which puts each in the chat and calls back once the chat's
        // file holds it (true) or could not keep it. The record of a change settled here is closed
        // only after that: a launch that ends before the chat kept it settles and tells it again.
        // Empty: none is known.
        struct KeptChange {
            AssistantActionIntent intent = AssistantActionIntent::createNote;
            ActionResult result;
            // The request's words, for a change this launch settled: the application died making
            // it, perhaps before the chat kept the request's message.
            QString asked;
        };
        // `then` runs once the chat's file holds what was told (true) or could not keep it; never
        // where the process ends first, so that nothing waits past the process's end. `tell` is
        // called, if at all, before the settling's task ends: the requests still unanswered then
        // are told that they were not answered.
        using TellKeptChanges = std::function<void(QHash<QString, KeptChange> kept, std::function<void(bool told)> then)>;
        std::function<QCoro::Task<void>(TellKeptChanges tell)> settleDirectChanges;
        // The agent runtime: readiness for a user's command, then the streamed run of a workflow
        // for `query`; each step goes to `onStep` as it arrives. Without `executeAgentWorkflow`
        // every agent turn fails saying the agent is unavailable.
        std::function<QCoro::Task<UserCommandReadiness>(bool requiresModelProvider)> ensureAgentReady;
        std::function<QCoro::Task<AssistantAgentExecutionOutcome>(AssistantActionRequest request, QString query,
                                                                  std::function<void(const AgentStep&)> onStep)>
            executeAgentWorkflow;
        // The render payload of a finished answer; without it the outcome's own payload is kept.
        std::function<AssistantAgentRenderPayload(const AgentDisplayResult& display,
                                                  const std::optional<AssistantFileOperationContext>& fileOperation)>
            chatPayload;
        // The short line a step shows in the progress bubble; none keeps the current line.
        std::function<std::optional<QString>(const AgentStep& step)> progressLabel;
        // Where a file card's "Use Files" opens its folders.
        AssistantFileWorkflowInstructions::Desktop desktop;
        // The account's notes as a move reads them: the custom categories (after the built-in
        // sections they are the drawers a request may name), whether a note exists, the first one.
        std::function<QStringList()> customNoteCategories;
        std::function<bool(const QUuid& id)> noteExists;
        std::function<std::optional<QUuid>()> firstNoteId;
        // A note's text, and the drawer it is in (a custom category, else its section's title);
        // none when the account holds no note with that id.
        std::function<std::optional<QString>(const QUuid& id)> noteText;
        std::function<std::optional<QString>(const QUuid& id)> noteDrawer;
        // Every note of the account, first first, as a move request names one.
        std::function<QList<AssistantNamedNotes::Note>()> notes;
        // What the chat answers while the on-device model the user chose is not on this computer
        // (that it is downloading, or where to get it): a writing job or a draft then goes to no
        // model. None while a model writes; empty: a model always writes.
        std::function<std::optional<QString>()> chosenModelNotThere;
        // A writing job whose source follows in the same message ("rewrite this: ..."): the
        // written text, or why it failed. Empty: such a request fails saying writing is unavailable.
        std::function<QCoro::Task<Result<QString, QString>>(QString text)> writeInline;
        // A message or e-mail draft for the typed request; the failure's user-facing message
        // otherwise. Empty: a draft request fails saying drafting is unavailable.
        std::function<QCoro::Task<Result<QString, QString>>(QString text)> composeMessage;
        // A transform of the text selected in another application (translate, fix, rewrite): the
        // reply, or none when the request asks for none. `accountHolds` tells whether the turn's
        // account is still the current one.
        std::function<QCoro::Task<std::optional<QString>>(QString text, std::function<bool()> accountHolds)> textTransformReply;
        // Quick-action chips. A reminder chip's due time read from its prompt (none: no reminder
        // in it); the report the summary service drafts from a research answer and its sources
        // (none when it could not), shown in the summary workspace only when `show` is called (the
        // document's id, none when it had nothing to present); reopening the workspace document a
        // chip's reference names (false when it is gone or the reference is unreadable).
        std::function<std::optional<Date>(const QString& prompt)> reminderDue;
        struct ReportDraft {
            QString title;
            std::function<std::optional<QUuid>()> show;
        };
        std::function<QCoro::Task<std::optional<ReportDraft>>(QString topic, QString answer, QList<AssistantSourceReference> sources)>
            createAssistantReport;
        std::function<bool(const std::optional<QString>& sourceRef)> reopenWorkspaceDocument;
        // A summary of the account's stored items the text asks for ("summarize my notes about
        // the launch"): how to write it, or none when the text asks for none.
        using StoredSummary = std::function<QCoro::Task<AssistantReplyPackage>(AccountDataLease lease)>;
        std::function<std::optional<StoredSummary>(const QString& text)> storedContentSummary;
        // The answer to a question about a timer ("how long is left on the countdown?"), read and
        // answered as the AI keys answer it; none for any other text. Empty: none is answered here.
        std::function<std::optional<QString>(const QString& text)> timerStatus;
        // The action router's reading of an article request ("write an article about bees"):
        // such a reply's progress bubble says it is researching sources.
        std::function<bool(const QString& text)> looksLikeArticleRequest;
        // What the user asked to forget is gone from the events: the knowledge index lets go of
        // its copy now rather than at its next search.
        std::function<void()> dropForgottenKnowledge;
        // A card as an adjustment the user typed for it changes it ("at 5 pm instead"): its new
        // title, details and payload, or the words that say why nothing changed. None for a card
        // whose kind takes no adjustment here. Empty: no card takes one.
        struct RevisedCard {
            QString title;
            QString details;
            QMap<QString, QString> payload;
        };
        std::function<std::optional<Result<RevisedCard, QString>>(const AssistantActionProposal& card, const QString& adjustment)>
            reviseAction;
        // What a card's action did when it already happened though its outcome was never kept
        // (the application died in between: a calendar event saved under the card's id is in the
        // calendar); none when it has not happened. Empty: nothing is known to have happened.
        std::function<QCoro::Task<std::optional<ActionResult>>(AssistantActionProposal card)> actionAlreadyDone;
        // What keeps a waiting card's change from being made any more (the file it moves went,
        // its name is taken at the destination, another change came after the one its undo
        // names, its note was deleted): the words that say so and ask the user to send the
        // request again; none while it can be made. Empty: every card is taken to be possible.
        std::function<std::optional<QString>(const AssistantActionProposal& card)> whyCardCannotRun;
        // The conversational reply; none when it was given up.
        std::function<QCoro::Task<std::optional<AssistantReplyPackage>>(QString text, AccountDataLease lease)> generateReply;
    };

    AssistantChatTurns(AssistantMemoryStore& store, AccountDataScope& scope, Operations operations, QObject* parent = nullptr);

    // The typed turn; the reply text (the chat shows what the store holds).
    QCoro::Task<QString> processUserInput(QString input);
    RouteDecision routeDecision(const QString& input) const;
    QCoro::Task<QString> handleActionRequest(AssistantActionRequest request, std::optional<QString> triggeringInput,
                                             AssistantConversationRoutingMode routingMode);
    // The user's click on a card's confirm button (with a chosen next action, and the adjustment
    // typed in the card's field) or a whole "yes". An adjustment changes the card before anything
    // runs, or is refused in words and nothing runs; a card whose action already happened keeps
    // that outcome and runs nothing again. What the chat said up to the click (the request, the
    // card) is on the chat's file before the card's change is made, so that a launch after a
    // crash finds the card and tells what became of it. What a click's card did is said under the request that
    // brought the card (a "yes" is itself the request it answers), also when its account was away
    // while it ran: then it is said once that account is back.
    QCoro::Task<QString> confirmActionProposal(QUuid id, std::optional<QString> selectedNextActionId = std::nullopt,
                                               std::optional<QString> adjustment = std::nullopt);
    // Keeps the outcome of every waiting card whose action already happened (see
    // `actionAlreadyDone`): it shows as done, not to be run again, its reply under the card's
    // request (citing the note it made or moved); a card whose change can no longer be made
    // (`whyCardCannotRun`) says so under its request and waits no more, before anyone clicks it;
    // and a request carried out as a native command or as a direct change that got no
    // reply (the application died first) gets the reply of what its change did
    // (`nativeCommandOutcome`, `settleDirectChanges`), right under it. Every other request still
    // without a reply then is told that it was not answered: Ploxen closed first, or the user
    // signed out or switched accounts while it was answered. Run at start and for each account
    // loaded; a turn whose account left and came back before it ended is told so as it ends.
    void settleFinishedCards();
    // "chat:" and the message's id: what ties a typed native command to the change it made.
    static QString nativeCommandLink(const QUuid& messageId);
    // The message id such a link names; null for any other text.
    static QUuid messageOfLink(const QString& link);
    // What the answer of a confirmed change's run says after the change itself (its first
    // paragraph), the list of actions taken left out: the words of a request that went on after
    // it. Empty when it says nothing more.
    static QString wordsAfterTheConfirmedChange(const QString& answer);

    // A refinement request as the card's "Apply edit" writes it into the composer ("Refine this
    // action draft.", "Current plan: …", the card's details, "Requested adjustment:" and the
    // adjustment, or "Adjustment:" and what the user typed after it).
    struct Refinement {
        QString planTitle;
        QString details;
        QString adjustment;
    };
    static std::optional<Refinement> refinementRequest(const QString& text);
    bool isConfirming(const QUuid& id) const { return confirming_.contains(id); }
    // The user's tap on a reply's chip: its command runs as if typed (a card when it needs the
    // user's word), a "Create Report" chip drafts a report of the research answer it was offered
    // under, an "Open Report" chip reopens its document. The text to show for the tap.
    QCoro::Task<QString> applyActionSuggestion(AssistantActionSuggestion suggestion);
    // A file card's manual roads ("Use Files", "Show Terminal Commands"): steps or commands
    // posted in the chat; no file changes and the card keeps waiting.
    QString presentFinderInstructions(const QUuid& id);
    QString presentTerminalCommands(const QUuid& id);

    // The whole text says yes, and nothing else: "ok", "Yes!", "sounds good."; not "ok wait".
    static bool isAffirmationOnly(const QString& text);
    static bool isNegationOnly(const QString& text);
    // A request to write a message or an e-mail ("write an email to Duzi about the delay",
    // "message to Zud: running late"), not an article or research.
    static bool shouldUseMessageComposer(const QString& text);
    // The fact of a request to remember one ("remember that my sister is called Marta", "please
    // keep in mind that I'm vegetarian"), else none; "remember to …" is a reminder, "remember
    // this" a capture of what is selected.
    static std::optional<QString> factToRemember(const QString& text);
    // The fact as the assistant says it back: "my sister" becomes "your sister".
    static QString factSaidBack(const QString& fact);
    // A short statement (at most 12 words, no question, no bare "yes") answering a question.
    static bool isLikelyClarificationReply(const QString& text);
    // The note the conversation cited last (the newest message citing one that still exists),
    // else the account's first note.
    std::optional<QUuid> latestReferencedNoteId() const;
    // "move my note about the spare key to the Work drawer": a card moving the note its words name
    // there (`latestReferencedNoteId` where they name none), which names the note by its first
    // line and keeps the drawer it is in now ("fromCategoryName"). None for any other text, and
    // where the words name no note or several.
    std::optional<AssistantActionRequest> moveNoteToDrawerRequestIfNeeded(const QString& text) const;
    // A request to move a note, read by the note moves' table of the command grammar
    // (NoteMoveCommandTable) against the drawers and notes there are: the card, or what to say
    // where the place is no drawer there is (naming the drawers there are), or the words name no
    // note of the account or more than one; neither for any other text. Every road that takes a
    // note's move asks this one reading.
    struct NoteMove {
        std::optional<AssistantActionRequest> request;
        std::optional<QString> told;
    };
    NoteMove noteMove(const QString& text) const;
    // Whether `noteMove` would offer a card or say why not, with these drawers and notes.
    static bool asksToMoveANote(const QString& text, const QStringList& customCategories, const QList<AssistantNamedNotes::Note>& notes);
    // The refusal of a move to a place that is no drawer: the same words on every road.
    static QString noSuchDrawerText(const QString& placeSaid, const QStringList& drawers);
    // The note move `text` asks for, offered as a typed turn offers it, the request already in the
    // chat: its card (with `payload` added), which waits for the user's click, or what to say where
    // the words name no note or several. The move as offered; neither where the text asks no move
    // of a note there is.
    QCoro::Task<NoteMove> offerNoteMove(QString text, QMap<QString, QString> payload = {});
    // A note as a card names it: its first line, white space collapsed, at most 60 characters.
    static QString noteTitle(const QString& text);
    // What a reply cites of the note a note, to-do or move action made or moved: "Saved note" or
    // "Moved note" with the note's words, so that the next "move the note …" means that note; of
    // a research answer, the sources it rests on. Empty for any other result.
    QList<AssistantSourceReference> sourceRefsForActionResult(const ActionResult& result, const AssistantActionRequest& request) const;
    // The progress bubble a research action shows while it runs, from the words of its topic
    // ("Researching sources…", "Summarizing…", "Building guide…", "Researching…"); none for any
    // other action.
    struct PendingDescriptor {
        QString text;
        AssistantPendingMessageKind kind = AssistantPendingMessageKind::research;
    };
    std::optional<PendingDescriptor> pendingDescriptor(const AssistantActionRequest& request, const std::optional<QString>& triggeringInput) const;
    // "Canceled. I kept …" for the router's cancellation marker; else the cleaned message, with
    // the recovery hint for a failure.
    static QString displayMessage(const ActionResult& result);
    static AssistantActionType actionType(AssistantActionIntent intent);
    static std::optional<AssistantActionIntent> intentOf(AssistantActionType type);
    // Only the chosen next action's id and its runtime confirmation id join the card's payload:
    // nothing the agent offered replaces what the user confirmed.
    static QMap<QString, QString> confirmationPayload(const AssistantActionProposal& card, const std::optional<QString>& selectedNextActionId);

    static inline const QString kAccountChanged = QStringLiteral("Account changed. Please try again.");
    static inline const QString kSignIn = QStringLiteral("Sign in to use the assistant.");
    // The reply of a request that got none, by how its answer was lost.
    enum class Unanswered { closed, signedOut, switchedAccount };
    static QString notAnsweredReply(Unanswered why);
    static inline const QString kInlineWritingFailed =
        QStringLiteral("Text processing failed. Please try again. No external text was changed.");

private:
    struct AgentRoadOutcome {
        QString message;
        AssistantActionResultStatus status = AssistantActionResultStatus::failed;
        bool accountChanged = false;  // nothing was written to the chat
        bool ran = true;              // false: the account changed before the run began
        bool proposed = false;        // it ended with a change waiting for the user's click
        // What the run answered, also where the account changed before it could be written.
        QString answer;
    };
    // What a card's action did while its account was not the one shown: said once it is back.
    struct FinishedAway {
        ActionResult result;
        // The card's action; none for an agent run, whose result's message is its answer.
        std::optional<AssistantActionIntent> intent;
        QUuid under;
    };
    // Marks a request as being answered while it lives; as it goes (its turn ended), a request of
    // the account shown that got no reply because the account left meanwhile is told so.
    class Answering {
    public:
        Answering(AssistantChatTurns& turns, AccountDataLease lease);
        ~Answering();
        Answering(const Answering&) = delete;
        Answering& operator=(const Answering&) = delete;
        void mark(const QUuid& request);

    private:
        QPointer<AssistantChatTurns> turns_;
        AccountDataLease lease_;
        QUuid request_;
    };
    void endAnswering(const QUuid& request, const AccountDataLease& lease);
    // Kept until the card's account (`lease`'s) is shown again, or told at once where it is.
    void keepFinishedAway(const QUuid& card, FinishedAway away, const AccountDataLease& lease);
    // False (nothing told) while the chat shows no such waiting card.
    bool tellFinishedAway(const QUuid& card, const FinishedAway& away);
    // `under`: the request whose message the run's progress and answer go under (none: the end).
    QCoro::Task<AgentRoadOutcome> runAgentRoad(AssistantActionRequest request, QString query, AccountDataLease lease,
                                               AssistantConversationRoutingMode routingMode, QUuid under);
    // `confirmActionProposal`, with what it says under the request `under` (a typed "yes"; none:
    // a click, at the end).
    QCoro::Task<QString> confirmCard(QUuid id, std::optional<QString> selectedNextActionId, std::optional<QString> adjustment, QUuid under);
    // None when the account changed while the runtime got ready: nothing ran.
    QCoro::Task<std::optional<AssistantAgentExecutionOutcome>> runOnAgent(AssistantActionRequest request, QString query, AccountDataLease lease,
                                                           std::function<void(const AgentStep&)> onStep);
    bool leaseHolds(const AccountDataLease& lease) const;
    // Forgets the remembered facts `request` names and the turns that remembered them: the reply;
    // none when the words ask to forget nothing remembered.
    std::optional<QString> forgetRemembered(const AssistantForgetRequests::Request& request);
    void updatePreferredUserNameIfPresent(const QString& text);
    QCoro::Task<std::optional<QString>> resolvePendingClarification(QString text, AssistantActionRequest pending);
    QCoro::Task<QString> applyCreateReportSuggestion(AssistantActionSuggestion suggestion);
    QCoro::Task<void> settleFinished();
    // The settling of one account's load, in order: what direct changes and cards did, then
    // what was not answered.
    QCoro::Task<void> settleAccount();
    void settleUnansweredNativeCommands();
    QCoro::Task<void> settleUnansweredDirectChanges();
    // Every request of `lease`'s account still without a reply is told that it was not answered.
    void tellUnanswered(const AccountDataLease& lease);
    void replyNotAnswered(const QUuid& request, Unanswered why);
    // What the reply of a card's outcome cites: the note its action made or moved.
    QList<AssistantSourceReference> referencesOfCard(const AssistantActionProposal& card, const ActionResult& result) const;
    // The request a card was brought under (the user message before the reply that brought it);
    // null when the chat no longer holds it.
    QUuid requestOfCard(const AssistantActionProposal& card) const;
    void tellKeptChanges(QHash<QString, Operations::KeptChange> kept, AccountDataLease lease, std::function<void(bool told)> then);
    // The requests whose messages got no reply, with their links; none of those running now.
    QList<std::pair<QUuid, QString>> unansweredRequests() const;
    // The newest user message, and its link: the request being handled.
    std::optional<AssistantChatMessage> newestRequest() const;
    QString newestRequestLink() const;
    // A card's outcome kept: its status, the event the assistant remembers and, for a native
    // action, the reply that says it. The message shown.
    // `references`: what the reply cites (the note a confirmed card made or moved); `under`: the
    // request the reply goes under (none: the end).
    QString keepOutcome(const AssistantActionProposal& card, AssistantActionResultStatus status, const QString& message, bool reply,
                        const QList<AssistantSourceReference>& references = {}, const QUuid& under = {});
    // The reply of a refinement request typed for a waiting card; none when no waiting card of a
    // kind that takes an adjustment here is the one it names.
    std::optional<QString> refineCard(const Refinement& refinement);
    void replyWithAction(const QString& content, const QList<AssistantSourceReference>& references = {}, const QUuid& under = {});
    QString applyOpenWorkspaceDocumentSuggestion(const AssistantActionSuggestion& suggestion);

    AssistantMemoryStore& store_;
    AccountDataScope& scope_;
    Operations ops_;
    QSet<QUuid> confirming_;
    QSet<QString> nativeCommandsRunning_;
    // The requests being answered now (a request may be answered by nested roads), and why those
    // whose account left while they were answered lost their answer.
    QHash<QUuid, int> answering_;
    QHash<QUuid, Unanswered> leftWhileAnswering_;
    QHash<QUuid, FinishedAway> finishedAway_;
};

}  // namespace ploxen
