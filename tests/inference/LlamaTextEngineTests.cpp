#include "inference/InferenceClient.h"
#include "inference/worker/LlamaTextEngine.h"

#include "platform/Scheduler.h"
#include "support/BuildPaths.h"
#include "support/EventLoop.h"
#include "support/RealComponents.h"
#include "support/TinyGgufModel.h"
#include "support/TaskResult.h"

#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace ploxen {
namespace {

using namespace std::chrono_literals;

TEST(LlamaTextEngineUtf8Tests, EmitsOnlyWholeCharactersWhateverThePieces)
{
    const QByteArray euro = QByteArrayLiteral("\xE2\x82\xAC");     // €, three bytes
    const QByteArray smile = QByteArrayLiteral("\xF0\x9F\x98\x80");  // 😀, four bytes
    struct Case {
        const char* name;
        std::vector<QByteArray> pieces;
        QStringList expectedPushes;
        QString expectedFinish;
    };
    const std::vector<Case> cases{
        {"ascii passes at once", {"ab", "c"}, {"ab", "c"}, {}},
        {"a character split over three pieces waits", {"a" + euro.left(1), euro.mid(1, 1), euro.mid(2) + "b"},
         {"a", "", QStringLiteral("€b")}, {}},
        {"four bytes split in two", {smile.left(2), smile.mid(2)}, {"", QStringLiteral("😀")}, {}},
        {"a stray continuation byte is replaced", {"a\x80" "b"}, {QStringLiteral("a\uFFFDb")}, {}},
        {"a lead byte broken by ascii is replaced at once", {euro.left(1), "x"}, {"", QStringLiteral("\uFFFDx")}, {}},
        {"an unfinished character at the end", {"z" + smile.left(3)}, {"z"}, QStringLiteral("\uFFFD\uFFFD\uFFFD")},
        {"an encoded surrogate is refused", {QByteArrayLiteral("\xED\xA0\x80")},
         {QStringLiteral("\uFFFD\uFFFD\uFFFD")}, {}},
    };
    for (const Case& c : cases) {
        Utf8StreamDecoder decoder;
        QStringList pushes;
        for (const QByteArray& piece : c.pieces)
            pushes << decoder.push(piece);
        EXPECT_EQ(pushes, c.expectedPushes) << c.name;
        EXPECT_EQ(decoder.finish(), c.expectedFinish) << c.name;
    }
}

// The model's threads: a machine's cores but two, at least one; on four cores or fewer but one
// while no dictation records; a tiny model one.
TEST(LlamaTextEngineThreadTests, LeaveOneCoreOnSmallMachinesUnlessADictationRecords)
{
    constexpr quint64 model = 800'000'000;
    const struct {
        int cores;
        bool recording;
        int threads;
    } cases[] = {
        {1, false, 1}, {2, false, 1}, {3, false, 2}, {4, false, 3}, {5, false, 3}, {16, false, 14},
        {2, true, 1},  {3, true, 1},  {4, true, 2},  {16, true, 14},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cores << " cores, recording " << c.recording);
        EXPECT_EQ(LlamaTextEngine::inferenceThreads(model, c.cores, c.recording), c.threads);
    }
    EXPECT_EQ(LlamaTextEngine::inferenceThreads(1'000'000, 4, false), 1);
}

TEST(LlamaTextEngineLoadProgressTests, ThinsTheLibrarysReportsToRisingStepsThatEndOnce)
{
    // The library reports every tensor: a hundred and one reports become twenty-one steps.
    LoadProgressThrottle every;
    QList<double> sent;
    for (int i = 0; i <= 100; ++i) {
        if (const auto f = every.next(i / 100.0))
            sent << *f;
    }
    ASSERT_EQ(sent.size(), 21);
    for (int i = 1; i < sent.size(); ++i)
        EXPECT_GE(sent.at(i) - sent.at(i - 1), LoadProgressThrottle::kStep - 1e-9) << i;
    EXPECT_EQ(sent.last(), 1.0);

    struct Case {
        const char* name;
        std::vector<double> reports;
        QList<double> sent;
    };
    const std::vector<Case> cases{
        {"the first report goes out, a small step does not", {0.0, 0.01, 0.2}, {0.0, 0.2}},
        {"a step back is dropped", {0.5, 0.3, 0.56}, {0.5, 0.56}},
        {"the end goes out even after a small step, once", {0.97, 1.0, 1.0}, {0.97, 1.0}},
        {"nothing after the end", {1.0, 0.2}, {1.0}},
        {"out of range is clamped, no number is dropped", {-1.0, std::nan(""), 7.0}, {0.0, 1.0}},
    };
    for (const Case& c : cases) {
        LoadProgressThrottle throttle;
        QList<double> out;
        for (double report : c.reports) {
            if (const auto f = throttle.next(report))
                out << *f;
        }
        EXPECT_EQ(out, c.sent) << c.name;
    }
}

QJsonArray llamaEngineMessages(const QString& system, const QString& user)
{
    return QJsonArray{QJsonObject{{QStringLiteral("role"), QStringLiteral("system")}, {QStringLiteral("content"), system}},
                      QJsonObject{{QStringLiteral("role"), QStringLiteral("user")}, {QStringLiteral("content"), user}}};
}

