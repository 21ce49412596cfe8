#pragma once

// Which agent conversation the next request continues. The id itself lives in the current
// assistant thread's metadata, which the assistant memory keeps per account (reached through the
// two operations, bound where that memory exists); the store keeps only the time of the last
// agent interaction, in memory.

#include "platform/Clock.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

namespace ploxen {

class AgentSessionStore {
public:
    struct Memory {
        // The current thread's active agent conversation.
        std::function<std::optional<QString>()> activeConversationId;
        // Stores a present id (an empty one too) as the thread's active conversation and saves the
        // memory; an absent id changes no id but still saves.
        std::function<void(const std::optional<QString>&)> syncConversationId;
    };

    AgentSessionStore(const Clock& clock, Memory memory);

    std::optional<QString> activeConversationId() const;
    QDateTime lastInteractionAt() const { return lastInteractionAt_; }

    void update(const std::optional<QString>& conversationId);
    void touch();
    // Forgets the interaction time; the stored id stays until a new one replaces it.
    void reset();

private:
    const Clock& clock_;
    Memory memory_;
    QDateTime lastInteractionAt_;
};

}  // namespace ploxen
