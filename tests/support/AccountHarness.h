#pragma once

// The account manager over the loopback backend: the managed backend harness, a session storage
// over its in-memory secret store, a real storage queue, and a browser that records what it was
// asked to open.

#include "account/AuthManager.h"
#include "account/SupabaseAuthSessionStorage.h"
#include "diagnostics/RuntimeDiagnosticsService.h"
#include "platform/BrowserLauncher.h"
#include "platform/Keyring.h"
#include "platform/PromptOnceSecretStore.h"
#include "platform/SerialQueue.h"
#include "support/ManagedBackendHarness.h"

#include <QMap>

#include <chrono>

namespace ploxen::test {

// Counts the diagnostics events by "name|reason" and keeps their extra texts.
struct RecordingDiagnostics final : RuntimeDiagnosticsService {
    void bump(const QString& event, const std::optional<QString>& reason, const std::optional<QString>& extra) override
    {
        const QString key = event + (reason ? QStringLiteral("|") + *reason : QString());
        counts[key] += 1;
        extras[key].append(extra.value_or(QString()));
    }
    int count(const QString& key) const { return counts.value(key); }
    QMap<QString, int> counts;
    QMap<QString, QStringList> extras;
};

struct AccountHarness {
    explicit AccountHarness(bool configured = true)
        : backendHarness(configured)
    {
        if (!backendHarness.unavailable.isEmpty())
            return;
        makeManager(configured);
    }

    ~AccountHarness() { backendHarness.finishExchanges(); }

    void makeManager(bool configured = true)
    {
        manager.reset();
        ManagedBackendHarness& h = backendHarness;
        // A new manager is a new launch: its storage has read nothing yet.
        storage = std::make_shared<SupabaseAuthSessionStorage>(
            h.domain.standard(), KeychainManager::accountSessionService, std::nullopt,
            SupabaseAuthSessionStorage::KeychainBackend::live(sessionKeychain ? *sessionKeychain : h.keychain));
        manager = std::make_unique<AuthManager>(AuthManager::Dependencies{
            configured ? std::optional<QUrl>(h.backend.projectURL()) : std::nullopt,
            configured ? std::optional<QString>(h.backend.anonKey()) : std::nullopt, QUrl(QStringLiteral("https://ploxen.test/reset-password")),
            h.scope, h.notifications, *h.client, h.http, h.time.scheduler(), storageQueue, storage, browser, &diagnostics,
            [this] { ++broughtToFront; }});
    }

    // From now on the session goes through the desktop's keyring (`keyring`, whose state the test
    // sets): each launch's prompt-once gate and keychain manager over the same secret store and
    // defaults, as the application has them.
    void useKeyring()
    {
        manager.reset();
        makeLaunchKeychain();
        makeManager();
    }

    // A new launch: a new managed client and a new manager over the same stores.
    void relaunch()
    {
        manager.reset();
        backendHarness.makeClient();
        if (sessionKeychain)
            makeLaunchKeychain();
        makeManager();
    }

    // Runs a manager operation to its end on the real event loop.
    template <typename T>
    T finish(QCoro::Task<T> task)
    {
        return finishOnEventLoop(std::move(task));
    }
    void finish(QCoro::Task<void> task)
    {
        bool done = false;
        auto wrapper = [](QCoro::Task<void> inner, bool* flag) -> QCoro::Task<void> {
            co_await std::move(inner);
            *flag = true;
        }(std::move(task), &done);
        EXPECT_TRUE(waitUntil([&done] { return done; })) << "the task did not finish";
    }

    FakeSupabaseBackend& backend() { return backendHarness.backend; }
    std::optional<QString> storedSession() const
    {
        return backendHarness.secrets.stored(KeychainManager::accountSessionService,
                                             SupabaseAuthClient::storageKey(backendHarness.backend.projectURL()));
    }

    void makeLaunchKeychain()
    {
        sessionKeychain.reset();
        keyringGate.reset();
        keyringGate = std::make_unique<PromptOnceSecretStore>(backendHarness.secrets, keyring, std::chrono::seconds(30));
        sessionKeychain = std::make_unique<KeychainManager>(*keyringGate, false, backendHarness.domain.standard());
    }

    ManagedBackendHarness backendHarness;
    InMemoryKeyring keyring;
    std::unique_ptr<PromptOnceSecretStore> keyringGate;
    std::unique_ptr<KeychainManager> sessionKeychain;
    ThreadSerialQueue storageQueue{QStringLiteral("test.account.session")};
    std::shared_ptr<SupabaseAuthSessionStorage> storage = std::make_shared<SupabaseAuthSessionStorage>(
        backendHarness.domain.standard(), KeychainManager::accountSessionService, std::nullopt,
        SupabaseAuthSessionStorage::KeychainBackend::live(backendHarness.keychain));
    RecordingBrowserLauncher browser;
    RecordingDiagnostics diagnostics;
    int broughtToFront = 0;
    std::unique_ptr<AuthManager> manager;
};

}  // namespace ploxen::test
