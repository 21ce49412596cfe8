// Browser sign-in against the loopback backend: the authorize URL opened, the callback routed
// back, and every way the waiting sign-in ends (accepted, cancelled, invalid, stale attempts
// ignored, timed out on injected time, browser refused, started over by a new sign-in).

#include "support/AccountHarness.h"

#include "account/SocialAuthURLRules.h"
#include "platform/SecretStore.h"
#include "platform/UrlQueryItems.h"
#include "support/LogCapture.h"
#include "support/QtPrinters.h"
#include "support/RealComponents.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

using test::AccountHarness;

#define REQUIRE_SOCIAL_BACKEND(h)                                       \
    if (!(h).backendHarness.unavailable.isEmpty())                      \
    PLOXEN_MISSING_REAL_COMPONENT() << (h).backendHarness.unavailable.toStdString()

// Drives one sign-in at a time through start() and finished(), which share the outcome member. A
// test that starts a second sign-in must either reset outcome first or keep the earlier result in
// a variable of its own.
class SocialSignIn : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The check has to sit in SetUp because every test of the fixture needs the real backend.
        if (!h.backendHarness.unavailable.isEmpty())
            PLOXEN_MISSING_REAL_COMPONENT() << h.backendHarness.unavailable.toStdString();
        // The session check is completed before the test body runs, so its loading state cannot
        // mix with that of the sign-in.
        h.finish(h.manager->checkSession());
    }

    // Starts a sign-in and waits until the browser was asked to open the authorize URL.
    QUrl start(SocialAuthProvider provider = SocialAuthProvider::google)
    {
        // The count is taken before the call so that a second start() waits for a new URL and does
        // not return the one opened earlier.
        const qsizetype openedBefore = h.browser.opened.size();
        task = test::storeResult(h.manager->signInWithSocialProvider(provider), &outcome);
        // Also stops when the sign-in ends without opening anything, so an early failure does not
        // have to run into the wait's limit.
        EXPECT_TRUE(test::waitUntil([&] { return h.browser.opened.size() > openedBefore || outcome.has_value(); }));
        // An invalid QUrl tells the caller that no page was opened; tests that need one check
        // isValid() first.
        return h.browser.opened.size() > openedBefore ? h.browser.opened.last() : QUrl();
    }
    // Returns a copy, so a result stays usable after outcome is reset for the next sign-in.
    Result<bool, AccountError> finished()
    {
        EXPECT_TRUE(test::waitUntil([&] { return outcome.has_value(); }));
        return *outcome;
    }

    AccountHarness h;
    std::optional<Result<bool, AccountError>> outcome;
    // Begins as a coroutine that has nothing to do, so the member holds a valid task before
    // start() assigns the real one. Being declared last, it is destroyed before outcome and the
    // harness.
    QCoro::Task<void> task = []() -> QCoro::Task<void> { co_return; }();
};

TEST_F(SocialSignIn, TheCallbackOfTheWaitingAttemptSignsTheUserIn)
{
    // Capturing begins before the sign-in so that the search for the code at the end covers the
    // whole flow.
    test::LogCapture log;
    const QUrl authorize = start();
    ASSERT_TRUE(authorize.isValid());
    EXPECT_TRUE(h.manager->isLoading());
    EXPECT_TRUE(SocialAuthURLRules::isAllowedSocialAuthAuthorizationURL(authorize, h.backend().projectURL()));
    QStringList names;
    for (const auto& item : UrlQueryItems::of(authorize))
        names << item.name;
    // The comparison includes the order: redirect_to comes last because the rewrite of the
    // authorize URL appends it.
    EXPECT_EQ(names, (QStringList{"provider", "code_challenge", "code_challenge_method", "redirect_to"}));
    const QString redirect = *UrlQueryItems::first(UrlQueryItems::of(authorize), QStringLiteral("redirect_to"))->value;
    EXPECT_TRUE(redirect.startsWith(QStringLiteral("tuskel://auth/callback?attempt=")));
    EXPECT_EQ(redirect, redirect.toLower());

    // Plays the part of the browser and the provider: it takes the opened URL and gives back the
    // callback URL that the app would receive.
    const auto callback = h.backend().completeAuthorization(authorize, QStringLiteral("grace@example.com"));
    ASSERT_TRUE(callback);
    // True means that the URL was taken as an auth callback, not that the sign-in worked; ignored
    // and malformed callbacks return true as well. The result arrives later through finished().
    EXPECT_TRUE(h.manager->handleAuthCallbackURL(*callback));
    ASSERT_TRUE(finished().ok()) << outcome->error().description.toStdString();
    EXPECT_TRUE(h.manager->isSignedIn());
    EXPECT_FALSE(h.manager->isLoading());
    EXPECT_EQ(h.backendHarness.scope.current().accountID, h.backend().user(QStringLiteral("grace@example.com"))->id);
    EXPECT_EQ(h.diagnostics.count(QStringLiteral("socialAuth|callbackAccepted")), 1);
    // A lower bound, so bringing the window forward more often does not break the test.
    EXPECT_GE(h.broughtToFront, 2);
    EXPECT_TRUE(log.contains(QStringLiteral("Social sign in successful: Google")));
    // The refresh may still be running when the sign-in reports success, hence the wait. It also
    // puts the refresh's lines into the log before they are searched for the code.
    ASSERT_TRUE(test::waitUntil([&] { return log.contains(QStringLiteral("Post-auth refresh finished source=social_google")); }));
    // The callback code never reaches the log.
    const QString code = *UrlQueryItems::first(UrlQueryItems::of(*callback), QStringLiteral("code"))->value;
    for (const QString& line : log.texts())
        EXPECT_FALSE(line.contains(code)) << line.toStdString();
}