// The real worker with the real llama.cpp library on the tiny random model: its words are noise,
// so the tests compare paths, streams and texts between runs, never words.
class LlamaTextEngineTests : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!test::llamaCppInstalled())
            PLOXEN_MISSING_REAL_COMPONENT() << test::llamaCppUnavailableReason().toStdString();
        modelPath = folder.filePath(QStringLiteral("tiny.gguf"));
        ASSERT_TRUE(test::writeTinyGgufModel(modelPath)) << test::tinyGgufUnavailableReason().toStdString();
    }

    InferenceClient::Options options() const
    {
        InferenceClient::Options options;
        options.workerProgram = test::inferenceWorkerPath();
        options.environment.insert(QStringLiteral("PLOXEN_INFERENCE_TEST_ENGINES"), QStringLiteral("1"));
        options.environment.insert(QStringLiteral("PLOXEN_LLAMA_CPP_FOLDER"), test::llamaCppTestFolder());
        return options;
    }

    QJsonObject generateParams(const QJsonArray& messages, int maxTokens, bool prefixCache = true) const
    {
        return QJsonObject{{QStringLiteral("model"), modelPath},
                           {QStringLiteral("messages"), messages},
                           {QStringLiteral("maxTokens"), maxTokens},
                           {QStringLiteral("temperature"), 0.0},
                           {QStringLiteral("topP"), 0.8},
                           {QStringLiteral("repetitionPenalty"), 1.08},
                           {QStringLiteral("repetitionContextSize"), 64},
                           {QStringLiteral("maxKV"), 2048},
                           {QStringLiteral("prefillStep"), 16},
                           {QStringLiteral("prefixCache"), prefixCache}};
    }

    InferenceOutcome generate(InferenceClient& client, const QJsonObject& params, QString* streamed = nullptr,
                              CancellationToken token = {}, std::optional<Duration> deadline = std::nullopt)
    {
        auto outcome = test::resultOnEventLoop(client.request(
            QStringLiteral("llama.cpp"), QStringLiteral("generate"), params, {},
            [streamed](const QJsonObject& partial, const QByteArray&) {
                if (streamed)
                    *streamed += partial.value(QStringLiteral("text")).toString();
            },
            token, deadline));
        EXPECT_TRUE(outcome.has_value());
        return outcome ? *outcome : InferenceOutcome(failure(InferenceError{InferenceError::Kind::workerUnavailable, {}, {}}));
    }

    QTemporaryDir folder;
    QString modelPath;
    QtScheduler scheduler;
};

TEST_F(LlamaTextEngineTests, LoadsStreamsAndReusesAPromptPrefixWithTheSameTextAsAColdRun)
{
    InferenceClient client(options(), scheduler);
    auto loaded = test::resultOnEventLoop(client.request(QStringLiteral("llama.cpp"), QStringLiteral("load"),
                                                    QJsonObject{{QStringLiteral("model"), modelPath}}));
    ASSERT_TRUE(loaded && loaded->ok()) << loaded->error().message.toStdString();
    EXPECT_GT(loaded->value().params.value(QStringLiteral("nParams")).toDouble(), 100000);

    const QString system = QStringLiteral("SYSTEM RULES the text is clean and the user is ready with the meeting");
    const QJsonObject first = generateParams(llamaEngineMessages(system, QStringLiteral("we meet on Friday at ten")), 24);
    const QJsonObject second = generateParams(llamaEngineMessages(system, QStringLiteral("you clean it and the text")), 24);

    QString streamed;
    const InferenceOutcome cold = generate(client, first, &streamed);
    ASSERT_TRUE(cold.ok()) << cold.error().message.toStdString();
    const QJsonObject coldReply = cold.value().params;
    EXPECT_EQ(coldReply.value(QStringLiteral("reused")).toInt(), 0);
    EXPECT_TRUE(coldReply.value(QStringLiteral("stored")).toBool());
    EXPECT_FALSE(coldReply.value(QStringLiteral("output")).toString().isEmpty());
    EXPECT_EQ(streamed, coldReply.value(QStringLiteral("output")).toString());
    EXPECT_GT(coldReply.value(QStringLiteral("generatedTokens")).toInt(), 0);

    // The same prompt again: everything but the last prompt token comes from the cache.
    const InferenceOutcome repeated = generate(client, first);
    ASSERT_TRUE(repeated.ok());
    const int promptTokens = coldReply.value(QStringLiteral("promptTokens")).toInt();
    EXPECT_EQ(repeated.value().params.value(QStringLiteral("reused")).toInt(), promptTokens - 1);
    EXPECT_EQ(repeated.value().params.value(QStringLiteral("prefilled")).toInt(), 1);
    EXPECT_EQ(repeated.value().params.value(QStringLiteral("output")), coldReply.value(QStringLiteral("output")));

    // Another user text after the same system text reuses the shared head and answers exactly as
    // a fresh worker that prefills everything.
    const InferenceOutcome warm = generate(client, second);
    ASSERT_TRUE(warm.ok());
    const int warmReused = warm.value().params.value(QStringLiteral("reused")).toInt();
    EXPECT_GT(warmReused, 10);
    EXPECT_LT(warmReused, warm.value().params.value(QStringLiteral("promptTokens")).toInt() - 1);

    InferenceClient fresh(options(), scheduler);
    const InferenceOutcome coldSecond = generate(fresh, second);
    ASSERT_TRUE(coldSecond.ok());
    EXPECT_EQ(coldSecond.value().params.value(QStringLiteral("reused")).toInt(), 0);
    EXPECT_EQ(warm.value().params.value(QStringLiteral("output")), coldSecond.value().params.value(QStringLiteral("output")));

    // The snapshot path (the one recurrent models take) keeps the state where two prompts part and
    // restores it for a third; the answer is the cold one.
    InferenceClient snapshots(options(), scheduler);
    QJsonObject forced = first;
    forced.insert(QStringLiteral("forceSnapshots"), true);
    ASSERT_TRUE(generate(snapshots, forced).ok());
    QJsonObject forcedSecond = second;
    forcedSecond.insert(QStringLiteral("forceSnapshots"), true);
    const InferenceOutcome snapshotted = generate(snapshots, forcedSecond);
    ASSERT_TRUE(snapshotted.ok());
    EXPECT_FALSE(snapshotted.value().params.value(QStringLiteral("trimmable")).toBool());
    const InferenceOutcome restored = generate(snapshots, forced);
    ASSERT_TRUE(restored.ok());
    EXPECT_GT(restored.value().params.value(QStringLiteral("reused")).toInt(), 10);
    EXPECT_EQ(restored.value().params.value(QStringLiteral("output")), coldReply.value(QStringLiteral("output")));
}

