#pragma once

// The connectors whose links live in the managed backend: each provider's state follows the
// backend's status; connecting asks the backend for a one-time https link, opens it in the
// browser and re-checks the backend after 1, 2, 3 and 5 seconds; disconnecting (after the user's
// confirmation) removes the link. The application holds no provider credential: every call is
// authorised with the signed-in user's access token, asked for right before it. The states and
// the trace of delivered writes belong to the account: an account switch resets the states, loads
// that account's trace (its own suite, "connector.knowledge.entries.v1", newest first, at most
// 200) and asks the backend again. Main thread.

#include "assistant/ConnectorManager.h"
#include "llm/ProxyClientRecords.h"
#include "platform/Clock.h"
#include "platform/NotificationCenter.h"
#include "platform/Result.h"
#include "settings/AccountDataScope.h"

#include <qcoro6/qcoro/qcorotask.h>

#include <QMap>
#include <QUrl>

#include <functional>
#include <memory>

namespace ploxen {

class ProxyClient;

class CloudConnectorManager final : public ConnectorManager {
    Q_OBJECT
public:
    struct Operations {
        // A token valid for a while yet; none when nobody is signed in.
        std::function<QCoro::Task<std::optional<QString>>()> ensureAccessToken;
        // True while getting a token would ask the user (the session waits for the keyring): an
        // account switch then asks the backend nothing until the user opens what shows the states.
        std::function<bool()> tokenWaitsForUser;
        // Each fails with a description of what went wrong.
        std::function<QCoro::Task<Result<ConnectorStatusResponse, QString>>(QString accessToken)> fetchStatus;
        std::function<QCoro::Task<Result<ConnectorSessionResponse, QString>>(QString provider, QString accessToken)> createSession;
        std::function<QCoro::Task<Result<void, QString>>(QString provider, QString accessToken)> disconnect;
        // The backend's connector action; the failure says whether it was refused as
        // unauthorised (401).
        std::function<QCoro::Task<ConnectorActionResult>(QString provider, QString action, QJsonObject input,
                                                         std::optional<QString> idempotencyKey, bool confirmed, QString accessToken)>
            runAction;
        std::function<bool(const QUrl& url)> openInBrowser;
        std::function<QCoro::Task<void>(Duration delay)> sleep;
        // The wall clock; the system's when none.
        std::function<QDateTime()> now;
    };

    // The backend calls over `proxy`; the token, the browser and the sleep as given.
    static Operations over(ProxyClient& proxy, std::function<QCoro::Task<std::optional<QString>>()> ensureAccessToken,
                           std::function<bool(const QUrl&)> openInBrowser, std::function<QCoro::Task<void>(Duration)> sleep);

    static constexpr int kKnowledgeEntryLimit = 200;
    static const QString kKnowledgeEntriesKey;  // "connector.knowledge.entries.v1"


    CloudConnectorManager(Operations operations, AccountDataScope& scope, QObject* parent = nullptr);
    ~CloudConnectorManager() override;

    AssistantConnectorState state(AssistantConnectorProvider provider) const override;
    void refreshStatesFromStorage() override;
    void connectProvider(AssistantConnectorProvider provider, Sentence done, Sentence opened = {}) override;
    void testConnection(AssistantConnectorProvider provider, Sentence done) override;
    void disconnectConfirmed(AssistantConnectorProvider provider, Sentence done) override;

    QCoro::Task<bool> refreshStatesFromCloud() override;
    QCoro::Task<ConnectorConnectResult> connectResult(AssistantConnectorProvider provider) override;
    QCoro::Task<bool> pollConnectionAfterBrowserAuth(AssistantConnectorProvider provider) override;
    QCoro::Task<ConnectorActionResult> performConnectorAction(AssistantConnectorProvider provider, QString action, QJsonObject input,
                                                              std::optional<QString> idempotencyKey, bool confirmed) override;
    QList<ConnectorKnowledgeEntry> knowledgeEntries() const override { return entries_; }

    // `opened` as for `connectProvider`.
    QCoro::Task<QString> connect(AssistantConnectorProvider provider, Sentence opened = {});
    QCoro::Task<QString> disconnect(AssistantConnectorProvider provider);

    // A label that shows nothing technical of the backend; none otherwise.
    static std::optional<QString> cleanProviderAccountLabel(const std::optional<QString>& label);
    static QString userFacingCloudDetail(const QString& detail, AssistantConnectorState::Status status, bool needsReauth);

protected:
    void recordKnowledgeEntry(ConnectorKnowledgeEntry entry) override;

private:
    void loadKnowledgeEntries();
    void setState(AssistantConnectorProvider provider, AssistantConnectorState state);
    void setUnavailable(AssistantConnectorProvider provider, const QString& detail, const AssistantConnectorState& from);
    void applyCloudStates(const QList<ConnectorCloudState>& states);
    bool leaseHolds(const AccountDataLease& lease) const { return scope_.isCurrent(lease) && lease == lease_; }

    Operations ops_;
    AccountDataScope& scope_;
    AccountDataLease lease_;
    NotificationCenter::Token accountObserver_;
    QMap<AssistantConnectorProvider, AssistantConnectorState> states_;
    QList<ConnectorKnowledgeEntry> entries_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ploxen
