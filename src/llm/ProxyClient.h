#pragma once

// The application's one client of the managed cloud backend: the functions under the project's
// "/functions/v1", reached in three header styles (the user's access token, the device
// credentials, the anonymous key). It holds the device token and cloud session of the signed-in
// account (in the secret store, per account) and the installation identifier (per installation),
// binds them to the current account partition, and publishes the last authorisation failure the
// backend reported, posting "ProxyAuthStateChanged" whenever it sets it.
//
// Main thread only. Every operation is one attempt; the one retry after an authorisation failure
// is `withManagedAuthRetry`. An answer that arrives after the account changed is dropped.
//
// Secrets never reach a log line: lines carry booleans, lengths, statuses and timings.

#include "llm/ManagedCloudCredentialsSource.h"
#include "llm/ProxyClientRecords.h"
#include "llm/ProxyError.h"
#include "platform/CancellationToken.h"
#include "platform/HttpClient.h"
#include "platform/SharedPromise.h"
#include "records/FeedbackEntry.h"
#include "records/STTProviderType.h"
#include "settings/AccountDataScope.h"
#include "settings/SettingsServices.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QMap>
#include <QObject>
#include <QUrl>
#include <QVariantMap>

#include <qcoro6/qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace ploxen {

class Clock;
class KeychainManager;
class ManagedCloudAccount;
class NotificationCenter;
class UserDefaults;

class ProxyClient final : public QObject, public ManagedCloudCredentials, public ManagedCloudCredentialsSource {
    Q_OBJECT
    Q_PROPERTY(bool isRegistered READ isRegistered NOTIFY isRegisteredChanged)
public:
    static const QString kAuthStateChangedNotification;  // "ProxyAuthStateChanged"
    static const QString kUserDefaultsPrefix;            // "com.ploxen.proxy."
    static const QString kDeviceTokenKey;                // "deviceToken"
    static const QString kCloudSessionTokenKey;          // "cloudSessionToken"
    static const QString kInstallIDKey;                  // "installID"

    struct Dependencies {
        // The functions base URL (the project URL followed by "/functions/v1") and the anonymous
        // key; absent when the backend is not configured.
        std::optional<QUrl> baseURL;
        std::optional<QString> anonKey;
        AccountDataScope& scope;
        NotificationCenter& notifications;
        KeychainManager& keychain;
        std::shared_ptr<UserDefaults> defaults;  // the standard suite
        HttpClient& http;
        const Clock& clock;
        QString appVersion;
    };

    explicit ProxyClient(Dependencies dependencies);
    ~ProxyClient() override;

    // The process's client over the live configuration, created on first use (main thread).
    static ProxyClient& shared();
    // The client when something has created it; never creates one.
    static ProxyClient* sharedIfInitialized();

    // The account whose access token the user-token functions and the retry use.
    void setAccount(ManagedCloudAccount* account) { account_ = account; }
    ManagedCloudAccount* account() const { return account_; }

    bool isConfigured() const { return baseURL_.has_value(); }
    bool hasAnonKey() const { return anonKey_ && !anonKey_->isEmpty(); }

    // --- Credentials (each read first binds the client to the current partition) ---
    std::optional<QString> deviceToken() const override;
    std::optional<QString> cloudSessionToken() const override;
    QString installID();
    bool hasDeviceToken() const;
    bool hasCloudSession() const;
    bool hasManagedProxyCredentials() const override;
    void restoreCredentialsFromKeychainIfNeeded() override;
    BackendFunctionsConfig loadFunctionsConfig() const override;

    bool isRegistered() const { return isRegistered_; }
    std::optional<ProxyAuthCode> lastAuthCode() const { return lastAuthCode_; }
    std::optional<QString> lastAuthMessage() const { return lastAuthMessage_; }

    // Forgets the credentials in memory and binds to the current partition; the stored ones are
    // read again at the next use. Cancels an issue in flight.
    void clearRuntimeCredentials(bool resetAuthState = true);
    // Deletes the stored device token and cloud session of the current account, then clears.
    void clearDeviceToken(bool resetAuthState = true);
    // Forgets the cloud session in memory and in the secret store; the device token stays.
    void clearCloudSessionOnly(bool resetAuthState = true);
    // Publishes the last authorisation failure (none clears it) and posts the notification.
    void setAuthState(std::optional<ProxyAuthCode> code, std::optional<QString> message);

