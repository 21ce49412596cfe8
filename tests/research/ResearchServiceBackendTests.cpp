// The web lookup chain's cloud providers over the real clients and the loopback backend (https):
// the managed search answers first; when it fails, the compound model answers on the user's own
// Groq key at the backend's OpenAI-compatible endpoint, and its citations become the records.

#include "research/ResearchService.h"

#include "llm/GroqChatClient.h"
#include "research/ResearchConversationContext.h"
#include "support/FakeSettingsServices.h"
#include "support/LogCapture.h"
#include "support/ManagedBackendHarness.h"
#include "support/RealComponents.h"
#include "support/ResearchFixtureRouter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace ploxen {
namespace {

using Response = test::FakeHttpServer::Response;

// Joins the service and its two clients to two local servers. backend plays the managed search and
// the chat endpoint; hosts stands in for the own-key Brave search, the instant answers and
// Wikipedia, so a request that arrives there shows that the chain went on too far. Members are
// destroyed in reverse order, which is why the service comes last, after all it refers to.
class ResearchServiceBackendTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!backend.unavailable.isEmpty())
            PLOXEN_MISSING_REAL_COMPONENT() << backend.unavailable.toStdString();
        // The hosts have to listen first, because their base address is copied into the
        // configuration below.
        ASSERT_TRUE(hosts.start()) << qPrintable(hosts.errorString());
        settingsHarness.make();
        // The account is handed over as a callback, so the client can ask for it when it needs it,
        // and the sign-in may come after the client is built.
        chat = std::make_unique<GroqChatClient>(GroqChatClient::Dependencies{
            *settingsHarness.store, settingsHarness.keychain, *backend.client, backend.http, backend.time.clock(),
            [this] { return &backend.account; }, backend.backend.chatBaseURL() + QStringLiteral("/chat/completions")});
        // Three addresses are turned to the local hosts and the rest keep their live values. A
        // test here for another source would have to redirect its address as well.
        ResearchService::Configuration configuration = ResearchService::Configuration::live();
        for (QUrl* host : {&configuration.braveSearchBase, &configuration.instantAnswerBase, &configuration.wikipediaBase})
            *host = hosts.baseUrl();
        // The last callback returns an empty Brave key, so the own-key provider has nothing to
        // send and the chain goes from the managed search to the compound model.
        service = std::make_unique<ResearchService>(configuration,
                                                    ResearchService::Operations::over(*backend.client, *chat, [] { return QString(); }),
                                                    backend.time.clock(), context, backend.scope);
        backend.signIn();
        ASSERT_TRUE(backend.issue().ok());
    }

    // Runs one web lookup to its end. The 4000 ms are the budget given to the service, while the
    // 20 seconds bound how long the test itself waits.
    Result<QList<PaperResult>, ResearchError> lookUp(const QString& topic, int limit = 5)
    {
        return test::finishOnEventLoop(service->search(ResearchIntent{topic, limit, ResearchSource::web, ResearchIntentKind::lookup}, 4000),
                                       std::chrono::seconds(20));
    }
    QList<test::RecordedRequest> managed() { return backend.backend.requestsTo("/functions/v1/web-search"); }
    QList<test::RecordedRequest> compound() { return backend.backend.requestsTo("/openai/v1/chat/completions"); }

    test::ManagedBackendHarness backend;
    test::SettingsStoreHarness settingsHarness;
    test::FakeHttpServer hosts;
    ResearchConversationContext context{backend.scope, backend.time.clock()};
    std::unique_ptr<GroqChatClient> chat;
    std::unique_ptr<ResearchService> service;
};

