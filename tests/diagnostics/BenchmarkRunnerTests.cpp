/*
 * Runs a benchmark runner against scripted providers on virtual time, then checks the metric and
 * CSV helpers directly. The fixture and the runner share state: the runner reads the provider list
 * and memory figure through callbacks, while the fake providers raise that figure and log what
 * they were sent. A test fills the provider list, calls the run helper, which advances the clock
 * until the outcome arrives, and inspects the runner. Tests settle the virtual clock before they
 * look at the stored file.
 */
#include "diagnostics/BenchmarkRunner.h"

#include "platform/Async.h"

#include "support/EventLoop.h"
#include "support/FileHelpers.h"
#include "support/LogCapture.h"
#include "support/QtPrinters.h"
#include "support/TaskResult.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <chrono>

using namespace ploxen;
using namespace std::chrono_literals;
using BenchmarkOutcome = Result<BenchmarkSummary, BenchmarkError>;

namespace {

// Fixed values keep the results independent of the machine that runs the tests.
const DeviceInfo kBenchmarkDevice{QStringLiteral("cpu"), QStringLiteral("Debian GNU/Linux 12 (bookworm)"), 16, QStringLiteral("0.9")};

class BenchmarkRunnerTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }

    // Builds the runner on first use and hands back the same one afterwards. Resetting `runner_`
    // makes the next call build a new one on the same path, which is how a restart is simulated.
    BenchmarkRunner& runner()
    {
        // The lambdas capture `this` and read the members when called, so a test may change
        // `providers` between runs without rebuilding the runner.
        if (!runner_)
            runner_ = std::make_unique<BenchmarkRunner>(BenchmarkRunner::Dependencies{
                path(), time.queue(QStringLiteral("benchmarks")), time.clock(), [this] { return providers; }, [this] { return resident; },
                [] { return kBenchmarkDevice; }});
        return *runner_;
    }
    QString path() const { return folder.filePath(QStringLiteral("benchmarks.json")); }

    // A provider that answers `text` after `delay` of virtual time, growing memory by 2 MiB.
    BenchmarkProvider provider(const QString& name, bool onDevice, bool ready, std::optional<QString> text, Duration delay = 250ms)
    {
        BenchmarkProvider p{name, onDevice, ready, {}};
        p.transcribe = [this, name, onDevice, text, delay](QByteArray audio) -> QCoro::Task<Result<BenchmarkTranscription, QString>> {
            // Logged before the wait, so `sent` records the call order and the byte count even for
            // a provider that goes on to fail.
            sent << name + QLatin1Char(':') + QString::number(audio.size());
            co_await sleepFor(time.scheduler(), delay);
            // Grows after the wait and before the failure check, so a failing provider uses memory
            // too. The first test sees this step as 2.0 in `memoryMB`.
            resident += 2 * 1024 * 1024;
            // An absent `text` scripts a failure, whereas an empty string would still be a
            // successful transcription.
            if (!text)
                co_return Result<BenchmarkTranscription, QString>(failure(QStringLiteral("Model crashed, code 3")));
            co_return Result<BenchmarkTranscription, QString>(BenchmarkTranscription{*text, name + QStringLiteral("-model"), QStringLiteral("rt"), onDevice});
        };
        return p;
    }

    BenchmarkOutcome run(std::optional<QString> groundTruth, bool includeCloud = false)
    {
        // The providers answer after virtual delays; a run finishes well within ten seconds.
        std::optional<BenchmarkOutcome> out;
        auto collector = test::storeResult(runner().runBenchmark(QByteArray(64000, 'a'), groundTruth, QStringLiteral("last.wav"), includeCloud), &out);
        time.advance(10s);
        // This check does not stop the function; if the run never finished, `value()` below throws
        // `std::bad_optional_access` and the test ends there.
        EXPECT_TRUE(out.has_value()) << "the run did not finish";
        return std::move(out).value();
    }

    QTemporaryDir folder;
    test::VirtualTime time;
    test::LogCapture logs;
    QList<BenchmarkProvider> providers;
    // Bytes, as the 2 MiB steps added by the providers show.
    quint64 resident = 100 * 1024 * 1024;
    // One "name:bytes" entry per provider call. It accumulates across runs, so a test that
    // compares a second run must clear it first.
    QStringList sent;
    // Declared last so that it is destroyed first, while the folder, clock and lists its callbacks
    // refer to still exist.
    std::unique_ptr<BenchmarkRunner> runner_;
};

}  // namespace

