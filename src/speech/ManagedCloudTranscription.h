#pragma once

// What the cloud provider needs of the managed backend client and of the account: the stored
// device credentials, their issue, the managed transcription call (with its one retry after a
// not-authenticated answer) and the account's sign-in state and access token. The backend client
// is built by the cloud subsystem; until then the live form answers that the managed route is
// unavailable.

#include "platform/Result.h"
#include "records/STTProviderType.h"
#include "speech/ProviderError.h"
#include "speech/STTTranscriptionResult.h"

#include <QByteArray>
#include <QStringList>

#include <qcoro6/qcoro/qcorotask.h>

#include <optional>

namespace ploxen {

struct ProxyTranscriptionResult {
    QString text;
    std::optional<QString> provider;
    std::optional<QString> model;
    std::optional<int> processingMs;
    int endToEndRttMs = 0;
    std::optional<int> edgePostOverheadMs;
    std::optional<int> authValidationMs;
    std::optional<int> formDataParseMs;
    std::optional<int> accessChecksMs;
    std::optional<int> upstreamRequestMs;
    std::optional<int> postGroqWritebackMs;
    std::optional<QList<TranscriptionWordTiming>> wordTimings;
    QStringList detectedLanguages;
    bool fallbackUsed = false;
    int attemptCount = 1;
};

// Route "cloud_proxy" with the backend's timings.
TranscriptionLatencyDiagnostics cloudProxyLatencyDiagnostics(const ProxyTranscriptionResult& result);

class ManagedCloudTranscription {
public:
    virtual ~ManagedCloudTranscription() = default;
    virtual void restoreCredentialsFromKeychainIfNeeded() {}
    virtual bool hasManagedProxyCredentials() { return false; }
    virtual bool hasDeviceToken() { return false; }
    virtual bool hasCloudSession() { return false; }
    virtual QCoro::Task<Result<void, SpeechError>> issueDeviceToken(QString accessToken);
    virtual QCoro::Task<Result<ProxyTranscriptionResult, SpeechError>> transcribe(QByteArray audioData, ManagedTranscriptionEngine engine,
                                                                                 ManagedTranscriptionEngine fallbackEngine, QString model,
                                                                                 QString languageHint, QStringList vocabularyHints);
    // Signed in, and a fresh access token (none without a session).
    virtual bool isSignedIn() { return false; }
    virtual QCoro::Task<std::optional<QString>> ensureAccessToken();

    // The managed backend of this process: it answers through the implementation the running
    // application registered, and as unavailable while none is (or after it was withdrawn).
    static ManagedCloudTranscription& live();
    static void setLiveImplementation(ManagedCloudTranscription* implementation);
};

}  // namespace ploxen
