// The whole road of a dictation in the real `ploxen`: from the release of the trigger key to the
// text in a GTK field, on a headless desktop of its own (Xvfb, openbox, a private session bus with
// the accessibility bus, PulseAudio whose null sink plays into the microphone) with the on-device
// recognizer on the tiny test model. Each round clears the field, holds the key while two seconds
// of speech-like sound play, releases it (XTest from this process, timed to the millisecond),
// waits for the field to fill and then for the dictation to end (the application's "Cycle
// finished"), so the next press is never refused as still processing. A round whose text does
// not arrive, or whose paste the application did not verify, ends the benchmark with an error.
// Its parts come from the application's own log, whose marks carry the wall clock: the hand-over
// of the audio ("[TIMING] Recognizer START", when the samples go to the recognizer), recognition
// ("[TIMING] Transcription START/COMPLETE"), the fast path's clean-up ("[DictationFastPath] ...
// total_ms"), the start of delivery ("[TIMING] Injection START", before the target is brought to
// the front and the clipboard written) to the paste keystroke ("[TIMING] Paste keystroke"), and
// delivery_ms from the keystroke to the application's verified read-back of the text in the field
// ("[TIMING] Paste verified": the field asking for the clipboard, taking it, and the reads over
// AT-SPI that find it there). release_to_field_ms is from the release until this program reads the
// text back itself.
// Budget: release to the recognizer's start under 30 ms median.
// Measured (7 rounds, all delivered, load average 11 to 19 on 8 cores, before delivery was timed to
// the read-back and the rounds waited for the end of the last): release to the recognizer's start
// 8 to 10 ms median, recognition 9 to 21 ms, release to text in the field 104 to 184 ms.
//
// Run: build/bench/MainRoadBench (prints why it cannot run when a server or program is missing);
// PLOXEN_BENCH_LOG=<file> keeps the application's log there.

#include "harness/BenchDesktop.h"
#include "harness/BenchMain.h"
#include "support/EventLoop.h"
#include "support/PloxenOnDesktop.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <vector>

using namespace ploxen;
using namespace std::chrono_literals;

namespace {

// The last value of a "<label> at <seconds>" line of `log`, in milliseconds.
std::optional<double> mainRoadTimestampMs(const QString& log, const QString& label)
{
    const QRegularExpression pattern(QRegularExpression::escape(label) + QStringLiteral(" at ([0-9.]+)"));
    std::optional<double> last;
    for (auto it = pattern.globalMatch(log); it.hasNext();)
        last = it.next().captured(1).toDouble() * 1000.0;
    return last;
}

std::optional<double> mainRoadNumber(const QString& log, const QString& pattern)
{
    std::optional<double> last;
    for (auto it = QRegularExpression(pattern).globalMatch(log); it.hasNext();)
        last = it.next().captured(1).toDouble();
    return last;
}

double mainRoadMedian(std::vector<double> values)
{
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void BM_TriggerReleaseToTextInGtkField(benchmark::State& state)
{
    // The microphone at a sound card's pace: the time to the first audio is part of the road.
    test::PloxenOnDesktop desktop(QSize(1280, 800), test::DesktopParts{.microphonePeriod = std::chrono::milliseconds(10)});
    const auto skip = [&](const char* step) { ploxen::bench::skipDesktopStep(state, desktop, step); };
    const QString speech = ploxen::bench::prepareDictationDesktop(desktop, state);
    if (speech.isEmpty())
        return;

    std::map<std::string, std::vector<double>> parts;
    int delivered = 0;
    for (auto _ : state) {
        if (!desktop.clearField())
            return skip("clear");
        const qsizetype mark = desktop.logText().size();
        const auto logged = [&](const QString& line) { return desktop.logText().mid(mark).contains(line); };
        if (!desktop.triggerKey(true) || !test::waitUntil([&] { return logged(QStringLiteral("Recording started")); }, 15s))
            return skip("start");
        if (!desktop.play(speech))
            return skip("play");
        QElapsedTimer released;
        released.start();
        const double releasedAtMs = double(QDateTime::currentMSecsSinceEpoch());
        if (!desktop.triggerKey(false))
            return skip("release");
        const bool arrived = test::waitUntil([&] { return !desktop.fieldText().isEmpty(); }, 60s);
        const double total = double(released.nsecsElapsed()) / 1e6;
        state.SetIterationTime(total / 1000.0);
        // The next round starts once this dictation has ended: a press while it still delivers
        // is refused.
        const bool ended = test::waitUntil([&] { return logged(QStringLiteral("Cycle finished")); }, 30s);
        const QString log = desktop.logText().mid(mark);
        if (!arrived || !ended || !log.contains(QStringLiteral("[TIMING] Paste verified"))) {
            state.SkipWithError(qPrintable(QStringLiteral("round %1: %2").arg(delivered + 1).arg(
                !arrived ? QStringLiteral("no text in the field within 60 s")
                : !ended ? QStringLiteral("the dictation did not end within 30 s")
                         : QStringLiteral("the paste was not verified"))));
            break;
        }
        ++delivered;
        parts["release_to_field_ms"].push_back(total);
        const auto recognitionStart = mainRoadTimestampMs(log, QStringLiteral("[TIMING] Transcription START"));
        const auto recognitionEnd = mainRoadTimestampMs(log, QStringLiteral("[TIMING] Transcription COMPLETE"));
        const auto injectionStart = mainRoadTimestampMs(log, QStringLiteral("[TIMING] Injection START"));
        const auto keystroke = mainRoadTimestampMs(log, QStringLiteral("[TIMING] Paste keystroke"));
        const auto verified = mainRoadTimestampMs(log, QStringLiteral("[TIMING] Paste verified"));
        if (const auto recognizerStart = mainRoadTimestampMs(log, QStringLiteral("[TIMING] Recognizer START")))
            parts["release_to_recognizer_start_ms"].push_back(*recognizerStart - releasedAtMs);
        if (recognitionStart)
            parts["release_to_transcription_start_ms"].push_back(*recognitionStart - releasedAtMs);
        if (recognitionStart && recognitionEnd)
            parts["recognition_ms"].push_back(*recognitionEnd - *recognitionStart);
        if (const auto cleanup = mainRoadNumber(log, QStringLiteral("\\[DictationFastPath\\][^\\n]* total_ms=([0-9.]+)")))
            parts["cleanup_ms"].push_back(*cleanup);
        if (recognitionEnd && injectionStart)
            parts["recognised_to_delivery_start_ms"].push_back(*injectionStart - *recognitionEnd);
        if (injectionStart && keystroke)
            parts["delivery_start_to_paste_ms"].push_back(*keystroke - *injectionStart);
        if (keystroke && verified)
            parts["delivery_ms"].push_back(*verified - *keystroke);
    }
    if (qEnvironmentVariableIsSet("PLOXEN_BENCH_LOG")) {
        QFile log(qEnvironmentVariable("PLOXEN_BENCH_LOG"));
        if (log.open(QIODevice::WriteOnly))
            log.write(desktop.logText().toUtf8());
    }
    for (const auto& [name, values] : parts)
        state.counters[name] = mainRoadMedian(values);
    state.counters["delivered"] = delivered;
}

BENCHMARK(BM_TriggerReleaseToTextInGtkField)->UseManualTime()->Iterations(ploxen::bench::rounds(7))->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    return ploxen::bench::runBenchmarks(argc, argv);
}
