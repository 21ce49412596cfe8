/*
 * Checks the two ways to finish a file workflow by hand: steps in the file manager and shell
 * commands. A test stores an assistant answer with its file payload, then a card that points to
 * that answer by message id, and calls a presenter with the card's id. The presenter returns its
 * text, and where there is something to show the same text must be the last message in the store.
 * The desktop is faked by two callbacks, so opening a folder only adds its path to a list.
 */
#include "assistant/AssistantFileWorkflowInstructions.h"

#include "assistant/AssistantMemoryStore.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "support/EventLoop.h"
#include "support/QtPrinters.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace ploxen {
namespace {

namespace Instructions = AssistantFileWorkflowInstructions;

// The store depends on the folder, scope and queue declared before it. The desktop callbacks use
// the two path lists, which are read when a callback runs, so a test can change them after the
// card is made.
struct FileInstructionsFixture : ::testing::Test {
    QTemporaryDir folder;
    InMemoryDefaultsDomain domain;
    NotificationCenter notifications;
    AccountDataScope scope{domain, notifications};
    test::VirtualTime time;
    ManualSerialQueue& queue = time.queue(QStringLiteral("assistant-memory"));
    std::unique_ptr<AssistantMemoryStore> store;
    QStringList opened;
    // The folders that the fake desktop reports as existing; taking a path out makes that folder
    // missing.
    QStringList folders{QStringLiteral("/home/anna/Downloads"), QStringLiteral("/home/anna/Downloads/In")};
    Instructions::Desktop desktop{[this](const QString& path) { opened.append(path); },
                                  [this](const QString& path) { return folders.contains(path); }};

    FileInstructionsFixture()
    {
        scope.transition(QUuid::createUuid());
        store = std::make_unique<AssistantMemoryStore>(
            AssistantMemoryStore::Dependencies{.scope = scope, .baseFolder = folder.path(), .saveQueue = queue, .scheduler = time.scheduler()});
    }

