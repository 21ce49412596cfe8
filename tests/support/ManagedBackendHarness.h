#pragma once

// A managed backend client wired to the loopback fake backend: in-memory defaults and secret
// store, an account partition, an account whose signed-in user and token the test sets, and an
// HTTP client that trusts the fake's certificate.

#include "llm/ManagedCloudAccount.h"
#include "llm/ProxyClient.h"
#include "platform/NotificationCenter.h"
#include "platform/SecretStore.h"
#include "platform/UserDefaults.h"
#include "settings/AccountDataScope.h"
#include "settings/KeychainManager.h"
#include "support/EventLoop.h"
#include "support/FakeSupabaseBackend.h"
#include "support/TaskResult.h"

#include <gtest/gtest.h>

#include <memory>

namespace ploxen::test {

// The signed-in account as the client sees it.
struct FakeManagedAccount final : ManagedCloudAccount {
    bool isSignedIn() const override { return userID.has_value() && token.has_value(); }
    std::optional<QUuid> signedInUserID() const override { return userID; }
    std::optional<QString> currentAccessToken() const override { return token; }
    QCoro::Task<std::optional<QString>> ensureAccessToken() override
    {
        ++ensureCalls;
        co_return std::optional<QString>(token);
    }
    std::optional<QUuid> userID;
    std::optional<QString> token;
    int ensureCalls = 0;
};

struct ManagedBackendHarness {
    explicit ManagedBackendHarness(bool configured = true)
    {
        if (const QString reason = FakeHttpServer::tlsUnavailableReason(); !reason.isEmpty()) {
            unavailable = reason;
            return;
        }
        if (!backend.start()) {
            unavailable = backend.errorString();
            return;
        }
        http.setSslConfiguration(FakeHttpServer::clientSslConfiguration());
        // The backend reads the same clock as the client, so expiry times agree.
        VirtualClock* clock = &time.clock();
        backend.setClock([clock] { return clock->wallNow().toSecsSinceEpoch(); });
        makeClient(configured);
    }

    ~ManagedBackendHarness() { finishExchanges(); }

    // The requests still on their way to the loopback backend end, answered, while the clients
    // that await them exist: one cut off by the end of the test would leave them waiting for good.
    void finishExchanges()
    {
        waitUntil([this] { return http.exchangesInFlight() == 0; }, std::chrono::seconds(10));
    }

    void makeClient(bool configured = true)
    {
        client.reset();
        client = std::make_unique<ProxyClient>(ProxyClient::Dependencies{
            configured ? std::optional<QUrl>(backend.functionsURL()) : std::nullopt,
            configured ? std::optional<QString>(backend.anonKey()) : std::nullopt, scope, notifications, keychain,
            domain.standard(), http, time.clock(), QStringLiteral("1.2.3")});
        client->setAccount(&account);
    }

    // Signs `email` in at the backend and makes it the current account.
    QUuid signIn(const QString& email = QStringLiteral("ada@example.com"))
    {
        if (!backend.user(email))
            backend.addUser(email, QStringLiteral("pw"));
        const auto user = backend.user(email);
        account.userID = user->id;
        account.token = backend.accessTokenFor(email);
        scope.transition(user->id);
        return user->id;
    }

    ManagedResult<QString> issue(bool force = false)
    {
        return finishOnEventLoop(client->issueDeviceToken(*account.token, std::nullopt, force));
    }

    std::optional<QString> storedCredential(const QUuid& accountID, const QString& key) const
    {
        return secrets.stored(KeychainManager::proxyCredentialService,
                              QStringLiteral("account.") + accountID.toString(QUuid::WithoutBraces).toLower() + QLatin1Char('.') + key);
    }

    int authStateNotices() const { return authStateChanges; }

    QString unavailable;
    VirtualTime time;
    FakeSupabaseBackend backend;
    InMemoryDefaultsDomain domain;
    NotificationCenter notifications;
    AccountDataScope scope{domain, notifications};
    InMemorySecretStore secrets;
    KeychainManager keychain{secrets, false};
    HttpClient http{time.scheduler()};
    FakeManagedAccount account;
    int authStateChanges = 0;
    NotificationCenter::Token authStateToken = notifications.addObserver(
        ProxyClient::kAuthStateChangedNotification, nullptr, [this](const Notification&) { ++authStateChanges; });
    std::unique_ptr<ProxyClient> client;
};

}  // namespace ploxen::test
