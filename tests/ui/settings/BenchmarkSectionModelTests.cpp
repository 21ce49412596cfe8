/*
 * Runs the benchmark card over a real BenchmarkRunner whose clock, queue and providers belong to
 * the test, so a provider answers only after the fake time has been advanced past its delay. A
 * test calls record() to put a recording in the store, fills the provider list, starts the run,
 * advances time, and then reads the card's texts and rows. Exports go to a temporary folder, and
 * the paths the card asks to reveal are collected for checking.
 */
#include "ui/settings/BenchmarkSectionModel.h"

#include "diagnostics/BenchmarkRunner.h"
#include "platform/Async.h"
#include "support/FakeSettingsServices.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace ploxen {
namespace {

using namespace std::chrono_literals;

// Member order matters here: the harness makes the store, the folder supplies the runner's file
// path, and the card takes both store and runner, so each must be built before its user and
// destroyed after it.
struct BenchmarkCard {
    test::SettingsStoreHarness h;
    SettingsStore& store = h.make();
    QTemporaryDir folder;
    // Copied out through a lambda when the runner asks, so a test can fill it after the fixture is
    // built. Left empty, the run ends with noProvidersAvailable.
    QList<BenchmarkProvider> providers;
    QStringList revealed;
    BenchmarkRunner runner{BenchmarkRunner::Dependencies{
        folder.filePath(QStringLiteral("benchmarks.json")), h.time.queue(QStringLiteral("benchmarks")), h.time.clock(),
        [this] { return providers; }, [] { return quint64(100) << 20; },
        [] { return DeviceInfo{QStringLiteral("cpu"), QStringLiteral("Debian"), 8, QStringLiteral("1")}; }}};
    // Read at the moment of an export, which lets a test redirect it midway. The fixture names
    // this directory but does not create it.
    QString downloads = folder.filePath(QStringLiteral("Downloads"));
    BenchmarkSectionModel card{store, runner,
                               BenchmarkSectionModel::Services{[this] { return downloads; }, [this](const QString& p) { revealed << p; },
                                                               [] { return QDateTime(QDate(2026, 3, 3), QTime(14, 5, 9)); }}};

