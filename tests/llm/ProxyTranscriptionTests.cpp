// Managed transcription: the form body, the answer and its timings, and every way it ends,
// against the loopback backend with a WAV recording.

#include "support/ManagedBackendHarness.h"

#include "platform/WavFile.h"
#include "support/LogCapture.h"
#include "support/QtPrinters.h"
#include "support/RealComponents.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

using test::ManagedBackendHarness;
using Response = test::FakeHttpServer::Response;

#define REQUIRE_BACKEND(h)                           \
    if (!(h).unavailable.isEmpty())                  \
    PLOXEN_MISSING_REAL_COMPONENT() << (h).unavailable.toStdString()

QByteArray silentWav()
{
    return QByteArray("RIFF") + QByteArray(40, '\0') + QByteArray(3200, '\0');
}

QStringList partNames(const QByteArray& body, const QString& boundary)
{
    QStringList names;
    for (const QByteArray& part : body.split('\n')) {
        const qsizetype at = part.indexOf("name=\"");
        if (part.startsWith("Content-Disposition") && at >= 0)
            names << QString::fromUtf8(part.mid(at + 6, part.indexOf('"', at + 6) - at - 6));
    }
    Q_UNUSED(boundary);
    return names;
}

TEST(ProxyTranscription, TheFormHasItsPartsInOrderAndFiltersHints)
{
    const QStringList hints = {QStringLiteral("Kubernetes"), QStringLiteral("  Kubernetes "), QStringLiteral("kubernetes"),
                               QString(), QStringLiteral("<b>"), QString(81, QLatin1Char('x'))};
    const QByteArray body = ProxyClient::transcriptionBody("WAV", QStringLiteral("B0UND"), QStringLiteral("INSTALL"),
                                                           ManagedTranscriptionEngine::groq, ManagedTranscriptionEngine::openai,
                                                           QString(), QStringLiteral(" de "), hints);
    EXPECT_EQ(partNames(body, QStringLiteral("B0UND")),
              (QStringList{"file", "provider", "fallback_provider", "model", "response_format", "language_hint",
                           "vocabulary_hints[]", "vocabulary_hints[]", "install_id"}));
    EXPECT_TRUE(body.contains("filename=\"audio.wav\"\r\nContent-Type: audio/wav\r\n\r\nWAV\r\n"));
    EXPECT_TRUE(body.contains("name=\"language_hint\"\r\n\r\nde\r\n"));
    EXPECT_TRUE(body.contains("name=\"model\"\r\n\r\n\r\n"));
    EXPECT_TRUE(body.endsWith("--B0UND--\r\n"));

    const QByteArray same = ProxyClient::transcriptionBody("W", QStringLiteral("B"), QStringLiteral("I"), ManagedTranscriptionEngine::groq,
                                                           ManagedTranscriptionEngine::groq, QStringLiteral("a\nb"), std::nullopt, {});
    EXPECT_EQ(partNames(same, QStringLiteral("B")), (QStringList{"file", "provider", "response_format", "language_hint", "install_id"}));
}

TEST(ProxyTranscription, LanguageHintsAreCodesOrAuto)
{
    const QList<std::pair<std::optional<QString>, QString>> cases = {
        {std::nullopt, QStringLiteral("auto")}, {QStringLiteral(" en "), QStringLiteral("en")},
        {QStringLiteral("pt-BR"), QStringLiteral("pt-BR")}, {QStringLiteral("zh_Hans"), QStringLiteral("zh_Hans")},
        {QStringLiteral("e"), QStringLiteral("auto")}, {QStringLiteral("e1"), QStringLiteral("auto")},
        {QStringLiteral("en us"), QStringLiteral("auto")}, {QString(17, QLatin1Char('a')), QStringLiteral("auto")}};
    for (const auto& [hint, expected] : cases)
        EXPECT_EQ(ProxyClient::transcriptionLanguageHint(hint), expected);
    QStringList many;
    for (int i = 0; i < 45; ++i)
        many << QStringLiteral("term%1").arg(i);
    EXPECT_EQ(ProxyClient::transcriptionVocabularyHints(many).size(), 40);
}

