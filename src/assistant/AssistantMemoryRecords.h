#pragma once

// What the assistant chat keeps per account: one message per bubble (the user's inputs and the
// assistant's replies, including a reply still being produced), one event per application event
// the assistant remembers, and one action card per action that waits for the user. Their JSON
// forms (below) are what the account's memory file holds, so they must stay readable: field
// names are the keys, dates are seconds since 2001, UUIDs upper case, absent optionals omitted.

#include "agent/AssistantActionSuggestion.h"
#include "agent/AssistantAgentRenderPayload.h"
#include "agent/AssistantAgentStructuredPayload.h"
#include "agent/AssistantFileOperationContext.h"
#include "agent/PayloadCoding.h"
#include "platform/Date.h"
#include "platform/RawValues.h"
#include "platform/RecordIdentifier.h"
#include "records/AssistantKnowledgeRecord.h"

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QUuid>

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>

namespace ploxen {

enum class AssistantMessageRole { user, assistant };
enum class AssistantPendingMessageKind { generic, research, summary, article };

template <>
struct RawValueTable<AssistantMessageRole> {
    static constexpr std::array<std::pair<AssistantMessageRole, const char*>, 2> table{
        {{AssistantMessageRole::user, "user"}, {AssistantMessageRole::assistant, "assistant"}}};
};
template <>
struct RawValueTable<AssistantPendingMessageKind> {
    using E = AssistantPendingMessageKind;
    static constexpr std::array<std::pair<E, const char*>, 4> table{
        {{E::generic, "generic"}, {E::research, "research"}, {E::summary, "summary"}, {E::article, "article"}}};
};

// A message's agent payload, read from the stored file only when something looks at it: most of a
// long chat's file is its answers' payloads, and at start-up only the few bubbles on screen need
// theirs. Used as an optional. Until it is changed it keeps the stored object it came from and
// writes that again, so a re-save gives back the file it read. A stored payload that does not
// read shows as an empty one (nothing renderable) and is still written back as it was. Copies
// share the stored form, and reading it is safe from any thread (the save queue encodes copies).
class AssistantStoredAgentPayload {
public:
    using Payload = AssistantAgentRenderPayload;

    AssistantStoredAgentPayload() = default;
    AssistantStoredAgentPayload(std::nullopt_t) {}
    AssistantStoredAgentPayload(Payload payload) : value_(std::move(payload)) {}
    AssistantStoredAgentPayload(std::optional<Payload> payload) : value_(std::move(payload)) {}
    // Read on first access.
    static AssistantStoredAgentPayload fromStored(QJsonObject stored);

    bool has_value() const { return value_.has_value() || stored_ != nullptr; }
    explicit operator bool() const { return has_value(); }
    // Present only.
    const Payload& operator*() const { return value_ ? *value_ : stored_->payload(); }
    const Payload* operator->() const { return &**this; }
    // Changing it drops the stored form: it is written from the payload from then on.
    Payload& operator*();
    Payload* operator->() { return &**this; }
    void reset() { value_.reset(), stored_.reset(); }
    operator std::optional<Payload>() const { return has_value() ? std::optional<Payload>(**this) : std::nullopt; }

    // The object it was read from while unchanged; null otherwise.
    const QJsonObject* storedForm() const { return stored_ ? &stored_->object : nullptr; }
    // Whether reading it is still to come.
    bool awaitsReading() const { return stored_ && !stored_->wasRead(); }

    friend bool operator==(const AssistantStoredAgentPayload& a, const AssistantStoredAgentPayload& b)
    {
        if (a.has_value() != b.has_value())
            return false;
        return !a.has_value() || (a.stored_ && a.stored_ == b.stored_) || *a == *b;
    }

private:
    struct Stored {
        QJsonObject object;
        mutable std::once_flag reading;
        mutable std::atomic<bool> read{false};
        mutable Payload decoded;
        const Payload& payload() const;
        bool wasRead() const { return read.load(std::memory_order_acquire); }
    };
    std::optional<Payload> value_;
    std::shared_ptr<const Stored> stored_;
};

struct AssistantChatMessage {
    QUuid id = freshRecordIdentifier();
    AssistantMessageRole role = AssistantMessageRole::user;
    QString content;
    Date createdAt;
    std::optional<AssistantStructuredResultPayload> structuredResult;
    std::optional<QList<AssistantSourceReference>> sourceRefs;
    std::optional<QList<AssistantActionSuggestion>> actionSuggestions;
    AssistantStoredAgentPayload agentPayload;
    std::optional<bool> usedLocalContext;
    // Absent and false mean the same; both are kept as they were for the stored form.
    std::optional<bool> isPending;
    std::optional<AssistantPendingMessageKind> pendingKind;
    std::optional<QString> pendingProgressText;