    // Answers "hello there" after the given delay, or fails with "crashed" after 100 ms when the
    // delay is nullopt.
    BenchmarkProvider provider(const QString& name, std::optional<Duration> answersAfter)
    {
        BenchmarkProvider p{name, true, true, {}};
        // A coroutine lambda keeps its captures in the closure, not in the coroutine frame.
        // answersAfter is read again after the sleep, so the closure has to live until then.
        p.transcribe = [this, answersAfter](QByteArray) -> QCoro::Task<Result<BenchmarkTranscription, QString>> {
            co_await sleepFor(h.time.scheduler(), answersAfter.value_or(100ms));
            if (!answersAfter)
                co_return Result<BenchmarkTranscription, QString>(failure(QStringLiteral("crashed")));
            co_return Result<BenchmarkTranscription, QString>(BenchmarkTranscription{QStringLiteral("hello there"), {}, {}, true});
        };
        return p;
    }
    // An ASSERT leaves only this helper, so the calling test would carry on without a recording.
    // The content is filler, as the providers here ignore the bytes they receive.
    void record()
    {
        const QString path = folder.filePath(QStringLiteral("last.wav"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(64000, 'a'));
        file.close();
        store.lastRecordingURL = QUrl::fromLocalFile(path);
    }
};

// Each band includes its lower bound: 199 is low, 200 and 499 are mid, 500 is high. The 10 ms
// failure would count as low by time alone, so it shows that failure is decided first.
TEST(BenchmarkSection, LatencyTonesChangeAt200And500AndAFailureIsRed)
{
    const struct {
        qint64 ms;
        bool success;
        const char* tone;
    } cases[] = {{199, true, "low"}, {200, true, "mid"}, {499, true, "mid"}, {500, true, "high"}, {10, false, "failed"}};
    for (const auto& c : cases)
        EXPECT_EQ(BenchmarkSectionModel::latencyTone(c.ms, c.success), QString::fromLatin1(c.tone)) << c.ms;
}

TEST(BenchmarkSection, WithoutARecordingNoRunStartsAndTheCardSaysWhy)
{
    BenchmarkCard b;
    b.card.runTest();
    // No time has been advanced yet, so the refusal must come directly from runTest().
    EXPECT_FALSE(b.card.isRunning());
    EXPECT_EQ(b.card.message(), QStringLiteral("Record audio first to benchmark"));
    EXPECT_EQ(b.card.subtitle(), b.card.message());
    EXPECT_FALSE(b.card.hasResults());

    // A recording but no usable provider: the run fails and the card says so.
    b.record();
    b.card.runTest();
    b.h.time.advance(1s);
    EXPECT_EQ(b.card.message(), describe(BenchmarkError::noProvidersAvailable));
    EXPECT_FALSE(b.card.hasResults());
}

TEST(BenchmarkSection, ARunShowsProgressThenTheNewestResultsAndExportsOrClearsThem)
{
    BenchmarkCard b;
    b.record();
    b.providers = {b.provider(QStringLiteral("Parakeet"), 300ms), b.provider(QStringLiteral("Whisper"), std::nullopt)};
    b.card.runTest();
    // 150 ms falls short of Parakeet's 300 ms, so the run cannot be complete yet.
    b.h.time.advance(150ms);
    EXPECT_TRUE(b.card.isRunning());
    EXPECT_FALSE(b.card.hasResults());
    // The cast drops the fraction, so a progress of 0.999 reads 99% and not 100%.
    EXPECT_EQ(b.card.percentText(), QString::number(int(b.runner.progress() * 100)) + QLatin1Char('%'));
    b.h.time.advance(5s);
    ASSERT_FALSE(b.card.isRunning());
    ASSERT_TRUE(b.card.hasResults());
    const QVariantList rows = b.card.rows();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].toMap().value(QStringLiteral("outcome")), QStringLiteral("300ms"));
    EXPECT_EQ(rows[0].toMap().value(QStringLiteral("tone")), QStringLiteral("mid"));
    EXPECT_EQ(rows[1].toMap().value(QStringLiteral("outcome")), QStringLiteral("Failed"));
    // Whisper gave up after 100 ms, sooner than Parakeet answered, yet a failed row does not
    // compete for fastest.
    EXPECT_EQ(b.card.fastest(), QStringLiteral("Parakeet"));
    EXPECT_TRUE(b.card.message().isEmpty());
    EXPECT_EQ(b.card.subtitle(), QStringLiteral("Compare STT model performance"));

    // Exports land in Downloads under the run's local time and are shown there.
    b.card.exportCSV();
    ASSERT_EQ(b.revealed.size(), 1);
    // The fixed clock gives benchmark-2026-03-03-140509.csv.
    EXPECT_EQ(b.revealed.first(), QDir(b.downloads).filePath(QStringLiteral("benchmark-%1.csv")
                                                                  .arg(QDateTime(QDate(2026, 3, 3), QTime(14, 5, 9))
                                                                           .toLocalTime()
                                                                           .toString(QStringLiteral("yyyy-MM-dd-HHmmss")))));
    EXPECT_TRUE(QFile::exists(b.revealed.first()));

    // A Downloads that cannot take the file: nothing revealed, the card says it was not written.
    b.downloads = b.folder.filePath(QStringLiteral("last.wav"));
    // last.wav is an ordinary file, so no path beneath it can be created and the write has to
    // fail.
    b.card.exportJSON();
    EXPECT_EQ(b.revealed.size(), 1);
    EXPECT_FALSE(b.card.message().isEmpty());

    b.card.clear();
    EXPECT_FALSE(b.card.hasResults());
    EXPECT_TRUE(b.card.rows().isEmpty());
}

}  // namespace
}  // namespace ploxen
