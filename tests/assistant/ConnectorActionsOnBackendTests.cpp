// The connectors over the managed backend's connector functions (the loopback fake): confirmed,
// keyed writes, the refusals made before any call, failures read by status, the destination
// listings, the readiness test and the per-account trace of what was written.

#include "assistant/CloudConnectorManager.h"

#include "support/LogCapture.h"
#include "support/ManagedBackendHarness.h"
#include "support/QtPrinters.h"
#include "support/RealComponents.h"

#include <QJsonArray>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace ploxen {
namespace connectorBackendTests {

using Provider = AssistantConnectorProvider;
using Kind = ConnectorDeliveryResult::Kind;
using Response = test::FakeHttpServer::Response;
using Backend = test::FakeSupabaseBackend;

// Has to come before any use of manager in a test: when the harness is unavailable, SetUp returns
// early and manager is still null. The macro ends in an open stream expression, so the caller
// supplies the semicolon and may add more text to the reason.
#define REQUIRE_CONNECTOR_BACKEND(h)                 \
    if (!(h).unavailable.isEmpty())                  \
    PLOXEN_MISSING_REAL_COMPONENT() << (h).unavailable.toStdString()

// Fixture that runs a real CloudConnectorManager against the harness's fake backend. The manager's
// surroundings are handed in as callbacks: the token comes from the harness account, URLs go into
// a list, waits end at once and the time is the virtual clock's. Tests set the fake's replies,
// drive the manager through run(), then compare its answers with the request bodies the fake kept.
struct ConnectorBackend : ::testing::Test {
    // Declared before manager so that it is destroyed after it: the manager's callbacks hold raw
    // pointers to this harness's account and clock, and over() is given its client.
    test::ManagedBackendHarness h;
    QList<QUrl> opened;
    std::unique_ptr<CloudConnectorManager> manager;
    // The path under which failNext queues a failure, so that it hits a connector action and not
    // some other request.
    const QByteArray actionPath = "/functions/v1/connectors/action";

    void SetUp() override
    {
        if (!h.unavailable.isEmpty())
            return;
        // Signing in first gives the account a token and a user before the manager is built on the
        // harness's scope.
        h.signIn();
        // The token callback keeps a pointer to the account and reads the token when it is called,
        // not now. That is how a later h.account.token.reset() makes an existing manager behave as
        // signed out.
        test::FakeManagedAccount* account = &h.account;
        auto ops = CloudConnectorManager::over(
            *h.client,
            // A copy: GCC 12 moves from a member named in co_return.
            [account]() -> QCoro::Task<std::optional<QString>> { co_return std::optional<QString>(account->token); },
            [this](const QUrl& url) {
                opened.append(url);
                return true;
            },
            [](Duration) -> QCoro::Task<void> { co_return; });
        VirtualClock* clock = &h.time.clock();
        // Ages are measured on the virtual clock, so a status dated eight days back from that
        // clock is eight days old however long the test takes to run.
        ops.now = [clock] { return clock->wallNow(); };
        manager = std::make_unique<CloudConnectorManager>(std::move(ops), h.scope);
    }

    // Makes the fake report all four providers as connected under one account label and has the
    // manager read that. It returns void because gtest's ASSERT macros need a void function.
    void connectAll(const QString& label = QStringLiteral("Team A"))
    {
        QJsonArray all;
        for (const char* p : {"googleCalendar", "outlookCalendar", "notion", "slack"})
            all.append(Backend::connectorState(QString::fromLatin1(p), QStringLiteral("connected"), label));
        // The reply is a list holding one status array, which is why the array is wrapped in
        // braces.
        h.backend.setConnectorStatuses({all});
        ASSERT_TRUE(test::finishOnEventLoop(manager->refreshStatesFromCloud()));
    }

    // Test bodies are not coroutines, so this turns the event loop until the task finishes and
    // hands back its result by value.
    template <typename T>
    T run(QCoro::Task<T> task)
    {
        return test::finishOnEventLoop(std::move(task));
    }

