#pragma once

// The running application's agent panel: the one agent conversation, run on the assistant's agent
// runtime (LiveAssistantMemory) for the account current when each request starts and recorded in the assistant's chat
// and the research context, and the floating panel that shows it. An agent answer in the chat
// opens it ("Open in panel"), which starts a panel conversation from that answer. An account
// change closes the panel and forgets its conversation: what it shows and what its field holds
// are the last account's.

#include "agent/AgentConversationManager.h"
#include "platform/NotificationCenter.h"
#include "ui/agent/AgentResultPanelController.h"

#include <memory>

namespace ploxen {

class AccountDataScope;
class Clipboard;

class LiveAgentPanel {
public:
    LiveAgentPanel(AccountDataScope& scope, Clipboard* clipboard, const Clock& clock);
    ~LiveAgentPanel();

    AgentConversationManager& conversation() { return *conversation_; }
    AgentResultPanelController& controller() { return *controller_; }
    // A panel conversation from an answer the chat shows; its Retry asks the question again there.
    void open(const AssistantAgentRenderPayload& payload);

private:
    std::unique_ptr<AgentConversationManager> conversation_;
    std::unique_ptr<AgentResultPanelController> controller_;
    NotificationCenter::Token accountObserver_;
};

}  // namespace ploxen
