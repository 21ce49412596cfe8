/*
 * Checks how AgentResultParser turns an agent's answer into the text shown next to its file cards.
 * The cases go from single lines and sections up to whole lists of parts, then to structured
 * payloads, short summaries and the one-sentence replacements built from receipts, plans and file
 * groups. Each test calls static parser functions on values it builds itself, so no state passes
 * from one test to the next. Expected strings are compared exactly, down to blank lines, curly
 * quotes and singular or plural nouns.
 */
#include "agent/AgentAnswerMarkdown.h"

#include <gtest/gtest.h>

using namespace ploxen;

namespace {

// Leaving out root gives a context that has a mode but no target folder, which is a different
// input from having no context at all.
AssistantFileOperationContext markdownContext(AssistantFileOperationMode mode, std::optional<QString> root = std::nullopt)
{
    AssistantFileOperationContext context;
    context.mode = mode;
    context.targetRootPath = std::move(root);
    return context;
}

// The name is the part after the last slash, so "/tmp/report.pdf" gives "report.pdf". A path
// ending in a slash would give an empty name.
AssistantAgentFileResultPayload markdownFile(const QString& path)
{
    AssistantAgentFileResultPayload file;
    file.path = path;
    file.name = path.section(QLatin1Char('/'), -1);
    return file;
}

}  // namespace

// The rules build on each other: a heading line, a line holding just a known file name, a section
// made of both, and finally the whole list of parts.
TEST(AgentAnswerMarkdown, FileListsThatRepeatTheCardsAreDropped)
{
    const QSet<QString> known{QStringLiteral("report.pdf"), QStringLiteral("notes.txt")};
    EXPECT_TRUE(AgentResultParser::isFileListHeadingLine(QStringLiteral("**Files:**")));
    // A heading needs no colon when it is in capitals, while a colon alone is not enough: the
    // ten-word line and the one with a dot inside "v1.2" are both refused.
    EXPECT_TRUE(AgentResultParser::isFileListHeadingLine(QStringLiteral("KEY POINTS")));
    EXPECT_FALSE(AgentResultParser::isFileListHeadingLine(QStringLiteral("one two three four five six seven eight nine ten:")));
    EXPECT_FALSE(AgentResultParser::isFileListHeadingLine(QStringLiteral("see v1.2:")));
    // The bullet and the backticks are ignored when the name is compared. Words after the name
    // make the line a statement about the file, and it must stay.
    EXPECT_TRUE(AgentResultParser::isFilenameOnlyLine(QStringLiteral("- `report.pdf`"), known));
    EXPECT_FALSE(AgentResultParser::isFilenameOnlyLine(QStringLiteral("- report.pdf is the newest"), known));
    EXPECT_TRUE(AgentResultParser::isRedundantFileListSection(QStringLiteral("Found these:\n1. report.pdf\n2) notes.txt"), known));
    // A heading with no file lines below it repeats nothing, so it is not redundant.
    EXPECT_FALSE(AgentResultParser::isRedundantFileListSection(QStringLiteral("Found these:"), known));

    const QList<AssistantAgentFileResultPayload> cards{markdownFile(QStringLiteral("/tmp/report.pdf")), markdownFile(QStringLiteral("/tmp/notes.txt"))};
    // The first part is a heading and list separated by a blank line and vanishes whole. The
    // second loses its closing list and the run of blank lines before it. The third names no file
    // and stays as it is.
    const QStringList parts{QStringLiteral("Files:\n\n- report.pdf\n- notes.txt"),
                            QStringLiteral("Both are recent.\n\n\n\n- report.pdf"),
                            QStringLiteral("Nothing else.")};
    EXPECT_EQ(AgentResultParser::sanitizedMarkdownParts(parts, cards), (QStringList{QStringLiteral("Both are recent."), QStringLiteral("Nothing else.")}));
    // With no cards there is nothing to repeat, so the parts come back untouched, including the
    // extra blank lines in the second one.
    EXPECT_EQ(AgentResultParser::sanitizedMarkdownParts(parts, {}), parts);
}

