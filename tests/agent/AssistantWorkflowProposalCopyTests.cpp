#include "agent/AssistantWorkflowProposalCopy.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

namespace proposalCopyCases {

const QString token = QStringLiteral("00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff");
const QString dot = QStringLiteral("  \u00B7  ");

AssistantAgentStructuredNextActionPayload action(QMap<QString, QString> payload, QString id = QStringLiteral("confirm"))
{
    return {std::move(id), QStringLiteral("Confirm"), AssistantAgentStructuredNextActionKind::confirm,
            AssistantAgentStructuredNextActionStyle::primary, QStringLiteral("Yes."), std::move(payload)};
}

struct Case {
    const char* name;
    std::optional<AssistantAgentStructuredNextActionPayload> action;
    std::optional<QString> title;
    std::optional<QString> detail;
};

}  // namespace proposalCopyCases

TEST(AssistantWorkflowProposalCopy, ConnectorCardsNameTheWriteTheyConfirm)
{
    using namespace proposalCopyCases;
    const QString generic = QStringLiteral("Confirm connected app action");
    const std::vector<Case> cases{
        {"no action", std::nullopt, generic, std::nullopt},
        {"an empty payload", action({}), generic, std::nullopt},
        {"Slack in capitals sending", action({{"provider", " SLACK "}, {"action", "SEND_MESSAGE"}}), QStringLiteral("Send Slack message"),
         "Provider: SLACK" + dot + "Action: SEND MESSAGE"},
        {"Slack doing something else", action({{"provider", "slack"}, {"action", "archive"}}), QStringLiteral("Confirm Slack action"),
         "Provider: slack" + dot + "Action: archive"},
        {"Slack without an action", action({{"provider", "slack"}}), QStringLiteral("Confirm Slack action"), "Provider: slack"},
        {"an action without a provider", action({{"action", "send_message"}}), generic, "Action: send message"},
        {"a calendar with a title", action({{"provider", "googleCalendar"}, {"action", "create_event_now"}, {"title", "Standup"}}),
         QStringLiteral("Create calendar event"), "Provider: googleCalendar" + dot + "Action: create event now" + dot + "Target: Standup"},
        {"Notion whatever the action", action({{"provider", "notion"}, {"action", "x"}}), QStringLiteral("Create Notion page"),
         "Provider: notion" + dot + "Action: x"},
        {"the channel before the title", action({{"channel", "#team"}, {"title", "T"}}), generic, "Target: #team"},
        {"the channel id before the destination", action({{"channelId", "C1"}, {"destination", "D"}}), generic, "Target: C1"},
        {"a blank provider still yields its part", action({{"provider", "  "}}), generic, QStringLiteral("Provider: ")},
        {"an unknown provider", action({{"provider", "teams"}}), generic, "Provider: teams"},
        // With the id it confirms, the card names what the id runs.
        {"the id's tool gives the title", action({{"provider", "slack"}}, "connector_slack_send_message:slack:" + token),
         QStringLiteral("Send Slack message"), "Provider: slack"},
        {"the id's provider is named as the id spells it",
         action({{"provider", "googlecalendar"}, {"title", "Standup"}}, "connector_calendar_create_event:googleCalendar:" + token),
         QStringLiteral("Create calendar event"), "Provider: googleCalendar" + dot + "Target: Standup"},
        {"a provider the id does not act through gives no card",
         action({{"provider", "notion"}}, "connector_slack_send_message:slack:" + token), std::nullopt, std::nullopt},
        {"a calendar card confirming a shell command gives no card", action({{"provider", "googleCalendar"}}, "run_command:" + token),
         std::nullopt, std::nullopt},
        {"a tool name the id does not run gives no card",
         action({{"toolName", "connector_notion_create_page"}}, "connector_slack_send_message:slack:" + token), std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AssistantConnectorWorkflowProposalCopy::title(c.action), c.title) << c.name;
        EXPECT_EQ(AssistantConnectorWorkflowProposalCopy::detailLine(c.action), c.detail) << c.name;
    }
}

TEST(AssistantWorkflowProposalCopy, MacAutomationCardsNameTheToolTheyConfirm)
{
    using namespace proposalCopyCases;
    const QString generic = QStringLiteral("Confirm automation");
    const std::vector<Case> cases{
        {"no action", std::nullopt, generic, std::nullopt},
        {"an empty payload", action({}), generic, std::nullopt},
        {"a shortcut", action({{"toolName", " Run_shortcut "}, {"shortcutName", " Morning "}}), QStringLiteral("Run Shortcut"),
         "Shortcut: Morning" + dot + "Tool: Run shortcut"},
        {"a command with a blank shortcut name", action({{"toolName", "run_command"}, {"shortcutName", "  "}}), generic,
         QStringLiteral("Tool: run command")},
        {"nothing but blanks", action({{"toolName", " "}}), generic, std::nullopt},
        // The card confirming a shell command never reads "Run Shortcut".
        {"a shortcut card confirming a command gives no card",
         action({{"toolName", "run_shortcut"}, {"shortcutName", "Morning"}}, "run_command:" + token), std::nullopt, std::nullopt},
        {"a shortcut card whose payload says so in other letters",
         action({{"toolName", "RUN_SHORTCUT"}, {"shortcutName", "Morning"}}, "run_shortcut:" + token), QStringLiteral("Run Shortcut"),
         "Shortcut: Morning" + dot + "Tool: run shortcut"},
        {"the id alone names the tool", action({{"shortcutName", "Morning"}}, "run_command:" + token), generic,
         "Shortcut: Morning" + dot + "Tool: run command"},
        {"the payload's id entry counts as the id",
         action({{"toolName", "run_shortcut"}, {"confirmedActionId", "run_command:" + token}}), std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AssistantMacOSAutomationWorkflowProposalCopy::title(c.action), c.title) << c.name;
        EXPECT_EQ(AssistantMacOSAutomationWorkflowProposalCopy::detailLine(c.action), c.detail) << c.name;
    }
}

}  // namespace
}  // namespace ploxen
