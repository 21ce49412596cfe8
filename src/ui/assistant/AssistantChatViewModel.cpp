/*
 * Drives the assistant chat page: it turns the store's messages and pending proposals into rows of
 * plain values for the views, and turns taps on those rows into turns, store edits and
 * notifications. Store signals and most actions end in rebuild(), which recomputes the displayed
 * list, the rows and the cards and then signals the views. Actions on a message look its id up in
 * that displayed list, so what is drawn and what can be acted on stay together. Turns and
 * confirmations run as detached coroutines that check, on waking, whether the model still exists.
 */
#include "ui/assistant/AssistantChatViewModel.h"

#include "assistant/AssistantChatTurns.h"
#include "assistant/AssistantMemoryStore.h"
#include "platform/Async.h"
#include "platform/Clipboard.h"
#include "platform/Log.h"
#include "assistant/AssistantResponseSanitizer.h"
#include "records/AppNotifications.h"
#include "records/RecordSupport.h"
#include "settings/SettingsStore.h"
#include "ui/assistant/AssistantBubbleContent.h"
#include "ui/assistant/AssistantBubbleSuggestions.h"
#include "ui/assistant/AssistantBulletRowText.h"
#include "ui/assistant/AssistantChatPresentation.h"
#include "ui/assistant/AssistantComposerDraft.h"
#include "ui/assistant/AssistantComposerModel.h"
#include "ui/assistant/AssistantMessageParsing.h"
#include "ui/input/PloxenTextInputBridge.h"
#include "ui/window/PageDrafts.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QWindow>

#include <algorithm>

