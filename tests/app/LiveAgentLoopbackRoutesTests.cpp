// The agent runtime's model turns through the loopback API's bound operations, against the
// loopback managed backend: answered by the managed cloud while signed in, refused with a clear
// reason when nobody is.

#include "app/live/LiveAgentLoopbackRoutes.h"

#include "input/capture/CaptureReader.h"
#include "input/capture/SelectionCapture.h"
#include "platform/FileSelection.h"
#include "platform/InMemoryAccessibility.h"
#include "platform/InMemoryWorkspace.h"
#include "text/LocalFormattingModel.h"

#include "support/FakeHttpServer.h"
#include "support/FakeSettingsServices.h"
#include "support/LockedKeyring.h"
#include "support/ManagedBackendHarness.h"
#include "support/RealComponents.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace ploxen {
namespace {

// Runs the loopback routes over fake backends and an in-memory desktop. A test starts signed out,
// with no provider key and no local model ready, and adds just the lane it is about. turn() builds
// new routes for each model turn, while desktopRoutes() builds one set and keeps it. Both take
// their clock from the backend harness, so time in the routes is virtual.
class LiveAgentLoopbackRoutesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!backend.unavailable.isEmpty())
            PLOXEN_MISSING_REAL_COMPONENT() << backend.unavailable.toStdString();
        settingsHarness.make();
    }

    // Posts one chat completion and waits for its answer. The routes live only for this call, so
    // whatever carries over from one turn to the next is held by the store, the backend or the
    // other fixture members.
    AgentLoopbackResponse turn()
    {
        LiveAgentLoopbackRoutes::Services services{*settingsHarness.store, *backend.client, backend.time.clock(), home.path(),
                                                   home.path() + QStringLiteral("/data")};
        services.http = &backend.http;
        // Without a map from the test, only Groq is known, and it leads to the fake backend. A
        // test that fills ownKeyURLs replaces the whole map, Groq included.
        services.ownKeyChatURLs = ownKeyURLs.isEmpty()
                                      ? QHash<QString, QString>{{QStringLiteral("groq"), backend.backend.chatBaseURL() + QStringLiteral("/chat/completions")}}
                                      : ownKeyURLs;
        services.localModel = &localModel;
        AgentLoopbackRoutes routes(LiveAgentLoopbackRoutes::operations(services), {}, home.path(), userRequests,
                                   backend.time.clock());
        // A copy, so the new user line is added last without growing earlierMessages for the next
        // turn.
        QJsonArray messages = earlierMessages;
        messages.append(QJsonObject{{QStringLiteral("role"), QStringLiteral("user")}, {QStringLiteral("content"), QStringLiteral("list my files")}});
        // The request for JSON output is part of every turn, so tests can check how it reaches
        // each provider.
        const QJsonObject body{
            {QStringLiteral("messages"), messages},
            {QStringLiteral("response_format"), QJsonObject{{QStringLiteral("type"), QStringLiteral("json_object")}}}};
        // Declared before the collector that writes into it, so it is still there when the
        // collector goes.
        std::optional<AgentLoopbackResponse> out;
        auto collector = test::storeResult(
            routes.route(AgentLoopbackRequest{QStringLiteral("POST"), QStringLiteral("/agent/llm/v1/chat/completions"), {}, {}, body}), &out);
        // The settings' own queue (a key read from the keyring) runs as the turn waits for it.
        EXPECT_TRUE(test::waitUntil([&] {
            settingsHarness.settle();
            return out.has_value();
        })) << "the turn did not finish";
        // A turn that never finished has already recorded its failure above. An ASSERT cannot be
        // used here because the function returns a value, so the caller gets a default response.
        return out.value_or(AgentLoopbackResponse{});
    }

    // The application's own bindings of the desktop, over the in-memory one: the capture reads
    // on this thread (no worker), and its waits are counted on the virtual time.
    AgentLoopbackRoutes& desktopRoutes()
    {
        // Later calls share the same capture and reader. The pointers are taken on the first call,
        // so a test must set fileSelection before it, and must reset routes to get a new set.
        if (routes)
            return *routes;
        SelectionCaptureServices capture;
        capture.accessibility = &accessibility;
        capture.workspace = &workspace;
        // Looks the process up in the workspace at the time of the call, so applications a test
        // sets later are found too. An unlisted process gives no value.
        capture.runningApplication = [this](qint64 pid) -> std::optional<RunningApplicationInfo> {
            for (const RunningApplicationInfo& app : workspace.runningApplications())
                if (app.processIdentifier == pid)
                    return app;
            return std::nullopt;
        };
        // Built from the bottom up: the reader points at the selection, and the routes' services
        // point at both.
        selection = std::make_unique<SelectionCapture>(capture);
        CaptureReader::Services reading;
        reading.capture = selection.get();
        reading.workspace = &workspace;
        reading.scheduler = &backend.time.scheduler();
        reader = std::make_unique<CaptureReader>(std::move(reading));
        LiveAgentLoopbackRoutes::Services services{*settingsHarness.store, *backend.client, backend.time.clock(), home.path(),
                                                   home.path() + QStringLiteral("/data")};
        services.selection = selection.get();
        services.workspace = &workspace;
        services.reader = reader.get();
        services.scheduler = &backend.time.scheduler();
        services.fileSelection = fileSelection.get();
        routes = std::make_unique<AgentLoopbackRoutes>(LiveAgentLoopbackRoutes::operations(services), TuskelAgentWorkspace{}, home.path(),
                                                       userRequests, backend.time.clock());
        return *routes;
    }

    // A GET of the desktop route `path` through the application's own bindings of the desktop.
    AgentLoopbackResponse desktopRoute(const QString& path)
    {
        return test::finishOnEventLoop(desktopRoutes().route(AgentLoopbackRequest{QStringLiteral("GET"), path, {}, {}, {}}));
    }

    InMemoryAccessibility accessibility;
    InMemoryWorkspace workspace;
    // Null unless a test makes one, and the routes are then given a null pointer.
    std::unique_ptr<ClipboardFileSelection> fileSelection;

    // An on-device model that answers with what it was asked.
    struct EchoLocalModel final : LocalFormattingModel {
        bool isModelReady(LocalLLMModel) const override { return ready; }
        QCoro::Task<std::optional<QString>> complete(Request request, CancellationToken) override
        {
            // The separator shows where the system prompt ends, so a test can see that a turn
            // without system text has an empty one.
            co_return request.systemPrompt + QStringLiteral(" | ") + request.text;
        }
        // Off by default, so the on-device model cannot answer in place of the lane a test is
        // about.
        bool ready = false;
    } localModel;
    QHash<QString, QString> ownKeyURLs;
    QJsonArray earlierMessages;
    test::ManagedBackendHarness backend;
    test::SettingsStoreHarness settingsHarness;
    QTemporaryDir home;
    AgentLoopbackUserRequests userRequests;
    // Last: they go first.
    std::unique_ptr<SelectionCapture> selection;
    std::unique_ptr<CaptureReader> reader;
    std::unique_ptr<AgentLoopbackRoutes> routes;
};

