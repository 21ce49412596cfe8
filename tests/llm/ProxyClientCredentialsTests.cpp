// The managed backend client's credentials against the loopback backend: per-account storage,
// the saved device token used at the next launch, the installation identifier, single-flight
// issue with its staleness rules, revocation and the one retry.

#include "support/ManagedBackendHarness.h"

#include "support/LogCapture.h"
#include "support/QtPrinters.h"
#include "support/RealComponents.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

using test::ManagedBackendHarness;

#define REQUIRE_BACKEND(h)                           \
    if (!(h).unavailable.isEmpty())                  \
    PLOXEN_MISSING_REAL_COMPONENT() << (h).unavailable.toStdString()

TEST(ProxyClientCredentials, SavedCredentialsAreUsedAtTheNextLaunchWithoutANewIssue)
{
    ManagedBackendHarness h;
    REQUIRE_BACKEND(h);
    const QUuid ada = h.signIn();
    ASSERT_TRUE(h.issue().ok());
    ASSERT_TRUE(h.client->hasManagedProxyCredentials());
    EXPECT_TRUE(h.storedCredential(ada, QStringLiteral("deviceToken")));
    EXPECT_TRUE(h.storedCredential(ada, QStringLiteral("cloudSessionToken")));

    // A new process: the account is restored, which switches the partition and clears memory.
    h.makeClient();
    h.client->clearRuntimeCredentials(true);
    const int noticesBefore = h.authStateNotices();
    EXPECT_TRUE(h.client->hasManagedProxyCredentials());
    EXPECT_EQ(h.backend.issuedDeviceTokenCount(), 1);
    EXPECT_EQ(h.authStateNotices(), noticesBefore);
}

TEST(ProxyClientCredentials, EachAccountSeesOnlyItsOwnTokensAndTheInstallIdStays)
{
    ManagedBackendHarness h;
    REQUIRE_BACKEND(h);
    h.signIn(QStringLiteral("ada@example.com"));
    ASSERT_TRUE(h.issue().ok());
    const QString install = h.client->installID();
    EXPECT_EQ(install, install.toUpper());
    EXPECT_EQ(install.size(), 36);

    h.signIn(QStringLiteral("bob@example.com"));
    EXPECT_FALSE(h.client->hasDeviceToken());
    EXPECT_FALSE(h.client->isRegistered());
    h.client->clearDeviceToken();
    EXPECT_EQ(h.client->installID(), install);

    // Signed out: nothing is held or stored, the installation keeps its identifier.
    h.scope.transition(std::nullopt);
    EXPECT_FALSE(h.client->hasDeviceToken());
    EXPECT_EQ(h.client->installID(), install);
    EXPECT_EQ(h.domain.standard()->stringValue(QStringLiteral("com.ploxen.proxy.installID")), install);
}

TEST(ProxyClientCredentials, AnEmptyStoredItemIsNoTokenAndPlaintextLeftoversAreDeleted)
{
    ManagedBackendHarness h;
    REQUIRE_BACKEND(h);
    const QUuid ada = h.signIn();
    const QString name = QStringLiteral("account.") + ada.toString(QUuid::WithoutBraces).toLower() + QStringLiteral(".deviceToken");
    ASSERT_TRUE(h.secrets.write(KeychainManager::proxyCredentialService, name, QString()).ok());
    h.domain.standard()->setString(QStringLiteral("com.ploxen.proxy.deviceToken"), QStringLiteral("plain-old-token"));
    h.makeClient();
    EXPECT_FALSE(h.client->hasDeviceToken());
    EXPECT_FALSE(h.domain.standard()->contains(QStringLiteral("com.ploxen.proxy.deviceToken")));
    // Not copied to an item nobody reads.
    EXPECT_FALSE(h.secrets.stored(KeychainManager::proxyCredentialService, QStringLiteral("deviceToken")));
}

