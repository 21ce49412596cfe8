// The agent runtime's connector and knowledge routes over HTTP, through the real loopback server
// and routes, answered by the real connector manager over the managed backend's connector
// functions (the loopback fake) and by the account's knowledge index, which learns the account's
// items and forgets a connector's items when its link goes away.

#include "app/live/LiveAssistantKnowledge.h"
#include "app/live/LiveConnectors.h"

#include "agent/AgentLoopbackServer.h"
#include "assistant/CloudConnectorManager.h"
#include "platform/HttpClient.h"

#include "support/EventLoop.h"
#include "support/ManagedBackendHarness.h"
#include "support/QtPrinters.h"
#include "support/RealComponents.h"
#include "support/TaskResult.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace ploxen {
namespace {

const QString connectorRoutesToken = QStringLiteral("connector-routes-token");
const QByteArray connectorRoutesActionPath = "/functions/v1/connectors/action";

struct LiveConnectorRoutes : ::testing::Test {
    test::ManagedBackendHarness h;
    QList<QUrl> opened;
    std::unique_ptr<CloudConnectorManager> manager;
    QTemporaryDir folder;
    ManualSerialQueue& queue = h.time.queue(QStringLiteral("connector-routes-index"));
    std::unique_ptr<AssistantLocalMemoryIndex> index;
    std::unique_ptr<AssistantKnowledgeRetrieval> retrieval;
    QList<NoteEntry> notes;
    AgentLoopbackUserRequests userRequests;
    std::unique_ptr<AgentLoopbackRoutes> routes;
    std::unique_ptr<AgentLoopbackServer> server;

    void SetUp() override
    {
        if (!h.unavailable.isEmpty())
            PLOXEN_MISSING_REAL_COMPONENT() << h.unavailable.toStdString();
        h.signIn();
        test::FakeManagedAccount* account = &h.account;
        auto ops = CloudConnectorManager::over(
            *h.client, [account]() -> QCoro::Task<std::optional<QString>> { co_return std::optional<QString>(account->token); },
            [this](const QUrl& url) {
                opened.append(url);
                return true;
            },
            [](Duration) -> QCoro::Task<void> { co_return; });
        VirtualClock* clock = &h.time.clock();
        ops.now = [clock] { return clock->wallNow(); };
        manager = std::make_unique<CloudConnectorManager>(std::move(ops), h.scope);

        index = std::make_unique<AssistantLocalMemoryIndex>(
            AssistantLocalMemoryIndex::Dependencies{.scope = h.scope, .baseFolder = folder.path(), .saveQueue = queue, .clock = &h.time.clock()});
        LiveAssistantKnowledge::forgetItemsOfDisconnectedProviders(*manager, *index, h.scope);
        AssistantKnowledgeRetrieval::Sources sources;
        sources.notes = [this] { return notes; };
        sources.connectorItems = [this](int limit) { return LiveAssistantKnowledge::linkedConnectorItems(*manager, limit); };
        sources.now = [clock] { return Date::fromDateTime(clock->wallNow()); };
        retrieval = std::make_unique<AssistantKnowledgeRetrieval>(std::move(sources), *index, h.scope);
        AssistantKnowledgeResolver::Sources resolved;
        resolved.note = [this](const QUuid& id) -> std::optional<NoteEntry> {
            for (const NoteEntry& note : notes) {
                if (note.id == id)
                    return note;
            }
            return std::nullopt;
        };

        AgentLoopbackRoutes::Operations loopback;
        loopback.searchKnowledge = LiveAssistantKnowledge::seededSearch(
            *retrieval, h.scope, LiveAssistantMemory::knowledgeSearch(*index, h.scope, AssistantKnowledgeResolver(std::move(resolved))));
        LiveConnectors::bindRoutes(loopback, *manager);
        routes = std::make_unique<AgentLoopbackRoutes>(loopback, TuskelAgentWorkspace{}, folder.path(), userRequests, h.time.clock());
        server = std::make_unique<AgentLoopbackServer>([this](AgentLoopbackRequest request) { return routes->route(std::move(request)); });
        ASSERT_TRUE(server->listen(0, connectorRoutesToken));
    }