TEST_F(LiveAgentLoopbackRoutesTest, ATurnIsAnsweredByTheManagedCloudWhileSignedIn)
{
    backend.signIn();
    ASSERT_TRUE(backend.issue().ok());
    // The content is itself JSON written as a string. It has to come back as that same string, not
    // parsed or wrapped again.
    backend.backend.setChatReplies({test::FakeSupabaseBackend::chatReply(QStringLiteral("{\"tool\":\"list_directory\"}"))});
    const AgentLoopbackResponse answer = turn();
    ASSERT_EQ(answer.status, 200) << answer.body.value(QStringLiteral("error")).toString().toStdString();
    EXPECT_EQ(answer.body.value(QStringLiteral("choices")).toArray().first()[QStringLiteral("message")][QStringLiteral("content")].toString(),
              QStringLiteral("{\"tool\":\"list_directory\"}"));
}

TEST_F(LiveAgentLoopbackRoutesTest, SignedOutATurnGoesToTheAgentProviderWithTheUsersOwnKey)
{
    // Nobody signs in here, so the provider and key set on the store are the lane left to take.
    settingsHarness.store->proModeLLMProvider.set(QStringLiteral("groq"));
    settingsHarness.store->proModeGroqApiKey.set(backend.backend.ownApiKey());
    backend.backend.setChatReplies({test::FakeSupabaseBackend::chatReply(QStringLiteral("{\"done\":true}"))});
    const AgentLoopbackResponse answer = turn();
    ASSERT_EQ(answer.status, 200) << answer.body.value(QStringLiteral("error")).toString().toStdString();
    const auto sent = backend.backend.requestsTo("/openai/v1/chat/completions");
    ASSERT_EQ(sent.size(), 1);
    // The backend accepts managed turns as well, so the header is what shows that the user's own
    // key was used.
    EXPECT_EQ(sent.front().header("Authorization"), "Bearer " + backend.backend.ownApiKey().toUtf8());
    // Groq takes the chat completions form, so the field is expected under its own name. The
    // Google case below looks for it in another place.
    EXPECT_EQ(QJsonDocument::fromJson(sent.front().body).object().value(QStringLiteral("response_format")).toObject().value(QStringLiteral("type")),
              QStringLiteral("json_object"));
}

