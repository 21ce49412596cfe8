// Each kind of file change the user confirms in the chat, told in every place that tells it: the
// receipt card's title and line, the notch's label while it runs and once it is done, the
// "Actions taken" line under an answer that does not say it, and the same places for its undo.
// A move within one folder is a rename in all of them; a move to another folder stays a move.

#include "agent/AgentChatPayload.h"
#include "agent/AgentDisplayResult.h"
#include "agent/AgentProgress.h"
#include "agent/AgentStreamingExecution.h"
#include "support/AgentStepSample.h"
#include "ui/agent/AgentFileActionPresentation.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

#include <optional>

using namespace ploxen;

namespace {

AgentStep changeStep(AgentStepKind kind, const QString& tool, const QString& json)
{
    return test::agentStep(kind, tool, json, kind == AgentStepKind::toolResult ? std::optional(false) : std::nullopt);
}

QString moveJson(const char* status, const QString& from, const QString& to)
{
    QJsonObject object{{QStringLiteral("sourcePath"), from}, {QStringLiteral("destinationPath"), to}};
    if (status)
        object.insert(QStringLiteral("status"), QString::fromLatin1(status));
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// A confirmed move as the runtime runs it: the call names the change, the result what was done.
QList<AgentStep> confirmedMove(const QString& from, const QString& to)
{
    return {changeStep(AgentStepKind::toolCall, QStringLiteral("move_file"), moveJson(nullptr, from, to)),
            changeStep(AgentStepKind::toolResult, QStringLiteral("move_file"), moveJson("done", from, to))};
}

// The undo's run: its call, and what its result says it put back and took away.
QList<AgentStep> undoRun(const QString& result)
{
    return {changeStep(AgentStepKind::toolCall, QStringLiteral("undo_file_operation"), QStringLiteral("{}")),
            changeStep(AgentStepKind::toolResult, QStringLiteral("undo_file_operation"), result)};
}

// The receipt card of a confirmed run's answer, as the chat builds it; none when it has none.
std::optional<std::pair<QString, QString>> receiptOf(const QList<AgentStep>& steps)
{
    AssistantFileOperationContext context;
    context.mode = AssistantFileOperationMode::execute;
    const AssistantAgentRenderPayload payload = AgentResultParser::chatPayload(AgentResultParser::parse(QString(), steps, QStringLiteral("Done.")),
                                                                               context);
    if (!payload.fileExecutionReceipt)
        return std::nullopt;
    const AgentFileActionSummary summary = AgentFileActionPresentation::receiptSummary(*payload.fileExecutionReceipt);
    return std::pair(summary.title, summary.detail);
}

// The one "Actions taken" line under an answer that says nothing of the change; empty when none.
QString actionLine(const QList<AgentStep>& steps)
{
    const QString said = AgentStreamingExecution::withActionsTaken(QStringLiteral("Done."), steps);
    const QString head = QStringLiteral("Done.\n\n📝 Actions taken:\n• ");
    return said.startsWith(head) ? said.mid(head.size()) : QString();
}

using Receipt = std::optional<std::pair<QString, QString>>;

Receipt card(const char* title, const char* line)
{
    return std::pair(QString::fromUtf8(title), QString::fromUtf8(line));
}

}  // namespace

TEST(AgentChangeWords, EachChangeIsToldAsWhatItDidWhereverItIsToldAndSoIsItsUndo)
{
    const QString h = QStringLiteral("/home/u");
    struct Row {
        const char* kind;
        QList<AgentStep> change;  // the confirmed run; a copy is confirmed in the application's alert
        Receipt receipt;
        const char* running;  // the notch while the change runs, and once it is done
        const char* done;
        const char* actionTaken;
        QString undoResult;
        Receipt undoReceipt;
        const char* undoActionTaken;
    };
    QList<AgentStep> tidy = confirmedMove(h + "/Downloads/invoice-march.pdf", h + "/Documents/invoice-march.pdf");
    // The tidy goes on: the next file is offered, not yet moved.
    tidy.append(changeStep(AgentStepKind::toolCall, QStringLiteral("move_file"),
                           moveJson(nullptr, h + "/Downloads/brochure.pdf", h + "/Documents/brochure.pdf")));
    tidy.append(changeStep(AgentStepKind::toolResult, QStringLiteral("move_file"),
                           R"({"status":"confirmation_required","requiresConfirmation":true,"confirmationId":"move_file:)" + QString(64, u'b')
                               + R"(","tool":"move_file","sourcePath":")" + h + R"(/Downloads/brochure.pdf","destinationPath":")" + h
                               + R"(/Documents/brochure.pdf"})"));
    const QList<Row> rows{
        {"a move", confirmedMove(h + "/Downloads/report.txt", h + "/Documents/report.txt"), card("Files moved", "Moved 1 item."),
         "Moving files…", "Moved files", "Moved report.txt to Documents",
         R"({"status":"done","restored":[{"sourcePath":")" + h + R"(/Documents/report.txt","destinationPath":")" + h
             + R"(/Downloads/report.txt"}],"removedCopies":[],"removedFolders":[]})",
         card("Files moved", "Moved 1 item."), "Moved report.txt back to Downloads"},
        {"a rename", confirmedMove(h + "/Desktop/notes.txt", h + "/Desktop/notes-final.txt"), card("File renamed", "Renamed 1 item."),
         "Renaming file…", "File renamed", "Renamed notes.txt to notes-final.txt",
         R"({"status":"done","restored":[{"sourcePath":")" + h + R"(/Desktop/notes-final.txt","destinationPath":")" + h
             + R"(/Desktop/notes.txt"}],"removedCopies":[],"removedFolders":[]})",
         card("File renamed", "Renamed 1 item."), "Renamed notes-final.txt back to notes.txt"},
        {"a copy", {}, std::nullopt, nullptr, nullptr, "",
         R"({"status":"done","restored":[],"removedCopies":[")" + h + R"(/Desktop/budget-2027.pdf"],"removedFolders":[]})",
         std::nullopt, "Removed the copy budget-2027.pdf from Desktop"},
        {"a new folder",
         {changeStep(AgentStepKind::toolCall, QStringLiteral("create_folder"), R"({"path":")" + h + R"(/Documents/Harbour Bills"})"),
          changeStep(AgentStepKind::toolResult, QStringLiteral("create_folder"), R"({"status":"done","path":")" + h + R"(/Documents/Harbour Bills"})")},
         card("Folder created", "Created Harbour Bills."), "Creating folders…", "Folders ready",
         "Created the folder Harbour Bills in Documents",
         R"({"status":"done","restored":[],"removedCopies":[],"removedFolders":[")" + h + R"(/Documents/Harbour Bills"]})", std::nullopt,
         "Removed the folder Harbour Bills"},
        {"a tidy's step", tidy, card("Files moved", "Moved 1 item."), "Moving files…", "Moved files",
         "Moved invoice-march.pdf to Documents",
         R"({"status":"done","restored":[{"sourcePath":")" + h + R"(/Documents/invoice-march.pdf","destinationPath":")" + h
             + R"(/Downloads/invoice-march.pdf"}],"removedCopies":[],"removedFolders":[]})",
         card("Files moved", "Moved 1 item."), "Moved invoice-march.pdf back to Downloads"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.kind);
        // A copy is confirmed in the application's alert, not by a run of the agent: no card of its own.
        if (!row.change.isEmpty())
            EXPECT_EQ(receiptOf(row.change), row.receipt);
        if (row.running) {
            EXPECT_EQ(AgentResultParser::progressLabel(row.change.at(0)), QString::fromUtf8(row.running));
            EXPECT_EQ(AgentResultParser::progressLabel(row.change.at(1)), QString::fromUtf8(row.done));
        }
        EXPECT_EQ(actionLine(row.change), QString::fromUtf8(row.actionTaken));
        const QList<AgentStep> undo = undoRun(row.undoResult);
        EXPECT_EQ(receiptOf(undo), row.undoReceipt);
        EXPECT_EQ(actionLine(undo), QString::fromUtf8(row.undoActionTaken));
    }
}

