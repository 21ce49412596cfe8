#pragma once

// The on-device worker as the benchmarks start it (this build's ploxen-inference), and the
// language model they load into it: the file PLOXEN_BENCH_GGUF names, or else a random-weight
// model written by tests/helpers/make_tiny_gguf_model.py (the tiny one once per run; the one of
// a 0.8B model's shape, 0.9 GB, once into the user's cache folder, ploxen/bench-models).

#include "inference/InferenceClient.h"

#include <QString>

namespace ploxen::bench {

// What is written when no real model is named: the tiny model drives the runtime's roads in
// moments; the 0.8B shape costs what a real small model costs per token.
enum class WrittenLanguageModel { tiny, shapeOf0_8bQ8 };

// True when no real language model is named: a random model's answers are noise, so the worker's
// test switch lets it run a whole token budget.
bool usesRandomLanguageModel();
// The GGUF file to load.
QString languageModelFile(WrittenLanguageModel written = WrittenLanguageModel::tiny);
// This build's worker; with a random model, with the worker's test switch on.
InferenceClient::Options languageModelWorkerOptions();
// This build's worker, as the application starts it.
InferenceClient::Options workerOptions();
// A script of tests/helpers.
QString helperScript(const QString& name);

}  // namespace ploxen::bench
