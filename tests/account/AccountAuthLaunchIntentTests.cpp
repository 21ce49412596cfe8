/*
 * Checks how a sign-in link becomes a launch intent and how that intent travels through a
 * notification payload. A table of URLs is parsed and each result is compared by its id, a
 * "mode:provider" string, where an empty optional stands for a refused link. The second test turns
 * parsed intents into their user-info map and reads them back, then feeds hand-made maps to the
 * reader.
 */
#include "account/AccountAuthLaunchIntent.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <vector>

using namespace ploxen;

namespace {

TEST(AccountAuthLaunchIntent, ModesProvidersAndPaths)
{
    struct Case {
        const char* url;
        std::optional<QString> id;
    };
    const std::vector<Case> cases = {
        {"ploxen://auth", QStringLiteral("signin:none")},
        {"PLOXEN://AUTH//START/?mode=Login&provider=%20Google%20", QStringLiteral("signin:google")},
        {"ploxen://auth/start?mode=sign-in", QStringLiteral("signin:none")},
        {"ploxen://auth?mode=SIGN-UP&provider=apple", QStringLiteral("signup:apple")},
        {"ploxen://auth?mode=signup&provider=facebook", QStringLiteral("signup:none")},
        // The item name is exact: "Mode" is not the mode item, so the default holds.
        {"ploxen://auth?Mode=register", QStringLiteral("signin:none")},
        {"ploxen://auth?mode=", std::nullopt},
        {"ploxen://auth?mode=admin", std::nullopt},
        {"ploxen://auth/callback", std::nullopt},
        {"tuskel://auth/start", std::nullopt},
        {"ploxen://qa/start", std::nullopt},
        // A bare "mode" without a value is the default; "mode=" is an empty mode and refused.
        {"ploxen://auth/start?mode", QStringLiteral("signin:none")},
        {"ploxen://auth/start?mode=signup&mode=signin", QStringLiteral("signup:none")},
        {"ploxen://auth/start/x", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto intent = AccountAuthLaunchIntent::parse(QUrl(QString::fromUtf8(c.url)));
        // Comparing optionals lets one check cover both outcomes: a link that should be refused
        // and an id that should match.
        EXPECT_EQ(intent ? std::optional<QString>(intent->id()) : std::nullopt, c.id) << c.url;
    }
    const auto signUp = AccountAuthLaunchIntent::parse(QUrl(QStringLiteral("ploxen://auth?mode=register&provider=apple")));
    ASSERT_TRUE(signUp);
    // The payload carries the canonical mode, so the alias "register" arrives as "signup".
    EXPECT_EQ(signUp->userInfo(), (QVariantMap{{QStringLiteral("mode"), QStringLiteral("signup")}, {QStringLiteral("provider"), QStringLiteral("apple")}}));
    // Without a provider the map has no provider key at all, rather than one holding "none".
    EXPECT_EQ(AccountAuthLaunchIntent::parse(QUrl(QStringLiteral("ploxen://auth")))->userInfo(),
              (QVariantMap{{QStringLiteral("mode"), QStringLiteral("signin")}}));
}

TEST(AccountAuthLaunchIntent, RequestsSurviveTheNotificationPayload)
{
    for (const char* url : {"ploxen://auth", "ploxen://auth?mode=signup&provider=google", "ploxen://auth?provider=apple"}) {
        const auto intent = AccountAuthLaunchIntent::parse(QUrl(QString::fromUtf8(url)));
        ASSERT_TRUE(intent);
        EXPECT_EQ(AccountAuthLaunchIntent::fromUserInfo(intent->userInfo()), intent) << url;
    }
    // A missing payload and a mode that is not a string both fall back to the default, whereas an
    // unknown string such as "abc" is refused.
    EXPECT_EQ(AccountAuthLaunchIntent::fromUserInfo(std::nullopt)->id(), QStringLiteral("signin:none"));
    EXPECT_EQ(AccountAuthLaunchIntent::fromUserInfo(QVariantMap{{QStringLiteral("mode"), 3}})->id(), QStringLiteral("signin:none"));
    EXPECT_EQ(AccountAuthLaunchIntent::fromUserInfo(QVariantMap{{QStringLiteral("mode"), QStringLiteral("abc")}}), std::nullopt);
    EXPECT_EQ(AccountAuthLaunchIntent::fromUserInfo(QVariantMap{{QStringLiteral("provider"), QStringLiteral(" Apple ")}})->id(),
              QStringLiteral("signin:apple"));
}

}  // namespace
