#include "settings/KeychainManager.h"

#include "platform/SecretStore.h"
#include "support/LogCapture.h"

#include <QProcessEnvironment>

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
