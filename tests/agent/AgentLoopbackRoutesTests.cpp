/*
 * Runs the loopback routes against a temporary home folder, stores held in memory and two virtual
 * time sources, then checks each answer's status and body together with what was left on disk or
 * in the stores. A request usually goes through the fixture's call(), which builds the routes anew
 * from the current operations and drives the returned task to its end. A confirmation counts only
 * while the object returned by userRequests.begin() is alive, so tests hold it in a scope around
 * the calls it should cover. The undo tests also depend on order, because changes made by the
 * routes and by the native tools go into one task store and the newest decides the answer.
 */
#include "agent/AgentLoopbackRoutes.h"

#include "agent/AgentLoopbackServer.h"
#include "agent/NativeToolDispatcher.h"

#include "input/capture/SelectionCapture.h"
#include "platform/Clipboard.h"
#include "platform/FileSelection.h"
#include "platform/InMemoryAccessibility.h"
#include "platform/InMemoryWorkspace.h"
#include "platform/RecordingKeySynthesizer.h"
#include "support/EventLoop.h"
#include "support/SmallPdf.h"
#include "support/TaskResult.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QTcpSocket>
#include <QTemporaryDir>

using namespace ploxen;

namespace {

// Ids have the form of a tool name, a colon and 64 characters, here one letter repeated. The
// length matters: "move_file:abc" is refused below even while a request holds it. The prefix
// matters too, since a move id does not open the folder route.
const QString loopbackRoutesMoveId = QStringLiteral("move_file:") + QString(64, QLatin1Char('a'));
const QString loopbackRoutesFolderId = QStringLiteral("create_folder:") + QString(64, QLatin1Char('b'));

// Makes the missing parent folders first, then writes the bytes, replacing what an existing file
// held. A failed ASSERT_TRUE returns from this helper only and marks the test failed; the caller
// runs on. The macro also needs a function that returns void, so the helper cannot hand back a
// result.
void loopbackRoutesTouch(const QString& path, const QByteArray& bytes = "x")
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A home with the usual folders, a hidden one, and the notes, reminders and calendar of a
// signed-in account held in memory.
class AgentLoopbackRoutesTest : public ::testing::Test {
protected:
    // The operations capture the fixture and read its members when they are called, not when they
    // are set. A test can therefore change notes, refuseReminders or calendarError between two
    // calls, or replace a whole operation, and the next call() sees it.
    AgentLoopbackRoutesTest()
    {
        // Each folder has a part in the tests: Desktop, Documents and Downloads can be written to,
        // Music can be read but not moved out of, and .ssh and .config/autostart are the hidden
        // places that paths and links try to reach.
        for (const char* folder : {"Desktop", "Documents", "Downloads", ".ssh", ".config/autostart", "Music"})
            QDir(home()).mkpath(QLatin1String(folder));
        ops.notes = [this] { return notes; };
        ops.addNote = [this](const QString& text) -> std::optional<QUuid> {
            // Text of spaces alone gives no id. The create route has to turn that nullopt into its
            // "empty text" error instead of a 201.
            if (text.trimmed().isEmpty())
                return std::nullopt;
            // The newest note goes to the front, so notes.front() is the one just created and the
            // list is already in the order the list route should show.
            notes.prepend(NoteEntry{.text = text.trimmed()});
            return notes.front().id;
        };
        ops.reminders = [this] { return reminders; };
        // A reminder counts as already stored when its text matches without regard to case, its
        // recurrence is equal and its due time lies less than 60 seconds away: 59 seconds apart is
        // the same reminder, 60 seconds apart is a new one.
        ops.addReminder = [this](const QString& text, Date due, std::optional<ReminderRecurrence> recurrence) -> std::optional<QUuid> {
            for (const ReminderEntry& r : reminders) {
                if (r.text.compare(text.trimmed(), Qt::CaseInsensitive) == 0 && std::fabs(r.dueAt.secondsSince(due)) < 60
                    && r.recurrence == recurrence)
                    return std::nullopt;
            }
            // The same nullopt comes back for a duplicate and for a refusal, so the return value
            // alone cannot tell a caller which it was. The reminder test expects 201 for the first
            // and 400 for the second.
            if (refuseReminders)
                return std::nullopt;
            // Appended, unlike the notes: reminders.back() is the newest one, and the tests read
            // it right after a create.
            reminders.append(ReminderEntry{.text = text.trimmed(), .dueAt = due, .recurrence = recurrence});
            return reminders.back().id;
        };
        // A coroutine: title and start are taken by value so that they live in its frame, while
        // the captured fixture pointer is reached through the closure stored in ops. That closure
        // must not be replaced while such a task is still running.
        ops.createCalendarEvent = [this](QString title, Date start, int minutes, std::optional<QString>) -> QCoro::Task<Result<bool, QString>> {
            if (calendarError)
                co_return failure(*calendarError);
            // Reached only when no error is set, so a failed creation leaves no event behind.
            events.append({title, start, minutes});
            co_return true;
        };
        ops.clipboard = &clipboard;
        // The application in front is fixed: an editor with process id 42. It is not a browser, so
        // the page route refuses it unless a test puts another application here.
        ops.activeApplication = [] {
            return std::optional<ActiveApplicationSnapshot>(ActiveApplicationSnapshot{
                .appName = QStringLiteral("Editor"), .bundleIdentifier = QStringLiteral("org.editor"), .processIdentifier = 42,
                .windowTitle = QStringLiteral("draft.txt"), .source = QStringLiteral("preferred_external_app")});
        };
        // The recognised text has blank lines and spaces around it on purpose. The image test
        // expects "Total 42", so the trimming has to happen in the route.
        ops.recognizeImage = [](QImage) -> QCoro::Task<Result<QString, TextRecognitionError>> { co_return QStringLiteral("\n  Total 42\n\n"); };
        ops.taskStates = [this] { return tasks; };
        // Keeps the question it was asked with before answering, which lets a test check that the
        // words of the running request arrive here unchanged.
        ops.selectedFiles = [this](const QString& question) {
            askedForFiles.append(question);
            return FileSelection::Reading{selectedFiles};
        };
        // Every due time in the tests is counted from 14:00 UTC on this day. The clock stands
        // still unless a test moves it, so differences in seconds can be compared exactly.
        clock.setWallNow(QDateTime(QDate(2025, 3, 1), QTime(14, 0), Qt::UTC));
    }

    QString home() const { return dir.path(); }
    // New routes are built for each use, from ops as it is at that moment. Whatever has to last
    // from one call to the next, such as confirmations, task records or notes, therefore lives in
    // the fixture and not in the routes.
    AgentLoopbackRoutes routes()
    {
        return AgentLoopbackRoutes(ops, TuskelAgentWorkspace(home(), home() + QStringLiteral("/.local/share/Ploxen")),
                                   home(), userRequests, clock);
    }
    // Body and query default to empty, so a call with only a method and a path is a request with
    // every field missing. The answer comes back only when the route has finished, and the caller
    // may check disk and stores at once.
    AgentLoopbackResponse call(const QString& method, const QString& path, QJsonObject body = {}, QHash<QString, QString> query = {})
    {
        // A named local, because the task returned by route() may still need the routes while
        // finishSettling drives it. They are destroyed only after the response has been produced.
        AgentLoopbackRoutes r = routes();
        // Settled on the real event loop too: some routes do their work on another thread.
        return test::finishSettling(time, r.route(AgentLoopbackRequest{method, path, std::move(query), {}, std::move(body)}));
    }