    void linkAll(const QString& notionStatus = QStringLiteral("connected"))
    {
        QJsonArray all;
        for (const char* p : {"googleCalendar", "outlookCalendar", "slack"})
            all.append(test::FakeSupabaseBackend::connectorState(QString::fromLatin1(p), QStringLiteral("connected"), QStringLiteral("Team A")));
        all.append(test::FakeSupabaseBackend::connectorState(QStringLiteral("notion"), notionStatus, QStringLiteral("Team A")));
        h.backend.setConnectorStatuses({all});
        ASSERT_TRUE(test::finishOnEventLoop(manager->refreshStatesFromCloud()));
    }

    std::pair<int, QJsonObject> call(const QByteArray& method, const QString& path, const QJsonObject& body = {}, const QUrlQuery& query = {})
    {
        HttpRequest request;
        request.method = method;
        request.url = QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(server->port()).arg(path));
        request.url.setQuery(query);
        request.setHeader("Authorization", "Bearer " + connectorRoutesToken.toUtf8());
        if (method == "POST") {
            request.setHeader("Content-Type", "application/json");
            request.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
        }
        request.timeout = std::chrono::seconds(10);
        const auto reply = test::finishOnEventLoop(HttpClient::shared().send(std::move(request)));
        if (!reply)
            return {0, {}};
        return {reply.value().status, QJsonDocument::fromJson(reply.value().body).object()};
    }

    QStringList knowledgeTitles(const QString& query)
    {
        const auto [status, body] = call("GET", QStringLiteral("/knowledge/search"), {}, QUrlQuery{{QStringLiteral("q"), query}});
        EXPECT_EQ(status, 200);
        QStringList titles;
        for (const QJsonValue& item : body.value(QStringLiteral("results")).toArray())
            titles.append(item[QStringLiteral("title")].toString());
        return titles;
    }
};

TEST_F(LiveConnectorRoutes, StatusReportsTheManagersStatesAndWhyARefreshFailed)
{
    linkAll();
    const auto [status, body] = call("GET", QStringLiteral("/connectors/status"));
    ASSERT_EQ(status, 200);
    EXPECT_EQ(body.value(QStringLiteral("success")), QJsonValue(true));
    EXPECT_EQ(body.value(QStringLiteral("message")).toString(), QStringLiteral("Connections checked."));
    EXPECT_TRUE(body.value(QStringLiteral("code")).isNull());
    const QJsonArray items = body.value(QStringLiteral("connectors")).toArray();
    ASSERT_EQ(items.size(), 4);
    const QJsonObject google = items[0].toObject();
    EXPECT_EQ(google.value(QStringLiteral("provider")).toString(), QStringLiteral("googleCalendar"));
    EXPECT_EQ(google.value(QStringLiteral("status")).toString(), QStringLiteral("connected"));
    EXPECT_EQ(google.value(QStringLiteral("connected")), QJsonValue(true));
    EXPECT_EQ(google.value(QStringLiteral("capabilities")).toArray(), (QJsonArray{QStringLiteral("calendar.read"), QStringLiteral("calendar.write")}));
    EXPECT_EQ(google.value(QStringLiteral("providerAccountLabel")).toString(), QStringLiteral("Team A"));
    EXPECT_EQ(google.keys().size(), 10);

    struct ConnectorRoutesStatusCase {
        const char* name;
        std::function<void()> arrange;
        QString code;
        QString message;
    };
    const std::vector<ConnectorRoutesStatusCase> cases{
        {"backend down", [&] { h.backend.failNext("/functions/v1/connectors/status", test::FakeHttpServer::Response::text(500, "down")); },
         QStringLiteral("CONNECTOR_STATUS_UNAVAILABLE"), QStringLiteral("Connection check failed. Open Connections and try again.")},
        {"signed out", [&] { h.account.token.reset(); }, QStringLiteral("CONNECTOR_AUTH_REQUIRED"), QStringLiteral("Sign in to connect your tools.")},
    };
    for (const ConnectorRoutesStatusCase& c : cases) {
        c.arrange();
        const auto [failedStatus, failed] = call("GET", QStringLiteral("/connectors/status"));
        EXPECT_EQ(failedStatus, 200) << c.name;
        EXPECT_EQ(failed.value(QStringLiteral("refreshSucceeded")), QJsonValue(false)) << c.name;
        EXPECT_EQ(failed.value(QStringLiteral("code")).toString(), c.code) << c.name;
        EXPECT_EQ(failed.value(QStringLiteral("message")).toString(), c.message) << c.name;
        EXPECT_EQ(failed.value(QStringLiteral("connectors")).toArray()[3].toObject().value(QStringLiteral("status")).toString(), QStringLiteral("unavailable"))
            << c.name;
    }
}

