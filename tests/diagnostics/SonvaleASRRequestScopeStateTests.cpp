/*
 * Checks the bookkeeping that ties speech recognition requests to cycles, and the metrics record
 * that carries an overlap figure as JSON. Requests are registered under a cycle, looked up or
 * summed by that cycle, and taken out once. The acceptance rules are static and work on the passed
 * identifiers alone. Times are fixed points handed in by the tests, so no result depends on a real
 * clock.
 */
#include "diagnostics/LivePreviewLatencyMetrics.h"
#include "diagnostics/SonvaleASRRequestScopeState.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace ploxen;
using namespace std::chrono_literals;

namespace {

const SteadyTime kScopeT0 = SteadyTime(100s);

}  // namespace

TEST(SonvaleASRRequestScopeState, PreviewRequestsWithoutCycleJoinTheCurrentPreviewCycle)
{
    const QUuid first = QUuid::createUuid();
    SonvaleASRRequestScopeState scope(first);
    const QUuid a = QUuid::createUuid(), b = QUuid::createUuid(), c = QUuid::createUuid(), own = QUuid::createUuid();
    // Without a cycle of its own, a request takes the one current at registration: a joins the
    // first cycle, while b and c, registered after beginPreviewCycle(), join the new one. The
    // request called own brings its cycle along and belongs to neither.
    scope.registerPreviewRequest(a, kScopeT0, std::nullopt);
    scope.registerPreviewRequest(own, kScopeT0, QUuid::createUuid());
    scope.beginPreviewCycle();
    ASSERT_NE(scope.currentPreviewCycleID(), first);
    scope.registerPreviewRequest(b, kScopeT0, std::nullopt);
    scope.registerPreviewRequest(c, kScopeT0, std::nullopt);

    ASSERT_EQ(scope.previewRequests(first).size(), 1);
    EXPECT_EQ(scope.previewRequests(first).front().requestID, a);
    EXPECT_EQ(scope.previewRequests(scope.currentPreviewCycleID()).size(), 2);
    EXPECT_EQ(scope.previewRequests(std::nullopt).size(), 4) << "without a cycle every running request counts";
    // The cycle is stored at registration, so a still reports the first one although the current
    // cycle has moved on. The second removal finds no entry and returns an empty optional.
    EXPECT_EQ(scope.removePreviewRequest(a)->cycleID, first);
    EXPECT_FALSE(scope.removePreviewRequest(a));
}

TEST(SonvaleASRRequestScopeState, OverlapSumsEachRequestFromTheLaterStartClampedAtZero)
{
    const QUuid cycle = QUuid::createUuid();
    SonvaleASRRequestScopeState scope(cycle);
    // The term runs from the later of the two starts to the end, in milliseconds. Here that is
    // from finalStart to 350 ms after it; the two seconds before do not count.
    const SteadyTime finalStart = kScopeT0;
    // Started 2 s before the final request, ends 0.35 s after it: 350 ms.
    EXPECT_EQ(SonvaleASRRequestScopeState::overlapTerm(finalStart - 2s, finalStart, finalStart + 350ms), 350);
    // Started 0.1 s after, still running when the final request ends 1.2 s after: 1100 ms.
    EXPECT_EQ(SonvaleASRRequestScopeState::overlapTerm(finalStart + 100ms, finalStart, finalStart + 1200ms), 1100);
    // Ended before the final request started: nothing.
    EXPECT_EQ(SonvaleASRRequestScopeState::overlapTerm(finalStart - 2s, finalStart, finalStart - 1s), 0);
    // 1234.4 ms is reported as 1234 whole milliseconds.
    EXPECT_EQ(SonvaleASRRequestScopeState::overlapTerm(finalStart, finalStart, finalStart + 1234400us), 1234);

    scope.registerPreviewRequest(QUuid::createUuid(), finalStart - 2s, cycle);
    scope.registerPreviewRequest(QUuid::createUuid(), finalStart + 100ms, cycle);
    scope.registerPreviewRequest(QUuid::createUuid(), finalStart, QUuid::createUuid());
    // The first request counts from the final start, 1200 ms, and the second from its own start,
    // 1100 ms. Their sum of 2300 ms may exceed the 1200 ms window because parallel requests are
    // added up, not merged. The third belongs to another cycle and adds nothing.
    EXPECT_EQ(scope.overlapMilliseconds(cycle, finalStart, finalStart + 1200ms), 1200 + 1100);
    EXPECT_EQ(scope.overlapMilliseconds(QUuid::createUuid(), finalStart, finalStart + 1200ms), 0);
}

