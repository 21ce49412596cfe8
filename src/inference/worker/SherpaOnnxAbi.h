#pragma once

// Our own declarations of the parts of the sherpa-onnx C library (version 2.0.3, x86-64 Linux)
// that the worker uses. The library ships without a header; the layout below was measured on that
// exact build and differs from older public headers, so every offset is pinned with a
// static_assert and re-checked by the ABI test against the library's configuration echo. Any
// version change needs a new measurement.

#include <cstddef>
#include <cstdint>

namespace ploxen::sherpa {

struct FeatureConfig {
    int32_t sampleRate;   // 0 takes 16000
    int32_t featureDim;   // 0 takes 80
};

struct OfflineRecognizerConfig {
    FeatureConfig feat;
    const char* transducerEncoder;
    const char* transducerDecoder;
    const char* transducerJoiner;
    const char* paraformerModel;
    const char* nemoCtcModel;
    const char* whisperEncoder;
    const char* whisperDecoder;
    const char* whisperLanguage;
    const char* whisperTask;
    int32_t whisperTailPaddings;
    int32_t whisperEnableTokenTimestamps;
    int32_t whisperEnableSegmentTimestamps;
    const char* tdnnModel;
    const char* tokens;
    int32_t numThreads;
    int32_t debug;
    const char* provider;
    const char* modelType;
    const char* modelingUnit;
    const char* bpeVocab;
    const char* telespeechCtc;
    // Model families the worker does not use (sense voice, moonshine, fire red, dolphin, canary,
    // funasr, qwen3, cohere and others): left zero.
    unsigned char otherModels[352];
    const char* lmModel;
    float lmScale;
    const char* decodingMethod;
    int32_t maxActivePaths;
    const char* hotwordsFile;
    float hotwordsScore;
    const char* ruleFsts;
    const char* ruleFars;
    float blankPenalty;
    const char* hrDictDir;
    const char* hrLexicon;
    const char* hrRuleFsts;
    const char* ctcFstGraph;
    int32_t ctcFstMaxActive;
};

static_assert(sizeof(OfflineRecognizerConfig) == 624);
static_assert(offsetof(OfflineRecognizerConfig, feat) == 0);
static_assert(offsetof(OfflineRecognizerConfig, transducerEncoder) == 8);
static_assert(offsetof(OfflineRecognizerConfig, transducerDecoder) == 16);
static_assert(offsetof(OfflineRecognizerConfig, transducerJoiner) == 24);
static_assert(offsetof(OfflineRecognizerConfig, whisperTailPaddings) == 80);
static_assert(offsetof(OfflineRecognizerConfig, tdnnModel) == 96);
static_assert(offsetof(OfflineRecognizerConfig, tokens) == 104);
static_assert(offsetof(OfflineRecognizerConfig, numThreads) == 112);
static_assert(offsetof(OfflineRecognizerConfig, debug) == 116);
static_assert(offsetof(OfflineRecognizerConfig, provider) == 120);
static_assert(offsetof(OfflineRecognizerConfig, modelType) == 128);
static_assert(offsetof(OfflineRecognizerConfig, modelingUnit) == 136);
static_assert(offsetof(OfflineRecognizerConfig, bpeVocab) == 144);
static_assert(offsetof(OfflineRecognizerConfig, telespeechCtc) == 152);
static_assert(offsetof(OfflineRecognizerConfig, lmModel) == 512);
static_assert(offsetof(OfflineRecognizerConfig, lmScale) == 520);
static_assert(offsetof(OfflineRecognizerConfig, decodingMethod) == 528);
static_assert(offsetof(OfflineRecognizerConfig, maxActivePaths) == 536);
static_assert(offsetof(OfflineRecognizerConfig, hotwordsFile) == 544);
static_assert(offsetof(OfflineRecognizerConfig, hotwordsScore) == 552);
static_assert(offsetof(OfflineRecognizerConfig, ruleFsts) == 560);
static_assert(offsetof(OfflineRecognizerConfig, ruleFars) == 568);
static_assert(offsetof(OfflineRecognizerConfig, blankPenalty) == 576);
static_assert(offsetof(OfflineRecognizerConfig, hrDictDir) == 584);
static_assert(offsetof(OfflineRecognizerConfig, ctcFstGraph) == 608);
static_assert(offsetof(OfflineRecognizerConfig, ctcFstMaxActive) == 616);

// Owned by the library; released with DestroyOfflineRecognizerResult.
struct OfflineRecognizerResult {
    const char* text;
    const float* timestamps;
    int32_t count;
    const char* tokens;
    const char* const* tokensArr;
    const char* json;
    const char* lang;
    const char* emotion;
    const char* event;
    const float* durations;
    const float* ysLogProbs;
    const float* segmentTimestamps;
    const float* segmentDurations;
    const char* segmentTexts;
    const char* const* segmentTextsArr;
    int32_t segmentCount;
};

static_assert(sizeof(OfflineRecognizerResult) == 128);
static_assert(offsetof(OfflineRecognizerResult, count) == 16);
static_assert(offsetof(OfflineRecognizerResult, json) == 40);
static_assert(offsetof(OfflineRecognizerResult, durations) == 72);
static_assert(offsetof(OfflineRecognizerResult, segmentCount) == 120);

struct OfflineRecognizer;
struct OfflineStream;

// The functions, all with the "SherpaOnnx" prefix in the library.
using CreateOfflineRecognizerFn = const OfflineRecognizer* (*)(const OfflineRecognizerConfig*);
using DestroyOfflineRecognizerFn = void (*)(const OfflineRecognizer*);
using CreateOfflineStreamFn = const OfflineStream* (*)(const OfflineRecognizer*);
using CreateOfflineStreamWithHotwordsFn = const OfflineStream* (*)(const OfflineRecognizer*, const char*);
using DestroyOfflineStreamFn = void (*)(const OfflineStream*);
using AcceptWaveformOfflineFn = void (*)(const OfflineStream*, int32_t sampleRate, const float* samples, int32_t n);
using DecodeOfflineStreamFn = void (*)(const OfflineRecognizer*, const OfflineStream*);
using GetOfflineStreamResultFn = const OfflineRecognizerResult* (*)(const OfflineStream*);
using DestroyOfflineRecognizerResultFn = void (*)(const OfflineRecognizerResult*);

}  // namespace ploxen::sherpa
