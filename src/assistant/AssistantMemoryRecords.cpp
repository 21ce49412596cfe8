#include "assistant/AssistantMemoryRecords.h"

#include "agent/AssistantPayloadCoding.h"

namespace ploxen::payload {

template <>
const RecordCoding<AssistantChatMessage>& recordCoding<AssistantChatMessage>()
{
    using R = AssistantChatMessage;
    static const RecordCoding<R> coding{
        member("id", &R::id),
        member("role", &R::role),
        member("content", &R::content),
        member("createdAt", &R::createdAt),
        optionalMember("structuredResult", &R::structuredResult),
        optionalMember("sourceRefs", &R::sourceRefs),
        optionalMember("actionSuggestions", &R::actionSuggestions),
        optionalMember("agentPayload", &R::agentPayload),
        optionalMember("usedLocalContext", &R::usedLocalContext),
        optionalMember("isPending", &R::isPending),
        optionalMember("pendingKind", &R::pendingKind),
        optionalMember("pendingProgressText", &R::pendingProgressText),
    };
    return coding;
}

template <>
const RecordCoding<AssistantMemoryEvent>& recordCoding<AssistantMemoryEvent>()
{
    using R = AssistantMemoryEvent;
    static const RecordCoding<R> coding{
        member("id", &R::id),
        member("source", &R::source),
        member("title", &R::title),
        member("body", &R::body),
        member("createdAt", &R::createdAt),
        member("metadata", &R::metadata),
    };
    return coding;
}

namespace {

// The card's keys; `createdAt` is read apart, since a card stored without one takes the time it
// is read.
struct AssistantStoredProposal {
    QUuid id;
    AssistantActionType type = AssistantActionType::createNote;
    QString title;
    QString details;
    QMap<QString, QString> payload;
    QList<AssistantAgentStructuredNextActionPayload> nextActions;
    std::optional<AssistantFileOperationContext> fileOperation;
    std::optional<QUuid> sourceMessageID;
    std::optional<Date> createdAt;
    AssistantActionStatus status = AssistantActionStatus::pending;
};

}  // namespace

template <>
const RecordCoding<AssistantStoredProposal>& recordCoding<AssistantStoredProposal>()
{
    using R = AssistantStoredProposal;
    static const RecordCoding<R> coding{
        member("id", &R::id),
        member("type", &R::type),
        member("title", &R::title),
        member("details", &R::details),
        memberOr("payload", &R::payload, {}),
        memberOr("nextActions", &R::nextActions, {}),
        optionalMember("fileOperation", &R::fileOperation),
        optionalMember("sourceMessageID", &R::sourceMessageID),
        optionalMember("createdAt", &R::createdAt),
        memberOr("status", &R::status, AssistantActionStatus::pending),
    };
    return coding;
}

}  // namespace ploxen::payload

namespace ploxen {

namespace {

template <typename R>
std::optional<QJsonObject> encodedRecord(const R& record)
{
    auto written = payload::encode(record);
    if (!written)
        return std::nullopt;
    return std::move(written).value();
}

}  // namespace

std::optional<QJsonObject> AssistantChatMessage::toJson() const
{
    return encodedRecord(*this);
}

std::optional<AssistantChatMessage> AssistantChatMessage::fromJson(const QJsonValue& value)
{
    return payload::decoded<AssistantChatMessage>(value);
}

std::optional<QJsonObject> AssistantMemoryEvent::toJson() const
{
    return encodedRecord(*this);
}

std::optional<AssistantMemoryEvent> AssistantMemoryEvent::fromJson(const QJsonValue& value)
{
    return payload::decoded<AssistantMemoryEvent>(value);
}

std::optional<QJsonObject> AssistantActionProposal::toJson() const
{
    payload::AssistantStoredProposal stored{id, type, title, details, payload, nextActions, fileOperation, sourceMessageID, createdAt, status};
    return encodedRecord(stored);
}

std::optional<AssistantActionProposal> AssistantActionProposal::fromJson(const QJsonValue& value, Date decodedAt)
{
    auto stored = payload::decoded<payload::AssistantStoredProposal>(value);
    if (!stored)
        return std::nullopt;
    return AssistantActionProposal{stored->id,           stored->type,         stored->title,
                                   stored->details,      stored->payload,      stored->nextActions,
                                   stored->fileOperation, stored->sourceMessageID, stored->createdAt.value_or(decodedAt),
                                   stored->status};
}

}  // namespace ploxen