    // Declared first and so destroyed last: the folder and its contents are removed after the
    // other members are gone.
    QTemporaryDir dir;
    // Drives scheduled work such as clipboard waits. It is separate from the clock below, which
    // gives the routes their wall time; moving one does not move the other.
    test::VirtualTime time;
    VirtualClock clock;
    // The register of running requests. begin() takes, in order, the confirmed action id, the
    // moves shown on the card, its other targets (a folder path or a task id) and the words of the
    // request. The request ends when the returned object is destroyed, so that object must be
    // given a name: a discarded one would end before the call.
    AgentLoopbackUserRequests userRequests;
    // The record of changes that the undo routes read. It is shared because the tests also pass it
    // to a NativeToolDispatcher, so a copy made by a spoken command and a move made through a
    // route stand in one history.
    std::shared_ptr<TaskStateStore> tasks = std::make_shared<TaskStateStore>(std::nullopt);
    InMemoryClipboard clipboard;
    AgentLoopbackRoutes::Operations ops;
    QList<NoteEntry> notes;
    QList<ReminderEntry> reminders;
    bool refuseReminders = false;
    // When set, every calendar creation fails with this text; when empty, creations succeed.
    std::optional<QString> calendarError;
    struct Event {
        QString title;
        Date start;
        int minutes;
    };
    QList<Event> events;
    // What the file manager is said to have selected. The paths need not exist on disk, and one
    // test depends on that.
    QStringList selectedFiles;
    QStringList askedForFiles;
};

// All rows are sent with no body and no query. A 400 about a missing field or a 503 therefore
// shows that the route was found and ran, while an unmatched one answers 404 and repeats the
// method and path as they were sent.
TEST_F(AgentLoopbackRoutesTest, TheRouteTableMatchesMethodAndPathExactly)
{
    struct Row {
        QString method, path;
        int status;
        QString error;
    };
    // Matching ignores nothing: a trailing slash, another method and a lower-case "post" each give
    // 404. The deliver path answers 410 to POST alone; a GET on it is an unknown route like any
    // other.
    const QList<Row> rows{
        {"GET", "/health", 200, {}},
        {"GET", "/notes/list/", 404, "Not found: GET /notes/list/"},
        {"DELETE", "/notes/list", 404, "Not found: DELETE /notes/list"},
        {"post", "/notes/create", 404, "Not found: post /notes/create"},
        {"POST", "/connectors/deliver", 410, "Use /connectors/action with explicit confirmation for connector writes."},
        {"GET", "/connectors/deliver", 404, "Not found: GET /connectors/deliver"},
        {"GET", "/connectors/status", 503, "Cloud connector access is not running."},
        {"POST", "/connectors/session", 400, "Missing or invalid 'provider'"},
        {"POST", "/connectors/action", 400, "Missing or invalid 'provider'"},
        {"GET", "/knowledge/search", 400, "Missing 'q' parameter"},
        {"POST", "/agent/llm/v1/chat/completions", 400, "Missing 'messages' array"},
        {"GET", "/agent/web/search", 400, "Missing 'q' parameter"},
        {"POST", "/agent/files/match", 400, "Missing 'query' field"},
        {"GET", "/agent/files/match", 404, "Not found: GET /agent/files/match"},
    };
    for (const Row& row : rows) {
        const AgentLoopbackResponse response = call(row.method, row.path);
        EXPECT_EQ(response.status, row.status) << row.method.toStdString() << " " << row.path.toStdString();
        // An empty error in a row means its text is not checked. That applies to the health row,
        // whose whole body is compared below.
        if (!row.error.isEmpty())
            EXPECT_EQ(response.body.value("error").toString(), row.error);
    }
    // The whole object is compared, so a field added to the health answer fails here too.
    EXPECT_EQ(call("GET", "/health").body, (QJsonObject{{"status", "ok"}, {"service", "tuskel-local-api"}}));
}

// The store puts new notes in front, so the newest first order checked here needs the route to
// keep the order it is given.
TEST_F(AgentLoopbackRoutesTest, NotesAreListedNewestFirstUpToTheLimitAndCreatedWithTheirId)
{
    for (const char* text : {"one", "two", "three"})
        ASSERT_EQ(call("POST", "/notes/create", {{"text", text}}).status, 201);
    const AgentLoopbackResponse created = call("POST", "/notes/create", {{"text", "four"}});
    // Ids go out as upper-case UUIDs without braces. The fixture prepends, so front() is the note
    // made by this very call.
    EXPECT_EQ(created.body.value("id").toString(), notes.front().id.toString(QUuid::WithoutBraces).toUpper());

    // Four notes exist by now. No limit and one that is not a number both give all 4, a negative
    // one counts as 0 and "+1" is read as 1.
    const QList<std::pair<QString, int>> limits{{"", 4}, {"abc", 4}, {"2", 2}, {"0", 0}, {"-3", 0}, {"+1", 1}};
    for (const auto& [limit, count] : limits) {
        QHash<QString, QString> query;
        // For the empty string the parameter is left out altogether, which tests a missing limit
        // and not a blank one.
        if (!limit.isEmpty())
            query.insert("limit", limit);
        const AgentLoopbackResponse listed = call("GET", "/notes/list", {}, query);
        EXPECT_EQ(listed.body.value("notes").toArray().size(), count) << limit.toStdString();
        // The total is the number of notes returned, not the number stored: with limit 2 it is 2
        // although there are four.
        EXPECT_EQ(listed.body.value("total").toInt(), count);
    }
    EXPECT_EQ(call("GET", "/notes/list").body.value("notes").toArray().first()["text"].toString(), "four");
    // Two different failures. Spaces are a string, so they reach the store, which refuses them;
    // the number 5 is not a string and is reported as a missing field.
    EXPECT_EQ(call("POST", "/notes/create", {{"text", "   "}}).body.value("error").toString(), "Failed to create note (empty text?)");
    EXPECT_EQ(call("POST", "/notes/create", {{"text", 5}}).body.value("error").toString(), "Missing 'text' field");
}

// The store answers nullopt both when it already has the reminder and when it will not take it. A
// create may report success in the first case only, since only then is the reminder really held.
TEST_F(AgentLoopbackRoutesTest, AReminderIsCreatedOnlyWhenTheStoreHoldsIt)
{
    const Date now = Date::fromDateTime(clock.wallNow());
    struct Row {
        QJsonObject body;
        double dueInSeconds;
    };
    // Counted from 14:00 UTC. With no time given the reminder is due in 30 minutes, 1800 s. 15:05Z
    // is 65 minutes away, 3900 s, and 16:00+01:00 is 15:00Z, 3600 s. A time with a fraction, one
    // without a zone and the word "tomorrow" are not accepted as dueAt: inMinutes 5 then gives 300
    // s, and without it the 1800 s default returns.
    const QList<Row> rows{
        {{{"text", "water"}}, 1800},
        {{{"text", "call"}, {"dueAt", "2025-03-01T15:05:00Z"}}, 3900},
        {{{"text", "offset"}, {"dueAt", "2025-03-01T16:00:00+01:00"}}, 3600},
        {{{"text", "fraction"}, {"dueAt", "2025-03-01T15:05:00.5Z"}, {"inMinutes", 5}}, 300},
        {{{"text", "no zone"}, {"dueAt", "2025-03-01T15:05:00"}}, 1800},
        {{{"text", "tomorrow"}, {"dueAt", "tomorrow"}, {"inMinutes", 5}}, 300},
    };
    for (const Row& row : rows) {
        ASSERT_EQ(call("POST", "/reminders/create", row.body).status, 201) << row.body.value("text").toString().toStdString();
        // The reminder just made is the last one, as the store appends. A row wrongly taken for a
        // duplicate would show here as the due time of the row before it.
        EXPECT_DOUBLE_EQ(reminders.back().dueAt.secondsSince(now), row.dueInSeconds) << reminders.back().text.toStdString();
    }
    // The same reminder again is the one already stored; a refused one is no success.
    EXPECT_EQ(call("POST", "/reminders/create", {{"text", "Water"}}).status, 201);
    // "Water" at the default time equals the stored "water" with 1800 s, so the call answers 201
    // and nothing is added.
    EXPECT_EQ(reminders.size(), rows.size());
    // From here the store refuses everything. "refused" has no twin in the list, so its nullopt
    // cannot be explained by a stored reminder and has to become a 400.
    refuseReminders = true;
    const AgentLoopbackResponse refused = call("POST", "/reminders/create", {{"text", "refused"}});
    EXPECT_EQ(refused.status, 400);
    EXPECT_EQ(reminders.size(), rows.size());

    // Refused while the switch is still on and accepted with the same body once it is off, so the
    // 400 came from the store and not from the recurrence.
    ASSERT_EQ(call("POST", "/reminders/create", {{"text", "hourly"}, {"recurrenceMinutes", 60}}).status, 400);
    refuseReminders = false;
    ASSERT_EQ(call("POST", "/reminders/create", {{"text", "hourly"}, {"recurrenceMinutes", 60}}).status, 201);
    // A negative interval does not fail the request. The reminder is stored as a single one, which
    // the missing recurrenceMinutes field below confirms.
    ASSERT_EQ(call("POST", "/reminders/create", {{"text", "once"}, {"recurrenceMinutes", -10}}).status, 201);
    const QJsonArray listed = call("GET", "/reminders/list").body.value("reminders").toArray();
    // The list is in stored order: six rows, then "hourly", then "once". The second from the end
    // is therefore the hourly one and the last is the single one.
    EXPECT_EQ(listed.at(listed.size() - 2)["recurrenceMinutes"].toInt(), 60);
    EXPECT_EQ(listed.at(listed.size() - 2)["recurrenceLabel"].toString(), ReminderRecurrence::make(60)->label());
    EXPECT_FALSE(listed.last().toObject().contains("recurrenceMinutes"));
    // Index 1 is the row due at 15:05Z. The time goes out in UTC with a Z and without a fraction,
    // a form the create route itself accepts.
    EXPECT_EQ(listed.at(1)["dueAt"].toString(), "2025-03-01T15:05:00Z");
}

// A request with only a title is enough: the start falls back to one hour after the wall clock and
// the length to 30 minutes. Failures of the calendar become a 500 that carries the calendar's own
// words.
TEST_F(AgentLoopbackRoutesTest, ACalendarEventStartsAnHourLaterByDefaultAndAFailureIsReported)
{
    const AgentLoopbackResponse created = call("POST", "/calendar/create", {{"title", "Standup"}});
    EXPECT_EQ(created.status, 201);
    EXPECT_EQ(created.body, (QJsonObject{{"message", "Calendar event created"}, {"title", "Standup"}}));
    ASSERT_EQ(events.size(), 1);
    EXPECT_DOUBLE_EQ(events[0].start.secondsSince(Date::fromDateTime(clock.wallNow())), 3600);
    EXPECT_EQ(events[0].minutes, 30);
    calendarError = QStringLiteral("Could not save the calendar event.");
    const AgentLoopbackResponse failed = call("POST", "/calendar/create", {{"title", "Standup"}});
    EXPECT_EQ(failed.status, 500);
    EXPECT_EQ(failed.body.value("error").toString(), "Failed to create event: Could not save the calendar event.");
    // calendarError is still set at this point. Getting the "Missing" message shows that an empty
    // title is turned away before the calendar is asked.
    EXPECT_EQ(call("POST", "/calendar/create", {{"title", ""}}).body.value("error").toString(), "Missing 'title' field");
}

// Where a path really leads decides whether it may be listed, not how it is spelled. Entries with
// a leading dot are left out of a listing that is allowed.
TEST_F(AgentLoopbackRoutesTest, FilesAreListedOnlyInsideTheAllowedRootsWithLinksResolved)
{
    loopbackRoutesTouch(home() + "/Documents/report.pdf");
    loopbackRoutesTouch(home() + "/Documents/.secret");
    loopbackRoutesTouch(home() + "/.ssh/id_ed25519");
    // Two links that sit inside an allowed folder but lead out of it, one to a hidden folder of
    // the home and one to the system. Without following links the route would take both for
    // ordinary subfolders of Documents.
    ASSERT_TRUE(QFile::link(home() + "/.ssh", home() + "/Documents/keys"));
    ASSERT_TRUE(QFile::link("/etc", home() + "/Documents/etc"));

    const AgentLoopbackResponse listed = call("GET", "/agent/files/list", {}, {{"dir", "~/Documents"}});
    ASSERT_EQ(listed.status, 200);
    QStringList names;
    for (const QJsonValue& item : listed.body.value("items").toArray())
        names.append(item["name"].toString());
    EXPECT_TRUE(names.contains("report.pdf"));
    EXPECT_FALSE(names.contains(".secret"));

    const QString outside = QStringLiteral("The path is outside Ploxen's allowed workspace: ");
    // Five ways to a place outside. "~/Documents/../.ssh" is named in the refusal as the cleaned
    // path of .ssh under the home, while "~/Documents/keys" keeps its own name and the refusal
    // does not tell where the link leads.
    for (const QString& dir : {QStringLiteral("/etc"), QStringLiteral("~/Documents/../.ssh"), QStringLiteral("~/Documents/keys"),
                               QStringLiteral("~/Documents/etc"), QStringLiteral("~/.ssh")}) {
        const AgentLoopbackResponse refused = call("GET", "/agent/files/list", {}, {{"dir", dir}});
        EXPECT_EQ(refused.status, 400) << dir.toStdString();
        // The refusal names the path as written, made absolute, its links left alone.
        EXPECT_EQ(refused.body.value("error").toString(), outside + QDir::cleanPath(QString(dir).replace("~", home())));
    }
    // This path is inside an allowed root, so it passes the check of place and fails on being a
    // file, with words of its own.
    EXPECT_EQ(call("GET", "/agent/files/list", {}, {{"dir", "~/Documents/report.pdf"}}).body.value("error").toString(),
              "This path is not a folder: " + home() + "/Documents/report.pdf");
}

// The id in the body proves nothing by itself. It has to belong to a request that is running now,
// and its prefix has to name the tool that the route stands for.
TEST_F(AgentLoopbackRoutesTest, AWriteRunsOnlyForTheConfirmedActionOfARunningRequest)
{
    const QJsonObject folder{{"path", "~/Documents/Trips"}, {"confirmedActionId", loopbackRoutesFolderId}};
    // A runtime's own word is nothing; neither is an id nobody confirmed, one for another tool, or
    // one whose request has ended.
    EXPECT_EQ(call("POST", "/agent/files/create-folder", {{"path", "~/Documents/Trips"}, {"confirmed", true}}).status, 409);
    // A well-formed id with the right prefix, but no request holds it yet. The same body succeeds
    // further down once one does.
    EXPECT_EQ(call("POST", "/agent/files/create-folder", folder).status, 409);
    {
        // This request is really running, but its id is for a move. A check that only asked
        // whether the id is held would let the folder be made.
        auto other = userRequests.begin(loopbackRoutesMoveId);
        EXPECT_EQ(call("POST", "/agent/files/create-folder", {{"path", "~/Documents/Trips"}, {"confirmedActionId", loopbackRoutesMoveId}}).status,
                  409);
    }
    {
        // The third argument is the folder the card showed. The named object keeps the request
        // running up to the closing brace, and the create call has to fall within that time.
        auto confirmed = userRequests.begin(loopbackRoutesFolderId, {}, {"~/Documents/Trips"});
        const AgentLoopbackResponse created = call("POST", "/agent/files/create-folder", folder);
        EXPECT_EQ(created.status, 201);
        // The answer gives the path with links resolved. The expected value starts from the
        // canonical home because a temporary folder may itself be reached through a link.
        EXPECT_EQ(created.body.value("path").toString(), QFileInfo(home()).canonicalFilePath() + "/Documents/Trips");
    }
    EXPECT_TRUE(QFileInfo(home() + "/Documents/Trips").isDir());
    // The scope above has closed, so the id no longer counts. A new folder name is used so that a
    // folder already on disk cannot be the cause of the refusal.
    EXPECT_EQ(call("POST", "/agent/files/create-folder", {{"path", "~/Documents/Later"}, {"confirmedActionId", loopbackRoutesFolderId}}).status,
              409);
    EXPECT_FALSE(QFileInfo::exists(home() + "/Documents/Later"));
    // No id at all: the clipboard follows the same rule as the file routes and stays empty.
    EXPECT_EQ(call("POST", "/agent/desktop/clipboard", {{"text", "hi"}}).status, 409);
    EXPECT_FALSE(clipboard.text().has_value());
}

// The writes through the real server and routes, each only for the card the user confirmed: its
// id, a well-formed one, its tool, and for a move the very paths it showed, once.
TEST_F(AgentLoopbackRoutesTest, OverTheServerAWriteRunsOnlyAsItsConfirmedCardShowedIt)
{
    const QString token = QStringLiteral("launch-token");
    // Declared before the server, whose handler refers to it. Destruction runs in the opposite
    // order, so the server is gone before the routes are.
    AgentLoopbackRoutes r = routes();
    AgentLoopbackServer server([&r](AgentLoopbackRequest request) { return r.route(std::move(request)); }, time.scheduler(),
                               AgentLoopbackServer::Limits{});
    // Port 0 lets the system choose a free port, so runs side by side do not collide. The chosen
    // one is read back through server.port().
    ASSERT_TRUE(server.listen(0, token));
    // Sends one request as raw HTTP and returns the status code of the answer. It uses a new
    // connection each time and waits for the server to close it, which marks the end of the
    // answer.
    const auto post = [&](const QString& path, const QJsonObject& body) {
        const QByteArray json = QJsonDocument(body).toJson(QJsonDocument::Compact);
        QTcpSocket client;
        client.connectToHost(QHostAddress::LocalHost, server.port());
        // Written before the connection stands; the socket buffers it and sends it once connected.
        // Content-Length counts the bytes of the encoded JSON, not its characters, so names
        // outside ASCII would still give the right length.
        client.write("POST " + path.toUtf8() + " HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(server.port())
                     + "\r\nAuthorization: Bearer " + token.toUtf8() + "\r\nContent-Length: " + QByteArray::number(json.size())
                     + "\r\n\r\n" + json);
        QByteArray raw;
        test::waitUntil([&] {
            raw += client.readAll();
            return client.state() == QAbstractSocket::UnconnectedState;
        });
        // Takes what may still lie in the socket's buffer when the wait ends.
        raw += client.readAll();
        // "HTTP/1.1 200 OK" split at spaces has "200" as its second part. With no answer that part
        // is missing and the result is 0, a status no row expects, so the row fails by name.
        return raw.split(' ').value(1).toInt();
    };
    loopbackRoutesTouch(home() + "/Downloads/a.txt");
    loopbackRoutesTouch(home() + "/Downloads/b.txt");
    // These two ids are well formed but no request ever holds them. The short ones after them are
    // the reverse: held by a request but badly formed. Each pair leaves only one possible reason
    // for the refusal.
    const QString otherMoveId = QStringLiteral("move_file:") + QString(64, QLatin1Char('c'));
    const QString otherFolderId = QStringLiteral("create_folder:") + QString(64, QLatin1Char('d'));
    const QString shortMoveId = QStringLiteral("move_file:abc");
    const QString shortFolderId = QStringLiteral("create_folder:abc");
    const std::pair<QString, QString> shown{"~/Downloads/a.txt", "~/Documents/a.txt"};
    // Four requests stay open for the whole test. A write therefore has to be matched with the
    // request of its own id; it is not enough that some confirmation is running.
    auto confirmedMove = userRequests.begin(loopbackRoutesMoveId, {{shown.first, shown.second}});
    auto confirmedFolder = userRequests.begin(loopbackRoutesFolderId, {}, {"~/Documents/Y"});
    // Ids that never came from a card's well-formed confirmation, held as if they had.
    auto shortMove = userRequests.begin(shortMoveId, {{"~/Downloads/b.txt", "~/Documents/b.txt"}});
    auto shortFolder = userRequests.begin(shortFolderId, {}, {"~/Documents/S"});
    // Without an id the field is left out of the body, which is not the same request as one with
    // an empty id.
    const auto move = [](const QString& from, const QString& to, const std::optional<QString>& id) {
        QJsonObject body{{"sourcePath", from}, {"destinationPath", to}};
        if (id)
            body.insert("confirmedActionId", *id);
        return body;
    };
    const auto folder = [](const QString& path, const QString& id) { return QJsonObject{{"path", path}, {"confirmedActionId", id}}; };
    struct Row {
        const char* what;
        QString path;
        QJsonObject body;
        int status;
    };
    // The order of the rows matters. The refused attempts under the move id and the folder id come
    // before the real ones, and the 200 and 201 after them show that a refusal does not use a
    // confirmation up. A write that succeeds does: the same body sent again gets 409 although its
    // request is still open.
    const QList<Row> rows{
        {"a move with no confirmation", "/agent/files/move", move(shown.first, shown.second, std::nullopt), 409},
        {"a move under an id nobody confirmed", "/agent/files/move", move(shown.first, shown.second, otherMoveId), 409},
        {"a move under a short id", "/agent/files/move", move("~/Downloads/b.txt", "~/Documents/b.txt", shortMoveId), 409},
        {"a source the card did not show", "/agent/files/move", move("~/Downloads/b.txt", shown.second, loopbackRoutesMoveId), 409},
        {"a destination the card did not show", "/agent/files/move", move(shown.first, "~/Desktop/a.txt", loopbackRoutesMoveId), 409},
        {"a folder under another tool's id", "/agent/files/create-folder", folder("~/Documents/M", loopbackRoutesMoveId), 409},
        {"a folder under an id nobody confirmed", "/agent/files/create-folder", folder("~/Documents/N", otherFolderId), 409},
        {"a folder under a short id", "/agent/files/create-folder", folder("~/Documents/S", shortFolderId), 409},
        {"the move the card showed", "/agent/files/move", move(shown.first, shown.second, loopbackRoutesMoveId), 200},
        {"that move a second time", "/agent/files/move", move(shown.first, shown.second, loopbackRoutesMoveId), 409},
        {"a folder the card did not show", "/agent/files/create-folder", folder("~/Documents/Z", loopbackRoutesFolderId), 409},
        {"the confirmed folder", "/agent/files/create-folder", folder("~/Documents/Y", loopbackRoutesFolderId), 201},
        {"that folder a second time", "/agent/files/create-folder", folder("~/Documents/Y", loopbackRoutesFolderId), 409},
    };
    for (const Row& row : rows)
        EXPECT_EQ(post(row.path, row.body), row.status) << row.what;
    // The move that was shown took place; b.txt, named in two refused rows, never left Downloads.
    EXPECT_TRUE(QFileInfo::exists(home() + "/Documents/a.txt"));
    EXPECT_TRUE(QFileInfo::exists(home() + "/Downloads/b.txt"));
    EXPECT_TRUE(QFileInfo(home() + "/Documents/Y").isDir());
    // One folder for each refused create. A route that answered 409 but had already made the
    // folder would be caught here.
    for (const char* made : {"M", "N", "S", "Z"})
        EXPECT_FALSE(QFileInfo::exists(home() + "/Documents/" + made)) << made;
}

// A move and a new folder made through the routes are kept as the native tools keep theirs: the
// newest one is what an undo shows, and only the undo card the user confirmed for it takes it
// back, while it is still the newest.
TEST_F(AgentLoopbackRoutesTest, TheNewestChangeIsUndoneOnlyByTheConfirmedUndoOfIt)
{
    const QString undoId = QStringLiteral("undo_file_operation:") + QString(64, QLatin1Char('e'));
    const QString root = QFileInfo(home()).canonicalFilePath();
    loopbackRoutesTouch(home() + "/Downloads/a.txt", "the a bytes");
    // Sends the record to undo and the card's id as separate values, so a test can pair a right
    // record with a wrong card and the other way round.
    const auto undoWith = [&](const QString& taskId, const QString& confirmedId) {
        return call("POST", "/agent/files/undo", {{"taskId", taskId}, {"confirmedActionId", confirmedId}});
    };
    // No change has been made yet, so there is nothing to show: 404. A newest change that cannot
    // be undone is answered with 409 instead, as the next test shows.
    EXPECT_EQ(call("GET", "/agent/files/undo").status, 404);
    {
        auto confirmed = userRequests.begin(loopbackRoutesMoveId, {{"~/Downloads/a.txt", "~/Documents/a.txt"}});
        ASSERT_EQ(call("POST", "/agent/files/move", {{"sourcePath", "~/Downloads/a.txt"}, {"destinationPath", "~/Documents/a.txt"},
                                                     {"confirmedActionId", loopbackRoutesMoveId}})
                      .status,
                  200);
    }
    const AgentLoopbackResponse shown = call("GET", "/agent/files/undo");
    ASSERT_EQ(shown.status, 200);
    const QString moveTask = shown.body.value("taskId").toString();
    // The moves are those the undo would make, so they run backwards: the source is where the file
    // lies now and the destination is where it came from.
    EXPECT_EQ(shown.body.value("moves").toArray(),
              (QJsonArray{QJsonObject{{"sourcePath", root + "/Documents/a.txt"}, {"destinationPath", root + "/Downloads/a.txt"}}}));
    EXPECT_EQ(shown.body.value("removesFolders").toArray(), QJsonArray());

    // Nothing is undone on the runtime's word, under another card's id, or for a record the card
    // did not show.
    EXPECT_EQ(undoWith(moveTask, undoId).status, 409);
    {
        // The record is the right one, but the card was for a move. The id's prefix alone makes
        // this a refusal.
        auto otherTool = userRequests.begin(loopbackRoutesMoveId, {}, {moveTask});
        EXPECT_EQ(undoWith(moveTask, loopbackRoutesMoveId).status, 409);
        // Right tool, wrong record: a fresh UUID written in the same upper-case form as a real
        // task id, so that only its value differs.
        auto otherRecord = userRequests.begin(undoId, {}, {QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()});
        EXPECT_EQ(undoWith(moveTask, undoId).status, 409);
    }
    EXPECT_TRUE(QFile::exists(home() + "/Documents/a.txt"));

    // A newer change (a new folder) comes between the card and the click: that card undoes nothing.
    {
        auto folder = userRequests.begin(loopbackRoutesFolderId, {}, {"~/Documents/Trips"});
        ASSERT_EQ(call("POST", "/agent/files/create-folder", {{"path", "~/Documents/Trips"}, {"confirmedActionId", loopbackRoutesFolderId}})
                      .status,
                  201);
    }
    {
        // This card is right in every way: tool, record and running request. It fails only because
        // the folder is now the newest change, and undoing the older move would skip over it.
        auto stale = userRequests.begin(undoId, {}, {moveTask});
        EXPECT_EQ(undoWith(moveTask, undoId).status, 409);
    }
    EXPECT_TRUE(QFileInfo(home() + "/Documents/Trips").isDir());
    EXPECT_TRUE(QFile::exists(home() + "/Documents/a.txt"));

    // The newest first: the folder goes, then the file comes back, whole.
    const AgentLoopbackResponse folderShown = call("GET", "/agent/files/undo");
    EXPECT_EQ(folderShown.body.value("moves").toArray(), QJsonArray());
    // Undoing a new folder is listed as a removal and not as a move, so a card can say what will
    // disappear.
    EXPECT_EQ(folderShown.body.value("removesFolders").toArray(), (QJsonArray{root + "/Documents/Trips"}));
    const QString folderTask = folderShown.body.value("taskId").toString();
    {
        auto confirmed = userRequests.begin(undoId, {}, {folderTask});
        const AgentLoopbackResponse undone = undoWith(folderTask, undoId);
        EXPECT_EQ(undone.status, 200);
        EXPECT_EQ(undone.body.value("message").toString(), "Removed the folder Trips.");
        EXPECT_EQ(undone.body.value("removedFolders").toArray(), (QJsonArray{root + "/Documents/Trips"}));
        // The request is still open, yet the card is spent. This is the same single use that the
        // file writes follow.
        EXPECT_EQ(undoWith(folderTask, undoId).status, 409) << "the same card ran twice";
    }
    EXPECT_FALSE(QFileInfo::exists(home() + "/Documents/Trips"));
    // With the folder's change undone, the move is the newest one again, under the id it had
    // before.
    EXPECT_EQ(call("GET", "/agent/files/undo").body.value("taskId").toString(), moveTask);
    {
        auto confirmed = userRequests.begin(undoId, {}, {moveTask});
        const AgentLoopbackResponse undone = undoWith(moveTask, undoId);
        EXPECT_EQ(undone.status, 200);
        EXPECT_EQ(undone.body.value("message").toString(), "Undid last file action.");
        // What was restored equals what the GET had offered at the start, so the user got exactly
        // the moves that were shown.
        EXPECT_EQ(undone.body.value("restored").toArray(), shown.body.value("moves").toArray());
    }
    EXPECT_FALSE(QFile::exists(home() + "/Documents/a.txt"));
    QFile back(home() + "/Downloads/a.txt");
    ASSERT_TRUE(back.open(QIODevice::ReadOnly));
    // The content is compared as well as the name, as a file that came back empty would pass a
    // mere check for existence.
    EXPECT_EQ(back.readAll(), "the a bytes");
    EXPECT_EQ(call("GET", "/agent/files/undo").status, 404);
}

// The routes' undo is about the newest change too, whatever made it: a copy's undo shows the copy
// it takes away and takes away only that; a change no undo takes back is refused with words that
// name it, and the move before it is not offered in its place. A move within its folder is kept
// and told as the rename it is.
TEST_F(AgentLoopbackRoutesTest, TheUndoIsOfTheNewestChangeOrSaysItCannotBeAndARenameIsToldAsOne)
{
    const QString undoId = QStringLiteral("undo_file_operation:") + QString(64, QLatin1Char('e'));
    const QString root = QFileInfo(home()).canonicalFilePath();
    loopbackRoutesTouch(home() + "/Downloads/a.txt", "the a bytes");
    loopbackRoutesTouch(home() + "/Downloads/budget-2027.pdf", "%PDF budget");
    {
        // Made first so that it is the older change. It stays in place through the rest of the
        // test as the one that must not be undone in place of a newer one.
        auto confirmed = userRequests.begin(loopbackRoutesMoveId, {{"~/Downloads/a.txt", "~/Documents/a.txt"}});
        ASSERT_EQ(call("POST", "/agent/files/move", {{"sourcePath", "~/Downloads/a.txt"}, {"destinationPath", "~/Documents/a.txt"},
                                                     {"confirmedActionId", loopbackRoutesMoveId}})
                      .status,
                  200);
    }
    // A copy made as the chat's copy is made, by the native tool on the account's records.
    NativeToolDispatcher::Environment tools;
    tools.home = home();
    AgentVoiceControlPlan copyPlan;
    copyPlan.operation = QStringLiteral("copy_to_folder");
    // Answers yes to whatever the dispatcher asks, so the copy runs without anyone to click.
    const auto yes = [](QString) -> QCoro::Task<bool> { co_return true; };
    const auto copied = test::finishOnEventLoop(
        NativeToolDispatcher(tools).dispatch(QStringLiteral("copy the pdfs in downloads to my desktop"), copyPlan, *tasks, nullptr, yes));
    // An ASSERT, since everything below needs this copy to be the newest record in the store.
    ASSERT_EQ(copied.response, QStringLiteral("Copied budget-2027.pdf to Desktop."));

    const AgentLoopbackResponse shown = call("GET", "/agent/files/undo");
    ASSERT_EQ(shown.status, 200);
    EXPECT_EQ(shown.body.value("moves").toArray(), QJsonArray());
    // For a copy the undo takes the new file away, so it is listed under removesCopies and the
    // list of moves stays empty.
    EXPECT_EQ(shown.body.value("removesCopies").toArray(), (QJsonArray{root + "/Desktop/budget-2027.pdf"}));
    {
        const QString copyTask = shown.body.value("taskId").toString();
        auto confirmed = userRequests.begin(undoId, {}, {copyTask});
        const AgentLoopbackResponse undone = call("POST", "/agent/files/undo", {{"taskId", copyTask}, {"confirmedActionId", undoId}});
        EXPECT_EQ(undone.status, 200);
        EXPECT_EQ(undone.body.value("message").toString(), "Removed the copy budget-2027.pdf from Desktop.");
        EXPECT_EQ(undone.body.value("removedCopies").toArray(), (QJsonArray{root + "/Desktop/budget-2027.pdf"}));
    }
    // Three places are checked: the copy is gone, its source is still there, and the older move
    // was left as it was.
    EXPECT_FALSE(QFile::exists(home() + "/Desktop/budget-2027.pdf"));
    EXPECT_TRUE(QFile::exists(home() + "/Downloads/budget-2027.pdf"));
    EXPECT_TRUE(QFile::exists(home() + "/Documents/a.txt"));

    // A change of the account's own data (a note moved in the chat) is the newest: no undo of the
    // move before it is offered or run.
    TaskState noteMove = TaskState::make(QStringLiteral("Move note to Work"));
    // Built by hand as a change that finished well: a tool name, one success, the words told to
    // the user and the final state. It has to be saved after advance() so that the store holds it
    // as completed.
    noteMove.resolvedToolName = QStringLiteral("move_note_to_drawer");
    noteMove.successCount = 1;
    noteMove.voiceResponse = QStringLiteral("Moved note to Work.");
    noteMove.advance(TaskLifecycle::done);
    tasks->save(noteMove);
    const AgentLoopbackResponse refused = call("GET", "/agent/files/undo");
    EXPECT_EQ(refused.status, 409);
    // The refusal quotes the recorded words without their full stop: "Moved note to Work." appears
    // as "(Moved note to Work)".
    EXPECT_EQ(refused.body.value("error").toString(), "Nothing was undone: the last change (Moved note to Work) cannot be undone.");
    // lastUndoable() passes over the note and finds the older file move. A card for that record is
    // then tried on purpose, and the route still has to refuse because the newest change is
    // another one.
    const QString moveTask = tasks->lastUndoable()->id.toString(QUuid::WithoutBraces).toUpper();
    {
        auto confirmed = userRequests.begin(undoId, {}, {moveTask});
        EXPECT_EQ(call("POST", "/agent/files/undo", {{"taskId", moveTask}, {"confirmedActionId", undoId}}).status, 409);
    }
    EXPECT_TRUE(QFile::exists(home() + "/Documents/a.txt"));

    // A rename card's move: kept and told as a rename.
    {
        auto confirmed = userRequests.begin(loopbackRoutesMoveId, {{"~/Documents/a.txt", "~/Documents/a-final.txt"}});
        const AgentLoopbackResponse renamed = call("POST", "/agent/files/move", {{"sourcePath", "~/Documents/a.txt"},
                                                                                 {"destinationPath", "~/Documents/a-final.txt"},
                                                                                 {"confirmedActionId", loopbackRoutesMoveId}});
        EXPECT_EQ(renamed.status, 200);
        EXPECT_EQ(renamed.body.value("message").toString(), "Renamed a.txt to a-final.txt.");
    }
    // The record has to agree with the answer. It carries the rename tool's name although the
    // request came through the move route, and its utterance uses the path as it was written, with
    // the tilde.
    const std::optional<TaskState> rename = tasks->lastTerminalState();
    ASSERT_TRUE(rename);
    EXPECT_EQ(rename->voiceResponse, QStringLiteral("Renamed a.txt to a-final.txt."));
    EXPECT_EQ(rename->resolvedToolName, QStringLiteral("rename_file"));
    EXPECT_EQ(rename->utterance, QStringLiteral("rename ~/Documents/a.txt"));
}

// An undo that names its change ("undo the copy of the tax bill", said in the request the runtime
// runs for) shows that change and takes back only it, though a newer change came after it; one that
// names a change not made ("undo the move of the tax bill") is refused in words that say what was
// looked for, and no other change is offered or undone.
TEST_F(AgentLoopbackRoutesTest, AnUndoTheRequestNamesIsOfThatChangeOrSaysItFoundNone)
{
    const QString undoId = QStringLiteral("undo_file_operation:") + QString(64, QLatin1Char('e'));
    const QString root = QFileInfo(home()).canonicalFilePath();
    loopbackRoutesTouch(home() + "/Documents/tax-bill.pdf", "%PDF tax");
    loopbackRoutesTouch(home() + "/Downloads/boat-papers.pdf", "%PDF boat");
    NativeToolDispatcher::Environment tools;
    tools.home = home();
    AgentVoiceControlPlan copyPlan;
    copyPlan.operation = QStringLiteral("copy_to_folder");
    const auto yes = [](QString) -> QCoro::Task<bool> { co_return true; };
    const auto copied = test::finishOnEventLoop(
        NativeToolDispatcher(tools).dispatch(QStringLiteral("copy the tax bill to my desktop"), copyPlan, *tasks, nullptr, yes));
    ASSERT_EQ(copied.response, QStringLiteral("Copied tax-bill.pdf to Desktop."));
    {
        // A newer change than the copy and one about another file. It makes the choice visible: an
        // undo by age would take this move, an undo by name the copy.
        auto confirmed = userRequests.begin(loopbackRoutesMoveId, {{"~/Downloads/boat-papers.pdf", "~/Documents/boat-papers.pdf"}});
        ASSERT_EQ(call("POST", "/agent/files/move", {{"sourcePath", "~/Downloads/boat-papers.pdf"},
                                                     {"destinationPath", "~/Documents/boat-papers.pdf"},
                                                     {"confirmedActionId", loopbackRoutesMoveId}})
                      .status,
                  200);
    }
    // There is a copy of the tax bill and a move of another file, but no move of the tax bill. The
    // request is made in English and in German; in both cases neither the copy nor the other move
    // may be offered instead.
    for (const char* asked : {"undo the move of the tax bill", "mach das Verschieben der Steuerrechnung rückgängig"}) {
        // No id and nothing shown, just the words of the request: this makes a request run without
        // confirming any write. The string is read as UTF-8 because of the German letter in it.
        auto running = userRequests.begin(std::nullopt, {}, {}, QString::fromUtf8(asked));
        const AgentLoopbackResponse refused = call("GET", "/agent/files/undo");
        EXPECT_EQ(refused.status, 409) << asked;
        EXPECT_TRUE(refused.body.value("error").toString().startsWith(QStringLiteral("I couldn't find a move of \""))) << asked;
        EXPECT_TRUE(refused.body.value("error").toString().contains(QStringLiteral("so nothing was undone."))) << asked;
    }
    const QString undoTheCopy = QStringLiteral("undo the copy of the tax bill");
    // Kept outside the block because the request that shows the change and the later click are two
    // requests, and the second needs the id found by the first.
    QString copyTask;
    {
        auto running = userRequests.begin(std::nullopt, {}, {}, undoTheCopy);
        const AgentLoopbackResponse shown = call("GET", "/agent/files/undo");
        ASSERT_EQ(shown.status, 200);
        EXPECT_EQ(shown.body.value("moves").toArray(), QJsonArray());
        EXPECT_EQ(shown.body.value("removesCopies").toArray(), (QJsonArray{root + "/Desktop/tax-bill.pdf"}));
        copyTask = shown.body.value("taskId").toString();
    }
    {
        // The click on that card runs with the request it was made for.
        auto confirmed = userRequests.begin(undoId, {}, {copyTask}, undoTheCopy);
        const AgentLoopbackResponse undone = call("POST", "/agent/files/undo", {{"taskId", copyTask}, {"confirmedActionId", undoId}});
        EXPECT_EQ(undone.status, 200);
        EXPECT_EQ(undone.body.value("message").toString(), "Removed the copy tax-bill.pdf from Desktop.");
    }
    // The older copy is gone and the newer move stands, which is the reverse of what an undo by
    // age would leave.
    EXPECT_FALSE(QFile::exists(home() + "/Desktop/tax-bill.pdf"));
    EXPECT_TRUE(QFile::exists(home() + "/Documents/tax-bill.pdf"));
    EXPECT_TRUE(QFile::exists(home() + "/Documents/boat-papers.pdf")) << "the newer move was taken back";
    EXPECT_FALSE(QFile::exists(home() + "/Downloads/boat-papers.pdf"));
}

// The rows follow the checks in their order: provider, action, whether the two belong together,
// confirmation, retry key and last the connection itself. The fixture sets no connector operation,
// so a request that passes all of them ends in 503.
TEST_F(AgentLoopbackRoutesTest, AConnectorWriteNeedsTheUsersConfirmationForThatConnector)
{
    const QString slackId = QStringLiteral("connector_slack_send_message:slack:") + QString(64, QLatin1Char('d'));
    const QString notionId = QStringLiteral("connector_notion_create_page:notion:") + QString(64, QLatin1Char('e'));
    // Both requests are open throughout. The row that sends the second id with the first
    // connector's action is refused because the id belongs to another connector, not because it is
    // unknown.
    auto confirmed = userRequests.begin(slackId);
    auto other = userRequests.begin(notionId);
    struct Row {
        QJsonObject body;
        int status;
        QString error;
    };
    // Provider names are matched with their case. "confirmed": true changes nothing, as with the
    // files. A retry key of spaces counts as none, and the spelling idempotency_key is accepted as
    // well, which is why that row gets as far as 503. The last row only reads, so it needs neither
    // confirmation nor key.
    const QList<Row> rows{
        {{{"provider", "Slack"}, {"action", "slack.sendMessage"}}, 400, "Missing or invalid 'provider'"},
        {{{"provider", "slack"}}, 400, "Missing 'action'"},
        {{{"provider", "notion"}, {"action", "slack.sendMessage"}}, 400, "Unsupported connector action for provider"},
        {{{"provider", "slack"}, {"action", "slack.sendMessage"}, {"confirmed", true}, {"idempotencyKey", "k"}}, 409,
         "Slack needs confirmation before Ploxen can write."},
        {{{"provider", "slack"}, {"action", "slack.sendMessage"}, {"confirmedActionId", notionId}, {"idempotencyKey", "k"}}, 409,
         "Slack needs confirmation before Ploxen can write."},
        {{{"provider", "slack"}, {"action", "slack.sendMessage"}, {"confirmedActionId", slackId}, {"idempotencyKey", "  "}}, 400,
         "Ploxen could not prepare a safe retry key for this write."},
        {{{"provider", "slack"}, {"action", "slack.sendMessage"}, {"confirmedActionId", slackId}, {"idempotency_key", "k"}}, 503,
         "Cloud connector access is not running."},
        {{{"provider", "googleCalendar"}, {"action", "calendar.listEvents"}}, 503, "Cloud connector access is not running."},
    };
    for (const Row& row : rows) {
        const AgentLoopbackResponse response = call("POST", "/connectors/action", row.body);
        EXPECT_EQ(response.status, row.status) << QJsonDocument(row.body).toJson().toStdString();
        EXPECT_EQ(response.body.value("error").toString(), row.error);
    }
}

TEST_F(AgentLoopbackRoutesTest, AMoveStaysInTheWriteRootsAndNeverReplacesAFile)
{
    // Each move as its own confirmed card showed it.
    const auto move = [&](const QString& from, const QString& to) {
        // The request lives for this one call and shows exactly the paths that are moved. No
        // refusal below can thus come from a missing confirmation: 400 is about the paths, where
        // 409 would be about the card.
        auto confirmed = userRequests.begin(loopbackRoutesMoveId, {{from, to}});
        return call("POST", "/agent/files/move", {{"sourcePath", from}, {"destinationPath", to}, {"confirmedActionId", loopbackRoutesMoveId}});
    };
    loopbackRoutesTouch(home() + "/Downloads/a.txt", "new");
    loopbackRoutesTouch(home() + "/Documents/a.txt", "old");
    const AgentLoopbackResponse moved = move("~/Downloads/a.txt", "~/Documents/a.txt");
    ASSERT_EQ(moved.status, 200) << moved.body.value("error").toString().toStdString();
    // a.txt is taken in Documents, so the file arrives as "a 2.txt" and the answer says that the
    // name changed. The old file's content is read afterwards to show that it was not replaced.
    EXPECT_TRUE(moved.body.value("renamedToAvoidConflict").toBool());
    EXPECT_TRUE(moved.body.value("destinationPath").toString().endsWith("/Documents/a 2.txt"));
    QFile old(home() + "/Documents/a.txt");
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), "old");

    loopbackRoutesTouch(home() + "/.ssh/id_ed25519");
    loopbackRoutesTouch(home() + "/Music/song.mp3");
    // A link inside a folder that can be written to, leading to a hidden one. A check of the path
    // as text would accept a destination below it.
    ASSERT_TRUE(QFile::link(home() + "/.config/autostart", home() + "/Documents/auto"));
    // The link, the ".." and the plain path are three ways to the same hidden folder. The others
    // fail for other reasons: a folder that may only be read, a root that cannot itself be moved,
    // a source that is not there, and a destination folder that is missing and is not created.
    const QList<std::pair<QString, QString>> refused{
        {"~/.ssh/id_ed25519", "~/Documents/key"},          // hidden source
        {"~/Documents/a.txt", "~/.config/autostart/x"},    // hidden destination
        {"~/Documents/a.txt", "~/Documents/auto/x.desktop"},  // a link into a hidden folder
        {"~/Documents/a.txt", "~/Documents/../.config/autostart/x"},
        {"~/Music/song.mp3", "~/Documents/song.mp3"},       // read-only folder
        {"~/Documents", "~/Desktop/Documents"},             // a root itself
        {"~/Documents/missing.txt", "~/Desktop/missing.txt"},
        {"~/Documents/a.txt", "~/Desktop/nowhere/a.txt"},
    };
    for (const auto& [from, to] : refused)
        EXPECT_EQ(move(from, to).status, 400) << from.toStdString() << " -> " << to.toStdString();
    // The sources are still in their places and nothing has arrived in the hidden folder, under
    // either of the names that were tried.
    EXPECT_TRUE(QFileInfo::exists(home() + "/Documents/a.txt"));
    EXPECT_TRUE(QFileInfo::exists(home() + "/.ssh/id_ed25519"));
    EXPECT_FALSE(QFileInfo::exists(home() + "/.config/autostart/x"));
    EXPECT_FALSE(QFileInfo::exists(home() + "/.config/autostart/x.desktop"));
}

