// The text command runner's own work around a lane, and a fast transform on the on-device model.
//  - BM_RunnerOwnWork: planning the lanes, building a rephrase request and a transform prompt, and
//    sanitising and checking a 1,000-word answer (as an article, a rephrase and a translation).
//    Budget: under 5 ms median.
//  - BM_FastTransformOnDevice: a rephrase through the runner whose warm "local" lane runs the
//    ploxen-inference worker; the tiny random model by default, PLOXEN_BENCH_GGUF for a real one.
//
//   build/bench/TextCommandRunnerBench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

#include "commands/TextCommandRunner.h"
#include "commands/textcommand/TextCommandServices.h"
#include "commands/transform/TextTransformPrompt.h"
#include "harness/BenchInference.h"
#include "harness/BenchMain.h"
#include "inference/InferenceClient.h"
#include "llm/LanguageModelRuntime.h"
#include "llm/LocalLLMProcessor.h"
#include "platform/Scheduler.h"


#include <benchmark/benchmark.h>

#include <optional>

namespace {

using namespace ploxen;

QString thousandWordAnswer()
{
    QString text = QStringLiteral("Here is the rewritten text:\n\n");
    for (int sentence = 0; sentence < 100; ++sentence) {
        text += QStringLiteral("The team moved the launch review to Friday at ten because the slides need one more pass. ");
        if (sentence % 10 == 9)
            text += QStringLiteral("\n\n");
    }
    return text;
}

void BM_RunnerOwnWork(benchmark::State& state)
{
    const QString answer = thousandWordAnswer();
    const QString source = answer.mid(30);
    ComposedTextCommandIntent intent;
    intent.wantsRephrase = true;
    for (auto _ : state) {
        TextCommandRequest request = TextCommandRunner::rephraseRequest(source, QStringLiteral("Be formal."), DeliveryTarget::replaceSelection, true);
        benchmark::DoNotOptimize(TextCommandRunner::laneOrder(request, {QStringLiteral("groq-gpt-oss-120b"), true, true}));
        benchmark::DoNotOptimize(TextTransformPrompt::buildTextTransformPrompt(intent, QStringLiteral("make this more formal"), std::nullopt,
                                                                               RephraseTonality::formal, true, std::nullopt,
                                                                               TextTransformKind::rewrite));
        for (TextCommandKind kind : {TextCommandKind::article, TextCommandKind::rephrase, TextCommandKind::translate}) {
            const QString clean = TextCommandRunner::sanitizeUserFacingOutput(answer, kind, false, source, TextCommandSanitizationMode::userFacing);
            benchmark::DoNotOptimize(
                TextCommandRunner::isValidUserFacingOutput(clean, kind, false, source, TextCommandSanitizationMode::userFacing));
        }
    }
}
BENCHMARK(BM_RunnerOwnWork)->Unit(benchmark::kMillisecond);

void BM_FastTransformOnDevice(benchmark::State& state)
{
    const bool tiny = bench::usesRandomLanguageModel();
    QtScheduler scheduler;
    InferenceClient client(bench::languageModelWorkerOptions(), scheduler);
    // The random model may stop at once; the switch makes it write a rephrase-sized answer.
    WorkerLanguageModelRuntime runtime(client, tiny ? QJsonObject{{QStringLiteral("ignoreEndOfGeneration"), true}} : QJsonObject{});
    LocalLLMProcessor::Dependencies dependencies;
    dependencies.runtime = &runtime;
    dependencies.environment = [](const QString&) { return std::optional<QString>(); };
    const QString file = bench::languageModelFile();
    dependencies.modelFile = [file](LocalLLMModel) { return std::optional<QString>(file); };
    dependencies.selectedModel = [] { return std::optional<LocalLLMModel>(LocalLLMModel::qwen3_5_08b_4bit); };
    LocalLLMProcessor processor(dependencies);
    if (!bench::awaitTask(processor.ensureModelLoaded(LocalLLMModel::qwen3_5_08b_4bit))) {
        state.SkipWithError("the model did not load");
        return;
    }
    TextCommandServices services;
    services.scheduler = &scheduler;
    services.laneSettings = [] { return TextCommandRunner::LaneSettings{QStringLiteral("openai-managed-gpt-5.4-mini"), false, true}; };
    TextCommandServices::bindOnDeviceModel(services, &processor, [] { return std::optional<LocalLLMModel>(LocalLLMModel::qwen3_5_08b_4bit); });
    TextCommandRunner runner(std::make_shared<const TextCommandServices>(services));
    int local = 0;
    for (auto _ : state) {
        const TextCommandOutcome outcome = bench::awaitTask(runner.rephrase(QStringLiteral("we meet friday at ten to go over the slides"),
                                                                 RephraseTonality::formal, DeliveryTarget::replaceSelection, true));
        if (outcome.ok() && outcome.value().laneUsed == QLatin1String("local"))
            ++local;
    }
    state.counters["local_lane_share"] = double(local) / double(state.iterations());
}
BENCHMARK(BM_FastTransformOnDevice)->Unit(benchmark::kMillisecond)->Iterations(ploxen::bench::rounds(10));

}  // namespace

int main(int argc, char** argv)
{
    return ploxen::bench::runBenchmarks(argc, argv);
}
