/*
 * Drives an UpdateManager against a local HTTPS test server and checks what it sends, what it
 * keeps of an answer and which link it opens. The fixture gives the manager a virtual clock, a
 * configuration read through a lambda and an opener that only records, so a test moves time by
 * hand and can change `config` between checks. A test usually sets the server's route, runs
 * check() and then reads the state, metadata and button title. What was known and the throttle
 * carry over from one check to the next, so the order of calls within a test matters. The last
 * test needs no fixture and asks LinkPolicy directly.
 */
#include "app/UpdateManager.h"

#include "support/LogCapture.h"
#include "support/EventLoop.h"
#include "support/FakeHttpServer.h"
#include "support/QtPrinters.h"
#include "support/RealComponents.h"

#include <gtest/gtest.h>

#include <QJsonObject>

using namespace ploxen;
using namespace std::chrono_literals;
using test::FakeHttpServer;

namespace {

// Keeps the URLs in the order they were opened and reports success, so no browser starts. It does
// not forget by itself: a test that opens more than once clears `opened` in between.
class RecordingOpener final : public UrlOpener {
public:
    QList<QUrl> opened;
    bool openUrl(const QUrl& url) override
    {
        opened << url;
        return true;
    }
};

const QByteArray kPath = "/functions/v1/desktop-update-state";

QByteArray answer(bool available, const QByteArray& extra = {})
{
    return R"({"latest_version":"1.2","channel_label":"Open Beta","update_available":)" + QByteArray(available ? "true" : "false")
           + extra + "}";
}

class UpdateManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!FakeHttpServer::tlsUnavailableReason().isEmpty())
            PLOXEN_MISSING_REAL_COMPONENT() << qPrintable(FakeHttpServer::tlsUnavailableReason());
        // A fatal failure in SetUp keeps the test body from running, so no test meets a null
        // `manager`.
        ASSERT_TRUE(server.start()) << qPrintable(server.errorString());
        config.baseURL = server.baseUrl().toString(QUrl::StripTrailingSlash);
        config.anonKey = QStringLiteral("anon-key-123");
        UpdateManagerEnvironment env;
        env.scheduler = &time.scheduler();
        // Hands out the fixture's `config` as it is at the moment of the call, which is how a test
        // that changes `config` reaches the next check.
        env.backendConfig = [this] { return config; };
        env.urlOpener = &opener;
        env.sslConfiguration = FakeHttpServer::clientSslConfiguration();
        // The build is padded with a space and a line break; the first test expects it to be sent
        // as "42".
        env.bundleInfo = {{QStringLiteral("CFBundleVersion"), QStringLiteral(" 42\n")},
                          {QStringLiteral("CFBundleShortVersionString"), QStringLiteral("0.9.3")}};
        manager = std::make_unique<UpdateManager>(std::move(env));
    }

    // Runs one check to its end.
    void check(bool force)
    {
        bool done = false;
        // The callback also runs when an unforced check is throttled and sends nothing. A return
        // from here therefore does not prove a request; tests compare requestCount() for that.
        manager->refreshIfNeeded(force, [&] { done = true; });
        ASSERT_TRUE(test::waitUntil([&] { return done; }));
    }

    void answerWith(int status, const QByteArray& body)
    {
        server.route("POST", kPath, FakeHttpServer::Response::text(status, body, "application/json"));
    }

    test::VirtualTime time;
    FakeHttpServer server{FakeHttpServer::Scheme::Https};
    UpdateBackendConfig config;
    RecordingOpener opener;
    // Declared last so that it is destroyed first: it was given pointers to `time` and `opener`
    // and a lambda that reads `config`, which have to outlive it.
    std::unique_ptr<UpdateManager> manager;
};