TEST_F(ResearchServiceBackendTest, TheManagedSearchAnswersFirstWithItsHits)
{
    backend.backend.setWebSearchReply(R"json({"results":[
        {"title":"Espresso grinders compared","url":"https://coffee.example/grinders","snippet":"Burr sizes"},
        {"title":"A script","url":"javascript:alert(1)","snippet":"x"}],"total":2})json");
    test::LogCapture log;
    // The spaces around the topic are there to be trimmed: the request below carries the bare
    // words, and the limit arrives unchanged as max_results 3.
    const auto found = lookUp(QStringLiteral(" espresso grinders "), 3);
    ASSERT_TRUE(found.ok()) << found.error().description().toStdString();
    // The hit with a script address is no record.
    ASSERT_EQ(found.value().size(), 1);
    EXPECT_EQ(found.value()[0].title, QStringLiteral("Espresso grinders compared"));
    EXPECT_EQ(found.value()[0].url, QUrl(QStringLiteral("https://coffee.example/grinders")));
    ASSERT_EQ(managed().size(), 1);
    EXPECT_EQ(managed()[0].json().object(),
              (QJsonObject{{QStringLiteral("query"), QStringLiteral("espresso grinders")}, {QStringLiteral("max_results"), 3}}));
    EXPECT_TRUE(compound().isEmpty());
    EXPECT_TRUE(log.contains({QStringLiteral("searchWeb used managed_brave sources (1)")}));
    // The log may name the provider and the number of sources, but no word of the topic.
    EXPECT_FALSE(log.texts().join(QLatin1Char('\n')).contains(QStringLiteral("espresso")));
}

TEST_F(ResearchServiceBackendTest, AFailingManagedSearchGivesWayToTheCompoundModelOnTheOwnKey)
{
    // The compound model is asked with this key, so it has to be in the settings before the chain
    // runs.
    settingsHarness.store->groqApiKey.set(backend.backend.ownApiKey());
    struct Case {
        const char* name;
        std::function<void()> script;
    };
    // An error status and a well-formed reply without hits lead to the same place: the next
    // provider is asked in both cases.
    const QList<Case> cases = {
        {"a 503", [this] { backend.backend.failNext("/functions/v1/web-search", Response::json(503, QByteArray(R"({"error":"busy"})"))); }},
        {"no hits", [this] { backend.backend.setWebSearchReply(R"({"results":[]})"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Requests of the previous case would otherwise be counted again, and the check for
        // exactly one compound request would fail.
        backend.backend.server().clearRequests();
        c.script();
        // The second citation has no title and no snippet; its record is expected to take the
        // title Source.
        backend.backend.setChatReplies({R"({"choices":[{"message":{"content":"Grinders matter."}}],
            "citations":[{"url":"https://coffee.example/a","title":"A","snippet":"s"},{"url":"https://coffee.example/b"}]})"});
        test::LogCapture log;
        const auto found = lookUp(QStringLiteral("espresso grinders"));
        ASSERT_TRUE(found.ok()) << found.error().description().toStdString();
        ASSERT_EQ(found.value().size(), 2);
        EXPECT_EQ(found.value()[0].url, QUrl(QStringLiteral("https://coffee.example/a")));
        EXPECT_EQ(found.value()[1].title, QStringLiteral("Source"));
        // This proves just that the managed search was tried before the compound model answered.
        // How many requests it took is left open.
        EXPECT_FALSE(managed().isEmpty());
        ASSERT_EQ(compound().size(), 1);
        EXPECT_EQ(compound()[0].header("authorization"), "Bearer " + backend.backend.ownApiKey().toUtf8());
        const QJsonObject sent = compound()[0].json().object();
        EXPECT_EQ(sent.value(QStringLiteral("model")).toString(), QStringLiteral("groq/compound-mini"));
        EXPECT_EQ(sent.value(QStringLiteral("max_tokens")).toInt(), ResearchService::kCompoundMaximumTokens);
        EXPECT_TRUE(log.contains({QStringLiteral("searchWeb used groq_compound sources (2)")}));
        EXPECT_TRUE(hosts.requests().isEmpty()) << "no own Brave key, and the chain ended before the instant answers";
    }
}

}  // namespace
}  // namespace ploxen
