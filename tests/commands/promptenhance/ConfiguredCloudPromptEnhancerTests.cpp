// Prompt enhancement's configured rung on the wire: the agent's provider asked directly on a
// loopback HTTPS server scripted per path (Anthropic, OpenAI, Google), the managed cloud taking
// over when the key is missing or the provider fails, and no key or error body in a log line.

#include "commands/promptenhance/ConfiguredCloudPromptEnhancer.h"

#include "support/EventLoop.h"
#include "support/FakeHttpServer.h"
#include "support/LogCapture.h"
#include "support/QtPrinters.h"
#include "support/RealComponents.h"
#include "support/TaskResult.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace ploxen {
namespace {

using Response = test::FakeHttpServer::Response;
using Provider = ConfiguredCloudTarget::Provider;

// One easily recognised value for all providers, so a single log search finds a leak from
// whichever of them was asked.
const QString kKey = QStringLiteral("SECRETKEY123");

// Plays the managed cloud. Its text `managed` shows which side answered, and the counter shows how
// often it was asked, even where a test ignores the text.
QCoro::Task<PromptEnhancer::Answer> managedAnswer(int* calls)
{
    ++*calls;
    co_return PromptEnhancer::Answer(TextPolisher::CloudTextCompletionResult{QStringLiteral("managed"), QStringLiteral("managed_cloud_fallback"),
                                                                             QStringLiteral("groq"), QStringLiteral("openai/gpt-oss-120b"),
                                                                             QStringLiteral("managed_proxy")});
}

// Runs the real HTTP client against the scripted HTTPS server. GoogleTest builds a new fixture for
// each test, so routes, recorded requests and `managedCalls` start afresh.
class ConfiguredCloudTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Checked before the server starts, so a machine without usable TLS reports that as the
        // reason and not as a failed start.
        if (const QString reason = test::FakeHttpServer::tlsUnavailableReason(); !reason.isEmpty())
            PLOXEN_MISSING_REAL_COMPONENT() << reason.toStdString();
        // A fatal failure in `SetUp` keeps GoogleTest from running the test body, so no test goes
        // on without its server.
        ASSERT_TRUE(server.start()) << server.errorString().toStdString();
        // The client takes the TLS settings that belong to the fake server, and has to have them
        // before its first request.
        http.setSslConfiguration(test::FakeHttpServer::clientSslConfiguration());
    }

    // Sends one completion through a newly built enhancer and returns whichever answer came back,
    // direct or managed. Empty `model` and blank `key` arguments are allowed and are used to test
    // the defaults and the missing key.
    TextPolisher::CloudTextCompletionResult complete(const QString& provider, const QString& model, const QString& key = kKey)
    {
        ConfiguredCloudPromptEnhancer::Services services;
        services.settings = [=] {
            ConfiguredCloudTarget::Settings settings;
            settings.provider = provider;
            settings.model = model;
            // All three keys are set alike, so `provider` alone decides which service is asked.
            settings.anthropicKey = settings.openAIKey = settings.googleKey = key;
            return settings;
        };
        services.http = &http;
        services.anthropicBaseURL = server.url(QStringLiteral("/")).toString();
        // The OpenAI base address already contains `/v1`, while the other two stop at the root.
        // The routes in the tests show the full paths: `/v1/chat/completions` here, `/v1/messages`
        // and `/v1beta/models/...` for the others.
        services.openAIBaseURL = server.url(QStringLiteral("/v1")).toString();
        services.googleBaseURL = server.url(QStringLiteral("/")).toString();
        // The managed side ignores the completion it is given; what matters is that the call is
        // counted.
        ConfiguredCloudPromptEnhancer enhancer(services, [this](TextPolisher::PromptEnhanceCompletion, CancellationToken) {
            return managedAnswer(&managedCalls);
        });
        // The limit of 2400 set here is what the provider test expects to find in Google's
        // `maxOutputTokens`.
        TextPolisher::PromptEnhanceCompletion completion{QStringLiteral("SYSTEM"), QStringLiteral("USER TEXT"), 0.15, 2400, 1500};
        const PromptEnhancer::Answer answer = test::finishOnEventLoop(enhancer.completeWithPromptEnhanceCloudRoute(completion));
        // `ASSERT_TRUE` cannot be used in a function that returns a value. After a failure an
        // empty result is returned, so the caller's comparisons fail too instead of reading a
        // missing value.
        EXPECT_TRUE(answer.ok());
        return answer.ok() ? answer.value() : TextPolisher::CloudTextCompletionResult{};
    }

    // Must stay above `http`, which is constructed from it: members are initialised in the order
    // of their declaration.
    QtScheduler scheduler;
    HttpClient http{scheduler};
    test::FakeHttpServer server{test::FakeHttpServer::Scheme::Https};
    // Adds up over all `complete` calls within one test.
    int managedCalls = 0;
};

