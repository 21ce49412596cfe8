#include "app/live/LiveManagedCloudTranscription.h"

#include "llm/ManagedCloudAccount.h"
#include "llm/ProxyClient.h"

#include <functional>

namespace ploxen {

LiveManagedCloudTranscription::LiveManagedCloudTranscription(ProxyClient& client, ManagedCloudAccount& account)
    : client_(client)
    , account_(account)
{
}

void LiveManagedCloudTranscription::restoreCredentialsFromKeychainIfNeeded()
{
    client_.restoreCredentialsFromKeychainIfNeeded();
}

bool LiveManagedCloudTranscription::hasManagedProxyCredentials()
{
    return client_.hasManagedProxyCredentials();
}

bool LiveManagedCloudTranscription::hasDeviceToken()
{
    return client_.hasDeviceToken();
}

bool LiveManagedCloudTranscription::hasCloudSession()
{
    return client_.hasCloudSession();
}

bool LiveManagedCloudTranscription::isSignedIn()
{
    return account_.isSignedIn();
}

QCoro::Task<std::optional<QString>> LiveManagedCloudTranscription::ensureAccessToken()
{
    std::optional<QString> token = co_await account_.ensureAccessToken();
    co_return token;
}

SpeechError LiveManagedCloudTranscription::speechError(const ManagedCallError& error)
{
    switch (error.kind) {
    case ManagedCallError::Kind::cancelled:
        return SpeechError::cancelled();
    case ManagedCallError::Kind::transport:
        return SpeechError::network(error.description(), error.transport.kind == HttpError::Kind::cancelled);
    case ManagedCallError::Kind::providersExhausted:
        return SpeechError::managedExhausted();
    case ManagedCallError::Kind::proxy:
    case ManagedCallError::Kind::decoding:
    case ManagedCallError::Kind::encoding:
        break;
    }
    return SpeechError::other(error.typeName(), error.description());
}

ProxyTranscriptionResult LiveManagedCloudTranscription::speechResult(const ManagedTranscriptionPayload& payload)
{
    const auto ms = [](const std::optional<qint64>& value) { return value ? std::optional<int>(int(*value)) : std::nullopt; };
    ProxyTranscriptionResult result;
    result.text = payload.text;
    result.provider = payload.provider;
    result.model = payload.model;
    result.processingMs = ms(payload.processingMs);
    result.endToEndRttMs = int(payload.endToEndRttMs);
    result.edgePostOverheadMs = ms(payload.edgePostOverheadMs);
    result.authValidationMs = ms(payload.authValidationMs);
    result.formDataParseMs = ms(payload.formDataParseMs);
    result.accessChecksMs = ms(payload.accessChecksMs);
    result.upstreamRequestMs = ms(payload.upstreamRequestMs);
    result.postGroqWritebackMs = ms(payload.postGroqWritebackMs);
    if (payload.wordTimings) {
        QList<TranscriptionWordTiming> timings;
        for (const ManagedWordTiming& word : *payload.wordTimings)
            timings.append(TranscriptionWordTiming{word.word, word.startTime, word.endTime, word.confidence, word.isEstimated});
        result.wordTimings = timings;
    }
    result.detectedLanguages = payload.detectedLanguages;
    result.fallbackUsed = payload.fallbackUsed;
    result.attemptCount = int(payload.attemptCount);
    return result;
}

QCoro::Task<Result<void, SpeechError>> LiveManagedCloudTranscription::issueDeviceToken(QString accessToken)
{
    using R = Result<void, SpeechError>;
    const ManagedResult<QString> issued = co_await client_.issueDeviceToken(accessToken);
    if (!issued.ok())
        co_return R(failure(speechError(issued.error())));
    co_return R();
}

QCoro::Task<Result<ProxyTranscriptionResult, SpeechError>> LiveManagedCloudTranscription::transcribe(
    QByteArray audioData, ManagedTranscriptionEngine engine, ManagedTranscriptionEngine fallbackEngine, QString model,
    QString languageHint, QStringList vocabularyHints)
{
    using R = Result<ProxyTranscriptionResult, SpeechError>;
    ProxyClient* client = &client_;
    // The same recording goes again after the credentials were refreshed once.
    std::function<QCoro::Task<ManagedResult<ManagedTranscriptionPayload>>()> operation =
        [client, audioData, engine, fallbackEngine, model, languageHint, vocabularyHints]() {
            return client->transcribe(audioData, engine, fallbackEngine, model, languageHint, vocabularyHints);
        };
    std::function<QCoro::Task<ManagedResult<bool>>()> refresh = [client]() -> QCoro::Task<ManagedResult<bool>> {
        const ManagedResult<QString> renewed = co_await client->refreshManagedCredentialsForRetry();
        if (!renewed.ok())
            co_return ManagedResult<bool>(failure(renewed.error()));
        co_return ManagedResult<bool>(true);
    };
    // Named first: GCC 12 destroys a temporary beside co_await twice (platform/Async.h).
    const CancellationToken cancel;
    const auto outcome =
        co_await ProxyClient::withManagedAuthRetry<ManagedTranscriptionPayload>(std::move(refresh), std::move(operation), cancel);
    if (!outcome.ok())
        co_return R(failure(speechError(outcome.error())));
    co_return R(speechResult(outcome.value().first));
}

}  // namespace ploxen
