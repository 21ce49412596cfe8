/*
 * Parses the ids of actions that wait for confirmation and finds, among an agent's next actions,
 * the one to confirm and its id. parts() holds the whole grammar; isValid() and sanitized() go
 * through it, so the three cannot disagree about an id. The next-action functions at the end rest
 * on sanitized() and therefore hand out a trimmed, well-formed id or none.
 */
#include "agent/AssistantRuntimeConfirmationActionID.h"

#include "agent/AssistantAgentStructuredPayload.h"
#include "text/TextTools.h"

namespace ploxen::AssistantRuntimeConfirmationActionID {

namespace {

// Exactly 64 characters, each one of the 22 ASCII hexadecimal digits: a fullwidth or Arabic-Indic
// digit, or a combining mark on a digit, is no token.
bool isConfirmationToken(const QString& part)
{
    // The count is in graphemes, so a digit with a combining mark still counts as one. The loop
    // below goes over UTF-16 units and meets the mark by itself, which refuses it; a part that
    // passes both has exactly 64 units.
    if (TextTools::graphemeCount(part) != 64)
        return false;
    for (const QChar c : part) {
        const char16_t u = c.unicode();
        const bool hex = (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
        if (!hex)
            return false;
    }
    return true;
}

}  // namespace

const QSet<QString>& localToolNames()
{
    // A tool named neither here nor in connectorProvidersByTool() has no valid id. Adding a name
    // makes its two-part ids acceptable.
    static const QSet<QString> names{
        QStringLiteral("write_file"),  QStringLiteral("move_file"),         QStringLiteral("batch_move_files"),
        QStringLiteral("rename_file"), QStringLiteral("undo_file_operation"), QStringLiteral("run_shortcut"),
        QStringLiteral("create_note"), QStringLiteral("create_reminder"),   QStringLiteral("create_task_list"),
        QStringLiteral("run_command"), QStringLiteral("create_folder"),  QStringLiteral("set_clipboard"),
    };
    return names;
}

const QMap<QString, QStringList>& connectorProvidersByTool()
{
    // Providers compare exactly, so "googlecalendar" is refused where "googleCalendar" is
    // accepted.
    static const QMap<QString, QStringList> tools{
        {QStringLiteral("connector_notion_create_page"), {QStringLiteral("notion")}},
        {QStringLiteral("connector_slack_send_message"), {QStringLiteral("slack")}},
        {QStringLiteral("connector_calendar_create_event"), {QStringLiteral("googleCalendar"), QStringLiteral("outlookCalendar")}},
    };
    return tools;
}

std::optional<Parts> parts(const std::optional<QString>& value)
{
    if (!value)
        return std::nullopt;
    const QString trimmed = value->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    // Empty parts are kept so that a doubled colon counts: "run_command::" and a token give three
    // parts and are refused, where skipping empties would leave a valid-looking two.
    const QStringList split = trimmed.split(QLatin1Char(':'), Qt::KeepEmptyParts);
    const QString& tool = split.first();
    if (localToolNames().contains(tool)) {
        if (split.size() == 2 && isConfirmationToken(split[1]))
            return Parts{tool, std::nullopt};
        return std::nullopt;
    }
    const auto providers = connectorProvidersByTool().constFind(tool);
    if (providers == connectorProvidersByTool().constEnd())
        return std::nullopt;
    // For example "connector_slack_send_message:slack:" and 64 hexadecimal digits gives that tool
    // with provider "slack"; with "notion" in the middle it gives none.
    if (split.size() == 3 && providers->contains(split[1]) && isConfirmationToken(split[2]))
        return Parts{tool, split[1]};
    return std::nullopt;
}

bool isValid(const std::optional<QString>& value)
{
    return parts(value).has_value();
}

std::optional<QString> sanitized(const std::optional<QString>& value)
{
    if (!isValid(value))
        return std::nullopt;
    return value->trimmed();
}

}  // namespace ploxen::AssistantRuntimeConfirmationActionID

namespace ploxen {

std::optional<QString> AssistantAgentStructuredNextActionPayload::runtimeConfirmedActionId() const
{
    // The payload's entry wins over the action's own id, but only when it is valid; a malformed
    // entry falls through to the id.
    const auto entry = payload.constFind(QStringLiteral("confirmedActionId"));
    if (entry != payload.constEnd()) {
        if (auto id = AssistantRuntimeConfirmationActionID::sanitized(*entry))
            return id;
    }
    // The member id: the local of the same name ended with the block above.
    return AssistantRuntimeConfirmationActionID::sanitized(id);
}

namespace AssistantAgentStructuredNextActions {

std::optional<AssistantAgentStructuredNextActionPayload> primaryRuntimeConfirmationAction(
    const QList<AssistantAgentStructuredNextActionPayload>& actions)
{
    // Two passes, so that a primary action wins even when a secondary one that also confirms
    // stands before it; within a pass the list's order decides.
    for (const auto& action : actions) {
        if (action.style == AssistantAgentStructuredNextActionStyle::primary && action.isRuntimeConfirmationAction())
            return action;
    }
    for (const auto& action : actions) {
        if (action.isRuntimeConfirmationAction())
            return action;
    }
    return std::nullopt;
}

std::optional<QString> runtimeConfirmedActionId(const QList<AssistantAgentStructuredNextActionPayload>& actions)
{
    const auto primary = primaryRuntimeConfirmationAction(actions);
    return primary ? primary->runtimeConfirmedActionId() : std::nullopt;
}

}  // namespace AssistantAgentStructuredNextActions

}  // namespace ploxen
