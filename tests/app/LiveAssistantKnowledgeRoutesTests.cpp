// The agent runtime's knowledge search and calendar events over HTTP, through the real loopback
// server and routes, answered by the assistant's knowledge index of the signed-in account.

#include "app/live/LiveAssistantMemory.h"

#include "agent/AgentLoopbackRoutes.h"
#include "agent/AgentLoopbackServer.h"
#include "platform/HttpClient.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"

#include "support/EventLoop.h"
#include "support/QtPrinters.h"
#include "support/TaskResult.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace ploxen {
namespace {

// The tests put records into a knowledge index, ask for them with real HTTP requests and compare
// the JSON that comes back. A request passes from get() through the server to the routes, whose
// knowledge search reads the index and checks records against the fixture's own notes and meeting.
// Those two are the source of truth: taking a note out of the list is how a test deletes it. The
// account scope decides whose records are answered, and record ages come from a virtual clock,
// while the network runs on the real event loop. The server accepts this token and get() sends it.
const QString knowledgeRoutesToken = QStringLiteral("knowledge-routes-token");

class LiveAssistantKnowledgeRoutesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An account must be signed in before a test calls upsert with scope.current(), since the
        // records are stored for that account.
        scope.transition(accountA);
        AssistantKnowledgeResolver::Sources sources;
        // Looks the note up in the list at the time of the search, so a note removed after
        // indexing yields nullopt, which tells the resolver that its record is stale.
        sources.note = [this](const QUuid& id) -> std::optional<NoteEntry> {
            for (const NoteEntry& note : notes) {
                if (note.id == id)
                    return note;
            }
            return std::nullopt;
        };
        sources.meeting = [this](const QUuid& id) -> std::optional<MeetingSession> {
            if (id != meeting.id)
                return std::nullopt;
            return meeting;
        };
        AgentLoopbackRoutes::Operations ops;
        ops.searchKnowledge = LiveAssistantMemory::knowledgeSearch(index, scope, AssistantKnowledgeResolver(std::move(sources)));
        routes = std::make_unique<AgentLoopbackRoutes>(ops, TuskelAgentWorkspace{}, folder.path(), userRequests, time.clock());
        server = std::make_unique<AgentLoopbackServer>(
            [this](AgentLoopbackRequest request) { return routes->route(std::move(request)); });
        // Port 0 lets the system pick a free port, so parallel runs do not collide; get() asks the
        // server which one it was.
        ASSERT_TRUE(server->listen(0, knowledgeRoutesToken));
    }

    // The returned copy keeps the note's id, so a test can still build references to the note
    // after removing it from the list.
    NoteEntry addNote(const QString& text)
    {
        NoteEntry note;
        note.text = text;
        notes.append(note);
        return note;
    }

    // The age is taken back from the virtual clock that the index also uses: 1 day puts the record
    // 86400 seconds before now, and 0 gives exactly now.
    AssistantKnowledgeRecord record(AssistantKnowledgeSourceType type, const QString& ref, const QString& title, const QString& snippet,
                                    double ageDays, std::optional<AssistantConnectorProvider> provider = std::nullopt)
    {
        return AssistantKnowledgeRecord::make(type, title, snippet, Date::fromDateTime(time.clock().wallNow()).addingSeconds(-ageDays * 86400),
                                              1.0, ref, provider);
    }

    // Returns the HTTP status and the body as an object. A request that gets no reply gives status
    // 0, so the caller's status check fails rather than the helper; a body that is not a JSON
    // object comes back empty.
    std::pair<int, QJsonObject> get(const QString& path, const QUrlQuery& query = {})
    {
        HttpRequest request;
        request.url = QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(server->port()).arg(path));
        // Replaces whatever query the URL has, so parameters belong in the query argument and not
        // in the path.
        request.url.setQuery(query);
        request.setHeader("Authorization", "Bearer " + knowledgeRoutesToken.toUtf8());
        request.timeout = std::chrono::seconds(5);
        const auto reply = test::finishOnEventLoop(HttpClient::shared().send(std::move(request)));
        if (!reply)
            return {0, {}};
        return {reply.value().status, QJsonDocument::fromJson(reply.value().body).object()};
    }

    // An item without a title adds an empty string, so it still shows up as a difference in the
    // comparison.
    static QStringList titles(const QJsonArray& items)
    {
        QStringList out;
        for (const QJsonValue& item : items)
            out.append(item[QStringLiteral("title")].toString());
        return out;
    }

    QTemporaryDir folder;
    InMemoryDefaultsDomain domain;
    NotificationCenter notifications;
    // Holds on to the domain and notifications above it, and the index below is built on it, so
    // this order has to stay.
    AccountDataScope scope{domain, notifications};
    test::VirtualTime time;
    ManualSerialQueue& queue = time.queue(QStringLiteral("knowledge-routes"));
    AssistantLocalMemoryIndex index{{.scope = scope, .baseFolder = folder.path(), .saveQueue = queue, .clock = &time.clock()}};
    QList<NoteEntry> notes;
    MeetingSession meeting;
    QUuid accountA = QUuid::createUuid();
    AgentLoopbackUserRequests userRequests;
    std::unique_ptr<AgentLoopbackRoutes> routes;
    // Declared last so that it is destroyed first: its handler calls into routes, which must still
    // exist while requests can arrive.
    std::unique_ptr<AgentLoopbackServer> server;
};

