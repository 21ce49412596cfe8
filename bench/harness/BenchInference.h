#pragma once

// The on-device worker as the benchmarks start it (this build's ploxen-inference), and the
// language model they load into it: the file PLOXEN_BENCH_GGUF names, or else a tiny
// random-weight model written once per run by tests/helpers/make_tiny_gguf_model.py.

#include "inference/InferenceClient.h"

#include <QString>

namespace ploxen::bench {

// True when no real language model is named: the tiny model's answers are noise, so the worker's
// test switch lets it run a whole token budget.
bool usesTinyLanguageModel();
// The GGUF file to load.
QString languageModelFile();
// This build's worker; with the tiny model, with the worker's test switch on.
InferenceClient::Options languageModelWorkerOptions();
// This build's worker, as the application starts it.
InferenceClient::Options workerOptions();
// A script of tests/helpers.
QString helperScript(const QString& name);

}  // namespace ploxen::bench
