// The runner's on-device lanes on the real worker and llama.cpp with the tiny random model: the
// warm lane never loads a model but serves a loaded one at once, the fallback loads it and answers,
// and a time limit stops the generation (the worker sees the cancellation at its next token) so the
// next run works.

#include "commands/TextCommandRunner.h"

#include "commands/textcommand/TextCommandServices.h"
#include "commands/textcommand/TextCommandTimeLimit.h"
#include "inference/InferenceClient.h"
#include "llm/LocalLLMProcessor.h"
#include "platform/Scheduler.h"

#include "support/BuildPaths.h"
#include "support/LogCapture.h"
#include "support/QtPrinters.h"
#include "support/RealComponents.h"
#include "support/TaskResult.h"
#include "support/TinyGgufModel.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace ploxen {
namespace {

// Runs the runner's on-device lanes against a worker process and a generated GGUF file. A request
// goes from the runner through the shared services to the processor, then over the runtime to the
// client that starts the worker. gtest builds a new fixture for each test, so a model loaded in
// one test is not there in the next, and each test decides itself when the first load happens. The
// checks read the lane that answered, the log lines and the client's count of worker starts.
class TextCommandLocalLanesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!test::llamaCppInstalled())
            PLOXEN_MISSING_REAL_COMPONENT() << test::llamaCppUnavailableReason().toStdString();
        modelPath = folder.filePath(QStringLiteral("tiny.gguf"));
        ASSERT_TRUE(test::writeTinyGgufModel(modelPath)) << test::tinyGgufUnavailableReason().toStdString();
        InferenceClient::Options options;
        options.workerProgram = test::inferenceWorkerPath();
        // The client is made from these options, so the environment has to be complete before that
        // line.
        options.environment.insert(QStringLiteral("PLOXEN_INFERENCE_TEST_ENGINES"), QStringLiteral("1"));
        options.environment.insert(QStringLiteral("PLOXEN_LLAMA_CPP_FOLDER"), test::llamaCppTestFolder());
        client = std::make_unique<InferenceClient>(options, scheduler);
        // Random weights could produce an end token at any step. Ignoring it keeps a generation
        // going up to its token budget, which the time-limit test depends on: a run that ended
        // early would succeed before its 400 ms were over.
        runtime = std::make_unique<WorkerLanguageModelRuntime>(*client, QJsonObject{{QStringLiteral("ignoreEndOfGeneration"), true}});
        LocalLLMProcessor::Dependencies dependencies;
        dependencies.runtime = runtime.get();
        // Answers nothing for every name, so variables set on the machine running the tests do not
        // reach the processor this way.
        dependencies.environment = [](const QString&) { return std::optional<QString>(); };
        // Whichever model is asked for, the file is the tiny one. The model name in the results
        // and log lines below is therefore only a label for random weights.
        dependencies.modelFile = [this](LocalLLMModel) { return std::optional<QString>(modelPath); };
        dependencies.selectedModel = [] { return std::optional<LocalLLMModel>(LocalLLMModel::qwen3_5_08b_4bit); };
        processor = std::make_unique<LocalLLMProcessor>(dependencies);

        TextCommandServices services;
        services.scheduler = &scheduler;
        // Only the on-device lanes can answer: nobody is signed in and no key is saved.
        services.laneSettings = [] {
            return TextCommandRunner::LaneSettings{QStringLiteral("openai-managed-gpt-5.4-mini"), false, true};
        };
        TextCommandServices::bindOnDeviceModel(services, processor.get(),
                                               [] { return std::optional<LocalLLMModel>(LocalLLMModel::qwen3_5_08b_4bit); });
        // Copies the filled-in services into a const object, so they must be complete by now: a
        // later change to the local struct would not reach the runner. The time-limit test calls
        // this same object directly and so takes the same route to the model.
        onDevice = std::make_shared<const TextCommandServices>(services);
        runner = std::make_unique<TextCommandRunner>(onDevice);
    }

    static TextCommandRequest rephrase()
    {
        return TextCommandRunner::rephraseRequest(QStringLiteral("we meet friday at ten"), QStringLiteral("Be formal."),
                                                  DeliveryTarget::replaceSelection, true);
    }

    // Members are destroyed in reverse order, so each one is declared after what it uses: the
    // processor holds a raw pointer to the runtime, the runtime is built on the client, and the
    // client on the scheduler.
    QTemporaryDir folder;
    QString modelPath;
    QtScheduler scheduler;
    std::unique_ptr<InferenceClient> client;
    std::unique_ptr<WorkerLanguageModelRuntime> runtime;
    std::unique_ptr<LocalLLMProcessor> processor;
    std::shared_ptr<const TextCommandServices> onDevice;
    std::unique_ptr<TextCommandRunner> runner;
};

