// Redirects asked one request at a time against the loopback fake server: the answer handed back
// carries the target's headers alone, a relative Location names the host that answered, a redirect
// without a target is a bad answer, a target the caller refuses is never asked, and the number of
// redirects followed is bounded.

#include "platform/HttpRedirects.h"

#include "support/FakeHttpServer.h"
#include "support/TaskResult.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <gtest/gtest.h>

#include <optional>

namespace ploxen {
namespace {

using test::FakeHttpServer;
using Response = FakeHttpServer::Response;
using Followed = Result<HttpRedirects::Reply, HttpRedirects::Refusal>;

class HttpRedirectsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        server.route("GET", "/start", Response::text(302, "").withHeader("Location", "/moved?n=1").withHeader("X-Hop", "redirect"));
        server.route("GET", "/moved", Response::text(200, "0123456789").withHeader("X-Hop", "target"));
        server.route("GET", "/nowhere", Response::text(302, "no target"));
        server.route("GET", "/away", Response::text(307, "").withHeader("Location", "https://example.com/elsewhere"));
        ASSERT_TRUE(server.start()) << server.errorString().toStdString();
        // Three redirects in a row, by absolute addresses, before the answer.
        server.route("GET", "/chain/1", Response::text(301, "").withHeader("Location", server.url("/chain/2").toEncoded()));
        server.route("GET", "/chain/2", Response::text(308, "").withHeader("Location", server.url("/chain/3").toEncoded()));
        server.route("GET", "/chain/3", Response::text(303, "").withHeader("Location", server.url("/end").toEncoded()));
        server.route("GET", "/end", Response::text(200, "end"));
    }

    // Every address asked is noted; only the fake server's host may be asked.
    HttpRedirects::Hops hops(int maximumRedirects = HttpRedirects::kMaximumRedirects)
    {
        HttpRedirects::Hops h;
        h.ask = [this](const QUrl& url) -> QNetworkReply* {
            asked << url.toString(QUrl::RemoveScheme | QUrl::RemoveAuthority);
            if (asked.size() > sendAtMost)
                return nullptr;
            QNetworkRequest request(url);
            request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
            return network.get(request);
        };
        h.mayAsk = [this](const QUrl& target) { return target.host() == server.baseUrl().host(); };
        h.maximumRedirects = maximumRedirects;
        return h;
    }

    Followed follow(const QString& path, HttpRedirects::Hops h)
    {
        return test::finishOnEventLoop(HttpRedirects::follow(server.url(path), std::move(h)));
    }

    FakeHttpServer server;
    QNetworkAccessManager network;
    QStringList asked;
    qsizetype sendAtMost = 100;
};

TEST_F(HttpRedirectsTest, ARelativeLocationIsAskedOnItsOwnAndTheAnswerCarriesOnlyTheTargetsHeaders)
{
    Followed followed = follow(QStringLiteral("/start"), hops());
    ASSERT_TRUE(followed.ok()) << int(followed.error().kind);
    QNetworkReply* reply = followed.value().get();
    EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    EXPECT_EQ(reply->url(), server.url(QStringLiteral("/moved?n=1")));
    EXPECT_EQ(reply->rawHeader("Content-Length"), "10");
    EXPECT_EQ(reply->rawHeader("X-Hop"), "target");
    EXPECT_EQ(reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(), 10);
    EXPECT_EQ(reply->readAll(), "0123456789");
    EXPECT_EQ(asked, (QStringList{"/start", "/moved?n=1"}));
    ASSERT_EQ(server.requestCount(), 2);
    EXPECT_EQ(server.requests()[1].target, "/moved?n=1");
}

TEST_F(HttpRedirectsTest, BadRedirectsRefusedTargetsAndTooManyHopsEndWithoutAnAnswer)
{
    using Kind = HttpRedirects::Refusal::Kind;
    const struct {
        const char* path;
        int maximumRedirects;
        qsizetype sendAtMost;
        std::optional<Kind> refusal;  // none: the answer at the end of the road
        int status;
        QStringList asked;
    } cases[] = {
        {"/nowhere", 50, 100, Kind::noTarget, 302, {"/nowhere"}},
        {"/away", 50, 100, Kind::refusedTarget, 307, {"/away"}},
        {"/chain/1", 3, 100, std::nullopt, 200, {"/chain/1", "/chain/2", "/chain/3", "/end"}},
        {"/chain/1", 2, 100, Kind::tooMany, 303, {"/chain/1", "/chain/2", "/chain/3"}},
        {"/chain/1", 0, 100, Kind::tooMany, 301, {"/chain/1"}},
        // The caller sends nothing more (it was cancelled between two hops).
        {"/chain/1", 50, 2, Kind::stopped, 0, {"/chain/1", "/chain/2", "/chain/3"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " with at most " + std::to_string(c.maximumRedirects) + " redirects");
        asked.clear();
        sendAtMost = c.sendAtMost;
        server.clearRequests();
        Followed followed = follow(QString::fromLatin1(c.path), hops(c.maximumRedirects));
        EXPECT_EQ(asked, c.asked);
        // What the caller did not send never reached the server, nor did a refused target.
        EXPECT_EQ(server.requestCount(), std::min(c.asked.size(), c.sendAtMost));
        if (!c.refusal) {
            ASSERT_TRUE(followed.ok()) << int(followed.error().kind);
            EXPECT_EQ(followed.value()->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), c.status);
            EXPECT_EQ(followed.value()->readAll(), "end");
            continue;
        }
        ASSERT_FALSE(followed.ok());
        EXPECT_EQ(followed.error().kind, *c.refusal);
        EXPECT_EQ(followed.error().status, c.status);
        if (*c.refusal == Kind::refusedTarget)
            EXPECT_EQ(followed.error().target, QUrl(QStringLiteral("https://example.com/elsewhere")));
    }
}

}  // namespace
}  // namespace ploxen