// Reading the desktop needs a running request but no confirmed action, so begin() without
// arguments is enough to open it. A refusal is a 200 with success false and not an HTTP error.
TEST_F(AgentLoopbackRoutesTest, TheDesktopIsReadOnlyWhileAUserRequestRuns)
{
    clipboard.setText(QStringLiteral(" copied words "));
    for (const QString& path : {QStringLiteral("/agent/desktop/context"), QStringLiteral("/agent/desktop/clipboard"),
                                QStringLiteral("/agent/desktop/selection"), QStringLiteral("/agent/desktop/screen-text"),
                                QStringLiteral("/agent/desktop/browser-page"), QStringLiteral("/agent/desktop/finder-selection")}) {
        const AgentLoopbackResponse response = call("GET", path);
        EXPECT_EQ(response.status, 200);
        EXPECT_FALSE(response.body.value("success").toBool()) << path.toStdString();
        // The refusal says what it means: the desktop is read during the user's requests alone.
        EXPECT_EQ(response.body.value("error").toString(),
                  "Ploxen reads the desktop only while a request of yours is running, and none is running now.")
            << path.toStdString();
        // A refusal must not carry what it refuses, so the fields with content are absent and not
        // merely empty.
        EXPECT_FALSE(response.body.contains("clipboardText"));
        EXPECT_FALSE(response.body.contains("appName"));
    }
    auto running = userRequests.begin();
    const AgentLoopbackResponse context = call("GET", "/agent/desktop/context");
    EXPECT_TRUE(context.body.value("success").toBool());
    EXPECT_EQ(context.body.value("windowTitle").toString(), "draft.txt");
    const AgentLoopbackResponse copied = call("GET", "/agent/desktop/clipboard");
    // The text comes back with its outer spaces, exactly as it was copied. The count is of words,
    // so those spaces add nothing: 2.
    EXPECT_EQ(copied.body.value("clipboardText").toString(), " copied words ");
    EXPECT_EQ(copied.body.value("wordCount").toInt(), 2);
    EXPECT_EQ(call("GET", "/agent/desktop/finder-selection").body.value("error").toString(), "No files or folders are selected in the file manager.");
    // The request is running now, so this answer has passed the first check and fails on the
    // application in front, which is the fixture's editor.
    EXPECT_EQ(call("GET", "/agent/desktop/browser-page").body.value("source").toString(), "browser-page-unsupported-app");
}

