#include "llm/ProxyError.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

TEST(ProxyError, EveryAuthorisationCodeRoundTripsAndCaseMatters)
{
    for (ProxyAuthCode code : {ProxyAuthCode::deviceTokenMissing, ProxyAuthCode::deviceTokenInvalid, ProxyAuthCode::deviceTokenExpired,
                               ProxyAuthCode::deviceTokenRevoked, ProxyAuthCode::installIDMissing, ProxyAuthCode::installIDMismatch,
                               ProxyAuthCode::cloudSessionMissing, ProxyAuthCode::cloudSessionInvalid,
                               ProxyAuthCode::cloudSessionExpired}) {
        const QString raw = ProxyAuthCodes::rawValue(code);
        EXPECT_EQ(ProxyAuthCodes::fromRawValue(raw), code);
        EXPECT_EQ(ProxyAuthCodes::fromRawValue(raw.toLower()), std::nullopt);
    }
    EXPECT_EQ(ProxyAuthCodes::fromRawValue(QString()), std::nullopt);
}

TEST(ProxyError, DescriptionsAreTheTextsUsersSee)
{
    struct Case {
        ProxyError error;
        QString text;
    };
    const QList<Case> cases = {
        {ProxyError::notAuthenticated(ProxyAuthCode::installIDMissing, QStringLiteral("Install id?")), QStringLiteral("Install id?")},
        {ProxyError::notAuthenticated(ProxyAuthCode::installIDMissing, std::nullopt), managedCloudSignInRequiredText()},
        // An empty message says nothing: the sign-in text instead of a blank line.
        {ProxyError::notAuthenticated(std::nullopt, QString()), managedCloudSignInRequiredText()},
        {ProxyError::notAuthenticated(ProxyAuthCode::cloudSessionMissing, QStringLiteral("Missing access token")),
         QStringLiteral("Cloud session expired. Please try again.")},
        {ProxyError::notAuthenticated(ProxyAuthCode::installIDMismatch, QStringLiteral("x")),
         QStringLiteral("Device identity changed. Please sign in again.")},
        {ProxyError::httpFailure(502), QStringLiteral("Managed cloud request failed (502).")},
        {ProxyError::registrationFailed(QStringLiteral("busy")), QStringLiteral("Server request failed: busy")},
        {ProxyError::feedbackFailed(), QStringLiteral("Failed to submit feedback.")},
        {ProxyError::invalidResponse(), QStringLiteral("Invalid server response.")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.error.errorDescription(), c.text);
    EXPECT_TRUE(ProxyError::notConfigured().errorDescription().contains(QStringLiteral("not configured")));
}

TEST(ProxyError, ServerBodiesAreReducedToAShortReadableLine)
{
    EXPECT_EQ(readableServerMessage(R"({"msg":"Invalid login credentials"})"), QStringLiteral("Invalid login credentials"));
    EXPECT_EQ(readableServerMessage(R"({"error":{"message":"Rate limited"}})"), QStringLiteral("Rate limited"));
    EXPECT_EQ(readableServerMessage("<!DOCTYPE html><html><body>502 Bad Gateway</body></html>"), QString());
    EXPECT_EQ(readableServerMessage("line one\r\nX-Injected: yes"), QStringLiteral("line one X-Injected: yes"));
    EXPECT_EQ(readableServerMessage(QByteArray(1000, 'a')).size(), 200);
}

}  // namespace
}  // namespace ploxen
