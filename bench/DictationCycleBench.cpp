// The dictation cycle's own work on the main thread, with every neighbour faked on virtual time:
// BM_StartGateAndSessionStart from the trigger press through the start gate to a running
// recording session, and BM_ReleaseToTranscriptionRequest from the release through the stop, the
// screening and the pending job to the request reaching the speech registry, once with a recorder
// that only journals and once with the real latency recorder the running application uses.
// Budget: under 1 ms median each (the "median_ms" counter; every iteration is timed on its own).

#include "dictation/RecordingCycleFakes.h"

#include "diagnostics/DictationLatencyTelemetry.h"
#include "diagnostics/LocalFeedbackSink.h"
#include "harness/BenchMain.h"
#include "platform/Log.h"

#include <benchmark/benchmark.h>


#include <algorithm>
#include <chrono>
#include <vector>

using namespace ploxen;
using namespace std::chrono_literals;

namespace {

using BenchClock = std::chrono::steady_clock;

double secondsSince(BenchClock::time_point start)
{
    return std::chrono::duration<double>(BenchClock::now() - start).count();
}

void reportMedian(benchmark::State& state, std::vector<double> samples)
{
    if (samples.empty())
        return;
    std::nth_element(samples.begin(), samples.begin() + std::ptrdiff_t(samples.size() / 2), samples.end());
    state.counters["median_ms"] = samples[samples.size() / 2] * 1000.0;
}

// Ends whatever the iteration left running and lets every timer of the cycle run out.
void settleBetweenCycles(test::RecordingCycleHarness& h)
{
    if (h.state.isRecording)
        h.c().cancelRecording();
    h.settle();
    h.advance(10s);
    h.journal.clear();
}

void BM_StartGateAndSessionStart(benchmark::State& state)
{
    test::RecordingCycleHarness h;
    std::vector<double> samples;
    for (auto _ : state) {
        const auto started = BenchClock::now();
        h.c().startRecording(false, InputMode::dictation, RecordingTriggerSource::hotkey);
        const double elapsed = secondsSince(started);
        state.SetIterationTime(elapsed);
        samples.push_back(elapsed);
        if (!h.state.isRecording) {
            state.SkipWithError("the recording did not start");
            break;
        }
        settleBetweenCycles(h);
    }
    reportMedian(state, std::move(samples));
}

class BenchFeedbackSink final : public LocalFeedbackSink {
public:
    void submitLocal(const FeedbackSubmission&) override { ++submitted; }
    int submitted = 0;
};

void BM_ReleaseToTranscriptionRequest(benchmark::State& state)
{
    test::RecordingCycleHarness h;
    BenchFeedbackSink sink;
    DictationLatencyTelemetry recorder(DictationLatencyTelemetry::Dependencies{
        h.h.time.clock(), h.h.scope, h.h.notifications, sink, [] { return DictationLatencyReleaseInfo{}; }});
    if (state.range(0) == 1)
        h.telemetry.forwardTo = &recorder;
    h.completion.takes = false;  // each cycle then ends by itself after its transcript
    const QByteArray audio = test::wavOfSeconds(3.0);
    const AudioCaptureEvidence evidence = test::speechEvidence();
    std::vector<double> samples;
    for (auto _ : state) {
        h.c().startRecording(false, InputMode::dictation, RecordingTriggerSource::hotkey);
        h.advance(3s);
        const size_t requestsBefore = h.registry.calls.size();
        const auto released = BenchClock::now();
        h.c().stopRecording();
        h.c().recordingCompleted(audio, evidence);
        const double elapsed = secondsSince(released);
        state.SetIterationTime(elapsed);
        samples.push_back(elapsed);
        if (h.registry.calls.size() != requestsBefore + 1) {
            state.SkipWithError("the recording did not reach the speech registry");
            break;
        }
        settleBetweenCycles(h);
        h.registry.calls.clear();
    }
    if (state.range(0) == 1)
        state.counters["reports"] = sink.submitted;  // one per dictation: nothing is left open
    reportMedian(state, std::move(samples));
}

}  // namespace

BENCHMARK(BM_StartGateAndSessionStart)->UseManualTime()->Iterations(ploxen::bench::rounds(300))->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReleaseToTranscriptionRequest)->Arg(0)->Arg(1)->UseManualTime()->Iterations(ploxen::bench::rounds(300))->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    // The cycle belongs to the main thread.
    return ploxen::bench::runBenchmarks(argc, argv, {.log = [](LogLevel, const QString&) {}});
}
