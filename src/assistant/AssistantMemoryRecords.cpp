#include "assistant/AssistantMemoryRecords.h"

#include "agent/AssistantPayloadCoding.h"
#include "platform/Log.h"

namespace ploxen::payload {

namespace {

// The message's payload as an optional key: a present object is kept as it is, to be read when
// something first looks at it; anything else fails the message as reading it would.
template <typename R>
typename RecordCoding<R>::Field storedPayloadMember(const char* key, AssistantStoredAgentPayload R::*field)
{
    const QString name = QString::fromLatin1(key);
    return {name,
            [name, field](json::ObjectReader& reader, R& out) {
                const QJsonValue value = reader.object().value(name);
                if (value.isUndefined() || value.isNull())
                    return;
                if (!value.isObject()) {
                    reader.fail(name, QStringLiteral("not an object"));
                    return;
                }
                out.*field = AssistantStoredAgentPayload::fromStored(value.toObject());
            },
            [name, field](const R& in, QJsonObject& out, CodingFailure& failure) {
                const AssistantStoredAgentPayload& payload = in.*field;
                if (const QJsonObject* stored = payload.storedForm()) {
                    out.insert(name, *stored);
                    return true;
                }
                return !payload || detail::writeValue(name, *payload, out, failure);
            },
            detail::keySchema<AssistantAgentRenderPayload>(name, KeySchema::Presence::optional)};
}

}  // namespace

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
        storedPayloadMember("agentPayload", &R::agentPayload),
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

AssistantStoredAgentPayload AssistantStoredAgentPayload::fromStored(QJsonObject stored)
{
    AssistantStoredAgentPayload payload;
    auto form = std::make_shared<Stored>();
    form->object = std::move(stored);
    payload.stored_ = std::move(form);
    return payload;
}

const AssistantAgentRenderPayload& AssistantStoredAgentPayload::Stored::payload() const
{
    std::call_once(reading, [this] {
        auto result = payload::decode<AssistantAgentRenderPayload>(object);
        if (result) {
            decoded = std::move(result).value();
        } else {
            LogLine(QStringLiteral("[Assistant]"), QStringLiteral("⚠️"), LogLevel::Warning)
                .text(QStringLiteral("A stored agent answer cannot be read; its message shows its text only"))
                .kv(QStringLiteral("reason"), result.error().describe());
        }
        read.store(true, std::memory_order_release);
    });
    return decoded;
}

AssistantAgentRenderPayload& AssistantStoredAgentPayload::operator*()
{
    if (stored_) {
        value_ = stored_->payload();
        stored_.reset();
    }
    return *value_;
}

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
