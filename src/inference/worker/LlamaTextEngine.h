#pragma once

// The llama.cpp language-model runtime as a worker engine ("llama.cpp").
//
// Operations (parameters in the request's JSON):
//   load      {model}            loads the GGUF file, streaming partials {loadProgress} (0 to 1,
//                                rising, at most one per 5 %, the last one 1); answers {nParams,
//                                loadMs, recurrent}
//   generate  {model, messages, disableThinking, maxTokens, temperature, topP, repetitionPenalty,
//              repetitionContextSize, kvBits, maxKV, prefillStep, prefixCache}
//             streams partials {text} in whole UTF-8 characters and answers {output, promptTokens,
//             generatedTokens, promptMs, generationMs, firstTokenMs, stopReason, reused,
//             prefilled, stored, storedTokens, trimmable}
//   unload    {model}            frees the model, its contexts and its prompt cache
//   clearCaches {}               forgets every cached prompt prefix
// A generate for a model that is not loaded loads it first, so a restarted worker serves the next
// request without a separate load.
//
// Prompt-prefix reuse: each model keeps the tokens of its last prompt. Where the engine can trim
// the cache (plain attention models) the next prompt keeps the common prefix in place and
// prefills only the rest; where it cannot (recurrent and hybrid models) the engine keeps state
// snapshots at the point where the last two prompts diverged and restores the longest usable one.
// A quantized key-value cache (kvBits) lives in a second context, so such a run leaves the stored
// prefix of the unquantized context in place.

#include "inference/worker/InferenceEngine.h"
#include "inference/worker/LlamaCppLibrary.h"

#include <QByteArray>

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace ploxen {

// Cuts a byte stream into whole UTF-8 characters: bytes of a character split across pieces wait
// for the rest; bytes that can never form a character become U+FFFD.
class Utf8StreamDecoder {
public:
    QString push(const QByteArray& bytes);
    // Whatever is left, incomplete sequences as U+FFFD.
    QString finish();

private:
    QByteArray pending_;
};

// Thins out the library's load progress (it reports every tensor) to a few messages: a fraction
// goes out when it is a step beyond the last one sent, and the end always goes out once. Never
// lower than what was sent before.
class LoadProgressThrottle {
public:
    static constexpr double kStep = 0.05;
    // The fraction to send for this report, if any.
    std::optional<double> next(double fraction);

private:
    std::optional<double> sent_;
};

class LlamaTextEngine final : public InferenceEngine {
public:
    // `testSwitches` unlocks request fields that only tests need (forceSnapshots: the snapshot path
    // of prefix reuse on a model that could trim; contextBatch and unclampedPrefill: a decode
    // larger than the batch, which aborts the worker; ignoreEndOfGeneration: a random model that
    // goes on for the whole budget); off in normal runs.
    explicit LlamaTextEngine(bool testSwitches = false);
    ~LlamaTextEngine() override;

    QString name() const override { return QStringLiteral("llama.cpp"); }
    InferenceEngineReply handle(const InferenceMessage& request, const std::function<bool()>& isCancelled,
                                const Partial& partial) override;

    // All cores but two, at least one: using every core made prompts many times slower. On four
    // cores or fewer, all but one while no dictation records (the recording's capture and
    // recogniser then want the second): all but two left a three-core machine's model one thread.
    // A tiny model runs on one. $PLOXEN_LLAMA_THREADS sets a smaller number.
    static int inferenceThreads(quint64 parameterCount, int cores, bool recording);
    // Positions at which two token lists agree from the start.
    static int commonPrefixLength(const std::vector<llama::Token>& a, const std::vector<llama::Token>& b);

private:
    struct LoadedModel;
    struct ContextSlot;
    InferenceEngineReply ensureLibrary();
    // `onProgress` (may be empty) hears the load's thinned-out fractions.
    InferenceEngineReply load(const QString& path, const std::function<bool()>& isCancelled,
                              const std::function<void(double)>& onProgress, LoadedModel** out);
    InferenceEngineReply generate(const InferenceMessage& request, const std::function<bool()>& isCancelled,
                                  const Partial& partial);
    ContextSlot* contextFor(LoadedModel& model, int nCtx, int kvBits, int batch, QString* error);
    std::vector<llama::Token> promptTokens(LoadedModel& model, const QJsonArray& messages, bool disableThinking);
    std::vector<llama::Token> tokenize(LoadedModel& model, const QByteArray& text, bool parseSpecial);
    void unload(const QString& path);

    bool testSwitches_;
    std::unique_ptr<LlamaCppLibrary> library_;
    QString libraryError_;
    bool libraryTried_ = false;
    std::map<QString, std::unique_ptr<LoadedModel>> models_;
};

}  // namespace ploxen