TEST_F(TextCommandLocalLanesTest, TheWarmLaneNeverLoadsTheFallbackLoadsAndThenTheWarmLaneAnswers)
{
    test::LogCapture log;
    const auto cold = test::resultOnEventLoop(runner->execute(rephrase()));
    ASSERT_TRUE(cold.has_value());
    ASSERT_TRUE(cold->ok()) << cold->error().description.toStdString();
    EXPECT_EQ(cold->value().laneUsed, QStringLiteral("local-fallback"));
    EXPECT_EQ(cold->value().modelUsed, QStringLiteral("local-qwen3.5"));
    // The lane's label names no model: the text's writer is the model that generated it.
    EXPECT_EQ(cold->value().writtenBy, (TextModelRun{toString(LocalLLMModel::qwen3_5_08b_4bit), true}));
    EXPECT_FALSE(cold->value().cleanOutput.isEmpty());
    // The warm lane was tried first and gave up as unavailable; the next check shows the fallback
    // finishing the same command.
    EXPECT_TRUE(log.contains(QStringLiteral(
        "lane=local tokenSource=on-device model=local-selected-model timeoutMs=10000 httpStatus=- finishReason=- fallbackReason=unavailable")));
    EXPECT_TRUE(log.contains(QStringLiteral("lane=local-fallback tokenSource=on-device-fallback model=local-qwen3.5 timeoutMs=10000 "
                                            "httpStatus=- finishReason=stop fallbackReason=-")));

    // The fallback warmed the model: the fast lane takes it now.
    const auto warm = test::resultOnEventLoop(runner->execute(rephrase()));
    ASSERT_TRUE(warm.has_value());
    ASSERT_TRUE(warm->ok()) << warm->error().description.toStdString();
    EXPECT_EQ(warm->value().laneUsed, QStringLiteral("local"));
    EXPECT_EQ(warm->value().fallbackReason, std::nullopt);
    // Both commands shared one worker process. A crash or restart between them would make this 2.
    EXPECT_EQ(client->workerStarts(), 1);
}

TEST_F(TextCommandLocalLanesTest, AModelLoadedFromTheSettingsServesTheFirstCommandOnTheWarmLane)
{
    // The settings and the onboarding load the model without priming it.
    ASSERT_TRUE(test::resultOnEventLoop(processor->ensureModelLoaded(LocalLLMModel::qwen3_5_08b_4bit)).value_or(false));
    // Guards the point of the test: the model is loaded but not primed, so an answer from the
    // local lane shows that loading alone is enough.
    ASSERT_FALSE(processor->isInteractivelyPrimedForDiagnostics(LocalLLMModel::qwen3_5_08b_4bit));
    test::LogCapture log;
    const auto first = test::resultOnEventLoop(runner->execute(rephrase()));
    ASSERT_TRUE(first.has_value());
    ASSERT_TRUE(first->ok()) << first->error().description.toStdString();
    EXPECT_EQ(first->value().laneUsed, QStringLiteral("local"));
    EXPECT_EQ(first->value().fallbackReason, std::nullopt);
    EXPECT_FALSE(log.contains(QStringLiteral("fallbackReason=unavailable")));
}

TEST_F(TextCommandLocalLanesTest, ALimitStopsTheGenerationAndTheNextRunWorks)
{
    LocalLLMPolishRequest request;
    request.text = QStringLiteral("the meeting is moved to Friday at ten");
    request.task = LLMTaskType::summarize;
    request.systemPrompt = QStringLiteral("summarize");
    // Far more tokens than 400 ms should allow, so the limit ends the run and not the budget.
    request.preferredTokenBudget = 100000;
    // Captures the request by reference, so the smaller budget set further down applies to the
    // second call.
    const auto generate = [&](int limit) {
        return TextCommandTimeLimit::runWithTimeout(scheduler, limit, [&](CancellationToken token) -> QCoro::Task<Result<QString, TextCommandError>> {
            Result<QString, LocalLLMError> text = co_await onDevice->generateLocally(request, false, token);
            // A model failure gets code 0 and its own domain, so it cannot pass for the -30 that
            // the timeout check expects.
            if (!text.ok())
                co_return Result<QString, TextCommandError>(failure(TextCommandError{QStringLiteral("LocalLLMProcessor"), 0, text.error().description()}));
            co_return Result<QString, TextCommandError>(text.value());
        });
    };
    // Loaded first, so the limit falls inside the generation.
    ASSERT_TRUE(test::resultOnEventLoop(processor->ensureModelLoaded(LocalLLMModel::qwen3_5_08b_4bit)).value_or(false));
    QElapsedTimer elapsed;
    elapsed.start();
    const auto overdue = test::resultOnEventLoop(generate(400));
    ASSERT_TRUE(overdue.has_value());
    ASSERT_FALSE(overdue->ok());
    EXPECT_EQ(overdue->error(), (TextCommandError{QStringLiteral("TextCommandRunner"), -30, QStringLiteral("Timed out after 400ms")}));
    // The clock starts after the load, so this bounds the 400 ms limit plus the time to return.
    EXPECT_LT(elapsed.elapsed(), 3000);

    request.preferredTokenBudget = 8;
    const auto next = test::resultOnEventLoop(generate(20000));
    ASSERT_TRUE(next.has_value());
    ASSERT_TRUE(next->ok()) << next->error().description.toStdString();
    // The limit ended one generation and not the process: the second run used the worker that had
    // been cancelled.
    EXPECT_EQ(client->workerStarts(), 1);
}

}  // namespace
}  // namespace ploxen
