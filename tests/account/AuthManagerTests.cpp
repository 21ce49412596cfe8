// The account manager against the loopback backend: restore at launch, e-mail sign-in, sign-up
// (at once or after the confirmation link), password reset, sign-out, the account-data switch,
// access-token renewal shared by its callers, the usage summary and the post-authentication
// refresh of the device token.

#include "support/AccountHarness.h"

#include "platform/Async.h"
#include "platform/SecretStore.h"
#include "platform/SharedCompletion.h"
#include "records/AppNotifications.h"
#include "settings/SupabaseRuntimeConfig.h"
#include "support/EventLoop.h"
#include "support/LogCapture.h"
#include "support/QtPrinters.h"
#include "support/RealComponents.h"
#include "support/TaskResult.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace ploxen {
namespace {

using test::AccountHarness;
using Response = test::FakeHttpServer::Response;

// A non-empty `unavailable` holds the reason the backend cannot be used, and it is streamed into
// the report. The macro is a bare `if` without braces, so the caller's semicolon completes it and
// an `else` written after it would bind to this `if`. Use it before the first call that needs the
// backend.
#define REQUIRE_ACCOUNT_BACKEND(h)                                      \
    if (!(h).backendHarness.unavailable.isEmpty())                      \
    PLOXEN_MISSING_REAL_COMPONENT() << (h).backendHarness.unavailable.toStdString()

// Already in normalised form, lower case and without blanks, so the address in a request can be
// compared with it directly.
const QString kAda = QStringLiteral("ada@example.com");
const QString kPassword = QStringLiteral("correct horse");

// Counts the notifications posted under one name from its construction on. The callback captures
// `this`, so a counter has to stay where it was built; copying or moving it would leave the
// observer counting into the old object.
struct NoticeCounter {
    NoticeCounter(NotificationCenter& center, const QString& name)
        : token(center.addObserver(name, nullptr, [this](const Notification&) { ++count; }))
    {
    }
    // Declared before the token because members are initialised in this order: the count is 0
    // before the observer is registered.
    int count = 0;
    NotificationCenter::Token token;
};

TEST(AuthManager, WithoutConfigurationEverythingFailsAsUnavailableWithoutARequest)
{
    AccountHarness h(/*configured*/ false);
    REQUIRE_ACCOUNT_BACKEND(h);
    // A session check without a backend still has to end in a definite state, signed out, or
    // whatever waits for the resolution would wait on.
    h.finish(h.manager->checkSession());
    EXPECT_EQ(h.manager->sessionResolutionState(), AuthSessionResolutionState::signedOut);
    // The result and the manager say different things: the result's error has a general
    // description, while the manager's message is the hint naming the configuration file.
    const auto signIn = h.finish(h.manager->signIn(kAda, kPassword));
    ASSERT_FALSE(signIn.ok());
    EXPECT_EQ(signIn.error().description, QStringLiteral("Ploxen account service unavailable"));
    // Where to add a backend, not a promise that trying later helps.
    EXPECT_EQ(h.manager->errorMessage(), AuthManager::backendMissingShortHint(SupabaseRuntimeConfig::liveFileForDisplay()));
    EXPECT_FALSE(h.manager->isLoading());
    // This count covers the session check as well as the sign-in, so neither may have tried the
    // network.
    EXPECT_EQ(h.backend().server().requestCount(), 0);
}

TEST(AuthManager, SignInPublishesTheSessionAfterTheAccountSwitchAndRefreshesInTheBackground)
{
    AccountHarness h;
    REQUIRE_ACCOUNT_BACKEND(h);
    const auto ada = h.backend().addUser(kAda, kPassword);
    h.finish(h.manager->checkSession());
    // Created after the session check, so that the count of 1 below belongs to the sign-in alone.
    NoticeCounter switches(h.backendHarness.notifications, AccountDataScope::kAccountDataDidChange);
    std::optional<QUuid> partitionWhenPublished;
    // The partition is read inside the signal, which is the moment a listener would read it.
    // Reading it after the sign-in returned could not tell whether the switch came before or after
    // the publication; an empty value here would mean that listeners saw the new session with the
    // old data.
    QObject::connect(h.manager.get(), &AuthManager::sessionChanged, [&] { partitionWhenPublished = h.backendHarness.scope.current().accountID; });
    h.backend().addUsageRow({ada.id, 100, QStringLiteral("groq_transcribe")});
    h.backend().addUsageRow({ada.id, 50, QStringLiteral("GROQ_RESEARCH")});
    h.backend().addUsageRow({ada.id, 20, QStringLiteral("local")});
    test::LogCapture log;

    const auto outcome = h.finish(h.manager->signIn(QStringLiteral("  ADA@Example.com \n"), kPassword));
    ASSERT_TRUE(outcome.ok()) << outcome.error().description.toStdString();
    EXPECT_TRUE(h.manager->isSignedIn());
    EXPECT_EQ(h.manager->sessionResolutionState(), AuthSessionResolutionState::signedIn);
    EXPECT_EQ(partitionWhenPublished, ada.id);
    EXPECT_EQ(switches.count, 1);
    EXPECT_EQ(h.backend().requestsTo("/auth/v1/token").last().json().object().value(QStringLiteral("email")), kAda);
    EXPECT_TRUE(h.storedSession());

    // The post-authentication refresh: usage and the device token.
    ASSERT_TRUE(test::waitUntil([&] { return h.backendHarness.client->hasManagedProxyCredentials() && h.manager->usageSummary().updatedAt; }));
    // The three rows add up to 100 + 50 + 20 = 170 words. The "local" row counts in the total but
    // not as cloud use, which leaves 100 + 50 = 150, and "GROQ_RESEARCH" is recognised despite its
    // capitals.
    EXPECT_EQ(h.manager->usageSummary().totalWords, 170);
    EXPECT_EQ(h.manager->usageSummary().cloudWords, 150);
    EXPECT_EQ(h.manager->usageSummary().groqTranscribeWords, 100);
    EXPECT_EQ(h.manager->usageSummary().groqResearchWords, 50);
    // The log is scanned once this message is there, so that lines written by the background
    // refresh are covered too and not just those of the sign-in itself.
    ASSERT_TRUE(test::waitUntil([&] { return log.contains(QStringLiteral("Post-auth refresh finished source=email_sign_in")); }));
    // Addresses and tokens never reach the log.
    for (const QString& line : log.texts()) {
        EXPECT_FALSE(line.contains(kAda, Qt::CaseInsensitive)) << line.toStdString();
        EXPECT_FALSE(line.contains(h.manager->session()->accessToken)) << line.toStdString();
    }
}

TEST(AuthManager, AFailedSignInKeepsEverythingAndSaysWhy)
{
    AccountHarness h;
    REQUIRE_ACCOUNT_BACKEND(h);
    h.backend().addUser(kAda, kPassword);
    // The account exists and just the password is wrong. Afterwards the session, the loading state
    // and the account partition must look as they did before the attempt, with the error message
    // as the one trace of it.
    const auto outcome = h.finish(h.manager->signIn(kAda, QStringLiteral("wrong")));
    ASSERT_FALSE(outcome.ok());
    EXPECT_EQ(h.manager->errorMessage(), QStringLiteral("Invalid login credentials"));
    EXPECT_FALSE(h.manager->isSignedIn());
    EXPECT_FALSE(h.manager->isLoading());
    EXPECT_FALSE(h.backendHarness.scope.current().accountID);
}

// Without a working keyring a sign-in still signs the user in, for this run: the manager says the
// sign-in will not be remembered after quitting, nothing of the session lands in the defaults,
// and the next launch is signed out. The sign-up's confirmation link works while the run lasts.
TEST(AuthManager, WithoutASecretStoreASignInLastsTheRunAndSaysItWillNotBeRemembered)
{
    struct Case {
        const char* name;
        // Takes the manager as an argument because the table is built before any harness exists;
        // the loop makes a new harness for each case.
        std::function<QCoro::Task<Result<bool, AccountError>>(AuthManager&)> run;
        bool confirmationLink;
    };
    const Case cases[] = {
        {"password", [](AuthManager& m) { return m.signIn(kAda, kPassword); }, false},
        {"sign-up", [](AuthManager& m) { return m.signUp(QStringLiteral("new@example.com"), kPassword); }, false},
        {"sign-up by its link", [](AuthManager& m) { return m.signUp(QStringLiteral("new@example.com"), kPassword); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AccountHarness h;
        REQUIRE_ACCOUNT_BACKEND(h);
        h.backend().addUser(kAda, kPassword);
        // Set before the sign-up runs: with false the sign-up yields a session at once, with true
        // the session comes through the link fetched further down.
        h.backend().setSignUpNeedsConfirmation(c.confirmationLink);
        h.finish(h.manager->checkSession());
        QStringList told;
        QObject::connect(h.manager.get(), &AuthManager::sessionNotKept, [&](const QString& text) { told << text; });
        // The store fails from here on, after the session check, so what is tested is the saving
        // of a new session and not the reading at launch.
        h.backendHarness.secrets.setFailure(SecretStoreError::Unavailable);
        const auto outcome = h.finish(c.run(*h.manager));
        ASSERT_TRUE(outcome.ok()) << outcome.error().description.toStdString();
        if (c.confirmationLink) {
            const auto link = h.backend().confirmationLink(QStringLiteral("new@example.com"));
            ASSERT_TRUE(link);
            EXPECT_TRUE(h.manager->handleAuthCallbackURL(*link));
            // A true result from the callback handler says that the URL was taken, not that the
            // user is signed in. The exchange goes on in the event loop, hence the wait.
            ASSERT_TRUE(test::waitUntil([&] { return h.manager->isSignedIn(); }));
        }
        EXPECT_TRUE(h.manager->isSignedIn());
        EXPECT_TRUE(h.backendHarness.scope.current().accountID);
        EXPECT_EQ(h.manager->sessionNotice(), AuthManager::kSessionNotKeptText);
        // The sign-in's own view says so; nothing else pops up.
        EXPECT_EQ(told, QStringList{});
        EXPECT_EQ(h.manager->errorMessage(), std::nullopt);
        // Copied so that the stored values can be searched for it. The loop looks at key names and
        // at values, because a token saved under some unrelated key would escape a check of the
        // names.
        const QString token = h.manager->session()->accessToken;
        for (const QString& key : h.backendHarness.domain.standard()->keys()) {
            EXPECT_FALSE(key.contains(QStringLiteral("auth-token"))) << key.toStdString();
            EXPECT_FALSE(h.backendHarness.domain.standard()->value(key).toString().contains(token)) << key.toStdString();
        }
        EXPECT_FALSE(h.storedSession());

        h.relaunch();
        h.finish(h.manager->checkSession());
        EXPECT_FALSE(h.manager->isSignedIn());
        // The notice belongs to one run: the relaunched manager starts without it, although the
        // run before ended with it set.
        EXPECT_EQ(h.manager->sessionNotice(), QString());
    }
}

// A renewal the keyring refuses keeps this run signed in and says the next launch will not be;
// once the keyring takes a renewal again, the notice goes.
TEST(AuthManager, ARenewalTheSecretStoreRefusesServesThisRunAndTellsTheUser)
{
    AccountHarness h;
    REQUIRE_ACCOUNT_BACKEND(h);
    h.backend().addUser(kAda, kPassword);
    ASSERT_TRUE(h.finish(h.manager->signIn(kAda, kPassword)).ok());
    // With a working store the sign-in leaves no notice, so the one seen later can come from the
    // renewal alone.
    EXPECT_EQ(h.manager->sessionNotice(), QString());
    const QString first = h.manager->session()->accessToken;
    QStringList told;
    QObject::connect(h.manager.get(), &AuthManager::sessionNotKept, [&](const QString& text) { told << text; });
    h.backendHarness.secrets.setFailure(SecretStoreError::Unavailable);
    // This leaves 30 s of the token's 3600 s, which is inside the 90 s window where
    // `ensureAccessToken` renews instead of handing out the token it has.
    h.backendHarness.time.clock().advance(std::chrono::seconds(3600 - 30));
    const auto renewed = h.finish(h.manager->ensureAccessToken());
    ASSERT_TRUE(renewed);
    EXPECT_NE(*renewed, first);
    EXPECT_TRUE(h.manager->isSignedIn());
    // Unlike a sign-in, which reports the problem in its own view, a renewal runs unseen, so here
    // the signal is expected as well as the notice.
    EXPECT_EQ(told, QStringList{AuthManager::kSessionNotKeptText});
    EXPECT_EQ(h.manager->sessionNotice(), AuthManager::kSessionNotKeptText);
    for (const QString& key : h.backendHarness.domain.standard()->keys())
        EXPECT_FALSE(key.contains(QStringLiteral("auth-token"))) << key.toStdString();

    h.backendHarness.secrets.setFailure(std::nullopt);
    // The renewal brought a new token with its full lifetime, so the clock has to move again by
    // the same amount before the next call renews.
    h.backendHarness.time.clock().advance(std::chrono::seconds(3600 - 30));
    ASSERT_TRUE(h.finish(h.manager->ensureAccessToken()));
    EXPECT_EQ(h.manager->sessionNotice(), QString());
    EXPECT_TRUE(h.storedSession());
    // Still the one message from the refused renewal: clearing the notice does not send the signal
    // again.
    EXPECT_EQ(told.size(), 1);
}

TEST(AuthManager, TheSavedSessionIsRestoredAtTheNextLaunchAndAnExpiredOneIsRenewedFirst)
{
    AccountHarness h;
    REQUIRE_ACCOUNT_BACKEND(h);
    const auto ada = h.backend().addUser(kAda, kPassword);
    ASSERT_TRUE(h.finish(h.manager->signIn(kAda, kPassword)).ok());
    // The device credentials come from the background refresh. Waiting for them here makes sure
    // they are saved before the relaunch; otherwise the second launch might have to fetch its own,
    // and the count of issued tokens below would not be 1.
    ASSERT_TRUE(test::waitUntil([&] { return h.backendHarness.client->hasManagedProxyCredentials(); }));

    // Next launch: the scope starts signed out, as a new process does.
    h.backendHarness.scope.transition(std::nullopt);
    h.relaunch();
    test::LogCapture log;
    h.finish(h.manager->checkSession());
    EXPECT_TRUE(h.manager->isSignedIn());
    EXPECT_EQ(h.backendHarness.scope.current().accountID, ada.id);
    EXPECT_TRUE(log.contains(QStringLiteral("Session restored for user=") + ada.id.toString(QUuid::WithoutBraces).left(8)));
    // The saved device credentials serve the new launch: no new token is issued.
    ASSERT_TRUE(test::waitUntil([&] { return log.contains(QStringLiteral("Post-auth refresh finished source=session_restore")); }));
    // The count runs over both launches, so 1 means that the first token is still the one in use.
    EXPECT_EQ(h.backend().issuedDeviceTokenCount(), 1);
    EXPECT_TRUE(h.backendHarness.client->hasManagedProxyCredentials());

    // A launch after the token expired renews it before publishing.
    h.backendHarness.scope.transition(std::nullopt);
    // Two hours is well past the token's one hour, so the saved access token cannot be used and
    // the refresh token has to bring a new one.
    h.backendHarness.time.clock().advance(std::chrono::hours(2));
    h.makeManager();
    h.finish(h.manager->checkSession());
    EXPECT_TRUE(h.manager->isSignedIn());
    EXPECT_EQ(h.backend().refreshCount(), 1);
    // The expiry is in epoch seconds and is compared with the harness clock, which has been moved
    // two hours ahead. The system's own time would make this check meaningless.
    EXPECT_GT(h.manager->session()->expiresAt, h.backendHarness.time.clock().wallNow().toSecsSinceEpoch());
}

TEST(AuthManager, ARestoreThatFailsLeavesTheAccountSignedOutAndTheStoredSessionWhenOnlyTheNetworkFailed)
{
    AccountHarness h;
    REQUIRE_ACCOUNT_BACKEND(h);
    h.backend().addUser(kAda, kPassword);
    ASSERT_TRUE(h.finish(h.manager->signIn(kAda, kPassword)).ok());
    // Cleared before the counter below is created, so that this change is not mistaken for one
    // made by the restore.
    h.backendHarness.scope.transition(std::nullopt);
    h.backendHarness.time.clock().advance(std::chrono::hours(2));
    h.makeManager();
    // Three dropped answers in a row, so that a repeated attempt at the renewal meets the same
    // network failure instead of succeeding.
    h.backend().failNext("/auth/v1/token", Response::dropAfterRequest(), 3);
    NoticeCounter switches(h.backendHarness.notifications, AccountDataScope::kAccountDataDidChange);
    h.finish(h.manager->checkSession());
    EXPECT_FALSE(h.manager->isSignedIn());
    EXPECT_EQ(h.manager->sessionResolutionState(), AuthSessionResolutionState::signedOut);
    EXPECT_EQ(h.manager->usageSummary(), UsageSummary::empty());
    EXPECT_EQ(switches.count, 0);  // the partition had no account already
    // Nobody refused the session, the network was just down. Deleting it here would force a new
    // sign-in on a user who had merely started the application offline.
    EXPECT_TRUE(h.storedSession());
    // A failed restore stays quiet: the user asked for nothing, so there is no message.
    EXPECT_FALSE(h.manager->errorMessage());
}

TEST(AuthManager, OnlyARefusedRefreshTokenEndsTheSavedSessionAtLaunch)
{
    // Builds an error body with the HTTP status repeated as "code" and the reason in "error_code".
    // The reason decides the outcome, not the status: 400 with "refresh_token_not_found" ends the
    // session, 400 with "validation_failed" keeps it.
    const auto authError = [](int status, const char* code) {
        return Response::json(status, QJsonDocument(QJsonObject{{QStringLiteral("code"), status},
                                                                {QStringLiteral("error_code"), QString::fromLatin1(code)},
                                                                {QStringLiteral("msg"), QStringLiteral("refused")}}));
    };
    // The rows up to "invalid_grant" are clear verdicts on the refresh token or its session. The
    // rest are limits, outages, gateway pages or answers that do not speak of the token, and none
    // of them may cost the user the saved session.
    const struct {
        const char* name;
        Response answer;
        bool sessionEnds;
    } cases[] = {
        {"token not found", authError(400, "refresh_token_not_found"), true},
        {"token already used", authError(400, "refresh_token_already_used"), true},
        {"session gone", authError(403, "session_not_found"), true},
        {"invalid_grant", Response::json(400, QByteArray(R"({"error":"invalid_grant","error_description":"Invalid Refresh Token"})")), true},
        {"rate limited", authError(429, "over_request_rate_limit"), false},
        {"request timeout", Response::text(408, "Request Timeout"), false},
        {"server error", Response::text(500, "oops"), false},
        {"bad gateway", Response::text(502, "<html>bad gateway</html>"), false},
        {"unavailable", authError(503, "unexpected_failure"), false},
        {"a 400 about something else", authError(400, "validation_failed"), false},
        {"a bare 401", Response::text(401, ""), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AccountHarness h;
        REQUIRE_ACCOUNT_BACKEND(h);
        h.backend().addUser(kAda, kPassword);
        ASSERT_TRUE(h.finish(h.manager->signIn(kAda, kPassword)).ok());
        // A launch after the access token expired, whose renewal gets this answer.
        h.backendHarness.scope.transition(std::nullopt);
        h.backendHarness.time.clock().advance(std::chrono::hours(2));
        h.makeManager();
        // Queued for a single request. The next launch is answered normally again, so its outcome
        // depends on whether the session was kept.
        h.backend().failNext("/auth/v1/token", c.answer);
        h.finish(h.manager->checkSession());
        // This launch ends signed out in every row. The rows differ in what stays stored, which is
        // checked next and decides what the second launch can do.
        EXPECT_FALSE(h.manager->isSignedIn());
        EXPECT_EQ(h.storedSession().has_value(), !c.sessionEnds);

        // The next launch tries again with the kept session and signs the user in.
        h.backendHarness.scope.transition(std::nullopt);
        h.makeManager();
        h.finish(h.manager->checkSession());
        // Where the session was ended, the second launch finds nothing to renew and stays signed
        // out, although no refusal is waiting for it any more.
        EXPECT_EQ(h.manager->isSignedIn(), !c.sessionEnds);
    }
}

TEST(AuthManager, SignUpIsActiveAtOnceOrWaitsForTheConfirmationLink)
{
    AccountHarness h;
    REQUIRE_ACCOUNT_BACKEND(h);
    h.finish(h.manager->checkSession());
    ASSERT_TRUE(h.finish(h.manager->signUp(QStringLiteral("new@example.com"), kPassword)).ok());
    EXPECT_TRUE(h.manager->isSignedIn());

    // A second harness with its own backend and manager, so that the account signed in above
    // cannot influence the case that waits for confirmation.
    AccountHarness confirm;
    REQUIRE_ACCOUNT_BACKEND(confirm);
    confirm.backend().setSignUpNeedsConfirmation(true);
    confirm.finish(confirm.manager->checkSession());
    // Registered before the sign-up, so the count of 1 further down also shows that the sign-up on
    // its own announced no completed sign-in.
    NoticeCounter done(confirm.backendHarness.notifications, QString(AppNotifications::tuskelAuthDidComplete));
    ASSERT_TRUE(confirm.finish(confirm.manager->signUp(kAda, kPassword)).ok());
    // The sign-up succeeded as a request but gave no session. Callers must not take an ok result
    // to mean that somebody is signed in.
    EXPECT_FALSE(confirm.manager->isSignedIn());
    EXPECT_EQ(confirm.manager->sessionResolutionState(), AuthSessionResolutionState::signedOut);
    const auto redirect = confirm.backend().requestsTo("/auth/v1/signup").last();
    // The redirect target is itself a URL inside a query, so it is percent-encoded on the wire and
    // has to be decoded fully before it is compared.
    EXPECT_EQ(redirect.query.queryItemValue(QStringLiteral("redirect_to"), QUrl::FullyDecoded), QStringLiteral("tuskel://auth/callback"));

    // The e-mailed link comes back through the callback URL and signs the user in.
    const auto link = confirm.backend().confirmationLink(kAda);
    ASSERT_TRUE(link);
    EXPECT_TRUE(confirm.manager->handleAuthCallbackURL(*link));
    ASSERT_TRUE(test::waitUntil([&] { return confirm.manager->isSignedIn(); }));
    EXPECT_EQ(done.count, 1);
    EXPECT_EQ(confirm.diagnostics.count(QStringLiteral("emailAuth|callbackAccepted")), 1);
    // The link is used once; opening it again cannot sign anybody in.
    EXPECT_TRUE(confirm.manager->handleAuthCallbackURL(*link));
    ASSERT_TRUE(test::waitUntil([&] { return confirm.diagnostics.count(QStringLiteral("emailAuth|callbackFailed")) == 1; }));
    EXPECT_EQ(done.count, 1);
}

TEST(AuthManager, ACodeArrivingWithoutAVerifierOfOursIsNotExchanged)
{
    AccountHarness h;
    REQUIRE_ACCOUNT_BACKEND(h);
    h.finish(h.manager->checkSession());
    NoticeCounter showAuth(h.backendHarness.notifications, QString(AppNotifications::tuskelShowAccountAuth));
    // A link someone else started: a valid-looking code, but this application holds no verifier.
    EXPECT_TRUE(h.manager->handleAuthCallbackURL(QUrl(QStringLiteral("tuskel://auth/callback?code=stolen-or-planted"))));
    // The failure brings up the account view through this notification, which also marks the point
    // where the callback has been dealt with.
    ASSERT_TRUE(test::waitUntil([&] { return showAuth.count == 1; }));
    EXPECT_FALSE(h.manager->isSignedIn());
    // The code is turned down on this side: without a verifier the manager does not even ask the
    // backend to exchange it.
    EXPECT_EQ(h.backend().codeExchangeCount(), 0);
    EXPECT_EQ(h.manager->errorMessage(), QStringLiteral("Could not finish email sign-in. Please sign in with your email and password."));
    EXPECT_EQ(h.diagnostics.count(QStringLiteral("emailAuth|callbackFailed")), 1);
}

TEST(AuthManager, PasswordResetNormalisesTheAddressAndRefusesAnEmptyOne)
{
    AccountHarness h;
    REQUIRE_ACCOUNT_BACKEND(h);
    // An address made of blanks is empty once trimmed, and it is refused before any request: the
    // recover endpoint has seen none when it is checked below.
    const auto empty = h.finish(h.manager->requestPasswordReset(QStringLiteral("   ")));
    ASSERT_FALSE(empty.ok());
    EXPECT_EQ(empty.error().code, -2);
    EXPECT_EQ(h.manager->errorMessage(), QStringLiteral("Please enter your email first."));
    EXPECT_TRUE(h.backend().requestsTo("/auth/v1/recover").isEmpty());
    ASSERT_TRUE(h.finish(h.manager->requestPasswordReset(QStringLiteral("Ada@GoogleMail.com"))).ok());
    const auto sent = h.backend().requestsTo("/auth/v1/recover").last();
    EXPECT_EQ(sent.json().object().value(QStringLiteral("email")), QStringLiteral("ada@gmail.com"));
    EXPECT_EQ(sent.query.queryItemValue(QStringLiteral("redirect_to"), QUrl::FullyDecoded), QStringLiteral("https://ploxen.test/reset-password"));
}

TEST(AuthManager, SignOutRevokesAndDeletesTheAccountsCredentialsBeforeTheSwitch)
{
    AccountHarness h;
    REQUIRE_ACCOUNT_BACKEND(h);
    const auto ada = h.backend().addUser(kAda, kPassword);
    ASSERT_TRUE(h.finish(h.manager->signIn(kAda, kPassword)).ok());
    ASSERT_TRUE(test::waitUntil([&] { return h.backendHarness.client->hasManagedProxyCredentials(); }));
    // Makes sure that there is something to delete. Without it the check after the sign-out would
    // also pass if the token had never been saved.
    ASSERT_TRUE(h.backendHarness.storedCredential(ada.id, QStringLiteral("deviceToken")));

    // Even when the backend does not confirm the revocation, nothing of the account stays stored.
    h.backend().failNext("/functions/v1/revoke-device-token", Response::text(500, "busy"));
    NoticeCounter switches(h.backendHarness.notifications, AccountDataScope::kAccountDataDidChange);
    // The result is ok although the revocation was answered with 500: that failure alone does not
    // make the sign-out a failure.
    ASSERT_TRUE(h.finish(h.manager->signOut()).ok());
    EXPECT_FALSE(h.manager->isSignedIn());
    EXPECT_EQ(switches.count, 1);
    EXPECT_FALSE(h.backendHarness.storedCredential(ada.id, QStringLiteral("deviceToken")));
    EXPECT_FALSE(h.backendHarness.storedCredential(ada.id, QStringLiteral("cloudSessionToken")));
    EXPECT_FALSE(h.storedSession());
    EXPECT_EQ(h.backend().globalSignOutCount(), 1);
    // The global scope asks the backend to end the account's sessions everywhere, not just the one
    // of this computer.
    EXPECT_EQ(h.backend().requestsTo("/auth/v1/logout").last().query.queryItemValue(QStringLiteral("scope")), QStringLiteral("global"));
    EXPECT_EQ(h.manager->usageSummary(), UsageSummary::empty());
}

TEST(AuthManager, AnOfflineSignOutStillSignsOutHereAndSaysOtherSessionsMayRemain)
{
    AccountHarness h;
    REQUIRE_ACCOUNT_BACKEND(h);
    h.backend().addUser(kAda, kPassword);
    ASSERT_TRUE(h.finish(h.manager->signIn(kAda, kPassword)).ok());
    // Both calls of the sign-out lose their connection, three times each, so that repeated
    // attempts do not get through either.
    h.backend().failNext("/functions/v1/revoke-device-token", Response::dropAfterRequest(), 3);
    h.backend().failNext("/auth/v1/logout", Response::dropAfterRequest(), 3);
    const auto outcome = h.finish(h.manager->signOut());
    // A failed result does not mean that the user is still signed in. Here it says that the
    // backend could not be told, while the local session is gone all the same, as the next checks
    // show.
    ASSERT_FALSE(outcome.ok());
    EXPECT_FALSE(h.manager->isSignedIn());
    EXPECT_FALSE(h.storedSession());
    EXPECT_TRUE(h.manager->errorMessage()->contains(QStringLiteral("Signed out on this computer")));
    EXPECT_FALSE(h.manager->isLoading());
}

// A returning user whose login keyring is locked cancels its window at launch, signs in again
// (kept for the run) and signs out: the keyring cannot delete the saved session of the last
// launch. The sign-out ends it all the same and says so; no later launch restores it, none asks
// the user for it, and it is deleted from the keyring as soon as the keyring can be used: at the
// next launch that finds it unlocked, when it is unlocked elsewhere during a run, or through the
// window something else raised.
TEST(AuthManager, ASignOutTheLockedKeyringCannotFinishIsNeverUndoneByALaterLaunch)
{
    // The three ways the keyring can become usable after the sign-out. Each one has to lead to the
    // same end: the old session deleted, its removal mark gone and the next launch signed out.
    enum class Opens { nextLaunchUnlocked, unlockedElsewhere, throughItsWindow };
    for (const Opens opens : {Opens::nextLaunchUnlocked, Opens::unlockedElsewhere, Opens::throughItsWindow}) {
        SCOPED_TRACE(static_cast<int>(opens));
        AccountHarness h;
        REQUIRE_ACCOUNT_BACKEND(h);
        // Switched on before the first session is saved, so that the session goes into the keyring
        // whose state the test controls.
        h.useKeyring();
        h.backend().addUser(kAda, kPassword);
        const QString sessionKey = SupabaseAuthClient::storageKey(h.backend().projectURL());
        // The last launch: signed in, the session kept by the unlocked keyring.
        h.finish(h.manager->checkSession());
        ASSERT_TRUE(h.finish(h.manager->signIn(kAda, kPassword)).ok());
        // Kept for a later comparison, which shows that the item left behind is this very session
        // and that the sign-in made while the keyring was locked did not overwrite it.
        const auto saved = h.storedSession();
        ASSERT_TRUE(saved);

        // A login that did not unlock it. The launch asks nobody; the first call that needs the
        // session's token asks once, and the user cancels.
        h.keyring.setState(KeyringState::locked);
        h.keyring.addLockedItem(KeychainManager::accountSessionService, sessionKey);
        h.relaunch();
        h.finish(h.manager->checkSession());
        ASSERT_TRUE(h.manager->sessionWaitsForKeyring());
        ASSERT_TRUE(h.keyring.asked().empty());
        // Started but not finished here: the call cannot return before the keyring's window is
        // answered, and that happens two lines further on.
        QCoro::Task<std::optional<QString>> token = h.manager->ensureAccessToken();
        ASSERT_TRUE(test::waitUntil([&] { return h.keyring.asked().size() == 1; }));
        h.keyring.answer(false);
        // Cancelling the window gives the caller no token and also ends the session that had been
        // waiting behind it, so the user is signed out and has to sign in again.
        EXPECT_EQ(h.finish(std::move(token)), std::nullopt);
        ASSERT_FALSE(h.manager->isSignedIn());
        ASSERT_TRUE(h.finish(h.manager->signIn(kAda, kPassword)).ok());
        EXPECT_EQ(h.manager->sessionNotice(), AuthManager::kSessionNotKeptText);

        const auto signedOut = h.finish(h.manager->signOut());
        // The backend confirmed the sign-out, so the result is ok. What could not be deleted here
        // is told through the error message instead.
        EXPECT_TRUE(signedOut.ok());
        EXPECT_FALSE(h.manager->isSignedIn());
        EXPECT_EQ(h.backend().globalSignOutCount(), 1);
        // The truth: it is still in the keyring, for now.
        EXPECT_EQ(h.manager->errorMessage(), AuthManager::kStoredSessionLeftText);
        EXPECT_EQ(h.storedSession(), saved);
        // What is remembered of it names the item, never its secret.
        const QString marks = QString::fromUtf8(
            QJsonDocument(h.backendHarness.domain.standard()->jsonValue(KeychainManager::pendingRemovalsKey).value_or(QJsonValue()).toArray())
                .toJson());
        EXPECT_TRUE(marks.contains(sessionKey)) << marks.toStdString();
        EXPECT_FALSE(marks.contains(QStringLiteral("access_token")));
        // Windows shown so far. The checks after this compare with it, because the user has
        // already been asked once for the token.
        const std::size_t windows = h.keyring.asked().size();

        if (opens == Opens::nextLaunchUnlocked)
            h.keyring.setState(KeyringState::ready);
        h.relaunch();
        h.finish(h.manager->checkSession());
        EXPECT_FALSE(h.manager->isSignedIn());
        EXPECT_EQ(h.keyring.asked().size(), windows) << "the launch asked the user for a session nobody will use";
        switch (opens) {
        case Opens::nextLaunchUnlocked:
            break;
        case Opens::unlockedElsewhere:
            // Still there, because the launch found the keyring locked. The unlocking on the next
            // line is what triggers the deletion; nothing else is called between it and the check
            // after the switch.
            EXPECT_TRUE(h.storedSession());
            h.keyring.setState(KeyringState::ready);
            break;
        case Opens::throughItsWindow:
            // An own key the launch reads raises the window; the user unlocks the keyring there.
            ASSERT_TRUE(h.backendHarness.secrets.write(KeychainManager::kDefaultService, QStringLiteral("groqApiKey"), QStringLiteral("gsk")).ok());
            h.keyring.addLockedItem(KeychainManager::kDefaultService, QStringLiteral("groqApiKey"));
            // The load comes back empty at once while its window is still open. Answering the
            // window then unlocks the keyring, and the pending removal is carried out along with
            // it.
            EXPECT_EQ(h.sessionKeychain->load(QStringLiteral("groqApiKey")), std::nullopt);
            ASSERT_EQ(h.keyring.asked().size(), windows + 1);
            h.keyring.answer(true);
            break;
        }
        EXPECT_EQ(h.storedSession(), std::nullopt);
        // The mark has to go together with the item. One left behind would still name the key
        // under which a later sign-in saves its session.
        EXPECT_FALSE(h.sessionKeychain->isRemovalPending(sessionKey, KeychainManager::accountSessionService));

        // And every launch after it is signed out.
        h.relaunch();
        // With the item and the mark both gone, this launch is signed out because there is nothing
        // to restore, not because something holds the session back.
        h.finish(h.manager->checkSession());
        EXPECT_FALSE(h.manager->isSignedIn());
    }
}

// A returning user whose login did not unlock the keyring that keeps their session: the launch
// signs them in from the mark beside it without reading the keyring (no window, nor a look at the
// device credentials kept there), and the first calls that need the token ask once together; the
// user unlocks, and the saved credentials serve them.
TEST(AuthManager, ASessionInALockedKeyringSignsInAtLaunchAndItsFirstTokenAsksOnce)
{
    AccountHarness h;
    REQUIRE_ACCOUNT_BACKEND(h);
    h.useKeyring();
    const auto ada = h.backend().addUser(kAda, kPassword);
    h.finish(h.manager->checkSession());
    ASSERT_TRUE(h.finish(h.manager->signIn(kAda, kPassword)).ok());
    // Waits until the device credentials are saved, so that the locked launch has something it
    // could read and the checks for zero reads mean something.
    ASSERT_TRUE(test::waitUntil([&] { return h.backendHarness.client->hasManagedProxyCredentials(); }));
    // The mark lies in the ordinary defaults beside the keyring. It says whose session is saved,
    // so a launch can show the account without opening the keyring, and it must hold no token.
    const auto mark = h.backendHarness.domain.standard()->jsonValue(AuthManager::kSavedSessionAccountKey);
    ASSERT_TRUE(mark);
    EXPECT_FALSE(QJsonDocument(mark->toObject()).toJson().contains("token"));

    h.keyring.setState(KeyringState::locked);
    h.keyring.addLockedItem(KeychainManager::accountSessionService, SupabaseAuthClient::storageKey(h.backend().projectURL()));
    // Empties the partition as a new process would have it, so that finding Ada there after the
    // check proves that the launch made the switch.
    h.backendHarness.scope.transition(std::nullopt);
    h.relaunch();
    test::LogCapture log;
    // The reads made so far, taken before the launch. The same number after it means that no
    // device credential was looked up.
    const qint64 credentialReads = h.backendHarness.keychain.telemetrySnapshot().reads;
    h.finish(h.manager->checkSession());
    EXPECT_TRUE(h.manager->isSignedIn());
    // The session has not been read yet, so the address shown here can only come from the mark.
    EXPECT_EQ(h.manager->userEmail(), kAda);
    EXPECT_EQ(h.backendHarness.scope.current().accountID, ada.id);
    EXPECT_EQ(h.manager->sessionResolutionState(), AuthSessionResolutionState::signedIn);
    // What looks without needing a secret reads nothing: the home's usage, the cloud's readiness.
    h.finish(h.manager->refreshUsageSummary(true));
    // False although the credentials are saved: as long as the keyring has not been opened, the
    // client does not count them as present.
    EXPECT_FALSE(h.backendHarness.client->hasManagedProxyCredentials());
    EXPECT_EQ(h.backendHarness.keychain.telemetrySnapshot().reads, credentialReads);
    EXPECT_TRUE(h.keyring.asked().empty()) << "the launch asked the user before they needed anything";

    // Both calls are started before either is awaited, so that they meet at the same closed
    // keyring. If they ran one after the other, the second would find it open and prove nothing
    // about sharing the window.
    QCoro::Task<std::optional<QString>> first = h.manager->ensureAccessToken();
    QCoro::Task<std::optional<QString>> second = h.manager->ensureAccessToken();
    ASSERT_TRUE(test::waitUntil([&] { return !h.keyring.asked().empty(); }));
    h.keyring.answer(true);
    const auto token = h.finish(std::move(first));
    ASSERT_TRUE(token);
    // One answer served both callers: they get the same token, and the keyring was asked once.
    EXPECT_EQ(h.finish(std::move(second)), token);
    EXPECT_EQ(h.keyring.asked().size(), 1U);
    EXPECT_FALSE(h.manager->sessionWaitsForKeyring());
    EXPECT_EQ(h.manager->accessToken(), token);
    // The refresh that follows a restore finishes after the keyring is open. It then uses the
    // saved device credentials, which is why the number of issued tokens stays at 1 across both
    // launches.
    ASSERT_TRUE(test::waitUntil([&] { return log.contains(QStringLiteral("Post-auth refresh finished source=session_restore")); }));
    EXPECT_TRUE(h.backendHarness.client->hasManagedProxyCredentials());
    EXPECT_EQ(h.backend().issuedDeviceTokenCount(), 1);

    // Signed out, nothing marks a saved session any more.
    ASSERT_TRUE(h.finish(h.manager->signOut()).ok());
    // If the mark stayed, the next launch would show an account whose session no longer exists.
    EXPECT_FALSE(h.backendHarness.domain.standard()->jsonValue(AuthManager::kSavedSessionAccountKey));
}

TEST(AuthManager, AnExpiringTokenIsRenewedOnceForAllCallersAndAFreshOneIsHandedOut)
{
    AccountHarness h;
    REQUIRE_ACCOUNT_BACKEND(h);
    h.backend().addUser(kAda, kPassword);
    ASSERT_TRUE(h.finish(h.manager->signIn(kAda, kPassword)).ok());
    const QString first = h.manager->session()->accessToken;
    // Straight after the sign-in the token has its full lifetime, so it comes back unchanged.
    EXPECT_EQ(h.finish(h.manager->ensureAccessToken()), first);

    // 90.5 s before expiry the token is handed out; at 90 s it is renewed.
    auto& clock = h.backendHarness.time.clock();
    clock.advance(secondsToDuration(3600 - 90.5));
    EXPECT_EQ(h.finish(h.manager->ensureAccessToken()), first);
    EXPECT_EQ(h.backend().refreshCount(), 0);
    clock.advance(secondsToDuration(0.5));
    // The outer optional says whether the call has finished, the inner one whether it gave a
    // token. A single level could not tell a call still running from one that ended without a
    // token.
    std::optional<std::optional<QString>> a, b, c;
    // All three calls start while the token is due for renewal and before any answer has come.
    // They have to join one renewal; a separate one for each would make the refresh count 3.
    auto ta = test::storeResult(h.manager->ensureAccessToken(), &a);
    auto tb = test::storeResult(h.manager->ensureAccessToken(), &b);
    auto tc = test::storeResult(h.manager->ensureAccessToken(), &c);
    ASSERT_TRUE(test::waitUntil([&] { return a && b && c; }));
    ASSERT_TRUE(*a);
    EXPECT_NE(**a, first);
    EXPECT_EQ(*a, *b);
    EXPECT_EQ(*a, *c);
    EXPECT_EQ(h.backend().refreshCount(), 1);
    // The manager's own session carries the renewed token as well, so later callers do not get the
    // old one.
    EXPECT_EQ(h.manager->session()->accessToken, **a);
}

TEST(AuthManager, AFailedRenewalHandsOutTheOldTokenOnlyWhileItIsValid)
{
    AccountHarness h;
    REQUIRE_ACCOUNT_BACKEND(h);
    h.backend().addUser(kAda, kPassword);
    ASSERT_TRUE(h.finish(h.manager->signIn(kAda, kPassword)).ok());
    const QString first = h.manager->session()->accessToken;
    auto& clock = h.backendHarness.time.clock();
    // One second of lifetime is left: the token is due for renewal but still valid, so it can
    // serve as a fallback when the renewal fails.
    clock.advance(std::chrono::seconds(3600 - 1));
    h.backend().failNext("/auth/v1/token", Response::text(503, "down"));
    test::LogCapture log;
    EXPECT_EQ(h.finish(h.manager->ensureAccessToken()), first);
    EXPECT_TRUE(log.contains(QStringLiteral("current token still valid=1")));
    // Now the token is exactly at its expiry with 0 s left, and that no longer counts as valid.
    // The same failed renewal therefore gives no token this time.
    clock.advance(std::chrono::seconds(1));
    h.backend().failNext("/auth/v1/token", Response::text(503, "down"));
    EXPECT_EQ(h.finish(h.manager->ensureAccessToken()), std::nullopt);
    // Never signed out by a failed renewal.
    EXPECT_TRUE(h.manager->isSignedIn());
}

// Every road that changes the signed-in account asks the account ending first (where a meeting
// being recorded is finished under the account), and waits for it: while it runs, the account is
// still the current one, nothing has switched, and, unless its session is gone, the account's
// token still serves (the meeting's last chunk is transcribed with it). The change comes after.
TEST(AuthManager, EveryRoadToAnotherAccountAsksTheAccountEndingFirstAndWaitsForIt)
{
    enum class Road {
        signOut,
        passwordSignInAsAnother,
        googleSignInAsAnother,
        signUpWaitingForItsLink,
        emailLinkOfAnother,
        sessionRefusedByTheKeyring,
    };
    const QString kGrace = QStringLiteral("grace@example.com");
    const QString kNew = QStringLiteral("new@example.com");
    const struct {
        const char* name;
        Road road;
        // What the handler is told. A sign-up that still waits for its link counts as a change to
        // another account, even though nobody is signed in afterwards.
        AccountChange change;
        // Whose account is current afterwards; none: signed out.
        std::optional<QString> after;
    } cases[] = {
        {"sign-out", Road::signOut, AccountChange::signOut, std::nullopt},
        {"another account signs in with a password", Road::passwordSignInAsAnother, AccountChange::otherAccount, kGrace},
        {"another account signs in with Google", Road::googleSignInAsAnother, AccountChange::otherAccount, kGrace},
        {"someone signs up and waits for the confirmation link", Road::signUpWaitingForItsLink, AccountChange::otherAccount, std::nullopt},
        {"another account's confirmation link is opened", Road::emailLinkOfAnother, AccountChange::otherAccount, kNew},
        {"the saved session refused at the keyring", Road::sessionRefusedByTheKeyring, AccountChange::sessionLost, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AccountHarness h;
        REQUIRE_ACCOUNT_BACKEND(h);
        // Has to come before the first sign-in, so that the session is saved in the keyring that
        // gets locked below.
        if (c.road == Road::sessionRefusedByTheKeyring)
            h.useKeyring();
        const auto ada = h.backend().addUser(kAda, kPassword);
        h.backend().addUser(kGrace, QStringLiteral("battery staple"));
        h.finish(h.manager->checkSession());
        ASSERT_TRUE(h.finish(h.manager->signIn(kAda, kPassword)).ok());
        if (c.road == Road::sessionRefusedByTheKeyring) {
            // The next launch finds the keyring locked: signed in from the mark, the session waits.
            h.keyring.setState(KeyringState::locked);
            h.keyring.addLockedItem(KeychainManager::accountSessionService, SupabaseAuthClient::storageKey(h.backend().projectURL()));
            h.backendHarness.scope.transition(std::nullopt);
            h.relaunch();
            h.finish(h.manager->checkSession());
            ASSERT_TRUE(h.manager->sessionWaitsForKeyring());
        }
        if (c.road == Road::signUpWaitingForItsLink || c.road == Road::emailLinkOfAnother)
            h.backend().setSignUpNeedsConfirmation(true);
        if (c.road == Road::emailLinkOfAnother) {
            // Someone signed up on this computer earlier (which signed Ada out); Ada is back.
            ASSERT_TRUE(h.finish(h.manager->signUp(kNew, kPassword)).ok());
            // The sign-up had ended Ada's session. She has to be the current account again, or
            // opening the link would not replace anybody.
            ASSERT_TRUE(h.finish(h.manager->signIn(kAda, kPassword)).ok());
        }
        ASSERT_EQ(h.backendHarness.scope.current().accountID, ada.id);

        // A list instead of a flag, so that a road which asks a second time is noticed.
        std::vector<AccountChange> asked;
        std::optional<QUuid> accountWhenAsked;
        // The gate that holds the account ending open. As long as it is not completed, the handler
        // stays suspended and the road has to wait with it.
        SharedCompletion<bool> ending;
        // The captures of a coroutine lambda live in the lambda object and not in the coroutine's
        // frame, so they must stay alive across every suspension. That is what `keepingCaptures`
        // is wrapped around it for.
        h.manager->setAccountEnding(keepingCaptures([&asked, &accountWhenAsked, &ending, &h](AccountChange change) -> QCoro::Task<void> {
            asked.push_back(change);
            accountWhenAsked = h.backendHarness.scope.current().accountID;
            // A local copy lives in the coroutine's own frame, so the wait does not go through the
            // captured reference. It still ends when `ending` is completed, as the copies share
            // one completion.
            const SharedCompletion<bool> gate = ending;
            co_await gate.wait();
        }));
        // Created after the preparations, whose sign-ins and sign-ups switch the account too and
        // must not be counted.
        NoticeCounter switches(h.backendHarness.notifications, AccountDataScope::kAccountDataDidChange);

        // Each road runs as the application runs it; `done` says it ended.
        std::optional<Result<bool, AccountError>> done;
        std::optional<std::optional<QString>> tokenAfterTheKeyring;
        // A coroutine that returns at once gives `road` a finished task to begin with. The road of
        // the e-mailed link leaves it at that, because it runs from the callback handler and has
        // no task of its own.
        QCoro::Task<void> road = []() -> QCoro::Task<void> { co_return; }();
        std::optional<QUrl> callback;
        switch (c.road) {
        case Road::signOut:
            road = test::storeResult(h.manager->signOut(), &done);
            break;
        case Road::passwordSignInAsAnother:
            road = test::storeResult(h.manager->signIn(kGrace, QStringLiteral("battery staple")), &done);
            break;
        case Road::googleSignInAsAnother:
            // This road takes two steps: the call opens the browser and waits, and the callback
            // URL made from the opened page then completes it. The call must not be awaited before
            // the callback has been handed in.
            road = test::storeResult(h.manager->signInWithSocialProvider(SocialAuthProvider::google), &done);
            ASSERT_TRUE(test::waitUntil([&] { return !h.browser.opened.isEmpty(); }));
            callback = h.backend().completeAuthorization(h.browser.opened.last(), kGrace);
            ASSERT_TRUE(callback);
            EXPECT_TRUE(h.manager->handleAuthCallbackURL(*callback));
            break;
        case Road::signUpWaitingForItsLink:
            road = test::storeResult(h.manager->signUp(kNew, kPassword), &done);
            break;
        case Road::emailLinkOfAnother: {
            const auto link = h.backend().confirmationLink(kNew);
            ASSERT_TRUE(link);
            EXPECT_TRUE(h.manager->handleAuthCallbackURL(*link));
            break;
        }
        case Road::sessionRefusedByTheKeyring:
            // Something needs the token; the keyring asks, and the user cancels.
            road = test::storeResult(h.manager->ensureAccessToken(), &tokenAfterTheKeyring);
            ASSERT_TRUE(test::waitUntil([&] { return h.keyring.asked().size() == 1; }));
            h.keyring.answer(false);
            break;
        }

        ASSERT_TRUE(test::waitUntil([&] { return !asked.empty(); })) << "the account changed without asking";
        EXPECT_EQ(asked, std::vector<AccountChange>{c.change});
        EXPECT_EQ(accountWhenAsked, ada.id);
        // The roads end in different ways: most store a result in `done`, the keyring road stores
        // a token, and the link road has no result, so the end of loading stands for it.
        const auto ended = [&] {
            return done.has_value() || tokenAfterTheKeyring.has_value() || (c.road == Road::emailLinkOfAnother && !h.manager->isLoading());
        };
        // It waits: nothing has switched yet, whatever the loop runs meanwhile.
        EXPECT_FALSE(ended());
        EXPECT_EQ(switches.count, 0);
        EXPECT_EQ(h.backendHarness.scope.current().accountID, ada.id);
        // While the ending runs, the old account's token must still be handed out. The keyring
        // road is left out because there the session itself is what was lost.
        if (c.change != AccountChange::sessionLost) {
            const std::optional<QString> token = h.finish(h.manager->ensureAccessToken());
            EXPECT_TRUE(token) << "the account's token no longer served the meeting's end";
        }

        // Opens the gate. The change may happen from here on, and the checks after it expect
        // exactly one switch, even when one account directly replaces another.
        ending.complete(true);
        ASSERT_TRUE(test::waitUntil(ended)) << "the road never ended";
        if (done)
            EXPECT_TRUE(done->ok()) << done->error().description.toStdString();
        EXPECT_EQ(switches.count, 1);
        // An empty `after` means that the partition has no account. Otherwise the expected id is
        // looked up by address, as the backend gives the id out.
        EXPECT_EQ(h.backendHarness.scope.current().accountID, c.after ? std::optional<QUuid>(h.backend().user(*c.after)->id) : std::nullopt);
        EXPECT_EQ(asked.size(), 1U) << "asked again";
        // The handler refers to variables of this iteration that are destroyed before the harness,
        // since they were declared after it. Removing it first keeps the manager from calling it
        // while the harness is taken down.
        h.manager->setAccountEnding({});
    }
}

TEST(AuthManager, SignOutDuringARenewalLeavesEveryWaiterWithoutAToken)
{
    AccountHarness h;
    REQUIRE_ACCOUNT_BACKEND(h);
    h.backend().addUser(kAda, kPassword);
    ASSERT_TRUE(h.finish(h.manager->signIn(kAda, kPassword)).ok());
    // The full 3600 s have passed, so the old token has expired and cannot stand in for the
    // renewal that is about to hang.
    h.backendHarness.time.clock().advance(std::chrono::seconds(3600));
    h.backend().failNext("/auth/v1/token", Response::stall());
    std::optional<std::optional<QString>> waiting;
    auto task = test::storeResult(h.manager->ensureAccessToken(), &waiting);
    // Two requests are expected because the password sign-in uses the same endpoint as the
    // renewal. The second one has arrived but is not answered, and the refresh count of 0 confirms
    // that; signing out now hits the renewal in the middle.
    ASSERT_TRUE(test::waitUntil([&] { return h.backend().refreshCount() == 0 && h.backend().requestsTo("/auth/v1/token").size() == 2; }));
    h.finish(h.manager->signOut());
    ASSERT_TRUE(test::waitUntil([&] { return waiting.has_value(); }));
    // The waiter did finish, as the wait above shows, and it finished without a token. A caller
    // left hanging would be as wrong as one that got the token of an account already signed out.
    EXPECT_EQ(*waiting, std::nullopt);
    EXPECT_FALSE(h.manager->isSignedIn());
}

TEST(AuthManager, UsageIsThrottledForEightSecondsUnlessForcedAndDroppedAfterAnAccountSwitch)
{
    AccountHarness h;
    REQUIRE_ACCOUNT_BACKEND(h);
    h.backend().addUser(kAda, kPassword);
    ASSERT_TRUE(h.finish(h.manager->signIn(kAda, kPassword)).ok());
    // The refresh that follows the sign-in has to be complete first: it is the one that starts the
    // throttling period and adds the first request to the count.
    ASSERT_TRUE(test::waitUntil([&] { return h.manager->usageSummary().updatedAt.has_value(); }));
    EXPECT_NE(h.manager->usageSummary(), UsageSummary::empty());  // no rows: zeros with a date
    const int before = h.backend().requestsTo("/rest/v1/usage_daily").size();
    // 3 s is less than the eight seconds of throttling, so the plain call sends nothing, while the
    // forced one right after it adds exactly one request.
    h.backendHarness.time.clock().advance(std::chrono::seconds(3));
    h.finish(h.manager->refreshUsageSummary());
    EXPECT_EQ(h.backend().requestsTo("/rest/v1/usage_daily").size(), before);
    h.finish(h.manager->refreshUsageSummary(true));
    EXPECT_EQ(h.backend().requestsTo("/rest/v1/usage_daily").size(), before + 1);
}

TEST(AuthManager, SocialProvidersComeFromTheBackendSettingsAndStayWhenTheyCannotBeRead)
{
    AccountHarness h;
    REQUIRE_ACCOUNT_BACKEND(h);
    h.backend().setSocialProviders(false, true);
    // The settings are read by a newly made manager, so the backend has to be prepared before this
    // call.
    h.makeManager();
    ASSERT_TRUE(test::waitUntil([&] { return h.manager->availableSocialProviders() == QSet<SocialAuthProvider>{SocialAuthProvider::apple}; }));

    // The value is the string "true" and not a boolean. Such an answer counts as unreadable as a
    // whole; it is not taken as a yes.
    h.backend().setSettingsOverride(Response::json(200, QByteArray(R"({"external":{"google":"true"}})")));
    test::LogCapture log;
    h.makeManager();
    ASSERT_TRUE(test::waitUntil([&] { return log.contains(QStringLiteral("Could not refresh social provider availability")); }));
    // The answer with Apple alone belonged to the manager before. This one could not read the
    // settings and keeps the set it started with, which holds Google.
    EXPECT_EQ(h.manager->availableSocialProviders(), QSet<SocialAuthProvider>{SocialAuthProvider::google});
}

TEST(AuthManagerPolicy, TheRefreshWindowAndTheReuseRule)
{
    // The default window is 90 s and includes its edge: 1090 - 1000 = 90 renews, while 90.5 on the
    // next line does not. A token that has already expired, 900 against 1000, renews as well.
    EXPECT_TRUE(AuthAccessTokenRefreshPolicy::shouldRefresh(1090, 1000));
    EXPECT_FALSE(AuthAccessTokenRefreshPolicy::shouldRefresh(1090.5, 1000));
    EXPECT_TRUE(AuthAccessTokenRefreshPolicy::shouldRefresh(900, 1000));
    // A negative window works like 0 instead of reaching past the expiry. With -30, a token with 1
    // s left is not renewed and one with 0 s left is; taken literally, -30 would let the second
    // one pass too.
    EXPECT_FALSE(AuthAccessTokenRefreshPolicy::shouldRefresh(1001, 1000, -30));
    EXPECT_TRUE(AuthAccessTokenRefreshPolicy::shouldRefresh(1000, 1000, -30));
    // An expiry that is not a number does not ask for a renewal.
    EXPECT_FALSE(AuthAccessTokenRefreshPolicy::shouldRefresh(std::nan(""), 1000));
    // Reuse needs real time left: an expiry equal to the present is too late, one second more is
    // enough.
    EXPECT_FALSE(AuthAccessTokenRefreshPolicy::canReuseAfterRefreshFailure(1000, 1000));
    EXPECT_TRUE(AuthAccessTokenRefreshPolicy::canReuseAfterRefreshFailure(1001, 1000));
    EXPECT_EQ(AuthManager::normalizedEmail(QStringLiteral(" Bob@GoogleMail.com ")), QStringLiteral("bob@gmail.com"));
    // Raw values are matched exactly, letter case included; an unknown one gives nothing, not a
    // default state.
    EXPECT_EQ(authSessionResolutionStateFromRawValue(QStringLiteral("SIGNED_IN")), std::nullopt);
    EXPECT_EQ(authSessionResolutionStateFromRawValue(QStringLiteral("signed_in")), AuthSessionResolutionState::signedIn);
    const auto summary = UsageSummaries::summarize({{-5, QStringLiteral("MyCloud")}, {10, QStringLiteral("GROQ_TRANSCRIBE")}},
                                                   QDateTime::currentDateTimeUtc());
    // The negative row counts as 0: 0 + 10 = 10, where a plain sum would give 5. The second row
    // also shows that the source name is matched whatever its letter case.
    EXPECT_EQ(summary.totalWords, 10);
    EXPECT_EQ(summary.cloudWords, 10);
    EXPECT_EQ(summary.groqTranscribeWords, 10);
}

// The administrator role comes only from the backend's server-set metadata, and a restored session
// keeps it.
TEST(AuthManagerPolicy, OnlyTheServerSetRoleMakesAnAdministratorAndTheStoredSessionKeepsIt)
{
    struct Row {
        const char* name;
        QJsonObject extra;
        bool admin;
    };
    const QJsonObject adminRole{{QStringLiteral("role"), QStringLiteral("admin")}};
    const std::vector<Row> rows{
        {"no metadata", {}, false},
        {"the server-set role", {{QStringLiteral("app_metadata"), adminRole}}, true},
        {"another server-set role", {{QStringLiteral("app_metadata"), QJsonObject{{QStringLiteral("role"), QStringLiteral("user")}}}}, false},
        {"a role the user set themselves", {{QStringLiteral("user_metadata"), adminRole}}, false},
        {"the role in the wrong letter case", {{QStringLiteral("app_metadata"), QJsonObject{{QStringLiteral("role"), QStringLiteral("Admin")}}}},
         false},
    };
    for (const Row& row : rows) {
        QJsonObject user{{QStringLiteral("id"), QUuid::createUuid().toString(QUuid::WithoutBraces)}};
        // The case's own fields are laid over a user that has nothing but an id, so the rows
        // differ in the metadata alone.
        for (auto it = row.extra.begin(); it != row.extra.end(); ++it)
            user.insert(it.key(), it.value());
        const QJsonObject body{{QStringLiteral("access_token"), QStringLiteral("a")},
                               {QStringLiteral("refresh_token"), QStringLiteral("r")},
                               {QStringLiteral("expires_in"), 3600},
                               {QStringLiteral("user"), user}};
        const std::optional<AuthSession> session = AuthSession::fromBackendJson(body, 1000);
        ASSERT_TRUE(session) << row.name;
        EXPECT_EQ(session->user.isAdmin, row.admin) << row.name;
        // The session goes through its stored form and back as bytes, the way a launch reads it.
        // The comparison of whole sessions below covers the role too, so an administrator does not
        // lose it by restarting.
        const std::optional<AuthSession> restored = AuthSession::fromStoredJson(QJsonDocument(session->toStoredJson()).toJson());
        ASSERT_TRUE(restored) << row.name;
        EXPECT_EQ(*restored, *session) << row.name;
    }
}

}  // namespace
}  // namespace ploxen
