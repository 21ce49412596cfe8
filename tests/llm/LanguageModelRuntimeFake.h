#pragma once

// A scripted language-model runtime: each generation answers the next scripted reply (the last one
// repeats), streams it in the given chunks, and records what it was asked. A reply can fail, or
// wait until released so tests can hold a generation in flight.

#include "llm/LanguageModelRuntime.h"
#include "platform/SharedCompletion.h"

#include <QList>
#include <QStringList>

#include <functional>

namespace ploxen::test {

class LanguageModelRuntimeFake final : public LanguageModelRuntime {
public:
    struct Reply {
        QStringList chunks;  // streamed in order; the output is their concatenation
        std::optional<LanguageModelError> error = std::nullopt;
        bool withCompletion = true;
        bool holdUntilReleased = false;  // the generation waits for release() (or its cancellation)
    };

    QList<Reply> replies;
    std::optional<LanguageModelError> loadError;
    int loadErrorsLeft = -1;  // how many loads fail with `loadError`; -1: all
    QList<double> loadProgress;  // reported by every load, in order
    std::function<void()> onLoad;  // called at the start of every load
    QList<LanguageModelRequest> requests;
    QStringList loads;
    QStringList unloads;
    int clearCachesCalls = 0;
    // Called after each streamed chunk, with the chunk's index.
    std::function<void(int)> onChunk;

    QCoro::Task<Result<LanguageModelLoad, LanguageModelError>> load(QString modelPath, ProgressHandler onProgress,
                                                                    CancellationToken token) override;
    QCoro::Task<Result<LanguageModelGeneration, LanguageModelError>> generate(LanguageModelRequest request,
                                                                               TextHandler onText,
                                                                               CancellationToken token) override;
    void unload(const QString& modelPath) override { unloads << modelPath; }
    void clearCaches() override { ++clearCachesCalls; }

    // Lets the held generation go on.
    void release();
    bool isHolding() const { return holding_; }

private:
    int answered_ = 0;
    bool holding_ = false;
    SharedCompletion<bool> gate_;
};

}  // namespace ploxen::test
