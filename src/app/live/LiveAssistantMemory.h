#pragma once

// The running application's assistant memory: one store for the process, over the shared account
// scope, writing below the application's support folder on a save queue of its own, flushed when
// the application quits. The on-device model joins once the language-model stack exists.

#include "agent/AgentSessionStore.h"
#include "assistant/AssistantChatTurns.h"
#include "assistant/AssistantMemoryStore.h"

namespace ploxen {

class LiveAgentRuntime;
class LocalLLMProcessor;

namespace LiveAssistantMemory {

AssistantMemoryStore& store();
// The chat's typed turns over `store()`: reminders are read by the reminder parser and set for the
// account that asked; what has no road in this build yet answers that it is unavailable.
AssistantChatTurns& turns();
// The model compaction summarises with.
void useLocalModel(LocalLLMProcessor& processor);
// The runtime the chat's agent turns and confirmed agent cards run on; none (also before the
// application made one): they answer that the agent is unavailable.
void useAgentRuntime(LiveAgentRuntime* runtime);
// The thread's agent conversation, for the runtime to continue.
AgentSessionStore::Memory agentConversations();
// "conversational", "conversational_with_tools" (or its case name "conversationalWithTools"), ...
std::optional<AssistantConversationRoutingMode> routingMode(const QString& text);

}  // namespace LiveAssistantMemory
}  // namespace ploxen
