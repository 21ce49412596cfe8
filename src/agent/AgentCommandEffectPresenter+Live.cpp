// The presenter's live bindings: the hint goes to the application's command hint banner, a
// command that found the runtime not ready is logged, and the summary decision asks the research
// presentation rules given (without them the answer goes to the assistant chat).

#include "agent/AgentCommandEffectPresenter.h"

#include "agent/CommandHintBannerService.h"
#include "platform/Log.h"

namespace ploxen {

AgentCommandEffectPresenter AgentCommandEffectPresenter::live(
    std::function<void(const QString& text, const QString& code)> updateProcessingStatus, std::function<void()> openAssistantChat,
    std::function<void(const QString& query, const QString& finalMessage)> openWorkflowSummary, ResultReading reading)
{
    Operations ops;
    ops.updateProcessingStatus = std::move(updateProcessingStatus);
    ops.showHint = [](const QString& text, double seconds) { CommandHintBannerService::shared().show(text, seconds); };
    ops.openAssistantChat = std::move(openAssistantChat);
    ops.shouldOpenWorkflowSummary = [routes = reading.routesWorkflowOutputToSummaryWorkspace](
                                        const QString& query, const QString& finalMessage, const QStringList& toolNames) {
        return routes && routes(query, toolNames, finalMessage, false);
    };
    ops.openWorkflowSummary = std::move(openWorkflowSummary);
    ops.logNotReady = [](const QString& message) {
        LogLine(QStringLiteral("[Ploxen]"), QStringLiteral("🤖")).text(QStringLiteral("Agent command not ready: ") + message);
    };
    return AgentCommandEffectPresenter(std::move(ops), std::move(reading));
}

}  // namespace ploxen