TEST(ProxyTranscription, VocabularyHintsThatCouldBreakTheBackendsPromptAreLeftOut)
{
    const struct {
        QString hint;
        bool kept;
    } cases[] = {
        {QStringLiteral("Ploxen"), true},
        {QStringLiteral("  Kubernetes  "), true},
        {QStringLiteral("a<b"), false},
        {QStringLiteral("</vocabulary>"), false},
        {QStringLiteral("x>y"), false},
        {QStringLiteral("line\nbreak"), false},
        {QStringLiteral("carriage\rreturn"), false},
        {QString(80, QLatin1Char('a')), true},
        {QString(81, QLatin1Char('a')), false},
        {QStringLiteral("   "), false},
    };
    for (const auto& c : cases) {
        const QString& hint = c.hint;
        EXPECT_EQ(ProxyClient::transcriptionVocabularyHints({hint}), c.kept ? QStringList{hint.trimmed()} : QStringList{})
            << hint.toStdString();
    }
    // Repeats count once.
    EXPECT_EQ(ProxyClient::transcriptionVocabularyHints({QStringLiteral("a"), QStringLiteral(" a"), QStringLiteral("b")}),
              (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
}

TEST(ProxyTranscription, AWavIsTranscribedWithTheBackendsTimingsAndOneSummaryLine)
{
    ManagedBackendHarness h;
    REQUIRE_BACKEND(h);
    h.signIn();
    ASSERT_TRUE(h.issue().ok());
    h.backend.setTranscriptionReply(R"({"text":"hello world","words":[{"word":"hello","start":0,"end":0.4}],
        "languages":[{"code":"en"}],"_meta":{"provider":"groq","model":"whisper","processing_ms":900,"fallback_used":true,
        "attempt_count":2,"timings":{"auth_validation_ms":5,"form_data_parse_ms":10,"access_checks_ms":3,
        "upstream_request_ms":800,"post_provider_writeback_ms":7,"post_groq_writeback_ms":9}}})");
    test::LogCapture log;
    WavAudio audio;
    audio.sampleRate = 16000;
    audio.channels = {std::vector<float>(1600, 0.1f)};
    const QByteArray wav = WavFile::encodePcm16(audio);
    const auto outcome = test::finishOnEventLoop(h.client->transcribe(wav, ManagedTranscriptionEngine::groq,
                                                                      ManagedTranscriptionEngine::openai, QStringLiteral("whisper-large-v3-turbo"),
                                                                      QStringLiteral("en"), {QStringLiteral("Ploxen")}));
    ASSERT_TRUE(outcome.ok()) << outcome.error().description().toStdString();
    const ManagedTranscriptionPayload& result = outcome.value();
    EXPECT_EQ(result.text, QStringLiteral("hello world"));
    EXPECT_EQ(result.processingMs, 800);
    EXPECT_EQ(result.edgePostOverheadMs, 25);
    EXPECT_EQ(result.postGroqWritebackMs, 9);
    EXPECT_EQ(result.detectedLanguages, QStringList{QStringLiteral("en")});
    ASSERT_TRUE(result.wordTimings);
    EXPECT_FALSE(result.wordTimings->first().confidence);
    EXPECT_TRUE(log.contains({QStringLiteral("transcribe"), QStringLiteral("fallback=1"), QStringLiteral("attempts=2")}));

    const auto sent = h.backend.requestsTo("/functions/v1/transcribe").last();
    const QByteArray contentType = sent.header("content-type");
    ASSERT_TRUE(contentType.startsWith("multipart/form-data; boundary="));
    const QByteArray boundary = contentType.mid(30);
    EXPECT_EQ(boundary, boundary.toUpper());
    EXPECT_EQ(boundary.size(), 36);
    EXPECT_TRUE(sent.body.contains(wav));
}

TEST(ProxyTranscription, ResultsWithoutTimingsAndTheirOverheadRules)
{
    const auto bare = ManagedTranscriptionPayload::fromResponse(R"({"text":""})", 1000);
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->text, QString());
    EXPECT_EQ(bare->attemptCount, 1);
    EXPECT_FALSE(bare->processingMs);
    const auto processing = ManagedTranscriptionPayload::fromResponse(R"({"text":"a","_meta":{"processing_ms":300}})", 1000);
    EXPECT_EQ(processing->edgePostOverheadMs, 700);
    const auto slow = ManagedTranscriptionPayload::fromResponse(R"({"text":"a","_meta":{"processing_ms":1200}})", 1000);
    EXPECT_EQ(slow->edgePostOverheadMs, 0);
    const auto empty = ManagedTranscriptionPayload::fromResponse(R"({"text":"a","_meta":{"processing_ms":900,"timings":{}}})", 1000);
    EXPECT_EQ(empty->processingMs, 900);
    EXPECT_EQ(empty->edgePostOverheadMs, 0);
    EXPECT_FALSE(ManagedTranscriptionPayload::fromResponse(R"({"text":"a","words":[{"word":"a","start":0}]})", 1));
    EXPECT_TRUE(ManagedTranscriptionPayload::fromResponse(R"({"text":"a","words":[]})", 1)->wordTimings->isEmpty());
}

