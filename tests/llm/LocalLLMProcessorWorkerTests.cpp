#include "llm/LocalLLMProcessor.h"

#include "llm/LocalLLMProcessorPolishRuntime.h"
#include "text/TextPolisher.h"

#include "inference/InferenceClient.h"
#include "platform/Scheduler.h"
#include "support/BuildPaths.h"
#include "support/EventLoop.h"
#include "support/ProcessSignals.h"
#include "support/RealComponents.h"
#include "support/TinyGgufModel.h"
#include "support/TaskResult.h"

#include <QTemporaryDir>

#include <algorithm>

#include <gtest/gtest.h>

#include <csignal>

namespace ploxen {
namespace {

// The runtime end to end: the real worker and llama.cpp on the tiny random model. Its words are
// noise; the tests check the path, the deadline and a crash.
class LocalLLMProcessorWorkerTests : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!test::llamaCppInstalled())
            PLOXEN_MISSING_REAL_COMPONENT() << test::llamaCppUnavailableReason().toStdString();
        modelPath = folder.filePath(QStringLiteral("tiny.gguf"));
        ASSERT_TRUE(test::writeTinyGgufModel(modelPath)) << test::tinyGgufUnavailableReason().toStdString();
        InferenceClient::Options options;
        options.workerProgram = test::inferenceWorkerPath();
        options.environment.insert(QStringLiteral("PLOXEN_INFERENCE_TEST_ENGINES"), QStringLiteral("1"));
        options.environment.insert(QStringLiteral("PLOXEN_LLAMA_CPP_FOLDER"), test::llamaCppTestFolder());
        client = std::make_unique<InferenceClient>(options, scheduler);
        // The random model may end its answer at once; the switch keeps it going for the budget.
        runtime = std::make_unique<WorkerLanguageModelRuntime>(
            *client, QJsonObject{{QStringLiteral("ignoreEndOfGeneration"), true}});
        LocalLLMProcessor::Dependencies dependencies;
        dependencies.runtime = runtime.get();
        dependencies.environment = [](const QString&) { return std::optional<QString>(); };
        dependencies.modelFile = [this](LocalLLMModel) { return std::optional<QString>(modelPath); };
        dependencies.selectedModel = [] { return std::optional<LocalLLMModel>(LocalLLMModel::qwen3_5_08b_4bit); };
        processor = std::make_unique<LocalLLMProcessor>(dependencies);
    }

    static LocalLLMPolishRequest summaryRequest(int budget)
    {
        LocalLLMPolishRequest request;
        request.text = QStringLiteral("the meeting is moved to Friday at ten");
        request.task = LLMTaskType::summarize;
        request.systemPrompt = QStringLiteral("SYSTEM RULES summarize the text");
        request.preferredTokenBudget = budget;
        return request;
    }

    QTemporaryDir folder;
    QString modelPath;
    QtScheduler scheduler;
    std::unique_ptr<InferenceClient> client;
    std::unique_ptr<WorkerLanguageModelRuntime> runtime;
    std::unique_ptr<LocalLLMProcessor> processor;
};

TEST_F(LocalLLMProcessorWorkerTests, AnswersStopsAtTheDeadlineAndSurvivesAWorkerCrash)
{
    QString lastPreview;
    QObject::connect(processor.get(), &LocalLLMProcessor::streamingPartialOutputChanged,
                     [&](const QString& text) { lastPreview = text; });
    auto answered = test::resultOnEventLoop(processor->polishUsingSelectedModel(summaryRequest(16)));
    ASSERT_TRUE(answered && answered->ok()) << answered->error().description().toStdString();
    EXPECT_FALSE(lastPreview.isEmpty());
    EXPECT_EQ(processor->status(LocalLLMModel::qwen3_5_08b_4bit), LocalLLMStatus::ready());

    // The polisher's deadline, reached while the answer streams.
    QMetaObject::Connection deadline = QObject::connect(processor.get(), &LocalLLMProcessor::streamingPartialOutputChanged,
                                                        [&](const QString& text) {
                                                            if (!text.isEmpty())
                                                                processor->cancelActiveInferenceForDeadline();
                                                        });
    auto overdue = test::resultOnEventLoop(processor->polishUsingSelectedModel(summaryRequest(4000)));
    ASSERT_TRUE(overdue && !overdue->ok());
    EXPECT_EQ(overdue->error().kind, LocalLLMError::Kind::cancelled);
    QObject::disconnect(deadline);
    EXPECT_EQ(client->workerStarts(), 1);

    // The worker dies in the middle of an answer: the caller gets an inference error, the next
    // request gets a new worker that loads the model again by itself.
    QMetaObject::Connection crash = QObject::connect(processor.get(), &LocalLLMProcessor::streamingPartialOutputChanged,
                                                     [&](const QString& text) {
                                                         if (!text.isEmpty())
                                                             test::signalProcess(client->workerProcessId(), SIGKILL);
                                                     });
    auto crashed = test::resultOnEventLoop(processor->polishUsingSelectedModel(summaryRequest(4000)));
    ASSERT_TRUE(crashed && !crashed->ok());
    EXPECT_EQ(crashed->error().kind, LocalLLMError::Kind::inferenceError);
    QObject::disconnect(crash);
    auto next = test::resultOnEventLoop(processor->polishUsingSelectedModel(summaryRequest(8)));
    ASSERT_TRUE(next && next->ok()) << next->error().description().toStdString();
    EXPECT_EQ(client->workerStarts(), 2);
}