TEST(SonvaleASRRequestScopeState, FinalRequestCyclesAreRemovedOnce)
{
    SonvaleASRRequestScopeState scope;
    const QUuid request = QUuid::createUuid(), cycle = QUuid::createUuid();
    scope.registerFinalRequest(request, cycle);
    EXPECT_EQ(scope.removeFinalRequestCycle(request), cycle);
    EXPECT_FALSE(scope.removeFinalRequestCycle(request));
}

TEST(SonvaleASRRequestScopeState, AcceptanceRules)
{
    const QUuid a = QUuid::createUuid(), b = QUuid::createUuid(), r = QUuid::createUuid(), other = QUuid::createUuid();
    // A start is refused when both identifiers are known and differ; if either one is absent there
    // is nothing to contradict.
    EXPECT_TRUE(SonvaleASRRequestScopeState::acceptsFinalRequestStart(std::nullopt, a));
    EXPECT_TRUE(SonvaleASRRequestScopeState::acceptsFinalRequestStart(a, std::nullopt));
    EXPECT_TRUE(SonvaleASRRequestScopeState::acceptsFinalRequestStart(a, a));
    EXPECT_FALSE(SonvaleASRRequestScopeState::acceptsFinalRequestStart(a, b));

    // The expected request decides first. If there is none, the callback passes only when no cycle
    // is expected either; a matching cycle does not rescue it. If the request matches, the cycle
    // is compared only when one is expected, and then a callback without a cycle is refused.
    const struct {
        const char* name;
        std::optional<QUuid> expectedRequest, expectedCycle;
        QUuid callbackRequest;
        std::optional<QUuid> callbackCycle;
        bool accepted;
    } cases[] = {
        {"nothing expected", std::nullopt, std::nullopt, r, std::nullopt, true},
        {"no request but a cycle expected", std::nullopt, a, r, a, false},
        {"other request", r, std::nullopt, other, std::nullopt, false},
        {"same request, no cycle expected", r, std::nullopt, r, b, true},
        {"same request, callback without cycle", r, a, r, std::nullopt, false},
        {"same request and cycle", r, a, r, a, true},
        {"same request, other cycle", r, a, r, b, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SonvaleASRRequestScopeState::acceptsFinalCallback(c.expectedRequest, c.expectedCycle, c.callbackRequest, c.callbackCycle),
                  c.accepted)
            << c.name;
    }
}

TEST(LivePreviewLatencyMetrics, JsonHoldsAllSevenKeysAndNeedsThemBack)
{
    LivePreviewLatencyMetrics metrics{QStringLiteral("cumulative_replay"), 4, 3, 1, true, 2, 350};
    const QJsonObject json = metrics.toJson();
    EXPECT_EQ(json.size(), 7);
    // fromJson() returns an optional, and an empty one is unequal to any metrics, so this also
    // proves that parsing succeeded.
    EXPECT_EQ(LivePreviewLatencyMetrics::fromJson(json), metrics);

    QJsonObject missing = json;
    // A missing key makes the whole object invalid instead of falling back to a default such as 0.
    missing.remove(QStringLiteral("overlapWithFinalMs"));
    EXPECT_FALSE(LivePreviewLatencyMetrics::fromJson(missing));
    QJsonObject badMode = json;
    // Mode names are matched with their exact case.
    badMode[QStringLiteral("mode")] = QStringLiteral("Cumulative_Replay");
    EXPECT_FALSE(LivePreviewLatencyMetrics::fromJson(badMode));
    EXPECT_EQ(LivePreviewLatencyMetrics::off().toJson().value(QStringLiteral("mode")).toString(), QStringLiteral("off"));
}
