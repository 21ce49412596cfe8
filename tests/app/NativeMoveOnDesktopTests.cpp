// A native file move through the real `ploxen` on a real desktop (see support/PloxenOnDesktop.h),
// as a new user would try it: two PDFs wait in Downloads, the user says "move the pdfs in
// downloads to documents" with the agent chord, the application's own alert asks, and only the
// user's click on its Confirm button moves them. The task is kept in the account's task store,
// and "undo that" puts both back where they were. Asked once more, a click that comes only after
// 25 s still moves them, once, and nothing is recorded as failed.

#include "support/EventLoop.h"
#include "support/FakeSupabaseBackend.h"
#include "support/PloxenOnDesktop.h"
#include "support/RealComponents.h"
#include "support/StoredHistory.h"

#include "agent/TaskState.h"
#include "settings/StoredCollectionCoding.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

using namespace ploxen;
using namespace std::chrono_literals;

namespace {

const QStringList kNativeMoveButton{QStringLiteral("push button")};

// A one-page PDF showing `text`; its bytes as written.
QByteArray nativeMoveWritePdf(const QString& path, const QString& text)
{
    {
        QPdfWriter writer(path);
        QPainter painter(&writer);
        painter.drawText(QPointF(200, 400), text);
    }
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray nativeMoveBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The PDFs in `folder` with their bytes, by name.
QMap<QString, QByteArray> nativeMovePdfsIn(const QDir& folder)
{
    QMap<QString, QByteArray> found;
    for (const QString& name : folder.entryList({QStringLiteral("*.pdf")}, QDir::Files))
        found.insert(name, nativeMoveBytes(folder.filePath(name)));
    return found;
}

// Every task store file under `home`, by path.
QStringList nativeMoveTaskFiles(const QString& home)
{
    QStringList files;
    QDirIterator it(home, {QStringLiteral("tasks.json")}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(it.next());
    return files;
}

// The records of one task store file.
QList<TaskState> nativeMoveTasks(const QString& path)
{
    const auto decoded = StoredCollectionCoding::decodeList<TaskState>(nativeMoveBytes(path), &TaskState::fromJson);
    return decoded ? decoded.value().records : QList<TaskState>();
}

}  // namespace

TEST(NativeMoveOnDesktop, ConfirmedMoveOfDownloadedPdfsGoesToDocumentsAndUndoBringsThemBack)
{
    test::PloxenOnDesktop desktop;
    PLOXEN_NEEDS_DESKTOP(desktop);
    ASSERT_TRUE(desktop.setPreference(QStringLiteral("proModeEnabled"), QStringLiteral("bool"), true)) << desktop.error().toStdString();
    const QString homePath = desktop.environment().value(QStringLiteral("HOME"));
    const QDir home(homePath);
    ASSERT_TRUE(home.mkpath(QStringLiteral("Downloads")) && home.mkpath(QStringLiteral("Documents")));
    const QDir downloads(home.filePath(QStringLiteral("Downloads")));
    const QDir documents(home.filePath(QStringLiteral("Documents")));
    QMap<QString, QByteArray> pdfs;
    for (const QString& name : {QStringLiteral("ferry-timetable.pdf"), QStringLiteral("mooring-invoice.pdf")}) {
        const QByteArray bytes = nativeMoveWritePdf(downloads.filePath(name), name);
        ASSERT_TRUE(bytes.startsWith("%PDF")) << name.toStdString();
        pdfs.insert(name, bytes);
    }
    // The classifier of native operations answers with the move the request names.
    const QJsonObject plan{{QStringLiteral("operation"), QStringLiteral("move_files")},
                           {QStringLiteral("source"), QStringLiteral("~/Downloads")},
                           {QStringLiteral("destination"), QStringLiteral("~/Documents")},
                           {QStringLiteral("fileType"), QStringLiteral("pdf")}};
    desktop.backend().setChatReplies(
        {test::FakeSupabaseBackend::chatReply(QString::fromUtf8(QJsonDocument(plan).toJson(QJsonDocument::Compact)))});
    ASSERT_TRUE(desktop.startSignedInWithCloudTranscription()) << desktop.error().toStdString();
    const auto log = [&] { return desktop.logText().toStdString(); };

    ASSERT_TRUE(desktop.sayAsAgentCommand(QStringLiteral("move the pdfs in downloads to documents")))
        << desktop.error().toStdString() << log();
    // The alert asks; until the user answers nothing has moved.
    ASSERT_TRUE(test::waitUntil([&] { return desktop.ownElementFrame(kNativeMoveButton, QStringLiteral("Confirm")).has_value(); }, 60s))
        << log();
    EXPECT_EQ(nativeMovePdfsIn(downloads), pdfs);
    EXPECT_TRUE(nativeMovePdfsIn(documents).isEmpty());
    ASSERT_TRUE(desktop.clickOwnElement(kNativeMoveButton, QStringLiteral("Confirm"))) << desktop.error().toStdString() << log();

    ASSERT_TRUE(test::waitUntil([&] { return nativeMovePdfsIn(documents) == pdfs; }, 30s))
        << documents.entryList().join(QLatin1Char(' ')).toStdString() << "\n" << log();
    EXPECT_TRUE(nativeMovePdfsIn(downloads).isEmpty());
    // The finished task is in the signed-in account's store, with what undo needs.
    std::optional<TaskState> moved;
    ASSERT_TRUE(test::waitUntil([&] {
        for (const QString& file : nativeMoveTaskFiles(homePath)) {
            for (const TaskState& task : nativeMoveTasks(file)) {
                if (file.contains(QStringLiteral("/Accounts/")) && task.utterance.contains(QStringLiteral("move the pdfs"))
                    && task.hasUnconsumedUndoAction())
                    moved = task;
            }
        }
        return moved.has_value();
    }, 20s)) << nativeMoveTaskFiles(homePath).join(QLatin1Char(' ')).toStdString() << "\n" << log();
    EXPECT_EQ(moved->undoAction->targetPaths.size(), 2);

    ASSERT_TRUE(desktop.sayAsAgentCommand(QStringLiteral("undo that"))) << desktop.error().toStdString() << log();
    ASSERT_TRUE(test::waitUntil([&] { return nativeMovePdfsIn(downloads) == pdfs; }, 30s))
        << downloads.entryList().join(QLatin1Char(' ')).toStdString() << "\n" << log();
    EXPECT_TRUE(nativeMovePdfsIn(documents).isEmpty());

    // Asked again, the user takes 25 s to decide: a command waiting for the user's click is not
    // stalled, so the click still moves the files, once, and history keeps no failure.
    const qsizetype logBefore = desktop.logText().size();
    const auto logSince = [&] { return desktop.logText().mid(logBefore); };
    ASSERT_TRUE(desktop.sayAsAgentCommand(QStringLiteral("move the pdfs in downloads to documents")))
        << desktop.error().toStdString() << log();
    ASSERT_TRUE(test::waitUntil([&] { return desktop.ownElementFrame(kNativeMoveButton, QStringLiteral("Confirm")).has_value(); }, 60s))
        << log();
    test::pauseFor(25s);
    EXPECT_EQ(nativeMovePdfsIn(downloads), pdfs);
    ASSERT_TRUE(desktop.clickOwnElement(kNativeMoveButton, QStringLiteral("Confirm"))) << desktop.error().toStdString() << log();
    ASSERT_TRUE(test::waitUntil([&] { return nativeMovePdfsIn(documents) == pdfs; }, 30s))
        << documents.entryList().join(QLatin1Char(' ')).toStdString() << "\n" << logSince().toStdString();
    EXPECT_TRUE(nativeMovePdfsIn(downloads).isEmpty());
    test::pauseFor(3s);
    // Moved once: nothing came back or went twice.
    EXPECT_EQ(nativeMovePdfsIn(documents), pdfs);
    EXPECT_FALSE(logSince().contains(QStringLiteral("took too long"))) << logSince().toStdString();
    EXPECT_FALSE(logSince().contains(QStringLiteral("outcome=cancelled"))) << logSince().toStdString();
    EXPECT_TRUE(logSince().contains(QStringLiteral("Cycle finished outcome=completedWithoutInjection(success=true)"))) << logSince().toStdString();
    // The agent's task history holds the second move as done, with its own undo.
    const auto movesWithUndo = [&] {
        int count = 0;
        for (const QString& file : nativeMoveTaskFiles(homePath)) {
            for (const TaskState& task : nativeMoveTasks(file))
                count += file.contains(QStringLiteral("/Accounts/")) && task.utterance.contains(QStringLiteral("move the pdfs"))
                         && task.hasUnconsumedUndoAction();
        }
        return count;
    };
    EXPECT_TRUE(test::waitUntil([&] { return movesWithUndo() == 1; }, 20s)) << movesWithUndo();
    // No failure placeholder stands for the command in the dictation history.
    QTemporaryDir copy;
    ASSERT_TRUE(copy.isValid() && desktop.copyHomeTo(copy.path()));
    const QList<QJsonObject> history = test::storedHistoryEntries(copy.path());
    for (const QJsonObject& entry : history) {
        const QString stored = QString::fromUtf8(QJsonDocument(entry).toJson(QJsonDocument::Compact));
        EXPECT_FALSE(stored.contains(QStringLiteral("took too long"))) << stored.toStdString();
        EXPECT_FALSE(entry.value(QStringLiteral("text")).toString().startsWith(QStringLiteral("⚠️ Transcription failed"))) << stored.toStdString();
    }
    ASSERT_TRUE(desktop.stopPloxen());
}
