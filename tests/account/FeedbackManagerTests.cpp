#include "account/FeedbackManager.h"

#include "platform/SerialQueue.h"
#include "support/EventLoop.h"
#include "support/LogCapture.h"
#include "support/QtPrinters.h"
#include "support/TaskResult.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace ploxen {
namespace {

struct FeedbackHarness {
    FeedbackManager& make()
    {
        manager = std::make_unique<FeedbackManager>(FeedbackManager::Dependencies{
            dir.filePath(QStringLiteral("feedback.json")), queue, clock,
            [this](FeedbackEntry entry) -> QCoro::Task<ManagedResult<bool>> {
                uploaded.append(entry);
                if (uploadFails)
                    co_return ManagedResult<bool>(failure(ManagedCallError::fromProxy(ProxyError::feedbackFailed())));
                co_return ManagedResult<bool>(true);
            },
            [this] { return automation; },
            [] {
                FeedbackDiagnosticsSnapshot snapshot;
                snapshot.hotkeyState = QStringLiteral("readyEventTap");
                for (int i = 0; i < 100; ++i)
                    snapshot.debugRecent.append({QDateTime::currentDateTimeUtc(), QStringLiteral("key"), QStringLiteral("event %1").arg(i)});
                return snapshot;
            },
            [] { return std::optional<QString>(QStringLiteral("the last thing I said")); }});
        return *manager;
    }
    QJsonArray stored() const
    {
        QFile file(dir.filePath(QStringLiteral("feedback.json")));
        return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).array() : QJsonArray();
    }

    QTemporaryDir dir;
    ThreadSerialQueue queue{QStringLiteral("test.feedback")};
    VirtualClock clock;
    QList<FeedbackEntry> uploaded;
    bool uploadFails = false;
    bool automation = false;
    std::unique_ptr<FeedbackManager> manager;
};

TEST(FeedbackManager, RecordsAreAppendedOldestFirstAndRatingsClamped)
{
    FeedbackHarness h;
    auto& manager = h.make();
    test::LogCapture log;
    const auto first = test::finishOnEventLoop(manager.submitAwaitingCloudSync(FeedbackEntry::make(0, QStringLiteral("a"))));
    EXPECT_EQ(first.kind, FeedbackManager::SubmitResult::Kind::syncedToCloud);
    test::finishOnEventLoop(manager.submitAwaitingCloudSync(FeedbackEntry::make(9, QStringLiteral("b"))));
    const QJsonArray stored = h.stored();
    ASSERT_EQ(stored.size(), 2);
    EXPECT_EQ(stored[0].toObject().value(QStringLiteral("rating")).toInt(), 1);
    EXPECT_EQ(stored[1].toObject().value(QStringLiteral("rating")).toInt(), 5);
    EXPECT_FALSE(stored[0].toObject().contains(QStringLiteral("transcriptText")));
    EXPECT_TRUE(log.contains(QStringLiteral("Feedback saved locally (total: 2)")));
    EXPECT_EQ(QFile(h.dir.filePath(QStringLiteral("feedback.json"))).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);
}

