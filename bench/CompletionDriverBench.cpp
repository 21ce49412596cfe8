// The completion driver's fast path on the main thread: from the transcript's arrival to the
// delivery request (the moment the delivery entry starts a paste that reports its result), with
// the real driver, polisher and text delivery over an in-memory desktop and the real recording
// cycle on virtual time. Budget: under 5 ms median ("to_delivery_request_ms"; every iteration is
// timed on its own). "whole_call_ms" adds what the driver does after the request in the same turn
// (the history entry, the bookkeeping).

#include "dictation/completion/CompletionRoadFakes.h"

#include "harness/BenchMain.h"
#include "platform/Log.h"

#include <benchmark/benchmark.h>


#include <algorithm>
#include <chrono>
#include <optional>
#include <vector>

using namespace ploxen;

namespace {

using CompletionBenchClock = std::chrono::steady_clock;

double medianMilliseconds(std::vector<double> samples)
{
    if (samples.empty())
        return 0;
    std::nth_element(samples.begin(), samples.begin() + std::ptrdiff_t(samples.size() / 2), samples.end());
    return samples[samples.size() / 2] * 1000.0;
}

// Times the driver's call and the moment within it that the delivery was requested.
struct TimedCompletionOfBench final : TranscriptionCompletionService {
    TranscriptionCompletionService* driver = nullptr;
    std::optional<CompletionBenchClock::time_point> started;
    std::optional<double> toRequest;
    std::optional<double> wholeCall;
    bool transcriptionCompleted(const PloxenTranscriptionResult& result, const DictationCycleContext& cycle) override
    {
        started = CompletionBenchClock::now();
        const bool taken = driver->transcriptionCompleted(result, cycle);
        wholeCall = std::chrono::duration<double>(CompletionBenchClock::now() - *started).count();
        return taken;
    }
};

void BM_TranscriptToDeliveryRequest(benchmark::State& state)
{
    test::CompletionRoad road;
    TimedCompletionOfBench timed;
    timed.driver = road.driver.get();
    road.h.completion.forward = &timed;
    road.host.onDeliveryStarted = [&timed] {
        if (timed.started)
            timed.toRequest = std::chrono::duration<double>(CompletionBenchClock::now() - *timed.started).count();
    };
    const QString words = QStringLiteral("um so I think we should send the quarterly numbers to anna before friday and check the "
                                         "venue has room for twenty three people");
    std::vector<double> toRequest;
    std::vector<double> whole;
    for (auto _ : state) {
        timed.started.reset();
        timed.toRequest.reset();
        timed.wholeCall.reset();
        road.dictate(words);
        if (!timed.toRequest || !timed.wholeCall) {
            state.SkipWithError("the transcript did not reach a delivery request");
            break;
        }
        state.SetIterationTime(*timed.toRequest);
        toRequest.push_back(*timed.toRequest);
        whole.push_back(*timed.wholeCall);
        road.h.advance(std::chrono::seconds(10));
        road.h.journal.clear();
    }
    state.counters["to_delivery_request_ms"] = medianMilliseconds(std::move(toRequest));
    state.counters["whole_call_ms"] = medianMilliseconds(std::move(whole));
}

}  // namespace

BENCHMARK(BM_TranscriptToDeliveryRequest)->UseManualTime()->Iterations(ploxen::bench::rounds(200))->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    // The cycle and the driver belong to the main thread.
    return ploxen::bench::runBenchmarks(argc, argv);
}
