/*
 * Runs GroqCloudProvider against a local HTTPS server, with fakes for the settings and the managed
 * backend, and checks which route a transcription takes, what is sent and how the reply becomes a
 * result. Each test sets keys and sign-in state on the fakes, builds a provider and waits for its
 * tasks on the event loop. Requests with the user's own key arrive under /own/v1 and those with
 * the Groq key under /openai/v1, so the path tells the routes apart. A request count of zero shows
 * that nothing was sent to that server.
 */
#include "speech/GroqCloudProvider.h"

#include "speech/SpeechTestFakes.h"
#include "support/EventLoop.h"
#include "support/FakeHttpServer.h"
#include "support/RealComponents.h"
#include "support/TaskResult.h"

#include <QNetworkAccessManager>

#include <gtest/gtest.h>

namespace ploxen {
namespace {

using namespace std::chrono_literals;
using test::FakeHttpServer;

// The parts of a multipart body, name → value, in order.
QList<std::pair<QByteArray, QByteArray>> cloudMultipartParts(const QByteArray& body, const QByteArray& boundary)
{
    QList<std::pair<QByteArray, QByteArray>> parts;
    const QByteArray delimiter = "--" + boundary;
    qsizetype at = body.indexOf(delimiter);
    while (at >= 0) {
        const qsizetype start = at + delimiter.size();
        // The last delimiter is followed by two more dashes and opens no part, so parsing ends
        // there.
        if (body.mid(start, 2) == "--")
            break;
        const qsizetype next = body.indexOf(delimiter, start);
        // Leaves out the line break after the delimiter and the one before the next, two bytes
        // each. With start at 38 and next at 100, the part is the 58 bytes from 40 to 97.
        const QByteArray part = body.mid(start + 2, next - start - 4);
        const qsizetype headerEnd = part.indexOf("\r\n\r\n");
        const QByteArray headers = part.left(headerEnd);
        // 6 is the length of name=" itself. filename=" contains the same text, so this relies on
        // the name coming first in the headers.
        const qsizetype nameAt = headers.indexOf("name=\"") + 6;
        // The value starts after the four bytes of the blank line and is copied byte for byte,
        // which lets the test compare binary audio.
        parts.append({headers.mid(nameAt, headers.indexOf('"', nameAt) - nameAt), part.mid(headerEnd + 4)});
        at = next;
    }
    return parts;
}

// Holds the server and the fakes that a provider works with. GoogleTest creates a new fixture for
// each test, so keys, flags and recorded requests start afresh.
class GroqCloudProviderTests : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!FakeHttpServer::tlsUnavailableReason().isEmpty())
            PLOXEN_MISSING_REAL_COMPONENT() << FakeHttpServer::tlsUnavailableReason().toStdString();
        // A failed assertion in SetUp keeps the test body from running, so no test goes on without
        // a server.
        ASSERT_TRUE(server.start());
        settings.byokBaseURLValue = server.url(QStringLiteral("/own/v1")).toString();
    }

    // The provider gets plain pointers to fixture members and must not outlive the fixture; the
    // tests hold it in a local variable. Because the fakes stay shared, a test can change keys or
    // sign-in state later and the same provider acts on it. groqHost points to the local server,
    // so the Groq route stays on this machine too.
    std::unique_ptr<GroqCloudProvider> makeProvider()
    {
        GroqCloudProvider::Dependencies deps;
        deps.settings = &settings;
        deps.managed = &managed;
        deps.network = &network;
        deps.groqHost = server.baseUrl();
        deps.sslConfiguration = FakeHttpServer::clientSslConfiguration();
        return std::make_unique<GroqCloudProvider>(deps);
    }

    // HTTPS is needed because an own key is refused for a base address with plain http, as a test
    // below shows.
    FakeHttpServer server{FakeHttpServer::Scheme::Https};
    QNetworkAccessManager network;
    test::FakeSpeechSettings settings;
    test::FakeManagedCloudTranscription managed;
};

