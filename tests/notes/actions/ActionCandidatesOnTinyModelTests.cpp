// The model's action candidates asked of the real on-device runtime: the worker and llama.cpp on
// the tiny random model, whose words are noise. Both attempts reach the model, with the JSON
// extraction task and then its strict form, and noise gives no candidate.

#include "notes/actions/ActionExtractor.h"

#include "inference/InferenceClient.h"
#include "llm/LanguageModelRuntime.h"
#include "llm/LocalLLMProcessor.h"
#include "platform/Scheduler.h"
#include "support/BuildPaths.h"
#include "support/EventLoop.h"
#include "support/LogCapture.h"
#include "support/RealComponents.h"
#include "support/TaskResult.h"
#include "support/TinyGgufModel.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ploxen;

// The parts are stacked from the worker client up to the extractor, and each is handed the one
// below it by reference or pointer, so the order of the locals matters: the upper ones are
// destroyed first.
TEST(ActionCandidatesOnTinyModel, BothAttemptsReachTheRealRuntimeAndNoiseGivesNoCandidate)
{
    if (!test::llamaCppInstalled())
        PLOXEN_MISSING_REAL_COMPONENT() << test::llamaCppUnavailableReason().toStdString();
    QTemporaryDir folder;
    const QString modelPath = folder.filePath(QStringLiteral("tiny.gguf"));
    ASSERT_TRUE(test::writeTinyGgufModel(modelPath)) << test::tinyGgufUnavailableReason().toStdString();
    QtScheduler scheduler;
    InferenceClient::Options options;
    options.workerProgram = test::inferenceWorkerPath();
    options.environment.insert(QStringLiteral("PLOXEN_INFERENCE_TEST_ENGINES"), QStringLiteral("1"));
    options.environment.insert(QStringLiteral("PLOXEN_LLAMA_CPP_FOLDER"), test::llamaCppTestFolder());
    InferenceClient client(options, scheduler);
    WorkerLanguageModelRuntime runtime(client);
    LocalLLMProcessor::Dependencies dependencies;
    dependencies.runtime = &runtime;
    // Reports each variable as unset, so settings on the machine running the test cannot steer the
    // processor.
    dependencies.environment = [](const QString&) { return std::optional<QString>(); };
    // Any model resolves to the tiny file; the enum value chosen below is only a label here, and
    // no real weights are needed.
    dependencies.modelFile = [&](LocalLLMModel) { return std::optional<QString>(modelPath); };
    dependencies.selectedModel = [] { return std::optional<LocalLLMModel>(LocalLLMModel::qwen3_5_08b_4bit); };
    LocalLLMProcessor processor(dependencies);
    // The model is loaded up front because the extractor asks isAvailable() before it generates
    // anything. A timeout counts as a failed load through value_or(false).
    ASSERT_TRUE(test::resultOnEventLoop(processor.ensureModelLoaded(LocalLLMModel::qwen3_5_08b_4bit)).value_or(false));

    QList<LLMTaskType> tasks;
    ActionExtractor::Operations operations;
    operations.isModelAvailable = [&] { return processor.isAvailable(); };
    // The coroutine uses its captures by reference after it suspends, so the processor, `tasks`
    // and the stored lambda must outlive the call; all are locals of the test, which waits for the
    // result.
    operations.generateJson = [&](QString text, bool strict) -> QCoro::Task<Result<QString, QString>> {
        LocalLLMPolishRequest request;
        request.text = std::move(text);
        request.task = strict ? LLMTaskType::jsonExtractStrict : LLMTaskType::jsonExtract;
        request.reasoningMode = LocalLLMReasoningMode::fast;
        // A small budget keeps the run short, since the output is noise however long it gets.
        request.preferredTokenBudget = 24;
        // Noted before the request is moved into the call below, after which its task may no
        // longer be read.
        tasks << *request.task;
        const Result<QString, LocalLLMError> reply = co_await processor.polishUsingSelectedModel(std::move(request));
        if (!reply.ok())
            co_return failure(reply.error().description());
        co_return reply.value();
    };
    // Capturing starts after the load, so the log holds the lines of the extraction alone.
    test::LogCapture log;
    const ActionExtractor extractor(operations);
    const auto candidates =
        test::resultOnEventLoop(extractor.extractActionCandidates(QStringLiteral("Dentist tomorrow at nine")), std::chrono::seconds(120));
    ASSERT_TRUE(candidates);
    EXPECT_TRUE(candidates->isEmpty());
    // An empty result alone could also mean that the model was never asked. The two tasks in
    // order, and the absence of the "not available" line, show that both prompts were sent.
    EXPECT_EQ(tasks, (QList<LLMTaskType>{LLMTaskType::jsonExtract, LLMTaskType::jsonExtractStrict}));
    EXPECT_FALSE(log.contains(QStringLiteral("LLM not available")));
}