// Without a working keyring the browser still opens, its callback still signs the user in (the
// verifier waited in memory), and the sign-in lasts until quitting, as the manager says.
TEST_F(SocialSignIn, WithoutASecretStoreTheBrowserSignInLastsTheRun)
{
    // Set before start(), so the verifier of this attempt already meets the failing store.
    h.backendHarness.secrets.setFailure(SecretStoreError::Unavailable);
    const QUrl authorize = start();
    ASSERT_TRUE(authorize.isValid());
    const auto callback = h.backend().completeAuthorization(authorize, QStringLiteral("grace@example.com"));
    ASSERT_TRUE(callback);
    EXPECT_TRUE(h.manager->handleAuthCallbackURL(*callback));
    ASSERT_TRUE(finished().ok()) << outcome->error().description.toStdString();
    EXPECT_TRUE(h.manager->isSignedIn());
    EXPECT_EQ(h.manager->sessionNotice(), AuthManager::kSessionNotKeptText);
    // Nothing was stored, which is why the session check after the relaunch finds no one signed
    // in.
    EXPECT_FALSE(h.storedSession());
    h.relaunch();
    h.finish(h.manager->checkSession());
    EXPECT_FALSE(h.manager->isSignedIn());
}

TEST_F(SocialSignIn, StaleCallbacksAreIgnoredWhileTheAttemptWaits)
{
    const QUrl authorize = start();
    const auto callback = h.backend().completeAuthorization(authorize, QStringLiteral("grace@example.com"));
    ASSERT_TRUE(callback);
    const QString attempt = *UrlQueryItems::first(UrlQueryItems::of(*callback), QStringLiteral("attempt"))->value;
    // The three cases are no id, a foreign id, and the right id given twice. The last shows that a
    // repeated id makes a callback stale, not invalid, so it cannot end the waiting attempt. The
    // single arg() call fills both %1 places.
    for (const QString& stale : {QStringLiteral("tuskel://auth/callback?code=x"),
                                 QStringLiteral("tuskel://auth/callback?attempt=00000000-0000-4000-8000-000000000000&code=x"),
                                 QStringLiteral("tuskel://auth/callback?attempt=%1&attempt=%1&code=x").arg(attempt)}) {
        EXPECT_TRUE(h.manager->handleAuthCallbackURL(QUrl(stale))) << stale.toStdString();
    }
    EXPECT_EQ(h.diagnostics.count(QStringLiteral("socialAuth|staleCallbackIgnored")), 3);
    EXPECT_FALSE(outcome.has_value());
    // The host differs, so this is no auth callback at all: it returns false and leaves the stale
    // count at 3.
    EXPECT_FALSE(h.manager->handleAuthCallbackURL(QUrl(QStringLiteral("tuskel://other/callback?code=x"))));
    // The genuine callback must still work after the ignored ones, which proves that they did not
    // use up the attempt.
    EXPECT_TRUE(h.manager->handleAuthCallbackURL(*callback));
    EXPECT_TRUE(finished().ok());
}