namespace ploxen {

namespace {

// The names under which drafts are written and read back; keepDrafts() and the writers have to
// agree on them.
const QString kComposerDraft = QStringLiteral("assistant.composer");
const QString kRevisionsDraft = QStringLiteral("assistant.cardAdjustments");

using records::idText;

// The views get roles as words. Dismiss leaves the switch and is returned at the end, so a value
// outside the listed ones also reads as dismiss.
QString roleName(AssistantActionCard::ButtonRole role)
{
    switch (role) {
    case AssistantActionCard::ButtonRole::confirm: return QStringLiteral("confirm");
    case AssistantActionCard::ButtonRole::finder: return QStringLiteral("finder");
    case AssistantActionCard::ButtonRole::terminal: return QStringLiteral("terminal");
    case AssistantActionCard::ButtonRole::dismiss: break;
    }
    return QStringLiteral("dismiss");
}

QString faceName(AssistantActionCard::Face face)
{
    switch (face) {
    case AssistantActionCard::Face::compactInspect: return QStringLiteral("compactInspect");
    case AssistantActionCard::Face::fileWorkflow: return QStringLiteral("fileWorkflow");
    case AssistantActionCard::Face::ordinary: break;
    }
    return QStringLiteral("ordinary");
}

// A button without a next action gets an empty id, which confirm() reads back as "no next action".
QVariantList buttonRows(const QList<AssistantActionCard::Button>& buttons)
{
    QVariantList out;
    for (const auto& b : buttons) {
        out.append(QVariantMap{{QStringLiteral("title"), b.title},
                               {QStringLiteral("primary"), b.primary},
                               {QStringLiteral("role"), roleName(b.role)},
                               {QStringLiteral("nextActionId"), b.nextActionId.value_or(QString())}});
    }
    return out;
}

QVariantList suggestionRows(const QList<AssistantActionSuggestion>& suggestions)
{
    QVariantList out;
    for (const auto& sug : suggestions)
        out.append(QVariantMap{{QStringLiteral("id"), sug.id.toString(QUuid::WithoutBraces).toUpper()}, {QStringLiteral("title"), sug.title}});
    return out;
}

// The action of each key point of a parsed reply, by position: the first visible suggestion its
// words name, else one derived from the line itself. A derived suggestion is named from the reply
// and the key point's position, so the row's tap finds it again.
QList<std::optional<AssistantActionSuggestion>> keyPointSuggestions(const AssistantChatMessage& m, const QStringList& bulletItems,
                                                                    const QList<AssistantActionSuggestion>& visible)
{
    // Gets exactly one entry per key point, empty ones included, so callers can index it with the
    // key point's own position.
    QList<std::optional<AssistantActionSuggestion>> out;
    for (qsizetype i = 0; i < bulletItems.size(); ++i) {
        std::optional<AssistantActionSuggestion> action = AssistantBubble::quickActionSuggestion(bulletItems.at(i), visible);
        if (!action) {
            action = AssistantBubble::derivedBulletActionSuggestion(bulletItems.at(i));
            // A version 5 id is computed from its inputs: the third key point of a message is
            // named from "key-point-2" and gets the same id on each call. A random id would differ
            // between drawing the row and handling its tap.
            if (action)
                action->id = QUuid::createUuidV5(m.id, QStringLiteral("key-point-%1").arg(i));
        }
        out.append(action);
    }
    return out;
}

// One row of the key-points or next-steps card: the line, its category badge and the text shown.
QVariantMap bulletRow(const QString& text)
{
    return {{QStringLiteral("text"), text},
            {QStringLiteral("badge"), AssistantBulletRowText::badgeText(text).value_or(QString())},
            {QStringLiteral("mainText"), AssistantBulletRowText::mainText(text)}};
}

QString contentKindName(AssistantBubbleContent::Kind kind)
{
    using K = AssistantBubbleContent::Kind;
    switch (kind) {
    case K::pending: return QStringLiteral("pending");
    case K::thinking: return QStringLiteral("thinking");
    case K::agentAnswer: return QStringLiteral("agentAnswer");
    case K::structuredResult: return QStringLiteral("structuredResult");
    case K::savedNote: return QStringLiteral("savedNote");
    case K::status: return QStringLiteral("status");
    case K::reminderSummary: return QStringLiteral("reminderSummary");
    case K::markdown: return QStringLiteral("markdown");
    case K::parsed: break;
    }
    return QStringLiteral("parsed");
}

// Optional values are flattened for the views: a missing text becomes empty and a missing done
// flag becomes false. The row id written here is what handleStructuredResultAction() later parses
// to find the row again.
QVariantMap structuredRows(const AssistantStructuredResultPayload& result)
{
    QVariantList rows;
    for (const auto& r : result.rows) {
        rows.append(QVariantMap{{QStringLiteral("id"), r.id.toString(QUuid::WithoutBraces).toUpper()},
                                {QStringLiteral("kind"), r.kind == AssistantStructuredResultRowKind::note ? QStringLiteral("note") : QStringLiteral("reminder")},
                                {QStringLiteral("title"), r.title},
                                {QStringLiteral("body"), r.body},
                                {QStringLiteral("secondaryText"), r.secondaryText.value_or(QString())},
                                {QStringLiteral("isDone"), r.isDone.value_or(false)}});
    }
    return {{QStringLiteral("title"), result.title},
            {QStringLiteral("kind"), rawValueOf(result.kind)},
            {QStringLiteral("footer"), result.footer.value_or(QString())},
            {QStringLiteral("rows"), rows}};
}

}  // namespace

AssistantChatViewModel::AssistantChatViewModel(Services services, QObject* parent)
    : QObject(parent), s_(std::move(services))
{
    // The services have already been moved into s_, so everything from here on reads the member
    // and not the emptied parameter. The composer model gets accessors instead of a copy of the
    // text, which keeps inputText_ the one place it is held.
    AssistantComposerModel::Services composer{[this] { return inputText_; }, [this](const QString& text) { setInputText(text); },
                                              s_.clipboard};
    // The composer's clock is replaced only when one was supplied; otherwise the composer model
    // keeps whatever its own Services start with.
    if (s_.now)
        composer.now = [now = s_.now] { return now().toDateTime(); };
    composer.screenshotFolder = s_.pastedScreenshotFolder;
    composerModel_ = new AssistantComposerModel(std::move(composer), this);
    // Any change of messages, proposals or account leads to a full rebuild; rows are not patched
    // one by one.
    connect(&s_.store, &AssistantMemoryStore::messagesChanged, this, &AssistantChatViewModel::rebuild);
    connect(&s_.store, &AssistantMemoryStore::actionProposalsChanged, this, &AssistantChatViewModel::rebuild);
    connect(&s_.store, &AssistantMemoryStore::accountChanged, this, &AssistantChatViewModel::rebuild);
    // The card holds the adjustment now: its field starts empty again.
    connect(&s_.store, &AssistantMemoryStore::actionProposalRevised, this, [this](const QUuid& id) {
        // remove() returns how many entries went, so a revision of a card without a draft causes
        // neither a write nor a rebuild.
        if (revisionDrafts_.remove(id) > 0) {
            keepRevisionDrafts();
            rebuild();
        }
    });
    // Fills the rows from what the store already holds, without waiting for its first signal.
    rebuild();
}

AssistantChatViewModel::~AssistantChatViewModel()
{
    // The application object can be gone before this model at shutdown, hence the test of the
    // instance.
    if (page_ && QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

void AssistantChatViewModel::attachPage(QQuickItem* page, QQuickItem* composer)
{
    // The filter sits on the application because presses outside the page matter too. It is
    // installed on the first attach with a page; a later call while one is attached only swaps the
    // items.
    if (!page_ && page && QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(this);
    page_ = page;
    composer_ = composer;
}

namespace {

// The item's rectangle on the screen; none before it is shown with a size.
std::optional<QRectF> chatGlobalFrame(const QQuickItem* item)
{
    // Hidden, windowless or zero-sized items give no frame, and callers treat them as not being
    // there.
    if (!item || !item->window() || !item->isVisible() || item->width() <= 0 || item->height() <= 0)
        return std::nullopt;
    const QRectF inScene = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    // Scene coordinates start at the window's corner. An item at (20, 30) in a window whose
    // content starts at (100, 200) gets a frame at (120, 230), comparable with the pointer's
    // global position.
    return inScene.translated(item->window()->mapToGlobal(QPoint(0, 0)));
}

}  // namespace

// Watches mouse events of the application's windows to decide when the composer folds up. It
// returns false on each path, so it observes and never swallows a click. Testing for QWindow keeps
// a press that is also sent to another object from being handled again.
bool AssistantChatViewModel::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease && collapseOnRelease_ && qobject_cast<QWindow*>(watched)) {
        // Only after the release has reached what was pressed: the collapse moves the replies up
        // or down, and a reply's button pressed with the composer open would otherwise be gone
        // from under the pointer by the time it is let go, and the click lost.
        collapseOnRelease_ = false;
        // The queued call runs from the event loop, after this release has been delivered; a
        // direct call would run inside the filter, ahead of the delivery.
        if (page_)
            QMetaObject::invokeMethod(page_, "collapseComposer", Qt::QueuedConnection);
        return false;
    }
    if (event->type() != QEvent::MouseButtonPress || !qobject_cast<QWindow*>(watched))
        return false;
    const auto* press = static_cast<QMouseEvent*>(event);
    if (press->button() != Qt::LeftButton && press->button() != Qt::RightButton)
        return false;
    // A page that is not on screen has no frame, and then presses elsewhere change nothing.
    const std::optional<QRectF> page = chatGlobalFrame(page_);
    if (!page)
        return false;
    const QPointF at = press->globalPosition();
    const std::optional<QRectF> composer = chatGlobalFrame(composer_);
    if (page->contains(at)) {
        // A press on the composer itself leaves it open. One elsewhere on the page only sets the
        // flag, and the collapse follows on release.
        if (composer && !composer->contains(at))
            collapseOnRelease_ = true;
        return false;
    }
    // A press outside the page need not wait for the release, since no button of a reply lies
    // under the pointer. The empty id matches no reply, which clears the selection.
    QMetaObject::invokeMethod(page_, "collapseComposer");
    selectAssistantMessage(QString());
    s_.notifications.post(QString(AppNotifications::assistantCloseConnectedTools));
    return false;
}

// Connects the model to the page's drafts and takes over what they hold. From here on, changes to
// the composer text and the card adjustments are written through to them.
void AssistantChatViewModel::keepDrafts(PageDrafts& drafts)
{
    drafts_ = &drafts;
    const QVariantMap revisions = drafts.value(kRevisionsDraft).toMap();
    for (auto it = revisions.cbegin(); it != revisions.cend(); ++it) {
        // Keys that are not ids are skipped, and an adjustment already typed in this model wins
        // over the kept one.
        if (const QUuid id(it.key()); !id.isNull() && !revisionDrafts_.contains(id))
            revisionDrafts_.insert(id, it.value().toString());
    }
    // Card rows carry the adjustment text, so they have to be built again to show what was
    // restored.
    if (!revisions.isEmpty())
        rebuild();
    // Only an empty composer is filled; text entered before the drafts arrived stays.
    if (inputText_.isEmpty())
        setInputText(drafts.text(kComposerDraft));
}

void AssistantChatViewModel::keepRevisionDrafts()
{
    if (!drafts_)
        return;
    // The whole map is written each time, so a removed adjustment disappears from the kept drafts
    // simply by not being in it.
    QVariantMap revisions;
    for (auto it = revisionDrafts_.cbegin(); it != revisionDrafts_.cend(); ++it)
        revisions.insert(it.key().toString(QUuid::WithoutBraces), it.value());
    drafts_->keep(this, kRevisionsDraft, revisions);
}

// The one path by which composer text changes. Equal text returns early, so a view or composer
// model writing back what it was just given ends there. The member is set before the signal and
// the composer's notice, so both find the new text.
void AssistantChatViewModel::setInputText(const QString& text)
{
    if (inputText_ == text)
        return;
    inputText_ = text;
    if (drafts_)
        drafts_->keep(this, kComposerDraft, text);
    Q_EMIT inputTextChanged();
    composerModel_->inputChanged();
}

bool AssistantChatViewModel::signedIn() const
{
    return s_.store.hasAccount();
}

QString AssistantChatViewModel::routeTag() const
{
    return s_.routeTag ? s_.routeTag() : QString();
}

QString AssistantChatViewModel::selectedAssistantMessageID() const
{
    return selectedAssistantMessageID_ ? idText(*selectedAssistantMessageID_) : QString();
}

// The typing row stands in only while no pending reply is displayed; as soon as one is, that
// bubble shows the progress and the row would be a second sign of the same thing.
bool AssistantChatViewModel::showsTypingIndicator() const
{
    if (!isSending_)
        return false;
    for (const auto& m : displayed_) {
        if (m.role == AssistantMessageRole::assistant && m.pending())
            return false;
    }
    return true;
}

void AssistantChatViewModel::setSending(bool sending)
{
    // Stopping is offered only during a turn and only if a cancel callback was supplied. Both
    // flags are compared below, and signals go out only when one of them changes.
    const bool cancellable = sending && static_cast<bool>(s_.cancelTurn);
    if (isSending_ == sending && canCancel_ == cancellable)
        return;
    isSending_ = sending;
    canCancel_ = cancellable;
    Q_EMIT sendingChanged();
    Q_EMIT messagesChanged();  // the typing row follows
}

QVariantMap AssistantChatViewModel::cardRow(const AssistantActionProposal& proposal) const
{
    // A card is busy if this model started its confirmation or if the turns object reports one;
    // either is enough to draw it as in flight.
    const bool inFlight = actionInFlight_.contains(proposal.id) || s_.turns.isConfirming(proposal.id);
    const AssistantActionCard::Layout layout = AssistantActionCard::layout(proposal, inFlight, true, true);
    return {{QStringLiteral("id"), idText(proposal.id)},
            {QStringLiteral("title"), proposal.title},
            {QStringLiteral("details"), proposal.details},
            {QStringLiteral("face"), faceName(layout.face)},
            {QStringLiteral("inFlight"), inFlight},
            {QStringLiteral("revisionDraft"), revisionDrafts_.value(proposal.id)},
            {QStringLiteral("nextActionRow"), buttonRows(layout.nextActionRow)},
            {QStringLiteral("bottomRow"), buttonRows(layout.bottomRow)}};
}

// Recomputes everything the views read. The newest reply is searched in the displayed list, so an
// unowned card is never tied to a reply that was hidden. Signals come last, when rows, cards and
// selection already agree with each other.
void AssistantChatViewModel::rebuild()
{
    displayed_ = AssistantChatPresentation::shownMessages(s_.store.messages());
    const QList<AssistantActionProposal> pending = s_.store.pendingActionProposals();
    const std::optional<QUuid> latest = AssistantChatPresentation::latestAssistantMessageID(displayed_);

    messageRows_.clear();
    // Collects the ids whose answer model still fits: the message is displayed and its payload
    // equals the one the model was built from.
    QSet<QUuid> keptAnswers;
    for (const AssistantChatMessage& m : displayed_) {
        QVariantList cards;
        for (const auto& p : AssistantChatPresentation::pendingActionProposals(m, pending, latest))
            cards.append(cardRow(p));
        QVariantMap row = contentFields(m);
        row.insert(QStringLiteral("id"), idText(m.id));
        row.insert(QStringLiteral("role"), rawValueOf(m.role));
        row.insert(QStringLiteral("content"), m.content);
        row.insert(QStringLiteral("pending"), m.pending());
        row.insert(QStringLiteral("heardAlready"), s_.store.wasHeardAlready(m.id));
        row.insert(QStringLiteral("progressText"), m.pendingProgressText.value_or(QString()));
        row.insert(QStringLiteral("cards"), cards);
        addFeedbackFields(row, m.id);
        messageRows_.append(row);
        const auto answer = agentAnswers_.constFind(m.id);
        if (answer != agentAnswers_.constEnd() && m.agentPayload && answer->payload == *m.agentPayload)
            keptAnswers.insert(m.id);
    }
    // Answers no longer shown, or shown with another payload, let their models go once the views
    // have let go of them; a bubble asks for a new one.
    for (auto it = agentAnswers_.begin(); it != agentAnswers_.end();) {
        // The entry must also still have its model; one whose model is gone is erased so that
        // agentTurn() can make another.
        if (keptAnswers.contains(it.key()) && it->model) {
            ++it;
            continue;
        }
        if (it->model)
            it->model->deleteLater();
        // erase() returns the next position, which is why the iterator advances only in the branch
        // that keeps the entry.
        it = agentAnswers_.erase(it);
    }
    rootCards_.clear();
    for (const auto& p : AssistantChatPresentation::rootLevelPendingActionProposals(pending, latest))
        rootCards_.append(cardRow(p));
    // A selected reply that is no longer displayed loses the selection, so that later copying
    // cannot refer to something the user does not see.
    if (selectedAssistantMessageID_ && !displayedMessage(*selectedAssistantMessageID_)) {
        selectedAssistantMessageID_.reset();
        Q_EMIT selectionChanged();
    }
    Q_EMIT messagesChanged();
}

void AssistantChatViewModel::refresh()
{
    rebuild();
}

void AssistantChatViewModel::send()
{
    const QString prompt = inputText_.trimmed();
    if (!prompt.isEmpty())
        sendPrompt(prompt);
}

// The checks come before the composer is cleared, so a prompt refused during a running turn does
// not cost the user the typed text.
void AssistantChatViewModel::sendPrompt(const QString& text)
{
    const QString prompt = text.trimmed();
    if (prompt.isEmpty() || isSending_)
        return;
    setInputText(QString());
    runTurn(s_.turns.processUserInput(prompt));
}

// Takes the turn and marks the chat as sending until it finishes. It does not check for a turn
// already running; sendPrompt() and applySuggestion() do that before they call it.
void AssistantChatViewModel::runTurn(QCoro::Task<QString> turn)
{
    // Each turn gets its own number. If this one is 4 and stop() raises the counter to 5, the
    // coroutine finds 5 instead of 4 when it wakes and leaves the flags alone.
    const quint64 generation = ++turnGeneration_;
    setSending(true);
    // Pointer, number and turn are parameters, not captures: parameters are stored in the
    // coroutine frame, while captures live in the lambda object, which is gone after this
    // statement although the coroutine may still be suspended.
    startDetached(
        [](QPointer<AssistantChatViewModel> model, quint64 generation, QCoro::Task<QString> turn) -> QCoro::Task<void> {
            co_await std::move(turn);
            // A stopped turn, or one a newer send overtook, leaves the flags to the newer one.
            if (!model || model->turnGeneration_ != generation)
                co_return;
            // The rows take in the reply before the sending flag drops, so the typing row does not
            // go away ahead of the reply.
            model->rebuild();
            model->setSending(false);
        }(QPointer<AssistantChatViewModel>(this), generation, std::move(turn)),
        QStringLiteral("assistant_chat_send"));
}

void AssistantChatViewModel::stop()
{
    if (!isSending_ || !canCancel_)
        return;
    // Raised before the cancel call, so a turn that finishes during that call already counts as
    // overtaken. The coroutine will then not reset the flags, which is why it is done here.
    ++turnGeneration_;
    s_.cancelTurn();
    setSending(false);
}

// An id that does not parse or a card being confirmed from here is refused. The rebuild afterwards
// brings the card and the conversation in line with what the call changed.
void AssistantChatViewModel::useFinder(const QString& cardId)
{
    const QUuid id(cardId);
    if (id.isNull() || actionInFlight_.contains(id))
        return;
    s_.turns.presentFinderInstructions(id);
    rebuild();
}

void AssistantChatViewModel::showTerminalCommands(const QString& cardId)
{
    const QUuid id(cardId);
    if (id.isNull() || actionInFlight_.contains(id))
        return;
    s_.turns.presentTerminalCommands(id);
    rebuild();
}

void AssistantChatViewModel::confirm(const QString& cardId, const QString& nextActionId)
{
    const QUuid id(cardId);
    if (id.isNull() || actionInFlight_.contains(id) || s_.turns.isConfirming(id))
        return;
    // Entered before the rebuild, so the card is drawn as busy at once and a second tap stops at
    // the test above.
    actionInFlight_.insert(id);
    rebuild();
    const std::optional<QString> next = nextActionId.isEmpty() ? std::nullopt : std::optional<QString>(nextActionId);
    // An adjustment of blanks counts as none. The draft itself is not removed here; that happens
    // when the store signals that the proposal was revised.
    const QString typed = revisionDrafts_.value(id).trimmed();
    const std::optional<QString> adjustment = typed.isEmpty() ? std::nullopt : std::optional<QString>(typed);
    // As in runTurn(), the values travel as parameters so that they outlive this call. The id is
    // passed along because the card has to be released when the confirmation ends, whatever text
    // it returns.
    startDetached(
        [](QPointer<AssistantChatViewModel> model, QUuid id, QCoro::Task<QString> confirming) -> QCoro::Task<void> {
            co_await std::move(confirming);
            if (!model)
                co_return;
            model->actionInFlight_.remove(id);
            model->rebuild();
        }(QPointer<AssistantChatViewModel>(this), id, s_.turns.confirmActionProposal(id, next, adjustment)),
        QStringLiteral("assistant_chat_confirm"));
}

void AssistantChatViewModel::setRevisionDraft(const QString& cardId, const QString& text)
{
    const QUuid id(cardId);
    if (id.isNull())
        return;
    // Empty text removes the entry, so the map holds only cards with something typed.
    if (text.isEmpty())
        revisionDrafts_.remove(id);
    else
        revisionDrafts_.insert(id, text);
    // There is no rebuild here: the field being typed in already shows the text, and the row takes
    // it up at the next rebuild.
    keepRevisionDrafts();
}

void AssistantChatViewModel::reject(const QString& cardId)
{
    const QUuid id(cardId);
    if (id.isNull() || actionInFlight_.contains(id) || s_.turns.isConfirming(id))
        return;
    // Read before the rejection, which may change the status. The outcome is announced only if the
    // card was still pending, so a late tap on a settled card stays quiet.
    const bool pending = s_.store.actionProposal(id) && s_.store.actionProposal(id)->status == AssistantActionStatus::pending;
    const QString outcome = s_.store.rejectActionProposal(id);
    rebuild();
    if (pending)
        Q_EMIT announced(outcome);
}

// Replaces the composer's text with a request to refine the card, for the user to finish and send;
// nothing is sent from here. While a turn is running the composer is left as it is.
void AssistantChatViewModel::prepareRevisionDraft(const QString& cardId, const QString& revision)
{
    if (isSending_)
        return;
    const std::optional<AssistantActionProposal> proposal = s_.store.actionProposal(QUuid(cardId));
    if (!proposal)
        return;
    // The parts are joined by blank lines. Title "Sort files", no details and revision "only
    // images" give four parts: the request, "Current plan: Sort files", "Requested adjustment:"
    // and "only images". Without a revision the text ends in "Adjustment:", ready to be continued.
    QStringList lines{QStringLiteral("Refine this action draft."), QStringLiteral("Current plan: ") + proposal->title};
    if (!proposal->details.trimmed().isEmpty())
        lines << proposal->details;
    if (!revision.trimmed().isEmpty())
        lines << QStringLiteral("Requested adjustment:") << revision.trimmed();
    else
        lines << QStringLiteral("Adjustment:");
    setInputText(lines.join(QStringLiteral("\n\n")));
}

void AssistantChatViewModel::applyTemplate(const QString& action)
{
    composerModel_->applyTemplate(action);
}

// Returns a copy, so callers can go on using the message after a rebuild() has replaced the
// displayed list.
std::optional<AssistantChatMessage> AssistantChatViewModel::displayedMessage(const QUuid& id) const
{
    for (const auto& m : displayed_) {
        if (m.id == id)
            return m;
    }
    return std::nullopt;
}

// Only a displayed assistant reply can be selected; any other id, the user's own messages
// included, clears the selection.
void AssistantChatViewModel::selectAssistantMessage(const QString& messageId)
{
    std::optional<QUuid> selected;
    if (const auto m = displayedMessage(QUuid(messageId)); m && m->role == AssistantMessageRole::assistant)
        selected = m->id;
    if (selected == selectedAssistantMessageID_)
        return;
    selectedAssistantMessageID_ = selected;
    Q_EMIT selectionChanged();
}

// Replies are copied with their files and structured rows, the user's messages as their trimmed
// text. False means that nothing was put on the clipboard.
bool AssistantChatViewModel::copyMessage(const QString& messageId)
{
    const auto m = displayedMessage(QUuid(messageId));
    if (!m || !s_.clipboard)
        return false;
    const QString text = m->role == AssistantMessageRole::assistant ? AssistantChatPresentation::copyablePlainText(*m) : m->content.trimmed();
    if (text.isEmpty())
        return false;
    s_.clipboard->setText(text);
    return true;
}

bool AssistantChatViewModel::shareMessage(const QString& messageId)
{
    const auto m = displayedMessage(QUuid(messageId));
    if (!m || !s_.share)
        return false;
    const QString text = m->role == AssistantMessageRole::assistant ? AssistantChatPresentation::copyablePlainText(*m) : m->content.trimmed();
    if (text.isEmpty())
        return false;
    // The text goes to the clipboard as well, if there is one, before it is shared; sharing does
    // not depend on it.
    if (s_.clipboard)
        s_.clipboard->setText(text);
    s_.share(text);
    return true;
}

bool AssistantChatViewModel::copySelectedAssistantMessage()
{
    return selectedAssistantMessageID_ && copyMessage(idText(*selectedAssistantMessageID_));
}

void AssistantChatViewModel::attachComposer(QObject* input)
{
    // The bridge is made on first use and then kept; a new input field is attached to the same
    // one.
    if (!composerBridge_)
        composerBridge_ = std::make_unique<PloxenTextInputBridge>(s_.notifications, PloxenTextInputBridge::Target::assistantComposer);
    composerBridge_->attach(input);
}

void AssistantChatViewModel::addFeedbackFields(QVariantMap& row, const QUuid& id) const
{
    using namespace AssistantBubbleFeedback;
    // value() returns an empty Feedback for a message without one and adds no entry, which matters
    // as this runs for each row of each rebuild.
    const Feedback f = feedback_.value(id);
    row.insert(QStringLiteral("vote"), f.vote ? rawValue(*f.vote) : QString());
    row.insert(QStringLiteral("reason"), f.reason.value_or(QString()));
    if (!f.vote)
        return;
    QVariantList offered;
    std::optional<QString> title;
    for (const Reason& r : reasons(*f.vote)) {
        offered.append(QVariantMap{{QStringLiteral("id"), r.id}, {QStringLiteral("title"), r.title}});
        // Picks up the title of the chosen reason on the way, since only its id is stored and the
        // confirmation line needs the words.
        if (f.reason == r.id)
            title = r.title;
    }
    row.insert(QStringLiteral("feedbackPrompt"), prompt(*f.vote));
    row.insert(QStringLiteral("feedbackReasons"), offered);
    row.insert(QStringLiteral("feedbackConfirmation"), confirmation(*f.vote, title));
}

void AssistantChatViewModel::thumb(const QString& messageId, const QString& vote)
{
    using namespace AssistantBubbleFeedback;
    const auto m = displayedMessage(QUuid(messageId));
    if (!m || m->role != AssistantMessageRole::assistant || (vote != QLatin1String("up") && vote != QLatin1String("down")))
        return;
    Feedback& f = feedback_[m->id];
    // click() decides from the present vote and the tapped one what the vote becomes and whether
    // that is to be reported.
    const Click outcome = click(f.vote, vote == QLatin1String("up") ? Vote::up : Vote::down);
    f.vote = outcome.vote;
    // Reasons belong to a particular vote, so each tap on a thumb drops the one chosen before.
    f.reason.reset();
    // The vote is read without a test, so click() has to give one whenever it asks for a report.
    if (outcome.reports)
        submitFeedback(*m, *outcome.vote, std::nullopt);
    rebuild();
}

void AssistantChatViewModel::chooseReason(const QString& messageId, const QString& reasonId)
{
    using namespace AssistantBubbleFeedback;
    const auto m = displayedMessage(QUuid(messageId));
    if (!m)
        return;
    Feedback& f = feedback_[m->id];
    if (!f.vote)
        return;
    const QList<Reason>& offered = reasons(*f.vote);
    // The reason must be one of those offered for the present vote; a tap left over from the other
    // vote's list is refused.
    if (std::none_of(offered.begin(), offered.end(), [&](const Reason& r) { return r.id == reasonId; }))
        return;
    f.reason = reasonId;
    submitFeedback(*m, *f.vote, reasonId);
    rebuild();
}

void AssistantChatViewModel::submitFeedback(const AssistantChatMessage& message, AssistantBubbleFeedback::Vote vote,
                                            const std::optional<QString>& reason)
{
    using namespace AssistantBubbleFeedback;
    const ContextFlags flags = contextFlags(message);
    const QString sig = signature(vote, reason, flags);
    // Only the last signature of a message is compared. The same vote twice in a row is submitted
    // once, while up, down and up again are three submissions.
    if (lastFeedbackSignature_.value(message.id) == sig)
        return;
    // Noted before the submission and also when there is no callback, so a repeat is not logged
    // again either.
    lastFeedbackSignature_.insert(message.id, sig);
    if (s_.submitFeedback) {
        s_.submitFeedback(message, vote, reason, flags);
        return;
    }
    LogLine(QStringLiteral("[AssistantChat]"), QStringLiteral("ℹ️"))
        .text(QStringLiteral("Feedback not recorded: this build keeps no feedback store"))
        .kv(QStringLiteral("signature"), sig);
}

void AssistantChatViewModel::openInPanel(const QString& messageId)
{
    const auto m = displayedMessage(QUuid(messageId));
    if (!s_.openInPanel || !m || !m->agentPayload)
        return;
    s_.openInPanel(*m->agentPayload);
}

// Makes the model behind an agent answer when a bubble first asks, and returns the same one after
// that. rebuild() lets go of it when the reply disappears or its payload changes, and the next
// request builds a new one.
QObject* AssistantChatViewModel::agentTurn(const QString& messageId)
{
    const QUuid id(messageId);
    const auto found = agentAnswers_.constFind(id);
    if (found != agentAnswers_.constEnd() && found->model)
        return found->model;
    const auto message = displayedMessage(id);
    if (!message || message->role != AssistantMessageRole::assistant ||
        AssistantBubbleContent::kind(*message) != AssistantBubbleContent::Kind::agentAnswer)
        return nullptr;
    // The dereference relies on the test above: kind() may answer agentAnswer only for a message
    // that has a payload.
    const AssistantAgentRenderPayload& payload = *message->agentPayload;
    auto* model = new AgentTurnContentModel(payload, AgentTurnContent::Presentation::inlineResolved, {}, s_.fileActions, this);
    // Stated outright so that the QML engine does not collect a model that agentAnswers_ still
    // refers to.
    QQmlEngine::setObjectOwnership(model, QQmlEngine::CppOwnership);
    // The payload is stored beside the model so that rebuild() can tell whether the model still
    // matches the message.
    agentAnswers_.insert(id, AgentAnswer{payload, model});
    return model;
}

// Builds the part of a row that depends on the kind of reply. A user message gets only its kind; a
// reply gets the common fields and then those its kind needs, so the views have to read the kind
// before the others.
QVariantMap AssistantChatViewModel::contentFields(const AssistantChatMessage& m)
{
    QVariantMap out;
    if (m.role != AssistantMessageRole::assistant) {
        out.insert(QStringLiteral("kind"), QStringLiteral("user"));
        return out;
    }
    const AssistantBubbleContent::Kind kind = AssistantBubbleContent::kind(m);
    const QList<AssistantActionSuggestion> visible =
        AssistantBubbleContent::visibleActionSuggestions(m.actionSuggestions.value_or(QList<AssistantActionSuggestion>()));
    out.insert(QStringLiteral("kind"), contentKindName(kind));
    // An agent answer's bubble draws its payload, never the reply's text.
    QString text;
    if (kind != AssistantBubbleContent::Kind::agentAnswer) {
        text = AssistantResponseSanitizer::sanitizeForUserFacingOutput(m.content);
        out.insert(QStringLiteral("displayText"), text);
    }
    out.insert(QStringLiteral("pendingText"), AssistantBubbleContent::pendingDisplayText(m));
    out.insert(QStringLiteral("suggestions"), suggestionRows(visible));
    out.insert(QStringLiteral("sources"), sourceRows(m));
    using K = AssistantBubbleContent::Kind;
    switch (kind) {
    case K::agentAnswer:
        out.insert(QStringLiteral("opensInPanel"), bool(s_.openInPanel));
        break;
    case K::structuredResult:
        // Depends on kind() choosing structuredResult only when the message has such a result.
        out.insert(QStringLiteral("structured"), structuredRows(*m.structuredResult));
        break;
    case K::savedNote:
        // If the text does not parse as a saved note, the fields are left out while the kind stays
        // savedNote; the status and reminder cases behave alike.
        if (const auto note = AssistantBubble::noteFeedbackPayload(text, m.sourceRefs.value_or(QList<AssistantSourceReference>()))) {
            out.insert(QStringLiteral("savedNote"), note->text);
            out.insert(QStringLiteral("savedNoteLabel"), note->label);
            // The note it saved, for the chip's "Open note"; empty when the reply names none.
            out.insert(QStringLiteral("savedNoteRef"), note->sourceRef.value_or(QString()));
        }
        break;
    case K::status:
        if (const auto hint = AssistantBubbleContent::statusHintPayload(text))
            out.insert(QStringLiteral("status"), QVariantMap{{QStringLiteral("label"), hint->label},
                                                             {QStringLiteral("message"), hint->message},
                                                             {QStringLiteral("reminder"), hint->reminder}});
        break;
    case K::reminderSummary:
        if (const auto summary = AssistantBubble::parseReminderSummary(text)) {
            QVariantList items;
            for (const auto& item : summary->items)
                items.append(QVariantMap{{QStringLiteral("text"), item.text}, {QStringLiteral("isDone"), item.isDone}});
            out.insert(QStringLiteral("reminderSummary"), QVariantMap{{QStringLiteral("title"), summary->title}, {QStringLiteral("items"), items}});
        }
        break;
    case K::parsed: {
        const AssistantBubble::ParsedAssistantMessage parsed = AssistantBubble::parseAssistantMessage(text);
        QVariantList paragraphs;
        for (const QString& p : parsed.paragraphs) {
            // A paragraph recognised as a section heading is shown with the heading's own text and
            // flagged; others pass through unchanged.
            const std::optional<QString> heading = AssistantBubble::sectionHeading(p);
            paragraphs.append(QVariantMap{{QStringLiteral("text"), heading.value_or(p)}, {QStringLiteral("heading"), heading.has_value()}});
        }
        QVariantList numbered;
        for (qsizetype i = 0; i < parsed.numberedItems.size(); ++i) {
            QVariantMap row = bulletRow(parsed.numberedItems.at(i));
            // Positions count from 0 and the displayed numbers from 1.
            row.insert(QStringLiteral("index"), int(i + 1));
            numbered.append(row);
        }
        QVariantList bullets;
        const auto actions = keyPointSuggestions(m, parsed.bulletItems, visible);
        for (qsizetype i = 0; i < parsed.bulletItems.size(); ++i) {
            QVariantMap row = bulletRow(parsed.bulletItems.at(i));
            // Indexing is sound because keyPointSuggestions() returns one entry per key point. A
            // line without an action gets an empty title and id.
            const std::optional<AssistantActionSuggestion>& action = actions.at(i);
            row.insert(QStringLiteral("actionTitle"), action ? action->title : QString());
            row.insert(QStringLiteral("suggestionId"), action ? action->id.toString(QUuid::WithoutBraces).toUpper() : QString());
            bullets.append(row);
        }
        QVariantList checklist;
        for (const auto& item : parsed.checklistItems)
            checklist.append(QVariantMap{{QStringLiteral("id"), item.id}, {QStringLiteral("text"), item.text}, {QStringLiteral("isDone"), item.isDone}});
        out.insert(QStringLiteral("paragraphs"), paragraphs);
        out.insert(QStringLiteral("numbered"), numbered);
        out.insert(QStringLiteral("bullets"), bullets);
        out.insert(QStringLiteral("checklist"), checklist);
        out.insert(QStringLiteral("listTitle"), AssistantBubbleContent::listCardTitle(parsed.numberedItems));
        break;
    }
    // These kinds need nothing beyond the common fields. They are listed instead of covered by a
    // default, so a compiler that checks enum switches can point out a newly added kind.
    case K::pending:
    case K::thinking:
    case K::markdown:
        break;
    }
    return out;
}

namespace {

// The web address of a research source: "research:web:" and an http or https address; none for a
// source found by its place in a list.
std::optional<QUrl> webAddress(const AssistantSourceReference& reference)
{
    static const QString prefix = QStringLiteral("research:web:");
    if (reference.sourceType != AssistantKnowledgeSourceType::research || !reference.sourceRef.startsWith(prefix))
        return std::nullopt;
    const QUrl address(reference.sourceRef.mid(prefix.size()), QUrl::StrictMode);
    const QString scheme = address.scheme().toLower();
    // A reference that ends in a bare position, such as "research:web:3", leaves "3", which has no
    // host and is refused. Other schemes are refused as well, so openSource() opens nothing but
    // web addresses.
    if (!address.isValid() || address.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return std::nullopt;
    return address;
}

// The one filter behind both the drawn source rows and openSource(), which is what makes a row's
// index valid there. From a titled research source, a note and a second titled research source,
// rows 0 and 1 are drawn, and index 1 means the third reference.
QList<AssistantSourceReference> webSources(const AssistantChatMessage& message)
{
    QList<AssistantSourceReference> sources;
    for (const AssistantSourceReference& reference : message.sourceRefs.value_or(QList<AssistantSourceReference>())) {
        if (reference.sourceType == AssistantKnowledgeSourceType::research && (!reference.title.trimmed().isEmpty() || webAddress(reference)))
            sources.append(reference);
    }
    return sources;
}

}  // namespace

QVariantList AssistantChatViewModel::sourceRows(const AssistantChatMessage& message)
{
    QVariantList rows;
    if (message.role != AssistantMessageRole::assistant)
        return rows;
    for (const AssistantSourceReference& reference : webSources(message)) {
        const std::optional<QUrl> address = webAddress(reference);
        // toDisplayString() leaves out a password contained in the address, so that is not drawn.
        const QString shown = address ? address->toDisplayString() : QString();
        const QString title = reference.title.simplified();
        // A source without a title shows its address instead. One with a title but no usable
        // address is listed with an empty address, and openSource() returns false for it.
        rows.append(QVariantMap{{QStringLiteral("title"), title.isEmpty() ? shown : title}, {QStringLiteral("address"), shown}});
    }
    return rows;
}

bool AssistantChatViewModel::openSource(const QString& messageId, int index)
{
    const std::optional<AssistantChatMessage> message = displayedMessage(QUuid(messageId));
    if (!message)
        return false;
    const QList<AssistantSourceReference> sources = webSources(*message);
    // The index comes from the view and is checked against the list as it is now.
    if (index < 0 || index >= sources.size())
        return false;
    const std::optional<QUrl> address = webAddress(sources.at(index));
    if (!address || !s_.openAddress)
        return false;
    return s_.openAddress(*address);
}

bool AssistantChatViewModel::openSourceReference(const QString& reference)
{
    // Note references are tried first and open inside the app through a notification; only what is
    // not a note is considered as a web address.
    if (const std::optional<QUuid> note = AssistantBubble::noteID(reference)) {
        s_.notifications.post(QString(AppNotifications::showNotes), nullptr, AppNotifications::showNotesInfo(*note));
        return true;
    }
    const QString trimmed = reference.trimmed();
    // The lowered copy serves only to test the scheme. The address is built from the original
    // spelling, because upper and lower case can matter in a path.
    const QString lower = trimmed.toLower();
    if (!lower.startsWith(QLatin1String("http://")) && !lower.startsWith(QLatin1String("https://")))
        return false;
    const QUrl address(trimmed, QUrl::StrictMode);
    if (!address.isValid() || address.host().isEmpty() || !s_.openAddress)
        return false;
    return s_.openAddress(address);
}

bool AssistantChatViewModel::copyText(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || !s_.clipboard)
        return false;
    s_.clipboard->setText(trimmed);
    return true;
}

// Returns true only when the suggestion's text was put into the composer. A suggestion that was
// started as a turn returns false, just like one that was refused or not found.
bool AssistantChatViewModel::applySuggestion(const QString& messageId, const QString& suggestionId)
{
    if (isSending_)
        return false;
    const auto m = displayedMessage(QUuid(messageId));
    if (!m)
        return false;
    // The reply's chips, then the actions of its key points (one of the chips, or derived).
    QList<AssistantActionSuggestion> offered = m->actionSuggestions.value_or(QList<AssistantActionSuggestion>());
    if (m->role == AssistantMessageRole::assistant && AssistantBubbleContent::kind(*m) == AssistantBubbleContent::Kind::parsed) {
        // Text and visible list are prepared as in contentFields(), so the key points come out in
        // the same order and derived ids equal those in the drawn rows.
        const QString text = AssistantResponseSanitizer::sanitizeForUserFacingOutput(m->content);
        const auto visible = AssistantBubbleContent::visibleActionSuggestions(offered);
        for (const auto& action : keyPointSuggestions(*m, AssistantBubble::parseAssistantMessage(text).bulletItems, visible)) {
            if (action)
                offered.append(*action);
        }
    }
    // A key point that uses one of the chips adds it a second time under the same id; the first
    // match returns, so it is applied once.
    for (const AssistantActionSuggestion& suggestion : offered) {
        if (suggestion.id != QUuid(suggestionId))
            continue;
        if (suggestion.prefersComposerDraftBeforeExecution()) {
            setInputText(suggestion.promptTemplate.trimmed());
            return true;
        }
        // The chip runs as a turn of its own (its command, a card, a report); the composer keeps
        // its text.
        runTurn(s_.turns.applyActionSuggestion(suggestion));
        return false;
    }
    return false;
}

// Adds the text to the conversation as an assistant message, unlike the announced signal, which
// leaves no line in the store.
void AssistantChatViewModel::announce(const QString& text)
{
    AssistantReply reply;
    reply.content = text;
    s_.store.appendAssistantMessage(reply);
    rebuild();
}

// Holds one undo at a time: a new deletion replaces the earlier one, and an empty restore function
// clears it.
void AssistantChatViewModel::setUndo(QString text, std::function<void()> restore)
{
    if (restore)
        undo_ = Undo{std::move(text), std::move(restore)};
    else
        undo_.reset();
    Q_EMIT undoChanged();
}

// Carries out edit, copy, duplicate or delete for one row of a structured result. The row leads to
// the note or reminder it was made from, which is looked up again in the settings, since it may
// have changed or gone since the reply was written.
void AssistantChatViewModel::handleStructuredResultAction(const QString& messageId, const QString& rowId, const QString& action)
{
    const auto m = displayedMessage(QUuid(messageId));
    if (!m || !m->structuredResult || !s_.settings)
        return;
    // Points into the local copy of the message, so it stays good even though announce() rebuilds
    // the displayed list.
    const AssistantStructuredResultRow* row = nullptr;
    for (const auto& r : m->structuredResult->rows) {
        if (r.id == QUuid(rowId))
            row = &r;
    }
    if (!row)
        return;
    SettingsStore& settings = *s_.settings;
    // The row's own id only finds the row; the source id names the note or reminder in the
    // settings.
    const QUuid id = row->sourceId;
    const bool reminder = row->kind == AssistantStructuredResultRowKind::reminder;
    const auto show = [this, reminder](const QUuid& target) {
        s_.notifications.post(reminder ? QString(AppNotifications::showReminders) : QString(AppNotifications::showNotes), nullptr,
                              reminder ? AppNotifications::showRemindersInfo(target) : AppNotifications::showNotesInfo(target));
    };
    if (action == QLatin1String("edit") || action == QLatin1String("openInEditor")) {
        show(id);
        return;
    }
    // Remembered for the undo, which must not put an entry of this account into another one that
    // has signed in since.
    const std::optional<QUuid> account = s_.store.accountLease().accountID;
    if (reminder) {
        const QList<ReminderEntry> list = settings.reminders();
        // The distance from the start is the position, or the list's size when nothing matched,
        // which the next test catches.
        const qsizetype index = std::find_if(list.begin(), list.end(), [&](const ReminderEntry& r) { return r.id == id; }) - list.begin();
        if (index >= list.size())
            return;  // gone already: nothing to copy, duplicate or delete
        // Copied before anything is changed; after a deletion this copy is what the undo puts
        // back.
        const ReminderEntry entry = list[index];
        if (action == QLatin1String("copy")) {
            if (s_.clipboard)
                s_.clipboard->setText(entry.text);
        } else if (action == QLatin1String("duplicate")) {
            if (const auto added = settings.addReminder(entry.text, entry.dueAt, entry.noteId, entry.recurrence)) {
                show(*added);
                announce(QStringLiteral("Duplicated reminder."));
            }
        } else if (action == QLatin1String("delete")) {
            // The notes whose tags pointed at it get those tags back on undo.
            QList<std::pair<QUuid, QList<NoteEnrichmentTag>>> tagged;
            // Collected ahead of the deletion, so that the lists hold the tags as they were while
            // the reminder existed.
            for (const NoteEntry& note : settings.notes()) {
                if (note.hasReminderTag(id))
                    tagged.append({note.id, note.tags});
            }
            settings.deleteReminder(id);
            announce(QStringLiteral("Deleted reminder."));
            QPointer<SettingsStore> store(&settings);
            setUndo(QStringLiteral("Deleted reminder."), [this, store, account, entry, index, tagged] {
                // The guarded pointer covers settings that were destroyed in the meantime; the
                // comparison covers a change of account. In both cases the undo does nothing.
                if (!store || s_.store.accountLease().accountID != account)
                    return;
                store->reminders.mutate([&](QList<ReminderEntry>& list) {
                    // An entry that is back already is not added twice. It returns to its old
                    // place or, if the list has become shorter, to the end: from position 4 with 2
                    // entries left it goes in at 2.
                    if (std::none_of(list.begin(), list.end(), [&](const ReminderEntry& r) { return r.id == entry.id; }))
                        list.insert(std::min(index, list.size()), entry);
                });
                for (const auto& [noteId, tags] : tagged)
                    store->updateNoteTags(noteId, tags);
            });
        }
        // Ends the reminder branch for unknown actions too, so a reminder's id is never looked up
        // among the notes.
        return;
    }
    const QList<NoteEntry> list = settings.notes();
    const qsizetype index = std::find_if(list.begin(), list.end(), [&](const NoteEntry& n) { return n.id == id; }) - list.begin();
    if (index >= list.size())
        return;
    const NoteEntry entry = list[index];
    if (action == QLatin1String("copy")) {
        if (s_.clipboard)
            s_.clipboard->setText(entry.text);
    } else if (action == QLatin1String("duplicate")) {
        // The id is empty if no note was added, and then nothing is opened or announced. Only the
        // text is handed over for the new note.
        if (const auto added = settings.addNoteReturningId(entry.text)) {
            show(*added);
            announce(QStringLiteral("Duplicated note."));
        }
    } else if (action == QLatin1String("delete")) {
        settings.deleteNote(id);
        announce(QStringLiteral("Deleted note."));
        QPointer<SettingsStore> store(&settings);
        // Same rules as for a reminder: same account, entry not present, old position capped at
        // the present length. There are no tags of other notes to restore here.
        setUndo(QStringLiteral("Deleted note."), [this, store, account, entry, index] {
            if (!store || s_.store.accountLease().accountID != account)
                return;
            store->notes.mutate([&](QList<NoteEntry>& list) {
                if (std::none_of(list.begin(), list.end(), [&](const NoteEntry& n) { return n.id == entry.id; }))
                    list.insert(std::min(index, list.size()), entry);
            });
        });
    }
}

void AssistantChatViewModel::undoDeletion()
{
    if (!undo_)
        return;
    // Moved out first, because clearing undo_ destroys what it holds. Clearing before running also
    // means that the offer is gone by the time the restore changes the settings, so it cannot run
    // twice.
    const std::function<void()> restore = std::move(undo_->restore);
    setUndo({}, {});
    restore();
}

void AssistantChatViewModel::dismissUndo()
{
    // Without this test, dismissing when nothing is offered would still send undoChanged.
    if (undo_)
        setUndo({}, {});
}

}  // namespace ploxen
