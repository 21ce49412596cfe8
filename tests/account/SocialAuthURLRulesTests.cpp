/*
 * These tests pin down the URL rules of browser sign-in: building the callback of an attempt,
 * recognising and validating callbacks, telling a cancellation from other answers, and restricting
 * which authorize page may be opened. The last test covers the query parser those rules are
 * checked with, which keeps a missing value apart from an empty one. Everything works on plain
 * values, so no backend, browser or event loop is involved and the tests can run in any order.
 */
#include "account/SocialAuthURLRules.h"

#include "platform/UrlQueryItems.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

using namespace SocialAuthURLRules;

// Written in capitals and braces on purpose: the callback must carry the same id in lower case
// without braces, as attemptQuery() spells it.
const QUuid kAttempt = QUuid::fromString(QStringLiteral("{6F9619FF-8B86-D011-B42D-00CF4FC964FF}"));

QUrl expectedCallback()
{
    return *socialAuthRedirectURL(kAttempt);
}

QString attemptQuery()
{
    return QStringLiteral("attempt=6f9619ff-8b86-d011-b42d-00cf4fc964ff");
}

TEST(SocialAuthURLRules, TheCallbackOfAnAttemptCarriesItsIdInLowerCase)
{
    EXPECT_EQ(expectedCallback().toString(), QStringLiteral("tuskel://auth/callback?") + attemptQuery());
}

TEST(SocialAuthURLRules, CallbackTargetsCompareSchemeAndHostWithoutCaseAndThePathExactly)
{
    const QUrl base = *socialAuthRedirectURL();
    // Query and fragment play no part in the target check; validity is judged separately by
    // isValidSocialAuthCallbackURL.
    EXPECT_TRUE(isSocialAuthCallbackTargetURL(QUrl(QStringLiteral("TUSKEL://AUTH/callback?x=1#f")), base));
    EXPECT_FALSE(isSocialAuthCallbackTargetURL(QUrl(QStringLiteral("tuskel://auth/Callback")), base));
    EXPECT_FALSE(isSocialAuthCallbackTargetURL(QUrl(QStringLiteral("tuskel://auth/callback/")), base));
    EXPECT_FALSE(isSocialAuthCallbackTargetURL(QUrl(QStringLiteral("ploxen://auth/callback")), base));
}

TEST(SocialAuthURLRules, CallbackValidity)
{
    struct Case {
        QString url;
        bool valid;
    };
    const QString a = QStringLiteral("tuskel://auth/callback?") + attemptQuery();
    // Since the prefix already holds the right attempt id, a row built on it fails only for what
    // it appends. An error given in both query and fragment passes when the values agree (x and x)
    // and fails when they differ (x and y).
    const QList<Case> cases = {
        {a + QStringLiteral("&code=abc"), true},
        {a + QStringLiteral("&code=abc#sb"), true},
        {a + QStringLiteral("&code=abc#sb=1"), true},
        {a + QStringLiteral("&code=abc#sb&x=1"), false},
        {a + QStringLiteral("&code=abc#access_token=leak"), false},
        {a + QStringLiteral("&code=%20"), false},
        {a + QStringLiteral("&code=a&code=b"), false},
        {a + QStringLiteral("&code=abc&error_description=x"), false},
        {a + QStringLiteral("&code=abc&state=xyz"), false},
        {a + QStringLiteral("&") + attemptQuery() + QStringLiteral("&code=abc"), false},
        {QStringLiteral("tuskel://auth/callback?attempt=other&code=abc"), false},
        {QStringLiteral("tuskel://auth/callback?code=abc"), false},
        {QStringLiteral("tuskel://user@auth/callback?") + attemptQuery() + QStringLiteral("&code=abc"), false},
        {QStringLiteral("tuskel://auth:99/callback?") + attemptQuery() + QStringLiteral("&code=abc"), false},
        // Error reports.
        {a + QStringLiteral("&error=server_error"), true},
        {a + QStringLiteral("&error_description=only"), false},
        {a + QStringLiteral("&error=%20%20"), false},
        {a + QStringLiteral("&error=a&error=a"), false},
        {a + QStringLiteral("&ERROR_CODE=access_denied"), false},
        {a + QStringLiteral("#error=access_denied&error_description=no"), true},
        {a + QStringLiteral("&error=x#error=x"), true},
        {a + QStringLiteral("&error=x#error=y"), false},
    };
    // All rows share one assertion, so the URL is printed to show which row failed.
    for (const Case& c : cases)
        EXPECT_EQ(isValidSocialAuthCallbackURL(QUrl(c.url), expectedCallback()), c.valid) << c.url.toStdString();
}