TEST_F(LiveAgentLoopbackRoutesTest, WithoutCloudOrKeyTheOnDeviceModelAnswersTheTurn)
{
    localModel.ready = true;
    const AgentLoopbackResponse answer = turn();
    ASSERT_EQ(answer.status, 200) << answer.body.value(QStringLiteral("error")).toString().toStdString();
    // Nothing stands before the separator because the turn has no system message. The text carries
    // the role in front of the message: "user: list my files".
    EXPECT_EQ(answer.body.value(QStringLiteral("choices")).toArray().first()[QStringLiteral("message")][QStringLiteral("content")].toString(),
              QStringLiteral(" | user: list my files"));
    // An on-device answer must not touch the network backend at all.
    EXPECT_TRUE(backend.backend.requests().isEmpty());
}

// One provider and what its request must look like: the path it is sent to, the header that
// carries the key, and the raw reply in the provider's own format.
struct LiveAgentOwnKeyProviderCase {
    const char* provider;
    const char* model;
    QByteArray path;
    QByteArray keyHeader;
    QByteArray reply;
};

TEST_F(LiveAgentLoopbackRoutesTest, SignedOutAnthropicAndGoogleKeysAnswerTheTurnInTheirProvidersOwnForm)
{
    test::FakeHttpServer provider;
    ASSERT_TRUE(provider.start());
    // The Anthropic reply splits its text into two blocks, {"tool": and "list_directory"}, which
    // must be joined with nothing between them to give the expected JSON. For Google the model
    // name is part of the path, so the expected path repeats it.
    const LiveAgentOwnKeyProviderCase cases[] = {
        {"anthropic", "claude-sonnet-4-20250514", "/v1/messages", "x-api-key",
         R"({"content":[{"type":"text","text":"{\"tool\":"},{"type":"text","text":"\"list_directory\"}"}]})"},
        {"google", "gemini-2.0-flash", "/v1beta/models/gemini-2.0-flash:generateContent", "x-goog-api-key",
         R"({"candidates":[{"content":{"role":"model","parts":[{"text":"{\"tool\":\"list_directory\"}"}]}}]})"},
    };
    // With the new user line that turn() adds, this makes four messages: system, user, assistant,
    // user. Three are left as turns once the system text is moved out.
    earlierMessages = {QJsonObject{{QStringLiteral("role"), QStringLiteral("system")}, {QStringLiteral("content"), QStringLiteral("Use the tools.")}},
                       QJsonObject{{QStringLiteral("role"), QStringLiteral("user")}, {QStringLiteral("content"), QStringLiteral("hello")}},
                       QJsonObject{{QStringLiteral("role"), QStringLiteral("assistant")}, {QStringLiteral("content"), QStringLiteral("{\"answer\":\"hi\"}")}}};
    // The Anthropic address is used as it stands. Google's is a base, to which the model and
    // ":generateContent" are added.
    ownKeyURLs = {{QStringLiteral("anthropic"), provider.url(QStringLiteral("/v1/messages")).toString()},
                  {QStringLiteral("google"), provider.url(QStringLiteral("/v1beta/models")).toString()}};
    // Both providers get the same key, so the header name is what tells a right request from a
    // wrong one.
    const QString key = QStringLiteral("own-key-") + QString::number(provider.port());
    settingsHarness.store->proModeAnthropicApiKey.set(key);
    settingsHarness.store->proModeGoogleApiKey.set(key);
    for (const LiveAgentOwnKeyProviderCase& c : cases) {
        SCOPED_TRACE(c.provider);
        // Without this the second provider's pass would also count the first one's request, and
        // the size check below would fail.
        provider.clearRequests();
        provider.route("POST", c.path, test::FakeHttpServer::Response::json(200, c.reply));
        settingsHarness.store->proModeLLMProvider.set(QString::fromLatin1(c.provider));
        settingsHarness.store->proModeLLMModel.set(QString::fromLatin1(c.model));
        const AgentLoopbackResponse answer = turn();
        ASSERT_EQ(answer.status, 200) << answer.body.value(QStringLiteral("error")).toString().toStdString();
        EXPECT_EQ(answer.body.value(QStringLiteral("choices")).toArray().first()[QStringLiteral("message")][QStringLiteral("content")].toString(),
                  QStringLiteral("{\"tool\":\"list_directory\"}"));
        const auto sent = provider.requests();
        ASSERT_EQ(sent.size(), 1);
        EXPECT_EQ(sent.front().path, c.path);
        EXPECT_EQ(sent.front().header(c.keyHeader), key.toUtf8());
        // The target is checked as well as the header, because Google's API can also take a key in
        // the query, where it would end up in logged addresses.
        EXPECT_FALSE(sent.front().target.contains(key.toUtf8())) << "the key went into the address";
        EXPECT_FALSE(sent.front().hasHeader("Authorization"));
        const QJsonObject body = sent.front().json().object();
        // The system text is the provider's own field, and the turns alternate from the user's.
        if (QByteArray(c.provider) == "anthropic") {
            // Only the beginning is compared, which leaves room for more instructions after the
            // user's system text. Google's is compared whole, since its JSON request has a field
            // of its own.
            EXPECT_TRUE(body.value(QStringLiteral("system")).toString().startsWith(QStringLiteral("Use the tools.")));
            const QJsonArray turns = body.value(QStringLiteral("messages")).toArray();
            ASSERT_EQ(turns.size(), 3);
            EXPECT_EQ(turns[0][QStringLiteral("role")], QStringLiteral("user"));
            EXPECT_EQ(turns[1][QStringLiteral("role")], QStringLiteral("assistant"));
            EXPECT_EQ(turns[2][QStringLiteral("content")], QStringLiteral("list my files"));
        } else {
            EXPECT_EQ(body[QStringLiteral("systemInstruction")][QStringLiteral("parts")][0][QStringLiteral("text")], QStringLiteral("Use the tools."));
            EXPECT_EQ(body[QStringLiteral("generationConfig")][QStringLiteral("responseMimeType")], QStringLiteral("application/json"));
            const QJsonArray turns = body.value(QStringLiteral("contents")).toArray();
            ASSERT_EQ(turns.size(), 3);
            // Google's name for the assistant's role; passing "assistant" through unchanged would
            // fail here.
            EXPECT_EQ(turns[1][QStringLiteral("role")], QStringLiteral("model"));
            EXPECT_EQ(turns[2][QStringLiteral("parts")][0][QStringLiteral("text")], QStringLiteral("list my files"));
        }
    }

    // A reply without text is no answer.
    provider.route("POST", "/v1/messages", test::FakeHttpServer::Response::json(200, QByteArray(R"({"content":[]})")));
    // The loop ended on Google, so provider and model are both set back before the last turn.
    settingsHarness.store->proModeLLMProvider.set(QStringLiteral("anthropic"));
    settingsHarness.store->proModeLLMModel.set(QStringLiteral("claude-sonnet-4-20250514"));
    // The provider answered 200, but with an empty content list. That must reach the agent as a
    // failed upstream, not as a successful turn with empty text.
    EXPECT_EQ(turn().status, 502);
}

