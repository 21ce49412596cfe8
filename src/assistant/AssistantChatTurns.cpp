/*
 * Takes one chat message, suggestion click or card click through to its reply. processUserInput
 * tries the narrow readings in a fixed order, from slash commands to note moves, before
 * routeDecision picks an action, an agent run or a plain reply. Actions then go through
 * handleActionRequest, which asks back, offers a card or runs them, while confirmCard runs a card
 * once it is approved. A lease taken at the start is compared after awaits, so an answer is not
 * written into another account's chat. Work cut short by a crash or an account change is settled
 * by settleFinishedCards when the account is shown again.
 */
#include "assistant/AssistantChatTurns.h"

#include "agent/AgentPendingProposals.h"
#include "agent/AssistantActionRouter.h"
#include "assistant/AssistantActionSuggestions.h"
#include "assistant/AssistantDisplayName.h"
#include "assistant/AssistantDrawerNameParser.h"
#include "assistant/AssistantForgetRequests.h"
#include "assistant/AssistantNamedNotes.h"
#include "assistant/AssistantResponseSanitizer.h"
#include "assistant/AssistantWorkflowProposals.h"
#include "assistant/NoteMoveCommandTable.h"
#include "platform/Async.h"
#include "platform/Unbound.h"
#include "platform/Log.h"
#include "platform/Regex.h"
#include "text/CommandPaddingNormalizer.h"
#include "text/MultilingualCommandLexicon.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>

