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

ManagedCloudTranscription& ManagedCloudTranscription::live()
{
    static ManagedCloudTranscription unavailable;
    return unavailable;
}

}  // namespace ploxen