TEST(AgentAnswerMarkdown, OffersAreDroppedAndLeadingCommentaryMovesAside)
{
    // The second part mixes a finding, an offer and the numbered choices belonging to that offer.
    // The third is also a numbered list, but follows no offer within its own part.
    const QStringList parts{QStringLiteral("Let me look in Downloads first."),
                            QStringLiteral("Found 2 PDFs.\n\nWould you like me to move them with Finder or a terminal command?\n\n1. Finder\n2. Terminal"),
                            QStringLiteral("1. kept list")};
    const AgentSeparatedMarkdown withContext =
        AgentResultParser::separatedMarkdownContent(parts, markdownContext(AssistantFileOperationMode::inspect), false, false);
    // The offer goes together with its two choices, while the list in the next part survives. What
    // is left is joined with one blank line.
    EXPECT_EQ(withContext.markdown, QStringLiteral("Found 2 PDFs.\n\n1. kept list"));
    EXPECT_EQ(withContext.reasoningDetails, QStringLiteral("Let me look in Downloads first."));

    // Without a file operation context the leading commentary is ordinary answer text: it stays at
    // the front and no reasoning details are set.
    const AgentSeparatedMarkdown plain = AgentResultParser::separatedMarkdownContent(parts, std::nullopt, false, false);
    EXPECT_TRUE(plain.markdown.startsWith(QStringLiteral("Let me look")));
    EXPECT_FALSE(plain.reasoningDetails.has_value());
    // Parts holding just whitespace count as no answer, so the result equals a default-constructed
    // one even with both flags on.
    EXPECT_EQ(AgentResultParser::separatedMarkdownContent({QStringLiteral(" \n\n ")}, std::nullopt, true, true), AgentSeparatedMarkdown{});
}

TEST(AgentAnswerMarkdown, StructuredSectionsRenderAsPlainLists)
{
    AssistantAgentStructuredSectionPayload steps;
    steps.kind = AssistantAgentStructuredSectionKind::steps;
    // A blank title falls back to the name of the section's kind, here "Steps".
    steps.title = QStringLiteral(" ");
    // The blank middle item is dropped before numbering, so three items become 1 and 2 with no
    // gap.
    steps.items = {QStringLiteral("Open Finder"), QStringLiteral(" "), QStringLiteral("Select files")};
    EXPECT_EQ(AgentResultParser::formattedStructuredSection(steps), QStringLiteral("Steps\n1. Open Finder\n2. Select files"));
    AssistantAgentStructuredSectionPayload options;
    options.kind = AssistantAgentStructuredSectionKind::options;
    options.items = {QStringLiteral("Do it")};
    AssistantAgentStructuredPayload payload;
    payload.summary = QStringLiteral(" Done. ");
    payload.sections = {steps, options};
    // The flag decides whether options sections are rendered. With false the payload's second
    // section is left out; with true it appears once, with bullets instead of numbers.
    EXPECT_EQ(AgentResultParser::markdownFromStructuredPayload(payload, false), QStringLiteral("Done.\n\nSteps\n1. Open Finder\n2. Select files"));
    EXPECT_EQ(AgentResultParser::markdownFromStructuredPayload(payload, true)->count(QStringLiteral("Options\n- Do it")), 1);
    // A payload with nothing in it gives no value, not an empty string, so callers can tell that
    // there is no text.
    EXPECT_FALSE(AgentResultParser::markdownFromStructuredPayload(AssistantAgentStructuredPayload{}, true).has_value());
}

