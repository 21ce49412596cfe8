#include "inference/InferenceClient.h"

#include "platform/Scheduler.h"
#include "support/BuildPaths.h"
#include "support/EventLoop.h"
#include "support/ProcessSignals.h"
#include "support/RealComponents.h"
#include "support/TinyTransducerModel.h"
#include "support/TaskResult.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>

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

TEST(InferenceClientLifetimeTests, ACallerStillWaitingWhenTheClientGoesHearsThatItEnded)
{
    // The owner of a client can go while a request waits for its answer or for the worker's start:
    // the caller is told then, instead of waiting for good.
    VirtualClock clock;
    VirtualScheduler virtualScheduler(clock);
    std::optional<InferenceOutcome> answered;
    std::optional<InferenceOutcome> started;
    std::optional<QCoro::Task<void>> waitingForAnswer;
    std::optional<QCoro::Task<void>> waitingForStart;
    {
        InferenceClient client(inferenceTestOptions(), virtualScheduler);
        ASSERT_TRUE(test::resultOnEventLoop(client.request(QStringLiteral("diagnostic"), QStringLiteral("echo"), {}))->ok());
        waitingForAnswer.emplace(test::storeResult(client.request(QStringLiteral("diagnostic"), QStringLiteral("stall"), {}), &answered));
        // Sent: its deadline and the ping are armed.
        ASSERT_TRUE(test::waitUntil([&] { return virtualScheduler.pendingCount() >= 2; }, 5s));
        EXPECT_FALSE(answered);
    }
    ASSERT_TRUE(answered) << "the caller never heard back";
    ASSERT_FALSE(answered->ok());
    EXPECT_EQ(answered->error().kind, InferenceError::Kind::workerStopped);

    {
        InferenceClient client(inferenceTestOptions(), virtualScheduler);
        waitingForStart.emplace(test::storeResult(client.request(QStringLiteral("diagnostic"), QStringLiteral("echo"), {}), &started));
        EXPECT_FALSE(started) << "the worker is still starting";
    }
    ASSERT_TRUE(started) << "the caller never heard back";
    ASSERT_FALSE(started->ok());
    EXPECT_EQ(started->error().kind, InferenceError::Kind::workerUnavailable);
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
        PLOXEN_MISSING_REAL_COMPONENT() << "the sherpa-onnx package is not installed (scripts/bootstrap installs it)";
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

// --- Supervision: pings, deadlines and progress, on virtual time --------------------------------

// Options whose watches are set per test; a watch a test does not exercise is an hour long.
InferenceClient::Options supervisedOptions(Duration pingTimeout, Duration requestDeadline)
{
    InferenceClient::Options options = inferenceTestOptions();
    options.pingInterval = 1s;
    options.pingTimeout = pingTimeout;
    options.requestDeadline = requestDeadline;
    return options;
}

bool processIsGone(qint64 pid)
{
    return pid > 0 && !test::processRuns(pid);
}

// The socket a client listens on for its worker in `folder`, while there is one.
QString listeningSocket(const QString& folder)
{
    const QStringList sockets = QDir(folder).entryList({QStringLiteral("*.sock")}, QDir::System);
    return sockets.size() == 1 ? QDir(folder).filePath(sockets.first()) : QString();
}

TEST(InferenceClientSupervisionTests, AStoppedWorkerIsEndedOnceAPingStaysUnansweredForThePingTimeout)
{
    test::VirtualTime time;
    InferenceClient client(supervisedOptions(3s, 1h), time.scheduler());
    ASSERT_TRUE(test::resultOnEventLoop(client.request(QStringLiteral("diagnostic"), QStringLiteral("echo"), {}))->ok());
    const qint64 pid = client.workerProcessId();
    ASSERT_TRUE(test::signalProcess(pid, SIGSTOP));

    std::optional<InferenceOutcome> outcome;
    auto running = test::storeResult(client.request(QStringLiteral("diagnostic"), QStringLiteral("echo"), {}), &outcome);
    time.advance(1s);      // the first ping goes out
    time.advance(2999ms);  // unanswered for just under the timeout
    EXPECT_FALSE(outcome.has_value());
    EXPECT_EQ(client.workerProcessId(), pid);
    time.advance(1ms);
    ASSERT_TRUE(test::waitUntil([&] { return outcome.has_value(); }));
    ASSERT_FALSE(outcome->ok());
    EXPECT_EQ(outcome->error().kind, InferenceError::Kind::workerUnresponsive);
    EXPECT_TRUE(processIsGone(pid));

    auto next = test::resultOnEventLoop(client.request(QStringLiteral("diagnostic"), QStringLiteral("echo"), {}));
    ASSERT_TRUE(next && next->ok());
    EXPECT_EQ(client.workerStarts(), 2);
}

TEST(InferenceClientSupervisionTests, AnEngineStuckInACallKeepsAnsweringPingsAndIsEndedAtTheRequestsDeadline)
{
    test::VirtualTime time;
    InferenceClient client(supervisedOptions(3s, 1h), time.scheduler());
    ASSERT_TRUE(test::resultOnEventLoop(client.request(QStringLiteral("diagnostic"), QStringLiteral("echo"), {}))->ok());
    const qint64 pid = client.workerProcessId();

    std::optional<InferenceOutcome> outcome;
    auto running = test::storeResult(
        client.request(QStringLiteral("diagnostic"), QStringLiteral("stall"), {}, {}, {}, {}, std::chrono::seconds(30)), &outcome);
    for (int second = 1; second < 30; ++second) {
        const int answered = client.pingsAnswered();
        time.advance(1s);
        ASSERT_TRUE(test::waitUntil([&] { return client.pingsAnswered() > answered; })) << "no pong at second " << second;
    }
    EXPECT_FALSE(outcome.has_value()) << "a worker that answers its pings was ended by them";
    time.advance(1s);
    ASSERT_TRUE(test::waitUntil([&] { return outcome.has_value(); }));
    ASSERT_FALSE(outcome->ok());
    EXPECT_EQ(outcome->error().kind, InferenceError::Kind::workerUnresponsive);
    EXPECT_TRUE(processIsGone(pid));
}

TEST(InferenceClientSupervisionTests, EveryRequestHasADeadlineAndProgressReportsReArmIt)
{
    test::VirtualTime time;
    InferenceClient client(supervisedOptions(1h, 10s), time.scheduler());
    ASSERT_TRUE(test::resultOnEventLoop(client.request(QStringLiteral("diagnostic"), QStringLiteral("echo"), {}))->ok());

    // Four reports 300 ms apart; between them 6 s pass, 18 s in all: more than the 10 s deadline,
    // but never 10 s without news.
    QList<int> steps;
    std::optional<InferenceOutcome> reporting;
    auto progressing = test::storeResult(
        client.request(QStringLiteral("diagnostic"), QStringLiteral("progress"),
                       QJsonObject{{QStringLiteral("steps"), 4}, {QStringLiteral("intervalMs"), 300}}, {},
                       [&](const QJsonObject& params, const QByteArray&) { steps.append(params.value(QStringLiteral("step")).toInt()); }),
        &reporting);
    for (int step = 1; step <= 3; ++step) {
        ASSERT_TRUE(test::waitUntil([&] { return steps.size() >= step; })) << "step " << step;
        time.advance(6s);
    }
    ASSERT_TRUE(test::waitUntil([&] { return reporting.has_value(); }));
    ASSERT_TRUE(reporting->ok()) << reporting->error().message.toStdString();
    EXPECT_EQ(steps, (QList<int>{1, 2, 3, 4}));

    // A request that names no deadline gets the default one.
    std::optional<InferenceOutcome> stuck;
    auto stalled = test::storeResult(client.request(QStringLiteral("diagnostic"), QStringLiteral("stall"), {}), &stuck);
    time.advance(9999ms);
    EXPECT_FALSE(stuck.has_value());
    time.advance(1ms);
    ASSERT_TRUE(test::waitUntil([&] { return stuck.has_value(); }));
    ASSERT_FALSE(stuck->ok());
    EXPECT_EQ(stuck->error().kind, InferenceError::Kind::workerUnresponsive);
}

TEST(InferenceClientSupervisionTests, TheWorkersSocketTakesNoSecondConnectionAndIsGoneOnceTheWorkerIsIn)
{
    QtScheduler scheduler;
    QTemporaryDir folder;
    InferenceClient::Options options = inferenceTestOptions();
    options.socketFolder = folder.filePath(QStringLiteral("sockets"));
    InferenceClient client(options, scheduler);
    std::optional<InferenceOutcome> first;
    auto running = test::storeResult(client.request(QStringLiteral("diagnostic"), QStringLiteral("echo"), {}), &first);
    const QString path = listeningSocket(options.socketFolder);
    ASSERT_FALSE(path.isEmpty()) << "the client listens on no socket of its folder";
    ASSERT_TRUE(test::waitUntil([&] { return first.has_value(); }));
    ASSERT_TRUE(first->ok());

    QLocalSocket intruder;
    intruder.connectToServer(path);
    EXPECT_FALSE(intruder.waitForConnected(2000)) << "a second process reached the worker's socket";
    EXPECT_FALSE(QFileInfo::exists(path));
    ASSERT_TRUE(test::resultOnEventLoop(client.request(QStringLiteral("diagnostic"), QStringLiteral("echo"), {}))->ok());
}

TEST(InferenceClientSupervisionTests, TwoClientsOfOneProcessStartingTheirWorkersSideBySideEachReachTheirOwn)
{
    // The speech and the language-model stacks each have a client, with one socket folder. On
    // virtual time the start's limit never decides: each request ends only with its own worker.
    test::VirtualTime time;
    QTemporaryDir folder;
    InferenceClient::Options options = inferenceTestOptions();
    options.socketFolder = folder.filePath(QStringLiteral("sockets"));
    InferenceClient speech(options, time.scheduler());
    InferenceClient language(options, time.scheduler());

    std::optional<InferenceOutcome> heard;
    std::optional<InferenceOutcome> answered;
    auto hearing = test::storeResult(
        speech.request(QStringLiteral("diagnostic"), QStringLiteral("echo"), QJsonObject{{QStringLiteral("from"), QStringLiteral("speech")}}),
        &heard);
    auto answering = test::storeResult(language.request(QStringLiteral("diagnostic"), QStringLiteral("echo"),
                                                        QJsonObject{{QStringLiteral("from"), QStringLiteral("language")}}),
                                       &answered);
    ASSERT_TRUE(test::waitUntil([&] { return heard.has_value() && answered.has_value(); }, 20s))
        << "speech answered: " << heard.has_value() << ", language answered: " << answered.has_value();
    ASSERT_TRUE(heard->ok()) << heard->error().message.toStdString();
    ASSERT_TRUE(answered->ok()) << answered->error().message.toStdString();
    EXPECT_EQ(heard->value().params.value(QStringLiteral("from")).toString(), QStringLiteral("speech"));
    EXPECT_EQ(answered->value().params.value(QStringLiteral("from")).toString(), QStringLiteral("language"));
    EXPECT_EQ(speech.workerStarts(), 1);
    EXPECT_EQ(language.workerStarts(), 1);
    EXPECT_NE(speech.workerProcessId(), language.workerProcessId());
}

// --- Broken frames end the worker, on either side ------------------------------------------------

QByteArray clientTestFrame(const QByteArray& header)
{
    QByteArray frame(8, '\0');
    qToBigEndian<quint32>(quint32(4 + header.size()), frame.data());
    qToBigEndian<quint32>(quint32(header.size()), frame.data() + 4);
    return frame + header;
}

struct BrokenFrame {
    const char* name;
    QByteArray bytes;
};

// `id` is the id of the request in flight, where a frame pretends to answer one.
QList<BrokenFrame> brokenFrames(quint64 id)
{
    const QByteArray number = QByteArray::number(id);
    return {
        {"a length beyond the cap", QByteArray("\x7f\xff\xff\xff", 4)},
        {"a header that is not JSON", clientTestFrame("not json")},
        {"an answer to the request with a fractional id", clientTestFrame("{\"kind\":\"result\",\"id\":" + number + ".5}")},
        {"an answer with an id beyond every integer", clientTestFrame("{\"kind\":\"result\",\"id\":1e30}")},
        {"an unknown kind", clientTestFrame("{\"kind\":\"reply\",\"id\":" + number + "}")},
    };
}

TEST(InferenceClientFrameTests, ABrokenFrameFromTheWorkerEndsItAndFailsTheRequestInsteadOfAnsweringIt)
{
    // The worker here is the test itself: a stand-in process holds the place of the program while
    // the test connects to the client's socket and answers with each broken frame.
    QTemporaryDir folder;
    const QString standIn = folder.filePath(QStringLiteral("stand-in-worker"));
    {
        QFile script(standIn);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nexec sleep 600\n");
        script.close();
        ASSERT_TRUE(script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    }
    QtScheduler scheduler;
    InferenceClient::Options options = inferenceTestOptions();
    options.workerProgram = standIn;
    options.socketFolder = folder.filePath(QStringLiteral("sockets"));
    InferenceClient client(options, scheduler);

    for (int attempt = 1; attempt <= int(brokenFrames(0).size()); ++attempt) {
        std::optional<InferenceOutcome> outcome;
        auto running = test::storeResult(client.request(QStringLiteral("diagnostic"), QStringLiteral("echo"), {}), &outcome);
        const QString path = listeningSocket(options.socketFolder);
        ASSERT_FALSE(path.isEmpty()) << attempt;
        QLocalSocket worker;
        worker.connectToServer(path);
        ASSERT_TRUE(worker.waitForConnected(5000)) << attempt;
        InferenceFraming::Reader reader;
        std::optional<InferenceMessage> request;
        ASSERT_TRUE(test::waitUntil([&] {
            reader.append(worker.readAll());
            request = reader.next();
            return request.has_value();
        })) << attempt;
        const BrokenFrame frame = brokenFrames(request->id).at(attempt - 1);
        const qint64 pid = client.workerProcessId();
        ASSERT_NE(pid, 0) << frame.name;

        worker.write(frame.bytes);
        worker.flush();
        ASSERT_TRUE(test::waitUntil([&] { return outcome.has_value(); })) << frame.name;
        ASSERT_FALSE(outcome->ok()) << frame.name;
        EXPECT_EQ(outcome->error().kind, InferenceError::Kind::workerStopped) << frame.name;
        EXPECT_TRUE(processIsGone(pid)) << frame.name;
        EXPECT_TRUE(test::waitUntil([&] { return worker.state() == QLocalSocket::UnconnectedState; })) << frame.name;
    }
}

TEST(InferenceClientFrameTests, TheWorkerServesWholeFramesAndEndsAtABrokenOne)
{
    QTemporaryDir folder;
    for (const BrokenFrame& frame : brokenFrames(1)) {
        const QString path = folder.filePath(QStringLiteral("application.sock"));
        QLocalServer::removeServer(path);
        QLocalServer application;
        ASSERT_TRUE(application.listen(path));
        QProcess worker;
        worker.setProcessChannelMode(QProcess::ForwardedChannels);
        worker.start(test::inferenceWorkerPath(), {QStringLiteral("--socket"), path});
        ASSERT_TRUE(test::waitUntil([&] { return application.hasPendingConnections(); })) << frame.name;
        std::unique_ptr<QLocalSocket> connection(application.nextPendingConnection());

        // A ping is answered...
        InferenceMessage ping;
        ping.kind = InferenceMessage::Kind::ping;
        ping.id = 9;
        connection->write(InferenceFraming::encode(ping));
        connection->flush();
        InferenceFraming::Reader reader;
        std::optional<InferenceMessage> pong;
        ASSERT_TRUE(test::waitUntil([&] {
            reader.append(connection->readAll());
            pong = reader.next();
            return pong.has_value();
        })) << frame.name;
        EXPECT_EQ(pong->kind, InferenceMessage::Kind::pong) << frame.name;

        // ...and a broken frame ends the worker: nothing after it can be trusted.
        connection->write(frame.bytes);
        connection->flush();
        EXPECT_TRUE(worker.waitForFinished(10000)) << frame.name;
        EXPECT_EQ(worker.exitStatus(), QProcess::NormalExit) << frame.name;
        EXPECT_EQ(worker.exitCode(), 3) << frame.name;
        if (worker.state() != QProcess::NotRunning) {
            worker.kill();
            worker.waitForFinished();
        }
    }
}

// --- The worker as it runs for users --------------------------------------------------------------

TEST(InferenceClientProductionWorkerTests, WithoutTheTestSwitchTheWorkerChecksEveryModelAndHasNoDiagnosticEngine)
{
    QTemporaryDir root;
    const QString bad = root.filePath(QStringLiteral("bad"));
    ASSERT_TRUE(test::writeTinyTransducerModel(bad, true)) << test::tinyModelUnavailableReason().toStdString();
    QtScheduler scheduler;
    InferenceClient::Options options;
    options.workerProgram = test::inferenceWorkerPath();
    options.environment.remove(QStringLiteral("PLOXEN_INFERENCE_TEST_ENGINES"));
    InferenceClient client(options, scheduler);

    // A request asking to skip the checks is checked all the same: the folder is refused and the
    // worker stays up (unchecked, this folder takes the library down).
    const QJsonObject unchecked{{QStringLiteral("model"), bad}, {QStringLiteral("featureDim"), 128}, {QStringLiteral("trustFiles"), true}};
    auto refused = test::resultOnEventLoop(client.request(QStringLiteral("sherpa-onnx"), QStringLiteral("load"), unchecked));
    ASSERT_TRUE(refused && !refused->ok());
    EXPECT_EQ(refused->error().kind, InferenceError::Kind::remote);
    EXPECT_EQ(refused->error().errorType, QStringLiteral("ModelRejected")) << refused->error().message.toStdString();

    auto diagnostic = test::resultOnEventLoop(client.request(QStringLiteral("diagnostic"), QStringLiteral("crash"), {}));
    ASSERT_TRUE(diagnostic && !diagnostic->ok());
    EXPECT_EQ(diagnostic->error().errorType, QStringLiteral("UnknownEngine"));
    EXPECT_EQ(client.workerStarts(), 1);
}

}  // namespace
}  // namespace ploxen