namespace ploxen {

namespace {

const QString kDraftReady = AssistantMemoryStore::draftReadyText();
// Stands in for the message of a cancelled run: runAgentRoad sets it and displayMessage swaps it
// for a readable sentence. The swap compares the whole message, so nothing may be added to the
// marker before displayMessage has seen it.
const QString kCancelledMarker = QStringLiteral("__TUSKEL_AGENT_CANCELLED__");
const QString kChatTurnsTag = QStringLiteral("[Assistant]");
// forgetRemembered finds the reply that said a fact back by this opening. With a changed wording,
// replies already stored in the chat would no longer be recognised that way.
const QString kRememberedReplyStart = QStringLiteral("Got it. I\u2019ll remember that ");

// A run that needs neither file nor web tools answers from a model, so it needs a model provider.
bool needsModelProvider(const AssistantActionRequest& request)
{
    return !request.payloadFlagIsSet(QStringLiteral("requiresFilesystemTools"))
        && !request.payloadFlagIsSet(QStringLiteral("requiresFetchTools"));
}

// The words the agent is asked: the user's text, else the request's query, else its details.
QString agentQuery(const AssistantActionRequest& request, const std::optional<QString>& triggeringInput)
{
    // An input that is present wins even when it is blank. A confirmed card passes none, so its
    // run is asked the card's query or, without one, its details.
    if (triggeringInput)
        return triggeringInput->trimmed();
    if (request.payload.contains(QStringLiteral("query")))
        return request.payload.value(QStringLiteral("query")).trimmed();
    return request.details.trimmed();
}

// The whole text, lower-cased and trimmed, without the marks that end it.
QString bareReply(const QString& text)
{
    QString bare = text.trimmed().toLower();
    // Strips repeated end marks and then the space before them: "Yes!!" becomes "yes" and "ok ."
    // becomes "ok". A question mark stays, so "ok?" does not count as a plain yes.
    while (!bare.isEmpty() && (bare.endsWith(QLatin1Char('.')) || bare.endsWith(QLatin1Char('!'))))
        bare.chop(1);
    return bare.trimmed();
}

// Compares the whole reply with each word, so "yes but later" is not a "yes". The words are read
// as Latin-1, so the lists passed in should stay plain ASCII.
bool isOneOf(const QString& bare, std::initializer_list<const char*> words)
{
    for (const char* word : words) {
        if (bare == QLatin1String(word))
            return true;
    }
    return false;
}

// "+12", "7" or "-3"; nothing for anything else.
std::optional<qint64> strictInteger(const QString& text)
{
    static const Regex pattern(QStringLiteral("^[+-]?[0-9]+$"));
    if (text.isEmpty() || !pattern.matches(text))
        return std::nullopt;
    // A run of digits too long for 64 bits passes the pattern but fails the conversion, and then
    // counts as no number instead of a wrong one.
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

// An execution mode that is set wins over requiresConfirmation, which decides only when no mode
// was given. Code that changes one of the two on a request therefore has to set the other to
// match.
AssistantActionExecutionMode effectiveMode(const AssistantActionRequest& request)
{
    if (request.executionMode)
        return *request.executionMode;
    return request.requiresConfirmation ? AssistantActionExecutionMode::confirmRequired : AssistantActionExecutionMode::direct;
}

QString agentProgressText(const AssistantActionRequest& request)
{
    // A file operation is more exact than the tool flags, so its mode picks the text first. Among
    // the flags, files and web together are tested before either alone; otherwise a run using both
    // would mention only one.
    if (request.fileOperation) {
        switch (request.fileOperation->mode) {
        case AssistantFileOperationMode::inspect:
            return QStringLiteral("Scanning folder…");
        case AssistantFileOperationMode::plan:
            return QStringLiteral("Preparing file plan…");
        case AssistantFileOperationMode::execute:
            return QStringLiteral("Organizing files…");
        }
    }
    const bool files = request.payloadFlagIsSet(QStringLiteral("requiresFilesystemTools"));
    const bool fetch = request.payloadFlagIsSet(QStringLiteral("requiresFetchTools"));
    if (files && fetch)
        return QStringLiteral("Searching your computer and the web…");
    if (files)
        return QStringLiteral("Searching your computer…");
    if (fetch)
        return QStringLiteral("Searching the web…");
    return QStringLiteral("Working on it…");
}

// Turns a generated package into a conversational reply. The message is cleaned here, and callers
// return reply.content, so the chat and the caller get the same words.
AssistantReply chatTurnPackageReply(const AssistantReplyPackage& package)
{
    AssistantReply reply;
    reply.content = AssistantResponseSanitizer::sanitizeForUserFacingOutput(package.message);
    reply.structuredResult = package.structuredResult;
    reply.sourceRefs = package.sourceRefs;
    reply.actionSuggestions = package.actionSuggestions;
    reply.usedLocalContext = package.usedLocalContext;
    reply.routingMode = AssistantConversationRoutingMode::conversational;
    return reply;
}

struct AssistantPendingDescriptor {
    QString text;
    AssistantPendingMessageKind kind;
};

// Picks the waiting text for a plain reply by substrings of the lower-cased input. Summary words
// are tested first, so "summarize this article" shows Summarizing and not a research text. No
// match means no waiting message is shown.
std::optional<AssistantPendingDescriptor> conversationalPendingDescriptor(const QString& text,
                                                                          const std::function<bool(const QString&)>& looksLikeArticleRequest)
{
    const QString lower = text.toLower();
    for (const char* word : {"summary", "summarize", "summarise", "zusammen", "kurzfassung"}) {
        if (lower.contains(QLatin1String(word)))
            return AssistantPendingDescriptor{QStringLiteral("Summarizing…"), AssistantPendingMessageKind::summary};
    }
    for (const char* word : {"research", "article", "artikel", "paper", "how to", "anleitung"}) {
        if (!lower.contains(QLatin1String(word)))
            continue;
        // A research word alone is not enough for the article text: the given test has to agree.
        // Without the test, or when it says no, the first word found ends the loop with the plain
        // research text.
        if (looksLikeArticleRequest && looksLikeArticleRequest(text))
            return AssistantPendingDescriptor{QStringLiteral("Researching sources…"), AssistantPendingMessageKind::article};
        return AssistantPendingDescriptor{QStringLiteral("Researching…"), AssistantPendingMessageKind::research};
    }
    return std::nullopt;
}

}  // namespace

AssistantConversationRoutingMode AssistantChatTurns::RouteDecision::routingMode() const
{
    switch (kind) {
    case RouteKind::conversationalWithTools:
        return AssistantConversationRoutingMode::conversationalWithTools;
    case RouteKind::explicitAction:
        return AssistantConversationRoutingMode::explicitAction;
    case RouteKind::researchArticle:
        return AssistantConversationRoutingMode::researchArticle;
    case RouteKind::conversational:
        break;
    }
    return AssistantConversationRoutingMode::conversational;
}

AssistantChatTurns::AssistantChatTurns(AssistantMemoryStore& store, AccountDataScope& scope, Operations operations, QObject* parent)
    : QObject(parent), store_(store), scope_(scope), ops_(std::move(operations))
{
    connect(&store_, &AssistantMemoryStore::accountChanged, this, [this] {
        // The requests still being answered lost their answer as their account left: how, for
        // when it is back.
        for (auto it = answering_.cbegin(); it != answering_.cend(); ++it) {
            // The first reason stays. Someone who signs out and then signs in to another account
            // while a request is open is later told that they signed out, not that they switched.
            if (!leftWhileAnswering_.contains(it.key()))
                leftWhileAnswering_.insert(it.key(), store_.hasAccount() ? Unanswered::switchedAccount : Unanswered::signedOut);
        }
        // A card that ran while another account was shown gets its outcome when its account is
        // back, under its request, so it cannot run a second time.
        for (auto it = finishedAway_.begin(); it != finishedAway_.end();) {
            // An entry leaves the map only once its outcome was told. A card that is not in the
            // account now shown keeps its entry for the next account change.
            if (tellFinishedAway(it.key(), it.value()))
                it = finishedAway_.erase(it);
            else
                ++it;
        }
        // Once every other owner of the account's data has loaded it too (its notes, its file
        // changes): the cards are settled from what they hold.
        QMetaObject::invokeMethod(this, &AssistantChatTurns::settleFinishedCards, Qt::QueuedConnection);
    });
    // The chat may have loaded before these turns were made.
    settleFinishedCards();
}

// Keeps the outcome of a card whose account left while it ran. The lease is the one the run
// started with and no longer holds, so the account ids are compared instead; the same account
// signed in again counts as back.
void AssistantChatTurns::keepFinishedAway(const QUuid& card, FinishedAway away, const AccountDataLease& lease)
{
    // Its account may be back already: told now, before the request it answers ends.
    if (store_.accountLease().accountID == lease.accountID && scope_.isCurrent(store_.accountLease()) && tellFinishedAway(card, away))
        return;
    finishedAway_.insert(card, std::move(away));
}

bool AssistantChatTurns::tellFinishedAway(const QUuid& id, const FinishedAway& away)
{
    const std::optional<AssistantActionProposal> card = store_.actionProposal(id);
    // False when the shown account has no such card or the card already has an outcome. That keeps
    // a second reply from being written for a settled card.
    if (!card || card->status != AssistantActionStatus::pending)
        return false;
    AssistantActionRequest request;
    request.intent = away.intent.value_or(AssistantActionIntent::agentWorkflow);
    LogLine(kChatTurnsTag).text(QStringLiteral("A card that ran while its account was away is told now that it is back"))
        .kv(QStringLiteral("type"), rawValueOf(card->type));
    // An outcome without an intent came from an agent run, whose answer already went through
    // displayMessage, so its text is used as it is and cites no note. A direct action's raw result
    // still needs both steps.
    keepOutcome(*card, away.result.status, away.intent ? displayMessage(away.result) : away.result.userMessage, true,
                away.intent ? sourceRefsForActionResult(away.result, request) : QList<AssistantSourceReference>(), away.under);
    return true;
}

void AssistantChatTurns::settleFinishedCards()
{
    if (!store_.hasAccount())
        return;
    // Native commands get their replies first and without waiting. settleAccount ends by telling
    // every request still open that it was not answered, so a known outcome has to be in the chat
    // before that.
    settleUnansweredNativeCommands();
    startDetached(settleAccount(), QStringLiteral("assistant_settle_account"));
}

// Settles in three steps: replies owed for direct changes, outcomes owed to waiting cards, then a
// notice for requests nothing explains. Put earlier, the notice would call a request unanswered
// although its change was made.
QCoro::Task<void> AssistantChatTurns::settleAccount()
{
    // The turns may be destroyed while a step waits. The guard turns null then, and it is read
    // before any member is touched again.
    QPointer<AssistantChatTurns> guard(this);
    // Taken before the first await, so an account change during the steps makes tellUnanswered
    // return without writing into the chat shown by then.
    const AccountDataLease lease = store_.accountLease();
    if (ops_.settleDirectChanges) {
        QCoro::Task<void> settling = settleUnansweredDirectChanges();
        co_await std::move(settling);
        if (!guard)
            co_return;
    }
    if (ops_.actionAlreadyDone || ops_.whyCardCannotRun) {
        QCoro::Task<void> settling = settleFinished();
        co_await std::move(settling);
        if (!guard)
            co_return;
    }
    // What the changes did is under their requests now; what is left got no answer.
    tellUnanswered(lease);
}

QString AssistantChatTurns::notAnsweredReply(Unanswered why)
{
    switch (why) {
    case Unanswered::signedOut:
        return QStringLiteral("You signed out before this was answered. Send it again to get an answer.");
    case Unanswered::switchedAccount:
        return QStringLiteral("You switched accounts before this was answered. Send it again to get an answer.");
    case Unanswered::closed:
        break;
    }
    return QStringLiteral("Ploxen closed before this was answered. Send it again to get an answer.");
}

void AssistantChatTurns::tellUnanswered(const AccountDataLease& lease)
{
    if (!leaseHolds(lease))
        return;
    for (const auto& [asked, link] : unansweredRequests()) {
        // A request with no recorded reason was not being answered when an account left in this
        // session, so it is taken as cut off by the application closing. The reason is removed
        // with the telling, so it is used once.
        const Unanswered why = leftWhileAnswering_.value(asked, Unanswered::closed);
        leftWhileAnswering_.remove(asked);
        replyNotAnswered(asked, why);
    }
}

void AssistantChatTurns::replyNotAnswered(const QUuid& request, Unanswered why)
{
    LogLine(kChatTurnsTag).text(QStringLiteral("A request that got no answer is told so"))
        .kv(QStringLiteral("why"), why == Unanswered::closed ? QStringLiteral("closed")
                                   : why == Unanswered::signedOut ? QStringLiteral("signed out") : QStringLiteral("switched account"));
    AssistantReply reply;
    reply.content = notAnsweredReply(why);
    reply.verbatim = true;
    store_.insertAssistantMessageAfter(request, reply);
}

AssistantChatTurns::Answering::Answering(AssistantChatTurns& turns, AccountDataLease lease) : turns_(&turns), lease_(std::move(lease)) {}

// Counts one request for this guard. A null id, as when no message was kept, and a second call are
// ignored, so the destructor takes back exactly what was added.
void AssistantChatTurns::Answering::mark(const QUuid& request)
{
    if (!turns_ || request.isNull() || !request_.isNull())
        return;
    request_ = request;
    // A count and not a flag, because turns nest: processUserInput marks the request and
    // handleActionRequest marks it again. The count goes to 2 and back to 1 when the inner call
    // ends, and the request stays open until the outer one ends too.
    ++turns_->answering_[request];
}

// Runs on every way out of the coroutine that holds the guard, early returns included, so no
// return path has to close the request itself.
AssistantChatTurns::Answering::~Answering()
{
    if (turns_ && !request_.isNull())
        turns_->endAnswering(request_, lease_);
}

void AssistantChatTurns::endAnswering(const QUuid& request, const AccountDataLease& lease)
{
    const auto count = answering_.find(request);
    // Acts only when the last guard for the request goes. An inner guard lowers the count from 2
    // to 1 and stops here.
    if (count == answering_.end() || --count.value() > 0)
        return;
    answering_.erase(count);
    // Its account left while it was answered and is shown again, its load settled before this
    // turn ended: settled again now, what its change did (if any) before what was not answered.
    // An account still away settles it when it is back.
    if (leftWhileAnswering_.contains(request) && !leaseHolds(lease) && scope_.isCurrent(store_.accountLease())
        && store_.accountLease().accountID == lease.accountID)
        settleFinishedCards();
}

// Cuts an agent's answer down to what follows its first paragraph. "Moved the file.", a blank
// line, "Two are left.", a blank line and the list of actions give "Two are left."; an answer of
// one paragraph gives an empty text, and the caller then adds no reply.
QString AssistantChatTurns::wordsAfterTheConfirmedChange(const QString& answer)
{
    // The runtime says the confirmed change in its first paragraph and what the request went on
    // to say after a blank line; the list of actions taken is the application's own.
    const QString text = answer.trimmed();
    const qsizetype end = text.indexOf(QStringLiteral("\n\n"));
    if (end < 0)
        return QString();
    QString rest = text.mid(end + 2);
    const qsizetype actions = rest.indexOf(QStringLiteral("📝 Actions taken:"));
    if (actions >= 0)
        rest.truncate(actions);
    return rest.trimmed();
}

// Builds the key that ties a change's record to the message that asked for it. The same text is
// looked up in the records kept from earlier launches, so another prefix, letter case or id format
// would no longer find them.
QString AssistantChatTurns::nativeCommandLink(const QUuid& messageId)
{
    return QStringLiteral("chat:") + messageId.toString(QUuid::WithoutBraces).toUpper();
}

// The reverse of nativeCommandLink. A link with another prefix or a malformed id gives the null
// id, which tellKeptChanges skips.
QUuid AssistantChatTurns::messageOfLink(const QString& link)
{
    static const QString kChat = QStringLiteral("chat:");
    return link.startsWith(kChat) ? QUuid::fromString(QStringView(link).mid(kChat.size())) : QUuid();
}

// Lists the user messages still without a reply, with their links. The result is a list of its
// own, so callers can insert replies into the chat while they walk it.
QList<std::pair<QUuid, QString>> AssistantChatTurns::unansweredRequests() const
{
    QList<std::pair<QUuid, QString>> unanswered;
    const QList<AssistantChatMessage>& messages = store_.messages();
    for (qsizetype i = 0; i < messages.size(); ++i) {
        const AssistantChatMessage& asked = messages.at(i);
        // A request is answered when the message right after it is not the user's. With request A,
        // request B and one reply in that order, A is open and B is answered, which is why replies
        // are inserted under their own request and not just added at the end.
        const bool answered = i + 1 < messages.size() && messages.at(i + 1).role != AssistantMessageRole::user;
        const QString link = nativeCommandLink(asked.id);
        // Requests whose change or turn is still running are left out. Without this, settling
        // after an account change could tell the user that a request failed to get an answer just
        // before its answer arrives.
        if (asked.role == AssistantMessageRole::user && !answered && !nativeCommandsRunning_.contains(link) && !answering_.contains(asked.id))
            unanswered.append({asked.id, link});
    }
    return unanswered;
}

std::optional<AssistantChatMessage> AssistantChatTurns::newestRequest() const
{
    const QList<AssistantChatMessage>& messages = store_.messages();
    for (auto message = messages.crbegin(); message != messages.crend(); ++message)
        if (message->role == AssistantMessageRole::user)
            return *message;
    return std::nullopt;
}

QString AssistantChatTurns::newestRequestLink() const
{
    const std::optional<AssistantChatMessage> request = newestRequest();
    return request ? nativeCommandLink(request->id) : QString();
}

void AssistantChatTurns::settleUnansweredNativeCommands()
{
    if (!ops_.nativeCommandOutcome)
        return;
    for (const auto& [asked, link] : unansweredRequests()) {
        const std::optional<QString> said = ops_.nativeCommandOutcome(link);
        // A command with no known outcome, or a blank one, stays open here. The later settling
        // steps may still explain it, or tell it as unanswered.
        if (!said || said->trimmed().isEmpty())
            continue;
        LogLine(kChatTurnsTag).text(QStringLiteral("A typed command's change ended before its reply was kept; replied now"));
        AssistantReply reply;
        reply.routingMode = AssistantConversationRoutingMode::explicitAction;
        reply.content = *said;
        reply.verbatim = true;
        store_.insertAssistantMessageAfter(asked, reply);
    }
}

QCoro::Task<void> AssistantChatTurns::settleUnansweredDirectChanges()
{
    QPointer<AssistantChatTurns> guard(this);
    const AccountDataLease lease = store_.accountLease();
    // Called through a copy, so the function object does not depend on these turns staying alive
    // while its task waits.
    const auto settling = ops_.settleDirectChanges;
    // Hands the operation a way to tell the chat what it found. The callback may run after the
    // turns are gone, so it holds a guard and then answers false, meaning that nothing was told.
    Operations::TellKeptChanges tell = [guard, lease](QHash<QString, Operations::KeptChange> kept, std::function<void(bool)> then) {
        if (!guard) {
            then(false);
            return;
        }
        guard->tellKeptChanges(std::move(kept), lease, std::move(then));
    };
    QCoro::Task<void> settled = settling(std::move(tell));
    co_await std::move(settled);
}

void AssistantChatTurns::tellKeptChanges(QHash<QString, Operations::KeptChange> kept, AccountDataLease lease,
                                         std::function<void(bool told)> then)
{
    // The records belong to the account of the lease. If that account is no longer shown, false is
    // reported and nothing is written to the chat.
    if (!leaseHolds(lease)) {
        then(false);
        return;
    }
    const auto replyUnder = [this](const QUuid& asked, const Operations::KeptChange& change) {
        // A request with nothing but its intent is enough here, because the intent is all that
        // sourceRefsForActionResult reads from it.
        AssistantActionRequest request;
        request.intent = change.intent;
        AssistantReply reply;
        reply.routingMode = AssistantConversationRoutingMode::explicitAction;
        reply.content = displayMessage(change.result);
        reply.sourceRefs = sourceRefsForActionResult(change.result, request);
        store_.insertAssistantMessageAfter(asked, reply);
    };
    // First the requests the chat still holds without a reply. The loop over the records after it
    // handles those whose request is missing from the chat, and it relies on appendLostUserMessage
    // to accept the message before a reply is written.
    for (const auto& [asked, link] : unansweredRequests()) {
        const auto change = kept.constFind(link);
        if (change == kept.cend())
            continue;
        LogLine(kChatTurnsTag).text(QStringLiteral("A typed request's change ended before its reply was kept; replied now"))
            .kv(QStringLiteral("intent"), toString(change->intent))
            .kv(QStringLiteral("made"), change->result.status == AssistantActionResultStatus::success);
        replyUnder(asked, *change);
    }
    // The application died after the change's record was kept and before the chat's own save:
    // the record holds the request, which comes back with what became of it.
    for (auto change = kept.cbegin(); change != kept.cend(); ++change) {
        const QUuid asked = messageOfLink(change.key());
        if (change->asked.trimmed().isEmpty() || asked.isNull()
            || !store_.appendLostUserMessage(asked, change->asked, AssistantConversationRoutingMode::explicitAction))
            continue;
        LogLine(kChatTurnsTag).text(QStringLiteral("A typed request the chat had not kept when the application ended is back with its reply"))
            .kv(QStringLiteral("intent"), toString(change->intent))
            .kv(QStringLiteral("made"), change->result.status == AssistantActionResultStatus::success);
        replyUnder(asked, *change);
    }
    // On disk before the changes' records are closed: until then each next launch tells them again.
    // With nothing new told here, the wait is behind what another settling of this launch told.
    store_.keepNow(std::move(then));
}

QCoro::Task<void> AssistantChatTurns::settleFinished()
{
    QPointer<AssistantChatTurns> guard(this);
    const AccountDataLease lease = store_.accountLease();
    for (const AssistantActionProposal& card : store_.pendingActionProposals()) {
        // A card in this set is being looked up or run elsewhere, and that path keeps its outcome.
        if (confirming_.contains(card.id))
            continue;
        // Blocks the card while its outcome is looked up: confirmCard answers a click in the
        // meantime with "already processed" and starts nothing.
        confirming_.insert(card.id);
        std::optional<ActionResult> done;
        if (const auto looking = ops_.actionAlreadyDone) {
            done = co_await looking(card);
            if (!guard)
                co_return;
        }
        // Released before the account check, so a lookup that ends after an account change does
        // not leave the card blocked for the rest of the session.
        confirming_.remove(card.id);
        if (!leaseHolds(lease))
            co_return;
        if (done) {
            LogLine(kChatTurnsTag).text(QStringLiteral("A card's action had happened before its outcome was kept; kept now"))
                .kv(QStringLiteral("type"), rawValueOf(card.type));
            keepOutcome(card, done->status, displayMessage(*done), true, referencesOfCard(card, *done), requestOfCard(card));
            continue;
        }
        // A card the user can no longer have carried out does not wait for a click that would
        // only fail: it says why, under its request, where the user asks again.
        const std::optional<QString> impossible = ops_.whyCardCannotRun ? ops_.whyCardCannotRun(card) : std::nullopt;
        // The card in hand is a copy made before the awaits, so its status is read again from the
        // store. A card settled or removed in the meantime keeps what it has.
        if (impossible && store_.actionProposal(card.id) && store_.actionProposal(card.id)->status == AssistantActionStatus::pending) {
            LogLine(kChatTurnsTag).text(QStringLiteral("A waiting card's change can no longer be made; the card says so"))
                .kv(QStringLiteral("type"), rawValueOf(card.type));
            keepOutcome(card, AssistantActionResultStatus::failed, *impossible, true, {}, requestOfCard(card));
        }
    }
}

// Writes a card's end in one place: its status, an event and, when asked, a reply. Anything but
// success marks the card failed, an unavailable action included. The message comes back unchanged,
// so a caller can return it directly.
QString AssistantChatTurns::keepOutcome(const AssistantActionProposal& card, AssistantActionResultStatus status, const QString& message,
                                        bool reply, const QList<AssistantSourceReference>& references, const QUuid& under)
{
    const bool completed = status == AssistantActionResultStatus::success;
    store_.setActionProposalStatus(card.id, completed ? AssistantActionStatus::completed : AssistantActionStatus::failed);
    // A blank message records no event, though the card's status is still set.
    if (!message.trimmed().isEmpty()) {
        store_.recordEvent(QStringLiteral("assistant_action"), card.title, message,
                           {{QStringLiteral("type"), rawValueOf(card.type)},
                            {QStringLiteral("status"), completed ? QStringLiteral("completed") : QStringLiteral("failed")}});
    }
    // A finished agent run has already put its answer into the chat, so confirmCard passes false
    // for it; a second reply would repeat the answer.
    if (reply)
        replyWithAction(message, references, under);
    return message;
}

void AssistantChatTurns::replyWithAction(const QString& content, const QList<AssistantSourceReference>& references, const QUuid& under)
{
    AssistantReply reply;
    reply.content = content;
    reply.sourceRefs = references;
    reply.routingMode = AssistantConversationRoutingMode::explicitAction;
    store_.insertAssistantMessageAfter(under, reply);
}

// Takes apart the text written for editing a card. "Refine this action draft. Current plan: Buy
// milk", a line "Today at 3" and a line "Adjustment: at 5" give the title "Buy milk", the details
// "Today at 3" and the adjustment "at 5". Text without the opening, the plan or the marker gives
// no value and is treated as an ordinary message.
std::optional<AssistantChatTurns::Refinement> AssistantChatTurns::refinementRequest(const QString& text)
{
    static const QString kOpening = QStringLiteral("Refine this action draft.");
    static const QString kPlan = QStringLiteral("Current plan: ");
    QString body = text.trimmed();
    // Line ends are made uniform first, since the plan's title is cut at the first line feed and
    // the details are compared with the card's own.
    body.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (!body.startsWith(kOpening))
        return std::nullopt;
    body = body.mid(kOpening.size()).trimmed();
    if (!body.startsWith(kPlan))
        return std::nullopt;
    body = body.mid(kPlan.size());
    const qsizetype planEnd = body.indexOf(QLatin1Char('\n'));
    Refinement refinement;
    // The title runs to the end of its line. With no further line there is no room for a marker
    // either, so such a text ends up as no refinement.
    refinement.planTitle = (planEnd < 0 ? body : body.left(planEnd)).trimmed();
    QString rest = planEnd < 0 ? QString() : body.mid(planEnd + 1);
    // The last marker is the one the user typed after: a card's details may hold the word.
    static const Regex marker(QStringLiteral("(?m)^\\s*(?:Requested adjustment|Adjustment):"));
    qsizetype at = -1;
    qsizetype after = -1;
    for (const RegexMatch& m : marker.allMatches(rest)) {
        at = m.start();
        after = m.end();
    }
    if (at < 0)
        return std::nullopt;
    refinement.details = rest.left(at).trimmed();
    refinement.adjustment = rest.mid(after).trimmed();
    return refinement;
}

// Applies a refinement to a waiting card and returns what to tell the user. No value means no card
// fits or the card cannot be revised, and the text then goes on through the other readings.
std::optional<QString> AssistantChatTurns::refineCard(const Refinement& refinement)
{
    if (!ops_.reviseAction)
        return std::nullopt;
    // The card it was written from: the newest waiting one of that title and those details, else
    // of that title.
    std::optional<AssistantActionProposal> card;
    for (const AssistantActionProposal& pending : store_.pendingActionProposals()) {
        if (pending.title.trimmed() != refinement.planTitle)
            continue;
        // A match of title and details ends the search at once. A match of the title alone is only
        // remembered, so a later card that fits in full still wins.
        if (pending.details.trimmed() == refinement.details) {
            card = pending;
            break;
        }
        if (!card)
            card = pending;
    }
    if (!card)
        return std::nullopt;
    // The call with an empty adjustment only asks whether this card can be revised at all. If it
    // can, the user is told that nothing changed; if not, the text is left to the other readings.
    if (refinement.adjustment.isEmpty()) {
        if (!ops_.reviseAction(*card, QString()))
            return std::nullopt;
        return QStringLiteral("Nothing changed: the request holds no adjustment. Write the change after Adjustment, for example: at 5 pm "
                              "instead.");
    }
    // Three outcomes are kept apart: no value when the card takes no revision, an error that holds
    // the refusal in words, and a revised card. Only the last one changes the stored card.
    const std::optional<Result<Operations::RevisedCard, QString>> revised = ops_.reviseAction(*card, refinement.adjustment);
    if (!revised)
        return std::nullopt;
    if (!revised->ok())
        return revised->error();
    store_.reviseActionProposal(card->id, revised->value().title, revised->value().details, revised->value().payload);
    return QStringLiteral("Changed the draft: ") + revised->value().details + QStringLiteral(". Nothing is added until you click Run.");
}

// With a card waiting, such a reply runs the card, so the list holds only words that mean consent
// on their own. Any further word makes the reply an ordinary message.
bool AssistantChatTurns::isAffirmationOnly(const QString& text)
{
    return isOneOf(bareReply(text), {"yes", "yeah", "yep", "sure", "ok", "okay", "sounds good", "please do", "do it", "ja", "klar",
                                     "gern", "bitte", "passt"});
}

// resolvePendingClarification reads this to call off a reminder, so a "no" does not become the
// text of one.
bool AssistantChatTurns::isNegationOnly(const QString& text)
{
    return isOneOf(bareReply(text), {"no", "nope", "nah", "cancel", "never mind", "nevermind", "nein", "abbrechen", "doch nicht"});
}

bool AssistantChatTurns::shouldUseMessageComposer(const QString& text)
{
    const QString lower = text.toLower().trimmed();
    if (lower.isEmpty())
        return false;
    // These words take the text out of message drafting before the patterns are tried: "write an
    // article about email" names a mail word but asks for an article.
    for (const char* word : {"article", "artikel", "research", "how to", "anleitung"}) {
        if (lower.contains(QLatin1String(word)))
            return false;
    }
    static const Regex draft(QStringLiteral(
        "(?i)^\\s*(?:write|draft|compose|create|rewrite|polish|schreib(?:e)?|verfasse|erstelle|formuliere|überarbeite)\\b.*\\b(?:email|e-?mail|mail|message|nachricht)\\b"));
    // Catches an addressed message without an opening verb, such as "quick email to the landlord",
    // which the pattern before it misses because that one has to start with a writing verb.
    static const Regex addressed(QStringLiteral("(?i)\\b(?:email|e-?mail|message|nachricht)\\s+(?:to|an)\\b"));
    // A message to someone named however it is opened ("schick Tom eine SMS: ...", "sag Anna,
    // dass ..."), read as the AI keys read it.
    return (draft.isValid() && draft.matches(text)) || (addressed.isValid() && addressed.matches(text))
        || MultilingualCommandLexicon::messageToNameSaid(text).has_value();
}

bool AssistantChatTurns::isLikelyClarificationReply(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || trimmed.contains(QLatin1Char('?')) || isAffirmationOnly(trimmed))
        return false;
    // Up to twelve words count as an answer. A longer text is more likely a request of its own and
    // goes on through the other readings.
    return trimmed.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts).size() < 13;
}