TEST_F(LiveConnectorRoutes, ASessionOpensTheBrowserSignIn)
{
    EXPECT_EQ(call("POST", QStringLiteral("/connectors/session"), {{QStringLiteral("provider"), QStringLiteral("Notion")}}).first, 400);
    const auto [status, body] = call("POST", QStringLiteral("/connectors/session"), {{QStringLiteral("provider"), QStringLiteral("notion")}});
    ASSERT_EQ(status, 200);
    EXPECT_EQ(body.value(QStringLiteral("success")), QJsonValue(true));
    EXPECT_EQ(body.value(QStringLiteral("displayName")).toString(), QStringLiteral("Notion"));
    EXPECT_EQ(body.value(QStringLiteral("message")).toString(), QStringLiteral("Notion opened in your browser."));
    EXPECT_TRUE(body.value(QStringLiteral("code")).isNull());
    EXPECT_EQ(opened, QList<QUrl>{QUrl(QStringLiteral("https://connect.example.com/start"))});
}

TEST_F(LiveConnectorRoutes, ReadsPassWritesNeedTheUsersCardAndFailuresAreReadByStatus)
{
    linkAll();
    h.backend.setConnectorActionReply(QStringLiteral("notion.search"), {{QStringLiteral("results"), QJsonArray{QStringLiteral("page-1")}}});
    const auto [readStatus, read] = call("POST", QStringLiteral("/connectors/action"),
                                         {{QStringLiteral("provider"), QStringLiteral("notion")},
                                          {QStringLiteral("action"), QStringLiteral("notion.search")},
                                          {QStringLiteral("input"), QJsonObject{{QStringLiteral("query"), QStringLiteral("plan")},
                                                                                {QStringLiteral("confirmed"), true},
                                                                                {QStringLiteral("confirmedActionId"), QStringLiteral("x")},
                                                                                {QStringLiteral("provider"), QStringLiteral("slack")}}}});
    EXPECT_EQ(readStatus, 200);
    EXPECT_EQ(read.value(QStringLiteral("results")).toArray(), QJsonArray{QStringLiteral("page-1")});
    ASSERT_EQ(h.backend.connectorActionBodies().size(), 1);
    EXPECT_EQ(h.backend.connectorActionBodies()[0].value(QStringLiteral("input")).toObject(), (QJsonObject{{QStringLiteral("query"), QStringLiteral("plan")}}));

    const QString slackCard = QStringLiteral("connector_slack_send_message:slack:") + QString(64, QLatin1Char('a'));
    const QJsonObject send{{QStringLiteral("provider"), QStringLiteral("slack")},
                           {QStringLiteral("action"), QStringLiteral("slack.sendMessage")},
                           {QStringLiteral("input"), QJsonObject{{QStringLiteral("channel"), QStringLiteral("C1")}, {QStringLiteral("text"), QStringLiteral("Done")}}},
                           {QStringLiteral("confirmed"), true},
                           {QStringLiteral("idempotency_key"), QStringLiteral(" slack:k1 ")},
                           {QStringLiteral("confirmedActionId"), slackCard}};
    // The runtime's own "confirmed" is no confirmation: nothing reaches the backend.
    EXPECT_EQ(call("POST", QStringLiteral("/connectors/action"), send).first, 409);
    EXPECT_EQ(h.backend.connectorActionBodies().size(), 1);

    auto clicked = userRequests.begin(slackCard);
    EXPECT_EQ(call("POST", QStringLiteral("/connectors/action"), send).first, 200);
    ASSERT_EQ(h.backend.appliedConnectorWrites().size(), 1);
    EXPECT_EQ(h.backend.appliedConnectorWrites()[0].value(QStringLiteral("idempotency_key")).toString(), QStringLiteral("slack:k1"));
    EXPECT_EQ(h.backend.appliedConnectorWrites()[0].value(QStringLiteral("confirmed")), QJsonValue(true));

    struct ConnectorRoutesFailureCase {
        const char* name;
        std::function<void()> arrange;
        int status;
        QString code;
        QString error;
    };
    const QJsonObject listEvents{{QStringLiteral("provider"), QStringLiteral("slack")}, {QStringLiteral("action"), QStringLiteral("slack.listChannels")}};
    const std::vector<ConnectorRoutesFailureCase> cases{
        {"401", [&] { h.backend.failNext(connectorRoutesActionPath, test::FakeHttpServer::Response::text(401, "token expired")); }, 409,
         QStringLiteral("CONNECTOR_REAUTH_REQUIRED"), QStringLiteral("Slack is not connected. Reconnect it in Ploxen Connections.")},
        {"a number holding 401", [&] { h.backend.failNext(connectorRoutesActionPath, test::FakeHttpServer::Response::text(500, "retry_after_ms 14010")); },
         502, QStringLiteral("CONNECTOR_PROVIDER_ERROR"), QStringLiteral("Slack could not complete that request. Try again in a moment.")},
        {"signed out", [&] { h.account.token.reset(); }, 401, QStringLiteral("CONNECTOR_AUTH_REQUIRED"),
         QStringLiteral("Sign in to Ploxen, then open Connections to connect your tools.")},
    };
    for (const ConnectorRoutesFailureCase& c : cases) {
        linkAll();
        c.arrange();
        const auto [status, body] = call("POST", QStringLiteral("/connectors/action"), listEvents);
        EXPECT_EQ(status, c.status) << c.name;
        EXPECT_EQ(body.value(QStringLiteral("code")).toString(), c.code) << c.name;
        EXPECT_EQ(body.value(QStringLiteral("error")).toString(), c.error) << c.name;
    }
}