// The page in front in a browser of either family, as the accessibility bus shows it: only an
// http or https address is given, its title with its lines kept.
TEST_F(AgentLoopbackRoutesTest, TheBrowserPageRouteGivesTheFrontTabOfAFirefoxOrChromiumFamilyBrowser)
{
    struct Row {
        const char* name;
        QString identifier;
        std::optional<BrowserPage> page;
        QString error;  // empty: success
        QString url;
        QString title;
        QString source = QStringLiteral("browser-page-accessibility");
    };
    const QString notHttp = QStringLiteral("The active browser tab does not expose a readable http or https URL.");
    // Identifiers are compared with their case: "Chromium" is known and "chromium" is not. The
    // address loses its outer spaces but keeps the capitals of its scheme and host. In the title
    // each line is trimmed and the line break becomes a single newline: "  Tides\r\nToday \n"
    // gives "Tides\nToday".
    const QList<Row> rows{
        {"firefox", "firefox-esr", BrowserPage{" https://harbour.example/tides?day=1 ", "Harbour Tides"}, {},
         "https://harbour.example/tides?day=1", "Harbour Tides"},
        {"chromium, a capital scheme, a title of two lines", "Chromium", BrowserPage{"HTTPS://Harbour.Example/", "  Tides\r\nToday \n"}, {},
         "HTTPS://Harbour.Example/", "Tides\nToday"},
        {"an empty title", "Google-chrome", BrowserPage{"http://127.0.0.1:8080/a", ""}, {}, "http://127.0.0.1:8080/a", ""},
        {"no page found", "Chromium", std::nullopt, "Could not read the active browser tab URL."},
        {"a blank page", "firefox", BrowserPage{"about:blank", "New Tab"}, notHttp},
        {"a local file", "Chromium", BrowserPage{"file:///home/u/notes.html", "notes"}, notHttp},
        {"the browser's own page", "Brave-browser", BrowserPage{"chrome://newtab/", "New Tab"}, notHttp},
        {"the id in another case", "chromium", BrowserPage{"https://a.example/", "A"},
         "The active app is not a supported browser for page URL capture.", {}, {}, "browser-page-unsupported-app"},
        {"not a browser", "org.editor", BrowserPage{"https://a.example/", "A"},
         "The active app is not a supported browser for page URL capture.", {}, {}, "browser-page-unsupported-app"},
    };
    auto running = userRequests.begin();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Holds a reference to the row, which stays valid because the list outlives the loop. The
        // operation is set again on each pass, before the next call.
        ops.activeApplication = [&row] {
            return std::optional<ActiveApplicationSnapshot>(ActiveApplicationSnapshot{
                .appName = QStringLiteral("Browser"), .bundleIdentifier = row.identifier, .processIdentifier = 42,
                .windowTitle = QStringLiteral("Harbour Tides - Browser"), .source = QStringLiteral("preferred_external_app")});
        };
        // New for each row, and the operation below refers to it. Both are replaced together, so
        // no call can write to a list from an earlier pass.
        QList<qint64> asked;
        ops.browserPage = [&asked, page = row.page](qint64 pid) -> QCoro::Task<std::optional<BrowserPage>> {
            asked.append(pid);
            co_return page;
        };
        const AgentLoopbackResponse response = call("GET", "/agent/desktop/browser-page");
        EXPECT_EQ(response.status, 200);
        EXPECT_EQ(response.body.value("source").toString(), row.source);
        EXPECT_EQ(response.body.value("bundleIdentifier").toString(), row.identifier);
        EXPECT_TRUE(response.body.value("readOnly").toBool());
        if (!row.error.isEmpty()) {
            EXPECT_FALSE(response.body.value("success").toBool());
            EXPECT_EQ(response.body.value("error").toString(), row.error);
            // Where an error is reported the address is left out, so a page such as a local file
            // is not named in the refusal.
            EXPECT_FALSE(response.body.contains("url"));
            continue;
        }
        EXPECT_TRUE(response.body.value("success").toBool()) << response.body.value("error").toString().toStdString();
        EXPECT_EQ(response.body.value("url").toString(), row.url);
        EXPECT_EQ(response.body.value("title").toString(), row.title);
        EXPECT_EQ(response.body.value("appName").toString(), "Browser");
        EXPECT_EQ(response.body.value("processIdentifier").toInt(), 42);
        EXPECT_EQ(response.body.value("windowTitle").toString(), "Harbour Tides - Browser");
        // The page was asked for once, and with the process id of the application in front.
        EXPECT_EQ(asked, QList<qint64>{42});
    }
}

