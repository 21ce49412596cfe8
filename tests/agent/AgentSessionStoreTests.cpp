// The agent session store over an assistant memory held in the test.

#include "agent/AgentSessionStore.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace agentSessionStoreTest {

// The store's two operations, a read and a save, work on this struct through a captured pointer,
// so it is declared before the store and outlives it in both tests.
struct AgentSessionMemory {
    std::optional<QString> id;
    int saves = 0;

    AgentSessionStore::Memory operations()
    {
        return {[this] { return id; },
                [this](const std::optional<QString>& next) {
                    // A save without an id keeps the stored one but is still counted, which lets
                    // the tests tell a save of nothing from no save at all.
                    if (next)
                        id = next;
                    ++saves;
                }};
    }
};

TEST(AgentSessionStore, OnlyAPresentIdReplacesTheActiveConversation)
{
    VirtualClock clock;
    AgentSessionMemory memory;
    AgentSessionStore store(clock, memory.operations());
    store.update(QStringLiteral("conv-1"));
    EXPECT_EQ(store.activeConversationId(), QStringLiteral("conv-1"));
    EXPECT_EQ(store.lastInteractionAt(), clock.wallNow());

    clock.advance(std::chrono::seconds(5));
    store.update(std::nullopt);
    EXPECT_EQ(store.activeConversationId(), QStringLiteral("conv-1"));
    EXPECT_EQ(store.lastInteractionAt(), clock.wallNow());

    // A reset forgets the time of the last interaction, not the conversation. It saves as well:
    // two updates and this reset make the three saves counted below.
    store.reset();
    EXPECT_EQ(store.activeConversationId(), QStringLiteral("conv-1")) << "a reset dropped the conversation";
    EXPECT_FALSE(store.lastInteractionAt().isValid());
    EXPECT_EQ(memory.saves, 3);

    // An empty QString inside the optional is a present id, unlike nullopt, so it replaces conv-1.
    store.update(QString());
    EXPECT_EQ(store.activeConversationId(), QString()) << "an empty id is stored as given";
}

TEST(AgentSessionStore, LogsUpdatesWithAnIdAndEveryReset)
{
    VirtualClock clock;
    AgentSessionMemory memory;
    AgentSessionStore store(clock, memory.operations());
    test::LogCapture log;
    // Neither an update with an empty id nor a touch may write an "Updated" line.
    store.update(QString());
    store.touch();
    EXPECT_EQ(log.count({QStringLiteral("[AgentSession]"), QStringLiteral("Updated")}), 0);
    store.update(QStringLiteral("conv-2"));
    store.reset();
    EXPECT_EQ(log.count({QStringLiteral("[AgentSession]"), QStringLiteral("Updated conversationId=conv-2")}), 1);
    EXPECT_EQ(log.count({QStringLiteral("[AgentSession]"), QStringLiteral("Session reset")}), 1);
}

}  // namespace agentSessionStoreTest
}  // namespace ploxen