// Signed out, the agent's own Groq key waits in a login keyring that was locked at launch. Asking
// whether the agent has a key reads nothing; the first turn asks the keyring once; unlocked, the
// turn carries the key; left locked, the turn says so; the next turn asks no more.
class LiveAgentLoopbackRoutesLockedKeyringTest : public LiveAgentLoopbackRoutesTest, public ::testing::WithParamInterface<bool> {
protected:
    // Repeats the base's check instead of calling the base, because the base would make the store
    // at once. The keyring and the saved defaults have to be in place before make().
    void SetUp() override
    {
        if (!backend.unavailable.isEmpty())
            PLOXEN_MISSING_REAL_COMPONENT() << backend.unavailable.toStdString();
        keyring.emplace(settingsHarness, std::vector{std::pair{QStringLiteral("proModeGroqApiKey"), backend.backend.ownApiKey()}});
        // Written straight to the defaults, as there is no store yet to set them through.
        settingsHarness.standard()->setBool(QStringLiteral("useOwnApiKey"), true);
        settingsHarness.standard()->setString(QStringLiteral("proModeLLMProvider"), QStringLiteral("groq"));
        settingsHarness.make();
    }
    // The store reads through the keyring: it goes first.
    void TearDown() override { settingsHarness.store.reset(); }

