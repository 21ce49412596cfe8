#include "research/ResearchMapPreviewSnapshotter.h"

#include "platform/Async.h"
#include "support/EventLoop.h"
#include "support/TaskResult.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

using namespace std::chrono_literals;
using ErrorKind = ResearchMapPreviewError::Kind;

ResearchMapLoadedPreview loadedPreview(const QString& caption)
{
    return {QImage(4, 4, QImage::Format_RGB32), caption, {41.89, 12.49, 11}};
}

// Its arguments live in its own frame: the race may drop the operation before it ends.
QCoro::Task<ResearchMapPreviewResult> sleepThen(Scheduler* scheduler, Duration takes, ResearchMapPreviewResult outcome,
                                                CancellationToken cancel)
{
    co_await sleepFor(*scheduler, takes, cancel);
    co_return outcome;
}

// The race over an operation that ends after `takes` with `outcome`, on virtual time.
class MapPreviewRace : public ::testing::Test {
protected:
    QCoro::Task<ResearchMapPreviewResult> race(Duration takes, ResearchMapPreviewResult outcome, CancellationToken caller = {})
    {
        return ResearchMapPreviewTimeout::value(
            time.scheduler(), ResearchMapPreviewTimeout::kLimit,
            [this, takes, outcome](CancellationToken own) {
                ++started;
                operationToken = own;
                return sleepThen(&time.scheduler(), takes, outcome, own);
            },
            std::move(caller));
    }

    test::VirtualTime time;
    int started = 0;
    CancellationToken operationToken;
    std::optional<ResearchMapPreviewResult> out;
};

TEST_F(MapPreviewRace, AnOperationPastTheLimitEndsTheCallAtTheLimitAndIsCalledOff)
{
    auto collector = test::storeResult(race(40s, ResearchMapPreviewResult(loadedPreview(QStringLiteral("late")))), &out);
    time.advance(15s - 1ms);
    EXPECT_FALSE(out.has_value());
    time.advance(1ms);
    ASSERT_TRUE(out.has_value());
    ASSERT_FALSE(out->ok());
    EXPECT_EQ(out->error(), ResearchMapPreviewError{ErrorKind::exceeded});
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
        out.reset();
        auto collector = test::storeResult(race(2s, outcome), &out);
        time.advance(2s);
        ASSERT_TRUE(out.has_value());
        EXPECT_EQ(out->ok(), outcome.ok());
        if (out->ok())
            EXPECT_EQ(out->value().caption, QStringLiteral("Colosseum"));
        else
            EXPECT_EQ(out->error(), outcome.error());
        EXPECT_FALSE(operationToken.isCancelled());
        EXPECT_EQ(time.scheduler().pendingCount(), 0) << "the timer is stopped";
    }
}

TEST_F(MapPreviewRace, TheCallersCancellationEndsItOrKeepsItFromStarting)
{
    CancellationToken before;
    before.cancel();
    auto first = test::storeResult(race(1s, ResearchMapPreviewResult(loadedPreview(QStringLiteral("x"))), before), &out);
    ASSERT_TRUE(out.has_value());
    EXPECT_EQ(out->error(), ResearchMapPreviewError{ErrorKind::cancelled});
    EXPECT_EQ(started, 0);

    out.reset();
    CancellationToken during;
    auto second = test::storeResult(race(10s, ResearchMapPreviewResult(loadedPreview(QStringLiteral("x"))), during), &out);
    time.advance(3s);
    during.cancel();
    time.settle();
    ASSERT_TRUE(out.has_value());
    EXPECT_EQ(out->error(), ResearchMapPreviewError{ErrorKind::cancelled});
    EXPECT_TRUE(operationToken.isCancelled());
    time.advance(20s);
    EXPECT_EQ(out->error(), ResearchMapPreviewError{ErrorKind::cancelled}) << "only the first outcome counts";
}

TEST_F(MapPreviewRace, AnOperationEndingWithTheTimerGivesOneOutcome)
{
    int outcomes = 0;
    auto counted = [](QCoro::Task<ResearchMapPreviewResult> task, int* count) -> QCoro::Task<void> {
        co_await std::move(task);
        ++*count;
    }(race(15s, ResearchMapPreviewResult(loadedPreview(QStringLiteral("x")))), &outcomes);
    time.advance(30s);
    EXPECT_EQ(outcomes, 1);
}

TEST(ResearchMapPreviewSnapshotter, TheLiveLoaderSaysAtOnceThatNoMapServiceExists)
{
    std::optional<ResearchMapPreviewResult> out;
    auto collector = test::storeResult(ResearchMapPreviewSnapshotter::liveLoader()(QStringLiteral("Rome"), {}), &out);
    ASSERT_TRUE(out.has_value()) << "no wait";
    ASSERT_FALSE(out->ok());
    EXPECT_EQ(out->error(), ResearchMapPreviewError{ErrorKind::mapServiceUnavailable});
    EXPECT_EQ(out->error().typeName(), QStringLiteral("PreviewError"));
}

TEST(ResearchMapPreviewSnapshotter, TheCaptionIsTheNameAndEachPlaceOnce)
{
    using Item = ResearchMapPreviewSnapshotter::MapItem;
    const QString dot = QString::fromUtf8(" · ");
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
