/*
 * Tests the id that names a confirmed action: a tool, a provider for connector tools, and 64 hex
 * digits, joined by colons. The first test runs a table of texts through sanitized and isValid.
 * The second builds next actions and checks which id is taken from a single action and which from
 * a list, where one action is chosen first and then asked for its id. Both build their ids from
 * the same digits.
 */
#include "agent/AssistantRuntimeConfirmationActionID.h"

#include "agent/AssistantAgentStructuredPayload.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

namespace confirmationIdCases {

// Must stay exactly 64 characters long, since cases below cut it to 63 or add to it. It mixes
// upper and lower case to show that the digits come back in the case they were given.
const QString hex64 = QStringLiteral("0123456789abcdefABCDEF0123456789abcdef0123456789ABCDEF0123456789");

// One row serves both functions: an expected text means valid, and an empty optional means
// rejected.
struct Case {
    const char* name;
    std::optional<QString> value;
    std::optional<QString> sanitized;
};

}  // namespace confirmationIdCases

TEST(AssistantRuntimeConfirmationActionID, TheFormIsExactlyAToolAProviderWhereOneBelongsAndSixtyFourHexDigits)
{
    using confirmationIdCases::Case;
    using confirmationIdCases::hex64;
    const QString local = QStringLiteral("write_file:") + hex64;
    const QString calendar = QStringLiteral("connector_calendar_create_event:outlookCalendar:") + hex64;
    // The rejected digits beyond ASCII matter because QChar::isDigit accepts both the fullwidth
    // and the Arabic-Indic one, so the check has to go by the ASCII hex range. The row with the
    // combining mark is 64 characters to a reader but 65 UTF-16 units. The ideographic space
    // counts as white space in Unicode and is trimmed; the zero-width space does not and stays,
    // which spoils the tool name.
    const std::vector<Case> cases{
        {"a local tool and a token", local, local},
        {"lower-case digits", QStringLiteral("run_command:") + hex64.toLower(), QStringLiteral("run_command:") + hex64.toLower()},
        {"upper-case digits", QStringLiteral("undo_file_operation:") + hex64.toUpper(), QStringLiteral("undo_file_operation:") + hex64.toUpper()},
        {"a connector tool, its provider and a token", calendar, calendar},
        {"the folder the agent proposes to create", QStringLiteral("create_folder:") + hex64, QStringLiteral("create_folder:") + hex64},
        {"the clipboard text the agent proposes", QStringLiteral("set_clipboard:") + hex64, QStringLiteral("set_clipboard:") + hex64},
        {"spaces and a line break around it are trimmed", QStringLiteral(" \n") + local + QStringLiteral("\t "), local},
        {"ideographic spaces are trimmed", QStringLiteral("\u3000") + local + QStringLiteral("\u3000"), local},
        {"a zero-width space is not trimmed", QStringLiteral("\u200B") + local, std::nullopt},
        {"63 digits", QStringLiteral("write_file:") + hex64.left(63), std::nullopt},
        {"65 digits", local + QLatin1Char('a'), std::nullopt},
        {"a g among 64 characters", QStringLiteral("write_file:") + hex64.left(63) + QLatin1Char('g'), std::nullopt},
        {"a fullwidth digit", QStringLiteral("write_file:") + hex64.left(63) + QStringLiteral("\uFF11"), std::nullopt},
        {"an Arabic-Indic digit", QStringLiteral("write_file:") + hex64.left(63) + QStringLiteral("\u0661"), std::nullopt},
        {"a combining mark on a digit, still 64 characters", QStringLiteral("write_file:") + hex64.left(63) + QStringLiteral("a\u0301"),
         std::nullopt},
        {"an extra colon", QStringLiteral("write_file::") + hex64, std::nullopt},
        {"a trailing colon", local + QLatin1Char(':'), std::nullopt},
        {"a leading colon", QLatin1Char(':') + local, std::nullopt},
        {"a local tool with a provider", QStringLiteral("write_file:slack:") + hex64, std::nullopt},
        {"a tool name in capitals", QStringLiteral("Write_file:") + hex64, std::nullopt},
        {"a provider in other letters", QStringLiteral("connector_calendar_create_event:googlecalendar:") + hex64, std::nullopt},
        {"a connector tool without its provider", QStringLiteral("connector_calendar_create_event:") + hex64, std::nullopt},
        {"a provider the tool does not act through", QStringLiteral("connector_notion_create_page:slack:") + hex64, std::nullopt},
        {"a tool in neither table", QStringLiteral("delete_file:") + hex64, std::nullopt},
        {"the empty text", QString(), std::nullopt},
        {"spaces", QStringLiteral("   "), std::nullopt},
        {"nothing", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AssistantRuntimeConfirmationActionID::sanitized(c.value), c.sanitized) << c.name;
        // isValid also says yes to text that still has spaces around it, so a caller that stores
        // or compares the id needs the result of sanitized and not the raw input.
        EXPECT_EQ(AssistantRuntimeConfirmationActionID::isValid(c.value), c.sanitized.has_value()) << c.name;
    }
}