    // The bodies of the action requests that reached the fake, reads included.
    // appliedConnectorWrites() is narrower: a write repeated under the same key appears there
    // once.
    QList<QJsonObject> actions() const { return h.backend.connectorActionBodies(); }
};

// Follows writes from the manager's call to the body the fake applied. The press id passed in is
// what separates a retry from a new message: the same id twice is applied once, while a new id
// with the same text is applied again.
TEST_F(ConnectorBackend, EveryWriteIsConfirmedAndKeyedSoOnePressIsAppliedOnceAndAnotherPressAgain)
{
    REQUIRE_CONNECTOR_BACKEND(h);
    connectAll();
    const ConnectorNotePayload note{QStringLiteral("Plan"), QStringLiteral("Ship it")};
    // Both rounds use "press-1". The second is still answered as delivered, with the same
    // sentence, so a retry looks like a success to the user although nothing new is written.
    for (int i = 0; i < 2; ++i) {
        const ConnectorDeliveryResult sent = run(manager->deliverNote(Provider::notion, note, QStringLiteral(" page-1 "), QStringLiteral("press-1")));
        EXPECT_EQ(sent.kind, Kind::delivered);
        EXPECT_EQ(sent.message, QStringLiteral("Notion note created."));
    }
    // Two deliveries, one applied write: this shows that both carried the same key. It is an
    // ASSERT because first() on an empty list is undefined.
    ASSERT_EQ(h.backend.appliedConnectorWrites().size(), 1);
    const QJsonObject body = h.backend.appliedConnectorWrites().first();
    EXPECT_EQ(body.value(QStringLiteral("confirmed")), QJsonValue(true));
    // The whole object is compared, so an extra field would fail too. The destination went in as "
    // page-1 " and arrives trimmed.
    EXPECT_EQ(body.value(QStringLiteral("input")).toObject(),
              (QJsonObject{{QStringLiteral("title"), QStringLiteral("Plan")}, {QStringLiteral("content"), QStringLiteral("Ship it")},
                           {QStringLiteral("destination"), QStringLiteral("page-1")}}));
    // The key is a readable prefix followed by 64 lower-case hex digits. Neither the press id nor
    // the note's text stands in it in plain form.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^notion:page:[0-9a-f]{64}$")).match(body.value(QStringLiteral("idempotency_key")).toString()).hasMatch());

    // The same words sent again by a new press are a new message.
    ASSERT_EQ(run(manager->sendSlackMessage(QStringLiteral("C1"), QStringLiteral("Done"), QStringLiteral("https://x.slack.com/archives/C1/p1712345678123456"),
                                            QStringLiteral("press-2")))
                  .kind,
              Kind::delivered);
    // Same channel and same text as the message before, but another press id and no thread link.
    ASSERT_EQ(run(manager->sendSlackMessage(QStringLiteral("C1"), QStringLiteral("Done"), std::nullopt, QStringLiteral("press-3"))).kind, Kind::delivered);
    // One note and two Slack messages make three. The indexes 1 and 2 below rely on this count and
    // on the writes being kept in order.
    ASSERT_EQ(h.backend.appliedConnectorWrites().size(), 3);
    // The thread is taken from the message link: the digits after the "p", 1712345678123456, get a
    // dot before the last six and become 1712345678.123456.
    EXPECT_EQ(h.backend.appliedConnectorWrites()[1].value(QStringLiteral("input")).toObject().value(QStringLiteral("threadTs")),
              QJsonValue(QStringLiteral("1712345678.123456")));
    // Without a link the field is left out altogether, not sent as null or as an empty string.
    EXPECT_FALSE(h.backend.appliedConnectorWrites()[2].value(QStringLiteral("input")).toObject().contains(QStringLiteral("threadTs")));

    // A start in UTC keeps the expected strings below the same on a machine in any time zone.
    const QDateTime start = QDateTime::fromString(QStringLiteral("2026-06-15T19:00:00Z"), Qt::ISODate);
    const ConnectorDeliveryResult event =
        run(manager->deliverCalendarEvent(Provider::outlookCalendar, {QStringLiteral("Review"), start, start.addSecs(1800), std::nullopt}, QStringLiteral("press-4")));
    EXPECT_EQ(event.message, QStringLiteral("Outlook Calendar event synced."));
    const QJsonObject input = h.backend.appliedConnectorWrites().last().value(QStringLiteral("input")).toObject();
    EXPECT_EQ(input.value(QStringLiteral("startDate")), QJsonValue(QStringLiteral("2026-06-15T19:00:00.000Z")));
    // 1800 seconds after 19:00 is 19:30. Both ends are written in UTC with milliseconds, even when
    // these are zero.
    EXPECT_EQ(input.value(QStringLiteral("endDate")), QJsonValue(QStringLiteral("2026-06-15T19:30:00.000Z")));
    // Absent notes are sent as an empty string. A missing key would read as an undefined JSON
    // value and would not equal this one.
    EXPECT_EQ(input.value(QStringLiteral("notes")), QJsonValue(QString()));
    // The value is not pinned to a zone; it just has to be there.
    EXPECT_FALSE(input.value(QStringLiteral("timeZone")).toString().isEmpty());
    EXPECT_TRUE(h.backend.appliedConnectorWrites().last().value(QStringLiteral("idempotency_key")).toString().startsWith(QStringLiteral("calendar:outlookCalendar:")));
}

// Checks that input the manager can judge by itself is refused locally. The providers are all
// connected first, so a refusal comes from the input or the provider's abilities and not from a
// missing connection.
TEST_F(ConnectorBackend, RefusalsAndMissingInputAnswerBeforeAnyCall)
{
    REQUIRE_CONNECTOR_BACKEND(h);
    connectAll();
    struct RefusalCase {
        const char* name;
        // Held as a function so that the task is created inside the loop, one case at a time, and
        // not while the table is being built.
        std::function<QCoro::Task<ConnectorDeliveryResult>()> deliver;
        Kind kind;
        QString message;
    };
    // The order of the checks matters to the user: with both channel and text blank, the answer is
    // about the channel. A text holding just a line break counts as empty, and a destination of
    // spaces counts as none.
    const std::vector<RefusalCase> cases{
        {"blank Notion destination", [&] { return manager->deliverNote(Provider::notion, {QStringLiteral("t"), QStringLiteral("b")}, QStringLiteral("  "), {}); },
         Kind::unavailable, QStringLiteral("Choose a Notion destination before creating the page.")},
        {"note to Slack", [&] { return manager->deliverNote(Provider::slack, {QStringLiteral("t"), QStringLiteral("b")}, QStringLiteral("d"), {}); },
         Kind::unavailable, QStringLiteral("Slack does not support note writes.")},
        {"no channel, no text", [&] { return manager->sendSlackMessage(QStringLiteral(" "), QStringLiteral(" "), std::nullopt, {}); }, Kind::unavailable,
         QStringLiteral("Choose a Slack channel before sending.")},
        {"no text", [&] { return manager->sendSlackMessage(QStringLiteral("C1"), QStringLiteral("\n"), std::nullopt, {}); }, Kind::unavailable,
         QStringLiteral("Message is empty.")},
        {"event to Notion", [&] { return manager->deliverCalendarEvent(Provider::notion, {}, {}); }, Kind::unavailable,
         QStringLiteral("Use Notion note sync for event notes.")},
        {"event to Slack", [&] { return manager->deliverCalendarEvent(Provider::slack, {}, {}); }, Kind::unavailable,
         QStringLiteral("Slack does not support calendar event sync.")},
    };
    for (const RefusalCase& c : cases) {
        const ConnectorDeliveryResult result = run(c.deliver());
        EXPECT_EQ(result.kind, c.kind) << c.name;
        EXPECT_EQ(result.message, c.message) << c.name;
    }
    // deliverTask returns its result directly, not as a task, so it needs no run().
    EXPECT_EQ(manager->deliverTask(Provider::slack, {}).message, QStringLiteral("Slack does not support task writes."));
    // The generic call refuses an unconfirmed or unkeyed write; a write named for another
    // provider is a read.
    const auto unconfirmed = run(manager->performConnectorAction(Provider::slack, QStringLiteral("slack.sendMessage"), {}, QStringLiteral("k"), false));
    EXPECT_EQ(unconfirmed.error().description, QStringLiteral("Slack needs confirmation before Ploxen can write."));
    // The reverse case: confirmed, but with a key of spaces, which counts as no key.
    const auto unkeyed = run(manager->performConnectorAction(Provider::slack, QStringLiteral("slack.sendMessage"), {}, QStringLiteral("  "), true));
    EXPECT_EQ(unkeyed.error().description, QStringLiteral("CONNECTOR_IDEMPOTENCY_REQUIRED"));
    // Checked before the one call that does go out, since that call adds a body to the same list.
    EXPECT_TRUE(actions().isEmpty());
    EXPECT_TRUE(run(manager->performConnectorAction(Provider::notion, QStringLiteral("calendar.createEvent"), {}, std::nullopt, false)).ok());
    // The count goes from 0 to 1, which also shows that the empty list above was not due to the
    // fake recording nothing.
    EXPECT_EQ(actions().size(), 1);
}

// Each case queues one failing reply, sends a Slack message into it and checks the sentence shown,
// the reconnect flag and the log. The sentences are fixed texts, so words from the reply such as
// "token expired" do not reach the user.
TEST_F(ConnectorBackend, FailuresAreReadByStatusAndNeverShowTheBody)
{
    REQUIRE_CONNECTOR_BACKEND(h);
    connectAll(QStringLiteral("Workspace"));
    struct FailureCase {
        const char* name;
        Response response;
        QString message;
        // Whether this failure must also leave the provider flagged as needing reconnect, beyond
        // the message returned.
        bool marksReauth;
    };
    // The second case guards against searching the body for a status: "14010" contains the digits
    // 401, yet the reply is a 500 and must not ask for a reconnect. The fourth is a 200 whose body
    // is an array, which counts as a failure because an object is expected.
    const std::vector<FailureCase> cases{
        {"401", Response::text(401, "token expired"), QStringLiteral("Slack needs reconnect before Ploxen can use it."), true},
        {"a number holding 401", Response::text(500, "busy, retry_after_ms 14010"),
         QStringLiteral("Slack could not complete that request. Try again in a moment."), false},
        {"not connected", Response::json(409, QByteArray(R"({"message":"Slack is not connected"})")),
         QStringLiteral("Slack needs reconnect before Ploxen can use it."), true},
        {"no JSON object", Response::json(200, QByteArray("[1]")), QStringLiteral("Slack could not complete that request. Try again in a moment."), false},
        {"destination", Response::json(422, QByteArray(R"({"message":"destination missing"})")),
         QStringLiteral("Choose a Notion destination before creating the page."), false},
    };
    int press = 0;
    for (const FailureCase& c : cases) {
        // Connects afresh for each case. The 401 case leaves Slack flagged for reconnect, and
        // without this the next case, which expects no flag, would start with it set.
        connectAll(QStringLiteral("Workspace"));
        h.backend.failNext(actionPath, c.response);
        // Created after the refresh and anew in each round, so the count below covers this one
        // delivery.
        test::LogCapture log;
        // The counter gives every case its own press id, so no case can pass as a repeat of an
        // earlier one.
        const ConnectorDeliveryResult result =
            run(manager->sendSlackMessage(QStringLiteral("C1"), QStringLiteral("hello\nthere"), std::nullopt, QString::number(++press)));
        EXPECT_EQ(result.kind, Kind::failed) << c.name;
        EXPECT_EQ(result.message, c.message) << c.name;
        const AssistantConnectorState slack = manager->state(Provider::slack);
        EXPECT_EQ(slack.needsReauth, c.marksReauth) << c.name;
        if (c.marksReauth) {
            EXPECT_EQ(slack.detail, QStringLiteral("Reconnect this tool to keep using it."));
            // Flagging the provider keeps the account label, so the user can still see which
            // workspace to reconnect.
            EXPECT_EQ(slack.providerAccountLabel, QStringLiteral("Workspace"));
        }
        EXPECT_EQ(log.count({QStringLiteral("[CONNECTOR_EXECUTION_RESULT] provider=slack status=failed error=")}), 1) << c.name;
    }
    EXPECT_TRUE(h.backend.appliedConnectorWrites().isEmpty());

    // From here the token callback answers nullopt. Notion was reported connected by the last
    // refresh, but the missing sign-in decides the answer.
    h.account.token.reset();
    EXPECT_EQ(run(manager->deliverNote(Provider::notion, {QStringLiteral("t"), QStringLiteral("b")}, QStringLiteral("p"), {})).message,
              QStringLiteral("Sign in to Ploxen, then open Connections to connect your tools."));
}

TEST_F(ConnectorBackend, ListingsReadTheAnswerShapesAndClampTheirLimits)
{
    REQUIRE_CONNECTOR_BACKEND(h);
    connectAll();
    // The reply mixes title shapes. For db1 the pieces are trimmed and joined without a space: "
    // ", "Tasks" and " 2026" give "Tasks2026". For pg1 the title is empty, so the text of another
    // property serves, and with no object type it is a page. Entries with a blank or missing id
    // are dropped, so five results give three options.
    h.backend.setConnectorActionReply(QStringLiteral("notion.search"), QJsonDocument::fromJson(R"({"data":{"results":[
        {"id":"db1","object":"database","title":[{"plain_text":"  "},{"text":{"content":"Tasks"}},{"plain_text":" 2026"}]},
        {"id":"pg1","properties":{"Name":{"title":[]},"Other":{"rich_text":[{"plain_text":"Roadmap"}]}}},
        {"id":"  "},
        {"object":"page"},
        {"id":"db2","object":"database","title":[]}
    ]}})").object());
    const auto notion = run(manager->searchNotionDestinations(QStringLiteral("  road "), 50));
    ASSERT_TRUE(notion.ok());
    EXPECT_EQ(notion.value(), (QList<ConnectorPickerOption>{{QStringLiteral("db1"), QStringLiteral("Tasks2026"), QStringLiteral("Database"), QStringLiteral("db1")},
                                                            {QStringLiteral("pg1"), QStringLiteral("Roadmap"), QStringLiteral("Page"), QStringLiteral("pg1")},
                                                            {QStringLiteral("db2"), QStringLiteral("Untitled database"), QStringLiteral("Database"), QStringLiteral("db2")}}));
    // The query is trimmed and the requested 50 is cut to the upper limit of 20.
    EXPECT_EQ(actions().last().value(QStringLiteral("input")).toObject(),
              (QJsonObject{{QStringLiteral("query"), QStringLiteral("road")}, {QStringLiteral("limit"), 20}}));

    // C2 has no name, so its normalized name is used. For C3 "is_private" is the string "yes", not
    // the boolean true, so it is listed as an ordinary channel. The last entry has no id and is
    // dropped.
    h.backend.setConnectorActionReply(QStringLiteral("slack.listChannels"), QJsonDocument::fromJson(R"({"data":{"channels":[
        {"id":"C1","name":"general"},{"id":"C2","name_normalized":"team","is_private":true},{"id":"C3","is_private":"yes","name":"x"},{"name":"orphan"}
    ]}})").object());
    const auto slack = run(manager->listSlackChannels(0));
    ASSERT_TRUE(slack.ok());
    EXPECT_EQ(slack.value(), (QList<ConnectorPickerOption>{{QStringLiteral("C1"), QStringLiteral("#general"), QStringLiteral("Channel"), QStringLiteral("C1")},
                                                           {QStringLiteral("C2"), QStringLiteral("#team"), QStringLiteral("Private channel"), QStringLiteral("C2")},
                                                           {QStringLiteral("C3"), QStringLiteral("#x"), QStringLiteral("Channel"), QStringLiteral("C3")}}));
    // A limit of 0 is raised to 1.
    EXPECT_EQ(actions().last().value(QStringLiteral("input")).toObject().value(QStringLiteral("limit")), QJsonValue(1));
    // Here "data" is a string where an object is expected. The listing reads this as no channels,
    // not as an error, and the requested 500 is cut to 100.
    h.backend.setConnectorActionReply(QStringLiteral("slack.listChannels"), QJsonObject{{QStringLiteral("data"), QStringLiteral("none")}});
    EXPECT_TRUE(run(manager->listSlackChannels(500)).value().isEmpty());
    EXPECT_EQ(actions().last().value(QStringLiteral("input")).toObject().value(QStringLiteral("limit")), QJsonValue(100));
}

