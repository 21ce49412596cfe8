#pragma once

// The router's hand-off to the agent in the running application: the readers of other subsystems
// it asks (the intent router's text transforms, the utility parser's quick answers), the chat and
// task store a voice plan looks back on, the conversation envelope a run sends instead of the bare
// request, and the agent's answer as an assistant reply. The spoken agent command, the answer
// router's fast path, the chat's turns and the agent panel all decide through these, so a request
// reads the same wherever it was said or typed. Main thread.

#include "agent/AgentCommandCoordinator.h"
#include "agent/AgentExecutionContext.h"
#include "agent/AgentRequestRouting.h"
#include "agent/AssistantActionRouter.h"
#include "assistant/AssistantMemoryStore.h"

#include <QString>

#include <optional>

namespace ploxen {
class AccountDataScope;
}

namespace ploxen::LiveAgentHandOff {

// The task store's undo history and the user's messages in the assistant chat, newest first.
AssistantActionRouter::VoicePlanContext voicePlanContext();
AgentRequestRouting::AgentHandOffChecks checks();
bool shouldPreferAgentWorkflow(const QString& input);
// The agent workflow request for the input, with the account's canary setting; none when the
// words ask for no agent work.
std::optional<AssistantActionRequest> routeToAgentIfAvailable(const QString& input);
// The spoken agent command's operations in the running application, over the flow's own
// bindings `base`: its native plan and workflow request read the chat and the task store as every
// hand-off does; its capabilities request runs on the application's action router for the account
// of `scope` signed in when it runs; and its model step, reached once the rules found no native
// plan and the words were not refused, asks for the understood plan: the rules' native plan, else
// the one `classify` reads in the words, given the selection and the application in front.
AgentCommandCoordinator::Operations agentCommandOperations(AgentCommandCoordinator::Operations base, AccountDataScope& scope,
                                                           AssistantActionRouter::VoicePlanClassifier classify);
// What the runtime is sent for a run: the assistant thread's filesystem or conversation envelope
// around the request.
QString conversationEnvelope(const AgentExecutionContext& context, const std::optional<AssistantFileOperationContext>& fileOperation);

// The agent's answer as the chat keeps it (the caller adds what only it knows, such as the
// routing mode).
template <typename AgentAnswer>
AssistantReply agentReply(const AgentAnswer& answer)
{
    AssistantReply reply;
    reply.content = answer.text;
    reply.activeAgentConversationID = answer.activeAgentConversationId;
    reply.agentPayload = answer.agentPayload;
    reply.toolBackedTurn = answer.toolBackedTurn;
    return reply;
}

}  // namespace ploxen::LiveAgentHandOff
