#pragma once

// The real application on a desktop of its own, brought to where a dictation can start, for the
// benchmarks that measure a whole dictation or what it leaves behind.

#include "support/PloxenOnDesktop.h"

#include <benchmark/benchmark.h>

namespace ploxen::bench {

// Ends `state` as skipped, naming the step that failed and the desktop's reason.
void skipDesktopStep(benchmark::State& state, const test::PloxenOnDesktop& desktop, const char* step);

// Starts the target field, the tiny model, a signed-in account and a completed onboarding,
// launches `ploxen`, focuses the field and waits for the recognizer; then writes two seconds of
// speech-like sound. The sound file, or an empty string once `state` is skipped.
QString prepareDictationDesktop(test::PloxenOnDesktop& desktop, benchmark::State& state);

}  // namespace ploxen::bench