TEST_F(LiveAssistantKnowledgeRoutesTest, KnowledgeSearchAnswersTheAccountsRecordsAndForgetsDeletedNotes)
{
    const NoteEntry kept = addNote(QStringLiteral("Berlin office lease"));
    const NoteEntry deleted = addNote(QStringLiteral("Berlin flat viewing"));
    // The second record points to a task within a note, so the resolver has to find the note's id
    // inside the longer reference to notice the deletion. The research record has no note or
    // meeting behind it.
    index.upsert({record(AssistantKnowledgeSourceType::note, QStringLiteral("note:") + kept.id.toString(QUuid::WithoutBraces).toUpper(),
                         QStringLiteral("Berlin office"), QStringLiteral("lease ends in May"), 0),
                  record(AssistantKnowledgeSourceType::note,
                         QStringLiteral("note-task:") + deleted.id.toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(":")
                             + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(),
                         QStringLiteral("Berlin flat"), QStringLiteral("viewing on Friday"), 1),
                  record(AssistantKnowledgeSourceType::research, QStringLiteral("research:web:https://example.org/berlin"),
                         QStringLiteral("Berlin guide"), QStringLiteral("web result"), 2)},
                 scope.current());
    // Deletes the note after indexing, which leaves its record in the index until a search comes
    // across it.
    notes.removeIf([&](const NoteEntry& note) { return note.id == deleted.id; });

    const auto [status, body] = get(QStringLiteral("/knowledge/search"), QUrlQuery{{QStringLiteral("q"), QStringLiteral("berlin")}});
    ASSERT_EQ(status, 200);
    EXPECT_EQ(titles(body.value(QStringLiteral("results")).toArray()), (QStringList{QStringLiteral("Berlin office"), QStringLiteral("Berlin guide")}));
    EXPECT_EQ(body.value(QStringLiteral("total")).toInt(), 2);
    EXPECT_EQ(body.value(QStringLiteral("results")).toArray().first()[QStringLiteral("sourceType")].toString(), QStringLiteral("note"));
    // The deleted note's record left the index itself, not only the answer.
    EXPECT_EQ(index.records().size(), 2);

    const auto [limited, one] = get(QStringLiteral("/knowledge/search"),
                                    QUrlQuery{{QStringLiteral("q"), QStringLiteral("berlin")}, {QStringLiteral("limit"), QStringLiteral("0")}});
    EXPECT_EQ(limited, 200);
    // A limit of 0 is answered as 1, not as nothing or as no limit. The total counts the results
    // returned: 1 here, though two records match.
    EXPECT_EQ(one.value(QStringLiteral("total")).toInt(), 1);

    // Signing out is no error for the route: it still answers 200, with none of the account's
    // records.
    scope.transition(std::nullopt);
    const auto [signedOut, empty] = get(QStringLiteral("/knowledge/search"), QUrlQuery{{QStringLiteral("q"), QStringLiteral("berlin")}});
    EXPECT_EQ(signedOut, 200);
    EXPECT_EQ(empty.value(QStringLiteral("total")).toInt(), 0);
}

TEST_F(LiveAssistantKnowledgeRoutesTest, CalendarEventsListOnlyMeetingsAndConnectorItemsThatMatch)
{
    // The meeting's reference carries the id that the fixture's meeting source knows, so it
    // resolves. The loose note names both a calendar and a meeting, yet must stay out because of
    // its type.
    index.upsert({record(AssistantKnowledgeSourceType::meeting, QStringLiteral("meeting:") + meeting.id.toString(QUuid::WithoutBraces).toUpper(),
                         QStringLiteral("Weekly meeting"), QStringLiteral("roadmap"), 0),
                  record(AssistantKnowledgeSourceType::connector, QStringLiteral("gcal-1"), QStringLiteral("Google Calendar: Design review"),
                         QStringLiteral("event at 3 PM"), 1, AssistantConnectorProvider::googleCalendar),
                  // Fresh enough to be found by recency alone, yet it names no meeting or event.
                  record(AssistantKnowledgeSourceType::connector, QStringLiteral("slack-1"), QStringLiteral("Slack: lunch?"),
                         QStringLiteral("pizza"), 0, AssistantConnectorProvider::slack),
                  record(AssistantKnowledgeSourceType::note, QStringLiteral("loose-note"), QStringLiteral("Calendar ideas"),
                         QStringLiteral("meeting notes"), 0)},
                 scope.current());
    // There is no search text here, just a parameter with an arbitrary name, so the route has to
    // find the events without the caller's words.
    const auto [status, body] = get(QStringLiteral("/calendar/events"), QUrlQuery{{QStringLiteral("anything"), QStringLiteral("1")}});
    ASSERT_EQ(status, 200);
    // The calendar item comes first although it is a day older than the meeting, so the list is
    // not ordered by date alone.
    EXPECT_EQ(titles(body.value(QStringLiteral("events")).toArray()),
              (QStringList{QStringLiteral("Google Calendar: Design review"), QStringLiteral("Weekly meeting")}));
    EXPECT_EQ(body.value(QStringLiteral("total")).toInt(), 2);
    // The last event is the meeting, recorded at age 0. The virtual clock stands still during the
    // request, so its timestamp can be compared exactly.
    EXPECT_EQ(body.value(QStringLiteral("events")).toArray().last()[QStringLiteral("timestamp")].toString(),
              time.clock().wallNow().toString(Qt::ISODate));
}

}  // namespace
}  // namespace ploxen