TEST_F(BenchmarkRunnerTest, CloudProvidersRunOnlyWhenIncludedAndNothingStoresATranscript)
{
    providers = {provider(QStringLiteral("Parakeet (Sonvale)"), true, true, QStringLiteral("the hidden plan")),
                 provider(QStringLiteral("Groq Cloud"), false, true, QStringLiteral("the hidden plan"))};
    // The reference is the caller's own text and is kept; the transcript is only measured.
    const BenchmarkOutcome local = run(QStringLiteral("the secret plan"));
    ASSERT_TRUE(local.ok());
    EXPECT_EQ(sent, QStringList{QStringLiteral("Parakeet (Sonvale):64000")}) << "the recording never went to the cloud";
    const BenchmarkResult& result = local.value().results.front();
    EXPECT_TRUE(result.success);
    // Exactly 250 because latency is measured on the injected virtual clock, so a slow machine
    // cannot change it.
    EXPECT_EQ(result.latencyMs, 250);
    EXPECT_EQ(result.audioLengthMs, 2000);
    EXPECT_EQ(result.wordCount, 3);
    // One substituted word, "hidden" for "secret", over three reference words gives 1/3.
    EXPECT_DOUBLE_EQ(result.wordErrorRate.value_or(-1), 1.0 / 3.0);
    EXPECT_DOUBLE_EQ(*result.memoryMB, 2.0);
    time.settle();
    EXPECT_TRUE(test::readAll(path()).contains("the secret plan"));
    EXPECT_FALSE(test::readAll(path()).contains("hidden"));
    EXPECT_FALSE(runner().exportToJSON().contains("hidden"));
    EXPECT_FALSE(runner().exportToCSV().contains("hidden"));
    // Read and write for the owner only, since the file holds the caller's reference text.
    EXPECT_EQ(test::modeOf(path()), 0600);

    sent.clear();
    ASSERT_TRUE(run(std::nullopt, true).ok());
    EXPECT_EQ(sent, (QStringList{QStringLiteral("Parakeet (Sonvale):64000"), QStringLiteral("Groq Cloud:64000")}));
    EXPECT_EQ(runner().progress(), 1.0);
    EXPECT_EQ(runner().statusMessage(), QStringLiteral("Complete"));
    // The newest run is at the front: the earlier run had a reference text, this one has none.
    EXPECT_FALSE(runner().recentResults().front().mostAccurateProvider()) << "no reference, no accuracy";
    // Both providers take 250 ms, so the tie goes to the one listed first.
    EXPECT_EQ(runner().recentResults().front().fastestProvider(), QStringLiteral("Parakeet (Sonvale)"));
}

TEST_F(BenchmarkRunnerTest, NoReadyProviderFailsAndKeepsEverything)
{
    // Neither entry qualifies: the first is on-device but not ready, the second is ready but is a
    // cloud provider and `run` leaves those out by default.
    providers = {provider(QStringLiteral("Parakeet (Sonvale)"), true, false, QStringLiteral("x")),
                 provider(QStringLiteral("Groq Cloud"), false, true, QStringLiteral("x"))};
    const BenchmarkOutcome outcome = run(std::nullopt);
    ASSERT_FALSE(outcome.ok());
    EXPECT_EQ(describe(outcome.error()), QStringLiteral("No STT providers available for benchmarking"));
    // A run that fails still ends in the completed state, with progress at 1.0, but adds nothing
    // to the history and writes no file.
    EXPECT_EQ(runner().statusMessage(), QStringLiteral("Complete"));
    EXPECT_EQ(runner().progress(), 1.0);
    EXPECT_FALSE(runner().isRunning());
    EXPECT_TRUE(runner().recentResults().isEmpty());
    time.settle();
    EXPECT_FALSE(QFile::exists(path()));
}