// The file holds the newest records only: the oldest go once it holds the most it keeps.
TEST(FeedbackManager, TheFileKeepsTheNewestRecordsOnly)
{
    FeedbackHarness h;
    QJsonArray full;
    for (int i = 0; i < FeedbackManager::kMaximumStoredRecords; ++i)
        full.append(FeedbackEntry::make(3, QStringLiteral("record %1").arg(i)).toJson());
    {
        QFile file(h.dir.filePath(QStringLiteral("feedback.json")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(full).toJson());
    }
    auto& manager = h.make();
    test::finishOnEventLoop(manager.submitAwaitingCloudSync(FeedbackEntry::make(5, QStringLiteral("newest"))));
    const QJsonArray stored = h.stored();
    ASSERT_EQ(stored.size(), FeedbackManager::kMaximumStoredRecords);
    EXPECT_EQ(stored.first().toObject().value(QStringLiteral("comment")).toString(), QStringLiteral("record 1"));
    EXPECT_EQ(stored.last().toObject().value(QStringLiteral("comment")).toString(), QStringLiteral("newest"));
}

TEST(FeedbackManager, AnUnreadableFileIsSetAsideNotOverwritten)
{
    FeedbackHarness h;
    QFile file(h.dir.filePath(QStringLiteral("feedback.json")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[{\"comment\": \"precious\"");
    file.close();
    test::finishOnEventLoop(h.make().submitAwaitingCloudSync(FeedbackEntry::make(3, QStringLiteral("new"))));
    EXPECT_EQ(h.stored().size(), 1);
    const QStringList aside = QDir(h.dir.path()).entryList({QStringLiteral("feedback.json.unreadable-*")});
    ASSERT_EQ(aside.size(), 1);
    QFile kept(h.dir.filePath(aside.first()));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_TRUE(kept.readAll().contains("precious"));
}

TEST(FeedbackManager, OpeningRemovesWhatAnUnfinishedWriteLeftOfTheFile)
{
    FeedbackHarness h;
    const QString leftover = h.dir.filePath(QStringLiteral(".feedback.json.ploxen-save-K1lled"));
    const QString backup = h.dir.filePath(QStringLiteral("feedback.json.backup"));
    for (const QString& copy : {leftover, backup}) {
        QFile file(copy);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[{\"comment\": \"old\"}]");
    }
    h.make();
    EXPECT_FALSE(QFileInfo::exists(leftover));
    EXPECT_TRUE(QFileInfo::exists(backup));
}

TEST(FeedbackManager, AFailedUploadKeepsTheRecordAndSaysSo)
{
    FeedbackHarness h;
    h.uploadFails = true;
    const auto result = test::finishOnEventLoop(h.make().submitAwaitingCloudSync(FeedbackEntry::make(4, QStringLiteral("x"))));
    EXPECT_EQ(result.kind, FeedbackManager::SubmitResult::Kind::savedLocallyOnly);
    EXPECT_EQ(result.message, QStringLiteral("Failed to submit feedback."));
    EXPECT_EQ(h.stored().size(), 1);
}

TEST(FeedbackManager, PlainSubmissionsAreNotUploadedWhileTheAutomationRunsOrWhenAsked)
{
    FeedbackHarness h;
    auto& manager = h.make();
    h.automation = true;
    test::LogCapture log;
    manager.submit(FeedbackEntry::make(5, QStringLiteral("qa")));
    ASSERT_TRUE(test::waitUntil([&] { return log.contains(QStringLiteral("Cloud sync skipped for installed-app QA")); }));
    h.automation = false;
    manager.submit(FeedbackEntry::make(5, QStringLiteral("local")), /*syncToCloud*/ false);
    manager.submit(FeedbackEntry::make(5, QStringLiteral("sent")));
    ASSERT_TRUE(test::waitUntil([&] { return h.uploaded.size() == 1; }));
    EXPECT_EQ(h.uploaded.first().comment, QStringLiteral("sent"));
    ASSERT_TRUE(test::waitUntil([&] { return h.stored().size() == 3; }));
}

TEST(FeedbackManager, ASubmissionTellsWhetherItWasStoredBeforeAnyUpload)
{
    FeedbackHarness h;
    auto& manager = h.make();
    std::optional<bool> stored;
    int uploadsWhenTold = -1;
    manager.submit(FeedbackEntry::make(5, QStringLiteral("kept")), true, [&](bool ok) {
        stored = ok;
        uploadsWhenTold = int(h.uploaded.size());
    });
    ASSERT_TRUE(test::waitUntil([&] { return stored.has_value(); }));
    EXPECT_TRUE(*stored);
    EXPECT_EQ(uploadsWhenTold, 0);

    // A folder where the file should be: nothing can be stored, and the caller hears it.
    FeedbackHarness blocked;
    ASSERT_TRUE(QDir(blocked.dir.path()).mkdir(QStringLiteral("feedback.json")));
    std::optional<bool> refused;
    blocked.make().submit(FeedbackEntry::make(5, QStringLiteral("lost")), false, [&](bool ok) { refused = ok; });
    ASSERT_TRUE(test::waitUntil([&] { return refused.has_value(); }));
    EXPECT_FALSE(*refused);
}

TEST(FeedbackManager, TheDiagnosticsBundleCarriesTheNewestEventsAndTheTranscriptOnlyWhenAsked)
{
    FeedbackHarness h;
    auto& manager = h.make();
    const QJsonObject bundle = QJsonDocument::fromJson(manager.buildDiagnosticsBundle().toUtf8()).object();
    EXPECT_EQ(bundle.value(QStringLiteral("debug_recent")).toArray().size(), 30);
    EXPECT_EQ(bundle.value(QStringLiteral("debug_recent")).toArray().first().toObject().value(QStringLiteral("message")),
              QStringLiteral("event 0"));
    EXPECT_EQ(bundle.value(QStringLiteral("hotkey_state")), QStringLiteral("readyEventTap"));

    test::finishOnEventLoop(manager.submitDiagnostics());
    test::finishOnEventLoop(manager.submitDiagnostics(QStringLiteral("with it"), true));
    ASSERT_EQ(h.uploaded.size(), 2);
    EXPECT_EQ(h.uploaded[0].feedbackType, QStringLiteral("diagnostics"));
    EXPECT_EQ(h.uploaded[0].diagnosticsScope, QStringLiteral("full_debug_bundle"));
    EXPECT_EQ(h.uploaded[0].transcriptText, std::nullopt);
    EXPECT_EQ(h.uploaded[1].transcriptText, QStringLiteral("the last thing I said"));
}

}  // namespace
}  // namespace ploxen
