// The plan and receipt cards' texts by counts, and the action buttons' titles.

#include "ui/agent/AgentFileActionPresentation.h"

#include <gtest/gtest.h>

using namespace ploxen;

TEST(AgentFileActionPresentation, PlanSummaryByItemsAndDestinations)
{
    AssistantAgentFilePlanPayload plan;
    plan.targetRootPath = QStringLiteral("/home/u/Downloads");
    EXPECT_EQ(AgentFileActionPresentation::planSummary(plan),
              (AgentFileActionSummary{"No files selected", "Nothing will change until Ploxen finds files.", "/home/u/Downloads",
                                      "No destination selected yet.", "0 items", true}));

    plan.itemCount = 1;
    AssistantAgentFilePlanDestinationPayload invoices;
    invoices.title = QStringLiteral("Invoices");
    invoices.destinationPath = QStringLiteral("/home/u/Downloads/Invoices");
    plan.destinations = {invoices};
    EXPECT_EQ(AgentFileActionPresentation::planSummary(plan),
              (AgentFileActionSummary{"Ready to move files", "Confirm before Ploxen changes files.", "/home/u/Downloads/Invoices",
                                      "Destination: Invoices", "1 item", false}));

    plan.itemCount = 12;
    plan.destinations = {invoices, invoices, invoices};
    const AgentFileActionSummary three = AgentFileActionPresentation::planSummary(plan);
    EXPECT_EQ(three.detail, QStringLiteral("3 destination folders prepared."));
    EXPECT_EQ(three.path, plan.targetRootPath);
    EXPECT_EQ(three.badge, QStringLiteral("12 items"));
}

TEST(AgentFileActionPresentation, ReceiptSummaryByMovedSkippedAndAttention)
{
    struct FileReceiptCase {
        qint64 moved;
        QStringList skipped;
        QStringList attention;
        const char* title;
        const char* detail;
        bool warning;
    };
    const FileReceiptCase cases[] = {
        {3, {"a"}, {"b"}, "Files moved", "Moved 3 items; some items need attention.", true},
        {2, {"a"}, {}, "Files moved", "Moved 2 items; some items were skipped.", false},
        {1, {}, {}, "Files moved", "Moved 1 item.", false},
        {0, {}, {}, "No files moved", "No source files were moved.", true},
        {0, {}, {"b"}, "No files moved", "Review the items that need attention below.", true},
    };
    for (const FileReceiptCase& c : cases) {
        AssistantAgentFileExecutionReceiptPayload receipt;
        receipt.targetRootPath = QStringLiteral("/r");
        receipt.movedCount = c.moved;
        receipt.skippedItems = c.skipped;
        receipt.needsAttention = c.attention;
        const AgentFileActionSummary s = AgentFileActionPresentation::receiptSummary(receipt);
        EXPECT_EQ(s.title, QString::fromUtf8(c.title)) << c.detail;
        EXPECT_EQ(s.detail, QString::fromUtf8(c.detail));
        EXPECT_EQ(s.isWarning, c.warning) << c.detail;
        EXPECT_EQ(s.badge, QStringLiteral("%1 moved").arg(c.moved));
        EXPECT_EQ(s.subtitle, c.moved > 0 ? QStringLiteral("Finished.") : QStringLiteral("Nothing changed."));
    }
}

// Folders made and nothing moved: the card says what was made, in the finished colour.
TEST(AgentFileActionPresentation, ReceiptSummaryOfNewFolders)
{
    AssistantAgentFileExecutionReceiptPayload receipt;
    receipt.targetRootPath = QStringLiteral("/home/u/Documents");
    receipt.createdFolders = {QStringLiteral("Trips")};
    const AgentFileActionSummary one = AgentFileActionPresentation::receiptSummary(receipt);
    EXPECT_EQ(one.title, QStringLiteral("Folder created"));
    EXPECT_EQ(one.subtitle, QStringLiteral("Finished."));
    EXPECT_EQ(one.detail, QStringLiteral("Created Trips."));
    EXPECT_EQ(one.badge, QStringLiteral("1 created"));
    EXPECT_EQ(one.path, QStringLiteral("/home/u/Documents"));
    EXPECT_FALSE(one.isWarning);
    receipt.createdFolders.append(QStringLiteral("Bills"));
    receipt.needsAttention = {QStringLiteral("x")};
    const AgentFileActionSummary two = AgentFileActionPresentation::receiptSummary(receipt);
    EXPECT_EQ(two.title, QStringLiteral("Folders created"));
    EXPECT_EQ(two.detail, QStringLiteral("Created 2 folders. Some items need attention."));
    EXPECT_TRUE(two.isWarning);
}

TEST(AgentFileActionPresentation, ButtonsTakeTheTrimmedLabelElseTheirKindsTitle)
{
    using Kind = AssistantAgentStructuredNextActionKind;
    const std::pair<Kind, const char*> titles[] = {
        {Kind::automatic, "Run now"}, {Kind::finder, "Use Files"},     {Kind::terminal, "Terminal commands"},
        {Kind::confirm, "Confirm"},   {Kind::openDocs, "Open docs"},    {Kind::openNotion, "Open Notion"},
        {Kind::openLink, "Open"},
    };
    for (const auto& [kind, title] : titles) {
        AssistantAgentStructuredNextActionPayload action;
        action.kind = kind;
        action.label = QStringLiteral(" \n ");
        EXPECT_EQ(AgentPendingProposalCard::buttonTitle(action), QString::fromUtf8(title));
        action.label = QStringLiteral("  Move them  ");
        EXPECT_EQ(AgentPendingProposalCard::buttonTitle(action), QStringLiteral("Move them"));
    }
    EXPECT_EQ(AgentFileActionPresentation::visibleMarkdown(QStringLiteral("  text \n"), false), QStringLiteral("text"));
    EXPECT_EQ(AgentFileActionPresentation::visibleMarkdown(QStringLiteral("text"), true), QString());
}