TEST(SocialAuthURLRules, CancellationIsAccessDeniedUnderAPrimaryErrorName)
{
    // The value is compared without case but the name is not, which is why ERROR is refused below.
    // None of these URLs has an attempt id, so a cancellation verdict says nothing about validity.
    EXPECT_TRUE(isSocialAuthCancellationCallbackURL(QUrl(QStringLiteral("tuskel://auth/callback?error_code=ACCESS_DENIED"))));
    EXPECT_TRUE(isSocialAuthCancellationCallbackURL(QUrl(QStringLiteral("tuskel://auth/callback#error=access_denied"))));
    EXPECT_FALSE(isSocialAuthCancellationCallbackURL(QUrl(QStringLiteral("tuskel://auth/callback?error_description=access_denied"))));
    EXPECT_FALSE(isSocialAuthCancellationCallbackURL(QUrl(QStringLiteral("tuskel://auth/callback?ERROR=access_denied"))));
}

TEST(SocialAuthURLRules, OnlyTheProjectsHttpsAuthorizePageMayBeOpened)
{
    const QUrl project(QStringLiteral("https://abc.supabase.co"));
    EXPECT_TRUE(isAllowedSocialAuthAuthorizationURL(QUrl(QStringLiteral("https://ABC.supabase.co/auth/v1/authorize?provider=google")), project));
    // The last entry ends in a bare #, which QUrl treats as a present but empty fragment; testing
    // for an empty fragment text would let it through.
    for (const char* refused : {"http://abc.supabase.co/auth/v1/authorize", "https://evil.example/auth/v1/authorize",
                                "https://abc.supabase.co:444/auth/v1/authorize", "https://abc.supabase.co/auth/v1/authorize/x",
                                "https://u:p@abc.supabase.co/auth/v1/authorize", "https://abc.supabase.co/auth/v1/authorize#"})
        EXPECT_FALSE(isAllowedSocialAuthAuthorizationURL(QUrl(QString::fromLatin1(refused)), project)) << refused;
    // Matching the project's host is not enough: when the project itself uses http, its own
    // authorize page is refused too.
    EXPECT_FALSE(isAllowedSocialAuthAuthorizationURL(QUrl(QStringLiteral("http://abc.example/auth/v1/authorize")),
                                                     QUrl(QStringLiteral("http://abc.example"))));
}

TEST(SocialAuthURLRules, TheRewriteLeavesExactlyOneRedirectLast)
{
    const QUrl rewritten = oauthAuthorizeURL(
        QUrl(QStringLiteral("https://p.example/auth/v1/authorize?redirect_to=a&provider=google&redirect_to=b&code_challenge=c")),
        expectedCallback());
    const auto items = UrlQueryItems::of(rewritten);
    // Four items go in, both redirect_to items are dropped and one is appended, which leaves
    // three; the others keep their relative order.
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0].name, QStringLiteral("provider"));
    EXPECT_EQ(items[1].name, QStringLiteral("code_challenge"));
    EXPECT_EQ(items[2].name, QStringLiteral("redirect_to"));
    EXPECT_EQ(items[2].value, expectedCallback().toString(QUrl::FullyEncoded));
}

TEST(UrlQueryItems, AbsentAndEmptyValuesDiffer)
{
    const auto items = UrlQueryItems::parse(QStringLiteral("mode&mode=&a=b%20c=d"));
    ASSERT_EQ(items.size(), 3);
    // Without an equals sign the value is nullopt, while "mode=" gives an empty string. Repeated
    // names stay separate items.
    EXPECT_EQ(items[0].value, std::nullopt);
    EXPECT_EQ(items[1].value, QString());
    // Only the first equals sign separates name from value, so b%20c=d decodes to "b c=d".
    EXPECT_EQ(items[2].value, QStringLiteral("b c=d"));
    EXPECT_TRUE(UrlQueryItems::of(QUrl(QStringLiteral("x://h/p?"))).isEmpty());
}

}  // namespace
}  // namespace ploxen
