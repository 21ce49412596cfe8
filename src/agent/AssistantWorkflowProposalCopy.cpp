/*
 * Words the confirmation cards for connector writes and automations. The four public functions
 * first ask proposalCopySource() what may be shown: nothing when payload and id disagree, a
 * generic card when there is no action to read, else the action with the parts of its id. Title
 * and detail line are computed apart from the same source, so both vanish together on a
 * disagreement. Where an id is present its tool and provider take precedence over the payload's
 * words.
 */
#include "agent/AssistantWorkflowProposalCopy.h"

#include "agent/AssistantRuntimeConfirmationActionID.h"

namespace ploxen {

namespace {

using NextAction = AssistantAgentStructuredNextActionPayload;
using IdParts = AssistantRuntimeConfirmationActionID::Parts;

const QString kProposalCopySeparator = QStringLiteral("  \u00B7  ");

// None means that the key is absent; a key with an empty value gives an empty string, which
// callers have to test for themselves.
std::optional<QString> proposalCopyEntry(const NextAction& action, const QString& key)
{
    const auto found = action.payload.constFind(key);
    return found == action.payload.constEnd() ? std::nullopt : std::optional<QString>(*found);
}

std::optional<QString> lowered(const std::optional<QString>& text)
{
    return text ? std::optional<QString>(text->trimmed().toLower()) : std::nullopt;
}

// What the card reads: the action (with a non-empty payload) and the parts of the id it
// confirms. Absent action: the generic card; disagreement: no card.
struct ProposalCopySource {
    const NextAction* action = nullptr;  // none: the generic card
    std::optional<IdParts> confirmed;
};

// The result points into the optional passed in and copies no action, so it must not outlive that
// argument. An outer none means no card, while a source without an action means the generic one.
std::optional<ProposalCopySource> proposalCopySource(const std::optional<NextAction>& action)
{
    if (!action || action->payload.isEmpty())
        return ProposalCopySource{};
    ProposalCopySource source{&*action, AssistantRuntimeConfirmationActionID::parts(action->runtimeConfirmedActionId())};
    // Without a valid id there is nothing to contradict, so the payload's words stand.
    if (!source.confirmed)
        return source;
    // Case and outer spaces do not count as disagreement, nor does a missing or blank entry. With
    // an id for run_command, a toolName of "Run_Command" passes and "run_shortcut" gives no card.
    const auto tool = lowered(proposalCopyEntry(*action, QStringLiteral("toolName")));
    if (tool && !tool->isEmpty() && *tool != source.confirmed->tool.toLower())
        return std::nullopt;
    const auto provider = lowered(proposalCopyEntry(*action, QStringLiteral("provider")));
    // A local tool's id has no provider and compares as empty here, so a payload that names a
    // provider beside a local id is a disagreement.
    if (provider && !provider->isEmpty() && *provider != source.confirmed->provider.value_or(QString()).toLower())
        return std::nullopt;
    return source;
}

QString spacedUnderscores(QString text)
{
    return text.replace(QLatin1Char('_'), QLatin1Char(' '));
}

std::optional<QString> joinedParts(const QStringList& parts)
{
    return parts.isEmpty() ? std::nullopt : std::optional<QString>(parts.join(kProposalCopySeparator));
}

}  // namespace

namespace AssistantConnectorWorkflowProposalCopy {

std::optional<QString> title(const std::optional<NextAction>& nextAction)
{
    const auto source = proposalCopySource(nextAction);
    if (!source)
        return std::nullopt;
    const QString generic = QStringLiteral("Confirm connected app action");
    if (!source->action)
        return generic;
    // With an id the payload's action and provider are not consulted: a local tool's id ends at
    // the generic title even if the payload's action reads "send_message".
    if (source->confirmed) {
        const QString& tool = source->confirmed->tool;
        if (tool == QLatin1String("connector_slack_send_message"))
            return QStringLiteral("Send Slack message");
        if (tool == QLatin1String("connector_notion_create_page"))
            return QStringLiteral("Create Notion page");
        if (tool == QLatin1String("connector_calendar_create_event"))
            return QStringLiteral("Create calendar event");
        return generic;
    }
    // The words are lower-cased, so the calendar names below are written in lower case too:
    // "googleCalendar" arrives as "googlecalendar".
    const auto provider = lowered(proposalCopyEntry(*source->action, QStringLiteral("provider")));
    const auto action = lowered(proposalCopyEntry(*source->action, QStringLiteral("action")));
    if (!provider)
        return generic;
    if (*provider == QLatin1String("slack"))
        return action == QStringLiteral("send_message") ? QStringLiteral("Send Slack message") : QStringLiteral("Confirm Slack action");
    // Slack looks at the action as well, but Notion and the calendars have one title each,
    // whatever the action says.
    if (*provider == QLatin1String("notion"))
        return QStringLiteral("Create Notion page");
    if (*provider == QLatin1String("googlecalendar") || *provider == QLatin1String("outlookcalendar"))
        return QStringLiteral("Create calendar event");
    return generic;
}

std::optional<QString> detailLine(const std::optional<NextAction>& nextAction)
{
    const auto source = proposalCopySource(nextAction);
    if (!source || !source->action)
        return std::nullopt;
    const NextAction& action = *source->action;
    QStringList parts;
    std::optional<QString> provider = proposalCopyEntry(action, QStringLiteral("provider"));
    // The id's provider replaces the payload's, which at this point can differ from it only in
    // case or outer spaces.
    if (source->confirmed && source->confirmed->provider)
        provider = source->confirmed->provider;
    if (provider)
        parts << QStringLiteral("Provider: ") + provider->trimmed();
    if (const auto verb = proposalCopyEntry(action, QStringLiteral("action")))
        parts << QStringLiteral("Action: ") + spacedUnderscores(verb->trimmed());
    // The first key present is the target and ends the search: with both "channel" and "title" in
    // the payload, the line shows the channel.
    for (const char* key : {"channel", "channelId", "destination", "title"}) {
        if (const auto target = proposalCopyEntry(action, QString::fromLatin1(key))) {
            parts << QStringLiteral("Target: ") + *target;
            break;
        }
    }
    return joinedParts(parts);
}

}  // namespace AssistantConnectorWorkflowProposalCopy

namespace AssistantMacOSAutomationWorkflowProposalCopy {

std::optional<QString> title(const std::optional<NextAction>& nextAction)
{
    const auto source = proposalCopySource(nextAction);
    if (!source)
        return std::nullopt;
    // The id's tool is taken as it stands, because parts() accepts exact names only; the payload's
    // is lowered first. With neither, the optional stays empty, compares unequal to "run_shortcut"
    // and gives "Confirm automation".
    std::optional<QString> tool;
    if (source->confirmed)
        tool = source->confirmed->tool;
    else if (source->action)
        tool = lowered(proposalCopyEntry(*source->action, QStringLiteral("toolName")));
    return tool == QStringLiteral("run_shortcut") ? QStringLiteral("Run Shortcut") : QStringLiteral("Confirm automation");
}

std::optional<QString> detailLine(const std::optional<NextAction>& nextAction)
{
    const auto source = proposalCopySource(nextAction);
    if (!source || !source->action)
        return std::nullopt;
    QStringList parts;
    const QString shortcut = proposalCopyEntry(*source->action, QStringLiteral("shortcutName")).value_or(QString()).trimmed();
    if (!shortcut.isEmpty())
        parts << QStringLiteral("Shortcut: ") + shortcut;
    // For an id of run_shortcut and a shortcutName of "Backup" the parts are "Shortcut: Backup"
    // and "Tool: run shortcut".
    const QString tool = source->confirmed ? source->confirmed->tool
                                           : proposalCopyEntry(*source->action, QStringLiteral("toolName")).value_or(QString()).trimmed();
    if (!tool.isEmpty())
        parts << QStringLiteral("Tool: ") + spacedUnderscores(tool);
    // With no part left the answer is none, not an empty line.
    return joinedParts(parts);
}

}  // namespace AssistantMacOSAutomationWorkflowProposalCopy

}  // namespace ploxen
