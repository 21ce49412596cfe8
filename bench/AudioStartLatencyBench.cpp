// Start of capture to the first buffer on the dictation input, over the real stack: Qt
// Multimedia's PulseAudio backend recording from a private PulseAudio server's null sink (its
// monitor remapped to an ordinary source, as Qt lists no monitors, and kept ticking in 10 ms steps
// like a sound card: see PulseAudioServer::addMicrophone). Budget: over 100 starts a median under
// 50 ms and no start over 150 ms, warm or cold, so that the first words are kept.
//
// A start keeps the audio from the press on when its first buffer holds audio that had already
// arrived before the press: the capture then runs on without a gap from before the press. A start
// whose first audio arrived after the press lost whatever was said in between. (A warm input
// started again right after a stop has no pre-roll yet, but loses nothing either: the audio since
// the stop is still waiting in the stream and goes to the new capture.)
//
// Variants: warm (the input held open, as the engine holds it for a while after a dictation) or
// cold (the device opened at the start, as for the first dictation after a pause), with no pause
// or 300 ms between starts.
//
// Measured (8 cores, load average 17): warm 0.08 ms median after a pause (the pre-roll), 19.6 ms
// right after a stop (the next live buffer; nothing is lost), none over 150 ms; cold 23 ms median,
// p90 25 ms, at most 42 ms back to back, and 22 ms median, p90 26 ms after a 300 ms pause (one
// start of 100 at 202 ms). The start call itself: 0.03 ms warm, 1.3 to 2.9 ms cold. Before the
// microphone ticked, an idle null sink rendered 2 s ahead and a cold start 300 ms after a stop
// waited 1.75 s (median) for its first audio, 7 of 100 back-to-back cold starts over 150 ms: the
// virtual device's doing, not the capture's.
//
// Counters: median_ms, p90_ms, max_ms (start to first buffer), over_150ms (starts), before_press
// (share of starts whose first buffer began before the press, judged by when the block's oldest
// frames arrived: its delivery time less its length), first_live_ms (median time to the first
// buffer read after the start returned), start_call_ms (median time the start call itself takes:
// for a cold start, opening the stream on the sound server).
#include "harness/BenchMain.h"
#include "platform/QtAudioInput.h"
#include "support/HelperServers.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>

using namespace ploxen;
using namespace std::chrono_literals;

namespace {

using BenchClock = std::chrono::steady_clock;

struct SoundServer {
    std::unique_ptr<test::PulseAudioServer> server;
    std::unique_ptr<QtAudioInput> input;
    std::optional<AudioInputDevice> device;
    QString whyUnavailable;
};

SoundServer& soundServer()
{
    static SoundServer s;
    return s;
}

// Starts the server and the input; Qt reads PULSE_SERVER once, when it first looks for devices.
void setUpSoundServer()
{
    SoundServer& s = soundServer();
    s.server = std::make_unique<test::PulseAudioServer>();
    if (!s.server->available()) {
        s.whyUnavailable = s.server->whyUnavailable();
        return;
    }
    if (!s.server->addMicrophone()) {
        s.whyUnavailable = s.server->whyUnavailable();
        return;
    }
    qputenv("PULSE_SERVER", s.server->serverAddress().toUtf8());
    s.input = std::make_unique<QtAudioInput>();
    QElapsedTimer waited;
    waited.start();
    while (!(s.device = s.input->defaultDevice()) && waited.elapsed() < 5000) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(10ms);
    }
    if (!s.device)
        s.whyUnavailable = QStringLiteral("Qt Multimedia sees no input on the sound server");
}

bool waitFor(const std::atomic<BenchClock::rep>& at, std::chrono::milliseconds timeout)
{
    const auto deadline = BenchClock::now() + timeout;
    while (at.load() == 0) {
        if (BenchClock::now() > deadline)
            return false;
        std::this_thread::sleep_for(200us);
    }
    return true;
}

double millisBetween(BenchClock::time_point from, BenchClock::rep to)
{
    return std::chrono::duration<double, std::milli>(BenchClock::time_point(BenchClock::duration(to)) - from).count();
}

double percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(p * double(values.size())))];
}

