#include "platform/Log.h"

#include "support/LogCapture.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace ploxen;

namespace {

struct LineCase {
    const char* name;
    std::function<void()> write;
    const char* expected;
};

TEST(LogLine, WritesTheSystemLineForm)
{
    const LineCase cases[] = {
        {"emoji, tag, text and groups",
         [] {
             LogLine("[SettingsStore]", QStringLiteral("⚠️"))
                 .text(QStringLiteral("Decode failed"))
                 .kv(QStringLiteral("key"), QStringLiteral("history"))
                 .group()
                 .kv(QStringLiteral("bytes"), 12)
                 .kv(QStringLiteral("strict"), true);
         },
         "⚠️ [SettingsStore] Decode failed key=history | bytes=12 strict=true"},
        {"no emoji", [] { LogLine("[Tag]").text(QStringLiteral("Started")); }, "[Tag] Started"},
        {"empty groups skipped",
         [] {
             LogLine("[T]", QStringLiteral("✅")).group().kv(QStringLiteral("a"), qint64(1)).group().group().kv(QStringLiteral("b"), "x").group();
         },
         "✅ [T] a=1 | b=x"},
        {"tag alone", [] { LogLine("[T]"); }, "[T]"},
        {"emoji without tag", [] { LogLine(QString(), QStringLiteral("🎙️")).text(QStringLiteral("hi")); }, "🎙️ hi"},
        {"doubles",
         [] {
             LogLine("[T]").kv(QStringLiteral("ratio"), 0.25).kv(QStringLiteral("big"), 1234567.0).kv(QStringLiteral("bad"), std::nan(""));
         },
         "[T] ratio=0.25 big=1.23457e+06 bad=nan"},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        test::LogCapture log;
        c.write();
        ASSERT_EQ(log.texts(), QStringList{QString::fromUtf8(c.expected)});
    }
}

TEST(LogLine, PassesItsLevelOn)
{
    test::LogCapture log;
    LogLine("[A]");
    LogLine("[B]", QStringLiteral("❌"), LogLevel::Error);
    LogLine("[C]").level(LogLevel::Warning);
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].level, LogLevel::Info);
    EXPECT_EQ(lines[1].level, LogLevel::Error);
    EXPECT_EQ(lines[2].level, LogLevel::Warning);
}

