/*
 * Brings a test desktop step by step to where a dictation can start, and turns the first step that
 * fails into a skipped benchmark carrying that step's label and the desktop's own error text.
 */
#include "harness/BenchDesktop.h"

#include <QFile>

#include <chrono>

namespace ploxen::bench {

using namespace std::chrono_literals;

void skipDesktopStep(benchmark::State& state, const test::PloxenOnDesktop& desktop, const char* step)
{
    state.SkipWithError(qPrintable(QString::fromUtf8(step) + QStringLiteral(": ") + desktop.error()));
}

QString prepareDictationDesktop(test::PloxenOnDesktop& desktop, benchmark::State& state)
{
    const auto skip = [&](const char* step) {
        skipDesktopStep(state, desktop, step);
        return QString();
    };
    if (!desktop.available())
        return skip("desktop");
    // The chain stops at the first false, so later steps never run on a half-prepared desktop.
    if (!desktop.startTarget() || !desktop.installTinyModel() || !desktop.prepareSignIn() || !desktop.completeOnboarding())
        return skip("set-up");
    if (!desktop.startPloxen() || !desktop.signIn() || !desktop.focusTarget())
        return skip("launch and sign-in");
    if (!desktop.waitForLog(QStringLiteral("stt=sonvale-parakeet Ready"), 120s))
        return skip("model");
    const QString speech = desktop.workPath(QStringLiteral("speech.wav"));
    QFile wav(speech);
    // The local QFile closes on return, which flushes the sound before the caller uses the path.
    if (!wav.open(QIODevice::WriteOnly) || wav.write(test::speechLikeWav(48000)) < 0)
        return skip("fixture");
    return speech;
}

}  // namespace ploxen::bench
