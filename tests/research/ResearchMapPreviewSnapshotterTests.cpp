/*
 * Tests the map preview in two halves: the race of an operation against a time limit, and the map
 * service that searches for a place, fetches tiles and stitches them into an image. In both,
 * timers run on a VirtualTime that a test advances by hand, so a limit of 15 seconds costs no
 * waiting. The service's requests travel over real loopback sockets, so its tests have to run the
 * event loop for replies and advance the clock for timers. A result lands in an optional through
 * test::storeResult, and an optional still empty means that the task has not ended. The live
 * loader is the exception, as it is given neither the fake server nor the virtual clock.
 */
#include "research/ResearchMapPreviewSnapshotter.h"

#include "platform/Async.h"
#include "support/EventLoop.h"
#include "support/FakeHttpServer.h"
#include "support/ResearchFixtureRouter.h"
#include "support/TaskResult.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace ploxen {
namespace {

using namespace std::chrono_literals;
using ErrorKind = ResearchMapPreviewError::Kind;

// The caption is the one part that varies, so it tells which preview came through the race.
ResearchMapLoadedPreview loadedPreview(const QString& caption)
{
    return {QImage(4, 4, QImage::Format_RGB32), caption, {41.89, 12.49, 11}};
}

// Its arguments live in its own frame: the race may drop the operation before it ends.
QCoro::Task<ResearchMapPreviewResult> sleepThen(Scheduler* scheduler, Duration takes, ResearchMapPreviewResult outcome,
                                                CancellationToken cancel)
{
    co_await sleepFor(*scheduler, takes, cancel);
    // Nothing here checks for cancellation, so an outcome may still turn up after the race is
    // decided; leaving it out of account is the race's job.
    co_return outcome;
}

// The race over an operation that ends after `takes` with `outcome`, on virtual time.
class MapPreviewRace : public ::testing::Test {
protected:
    // Two tokens are in play: `caller` is the one a test cancels from outside, `own` the one the
    // race hands to its operation and cancels when it gives up on it.
    QCoro::Task<ResearchMapPreviewResult> race(Duration takes, ResearchMapPreviewResult outcome, CancellationToken caller = {})
    {
        return ResearchMapPreviewTimeout::value(
            time.scheduler(), ResearchMapPreviewTimeout::kLimit,
            [this, takes, outcome](CancellationToken own) {
                // Counts the calls of the operation, so that a test can tell "never begun" from
                // "begun and called off".
                ++started;
                // Kept past the operation's end. Copies of a token share their state, which is why
                // a test can see here what the race did to its own copy.
                operationToken = own;
                return sleepThen(&time.scheduler(), takes, outcome, own);
            },
            std::move(caller));
    }

