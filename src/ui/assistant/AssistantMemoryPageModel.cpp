#include "ui/assistant/AssistantMemoryPageModel.h"

#include "assistant/AssistantChatTurns.h"
#include "assistant/AssistantMemoryStore.h"
#include "platform/Async.h"

#include <QUuid>
#include <QVariantMap>

namespace ploxen {

namespace {

QString idText(const QUuid& id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

}  // namespace

AssistantMemoryPageModel::AssistantMemoryPageModel(AssistantMemoryStore& store, AssistantChatTurns& turns, QObject* parent)
    : QObject(parent), store_(store), turns_(turns)
{
    connect(&store_, &AssistantMemoryStore::messagesChanged, this, &AssistantMemoryPageModel::messagesChanged);
    connect(&store_, &AssistantMemoryStore::accountChanged, this, &AssistantMemoryPageModel::messagesChanged);
    connect(&store_, &AssistantMemoryStore::actionProposalsChanged, this, &AssistantMemoryPageModel::cardsChanged);
}

QVariantList AssistantMemoryPageModel::messages() const
{
    QVariantList list;
    for (const AssistantChatMessage& message : store_.messages()) {
        list.append(QVariantMap{{QStringLiteral("id"), idText(message.id)},
                                {QStringLiteral("role"), rawValueOf(message.role)},
                                {QStringLiteral("content"), message.content},
                                {QStringLiteral("pending"), message.pending()}});
    }
    return list;
}

QVariantList AssistantMemoryPageModel::cards() const
{
    QVariantList list;
    for (const AssistantActionProposal& card : store_.pendingActionProposals()) {
        list.append(QVariantMap{{QStringLiteral("id"), idText(card.id)},
                                {QStringLiteral("title"), card.title},
                                {QStringLiteral("details"), card.details},
                                {QStringLiteral("confirming"), turns_.isConfirming(card.id)}});
    }
    return list;
}

bool AssistantMemoryPageModel::signedIn() const
{
    return store_.hasAccount();
}

void AssistantMemoryPageModel::setBusy(bool busy)
{
    if (busy_ == busy)
        return;
    busy_ = busy;
    Q_EMIT busyChanged();
}

void AssistantMemoryPageModel::send(const QString& text)
{
    if (busy_ || text.trimmed().isEmpty())
        return;
    setBusy(true);
    QPointer<AssistantMemoryPageModel> guard(this);
    startDetached(
        [](QPointer<AssistantMemoryPageModel> page, QCoro::Task<QString> turn) -> QCoro::Task<void> {
            co_await std::move(turn);
            if (page)
                page->setBusy(false);
        }(guard, turns_.processUserInput(text)),
        QStringLiteral("assistant_chat_turn"));
}

void AssistantMemoryPageModel::confirm(const QString& cardId)
{
    const QUuid id(cardId);
    if (id.isNull() || turns_.isConfirming(id))
        return;
    startDetached(
        [](QPointer<AssistantMemoryPageModel> page, QCoro::Task<QString> confirming) -> QCoro::Task<void> {
            co_await std::move(confirming);
            if (page)
                Q_EMIT page->cardsChanged();
        }(QPointer<AssistantMemoryPageModel>(this), turns_.confirmActionProposal(id)),
        QStringLiteral("assistant_card_confirm"));
    Q_EMIT cardsChanged();
}

void AssistantMemoryPageModel::dismiss(const QString& cardId)
{
    const QUuid id(cardId);
    if (!id.isNull() && !turns_.isConfirming(id))
        store_.rejectActionProposal(id);
}

}  // namespace ploxen