// The test never refreshes the states itself: testConnectionSentence has to learn the status from
// the backend, and then decides whether a read is sent at all. Google Calendar is connected,
// Notion needs a new sign-in and Slack is missing from the reply.
TEST_F(ConnectorBackend, TheReadinessTestReadsHarmlesslyOnlyWhatTheBackendCallsConnected)
{
    REQUIRE_CONNECTOR_BACKEND(h);
    h.backend.setConnectorStatuses({QJsonArray{Backend::connectorState(QStringLiteral("googleCalendar"), QStringLiteral("connected")),
                                               Backend::connectorState(QStringLiteral("notion"), QStringLiteral("reauth_required"))}});
    EXPECT_EQ(run(manager->testConnectionSentence(Provider::googleCalendar)), QStringLiteral("Google Calendar test passed."));
    const QJsonObject read = actions().last();
    EXPECT_EQ(read.value(QStringLiteral("action")), QJsonValue(QStringLiteral("calendar.listEvents")));
    // A read carries no confirmation field, unlike the writes.
    EXPECT_FALSE(read.contains(QStringLiteral("confirmed")));
    const QJsonObject input = read.value(QStringLiteral("input")).toObject();
    const QDateTime from = QDateTime::fromString(input.value(QStringLiteral("timeMin")).toString(), Qt::ISODateWithMs);
    // The window asked for is exactly one day, 24 * 3600 = 86400 seconds.
    EXPECT_EQ(from.secsTo(QDateTime::fromString(input.value(QStringLiteral("timeMax")).toString(), Qt::ISODateWithMs)), 86400);
    // The limit is the string "1" here, while the destination listings send a number; the
    // comparison tells the two apart.
    EXPECT_EQ(input.value(QStringLiteral("limit")), QJsonValue(QStringLiteral("1")));
    // A passed test also counts as a sync and stamps the provider's state.
    EXPECT_TRUE(manager->state(Provider::googleCalendar).lastSyncedAt.has_value());

    // Taken after the calendar read, so the check at the end shows that the other two providers
    // were answered without an action request.
    const qsizetype before = actions().size();
    EXPECT_EQ(run(manager->testConnectionSentence(Provider::notion)), QStringLiteral("Notion needs reconnect."));
    EXPECT_EQ(run(manager->testConnectionSentence(Provider::slack)), QStringLiteral("Slack is not connected yet."));
    EXPECT_EQ(actions().size(), before);
}

