/*
 * Drives the local language-model processor through polishing, retries, queuing, downloads,
 * loading, eviction, warm-up, priming and unloading, with a scripted runtime in place of a real
 * model. The fixture owns that runtime and a processor wired to it by a pointer and callbacks;
 * tests that need other hooks build a second processor over the same runtime. A test scripts
 * replies or load errors, starts a coroutine, turns the event loop until it ends, then checks the
 * outcome and what the runtime recorded. Those records grow in call order, so they are cleared, or
 * the runtime replaced, where old entries would upset a check.
 */
#include "llm/LocalLLMProcessor.h"

#include "llm/LanguageModelRuntimeFake.h"
#include "llm/LocalLLMWarmupPolicy.h"
#include "support/EventLoop.h"
#include "support/LogCapture.h"
#include "support/TaskResult.h"

#include <QHash>

#include <map>
#include <set>
#include <vector>

#include <gtest/gtest.h>

namespace ploxen {
namespace {

using Fake = test::LanguageModelRuntimeFake;

// Twelve words and more: long enough for the content-loss test.
const QString kProcessorLongInput =
    QStringLiteral("alpha beta gamma delta epsilon zeta eta theta iota kappa lambda mu");
// The last five of the twelve words above. Alpha to eta, the first seven, are missing, which is
// what the processor has to notice as a lost head when this comes back as the model's answer.
const QString kProcessorLostHead = QStringLiteral("Theta iota kappa lambda mu.");

// googletest builds a new fixture for each test, so scripted replies, recorded requests and the
// selection do not carry over from one test to the next. Nothing is loaded at the start; a test
// that needs the 0.8B model ready calls loadModel() first.
class LocalLLMProcessorTests : public ::testing::Test {
protected:
    LocalLLMProcessorTests()
    {
        LocalLLMProcessor::Dependencies dependencies;
        // The processor keeps this address, not a copy. A test can therefore assign a new Fake to
        // the member between scenarios and the processor goes on with the new script and empty
        // records.
        dependencies.runtime = &runtime;
        // Looked up at call time, so a variable inserted after construction still takes effect.
        // The contains check keeps an unset variable apart from an empty one, because QHash::value
        // would return an empty string for both.
        dependencies.environment = [this](const QString& name) -> std::optional<QString> {
            if (!environment.contains(name))
                return std::nullopt;
            return environment.value(name);
        };
        // Each model has a file, so no load of the fixture's processor needs a download. The
        // model's id has a folder part: the 0.8B model gives /models/tuskel-trained/Kettrin.gguf,
        // the path later checks compare with.
        dependencies.modelFile = [](LocalLLMModel model) -> std::optional<QString> {
            return QStringLiteral("/models/") + toString(model) + QStringLiteral(".gguf");
        };
        // Reads the member on each call, so a test changes the selection by assigning selected, or
        // clears it with reset(), without building a new processor.
        dependencies.selectedModel = [this] { return selected; };
        processor = std::make_unique<LocalLLMProcessor>(dependencies);
    }

    // Loads the model that polish() below asks for. ASSERT_TRUE in a helper returns from the
    // helper only, so the calling test carries on to its own checks after a failed load.
    void loadModel()
    {
        // resultOnEventLoop gives an optional; value_or(false) turns a missing result into a
        // failed load instead of reading an empty optional.
        ASSERT_TRUE(test::resultOnEventLoop(processor->ensureModelLoaded(LocalLLMModel::qwen3_5_08b_4bit)).value_or(false));
    }

    // Runs one request to its end on the event loop. It names the 0.8B model outright and so does
    // not depend on selected. It blocks until the result is there, so tests that need two runs at
    // once, or a held reply, call the processor directly.
    Result<QString, LocalLLMError> polish(LocalLLMPolishRequest request)
    {
        auto result = test::resultOnEventLoop(processor->polish(LocalLLMModel::qwen3_5_08b_4bit, std::move(request)));
        EXPECT_TRUE(result.has_value());
        // With no result the expectation above has already failed the test; a default error is
        // returned so that callers can still read ok() or error().
        return result ? *result : Result<QString, LocalLLMError>(failure(LocalLLMError{}));
    }

    // Sets the text, task and mode and leaves the other fields at their defaults. Tests for the
    // compact prompt or an own system prompt set those fields on the returned request.
    static LocalLLMPolishRequest request(QString text, LLMTaskType task,
                                         LocalLLMReasoningMode mode = LocalLLMReasoningMode::fast)
    {
        LocalLLMPolishRequest r;
        r.text = std::move(text);
        r.task = task;
        r.reasoningMode = mode;
        return r;
    }

    // The user message is the last one in the request, whether or not a system message comes
    // before it. The list must not be empty, since last() has no result for an empty array.
    static QString userContent(const LanguageModelRequest& request)
    {
        return request.messages.last().toObject().value(QStringLiteral("content")).toString();
    }