    // Members of a derived class are destroyed before those of its base. Without the reset in
    // TearDown the keyring would be gone while the base's store still existed.
    std::optional<test::LockedKeyring> keyring;
};

TEST_P(LiveAgentLoopbackRoutesLockedKeyringTest, TheFirstTurnOnTheOwnProviderAsksTheKeyringOnce)
{
    const bool unlocks = GetParam();
    SettingsStore& settings = *settingsHarness.store;
    // What the launch asks before the agent starts.
    settings.hydrateApiKeysFromKeychainIfNeeded(false);
    // No message means the agent is taken to have a key, although its value has not been read yet.
    EXPECT_EQ(settings.missingProModeProviderKeyMessage(QStringLiteral("in Settings")), std::nullopt);
    // Lets any queued keyring read run first; otherwise the count below could be zero just because
    // the read was still waiting.
    settingsHarness.settle();
    EXPECT_EQ(keyring->windowsShown(), 0u) << "the keyring was asked before a turn needed the key";

    // Given in advance, because the keyring's window comes up while turn() is waiting.
    keyring->userAnswers(unlocks);
    // The second turn shows that the first outcome is remembered, whether unlocked or left locked:
    // the window count has to stay at 1.
    for (int turnNumber = 1; turnNumber <= 2; ++turnNumber) {
        SCOPED_TRACE(turnNumber);
        backend.backend.setChatReplies({test::FakeSupabaseBackend::chatReply(QStringLiteral("{\"done\":true}"))});
        const AgentLoopbackResponse answer = turn();
        EXPECT_EQ(keyring->windowsShown(), 1u) << "the turn did not ask the keyring once in the run";
        // Requests add up over both turns, so an unlocked run expects 1 and then 2, with the
        // newest at the back.
        const auto sent = backend.backend.requestsTo("/openai/v1/chat/completions");
        if (unlocks) {
            ASSERT_EQ(answer.status, 200) << answer.body.value(QStringLiteral("error")).toString().toStdString();
            ASSERT_EQ(sent.size(), turnNumber);
            EXPECT_EQ(sent.back().header("Authorization"), "Bearer " + backend.backend.ownApiKey().toUtf8());
        } else {
            EXPECT_EQ(answer.body.value(QStringLiteral("error")).toString(), ApiKeyPreferences::kKeyringLeftLockedMessage);
            EXPECT_TRUE(sent.isEmpty());
        }
    }
}