// The files the user picked in the file manager for the request that runs: each with its kind as
// the desktop names it, at most 50.
TEST_F(AgentLoopbackRoutesTest, TheFileManagerRouteListsWhatTheUserPickedForTheRunningRequest)
{
    loopbackRoutesTouch(home() + QStringLiteral("/Documents/harbour-lease.pdf"), "%PDF-1.4\n");
    QDir(home()).mkpath(QStringLiteral("Documents/Boat Papers"));
    // The third path is never created on disk. It stands for a file that was deleted after the
    // user copied it.
    selectedFiles = {home() + QStringLiteral("/Documents/harbour-lease.pdf"), home() + QStringLiteral("/Documents/Boat Papers"),
                     home() + QStringLiteral("/Documents/gone.txt")};
    auto running = userRequests.begin(std::nullopt, {}, {}, QStringLiteral("rename the selected file to lease"));
    const AgentLoopbackResponse picked = call("GET", "/agent/desktop/finder-selection");
    ASSERT_TRUE(picked.body.value("success").toBool()) << picked.body.value("error").toString().toStdString();
    // One GET leads to one question, and it is the text of the running request, word for word.
    EXPECT_EQ(askedForFiles, QStringList{QStringLiteral("rename the selected file to lease")});
    EXPECT_EQ(picked.body.value("count").toInt(), 3);
    EXPECT_FALSE(picked.body.value("truncated").toBool());
    EXPECT_TRUE(picked.body.value("readOnly").toBool());
    EXPECT_EQ(picked.body.value("source").toString(), "file-manager-clipboard-selection");
    const QJsonArray items = picked.body.value("items").toArray();
    ASSERT_EQ(items.size(), 3);
    const QJsonObject pdf = items[0].toObject();
    EXPECT_EQ(pdf.value("path").toString(), selectedFiles[0]);
    EXPECT_EQ(pdf.value("name").toString(), "harbour-lease.pdf");
    EXPECT_EQ(pdf.value("kind").toString(), "PDF document");
    EXPECT_TRUE(pdf.value("exists").toBool());
    EXPECT_FALSE(pdf.value("isDirectory").toBool());
    const QJsonObject folder = items[1].toObject();
    EXPECT_EQ(folder.value("name").toString(), "Boat Papers");
    EXPECT_TRUE(folder.value("isDirectory").toBool());
    EXPECT_EQ(folder.value("kind").toString(), "folder");
    // Deleted since it was copied: still listed, as gone.
    const QJsonObject gone = items[2].toObject();
    EXPECT_FALSE(gone.value("exists").toBool());
    EXPECT_FALSE(gone.value("isDirectory").toBool());
    EXPECT_EQ(gone.value("kind").toString(), "File manager item");
    // The keys of a QVariantMap are sorted, so this comparison does not depend on their order in
    // the answer. It also means a file that is gone has exactly these five fields and no size or
    // date.
    EXPECT_EQ(QStringList(gone.toVariantMap().keys()), (QStringList{"exists", "isDirectory", "kind", "name", "path"}));

    selectedFiles.clear();
    // Sixty paths, none of them on disk. The first 50 are kept in order, so the last item is
    // number 49 and truncated is true; count is the number listed and not the 60 picked.
    for (int i = 0; i < 60; ++i)
        selectedFiles.append(home() + QStringLiteral("/Downloads/scan-%1.png").arg(i));
    const AgentLoopbackResponse many = call("GET", "/agent/desktop/finder-selection");
    EXPECT_EQ(many.body.value("count").toInt(), 50);
    EXPECT_EQ(many.body.value("items").toArray().size(), 50);
    EXPECT_TRUE(many.body.value("truncated").toBool());
    EXPECT_EQ(many.body.value("items").toArray().last().toObject().value("name").toString(), "scan-49.png");

    selectedFiles.clear();
    const AgentLoopbackResponse none = call("GET", "/agent/desktop/finder-selection");
    EXPECT_FALSE(none.body.value("success").toBool());
    EXPECT_EQ(none.body.value("error").toString(), "No files or folders are selected in the file manager.");
}

