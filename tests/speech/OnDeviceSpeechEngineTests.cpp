#include "speech/OnDeviceSpeechEngine.h"

#include "inference/InferenceClient.h"
#include "support/BuildPaths.h"
#include "support/EventLoop.h"
#include "support/TaskResult.h"

#include <gtest/gtest.h>

#include <functional>

namespace ploxen {
namespace {

using namespace std::chrono_literals;

// A worker whose engine is stuck inside a call: its engine thread holds a request that never
// ends, so everything sent after it waits, while pings are still answered. Only a request's own
// deadline ends it; the client's default deadline is a day here, so a request without one of its
// own would wait that long.
struct StuckSpeechWorker {
    StuckSpeechWorker()
    {
        InferenceClient::Options options;
        options.workerProgram = test::inferenceWorkerPath();
        options.environment.insert(QStringLiteral("PLOXEN_INFERENCE_TEST_ENGINES"), QStringLiteral("1"));
        options.pingTimeout = 24h;
        options.requestDeadline = 24h;
        client = std::make_unique<InferenceClient>(options, time.scheduler());
        engine = std::make_unique<WorkerSpeechEngine>(*client);
    }

    // Starts a fresh worker and leaves its engine stuck.
    bool stick()
    {
        stall = std::make_unique<QCoro::Task<void>>(test::storeResult(
            client->request(QStringLiteral("diagnostic"), QStringLiteral("stall"), {}, {}, {}, {}, Duration(24h)), &stalled));
        return test::waitUntil([this] { return client->workerProcessId() != 0; });
    }

    test::VirtualTime time;
    std::unique_ptr<InferenceClient> client;
    std::unique_ptr<WorkerSpeechEngine> engine;
    std::optional<InferenceOutcome> stalled;
    std::unique_ptr<QCoro::Task<void>> stall;
};

TEST(WorkerSpeechEngineTests, LoadDecodeAndUnloadEachEndAStuckWorkerAtTheirOwnDeadline)
{
    struct Case {
        const char* name;
        Duration deadline;
        // Starts the operation; `finished` tells whether it has ended.
        std::function<std::function<bool()>(WorkerSpeechEngine&, InferenceClient&)> start;
    };
    const OnDeviceModelSet models{QStringLiteral("/models/parakeet"), 128};
    const Case cases[] = {
        {"load", 120s,
         [](WorkerSpeechEngine& engine, InferenceClient&) {
             auto out = std::make_shared<std::optional<Result<OnDeviceModelSet, SpeechError>>>();
             auto task = std::make_shared<QCoro::Task<void>>(test::storeResult(engine.loadModelSet(QStringLiteral("/models/parakeet")), out.get()));
             return std::function<bool()>([out, task] {
                 return out->has_value() && !(*out)->ok() && (*out)->error().kind() == SpeechError::Kind::stalled;
             });
         }},
        // Ten times the audio and a minute: 1 s of audio gets 70 s.
        {"decode", 70s,
         [models](WorkerSpeechEngine& engine, InferenceClient&) {
             auto out = std::make_shared<std::optional<Result<QString, SpeechError>>>();
             auto task = std::make_shared<QCoro::Task<void>>(
                 test::storeResult(engine.transcribeSamples(models, QByteArray(32000, '\0'), {}, {}), out.get()));
             return std::function<bool()>([out, task] {
                 return out->has_value() && !(*out)->ok() && (*out)->error().kind() == SpeechError::Kind::stalled;
             });
         }},
        // Nobody waits for an unload; the stuck worker it waited on is gone.
        {"unload", 30s,
         [models](WorkerSpeechEngine& engine, InferenceClient& client) {
             engine.releaseModelSet(models);
             return std::function<bool()>([&client] { return client.workerProcessId() == 0; });
         }},
    };
    StuckSpeechWorker worker;
    for (const Case& c : cases) {
        ASSERT_TRUE(worker.stick()) << c.name;
        const std::function<bool()> finished = c.start(*worker.engine, *worker.client);
        test::processEvents();
        worker.time.advance(c.deadline - 1ms);
        EXPECT_FALSE(finished()) << c.name << " ended before its deadline";
        worker.time.advance(1ms);
        EXPECT_TRUE(test::waitUntil(finished)) << c.name << " did not end the stuck worker at its deadline";
        ASSERT_TRUE(test::waitUntil([&] { return worker.stalled.has_value(); })) << c.name;
        worker.stalled.reset();
    }
    EXPECT_EQ(worker.client->workerStarts(), 3);
}

}  // namespace
}  // namespace ploxen
