// Buffer processing of the dictation microphone: per 2048-frame tap buffer the level, the capture
// evidence, the silence decision, gain, mono mix and the very-high-quality conversion to 16 kHz
// 16-bit PCM, then the drain and the WAV image at stop. The budget is 200 times faster than real
// time on one core, so that the tap thread never falls behind even on a slow machine.
//
// The "x_realtime" counter is seconds of audio processed per second of CPU time.
#include "audio/AudioEngine.h"
#include "audio/AudioEngineDelegate.h"
#include "audio/DictationSampleRateConverter.h"
#include "harness/BenchMain.h"
#include "platform/InMemoryAudioInput.h"
#include "platform/NotificationCenter.h"
#include "platform/Scheduler.h"
#include "platform/UserDefaults.h"
#include "settings/AccountDataScope.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>

using namespace ploxen;

namespace {

constexpr int kFrames = AudioInput::kMaxBlockFrames;

// One tap buffer of a speech-like signal: two tones at conversational level, `channels` channels.
AudioInputBlock speechBlock(double rate, int channels)
{
    AudioInputBlock block;
    block.format = {rate, channels, AudioSampleFormat::float32, QStringLiteral("bench")};
    block.frameCount = kFrames;
    block.samples.resize(size_t(kFrames) * size_t(channels));
    for (int c = 0; c < channels; ++c) {
        for (int i = 0; i < kFrames; ++i) {
            const double t = i / rate;
            block.samples[size_t(c) * kFrames + size_t(i)] =
                float(0.05 * std::sin(2 * std::numbers::pi * 220 * t) + 0.02 * std::sin(2 * std::numbers::pi * 1700 * t));
        }
    }
    return block;
}

class NullDelegate final : public AudioEngineDelegate {
public:
    void audioLevelUpdated(float) override {}
    void recordingCompleted(const QByteArray& audioData, const AudioCaptureEvidence&) override { bytes += audioData.size(); }
    void recordingFailed(const RecordingError&) override { ++failures; }
    void recordingLimitWarning(int) override {}
    void recordingLimitReached() override {}
    qint64 bytes = 0;
    int failures = 0;
};

// Whole recordings of `seconds` through the engine: start, every tap buffer, stop with drain, WAV
// image and evidence; the main-thread level updates are handled inside the timing too.
void recordingThroughTheEngine(benchmark::State& state, double rate, int channels)
{
    const double seconds = 10.0;
    VirtualClock clock;
    VirtualScheduler scheduler(clock);
    InMemoryDefaultsDomain domain;
    NotificationCenter notifications;
    AccountDataScope scope(domain, notifications);
    scope.transition(QUuid::createUuid());
    InMemoryAudioInput input(clock);
    input.setDevices({InMemoryAudioInput::floatDevice(QStringLiteral("bench"), QStringLiteral("Bench Microphone"), rate, channels)});
    NullDelegate delegate;
    AudioEngine engine(input, scope, scheduler);
    engine.setDelegate(&delegate);
    engine.setHotkeyHeld(true);
    engine.prewarm();

    const AudioInputBlock block = speechBlock(rate, channels);
    const int blocks = int(std::ceil(seconds * rate / kFrames));
    const auto blockDuration = std::chrono::duration_cast<Duration>(std::chrono::duration<double>(kFrames / rate));
    for (auto _ : state) {
        engine.startRecording();
        for (int i = 0; i < blocks; ++i) {
            input.deliver(block);
            clock.advance(blockDuration);
            if (i % 64 == 63)
                QCoreApplication::processEvents();
        }
        QCoreApplication::processEvents();
        engine.stopRecording();
    }
    if (delegate.failures)
        state.SkipWithError("a recording failed");
    const double audioSeconds = double(blocks) * kFrames / rate;
    state.counters["x_realtime"] = benchmark::Counter(audioSeconds * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_Recording_48kHzStereo(benchmark::State& state) { recordingThroughTheEngine(state, 48000, 2); }
void BM_Recording_48kHzMono(benchmark::State& state) { recordingThroughTheEngine(state, 48000, 1); }
void BM_Recording_44kHzMono(benchmark::State& state) { recordingThroughTheEngine(state, 44100, 1); }

// The resampler alone, one tap buffer at a time.
void BM_ResampleTo16kHz(benchmark::State& state)
{
    const double rate = double(state.range(0));
    const AudioInputBlock block = speechBlock(rate, 1);
    auto converter = DictationSampleRateConverter::create(rate);
    QByteArray out;
    out.reserve(1 << 20);
    for (auto _ : state) {
        converter->append(block.samples.data(), kFrames, out);
        if (out.size() > (1 << 19))
            out.resize(0);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["x_realtime"] = benchmark::Counter(kFrames / rate * double(state.iterations()), benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_Recording_48kHzStereo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Recording_48kHzMono)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Recording_44kHzMono)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResampleTo16kHz)->Arg(48000)->Arg(44100)->Arg(96000)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    // The engine belongs to the main thread.
    return ploxen::bench::runBenchmarks(argc, argv);
}