    // --- Device token (issue-device-token, revoke-device-token) ---
    // The device token for the account of `accessToken`, which must be the account's current
    // token. Held credentials are returned without a request unless `forceRefresh`; one issue is
    // in flight at a time and every caller waits for it.
    QCoro::Task<ManagedResult<QString>> issueDeviceToken(QString accessToken, std::optional<QString> appVersion = std::nullopt,
                                                         bool forceRefresh = false, CancellationToken cancel = {});
    // A fresh access token from the account, then a forced issue.
    QCoro::Task<ManagedResult<QString>> refreshManagedCredentialsForRetry();
    // Tells the backend to revoke this installation's device token; clears the local credentials
    // only once it confirmed.
    QCoro::Task<ManagedResult<bool>> revokeDeviceToken(QString accessToken);

    // Runs `operation`; when it fails as not authenticated, runs `refresh` and `operation` once
    // more. The value comes with whether the retry ran.
    template <typename T>
    static QCoro::Task<ManagedResult<std::pair<T, bool>>> withManagedAuthRetry(
        std::function<QCoro::Task<ManagedResult<bool>>()> refresh, std::function<QCoro::Task<ManagedResult<T>>()> operation,
        CancellationToken cancel = {});
    // The default refresh: `refreshManagedCredentialsForRetry` of the shared client.
    static std::function<QCoro::Task<ManagedResult<bool>>()> defaultRetryRefresh();

    // --- Managed JSON requests (device credentials) ---
    QCoro::Task<ManagedResult<QByteArray>> chatCompletion(QString model, QList<QMap<QString, QString>> messages,
                                                          double temperature = 0.1, int maxTokens = 1024, bool jsonMode = false,
                                                          int timeoutMs = 15000, CancellationToken cancel = {});
    QCoro::Task<ManagedResult<QByteArray>> openAIChatCompletion(QString model, QList<QJsonObject> messages,
                                                                double temperature = 0.1, int maxTokens = 1024,
                                                                bool jsonMode = false, int timeoutMs = 15000,
                                                                CancellationToken cancel = {});
    QCoro::Task<ManagedResult<QList<ManagedWebSearchResult>>> webSearch(QString query, int maxResults = 8,
                                                                        int timeoutMs = 6000, CancellationToken cancel = {});
    QCoro::Task<ManagedResult<DeepScreenAnalysisResponsePayload>> deepScreenAnalysis(DeepScreenAnalysisRequestPayload request,
                                                                                     CancellationToken cancel = {});

    // --- Managed transcription (multipart, device credentials) ---
    QCoro::Task<ManagedResult<ManagedTranscriptionPayload>> transcribe(QByteArray audioData, ManagedTranscriptionEngine provider,
                                                                     std::optional<ManagedTranscriptionEngine> fallbackProvider,
                                                                     std::optional<QString> model,
                                                                     std::optional<QString> languageHint,
                                                                     QStringList vocabularyHints, CancellationToken cancel = {});
    static QByteArray transcriptionBody(const QByteArray& audioData, const QString& boundary, const QString& installID,
                                        ManagedTranscriptionEngine provider,
                                        const std::optional<ManagedTranscriptionEngine>& fallbackProvider,
                                        const std::optional<QString>& model, const std::optional<QString>& languageHint,
                                        const QStringList& vocabularyHints);
    // "json"-safe language code or "auto"; the hints trimmed, filtered, de-duplicated, at most 40.
    static QString transcriptionLanguageHint(const std::optional<QString>& languageHint);
    static QStringList transcriptionVocabularyHints(const QStringList& hints);

    // --- Feedback (anonymous key) ---
    QCoro::Task<ManagedResult<bool>> submitFeedback(FeedbackEntry entry);

    // --- Connectors (the user's access token) ---
    QCoro::Task<ManagedResult<ConnectorStatusResponse>> fetchConnectorStatus(QString accessToken);
    QCoro::Task<ManagedResult<ConnectorSessionResponse>> createConnectorSession(QString provider, QString accessToken);
    QCoro::Task<ManagedResult<bool>> disconnectConnector(QString provider, QString accessToken);
    QCoro::Task<ManagedResult<QJsonObject>> runConnectorAction(QString provider, QString action, QJsonObject input,
                                                               std::optional<QString> idempotencyKey, bool confirmed,
                                                               QString accessToken);

