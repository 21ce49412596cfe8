// The texts the agent shows (progress labels, the notch's tool words, the native tools' prompts and
// failures, the capabilities answer, confirmation cards, the runtime's state and the plans the
// rules make) name this desktop's things: its file manager, the computer, its keys. Walked from
// the tables and operations they come from.

#include "agent/AgentCommandEffectPresenter.h"
#include "agent/AgentExecutionContext.h"
#include "agent/AgentLoopbackRoutes.h"
#include "agent/AgentOutcomeChecks.h"
#include "agent/AgentProcessManager.h"
#include "agent/AgentProgress.h"
#include "agent/AgentVoiceControlPlanner.h"
#include "agent/AssistantActionRouter.h"
#include "agent/AssistantWorkflowProposalCopy.h"
#include "agent/ToolRegistry.h"
#include "records/NotchProgressPhase.h"
#include "research/ResearchPrimaryFlowCoordinator.h"
#include "support/DesktopWords.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

TEST(AgentTextsOnThisDesktop, TheWordCheckFindsAnotherDesktopsWordsAndOnlyThose)
{
    const std::pair<const char*, const char*> cases[] = {
        {"Tip: hold Option while dragging.", "hold Option"}, {"Searching your Mac…", "Mac"}, {"Use Finder", "Finder"},
        {"List macOS Shortcuts", "macOS"},                   {"Press Fn+Control", "Fn+"},   {"open System Settings", "System Settings"},
        {"Use Ploxen from the menu bar", "menu bar"},        {"press Command+Space", "press Command"},
        {"Pick an option", nullptr},                         {"Command hints", nullptr},    {"Searching your computer…", nullptr},
        {"Machine learning", nullptr},                       {"look \"on my mac\"", "on my mac"}, {"The Ploxen Shortcuts runtime", "Shortcuts runtime"},
        {"Open nearby results in Apple Maps", "Apple Maps"}, {"the macro on my machine", nullptr},
        {"Voice timer commands and the notch timer", "notch"}, {"a notched stick", nullptr}};
    for (const auto& [text, found] : cases)
        EXPECT_EQ(test::otherDesktopWord(QString::fromUtf8(text)), found ? std::optional(QString::fromUtf8(found)) : std::nullopt) << text;
}

TEST(AgentTextsOnThisDesktop, NoShownTextNamesAnotherDesktopsThings)
{
    QStringList shown;
    for (const AgentProgressToolLabels& labels : AgentResultParser::allProgressToolLabels())
        shown << labels.running << labels.completed << labels.failed;
    shown << NotchProgressPhase::friendlyToolNames();
    const ToolRegistry& tools = ToolRegistry::shared();
    for (const QString& name : tools.allToolNames()) {
        const std::optional<ToolDefinition> tool = tools.definition(name);
        ASSERT_TRUE(tool.has_value()) << name.toStdString();
        shown << tool->description << tool->commonFailureModes << tool->confirmationHint;
    }
    shown << AssistantActionRouter::agentCapabilitiesOverview(std::nullopt) << AssistantActionRouter::agentCapabilitiesOverview(QStringLiteral("de"));
    shown << AssistantMacOSAutomationWorkflowProposalCopy::title(std::nullopt).value_or(QString());
    using Issue = AgentProcessManager::RuntimeIssue;
    for (Issue issue : {Issue::nodeMissing, Issue::launchFailed, Issue::localAPIFailed, Issue::healthTimeout, Issue::mcpConfigInvalid,
                        Issue::mcpToolsLoading, Issue::mcpStatusTimeout, Issue::staleGeneratedAgent, Issue::localRuntimeDisabled})
        shown << AgentProcessManager::headline(issue) << AgentProcessManager::recoveryHint(issue);
    shown << AgentProcessManager::localRuntimeDisabledMessage << ResearchPrimaryFlowCoordinator::handoffFinalText();
    // What the pill says while a change waits for the user's Confirm, and why the desktop is not
    // read outside the user's requests.
    shown << AgentCommandEffectPresenter::awaitingConfirmationText() << AgentLoopbackRoutes::desktopReadOutsideARequestText();
    // The plans the rules make for requests about apps, the selection, the clipboard and Shortcuts.
    for (const char* said : {"open Firefox", "switch to Firefox", "reveal Firefox in Finder", "run my shortcut Backup",
                             "list my shortcuts", "read my clipboard", "duplicate the selected file", "rename the selected file to notes.txt"}) {
        if (const std::optional<AgentVoiceControlPlan> plan = AgentVoiceControlPlanner::plan(QString::fromUtf8(said))) {
            shown << plan->userGoal << plan->actionPlan << plan->safetyChecks << plan->clarification.value_or(QString());
        }
    }
    // What each kind of request says while its runtime is not ready, and when its tool never ran.
    for (const AgentToolingRequirements::Flag& flag : AgentToolingRequirements::flags()) {
        AgentToolingRequirements requirements;
        requirements.*flag.field = true;
        shown << AgentExecutionChecks::agentRuntimeNotReadyMessage(requirements);
        if (const std::optional<ActionResult> failed = AgentOutcomeChecks::requiredToolValidationFailure({}, QString(), requirements, false,
                                                                                                            AgentAvailabilitySnapshot{}))
            shown << failed->userMessage << failed->recoverySuggestion.value_or(QString());
    }
    for (const QString& text : shown)
        EXPECT_EQ(test::otherDesktopWord(text), std::nullopt) << text.toStdString();
}

// No text the user reads names a tool: the notch's and the reply's word for every tool the
// application or its runtime has (and for one nobody listed), and every progress label, are words,
// never a program's identifier ("find_files", "get_active_browser_page").
TEST(AgentTextsOnThisDesktop, NoShownTextNamesATool)
{
    QStringList tools = ToolRegistry::shared().allToolNames();
    // The runtime's own tools (resources/agent-runtime/dist/agent-tools.js), and names no table has.
    tools << "list_directory" << "read_file" << "find_files" << "web_search" << "get_active_browser_page" << "get_finder_selection"
          << "move_file" << "create_folder" << "undo_file_operation" << "lookup_weather" << "fetchCalendar-events";
    QStringList shown;
    for (const QString& tool : tools)
        shown << NotchProgressPhase::friendlyToolName(tool) << NotchProgressPhase::agentToolCall(tool).defaultLabel()
              << NotchProgressPhase::agentToolResult(tool, true).defaultLabel();
    for (const AgentProgressToolLabels& labels : AgentResultParser::allProgressToolLabels())
        shown << labels.running << labels.completed << labels.failed;
    for (const QString& text : shown) {
        EXPECT_FALSE(text.contains(QLatin1Char('_')) || text.contains(QLatin1Char('-'))) << text.toStdString();
        for (const QString& tool : tools)
            EXPECT_FALSE(text.contains(tool, Qt::CaseInsensitive)) << text.toStdString() << " names " << tool.toStdString();
    }
}

}  // namespace
}  // namespace ploxen