TEST_F(BenchmarkRunnerTest, FailuresAreResultsAndTheRunGoesOn)
{
    // Marked ready but with an empty `transcribe` function, which must become a failed result and
    // not a call to an empty function.
    BenchmarkProvider unregistered{QStringLiteral("Parakeet (Sonvale)"), true, true, {}};
    providers = {unregistered, provider(QStringLiteral("Other on-device"), true, true, std::nullopt),
                 provider(QStringLiteral("Third"), true, true, QStringLiteral("hello world"))};
    const BenchmarkOutcome outcome = run(QStringLiteral("Hello, world!"));
    ASSERT_TRUE(outcome.ok());
    const auto& results = outcome.value().results;
    ASSERT_EQ(results.size(), 3);
    EXPECT_EQ(results[0].errorMessage, QStringLiteral("Provider not registered"));
    EXPECT_TRUE(results[0].isLocal);
    EXPECT_FALSE(results[1].success);
    // A failed provider reports placeholders: although this one waited 250 ms and grew memory by 2
    // MiB, its latency is 0 and its memory is absent.
    EXPECT_EQ(results[1].model, QStringLiteral("unknown"));
    EXPECT_EQ(results[1].latencyMs, 0);
    EXPECT_FALSE(results[1].memoryMB);
    EXPECT_FALSE(results[1].wordErrorRate);
    // Case and punctuation do not count, so "Hello, world!" matches "hello world" with no errors.
    EXPECT_EQ(results[2].wordErrorRate, 0.0);
    EXPECT_EQ(outcome.value().mostAccurateProvider(), QStringLiteral("Third"));
}

TEST_F(BenchmarkRunnerTest, KeepsTenRunsAcrossRestartsAndSetsAnUnreadableFileAside)
{
    providers = {provider(QStringLiteral("Parakeet (Sonvale)"), true, true, QStringLiteral("a"), 1ms)};
    // One run more than the history holds, so the oldest must drop out.
    for (int i = 0; i < 11; ++i)
        ASSERT_TRUE(run(std::nullopt).ok());
    EXPECT_EQ(runner().recentResults().size(), 10);
    time.settle();
    const QJsonArray stored = QJsonDocument::fromJson(test::readAll(path())).array();
    ASSERT_EQ(stored.size(), 10);
    // The file keeps the same newest-first order as memory, with ids in upper case and without
    // braces.
    EXPECT_EQ(stored.first().toObject().value(QStringLiteral("id")).toString(),
              runner().recentResults().front().id.toString(QUuid::WithoutBraces).toUpper());
    EXPECT_TRUE(stored.first().toObject().value(QStringLiteral("timestamp")).isDouble());

    runner_.reset();
    EXPECT_EQ(runner().recentResults().size(), 10) << "a new runner loads the kept runs";

    // The current runner already has its history in memory, so a new one is needed to load the
    // damaged file.
    runner_.reset();
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Well-formed JSON whose entry is not a valid run, so parsing alone would not reject it.
    file.write("[{\"broken\":true}]");
    file.close();
    EXPECT_TRUE(runner().recentResults().isEmpty());
    EXPECT_EQ(QDir(folder.path()).entryList({QStringLiteral("benchmarks.json.unreadable-*")}).size(), 1);

    runner().clearResults();
    time.settle();
    EXPECT_FALSE(QFile::exists(path()));
}

