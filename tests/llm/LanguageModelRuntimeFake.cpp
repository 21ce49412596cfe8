#include "llm/LanguageModelRuntimeFake.h"


namespace ploxen::test {

QCoro::Task<Result<LanguageModelLoad, LanguageModelError>> LanguageModelRuntimeFake::load(QString modelPath,
                                                                                         ProgressHandler onProgress,
                                                                                         CancellationToken)
{
    loads << modelPath;
    if (onLoad)
        onLoad();
    for (double fraction : loadProgress) {
        if (onProgress)
            onProgress(fraction);
    }
    if (loadError && loadErrorsLeft != 0) {
        if (loadErrorsLeft > 0)
            --loadErrorsLeft;
        co_return failure(*loadError);
    }
    co_return LanguageModelLoad{100000, 3};
}

QCoro::Task<Result<LanguageModelGeneration, LanguageModelError>> LanguageModelRuntimeFake::generate(
    LanguageModelRequest request, TextHandler onText, CancellationToken token)
{
    requests << request;
    const Reply reply = replies.isEmpty() ? Reply{{QStringLiteral("ok")}} : replies.at(std::min<int>(answered_, replies.size() - 1));
    ++answered_;
    if (reply.holdUntilReleased) {
        holding_ = true;
        gate_ = SharedCompletion<bool>();
        const SharedCompletion<bool> gate = gate_;
        const quint64 wake = token.onCancel([gate] { gate.complete(false); });
        co_await gate.wait();
        token.removeOnCancel(wake);
        holding_ = false;
    }
    LanguageModelGeneration generation;
    for (int i = 0; i < reply.chunks.size(); ++i) {
        if (token.isCancelled())
            co_return failure(LanguageModelError{LanguageModelError::Kind::cancelled, QStringLiteral("cancelled")});
        generation.text += reply.chunks.at(i);
        onText(reply.chunks.at(i));
        if (onChunk)
            onChunk(i);
    }
    if (token.isCancelled())
        co_return failure(LanguageModelError{LanguageModelError::Kind::cancelled, QStringLiteral("cancelled")});
    if (reply.error)
        co_return failure(*reply.error);
    if (reply.withCompletion)
        generation.completion = LanguageModelCompletion{10, static_cast<int>(reply.chunks.size()), 0.01, 0.02, QStringLiteral("stop")};
    generation.prefix.used = request.usePrefixCache && !request.profile.kvBits;
    co_return generation;
}

void LanguageModelRuntimeFake::release()
{
    gate_.complete(true);
}

}  // namespace ploxen::test
