#pragma once

// What the tests of the application's agent runtime over a fake server share: the runtime taken as
// started and healthy, a signed-in account's assistant chat in a folder of its own, and the chat's
// agent turns run on the runtime.

#include "app/live/LiveAgentRuntime.h"
#include "assistant/AssistantChatTurns.h"
#include "assistant/AssistantMemoryStore.h"
#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"
#include "platform/SerialQueue.h"
#include "platform/UserDefaults.h"
#include "settings/AccountDataScope.h"

#include <QTemporaryDir>
#include <QUuid>

#include <optional>

namespace ploxen::test {

// The runtime the settings point at (a fake server) is taken as started and healthy.
inline void takeAgentRuntimeAsHealthy(LiveAgentRuntime& runtime)
{
    runtime.streamingOperations().ensureReady = [](double, bool) -> QCoro::Task<UserCommandReadiness> {
        co_return UserCommandReadiness::ready();
    };
    runtime.streamingOperations().snapshot = [] {
        AgentAvailabilitySnapshot snapshot;
        snapshot.isAgentOperational = true;
        return snapshot;
    };
}

// The chat's agent turns run on `runtime`.
inline void runChatAgentTurnsOn(AssistantChatTurns::Operations& ops, LiveAgentRuntime& runtime)
{
    ops.executeAgentWorkflow = [&runtime](AssistantActionRequest request, QString query, std::function<void(const AgentStep&)> onStep) {
        return runtime.executeWorkflow(std::move(request), std::move(query), std::move(onStep));
    };
}

// A signed-in account's assistant memory, saved in a temporary folder on a queue of its own.
struct SignedInAgentChat {
    explicit SignedInAgentChat(const QString& queueName) : queue(queueName)
    {
        scope.transition(QUuid::createUuid());
        store.emplace(AssistantMemoryStore::Dependencies{
            .scope = scope, .baseFolder = folder.path(), .saveQueue = queue, .scheduler = Scheduler::main()});
    }

    QTemporaryDir folder;
    InMemoryDefaultsDomain domain;
    NotificationCenter notifications;
    AccountDataScope scope{domain, notifications};
    ThreadSerialQueue queue;
    std::optional<AssistantMemoryStore> store;
};

}  // namespace ploxen::test