// Walks the chat from the newest message back and returns the first cited note that still exists.
// Deleted notes are passed over, and without a usable citation the choice falls to firstNoteId.
std::optional<QUuid> AssistantChatTurns::latestReferencedNoteId() const
{
    const auto exists = [this](const QUuid& id) { return ops_.noteExists && ops_.noteExists(id); };
    const QList<AssistantChatMessage>& messages = store_.messages();
    for (auto message = messages.crbegin(); message != messages.crend(); ++message) {
        for (const AssistantSourceReference& reference : message->sourceRefs.value_or(QList<AssistantSourceReference>())) {
            if (reference.sourceType != AssistantKnowledgeSourceType::note || !reference.sourceRef.startsWith(QLatin1String("note:")))
                continue;
            // Skips the five characters of "note:" and takes the part up to the next colon, so a
            // reference that carries more after the id still gives the id.
            const QString first = reference.sourceRef.mid(5).split(QLatin1Char(':'), Qt::SkipEmptyParts).value(0);
            const QUuid id = QUuid::fromString(first);
            if (!id.isNull() && exists(id))
                return id;
        }
    }
    return ops_.firstNoteId ? ops_.firstNoteId() : std::nullopt;
}

std::optional<AssistantActionRequest> AssistantChatTurns::moveNoteToDrawerRequestIfNeeded(const QString& text) const
{
    return noteMove(text).request;
}

namespace {

// The notes a move's words name: those that hold every naming word, and among several, those
// not in the drawer already ("Pack die Einkaufsnotiz in Einkaufen" means the shopping note kept
// elsewhere, not one that Einkaufen already holds).
QList<QUuid> notesNamedBy(const NoteMoveCommandTable::Move& move, const QList<AssistantNamedNotes::Note>& notes)
{
    QList<QUuid> named = AssistantNamedNotes::notesNamed(move.naming, notes);
    // Narrowing applies only when several notes match. If every match is already in the target
    // drawer, the full list stays, and noteMove asks for more words instead of reporting that
    // nothing was found.
    if (named.size() > 1) {
        QList<QUuid> elsewhere;
        for (const AssistantNamedNotes::Note& candidate : notes)
            if (named.contains(candidate.id) && !AssistantDrawerNameParser::namesMatch(candidate.drawer, move.drawer))
                elsewhere.append(candidate.id);
        if (!elsewhere.isEmpty())
            named = elsewhere;
    }
    return named;
}

// Whether `move` is a note's move at all: one to a place that is no drawer, one that calls what
// it moves a note, and one whose words name a note there.
bool asksAMoveOfANote(const NoteMoveCommandTable::Move& move, const QList<AssistantNamedNotes::Note>& notes)
{
    return move.drawer.isEmpty() || move.saysNote || !AssistantNamedNotes::notesNamed(move.naming, notes).isEmpty();
}

}  // namespace

// Reads the text with the same two steps as noteMove, but from given drawers and notes, so it can
// be asked without an instance. The two have to stay alike, or a text taken for a move here would
// not be handled as one there.
bool AssistantChatTurns::asksToMoveANote(const QString& text, const QStringList& customCategories,
                                         const QList<AssistantNamedNotes::Note>& notes)
{
    const std::optional<NoteMoveCommandTable::Move> move = NoteMoveCommandTable::read(text, AssistantDrawerNameParser::knownDrawers(customCategories));
    return move && asksAMoveOfANote(*move, notes);
}