    // The status check of the user-token functions: nothing for `expected`; 401 is not
    // authenticated (no code), anything else a failed server request with a readable message.
    static std::optional<ProxyError> ensureStatus(const HttpResponse& response, int expected = 200);

Q_SIGNALS:
    void isRegisteredChanged();
    void authStateChanged();

private:
    friend class ProxyClientTestAccess;

    enum class HeaderStyle { userToken, deviceCredential, anonKey };

    void bootstrapPersistentStateIfNeeded() const;
    std::optional<QString> persistedValue(const QString& key) const;
    void persistValue(const QString& value, const QString& key);
    void removePersistedValue(const QString& key);
    QString perAccountName(const QString& key) const;
    void setRegistered(bool registered);
    void refreshRegistered();
    void cancelIssueInFlight();

    std::optional<QUrl> functionURL(const QStringList& pathComponents) const;
    // The device-credential headers; none without a device token.
    std::optional<HttpHeaderList> deviceCredentialHeaders();
    // The 401 handling of the device-credential functions: publish, clear by code, the error.
    ProxyError handleDeviceCredentialUnauthorized(const QByteArray& body, const QString& fallbackMessage,
                                                  const std::optional<QString>& logName);
    QCoro::Task<ManagedResult<QByteArray>> managedCloudJSONRequest(QStringList pathComponents, QJsonObject payload,
                                                                   int timeoutMs, QString logName, CancellationToken cancel);
    QCoro::Task<ManagedResult<HttpResponse>> sendUserTokenRequest(QByteArray method, QString path, QString accessToken,
                                                                  std::optional<QJsonObject> body);
    void startIssue(SharedPromise<ManagedResult<QString>> promise, QString accessToken, QString appVersion, QUuid issueID,
                    AccountDataLease lease, CancellationToken cancel);
    QCoro::Task<ManagedResult<QString>> performIssue(QString accessToken, QString appVersion, QUuid issueID,
                                                     AccountDataLease lease, CancellationToken cancel);

    std::optional<QUrl> baseURL_;
    std::optional<QString> anonKey_;
    AccountDataScope& scope_;
    NotificationCenter& notifications_;
    KeychainManager& keychain_;
    std::shared_ptr<UserDefaults> defaults_;
    HttpClient& http_;
    const Clock& clock_;
    QString appVersion_;
    ManagedCloudAccount* account_ = nullptr;

    bool isRegistered_ = false;
    std::optional<ProxyAuthCode> lastAuthCode_;
    std::optional<QString> lastAuthMessage_;
    // Memory copies, loaded lazily by the bootstrap (hence mutable behind the const reads).
    mutable std::optional<QString> runtimeDeviceToken_;
    mutable std::optional<QString> runtimeCloudSessionToken_;
    mutable std::optional<QString> runtimeInstallID_;
    mutable bool didBootstrapPersistentState_ = false;
    mutable std::optional<AccountDataLease> credentialLease_;
    mutable QUuid credentialGeneration_;
    // The issue in flight: its result, its identity and the token that cancels its transfer.
    std::optional<SharedPromise<ManagedResult<QString>>> issueDeviceTokenTask_;
    std::optional<QUuid> issueDeviceTokenID_;
    CancellationToken issueCancel_;
};

template <typename T>
QCoro::Task<ManagedResult<std::pair<T, bool>>> ProxyClient::withManagedAuthRetry(
    std::function<QCoro::Task<ManagedResult<bool>>()> refresh, std::function<QCoro::Task<ManagedResult<T>>()> operation,
    CancellationToken cancel)
{
    using R = ManagedResult<std::pair<T, bool>>;
    if (cancel.isCancelled())
        co_return R(failure(ManagedCallError::cancelledError()));
    ManagedResult<T> first = co_await operation();
    if (first.ok())
        co_return R(std::pair<T, bool>(std::move(first).value(), false));
    if (!first.error().isNotAuthenticated())
        co_return R(failure(first.error()));
    if (cancel.isCancelled())
        co_return R(failure(ManagedCallError::cancelledError()));
    const ManagedResult<bool> refreshed = co_await refresh();
    if (!refreshed.ok())
        co_return R(failure(refreshed.error()));
    if (cancel.isCancelled())
        co_return R(failure(ManagedCallError::cancelledError()));
    ManagedResult<T> second = co_await operation();
    if (!second.ok())
        co_return R(failure(second.error()));
    co_return R(std::pair<T, bool>(std::move(second).value(), true));
}

}  // namespace ploxen