TEST_F(SocialSignIn, ADeniedCallbackCancelsAndAMalformedOneFailsTheAttempt)
{
    const QUrl first = start();
    const auto denied = h.backend().completeAuthorization(first, QStringLiteral("x@example.com"), /*deny*/ true);
    ASSERT_TRUE(denied);
    EXPECT_TRUE(h.manager->handleAuthCallbackURL(*denied));
    const auto cancelled = finished();
    ASSERT_FALSE(cancelled.ok());
    EXPECT_EQ(cancelled.error().code, -11);
    EXPECT_EQ(h.manager->errorMessage(), QStringLiteral("Sign in cancelled."));
    EXPECT_FALSE(h.manager->isLoading());

    // Without the reset, the wait in start() would be satisfied at once by the cancelled result,
    // and finished() would return that old result again.
    outcome.reset();
    const QUrl second = start();
    const QString redirect = *UrlQueryItems::first(UrlQueryItems::of(second), QStringLiteral("redirect_to"))->value;
    // The redirect already ends in its attempt query, so further items are joined with an
    // ampersand. With the right id the callback belongs to the waiting attempt, and the doubled
    // code makes it invalid.
    const QUrl twoCodes(redirect + QStringLiteral("&code=a&code=b"));
    EXPECT_TRUE(h.manager->handleAuthCallbackURL(twoCodes));
    const auto invalid = finished();
    ASSERT_FALSE(invalid.ok());
    EXPECT_EQ(invalid.error().code, -8);
    const QStringList extras = h.diagnostics.extras.value(QStringLiteral("socialAuth|invalidCallback"));
    ASSERT_EQ(extras.size(), 1);
    // The attempt id and two codes make queryCount 3 and codeCount 2. The fields checked here are
    // counts and a flag, not the values from the URL.
    EXPECT_TRUE(extras.first().contains(QStringLiteral("queryCount=3 codeCount=2 errorCount=0 unknownQueryCount=0 fragmentCount=0 fragmentSB=false")));
    // Covers both attempts: neither the denied nor the malformed callback got as far as exchanging
    // a code.
    EXPECT_EQ(h.backend().codeExchangeCount(), 0);
}

TEST_F(SocialSignIn, NoCallbackWithinThreeMinutesTimesOutAndALateOneChangesNothing)
{
    const QUrl authorize = start();
    // One second short of the limit: 179 seconds must leave the attempt waiting, and the next one
    // completes the 180. Time is injected, so nothing really waits three minutes.
    h.backendHarness.time.advance(std::chrono::seconds(179));
    // Gives a timer that fired too early the chance to end the sign-in before the check below.
    test::processEvents();
    EXPECT_FALSE(outcome.has_value());
    h.backendHarness.time.advance(std::chrono::seconds(1));
    const auto timedOut = finished();
    ASSERT_FALSE(timedOut.ok());
    EXPECT_EQ(timedOut.error().code, -12);
    EXPECT_EQ(h.manager->errorMessage(), QStringLiteral("Sign in timed out. Please return to Ploxen and try again."));
    EXPECT_EQ(h.diagnostics.count(QStringLiteral("socialAuth|browserTimedOut")), 1);
    EXPECT_EQ(h.diagnostics.extras.value(QStringLiteral("socialAuth|operationFailed")).last().endsWith(QStringLiteral("code=-12")), true);

    const auto late = h.backend().completeAuthorization(authorize, QStringLiteral("late@example.com"));
    EXPECT_TRUE(h.manager->handleAuthCallbackURL(*late));
    // With no social attempt waiting any more, the late callback is counted under emailAuth. While
    // another attempt waits, the same kind of callback is counted under socialAuth.
    EXPECT_EQ(h.diagnostics.count(QStringLiteral("emailAuth|staleCallbackIgnored")), 1);
    // Lets anything the late callback might have started run before the user is checked to be
    // still signed out.
    test::processEvents();
    EXPECT_FALSE(h.manager->isSignedIn());
}

TEST_F(SocialSignIn, ABrowserThatCannotOpenFailsAtOnce)
{
    h.browser.succeeds = false;
    // The returned URL does not matter here; only the way the sign-in ends does.
    start();
    const auto refused = finished();
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().code, -6);
    EXPECT_FALSE(h.manager->isLoading());
    // The provider has to be cleared along with the loading state, or the failed attempt would
    // still look active.
    EXPECT_FALSE(h.manager->socialSignInProvider());
}