TEST(ProxyClientCredentials, ConcurrentCallersShareOneIssueAndAForcedCallJoinsIt)
{
    ManagedBackendHarness h;
    REQUIRE_BACKEND(h);
    h.signIn();
    std::optional<ManagedResult<QString>> first, second, forced;
    auto a = test::storeResult(h.client->issueDeviceToken(*h.account.token), &first);
    auto b = test::storeResult(h.client->issueDeviceToken(*h.account.token), &second);
    auto c = test::storeResult(h.client->issueDeviceToken(*h.account.token, std::nullopt, true), &forced);
    ASSERT_TRUE(test::waitUntil([&] { return first && second && forced; }));
    ASSERT_TRUE(first->ok());
    EXPECT_EQ(first->value(), second->value());
    EXPECT_EQ(first->value(), forced->value());
    EXPECT_EQ(h.backend.issuedDeviceTokenCount(), 1);

    // Held credentials answer without a request unless forced.
    EXPECT_TRUE(h.issue().ok());
    EXPECT_EQ(h.backend.issuedDeviceTokenCount(), 1);
    EXPECT_TRUE(h.issue(true).ok());
    EXPECT_EQ(h.backend.issuedDeviceTokenCount(), 2);
}

TEST(ProxyClientCredentials, ATokenThatIsNotTheAccountsCurrentOneIsRefusedBeforeSending)
{
    ManagedBackendHarness h;
    REQUIRE_BACKEND(h);
    h.signIn();
    QString stale = *h.account.token;
    stale[stale.size() - 1] = stale.back() == QLatin1Char('x') ? QLatin1Char('y') : QLatin1Char('x');
    const auto outcome = test::finishOnEventLoop(h.client->issueDeviceToken(stale));
    ASSERT_FALSE(outcome.ok());
    EXPECT_EQ(outcome.error().kind, ManagedCallError::Kind::cancelled);
    EXPECT_TRUE(h.backend.requestsTo("/functions/v1/issue-device-token").isEmpty());
}

TEST(ProxyClientCredentials, ClearingDuringAnIssueCancelsItsWaitersAndStoresNothing)
{
    ManagedBackendHarness h;
    REQUIRE_BACKEND(h);
    const QUuid ada = h.signIn();
    h.backend.failNext("/functions/v1/issue-device-token", test::FakeHttpServer::Response::stall());
    std::optional<ManagedResult<QString>> waiting;
    auto task = test::storeResult(h.client->issueDeviceToken(*h.account.token), &waiting);
    ASSERT_TRUE(h.backend.server().waitForRequests(1));
    h.client->clearRuntimeCredentials();
    ASSERT_TRUE(test::waitUntil([&] { return waiting.has_value(); }));
    ASSERT_FALSE(waiting->ok());
    EXPECT_EQ(waiting->error().kind, ManagedCallError::Kind::cancelled);
    EXPECT_FALSE(h.storedCredential(ada, QStringLiteral("deviceToken")));

    EXPECT_TRUE(h.issue().ok());
    EXPECT_EQ(h.backend.requestsTo("/functions/v1/issue-device-token").size(), 2);
}

TEST(ProxyClientCredentials, AClientDestroyedDuringAnIssueEndsItsWaitersAtOnce)
{
    ManagedBackendHarness h;
    REQUIRE_BACKEND(h);
    h.signIn();
    h.backend.failNext("/functions/v1/issue-device-token", test::FakeHttpServer::Response::stall());
    std::optional<ManagedResult<QString>> waiting;
    auto task = test::storeResult(h.client->issueDeviceToken(*h.account.token), &waiting);
    ASSERT_TRUE(h.backend.server().waitForRequests(1));
    h.client.reset();
    // Waiters may not resume later into the freed client.
    ASSERT_TRUE(waiting.has_value());
    ASSERT_FALSE(waiting->ok());
    EXPECT_EQ(waiting->error().kind, ManagedCallError::Kind::cancelled);
}

TEST(ProxyClientCredentials, AnIssueWithoutCloudSessionLeavesTheCredentialsIncomplete)
{
    ManagedBackendHarness h;
    REQUIRE_BACKEND(h);
    h.backend.setIssueCloudSession(false);
    h.signIn();
    test::LogCapture log;
    ASSERT_TRUE(h.issue().ok());
    EXPECT_TRUE(h.client->hasDeviceToken());
    EXPECT_FALSE(h.client->hasManagedProxyCredentials());
    EXPECT_TRUE(log.contains(QStringLiteral("issued managed cloud token hasDevice=true hasCloudSession=false")));
    for (const QString& line : log.texts())
        EXPECT_FALSE(line.contains(QStringLiteral("dt-"))) << line.toStdString();
}