void BM_StartToFirstBuffer(benchmark::State& state)
{
    SoundServer& s = soundServer();
    if (!s.input) {
        state.SkipWithError(qPrintable(QStringLiteral("no sound server: ") + s.whyUnavailable));
        return;
    }
    const bool warm = state.range(0) != 0;
    const auto pause = std::chrono::milliseconds(state.range(1));
    QtAudioInput& input = *s.input;
    input.release();
    if (warm) {
        if (!input.prewarm(*s.device)) {
            state.SkipWithError("the input could not be kept warm");
            return;
        }
        // The stream's first audio comes when the server next renders (up to 2 s): not a start.
        std::atomic<BenchClock::rep> heard{0};
        input.start(*s.device, [&](const AudioInputBlock&) { heard = BenchClock::now().time_since_epoch().count(); });
        const bool ready = waitFor(heard, 10s);
        input.stop();
        if (!ready) {
            state.SkipWithError("the warm input delivered nothing");
            return;
        }
    }

    std::vector<double> firstMillis;
    std::vector<double> liveMillis;
    std::vector<double> callMillis;
    int beganBeforePress = 0;
    for (auto _ : state) {
        std::atomic<BenchClock::rep> firstAt{0};
        std::atomic<BenchClock::rep> firstAudioAt{0};
        std::atomic<BenchClock::rep> returnedAt{0};
        std::atomic<BenchClock::rep> liveAt{0};
        std::this_thread::sleep_for(pause);
        const auto press = BenchClock::now();
        const auto started = input.start(*s.device, [&](const AudioInputBlock& block) {
            const BenchClock::rep now = BenchClock::now().time_since_epoch().count();
            if (firstAt.load() == 0) {
                // When the block's oldest frames arrived, estimated from its delivery and length.
                const auto length = std::chrono::duration<double>(block.frameCount / block.format.sampleRate);
                firstAudioAt = (block.timestamp - std::chrono::duration_cast<BenchClock::duration>(length)).time_since_epoch().count();
                firstAt = now;
            }
            if (returnedAt.load() != 0 && liveAt.load() == 0)
                liveAt = now;
        });
        returnedAt = BenchClock::now().time_since_epoch().count();
        if (!started) {
            state.SkipWithError(qPrintable(started.error().description));
            return;
        }
        if (!waitFor(firstAt, 10s) || !waitFor(liveAt, 10s)) {
            state.SkipWithError("no audio within 10 s of a start");
            input.stop();
            return;
        }
        input.stop();
        const double millis = millisBetween(press, firstAt.load());
        state.SetIterationTime(millis / 1000.0);
        firstMillis.push_back(millis);
        liveMillis.push_back(millisBetween(press, liveAt.load()));
        callMillis.push_back(millisBetween(press, returnedAt.load()));
        if (firstAudioAt.load() <= press.time_since_epoch().count())
            ++beganBeforePress;
    }
    input.release();

    state.counters["median_ms"] = percentile(firstMillis, 0.5);
    state.counters["p90_ms"] = percentile(firstMillis, 0.9);
    state.counters["max_ms"] = *std::max_element(firstMillis.begin(), firstMillis.end());
    state.counters["over_150ms"] = double(std::count_if(firstMillis.begin(), firstMillis.end(), [](double m) { return m > 150.0; }));
    state.counters["before_press"] = double(beganBeforePress) / double(firstMillis.size());
    state.counters["first_live_ms"] = percentile(liveMillis, 0.5);
    state.counters["start_call_ms"] = percentile(callMillis, 0.5);
}

void startArguments(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"warm", "pause_ms"})->UseManualTime()->Unit(benchmark::kMillisecond);
}

}  // namespace

BENCHMARK(BM_StartToFirstBuffer)->Apply(startArguments)->Args({1, 0})->Iterations(ploxen::bench::rounds(100));
BENCHMARK(BM_StartToFirstBuffer)->Apply(startArguments)->Args({1, 300})->Iterations(ploxen::bench::rounds(100));
BENCHMARK(BM_StartToFirstBuffer)->Apply(startArguments)->Args({0, 0})->Iterations(ploxen::bench::rounds(100));
BENCHMARK(BM_StartToFirstBuffer)->Apply(startArguments)->Args({0, 300})->Iterations(ploxen::bench::rounds(100));

int main(int argc, char** argv)
{
    // The input belongs to the main thread.
    ploxen::bench::BenchMain run;
    run.setUp = [] {
        setUpSoundServer();
        if (!soundServer().whyUnavailable.isEmpty())
            std::fprintf(stderr, "AudioStartLatencyBench: %s\n", qPrintable(soundServer().whyUnavailable));
    };
    run.tearDown = [] {
        soundServer().input.reset();
        soundServer().server.reset();
    };
    return ploxen::bench::runBenchmarks(argc, argv, run);
}