TEST(Log, MaskSecretKeepsOnlyWhatGivesNothingAway)
{
    const struct {
        QString secret;
        QString masked;
    } cases[] = {
        {QString(), QStringLiteral("<empty>")},
        {QStringLiteral("   "), QStringLiteral("<empty>")},
        {QStringLiteral("hunter2"), QStringLiteral("***")},
        {QStringLiteral("abcdefghijklmno"), QStringLiteral("***")},  // 15: too short to show any of it
        {QStringLiteral("abcdefghijklmnop"), QStringLiteral("…mnop (16 chars)")},
        {QStringLiteral("  sk-proj-0123456789abcdefWXYZ \n"), QStringLiteral("…WXYZ (28 chars)")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Log::maskSecret(c.secret), c.masked) << c.secret.toStdString();
}

struct RedactCase {
    const char* name;
    const char* text;
    const char* redacted;
};

// What ctest lists after the test name is the printed case: its name.
void PrintTo(const RedactCase& c, std::ostream* os) { *os << c.name; }

class LogRedact : public ::testing::TestWithParam<RedactCase> {};

TEST_P(LogRedact, MasksSecretsAndLeavesTheRest)
{
    const QString text = QString::fromUtf8(GetParam().text);
    const QString redacted = Log::redact(text);
    EXPECT_EQ(redacted, QString::fromUtf8(GetParam().redacted));
    // Redacting again changes nothing more.
    EXPECT_EQ(Log::redact(redacted), redacted);
}

INSTANTIATE_TEST_SUITE_P(Secrets, LogRedact,
    ::testing::Values(
        RedactCase{"OpenAiProjectKey", "key sk-proj-Ab12Cd34Ef56Gh78_ij-90 used", "key *** used"},
        RedactCase{"AnthropicKey", "sk-ant-api03-AbCdEf123456_xyz-789", "***"},
        RedactCase{"GroqKey", "groq gsk_0123456789abcdefABCDEF", "groq ***"},
        RedactCase{"GoogleKeyInUrl", "GET /v1/models?key=AIzaSyA1234567890abcdefghijklmnopqrstu&alt=sse", "GET /v1/models?key=***&alt=sse"},
        RedactCase{"BearerJwt", "Authorization: Bearer eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxIn0.c2ln", "Authorization: Bearer ***"},
        RedactCase{"BearerLongLowercase", "authorization: bearer abcdefghijklmnopqrstuvwxyz", "authorization: bearer ***"},
        RedactCase{"ApiKeyPair", "api_key=abcd1234efgh next", "api_key=*** next"},
        RedactCase{"ApiKeyPairWithProviderKey", "apiKey=sk-0123456789abcdef", "apiKey=***"},
        RedactCase{"TokenPair", "token=xyz", "token=***"},
        RedactCase{"RefreshTokenPairWithSpaces", "refresh_token = r-42&scope=all", "refresh_token = ***&scope=all"},
        RedactCase{"PasswordColon", "password: hunter2", "password: ***"},
        RedactCase{"PasswordInJson", R"({"password":"hunter2","user":"ann"})", R"({"password":"***","user":"ann"})"},
        RedactCase{"PrefixedSecretName", "client_secret=s3cr3t-value", "client_secret=***"},
        RedactCase{"ApiKeyHeader", "X-Api-Key: 0123456789abcdef", "X-Api-Key: ***"}));

INSTANTIATE_TEST_SUITE_P(OrdinaryText, LogRedact,
    ::testing::Values(
        RedactCase{"KeyHistory", "key=history", "key=history"},
        RedactCase{"TokensCount", "tokens=12", "tokens=12"},
        RedactCase{"MaxTokens", "maxTokens=256 max_tokens=256", "maxTokens=256 max_tokens=256"},
        RedactCase{"SettingsStoreLine", "[SettingsStore] Saved history count=3", "[SettingsStore] Saved history count=3"},
        RedactCase{"TokenCountProse", "token count: 12", "token count: 12"},
        RedactCase{"Passwordless", "passwordless=true", "passwordless=true"},
        RedactCase{"SecretServiceLine", "[SecretStore] Secret Service unavailable code=7", "[SecretStore] Secret Service unavailable code=7"},
        RedactCase{"BearerInProse", "the bearer responsibilities of a task-management-system", "the bearer responsibilities of a task-management-system"},
        RedactCase{"HyphenatedWords", "desk_lamp_controller_v2 and risk-assessment-framework", "desk_lamp_controller_v2 and risk-assessment-framework"},
        RedactCase{"ShortSkWord", "sk-short", "sk-short"}));

TEST(Log, WrittenLinesReachTheSinkRedacted)
{
    test::LogCapture log;
    LogLine("[LLM]", QStringLiteral("🔑"))
        .text(QStringLiteral("Request"))
        .kv(QStringLiteral("key"), QStringLiteral("sk-proj-Ab12Cd34Ef56Gh78"))
        .group()
        .kv(QStringLiteral("header"), QStringLiteral("Bearer 0123456789abcdef"));
    EXPECT_EQ(log.texts(), QStringList{QStringLiteral("🔑 [LLM] Request key=*** | header=Bearer ***")});
}

TEST(Log, VeryLongTextNeverLeaksAKey)
{
    const QString key = QStringLiteral("sk-proj-Zz9Yy8Xx7Ww6Vv5Uu4");
    QString filler;
    for (int i = 0; i < 100000; ++i)
        filler += QStringLiteral("word ");
    // One long line: whether cut, redacted or withheld, the key is not in what comes back.
    EXPECT_FALSE(Log::redact(filler + key).contains(key));
    // Many lines (a whole log): each is redacted, none is lost.
    const QString manyLines = (QStringLiteral("line ") + key + QLatin1Char('\n')).repeated(20000);
    const QString redacted = Log::redact(manyLines);
    EXPECT_FALSE(redacted.contains(key));
    EXPECT_EQ(redacted.count(QStringLiteral("line ***\n")), 20000);

    test::LogCapture log;
    LogLine("[Big]").text(filler).kv(QStringLiteral("key"), key);
    ASSERT_EQ(log.texts().size(), 1);
    const QString written = log.texts().front();
    EXPECT_FALSE(written.contains(key));
    EXPECT_TRUE(written.startsWith(QStringLiteral("[Big] word word"))) << written.left(40).toStdString();
    EXPECT_LT(written.size(), 20000);
}

TEST(Log, ALineOverTheCapIsCutAtTheLastSpaceAndNoKeyCutInTwoIsWritten)
{
    // The cap counts the whole line: "[Cap] " and then the text. Each key starts `before` characters
    // ahead of the cut, so the cut would fall inside it, leaving a fragment too short for the key
    // patterns to recognise.
    constexpr qsizetype kCap = 16 * 1024;
    const QString prefix = QStringLiteral("[Cap] ");
    const struct {
        const char* name;
        QString secret;
        qsizetype before;
    } cases[] = {
        {"project key cut after its prefix", QStringLiteral("sk-proj-Zz9Yy8Xx7Ww6Vv5Uu4"), 8},
        {"project key cut after its first character", QStringLiteral("sk-proj-Zz9Yy8Xx7Ww6Vv5Uu4"), 1},
        {"Groq key", QStringLiteral("gsk_0123456789abcdefABCDEF"), 10},
        {"xAI key", QStringLiteral("xai-0123456789abcdefABCDEF"), 6},
        {"Google key", QStringLiteral("AIzaSyA1234567890abcdefghijklmnopqrstu"), 15},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QString text;
        while (prefix.size() + text.size() + 10 <= kCap - c.before)
            text += QStringLiteral("word ");
        text += QString(kCap - c.before - prefix.size() - text.size() - 1, u'x') + QLatin1Char(' ');
        ASSERT_EQ(prefix.size() + text.size(), kCap - c.before);
        const qsizetype lastSpace = prefix.size() + text.size();
        text += c.secret + QStringLiteral(" and more words after it");

        test::LogCapture log;
        LogLine("[Cap]").text(text);
        ASSERT_EQ(log.texts().size(), 1);
        const QString written = log.texts().front();
        const QString line = prefix + text;
        EXPECT_EQ(written, line.left(lastSpace) + QStringLiteral("… (%1 chars)").arg(line.size()));
        // Not even the start of the key is written.
        EXPECT_FALSE(written.contains(c.secret.left(3))) << written.right(60).toStdString();
    }

    // A line without white space before the cut keeps none of its text.
    test::LogCapture log;
    LogLine(QString()).text(QString(kCap + 10, u'k'));
    EXPECT_EQ(log.texts(), QStringList{QStringLiteral("… (%1 chars)").arg(kCap + 10)});
}

}  // namespace