TEST_F(GroqCloudProviderTests, TheOwnKeyGoesToItsBaseAddressAsTheMultipartRequestAndTheReplyBecomesTheResult)
{
    // The spaces and the line break around the text must be gone from the result.
    server.route("POST", "/own/v1/audio/transcriptions", FakeHttpServer::Response::json(200, QByteArray(R"({"text":"  hello there \n"})")));
    settings.ownKey = true;
    // The spaces around the key must not reach the authorization header, which is checked below as
    // "Bearer own-key".
    settings.byokKey = QStringLiteral(" own-key ");
    settings.byokModel = QStringLiteral("custom-model");
    auto provider = makeProvider();
    STTProviderConfig config;
    config.language = QStringLiteral("de");
    config.vocabularyHints = {QStringLiteral("Ploxen")};
    const QByteArray wav = test::speechTestWav(0.5);
    auto outcome = test::resultOnEventLoop(provider->transcribe(wav, config, {}, {}, {}));
    ASSERT_TRUE(outcome && outcome->ok()) << (outcome ? outcome->error().localizedDescription().toStdString() : "");
    EXPECT_EQ(outcome->value().text, QStringLiteral("hello there"));
    // The reply names no language, so this one comes from the request's config.
    EXPECT_EQ(outcome->value().language, std::optional<QString>(QStringLiteral("de")));
    EXPECT_FALSE(outcome->value().wordTimings.has_value());
    EXPECT_EQ(outcome->value().providerInfo,
              (ProviderInfo{QStringLiteral("groq-cloud"), QStringLiteral("custom-model"), QStringLiteral("1.0.0"), QStringLiteral("Cloud (Direct)"), false}));
    EXPECT_EQ(outcome->value().latencyDiagnostics, TranscriptionLatencyDiagnostics::cloudDirect());

    // A fatal check, because first() below needs a recorded request.
    ASSERT_EQ(server.requestCount(), 1);
    const test::RecordedRequest request = server.requests().first();
    EXPECT_EQ(request.header("authorization"), "Bearer own-key");
    const QByteArray contentType = request.header("content-type");
    ASSERT_TRUE(contentType.startsWith("multipart/form-data; boundary="));
    const QByteArray boundary = contentType.mid(contentType.indexOf('=') + 1);
    EXPECT_EQ(boundary.size(), 36);
    // Upper-casing changes nothing only if the boundary has no lower-case letters.
    EXPECT_EQ(boundary, boundary.toUpper());
    const auto parts = cloudMultipartParts(request.body, boundary);
    // Exactly four parts means there is no separate language field: the language travels only as a
    // hint inside the prompt, next to the vocabulary. The order of the parts is fixed by the
    // checks too.
    ASSERT_EQ(parts.size(), 4);
    EXPECT_EQ(parts.at(0), std::make_pair(QByteArray("file"), wav));
    EXPECT_EQ(parts.at(1), std::make_pair(QByteArray("model"), QByteArray("custom-model")));
    EXPECT_EQ(parts.at(2), std::make_pair(QByteArray("response_format"), QByteArray("json")));
    EXPECT_EQ(parts.at(3).first, QByteArray("prompt"));
    EXPECT_TRUE(parts.at(3).second.contains("Language hint: German."));
    EXPECT_TRUE(parts.at(3).second.contains("Ploxen"));
    // The body must end with the closing delimiter and a line break.
    EXPECT_TRUE(request.body.endsWith("--" + boundary + "--\r\n"));
}

