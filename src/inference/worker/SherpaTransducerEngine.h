#pragma once

// The offline transducer recognizer of sherpa-onnx as a worker engine ("sherpa-onnx").
//
// Operations (parameters in the request's JSON, audio as 16 kHz mono s16le in the payload):
//   load    {model, featureDim}               checks the folder and creates the recognizer
//   decode  {model, featureDim, hotwords?}    decodes the payload; answers {text, loadMs, decodeMs}
//   unload  {model}                           frees the folder's recognizers
// `model` is a folder with encoder.int8.onnx, decoder.int8.onnx, joiner.int8.onnx and tokens.txt.
// Recognizers stay loaded between requests, one per folder and decoding method. Hotwords (lines
// of space-separated token pieces) switch the decode to modified beam search, which biases the
// search toward them.

#include "inference/worker/InferenceEngine.h"
#include "inference/worker/SherpaOnnxLibrary.h"

#include <list>
#include <memory>

namespace ploxen {

class SherpaTransducerEngine final : public InferenceEngine {
public:
    // `allowUncheckedModels` lets a request skip the folder checks (`trustFiles`), so that tests
    // can drive the library into its own failure paths; off in normal runs.
    explicit SherpaTransducerEngine(bool allowUncheckedModels = false);
    ~SherpaTransducerEngine() override;

    QString name() const override { return QStringLiteral("sherpa-onnx"); }
    InferenceEngineReply handle(const InferenceMessage& request, const std::function<bool()>& isCancelled,
                                const Partial& partial) override;

    // Decoding threads for a model folder of `modelBytes`: all cores but two, at least one, so the
    // user's foreground work keeps running smoothly; one for a small model, whose operations end
    // before other threads have woken up (they only spin for work, a core each on a busy machine).
    static int decodingThreads(qint64 modelBytes);

private:
    struct LoadedRecognizer;
    InferenceEngineReply load(const QJsonObject& params, const sherpa::OfflineRecognizer** recognizer, qint64* loadMs,
                              bool withHotwords);
    InferenceEngineReply decode(const InferenceMessage& request, const std::function<bool()>& isCancelled);

    bool allowUncheckedModels_;
    std::unique_ptr<SherpaOnnxLibrary> library_;
    QString libraryError_;
    bool libraryTried_ = false;
    std::list<std::unique_ptr<LoadedRecognizer>> loaded_;
};

}  // namespace ploxen
