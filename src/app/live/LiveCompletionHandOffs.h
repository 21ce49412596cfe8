#pragma once

// The command hand-offs of the running application that this build has: the assistant's two
// entries, a general assistant request and the universal fallback of an AI command, over the
// account scope, the delegate's AI interaction, the pill's status and text delivery; and the agent
// command's task over the agent command coordinator, which asks the delegate's alert before a
// native tool action, and whose presenter shows its statuses on the pill and its answer in the
// assistant chat. The assistant's request runners, the summary workspace and the research and
// assistant records are not part of this build: they log that they are unavailable, and the
// dictation ends with the assistant's failure text or the agent's "not ready" message. The other
// hand-offs keep the interface's answers of absent subsystems.

#include "agent/AgentCommandCoordinator.h"
#include "dictation/completion/AgentCommandTask.h"
#include "dictation/completion/CompletionHandOffs.h"
#include "dictation/completion/GeneralAssistantFallback.h"

#include <QPointer>

namespace ploxen {

class AccountDataScope;
class AppDelegate;
class LiveTextDelivery;
class ProcessingStatusService;
class Workspace;

class LiveCompletionHandOffs final : public CompletionHandOffs {
public:
    struct Dependencies {
        AccountDataScope& accountScope;
        LiveTextDelivery& delivery;
        ProcessingStatusService& status;
        Workspace* workspace = nullptr;
    };

    explicit LiveCompletionHandOffs(Dependencies dependencies);
    // The AI interaction is the delegate's; until it is attached no interaction is current.
    void attach(AppDelegate& delegate);

    bool handleGeneralAssistantRequest(const GeneralAssistantRequestIntent& request, const QString& rawPrompt,
                                       const std::optional<QString>& languageHint, bool autoInject,
                                       const DictationCycleID& cycle) override;
    bool handleUniversalAICommandFallback(const QString& rawPrompt, const QString& query, const DictationCycleID& cycle) override;
    bool runAgentCommand(const AgentCommandRequest& request, bool recordHistory, const DictationCycleID& cycle) override;
    std::optional<QString> frontmostApplicationName() override;

private:
    GeneralAssistantFallback::Operations operations();
    AgentCommandTask::Operations agentCommandOperations();

    Dependencies d_;
    QPointer<AppDelegate> delegate_;
    GeneralAssistantFallback fallback_;
    AgentCommandCoordinator agentCommands_;
};

}  // namespace ploxen
