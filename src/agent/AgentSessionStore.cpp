/*
 * Stamps the time of agent interactions and passes conversation ids through to the bound memory
 * operations, keeping no id itself. Either operation may be unset: reading then gives no id, and
 * storing is skipped.
 */
#include "agent/AgentSessionStore.h"

#include "platform/Log.h"

namespace ploxen {

// The clock is held by reference and must outlive the store.
AgentSessionStore::AgentSessionStore(const Clock& clock, Memory memory) : clock_(clock), memory_(std::move(memory)) {}

std::optional<QString> AgentSessionStore::activeConversationId() const
{
    return memory_.activeConversationId ? memory_.activeConversationId() : std::nullopt;
}

void AgentSessionStore::update(const std::optional<QString>& conversationId)
{
    lastInteractionAt_ = clock_.wallNow();
    if (memory_.syncConversationId)
        memory_.syncConversationId(conversationId);
    if (conversationId && !conversationId->isEmpty())
        LogLine(QStringLiteral("[AgentSession]"), QStringLiteral("🧭")).text(QStringLiteral("Updated conversationId=") + *conversationId);
}

void AgentSessionStore::touch()
{
    lastInteractionAt_ = clock_.wallNow();
}

void AgentSessionStore::reset()
{
    // A null time, as in a new store, means no interaction.
    lastInteractionAt_ = QDateTime();
    if (memory_.syncConversationId)
        memory_.syncConversationId(std::nullopt);
    LogLine(QStringLiteral("[AgentSession]"), QStringLiteral("🧭")).text(QStringLiteral("Session reset"));
}

}  // namespace ploxen