// A receipt of several changes counts each kind apart.
TEST(AgentChangeWords, AReceiptOfMovesAndRenamesCountsEachKind)
{
    struct Row {
        qint64 moved;
        std::optional<qint64> renamed;
        const char* title;
        const char* detail;
        const char* badge;
    };
    const Row rows[] = {
        {2, std::nullopt, "Files moved", "Moved 2 items.", "2 moved"},
        {0, 1, "File renamed", "Renamed 1 item.", "1 renamed"},
        {0, 3, "Files renamed", "Renamed 3 items.", "3 renamed"},
        {2, 1, "Files moved and renamed", "Moved 2 items and renamed 1 item.", "2 moved, 1 renamed"},
    };
    for (const Row& row : rows) {
        AssistantAgentFileExecutionReceiptPayload receipt;
        receipt.targetRootPath = QStringLiteral("/home/u/Documents");
        receipt.movedCount = row.moved;
        receipt.renamedCount = row.renamed;
        const AgentFileActionSummary summary = AgentFileActionPresentation::receiptSummary(receipt);
        EXPECT_EQ(summary.title, QString::fromUtf8(row.title)) << row.detail;
        EXPECT_EQ(summary.detail, QString::fromUtf8(row.detail));
        EXPECT_EQ(summary.badge, QString::fromUtf8(row.badge)) << row.detail;
        EXPECT_EQ(summary.subtitle, QStringLiteral("Finished.")) << row.detail;
        EXPECT_FALSE(summary.isWarning) << row.detail;
    }
}