QString AssistantChatTurns::noSuchDrawerText(const QString& placeSaid, const QStringList& drawers)
{
    QStringList names;
    for (const QString& drawer : drawers)
        if (!drawer.trimmed().isEmpty())
            names << drawer.trimmed();
    // Joins the names as a sentence does: Work, Home and Ideas. A single name stands alone, and
    // blank names were dropped before.
    const QString listed = names.size() < 2 ? names.join(QString())
                                            : names.mid(0, names.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") + names.last();
    return QStringLiteral("There\u2019s no drawer called ") + placeSaid + QStringLiteral(", so nothing was moved; your drawers are ") + listed
           + QLatin1Char('.');
}

// Reads a text as a note move and ends in one of three ways: a request to offer as a card, a
// sentence that says why nothing moves, or neither when the text is no move. Nothing is changed
// here, so it can be called just to look.
AssistantChatTurns::NoteMove AssistantChatTurns::noteMove(const QString& text) const
{
    const QStringList drawers = AssistantDrawerNameParser::knownDrawers(ops_.customNoteCategories ? ops_.customNoteCategories() : QStringList());
    const std::optional<NoteMoveCommandTable::Move> reading = NoteMoveCommandTable::read(text, drawers);
    if (!reading)
        return {};
    // A place that is no drawer: said so, with the drawers there are, before any note is looked for.
    if (reading->drawer.isEmpty())
        return {std::nullopt, noSuchDrawerText(reading->placeSaid, drawers)};
    const QList<AssistantNamedNotes::Note> notes = ops_.notes ? ops_.notes() : QList<AssistantNamedNotes::Note>();
    if (!asksAMoveOfANote(*reading, notes))
        return {};
    const QString& drawer = reading->drawer;
    // The note its words name, where they name one; the one the chat cited last only where they
    // name none.
    std::optional<QUuid> note;
    const QStringList& naming = reading->naming;
    // Words that name a note need the list of notes to be searched. Without such words, or without
    // the list, the note cited last in the chat is used.
    if (naming.isEmpty() || !ops_.notes) {
        note = latestReferencedNoteId();
    } else {
        const QList<QUuid> named = notesNamedBy(*reading, notes);
        // Said without quotes: the chat shows none.
        const QString said = naming.join(QLatin1Char(' '));
        if (named.isEmpty())
            return {std::nullopt, QStringLiteral("I couldn\u2019t find a note about ") + said + QStringLiteral(", so nothing was moved.")};
        // Several matches move nothing, as a guess could move the wrong note. The first line holds
        // the count, so the limit of three leaves room for two or three titles at most: with five
        // matches the titles listed are followed by a line that counts the rest.
        if (named.size() > 1) {
            QStringList lines{QString::number(named.size()) + QStringLiteral(" notes match ") + said + QStringLiteral(", so nothing was moved:")};
            for (const AssistantNamedNotes::Note& candidate : notes) {
                if (named.contains(candidate.id) && lines.size() <= 3)
                    lines.append(QStringLiteral("- ") + noteTitle(candidate.text));
            }
            // The first line is not a note, so one is taken off the line count to get the number
            // of titles shown. The difference to all matches is what the last line reports.
            if (named.size() > lines.size() - 1)
                lines.append(QStringLiteral("- and ") + QString::number(named.size() - (lines.size() - 1)) + QStringLiteral(" more"));
            lines.append(QStringLiteral("Say a few more words of the one you mean."));
            return {std::nullopt, lines.join(QLatin1Char('\n'))};
        }
        note = named.first();
    }
    if (!note)
        return {};
    // An unknown current drawer skips the "already in" answer and leaves the starting drawer out
    // of the payload; the move is still offered.
    const std::optional<QString> from = ops_.noteDrawer ? ops_.noteDrawer(*note) : std::nullopt;
    // A note already in the drawer asked for moves nowhere: said so, and no card to click.
    if (from && from->trimmed().compare(drawer.trimmed(), Qt::CaseInsensitive) == 0)
        return {std::nullopt, QStringLiteral("That note is already in ") + *from + QLatin1Char('.')};
    AssistantActionRequest request;
    request.intent = AssistantActionIntent::moveNoteToDrawer;
    request.title = QStringLiteral("Move note");
    // The card names the note it moves, so the user knows which one the click changes.
    const QString named = ops_.noteText ? noteTitle(ops_.noteText(*note).value_or(QString())) : QString();
    request.details = named.isEmpty() ? QStringLiteral("Move note to ") + drawer
                                      : QStringLiteral("Move \u201C") + named + QStringLiteral("\u201D to ") + drawer;
    request.payload = {{QStringLiteral("noteId"), note->toString(QUuid::WithoutBraces).toUpper()}, {QStringLiteral("categoryName"), drawer}};
    // Where it was when the card was made: a note found in the card's drawer later was moved.
    if (from)
        request.payload.insert(QStringLiteral("fromCategoryName"), *from);
    // A move waits for the user's click on its card.
    request.requiresConfirmation = true;
    request.executionMode = AssistantActionExecutionMode::confirmRequired;
    request.resolvedFeature = AssistantActionResolvedFeature::notes;
    request.resultKind = AssistantActionResultKind::actionResult;
    return {request, std::nullopt};
}

// Offers a move and returns what noteMove found, so the caller can tell a card, a spoken refusal
// and no move apart.
QCoro::Task<AssistantChatTurns::NoteMove> AssistantChatTurns::offerNoteMove(QString text, QMap<QString, QString> payload)
{
    NoteMove move = noteMove(text);
    if (move.request) {
        // The caller's entries are put in after the move's own, so an entry with the same key
        // replaces the one noteMove wrote.
        for (auto entry = payload.cbegin(); entry != payload.cend(); ++entry)
            move.request->payload.insert(entry.key(), entry.value());
        QCoro::Task<QString> offering = handleActionRequest(*move.request, text, AssistantConversationRoutingMode::explicitAction);
        co_await std::move(offering);
    } else if (move.told) {
        replyWithAction(*move.told);
    }
    co_return move;
}

// Makes a short title from the first line that is not blank, with its white space reduced to
// single spaces. A note of blank lines gives an empty title, and noteMove then words its card
// without one.
QString AssistantChatTurns::noteTitle(const QString& text)
{
    static const Regex whiteSpace(QStringLiteral("\\s+"));
    QString line;
    for (const QString& candidate : text.split(QLatin1Char('\n'))) {
        line = whiteSpace.replace(candidate, QStringLiteral(" ")).trimmed();
        if (!line.isEmpty())
            break;
    }
    constexpr qsizetype kLongest = 60;
    if (line.size() <= kLongest)
        return line;
    QString cut = line.left(kLongest);
    // The cut goes back to a word's end only if that keeps more than half the length. With the
    // last space at 55 the title keeps 55 characters; with the last space at 20 it keeps all 60,
    // because cutting there would leave too little to recognise the note.
    if (const qsizetype space = cut.lastIndexOf(QLatin1Char(' ')); space > kLongest / 2)
        cut.truncate(space);
    return cut.trimmed() + QStringLiteral("\u2026");
}

QList<AssistantSourceReference> AssistantChatTurns::sourceRefsForActionResult(const ActionResult& result,
                                                                             const AssistantActionRequest& request) const
{
    using I = AssistantActionIntent;
    // A lookup's answer cites what it rests on.
    if (result.status == AssistantActionResultStatus::success && request.intent == I::runAIResearch)
        return result.sources;
    // Of the other actions, those that leave a note behind cite it, and only after success; a
    // failed one has nothing to point to.
    if (result.status != AssistantActionResultStatus::success
        || (request.intent != I::createNote && request.intent != I::createTask && request.intent != I::moveNoteToDrawer))
        return {};
    const QString ref = result.createdObjectRef.value_or(QString()).trimmed();
    if (ref.isEmpty())
        return {};
    const QUuid id = QUuid::fromString(ref);
    // The note's current text is preferred for the snippet. If it cannot be read, the action's own
    // message takes its place, and a fixed sentence follows if that is blank too.
    std::optional<QString> text = !id.isNull() && ops_.noteText ? ops_.noteText(id) : std::nullopt;
    static const Regex whiteSpace(QStringLiteral("\\s+"));
    QString snippet = whiteSpace.replace(text.value_or(result.userMessage).trimmed(), QStringLiteral(" ")).left(160);
    if (snippet.isEmpty())
        snippet = QStringLiteral("Saved to Notes.");
    AssistantSourceReference reference;
    reference.sourceType = AssistantKnowledgeSourceType::note;
    reference.title = request.intent == I::moveNoteToDrawer ? QStringLiteral("Moved note") : QStringLiteral("Saved note");
    reference.snippet = snippet;
    reference.timestamp = Date::fromDateTime(QDateTime::currentDateTimeUtc());
    // Written in the form latestReferencedNoteId reads. That is how a "move it to Work" right
    // after a note was saved finds that note.
    reference.sourceRef = QStringLiteral("note:") + ref;
    reference.sourceDomain = AssistantKnowledgeDomain::local;
    reference.syncState = AssistantKnowledgeSyncState::local;
    return {reference};
}

// A stored card holds a type and not an intent, so the type is mapped back first. An unmapped type
// counts as an agent workflow, which cites nothing here.
QList<AssistantSourceReference> AssistantChatTurns::referencesOfCard(const AssistantActionProposal& card, const ActionResult& result) const
{
    AssistantActionRequest request;
    request.intent = intentOf(card.type).value_or(AssistantActionIntent::agentWorkflow);
    return sourceRefsForActionResult(result, request);
}

std::optional<AssistantChatTurns::PendingDescriptor> AssistantChatTurns::pendingDescriptor(const AssistantActionRequest& request,
                                                                                          const std::optional<QString>& triggeringInput) const
{
    // Only research shows a waiting message on the direct road; the other direct actions put their
    // reply in when they are done.
    if (request.intent != AssistantActionIntent::runAIResearch)
        return std::nullopt;
    QString topic;
    // The request's own query comes before the typed text here, because the wording of the topic
    // picks the waiting text.
    if (request.payload.contains(QStringLiteral("query")))
        topic = request.payload.value(QStringLiteral("query"));
    else
        topic = triggeringInput.value_or(request.details);
    topic = topic.trimmed();
    if (ops_.looksLikeArticleRequest && ops_.looksLikeArticleRequest(topic))
        return PendingDescriptor{QStringLiteral("Researching sources…"), AssistantPendingMessageKind::article};
    const QString lower = topic.toLower();
    const auto mentions = [&lower](std::initializer_list<const char*> words) {
        return std::any_of(words.begin(), words.end(), [&lower](const char* word) { return lower.contains(QLatin1String(word)); });
    };
    // The order decides for mixed topics: "summary of how to plant trees" shows Summarizing, since
    // the summary words are tried before the guide words.
    if (mentions({"summary", "summariz", "summaris", "zusammen", "kurzfass"}))
        return PendingDescriptor{QStringLiteral("Summarizing…"), AssistantPendingMessageKind::summary};
    if (mentions({"how to", "guide", "anleitung"}))
        return PendingDescriptor{QStringLiteral("Building guide…"), AssistantPendingMessageKind::research};
    return PendingDescriptor{QStringLiteral("Researching…"), AssistantPendingMessageKind::research};
}

// Turns a result into the words the chat shows. The cancel marker is looked for first, so it
// cannot reach the user through the other branches. A recovery hint is added only to a result that
// did not succeed.
QString AssistantChatTurns::displayMessage(const ActionResult& result)
{
    if (result.userMessage == kCancelledMarker)
        return QStringLiteral("Canceled. I kept the progress and results I already found below.");
    const std::optional<QString> hint = result.recoverySuggestion ? std::optional<QString>(result.recoverySuggestion->trimmed()) : std::nullopt;
    if (result.status != AssistantActionResultStatus::success && hint && !hint->isEmpty())
        return AssistantResponseSanitizer::mergeFailureMessage(result.userMessage, hint);
    return AssistantResponseSanitizer::sanitizeForUserFacingOutput(result.userMessage);
}

// Maps an intent to the type stored on a card. Any intent without a type of its own is kept as an
// agent workflow, so confirming such a card sends it down the agent road.
AssistantActionType AssistantChatTurns::actionType(AssistantActionIntent intent)
{
    using I = AssistantActionIntent;
    using T = AssistantActionType;
    switch (intent) {
    case I::createNote: return T::createNote;
    case I::moveNoteToDrawer: return T::moveNoteToDrawer;
    case I::createTask: return T::createTask;
    case I::createReminder: return T::createReminder;
    case I::createCalendarEvent: return T::createCalendarTask;
    case I::startWorkTimer: return T::startWorkTimer;
    case I::pauseWorkTimer: return T::pauseWorkTimer;
    case I::resumeWorkTimer: return T::resumeWorkTimer;
    case I::stopWorkTimer: return T::stopWorkTimer;
    case I::runAIResearch: return T::runAIResearch;
    case I::openRecentMeeting: return T::openRecentMeeting;
    default: return T::agentWorkflow;
    }
}

// The reverse of actionType for the types a card can hold, and the two have to be changed
// together. Calendar entries have different names on the two sides: createCalendarEvent is stored
// as createCalendarTask.
std::optional<AssistantActionIntent> AssistantChatTurns::intentOf(AssistantActionType type)
{
    using I = AssistantActionIntent;
    using T = AssistantActionType;
    switch (type) {
    case T::createNote: return I::createNote;
    case T::moveNoteToDrawer: return I::moveNoteToDrawer;
    case T::createTask: return I::createTask;
    case T::createReminder: return I::createReminder;
    case T::createCalendarTask: return I::createCalendarEvent;
    case T::startWorkTimer: return I::startWorkTimer;
    case T::pauseWorkTimer: return I::pauseWorkTimer;
    case T::resumeWorkTimer: return I::resumeWorkTimer;
    case T::stopWorkTimer: return I::stopWorkTimer;
    case T::runAIResearch: return I::runAIResearch;
    case T::openRecentMeeting: return I::openRecentMeeting;
    case T::agentWorkflow: return I::agentWorkflow;
    }
    return std::nullopt;
}

// Builds the payload a confirmed card runs with from a copy, so the stored card keeps its own. The
// chosen pointer refers into the card's list of actions, so the card has to outlive the call.
QMap<QString, QString> AssistantChatTurns::confirmationPayload(const AssistantActionProposal& card, const std::optional<QString>& selectedNextActionId)
{
    QMap<QString, QString> payload = card.payload;
    const AssistantAgentStructuredNextActionPayload* chosen = nullptr;
    if (selectedNextActionId) {
        for (const auto& action : card.nextActions) {
            if (action.id == *selectedNextActionId)
                chosen = &action;
        }
    }
    // Also reached when an id was given but no action carries it, so an outdated id falls back to
    // the card's own confirmation.
    if (!chosen) {
        // A plain confirmation confirms the card's primary runtime action.
        for (const auto& action : card.nextActions) {
            // The first confirming action is held and gives way only to a primary one. The first
            // primary action therefore wins wherever it stands, and without a primary the first
            // confirming action does.
            if (action.isRuntimeConfirmationAction() && (!chosen || (action.style == AssistantAgentStructuredNextActionStyle::primary
                                                                      && chosen->style != AssistantAgentStructuredNextActionStyle::primary)))
                chosen = &action;
        }
    }
    if (!chosen)
        return payload;
    if (const auto confirmed = chosen->runtimeConfirmedActionId())
        payload.insert(QStringLiteral("confirmedActionId"), *confirmed);
    // A selection already in the payload is kept, while the confirmed action's id before it
    // replaces any older value.
    if (!payload.contains(QStringLiteral("selectedNextActionId")))
        payload.insert(QStringLiteral("selectedNextActionId"), chosen->id);
    return payload;
}

QString AssistantChatTurns::presentFinderInstructions(const QUuid& id)
{
    return AssistantFileWorkflowInstructions::presentFinderInstructions(store_, id, ops_.desktop);
}

QString AssistantChatTurns::presentTerminalCommands(const QUuid& id)
{
    return AssistantFileWorkflowInstructions::presentTerminalCommands(store_, id);
}

// Both tests are needed: the scope has to accept the lease as current, and the store has to be
// showing the chat of that same lease. It is asked again after an await, because the account can
// change at any of them.
bool AssistantChatTurns::leaseHolds(const AccountDataLease& lease) const
{
    return scope_.isCurrent(lease) && store_.accountLease() == lease;
}

// Picks the road for a text that no earlier reading took. Explicit actions come first, then
// research, then the agent, and each router can decline by returning nothing. An unbound router is
// skipped, and the end of the list is a plain reply with no request.
AssistantChatTurns::RouteDecision AssistantChatTurns::routeDecision(const QString& input) const
{
    if (ops_.routeExplicitAction) {
        if (auto request = ops_.routeExplicitAction(input))
            return {RouteKind::explicitAction, std::move(request)};
    }
    // The to-do list asked for is the chat's own reply, read from the To Do drawer: no agent run
    // looks at files for it ("read me my task list").
    if (MultilingualCommandLexicon::asksForTheToDoList(input))
        return {};
    if (ops_.routeResearch) {
        if (auto request = ops_.routeResearch(input))
            return {RouteKind::researchArticle, std::move(request)};
    }
    if (ops_.routeToAgent) {
        const bool canary = ops_.useAssistant2Canary && ops_.useAssistant2Canary();
        // Passed as a function, so the chat is copied and filtered only if the agent router asks
        // for it. The messages come newest first, without the turns that asked to forget
        // something, because those repeat what was to be forgotten.
        const auto recentUserMessages = [this] {
            QStringList contents;
            const QList<AssistantChatMessage> messages = AssistantForgetRequests::withoutForgetTurns(store_.messages());
            for (auto message = messages.crbegin(); message != messages.crend(); ++message) {
                if (message->role == AssistantMessageRole::user)
                    contents << message->content;
            }
            return contents;
        };
        if (auto request = ops_.routeToAgent(input, canary, recentUserMessages))
            return {RouteKind::conversationalWithTools, std::move(request)};
    }
    return {};
}

void AssistantChatTurns::updatePreferredUserNameIfPresent(const QString& text)
{
    // Each pattern takes a single word of 2 to 31 characters: one letter and 1 to 30 letters,
    // apostrophes or hyphens. Building them once keeps that cost off every message.
    static const std::array<Regex, 4> patterns{
        Regex(QStringLiteral("(?i)\\bmy name is\\s+([a-zA-ZÀ-ÖØ-öø-ÿ][a-zA-ZÀ-ÖØ-öø-ÿ'\\-]{1,30})")),
        Regex(QStringLiteral("(?i)\\bcall me\\s+([a-zA-ZÀ-ÖØ-öø-ÿ][a-zA-ZÀ-ÖØ-öø-ÿ'\\-]{1,30})")),
        Regex(QStringLiteral("(?i)\\bich bin\\s+([a-zA-ZÀ-ÖØ-öø-ÿ][a-zA-ZÀ-ÖØ-öø-ÿ'\\-]{1,30})")),
        Regex(QStringLiteral("(?i)\\bnenn mich\\s+([a-zA-ZÀ-ÖØ-öø-ÿ][a-zA-ZÀ-ÖØ-öø-ÿ'\\-]{1,30})")),
    };
    for (const Regex& pattern : patterns) {
        const auto match = pattern.isValid() ? pattern.firstMatch(text) : std::nullopt;
        if (!match || !match->hasGroup(1))
            continue;
        const QString name = normalizeDisplayName(match->captured(1));
        // A match that normalises to nothing does not end the search; the next pattern is tried.
        // The first usable name is stored and the rest are skipped.
        if (!name.isEmpty()) {
            store_.setPreferredUserName(name);
            return;
        }
    }
}

// Takes a text as the answer to an open question about a reminder. No value means it was not taken
// as one; the question then stays open and the text goes on through the other readings.
QCoro::Task<std::optional<QString>> AssistantChatTurns::resolvePendingClarification(QString text, AssistantActionRequest pending)
{
    if (pending.intent != AssistantActionIntent::createReminder)
        co_return std::nullopt;
    const QString trimmed = text.trimmed();
    // A "yes" says nothing about what the reminder should say, so it does not become the
    // reminder's text.
    if (trimmed.isEmpty() || isAffirmationOnly(trimmed))
        co_return std::nullopt;
    AssistantReply reply;
    reply.routingMode = AssistantConversationRoutingMode::explicitAction;
    // A plain "no" to the question calls the reminder off instead of becoming its text.
    if (isNegationOnly(trimmed)) {
        store_.setPendingClarificationRequest(std::nullopt);
        reply.content = QStringLiteral("Okay, no reminder.");
        store_.appendAssistantMessage(reply);
        co_return reply.content;
    }
    std::optional<qint64> minutes = strictInteger(pending.payload.value(QStringLiteral("offsetMinutes")));
    // Asked for at a moment ("tomorrow at 8"): due then, however long the answer took; a moment
    // that passed meanwhile is refused when it is carried out, as on every road.
    const std::optional<Date> due = AssistantActionRouter::dueAtIn(pending.payload);
    // The minutes are counted again from the moment asked for and replace the stored offset, which
    // has aged while the question was open. Rounding goes up with a floor of one: 90 seconds ahead
    // gives 2 minutes, and a moment already past gives 1 and keeps its due time for the later
    // check.
    if (due)
        minutes = std::max<qint64>(1, static_cast<qint64>(std::ceil(due->secondsSince(Date::fromDateTime(QDateTime::currentDateTimeUtc())) / 60.0)));
    store_.setPendingClarificationRequest(std::nullopt);
    if (!minutes || *minutes < 1) {
        reply.content = QStringLiteral("What should the reminder say?");
        store_.appendAssistantMessage(reply);
        co_return reply.content;
    }
    AssistantActionRequest completed = pending;
    completed.details = trimmed + QStringLiteral(" (") + QString::number(*minutes) + QStringLiteral("m)");
    // The payload is replaced and not extended, so leftovers of the half-finished request do not
    // travel along. The due moment is the one entry put back.
    completed.payload = {{QStringLiteral("text"), trimmed}, {QStringLiteral("offsetMinutes"), QString::number(*minutes)}};
    if (due)
        completed.payload.insert(AssistantActionRouter::kDueAtKey, AssistantActionRouter::dueAtValue(*due));
    completed.requiresConfirmation = false;
    completed.executionMode = AssistantActionExecutionMode::direct;
    completed.resultKind = AssistantActionResultKind::actionResult;
    // The prompt and the partial mark both have to go. handleActionRequest takes either as a sign
    // that something is missing and would ask the question again.
    completed.clarificationPrompt.reset();
    completed.isPartial = false;
    co_return co_await handleActionRequest(completed, trimmed, AssistantConversationRoutingMode::explicitAction);
}

// Reads the fact out of a request to remember it: "Please remember that my locker is 12." gives
// "my locker is 12". After "remember" a "that" or a colon is required, so "remember to buy milk"
// is not taken as a fact.
std::optional<QString> AssistantChatTurns::factToRemember(const QString& text)
{
    static const Regex asks(QStringLiteral(
        R"((?i)^\s*(?:(?:hey|ok|okay|please|and)[\s,]+)*(?:(?:can you |could you |i want you to |i'd like you to )?(?:please )?(?:remember|keep in mind|don't forget|do not forget|never forget)(?:\s+that|\s*:)|for (?:future reference|the record)[\s,:]*)\s+(.+?)[\s.!]*$)"));
    // Only the first 600 characters are read, which bounds both the matching and the length of a
    // kept fact.
    const std::optional<RegexMatch> match = asks.firstMatch(text.left(600));
    if (!match)
        return std::nullopt;
    const QString fact = match->captured(1).trimmed();
    // "remember that" alone, or a question ("remember that we talked about…?"), is no fact.
    if (fact.split(QLatin1Char(' '), Qt::SkipEmptyParts).size() < 2 || fact.endsWith(QLatin1Char('?')))
        return std::nullopt;
    return fact;
}

QString AssistantChatTurns::factSaidBack(const QString& fact)
{
    static const QList<std::pair<Regex, QString>> swaps{
        {Regex(QStringLiteral(R"((?i)\bI['\x{2019}]m\b)")), QStringLiteral("you\u2019re")},
        {Regex(QStringLiteral(R"((?i)\bI['\x{2019}]ve\b)")), QStringLiteral("you\u2019ve")},
        {Regex(QStringLiteral(R"(\bI\b)")), QStringLiteral("you")},
        {Regex(QStringLiteral(R"((?i)\bmy\b)")), QStringLiteral("your")},
        {Regex(QStringLiteral(R"((?i)\bmine\b)")), QStringLiteral("yours")},
        {Regex(QStringLiteral(R"((?i)\bme\b)")), QStringLiteral("you")},
    };
    // Word by word, so a swapped word is not swapped again.
    QStringList words = fact.split(QLatin1Char(' '));
    for (qsizetype i = 0; i < words.size(); ++i) {
        if (i + 1 < words.size() && words.at(i).compare(QLatin1String("I"), Qt::CaseSensitive) == 0
            && words.at(i + 1).compare(QLatin1String("am"), Qt::CaseInsensitive) == 0) {
            words[i] = QStringLiteral("you");
            words[i + 1] = QStringLiteral("are");
            ++i;
            continue;
        }
        for (const auto& [pattern, replacement] : swaps) {
            if (pattern.matches(words.at(i))) {
                words[i] = pattern.replace(words.at(i), replacement);
                break;
            }
        }
    }
    return words.join(QLatin1Char(' '));
}

// Forgets facts and everything in the chat that repeats them, and returns the reply. No value
// means the text was no memory request after all, and it is then handled like any other message.
std::optional<QString> AssistantChatTurns::forgetRemembered(const AssistantForgetRequests::Request& request)
{
    const QList<AssistantChatMessage>& messages = store_.messages();
    std::function<bool(const QString&)> named;
    if (request.subject.isEmpty()) {
        // "forget that" right after a fact was remembered: that fact. Said at any other time it
        // is no memory request ("forget it" as in never mind).
        std::optional<QString> justRemembered;
        const QList<AssistantChatMessage> turns = AssistantForgetRequests::withoutForgetTurns(messages);
        for (auto message = turns.crbegin(); message != turns.crend(); ++message) {
            if (message->role == AssistantMessageRole::user) {
                justRemembered = factToRemember(message->content);
                break;
            }
        }
        const QStringList newest = store_.rememberedFacts(1);
        // The fact from the user's latest message has to be the newest one stored. If the user
        // wrote something else since, "forget that" does not reach back to an older fact.
        if (!justRemembered || newest.isEmpty() || newest.first() != *justRemembered)
            return std::nullopt;
        named = [fact = *justRemembered](const QString& candidate) { return candidate == fact; };
    } else {
        named = [subject = request.subject](const QString& fact) { return AssistantForgetRequests::names(fact, subject); };
    }
    const QStringList facts = store_.rememberedFacts(std::numeric_limits<qsizetype>::max());
    const bool anyNamed = std::any_of(facts.cbegin(), facts.cend(), named);
    // Words that match no fact count as a memory request only if they speak of memory. In that
    // case the code goes on, forgets nothing and says so.
    if (!anyNamed && !request.namesMemory)
        return std::nullopt;

    // The facts really removed are what the rest works from: the topic, the messages and the
    // summary are cleaned of these and of no others.
    const QStringList forgotten = store_.forgetFacts(named);
    const auto quotesForgotten = [&forgotten](const QString& text) {
        return std::any_of(forgotten.cbegin(), forgotten.cend(),
                           [&text](const QString& fact) { return AssistantForgetRequests::quotes(fact, text); });
    };
    // The topic the remembering left (its request, or the reply saying the fact back) goes too,
    // so the next small talk does not bring the fact back.
    AssistantThreadMetadata thread = store_.threadMetadata();
    for (const QString& fact : forgotten) {
        // The topic may hold the fact as typed, as said back in the reply or as a quote, so all
        // three are tested. Once it is reset, the first condition skips the test for the remaining
        // facts.
        if (thread.lastTopicAnchor && (thread.lastTopicAnchor->contains(fact, Qt::CaseInsensitive)
                                       || thread.lastTopicAnchor->contains(factSaidBack(fact), Qt::CaseInsensitive)
                                       || AssistantForgetRequests::quotes(fact, *thread.lastTopicAnchor))) {
            thread.lastTopicAnchor.reset();
            store_.setThreadMetadata(thread);
        }
    }
    // The turns that remembered them go too: the chat hands its recent turns to the model.
    QList<QUuid> remembering;
    for (qsizetype i = 0; i < messages.size(); ++i) {
        const AssistantChatMessage& message = messages[i];
        const std::optional<QString> fact = message.role == AssistantMessageRole::user ? factToRemember(message.content) : std::nullopt;
        if (!fact || !forgotten.contains(*fact))
            continue;
        remembering.append(message.id);
        // The reply goes with its request only if it has the opening of a remembering reply;
        // another answer that happens to stand there is left to the quote check below.
        if (i + 1 < messages.size() && messages[i + 1].role == AssistantMessageRole::assistant
            && messages[i + 1].content.startsWith(kRememberedReplyStart))
            remembering.append(messages[i + 1].id);
    }
    // So do the exchanges that quoted them: an answer that said the fact with the question it
    // answered, a question that carried it with its answer. Forget requests stay where the user
    // typed them; nothing reads them for a model.
    if (!forgotten.isEmpty()) {
        QSet<QUuid> read;
        for (const AssistantChatMessage& message : AssistantForgetRequests::withoutForgetTurns(messages))
            read.insert(message.id);
        // Tells whether an index holds a message that may be taken out. It also covers the index
        // before the first and after the last message, so the partner lookup below needs no bounds
        // check. A reply still being written is left alone.
        const auto readable = [&](qsizetype i) { return i >= 0 && i < messages.size() && read.contains(messages[i].id) && !messages[i].pending(); };
        for (qsizetype i = 0; i < messages.size(); ++i) {
            if (!readable(i) || !quotesForgotten(messages[i].content))
                continue;
            remembering.append(messages[i].id);
            const bool answer = messages[i].role == AssistantMessageRole::assistant;
            // An answer's partner is the question before it and a question's partner is the answer
            // after it. The roles are compared too, so two requests in a row are not removed as a
            // pair.
            const qsizetype other = answer ? i - 1 : i + 1;
            if (readable(other) && messages[other].role == (answer ? AssistantMessageRole::user : AssistantMessageRole::assistant))
                remembering.append(messages[other].id);
        }
        store_.forgetFromSummary(quotesForgotten);
    }
    // Removal waits until both passes are done. The passes work with neighbouring positions in the
    // store's own list, and taking a message out earlier would shift them.
    for (const QUuid& id : remembering)
        store_.removeMessage(id);
    if (!forgotten.isEmpty() && ops_.dropForgottenKnowledge)
        ops_.dropForgottenKnowledge();
    LogLine(kChatTurnsTag).text(QStringLiteral("Remembered facts forgotten")).kv(QStringLiteral("count"), qint64(forgotten.size()));
    return forgotten.isEmpty() ? AssistantForgetRequests::nothingToForgetReply : AssistantForgetRequests::forgotReply(forgotten.size());
}

// Runs the whole ladder for one typed message and returns its reply. The first reading that takes
// the text ends the turn, so the order of the steps is part of the behaviour; moving one can hand
// its texts to another. Each step logs the message itself, because the routing mode stored with it
// depends on who takes it.
QCoro::Task<QString> AssistantChatTurns::processUserInput(QString input)
{
    QPointer<AssistantChatTurns> guard(this);
    const AccountDataLease lease = store_.accountLease();
    if (!lease.accountID)
        co_return kSignIn;
    const QString text = input.trimmed();
    if (text.isEmpty())
        co_return QStringLiteral("I need a prompt to help.");
    // A name is picked up from any message and does not end the turn, so "call me" with a name
    // followed by a request still has the request answered.
    updatePreferredUserNameIfPresent(text);

    // While this turn runs its request is being answered; a request whose answer an account
    // change took is told so when its account is back.
    Answering answering(*this, lease);
    // Slash commands come before every other reading and return from here, so nothing after this
    // has to expect a text that starts with a slash.
    if (text.startsWith(QLatin1Char('/'))) {
        answering.mark(store_.appendUserMessage(text, AssistantConversationRoutingMode::conversational).value_or(QUuid()));
        const std::optional<QString> answer = co_await store_.runSlashCommand(text);
        if (!guard)
            co_return kAccountChanged;
        co_return leaseHolds(lease) ? answer.value_or(QString()) : kAccountChanged;
    }

    // The request's own message: every reply of this turn goes under it, whatever other requests
    // (said with the agent's keys, typed meanwhile) were answered while this one waited.
    bool logged = false;
    QUuid asked;
    // Stores the user's message once per turn. Later calls do nothing, so the mode of the first
    // one stays and the message is not added twice when a reading logs it and then declines.
    const auto logUser = [&](AssistantConversationRoutingMode mode) {
        if (!logged) {
            asked = store_.appendUserMessage(text, mode).value_or(QUuid());
            answering.mark(asked);
        }
        logged = true;
    };

    // A writing job skips both clarification attempts: its text is the job, not an answer.
    const bool inlineWriting = AssistantActionRouter::isInlineWritingRequest(text);
    if (const auto pending = store_.pendingClarificationRequest(); pending && !inlineWriting) {
        // The replies to a reminder's question are added at the end of the chat, so the message
        // has to be stored before the attempt.
        if (pending->intent == AssistantActionIntent::createReminder)
            logUser(AssistantConversationRoutingMode::explicitAction);
        const std::optional<QString> answer = co_await resolvePendingClarification(text, *pending);
        if (!guard)
            co_return kAccountChanged;
        if (answer)
            co_return leaseHolds(lease) ? *answer : kAccountChanged;
    }
    if (!leaseHolds(lease))
        co_return kAccountChanged;

    // "Apply edit" wrote this for a waiting card: the card changes as it asks, or is refused in
    // words, and nothing is added before the user's Run.
    if (const std::optional<Refinement> refinement = refinementRequest(text)) {
        // A refinement that fits no waiting card is not an error: nothing was logged yet, and the
        // text goes on as an ordinary message.
        if (const std::optional<QString> told = refineCard(*refinement)) {
            logUser(AssistantConversationRoutingMode::explicitAction);
            replyWithAction(*told, {}, asked);
            co_return *told;
        }
    }

    const QList<AssistantActionProposal> pendingCards = store_.pendingActionProposals();
    // Runs the first waiting card, the one the user is most likely answering. With no card
    // waiting, a plain "yes" goes on down the ladder.
    if (isAffirmationOnly(text) && !pendingCards.isEmpty()) {
        logUser(AssistantConversationRoutingMode::explicitAction);
        co_return co_await confirmCard(pendingCards.first().id, std::nullopt, std::nullopt, asked);
    }

    // A writing job or a draft while the on-device model the user chose is not here: said so, and
    // nothing of it goes to another model.
    const auto notThere = [this]() -> std::optional<QString> { return ops_.chosenModelNotThere ? ops_.chosenModelNotThere() : std::nullopt; };
    if (inlineWriting || shouldUseMessageComposer(text)) {
        if (const std::optional<QString> unwritten = notThere()) {
            logUser(AssistantConversationRoutingMode::conversational);
            AssistantReply reply;
            reply.routingMode = AssistantConversationRoutingMode::conversational;
            reply.content = *unwritten;
            store_.insertAssistantMessageAfter(asked, reply);
            co_return reply.content;
        }
    }

    if (inlineWriting) {
        logUser(AssistantConversationRoutingMode::conversational);
        // Starts out as a failure, so with no writer bound the turn still ends in a reply with the
        // fixed failure text.
        Result<QString, QString> written = failure(QStringLiteral("unbound"));
        if (ops_.writeInline) {
            written = co_await ops_.writeInline(text);
        } else {
            logUnbound(QStringLiteral("assistant inline writing"));
        }
        // The guard is tested before the lease, since leaseHolds reads members that are gone if
        // the turns were destroyed during the await.
        if (!guard || !leaseHolds(lease))
            co_return kAccountChanged;
        AssistantReply reply;
        reply.routingMode = AssistantConversationRoutingMode::conversational;
        reply.content = written ? written.value().trimmed() : kInlineWritingFailed;
        // The written text is the user's own, as the runner cleaned it: the reply clean-up would
        // take a greeting ("Hi Duzi,") off a rewritten e-mail.
        reply.verbatim = written && !reply.content.isEmpty();
        store_.insertAssistantMessageAfter(asked, reply);
        co_return reply.content;
    }

    if (shouldUseMessageComposer(text)) {
        logUser(AssistantConversationRoutingMode::conversational);
        Result<QString, QString> draft = failure(QStringLiteral("it did not work."));
        if (ops_.composeMessage) {
            draft = co_await ops_.composeMessage(text);
        } else {
            logUnbound(QStringLiteral("assistant message drafts"));
        }
        if (!guard || !leaseHolds(lease))
            co_return kAccountChanged;
        AssistantReply reply;
        reply.routingMode = AssistantConversationRoutingMode::conversational;
        // A draft keeps its exact words, while a failure is built from an error text and therefore
        // goes through the clean-up.
        if (draft) {
            // The draft is the user's message as it will be sent: the reply clean-up would take
            // its greeting ("Hi Duzi,") off.
            reply.content = draft.value().trimmed();
            reply.verbatim = true;
        } else {
            reply.content = AssistantResponseSanitizer::sanitizeForUserFacingOutput(QStringLiteral("Email draft failed: ") + draft.error());
        }
        store_.insertAssistantMessageAfter(asked, reply);
        co_return reply.content;
    }

    if (const std::optional<QString> fact = factToRemember(text)) {
        logUser(AssistantConversationRoutingMode::conversational);
        store_.rememberFact(*fact);
        // What is asked to be remembered in the words of a note ("remember that …", "could you
        // remember that …?") is also the note every other road makes of them: kept among the
        // notes as well as in the chat's memory.
        if (ops_.routeExplicitAction && ops_.executeAction) {
            // Only a request to create a note is carried out here. Any other action the router
            // reads into the text is dropped, since the user asked for something to be remembered.
            if (std::optional<AssistantActionRequest> note = ops_.routeExplicitAction(text); note && note->intent == AssistantActionIntent::createNote) {
                QCoro::Task<ActionResult> saving = ops_.executeAction(std::move(*note), lease);
                co_await std::move(saving);
                if (!guard || !leaseHolds(lease))
                    co_return kAccountChanged;
            }
        }
        AssistantReply reply;
        reply.routingMode = AssistantConversationRoutingMode::conversational;
        reply.content = kRememberedReplyStart + factSaidBack(*fact) + QLatin1Char('.');
        store_.insertAssistantMessageAfter(asked, reply);
        co_return reply.content;
    }

    if (const std::optional<AssistantForgetRequests::Request> forget = AssistantForgetRequests::request(text)) {
        // If the words turn out to be no memory request, nothing was logged or changed, and the
        // readings below get the text.
        if (std::optional<QString> told = forgetRemembered(*forget)) {
            // The request stays where the user typed it; it repeats what it forgets, so what reads
            // the chat for a model leaves it and its reply out, and neither becomes the topic.
            const std::optional<QString> topic = store_.threadMetadata().lastTopicAnchor;
            logUser(AssistantConversationRoutingMode::conversational);
            AssistantReply reply;
            reply.routingMode = AssistantConversationRoutingMode::conversational;
            reply.content = *told;
            reply.verbatim = true;
            store_.insertAssistantMessageAfter(asked, reply);
            // Logging the request and its reply may have moved the topic, so the topic saved
            // before is put back. The metadata is read again first, which keeps whatever else
            // those two calls changed in it.
            if (store_.threadMetadata().lastTopicAnchor != topic) {
                AssistantThreadMetadata thread = store_.threadMetadata();
                thread.lastTopicAnchor = topic;
                store_.setThreadMetadata(thread);
            }
            co_return reply.content;
        }
    }

    if (ops_.textTransformReply) {
        // Named before the await: GCC 12 destroys a temporary callback of an awaited call twice.
        std::function<bool()> accountHolds = [this, guard, lease] { return guard && leaseHolds(lease); };
        QCoro::Task<std::optional<QString>> transforming = ops_.textTransformReply(text, std::move(accountHolds));
        const std::optional<QString> transformed = co_await std::move(transforming);
        // The message is logged only after a transform took it. Without one the turn goes on, and
        // a later step stores the message with its own mode.
        if (transformed) {
            if (!guard || !leaseHolds(lease))
                co_return kAccountChanged;
            logUser(AssistantConversationRoutingMode::conversational);
            AssistantReply reply;
            reply.content = AssistantResponseSanitizer::sanitizeForUserFacingOutput(*transformed);
            reply.routingMode = AssistantConversationRoutingMode::conversational;
            store_.insertAssistantMessageAfter(asked, reply);
            co_return reply.content;
        }
    }

    if (!leaseHolds(lease))
        co_return kAccountChanged;
    if (const auto pending = store_.pendingClarificationRequest(); pending && isLikelyClarificationReply(text)) {
        logUser(AssistantConversationRoutingMode::explicitAction);
        const std::optional<QString> answer = co_await resolvePendingClarification(text, *pending);
        if (answer)
            co_return *answer;
        if (!guard || !leaseHolds(lease))
            co_return kAccountChanged;
    }
    // Note moves are read before the routers, so a move the chat can offer or refuse in words does
    // not become an agent run. A text that is no move gives neither a request nor a sentence and
    // falls through.
    if (const NoteMove move = noteMove(text); move.request) {
        logUser(AssistantConversationRoutingMode::explicitAction);
        co_return co_await handleActionRequest(*move.request, text, AssistantConversationRoutingMode::explicitAction);
    } else if (move.told) {
        logUser(AssistantConversationRoutingMode::explicitAction);
        replyWithAction(*move.told, {}, asked);
        co_return *move.told;
    }

    // The operation returns a function only for a text that asks for such a summary. That function
    // gets the lease, so it reads for the account that asked.
    if (const auto summary = ops_.storedContentSummary ? ops_.storedContentSummary(text) : std::nullopt) {
        logUser(AssistantConversationRoutingMode::conversational);
        QCoro::Task<AssistantReplyPackage> summarizing = (*summary)(lease);
        const AssistantReplyPackage package = co_await std::move(summarizing);
        if (!guard || !leaseHolds(lease))
            co_return kAccountChanged;
        const AssistantReply reply = chatTurnPackageReply(package);
        store_.insertAssistantMessageAfter(asked, reply);
        co_return reply.content;
    }

    // A question about a timer is answered from the timer, in its words; nothing changes.
    if (const std::optional<QString> status = ops_.timerStatus ? ops_.timerStatus(text) : std::nullopt) {
        logUser(AssistantConversationRoutingMode::explicitAction);
        replyWithAction(*status, {}, asked);
        co_return *status;
    }

    const RouteDecision decision = routeDecision(text);
    // Does nothing if an earlier step already stored the message; its mode then stays as that step
    // set it.
    logUser(decision.routingMode());
    if (decision.request && decision.request->intent == AssistantActionIntent::agentWorkflow && ops_.refuseAgentRequest) {
        // Said as the spoken agent command says it, before any run: a run would only find that
        // it has no tool for it.
        if (const std::optional<QString> refusal = ops_.refuseAgentRequest(text)) {
            AssistantReply reply;
            reply.routingMode = decision.routingMode();
            reply.content = *refusal;
            reply.verbatim = true;
            store_.insertAssistantMessageAfter(asked, reply);
            co_return reply.content;
        }
    }
    // A native command takes an agent request away from the runtime when the application can carry
    // it out itself. Otherwise the request goes on unchanged to handleActionRequest.
    if (decision.request && decision.request->intent == AssistantActionIntent::agentWorkflow && ops_.nativeCommand) {
        if (std::optional<Operations::NativeCommand> native = ops_.nativeCommand(text)) {
            store_.setPendingClarificationRequest(std::nullopt);
            // Its change keeps the request's message, so that a reply lost to a crash is given
            // at the next launch.
            const QString link = asked.isNull() ? QString() : nativeCommandLink(asked);
            // From here unansweredRequests leaves this message out, so a settling that runs during
            // the command does not reply to it as well. The mark is taken off before the account
            // check, so it goes on either path.
            nativeCommandsRunning_.insert(link);
            QCoro::Task<QString> running = (*native)(link);
            const QString told = co_await std::move(running);
            if (!guard)
                co_return kAccountChanged;
            nativeCommandsRunning_.remove(link);
            if (!leaseHolds(lease))
                co_return kAccountChanged;
            AssistantReply reply;
            reply.routingMode = decision.routingMode();
            reply.content = told;
            reply.verbatim = true;
            store_.insertAssistantMessageAfter(asked, reply);
            co_return reply.content;
        }
    }
    if (decision.request) {
        // A new action replaces whatever question was open. It has to be cleared before
        // handleActionRequest, which may open a question of its own.
        store_.setPendingClarificationRequest(std::nullopt);
        co_return co_await handleActionRequest(*decision.request, text, decision.routingMode());
    }

    // A long chat is compacted before the plain reply is generated, so the generator sees the
    // shorter form. The reply waits for it, and the account is checked again afterwards.
    if (store_.messages().size() > AssistantMemoryStore::autoCompactMessageThreshold) {
        co_await store_.compactConversation(QStringLiteral("auto"));
        if (!guard || !leaseHolds(lease))
            co_return kAccountChanged;
    }
    std::optional<QUuid> pendingId;
    if (const auto descriptor = conversationalPendingDescriptor(text, ops_.looksLikeArticleRequest))
        pendingId = store_.appendPendingAssistantMessage(descriptor->text, descriptor->kind, std::nullopt, asked);
    std::optional<AssistantReplyPackage> package;
    if (ops_.generateReply) {
        package = co_await ops_.generateReply(text, lease);
    } else {
        logUnbound(QStringLiteral("assistant replies"));
    }
    if (!guard || !leaseHolds(lease))
        co_return kAccountChanged;
    // No package means there is no reply to show. The waiting message has to go as well, or it
    // would stay in the chat as if still being worked on.
    if (!package) {
        if (pendingId)
            store_.removeMessage(*pendingId);
        co_return QString();
    }
    const AssistantReply reply = chatTurnPackageReply(*package);
    if (pendingId)
        store_.resolvePendingAssistantMessage(*pendingId, reply);
    else
        store_.insertAssistantMessageAfter(asked, reply);
    co_return reply.content;
}

// Takes a request one of four ways: ask for what is missing, offer a card, run it directly, or
// hand it to the agent. The missing part comes first, so an incomplete request is not offered as a
// card or run.
QCoro::Task<QString> AssistantChatTurns::handleActionRequest(AssistantActionRequest request, std::optional<QString> triggeringInput,
                                                             AssistantConversationRoutingMode routingMode)
{
    QPointer<AssistantChatTurns> guard(this);
    const AccountDataLease lease = store_.accountLease();
    if (!lease.accountID)
        co_return kSignIn;
    // The request is the newest message as it is handled; its replies go under it.
    const std::optional<AssistantChatMessage> asked = newestRequest();
    const QUuid under = asked ? asked->id : QUuid();
    Answering answering(*this, lease);
    answering.mark(under);
    AssistantReply reply;
    reply.routingMode = routingMode;

    if (request.isPartial || request.resultKind == AssistantActionResultKind::clarification || request.clarificationPrompt) {
        // Kept whole, so the next message can complete it; processUserInput looks for it near the
        // start of each turn.
        store_.setPendingClarificationRequest(request);
        reply.content = AssistantResponseSanitizer::sanitizeForUserFacingOutput(
            request.clarificationPrompt.value_or(QStringLiteral("What should it say?")));
        store_.insertAssistantMessageAfter(under, reply);
        co_return reply.content;
    }

    if (effectiveMode(request) == AssistantActionExecutionMode::confirmRequired) {
        AssistantActionProposal card;
        card.type = actionType(request.intent);
        card.title = request.title;
        card.details = request.details;
        card.payload = request.payload;
        card.fileOperation = request.fileOperation;
        card.createdAt = Date::fromDateTime(QDateTime::currentDateTimeUtc());
        reply.content = kDraftReady;
        // The card remembers the reply it came with. requestOfCard walks back from that reply to
        // find the request, so the reply has to be stored before the card.
        card.sourceMessageID = store_.insertAssistantMessageAfter(under, reply);
        store_.insertActionProposal(card);
        co_return kDraftReady;
    }

    if (request.intent != AssistantActionIntent::agentWorkflow) {
        // The change's record, then the request's message, are on disk before the change is
        // made: a crash right after it leaves what tells the next launch the reply it had.
        const QString link = asked ? nativeCommandLink(asked->id) : QString();
        if (ops_.keepDirectChange && !link.isEmpty()) {
            // Marks the request as running until the action ends, so a settling in between does
            // not tell the user that it got no answer.
            nativeCommandsRunning_.insert(link);
            // The request reaches the chat's file only after the change's record: a request the
            // chat kept always has the record that tells what became of it.
            std::shared_ptr<void> held = store_.holdSaves();
            const auto keep = ops_.keepDirectChange;
            QCoro::Task<bool> keepingChange = keep(request, link, asked->content);
            const bool kept = co_await std::move(keepingChange);
            // Lets the chat save again. The change's record is settled by now, so the saved chat
            // cannot get ahead of it.
            held.reset();
            if (kept && guard) {
                QCoro::Task<bool> keepingRequest = store_.keepNow();
                co_await std::move(keepingRequest);
            }
            if (!guard)
                co_return kAccountChanged;
            // Nothing was carried out yet, so the turn can stop here without an outcome to tell;
            // the mark has to go so the request can be settled later.
            if (!leaseHolds(lease)) {
                nativeCommandsRunning_.remove(link);
                co_return kAccountChanged;
            }
        }
        std::optional<QUuid> pendingId;
        if (const std::optional<PendingDescriptor> descriptor = pendingDescriptor(request, triggeringInput))
            pendingId = store_.appendPendingAssistantMessage(descriptor->text, descriptor->kind, std::nullopt, under);
        // The answer if no executor is bound, so the user still gets a reply and not silence.
        ActionResult result = ActionResult::unavailable(QStringLiteral("That action didn't work."));
        if (ops_.executeAction)
            result = co_await ops_.executeAction(request, lease);
        else
            logUnbound(QStringLiteral("assistant action execution"));
        if (!guard)
            co_return kAccountChanged;
        nativeCommandsRunning_.remove(link);
        if (!leaseHolds(lease))
            co_return kAccountChanged;
        reply.content = displayMessage(result);
        reply.sourceRefs = sourceRefsForActionResult(result, request);
        if (routingMode == AssistantConversationRoutingMode::conversationalWithTools)
            reply.activeAgentConversationID = store_.threadMetadata().activeAgentConversationID;
        // A waiting message is turned into the reply in place. Adding the reply separately would
        // leave the waiting text in the chat beside it.
        if (pendingId) {
            reply.actionSuggestions = QList<AssistantActionSuggestion>();
            reply.usedLocalContext = false;
            store_.resolvePendingAssistantMessage(*pendingId, reply);
        } else {
            store_.insertAssistantMessageAfter(under, reply);
        }
        co_return reply.content;
    }

    const AgentRoadOutcome outcome = co_await runAgentRoad(request, agentQuery(request, triggeringInput), lease, routingMode, under);
    co_return outcome.message;
}

// Checks that the agent can run and then runs it. No value is returned only when the account or
// the turns went away before the start; every other failure comes back as an outcome with a
// message. runAgentRoad depends on that to tell "nothing ran" from "it failed".
QCoro::Task<std::optional<AssistantAgentExecutionOutcome>> AssistantChatTurns::runOnAgent(AssistantActionRequest request, QString query,
                                                                                         AccountDataLease lease,
                                                                                         std::function<void(const AgentStep&)> onStep)
{
    QPointer<AssistantChatTurns> guard(this);
    AssistantAgentExecutionOutcome outcome;
    outcome.request = request;
    outcome.query = query;
    if (!ops_.executeAgentWorkflow) {
        logUnbound(QStringLiteral("assistant agent runs"));
        outcome.finalMessage = QStringLiteral("The agent could not start.");
        outcome.actionStatus = AssistantActionResultStatus::unavailable;
        co_return outcome;
    }
    if (ops_.ensureAgentReady) {
        // Readiness depends on the request: a run with file or web tools does not ask for a model
        // provider.
        const UserCommandReadiness readiness = co_await ops_.ensureAgentReady(needsModelProvider(request));
        if (!guard || !leaseHolds(lease))
            co_return std::nullopt;
        if (readiness.kind() != UserCommandReadiness::Kind::ready) {
            outcome.finalMessage = readiness.userMessage();
            co_return outcome;
        }
    }
    co_return co_await ops_.executeAgentWorkflow(std::move(request), std::move(query), std::move(onStep));
}

// Runs the agent behind a waiting message and turns the steps into the final reply. The outcome
// says more than the text: whether the account left, whether anything ran and whether a further
// confirmation is open. confirmCard needs all of these to settle its card.
QCoro::Task<AssistantChatTurns::AgentRoadOutcome> AssistantChatTurns::runAgentRoad(AssistantActionRequest request, QString query,
                                                                                  AccountDataLease lease,
                                                                                  AssistantConversationRoutingMode routingMode, QUuid under)
{
    QPointer<AssistantChatTurns> guard(this);
    // What the run streamed so far, shared with the step relay.
    struct Streamed {
        QList<AgentStep> steps;
        QString text;
        QString progress;
    };
    // Shared ownership, because the relay is handed to the run and may be copied or kept there,
    // while this function reads the same steps after the run ends.
    const auto streamed = std::make_shared<Streamed>();
    streamed->progress = agentProgressText(request);
    const QUuid pendingId = store_.appendPendingAssistantMessage(streamed->progress, AssistantPendingMessageKind::generic, std::nullopt, under);
    QPointer<AssistantMemoryStore> store(&store_);
    AccountDataScope* scope = &scope_;
    const auto label = ops_.progressLabel;
    // The relay does not hold these turns, only a guarded pointer to the store and the scope, so a
    // late step finds out that the chat is gone before it writes.
    auto relay = [store, scope, lease, pendingId, streamed, label](const AgentStep& step) {
        // Steps of a run whose account is no longer shown are dropped.
        if (!store || !scope->isCurrent(lease) || store->accountLease() != lease)
            return;
        streamed->steps.append(step);
        if (step.kind == AgentStepKind::textChunk && step.text && !step.text->isEmpty())
            streamed->text += *step.text;
        // A step without a label leaves the last progress text standing, so the waiting message
        // does not go blank between labelled steps.
        if (label) {
            if (const std::optional<QString> line = label(step))
                streamed->progress = *line;
        }
        store->updatePendingAssistantMessage(pendingId, streamed->progress);
    };
    const std::optional<AssistantAgentExecutionOutcome> ran = co_await runOnAgent(request, query, lease, std::move(relay));
    // Nothing ran, and the outcome says so, which lets a confirmed card keep waiting for another
    // click.
    if (!ran)
        co_return AgentRoadOutcome{kAccountChanged, AssistantActionResultStatus::failed, true, false};
    ActionResult result{ran->actionStatus, ran->finalMessage, std::nullopt, ran->recoverySuggestion};
    if (ran->wasCancelled)
        result.userMessage = kCancelledMarker;
    // The run took place although its chat is no longer shown. Its answer travels in the outcome,
    // so confirmCard can keep it for the card's own account.
    if (!guard || !leaseHolds(lease))
        co_return AgentRoadOutcome{kAccountChanged, ran->actionStatus, true, true, false, displayMessage(result)};
    const AssistantAgentExecutionOutcome& outcome = *ran;

    AssistantReply reply;
    reply.routingMode = routingMode;
    reply.content = displayMessage(result);
    AssistantAgentRenderPayload payload = outcome.renderPayload;
    // The payload is rebuilt from the steps seen here and the final text. Without this operation,
    // the payload the run itself returned is used.
    if (ops_.chatPayload)
        payload = ops_.chatPayload(AgentResultParser::parse(query, streamed->steps, reply.content), request.fileOperation);
    // The card of a failed file run shows its answer cut to one line: what the user can do about
    // it ("It starts again with your next request...") stays under that line.
    if (result.status != AssistantActionResultStatus::success && result.recoverySuggestion && payload.hasRenderableContent())
        payload.markdown = AssistantResponseSanitizer::mergeFailureMessage(payload.markdown, result.recoverySuggestion);
    // A run that waits for a confirmation registers its own proposal. Only without one is a card
    // built from the request and the payload, so one answer does not bring two cards.
    if (outcome.pendingProposal) {
        store_.registerPendingProposal(*outcome.pendingProposal, pendingId);
        // Its answer says what waits for the click, not where the file was found.
        payload = AgentPendingProposals::whileTheMoveWaits(payload, outcome.pendingProposal->payload);
    } else if (auto card = AssistantWorkflowProposals::build(request, payload, pendingId, Date::fromDateTime(QDateTime::currentDateTimeUtc()))) {
        store_.insertActionProposal(*card);
    }
    reply.sourceRefs = QList<AssistantSourceReference>();
    reply.actionSuggestions = QList<AssistantActionSuggestion>();
    if (payload.hasRenderableContent())
        reply.agentPayload = payload;
    reply.usedLocalContext = false;
    // The runtime names the conversation the run continued or began.
    for (const AgentStep& step : streamed->steps) {
        if (step.conversationId && !step.conversationId->trimmed().isEmpty())
            reply.activeAgentConversationID = step.conversationId->trimmed();
    }
    reply.toolBackedTurn = outcome.toolBackedTurn;
    store_.resolvePendingAssistantMessage(pendingId, reply);
    co_return AgentRoadOutcome{reply.content, outcome.actionStatus, false, true, outcome.pendingProposal.has_value(), reply.content};
}

// Carries out a tapped suggestion. Two types have their own handling; any other becomes a prompt,
// is stored as the user's message and is turned into a request. The prompt does not pass through
// processUserInput, so its readings of names, cards or facts do not apply to it.
QCoro::Task<QString> AssistantChatTurns::applyActionSuggestion(AssistantActionSuggestion suggestion)
{
    if (!store_.accountLease().accountID)
        co_return kSignIn;
    if (suggestion.type == AssistantActionSuggestionType::createReport)
        co_return co_await applyCreateReportSuggestion(std::move(suggestion));
    if (suggestion.type == AssistantActionSuggestionType::openWorkspaceDocument)
        co_return applyOpenWorkspaceDocumentSuggestion(suggestion);

    const QString prompt = AssistantActionSuggestions::canonicalPrompt(suggestion);
    AssistantReply reply;
    if (prompt.isEmpty()) {
        reply.content = QStringLiteral("I could not run that quick action. Please try again.");
        store_.appendAssistantMessage(reply);
        co_return reply.content;
    }
    // The tap shows as if the user had typed its command; it never goes to the reply ladder.
    const AssistantConversationRoutingMode mode = routeDecision(prompt).routingMode();
    store_.appendUserMessage(prompt, mode);
    // The explicit router is asked first, then research, and the request built from the suggestion
    // itself is the last resort.
    std::optional<AssistantActionRequest> request = ops_.routeExplicitAction ? ops_.routeExplicitAction(prompt) : std::nullopt;
    if (!request && ops_.routeResearch)
        request = ops_.routeResearch(prompt);
    if (!request)
        request = AssistantActionSuggestions::fallbackRequest(suggestion, prompt, ops_.reminderDue,
                                                              Date::fromDateTime(QDateTime::currentDateTimeUtc()));
    if (!request) {
        reply.content = QStringLiteral("I could not map that quick action to a real Ploxen feature yet. Try the command directly.");
        store_.appendAssistantMessage(reply);
        co_return reply.content;
    }
    // The suggestion's own mode comes before the request's, so a tap can run directly what typing
    // the same words would offer as a card, or the other way round.
    const AssistantActionExecutionMode execution = suggestion.executionMode.value_or(effectiveMode(*request));
    AssistantActionRequest chosen = AssistantActionSuggestions::requestWithExecutionMode(*request, execution);
    co_return co_await handleActionRequest(std::move(chosen), prompt, mode);
}

QCoro::Task<QString> AssistantChatTurns::applyCreateReportSuggestion(AssistantActionSuggestion suggestion)
{
    QPointer<AssistantChatTurns> guard(this);
    const AccountDataLease lease = store_.accountLease();
    // The topic names the report in the chat and is used to find the research answer; a blank one
    // is replaced by a general phrase.
    QString topic = suggestion.promptTemplate.trimmed();
    if (topic.isEmpty())
        topic = QStringLiteral("this research");
    Answering answering(*this, lease);
    answering.mark(store_.appendUserMessage(QStringLiteral("create report about ") + topic, AssistantConversationRoutingMode::explicitAction)
                       .value_or(QUuid()));
    const QUuid pendingId = store_.appendPendingAssistantMessage(QStringLiteral("Drafting report…"), AssistantPendingMessageKind::summary);
    AssistantReply reply;
    reply.routingMode = AssistantConversationRoutingMode::explicitAction;
    reply.usedLocalContext = false;
    reply.actionSuggestions = QList<AssistantActionSuggestion>();
    // Each ending that still has its account goes through here, so the waiting message is replaced
    // exactly once, on failure as well as on success.
    const auto finish = [&](const QString& text) {
        reply.content = text;
        store_.resolvePendingAssistantMessage(pendingId, reply);
        return text;
    };
    const std::optional<AssistantActionSuggestions::ReportContext> context =
        AssistantActionSuggestions::assistantReportContext(suggestion, store_.messages(), topic);
    if (!context) {
        reply.sourceRefs = QList<AssistantSourceReference>();
        co_return finish(QStringLiteral(
            "I couldn't find the grounded research answer behind that action yet. Try the research question again, then click Create Report."));
    }
    std::optional<Operations::ReportDraft> draft;
    if (ops_.createAssistantReport) {
        QCoro::Task<std::optional<Operations::ReportDraft>> drafting =
            ops_.createAssistantReport(context->topic, context->answer, context->sourceRefs);
        draft = co_await std::move(drafting);
    } else {
        logUnbound(QStringLiteral("assistant reports"));
    }
    if (!guard || !leaseHolds(lease))
        co_return kAccountChanged;
    reply.sourceRefs = context->sourceRefs;
    if (!draft)
        co_return finish(QStringLiteral("I couldn't turn that research into a report draft yet. Please try again."));
    // The draft opens itself and returns the id of its document. No id means there was nothing to
    // show, and the reply then offers no button to open it.
    const std::optional<QUuid> shown = draft->show ? draft->show() : std::nullopt;
    if (!shown)
        co_return finish(QStringLiteral("I couldn't open the report because it had no presentable content. Try the research question again."));
    reply.actionSuggestions = QList<AssistantActionSuggestion>{
        AssistantActionSuggestion::openWorkspaceDocument(QStringLiteral("Open Report"), draft->title, *shown)};
    co_return finish(
        QStringLiteral("Report draft is ready. I opened it in the summary workspace, and Google Docs is the quickest next step."));
}

QString AssistantChatTurns::applyOpenWorkspaceDocumentSuggestion(const AssistantActionSuggestion& suggestion)
{
    store_.appendUserMessage(QStringLiteral("open ") + suggestion.title, AssistantConversationRoutingMode::explicitAction);
    AssistantReply reply;
    if (ops_.reopenWorkspaceDocument && ops_.reopenWorkspaceDocument(suggestion.sourceRef)) {
        reply.content = QStringLiteral("Opened it again in the summary workspace.");
        reply.routingMode = AssistantConversationRoutingMode::explicitAction;
    } else {
        reply.content = QStringLiteral("I couldn't reopen that summary workspace document anymore. Try generating it again.");
    }
    store_.appendAssistantMessage(reply);
    return reply.content;
}

QCoro::Task<QString> AssistantChatTurns::confirmActionProposal(QUuid id, std::optional<QString> selectedNextActionId,
                                                              std::optional<QString> adjustment)
{
    // A click: what it says goes under the request that brought the card, not under whatever was
    // asked after it.
    const std::optional<AssistantActionProposal> card = store_.actionProposal(id);
    const QUuid under = card ? requestOfCard(*card) : QUuid();
    co_return co_await confirmCard(id, std::move(selectedNextActionId), std::move(adjustment), under);
}

QUuid AssistantChatTurns::requestOfCard(const AssistantActionProposal& card) const
{
    if (!card.sourceMessageID)
        return {};
    const QList<AssistantChatMessage>& messages = store_.messages();
    // Searching backwards from the card's reply gives the nearest user message above it. If the
    // reply is no longer in the chat, the second search starts at the end of the list and finds
    // nothing, which gives the null id.
    const auto brought = std::find_if(messages.crbegin(), messages.crend(),
                                      [&card](const AssistantChatMessage& message) { return message.id == *card.sourceMessageID; });
    const auto request = std::find_if(brought, messages.crend(), [](const AssistantChatMessage& message) { return message.role == AssistantMessageRole::user; });
    return request == messages.crend() ? QUuid() : request->id;
}

// Runs a waiting card once. The order protects that: block the card, see whether its action
// already happened, apply an adjustment, save the chat, run, then keep the outcome. Each return
// after the block has to release it, or the card could not be clicked again in this session.
QCoro::Task<QString> AssistantChatTurns::confirmCard(QUuid id, std::optional<QString> selectedNextActionId, std::optional<QString> adjustment,
                                                    QUuid under)
{
    QPointer<AssistantChatTurns> guard(this);
    const AccountDataLease lease = store_.accountLease();
    if (!lease.accountID)
        co_return kSignIn;
    // The user has moved on to the card, so an open question no longer takes the next message as
    // its answer.
    store_.setPendingClarificationRequest(std::nullopt);
    std::optional<AssistantActionProposal> card = store_.actionProposal(id);
    if (!card)
        co_return QStringLiteral("Action not found.");
    // A card already running counts as processed: a second click or "yes" never runs it twice.
    if (card->status != AssistantActionStatus::pending || confirming_.contains(id))
        co_return QStringLiteral("This action is already processed.");
    confirming_.insert(id);

    // Done already, though the outcome was never kept (the application died after the write):
    // the outcome is kept now and nothing runs a second time.
    if (ops_.actionAlreadyDone) {
        const auto looking = ops_.actionAlreadyDone;
        const std::optional<ActionResult> done = co_await looking(*card);
        if (!guard)
            co_return kAccountChanged;
        if (done) {
            confirming_.remove(id);
            if (!leaseHolds(lease)) {
                // The action happened, but its chat is not shown now. The outcome is set aside for
                // that account, with the request it belongs under.
                keepFinishedAway(id, FinishedAway{*done, intentOf(card->type).value_or(AssistantActionIntent::agentWorkflow), under}, lease);
                co_return kAccountChanged;
            }
            co_return keepOutcome(*card, done->status, displayMessage(*done), true, referencesOfCard(*card, *done), under);
        }
        // Nothing has run at this point, so the card is just released and waits for its account to
        // return.
        if (!leaseHolds(lease)) {
            confirming_.remove(id);
            co_return kAccountChanged;
        }
    }

    // What the user typed in the card's field changes the card first, or nothing runs.
    QString changed;
    if (const QString asked = adjustment.value_or(QString()).trimmed(); !asked.isEmpty()) {
        const std::optional<Result<Operations::RevisedCard, QString>> revised =
            ops_.reviseAction ? ops_.reviseAction(*card, asked) : std::nullopt;
        // No value means the card takes no adjustment, and an error means this one was refused.
        // Either way the run stops, because running the card as it was would ignore what the user
        // just typed.
        if (!revised || !revised->ok()) {
            confirming_.remove(id);
            const QString refused = revised ? revised->error()
                                            : QStringLiteral("Nothing ran: this card takes no adjustment here (") + asked
                                                  + QStringLiteral("). Choose Apply edit to send it, or clear the field to run the card as "
                                                                   "it is.");
            replyWithAction(refused, {}, under);
            co_return refused;
        }
        store_.reviseActionProposal(id, revised->value().title, revised->value().details, revised->value().payload);
        // The local copy is updated along with the stored card, since the request below is built
        // from the copy and would otherwise run the old values.
        card->title = revised->value().title;
        card->details = revised->value().details;
        card->payload = revised->value().payload;
        changed = QStringLiteral("Changed as you asked: ") + card->details + QLatin1Char('.');
    }

    // What the chat said up to this click (the request, the card as it runs) is on disk before the
    // change is made: a launch after a crash in the middle finds the card there, and tells what
    // became of it (see `settleFinishedCards`), instead of a chat without the request.
    // An account change meanwhile wrote this chat's file itself; the change goes on for the card's
    // account, and what it did is told once that account is back.
    QCoro::Task<bool> keeping = store_.keepNow();
    const bool kept = co_await std::move(keeping);
    if (!guard)
        co_return kAccountChanged;
    // A refused write is tried again, the chat still in memory; the user's click stands.
    if (!kept && leaseHolds(lease))
        LogLine(kChatTurnsTag).text(QStringLiteral("The chat could not be kept before a card's change; its write is tried again"));

    AssistantActionRequest request;
    request.id = card->id;
    request.intent = intentOf(card->type).value_or(AssistantActionIntent::agentWorkflow);
    request.title = card->title;
    request.details = card->details;
    // Adds the id of the chosen or primary action, which tells the run what the user has
    // confirmed.
    request.payload = confirmationPayload(*card, selectedNextActionId);
    request.requiresConfirmation = true;
    request.executionMode = AssistantActionExecutionMode::direct;
    request.fileOperation = card->fileOperation;

    QString message;
    QList<AssistantSourceReference> references;
    AssistantActionResultStatus status = AssistantActionResultStatus::failed;
    if (request.intent != AssistantActionIntent::agentWorkflow) {
        ActionResult result = ActionResult::unavailable(QStringLiteral("That action didn't work."));
        if (ops_.executeAction)
            result = co_await ops_.executeAction(request, lease);
        else
            logUnbound(QStringLiteral("assistant action execution"));
        if (!guard)
            co_return kAccountChanged;
        // Released before the account check, so the card is not left blocked when the account
        // changed during the run.
        confirming_.remove(id);
        if (!leaseHolds(lease)) {
            keepFinishedAway(id, FinishedAway{result, request.intent, under}, lease);
            co_return kAccountChanged;
        }
        message = displayMessage(result);
        references = sourceRefsForActionResult(result, request);
        status = result.status;
    } else {
        const AgentRoadOutcome outcome =
            co_await runAgentRoad(request, agentQuery(request, std::nullopt), lease, AssistantConversationRoutingMode::conversationalWithTools, under);
        if (!guard)
            co_return kAccountChanged;
        confirming_.remove(id);
        if (!outcome.ran)
            co_return kAccountChanged;  // nothing ran: the card still waits
        // Set aside with no intent, which tells tellFinishedAway that the answer is already worded
        // for the user and needs no further clean-up.
        if (outcome.accountChanged || !leaseHolds(lease)) {
            // It ran: its own account learns so when it is shown again, with what it answered.
            keepFinishedAway(id, FinishedAway{ActionResult{outcome.status, outcome.answer, std::nullopt, std::nullopt}, std::nullopt, under}, lease);
            co_return kAccountChanged;
        }
        message = outcome.message;
        // The outcome is the run's status, not how its answer is worded.
        status = outcome.status;
        // The request went on after the change and ended with the agent's own words (what was
        // done, what is left): the receipt beside which the answer's text is hidden does not say
        // them, so they follow it as a reply of their own.
        if (!outcome.proposed && status == AssistantActionResultStatus::success)
            if (const QString rest = wordsAfterTheConfirmedChange(message); !rest.isEmpty())
                replyWithAction(rest, {}, under);
    }
    // The note about the change goes before the outcome, also after a failed run, so the user sees
    // which version of the card was tried.
    if (!changed.isEmpty())
        message = changed + QLatin1Char(' ') + message;
    // The reply flag is false for an agent run, as runAgentRoad has already turned its waiting
    // message into the answer. The card's status and event are written in both cases.
    const QString outcome = keepOutcome(*card, status, message, request.intent != AssistantActionIntent::agentWorkflow, references, under);
    // On disk now rather than after the save's delay: what the change did is said as soon as it
    // is kept.
    store_.keepNow([](bool) {});
    co_return outcome;
}

}  // namespace ploxen