    // Declared first and so destroyed last among these members. Each test's collector is a local
    // that goes before the fixture does, so the clock and `out` outlive what refers to them.
    test::VirtualTime time;
    int started = 0;
    CancellationToken operationToken;
    std::optional<ResearchMapPreviewResult> out;
};

TEST_F(MapPreviewRace, AnOperationPastTheLimitEndsTheCallAtTheLimitAndIsCalledOff)
{
    auto collector = test::storeResult(race(40s, ResearchMapPreviewResult(loadedPreview(QStringLiteral("late")))), &out);
    // One millisecond short of the limit, to show that the call does not end early; the next step
    // lands exactly on 15 s, which already counts as exceeded.
    time.advance(15s - 1ms);
    EXPECT_FALSE(out.has_value());
    time.advance(1ms);
    ASSERT_TRUE(out.has_value());
    ASSERT_FALSE(out->ok());
    EXPECT_EQ(out->error(), ResearchMapPreviewError{ErrorKind::exceeded});
    // The operation would sleep until 40 s, so cancelling its token is what tells it to stop.
    EXPECT_TRUE(operationToken.isCancelled());
}

TEST_F(MapPreviewRace, AnOperationThatEndsFirstGivesItsOutcomeAndStopsTheTimer)
{
    const QList<std::pair<const char*, ResearchMapPreviewResult>> cases = {
        {"a preview", ResearchMapPreviewResult(loadedPreview(QStringLiteral("Colosseum")))},
        {"its error, unchanged", ResearchMapPreviewResult(failure(ResearchMapPreviewError{ErrorKind::locationNotFound}))},
    };
    for (const auto& [name, outcome] : cases) {
        SCOPED_TRACE(name);
        // `out` belongs to the fixture and outlives a round; without the reset the first round's
        // result would satisfy the check in the second.
        out.reset();
        auto collector = test::storeResult(race(2s, outcome), &out);
        time.advance(2s);
        ASSERT_TRUE(out.has_value());
        EXPECT_EQ(out->ok(), outcome.ok());
        if (out->ok())
            EXPECT_EQ(out->value().caption, QStringLiteral("Colosseum"));
        else
            EXPECT_EQ(out->error(), outcome.error());
        // An operation that ended by itself is not called off afterwards, whether it brought a
        // preview or an error.
        EXPECT_FALSE(operationToken.isCancelled());
        // The limit's timer would otherwise stay queued from 2 s until 15 s.
        EXPECT_EQ(time.scheduler().pendingCount(), 0) << "the timer is stopped";
    }
}

TEST_F(MapPreviewRace, TheCallersCancellationEndsItOrKeepsItFromStarting)
{
    CancellationToken before;
    before.cancel();
    auto first = test::storeResult(race(1s, ResearchMapPreviewResult(loadedPreview(QStringLiteral("x"))), before), &out);
    // No time has been advanced yet: with a token already cancelled the result is there at once.
    ASSERT_TRUE(out.has_value());
    EXPECT_EQ(out->error(), ResearchMapPreviewError{ErrorKind::cancelled});
    EXPECT_EQ(started, 0);

    out.reset();
    CancellationToken during;
    auto second = test::storeResult(race(10s, ResearchMapPreviewResult(loadedPreview(QStringLiteral("x"))), during), &out);
    time.advance(3s);
    during.cancel();
    time.settle();
    // At 3 s neither the operation's 10 s nor the limit's 15 s has come, so this result can stem
    // from the cancellation alone.
    ASSERT_TRUE(out.has_value());
    EXPECT_EQ(out->error(), ResearchMapPreviewError{ErrorKind::cancelled});
    EXPECT_TRUE(operationToken.isCancelled());
    // Runs the clock to 23 s, past both the operation's end and the limit, to give each a chance
    // to overwrite the result.
    time.advance(20s);
    EXPECT_EQ(out->error(), ResearchMapPreviewError{ErrorKind::cancelled}) << "only the first outcome counts";
}

TEST_F(MapPreviewRace, AnOperationEndingWithTheTimerGivesOneOutcome)
{
    // A count is needed because a second result stored in an optional would replace the first
    // unseen.
    int outcomes = 0;
    // The task and the counter are parameters, not captures: a coroutine's parameters are kept in
    // its frame, while captures live in the lambda object, here a temporary that is gone once this
    // statement ends.
    auto counted = [](QCoro::Task<ResearchMapPreviewResult> task, int* count) -> QCoro::Task<void> {
        co_await std::move(task);
        ++*count;
    }(race(15s, ResearchMapPreviewResult(loadedPreview(QStringLiteral("x")))), &outcomes);
    // Crosses the tie at 15 s, where the operation's sleep and the limit fall due together, and
    // goes on to catch a late second outcome. A call that never ended would leave the count at 0.
    time.advance(30s);
    EXPECT_EQ(outcomes, 1);
}

// The map service on a loopback fake of OpenStreetMap's geocoder and tile server.
class MapServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The server has to run before its base URL is used. ASSERT leaves SetUp on failure, so no
        // service is built on an address that nothing serves.
        ASSERT_TRUE(server.start()) << server.errorString().toStdString();
        // One server plays both parts; the paths keep them apart, "/search" for the geocoder and
        // "/zoom/column/row.png" for the tiles.
        service = std::make_unique<ResearchMapPreviewSnapshotter::MapService>(server.baseUrl(), server.baseUrl(), time.scheduler());
    }

    // A load on the real event loop (the fake answers on its own thread), its virtual time still.
    ResearchMapPreviewResult loadOnLoop(const QString& query)
    {
        std::optional<ResearchMapPreviewResult> out;
        auto collector = test::storeResult(service->load(query, {}), &out);
        EXPECT_TRUE(test::waitUntil([&] { return out.has_value(); })) << "the load did not end";
        // After a timeout this stands in for the missing result, so that the caller's own checks
        // fail instead of reading an empty optional.
        return out.value_or(ResearchMapPreviewResult(failure(ResearchMapPreviewError{ErrorKind::cancelled})));
    }

    QList<QByteArray> tilesAsked() const
    {
        QList<QByteArray> tiles;
        for (const test::RecordedRequest& request : router.mapTileRequests())
            tiles.append(request.path);
        return tiles;
    }

    // The router holds on to the server, and the service uses the server's address and the clock's
    // scheduler. Members are destroyed in reverse order, so the service goes first and the server
    // last.
    test::FakeHttpServer server;
    test::ResearchFixtureRouter router{server};
    test::VirtualTime time;
    std::unique_ptr<ResearchMapPreviewSnapshotter::MapService> service;
};