TEST_F(GroqCloudProviderTests, TimestampsAskForWordsAndOnlyStatus200Succeeds)
{
    // The two replies serve the two calls below in order, first the 200 and then the 201.
    server.route("POST", "/openai/v1/audio/transcriptions",
                 QList<FakeHttpServer::Response>{
                     FakeHttpServer::Response::json(200, QByteArray(R"({"text":"a b","words":[{"word":"a","start":0.1,"end":0.2,"confidence":0.9},{"word":"b","start":0.3,"end":0.4}]})")),
                     FakeHttpServer::Response::json(201, QByteArray(R"({"text":"created"})"))});
    settings.groqKey = QStringLiteral("groq-key");
    auto provider = makeProvider();
    STTProviderConfig config;
    config.enableTimestamps = true;
    auto timed = test::resultOnEventLoop(provider->transcribe(test::speechTestWav(0.2), config, {}, {}, {}));
    ASSERT_TRUE(timed && timed->ok());
    ASSERT_TRUE(timed->value().wordTimings.has_value());
    EXPECT_EQ(timed->value().wordTimings->size(), 2);
    // Only the first word has a confidence. The second lacks it and still counts as a timed word.
    EXPECT_EQ(timed->value().wordTimings->first().confidence, std::optional(0.9));
    // Neither the config nor the reply names a language, so none is made up.
    EXPECT_FALSE(timed->value().language.has_value());
    const test::RecordedRequest request = server.requests().first();
    EXPECT_EQ(request.header("authorization"), "Bearer groq-key");
    EXPECT_TRUE(request.body.contains("verbose_json"));
    // Checks the raw bytes, so that the brackets in the field name and the value word are sent
    // exactly like this.
    EXPECT_TRUE(request.body.contains("name=\"timestamp_granularities[]\"\r\n\r\nword\r\n"));

    // HTTP counts 201 as a success, but the provider accepts 200 alone. The body of any other
    // reply, even one with a usable text, ends up in the error message.
    auto created = test::resultOnEventLoop(provider->transcribe(test::speechTestWav(0.2), config, {}, {}, {}));
    ASSERT_TRUE(created && !created->ok());
    EXPECT_EQ(created->error().localizedDescription(), QStringLiteral("Transcription failed: API error: {\"text\":\"created\"}"));
}

TEST_F(GroqCloudProviderTests, AKeyNeverTravelsToAnotherServicesHost)
{
    // The route is there to catch a wrong turn: a request sent to Groq by mistake would succeed
    // with "leak" and be counted.
    server.route("POST", "/openai/v1/audio/transcriptions", FakeHttpServer::Response::json(200, QByteArray(R"({"text":"leak"})")));
    // Own key with a plain-http base address: a clear error, and nothing sent to Groq instead.
    settings.ownKey = true;
    settings.byokKey = QStringLiteral("own-key");
    // Names under .invalid are reserved and never resolve, so no real host could be reached even
    // if the request went out.
    settings.byokBaseURLValue = QStringLiteral("http://example.invalid/v1");
    auto provider = makeProvider();
    auto refused = test::resultOnEventLoop(provider->transcribe(test::speechTestWav(0.2), STTProviderConfig{}, {}, {}, {}));
    ASSERT_TRUE(refused && !refused->ok());
    EXPECT_TRUE(refused->error().localizedDescription().contains(QStringLiteral("https")));
    // Managed mode: the own key is not a Groq key.
    settings.ownKey = false;
    // The same provider now runs with ownKey off. The own key is still filled in, yet the error is
    // that no key is configured, so it was not used in place of the empty Groq key.
    auto notGroq = test::resultOnEventLoop(provider->transcribe(test::speechTestWav(0.2), STTProviderConfig{}, {}, {}, {}));
    ASSERT_TRUE(notGroq && !notGroq->ok());
    EXPECT_EQ(notGroq->error().localizedDescription(), QStringLiteral("Provider not ready: API key not configured"));
    // Covers both calls above: each failed before anything was sent.
    EXPECT_EQ(server.requestCount(), 0);
}