TEST_F(ConfiguredCloudTest, EachProviderGetsItsFormatAndItsReplyIsRead)
{
    // This block comes first in the reply and has no text, so the reader has to look for the
    // `text` block and cannot simply take the first element.
    const QJsonObject tool{{QStringLiteral("type"), QStringLiteral("tool_use")}};
    const QJsonObject text{{QStringLiteral("type"), QStringLiteral("text")}, {QStringLiteral("text"), QStringLiteral("Claude says")}};
    server.route("POST", "/v1/messages", Response::json(200, QJsonDocument(QJsonObject{{QStringLiteral("content"), QJsonArray{tool, text}}})));
    // The spaces around the reply check that the text is trimmed.
    server.route("POST", "/v1/chat/completions",
                 Response::json(200, QByteArray(R"({"choices":[{"message":{"content":" GPT says "},"finish_reason":"stop"}]})")));
    // The text is spread over two candidates; both are read and joined with a line break, giving
    // `one\ntwo`.
    const QByteArray google = R"({"candidates":[{"content":{"parts":[{"text":"one"}]}},{"content":{"parts":[{"text":"two"}]}}]})";
    // The model name contains a space, so this route is only hit if the name is percent-encoded in
    // the path.
    server.route("POST", "/v1beta/models/gemini-2.0-flash%20exp:generateContent", Response::json(200, google));
    test::LogCapture log;

    const auto claude = complete(QStringLiteral("anthropic"), QStringLiteral("claude-sonnet-4-20250514"));
    EXPECT_EQ(claude.text, QStringLiteral("Claude says"));
    // `route` names the provider asked directly, while `backend` names the configured rung.
    EXPECT_EQ(claude.route, QStringLiteral("direct_anthropic"));
    EXPECT_EQ(claude.backend, QStringLiteral("pro_configured_cloud"));
    const auto gpt = complete(QStringLiteral("openai"), QStringLiteral("gpt-5.4-mini"));
    EXPECT_EQ(gpt.text, QStringLiteral("GPT says"));
    const auto gemini = complete(QStringLiteral("google"), QStringLiteral("gemini-2.0-flash exp"));
    EXPECT_EQ(gemini.text, QStringLiteral("one\ntwo"));
    // Confirms that none of the three texts came through the managed side.
    EXPECT_EQ(managedCalls, 0);

    const QList<test::RecordedRequest> sent = server.requests();
    // Has to be fatal, because the checks below index into the list.
    ASSERT_EQ(sent.size(), 3);
    EXPECT_EQ(sent[0].header("x-api-key"), kKey.toUtf8());
    EXPECT_EQ(sent[0].header("anthropic-version"), "2023-06-01");
    // The system prompt travels differently for each provider: a top-level `system` field here,
    // and `systemInstruction` with its parts for Google. For OpenAI the user's text is the second
    // entry of `messages`.
    EXPECT_EQ(sent[0].json().object().value(QStringLiteral("system")).toString(), QStringLiteral("SYSTEM"));
    EXPECT_EQ(sent[1].header("authorization"), "Bearer " + kKey.toUtf8());
    EXPECT_EQ(sent[1].json().object().value(QStringLiteral("messages")).toArray().at(1).toObject().value(QStringLiteral("content")).toString(),
              QStringLiteral("USER TEXT"));
    // Google's key rides in its header, never in the address.
    EXPECT_EQ(sent[2].header("x-goog-api-key"), kKey.toUtf8());
    EXPECT_FALSE(sent[2].target.contains("key="));
    const QJsonObject body = sent[2].json().object();
    EXPECT_EQ(body.value(QStringLiteral("generationConfig")).toObject().value(QStringLiteral("maxOutputTokens")).toInt(), 2400);
    EXPECT_EQ(body.value(QStringLiteral("systemInstruction")).toObject().value(QStringLiteral("parts")).toArray().at(0).toObject()
                  .value(QStringLiteral("text")).toString(),
              QStringLiteral("SYSTEM"));
    EXPECT_FALSE(log.contains(kKey));
    EXPECT_FALSE(log.contains(QStringLiteral("USER TEXT")));
}