// The Eiffel Tower's small outline gives the least extent, 18 km by 32 km, which at Paris's
// latitude fills the image at zoom 10: the six tiles around the tower, each asked once.
TEST_F(MapServiceTest, APlaceIsFoundAndItsStillMapIsStitchedFromTheTilesAroundIt)
{
    router.serveMaps({{QStringLiteral("the Eiffel Tower"), QStringLiteral("eiffel-tower.json")}});
    const ResearchMapPreviewResult loaded = loadOnLoop(QStringLiteral("the Eiffel Tower"));
    ASSERT_TRUE(loaded.ok()) << loaded.error().typeName().toStdString();
    const ResearchMapLoadedPreview& preview = loaded.value();
    EXPECT_EQ(preview.caption, QString::fromUtf8("Eiffel Tower · Paris, Ile-de-France, France"));
    EXPECT_EQ(preview.viewport, (ResearchMapViewport{48.8582599, 2.2945006, 10}));
    EXPECT_EQ(preview.image.size(), QSize(556, 313));

    const auto searches = router.requestsTo("/search");
    ASSERT_EQ(searches.size(), 1);
    // The items are compared as sent, still percent-encoded: the blanks must travel as %20.
    EXPECT_EQ(test::ResearchFixtureRouter::rawQueryItems(searches[0]),
              (QList<QByteArray>{"q=the%20Eiffel%20Tower", "format=jsonv2", "addressdetails=1", "limit=1"}));
    QList<QByteArray> tiles = tilesAsked();
    // The order in which tiles are asked for is left open; sorting makes the comparison one of
    // content, and a tile asked twice would still show.
    std::sort(tiles.begin(), tiles.end());
    // At zoom 10 the world is 1024 tiles wide and the tower sits at about column 518.53, row
    // 352.27. The image reaches 556 / 2 / 256 = 1.09 tiles to each side and 0.61 up and down, so
    // it touches columns 517 to 519 and rows 351 and 352.
    EXPECT_EQ(tiles, (QList<QByteArray>{"/10/517/351.png", "/10/517/352.png", "/10/518/351.png", "/10/518/352.png",
                                        "/10/519/351.png", "/10/519/352.png"}));
    // As the services' usage policies ask: the application named, no cache bypassed.
    for (const test::RecordedRequest& request : server.requests()) {
        SCOPED_TRACE(request.target.toStdString());
        EXPECT_EQ(request.header("user-agent"), "Ploxen/1.0 (map preview)");
        EXPECT_FALSE(request.hasHeader("cache-control"));
        EXPECT_FALSE(request.hasHeader("pragma"));
    }

    // The tiles' warm land, most of the image, drawn dark: its hue kept, its lightness turned over.
    const QColor tileLand(0xe9, 0xc9, 0x8f);
    int land = 0;
    for (int y = 0; y < preview.image.height(); ++y) {
        for (int x = 0; x < preview.image.width(); ++x) {
            const QColor shown = preview.image.pixelColor(x, y);
            // Hue runs from 0 to 1, so 0.03 is about 11 degrees. The tile's land has a lightness
            // of about 0.74, which turned over is 0.26; the bound of 0.4 thus rejects land drawn
            // in its original color.
            if (std::abs(shown.hslHueF() - tileLand.hslHueF()) < 0.03 && shown.lightnessF() < 0.4)
                ++land;
        }
    }
    // Multiplies before dividing, since 6 / 10 alone is 0 in integers. The bound is 104416 of the
    // image's 174028 pixels.
    EXPECT_GT(land, 556 * 313 * 6 / 10);
}