// Bool() runs the test with both values: true for a user who unlocks the keyring, false for one
// who leaves it locked.
INSTANTIATE_TEST_SUITE_P(UnlockedOrLeftLocked, LiveAgentLoopbackRoutesLockedKeyringTest, ::testing::Bool());

TEST_F(LiveAgentLoopbackRoutesTest, ATurnWithNoLaneIsRefusedWithItsReason)
{
    // The fixture as it starts: nobody signed in, no key, and the local model not ready.
    const AgentLoopbackResponse answer = turn();
    EXPECT_EQ(answer.status, 503);
    EXPECT_EQ(answer.body.value(QStringLiteral("error")).toString(),
              QStringLiteral("Sign in to Ploxen, add an API key for the agent's provider, or set up the on-device model, so it can use a model."));
    // The refusal has to be decided locally, before anything is sent.
    EXPECT_TRUE(backend.backend.requests().isEmpty());
}


// The browser route reads the tab in front of the browser in front over the accessibility bus: a
// Chromium window that lists its controls only once asked for its attributes, marks itself not
// active, and is found by the title the desktop gives the window in front.
TEST_F(LiveAgentLoopbackRoutesTest, TheBrowserPageIsTheFrontTabOfTheBrowserInFront)
{
    // The process number ties the parts together: the same 4711 is used for the running
    // application, its desktop window and its accessibility tree.
    const RunningApplicationInfo chromium{QStringLiteral("Chromium"), QStringLiteral("Chromium"), 4711};
    workspace.setRunningApplications({chromium});
    workspace.setFrontmost(chromium);
    // The window title has the browser's name at the end, while the document's title below does
    // not. The answer must give the document's.
    const DesktopWindow shown{7, chromium, QStringLiteral("Harbour Tides Today - Chromium")};
    workspace.addWindow(shown);
    workspace.setFrontmostWindow(shown);
    const AccessibleElement window = accessibility.addApplicationWindow(4711, shown.title);
    accessibility.node(window).states = {AccessibleState::showing, AccessibleState::visible};
    accessibility.node(window).childrenAfterAttributes = true;
    // With no focused window on the bus, matching the title is the way left to find the right one.
    accessibility.setFocusedWindow(4711, std::nullopt);
    // The page sits below a panel, so looking at the window's direct children alone would miss it.
    const AccessibleElement view = accessibility.addElement(window, QStringLiteral("panel"), {AccessibleState::showing});
    const AccessibleElement page = accessibility.addElement(view, QStringLiteral("document web"),
                                                            {AccessibleState::showing, AccessibleState::focused});
    accessibility.node(page).documentAttributes = QHash<QString, QString>{{QStringLiteral("URI"), QStringLiteral("https://tides.example/harbour")},
                                                                          {QStringLiteral("Title"), QStringLiteral("Harbour Tides Today")}};
    // The desktop is fully set up by now, so the missing user request is the one thing that can
    // make this fail.
    EXPECT_FALSE(desktopRoute(QStringLiteral("/agent/desktop/browser-page")).body.value(QStringLiteral("success")).toBool())
        << "only while the user's request runs";
    // The request runs for as long as this handle lives, so it has to stay in scope until the
    // route has answered.
    auto running = userRequests.begin();
    const AgentLoopbackResponse answer = desktopRoute(QStringLiteral("/agent/desktop/browser-page"));
    ASSERT_TRUE(answer.body.value(QStringLiteral("success")).toBool()) << QJsonDocument(answer.body).toJson().toStdString();
    EXPECT_EQ(answer.body.value(QStringLiteral("url")).toString(), QStringLiteral("https://tides.example/harbour"));
    EXPECT_EQ(answer.body.value(QStringLiteral("title")).toString(), QStringLiteral("Harbour Tides Today"));
    EXPECT_EQ(answer.body.value(QStringLiteral("bundleIdentifier")).toString(), QStringLiteral("Chromium"));
    EXPECT_EQ(answer.body.value(QStringLiteral("processIdentifier")).toInt(), 4711);
}