TEST(ProxyClientCredentials, IssueAndRevokeFailuresAreUserTokenErrorsWithoutPublishedState)
{
    ManagedBackendHarness h;
    REQUIRE_BACKEND(h);
    h.signIn();
    h.backend.failNext("/functions/v1/issue-device-token", test::FakeHttpServer::Response::text(500, "<html><body>Oops</body></html>"));
    const auto failed = h.issue();
    ASSERT_FALSE(failed.ok());
    EXPECT_TRUE(failed.error().isProxy(ProxyError::Case::registrationFailed));
    // Markup is not shown to anybody.
    EXPECT_EQ(failed.error().description(), QStringLiteral("Server request failed: HTTP 500"));

    ASSERT_TRUE(h.issue().ok());
    h.backend.failNext("/functions/v1/revoke-device-token", test::FakeHttpServer::Response::text(401, ""));
    const auto refused = test::finishOnEventLoop(h.client->revokeDeviceToken(*h.account.token));
    ASSERT_FALSE(refused.ok());
    EXPECT_TRUE(refused.error().isNotAuthenticated());
    EXPECT_EQ(refused.error().description(), managedCloudSignInRequiredText());
    EXPECT_TRUE(h.client->hasManagedProxyCredentials());
    EXPECT_EQ(h.client->lastAuthCode(), std::nullopt);

    const int notices = h.authStateNotices();
    ASSERT_TRUE(test::finishOnEventLoop(h.client->revokeDeviceToken(*h.account.token)).ok());
    EXPECT_FALSE(h.client->hasDeviceToken());
    EXPECT_EQ(h.backend.revokedDeviceTokenCount(), 1);
    EXPECT_GT(h.authStateNotices(), notices);
}

TEST(ProxyClientCredentials, TheRetryRunsTheRefreshOnceAndOnlyAfterNotAuthenticated)
{
    struct Case {
        const char* name;
        QList<ManagedCallError> failures;  // of the operation's attempts, in order; then success
        bool expectOk;
        bool expectRetried;
        int expectRefreshes;
        int expectAttempts;
    };
    const auto notAuthenticated = ManagedCallError::fromProxy(ProxyError::notAuthenticated(ProxyAuthCode::deviceTokenExpired, {}));
    const auto http = ManagedCallError::fromProxy(ProxyError::httpFailure(502));
    const QList<Case> cases = {
        {"success at once", {}, true, false, 0, 1},
        {"success after refresh", {notAuthenticated}, true, true, 1, 2},
        {"twice not authenticated", {notAuthenticated, notAuthenticated}, false, false, 1, 2},
        {"other error, no refresh", {http}, false, false, 0, 1},
    };
    for (const Case& c : cases) {
        int attempts = 0, refreshes = 0;
        auto operation = [&]() -> QCoro::Task<ManagedResult<int>> {
            const int attempt = attempts++;
            if (attempt < c.failures.size())
                co_return ManagedResult<int>(failure(c.failures.at(attempt)));
            co_return ManagedResult<int>(7);
        };
        auto refresh = [&]() -> QCoro::Task<ManagedResult<bool>> {
            ++refreshes;
            co_return ManagedResult<bool>(true);
        };
        test::VirtualTime time;
        const auto outcome = test::finishOn(time, ProxyClient::withManagedAuthRetry<int>(refresh, operation));
        EXPECT_EQ(outcome.ok(), c.expectOk) << c.name;
        if (outcome.ok()) {
            EXPECT_EQ(outcome.value().second, c.expectRetried) << c.name;
        }
        EXPECT_EQ(refreshes, c.expectRefreshes) << c.name;
        EXPECT_EQ(attempts, c.expectAttempts) << c.name;
    }
}

TEST(ProxyClientCredentials, ARetryRefreshWithoutAccessTokenIsACloudSessionError)
{
    ManagedBackendHarness h;
    REQUIRE_BACKEND(h);
    const auto outcome = test::finishOnEventLoop(h.client->refreshManagedCredentialsForRetry());
    ASSERT_FALSE(outcome.ok());
    EXPECT_EQ(outcome.error().proxy.authCode, ProxyAuthCode::cloudSessionMissing);
    EXPECT_EQ(outcome.error().description(), QStringLiteral("Cloud session expired. Please try again."));
}

}  // namespace
}  // namespace ploxen
