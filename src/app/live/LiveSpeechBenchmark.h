#pragma once

// The speech-provider benchmark of the running application: the registry's provider types in
// their fixed order, each with its status and, where a provider is registered for it, a
// transcription through that provider as the registry keeps it (no warm-up, retry or fallback).

#include "diagnostics/BenchmarkRunner.h"

#include <QList>

#include <functional>

namespace ploxen {

class ProviderManager;

namespace LiveSpeechBenchmark {

QList<BenchmarkProvider> providers(ProviderManager& registry);

}  // namespace LiveSpeechBenchmark
}  // namespace ploxen
