// Which buttons a waiting card shows and what each confirms; a file-changing button is titled by
// the tool it runs, never by the runtime's label.

#include "ui/assistant/AssistantActionCard.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

using Kind = AssistantAgentStructuredNextActionKind;
using Style = AssistantAgentStructuredNextActionStyle;
namespace Card = AssistantActionCard;

// Stands in the place after the colon in ids such as "move_file:aaa…", 64 letters long.
const QString actionCardToken(64, QLatin1Char('a'));

// Builds one next action. Without a tool the payload has no "toolName" key at all, which lets a
// case show that the tool is then read from the id.
AssistantAgentStructuredNextActionPayload actionCardNext(const char* id, const char* label, Kind kind, Style style,
                                                         const char* tool = nullptr)
{
    AssistantAgentStructuredNextActionPayload a;
    a.id = QString::fromUtf8(id);
    a.label = QString::fromUtf8(label);
    a.kind = kind;
    a.style = style;
    if (tool)
        a.payload.insert(QStringLiteral("toolName"), QString::fromUtf8(tool));
    return a;
}

// The mode decides two things together: with a mode the proposal is an agentWorkflow carrying a
// file operation, without one it is a createTask with no file operation.
AssistantActionProposal actionCardProposal(std::optional<AssistantFileOperationMode> mode,
                                           QList<AssistantAgentStructuredNextActionPayload> next)
{
    AssistantActionProposal p;
    p.type = mode ? AssistantActionType::agentWorkflow : AssistantActionType::createTask;
    if (mode)
        p.fileOperation = AssistantFileOperationContext{.mode = *mode};
    p.title = QStringLiteral("Tidy Downloads");
    p.nextActions = std::move(next);
    return p;
}

// Keeps the order of the buttons, so comparing the lists checks order and count as well as
// wording.
QStringList actionCardTitles(const QList<Card::Button>& buttons)
{
    QStringList out;
    for (const auto& b : buttons)
        out << b.title;
    return out;
}