    // Declared before processor, so it is destroyed after it: members go in reverse order, and the
    // processor holds a pointer to this runtime and callbacks that read the two members below it.
    Fake runtime;
    QHash<QString, QString> environment;
    std::optional<LocalLLMModel> selected = LocalLLMModel::qwen3_5_08b_4bit;
    std::unique_ptr<LocalLLMProcessor> processor;
};

// Follows one model through three tasks and both reasoning modes, reading the request the runtime
// received after each run. The runs share the loaded model, and the prefix cache switch changes
// halfway through.
TEST_F(LocalLLMProcessorTests, StreamsPreviewsByTaskAndRunsTheModeProfile)
{
    loadModel();
    // One reply in two chunks. The chunk border is what makes the streaming steps visible in the
    // previews below.
    runtime.replies = {Fake::Reply{{QStringLiteral("Short "), QStringLiteral("summary.")}}};
    QStringList previews;
    QObject::connect(processor.get(), &LocalLLMProcessor::streamingPartialOutputChanged,
                     [&](const QString& text) { previews << text; });

    auto summary = polish(request(QStringLiteral("a long text"), LLMTaskType::summarize));
    ASSERT_TRUE(summary.ok());
    EXPECT_EQ(summary.value(), QStringLiteral("Short summary."));
    // Each preview holds the whole text so far, not the newest chunk. The empty one comes first
    // and wipes what an earlier run may have left on screen.
    EXPECT_EQ(previews, (QStringList{QString(), QStringLiteral("Short "), QStringLiteral("Short summary.")}));
    // A reference into the runtime's list. It is read completely before the next polish adds a
    // request, because growing the list may move its elements.
    const LanguageModelRequest& fast = runtime.requests.last();
    EXPECT_EQ(fast.modelPath, QStringLiteral("/models/tuskel-trained/Kettrin.gguf"));
    EXPECT_TRUE(fast.disableThinking);
    EXPECT_TRUE(fast.usePrefixCache);
    EXPECT_EQ(fast.profile, LLMInferenceProfiles::defaultProfile(LocalLLMReasoningMode::fast));
    EXPECT_EQ(fast.maxTokens, 96);

    previews.clear();
    // Set after the processor was built and after its first run: the value counts from the next
    // request, which is why the first request used the cache and this one does not.
    environment.insert(QStringLiteral("PLOXEN_PREFIX_CACHE"), QStringLiteral("0"));
    ASSERT_TRUE(polish(request(QStringLiteral("a text"), LLMTaskType::cleanup, LocalLLMReasoningMode::thinking)).ok());
    EXPECT_EQ(previews, QStringList{QString()});  // cleanup streams no preview
    const LanguageModelRequest& thinking = runtime.requests.last();
    EXPECT_FALSE(thinking.disableThinking);
    EXPECT_FALSE(thinking.usePrefixCache);
    EXPECT_EQ(thinking.profile.kvBits, 8);
    EXPECT_EQ(thinking.maxTokens, 384);
    // In thinking mode the instruction to give only the result closes the user message, so it is
    // the last thing the model reads before it answers.
    EXPECT_TRUE(userContent(thinking).endsWith(QStringLiteral("output ONLY the final user-facing result.")));

    // A compact prompt only serves clean-up and rewrite.
    LocalLLMPolishRequest format = request(QStringLiteral("x"), LLMTaskType::format);
    // The flag is only a wish. For the format task the request still carries the full
    // post-processor instructions inside its user message.
    format.preferCompactDictationPrompt = true;
    ASSERT_TRUE(polish(format).ok());
    EXPECT_TRUE(userContent(runtime.requests.last()).contains(QStringLiteral("You are a local text post-processor.")));
    LocalLLMPolishRequest cleanup = request(QStringLiteral("x"), LLMTaskType::cleanup);
    cleanup.preferCompactDictationPrompt = true;
    cleanup.systemPrompt = QStringLiteral("ignored for the compact prompt");
    ASSERT_TRUE(polish(cleanup).ok());
    // In the compact form the instructions move to a system message and the user message is just
    // the heading and the text, so x becomes the heading, a line break and x. The caller's own
    // system prompt appears in neither.
    const QJsonArray messages = runtime.requests.last().messages;
    ASSERT_EQ(messages.size(), 2);
    EXPECT_TRUE(messages.first().toObject().value(QStringLiteral("content")).toString().contains(QStringLiteral("You clean dictated text.")));
    EXPECT_EQ(messages.last().toObject().value(QStringLiteral("content")).toString(), QStringLiteral("[TEXT TO PROCESS]\nx"));
}

// Two reasons lead to a second generation: reasoning text leaking into the answer, and an answer
// that dropped the start of the input. Each adds its own developer note to the prompt, and the
// table checks which note was sent, how many generations ran and which text wins.
TEST_F(LocalLLMProcessorTests, RetriesALeakWithTheFastProfileAndALossWithTheContentRule)
{
    loadModel();
    struct Case {
        // Labels failures, and also tells the loop below which kind of retry to expect.
        const char* name;
        LLMTaskType task;
        LocalLLMReasoningMode mode;
        QList<Fake::Reply> replies;
        QString expected;
        // Requests the runtime must have seen in total: 1 for an answer accepted at once, 2 when a
        // retry followed. No case goes beyond one retry.
        int generations;
    };
    // Where a case lists one reply but two generations, that reply has to serve the retry as well,
    // so the head is lost twice. The tasks then part: a clean-up falls back to the full input, as
    // the user's words must survive, while a rewrite keeps its first answer. Alpha beta gamma
    // delta, the rest. counts as recovered because it begins like the input.
    const std::vector<Case> cases{
        {"a think block leaks, also in thinking mode", LLMTaskType::rewrite, LocalLLMReasoningMode::thinking,
         {Fake::Reply{{QStringLiteral("<think>plan</think>Hi.")}}, Fake::Reply{{QStringLiteral("Hello.")}}},
         QStringLiteral("Hello."), 2},
        {"an empty answer without leak stays empty", LLMTaskType::rewrite, LocalLLMReasoningMode::fast,
         {Fake::Reply{{QStringLiteral("  ")}}}, QString(), 1},
        {"a clean-up that loses its head twice keeps the input", LLMTaskType::cleanup, LocalLLMReasoningMode::fast,
         {Fake::Reply{{kProcessorLostHead}}}, kProcessorLongInput, 2},
        {"a rewrite that loses its head twice keeps the first answer", LLMTaskType::rewrite, LocalLLMReasoningMode::fast,
         {Fake::Reply{{kProcessorLostHead}}}, kProcessorLostHead, 2},
        {"the preservation retry recovers", LLMTaskType::cleanup, LocalLLMReasoningMode::fast,
         {Fake::Reply{{kProcessorLostHead}}, Fake::Reply{{QStringLiteral("Alpha beta gamma delta, the rest.")}}},
         QStringLiteral("Alpha beta gamma delta, the rest."), 2},
        {"a failing preservation retry of a clean-up keeps the input", LLMTaskType::cleanup, LocalLLMReasoningMode::fast,
         {Fake::Reply{{kProcessorLostHead}},
          Fake::Reply{{}, LanguageModelError{LanguageModelError::Kind::workerLost, QStringLiteral("gone")}}},
         kProcessorLongInput, 2},
    };
    for (const Case& c : cases) {
        // Starts each case with empty records, so requests.size() is the number of generations of
        // this case alone. The processor still counts its model as loaded, so no case needs a new
        // load.
        runtime = Fake();
        runtime.replies = c.replies;
        auto result = polish(request(kProcessorLongInput, c.task, c.mode));
        // ok() must hold for the case with the lost worker too: a retry that fails does not turn a
        // usable fallback into an error.
        ASSERT_TRUE(result.ok()) << c.name;
        EXPECT_EQ(result.value(), c.expected) << c.name;
        ASSERT_EQ(runtime.requests.size(), c.generations) << c.name;
        if (c.generations == 2) {
            const LanguageModelRequest& retry = runtime.requests.last();
            // A case with two generations must have leak in its name exactly when it expects the
            // output safety retry. The case named without leak matches as well, but it has one
            // generation and does not get here.
            const bool leakRetry = QString::fromUtf8(c.name).contains(QStringLiteral("leak"));
            EXPECT_EQ(userContent(retry).contains(QStringLiteral("DEVELOPER (OUTPUT SAFETY)")), leakRetry) << c.name;
            EXPECT_EQ(userContent(retry).contains(QStringLiteral("DEVELOPER (CONTENT PRESERVATION)")), !leakRetry) << c.name;
            if (leakRetry) {
                EXPECT_EQ(retry.profile, LLMInferenceProfiles::defaultProfile(LocalLLMReasoningMode::fast)) << c.name;
                EXPECT_TRUE(retry.disableThinking) << c.name;
            } else {
                // The preservation retry gets 128 tokens on top of the first run's 96, so 224, to
                // leave room for the content that was missing.
                EXPECT_EQ(retry.maxTokens, 96 + 128) << c.name;
            }
        }
    }
    // No path through the retries, failed ones included, may leave the processor marked as busy.
    EXPECT_FALSE(processor->isInferenceInFlight());
}

// Covers the single generation slot: a second request queues behind the first, and both a deadline
// and process termination have to end a run that the runtime would otherwise hold without end.
TEST_F(LocalLLMProcessorTests, RunsOneAtATimeAndTheDeadlineOrQuitStopsTheRunningGeneration)
{
    loadModel();
    // The runtime holds the first reply until release() is called, which is what isHolding()
    // reports. That freezes the first run in the middle so the queue behind it can be examined.
    runtime.replies = {Fake::Reply{{QStringLiteral("first")}, std::nullopt, true, true},
                       Fake::Reply{{QStringLiteral("second")}}};
    std::optional<Result<QString, LocalLLMError>> first;
    std::optional<Result<QString, LocalLLMError>> second;
    // The task and the slot pointer are parameters, so they live in the coroutine's own frame
    // while it is suspended; the lambda captures nothing that could go away. The optional behind
    // the pointer has to outlive the run.
    auto collect = [](QCoro::Task<Result<QString, LocalLLMError>> task,
                      std::optional<Result<QString, LocalLLMError>>* slot) -> QCoro::Task<void> {
        slot->emplace(co_await std::move(task));
    };
    auto a = collect(processor->polish(LocalLLMModel::qwen3_5_08b_4bit, request(QStringLiteral("one"), LLMTaskType::cleanup)), &first);
    auto b = collect(processor->polish(LocalLLMModel::qwen3_5_08b_4bit, request(QStringLiteral("two"), LLMTaskType::cleanup)), &second);
    ASSERT_TRUE(test::waitUntil([&] { return runtime.isHolding(); }));
    // Gives the second request the chance to start. Without these turns of the loop a count of 1
    // could merely mean that it had not been scheduled yet.
    test::processEvents();
    EXPECT_EQ(runtime.requests.size(), 1);  // the second waits for its turn
    runtime.release();
    ASSERT_TRUE(test::waitUntil([&] { return first && second; }));
    EXPECT_EQ(first->value(), QStringLiteral("first"));
    EXPECT_EQ(second->value(), QStringLiteral("second"));

    // The polisher's deadline stops the generation; the run ends as cancelled and frees its turn.
    runtime = Fake();
    runtime.replies = {Fake::Reply{{QStringLiteral("slow")}, std::nullopt, true, true}, Fake::Reply{{QStringLiteral("next")}}};
    // The old result has to go first, or the wait for first.has_value() would succeed at once with
    // the answer of the previous scenario.
    first.reset();
    auto c = collect(processor->polish(LocalLLMModel::qwen3_5_08b_4bit, request(QStringLiteral("one"), LLMTaskType::cleanup)), &first);
    ASSERT_TRUE(test::waitUntil([&] { return runtime.isHolding(); }));
    // release() is not called in this scenario, so the run can only end through this call.
    processor->cancelActiveInferenceForDeadline();
    ASSERT_TRUE(test::waitUntil([&] { return first.has_value(); }));
    ASSERT_FALSE(first->ok());
    EXPECT_EQ(first->error().kind, LocalLLMError::Kind::cancelled);
    // Had the cancelled run kept its turn, this request would wait behind it; the answer next
    // shows that the slot was given back.
    EXPECT_EQ(polish(request(QStringLiteral("two"), LLMTaskType::cleanup)).value(), QStringLiteral("next"));

    // Quitting stops the running generation and the waiting one at once, without an event loop of
    // its own, and refuses later runs.
    runtime = Fake();
    runtime.replies = {Fake::Reply{{QStringLiteral("slow")}, std::nullopt, true, true}};
    first.reset();
    second.reset();
    auto d = collect(processor->polish(LocalLLMModel::qwen3_5_08b_4bit, request(QStringLiteral("one"), LLMTaskType::cleanup)), &first);
    auto e = collect(processor->polish(LocalLLMModel::qwen3_5_08b_4bit, request(QStringLiteral("two"), LLMTaskType::cleanup)), &second);
    ASSERT_TRUE(test::waitUntil([&] { return runtime.isHolding(); }));
    // Called while one request is generating and one is queued. Both results are still delivered
    // to their callers, as cancelled, so no awaiting coroutine is left hanging.
    processor->prepareForProcessTermination();
    ASSERT_TRUE(test::waitUntil([&] { return first && second; }));
    EXPECT_EQ(first->error().kind, LocalLLMError::Kind::cancelled);
    EXPECT_EQ(second->error().kind, LocalLLMError::Kind::cancelled);
    // The queued request ended without reaching the runtime.
    EXPECT_EQ(runtime.requests.size(), 1);
    // Termination is a lasting state: the model had been loaded, yet the new request is turned
    // down as cancelled.
    EXPECT_EQ(polish(request(QStringLiteral("three"), LLMTaskType::cleanup)).error().kind, LocalLLMError::Kind::cancelled);
    EXPECT_FALSE(processor->isInferenceInFlight());
}

// Walks through the ways a request can fail and checks that each has its own error kind or text.
// The caller gets a short kind, while the detail of a failed load is kept in the model's status.
TEST_F(LocalLLMProcessorTests, FailuresAreTypedAndAFailedLoadKeepsNothingInMemory)
{
    // Not loaded, no selection, a failed load.
    EXPECT_EQ(polish(request(QStringLiteral("x"), LLMTaskType::cleanup)).error().kind, LocalLLMError::Kind::modelNotLoaded);
    // Clears the selection that the entry without a model argument relies on, which leads to a
    // message for the user and not to a load of some other model.
    selected.reset();
    auto unselected = test::resultOnEventLoop(processor->polishUsingSelectedModel(request(QStringLiteral("x"), LLMTaskType::cleanup)));
    EXPECT_EQ(unselected->error().description(),
              QStringLiteral("Pick a local model again in Advanced settings before using on-device AI."));
    selected = LocalLLMModel::qwen3_5_2b_4bit;
    runtime.loadError = LanguageModelError{LanguageModelError::Kind::outOfMemory, QStringLiteral("needs 2000 MB")};
    auto failedLoad = test::resultOnEventLoop(processor->polishUsingSelectedModel(request(QStringLiteral("x"), LLMTaskType::cleanup)));
    // The caller learns only that the model is not loaded. The out-of-memory message is found in
    // status(), checked below.
    EXPECT_EQ(failedLoad->error().kind, LocalLLMError::Kind::modelNotLoaded);
    // A model that does not fit in memory cannot run on this computer: the kind says so.
    EXPECT_EQ(processor->status(LocalLLMModel::qwen3_5_2b_4bit),
              LocalLLMStatus::error(QStringLiteral("needs 2000 MB"), SetupFailureKind::unsupported));
    // The failed load is still followed by one unload of its own file, so no part of the model
    // stays behind in the runtime.
    EXPECT_EQ(runtime.unloads, QStringList{QStringLiteral("/models/tuskel-trained/Obrasel.gguf")});

    // The selected model loads on demand; a lost worker is an inference error with its reason.
    runtime.loadError.reset();
    runtime.replies = {Fake::Reply{{}, LanguageModelError{LanguageModelError::Kind::workerLost, QStringLiteral("worker crashed")}},
                       Fake::Reply{{QStringLiteral("fine")}}};
    auto lost = test::resultOnEventLoop(processor->polishUsingSelectedModel(request(QStringLiteral("x"), LLMTaskType::cleanup)));
    // Losing the worker fails the request, not the model: the status stays ready and the next
    // request below gets its answer.
    EXPECT_EQ(processor->status(LocalLLMModel::qwen3_5_2b_4bit), LocalLLMStatus::ready());
    EXPECT_EQ(lost->error().description(), QStringLiteral("Inference failed: worker crashed"));
    EXPECT_EQ(test::resultOnEventLoop(processor->polishUsingSelectedModel(request(QStringLiteral("x"), LLMTaskType::cleanup)))->value(),
              QStringLiteral("fine"));
    // Filled in by a real request, not by the load, so it is checked only after a polish has run.
    EXPECT_TRUE(processor->preparationMetrics(LocalLLMModel::qwen3_5_2b_4bit)->firstInferenceMs.has_value());
    EXPECT_EQ(processor->preparationMetrics(LocalLLMModel::qwen3_5_2b_4bit)->containerLoadMs, 3);
}

// Takes the same model through a download that fails and then one that works, on one processor, to
// show that the first failure leaves nothing behind that blocks the second.
TEST_F(LocalLLMProcessorTests, AMissingModelIsDownloadedWithProgressBeforeItLoads)
{
    QList<LocalLLMStatus> statuses;
    // Switches the download hook: while it holds a message the download fails with it, and once it
    // is reset the download succeeds. The hook captures it by reference.
    std::optional<QString> downloadFailure = QStringLiteral("The trained model download catalogue is invalid or missing.");
    LocalLLMProcessor::Dependencies dependencies;
    dependencies.runtime = &runtime;
    dependencies.environment = [](const QString&) { return std::optional<QString>(); };
    // Says that no model is on disk, which is what sends a load to the download hook.
    dependencies.modelFile = [](LocalLLMModel) { return std::optional<QString>(); };
    dependencies.selectedModel = [] { return std::optional<LocalLLMModel>(LocalLLMModel::qwen3_5_08b_4bit); };
    dependencies.download = [&downloadFailure](LocalLLMModel model, std::function<void(double)> progress,
                                               CancellationToken) -> QCoro::Task<Result<QString, LocalLLMDownloadFailure>> {
        if (downloadFailure)
            co_return Result<QString, LocalLLMDownloadFailure>(failure(LocalLLMDownloadFailure{*downloadFailure, SetupFailureKind::verification}));
        progress(0.5);
        progress(1.0);
        co_return Result<QString, LocalLLMDownloadFailure>(QStringLiteral("/downloaded/") + toString(model) + QStringLiteral(".gguf"));
    };
    LocalLLMProcessor downloading(dependencies);
    QObject::connect(&downloading, &LocalLLMProcessor::statusChanged,
                     [&](LocalLLMModel model) { statuses << downloading.status(model); });

    // value_or takes the value that fails the check, here true, so a load that gives no result
    // cannot pass for one that was refused.
    EXPECT_FALSE(test::resultOnEventLoop(downloading.ensureModelLoaded(LocalLLMModel::qwen3_5_08b_4bit)).value_or(true));
    // The download's failure kind travels with the error, so screens never read the message's words.
    EXPECT_EQ(downloading.status(LocalLLMModel::qwen3_5_08b_4bit),
              LocalLLMStatus::error(*downloadFailure, SetupFailureKind::verification));
    // Without a file the runtime must not be asked to load at all.
    EXPECT_TRUE(runtime.loads.isEmpty());

    // The next load downloads again: a failure is never permanent.
    statuses.clear();
    downloadFailure.reset();
    EXPECT_TRUE(test::resultOnEventLoop(downloading.ensureModelLoaded(LocalLLMModel::qwen3_5_08b_4bit)).value_or(false));
    // Loading at 0.0 is published before the download reports anything; 0.5 and 1.0 are the hook's
    // two progress calls, and ready follows once the runtime has the file.
    EXPECT_EQ(statuses, (QList<LocalLLMStatus>{LocalLLMStatus::loading(0.0), LocalLLMStatus::loading(0.5),
                                               LocalLLMStatus::loading(1.0), LocalLLMStatus::ready()}));
    // The path handed to the runtime is the one the download returned, as modelFile still reports
    // nothing.
    EXPECT_EQ(runtime.loads, QStringList{QStringLiteral("/downloaded/tuskel-trained/Kettrin.gguf")});
    EXPECT_TRUE(downloading.preparationMetrics(LocalLLMModel::qwen3_5_08b_4bit)->downloadMs.has_value());
}

// Separates wanting a model from asking for one. Warm-ups and clean-ups use what is on disk and go
// without if there is nothing; ensureModelLoaded counts as the user's request and may download.
TEST_F(LocalLLMProcessorTests, NothingIsDownloadedUnlessTheUserAsksForTheModel)
{
    // A user who never chose a local model: the default selection, nothing on disk.
    std::optional<QString> onDisk;
    QStringList downloads;
    LocalLLMProcessor::Dependencies dependencies;
    dependencies.runtime = &runtime;
    dependencies.environment = [](const QString&) { return std::optional<QString>(); };
    // Shares onDisk with the download hook, so a finished download is visible to the next lookup,
    // as it would be on a real disk.
    dependencies.modelFile = [&onDisk](LocalLLMModel) { return onDisk; };
    dependencies.selectedModel = [] { return std::optional<LocalLLMModel>(LocalLLMModel::qwen3_5_2b_4bit); };
    // Local models are switched on and the machine has 32 GiB, so the absent file is the condition
    // under test and not a switch or a shortage of memory.
    dependencies.localModelsEnabled = [] { return true; };
    dependencies.physicalMemoryBytes = [] { return 32 * LocalLLMWarmupPolicy::kGiB; };
    dependencies.download = [&downloads, &onDisk](LocalLLMModel model, std::function<void(double)>,
                                                  CancellationToken) -> QCoro::Task<Result<QString, LocalLLMDownloadFailure>> {
        downloads << toString(model);
        // Without this the warm-up at the end would find no file, and the test could not tell
        // loading from disk apart from downloading again.
        onDisk = QStringLiteral("/downloaded/") + toString(model) + QStringLiteral(".gguf");
        co_return Result<QString, LocalLLMDownloadFailure>(*onDisk);
    };
    LocalLLMProcessor models(dependencies);
    // Runs a coroutine that has no result to its end. The inner lambda gets the task and the flag
    // as parameters, so the closure itself may vanish right after the call.
    const auto wait = [](QCoro::Task<void> task) {
        bool finished = false;
        auto run = [](QCoro::Task<void> inner, bool* done) -> QCoro::Task<void> {
            co_await std::move(inner);
            *done = true;
        }(std::move(task), &finished);
        EXPECT_TRUE(test::waitUntil([&] { return finished; }));
    };

    // Every road the user did not take: warm-ups at activation, after a settings change, for a text
    // command, and a clean-up that would like the model.
    for (const char* reason : {"app_activation", "settings_opened", "text_command_runner"})
        wait(models.prepareSelectedModelIfNeeded(QString::fromLatin1(reason)));
    wait(models.handleWarmupPreferenceChange(true, LocalLLMModel::qwen3_5_2b_4bit));
    const auto polished = test::resultOnEventLoop(models.polish(QStringLiteral("hello there"), QStringLiteral("Clean up.")));
    ASSERT_TRUE(polished.has_value());
    EXPECT_FALSE(polished->ok());
    EXPECT_TRUE(downloads.isEmpty()) << downloads.join(u',').toStdString();
    // A warm-up that is skipped for lack of a file is no failure: the status stays not loaded,
    // with no error to show.
    EXPECT_EQ(models.status(LocalLLMModel::qwen3_5_2b_4bit), LocalLLMStatus::notLoaded());
    EXPECT_TRUE(runtime.loads.isEmpty());

    // The user chooses it (the setup step, Settings): downloaded once, and the warm-ups load it
    // from disk from then on.
    EXPECT_TRUE(test::resultOnEventLoop(models.ensureModelLoaded(LocalLLMModel::qwen3_5_2b_4bit)).value_or(false));
    EXPECT_EQ(downloads, QStringList{QStringLiteral("tuskel-trained/Obrasel")});
    // Drops the model from memory only; onDisk keeps its value, so the following warm-up can load
    // it again without a download.
    models.unloadModel(LocalLLMModel::qwen3_5_2b_4bit);
    wait(models.prepareSelectedModelIfNeeded(QStringLiteral("text_command_runner")));
    EXPECT_TRUE(models.isModelReady(LocalLLMModel::qwen3_5_2b_4bit));
    EXPECT_EQ(downloads.size(), 1);
}

// One processor goes through a change of selection, a change of machine size and the on and off
// switch. The hooks read the locals by reference, so each step changes a variable and asks again.
TEST_F(LocalLLMProcessorTests, WarmsTheSelectedModelOnlyWhereThePolicyAndTheMachineAllow)
{
    qint64 memory = 16 * LocalLLMWarmupPolicy::kGiB;
    bool enabled = true;
    LocalLLMProcessor::Dependencies dependencies;
    dependencies.runtime = &runtime;
    dependencies.environment = [](const QString&) { return std::optional<QString>(); };
    dependencies.modelFile = [](LocalLLMModel model) {
        return std::optional<QString>(QStringLiteral("/models/") + toString(model) + QStringLiteral(".gguf"));
    };
    dependencies.selectedModel = [this] { return selected; };
    dependencies.localModelsEnabled = [&enabled] { return enabled; };
    dependencies.physicalMemoryBytes = [&memory] { return memory; };
    LocalLLMProcessor warm(dependencies);
    auto wait = [](QCoro::Task<void> task) {
        bool finished = false;
        auto run = [](QCoro::Task<void> inner, bool* done) -> QCoro::Task<void> {
            co_await std::move(inner);
            *done = true;
        }(std::move(task), &finished);
        EXPECT_TRUE(test::waitUntil([&] { return finished; }));
    };

    // The small model is loaded; selecting the 2B model on a 16 GiB machine unloads it and warms nothing.
    ASSERT_TRUE(test::resultOnEventLoop(warm.ensureModelLoaded(LocalLLMModel::qwen3_5_08b_4bit)).value_or(false));
    selected = LocalLLMModel::qwen3_5_2b_4bit;
    // Two separate effects: the model no longer selected is unloaded in either case, while warming
    // the new selection depends on the policy. At 16 GiB the 2B model is not warmed.
    wait(warm.handleWarmupPreferenceChange(true, selected));
    EXPECT_EQ(warm.status(LocalLLMModel::qwen3_5_08b_4bit), LocalLLMStatus::notLoaded());
    EXPECT_EQ(runtime.unloads, QStringList{QStringLiteral("/models/tuskel-trained/Kettrin.gguf")});
    // The one load is the small model's from the start of the test, so the change of selection
    // loaded nothing.
    EXPECT_EQ(runtime.loads.size(), 1);

    // A background reason is refused for it, an explicit one loads it.
    wait(warm.prepareSelectedModelIfNeeded(QStringLiteral("dictation_start")));
    EXPECT_FALSE(warm.isModelReady(LocalLLMModel::qwen3_5_2b_4bit));
    // Same model and same memory as the refused call above; only the reason differs. Starting a
    // dictation counts as background work, running a text command as the user's own action.
    wait(warm.prepareSelectedModelIfNeeded(QStringLiteral("text_command_runner")));
    EXPECT_TRUE(warm.isModelReady(LocalLLMModel::qwen3_5_2b_4bit));

    // With 32 GiB a selection change warms the selected model; switched off, nothing happens.
    memory = 32 * LocalLLMWarmupPolicy::kGiB;
    selected = LocalLLMModel::qwen3_5_08b_4bit;
    enabled = false;
    wait(warm.handleWarmupPreferenceChange(true, selected));
    // Switched off, the call does not even unload: the 2B model stays ready although the small one
    // is now selected. Once switched on, the same call swaps the two.
    EXPECT_TRUE(warm.isModelReady(LocalLLMModel::qwen3_5_2b_4bit));
    enabled = true;
    wait(warm.handleWarmupPreferenceChange(true, selected));
    EXPECT_FALSE(warm.isModelReady(LocalLLMModel::qwen3_5_2b_4bit));
    EXPECT_TRUE(warm.isModelReady(LocalLLMModel::qwen3_5_08b_4bit));
}

// First checks the eviction order as a pure function, then the retry around a load. The two are
// apart because a load unloads the other model beforehand, so the order could not be seen through
// loads alone.
TEST_F(LocalLLMProcessorTests, OutOfMemoryEvictsTheModelUsedLongestAgoAndRetriesOnce)
{
    const LocalLLMModel small = LocalLLMModel::qwen3_5_08b_4bit;
    const LocalLLMModel large = LocalLLMModel::qwen3_5_2b_4bit;
    // Eviction takes loaded models with a last use, the one used longest ago first, never the
    // selected one.
    struct EvictionCase {
        // A counter, not a time: the lower number was used longer ago.
        std::map<LocalLLMModel, quint64> lastUse;
        std::set<LocalLLMModel> loaded;
        std::optional<LocalLLMModel> selected;
        std::vector<LocalLLMModel> order;
    };
    // In the first row large has 1 and small has 2, so large goes first. With small selected it is
    // left out although its 1 is the lowest. A model that was used but is not loaded is dropped,
    // and so is one that is loaded but has no recorded use. The last row leaves no candidate at
    // all.
    const EvictionCase cases[] = {
        {{{small, 2}, {large, 1}}, {small, large}, std::nullopt, {large, small}},
        {{{small, 1}, {large, 2}}, {small, large}, std::nullopt, {small, large}},
        {{{small, 1}, {large, 2}}, {small, large}, small, {large}},
        {{{small, 1}, {large, 2}}, {large}, std::nullopt, {large}},
        {{{large, 2}}, {small, large}, std::nullopt, {large}},
        {{{small, 1}}, {small}, small, {}},
    };
    for (const EvictionCase& c : cases)
        EXPECT_EQ(LocalLLMProcessor::evictionOrder(c.lastUse, c.loaded, c.selected), c.order);

    // A load first unloads the other model, so an out-of-memory load finds nothing left to evict
    // and tries once more.
    test::LogCapture logs;
    ASSERT_TRUE(test::resultOnEventLoop(processor->ensureModelLoaded(large)).value_or(false));
    // Forgets what the first load may have recorded, so the list checked below belongs to the load
    // of the small model.
    runtime.unloads.clear();
    runtime.loadError = LanguageModelError{LanguageModelError::Kind::outOfMemory, QStringLiteral("no room")};
    // Exactly one load fails. The first attempt uses it up and the retry goes through, which is
    // why the call as a whole returns true.
    runtime.loadErrorsLeft = 1;
    EXPECT_TRUE(test::resultOnEventLoop(processor->ensureModelLoaded(small)).value_or(false));
    EXPECT_EQ(processor->status(large), LocalLLMStatus::notLoaded());
    // The one unload is the large model making room before the load. The eviction that follows the
    // memory error finds no candidate, yet the retry still happens.
    EXPECT_EQ(runtime.unloads, QStringList{QStringLiteral("/models/tuskel-trained/Obrasel.gguf")});
    EXPECT_TRUE(logs.contains(QStringLiteral("Unloaded 1 unselected model(s) reason=before_load selected=Ploxen Kettrin · 0.8B")));
    EXPECT_TRUE(logs.contains(QStringLiteral("No models available for eviction")));
    EXPECT_TRUE(logs.contains(QStringLiteral("Ploxen Kettrin · 0.8B loaded after LRU eviction (loadMs=3 warmupMs=-1)")));
    EXPECT_EQ(processor->evictLRUModel(), std::nullopt) << "the selected model is never evicted";
    EXPECT_TRUE(processor->isModelReady(small));

    // Only one retry: a second failure leaves the model in error with nothing of it kept.
    processor->unloadModel(small);
    // One error for the first attempt and one for the retry. The counter at 0 further down proves
    // that both attempts were made.
    runtime.loadErrorsLeft = 2;
    EXPECT_FALSE(test::resultOnEventLoop(processor->ensureModelLoaded(small)).value_or(true));
    EXPECT_EQ(processor->status(small), LocalLLMStatus::error(QStringLiteral("no room"), SetupFailureKind::unsupported));
    EXPECT_EQ(runtime.loadErrorsLeft, 0);
    EXPECT_TRUE(logs.contains(QStringLiteral("Failed to load Ploxen Kettrin · 0.8B even after eviction: no room")));

    // Only the error's kind counts, never words in its message.
    runtime.loads.clear();
    // The text speaks of memory but the kind is a plain failure, so no eviction and no retry may
    // follow.
    runtime.loadError = LanguageModelError{LanguageModelError::Kind::failed, QStringLiteral("memory allocation failed")};
    // A retry would succeed, since only one error is scripted. The false result and the single
    // recorded load together show that there was none.
    runtime.loadErrorsLeft = 1;
    EXPECT_FALSE(test::resultOnEventLoop(processor->ensureModelLoaded(small)).value_or(true));
    EXPECT_EQ(runtime.loads.size(), 1);
    EXPECT_EQ(processor->status(small), LocalLLMStatus::error(QStringLiteral("memory allocation failed")));
}

// Here memory runs out during the warm-up, when the file has been loaded already, so the model
// being loaded could itself be mistaken for something to evict.
TEST_F(LocalLLMProcessorTests, AModelThatRunsOutOfMemoryWhileWarmingIsNotItsOwnEvictionCandidate)
{
    // Not the selected model: were the loading model its own candidate, the eviction would unload
    // it and call its load off.
    LocalLLMProcessor::Dependencies dependencies;
    dependencies.runtime = &runtime;
    dependencies.environment = [](const QString&) { return std::optional<QString>(); };
    dependencies.modelFile = [](LocalLLMModel model) {
        return std::optional<QString>(QStringLiteral("/models/") + toString(model) + QStringLiteral(".gguf"));
    };
    // The small model is selected while the 2B model is loaded, so the protection of the selected
    // model cannot be what saves the 2B one.
    dependencies.selectedModel = [] { return std::optional<LocalLLMModel>(LocalLLMModel::qwen3_5_08b_4bit); };
    dependencies.warmUpAfterLoad = true;
    LocalLLMProcessor warming(dependencies);
    test::LogCapture logs;
    // Answers for the two warm-ups: the first runs out of memory, the retry works.
    runtime.replies = {Fake::Reply{{}, LanguageModelError{LanguageModelError::Kind::outOfMemory, QStringLiteral("no room")}},
                       Fake::Reply{{QStringLiteral("warm")}}};
    EXPECT_TRUE(test::resultOnEventLoop(warming.ensureModelLoaded(LocalLLMModel::qwen3_5_2b_4bit)).value_or(false));
    EXPECT_TRUE(warming.isModelReady(LocalLLMModel::qwen3_5_2b_4bit));
    // No unload, not even of the model whose warm-up failed: it stays a candidate for the retry
    // and for nothing else.
    EXPECT_TRUE(runtime.unloads.isEmpty());
    EXPECT_EQ(runtime.requests.size(), 2);
    EXPECT_TRUE(logs.contains(QStringLiteral("No models available for eviction")));
    // Only the start of the line is compared, because the measured warm-up time at its end differs
    // from run to run.
    EXPECT_TRUE(logs.contains({QStringLiteral("Ploxen Obrasel · 2B loaded after LRU eviction (loadMs=3 warmupMs=")}));
}

// Watches a load from outside through its signals, then makes one fail. What has to come back is
// the stored choice as it was when the load began, and only for a user who has completed
// onboarding.
TEST_F(LocalLLMProcessorTests, ALoadPublishesItsProgressAndAFailedLoadPutsBackWhatItFound)
{
    const LocalLLMModel small = LocalLLMModel::qwen3_5_08b_4bit;
    const LocalLLMModel large = LocalLLMModel::qwen3_5_2b_4bit;
    LocalLLMModel stored = small;
    bool onboarded = true;
    LocalLLMProcessor::Dependencies dependencies;
    dependencies.runtime = &runtime;
    dependencies.environment = [](const QString&) { return std::optional<QString>(); };
    dependencies.modelFile = [](LocalLLMModel model) {
        return std::optional<QString>(QStringLiteral("/models/") + toString(model) + QStringLiteral(".gguf"));
    };
    dependencies.selectedModel = [&stored] { return std::optional<LocalLLMModel>(stored); };
    dependencies.storedModel = [&stored] { return stored; };
    dependencies.writeStoredModel = [&stored](LocalLLMModel model) { stored = model; };
    dependencies.hasCompletedOnboarding = [&onboarded] { return onboarded; };
    LocalLLMProcessor loading(dependencies);
    QList<LocalLLMStatus> statuses;
    // Keeps the small model's changes only; the second half of the test loads the other model,
    // whose statuses are read directly.
    QObject::connect(&loading, &LocalLLMProcessor::statusChanged, [&](LocalLLMModel model) {
        if (model == small)
            statuses << loading.status(model);
    });
    QList<std::optional<LocalLLMModel>> actives;
    // The signal carries no model, so the slot asks for the current one, and an empty entry means
    // that no model is active.
    QObject::connect(&loading, &LocalLLMProcessor::activeModelChanged, [&] { actives << loading.activeModel(); });
    test::LogCapture logs;

    // The file's load progress is published, rising only, before the model is ready.
    runtime.loadProgress = {0.0, 0.4, 0.3, 1.0};
    ASSERT_TRUE(test::resultOnEventLoop(loading.ensureModelLoaded(small)).value_or(false));
    EXPECT_EQ(statuses, (QList<LocalLLMStatus>{LocalLLMStatus::loading(0.0), LocalLLMStatus::loading(0.4),
                                               LocalLLMStatus::loading(1.0), LocalLLMStatus::ready()}));
    EXPECT_EQ(loading.downloadProgress(small), 1.0);
    // Only the load time is known. With no download and no warm-up those times stay empty, and the
    // log line below prints them as -1.
    EXPECT_EQ(loading.preparationMetrics(small), (LocalLLMPreparationMetrics{std::nullopt, 3, std::nullopt, std::nullopt}));
    EXPECT_EQ(actives, (QList<std::optional<LocalLLMModel>>{small}));
    for (const QString& line : {QStringLiteral("Loading model: Ploxen Kettrin · 0.8B"), QStringLiteral("GPU cacheLimit set to 1024MB"),
                                QStringLiteral("Loading Ploxen Kettrin · 0.8B from tuskel_trained at /models/tuskel-trained"),
                                QStringLiteral("Ploxen Kettrin · 0.8B ready for inference (downloadMs=-1 loadMs=3 warmupMs=-1)")})
        EXPECT_TRUE(logs.contains(line)) << line.toStdString();

    // A load of the other model is active from its start. When it fails after the user picked it
    // meanwhile, the choice found at its start comes back; the model it unloaded stays unloaded.
    runtime.loadProgress.clear();
    runtime.loadError = LanguageModelError{LanguageModelError::Kind::modelRejected, QStringLiteral("not a model")};
    // Runs inside the load and plays a user who picks the large model while it is still loading.
    runtime.onLoad = [&] { stored = large; };
    EXPECT_FALSE(test::resultOnEventLoop(loading.ensureModelLoaded(large)).value_or(true));
    EXPECT_EQ(stored, small);
    EXPECT_EQ(loading.status(large), LocalLLMStatus::error(QStringLiteral("not a model"), SetupFailureKind::unsupported));
    EXPECT_EQ(loading.status(small), LocalLLMStatus::notLoaded());
    // The large model becomes active when its load begins and inactive when it fails. The small
    // one does not return, since it was unloaded to make room.
    EXPECT_EQ(actives, (QList<std::optional<LocalLLMModel>>{small, large, std::nullopt}));
    EXPECT_TRUE(logs.contains(QStringLiteral("Failed to load Ploxen Obrasel · 2B: not a model")));

    // Before onboarding is complete the choice is left alone.
    onboarded = false;
    // The load error and onLoad are both still set, so this load fails like the one before and
    // stores large again. This time nothing writes small back.
    EXPECT_FALSE(test::resultOnEventLoop(loading.ensureModelLoaded(large)).value_or(true));
    EXPECT_EQ(stored, large);
}

// Two loads overlap. The later one wins, and the earlier one has to end quietly, without an error
// and without handing its file to the runtime.
TEST_F(LocalLLMProcessorTests, ALoadCalledOffByTheLoadOfTheOtherModelEndsNotLoaded)
{
    const LocalLLMModel small = LocalLLMModel::qwen3_5_08b_4bit;
    const LocalLLMModel large = LocalLLMModel::qwen3_5_2b_4bit;
    // Keeps the large model's download open until the test completes it, so that the small model's
    // load falls between the start and the end of that download.
    SharedCompletion<bool> downloadGate;
    LocalLLMProcessor::Dependencies dependencies;
    dependencies.runtime = &runtime;
    dependencies.environment = [](const QString&) { return std::optional<QString>(); };
    // The large model still has to be downloaded; the small one is there.
    dependencies.modelFile = [large](LocalLLMModel model) {
        return model == large ? std::nullopt : std::optional<QString>(QStringLiteral("/models/small.gguf"));
    };
    dependencies.download = [&downloadGate](LocalLLMModel, std::function<void(double)> progress,
                                            CancellationToken) -> QCoro::Task<Result<QString, LocalLLMDownloadFailure>> {
        progress(0.3);
        // A copy taken before suspending, so the wait does not go back to the lambda's capture.
        // Copies share one completion: completing downloadGate resumes the wait on this one.
        const SharedCompletion<bool> gate = downloadGate;
        co_await gate.wait();
        // Comes after the load was called off. The progress of 0.0 checked at the end shows that
        // this late report is ignored.
        progress(0.9);
        co_return Result<QString, LocalLLMDownloadFailure>(QStringLiteral("/downloaded/large.gguf"));
    };
    dependencies.selectedModel = [small] { return std::optional<LocalLLMModel>(small); };
    LocalLLMProcessor loading(dependencies);
    test::LogCapture logs;
    std::optional<bool> largeLoaded;
    auto l = [](QCoro::Task<bool> task, std::optional<bool>* slot) -> QCoro::Task<void> {
        slot->emplace(co_await std::move(task));
    }(loading.ensureModelLoaded(large), &largeLoaded);
    // No event loop has run yet: the coroutine starts at the call and goes on until its first
    // wait, which lies behind progress(0.3).
    EXPECT_EQ(loading.status(large), LocalLLMStatus::loading(0.3));
    EXPECT_EQ(loading.downloadProgress(large), 0.3);

    ASSERT_TRUE(test::resultOnEventLoop(loading.ensureModelLoaded(small)).value_or(false));
    // Opened only now that the small model is ready, so the large model's load wakes up into a
    // state that has moved on.
    downloadGate.complete(true);
    ASSERT_TRUE(test::waitUntil([&] { return largeLoaded.has_value(); }));
    // The download itself succeeded, but the caller is still told that the model was not loaded.
    EXPECT_FALSE(*largeLoaded);
    EXPECT_EQ(loading.status(large), LocalLLMStatus::notLoaded());
    EXPECT_EQ(loading.downloadProgress(large), 0.0);
    EXPECT_EQ(loading.activeModel(), small);
    EXPECT_TRUE(loading.isModelReady(small));
    EXPECT_EQ(runtime.loads, QStringList{QStringLiteral("/models/small.gguf")});
    EXPECT_TRUE(logs.contains(QStringLiteral("Trained Ploxen Obrasel · 2B download failed: cancelled")));
}

// With warmUpAfterLoad set, a load includes a short generation, and ready is published only after
// that has succeeded. A failure there counts as a failure of the whole load.
TEST_F(LocalLLMProcessorTests, ALoadedModelIsWarmedWithEightGreedyTokensBeforeItIsReady)
{
    LocalLLMProcessor::Dependencies dependencies;
    dependencies.runtime = &runtime;
    dependencies.environment = [](const QString&) { return std::optional<QString>(); };
    dependencies.modelFile = [](LocalLLMModel) { return std::optional<QString>(QStringLiteral("/models/m.gguf")); };
    dependencies.selectedModel = [] { return std::optional<LocalLLMModel>(LocalLLMModel::qwen3_5_08b_4bit); };
    dependencies.warmUpAfterLoad = true;
    LocalLLMProcessor warming(dependencies);
    QList<LocalLLMStatus> statuses;
    QObject::connect(&warming, &LocalLLMProcessor::statusChanged,
                     [&](LocalLLMModel model) { statuses << warming.status(model); });
    runtime.replies = {Fake::Reply{{QStringLiteral("wa"), QStringLiteral("rm")}}};
    ASSERT_TRUE(test::resultOnEventLoop(warming.ensureModelLoaded(LocalLLMModel::qwen3_5_08b_4bit)).value_or(false));
    // Ready comes last, behind warming steps that only rise, so a screen that waits for ready does
    // not offer a model that has not answered yet.
    EXPECT_EQ(statuses, (QList<LocalLLMStatus>{LocalLLMStatus::loading(0.0), LocalLLMStatus::warming(0.35), LocalLLMStatus::warming(0.45),
                                               LocalLLMStatus::warming(0.72), LocalLLMStatus::warming(0.92),
                                               LocalLLMStatus::ready()}));
    ASSERT_EQ(runtime.requests.size(), 1);
    const LanguageModelRequest& warmUp = runtime.requests.first();
    EXPECT_EQ(warmUp.maxTokens, 8);
    // Temperature 0 with no top-p cut and no repetition penalty makes the choice greedy: the most
    // likely token each time, so the warm-up does not depend on chance.
    EXPECT_EQ(warmUp.profile.temperature, 0.0f);
    EXPECT_EQ(warmUp.profile.topP, 1.0f);
    EXPECT_FALSE(warmUp.profile.repetitionPenalty.has_value());
    EXPECT_EQ(userContent(warmUp), QStringLiteral("Reply with exactly: warm"));
    EXPECT_TRUE(warming.preparationMetrics(LocalLLMModel::qwen3_5_08b_4bit)->warmupMs.has_value());

    // A warm-up that fails leaves the model in error, unloaded.
    warming.unloadModel(LocalLLMModel::qwen3_5_08b_4bit);
    // The unload above forces the next call to load and warm again; this reply then makes the
    // warm-up fail while the file itself still loads.
    runtime.replies = {Fake::Reply{{}, LanguageModelError{LanguageModelError::Kind::failed, QStringLiteral("decode failed")}}};
    EXPECT_FALSE(test::resultOnEventLoop(warming.ensureModelLoaded(LocalLLMModel::qwen3_5_08b_4bit)).value_or(true));
    EXPECT_EQ(warming.status(LocalLLMModel::qwen3_5_08b_4bit), LocalLLMStatus::error(QStringLiteral("decode failed")));
    EXPECT_FALSE(warming.isModelReady(LocalLLMModel::qwen3_5_08b_4bit));
}

// Runs `task` on the event loop in the background; `done` is set when it has finished.
QCoro::Task<void> localLLMProcessorBackground(QCoro::Task<void> task, bool* done)
{
    // The task is a parameter and so is kept in the coroutine's frame while it waits. The bool
    // behind done must outlive the run.
    co_await std::move(task);
    *done = true;
}

// Priming is a short generation of its own after loading and is remembered per model. The test
// follows it from a model that is not loaded, through two callers at once, to an unload that makes
// it necessary again.
TEST_F(LocalLLMProcessorTests, PrimesAReadyModelOnceBeforeItsFirstInteractiveRequest)
{
    const LocalLLMModel model = LocalLLMModel::qwen3_5_08b_4bit;
    // A model that is not ready is not primed and keeps its status.
    bool done = false;
    auto idle = localLLMProcessorBackground(processor->primeModelForInteractiveUseIfNeeded(model, QStringLiteral("test")), &done);
    // The call still finishes, without a request and without loading the model on its own account.
    ASSERT_TRUE(test::waitUntil([&] { return done; }));
    EXPECT_TRUE(runtime.requests.isEmpty());
    EXPECT_EQ(processor->status(model), LocalLLMStatus::notLoaded());

    loadModel();
    EXPECT_TRUE(processor->isSelectedModelPreparing()) << "ready but not primed counts as still preparing";
    // The first reply is held to keep the priming open while the second caller arrives; the next
    // one is for the real request further down.
    runtime.replies = {Fake::Reply{{QStringLiteral("Ready.")}, std::nullopt, true, true}, Fake::Reply{{QStringLiteral("Clean text.")}}};
    bool first = false;
    bool second = false;
    auto a = localLLMProcessorBackground(processor->primeModelForInteractiveUseIfNeeded(model, QStringLiteral("settings_change")), &first);
    auto b = localLLMProcessorBackground(processor->primeModelForInteractiveUseIfNeeded(model, QStringLiteral("other")), &second);
    ASSERT_TRUE(test::waitUntil([&] { return runtime.isHolding(); }));
    // Although the model was ready before, it reports warming while the priming runs and goes back
    // to ready afterwards.
    EXPECT_EQ(processor->status(model), LocalLLMStatus::warming(0.97));
    runtime.release();
    ASSERT_TRUE(test::waitUntil([&] { return first && second; }));
    ASSERT_EQ(runtime.requests.size(), 1) << "two callers share one priming";
    const LanguageModelRequest& priming = runtime.requests.first();
    ASSERT_EQ(priming.messages.size(), 2);
    EXPECT_EQ(priming.messages.at(0).toObject().value(QStringLiteral("content")).toString(), QStringLiteral("Output exactly: Ready."));
    EXPECT_EQ(userContent(priming), QStringLiteral("Ready."));
    EXPECT_EQ(priming.maxTokens, 8);
    EXPECT_TRUE(priming.disableThinking);
    EXPECT_EQ(priming.profile, LLMInferenceProfiles::defaultProfile(LocalLLMReasoningMode::fast));
    EXPECT_TRUE(processor->isInteractivelyPrimedForDiagnostics(model));
    EXPECT_EQ(processor->status(model), LocalLLMStatus::ready());
    EXPECT_FALSE(processor->isSelectedModelPreparing());

    // A primed model's requests run at once; an unload forgets the priming and the next request
    // through the selected-model entry primes again before it runs.
    auto cleaned = test::resultOnEventLoop(processor->polish(QStringLiteral("um hello"), QStringLiteral("Clean it.")));
    ASSERT_TRUE(cleaned && cleaned->ok());
    // One priming and one clean-up. A second priming would have made it three.
    EXPECT_EQ(runtime.requests.size(), 2);
    EXPECT_EQ(runtime.requests.last().messages.at(0).toObject().value(QStringLiteral("content")).toString(), QStringLiteral("Clean it."));
    processor->unloadModel(model);
    EXPECT_FALSE(processor->isInteractivelyPrimedForDiagnostics(model));
    // Two replies, because one request through the selected model now causes two generations: the
    // priming and then the clean-up.
    runtime.replies = {Fake::Reply{{QStringLiteral("Ready.")}}, Fake::Reply{{QStringLiteral("Clean text.")}}};
    auto again = test::resultOnEventLoop(processor->polish(request(QStringLiteral("um hello"), LLMTaskType::cleanup)));
    ASSERT_TRUE(again && again->ok());
    // Adds up to priming, clean-up, priming, clean-up, so index 2 is the second priming.
    ASSERT_EQ(runtime.requests.size(), 4);
    EXPECT_EQ(userContent(runtime.requests.at(2)), QStringLiteral("Ready."));
    EXPECT_TRUE(processor->isInteractivelyPrimedForDiagnostics(model));
}

// Priming shares the generation slot with real requests, and it is allowed to fail: that is
// logged, the model stays usable, and the next call tries again.
TEST_F(LocalLLMProcessorTests, PrimingWaitsForTheRunningRequestAndAFailedPrimingRunsAgainNextTime)
{
    const LocalLLMModel model = LocalLLMModel::qwen3_5_08b_4bit;
    loadModel();
    // In order: the real request, held; the priming that fails; the priming that works. Requests
    // with a model argument do not prime first, so the real one gets the first reply.
    runtime.replies = {Fake::Reply{{QStringLiteral("real")}, std::nullopt, true, true},
                       Fake::Reply{{}, LanguageModelError{LanguageModelError::Kind::failed, QStringLiteral("decode failed")}},
                       Fake::Reply{{QStringLiteral("Ready.")}}};
    std::optional<Result<QString, LocalLLMError>> real;
    auto collect = [](QCoro::Task<Result<QString, LocalLLMError>> task, std::optional<Result<QString, LocalLLMError>>* slot) -> QCoro::Task<void> {
        slot->emplace(co_await std::move(task));
    };
    auto r = collect(processor->polish(model, request(QStringLiteral("one"), LLMTaskType::cleanup)), &real);
    ASSERT_TRUE(test::waitUntil([&] { return runtime.isHolding(); }));
    test::LogCapture logs;
    bool primed = false;
    auto p = localLLMProcessorBackground(processor->primeModelForInteractiveUseIfNeeded(model, QStringLiteral("test")), &primed);
    test::processEvents();
    EXPECT_EQ(runtime.requests.size(), 1) << "the priming waits for the generation slot";
    runtime.release();
    ASSERT_TRUE(test::waitUntil([&] { return real && primed; }));
    EXPECT_EQ(real->value(), QStringLiteral("real"));
    EXPECT_EQ(runtime.requests.size(), 2);
    EXPECT_EQ(logs.count({QStringLiteral("Interactive prime for Ploxen Kettrin · 0.8B failed (decode failed). We will retry on first real use.")}), 1);
    // A failed priming does not harm the model's status. Only the primed mark is missing, which is
    // what makes the next call run it again.
    EXPECT_EQ(processor->status(model), LocalLLMStatus::ready());
    EXPECT_FALSE(processor->isInteractivelyPrimedForDiagnostics(model));
    EXPECT_FALSE(processor->isInferenceInFlight());
    primed = false;
    auto q = localLLMProcessorBackground(processor->primeModelForInteractiveUseIfNeeded(model, QStringLiteral("test")), &primed);
    ASSERT_TRUE(test::waitUntil([&] { return primed; }));
    EXPECT_TRUE(processor->isInteractivelyPrimedForDiagnostics(model));
}

// Unloads at awkward moments: the selected model, one that is not loaded, one with a priming in
// the queue and one whose download is still open. Pruning of files and requests without a
// selection follow on the same second processor.
TEST_F(LocalLLMProcessorTests, UnloadingCallsOffPendingLoadsAndPrimingsAndProtectsTheSelectedModel)
{
    const LocalLLMModel small = LocalLLMModel::qwen3_5_08b_4bit;
    const LocalLLMModel large = LocalLLMModel::qwen3_5_2b_4bit;
    test::LogCapture logs;
    loadModel();
    // The last argument decides whether the selected model may go: false refuses it here, and true
    // further down unloads the same model. The middle one also deletes the files from disk.
    processor->unloadModel(small, false, false);
    EXPECT_TRUE(processor->isModelReady(small));
    EXPECT_TRUE(logs.contains(QStringLiteral("Cannot unload protected model: Ploxen Kettrin · 0.8B")));
    // A model that is not loaded still counts the unload.
    EXPECT_EQ(processor->unloadGeneration(large), 0u);
    processor->unloadModel(large, false, false);
    EXPECT_EQ(processor->unloadGeneration(large), 1u);
    EXPECT_EQ(processor->status(large), LocalLLMStatus::notLoaded());

    // A priming waiting for its turn is called off by the unload and never generates.
    runtime.replies = {Fake::Reply{{QStringLiteral("real")}, std::nullopt, true, true}};
    std::optional<Result<QString, LocalLLMError>> real;
    auto collect = [](QCoro::Task<Result<QString, LocalLLMError>> task, std::optional<Result<QString, LocalLLMError>>* slot) -> QCoro::Task<void> {
        slot->emplace(co_await std::move(task));
    };
    auto r = collect(processor->polish(small, request(QStringLiteral("one"), LLMTaskType::cleanup)), &real);
    ASSERT_TRUE(test::waitUntil([&] { return runtime.isHolding(); }));
    bool primed = false;
    auto p = localLLMProcessorBackground(processor->primeModelForInteractiveUseIfNeeded(small, QStringLiteral("test")), &primed);
    // The real request still holds the slot, so the priming is in the queue when the unload comes.
    processor->unloadModel(small, false, true);
    // The priming ends before release() is called, so the unload itself woke it and not a free
    // slot.
    ASSERT_TRUE(test::waitUntil([&] { return primed; }));
    runtime.release();
    ASSERT_TRUE(test::waitUntil([&] { return real.has_value(); }));
    EXPECT_EQ(runtime.requests.size(), 1);
    EXPECT_EQ(processor->status(small), LocalLLMStatus::notLoaded());
    EXPECT_FALSE(processor->isInteractivelyPrimedForDiagnostics(small));

    // A load still downloading when the model is unloaded gives up and keeps nothing.
    SharedCompletion<bool> downloadGate;
    QStringList deleted;
    LocalLLMProcessor::Dependencies dependencies;
    dependencies.runtime = &runtime;
    dependencies.environment = [](const QString&) { return std::optional<QString>(); };
    dependencies.modelFile = [](LocalLLMModel) { return std::optional<QString>(); };
    // Starts empty, so the large model is not protected and can be unloaded and deleted although
    // the last argument of that call is false.
    std::optional<LocalLLMModel> downloadingSelection;
    dependencies.selectedModel = [&downloadingSelection] { return downloadingSelection; };
    dependencies.savedSelectedModelID = [] { return std::optional<QString>(QStringLiteral("tuskel-trained/Retired")); };
    dependencies.download = [&downloadGate](LocalLLMModel model, std::function<void(double)>,
                                            CancellationToken) -> QCoro::Task<Result<QString, LocalLLMDownloadFailure>> {
        const SharedCompletion<bool> gate = downloadGate;
        co_await gate.wait();
        co_return Result<QString, LocalLLMDownloadFailure>(QStringLiteral("/downloaded/") + toString(model) + QStringLiteral(".gguf"));
    };
    // Returns the paths it removed. They show up in the log line of the unload and in the result
    // of the pruning.
    dependencies.deleteDownloadedFiles = [&deleted](LocalLLMModel model) {
        deleted << toString(model);
        return QStringList{QStringLiteral("/models/") + toString(model)};
    };
    LocalLLMProcessor downloading(dependencies);
    // The runtime is shared with the first processor, whose load would otherwise still be in the
    // list that has to be empty later.
    runtime.loads.clear();
    std::optional<bool> loaded;
    auto l = [](QCoro::Task<bool> task, std::optional<bool>* slot) -> QCoro::Task<void> {
        slot->emplace(co_await std::move(task));
    }(downloading.ensureModelLoaded(large), &loaded);
    EXPECT_EQ(downloading.status(large).kind, LocalLLMStatus::Kind::loading);
    // The download is still waiting at its gate. It is completed only after this, and the load
    // then has to notice that it was called off.
    downloading.unloadModel(large, true, false);
    EXPECT_EQ(deleted, QStringList{toString(large)});
    EXPECT_TRUE(logs.contains(QStringLiteral("Ploxen Obrasel · 2B unloaded and deleted from disk (/models/tuskel-trained/Obrasel)")));
    downloadGate.complete(true);
    ASSERT_TRUE(test::waitUntil([&] { return loaded.has_value(); }));
    EXPECT_FALSE(*loaded);
    EXPECT_TRUE(runtime.loads.isEmpty());
    EXPECT_EQ(downloading.status(large), LocalLLMStatus::notLoaded());

    // Pruning keeps the models asked for, the selected and the active one; nothing is unloaded.
    deleted.clear();
    // Nothing to keep, nothing selected and nothing active, so the files of both models go.
    EXPECT_EQ(downloading.pruneDownloadedArtifacts({}), (QStringList{QStringLiteral("/models/tuskel-trained/Kettrin"),
                                                                     QStringLiteral("/models/tuskel-trained/Obrasel")}));
    deleted.clear();
    EXPECT_TRUE(downloading.pruneDownloadedArtifacts({small, large}).isEmpty());
    EXPECT_TRUE(deleted.isEmpty());
    // Selection alone protects the files: the large model is neither loaded nor asked for here,
    // yet only the small one is pruned.
    downloadingSelection = large;
    EXPECT_EQ(downloading.pruneDownloadedArtifacts({}), QStringList{QStringLiteral("/models/tuskel-trained/Kettrin")});
    downloadingSelection.reset();

    // Without a selection the entries ask for one again, naming what was saved.
    auto unselected = test::resultOnEventLoop(downloading.polish(QStringLiteral("x"), QStringLiteral("Clean it.")));
    // A saved id that is no longer a known choice is reported as its own kind, apart from a model
    // that merely is not loaded.
    EXPECT_EQ(unselected->error().kind, LocalLLMError::Kind::selectionRequiresReselection);
    EXPECT_TRUE(logs.contains(QStringLiteral("Local model selection requires reselection before polish (savedRaw=tuskel-trained/Retired)")));
}

// A clean-up with no selection frees everything, including the model that is generating at that
// moment.
TEST_F(LocalLLMProcessorTests, UnloadingAllModelsStopsTheRunningGenerationAndFreesEveryModel)
{
    // With a selection the clean-up would spare that model, and the routine below could not reach
    // the one in use.
    selected.reset();
    ASSERT_TRUE(test::resultOnEventLoop(processor->ensureModelLoaded(LocalLLMModel::qwen3_5_08b_4bit)).value_or(false));
    // One model in memory at a time: loading the other one unloads it first.
    ASSERT_TRUE(test::resultOnEventLoop(processor->ensureModelLoaded(LocalLLMModel::qwen3_5_2b_4bit)).value_or(false));
    EXPECT_EQ(runtime.unloads, QStringList{QStringLiteral("/models/tuskel-trained/Kettrin.gguf")});
    EXPECT_EQ(processor->loadedModelCountForDiagnostics(), 1);
    runtime.replies = {Fake::Reply{{QStringLiteral("slow")}, std::nullopt, true, true}};
    std::optional<Result<QString, LocalLLMError>> running;
    auto collect = [](QCoro::Task<Result<QString, LocalLLMError>> task, std::optional<Result<QString, LocalLLMError>>* slot) -> QCoro::Task<void> {
        slot->emplace(co_await std::move(task));
    };
    auto r = collect(processor->polish(LocalLLMModel::qwen3_5_2b_4bit, request(QStringLiteral("one"), LLMTaskType::cleanup)), &running);
    ASSERT_TRUE(test::waitUntil([&] { return runtime.isHolding(); }));
    runtime.unloads.clear();
    // The routine clean-up without a selection keeps nothing.
    processor->unloadUnselectedModelsPreservingSelection(QStringLiteral("routine_cleanup"));
    EXPECT_EQ(runtime.unloads, QStringList{QStringLiteral("/models/tuskel-trained/Obrasel.gguf")});
    EXPECT_EQ(processor->loadedModelCountForDiagnostics(), 0);
    EXPECT_EQ(runtime.clearCachesCalls, 1);
    // Every model counts the unload (the small one had counted its earlier one too).
    EXPECT_EQ(processor->unloadGeneration(LocalLLMModel::qwen3_5_08b_4bit), 2u);
    EXPECT_EQ(processor->unloadGeneration(LocalLLMModel::qwen3_5_2b_4bit), 1u);
    for (LocalLLMModel model : kAllLocalLLMModels)
        EXPECT_EQ(processor->status(model), LocalLLMStatus::notLoaded());
    EXPECT_FALSE(processor->activeModel().has_value());
    // release() is not called, so the unload itself must have stopped the generation.
    ASSERT_TRUE(test::waitUntil([&] { return running.has_value(); }));
    EXPECT_EQ(running->error().kind, LocalLLMError::Kind::cancelled);
}

// Flattens each diagnostic call into one string so that a test can compare it whole. A test
// declares it before its processor, which holds only a pointer, so that it is destroyed later.
struct LocalLLMProcessorDiagnosticsRecorder final : RuntimeDiagnosticsService {
    QStringList events;
    QStringList warmupDecisions;
    void bump(const QString& event, const std::optional<QString>& reason, const std::optional<QString>& extra) override
    {
        // Missing parts become empty but keep their bar: an event with a reason and no extra text
        // ends in a bar, as in prepareSelectedModelIfNeeded|text_command_runner|.
        events << event + QLatin1Char('|') + reason.value_or(QString()) + QLatin1Char('|') + extra.value_or(QString());
    }
    void recordWarmupDecision(const QString& reason, const QString& model, bool allowed, const QString& detail, qint64 appRSSMB,
                              qint64 sidecarRSSMB, int loadedModels, int inFlightLoads, int cacheLimitMB) override
    {
        // The four texts are filled in by one call, so a percent sign inside them is not taken for
        // a place marker. Each later arg() replaces the lowest number left, %5 to %9, so the order
        // of those calls must match the text.
        warmupDecisions << QStringLiteral("%1 %2 %3 %4 app=%5 sidecars=%6 loaded=%7 inFlight=%8 cacheLimitMB=%9")
                               .arg(reason, model, allowed ? QStringLiteral("allowed") : QStringLiteral("refused"), detail)
                               .arg(appRSSMB)
                               .arg(sidecarRSSMB)
                               .arg(loadedModels)
                               .arg(inFlightLoads)
                               .arg(cacheLimitMB);
    }
};

// "Downloaded" is what the disk holds: a model still loaded after its files were removed is ready
// but no longer downloaded, so the settings row offers the download again and a removal of its
// files is reported only once they are gone.
TEST_F(LocalLLMProcessorTests, ALoadedModelWhoseFilesWereRemovedIsReadyButNotDownloaded)
{
    bool onDisk = true;
    LocalLLMProcessor::Dependencies dependencies;
    dependencies.runtime = &runtime;
    dependencies.environment = [](const QString&) { return std::optional<QString>(); };
    // Asked again on each lookup, so clearing onDisk acts like deleting the file while the model
    // is in memory.
    dependencies.modelFile = [&onDisk](LocalLLMModel model) -> std::optional<QString> {
        if (!onDisk)
            return std::nullopt;
        return QStringLiteral("/models/") + toString(model) + QStringLiteral(".gguf");
    };
    LocalLLMProcessor loaded(dependencies);
    ASSERT_TRUE(test::resultOnEventLoop(loaded.ensureModelLoaded(LocalLLMModel::qwen3_5_08b_4bit)).value_or(false));
    EXPECT_TRUE(loaded.hasDownloadedModel(LocalLLMModel::qwen3_5_08b_4bit));
    onDisk = false;
    EXPECT_TRUE(loaded.isModelReady(LocalLLMModel::qwen3_5_08b_4bit));
    EXPECT_FALSE(loaded.hasDownloadedModel(LocalLLMModel::qwen3_5_08b_4bit));
}

// Every warm-up decision goes into the runtime diagnostics with the resident memory of the
// application and its helper processes that the memory snapshot gave, and a refusal's log line
// names both figures.
TEST_F(LocalLLMProcessorTests, EachWarmUpDecisionIsRecordedWithTheMemoryItSaw)
{
    LocalLLMProcessorDiagnosticsRecorder diagnostics;
    // The first field is a reason to refuse background work, empty for none; 640 and 210 are the
    // memory of the application and its helpers in MB.
    LocalLLMMemorySnapshot memory{std::nullopt, 640, 210};
    LocalLLMProcessor::Dependencies dependencies;
    dependencies.runtime = &runtime;
    dependencies.environment = [](const QString&) { return std::optional<QString>(); };
    dependencies.modelFile = [](LocalLLMModel model) {
        return std::optional<QString>(QStringLiteral("/models/") + toString(model) + QStringLiteral(".gguf"));
    };
    dependencies.selectedModel = [] { return std::optional<LocalLLMModel>(LocalLLMModel::qwen3_5_08b_4bit); };
    dependencies.physicalMemoryBytes = [] { return 16 * LocalLLMWarmupPolicy::kGiB; };
    dependencies.memorySnapshot = [&memory] { return memory; };
    dependencies.diagnostics = &diagnostics;
    LocalLLMProcessor warm(dependencies);
    const auto decide = [&](const QString& reason) {
        bool done = false;
        auto run = [](QCoro::Task<void> task, bool* finished) -> QCoro::Task<void> {
            co_await std::move(task);
            *finished = true;
        }(warm.prepareSelectedModelIfNeeded(reason), &done);
        EXPECT_TRUE(test::waitUntil([&] { return done; }));
    };

    test::LogCapture logs;
    memory.backgroundRefusal = QStringLiteral("system-memory-warning");
    decide(QStringLiteral("dictation_start"));
    // Recorded although nothing was loaded: a refusal is a decision too, and it carries the
    // snapshot's reason as its detail.
    EXPECT_EQ(diagnostics.warmupDecisions,
              QStringList{QStringLiteral("dictation_start tuskel-trained/Kettrin refused system-memory-warning app=640 sidecars=210 "
                                         "loaded=0 inFlight=0 cacheLimitMB=384")});
    EXPECT_TRUE(logs.contains(QStringLiteral("Prewarm refused for %1 reason=dictation_start detail=system-memory-warning "
                                             "app=640MB sidecars=210MB loaded=0 inFlight=0")
                                  .arg(displayName(LocalLLMModel::qwen3_5_08b_4bit))));

    // Replaces the whole snapshot, which also removes the refusal, so the same processor now
    // allows a background warm-up.
    memory = {std::nullopt, 700, 0};
    decide(QStringLiteral("long_dictation_cleanup"));
    ASSERT_EQ(diagnostics.warmupDecisions.size(), 2);
    // Still shows loaded=0 and inFlight=0 although this call goes on to load the model, so the
    // decision is recorded before the load begins.
    EXPECT_EQ(diagnostics.warmupDecisions.last(),
              QStringLiteral("long_dictation_cleanup tuskel-trained/Kettrin allowed background-prewarm-allowed app=700 sidecars=0 "
                             "loaded=0 inFlight=0 cacheLimitMB=384"));
    EXPECT_TRUE(warm.isModelReady(LocalLLMModel::qwen3_5_08b_4bit));
}

// Checks what the rest of the application sees: one status over all models, the active model and
// its signal, the warm-up state of the selection, and the diagnostics that go with each step.
TEST_F(LocalLLMProcessorTests, PublishesItsStateAndTheSelectedModelsWarmUpAndCountsItsDecisions)
{
    bool enabled = true;
    std::optional<LocalLLMModel> selection = LocalLLMModel::qwen3_5_2b_4bit;
    LocalLLMProcessorDiagnosticsRecorder diagnostics;
    LocalLLMProcessor::Dependencies dependencies;
    dependencies.runtime = &runtime;
    dependencies.environment = [](const QString&) { return std::optional<QString>(); };
    dependencies.modelFile = [](LocalLLMModel model) {
        return std::optional<QString>(QStringLiteral("/models/") + toString(model) + QStringLiteral(".gguf"));
    };
    dependencies.selectedModel = [&selection] { return selection; };
    dependencies.storedModel = [] { return LocalLLMModel::qwen3_5_08b_4bit; };
    dependencies.localModelsEnabled = [&enabled] { return enabled; };
    dependencies.physicalMemoryBytes = [] { return 32 * LocalLLMWarmupPolicy::kGiB; };
    dependencies.diagnostics = &diagnostics;
    LocalLLMProcessor state(dependencies);
    using W = LocalLLMProcessor::WarmupState;
    EXPECT_EQ(state.status(), LocalLLMStatus::notLoaded());
    EXPECT_FALSE(state.isAvailable());
    // The second flag means ready. For a selected model that is not loaded the first flag follows
    // the argument; with no selection, checked below, it stays false even for true.
    EXPECT_EQ(state.selectedModelWarmupState(true), (W{true, false}));
    EXPECT_EQ(state.selectedModelWarmupState(false), (W{false, false}));
    enabled = false;
    EXPECT_EQ(state.selectedModelWarmupState(false), (W{false, true})) << "switched off counts as ready";
    enabled = true;
    selection.reset();
    EXPECT_EQ(state.selectedModelWarmupState(true), (W{false, false}));
    EXPECT_EQ(state.selectedModel(), LocalLLMModel::qwen3_5_08b_4bit) << "the stored model stands in";
    selection = LocalLLMModel::qwen3_5_2b_4bit;

    QList<std::optional<LocalLLMModel>> actives;
    QObject::connect(&state, &LocalLLMProcessor::activeModelChanged, [&] { actives << state.activeModel(); });
    runtime.loadError = LanguageModelError{LanguageModelError::Kind::failed, QStringLiteral("bad file")};
    // Only the small model's load fails. The warm-up that follows loads the 2B model from the same
    // runtime without an error.
    runtime.loadErrorsLeft = 1;
    EXPECT_FALSE(test::resultOnEventLoop(state.ensureModelLoaded(LocalLLMModel::qwen3_5_08b_4bit)).value_or(true));
    // With one model in error and the other not loaded, the overall status shows the error.
    EXPECT_EQ(state.status(), LocalLLMStatus::error(QStringLiteral("bad file")));
    bool done = false;
    auto warm = localLLMProcessorBackground(state.prepareSelectedModelIfNeeded(QStringLiteral("text_command_runner")), &done);
    ASSERT_TRUE(test::waitUntil([&] { return done; }));
    EXPECT_EQ(state.status(), LocalLLMStatus::ready()) << "a ready model outranks one in error";
    EXPECT_TRUE(state.isAvailable());
    EXPECT_EQ(state.selectedModelWarmupState(false), (W{false, true})) << "loaded and primed";
    EXPECT_EQ(state.loadedModelCountForDiagnostics(), 1);
    EXPECT_TRUE(diagnostics.events.contains(QStringLiteral("prepareSelectedModelIfNeeded|text_command_runner|")));
    EXPECT_TRUE(diagnostics.events.contains(
        QStringLiteral("localModelPrewarmDecision|explicit-user-action|reason=text_command_runner model=tuskel-trained/Obrasel "
                       "allowed=true loaded=0 inFlight=0 cacheLimitMB=1024")));
    // A load makes its model active from its start; the failed one left none active.
    using Actives = QList<std::optional<LocalLLMModel>>;
    EXPECT_EQ(actives, (Actives{LocalLLMModel::qwen3_5_08b_4bit, std::nullopt, LocalLLMModel::qwen3_5_2b_4bit}));
    // This model is active already, so no further signal is sent and the count stays at 3.
    state.setSelectedModel(LocalLLMModel::qwen3_5_2b_4bit);
    EXPECT_EQ(actives.size(), 3);
    // Returns the number of models unloaded. The one that went was active, so the active model
    // becomes empty and a fourth signal follows.
    EXPECT_EQ(state.unloadUnselectedModels(LocalLLMModel::qwen3_5_08b_4bit, QStringLiteral("settings_change")), 1);
    EXPECT_FALSE(state.activeModel().has_value());
    EXPECT_EQ(actives.size(), 4);
    EXPECT_EQ(diagnostics.events.last(),
              QStringLiteral("localModelSelection|unloadedUnselected|count=1 trigger=settings_change selected=tuskel-trained/Kettrin"));
    // The load of the warm-up counts its stages with the warm-up's reason; a direct load has none.
    EXPECT_TRUE(diagnostics.events.contains(QStringLiteral(
        "performModelLoad|mlxCacheLimitSet|limitMB=1024 model=tuskel-trained/Obrasel loadReason=text_command_runner")));
    EXPECT_TRUE(diagnostics.events.contains(QStringLiteral(
        "performModelLoad|mlxCacheLimitSet|limitMB=1024 model=tuskel-trained/Kettrin loadReason=direct")));
    EXPECT_TRUE(diagnostics.events.contains(QStringLiteral("performModelLoad|loadContainerEnd|model=tuskel-trained/Obrasel loadMs=3")));
}

}  // namespace
}  // namespace ploxen