TEST_F(GroqCloudProviderTests, ASignedInUserGoesThroughTheManagedBackendAfterOneSharedSelfHeal)
{
    managed.signedIn = true;
    // Holds back the token until release is completed, so that both transcriptions are waiting for
    // it at the same time.
    managed.holdToken = true;
    managed.reply.text = QStringLiteral(" managed ");
    managed.reply.endToEndRttMs = 250;
    managed.reply.processingMs = 300;
    managed.reply.detectedLanguages = {QStringLiteral("fr")};
    auto provider = makeProvider();
    int started = 0;
    std::optional<TranscriptionOutcome> first;
    std::optional<TranscriptionOutcome> second;
    // The pointers are passed as arguments and not captured. Arguments are copied into the
    // coroutine's frame, while captures live in the lambda object, a temporary that is gone once
    // this statement ends and the coroutine is still suspended.
    auto a = [](GroqCloudProvider* p, std::optional<TranscriptionOutcome>* out, int* count) -> QCoro::Task<void> {
        std::function<void()> started = [count] { ++*count; };
        out->emplace(co_await p->transcribe(test::speechTestWav(0.2), STTProviderConfig{}, {}, started, {}));
    }(provider.get(), &first, &started);
    // Starts while the first call still waits for its token, so it has to join that request
    // instead of making one of its own.
    auto b = [](GroqCloudProvider* p, std::optional<TranscriptionOutcome>* out, int* count) -> QCoro::Task<void> {
        std::function<void()> started = [count] { ++*count; };
        out->emplace(co_await p->transcribe(test::speechTestWav(0.2), STTProviderConfig{}, {}, started, {}));
    }(provider.get(), &second, &started);
    managed.release.complete(true);
    // The result of the wait is not needed, because the next line fails if either outcome is
    // missing.
    test::waitUntil([&] { return first.has_value() && second.has_value(); }, 5s);
    ASSERT_TRUE(first && first->ok() && second && second->ok());
    // One token for two transcriptions, while the started callback below still runs once for each
    // of them.
    EXPECT_EQ(managed.issues, 1);
    EXPECT_EQ(started, 2);
    EXPECT_EQ(first->value().text, QStringLiteral("managed"));
    // The config names no language, so the one detected by the backend is reported.
    EXPECT_EQ(first->value().language, std::optional<QString>(QStringLiteral("fr")));
    EXPECT_EQ(first->value().providerInfo.runtime, QStringLiteral("Cloud (Proxy)"));
    EXPECT_EQ(first->value().providerInfo.model, QStringLiteral("whisper-large-v3-turbo"));
    EXPECT_EQ(first->value().latencyDiagnostics->route, QStringLiteral("cloud_proxy"));
    // The round trip is taken over from the reply as it is: 250, even though the processing time
    // given there is the larger 300.
    EXPECT_EQ(first->value().latencyDiagnostics->proxyRttMs, std::optional(250));
    EXPECT_EQ(server.requestCount(), 0);

    // Signed out, nothing saved: unavailable with the reason, and the request says why.
    managed.signedIn = false;
    managed.credentials = false;
    managed.holdToken = false;
    // Initializing succeeds even when no route is usable. That is reported through the status and
    // not as an error.
    ASSERT_TRUE(test::resultOnEventLoop(provider->initialize())->ok());
    EXPECT_EQ(provider->status(), STTProviderStatus::unavailable(QStringLiteral("Managed cloud requires sign-in, or use BYOK key")));
}

TEST_F(GroqCloudProviderTests, MeetingReadinessNamesTheRouteAndLeavesTheLanguageOfLaterRequestsAlone)
{
    settings.groqKey = QStringLiteral("groq-key");
    auto provider = makeProvider();
    STTProviderConfig config;
    config.language = QStringLiteral("en");
    provider->setConfig(config);
    // The meeting language de differs from the configured en on purpose, so that the config check
    // below would notice if it were overwritten.
    auto direct = test::resultOnEventLoop(provider->prepareForMeetingTranscription(QStringLiteral("de")));
    ASSERT_TRUE(direct.has_value());
    EXPECT_EQ(*direct, (MeetingTranscriptionReadiness{MeetingTranscriptionReadiness::Kind::ready,
                                                      MeetingTranscriptionReadiness::Route::directKey, {}}));
    EXPECT_EQ(provider->config().language, QStringLiteral("en"));
    // With a direct key there is no reason to ask the managed backend for a token.
    EXPECT_EQ(managed.issues, 0);

    settings.groqKey.clear();
    settings.ownKey = true;
    // The own key is switched on but empty, and the Groq key is gone, so readiness names the
    // missing key.
    auto missing = test::resultOnEventLoop(provider->prepareForMeetingTranscription(QStringLiteral("de")));
    EXPECT_EQ(missing->kind, MeetingTranscriptionReadiness::Kind::missingApiKey);
    settings.ownKey = false;
    managed.signedIn = true;
    // Signed in, but the token cannot be issued. This must be told apart from a missing key, since
    // the user has none to enter on this route.
    managed.issueSucceeds = false;
    auto unavailable = test::resultOnEventLoop(provider->prepareForMeetingTranscription(QStringLiteral("de")));
    EXPECT_EQ(unavailable->kind, MeetingTranscriptionReadiness::Kind::providerUnavailable);
}