TEST_F(AgentLoopbackRoutesTest, AClipboardOwnerThatDoesNotAnswerEndsTheReadAtItsLimit)
{
    // Tied to the virtual scheduler, so the wait for an owner that does not answer takes no real
    // time and ends at an exact moment.
    InMemoryClipboard frozen(&time.scheduler());
    frozen.copyFromOtherApplication(QStringLiteral("held back"));
    frozen.setOwnerFrozen(true);
    ops.clipboard = &frozen;
    auto running = userRequests.begin();
    // Held by name because the task is still waiting when the statement that starts it ends, and
    // it goes on using the routes.
    AgentLoopbackRoutes r = routes();
    std::optional<AgentLoopbackResponse> answer;
    // The collector has to stay alive as well: it is what writes the response into answer when the
    // route finishes.
    auto collector = test::storeResult(r.route(AgentLoopbackRequest{"GET", "/agent/desktop/clipboard", {}, {}, {}}), &answer);
    time.settle();
    // No virtual time has passed yet, so the read must still be waiting. An answer here would mean
    // it gave up at once and never waited for the owner.
    EXPECT_FALSE(answer.has_value());
    time.advance(Clipboard::userReadLimit);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->body.value("error").toString(), "The clipboard could not be read in time: the application holding it did not answer.");
}

// What the agent reads of the desktop from an application that does not answer in time (the one
// holding the clipboard, the file manager behind a copy of files, the editor in front on the
// accessibility bus) is said to be unread, to the agent and by the spoken file tools, never that
// nothing is there; once the application answers, the same read gives what it holds.
TEST_F(AgentLoopbackRoutesTest, AReadAnApplicationDoesNotAnswerInTimeIsSaidAsSuchNotAsNothingThere)
{
    const QString lease = home() + QStringLiteral("/Documents/harbour-lease.pdf");
    loopbackRoutesTouch(lease, "%PDF-1.4\n");
    InMemoryClipboard held(&time.scheduler());
    ops.clipboard = &held;
    // Works on the same clipboard as the text route, so freezing its owner stops both kinds of
    // read.
    ClipboardFileSelection copiedFiles(held, time.clock());
    ops.selectedFiles = [&copiedFiles](const QString& question) { return copiedFiles.read(question); };
    // The spoken tools share this selection with the routes, which lets the table check that both
    // report the same unanswered read.
    NativeToolDispatcher tools({home(), nullptr, &copiedFiles});
    TaskStateStore store(home() + QStringLiteral("/.local/share/Ploxen/tasks.json"));
    // The editor in front, with a word selected in its field.
    const RunningApplicationInfo editor{QStringLiteral("org.editor"), QStringLiteral("Editor"), 42};
    InMemoryWorkspace desktop;
    desktop.setRunningApplications({editor});
    desktop.setFrontmost(editor);
    InMemoryAccessibility bus;
    const AccessibleElement field = bus.addTextField(bus.addApplicationWindow(42, QStringLiteral("draft.txt")), QStringLiteral("high tide"));
    // Start 5 and length 4 within "high tide" select the word "tide".
    bus.node(field).selection = {5, 4};
    bus.focus(field);
    RecordingKeySynthesizer keys;
    SelectionCapture capture(SelectionCaptureServices{&bus, &desktop, &held, &keys, [](Duration) {},
                                                      [&desktop](qint64 pid) { return desktop.runningApplication(pid); }, {}});
    ops.selectedText = [&capture, editor] { return capture.readSelectionThroughAccessibility(editor); };

    struct Quiet final : TrustStateDelegate {
        void setTrustState(TrustStateLanguage) override {}
    };
    // One source that can stop answering. The same question is put twice, first without an answer
    // and then with one, and the two texts are what has to be said each time.
    struct Row {
        const char* name;
        std::function<void()> put;                       // what the application holds, before it stops answering
        std::function<void(bool answering)> answers;     // it stops answering, or answers again
        std::function<QString()> said;                   // what the agent or the user is told
        QString unanswered;
        QString answered;
    };
    // Does not use call(), as virtual time has to move while the route is waiting. It starts the
    // route, lets the longest wait of a read go by and reduces the answer to one text. A route
    // still waiting after that gives "no answer", which no row expects.
    const auto error = [this](const char* path) {
        AgentLoopbackRoutes r = routes();
        std::optional<AgentLoopbackResponse> response;
        auto collector = test::storeResult(r.route(AgentLoopbackRequest{"GET", QString::fromLatin1(path), {}, {}, {}}), &response);
        // As long as a read waits for an application that does not answer.
        time.advance(Clipboard::userReadLimit);
        if (!response)
            return QStringLiteral("no answer");
        return response->body.value("success").toBool() ? QStringLiteral("success") : response->body.value("error").toString();
    };
    const auto clipboardOwner = [&held](bool answering) { held.setOwnerFrozen(!answering); };
    // The rows build on each other. The third has nothing to put because the copied file list of
    // the second is still on the clipboard. In the second, ten seconds pass after the change is
    // noted while the owner is already frozen, so the first attempt to read the list has gone by
    // before the route asks.
    const QList<Row> rows{
        {"the clipboard's text",
         [&] { held.copyFromOtherApplication(QStringLiteral("tide tables")); }, clipboardOwner,
         [&] { return error("/agent/desktop/clipboard"); },
         QStringLiteral("The clipboard could not be read in time: the application holding it did not answer."), QStringLiteral("success")},
        {"the files copied in the file manager",
         [&] {
             held.setDataFromOtherApplication(QStringLiteral("text/uri-list"), QUrl::fromLocalFile(lease).toEncoded() + "\n");
             held.setOwnerFrozen(true);
             copiedFiles.noteClipboardChange();
             time.advance(std::chrono::seconds(10));
         },
         clipboardOwner, [&] { return error("/agent/desktop/finder-selection"); },
         QStringLiteral("The files copied in the file manager could not be read in time: the file manager did not answer."),
         QStringLiteral("success")},
        {"the spoken rename of the copied file", {}, clipboardOwner,
         [&] {
             // Declines the rename. The tool only gets to ask once it knows which file is meant,
             // so "Cancelled." shows that the copied file was found, and nothing on disk changes.
             auto decline = [](QString) -> QCoro::Task<bool> { co_return false; };
             AgentVoiceControlPlan plan;
             plan.operation = QStringLiteral("rename");
             return test::finishOn(time, tools.dispatch(QStringLiteral("rename this to lease"), plan, store,
                                                        std::make_shared<Quiet>(), decline))
                 .response;
         },
         QStringLiteral("The files copied in the file manager could not be read in time."), QStringLiteral("Cancelled.")},
        {"the editor's selected text", {}, [&](bool answering) { bus.setUnanswering(42, !answering); },
         [&] { return error("/agent/desktop/selection"); },
         QStringLiteral("The selected text could not be read in time: the application did not answer."), QStringLiteral("success")},
    };
    auto running = userRequests.begin(std::nullopt, {}, {}, QStringLiteral("what did I copy in the file manager"));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // An empty function means that the row uses what is already there; calling it would throw.
        if (row.put)
            row.put();
        row.answers(false);
        EXPECT_EQ(row.said(), row.unanswered);
        // Nothing is copied or selected again between the two questions. A read that ran out of
        // time must therefore not have lost what the application holds.
        row.answers(true);
        EXPECT_EQ(row.said(), row.answered);
    }
    // An application slow to answer, that answers in the end, is waited for.
    held.copyFromOtherApplication(QStringLiteral("tide tables"));
    // Two seconds lie within the limit of a read, so a slow owner leads to success and not to the
    // message about no answer.
    held.setOwnerAnswersAfter(std::chrono::seconds(2));
    EXPECT_EQ(error("/agent/desktop/clipboard"), "success");
    // Put back to no delay, so that the checks below are about an empty clipboard and not a slow
    // one.
    held.setOwnerAnswersAfter(Duration::zero());
    // Where nothing is there, that is what is said.
    held.clear();
    // The selection has to be told of the change, as it is told after a copy above, so that the
    // cleared clipboard counts and not the earlier list.
    copiedFiles.noteClipboardChange();
    // Position 9 is the end of "high tide" and the length is 0: a caret in the field with nothing
    // selected.
    bus.node(field).selection = {9, 0};
    EXPECT_EQ(error("/agent/desktop/clipboard"), "No clipboard text is available.");
    EXPECT_EQ(error("/agent/desktop/finder-selection"), "No files or folders are selected in the file manager.");
    EXPECT_EQ(error("/agent/desktop/selection"), "No selected text is available.");
}

