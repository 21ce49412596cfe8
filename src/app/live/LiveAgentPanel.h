#pragma once

// The running application's agent panel: the one agent conversation, run on the local agent
// runtime for the account current when each request starts and recorded in the assistant's chat
// and the research context, and the floating panel that shows it. An agent answer in the chat
// opens it ("Open in panel"), which starts a panel conversation from that answer.

#include "agent/AgentConversationManager.h"
#include "ui/agent/AgentResultPanelController.h"

#include <memory>

namespace ploxen {

class AccountDataScope;
class Clipboard;
class LiveAgentRuntime;

class LiveAgentPanel {
public:
    // No runtime: a follow-up answers that the agent is unavailable (and says so in the log).
    LiveAgentPanel(LiveAgentRuntime* runtime, AccountDataScope& scope, Clipboard* clipboard, const Clock& clock);
    ~LiveAgentPanel();

    AgentConversationManager& conversation() { return *conversation_; }
    AgentResultPanelController& controller() { return *controller_; }
    // A panel conversation from an answer the chat shows; its Retry asks the question again there.
    void open(const AssistantAgentRenderPayload& payload);

private:
    std::unique_ptr<AgentConversationManager> conversation_;
    std::unique_ptr<AgentResultPanelController> controller_;
};

}  // namespace ploxen