// An own key the locked keyring keeps: readiness counts it without reading it, and the
// transcription that needs it opens the keyring, once. Unlocked, the request carries the key;
// left locked or still waiting, nothing is sent and the failure says why.
TEST_F(GroqCloudProviderTests, AnOwnKeyInTheLockedKeyringIsOpenedByTheTranscriptionThatNeedsIt)
{
    // answer is how the fake keyring responds to being opened, and failure is the text that the
    // error must then contain.
    struct Case {
        UserOpening answer;
        QString failure;  // empty: transcribed
    };
    for (const Case& c : {Case{UserOpening::open, {}}, Case{UserOpening::refused, GroqCloudProvider::kKeyringLeftLockedMessage},
                          Case{UserOpening::waiting, GroqCloudProvider::kKeyringStillWaitingMessage}}) {
        SCOPED_TRACE(c.failure.toStdString());
        // The three cases share one fixture, so recorded requests and the count of openings start
        // again each time. Otherwise the request from the first case would break the zero expected
        // in the others.
        server.clearRequests();
        server.route("POST", "/own/v1/audio/transcriptions", FakeHttpServer::Response::json(200, QByteArray(R"({"text":"kept"})")));
        settings.ownKey = true;
        settings.byokKey.clear();
        // The key is listed as saved but not readable, while byokKey itself is empty. unlockedKeys
        // holds what the keyring hands over once it is open.
        settings.waitingKeys = {SpeechSettings::SavedKey::byok};
        settings.unlockedKeys = {{SpeechSettings::SavedKey::byok, QStringLiteral("own-key")}};
        settings.keyringAnswer = c.answer;
        settings.keyringOpenings = 0;
        auto provider = makeProvider();

        // Asking for the route must work with the keyring locked: it succeeds, says that the key
        // is waiting and leaves apiKey empty.
        const auto route = provider->directRoute(false);
        ASSERT_TRUE(route.ok() && route.value());
        EXPECT_TRUE(route.value()->keyWaitsForKeyring);
        EXPECT_EQ(route.value()->apiKey, QString());
        EXPECT_EQ(settings.keyringOpenings, 0) << "readiness opened the keyring";

        auto outcome = test::resultOnEventLoop(provider->transcribe(test::speechTestWav(0.2), STTProviderConfig{}, {}, {}, {}));
        ASSERT_TRUE(outcome);
        // One opening in every case: a refusal or an answer that stays out must not lead to a
        // second prompt.
        EXPECT_EQ(settings.keyringOpenings, 1);
        if (c.failure.isEmpty()) {
            ASSERT_TRUE(outcome->ok()) << outcome->error().localizedDescription().toStdString();
            EXPECT_EQ(outcome->value().text, QStringLiteral("kept"));
            ASSERT_EQ(server.requestCount(), 1);
            EXPECT_EQ(server.requests().first().header("authorization"), "Bearer own-key");
        } else {
            ASSERT_FALSE(outcome->ok());
            EXPECT_TRUE(outcome->error().localizedDescription().contains(c.failure)) << outcome->error().localizedDescription().toStdString();
            EXPECT_EQ(server.requestCount(), 0);
        }
    }
}

}  // namespace
}  // namespace ploxen