TEST_F(UpdateManagerTest, ChecksOverHttpsWithTheBuildAndKeyAndThrottlesUnforcedChecks)
{
    // A null `minimum_version` and an unknown member are both accepted: the first reads as no
    // value, the second is ignored.
    answerWith(200, answer(true, R"(,"download_url":"https://ploxen.app/get","minimum_version":null,"extra":1)"));
    EXPECT_EQ(manager->buttonTitle(), QStringLiteral("Check for updates"));
    check(false);
    ASSERT_EQ(server.requestCount(), 1);
    const test::RecordedRequest request = server.requests().front();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.header("content-type"), "application/json");
    EXPECT_EQ(request.header("apikey"), "anon-key-123");
    EXPECT_EQ(request.header("authorization"), "Bearer anon-key-123");
    const QJsonObject body = request.json().object();
    EXPECT_EQ(body.value(QStringLiteral("current_version")).toString(), QStringLiteral("0.9.3"));
    EXPECT_EQ(body.value(QStringLiteral("current_build")).toString(), QStringLiteral("42"));
    EXPECT_EQ(body.value(QStringLiteral("channel")).toString(), QStringLiteral("website"));
    EXPECT_EQ(body.value(QStringLiteral("platform")).toString(), QStringLiteral("linux"));

    EXPECT_EQ(manager->state().kind, UpdateState::Kind::idle);
    ASSERT_TRUE(manager->metadata());
    EXPECT_EQ(manager->metadata()->latestVersion, QStringLiteral("1.2"));
    EXPECT_EQ(manager->metadata()->downloadURL, QUrl(QStringLiteral("https://ploxen.app/get")));
    EXPECT_EQ(manager->metadata()->minimumVersion, std::nullopt);
    EXPECT_EQ(manager->buttonTitle(), QStringLiteral("New update available"));
    EXPECT_TRUE(manager->buttonAccent());

    // The first check was at 0 s. At 299 s two unforced checks send nothing and a forced one goes
    // out as request 2; at 599 s, 300 s after that one, an unforced check is due again and becomes
    // request 3.
    time.advance(299s);
    check(false);
    check(false);
    EXPECT_EQ(server.requestCount(), 1);
    check(true);
    EXPECT_EQ(server.requestCount(), 2);
    time.advance(300s);
    check(false);
    EXPECT_EQ(server.requestCount(), 3);
}

TEST_F(UpdateManagerTest, ServerErrorsKeepWhatWasKnownAndDoNotThrottle)
{
    answerWith(200, answer(true));
    check(false);
    // Lets the throttle of the good check run out, or the first check in the loop would be
    // skipped. The clock then stands still, so the later ones go out only because failures do not
    // throttle.
    time.advance(300s);
    struct Case {
        int status;
        QByteArray body;
        QString message;
    };
    // The body becomes the message, even when it is empty. Bytes that are not UTF-8 give way to
    // the status's name. The space after \xFE also ends the escape, since the `b` of "bad" would
    // be read as another hex digit.
    const Case cases[] = {
        {404, "no such function", QStringLiteral("no such function")},
        {500, "", QString()},
        {503, QByteArray("caf\xC3\xA9 down"), QStringLiteral("café down")},
        {502, QByteArray("\xFF\xFE bad bytes"), QStringLiteral("bad gateway")},
    };
    int requests = 1;
    for (const Case& c : cases) {
        answerWith(c.status, c.body);
        check(false);  // the failure before did not count as a check
        EXPECT_EQ(server.requestCount(), ++requests) << c.status;
        EXPECT_EQ(manager->state().kind, UpdateState::Kind::failed) << c.status;
        EXPECT_EQ(manager->state().message, c.message) << c.status;
        ASSERT_TRUE(manager->metadata()) << c.status;
        EXPECT_EQ(manager->buttonTitle(), QStringLiteral("New update available"));
    }
}

TEST_F(UpdateManagerTest, UnreadableAnswersFailTheCheck)
{
    // A good answer without an update comes first. The well-formed objects below all say
    // otherwise, so one taken over even in part would show in `updateAvailable`.
    answerWith(200, answer(false));
    check(false);
    // One reason to fail each: an empty link, a malformed link, a missing label, a number as
    // version, a string as flag, a number as summary, an array, and no JSON at all.
    const QByteArray unreadable[] = {
        answer(true, R"(,"download_url":"")"),
        answer(true, R"(,"release_notes_url":"http://[bad")"),
        R"({"latest_version":"1.2","update_available":true})",
        R"({"latest_version":1.2,"channel_label":"x","update_available":true})",
        R"({"latest_version":"1.2","channel_label":"x","update_available":"yes"})",
        R"({"latest_version":"1.2","channel_label":"x","update_available":true,"release_summary":7})",
        "[]",
        "not json",
    };
    for (const QByteArray& body : unreadable) {
        answerWith(200, body);
        check(true);
        EXPECT_EQ(manager->state().kind, UpdateState::Kind::failed) << body.constData();
        EXPECT_FALSE(manager->state().message.isEmpty());
        ASSERT_TRUE(manager->metadata());
        EXPECT_FALSE(manager->metadata()->updateAvailable) << body.constData();
        EXPECT_EQ(manager->buttonTitle(), QStringLiteral("Check for updates"));
    }
}

TEST_F(UpdateManagerTest, MissingOrUnsafeConfigurationSendsNothing)
{
    // Built before the loop overwrites `config`, so the entries keep the server's real address.
    // The line break in the fifth entry's key would end the header and begin another one.
    const UpdateBackendConfig configs[] = {
        {std::nullopt, QStringLiteral("key")},
        {config.baseURL, std::nullopt},
        {QString(), QStringLiteral("key")},
        {QStringLiteral("http://127.0.0.1:%1").arg(server.port()), QStringLiteral("key")},  // key in the clear
        {config.baseURL, QStringLiteral("key\r\nX-Injected: 1")},
        {QStringLiteral("not a url with spaces"), QStringLiteral("key")},
    };
    for (const UpdateBackendConfig& c : configs) {
        config = c;
        check(true);
        EXPECT_EQ(manager->state().kind, UpdateState::Kind::failed);
        EXPECT_EQ(manager->state().message, QStringLiteral("Missing update configuration."));
        EXPECT_EQ(manager->buttonTitle(), QStringLiteral("Check for updates"));
    }
    // The second and fifth entries name the running HTTPS server, so a check that sent its request
    // anyway would be counted here.
    EXPECT_EQ(server.requestCount(), 0);
}

TEST_F(UpdateManagerTest, ARepeatedFailureIsLoggedOnceUntilSomethingChanges)
{
    test::LogCapture logs;
    config.baseURL.reset();
    for (int activation = 0; activation < 3; ++activation)
        check(false);  // not throttled: each activation tries again
    EXPECT_EQ(manager->state().kind, UpdateState::Kind::failed);
    EXPECT_EQ(logs.count({QStringLiteral("Update check failed")}), 1);

    config.baseURL = server.baseUrl().toString(QUrl::StripTrailingSlash);
    answerWith(503, "busy");
    check(false);
    // Another message counts as a change and is logged although the check before failed as well.
    EXPECT_EQ(logs.count({QStringLiteral("Update check failed"), QStringLiteral("busy")}), 1);
    answerWith(200, answer(false));
    check(false);
    config.baseURL.reset();
    // Forced, because the good check just before throttles unforced ones. That success also ended
    // the run of failures, so the message from the start is logged a second time.
    check(true);
    EXPECT_EQ(logs.count({QStringLiteral("Update check failed"), QStringLiteral("Missing update configuration.")}), 2);
}

TEST_F(UpdateManagerTest, ASlowAnswerTimesOutAfterSixtySecondsAndUnforcedChecksWaitForIt)
{
    answerWith(200, answer(true));
    check(false);
    server.route("POST", kPath, FakeHttpServer::Response::stall());
    bool done = false;
    // Not check(), which would wait for the end: the test has to look at the manager while the
    // request hangs.
    manager->refresh(true, [&] { done = true; });
    ASSERT_TRUE(server.waitForRequests(2));
    EXPECT_TRUE(manager->state().isChecking());
    EXPECT_EQ(manager->buttonTitle(), QStringLiteral("Checking..."));
    bool skipped = false;
    // Its callback has run by the time the call returns; no event loop turns before the next line
    // looks at `skipped`.
    manager->refresh(false, [&] { skipped = true; });
    EXPECT_TRUE(skipped);
    time.advance(59s);
    // Gives a timeout that came too early the chance to be delivered, so that `done` being false
    // at 59 s means something.
    test::processEvents();
    EXPECT_FALSE(done);
    time.advance(1s);
    ASSERT_TRUE(test::waitUntil([&] { return done; }));
    EXPECT_EQ(manager->state().kind, UpdateState::Kind::failed);
    EXPECT_EQ(manager->state().message, QStringLiteral("The request timed out."));
    EXPECT_EQ(manager->buttonTitle(), QStringLiteral("New update available"));
    EXPECT_EQ(server.requestCount(), 2);
}

TEST_F(UpdateManagerTest, DestinationPrefersDownloadThenNotesThenHomeAndOpensOnlyHttps)
{
    struct Case {
        QByteArray body;
        QString opened;
    };
    // The download link counts only when an update is available, so the second row goes to the
    // notes. A link that is not https is passed over like a missing one, and the home page is left
    // when both drop out.
    const Case cases[] = {
        {answer(true, R"(,"download_url":"https://d.example/get","release_notes_url":"https://n.example/notes")"),
         QStringLiteral("https://d.example/get")},
        {answer(false, R"(,"download_url":"https://d.example/get","release_notes_url":"https://n.example/notes")"),
         QStringLiteral("https://n.example/notes")},
        {answer(true, R"(,"release_notes_url":"https://n.example/notes")"), QStringLiteral("https://n.example/notes")},
        {answer(true), QStringLiteral("https://ploxen.app/")},
        // Links from the server that are not https are never opened.
        {answer(true, R"(,"download_url":"file:///etc/passwd","release_notes_url":"https://n.example/notes")"),
         QStringLiteral("https://n.example/notes")},
        {answer(true, R"(,"download_url":"ploxen://qa/command?text=x","release_notes_url":"http://n.example/")"),
         QStringLiteral("https://ploxen.app/")},
    };
    for (const Case& c : cases) {
        answerWith(200, c.body);
        check(true);
        // A well-formed link with another scheme does not fail the check, unlike the malformed one
        // in UnreadableAnswersFailTheCheck.
        ASSERT_EQ(manager->state().kind, UpdateState::Kind::idle) << c.body.constData();
        opener.opened.clear();
        EXPECT_EQ(manager->openUpdateDestination(), QUrl(c.opened)) << c.body.constData();
        EXPECT_EQ(opener.opened, QList<QUrl>{QUrl(c.opened)}) << c.body.constData();
    }
}

TEST_F(UpdateManagerTest, OverlappingForcedChecksEachWriteTheirOutcomeAndTheLaterOneStays)
{
    server.route("POST", kPath,
                 QList<FakeHttpServer::Response>{
                     FakeHttpServer::Response::text(200, answer(true), "application/json").withDelay(std::chrono::milliseconds(400)),
                     FakeHttpServer::Response::text(200, answer(false), "application/json")});
    int finished = 0;
    manager->refresh(true, [&] { ++finished; });
    // The delayed answer has to go to the first check, so the second may start only once the first
    // request has arrived.
    ASSERT_TRUE(server.waitForRequests(1));
    manager->refresh(true, [&] { ++finished; });
    ASSERT_TRUE(test::waitUntil([&] { return finished == 1; }));
    ASSERT_TRUE(manager->metadata());
    EXPECT_FALSE(manager->metadata()->updateAvailable);  // the quick answer came first
    ASSERT_TRUE(test::waitUntil([&] { return finished == 2; }));
    EXPECT_TRUE(manager->metadata()->updateAvailable);  // the slow one completed last and stays
    EXPECT_EQ(manager->state().kind, UpdateState::Kind::idle);
}

TEST(LinkPolicyTests, OnlyHttpsLinksWithAHostAreOpenable)
{
    EXPECT_TRUE(LinkPolicy::isOpenableNetworkLink(QUrl(QStringLiteral("https://ploxen.app/x"))));
    EXPECT_TRUE(LinkPolicy::isOpenableNetworkLink(QUrl(QStringLiteral("HTTPS://ploxen.app/x"))));
    for (const char* link : {"http://ploxen.app/", "file:///etc/passwd", "ploxen://qa/recording/start", "javascript:alert(1)",
                             "https:///nohost", "", "relative/path"})
        EXPECT_FALSE(LinkPolicy::isOpenableNetworkLink(QUrl(QString::fromLatin1(link)))) << link;
}

}  // namespace
