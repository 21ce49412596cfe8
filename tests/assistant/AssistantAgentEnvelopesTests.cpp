#include "assistant/AssistantAgentEnvelopes.h"

#include "assistant/AssistantMemoryStore.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "support/EventLoop.h"
#include "support/QtPrinters.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace ploxen {
namespace {

struct AgentEnvelopesFixture : ::testing::Test {
    QTemporaryDir folder;
    InMemoryDefaultsDomain domain;
    NotificationCenter notifications;
    AccountDataScope scope{domain, notifications};
    test::VirtualTime time;
    ManualSerialQueue& queue = time.queue(QStringLiteral("assistant-memory"));
    std::unique_ptr<AssistantMemoryStore> store;

    AgentEnvelopesFixture()
    {
        scope.transition(QUuid::createUuid());
        store = std::make_unique<AssistantMemoryStore>(
            AssistantMemoryStore::Dependencies{.scope = scope, .baseFolder = folder.path(), .saveQueue = queue, .scheduler = time.scheduler()});
    }

    static AssistantSessionFileArtifact artifactOf(int items, qint64 truncated)
    {
        AssistantSessionFileArtifact artifact;
        artifact.sourceQuery = QStringLiteral("find pdfs");
        for (int i = 0; i < items; ++i)
            artifact.items.append(AssistantAgentFileResultPayload{.name = QStringLiteral("f%1.pdf").arg(i), .path = QStringLiteral("/home/u/f%1.pdf").arg(i)});
        artifact.truncatedCount = truncated;
        return artifact;
    }
};

TEST_F(AgentEnvelopesFixture, ANewThreadReadsNoneEverywhereItHasNothing)
{
    const QString envelope =
        AssistantAgentEnvelopes::conversationEnvelope(*store, QStringLiteral("  tidy my downloads "), AssistantConversationRoutingMode::conversationalWithTools, std::nullopt, 6);
    const QString thread = store->threadMetadata().threadID.toString(QUuid::WithoutBraces).toUpper();
    EXPECT_EQ(envelope, QStringLiteral("THREAD CONTEXT\nThread ID: ") + thread
                            + QStringLiteral("\nRouting mode: conversational_with_tools\nRolling summary:\nnone\n\nRECENT THREAD\nnone\n\n"
                                             "LOCAL PLOXEN OVERVIEW\n\n\nLAST TOPIC ANCHOR\nnone\n\nLAST TOOL CONTEXT\nnone\n\n"
                                             "FILE OPERATION CONTEXT\nnone\n\nUSER MESSAGE\ntidy my downloads"));
}

TEST_F(AgentEnvelopesFixture, EarlierFilesAndUndoGoInOnlyWhenTheMessageRefersToThem)
{
    struct ReferenceCase {
        const char* message;
        bool files;
        bool undo;
    };
    for (const ReferenceCase& c : std::vector<ReferenceCase>{{"move them to Archive", true, false},
                                                             {"open it", true, false},
                                                             {"edit the item list", false, false},
                                                             {"undo that", false, true},
                                                             {"mach das rückgängig", false, true},
                                                             {"bitte rueckgaengig", false, true},
                                                             {"   ", false, false}}) {
        EXPECT_EQ(AssistantAgentEnvelopes::shouldIncludePriorFileArtifactContext(QString::fromUtf8(c.message)), c.files) << c.message;
        EXPECT_EQ(AssistantAgentEnvelopes::shouldIncludePriorUndoContext(QString::fromUtf8(c.message)), c.undo) << c.message;
    }
}

TEST_F(AgentEnvelopesFixture, ArtifactsShowThreeWithTwentyItemsEachAndTheStoredRemainder)
{
    const QString block = AssistantAgentEnvelopes::fileArtifactContextBlock(
        {artifactOf(25, 0), artifactOf(1, 5), artifactOf(0, 0), artifactOf(1, 0)});
    EXPECT_EQ(block.count(QStringLiteral("Artifact ID: ")), 3);
    EXPECT_EQ(block.count(QStringLiteral("- [file] ")), 21);
    EXPECT_TRUE(block.contains(QStringLiteral("| path: /home/u/f0.pdf\n- ...5 more not shown")));
    EXPECT_FALSE(block.contains(QStringLiteral("f20.pdf")));
}

TEST_F(AgentEnvelopesFixture, TheFileWorkflowEnvelopeCarriesTheUndoOfTheLastTurn)
{
    AssistantThreadMetadata thread = store->threadMetadata();
    AssistantToolBackedTurnMetadata turn;
    turn.fileArtifacts = {artifactOf(1, 0)};
    turn.undoFollowUp = AssistantUndoFollowUpContext{QStringLiteral("organize downloads"), QStringLiteral("batch_move_files:1"), std::nullopt,
                                                      QStringLiteral("/home/u/.journal")};
    thread.lastToolBackedTurn = turn;
    store->setThreadMetadata(thread);
    AssistantFileOperationContext operation;
    operation.mode = AssistantFileOperationMode::plan;
    const QString envelope = AssistantAgentEnvelopes::filesystemEnvelope(*store, QStringLiteral("undo that"), operation);
    EXPECT_TRUE(envelope.contains(QStringLiteral("LAST UNDO ACTION CONTEXT\nTool name: undo_file_operation\nQuery: organize downloads\n"
                                                 "Confirmed action id: batch_move_files:1\nJournal id: none\nJournal path: /home/u/.journal")));
    EXPECT_TRUE(envelope.contains(QStringLiteral("Target root path: none\nOrganization strategy: none\nRequested sort: none\n"
                                                 "Requires confirmation before write: no\nMode rules:\n- Planning mode.")));
    EXPECT_TRUE(envelope.contains(QStringLiteral("LAST FILE ARTIFACT CONTEXT\nnone")));
    EXPECT_TRUE(AssistantAgentEnvelopes::filesystemEnvelope(*store, QStringLiteral("move them back"), operation)
                    .contains(QStringLiteral("LAST FILE ARTIFACT CONTEXT\nArtifact ID: ")));
    EXPECT_TRUE(AssistantAgentEnvelopes::filesystemEnvelope(*store, QStringLiteral("sort the pdfs"), operation)
                    .contains(QStringLiteral("LAST UNDO ACTION CONTEXT\nnone")));
}

TEST_F(AgentEnvelopesFixture, AnAnswerGivenElsewhereBecomesTheTopicAndEndsTheAgentConversation)
{
    store->setActiveAgentConversationID(QStringLiteral("conv-1"));
    AssistantAgentEnvelopes::registerExternalConversationContext(*store, QStringLiteral(" "), QStringLiteral(""));
    EXPECT_EQ(store->threadMetadata().activeAgentConversationID, QStringLiteral("conv-1"));
    AssistantAgentEnvelopes::registerExternalConversationContext(*store, QStringLiteral("weather in Kyiv?"), QStringLiteral("Sunny, 21 °C."));
    EXPECT_EQ(store->threadMetadata().lastTopicAnchor, QStringLiteral("weather in Kyiv? Sunny, 21 °C."));
    EXPECT_EQ(store->threadMetadata().activeAgentConversationID, std::nullopt);
}

TEST_F(AgentEnvelopesFixture, TheWorklogTailIsItsLastLines)
{
    const QString path = folder.filePath(QStringLiteral("WORKLOG.md"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    for (int i = 1; i <= 100; ++i)
        file.write(QByteArray("line ") + QByteArray::number(i) + (i < 100 ? "\n" : ""));
    file.close();
    const QString tail = AssistantAgentEnvelopes::worklogTail(path, 30);
    EXPECT_TRUE(tail.startsWith(QStringLiteral("line 71\n")));
    EXPECT_TRUE(tail.endsWith(QStringLiteral("line 100")));
    EXPECT_EQ(AssistantAgentEnvelopes::worklogTail(folder.filePath(QStringLiteral("missing.md")), 30), QString());
}

}  // namespace
}  // namespace ploxen