TEST(AgentAnswerMarkdown, SummaryIsTheFirstSentenceOrACut)
{
    // With no sentence end in 300 characters, the text is cut to 140 and an ellipsis is added.
    const QString noEnd(300, QLatin1Char('a'));
    EXPECT_EQ(AgentResultParser::shortenedSummary(noEnd), QString(140, QLatin1Char('a')) + QStringLiteral("…"));
    // The sentence is 199 letters and a full stop, 200 characters in all. It is returned whole
    // although it is longer than the 140 kept by a cut, and the sentence after it is dropped.
    const QString longSentence = QString(199, QLatin1Char('b')) + QStringLiteral(". Then more text follows here.");
    EXPECT_EQ(AgentResultParser::shortenedSummary(longSentence), QString(199, QLatin1Char('b')) + QStringLiteral("."));
    // Outer spaces are trimmed and inner runs of whitespace, line breaks included, become one
    // space.
    EXPECT_EQ(AgentResultParser::shortenedSummary(QStringLiteral("  short\n\ntext ")), QStringLiteral("short text"));
    // A dot inside a word ends no sentence.
    const QString dotted = QStringLiteral("v1.2") + QString(200, QLatin1Char('c')) + QStringLiteral("! tail");
    EXPECT_EQ(AgentResultParser::shortenedSummary(dotted), QStringLiteral("v1.2") + QString(200, QLatin1Char('c')) + QStringLiteral("!"));
}

// A change that made folders and moved nothing says what it made, not that nothing moved.
TEST(AgentAnswerMarkdown, AReceiptOfNewFoldersSaysWhatItMade)
{
    AssistantAgentFileExecutionReceiptPayload receipt;
    receipt.targetRootPath = QStringLiteral("/home/me/Documents");
    // The prose passed in names the full path. The expected sentences come from the receipt
    // instead, which shows that it takes the place of the agent's own words.
    const auto compact = [](const AssistantAgentFileExecutionReceiptPayload& r) {
        return AgentResultParser::compactMarkdownIfNeeded(QStringLiteral("Created the folder /home/me/Documents/Trips."), std::nullopt, {}, {},
                                                          std::nullopt, r, false);
    };
    receipt.createdFolders = {QStringLiteral("Trips")};
    EXPECT_EQ(compact(receipt), QStringLiteral("Created the folder Trips in your Documents folder."));
    receipt.createdFolders = {QStringLiteral("A"), QStringLiteral("B")};
    EXPECT_EQ(compact(receipt), QStringLiteral("Created 2 folders in your Documents folder."));
    // The two created folders are still in the receipt, but once something has moved the sentence
    // reports the moves.
    receipt.movedCount = 3;
    EXPECT_EQ(compact(receipt), QStringLiteral("Finished organizing your Documents folder and moved 3 items."));
}