// A Chromium window just opened on a busy machine: asked for its attributes, it lists its
// controls, but its page shows in the tree only a moment later. The route waits for it, reading
// the tab again as the tree fills, and answers with the page once it is there; a window whose
// page never shows is answered that its address could not be read, once the wait is over.
TEST_F(LiveAgentLoopbackRoutesTest, TheBrowserPageIsReadOnceTheBrowsersTreeShowsItAndNotBefore)
{
    using namespace std::chrono_literals;
    // The delays are virtual time from the moment the route is asked. The three late pages fall
    // inside the eight seconds the route waits, the last one only 100 ms before the end.
    const struct {
        const char* name;
        std::optional<Duration> pageAfter;  // none: it never shows
    } rows[] = {{"the page shows a second late", 1200ms},
                // After the pause the reader takes from a browser whose first question timed out.
                {"the page shows six seconds late", 6000ms},
                {"the page shows just before the last look", 7900ms},
                {"the page never shows", std::nullopt}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Taken down in the reverse of the order they were built in, since each points at the
        // next. The following desktopRoutes() call then builds new ones, so no reader state from
        // one row reaches the next.
        routes.reset();
        reader.reset();
        selection.reset();
        // Assigned into the same object, so its address stays valid. Elements from the previous
        // row belong to the old tree and must not be used again.
        accessibility = InMemoryAccessibility();
        const RunningApplicationInfo chromium{QStringLiteral("Chromium"), QStringLiteral("Chromium"), 4711};
        workspace.setRunningApplications({chromium});
        workspace.setFrontmost(chromium);
        const DesktopWindow shown{7, chromium, QStringLiteral("Harbour Tides Today - Chromium")};
        workspace.addWindow(shown);
        workspace.setFrontmostWindow(shown);
        const AccessibleElement window = accessibility.addApplicationWindow(4711, shown.title);
        accessibility.node(window).states = {AccessibleState::showing, AccessibleState::visible};
        accessibility.node(window).childrenAfterAttributes = true;
        accessibility.setFocusedWindow(4711, std::nullopt);
        const AccessibleElement view = accessibility.addElement(window, QStringLiteral("panel"), {AccessibleState::showing});
        // The browser's own empty document is there at once; the page's comes later.
        accessibility.node(accessibility.addElement(view, QStringLiteral("document web"), {AccessibleState::showing}))
            .documentAttributes = QHash<QString, QString>{{QStringLiteral("URI"), QString()}};
        // Called by the virtual scheduler while the loop below advances the time, when the view it
        // refers to is still in scope.
        const auto pageShows = [&] {
            // Added beside the empty document, not in its place, so the reader has to pass over
            // the first "document web" and pick the one with an address.
            const AccessibleElement page = accessibility.addElement(view, QStringLiteral("document web"),
                                                                    {AccessibleState::showing, AccessibleState::focused});
            accessibility.node(page).documentAttributes = QHash<QString, QString>{
                {QStringLiteral("URI"), QStringLiteral("https://tides.example/harbour")}, {QStringLiteral("Title"), QStringLiteral("Harbour Tides Today")}};
        };
        if (row.pageAfter)
            backend.time.scheduler().schedule(*row.pageAfter, pageShows);

        auto running = userRequests.begin();
        // No virtual time passes between scheduling the page and this reading, so the delay and
        // the measured answer time start from the same point.
        const SteadyTime asked = backend.time.clock().now();
        std::optional<AgentLoopbackResponse> answer;
        // Only started here, not waited for as desktopRoute() does, so that the loop can move the
        // virtual time in small steps.
        auto collector = test::storeResult(desktopRoutes().route(AgentLoopbackRequest{QStringLiteral("GET"), QStringLiteral("/agent/desktop/browser-page"), {}, {}, {}}),
                                           &answer);
        // At most 100 steps of 100 ms, or ten seconds: enough to pass the eight-second limit, yet
        // a route that never answers still ends the loop.
        for (int step = 0; step < 100 && !answer; ++step)
            backend.time.advance(100ms);
        ASSERT_TRUE(answer.has_value()) << "the route never answered";
        const Duration answeredAfter = backend.time.clock().now() - asked;
        if (row.pageAfter) {
            ASSERT_TRUE(answer->body.value(QStringLiteral("success")).toBool()) << QJsonDocument(answer->body).toJson().toStdString();
            EXPECT_EQ(answer->body.value(QStringLiteral("url")).toString(), QStringLiteral("https://tides.example/harbour"));
            EXPECT_EQ(answer->body.value(QStringLiteral("title")).toString(), QStringLiteral("Harbour Tides Today"));
            // The two limits together pin the moment of the answer. A page that shows at 1200 ms
            // must be answered between 1200 and 1500 ms, so the tree has to be read again often,
            // not just once at the end.
            EXPECT_GE(answeredAfter, *row.pageAfter) << "answered before the page was there";
            EXPECT_LE(answeredAfter, *row.pageAfter + 300ms) << "the page was there well before the answer";
        } else {
            EXPECT_EQ(answer->body.value(QStringLiteral("error")).toString(), QStringLiteral("Could not read the active browser tab URL."));
            EXPECT_GE(answeredAfter, 8000ms) << "gave up before the browser had its time";
            // One step of slack, as the time is only looked at every 100 ms.
            EXPECT_LE(answeredAfter, 8100ms) << "waited past its bound";
        }
    }
}