TEST(ProxyTranscription, EveryFailureEndsAsItsOwnError)
{
    struct Case {
        const char* name;
        Response response;
        ManagedCallError::Kind kind;
        QString description;
    };
    const QList<Case> cases = {
        {"exhausted", Response::json(503, QByteArray(R"({"code":"MANAGED_PROVIDERS_EXHAUSTED"})")),
         ManagedCallError::Kind::providersExhausted,
         QStringLiteral("Both cloud engines are unavailable. You can retry the saved recording.")},
        {"other 503", Response::text(503, "down"), ManagedCallError::Kind::proxy,
         QStringLiteral("Cloud transcription failed: Request failed (HTTP 503).")},
        {"rate limited", Response::json(429, QByteArray("{}")), ManagedCallError::Kind::proxy,
         QStringLiteral("Cloud transcription failed: Request failed (HTTP 429).")},
        {"client gone", Response::text(499, ""), ManagedCallError::Kind::cancelled, QString()},
        {"401 not JSON", Response::text(401, "nope"), ManagedCallError::Kind::proxy, QStringLiteral("Managed cloud authentication failed")},
        {"dropped", Response::dropAfterRequest(), ManagedCallError::Kind::transport, QString()},
    };
    for (const Case& c : cases) {
        ManagedBackendHarness h;
        REQUIRE_BACKEND(h);
        h.signIn();
        ASSERT_TRUE(h.issue().ok());
        h.backend.failNext("/functions/v1/transcribe", c.response, 3);
        const auto outcome = test::finishOnEventLoop(h.client->transcribe(silentWav(), ManagedTranscriptionEngine::groq,
                                                                          std::nullopt, std::nullopt, std::nullopt, {}));
        ASSERT_FALSE(outcome.ok()) << c.name;
        EXPECT_EQ(outcome.error().kind, c.kind) << c.name;
        if (!c.description.isEmpty()) {
            EXPECT_EQ(outcome.error().description(), c.description) << c.name;
        }
        EXPECT_TRUE(h.client->hasDeviceToken()) << c.name;
    }
}

TEST(ProxyTranscription, SizeLimitsAreCheckedBeforeAnythingIsSent)
{
    ManagedBackendHarness h;
    REQUIRE_BACKEND(h);
    h.signIn();
    ASSERT_TRUE(h.issue().ok());
    for (const qsizetype size : {qsizetype(0), qsizetype(26'214'401)}) {
        const auto outcome = test::finishOnEventLoop(h.client->transcribe(QByteArray(size, 'a'), ManagedTranscriptionEngine::groq,
                                                                          std::nullopt, std::nullopt, std::nullopt, {}));
        ASSERT_FALSE(outcome.ok());
        EXPECT_EQ(outcome.error().description(), QStringLiteral("Cloud transcription failed: Audio must be between 1 byte and 25 MB."));
    }
    EXPECT_TRUE(h.backend.requestsTo("/functions/v1/transcribe").isEmpty());
}

TEST(ProxyTranscription, ARevokedTokenIsClearedAndTheRetryGetsANewOne)
{
    ManagedBackendHarness h;
    REQUIRE_BACKEND(h);
    const QUuid ada = h.signIn();
    ASSERT_TRUE(h.issue().ok());
    h.backend.expireDeviceTokens("DEVICE_TOKEN_REVOKED");
    ProxyClient* client = h.client.get();
    const QByteArray wav = silentWav();
    std::function<QCoro::Task<ManagedResult<ManagedTranscriptionPayload>>()> operation = [client, wav]() {
        return client->transcribe(wav, ManagedTranscriptionEngine::groq, std::nullopt, std::nullopt, std::nullopt, {});
    };
    std::function<QCoro::Task<ManagedResult<bool>>()> refresh = [client]() -> QCoro::Task<ManagedResult<bool>> {
        const auto issued = co_await client->refreshManagedCredentialsForRetry();
        co_return issued.ok() ? ManagedResult<bool>(true) : ManagedResult<bool>(failure(issued.error()));
    };
    const auto outcome = test::finishOnEventLoop(ProxyClient::withManagedAuthRetry<ManagedTranscriptionPayload>(refresh, operation));
    ASSERT_TRUE(outcome.ok()) << outcome.error().description().toStdString();
    EXPECT_TRUE(outcome.value().second);
    EXPECT_EQ(h.backend.issuedDeviceTokenCount(), 2);
    EXPECT_EQ(h.account.ensureCalls, 1);
    EXPECT_EQ(h.client->lastAuthCode(), std::nullopt);
    EXPECT_TRUE(h.storedCredential(ada, QStringLiteral("deviceToken")));
}

}  // namespace
}  // namespace ploxen