// A place the size of a city is shown with its surroundings: Berlin's outline, 29.5 km around,
// gives 82.7 km by 147 km, at zoom 8.
TEST_F(MapServiceTest, ALargerPlaceIsShownWithTheAreaAroundIt)
{
    router.serveMaps({{QStringLiteral("Berlin"), QStringLiteral("berlin.json")}});
    const ResearchMapPreviewResult loaded = loadOnLoop(QStringLiteral("Berlin"));
    ASSERT_TRUE(loaded.ok()) << loaded.error().typeName().toStdString();
    // The city appears twice because the name before the dot is not compared with the places after
    // it; repeats are dropped among the places only.
    EXPECT_EQ(loaded.value().caption, QString::fromUtf8("Berlin · Berlin, Germany"));
    EXPECT_EQ(loaded.value().viewport.zoomLevel, 8);
    EXPECT_TRUE(tilesAsked().contains("/8/137/84.png"));
}

TEST_F(MapServiceTest, ASearchOrTileThatFailsEndsTheLoadWithItsError)
{
    using Response = test::FakeHttpServer::Response;
    // A search reply that works, so that the last two cases get past the search and fail at a
    // tile.
    const QByteArray eiffel = test::ResearchFixtureRouter::fixture(QStringLiteral("nominatim"), QStringLiteral("eiffel-tower.json"));
    const QRegularExpression tiles(QStringLiteral("/\\d+/\\d+/\\d+\\.png"));
    struct Case {
        const char* name;
        Response search;
        Response tile;
        ErrorKind kind;
        const char* typeName;
    };
    // Each case breaks one thing: where the search is at fault, the tile offered is a good one.
    // The kind and the type name are checked separately, since a kind such as mapServiceFailed
    // reports itself under a different name.
    const QList<Case> cases = {
        {"no place found", Response::json(200, QByteArrayLiteral("[]")), Response::text(200, test::ResearchFixtureRouter::mapTile(), "image/png"),
         ErrorKind::locationNotFound, "PreviewError"},
        {"the search is down", Response::json(503, QByteArrayLiteral("{}")), Response::text(200, test::ResearchFixtureRouter::mapTile(), "image/png"),
         ErrorKind::mapServiceFailed, "PublicDataFetchError"},
        {"the search answers no places", Response::json(200, QByteArrayLiteral(R"({"error":"x"})")),
         Response::text(200, test::ResearchFixtureRouter::mapTile(), "image/png"), ErrorKind::unreadableReply, "DecodingError"},
        {"a tile is missing", Response::json(200, eiffel), Response::text(404, "no tile"), ErrorKind::mapServiceFailed, "PublicDataFetchError"},
        {"a tile is no picture", Response::json(200, eiffel), Response::text(200, "not a png", "image/png"), ErrorKind::unreadableReply,
         "DecodingError"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.route("GET", "/search", c.search);
        server.route("GET", tiles, [tile = c.tile](const test::RecordedRequest&) { return tile; });
        // The service lives through all rounds and keeps its searches this far apart, on a clock
        // that moves by hand. Without this step the next search would wait for a timer that does
        // not fire, and loadOnLoop() would give up.
        time.advance(ResearchMapPreviewSnapshotter::MapService::kSearchSpacing);
        const ResearchMapPreviewResult loaded = loadOnLoop(QStringLiteral("the Eiffel Tower"));
        ASSERT_FALSE(loaded.ok());
        EXPECT_EQ(loaded.error().kind, c.kind);
        EXPECT_EQ(loaded.error().typeName(), QString::fromLatin1(c.typeName));
    }
}

// A map service that does not answer: the 15 seconds end the load, and nothing more is asked.
TEST_F(MapServiceTest, AServiceThatDoesNotAnswerEndsTheLoadAtTheLimit)
{
    router.stall("/search");
    // Tiles are on offer here, yet the count at the end shows that none was asked for.
    router.serveMapTiles();
    std::optional<ResearchMapPreviewResult> out;
    auto collector = test::storeResult(service->load(QStringLiteral("the Eiffel Tower"), {}), &out);
    // The clock may move only once the search has reached the server; otherwise the limit could
    // pass before any request was out, and the count below would prove nothing.
    ASSERT_TRUE(server.waitForRequests(1));
    time.advance(15s - 1ms);
    EXPECT_FALSE(out.has_value());
    time.advance(1ms);
    ASSERT_TRUE(out.has_value());
    ASSERT_FALSE(out->ok());
    EXPECT_EQ(out->error(), ResearchMapPreviewError{ErrorKind::exceeded});
    // Gives the event loop a chance to send anything still queued before the requests are counted.
    test::processEvents();
    EXPECT_EQ(server.requestCount(), 1);
}

// The geocoder takes at most one search a second: a second place asked at once waits for it.
TEST_F(MapServiceTest, SearchesAreAtLeastASecondApart)
{
    router.serveMaps({{QStringLiteral("Berlin"), QStringLiteral("berlin.json")}});
    ASSERT_TRUE(loadOnLoop(QStringLiteral("Berlin")).ok());
    std::optional<ResearchMapPreviewResult> out;
    auto collector = test::storeResult(service->load(QStringLiteral("Berlin"), {}), &out);
    // Lets the second load run up to its wait before the clock moves. The clock has stood still
    // since the first search, so the full second is still to go.
    test::processEvents();
    time.advance(999ms);
    test::processEvents();
    EXPECT_EQ(router.requestsTo("/search").size(), 1);
    time.advance(1ms);
    // The timer has fired, but the search and its tiles still cross real sockets, so the end is
    // waited for on the event loop.
    ASSERT_TRUE(test::waitUntil([&] { return out.has_value(); }));
    EXPECT_TRUE(out->ok());
    // The same place asked twice makes two searches: the first reply is not reused.
    EXPECT_EQ(router.requestsTo("/search").size(), 2);
}

// In this process the research hosts point at loopback where nothing listens: the live loader
// asks there and reports the failure, it does not claim there is no map service.
TEST(ResearchMapPreviewSnapshotter, TheLiveLoaderAsksTheConfiguredMapService)
{
    // This wait is in real time, and its 20 s lie above the preview's limit of 15 s.
    const auto out = test::resultOnEventLoop(ResearchMapPreviewSnapshotter::liveLoader()(QStringLiteral("Rome"), {}), 20s);
    ASSERT_TRUE(out.has_value());
    ASSERT_FALSE(out->ok());
    EXPECT_EQ(out->error(), ResearchMapPreviewError{ErrorKind::mapServiceFailed});
}

TEST(ResearchMapPreviewSnapshotter, TheCaptionIsTheNameAndEachPlaceOnce)
{
    using Item = ResearchMapPreviewSnapshotter::MapItem;
    const QString dot = QString::fromUtf8(" · ");
    // "Berlin" as both city and region is named once. A name that is missing or blank gives way to
    // the query, and an empty city is left out without a stray comma, as in "the query · Japan".
    const QList<std::tuple<Item, QString>> cases = {
        {Item{QStringLiteral("Colosseum"), QStringLiteral("Rome"), QStringLiteral("Lazio"), QStringLiteral("Italy")},
         QStringLiteral("Colosseum") + dot + QStringLiteral("Rome, Lazio, Italy")},
        {Item{QStringLiteral("Brandenburg Gate"), QStringLiteral("Berlin"), QStringLiteral("Berlin"), QStringLiteral("Germany")},
         QStringLiteral("Brandenburg Gate") + dot + QStringLiteral("Berlin, Germany")},
        {Item{QStringLiteral("  "), std::nullopt, std::nullopt, std::nullopt}, QStringLiteral("the query")},
        {Item{std::nullopt, QString(), std::nullopt, QStringLiteral("Japan")}, QStringLiteral("the query") + dot + QStringLiteral("Japan")},
    };
    for (const auto& [item, caption] : cases)
        EXPECT_EQ(ResearchMapPreviewSnapshotter::caption(item, QStringLiteral("the query")), caption);
}

}  // namespace
}  // namespace ploxen