// A clean-up of the text polisher's local pass through the on-device runtime: the request reaches
// the real worker, which loads the model and answers; the answer comes back through the polisher.
TEST_F(LocalLLMProcessorWorkerTests, APolisherCleanUpRunsThroughTheWorker)
{
    LocalLLMProcessorPolishRuntime local(*processor);
    TextPolisher::Services services;
    services.scheduler = &scheduler;
    services.localRuntime = &local;
    TextPolisher polisher(services);
    // The clean-up uses a warm model only (the recording's start warms it); warm it here.
    EXPECT_FALSE(local.isModelReady(LocalLLMModel::qwen3_5_08b_4bit));
    const auto warmed = test::resultOnEventLoop(processor->ensureModelLoaded(LocalLLMModel::qwen3_5_08b_4bit));
    ASSERT_TRUE(warmed.has_value() && *warmed);
    ASSERT_TRUE(local.isModelReady(LocalLLMModel::qwen3_5_08b_4bit));
    QString streamed;
    QObject::connect(processor.get(), &LocalLLMProcessor::streamingPartialOutputChanged,
                     [&](const QString& text) { streamed = text; });

    TextPolisher::LocalPolishArguments arguments;
    arguments.text = QStringLiteral("please move the meeting to friday at ten and tell the whole team about it");
    arguments.level = PolishLevel::medium;
    arguments.outputMode = OutputMode::rewrite;
    arguments.executionSnapshot.selectedLocalModel = LocalLLMModel::qwen3_5_08b_4bit;
    auto outcome = test::resultOnEventLoop(polisher.polishWithLocalLLM(arguments));
    ASSERT_TRUE(outcome.has_value());
    ASSERT_TRUE(outcome->ok()) << describe(outcome->error()).toStdString();
    EXPECT_FALSE(outcome->value().trimmed().isEmpty());
    EXPECT_FALSE(streamed.isEmpty()) << "the answer was generated by the worker";
    EXPECT_EQ(client->workerStarts(), 1);
    EXPECT_EQ(processor->status(LocalLLMModel::qwen3_5_08b_4bit), LocalLLMStatus::ready());
}

// The real engine on the tiny model reports its load, rising, to the end; a model already in
// memory reports the end at once. The processor publishes the reports as the loading status.
TEST_F(LocalLLMProcessorWorkerTests, TheWorkersModelLoadReportsRisingProgressEndingAtOne)
{
    QList<double> fractions;
    auto loaded = test::resultOnEventLoop(runtime->load(modelPath, [&](double f) { fractions << f; }, CancellationToken()));
    ASSERT_TRUE(loaded && loaded->ok()) << loaded->error().message.toStdString();
    ASSERT_FALSE(fractions.isEmpty());
    EXPECT_TRUE(std::is_sorted(fractions.begin(), fractions.end()));
    EXPECT_EQ(std::adjacent_find(fractions.begin(), fractions.end()), fractions.end()) << "no report repeats";
    EXPECT_EQ(fractions.last(), 1.0);
    EXPECT_GE(fractions.first(), 0.0);
    EXPECT_GT(loaded->value().parameterCount, 0);

    fractions.clear();
    ASSERT_TRUE(test::resultOnEventLoop(runtime->load(modelPath, [&](double f) { fractions << f; }, CancellationToken()))->ok());
    EXPECT_EQ(fractions, QList<double>{1.0});

    // Through the processor: loading, then the file's progress, then ready.
    runtime->unload(modelPath);
    QList<LocalLLMStatus> statuses;
    QObject::connect(processor.get(), &LocalLLMProcessor::statusChanged,
                     [&](LocalLLMModel model) { statuses << processor->status(model); });
    ASSERT_TRUE(test::resultOnEventLoop(processor->ensureModelLoaded(LocalLLMModel::qwen3_5_08b_4bit)).value_or(false));
    ASSERT_GE(statuses.size(), 3);
    EXPECT_EQ(statuses.first(), LocalLLMStatus::loading(0.0));
    EXPECT_EQ(statuses.at(statuses.size() - 2), LocalLLMStatus::loading(1.0));
    EXPECT_EQ(statuses.last(), LocalLLMStatus::ready());
}

// The load's messages as a scripted worker engine sends them: reports that are no number, step
// back or overshoot never reach the caller, the rest arrive in order, and the answer's figures are
// read.
TEST(WorkerLanguageModelRuntimeTests, LoadProgressMessagesRoundTripFromAScriptedWorker)
{
    QtScheduler scheduler;
    InferenceClient::Options options;
    options.workerProgram = test::inferenceWorkerPath();
    options.environment.insert(QStringLiteral("PLOXEN_INFERENCE_TEST_ENGINES"), QStringLiteral("1"));
    InferenceClient client(options, scheduler);
    WorkerLanguageModelRuntime scripted(client, {}, QStringLiteral("diagnostic"));
    QList<double> fractions;
    auto loaded = test::resultOnEventLoop(scripted.load(QStringLiteral("/models/any.gguf"), [&](double f) { fractions << f; },
                                                        CancellationToken()));
    ASSERT_TRUE(loaded && loaded->ok()) << loaded->error().message.toStdString();
    EXPECT_EQ(fractions, (QList<double>{0.25, 0.6, 1.0}));
    EXPECT_EQ(loaded->value().parameterCount, 3 * 1048576);
    EXPECT_EQ(loaded->value().loadMs, 7);
}

}  // namespace
}  // namespace ploxen
