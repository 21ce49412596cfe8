#include "agent/TuskelLocalAgentAuth.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>

#include <optional>
#include <thread>
#include <vector>

namespace ploxen {
namespace {

const QString localAgentAuthExpected = QStringLiteral("k3y+/Tok=");

struct LocalAgentAuthCase {
    const char* name;
    std::optional<QByteArray> header;  // none: no Authorization header at all
    QString expected;
    bool authorized;
};

class LocalAgentAuthCheck : public testing::TestWithParam<LocalAgentAuthCase> {};

TEST_P(LocalAgentAuthCheck, AcceptsExactlyBearerAndTheToken)
{
    const LocalAgentAuthCase& c = GetParam();
    QHash<QByteArray, QByteArray> headers{{QByteArrayLiteral("content-type"), QByteArrayLiteral("application/json")}};
    if (c.header)
        headers.insert(QByteArrayLiteral("authorization"), *c.header);
    EXPECT_EQ(TuskelLocalAgentAuth::isAuthorized(headers, c.expected), c.authorized);
}

INSTANTIATE_TEST_SUITE_P(
    Headers, LocalAgentAuthCheck,
    testing::Values(
        LocalAgentAuthCase{"exact", QByteArray("Bearer k3y+/Tok="), localAgentAuthExpected, true},
        LocalAgentAuthCase{"lowerCaseScheme", QByteArray("bearer k3y+/Tok="), localAgentAuthExpected, false},
        LocalAgentAuthCase{"noSpace", QByteArray("Bearerk3y+/Tok="), localAgentAuthExpected, false},
        LocalAgentAuthCase{"twoSpaces", QByteArray("Bearer  k3y+/Tok="), localAgentAuthExpected, false},
        LocalAgentAuthCase{"trailingSpace", QByteArray("Bearer k3y+/Tok= "), localAgentAuthExpected, false},
        LocalAgentAuthCase{"trailingNewline", QByteArray("Bearer k3y+/Tok=\n"), localAgentAuthExpected, false},
        LocalAgentAuthCase{"otherScheme", QByteArray("Basic k3y+/Tok="), localAgentAuthExpected, false},
        LocalAgentAuthCase{"prefixOfToken", QByteArray("Bearer k3y+/Tok"), localAgentAuthExpected, false},
        LocalAgentAuthCase{"tokenWithMore", QByteArray("Bearer k3y+/Tok==x"), localAgentAuthExpected, false},
        LocalAgentAuthCase{"lastByteDiffers", QByteArray("Bearer k3y+/Tok-"), localAgentAuthExpected, false},
        LocalAgentAuthCase{"emptyHeader", QByteArray(""), localAgentAuthExpected, false},
        LocalAgentAuthCase{"missingHeader", std::nullopt, localAgentAuthExpected, false},
        LocalAgentAuthCase{"emptyExpectedEmptyPresented", QByteArray("Bearer "), QString(), false},
        LocalAgentAuthCase{"emptyExpectedAnyPresented", QByteArray("Bearer k3y+/Tok="), QString(), false},
        LocalAgentAuthCase{"nonAsciiExact", QByteArray("Bearer t\xc3\xa9st"), QStringLiteral("t\u00e9st"), true},
        LocalAgentAuthCase{"nonAsciiOtherBytes", QByteArray("Bearer te\xcc\x81st"), QStringLiteral("t\u00e9st"), false}),
    [](const testing::TestParamInfo<LocalAgentAuthCase>& info) { return std::string(info.param.name); });

TEST(TuskelLocalAgentAuth, TheRequestHeaderCarriesTheGivenToken)
{
    const QString token = TuskelLocalAgentAuth::makeToken();
    const QString header = TuskelLocalAgentAuth::authorizationHeaderValue(token);
    EXPECT_EQ(header, QStringLiteral("Bearer ") + token);
    EXPECT_TRUE(TuskelLocalAgentAuth::isAuthorized({{"authorization", header.toUtf8()}}, token));
    EXPECT_EQ(TuskelLocalAgentAuth::authorizationHeaderValue(),
              QStringLiteral("Bearer ") + TuskelLocalAgentAuth::sharedToken());
}

TEST(TuskelLocalAgentAuth, TokensAreThirtyTwoRandomBytesInBase64)
{
    QSet<QString> seen;
    for (int i = 0; i < 8; ++i) {
        const QString token = TuskelLocalAgentAuth::makeToken();
        ASSERT_EQ(token.size(), 44) << token.toStdString();
        EXPECT_TRUE(token.endsWith(QLatin1Char('=')) && !token.endsWith(QStringLiteral("==")));
        const auto decoded = QByteArray::fromBase64Encoding(token.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        ASSERT_TRUE(decoded) << token.toStdString();
        EXPECT_EQ(decoded.decoded.size(), 32);
        seen.insert(token);
    }
    EXPECT_EQ(seen.size(), 8);
}

TEST(TuskelLocalAgentAuth, TheTokenEncodesExactlyTheSourcesBytes)
{
    const auto counting = [](std::byte* data, std::size_t size) {
        for (std::size_t i = 0; i < size; ++i)
            data[i] = std::byte(0xF0 + i % 16);
        return true;
    };
    QByteArray expected;
    for (int i = 0; i < 32; ++i)
        expected.append(char(0xF0 + i % 16));
    EXPECT_EQ(TuskelLocalAgentAuth::makeToken(counting), QString::fromLatin1(expected.toBase64()));
}

TEST(TuskelLocalAgentAuth, AFailingRandomSourceFallsBackToTwoFreshUuids)
{
    const auto failing = [](std::byte*, std::size_t) { return false; };
    const QString first = TuskelLocalAgentAuth::makeToken(failing);
    const QString second = TuskelLocalAgentAuth::makeToken(failing);
    static const QRegularExpression form(QStringLiteral(
        "^([0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12})-([0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12})$"));
    for (const QString& token : {first, second}) {
        EXPECT_EQ(token.size(), 73);
        const auto match = form.match(token);
        ASSERT_TRUE(match.hasMatch()) << token.toStdString();
        EXPECT_NE(match.captured(1), match.captured(2));
    }
    EXPECT_NE(first, second);
}

TEST(TuskelLocalAgentAuth, TheSharedTokenIsMadeOncePerRunWhateverThreadAsksFirst)
{
    std::vector<QString> read(8);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < read.size(); ++i)
        threads.emplace_back([&read, i] { read[i] = TuskelLocalAgentAuth::sharedToken(); });
    for (auto& thread : threads)
        thread.join();
    for (const QString& token : read)
        EXPECT_EQ(token, read.front());
    EXPECT_EQ(read.front().size(), 44);
    EXPECT_EQ(TuskelLocalAgentAuth::sharedToken(), read.front());
    EXPECT_NE(TuskelLocalAgentAuth::makeToken(), read.front());
}

}  // namespace
}  // namespace ploxen