TEST(AssistantActionCardTitle, FileChangingButtonsAreTitledByTheirTool)
{
    // One input to actionButtonTitle and the title it must give; the title is UTF-8 because of the
    // ellipsis.
    struct ActionCardTitleCase {
        AssistantAgentStructuredNextActionPayload action;
        bool fileWorkflow;
        bool inFlight;
        const char* title;
    };
    const QString moveId = QStringLiteral("move_file:") + actionCardToken;
    // Kept as a named byte array so that constData() stays valid while the table is built.
    const QByteArray folderId = (QStringLiteral("create_folder:") + actionCardToken).toUtf8();
    // The tool name matches in any letter case: "BATCH_move_files" gives "Move files". With no
    // toolName, the part of the id before the colon serves, so "move_file:…" gives "Move file". An
    // automatic action reads "Run now" whatever its label. In flight, the primary rename turns
    // into "Running…" while the secondary undo keeps "Undo".
    const std::vector<ActionCardTitleCase> cases{
        // A model-written label never names a file move.
        {actionCardNext("a", "Dismiss", Kind::confirm, Style::primary, "BATCH_move_files"), true, false, "Move files"},
        {actionCardNext(moveId.toUtf8().constData(), "Keep everything", Kind::confirm, Style::secondary), true, false, "Move file"},
        {actionCardNext("a", "Dismiss", Kind::automatic, Style::primary), true, false, "Run now"},
        {actionCardNext("a", "Undo it", Kind::confirm, Style::secondary, "undo_file_operation"), true, true, "Undo"},
        {actionCardNext(folderId.constData(), "Go", Kind::confirm, Style::primary), true, false, "Create folder"},
        {actionCardNext("a", "Move files", Kind::confirm, Style::primary, "rename_file"), true, true, "Running\u2026"},
        // Outside a file workflow the label stands, trimmed; a blank one reads "Run now".
        {actionCardNext("a", "  Send it \n", Kind::confirm, Style::primary), false, false, "Send it"},
        {actionCardNext("a", "  ", Kind::confirm, Style::primary), false, false, "Run now"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Card::actionButtonTitle(c.action, c.fileWorkflow, c.inFlight), QString::fromUtf8(c.title)) << c.action.label.toStdString();
}

TEST(AssistantActionCardLayout, FacesButtonsAndWhatTheyConfirm)
{
    // An ordinary draft: "Dismiss" and "Run", which confirms the preferred confirm action.
    const auto ordinary = Card::layout(actionCardProposal(std::nullopt, {actionCardNext("auto", "A", Kind::automatic, Style::primary),
                                                                         actionCardNext("c1", "B", Kind::confirm, Style::secondary),
                                                                         actionCardNext("c2", "C", Kind::confirm, Style::primary)}),
                                       false);
    // The three actions are listed in an order that separates the rules: an automatic one first,
    // then a secondary confirm, then a primary confirm.
    EXPECT_EQ(ordinary.face, Card::Face::ordinary);
    EXPECT_EQ(actionCardTitles(ordinary.bottomRow), (QStringList{"Dismiss", "Run"}));
    // "c2" wins although "c1" comes earlier: a primary confirm action goes before a secondary one,
    // and the automatic action is passed over.
    EXPECT_EQ(ordinary.bottomRow[1].nextActionId, std::optional<QString>(QStringLiteral("c2")));
    // On an ordinary card the next actions get no buttons of their own; they only decide what
    // "Run" confirms.
    EXPECT_TRUE(ordinary.nextActionRow.isEmpty());

    // Without next actions "Run" confirms the card as a whole; in flight it reads "Running…".
    const auto bare = Card::layout(actionCardProposal(std::nullopt, {}), true);
    // Index 1 is the run button because "Dismiss" comes first in the row. The second argument of
    // layout, true here, marks the card as in flight.
    EXPECT_EQ(bare.bottomRow[1].title, QStringLiteral("Running\u2026"));
    // An empty id is how a button says that it confirms the whole card and not one action.
    EXPECT_EQ(bare.bottomRow[1].nextActionId, std::nullopt);

    // A file workflow: one button per runtime action, in order, each confirming its own id.
    const auto files = Card::layout(actionCardProposal(AssistantFileOperationMode::execute,
                                                       {actionCardNext("m", "Go", Kind::confirm, Style::primary, "batch_move_files"),
                                                        actionCardNext("docs", "Docs", Kind::openDocs, Style::secondary),
                                                        actionCardNext("r", "Rename", Kind::confirm, Style::secondary, "rename_file")}),
                                    false);
    EXPECT_EQ(files.face, Card::Face::fileWorkflow);
    // Three actions give two buttons: "docs" is of kind openDocs and gets none here. "Go" appears
    // as "Move files" because its tool is batch_move_files.
    EXPECT_EQ(actionCardTitles(files.nextActionRow), (QStringList{"Move files", "Rename file"}));
    EXPECT_EQ(files.nextActionRow[0].nextActionId, std::optional<QString>(QStringLiteral("m")));
    // The emphasis follows each action's own style, primary for "m" and secondary for "r", not its
    // place in the row.
    EXPECT_TRUE(files.nextActionRow[0].primary);
    EXPECT_FALSE(files.nextActionRow[1].primary);
    // There is no "Run" beside "Dismiss" here, since each file action is confirmed by its own
    // button in the other row.
    EXPECT_EQ(actionCardTitles(files.bottomRow), (QStringList{"Dismiss"}));

    // An inspection never offers a run, whatever its next actions say.
    const auto inspect = Card::layout(actionCardProposal(AssistantFileOperationMode::inspect,
                                                         {actionCardNext("m", "Go", Kind::confirm, Style::primary, "move_file")}),
                                      false, true, true);
    // The proposal carries a primary confirm action that moves a file, so the inspect mode alone
    // has to keep a run button away.
    EXPECT_EQ(inspect.face, Card::Face::compactInspect);
    // The role is checked as well as the title, because a confirming button could carry any
    // wording.
    for (const auto& b : inspect.bottomRow)
        EXPECT_NE(b.role, Card::ButtonRole::confirm) << b.title.toStdString();
    EXPECT_EQ(actionCardTitles(inspect.bottomRow), (QStringList{"Dismiss"}));
}

}  // namespace
}  // namespace ploxen