TEST(AssistantRuntimeConfirmationActionID, TheConfirmedActionIsThePrimaryConfirmationAndItsIdWins)
{
    using Kind = AssistantAgentStructuredNextActionKind;
    using Style = AssistantAgentStructuredNextActionStyle;
    const QString token = confirmationIdCases::hex64;
    const QString ownId = QStringLiteral("move_file:") + token;
    const QString entryId = QStringLiteral("rename_file:") + token;
    // Title and details are the same for each action, so whole actions can be compared below and
    // differ only in id, kind, style and payload.
    const auto action = [](QString id, Kind kind, Style style, QMap<QString, QString> payload = {}) {
        return AssistantAgentStructuredNextActionPayload{std::move(id), QStringLiteral("Go"), kind, style, QStringLiteral("Go."), std::move(payload)};
    };
    // One action: the payload's valid entry wins over a valid id, an invalid entry does not block it.
    EXPECT_EQ(action(QLatin1Char(' ') + ownId, Kind::openLink, Style::secondary).runtimeConfirmedActionId(), ownId);
    EXPECT_EQ(action(ownId, Kind::confirm, Style::primary, {{QStringLiteral("confirmedActionId"), entryId}}).runtimeConfirmedActionId(), entryId);
    // "x" does not have the form of an id, so the lookup falls back to the action's own id.
    EXPECT_EQ(action(ownId, Kind::confirm, Style::primary, {{QStringLiteral("confirmedActionId"), QStringLiteral("x")}}).runtimeConfirmedActionId(),
              ownId);
    // An ordinary id such as "finder" is no confirmation id, and with no payload entry to use
    // instead the result is empty.
    EXPECT_EQ(action(QStringLiteral("finder"), Kind::confirm, Style::primary).runtimeConfirmedActionId(), std::nullopt);

    namespace Actions = AssistantAgentStructuredNextActions;
    // Its id "a" is not a valid confirmation id, yet it can still be chosen below: the choice goes
    // by kind and style and does not look at the id.
    const auto secondaryConfirm = action(QStringLiteral("a"), Kind::confirm, Style::secondary);
    const auto primaryAutomatic = action(entryId, Kind::automatic, Style::primary);
    // The primary action wins although it comes second, so style goes before position.
    EXPECT_EQ(Actions::primaryRuntimeConfirmationAction({secondaryConfirm, primaryAutomatic}), primaryAutomatic);
    // With no primary confirmation in the list, a secondary one is used.
    EXPECT_EQ(Actions::primaryRuntimeConfirmationAction({secondaryConfirm}), secondaryConfirm);
    // Both are primary and carry a valid id, but neither kind asks for confirmation, so nothing is
    // chosen. A single openLink action does give its id when asked directly, as above; the kind is
    // checked only when choosing from a list.
    EXPECT_EQ(Actions::primaryRuntimeConfirmationAction({action(ownId, Kind::openLink, Style::primary), action(ownId, Kind::finder, Style::primary)}),
              std::nullopt);
    EXPECT_EQ(Actions::primaryRuntimeConfirmationAction({}), std::nullopt);
    // Two steps: primaryAutomatic is chosen from the list, and then its own id is returned, as its
    // payload has no entry.
    EXPECT_EQ(Actions::runtimeConfirmedActionId({secondaryConfirm, primaryAutomatic}), entryId);
    // Only the primary action is asked: a later action's id does not stand in for it.
    EXPECT_EQ(Actions::runtimeConfirmedActionId({action(QStringLiteral("none"), Kind::confirm, Style::primary), action(ownId, Kind::confirm, Style::secondary)}),
              std::nullopt);
}

}  // namespace
}  // namespace ploxen