// The rate is word edits divided by reference words, so it can exceed 1: "a" against "b c d" is
// one substitution plus two insertions over one word, 3.0. A reference with no words cannot be a
// divisor; it gives 0 when the hypothesis is empty too and 1 when it has words.
TEST(BenchmarkMetrics, WordErrorRate)
{
    struct Case {
        const char16_t* reference;
        const char16_t* hypothesis;
        double rate;
    };
    const Case cases[] = {
        {u"Hello, world!", u"hello world", 0.0},
        {u"the cat sat", u"the cat sit", 1.0 / 3.0},
        {u"a", u"b c d", 3.0},
        {u"some words", u"", 1.0},
        {u"", u"", 0.0},
        {u"!!", u"x", 1.0},
        {u"Don't stop", u"don t stop", 0.0},
        {u"Caf\u00e9", u"cafe\u0301", 0.0},                  // canonically equal
        {u"x\U00010400y", u"x y", 2.0},                        // a letter outside the basic plane joins its word
        {u"\U00010400bc", u"\U00010428bc", 0.0},              // and is lower-cased
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(BenchmarkMetrics::wordErrorRate(QString::fromUtf16(c.reference), QString::fromUtf16(c.hypothesis)), c.rate)
            << QString::fromUtf16(c.reference).toStdString() << " / " << QString::fromUtf16(c.hypothesis).toStdString();
    // Words are counted between spaces only, so a line break does not split them, and repeated or
    // outer spaces add nothing.
    EXPECT_EQ(BenchmarkMetrics::wordCount(QStringLiteral("two\nwords")), 1);
    EXPECT_EQ(BenchmarkMetrics::wordCount(QStringLiteral("  three  spaced words ")), 3);
    EXPECT_EQ(BenchmarkMetrics::audioLengthMs(64000), 2000);
    // At 32 bytes per millisecond this is 999.97, and the fraction is dropped.
    EXPECT_EQ(BenchmarkMetrics::audioLengthMs(31999), 999);
}

TEST(BenchmarkMetrics, CsvQuotesEscapesAndDefusesFormulas)
{
    BenchmarkSummary summary;
    BenchmarkResult r;
    // A spreadsheet would run text starting with "=" as a formula, so the field gets a leading
    // apostrophe; its inner quotes are doubled and the whole field is quoted.
    r.provider = QStringLiteral("=HYPERLINK(\"http://x\")");
    r.model = QStringLiteral("whisper, large");
    r.runtime = QStringLiteral("@rt");
    r.isLocal = true;
    r.latencyMs = 412;
    // Numbers skip the apostrophe guard, so the minus sign stays bare. The value is an exact
    // binary tie and prints as -1.2, rounded to the even digit.
    r.memoryMB = -1.25;
    r.timestamp = Date::fromUnixSeconds(1738314900);  // 2025-01-31T09:15:00Z
    r.errorMessage = QStringLiteral("line one\nline two, \"quoted\"");
    summary.results = {r};
    const QByteArray csv = BenchmarkMetrics::csv({summary});
    // Splitting is good only for the header, because the quoted error text contains a line break;
    // the record is therefore compared as one block below.
    const QList<QByteArray> lines = csv.split('\n');
    EXPECT_EQ(lines.front(), QByteArray("Timestamp,Provider,Model,Runtime,Local,Latency(ms),Words,AudioLength(ms),Memory(MB),WER,Success,Error"));
    EXPECT_EQ(csv.mid(csv.indexOf('\n') + 1),
              QByteArray("2025-01-31T09:15:00Z,\"'=HYPERLINK(\"\"http://x\"\")\",\"whisper, large\",'@rt,Yes,412,0,0,-1.2,,No,"
                         "\"line one\nline two, \"\"quoted\"\"\"\n"));
    EXPECT_EQ(BenchmarkMetrics::csv({}), QByteArray("Timestamp,Provider,Model,Runtime,Local,Latency(ms),Words,AudioLength(ms),Memory(MB),WER,Success,Error\n"));
    EXPECT_EQ(BenchmarkMetrics::csvField(QStringLiteral("-2+3")), QStringLiteral("'-2+3"));
    EXPECT_EQ(BenchmarkMetrics::csvField(QStringLiteral("+1")), QStringLiteral("'+1"));
}