// The file-manager route answers from the files the user copied there, for what the running
// request asked: "these" points at them, a request about something else gets none.
TEST_F(LiveAgentLoopbackRoutesTest, TheFileManagerSelectionIsWhatTheUserCopiedThereForTheRequest)
{
    InMemoryClipboard clipboard;
    VirtualClock clock;
    // Has to exist before the first desktopRoute() call below, which hands its pointer to the
    // routes.
    fileSelection = std::make_unique<ClipboardFileSelection>(clipboard, clock);
    const QString lease = home.path() + QStringLiteral("/harbour-lease.pdf");
    QFile file(lease);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write("%PDF-1.4\n") > 0);
    file.close();
    // A URI list as a file manager puts it on the clipboard: one encoded address per line, each
    // ended by a carriage return and line feed. The %20 must come back as a space in the name.
    clipboard.setData(QStringLiteral("text/uri-list"), QUrl::fromLocalFile(lease).toEncoded() + "\r\nfile:///tmp/tide%20tables.txt\r\n");
    // Setting the data does not notify the selection in this test, so it is told by hand, and only
    // after the data is there.
    fileSelection->noteClipboardChange();
    {
        // The inner block ends this request before the next one begins. The last argument is the
        // user's own wording, which decides whether the copied files are offered.
        auto running = userRequests.begin(std::nullopt, {}, {}, QStringLiteral("what is the weather in Oslo"));
        // The files are on the clipboard all the same; the answer is worded as if nothing were
        // selected, so the agent does not learn of them.
        EXPECT_EQ(desktopRoute(QStringLiteral("/agent/desktop/finder-selection")).body.value(QStringLiteral("error")).toString(),
                  QStringLiteral("No files or folders are selected in the file manager."));
    }
    auto running = userRequests.begin(std::nullopt, {}, {}, QStringLiteral("summarize these for me"));
    const AgentLoopbackResponse answer = desktopRoute(QStringLiteral("/agent/desktop/finder-selection"));
    ASSERT_TRUE(answer.body.value(QStringLiteral("success")).toBool()) << QJsonDocument(answer.body).toJson().toStdString();
    EXPECT_EQ(answer.body.value(QStringLiteral("count")).toInt(), 2);
    const QJsonArray items = answer.body.value(QStringLiteral("items")).toArray();
    ASSERT_EQ(items.size(), 2);
    // The items keep the order of the clipboard's list.
    EXPECT_EQ(items[0][QStringLiteral("path")].toString(), lease);
    // Checked for the lease only, because this test writes that file itself. Nothing here creates
    // the second one, so just its decoded name is compared.
    EXPECT_TRUE(items[0][QStringLiteral("exists")].toBool());
    EXPECT_EQ(items[1][QStringLiteral("name")].toString(), QStringLiteral("tide tables.txt"));
}

}  // namespace
}  // namespace ploxen
