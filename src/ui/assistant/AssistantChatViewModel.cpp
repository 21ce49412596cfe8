#include "ui/assistant/AssistantChatViewModel.h"

#include "assistant/AssistantChatTurns.h"
#include "assistant/AssistantMemoryStore.h"
#include "platform/Async.h"
#include "platform/Clipboard.h"
#include "ui/assistant/AssistantChatPresentation.h"
#include "ui/assistant/AssistantComposerDraft.h"
#include "ui/input/PloxenTextInputBridge.h"

namespace ploxen {

namespace {

QString idText(const QUuid& id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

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

std::optional<AssistantInlineAction> inlineAction(const QString& name)
{
    static const QList<std::pair<QString, AssistantInlineAction>> names{
        {QStringLiteral("createNote"), AssistantInlineAction::createNote},
        {QStringLiteral("addTask"), AssistantInlineAction::addTask},
        {QStringLiteral("createReminder"), AssistantInlineAction::createReminder},
        {QStringLiteral("createCalendarTask"), AssistantInlineAction::createCalendarTask},
        {QStringLiteral("checklist"), AssistantInlineAction::checklist},
    };
    for (const auto& [raw, action] : names) {
        if (raw == name)
            return action;
    }
    return std::nullopt;
}

}  // namespace

AssistantChatViewModel::AssistantChatViewModel(Services services, QObject* parent)
    : QObject(parent), s_(std::move(services))
{
    connect(&s_.store, &AssistantMemoryStore::messagesChanged, this, &AssistantChatViewModel::rebuild);
    connect(&s_.store, &AssistantMemoryStore::actionProposalsChanged, this, &AssistantChatViewModel::rebuild);
    connect(&s_.store, &AssistantMemoryStore::accountChanged, this, &AssistantChatViewModel::rebuild);
    rebuild();
}

AssistantChatViewModel::~AssistantChatViewModel() = default;

void AssistantChatViewModel::setInputText(const QString& text)
{
    if (inputText_ == text)
        return;
    inputText_ = text;
    Q_EMIT inputTextChanged();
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
    const bool inFlight = actionInFlight_.contains(proposal.id) || s_.turns.isConfirming(proposal.id);
    const AssistantActionCard::Layout layout = AssistantActionCard::layout(proposal, inFlight);
    return {{QStringLiteral("id"), idText(proposal.id)},
            {QStringLiteral("title"), proposal.title},
            {QStringLiteral("details"), proposal.details},
            {QStringLiteral("face"), faceName(layout.face)},
            {QStringLiteral("inFlight"), inFlight},
            {QStringLiteral("nextActionRow"), buttonRows(layout.nextActionRow)},
            {QStringLiteral("bottomRow"), buttonRows(layout.bottomRow)}};
}

void AssistantChatViewModel::rebuild()
{
    displayed_ = AssistantChatPresentation::displayedMessages(AssistantChatPresentation::postprocessMessages(s_.store.messages()));
    const QList<AssistantActionProposal> pending = s_.store.pendingActionProposals();
    const std::optional<QUuid> latest = AssistantChatPresentation::latestAssistantMessageID(displayed_);

    messageRows_.clear();
    for (const AssistantChatMessage& m : displayed_) {
        QVariantList cards;
        for (const auto& p : AssistantChatPresentation::pendingActionProposals(m, pending, latest))
            cards.append(cardRow(p));
        messageRows_.append(QVariantMap{{QStringLiteral("id"), idText(m.id)},
                                        {QStringLiteral("role"), rawValueOf(m.role)},
                                        {QStringLiteral("content"), m.content},
                                        {QStringLiteral("pending"), m.pending()},
                                        {QStringLiteral("progressText"), m.pendingProgressText.value_or(QString())},
                                        {QStringLiteral("cards"), cards}});
    }
    rootCards_.clear();
    for (const auto& p : AssistantChatPresentation::rootLevelPendingActionProposals(pending, latest))
        rootCards_.append(cardRow(p));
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

void AssistantChatViewModel::sendPrompt(const QString& text)
{
    const QString prompt = text.trimmed();
    if (prompt.isEmpty() || isSending_)
        return;
    setInputText(QString());
    const quint64 generation = ++turnGeneration_;
    setSending(true);
    startDetached(
        [](QPointer<AssistantChatViewModel> model, quint64 generation, QCoro::Task<QString> turn) -> QCoro::Task<void> {
            co_await std::move(turn);
            // A stopped turn, or one a newer send overtook, leaves the flags to the newer one.
            if (!model || model->turnGeneration_ != generation)
                co_return;
            model->rebuild();
            model->setSending(false);
        }(QPointer<AssistantChatViewModel>(this), generation, s_.turns.processUserInput(prompt)),
        QStringLiteral("assistant_chat_send"));
}

void AssistantChatViewModel::stop()
{
    if (!isSending_ || !canCancel_)
        return;
    ++turnGeneration_;
    s_.cancelTurn();
    setSending(false);
}

void AssistantChatViewModel::confirm(const QString& cardId, const QString& nextActionId)
{
    const QUuid id(cardId);
    if (id.isNull() || actionInFlight_.contains(id) || s_.turns.isConfirming(id))
        return;
    actionInFlight_.insert(id);
    rebuild();
    const std::optional<QString> next = nextActionId.isEmpty() ? std::nullopt : std::optional<QString>(nextActionId);
    startDetached(
        [](QPointer<AssistantChatViewModel> model, QUuid id, QCoro::Task<QString> confirming) -> QCoro::Task<void> {
            co_await std::move(confirming);
            if (!model)
                co_return;
            model->actionInFlight_.remove(id);
            model->rebuild();
        }(QPointer<AssistantChatViewModel>(this), id, s_.turns.confirmActionProposal(id, next)),
        QStringLiteral("assistant_chat_confirm"));
}

void AssistantChatViewModel::reject(const QString& cardId)
{
    const QUuid id(cardId);
    if (id.isNull() || actionInFlight_.contains(id) || s_.turns.isConfirming(id))
        return;
    s_.store.rejectActionProposal(id);
    rebuild();
}

void AssistantChatViewModel::prepareRevisionDraft(const QString& cardId, const QString& revision)
{
    if (isSending_)
        return;
    const std::optional<AssistantActionProposal> proposal = s_.store.actionProposal(QUuid(cardId));
    if (!proposal)
        return;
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
    const std::optional<AssistantInlineAction> found = inlineAction(action);
    if (!found)
        return;
    setInputText(AssistantComposerDraft::templatePayload(*found, inputText_).text);
}

std::optional<AssistantChatMessage> AssistantChatViewModel::displayedMessage(const QUuid& id) const
{
    for (const auto& m : displayed_) {
        if (m.id == id)
            return m;
    }
    return std::nullopt;
}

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

bool AssistantChatViewModel::copySelectedAssistantMessage()
{
    return selectedAssistantMessageID_ && copyMessage(idText(*selectedAssistantMessageID_));
}

void AssistantChatViewModel::attachComposer(QObject* input)
{
    if (!composerBridge_)
        composerBridge_ = std::make_unique<PloxenTextInputBridge>(s_.notifications, PloxenTextInputBridge::Target::assistantComposer);
    composerBridge_->attach(input);
}

}  // namespace ploxen
