/*
 * Words the cards for a file plan and its receipt, and the buttons of a proposal. Each summary is
 * built from the payload's counts and lists alone, and a receipt is told by what was done: folders
 * created with nothing moved, then the mix of moves and renames, then no change at all. isWarning
 * is set when nothing was done or something needs attention.
 */
#include "ui/agent/AgentFileActionPresentation.h"

namespace ploxen {

namespace {

// Adds an "s" for every count but 1, so 0 gives "0 items". The word must be one that forms its
// plural that way.
QString plural(qint64 count, const char* word)
{
    return QStringLiteral("%1 %2%3").arg(count).arg(QLatin1String(word), count == 1 ? QString() : QStringLiteral("s"));
}

}  // namespace

namespace AgentFileActionPresentation {

QString visibleMarkdown(const QString& markdown, bool hasMutationSummary)
{
    return hasMutationSummary ? QString() : markdown.trimmed();
}

// The item count decides title, subtitle, badge and warning, while the destinations decide detail
// and path. With 3 items and 2 destinations the badge is "3 items" and the detail "2 destination
// folders prepared."
AgentFileActionSummary planSummary(const AssistantAgentFilePlanPayload& plan)
{
    const bool hasItems = plan.itemCount > 0;
    AgentFileActionSummary summary;
    summary.title = hasItems ? QStringLiteral("Ready to move files") : QStringLiteral("No files selected");
    summary.subtitle = hasItems ? QStringLiteral("Confirm before Ploxen changes files.")
                                : QStringLiteral("Nothing will change until Ploxen finds files.");
    summary.isWarning = !hasItems;
    summary.badge = plural(plan.itemCount, "item");
    if (plan.destinations.isEmpty())
        summary.detail = QStringLiteral("No destination selected yet.");
    else if (plan.destinations.size() == 1)
        summary.detail = QStringLiteral("Destination: ") + plan.destinations.first().title;
    else
        summary.detail = QStringLiteral("%1 destination folders prepared.").arg(plan.destinations.size());
    // A single destination can be shown by its own path; with none or several, the common root
    // stands in.
    summary.path = plan.destinations.size() == 1 ? plan.destinations.first().destinationPath : plan.targetRootPath;
    return summary;
}

AgentFileActionSummary receiptSummary(const AssistantAgentFileExecutionReceiptPayload& receipt)
{
    const bool moved = receipt.movedCount > 0;
    const bool attention = !receipt.needsAttention.isEmpty();
    AgentFileActionSummary summary;
    // Folders made and nothing moved: what was made, not that nothing changed.
    if (!moved && !receipt.createdFolders.isEmpty()) {
        const qint64 made = receipt.createdFolders.size();
        summary.title = made == 1 ? QStringLiteral("Folder created") : QStringLiteral("Folders created");
        summary.subtitle = QStringLiteral("Finished.");
        // One folder is named and more are counted: "Created Invoices." against "Created 3
        // folders."
        summary.detail = made == 1 ? QStringLiteral("Created ") + receipt.createdFolders.constFirst() + QLatin1Char('.')
                                   : QStringLiteral("Created ") + plural(made, "folder") + QLatin1Char('.');
        if (attention)
            summary.detail += QStringLiteral(" Some items need attention.");
        summary.isWarning = attention;
        summary.badge = QStringLiteral("%1 created").arg(made);
        summary.path = receipt.targetRootPath;
        return summary;
    }
    // Items renamed in their own folder are told as renamed, never as moved.
    const qint64 renamed = receipt.renamedCount.value_or(0);
    const bool changed = moved || renamed > 0;
    if (!moved && renamed > 0)
        summary.title = renamed == 1 ? QStringLiteral("File renamed") : QStringLiteral("Files renamed");
    else if (moved && renamed > 0)
        summary.title = QStringLiteral("Files moved and renamed");
    else
        summary.title = moved ? QStringLiteral("Files moved") : QStringLiteral("No files moved");
    summary.subtitle = changed ? QStringLiteral("Finished.") : QStringLiteral("Nothing changed.");
    if (changed) {
        // Only one ending is used, and items needing attention come before skipped ones when a
        // receipt has both.
        QString ending = QStringLiteral(".");
        if (attention)
            ending = QStringLiteral("; some items need attention.");
        else if (!receipt.skippedItems.isEmpty())
            ending = QStringLiteral("; some items were skipped.");
        // The second verb is lower case because it continues the sentence. With 3 moved, 1 renamed
        // and some skipped, the detail reads "Moved 3 items and renamed 1 item; some items were
        // skipped."
        QStringList done;
        if (moved)
            done.append(QStringLiteral("Moved ") + plural(receipt.movedCount, "item"));
        if (renamed > 0)
            done.append((moved ? QStringLiteral("renamed ") : QStringLiteral("Renamed ")) + plural(renamed, "item"));
        summary.detail = done.join(QStringLiteral(" and ")) + ending;
    } else {
        summary.detail = attention ? QStringLiteral("Review the items that need attention below.")
                                   : QStringLiteral("No source files were moved.");
    }
    // Skipped items alone raise no warning if something was moved or renamed.
    summary.isWarning = !changed || attention;
    // Tests the same combinations as the title, so the two agree. When nothing changed, the last
    // branch gives "0 moved".
    if (!moved && renamed > 0)
        summary.badge = QStringLiteral("%1 renamed").arg(renamed);
    else if (renamed > 0)
        summary.badge = QStringLiteral("%1 moved, %2 renamed").arg(receipt.movedCount).arg(renamed);
    else
        summary.badge = QStringLiteral("%1 moved").arg(receipt.movedCount);
    summary.path = receipt.targetRootPath;
    return summary;
}

}  // namespace AgentFileActionPresentation

namespace AgentPendingProposalCard {

// The label given with the action wins over the title for its kind, and a label of blanks counts
// as none.
QString buttonTitle(const AssistantAgentStructuredNextActionPayload& action)
{
    if (const QString label = action.label.trimmed(); !label.isEmpty())
        return label;
    using Kind = AssistantAgentStructuredNextActionKind;
    // Without a default case, compilers can warn when a new kind is not handled. The return after
    // the switch covers a value that matches no enumerator.
    switch (action.kind) {
    case Kind::automatic:
        return QStringLiteral("Run now");
    case Kind::finder:
        return QStringLiteral("Use Files");
    case Kind::terminal:
        return QStringLiteral("Terminal commands");
    case Kind::confirm:
        return QStringLiteral("Confirm");
    case Kind::openDocs:
        return QStringLiteral("Open docs");
    case Kind::openNotion:
        return QStringLiteral("Open Notion");
    case Kind::openLink:
        return QStringLiteral("Open");
    }
    return QStringLiteral("Confirm");
}

}  // namespace AgentPendingProposalCard

}  // namespace ploxen
