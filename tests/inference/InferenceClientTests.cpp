#include "inference/InferenceClient.h"

#include "platform/Scheduler.h"
#include "support/BuildPaths.h"
#include "support/EventLoop.h"
#include "support/TinyTransducerModel.h"
#include "support/TaskResult.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace ploxen {
namespace {

using namespace std::chrono_literals;

InferenceClient::Options inferenceTestOptions()
{
    InferenceClient::Options options;
    options.workerProgram = test::inferenceWorkerPath();
    options.environment.insert(QStringLiteral("PLOXEN_INFERENCE_TEST_ENGINES"), QStringLiteral("1"));
    return options;
}

QByteArray silenceInferencePcm(int samples)
{
    QByteArray pcm(samples * 2, '\0');
    for (int i = 0; i < samples; ++i)
        qToLittleEndian<qint16>(static_cast<qint16>((i * 37) % 2000 - 1000), pcm.data() + 2 * i);
    return pcm;
}

class InferenceClientTests : public ::testing::Test {
protected:
    QtScheduler scheduler;
};

TEST_F(InferenceClientTests, RunsRequestsInOneWorkerOverAnOwnerOnlySocket)
{
    InferenceClient client(inferenceTestOptions(), scheduler);
    QList<int> steps;
    auto echoed = test::resultOnEventLoop(client.request(QStringLiteral("diagnostic"), QStringLiteral("echo"),
                                                  QJsonObject{{QStringLiteral("x"), 7}}, QByteArray("abc")));
    ASSERT_TRUE(echoed && echoed->ok()) << (echoed ? echoed->error().message.toStdString() : "no answer");
    EXPECT_EQ(echoed->value().params.value(QStringLiteral("x")).toInt(), 7);
    EXPECT_EQ(echoed->value().payload, QByteArray("abc"));

    auto progressed = test::resultOnEventLoop(client.request(
        QStringLiteral("diagnostic"), QStringLiteral("progress"), QJsonObject{{QStringLiteral("steps"), 3}}, {},
        [&](const QJsonObject& params, const QByteArray&) { steps.append(params.value(QStringLiteral("step")).toInt()); }));
    ASSERT_TRUE(progressed && progressed->ok());
    EXPECT_EQ(steps, (QList<int>{1, 2, 3}));
    EXPECT_EQ(client.workerStarts(), 1);

    const QString folder = QDir(qEnvironmentVariable("XDG_RUNTIME_DIR")).filePath(QStringLiteral("ploxen-inference"));
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(InferenceClientTests, ACrashCostsOnlyTheRequestInFlightAndTheNextRequestStartsAFreshWorker)
{
    InferenceClient client(inferenceTestOptions(), scheduler);
    ASSERT_TRUE(test::resultOnEventLoop(client.request(QStringLiteral("diagnostic"), QStringLiteral("echo"), {}))->ok());
    const qint64 firstPid = client.workerProcessId();

    for (const char* operation : {"crash", "exit"}) {
        auto lost = test::resultOnEventLoop(client.request(QStringLiteral("diagnostic"), QString::fromLatin1(operation), {}));
        ASSERT_TRUE(lost.has_value()) << operation;
        ASSERT_FALSE(lost->ok()) << operation;
        EXPECT_EQ(lost->error().kind, InferenceError::Kind::workerStopped) << operation;
        auto next = test::resultOnEventLoop(client.request(QStringLiteral("diagnostic"), QStringLiteral("echo"), {}));
        ASSERT_TRUE(next && next->ok()) << operation;
    }
    EXPECT_EQ(client.workerStarts(), 3);
    EXPECT_NE(client.workerProcessId(), firstPid);
}

TEST_F(InferenceClientTests, AWorkerPastItsDeadlineIsEndedAndACancelledRequestEndsAtOnce)
{
    InferenceClient client(inferenceTestOptions(), scheduler);
    auto stuck = test::resultOnEventLoop(client.request(QStringLiteral("diagnostic"), QStringLiteral("stall"), {}, {}, {}, {},
                                                 std::chrono::milliseconds(300)));
    ASSERT_TRUE(stuck && !stuck->ok());
    EXPECT_EQ(stuck->error().kind, InferenceError::Kind::workerUnresponsive);

    CancellationToken token;
    scheduler.schedule(200ms, [token] { token.cancel(); });
    auto cancelled = test::resultOnEventLoop(client.request(QStringLiteral("diagnostic"), QStringLiteral("progress"),
                                                     QJsonObject{{QStringLiteral("steps"), 1000}, {QStringLiteral("intervalMs"), 20}},
                                                     {}, {}, token));
    ASSERT_TRUE(cancelled && !cancelled->ok());
    EXPECT_EQ(cancelled->error().kind, InferenceError::Kind::cancelled);
    auto next = test::resultOnEventLoop(client.request(QStringLiteral("diagnostic"), QStringLiteral("echo"), {}));
    ASSERT_TRUE(next && next->ok());
    EXPECT_EQ(client.workerStarts(), 2);
}

TEST(InferenceClientLifetimeTests, ADestroyedClientLeavesNoTimerBehindToFireIntoIt)
{
    // The ping, start and deadline timers read the client's state when they fire: once the client
    // is gone they must be cancelled, or a late tick writes into freed memory.
    VirtualClock clock;
    VirtualScheduler virtualScheduler(clock);
    {
        InferenceClient client(inferenceTestOptions(), virtualScheduler);
        ASSERT_TRUE(test::resultOnEventLoop(client.request(QStringLiteral("diagnostic"), QStringLiteral("echo"), {}))->ok());
        auto stalled = client.request(QStringLiteral("diagnostic"), QStringLiteral("stall"), {}, {}, {}, {},
                                      std::chrono::milliseconds(300));
        test::waitUntil([&] { return virtualScheduler.pendingCount() >= 2; }, 5s);
        ASSERT_GE(virtualScheduler.pendingCount(), 2);
    }
    EXPECT_EQ(virtualScheduler.pendingCount(), 0);
    virtualScheduler.advance(1h);
}

TEST_F(InferenceClientTests, AMissingWorkerProgramIsReportedAsUnavailable)
{
    InferenceClient::Options options = inferenceTestOptions();
    options.workerProgram = QStringLiteral("/nonexistent/ploxen-inference");
    InferenceClient client(options, scheduler);
    auto outcome = test::resultOnEventLoop(client.request(QStringLiteral("diagnostic"), QStringLiteral("echo"), {}));
    ASSERT_TRUE(outcome && !outcome->ok());
    EXPECT_EQ(outcome->error().kind, InferenceError::Kind::workerUnavailable);
}

TEST_F(InferenceClientTests, TheRealRecognizerDecodesTheTinyModelAndABrokenFolderNeverTakesTheApplicationDown)
{
    if (!QFileInfo::exists(test::sherpaOnnxTestLibraryPath()))
        GTEST_SKIP() << "the sherpa-onnx package is not installed (scripts/bootstrap installs it)";
    QTemporaryDir root;
    const QString good = root.filePath(QStringLiteral("good"));
    const QString bad = root.filePath(QStringLiteral("bad"));
    ASSERT_TRUE(test::writeTinyTransducerModel(good)) << test::tinyModelUnavailableReason().toStdString();
    ASSERT_TRUE(test::writeTinyTransducerModel(bad, true));
    InferenceClient client(inferenceTestOptions(), scheduler);
    const QJsonObject goodModel{{QStringLiteral("model"), good}, {QStringLiteral("featureDim"), 128}};

    auto decoded = test::resultOnEventLoop(client.request(QStringLiteral("sherpa-onnx"), QStringLiteral("decode"), goodModel,
                                                   silenceInferencePcm(16000 * 2)));
    ASSERT_TRUE(decoded && decoded->ok()) << (decoded ? decoded->error().message.toStdString() : "no answer");
    EXPECT_FALSE(decoded->value().params.value(QStringLiteral("text")).toString().isEmpty());
    auto unloaded = test::resultOnEventLoop(client.request(QStringLiteral("sherpa-onnx"), QStringLiteral("unload"), goodModel));
    ASSERT_TRUE(unloaded && unloaded->ok());
    EXPECT_EQ(unloaded->value().params.value(QStringLiteral("unloaded")).toInt(), 1);

    // Checked first: the worker refuses the folder and stays up.
    const QJsonObject badModel{{QStringLiteral("model"), bad}, {QStringLiteral("featureDim"), 128}};
    auto refused = test::resultOnEventLoop(client.request(QStringLiteral("sherpa-onnx"), QStringLiteral("load"), badModel));
    ASSERT_TRUE(refused && !refused->ok());
    EXPECT_EQ(refused->error().errorType, QStringLiteral("ModelRejected"));
    EXPECT_EQ(client.workerStarts(), 1);

    // Unchecked, the library ends the worker; only that request fails.
    QJsonObject unchecked = badModel;
    unchecked.insert(QStringLiteral("trustFiles"), true);
    auto died = test::resultOnEventLoop(client.request(QStringLiteral("sherpa-onnx"), QStringLiteral("load"), unchecked));
    ASSERT_TRUE(died && !died->ok());
    EXPECT_EQ(died->error().kind, InferenceError::Kind::workerStopped);
    auto again = test::resultOnEventLoop(client.request(QStringLiteral("sherpa-onnx"), QStringLiteral("decode"), goodModel,
                                                 silenceInferencePcm(8000)));
    ASSERT_TRUE(again && again->ok());
    EXPECT_EQ(client.workerStarts(), 2);

    // Hotwords switch the decode to the biased search.
    QJsonObject boosted = goodModel;
    boosted.insert(QStringLiteral("hotwords"), QJsonArray{QStringLiteral("▁a ▁b")});
    auto biased = test::resultOnEventLoop(client.request(QStringLiteral("sherpa-onnx"), QStringLiteral("decode"), boosted,
                                                  silenceInferencePcm(16000)));
    ASSERT_TRUE(biased && biased->ok());
    EXPECT_TRUE(biased->value().params.value(QStringLiteral("boosted")).toBool());
}

TEST_F(InferenceClientTests, AMissingRecognizerLibraryIsReportedNotACrash)
{
    InferenceClient::Options options = inferenceTestOptions();
    options.environment.insert(QStringLiteral("PLOXEN_SHERPA_ONNX_LIBRARY"), QStringLiteral("/nonexistent/libsherpa.so"));
    InferenceClient client(options, scheduler);
    auto outcome = test::resultOnEventLoop(client.request(QStringLiteral("sherpa-onnx"), QStringLiteral("load"),
                                                   QJsonObject{{QStringLiteral("model"), QStringLiteral("/nowhere")}}));
    ASSERT_TRUE(outcome && !outcome->ok());
    EXPECT_EQ(outcome->error().errorType, QStringLiteral("EngineUnavailable"));
    EXPECT_EQ(client.workerStarts(), 1);
}

}  // namespace
}  // namespace ploxen