// The browser never came back: a new sign-in starts over at once, with the provider now asked for.
// The one that waited ends as replaced without a message of its own, its late callback is ignored,
// and the new one signs the user in; its time limit is its own.
TEST_F(SocialSignIn, ANewSignInWhileTheLastWaitsForTheBrowserStartsOver)
{
    // The first sign-in gets its own outcome and task because both must stay alive while start()
    // uses the fixture's members for the second.
    std::optional<Result<bool, AccountError>> firstOutcome;
    QCoro::Task<void> firstTask = test::storeResult(h.manager->signInWithSocialProvider(SocialAuthProvider::apple), &firstOutcome);
    ASSERT_TRUE(test::waitUntil([&] { return h.browser.opened.size() == 1; }));
    const QUrl first = h.browser.opened.last();
    EXPECT_TRUE(h.manager->socialSignInWaitsForBrowser());
    EXPECT_FALSE(h.manager->socialSignInStartedAgain());
    // Leaves the first attempt 10 seconds of its 180, so that a limit carried over to the second
    // would show up soon.
    h.backendHarness.time.advance(std::chrono::seconds(170));
    test::processEvents();
    EXPECT_FALSE(firstOutcome.has_value());

    const QUrl second = start(SocialAuthProvider::google);
    ASSERT_TRUE(second.isValid());
    EXPECT_NE(second, first);
    // The first caller still gets a result: its sign-in ends with -10 and is not left waiting
    // forever.
    ASSERT_TRUE(test::waitUntil([&] { return firstOutcome.has_value(); }));
    ASSERT_FALSE(firstOutcome->ok());
    EXPECT_EQ(firstOutcome->error().code, -10);
    EXPECT_EQ(h.diagnostics.count(QStringLiteral("socialAuth|operationReplaced")), 1);
    // Being replaced is not a failure: it has its own diagnostic and, as checked below, leaves no
    // error message.
    EXPECT_EQ(h.diagnostics.count(QStringLiteral("socialAuth|operationFailed")), 0);
    EXPECT_EQ(h.manager->socialSignInProvider(), SocialAuthProvider::google);
    EXPECT_TRUE(h.manager->socialSignInWaitsForBrowser());
    EXPECT_TRUE(h.manager->socialSignInStartedAgain());
    EXPECT_TRUE(h.manager->isLoading());
    EXPECT_FALSE(h.manager->errorMessage()) << h.manager->errorMessageText().toStdString();

    // The first one's limit would have ended it by now; the new one has its own.
    h.backendHarness.time.advance(std::chrono::seconds(20));
    // By now 190 seconds have passed since the first attempt began but only 20 since the second,
    // so a timeout here could only come from the first one's limit.
    test::processEvents();
    EXPECT_FALSE(outcome.has_value());
    EXPECT_EQ(h.diagnostics.count(QStringLiteral("socialAuth|browserTimedOut")), 0);

    const auto late = h.backend().completeAuthorization(first, QStringLiteral("late@example.com"));
    ASSERT_TRUE(late);
    EXPECT_TRUE(h.manager->handleAuthCallbackURL(*late));
    EXPECT_EQ(h.diagnostics.count(QStringLiteral("socialAuth|staleCallbackIgnored")), 1);
    const auto callback = h.backend().completeAuthorization(second, QStringLiteral("grace@example.com"));
    ASSERT_TRUE(callback);
    EXPECT_TRUE(h.manager->handleAuthCallbackURL(*callback));
    // Its provider answered: while its code is exchanged, another sign-in is refused.
    EXPECT_FALSE(h.manager->socialSignInWaitsForBrowser());
    // The refusal with -9 concerns only this new call; the exchange under way goes on and succeeds
    // below.
    const auto refused = test::finishOnEventLoop(h.manager->signInWithSocialProvider(SocialAuthProvider::apple));
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().code, -9);
    ASSERT_TRUE(finished().ok()) << outcome->error().description.toStdString();
    // Confirms that the account comes from the second callback, not from the late one.
    EXPECT_EQ(h.backendHarness.scope.current().accountID, h.backend().user(QStringLiteral("grace@example.com"))->id);
    EXPECT_EQ(h.manager->userEmailText(), QStringLiteral("grace@example.com"));
    EXPECT_FALSE(h.manager->isLoading());
    EXPECT_FALSE(h.manager->socialSignInProvider());
}

TEST(SocialSignInUnsafe, AnAuthorizeURLOutsideTheProjectIsNeverOpened)
{
    // A project served over plain http allows no browser sign-in at all.
    AccountHarness h;
    if (!h.backendHarness.unavailable.isEmpty())
        PLOXEN_MISSING_REAL_COMPONENT() << h.backendHarness.unavailable.toStdString();
    // Only the scheme changes, so host and port still match the backend and the refusal can only
    // come from the use of http.
    QUrl insecure = h.backend().projectURL();
    insecure.setScheme(QStringLiteral("http"));
    // The old manager is destroyed before the new one is built. Assigning alone would construct
    // the second while the first was still attached to the same scope, storage and notifications.
    h.manager.reset();
    auto& b = h.backendHarness;
    // The members are given by position, so this list has to follow the order in which
    // Dependencies declares them.
    h.manager = std::make_unique<AuthManager>(AuthManager::Dependencies{
        insecure, b.backend.anonKey(), QUrl(), b.scope, b.notifications, *b.client, b.http, b.time.scheduler(), h.storageQueue,
        h.storage, h.browser, &h.diagnostics, [] {}});
    const auto outcome = test::finishOnEventLoop(h.manager->signInWithSocialProvider(SocialAuthProvider::google));
    ASSERT_FALSE(outcome.ok());
    EXPECT_EQ(outcome.error().code, -13);
    // The refusal must come before the browser is asked, so the error code alone would not be
    // enough.
    EXPECT_TRUE(h.browser.opened.isEmpty());
}

}  // namespace
}  // namespace ploxen
