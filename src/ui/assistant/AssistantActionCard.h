#pragma once

// The card through which the user settles a proposal that waits for them: which face it takes
// (a "Next step" row after a read-only file inspection, the file-workflow card or the ordinary
// draft card), its buttons and what each hands back. A button that confirms a change of files is
// always titled by us from the tool it runs, never by the runtime's label, so a model-written
// label cannot dress a file move as something harmless.

#include "assistant/AssistantMemoryRecords.h"

#include <QList>
#include <QString>

#include <optional>

namespace ploxen::AssistantActionCard {

enum class ButtonRole { confirm, finder, terminal, dismiss };

struct Button {
    QString title;
    bool primary = false;
    ButtonRole role = ButtonRole::dismiss;
    // For a confirm button: the next action it confirms, none for a plain confirmation.
    std::optional<QString> nextActionId;
    friend bool operator==(const Button&, const Button&) = default;
};

enum class Face { compactInspect, fileWorkflow, ordinary };

struct Layout {
    Face face = Face::ordinary;
    // The row under the details (file workflows) and the bottom row ("Dismiss", "Run").
    QList<Button> nextActionRow;
    QList<Button> bottomRow;
};

bool isFileWorkflow(const AssistantActionProposal& proposal);
bool isInspectFileWorkflow(const AssistantActionProposal& proposal);
// The id of the first next action of that kind styled primary, else of the first of that kind.
std::optional<QString> preferredNextActionID(const AssistantActionProposal& proposal, AssistantAgentStructuredNextActionKind kind);
// What "Run" and "Run now" confirm: the preferred confirm action, else the automatic one.
std::optional<QString> confirmNextActionID(const AssistantActionProposal& proposal);
QString actionButtonTitle(const AssistantAgentStructuredNextActionPayload& action, bool fileWorkflow, bool inFlight);
// `finderAvailable`/`terminalAvailable`: whether this build can hand a file workflow over there.
Layout layout(const AssistantActionProposal& proposal, bool inFlight, bool finderAvailable = false, bool terminalAvailable = false);

}  // namespace ploxen::AssistantActionCard
