#include "settings/KeychainManager.h"

#include "platform/PromptOnceSecretStore.h"
#include "platform/SecretStore.h"
#include "platform/UserDefaults.h"
#include "support/EventLoop.h"
#include "support/LogCapture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcessEnvironment>

#include <functional>
#include <future>

#include <gtest/gtest.h>

namespace ploxen {
namespace {

TEST(KeychainManager, UnderATestHostTheSecretServiceIsNeverTouched)
{
    InMemorySecretStore store;
    ASSERT_TRUE(store.write(KeychainManager::kDefaultService, QStringLiteral("k"), QStringLiteral("v")).ok());
    KeychainManager keychain(store, /*isTestHost*/ true);
    EXPECT_FALSE(keychain.save(QStringLiteral("k"), QStringLiteral("new")));
    EXPECT_EQ(keychain.load(QStringLiteral("k")), std::nullopt);
    EXPECT_TRUE(keychain.remove(QStringLiteral("k")));
    EXPECT_EQ(store.stored(KeychainManager::kDefaultService, QStringLiteral("k")), QStringLiteral("v"));
    EXPECT_EQ(store.writeCount(), 1);
    const auto counters = keychain.telemetrySnapshot();
    EXPECT_EQ(counters.reads + counters.writes + counters.deletes, 0);
}

TEST(KeychainManager, BytesRoundTripAsTextAndCallsAreCounted)
{
    InMemorySecretStore store;
    KeychainManager keychain(store, false);
    const QByteArray session = R"({"access_token":"a","user":{"id":"x"}})";
    EXPECT_TRUE(keychain.saveData(QStringLiteral("sb-ref-auth-token"), session, KeychainManager::accountSessionService));
    EXPECT_EQ(keychain.loadData(QStringLiteral("sb-ref-auth-token"), KeychainManager::accountSessionService), session);
    EXPECT_EQ(keychain.load(QStringLiteral("missing")), std::nullopt);
    EXPECT_TRUE(keychain.remove(QStringLiteral("missing")));  // absent items delete fine
    // Bytes that are not UTF-8 would not come back as they went in.
    EXPECT_FALSE(keychain.saveData(QStringLiteral("raw"), QByteArray("\xff\xfe", 2)));
    const auto counters = keychain.telemetrySnapshot();
    EXPECT_EQ(counters.writes, 1);
    EXPECT_EQ(counters.reads, 2);
    EXPECT_EQ(counters.deletes, 1);
    EXPECT_EQ(counters.queries, 0);
}

TEST(KeychainManager, WithoutASecretServiceNothingIsStoredAndTheFailureIsReported)
{
    InMemorySecretStore store;
    store.setFailure(SecretStoreError::Unavailable);
    KeychainManager keychain(store, false);
    test::LogCapture log;
    EXPECT_FALSE(keychain.save(QStringLiteral("deviceToken"), QStringLiteral("secret-token-value"), KeychainManager::proxyCredentialService));
    EXPECT_EQ(store.itemCount(), 0);
    EXPECT_TRUE(log.contains(QStringLiteral("Secure storage is not available")));
    EXPECT_FALSE(log.contains(QStringLiteral("secret-token-value")));

    // Nothing can hold an item there, so a refused delete leaves no mark in the defaults either.
    for (const SecretStoreError error : {SecretStoreError::Unavailable, SecretStoreError::NoKeyring}) {
        SCOPED_TRACE(describe(error).toStdString());
        InMemorySecretStore none;
        none.setFailure(error);
        InMemoryDefaultsDomain domain;
        KeychainManager withDefaults(none, false, domain.standard());
        EXPECT_FALSE(withDefaults.remove(QStringLiteral("code-verifier"), KeychainManager::accountSessionService));
        EXPECT_FALSE(withDefaults.isRemovalPending(QStringLiteral("code-verifier"), KeychainManager::accountSessionService));
        EXPECT_FALSE(domain.standard()->contains(KeychainManager::pendingRemovalsKey));
    }
}

// A delete the keyring refuses ends the item for Ploxen: no later launch (a new manager over the
// same defaults) reads it back, and the first call the keyring answers deletes it; the defaults
// keep its name alone. Saving the item again undoes the mark.
TEST(KeychainManager, AnItemWhoseDeleteTheKeyringRefusedIsNeverReadBackAndGoesAtTheFirstChance)
{
    const QString key = QStringLiteral("sb-ref-auth-token");
    const QString service = KeychainManager::accountSessionService;
    const QByteArray session = R"({"access_token":"secret-access","refresh_token":"secret-refresh"})";
    struct Case {
        const char* name;
        std::function<void(KeychainManager&)> firstCall;  // of the next launch
    };
    const Case cases[] = {
        {"its own load", [&](KeychainManager& k) { EXPECT_EQ(k.loadData(key, service), std::nullopt); }},
        {"another item's load", [](KeychainManager& k) { EXPECT_EQ(k.load(QStringLiteral("groqApiKey")), std::nullopt); }},
        {"another item's save", [](KeychainManager& k) { EXPECT_TRUE(k.save(QStringLiteral("groqApiKey"), QStringLiteral("gsk"))); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InMemorySecretStore store;
        InMemoryDefaultsDomain domain;
        {
            KeychainManager keychain(store, false, domain.standard());
            ASSERT_TRUE(keychain.saveData(key, session, service));
            store.setFailure(SecretStoreError::Denied);
            EXPECT_FALSE(keychain.remove(key, service));
            EXPECT_TRUE(keychain.isRemovalPending(key, service));
        }
        store.setFailure(std::nullopt);
        ASSERT_TRUE(store.stored(service, key));
        const QString marks = QString::fromUtf8(
            QJsonDocument(domain.standard()->jsonValue(KeychainManager::pendingRemovalsKey).value_or(QJsonValue()).toArray()).toJson());
        EXPECT_TRUE(marks.contains(key)) << marks.toStdString();
        EXPECT_FALSE(marks.contains(QStringLiteral("secret-"))) << marks.toStdString();

        KeychainManager nextLaunch(store, false, domain.standard());
        EXPECT_TRUE(nextLaunch.isRemovalPending(key, service));
        c.firstCall(nextLaunch);
        EXPECT_EQ(store.stored(service, key), std::nullopt);
        EXPECT_FALSE(nextLaunch.isRemovalPending(key, service));
        EXPECT_FALSE(domain.standard()->contains(KeychainManager::pendingRemovalsKey));
    }

    // A new value saved after the refused delete is the item's again.
    InMemorySecretStore store;
    InMemoryDefaultsDomain domain;
    KeychainManager keychain(store, false, domain.standard());
    ASSERT_TRUE(keychain.saveData(key, session, service));
    store.setFailure(SecretStoreError::TimedOut);
    EXPECT_FALSE(keychain.remove(key, service));
    store.setFailure(std::nullopt);
    const QByteArray next = R"({"access_token":"next"})";
    ASSERT_TRUE(keychain.saveData(key, next, service));
    EXPECT_EQ(keychain.loadData(key, service), next);
    EXPECT_EQ(KeychainManager(store, false, domain.standard()).loadData(key, service), next);
}

// A sign-in on a desktop whose keyring still needs the user (none made yet, or locked): its first
// save, on the account's queue, raises the keyring's window, whose desktop window comes only a
// moment later, and the saves wait for what the user does there instead of being told at once that
// the keyring did not answer. Made or unlocked (by the user, or by the desktop before the window
// could show), the keyring keeps the sign-in; cancelled, the saves fail as the keyring says. A
// save on the main thread meanwhile never waits, and the window comes once.
TEST(KeychainManager, ASignInsSavesWhileTheKeyringsWindowIsRaisedWaitForItAndAreKept)
{
    const QString verifierKey = QStringLiteral("sb-ref-auth-token-code-verifier");
    const QString sessionKey = QStringLiteral("sb-ref-auth-token");
    const QString service = KeychainManager::accountSessionService;
    const struct {
        const char* name;
        KeyringState state;
        std::function<void(InMemoryKeyring&)> answer;
        bool kept;
    } cases[] = {
        {"a new keyring made in its window", KeyringState::missing, [](InMemoryKeyring& k) { k.answer(true); }, true},
        {"a keyring the desktop made before its window showed", KeyringState::missing,
         [](InMemoryKeyring& k) {
             k.setState(KeyringState::ready);
             k.answer(false);
         },
         true},
        {"a locked keyring unlocked in its window", KeyringState::locked, [](InMemoryKeyring& k) { k.answer(true); }, true},
        {"a new keyring's window cancelled", KeyringState::missing, [](InMemoryKeyring& k) { k.answer(false); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        InMemorySecretStore items;
        InMemoryKeyring keyring(c.state);
        PromptOnceSecretStore store(items, keyring, std::chrono::seconds(60));
        KeychainManager keychain(store, false);
        auto signIn = std::async(std::launch::async, [&] {
            const bool verifier = keychain.saveData(verifierKey, "verifier", service);
            return std::pair(verifier, keychain.saveData(sessionKey, R"({"access_token":"a"})", service));
        });
        ASSERT_TRUE(test::waitUntil([&] { return keyring.asked().size() == 1; })) << "the sign-in raised no keyring window";
        EXPECT_EQ(signIn.wait_for(std::chrono::seconds(0)), std::future_status::timeout) << "the sign-in did not wait for the window";
        EXPECT_FALSE(keychain.save(QStringLiteral("account.x.deviceToken"), QStringLiteral("device"), KeychainManager::proxyCredentialService))
            << "the main thread";
        c.answer(keyring);
        const auto [verifierSaved, sessionSaved] = signIn.get();
        EXPECT_EQ(verifierSaved, c.kept);
        EXPECT_EQ(sessionSaved, c.kept);
        EXPECT_EQ(items.stored(service, sessionKey).has_value(), c.kept);
        EXPECT_EQ(items.stored(service, verifierKey).has_value(), c.kept);
        EXPECT_EQ(keyring.asked().size(), 1u);
    }
}

TEST(KeychainManager, TestHostsAreRecognisedByEnvironmentOrProcessName)
{
    QProcessEnvironment marked;
    marked.insert(QStringLiteral("XCTestBundlePath"), QString());
    EXPECT_TRUE(isRunningUnderXCTest(marked, QStringLiteral("/usr/bin/ploxen")));
    const QProcessEnvironment none;
    EXPECT_TRUE(isRunningUnderXCTest(none, QStringLiteral("/opt/XCTest")));
    EXPECT_TRUE(isRunningUnderXCTest(none, QStringLiteral("/opt/xctest/")));
    EXPECT_FALSE(isRunningUnderXCTest(none, QStringLiteral("/opt/xctestrunner")));
}

}  // namespace
}  // namespace ploxen