TEST_F(LlamaTextEngineTests, ACancelledGenerationEndsAndTheNextOneStartsCold)
{
    InferenceClient client(options(), scheduler);
    QJsonObject params =
        generateParams(llamaEngineMessages(QStringLiteral("SYSTEM"), QStringLiteral("the meeting is on Friday")), 4000);
    params.insert(QStringLiteral("ignoreEndOfGeneration"), true);
    ASSERT_TRUE(generate(client, generateParams(params.value(QStringLiteral("messages")).toArray(), 4)).ok());

    // Called off after its first streamed text.
    CancellationToken token;
    auto cancelling = [&](const QJsonObject&, const QByteArray&) { token.cancel(); };
    auto cancelled = test::resultOnEventLoop(
        client.request(QStringLiteral("llama.cpp"), QStringLiteral("generate"), params, {}, cancelling, token));
    ASSERT_TRUE(cancelled && !cancelled->ok());
    EXPECT_EQ(cancelled->error().kind, InferenceError::Kind::cancelled);

    // The worker goes on; the cancelled run left no cached prompt behind.
    const InferenceOutcome after = generate(client, generateParams(params.value(QStringLiteral("messages")).toArray(), 4));
    ASSERT_TRUE(after.ok()) << after.error().message.toStdString();
    EXPECT_EQ(after.value().params.value(QStringLiteral("reused")).toInt(), 0);
    EXPECT_EQ(client.workerStarts(), 1);
}

TEST_F(LlamaTextEngineTests, ARequestThatKillsTheWorkerCostsOnlyItselfAndBadModelsAreRefused)
{
    InferenceClient client(options(), scheduler);
    // A prompt chunk larger than the context's batch makes the library abort the process.
    QJsonObject fatal = generateParams(llamaEngineMessages(QStringLiteral("SYSTEM"), QStringLiteral("the text is clean")), 4);
    fatal.insert(QStringLiteral("contextBatch"), 8);
    fatal.insert(QStringLiteral("unclampedPrefill"), true);
    fatal.insert(QStringLiteral("prefillStep"), 64);
    const InferenceOutcome killed = generate(client, fatal);
    ASSERT_FALSE(killed.ok());
    EXPECT_EQ(killed.error().kind, InferenceError::Kind::workerStopped);

    // The same request with the prompt fed in batch-sized chunks works in the next worker.
    fatal.remove(QStringLiteral("unclampedPrefill"));
    const InferenceOutcome next = generate(client, fatal);
    ASSERT_TRUE(next.ok()) << next.error().message.toStdString();
    EXPECT_EQ(client.workerStarts(), 2);

    // Files that are not models are refused by the worker before the library sees them.
    const QString notGguf = folder.filePath(QStringLiteral("notes.gguf"));
    QFile file(notGguf);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a model at all");
    file.close();
    for (const QString& path : {notGguf, folder.filePath(QStringLiteral("missing.gguf"))}) {
        const InferenceOutcome refused = generate(
            client, QJsonObject{{QStringLiteral("model"), path}, {QStringLiteral("messages"), fatal.value(QStringLiteral("messages"))}});
        ASSERT_FALSE(refused.ok());
        EXPECT_EQ(refused.error().kind, InferenceError::Kind::remote);
        EXPECT_EQ(refused.error().errorType, QStringLiteral("ModelRejected"));
    }
    EXPECT_EQ(client.workerStarts(), 2);
}

}  // namespace
}  // namespace ploxen