    bool pending() const { return isPending.value_or(false); }

    // None only for a number JSON cannot hold.
    std::optional<QJsonObject> toJson() const;
    static std::optional<AssistantChatMessage> fromJson(const QJsonValue& value);
    friend bool operator==(const AssistantChatMessage&, const AssistantChatMessage&) = default;
};

struct AssistantMemoryEvent {
    QUuid id = freshRecordIdentifier();
    QString source;  // what produced it, e.g. "assistant_heartbeat"
    QString title;
    QString body;
    Date createdAt;
    QMap<QString, QString> metadata;

    // None only for a number JSON cannot hold.
    std::optional<QJsonObject> toJson() const;
    static std::optional<AssistantMemoryEvent> fromJson(const QJsonValue& value);
    friend bool operator==(const AssistantMemoryEvent&, const AssistantMemoryEvent&) = default;
};

enum class AssistantActionType {
    createNote,
    moveNoteToDrawer,
    createTask,
    createReminder,
    createCalendarTask,
    startWorkTimer,
    pauseWorkTimer,
    resumeWorkTimer,
    stopWorkTimer,
    runAIResearch,
    openRecentMeeting,
    agentWorkflow,
};
enum class AssistantActionStatus { pending, completed, rejected, failed };

template <>
struct RawValueTable<AssistantActionType> {
    using E = AssistantActionType;
    static constexpr std::array<std::pair<E, const char*>, 12> table{{
        {E::createNote, "createNote"},
        {E::moveNoteToDrawer, "moveNoteToDrawer"},
        {E::createTask, "createTask"},
        {E::createReminder, "createReminder"},
        {E::createCalendarTask, "createCalendarTask"},
        {E::startWorkTimer, "startWorkTimer"},
        {E::pauseWorkTimer, "pauseWorkTimer"},
        {E::resumeWorkTimer, "resumeWorkTimer"},
        {E::stopWorkTimer, "stopWorkTimer"},
        {E::runAIResearch, "runAIResearch"},
        {E::openRecentMeeting, "openRecentMeeting"},
        {E::agentWorkflow, "agentWorkflow"},
    }};
};
template <>
struct RawValueTable<AssistantActionStatus> {
    using E = AssistantActionStatus;
    static constexpr std::array<std::pair<E, const char*>, 4> table{
        {{E::pending, "pending"}, {E::completed, "completed"}, {E::rejected, "rejected"}, {E::failed, "failed"}}};
};

// An action card. Only `status` changes after creation, and only away from pending.
struct AssistantActionProposal {
    QUuid id = QUuid::createUuid();
    AssistantActionType type = AssistantActionType::createNote;
    QString title;
    QString details;
    QMap<QString, QString> payload;
    QList<AssistantAgentStructuredNextActionPayload> nextActions;
    std::optional<AssistantFileOperationContext> fileOperation;
    std::optional<QUuid> sourceMessageID;
    Date createdAt;
    AssistantActionStatus status = AssistantActionStatus::pending;

    // None only for a number JSON cannot hold.
    std::optional<QJsonObject> toJson() const;
    // A card stored without `createdAt` is dated `decodedAt`.
    static std::optional<AssistantActionProposal> fromJson(const QJsonValue& value, Date decodedAt);
};

}  // namespace ploxen

namespace ploxen::payload {
template <> const RecordCoding<AssistantChatMessage>& recordCoding<AssistantChatMessage>();
template <> const RecordCoding<AssistantMemoryEvent>& recordCoding<AssistantMemoryEvent>();
}  // namespace ploxen::payload