    // A pending file card whose answer shows `files` (all under Downloads/In) in one group.
    QUuid fileCard(const QString& title, const QStringList& files, AssistantFileOperationMode mode = AssistantFileOperationMode::plan)
    {
        AssistantAgentRenderPayload payload;
        payload.markdown = QStringLiteral("Here is the plan.");
        AssistantAgentFileGroupPayload group;
        group.title = QStringLiteral("Invoices");
        for (const QString& name : files)
            group.items.append({QUuid::createUuid(), name, QStringLiteral("/home/anna/Downloads/In/") + name, AssistantAgentFileEntryKind::file,
                                std::nullopt, std::nullopt});
        // Added even when no files are given, so a group made here is never empty. It lets the
        // tests check that folder entries are passed over when files are listed or moved.
        group.items.append({QUuid::createUuid(), QStringLiteral("Old"), QStringLiteral("/home/anna/Downloads/In/Old"),
                            AssistantAgentFileEntryKind::folder, std::nullopt, std::nullopt});
        payload.fileGroups = {group};
        AssistantReply reply;
        reply.content = QStringLiteral("Here is the plan.");
        reply.agentPayload = payload;
        AssistantActionProposal card;
        card.type = AssistantActionType::agentWorkflow;
        card.title = title;
        // This folder is the target, and the group title names the folder below it: "Invoices"
        // leads to /home/anna/Downloads/Invoices in the expected texts.
        card.fileOperation = AssistantFileOperationContext{mode, QStringLiteral("/home/anna/Downloads"), std::nullopt, std::nullopt, true};
        // The answer has to be stored before the card, because the id returned here is the card's
        // only link to the file payload.
        card.sourceMessageID = store->appendAssistantMessage(reply);
        store->insertActionProposal(card);
        return card.id;
    }
};

TEST_F(FileInstructionsFixture, FinderStepsOpenOnlyExistingFoldersAndNameTheFiles)
{
    // This card and the "Tidy downloads" card differ only in title and file names, yet this one is
    // worded as a copy and the other gives mv commands.
    const QUuid card = fileCard(QStringLiteral("Copy invoices"), {QStringLiteral("a.pdf"), QStringLiteral("b.pdf")});
    // Only the fake desktop forgets the folder; the card still has files in it, so the presenter
    // has to ask before it opens anything.
    folders.removeAll(QStringLiteral("/home/anna/Downloads/In"));
    const QString text = Instructions::presentFinderInstructions(*store, card, desktop);
    EXPECT_EQ(opened, QStringList{QStringLiteral("/home/anna/Downloads")}) << "a folder that is not there is not opened";
    EXPECT_EQ(text, QStringLiteral("I opened the relevant folders in Files so you can finish this manually.\n\n"
                                   "In Files, copy the visible files into /home/anna/Downloads.\n"
                                   "Tip: hold Ctrl while dragging if you want Files to copy instead of move.\n\n"
                                   "Visible files:\n- a.pdf -> /home/anna/Downloads/Invoices\n- b.pdf -> /home/anna/Downloads/Invoices\n\n"
                                   "If you want the full batch handled for you, use Do It Automatically."));
    EXPECT_EQ(store->messages().last().content, text);
    // Inserting a card adds no event by itself, so the first event is the one from the presenter.
    EXPECT_EQ(store->events().first().title, QStringLiteral("Files follow-up"));
    // Showing the steps does not settle the card; it stays pending, so the automatic way is still
    // open.
    EXPECT_EQ(store->actionProposal(card)->status, AssistantActionStatus::pending);
}

TEST_F(FileInstructionsFixture, TerminalCommandsQuoteEveryPathEndOptionsAndArePostedAsWritten)
{
    QStringList files;
    // The names combine a leading dash, spaces, a typographic apostrophe, double quotes and a
    // star, which a shell could split, expand or misread without quoting.
    for (int i = 1; i <= 9; ++i)
        files.append(QStringLiteral("-%1 Mom’s \"draft\" *.pdf").arg(i));
    // Replaces the first name, so the eight files shown are "it's.pdf" and numbers 2 to 8, and
    // number 9 is the one cut off.
    files[0] = QStringLiteral("it's.pdf");
    const QUuid card = fileCard(QStringLiteral("Tidy downloads"), files);
    const QString text = Instructions::presentTerminalCommands(*store, card);
    EXPECT_TRUE(text.startsWith(QStringLiteral("Here are terminal commands for the visible sample files from this workflow.")));
    EXPECT_TRUE(text.contains(QStringLiteral("mkdir -p -- '/home/anna/Downloads'\nmkdir -p -- '/home/anna/Downloads/Invoices'\n")));
    // A single quote cannot be escaped inside single quotes, so the quoting closes, adds an
    // escaped quote and opens again: it'\''s.pdf in the shell. The backslash is doubled here only
    // for the C++ literal.
    EXPECT_TRUE(text.contains(QStringLiteral("mv -- '/home/anna/Downloads/In/it'\\''s.pdf' '/home/anna/Downloads/Invoices'")));
    // Inside single quotes the shell leaves the double quotes, the star and the typographic
    // apostrophe as they are, so none of them needs an escape.
    EXPECT_TRUE(text.contains(QStringLiteral("mv -- '/home/anna/Downloads/In/-8 Mom’s \"draft\" *.pdf' '/home/anna/Downloads/Invoices'")));
    EXPECT_FALSE(text.contains(QStringLiteral("-9 Mom"))) << "eight files at most";
    EXPECT_FALSE(text.contains(QStringLiteral("/Old"))) << "folders are not moved";
    EXPECT_EQ(store->messages().last().content, text) << "nothing of a command is cleaned away";
    EXPECT_TRUE(opened.isEmpty());
}

// A chat file result that only looked (a listing, a find) gets the commands that look the same
// way, never moves of the files into folders named for their kinds; and no card posts a code
// block with no command in it.
TEST_F(FileInstructionsFixture, TerminalCommandsOfALookListAndOfAChangeWithoutCommandsSaySo)
{
    const QUuid listing = fileCard(QStringLiteral("Look at downloads"), {QStringLiteral("a.pdf"), QStringLiteral("it's.txt")},
                                   AssistantFileOperationMode::inspect);
    const QString listed = Instructions::presentTerminalCommands(*store, listing);
    // The target folder gets one listing and the files share a second. The "Old" folder entry of
    // the group is not among them.
    EXPECT_EQ(listed, QStringLiteral("Here are terminal commands for the visible files in this workflow.\n\n```bash\n"
                                     "ls -la -- '/home/anna/Downloads'\n"
                                     "ls -l -- '/home/anna/Downloads/In/a.pdf' '/home/anna/Downloads/In/it'\\''s.txt'\n```"));
    EXPECT_EQ(store->messages().last().content, listed);

    // Found files, with no folder of their own: each is listed where it lies.
    const auto foundCard = [&](AssistantFileOperationMode mode) {
        // The files sit in the flat result list, with no group and no target folder on the card.
        // So there is no folder to list and no group title to name a destination.
        AssistantAgentRenderPayload payload;
        payload.markdown = QStringLiteral("Found 1 file.");
        payload.fileResults = {{QUuid::createUuid(), QStringLiteral("tax-return-2025.pdf"), QStringLiteral("/home/anna/Documents/tax-return-2025.pdf"),
                                AssistantAgentFileEntryKind::file, std::nullopt, std::nullopt}};
        AssistantReply reply;
        reply.content = payload.markdown;
        reply.agentPayload = payload;
        AssistantActionProposal card;
        card.type = AssistantActionType::agentWorkflow;
        card.title = QStringLiteral("Find my tax return");
        card.fileOperation = AssistantFileOperationContext{mode, std::nullopt, std::nullopt, std::nullopt, false};
        card.sourceMessageID = store->appendAssistantMessage(reply);
        store->insertActionProposal(card);
        return card.id;
    };
    // Without a folder the "ls -la" line is dropped and just the file's own listing remains.
    EXPECT_EQ(Instructions::presentTerminalCommands(*store, foundCard(AssistantFileOperationMode::inspect)),
              QStringLiteral("Here are terminal commands for the visible files in this workflow.\n\n```bash\n"
                             "ls -l -- '/home/anna/Documents/tax-return-2025.pdf'\n```"));
    // A change with nowhere to put the files has no command to show: it says so, with no block.
    const QString none = Instructions::presentTerminalCommands(*store, foundCard(AssistantFileOperationMode::execute));
    EXPECT_EQ(none, QStringLiteral("I can show terminal commands as soon as I have a clearer file list or target folder."));
    EXPECT_EQ(store->messages().last().content, none);
    // Goes through the whole thread, so an empty code block posted by an earlier call in this test
    // would be found too.
    for (const AssistantChatMessage& message : store->messages())
        EXPECT_FALSE(message.content.contains(QStringLiteral("```bash\n```"))) << message.content.toStdString();
}

TEST_F(FileInstructionsFixture, ACardWithoutTheRoadOrAnythingToWorkOnSaysSo)
{
    // Inspect mode with no files, although the group still holds its folder entry.
    const QUuid inspect = fileCard(QStringLiteral("Look at downloads"), {}, AssistantFileOperationMode::inspect);
    AssistantActionProposal card = *store->actionProposal(inspect);
    EXPECT_FALSE(Instructions::supportsAutomaticConfirmation(card));
    // The card was given no next actions of its own, so these two are filled in for it. The
    // assertion also guards the index below.
    ASSERT_EQ(Instructions::resolvedNextActions(card).size(), 2);
    EXPECT_EQ(Instructions::resolvedNextActions(card)[0].style, AssistantAgentStructuredNextActionStyle::primary);

    AssistantActionProposal linkOnly;
    linkOnly.type = AssistantActionType::agentWorkflow;
    AssistantAgentStructuredNextActionPayload link;
    link.id = QStringLiteral("open");
    link.kind = AssistantAgentStructuredNextActionKind::openLink;
    // A card that brings its own actions is held to them: with only a link there, the terminal way
    // is refused before any files are looked for.
    linkOnly.nextActions = {link};
    store->insertActionProposal(linkOnly);
    EXPECT_EQ(Instructions::presentTerminalCommands(*store, linkOnly.id),
              QStringLiteral("This workflow does not have terminal commands available right now."));

    // No actions, no file operation and no source message. The way itself is open here, so the
    // answer is that the files or target are unclear, not that the steps are unavailable.
    AssistantActionProposal bare;
    bare.type = AssistantActionType::agentWorkflow;
    store->insertActionProposal(bare);
    EXPECT_EQ(Instructions::presentFinderInstructions(*store, bare.id, desktop),
              QStringLiteral("I can help with the steps in Files as soon as I have a clearer file list or target folder."));
    EXPECT_EQ(Instructions::presentFinderInstructions(*store, QUuid::createUuid(), desktop), QStringLiteral("Action not found."));
    // None of these refusals is logged as a follow-up, and neither are the three inserted cards.
    EXPECT_TRUE(store->events().isEmpty());
}

}  // namespace
}  // namespace ploxen
