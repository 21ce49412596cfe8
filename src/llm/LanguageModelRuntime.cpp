/*
 * Turns the four runtime calls into named requests to the inference worker and translates its JSON
 * replies and errors into the runtime's own types. Loading and generating wait for the outcome,
 * hand partial replies to the caller's handler on the way, and pass failures through one shared
 * mapping. Unloading and clearing caches start detached requests, so they return without waiting
 * and report no result. Those detached tasks hold a bare pointer to the client, which must
 * therefore outlive them as well as this object.
 */
#include "llm/LanguageModelRuntime.h"

#include "inference/InferenceClient.h"
#include "platform/Async.h"

#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <memory>

namespace ploxen {

namespace {

LanguageModelError languageModelErrorFrom(const InferenceError& error)
{
    // Cancellation can arrive in two ways, as the client's own kind or as a remote error of type
    // "Cancelled"; both become the same kind, so callers need only one test.
    switch (error.kind) {
    case InferenceError::Kind::cancelled:
        return {LanguageModelError::Kind::cancelled, QStringLiteral("cancelled")};
    case InferenceError::Kind::remote:
        if (error.errorType == QStringLiteral("Cancelled"))
            return {LanguageModelError::Kind::cancelled, error.message};
        if (error.errorType == QStringLiteral("OutOfMemory"))
            return {LanguageModelError::Kind::outOfMemory, error.message};
        if (error.errorType == QStringLiteral("ModelRejected") || error.errorType == QStringLiteral("ModelLoadFailed"))
            return {LanguageModelError::Kind::modelRejected, error.message};
        // An error type not matched above keeps its name in the message: type "BadInput" with
        // message "no text" becomes "BadInput: no text".
        return {LanguageModelError::Kind::failed, error.errorType + QStringLiteral(": ") + error.message};
    case InferenceError::Kind::workerUnavailable:
    case InferenceError::Kind::workerStopped:
    case InferenceError::Kind::workerUnresponsive:
        return {LanguageModelError::Kind::workerLost,
                error.message.isEmpty() ? QStringLiteral("the inference worker stopped") : error.message};
    }
    // Reached only when the kind holds a value that none of the cases names.
    return {LanguageModelError::Kind::failed, error.message};
}

// Only a stuck worker is ended: a cold load of a large model takes seconds, a long answer a minute
// or two on a slow machine.
Duration languageModelDeadline(int maxTokens)
{
    // Two minutes plus 200 ms per token: 64 tokens give 132,800 ms, and a load, which passes 0,
    // gets 120,000 ms. A negative count is treated as 0, and the `200LL` makes the product 64-bit,
    // so a large token count does not overflow an int.
    return std::chrono::milliseconds(120000 + 200LL * std::max(0, maxTokens));
}

}  // namespace

WorkerLanguageModelRuntime::WorkerLanguageModelRuntime(InferenceClient& client, QJsonObject extraParameters, QString engine)
    : client_(client), extraParameters_(std::move(extraParameters)), engine_(std::move(engine))
{
}

QJsonObject WorkerLanguageModelRuntime::generationParameters(const LanguageModelRequest& request)
{
    const LLMInferenceProfile& profile = request.profile;
    // A profile with `kvBits` set switches the prefix cache off even when the request asks for it.
    QJsonObject params{
        {QStringLiteral("model"), request.modelPath},
        {QStringLiteral("messages"), request.messages},
        {QStringLiteral("disableThinking"), request.disableThinking},
        {QStringLiteral("maxTokens"), request.maxTokens},
        {QStringLiteral("temperature"), static_cast<double>(profile.temperature)},
        {QStringLiteral("topP"), static_cast<double>(profile.topP)},
        {QStringLiteral("repetitionContextSize"), profile.repetitionContextSize},
        {QStringLiteral("prefillStep"), profile.prefillStepSize},
        {QStringLiteral("prefixCache"), request.usePrefixCache && !profile.kvBits},
    };
    // The three optional settings are tested for presence, not value: an unset one leaves its key
    // out of the object instead of sending a zero.
    if (profile.repetitionPenalty)
        params.insert(QStringLiteral("repetitionPenalty"), static_cast<double>(*profile.repetitionPenalty));
    if (profile.kvBits)
        params.insert(QStringLiteral("kvBits"), *profile.kvBits);
    if (profile.maxKVSize)
        params.insert(QStringLiteral("maxKV"), *profile.maxKVSize);
    return params;
}

QCoro::Task<Result<LanguageModelLoad, LanguageModelError>> WorkerLanguageModelRuntime::load(QString modelPath,
                                                                                           ProgressHandler onProgress,
                                                                                           CancellationToken token)
{
    // Arguments built before the await: GCC 12 miscompiles some initializer lists inside co_await.
    const QJsonObject params{{QStringLiteral("model"), modelPath}};
    const QString operation = QStringLiteral("load");
    // Only numbers, within 0 to 1 and rising, reach the caller: the worker is a separate program.
    auto reported = std::make_shared<double>(-1.0);
    // The last reported fraction sits behind a shared pointer because copies of the handler must
    // see the same value, and a lambda's own copy could not be changed in a const call. Reports of
    // 0.2, 0.1, 0.2 and 1.7 reach the caller as 0.2 and 1.0; the start at -1 lets a first report
    // of 0 through.
    InferenceClient::PartialHandler onPartial = [onProgress, reported](const QJsonObject& partial, const QByteArray&) {
        const QJsonValue value = partial.value(QStringLiteral("loadProgress"));
        // Clamping does not stop a NaN, and a NaN would also get past the rising test below
        // because its comparisons are false.
        if (!value.isDouble() || !std::isfinite(value.toDouble()))
            return;
        const double fraction = std::clamp(value.toDouble(), 0.0, 1.0);
        if (fraction <= *reported)
            return;
        *reported = fraction;
        if (onProgress)
            onProgress(fraction);
    };
    InferenceOutcome outcome =
        co_await client_.request(engine_, operation, params, {}, onPartial, token, languageModelDeadline(0));
    if (!outcome.ok())
        co_return failure(languageModelErrorFrom(outcome.error()));
    const QJsonObject& reply = outcome.value().params;
    // Read as doubles because `toInt` falls back to 0 for numbers beyond the int range, such as a
    // parameter count in the billions. A missing field also gives 0.
    co_return LanguageModelLoad{static_cast<qint64>(reply.value(QStringLiteral("nParams")).toDouble()),
                                static_cast<qint64>(reply.value(QStringLiteral("loadMs")).toDouble())};
}

QCoro::Task<Result<LanguageModelGeneration, LanguageModelError>> WorkerLanguageModelRuntime::generate(
    LanguageModelRequest request, TextHandler onText, CancellationToken token)
{
    QJsonObject params = generationParameters(request);
    // Inserted after the request's own values, so an extra parameter with the same key replaces
    // them.
    for (auto it = extraParameters_.begin(); it != extraParameters_.end(); ++it)
        params.insert(it.key(), it.value());
    // The probe is asked once per generation, just before the request; when it is unset or says
    // no, the key is left out.
    if (isRecording_ && isRecording_())
        params.insert(QStringLiteral("recording"), true);
    InferenceClient::PartialHandler onPartial = [onText](const QJsonObject& partial, const QByteArray&) {
        const QString text = partial.value(QStringLiteral("text")).toString();
        if (onText && !text.isEmpty())
            onText(text);
    };
    const QString operation = QStringLiteral("generate");
    const Duration deadline = languageModelDeadline(request.maxTokens);
    InferenceOutcome outcome = co_await client_.request(engine_, operation, params, {}, onPartial, token, deadline);
    if (!outcome.ok())
        co_return failure(languageModelErrorFrom(outcome.error()));
    const QJsonObject& reply = outcome.value().params;
    LanguageModelGeneration generation;
    // The final text comes from the reply, not from joining the streamed chunks, so it does not
    // depend on `onText` being set.
    generation.text = reply.value(QStringLiteral("output")).toString();
    LanguageModelCompletion completion;
    completion.promptTokens = reply.value(QStringLiteral("promptTokens")).toInt();
    completion.generatedTokens = reply.value(QStringLiteral("generatedTokens")).toInt();
    completion.promptSeconds = reply.value(QStringLiteral("promptMs")).toDouble() / 1000.0;
    completion.generationSeconds = reply.value(QStringLiteral("generationMs")).toDouble() / 1000.0;
    completion.stopReason = reply.value(QStringLiteral("stopReason")).toString();
    generation.completion = completion;
    // Taken from the parameters as sent, after the extra ones were merged, so it reflects an
    // override as well as the `kvBits` rule.
    generation.prefix.used = params.value(QStringLiteral("prefixCache")).toBool();
    generation.prefix.reusedTokens = reply.value(QStringLiteral("reused")).toInt();
    generation.prefix.prefilledTokens = reply.value(QStringLiteral("prefilled")).toInt();
    generation.prefix.stored = reply.value(QStringLiteral("stored")).toBool();
    generation.prefix.storedTokens = reply.value(QStringLiteral("storedTokens")).toInt();
    generation.prefix.trimmable = reply.value(QStringLiteral("trimmable")).toBool();
    co_return generation;
}

void WorkerLanguageModelRuntime::unload(const QString& modelPath)
{
    // A worker that is not running holds nothing to free.
    if (client_.workerProcessId() == 0)
        return;
    // The lambda captures nothing and takes its values as parameters: a coroutine copies
    // parameters into its frame, while captures would vanish with the temporary lambda at its
    // first suspension.
    startDetached([](InferenceClient* client, QString engine, QJsonObject params) -> QCoro::Task<void> {
        co_await client->request(engine, QStringLiteral("unload"), params);
    }(&client_, engine_, QJsonObject{{QStringLiteral("model"), modelPath}}), QStringLiteral("WorkerLanguageModelRuntime.unload"));
}

void WorkerLanguageModelRuntime::clearCaches()
{
    if (client_.workerProcessId() == 0)
        return;
    startDetached([](InferenceClient* client, QString engine) -> QCoro::Task<void> {
        co_await client->request(engine, QStringLiteral("clearCaches"), {});
    }(&client_, engine_), QStringLiteral("WorkerLanguageModelRuntime.clearCaches"));
}

}  // namespace ploxen