// Writes leave entries that belong to the account in scope. The test writes as one account,
// switches to a second, which must see nothing, and goes back to find the first account's entries
// unchanged.
TEST_F(ConnectorBackend, TheTraceOfWritesBelongsToTheAccountThatWroteThem)
{
    REQUIRE_CONNECTOR_BACKEND(h);
    connectAll();
    // Copied by value, because the second sign-in puts another user into h.account.
    const QUuid first = *h.account.userID;
    ASSERT_EQ(run(manager->deliverNote(Provider::notion, {QStringLiteral("Plan"), QStringLiteral("b")}, QStringLiteral("p"), QStringLiteral("n1"))).kind,
              Kind::delivered);
    ASSERT_EQ(run(manager->sendSlackMessage(QStringLiteral("C1"), QStringLiteral(" Hi "), std::nullopt, QStringLiteral("n2"))).kind, Kind::delivered);
    // A limit of 0 still returns one record, and of the two writes it is the later one, the Slack
    // message.
    const QList<AssistantKnowledgeRecord> snapshot = manager->knowledgeSnapshot(0);
    ASSERT_EQ(snapshot.size(), 1);
    EXPECT_EQ(snapshot.first().title, QStringLiteral("Slack: Slack message sent"));
    EXPECT_EQ(snapshot.first().snippet, QStringLiteral("Hi"));
    EXPECT_EQ(snapshot.first().sourceDomain, AssistantKnowledgeDomain::connector);
    EXPECT_TRUE(snapshot.first().sourceRef.startsWith(QStringLiteral("connector:slack:message:")));
    // A copy to compare with after the switch there and back.
    const QList<ConnectorKnowledgeEntry> written = manager->knowledgeEntries();

    h.signIn(QStringLiteral("bob@example.com"));
    test::finishOnEventLoop(manager->refreshStatesFromCloud());
    EXPECT_TRUE(manager->knowledgeEntries().isEmpty());
    EXPECT_TRUE(manager->knowledgeSnapshot().isEmpty());

    // Moves just the scope back, without a new sign-in or refresh, so the entries must have been
    // kept for that account while the other was active.
    h.scope.transition(first);
    EXPECT_EQ(manager->knowledgeEntries(), written);
}