TEST_F(ConfiguredCloudTest, AMissingKeyOrAFailedProviderHandsOverToTheManagedCloud)
{
    // The error body repeats the key and the user's text on purpose: if the body were logged, the
    // checks at the end would find it.
    server.route("POST", "/v1/chat/completions", Response::text(401, "bad key SECRETKEY123 and USER TEXT"));
    // The route names the default model, since the Google call below passes an empty one.
    server.route("POST", "/v1beta/models/gemini-2.0-flash:generateContent", Response::text(400, "Bad Request"));
    test::LogCapture log;
    EXPECT_EQ(complete(QStringLiteral("openai"), QStringLiteral("gpt-5.4-mini")).text, QStringLiteral("managed"));
    // The log line keeps provider, model and status, enough to trace the failure without quoting
    // the provider's reply.
    EXPECT_TRUE(log.contains(QStringLiteral("configured cloud failed provider=openai model=gpt-5.4-mini error=OpenAI request failed (401)")));
    EXPECT_EQ(complete(QStringLiteral("google"), QString()).text, QStringLiteral("managed"));
    // A key made of spaces counts as missing. The default model is filled in all the same, as the
    // log line below shows.
    EXPECT_EQ(complete(QStringLiteral("anthropic"), QString(), QStringLiteral("  ")).text, QStringLiteral("managed"));
    EXPECT_TRUE(log.contains(
        QStringLiteral("configured cloud unavailable provider=anthropic model=claude-sonnet-4-20250514 reason=missing_key")));
    // A key that would break its header is never sent.
    EXPECT_EQ(complete(QStringLiteral("openai"), QString(), kKey + QStringLiteral("\r\nX-Injected: 1")).text, QStringLiteral("managed"));
    // Four calls ended at the managed cloud but only two requests reached the server, the 401 and
    // the 400. The blank key and the key with a line break were turned away before sending; in an
    // HTTP header, that break would start a new header line.
    EXPECT_EQ(managedCalls, 4);
    EXPECT_EQ(server.requests().size(), 2);
    EXPECT_FALSE(log.contains(kKey));
    EXPECT_FALSE(log.contains(QStringLiteral("USER TEXT")));
    EXPECT_FALSE(log.contains(QStringLiteral("bad key")));

    // The error returned by `readReply` does include the provider's body, and its code is the HTTP
    // status. That makes the description unfit for the log, where the line above stops after
    // `(401)`.
    const Result<QString, TextCommandError> status = ConfiguredCloudPromptEnhancer::readReply(Provider::openai, HttpResponse{401, {}, "bad key"});
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error(), (TextCommandError{QStringLiteral("PromptEnhancer"), 401, QStringLiteral("OpenAI request failed (401): bad key")}));
}

// Calls the enhancement rung itself, where an HTTP success is not enough: the reply also has to
// pass the checks for enhanced prompts.
TEST_F(ConfiguredCloudTest, TheEnhancementRungKeepsOnlyABriefThatPassesTheGate)
{
    QString full;
    // Builds a brief with all ten headings and one short line under each. The source is only four
    // words long, so no minimum length applies and the headings decide.
    for (const char* title : {"Role", "Goal", "Current Context", "Requested Changes", "Behavioral Rules", "UI / UX Direction",
                              "Technical Constraints", "Validation", "Done Criteria", "Assumptions"})
        full += QStringLiteral("## %1\nKeep it.\n").arg(QLatin1String(title));
    // Wraps a text in the content blocks of an Anthropic reply, so the two scripted answers differ
    // only in their text.
    const auto reply = [](const QString& text) {
        return Response::json(200, QJsonDocument(QJsonObject{
                                       {QStringLiteral("content"), QJsonArray{QJsonObject{{QStringLiteral("type"), QStringLiteral("text")},
                                                                                           {QStringLiteral("text"), text}}}}}));
    };
    // The replies are used up in order: the first call gets a full brief behind a chatty opening,
    // the second a sentence without any headings.
    server.route("POST", "/v1/messages", QList<Response>{reply(QStringLiteral("Sure, here you go:\n") + full), reply(QStringLiteral("Just do it."))});
    ConfiguredCloudPromptEnhancer::Services services;
    services.settings = [] {
        ConfiguredCloudTarget::Settings settings;
        // `claude` is accepted as another name for the provider; the metadata below reports it as
        // `anthropic`. No model is set, so the default one appears there.
        settings.provider = QStringLiteral("claude");
        settings.anthropicKey = kKey;
        return settings;
    };
    services.http = &http;
    services.anthropicBaseURL = server.url(QStringLiteral("/")).toString();
    // No managed handler is given, and none is needed here: a refused reply comes back as an empty
    // optional, not as a managed answer.
    ConfiguredCloudPromptEnhancer enhancer(services, nullptr);
    const auto accepted = test::finishOnEventLoop(enhancer.rewriteViaConfiguredCloud(QStringLiteral("make the button blue"), QStringLiteral("INSTRUCTIONS")));
    ASSERT_TRUE(accepted.has_value());
    // The opening sentence has been removed, so the brief begins with its first heading.
    EXPECT_TRUE(accepted->text.startsWith(QStringLiteral("## Role")));
    EXPECT_EQ(accepted->metadata, (PromptEnhanceExecutionMetadata{QStringLiteral("pro_configured_cloud"), QStringLiteral("anthropic"),
                                                                  QStringLiteral("claude-sonnet-4-20250514"), QStringLiteral("direct_anthropic")}));
    // The test passes neither a token limit nor a temperature, so 2400 and 0.15 are the rung's own
    // values.
    const QJsonObject body = server.requests().at(0).json().object();
    EXPECT_EQ(body.value(QStringLiteral("max_tokens")).toInt(), 2400);
    EXPECT_EQ(body.value(QStringLiteral("temperature")).toDouble(), 0.15);
    // The server answers this one with status 200 as well; it is the gate that turns `Just do it.`
    // into no result.
    EXPECT_FALSE(test::finishOnEventLoop(enhancer.rewriteViaConfiguredCloud(QStringLiteral("make the button blue"), QStringLiteral("I"))).has_value());
}

}  // namespace
}  // namespace ploxen
