/*
 * Turns a proposal and three flags into a finished set of buttons. Nothing is kept between calls,
 * so a change of the proposal or of the in-flight flag shows only once `layout` is called again.
 * `layout` picks the face first, then asks the support checks which ways out the proposal permits
 * and fills the rows from left to right. A confirm button takes its id straight from a listed
 * action or through `confirmNextActionID`, which searches the next actions by kind and style.
 */
#include "ui/assistant/AssistantActionCard.h"

#include "agent/AssistantRuntimeConfirmationActionID.h"

namespace ploxen::AssistantActionCard {

namespace {

using Kind = AssistantAgentStructuredNextActionKind;

QString running()
{
    return QStringLiteral("Running\u2026");
}

bool hasKind(const AssistantActionProposal& p, Kind kind)
{
    for (const auto& action : p.nextActions) {
        if (action.kind == kind)
            return true;
    }
    return false;
}

// With no next actions at all, every way out is open.
bool supportsNextAction(const AssistantActionProposal& p, Kind kind)
{
    // The open default needs both an empty list and no file operation. A proposal that carries a
    // file operation must list the kind itself, so an empty list opens nothing for it.
    return (p.nextActions.isEmpty() && !p.fileOperation) || hasKind(p, kind);
}

bool supportsAutomaticConfirmation(const AssistantActionProposal& p)
{
    return (p.nextActions.isEmpty() && !p.fileOperation) || hasKind(p, Kind::automatic) || hasKind(p, Kind::confirm);
}

// Our title for a tool that changes files; empty for any other tool.
QString fileToolTitle(const QString& tool)
{
    static const QList<std::pair<QString, QString>> titles{
        {QStringLiteral("batch_move_files"), QStringLiteral("Move files")},
        {QStringLiteral("move_file"), QStringLiteral("Move file")},
        {QStringLiteral("rename_file"), QStringLiteral("Rename file")},
        {QStringLiteral("write_file"), QStringLiteral("Write file")},
        {QStringLiteral("undo_file_operation"), QStringLiteral("Undo")},
        {QStringLiteral("create_folder"), QStringLiteral("Create folder")},
    };
    // Surrounding blanks and case do not count, so " Move_File " finds "Move file"; beyond that
    // the whole name must match.
    const QString key = tool.trimmed().toLower();
    for (const auto& [name, title] : titles) {
        if (name == key)
            return title;
    }
    return {};
}

}  // namespace

bool isFileWorkflow(const AssistantActionProposal& proposal)
{
    return proposal.type == AssistantActionType::agentWorkflow && proposal.fileOperation.has_value();
}

bool isInspectFileWorkflow(const AssistantActionProposal& proposal)
{
    return isFileWorkflow(proposal) && proposal.fileOperation->mode == AssistantFileOperationMode::inspect;
}

std::optional<QString> preferredNextActionID(const AssistantActionProposal& proposal, AssistantAgentStructuredNextActionKind kind)
{
    std::optional<QString> first;
    for (const auto& action : proposal.nextActions) {
        if (action.kind != kind)
            continue;
        // A primary action ends the search even when a plain one of the same kind came earlier:
        // plain "a" followed by primary "b" gives "b". `first` serves only when the loop finds no
        // primary.
        if (action.style == AssistantAgentStructuredNextActionStyle::primary)
            return action.id;
        if (!first)
            first = action.id;
    }
    return first;
}

std::optional<QString> confirmNextActionID(const AssistantActionProposal& proposal)
{
    // Kind outranks style here: a plain confirm action is taken before a primary automatic one.
    if (auto id = preferredNextActionID(proposal, Kind::confirm))
        return id;
    return preferredNextActionID(proposal, Kind::automatic);
}

QString actionButtonTitle(const AssistantAgentStructuredNextActionPayload& action, bool fileWorkflow, bool inFlight)
{
    // Only the primary button changes while a run is in flight; the others keep their titles.
    if (inFlight && action.style == AssistantAgentStructuredNextActionStyle::primary)
        return running();
    if (fileWorkflow) {
        // The tool the action runs, as its payload names it or as its confirmation id carries it.
        QString title = fileToolTitle(action.payload.value(QStringLiteral("toolName")));
        // The confirmation id is read only when the payload names no tool from the table. If
        // neither yields a title, the button falls back to a neutral text.
        if (title.isEmpty()) {
            if (const auto parts = AssistantRuntimeConfirmationActionID::parts(action.runtimeConfirmedActionId()))
                title = fileToolTitle(parts->tool);
        }
        return title.isEmpty() ? QStringLiteral("Run now") : title;
    }
    const QString label = action.label.trimmed();
    return label.isEmpty() ? QStringLiteral("Run now") : label;
}

Layout layout(const AssistantActionProposal& proposal, bool inFlight, bool finderAvailable, bool terminalAvailable)
{
    Layout out;
    const Button dismiss{QStringLiteral("Dismiss"), false, ButtonRole::dismiss, std::nullopt};
    const bool finder = finderAvailable && supportsNextAction(proposal, Kind::finder);
    const bool terminal = terminalAvailable && supportsNextAction(proposal, Kind::terminal);
    const QString runTitle = inFlight ? running() : QString();
    // This test has to come before the general one: an inspect proposal also passes
    // `isFileWorkflow` and would otherwise get the larger card.
    if (isInspectFileWorkflow(proposal)) {
        out.face = Face::compactInspect;
        if (finder)
            out.bottomRow << Button{QStringLiteral("Use Files"), true, ButtonRole::finder, std::nullopt};
        if (terminal)
            out.bottomRow << Button{QStringLiteral("Terminal commands"), false, ButtonRole::terminal, std::nullopt};
        out.bottomRow << dismiss;
        return out;
    }
    if (isFileWorkflow(proposal)) {
        out.face = Face::fileWorkflow;
        bool anyRuntime = false;
        for (const auto& action : proposal.nextActions) {
            if (!action.isRuntimeConfirmationAction())
                continue;
            anyRuntime = true;
            out.nextActionRow << Button{actionButtonTitle(action, true, inFlight),
                                        action.style == AssistantAgentStructuredNextActionStyle::primary, ButtonRole::confirm, action.id};
        }
        // One generic button stands in when no action is a runtime confirmation. A file operation
        // is present in this branch, so the empty-list default cannot apply: without a listed
        // automatic or confirm action the card has no confirm button at all.
        if (!anyRuntime && supportsAutomaticConfirmation(proposal))
            out.nextActionRow << Button{inFlight ? runTitle : QStringLiteral("Run now"), true, ButtonRole::confirm, confirmNextActionID(proposal)};
        if (finder)
            out.nextActionRow << Button{QStringLiteral("Use Files"), false, ButtonRole::finder, std::nullopt};
        if (terminal)
            out.nextActionRow << Button{QStringLiteral("Terminal commands"), false, ButtonRole::terminal, std::nullopt};
        out.bottomRow << dismiss;
        return out;
    }
    out.face = Face::ordinary;
    // "Run" is added whatever the next actions hold; with neither a confirm nor an automatic
    // action its id is empty and it stands for a plain confirmation.
    out.bottomRow << dismiss
                  << Button{inFlight ? runTitle : QStringLiteral("Run"), true, ButtonRole::confirm, confirmNextActionID(proposal)};
    return out;
}

}  // namespace ploxen::AssistantActionCard