// One status reply drives capabilities, freshness, sources and user texts: Google Calendar
// connected, Slack connected but last checked eight days ago, Notion unavailable and Outlook
// Calendar not mentioned.
TEST_F(ConnectorBackend, CapabilitiesAndSourcesFollowTheConnectedProviders)
{
    REQUIRE_CONNECTOR_BACKEND(h);
    const QString eightDaysAgo = h.time.clock().wallNow().addDays(-8).toUTC().toString(Qt::ISODateWithMs);
    QJsonObject stale = Backend::connectorState(QStringLiteral("slack"), QStringLiteral("connected"));
    stale.insert(QStringLiteral("lastCheckedAt"), eightDaysAgo);
    h.backend.setConnectorStatuses({QJsonArray{Backend::connectorState(QStringLiteral("googleCalendar"), QStringLiteral("connected")), stale,
                                               Backend::connectorState(QStringLiteral("notion"), QStringLiteral("unavailable"))}});
    ASSERT_TRUE(run(manager->refreshStatesFromCloud()));
    // Started after the refresh so that the two hasCapability calls below account for the two
    // matching log entries.
    test::LogCapture log;
    EXPECT_TRUE(manager->hasCapability(ConnectorCapability::chatWrite));
    EXPECT_FALSE(manager->hasCapability(ConnectorCapability::tasksWrite));
    // Slack's abilities still count although its status is old; Notion, being unavailable, adds
    // none.
    EXPECT_EQ(log.count({QStringLiteral("caps=googleCalendar:calendar.read,googleCalendar:calendar.write,slack:chat.read,slack:chat.write")}), 2);
    EXPECT_EQ(manager->knowledgeSyncState(Provider::slack), AssistantKnowledgeSyncState::stale);
    // Freshness falls in a line over 14 days: 1 - 8/14 is about 0.4286. The comparison has a
    // tolerance because the score is computed from a time difference.
    EXPECT_NEAR(manager->freshnessScore(Provider::slack), 1.0 - 8.0 / 14.0, 1e-6);
    EXPECT_EQ(manager->knowledgeSyncState(Provider::googleCalendar), AssistantKnowledgeSyncState::fresh);
    EXPECT_DOUBLE_EQ(manager->freshnessScore(Provider::googleCalendar), 0.8);
    EXPECT_DOUBLE_EQ(manager->freshnessScore(Provider::notion), 0.1);
    QStringList names;
    for (const AssistantIndexedSourceSnapshot& source : manager->indexedSourceSnapshots())
        names << AssistantConnectorProviders::displayName(source.provider);
    // Notion is listed although it is unavailable, while Outlook Calendar, absent from the reply,
    // is not. The order is not that of the reply, which had Slack before Notion.
    EXPECT_EQ(names, (QStringList{QStringLiteral("Google Calendar"), QStringLiteral("Notion"), QStringLiteral("Slack")}));
    EXPECT_EQ(manager->userFacingStatusText(Provider::notion), QStringLiteral("Needs attention"));
    // A healthy connection has no detail to show, which is nullopt and not an empty string.
    EXPECT_EQ(manager->userFacingConnectionDetail(Provider::googleCalendar), std::nullopt);
}

}  // namespace connectorBackendTests
}  // namespace ploxen
