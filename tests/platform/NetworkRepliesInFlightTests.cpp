// A network manager's owner ending the replies still in flight as it goes: the task that awaited a
// reply the server never answers hears its end at once, one whose answer came in as the
// application quit hears that answer, and a reply that already finished keeps its outcome.

#include "platform/NetworkRepliesInFlight.h"

#include "support/FakeHttpServer.h"
#include "support/HeldNetwork.h"
#include "support/TaskResult.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <qcoro6/qcoro/qcorosignal.h>

#include <gtest/gtest.h>

namespace ploxen {
namespace {

using test::FakeHttpServer;
using Response = FakeHttpServer::Response;

// As the downloads await a reply: its end, then its error.
QCoro::Task<QNetworkReply::NetworkError> awaitEnd(QNetworkReply* reply)
{
    if (!reply->isFinished())
        co_await qCoro(reply, &QNetworkReply::finished);
    const QNetworkReply::NetworkError error = reply->error();
    reply->deleteLater();
    co_return error;
}

TEST(NetworkRepliesInFlight, ATaskAwaitingAReplyNoServerAnswersHearsItsEndAndAFinishedOneKeepsItsOutcome)
{
    FakeHttpServer server;
    server.route("GET", "/never", Response::stall());
    server.route("GET", "/answered", Response::text(200, "done"));
    ASSERT_TRUE(server.start()) << server.errorString().toStdString();
    QNetworkAccessManager network;

    QNetworkReply* answered = network.get(QNetworkRequest(server.url(QStringLiteral("/answered"))));
    std::optional<QNetworkReply::NetworkError> answeredEnd;
    auto answeredTask = test::storeResult(awaitEnd(answered), &answeredEnd);
    ASSERT_TRUE(test::waitUntil([&] { return answeredEnd.has_value(); }, std::chrono::seconds(10)));

    QNetworkReply* stalled = network.get(QNetworkRequest(server.url(QStringLiteral("/never"))));
    std::optional<QNetworkReply::NetworkError> stalledEnd;
    auto stalledTask = test::storeResult(awaitEnd(stalled), &stalledEnd);
    ASSERT_TRUE(server.waitForRequests(2));
    ASSERT_FALSE(stalledEnd.has_value());

    endRepliesInFlight(network);
    // Heard before the call returns, with no turn of the event loop in between.
    ASSERT_TRUE(stalledEnd.has_value()) << "the awaiting task is still suspended";
    EXPECT_EQ(*stalledEnd, QNetworkReply::OperationCanceledError);
    EXPECT_EQ(*answeredEnd, QNetworkReply::NoError);
}

// The answer came in as the application quit: the reply finished, its end on its way to the task
// awaiting it, and the event loop that would hand it over does not turn again. The owner going
// hands it over, with the reply's own outcome.
TEST(NetworkRepliesInFlight, ATaskAwaitingAReplyThatFinishedAsTheApplicationQuitHearsItsAnswer)
{
    test::HeldNetwork network;
    QNetworkReply* reply = network.get(QNetworkRequest(QUrl(QStringLiteral("https://hub.invalid/api/models"))));
    std::optional<QNetworkReply::NetworkError> end;
    auto task = test::storeResult(awaitEnd(reply), &end);
    ASSERT_EQ(network.replies().size(), 1);
    network.replies().front()->answer(200, "[]");
    ASSERT_TRUE(reply->isFinished());
    ASSERT_FALSE(end.has_value()) << "the end was heard without a turn of the event loop";

    endRepliesInFlight(network);
    ASSERT_TRUE(end.has_value()) << "the awaiting task is still suspended";
    EXPECT_EQ(*end, QNetworkReply::NoError);
}

}  // namespace
}  // namespace ploxen