// The limits are checked with a valid confirmation in place, so each refusal is about the text.
// One confirmation serves all the calls: the two refused writes do not use it up, and the last one
// still goes through.
TEST_F(AgentLoopbackRoutesTest, ClipboardWritesAreLimitedAndNeedTheirConfirmation)
{
    const QString id = QStringLiteral("set_clipboard:") + QString(64, QLatin1Char('c'));
    auto confirmed = userRequests.begin(id);
    clipboard.setText(QStringLiteral("before"));
    EXPECT_EQ(call("POST", "/agent/desktop/clipboard", {{"text", "   "}, {"confirmedActionId", id}}).status, 400);
    // One character over the limit. The answer states the limit, and the old text stays: the write
    // is refused whole and not cut to 20000. Exactly 20000 characters are accepted below.
    const AgentLoopbackResponse tooLarge = call("POST", "/agent/desktop/clipboard", {{"text", QString(20001, 'x')}, {"confirmedActionId", id}});
    EXPECT_EQ(tooLarge.status, 413);
    EXPECT_EQ(tooLarge.body.value("maxCharacters").toInt(), 20000);
    EXPECT_EQ(clipboard.text(), QStringLiteral("before"));
    const AgentLoopbackResponse written = call("POST", "/agent/desktop/clipboard", {{"text", QString(20000, 'x')}, {"confirmedActionId", id}});
    EXPECT_EQ(written.status, 200);
    EXPECT_EQ(clipboard.text(), QString(20000, 'x'));
}

// Only an image file inside an allowed folder is handed to recognition. The answer keeps the path
// under the home as asked for, with the tilde replaced.
TEST_F(AgentLoopbackRoutesTest, ImagesAreReadOnlyInsideTheAllowedRoots)
{
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::white);
    ASSERT_TRUE(image.save(home() + "/Documents/scan.png"));
    QDir(home()).mkpath(".cache");
    ASSERT_TRUE(image.save(home() + "/.cache/private.png"));
    // Has an image's name but not its content. It passes the check of place and fails when it is
    // decoded, which has a message of its own.
    loopbackRoutesTouch(home() + "/Documents/fake.png", "not an image");

    const AgentLoopbackResponse read = call("POST", "/agent/images/ocr", {{"path", "~/Documents/scan.png"}});
    EXPECT_TRUE(read.body.value("success").toBool());
    EXPECT_EQ(read.body.value("imageText").toString(), "Total 42");
    EXPECT_EQ(read.body.value("path").toString(), home() + "/Documents/scan.png");
    EXPECT_EQ(call("POST", "/agent/images/ocr", {{"path", "~/Documents/fake.png"}}).body.value("error").toString(),
              "Image could not be decoded for local OCR.");
    // A hidden image that does exist, a system file and a folder all get the words used for a
    // missing file. The answer gives no size either, so it does not show that something is there.
    for (const QString& path : {QStringLiteral("~/.cache/private.png"), QStringLiteral("/etc/hostname"), QStringLiteral("~/Documents")}) {
        const AgentLoopbackResponse refused = call("POST", "/agent/images/ocr", {{"path", path}});
        EXPECT_EQ(refused.body.value("error").toString(), "Image file does not exist.") << path.toStdString();
        EXPECT_FALSE(refused.body.contains("fileSize"));
    }
    EXPECT_EQ(call("POST", "/agent/images/ocr", {{"path", " "}}).status, 400);
}

// A document the runtime asks for is read as its text: a PDF whose page is compressed by its
// pages' words (by its name or by its bytes), a text file as written; a kind that holds no text is
// said to be one, and nothing outside the allowed folders is read.
TEST_F(AgentLoopbackRoutesTest, ADocumentIsReadAsItsTextOnlyInsideTheAllowedRoots)
{
    const QByteArray lease = test::smallPdf(QStringLiteral("Pets are allowed with written consent."), {}, {}, true);
    // The words must not be readable in the raw bytes. Otherwise a route that returned the file as
    // it is would pass the check for them below.
    ASSERT_FALSE(lease.contains("Pets")) << "the fixture's page is not compressed";
    loopbackRoutesTouch(home() + "/Documents/lease.pdf", lease);
    // The same PDF under a name without an ending: it can be recognised by its bytes alone.
    loopbackRoutesTouch(home() + "/Downloads/scan-0042", lease);
    loopbackRoutesTouch(home() + "/Documents/plan.md", "# Garden\nTulips in October.");
    // The length is given because the literal contains zero bytes, and without it the array would
    // end at the first one.
    loopbackRoutesTouch(home() + "/Documents/budget.ods", QByteArray("PK\x03\x04\x14\x00\x00\x00", 8) + QByteArray(64, '\0'));
    loopbackRoutesTouch(home() + "/.ssh/notes.pdf", lease);
    // The routes here are a temporary, which lives until the whole expression is done. As
    // finishSettling is part of that expression, the task finishes before they are destroyed.
    const auto read = [this](const QString& path) {
        return test::finishSettling(time, routes().route(AgentLoopbackRequest{"POST", "/agent/files/read", {}, {}, {{"path", path}}}));
    };
    struct DocumentCase {
        const char* path;
        const char* words;  // in the text read; empty: no text is read
    };
    const DocumentCase cases[] = {
        {"~/Documents/lease.pdf", "Pets are allowed with written consent."},
        {"~/Downloads/scan-0042", "Pets are allowed with written consent."},
        {"~/Documents/plan.md", "Tulips in October."},
        {"~/Documents/budget.ods", ""},
    };
    for (const DocumentCase& c : cases) {
        const AgentLoopbackResponse answer = read(QString::fromUtf8(c.path));
        EXPECT_EQ(answer.status, 200) << c.path;
        // A kind of file without readable text is still a 200, with readable false and a reason.
        // The 400s further down are for paths that may not be read, are not files or do not exist.
        EXPECT_EQ(answer.body.value("readable").toBool(), *c.words != '\0') << c.path;
        const QString content = answer.body.value("content").toString();
        // The words must be there and the PDF's raw header must not, so the answer is the
        // extracted text and not the file's own bytes.
        if (*c.words)
            EXPECT_TRUE(content.contains(QString::fromUtf8(c.words)) && !content.contains(QLatin1String("%PDF")))
                << c.path << ": " << content.left(80).toStdString();
        else
            EXPECT_TRUE(content.isEmpty()) << c.path;
    }
    EXPECT_EQ(read("~/Documents/budget.ods").body.value("reason").toString(),
              "budget.ods is not a text file or a PDF, so Ploxen cannot read it.");
    for (const QString& path : {QStringLiteral("~/.ssh/notes.pdf"), QStringLiteral("/etc/hostname"), QStringLiteral("~/Documents"),
                                QStringLiteral("~/Documents/missing.pdf"), QStringLiteral("")}) {
        const AgentLoopbackResponse refused = read(path);
        EXPECT_EQ(refused.status, 400) << path.toStdString();
        EXPECT_FALSE(refused.body.contains("content")) << path.toStdString();
    }
}

