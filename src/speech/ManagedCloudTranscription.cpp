#include "speech/ManagedCloudTranscription.h"

namespace ploxen {

namespace {

const QString kManagedUnavailable = QStringLiteral("The managed cloud backend is unavailable.");

}  // namespace

TranscriptionLatencyDiagnostics cloudProxyLatencyDiagnostics(const ProxyTranscriptionResult& result)
{
    TranscriptionLatencyDiagnostics diagnostics{QStringLiteral("cloud_proxy")};
    diagnostics.proxyRttMs = result.endToEndRttMs;
    diagnostics.providerProcessingMs = result.processingMs;
    diagnostics.edgePostOverheadMs = result.edgePostOverheadMs;
    diagnostics.authValidationMs = result.authValidationMs;
    diagnostics.formDataParseMs = result.formDataParseMs;
    diagnostics.accessChecksMs = result.accessChecksMs;
    diagnostics.upstreamRequestMs = result.upstreamRequestMs;
    diagnostics.postGroqWritebackMs = result.postGroqWritebackMs;
    return diagnostics;
}

QCoro::Task<Result<void, SpeechError>> ManagedCloudTranscription::issueDeviceToken(QString)
{
    co_return Result<void, SpeechError>(failure(SpeechError::other(QStringLiteral("ProxyError"), kManagedUnavailable)));
}

QCoro::Task<Result<ProxyTranscriptionResult, SpeechError>> ManagedCloudTranscription::transcribe(QByteArray, ManagedTranscriptionEngine,
                                                                                                ManagedTranscriptionEngine, QString,
                                                                                                QString, QStringList)
{
    co_return Result<ProxyTranscriptionResult, SpeechError>(failure(SpeechError::other(QStringLiteral("ProxyError"), kManagedUnavailable)));
}

QCoro::Task<std::optional<QString>> ManagedCloudTranscription::ensureAccessToken()
{
    co_return std::nullopt;
}

namespace {

ManagedCloudTranscription* gManagedCloudTranscriptionTarget = nullptr;

// What callers hold: it reaches the registered implementation at each call, so a caller built
// before the registration still uses it.
class ManagedCloudTranscriptionForwarder final : public ManagedCloudTranscription {
public:
    void restoreCredentialsFromKeychainIfNeeded() override
    {
        if (gManagedCloudTranscriptionTarget)
            gManagedCloudTranscriptionTarget->restoreCredentialsFromKeychainIfNeeded();
    }
    bool hasManagedProxyCredentials() override
    {
        return gManagedCloudTranscriptionTarget && gManagedCloudTranscriptionTarget->hasManagedProxyCredentials();
    }
    bool hasDeviceToken() override { return gManagedCloudTranscriptionTarget && gManagedCloudTranscriptionTarget->hasDeviceToken(); }
    bool hasCloudSession() override { return gManagedCloudTranscriptionTarget && gManagedCloudTranscriptionTarget->hasCloudSession(); }
    QCoro::Task<Result<void, SpeechError>> issueDeviceToken(QString accessToken) override
    {
        if (gManagedCloudTranscriptionTarget)
            return gManagedCloudTranscriptionTarget->issueDeviceToken(std::move(accessToken));
        return ManagedCloudTranscription::issueDeviceToken(std::move(accessToken));
    }
    QCoro::Task<Result<ProxyTranscriptionResult, SpeechError>> transcribe(QByteArray audioData, ManagedTranscriptionEngine engine,
                                                                         ManagedTranscriptionEngine fallbackEngine, QString model,
                                                                         QString languageHint, QStringList vocabularyHints) override
    {
        if (gManagedCloudTranscriptionTarget)
            return gManagedCloudTranscriptionTarget->transcribe(std::move(audioData), engine, fallbackEngine, std::move(model),
                                                                std::move(languageHint), std::move(vocabularyHints));
        return ManagedCloudTranscription::transcribe(std::move(audioData), engine, fallbackEngine, std::move(model),
                                                     std::move(languageHint), std::move(vocabularyHints));
    }
    bool isSignedIn() override { return gManagedCloudTranscriptionTarget && gManagedCloudTranscriptionTarget->isSignedIn(); }
    QCoro::Task<std::optional<QString>> ensureAccessToken() override
    {
        if (gManagedCloudTranscriptionTarget)
            return gManagedCloudTranscriptionTarget->ensureAccessToken();
        return ManagedCloudTranscription::ensureAccessToken();
    }
};

}  // namespace

ManagedCloudTranscription& ManagedCloudTranscription::live()
{
    static ManagedCloudTranscriptionForwarder forwarder;
    return forwarder;
}

void ManagedCloudTranscription::setLiveImplementation(ManagedCloudTranscription* implementation)
{
    gManagedCloudTranscriptionTarget = implementation;
}

}  // namespace ploxen