TEST(AgentAnswerMarkdown, FolderLabelsAndCompactionSentences)
{
    // A trailing slash does not change the label, and a blank path gives way to the second
    // argument. Desktop is labelled without the word "folder", an unfamiliar folder is quoted by
    // its last name, and with neither path a neutral phrase is used.
    EXPECT_EQ(AgentResultParser::humanFolderLabel(QStringLiteral("/home/me/Downloads/"), std::nullopt), QStringLiteral("your Downloads folder"));
    EXPECT_EQ(AgentResultParser::humanFolderLabel(QStringLiteral(" "), QStringLiteral("/home/me/Desktop")), QStringLiteral("your Desktop"));
    EXPECT_EQ(AgentResultParser::humanFolderLabel(QStringLiteral("/home/me/Projects"), std::nullopt), QStringLiteral("“Projects”"));
    EXPECT_EQ(AgentResultParser::humanFolderLabel(std::nullopt, std::nullopt), QStringLiteral("the folder"));

    AssistantAgentFileExecutionReceiptPayload receipt;
    receipt.targetRootPath = QStringLiteral("/home/me/Downloads");
    receipt.movedCount = 1;
    AssistantAgentFileExecutionReceiptPayload none = receipt;
    none.movedCount = 0;
    AssistantAgentFilePlanPayload plan;
    plan.targetRootPath = QStringLiteral("/home/me/Desktop");
    plan.itemCount = 3;
    AssistantAgentFileGroupPayload folders;
    folders.title = QStringLiteral("Folders");
    folders.totalCount = 3;
    const auto documents = markdownContext(AssistantFileOperationMode::inspect, QStringLiteral("/home/me/Documents"));
    const auto desktop = markdownContext(AssistantFileOperationMode::inspect, QStringLiteral("/home/me/Desktop"));
    // File results stay empty here, so each sentence below can come just from the text, context,
    // groups, plan or receipt it is given.
    const auto compact = [](const QString& text, std::optional<AssistantFileOperationContext> context, QList<AssistantAgentFileGroupPayload> groups,
                            std::optional<AssistantAgentFilePlanPayload> filePlan, std::optional<AssistantAgentFileExecutionReceiptPayload> fileReceipt) {
        return AgentResultParser::compactMarkdownIfNeeded(text, context, {}, groups, filePlan, fileReceipt, false);
    };
    EXPECT_EQ(compact(QStringLiteral("long prose"), std::nullopt, {}, std::nullopt, receipt),
              QStringLiteral("Finished organizing your Downloads folder and moved 1 item."));
    EXPECT_EQ(compact(QString(), std::nullopt, {}, std::nullopt, none), QStringLiteral("No files moved in your Downloads folder."));
    // The group supplies both the count and the noun, and its title "Folders" is put in lower
    // case. Without groups the same kind of context gives a plain "Scanned" sentence.
    EXPECT_EQ(compact(QString(), documents, {folders}, std::nullopt, std::nullopt), QStringLiteral("Found 3 folders in your Documents folder."));
    EXPECT_EQ(compact(QString(), desktop, {}, std::nullopt, std::nullopt), QStringLiteral("Scanned your Desktop."));
    // Text that reports a failure is kept even though a plan exists. With empty text the same plan
    // produces the sentence instead.
    EXPECT_EQ(compact(QStringLiteral("I could not open the folder."), std::nullopt, {}, plan, std::nullopt), QStringLiteral("I could not open the folder."));
    EXPECT_EQ(compact(QString(), std::nullopt, {}, plan, std::nullopt), QStringLiteral("Prepared an organization plan for 3 items in your Desktop."));
    EXPECT_EQ(compact(QStringLiteral(" Plain answer. "), std::nullopt, {}, std::nullopt, std::nullopt), QStringLiteral("Plain answer."));

    // Found files are said to be where they lie: a move to the Desktop of a note in Documents.
    const auto fileAt = [](const char* path) {
        AssistantAgentFileResultPayload file;
        file.path = QString::fromUtf8(path);
        file.name = file.path.section(QLatin1Char('/'), -1);
        return file;
    };
    // The target is where the move is going, which need not be where the files were found.
    const auto moveToDesktop = markdownContext(AssistantFileOperationMode::execute, QStringLiteral("/home/me/Desktop"));
    // Files that share a folder outside the target are labelled with that folder. Files spread
    // over folders outside it get the neutral phrase. As soon as one file lies under the target,
    // at any depth, the target's label is used, as the last two rows show.
    const struct {
        QList<AssistantAgentFileResultPayload> files;
        const char* sentence;
    } foundCases[] = {
        {{fileAt("/home/me/Documents/harbour-notes.txt")}, "Found 1 item in your Documents folder."},
        {{fileAt("/home/me/Documents/a.txt"), fileAt("/home/me/Work/b.txt")}, "Found 2 items in the folder."},
        {{fileAt("/home/me/Desktop/Old/a.txt")}, "Found 1 item in your Desktop."},
        {{fileAt("/home/me/Desktop/a.txt"), fileAt("/home/me/Documents/b.txt")}, "Found 2 items in your Desktop."},
    };
    for (const auto& c : foundCases)
        EXPECT_EQ(AgentResultParser::compactMarkdownIfNeeded(QString(), moveToDesktop, c.files, {}, std::nullopt, std::nullopt, false),
                  QString::fromUtf8(c.sentence));

    const auto hidden = AgentResultParser::errorsForHiddenOutOfScopeResults(true, desktop);
    // The assertion stops the test here on a wrong size, so at(0) is not reached on an empty list.
    ASSERT_EQ(hidden.size(), 1);
    EXPECT_EQ(hidden.at(0).message, QStringLiteral("Some returned file results were outside your Desktop and were hidden."));
    EXPECT_TRUE(AgentResultParser::errorsForHiddenOutOfScopeResults(false, desktop).isEmpty());
}