// The runtime's search returns a list of steps, and the route has to pick the one that holds an
// answer and bring its fields into the shape the caller expects.
TEST_F(AgentLoopbackRoutesTest, AFileSearchAnswersTheFirstReadableFileToolResult)
{
    const auto step = [](const QString& tool, const QString& content, AgentStepKind kind = AgentStepKind::toolResult) {
        AgentStep s = AgentStep::make(kind);
        s.toolName = tool;
        s.toolResultContent = content;
        return s;
    };
    // The first three steps are passed over: a call and not a result, a result of another tool,
    // and one that is not JSON. The fourth is used although parts of it do not fit: its query is
    // blank, so the asked one stands; matches is a string, so entries is read; and the entry
    // without a path is dropped, which leaves 2 items.
    Result<QList<AgentStep>, QString> outcome = QList<AgentStep>{
        step("Open_Dozuve_Find_Files", "{\"matches\":[]}", AgentStepKind::toolCall),
        step("read_file", "{\"matches\":[{\"path\":\"/x\"}]}"),
        step("Open_Dozuve_Find_Files", "not json"),
        step("Open_Dozuve_Find_Files", "{\"query\":\" \",\"matches\":\"text\",\"entries\":[{\"path\":\" /tmp/report.final.PDF \","
                                       "\"modified\":\"2025-03-04\"},{\"path\":\"/tmp/Plans\",\"kind\":\"Directory\"},{\"name\":\"no path\"}]}"),
    };
    QString asked;
    // Refers to outcome and does not copy it, so the assignments further down change what the next
    // search returns.
    ops.runFileSearch = [&](QString q) -> QCoro::Task<Result<QList<AgentStep>, QString>> {
        asked = q;
        co_return outcome;
    };
    const AgentLoopbackResponse found = call("GET", "/agent/files/search", {}, {{"q", " report "}});
    ASSERT_EQ(found.status, 200);
    EXPECT_EQ(asked, "report");
    EXPECT_EQ(found.body.value("message").toString(), "I found 2 matching items.");
    EXPECT_EQ(found.body.value("query").toString(), "report");
    EXPECT_EQ(found.body.value("searchedRoots").toArray(), QJsonArray());
    const QJsonArray items = found.body.value("items").toArray();
    ASSERT_EQ(items.size(), 2);
    // The path loses its outer spaces, and the type comes from the part after the last dot with
    // its case kept: report.final.PDF gives "PDF". With no searched roots in the result, the
    // containing folder stands in as the matched root.
    EXPECT_EQ(items[0].toObject(), (QJsonObject{{"path", "/tmp/report.final.PDF"}, {"displayName", "report.final.PDF"}, {"matchedRoot", "/tmp"},
                                                {"fileType", "PDF"}, {"fileExtension", "PDF"}, {"isDirectory", false},
                                                {"modifiedAt", "2025-03-04"}}));
    EXPECT_TRUE(items[1]["isDirectory"].toBool());
    EXPECT_EQ(items[1]["fileType"].toString(), "Folder");

    // Right kind of step and valid JSON, but an array where an object is needed. It is reported as
    // unreadable and not as a search without matches.
    outcome = QList<AgentStep>{step("find_files", "[1]")};
    EXPECT_EQ(call("GET", "/agent/files/search", {}, {{"q", "x"}}).body.value("message").toString(),
              "Ploxen file search returned no readable result.");
    outcome = failure(QStringLiteral("The agent runtime stopped."));
    const AgentLoopbackResponse failed = call("GET", "/agent/files/search", {}, {{"q", "x"}});
    EXPECT_EQ(failed.status, 502);
    EXPECT_EQ(failed.body.value("message").toString(), "Ploxen file search could not complete: The agent runtime stopped.");
    EXPECT_EQ(call("GET", "/agent/files/search", {}, {{"q", "   "}}).status, 400);
    // Called directly, without a runtime: an empty list of matches is a proper answer with a
    // status of its own, distinct from the failures above.
    EXPECT_EQ(AgentLoopbackRoutes::legacyFileSearchPayload(QStringLiteral("{\"matches\":[]}"), "q")->value("status").toString(), "no_matches");
}

// A failed search of the runtime's is one that could not be made, never one that found nothing.
TEST_F(AgentLoopbackRoutesTest, AFileSearchWhoseToolFailedIsUnavailable)
{
    AgentStep failed = AgentStep::make(AgentStepKind::toolResult);
    failed.toolName = QStringLiteral("find_files");
    // This flag and the JSON error text come in a step that otherwise looks like an ordinary
    // result. Read as one, it would have no matches and look like an empty search.
    failed.toolResultIsError = true;
    failed.toolResultContent = QStringLiteral(R"({"error":"Ploxen could not search your files. The application could not be reached.","success":false})");
    ops.runFileSearch = [&](QString) -> QCoro::Task<Result<QList<AgentStep>, QString>> { co_return QList<AgentStep>{failed}; };
    const AgentLoopbackResponse answer = call("GET", "/agent/files/search", {}, {{"q", "boat papers"}});
    EXPECT_EQ(answer.status, 502);
    EXPECT_EQ(answer.body.value("status").toString(), "unavailable");
    // The text is taken out of the JSON and placed behind the route's own opening words, so the
    // raw object does not reach the user.
    EXPECT_EQ(answer.body.value("message").toString(),
              "Ploxen file search could not complete: Ploxen could not search your files. The application could not be reached.");
    EXPECT_EQ(answer.body.value("items").toArray(), QJsonArray());
}

// The runtime's find hands over the names its walk found; the application answers with those its
// own search answers the query with, by its one rule of a file named in words.
TEST_F(AgentLoopbackRoutesTest, TheNamesARuntimeFindFoundAreMatchedAsTheApplicationFindsFiles)
{
    struct Row {
        const char* name;
        QString query;
        QStringList files, folders;
        QStringList foundFiles, foundFolders;
        bool tied;
    };
    // The best match wins, not every partial one. For "my 2025 tax return" the 2025 file holds
    // three of the words and the 2024 file two, so only the first is given. tied is true when
    // several names fit equally well and one was asked for; "all my invoices" asks for several, so
    // its two results are no tie. Results keep the order in which the names were sent.
    const QList<Row> rows{
        {"some of the words in another order", "the insurance letter for the boat",
         {"home-insurance-2019.pdf", "Boat-Insurance-Letter.pdf"}, {"Boat"}, {"Boat-Insurance-Letter.pdf"}, {}, false},
        {"a German word, its umlaut written out", "meine Steuererklärung", {"Steuerbescheid-2023.pdf", "Steuererklaerung-2025.pdf"}, {},
         {"Steuererklaerung-2025.pdf"}, {}, false},
        {"the name holding the most", "my 2025 tax return", {"tax-return-2024.pdf", "tax-return-2025.pdf"}, {"Taxes"},
         {"tax-return-2025.pdf"}, {}, false},
        {"two holding as many", "the lease", {"lease-harbour.pdf", "notes.txt", "lease-marina.pdf"}, {},
         {"lease-harbour.pdf", "lease-marina.pdf"}, {}, true},
        {"one name in two folders", "die Rechnung", {"Rechnung.pdf", "Rechnung.pdf"}, {}, {"Rechnung.pdf", "Rechnung.pdf"}, {}, true},
        {"several asked for", "all my invoices", {"invoice-march.pdf", "invoice-april.pdf", "notes.txt"}, {},
         {"invoice-march.pdf", "invoice-april.pdf"}, {}, false},
        {"the kind named", "the invoice pdf", {"invoice-march.txt", "invoice-march.pdf"}, {}, {"invoice-march.pdf"}, {}, false},
        {"a folder named", "den Ordner Boot", {"Bootspapiere.pdf"}, {"Boot", "Wohnung"}, {}, {"Boot"}, false},
        {"nothing named", "the files", {"boat-papers.pdf"}, {"Boat"}, {}, {}, false},
    };
    for (const Row& row : rows) {
        const AgentLoopbackResponse answer =
            call("POST", "/agent/files/match",
                 {{"query", row.query}, {"files", QJsonArray::fromStringList(row.files)}, {"folders", QJsonArray::fromStringList(row.folders)}});
        ASSERT_EQ(answer.status, 200) << row.name;
        EXPECT_EQ(answer.body.value("files").toArray(), QJsonArray::fromStringList(row.foundFiles)) << row.name;
        EXPECT_EQ(answer.body.value("folders").toArray(), QJsonArray::fromStringList(row.foundFolders)) << row.name;
        EXPECT_EQ(answer.body.value("tied").toBool(), row.tied) << row.name;
    }
    // "the files" contains no word that could name a file. Both lists are empty, which lets the
    // caller tell a query without a name from a name that was not found.
    const AgentLoopbackResponse nothing = call("POST", "/agent/files/match", {{"query", "the files"}, {"files", QJsonArray{"a.pdf"}}, {"folders", QJsonArray()}});
    EXPECT_EQ(nothing.body.value("words").toArray(), QJsonArray());
    EXPECT_EQ(nothing.body.value("kinds").toArray(), QJsonArray());

    // What is no list of names is refused.
    const QList<std::pair<const char*, QJsonObject>> refused{
        {"no query", {{"query", "  "}, {"files", QJsonArray()}, {"folders", QJsonArray()}}},
        {"no folders", {{"query", "the lease"}, {"files", QJsonArray{"lease.pdf"}}}},
        {"a path for a name", {{"query", "the lease"}, {"files", QJsonArray{"../../etc/lease"}}, {"folders", QJsonArray()}}},
        {"a number for a name", {{"query", "the lease"}, {"files", QJsonArray{4}}, {"folders", QJsonArray()}}},
        {"an empty name", {{"query", "the lease"}, {"files", QJsonArray{""}}, {"folders", QJsonArray()}}},
    };
    // A single bad name refuses the whole request. The folders list has to be present even when it
    // is empty, as the row without one shows.
    for (const auto& [name, body] : refused)
        EXPECT_EQ(call("POST", "/agent/files/match", body).status, 400) << name;
}

// plainTextMetrics returns the number of lines first and the number of words second.
TEST(AgentLoopbackRoutesText, MetricsCountLinesWordsAndCharacters)
{
    // The blank line between the two words is not counted, so there are 2 lines and not 3.
    EXPECT_EQ(AgentLoopbackRoutes::plainTextMetrics(QStringLiteral("one\n\ntwo")), std::make_pair(2, 2));
    // Empty text still counts as one line, with no words.
    EXPECT_EQ(AgentLoopbackRoutes::plainTextMetrics(QString()), std::make_pair(1, 0));
    EXPECT_EQ(AgentLoopbackRoutes::plainTextMetrics(QStringLiteral("a b\tc")), std::make_pair(1, 3));
    // "\r\n" is one break and not two, and the Unicode line separator is a break as well, which
    // makes three lines.
    EXPECT_EQ(AgentLoopbackRoutes::plainTextMetrics(QStringLiteral("a\r\nb\u2028c")), std::make_pair(3, 3));
    // One visible character made of three emoji and two joiners: 5 code points, or 8 units of a
    // QString. Three of them are 24 units but have to count as 3, and taking the first two has to
    // keep 16 units without cutting inside one.
    const QString family = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467");
    EXPECT_EQ(AgentLoopbackRoutes::characterCount(family.repeated(3)), 3);
    EXPECT_EQ(AgentLoopbackRoutes::firstCharacters(family.repeated(3), 2), family.repeated(2));
}

// Several signs can be present at once, so the order in which they are looked at decides the code.
// Each case fixes one such choice.
TEST(AgentLoopbackConnectorCodes, AFailedConnectorActionIsNamedByItsTextAndTheLinksState)
{
    struct ConnectorCodeCase {
        const char* name;
        AgentLoopbackConnectorFailure failure;
        QString code;
    };
    // The first case carries both a 401 and the flag of a lapsed link, and signing in comes first.
    // In the last one "14010" contains the digits 401 inside a longer number, which must not be
    // taken for that status, so the general provider error remains.
    const std::vector<ConnectorCodeCase> cases{
        {"sign in wins over a lapsed link", {QStringLiteral("Sign in first (401)"), true}, QStringLiteral("CONNECTOR_AUTH_REQUIRED")},
        {"retry key", {QStringLiteral("CONNECTOR_IDEMPOTENCY_REQUIRED"), false}, QStringLiteral("CONNECTOR_IDEMPOTENCY_REQUIRED")},
        {"lapsed link", {QStringLiteral("Server request failed: invalid_grant"), true}, QStringLiteral("CONNECTOR_REAUTH_REQUIRED")},
        {"a number holding 401 is no lapsed link", {QStringLiteral("Server request failed: retry 14010"), false},
         QStringLiteral("CONNECTOR_PROVIDER_ERROR")},
    };
    for (const ConnectorCodeCase& c : cases)
        EXPECT_EQ(AgentLoopbackRoutes::connectorErrorCode(c.failure), c.code) << c.name;
}

}  // namespace