TEST_F(LiveConnectorRoutes, TheKnowledgeRouteFindsTheAccountsItemsAndForgetsADisconnectedConnectorsItems)
{
    linkAll();
    NoteEntry note;
    note.createdAt = Date::fromDateTime(h.time.clock().wallNow());
    note.text = QStringLiteral("Harbour walk on Sunday");
    notes = {note};
    const ConnectorDeliveryResult sent = test::finishOnEventLoop(
        manager->deliverNote(AssistantConnectorProvider::notion, {QStringLiteral("Harbour plan"), QStringLiteral("Budget for the harbour")},
                             QStringLiteral("page-1"), QStringLiteral("press-1")));
    ASSERT_EQ(sent.kind, ConnectorDeliveryResult::Kind::delivered);

    // Nothing was asked in the chat: the route's own search brings the note and the Notion page.
    QStringList found = knowledgeTitles(QStringLiteral("harbour"));
    EXPECT_EQ(found.size(), 2) << found.join(QLatin1String(" | ")).toStdString();
    EXPECT_TRUE(found.contains(QStringLiteral("Notion: Note created")));

    h.backend.setConnectorStatuses({QJsonArray{test::FakeSupabaseBackend::connectorState(QStringLiteral("notion"), QStringLiteral("disconnected"))}});
    ASSERT_EQ(test::finishOnEventLoop(manager->disconnect(AssistantConnectorProvider::notion)), QStringLiteral("Notion disconnected."));
    EXPECT_TRUE(std::none_of(index->records().cbegin(), index->records().cend(),
                             [](const auto& indexed) { return indexed.record.provider == AssistantConnectorProvider::notion; }));
    // The page's trace stays with the manager, yet it no longer feeds the index.
    EXPECT_EQ(manager->knowledgeEntries().size(), 1);
    found = knowledgeTitles(QStringLiteral("harbour"));
    EXPECT_FALSE(found.contains(QStringLiteral("Notion: Note created")));
    EXPECT_EQ(found.size(), 1);
}

}  // namespace
}  // namespace ploxen
