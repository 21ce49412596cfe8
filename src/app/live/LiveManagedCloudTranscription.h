#pragma once

// The speech recognizer's managed route over the managed backend client and the signed-in
// account: the device credentials, their issue, and managed transcription with its one retry
// after a not-authenticated answer. Failures reach speech as its own error kinds (cancelled,
// network, providers exhausted) or under the backend error's type name with its readable text.

#include "llm/ProxyClientRecords.h"
#include "llm/ProxyError.h"
#include "speech/ManagedCloudTranscription.h"

namespace ploxen {

class ManagedCloudAccount;
class ProxyClient;

class LiveManagedCloudTranscription final : public ManagedCloudTranscription {
public:
    LiveManagedCloudTranscription(ProxyClient& client, ManagedCloudAccount& account);

    void restoreCredentialsFromKeychainIfNeeded() override;
    bool hasManagedProxyCredentials() override;
    bool hasDeviceToken() override;
    bool hasCloudSession() override;
    QCoro::Task<Result<void, SpeechError>> issueDeviceToken(QString accessToken) override;
    QCoro::Task<Result<ProxyTranscriptionResult, SpeechError>> transcribe(QByteArray audioData, ManagedTranscriptionEngine engine,
                                                                         ManagedTranscriptionEngine fallbackEngine, QString model,
                                                                         QString languageHint, QStringList vocabularyHints) override;
    bool isSignedIn() override;
    QCoro::Task<std::optional<QString>> ensureAccessToken() override;

    static SpeechError speechError(const ManagedCallError& error);
    static ProxyTranscriptionResult speechResult(const ManagedTranscriptionPayload& payload);

private:
    ProxyClient& client_;
    ManagedCloudAccount& account_;
};

}  // namespace ploxen
