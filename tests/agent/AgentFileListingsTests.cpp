// What the user sees of an agent run over their files: a folder listed answers "what files are in
// my Documents" with exactly its files, under the folder's name, and no failure; a move the agent
// only proposed shows nothing moved until it is carried out.

#include "agent/AgentChatPayload.h"
#include "agent/AgentDisplayResult.h"
#include "agent/AgentFileGroups.h"
#include "agent/AgentOutcomeChecks.h"
#include "agent/AgentRequestRouting.h"

#include "support/AgentStepSample.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

using namespace ploxen;

namespace {

QString listingJson(const QJsonObject& object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

}  // namespace

TEST(AgentFileListings, AListedFolderAnswersWithItsFilesGroupedAndNoFailure)
{
    using K = AgentStepKind;
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString documents = home.path() + QStringLiteral("/Documents");
    ASSERT_TRUE(QDir().mkpath(documents));
    QJsonArray entries;
    for (const char* name : {"harbour-lease.pdf", "mooring-fees.PDF", "crew-list.docx", "tide-table.txt", "boat.jpg"}) {
        QFile file(documents + QLatin1Char('/') + QString::fromLatin1(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write("x") == 1);
        entries.append(QJsonObject{{"path", file.fileName()}, {"name", QString::fromLatin1(name)}, {"kind", "file"}});
    }
    // As the runtime's folder listing answers: the folder it listed, then its entries.
    const QList<AgentStep> steps{
        test::agentStep(K::toolCall, QStringLiteral("list_directory"), QStringLiteral(R"({"path":"~/Documents"})")),
        test::agentStep(K::toolResult, QStringLiteral("list_directory"),
                        listingJson({{"path", documents}, {"entries", entries}, {"truncated", false}}), false),
    };
    const QString answer = QStringLiteral("Your Documents folder holds five files.");
    for (const char* asked : {"what files are in my documents", "Which files are in Documents?", "what do I have in my documents folder",
                              "tell me what is in my Documents folder", "list the files in my Documents"}) {
        SCOPED_TRACE(asked);
        const QString request = QString::fromUtf8(asked);
        const auto context = AgentRequestRouting::detectedFileOperationContext(request, home.path());
        const AgentToolingRequirements requirements = AgentRequestRouting::agentToolingRequirements(request, context, home.path());
        const auto failure = AgentOutcomeChecks::requiredToolValidationFailure(steps, answer, requirements, false, AgentAvailabilitySnapshot{});
        EXPECT_EQ(failure ? std::optional<QString>(failure->userMessage) : std::nullopt, std::nullopt);

        const AssistantAgentRenderPayload payload =
            AgentResultParser::chatPayload(AgentResultParser::parse(request, steps, answer), context);
        QStringList names;
        for (const AssistantAgentFileResultPayload& file : payload.fileResults)
            names.append(file.name);
        names.sort(Qt::CaseInsensitive);
        EXPECT_EQ(names, (QStringList{"boat.jpg", "crew-list.docx", "harbour-lease.pdf", "mooring-fees.PDF", "tide-table.txt"}));
        QStringList groups;
        qint64 counted = 0;
        for (const AssistantAgentFileGroupPayload& group : payload.fileGroups) {
            groups.append(QStringLiteral("%1 (%2)").arg(group.title).arg(group.totalCount));
            counted += group.totalCount;
        }
        // Headed by the folder they are in, the picture among them too.
        EXPECT_EQ(groups, (QStringList{"Documents (5)"}));
        EXPECT_EQ(counted, 5);
    }
}

TEST(AgentFileListings, AMoveOnlyProposedShowsNothingMovedUntilItIsCarriedOut)
{
    using K = AgentStepKind;
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString source = home.path() + QStringLiteral("/Downloads/report.txt");
    const QString target = home.path() + QStringLiteral("/Documents/report.txt");
    AssistantFileOperationContext execute;
    execute.mode = AssistantFileOperationMode::execute;
    execute.targetRootPath = home.path() + QStringLiteral("/Documents");
    execute.requiresConfirmation = true;
    const QString id = QStringLiteral("move_file:") + QString(64, QLatin1Char('a'));
    const QString arguments = listingJson({{"sourcePath", "~/Downloads/report.txt"}, {"destinationPath", "~/Documents/report.txt"}});
    // The runtime proposes the move and waits for the user's click.
    const QList<AgentStep> proposed{
        test::agentStep(K::toolCall, QStringLiteral("move_file"), arguments),
        test::agentStep(K::toolResult, QStringLiteral("move_file"),
                        listingJson({{"status", "confirmation_required"}, {"requiresConfirmation", true}, {"confirmationId", id},
                                     {"tool", "move_file"}, {"sourcePath", source}, {"destinationPath", target}}),
                        false),
    };
    const auto waiting = AgentResultParser::buildExecutionReceipt(proposed, execute);
    ASSERT_TRUE(waiting);
    EXPECT_EQ(waiting->movedCount, 0);
    const AssistantAgentRenderPayload card = AgentResultParser::chatPayload(
        AgentResultParser::parse(QStringLiteral("move report.txt to Documents"), proposed, QStringLiteral("I can move it once you confirm.")),
        execute);
    EXPECT_FALSE(card.fileExecutionReceipt) << "a receipt before the click";

    // The click: the confirmed run carries it out, and only now is one item moved.
    const QList<AgentStep> confirmed{
        test::agentStep(K::toolCall, QStringLiteral("move_file"), listingJson({{"confirmedActionId", id}})),
        test::agentStep(K::toolResult, QStringLiteral("move_file"),
                        listingJson({{"status", "done"}, {"sourcePath", source}, {"destinationPath", target}}), false),
    };
    const auto done = AgentResultParser::buildExecutionReceipt(confirmed, execute);
    ASSERT_TRUE(done);
    EXPECT_EQ(done->movedCount, 1);
}

// A question about what the files say is answered by what the agent read in them: the run that
// listed Documents and read the file that mentions the crane shows the agent's answer, not the
// listing's count ("Found 2 items ..."), with no failure; a listing without a read keeps its count.
TEST(AgentFileListings, AnAnswerReadFromTheFilesIsShownAsTheAgentGaveIt)
{
    using K = AgentStepKind;
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString documents = home.path() + QStringLiteral("/Documents");
    ASSERT_TRUE(QDir().mkpath(documents));
    QJsonArray entries;
    for (const char* name : {"harbour-notes.txt", "shopping.txt"}) {
        QFile file(documents + QLatin1Char('/') + QString::fromLatin1(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write("x") == 1);
        entries.append(QJsonObject{{"path", file.fileName()}, {"name", QString::fromLatin1(name)}, {"kind", "file"}});
    }
    const QString notes = documents + QStringLiteral("/harbour-notes.txt");
    const QList<AgentStep> listed{
        test::agentStep(K::toolCall, QStringLiteral("list_directory"), QStringLiteral(R"({"path":"~/Documents"})")),
        test::agentStep(K::toolResult, QStringLiteral("list_directory"),
                        listingJson({{"path", documents}, {"entries", entries}, {"truncated", false}}), false),
    };
    const QList<AgentStep> read = listed + QList<AgentStep>{
        test::agentStep(K::toolCall, QStringLiteral("read_file"), listingJson({{"path", notes}})),
        test::agentStep(K::toolResult, QStringLiteral("read_file"),
                        listingJson({{"path", notes}, {"size", 60}, {"content", "The crane arrives on Tuesday at the north quay."}}), false),
    };
    const QString answer = QStringLiteral("harbour-notes.txt mentions the crane: it arrives on Tuesday at the north quay.");
    const QString request = QStringLiteral("which of my files mentions the crane");
    const auto context = AgentRequestRouting::detectedFileOperationContext(request, home.path());
    const AgentToolingRequirements requirements = AgentRequestRouting::agentToolingRequirements(request, context, home.path());
    EXPECT_FALSE(AgentOutcomeChecks::requiredToolValidationFailure(read, answer, requirements, false, AgentAvailabilitySnapshot{}));
    EXPECT_EQ(AgentResultParser::chatPayload(AgentResultParser::parse(request, read, answer), context).markdown, answer);
    EXPECT_EQ(AgentResultParser::chatPayload(AgentResultParser::parse(request, listed, QStringLiteral("Two files.")), context).markdown,
              QStringLiteral("Found 2 items in your Documents folder."));
}
