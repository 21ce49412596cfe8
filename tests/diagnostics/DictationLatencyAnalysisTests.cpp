/*
 * Dictation latency reports are turned into two kinds of result here: 95th percentiles per route
 * held against time budgets, and a hint at the likely bottleneck of one dictation. Summarising
 * folds raw route names into normalised ones, groups the reports by them, takes percentiles inside
 * each group and compares the first-visible one with that group's budget. The hint works on the
 * measurements of a single report and also ends the compact summary line. Tables place rows right
 * at the limits, so a threshold moved by one millisecond makes a row fail.
 */
#include "diagnostics/DictationLatencyAnalysis.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using namespace ploxen;
namespace Gate = DictationLatencyReleaseGateAnalyzer;
namespace Cloud = CloudDictationLatencyAnalyzer;

namespace {

// Sets just the four fields the route summaries depend on in these tests; the others keep their
// defaults.
DictationLatencyPayload report(const std::optional<QString>& route, const QString& outcome, qint64 totalMs,
                               std::optional<qint64> firstVisibleMs)
{
    DictationLatencyPayload p;
    p.providerRoute = route;
    p.outcome = outcome;
    p.totalMs = totalMs;
    p.firstTokenVisibleMs = firstVisibleMs;
    return p;
}

}  // namespace

TEST(DictationLatencyReleaseGateAnalyzer, RouteNormalisation)
{
    // Names are trimmed and lower-cased before matching, and blank or absent ones become
    // "unknown". Order of the rules matters: "cloud_local" holds both words and must give "local",
    // while "groq_cold_start" is cold rather than warm. A name that fits no rule, such as
    // "whisper", passes through.
    const struct {
        std::optional<QString> route;
        const char* normalised;
    } cases[] = {
        {std::nullopt, "unknown"},          {QString(), "unknown"},
        {QStringLiteral(" \t\n"), "unknown"}, {QStringLiteral("  Cloud_Proxy\n"), "cloud_warm"},
        {QStringLiteral("OFFLINE"), "local"}, {QStringLiteral("cloud_local"), "local"},
        {QStringLiteral("groq_cold_start"), "cloud_cold"}, {QStringLiteral("whisper"), "whisper"},
        {QStringLiteral("local_sonvale_batch_warm"), "local"}, {QStringLiteral("cloud_direct"), "cloud_warm"},
        {QStringLiteral("cloud_unknown"), "cloud_warm"}, {QStringLiteral("local"), "local"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Gate::normalizedRoute(c.route), QString::fromLatin1(c.normalised)) << c.route.value_or(QStringLiteral("<none>")).toStdString();
}

TEST(DictationLatencyReleaseGateAnalyzer, NearestRankPercentile)
{
    // An empty list has no percentile, so the result is an empty optional rather than 0, which
    // would read as a perfect latency.
    EXPECT_FALSE(Gate::percentile95({}));
    EXPECT_EQ(Gate::percentile95({7}), 7);
    // Nearest rank rounds 0.95 times the count up and returns a real sample without interpolating:
    // for two values 1.9 becomes rank 2, the larger one; for twenty it is rank 19.
    EXPECT_EQ(Gate::percentile95({3, 1}), 3);
    QList<qint64> twenty, hundred;
    for (int i = 1; i <= 20; ++i)
        twenty << i;
    for (int i = 1; i <= 100; ++i)
        hundred << i;
    // Shuffled input shows that the function does its own sorting. Fixed seeds keep a failure
    // repeatable with the same standard library.
    std::shuffle(twenty.begin(), twenty.end(), std::mt19937(7));
    std::shuffle(hundred.begin(), hundred.end(), std::mt19937(9));
    EXPECT_EQ(Gate::percentile95(twenty), 19);
    EXPECT_EQ(Gate::percentile95(hundred), 95);
}

TEST(DictationLatencyReleaseGateAnalyzer, BudgetsPassAtTheBudgetAndFailOneMillisecondOver)
{
    // Budgets are inclusive: 800 ms for local, 1200 for warm cloud and 3000 for cold cloud still
    // pass. A route without a budget gets an empty verdict, which must stay distinct from false.
    const struct {
        QString route;
        qint64 firstVisible;
        std::optional<bool> passes;
    } cases[] = {
        {QStringLiteral("local"), 800, true},       {QStringLiteral("local"), 801, false},
        {QStringLiteral("cloud_proxy"), 1200, true}, {QStringLiteral("cloud_direct"), 1201, false},
        {QStringLiteral("groq_cold"), 3000, true},   {QStringLiteral("cold"), 3001, false},
        {QStringLiteral("mystery"), 10, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto summaries = Gate::summarizeByRoute({report(c.route, QStringLiteral("injected_external_app"), 2000, c.firstVisible)});
        // A fatal check, because front() on an empty list is undefined.
        ASSERT_EQ(summaries.size(), 1);
        EXPECT_EQ(summaries.front().firstTokenVisiblePassesBudget, c.passes) << c.route.toStdString() << " " << c.firstVisible;
    }
}

TEST(DictationLatencyReleaseGateAnalyzer, SummariesPerRouteInNameOrder)
{
    EXPECT_TRUE(Gate::summarizeByRoute({}).isEmpty());
    // Two raw names, cloud_proxy and cloud_direct, must meet in one group, and the groups come
    // back sorted by name whatever the order of the input.
    const QList<DictationLatencyPayload> reports = {
        report(std::nullopt, QStringLiteral("failed"), 900, 100),
        report(QStringLiteral("local"), QStringLiteral("injected_ploxen_input"), 600, std::nullopt),
        report(QStringLiteral("cloud_proxy"), QStringLiteral("Injected_External_App"), 1500, 700),
        report(QStringLiteral("cloud_direct"), QStringLiteral("injected_external_app"), 1300, 900),
        report(QStringLiteral("local"), QStringLiteral("cancelled"), 300, std::nullopt),
    };
    const auto summaries = Gate::summarizeByRoute(reports);
    ASSERT_EQ(summaries.size(), 3);
    EXPECT_EQ(summaries[0].route, QStringLiteral("cloud_warm"));
    EXPECT_EQ(summaries[1].route, QStringLiteral("local"));
    EXPECT_EQ(summaries[2].route, QStringLiteral("unknown"));

    const DictationLatencyRouteP95Summary& cloud = summaries[0];
    // With two samples the percentile is the larger one, so 700 and 900 give 900. The insertion
    // figure takes confirmed samples alone: the 1500 ms report has a differently cased outcome and
    // drops out, leaving 1300, yet it still counts towards the total of 1500.
    EXPECT_EQ(cloud.sampleCount, 2);
    EXPECT_EQ(cloud.confirmedInsertionSampleCount, 1) << "outcome codes compare exactly";
    EXPECT_FALSE(cloud.allSamplesConfirmedInsertions);
    EXPECT_EQ(cloud.firstTokenVisibleP95Ms, 900);
    EXPECT_EQ(cloud.firstTokenVisibleBudgetMs, 1200);
    EXPECT_EQ(cloud.firstTokenVisiblePassesBudget, true);
    EXPECT_EQ(cloud.finalInsertionP95Ms, 1300);
    EXPECT_EQ(cloud.totalP95Ms, 1500);

    const DictationLatencyRouteP95Summary& local = summaries[1];
    EXPECT_FALSE(local.firstTokenVisibleP95Ms) << "no report has a first visible time";
    // The budget depends on the route and is present even when nothing was measured; the verdict
    // needs both a budget and a measurement.
    EXPECT_EQ(local.firstTokenVisibleBudgetMs, 800);
    EXPECT_FALSE(local.firstTokenVisiblePassesBudget);

    const DictationLatencyRouteP95Summary& unknown = summaries[2];
    EXPECT_EQ(unknown.firstTokenVisibleP95Ms, 100);
    EXPECT_FALSE(unknown.firstTokenVisibleBudgetMs);
    EXPECT_FALSE(unknown.firstTokenVisiblePassesBudget);
    EXPECT_EQ(unknown.confirmedInsertionSampleCount, 0);
    EXPECT_FALSE(unknown.allSamplesConfirmedInsertions);
    EXPECT_FALSE(unknown.finalInsertionP95Ms);
    EXPECT_EQ(unknown.totalP95Ms, 900);
}

TEST(CloudDictationLatencyAnalyzer, BottleneckRulesAtTheirBoundaries)
{
    using B = CloudDictationLatencyBottleneck;
    // Rules are tried in order and the first match wins. In the first row the upstream share of
    // 0.99 and the edge time of 500 would match too, but 251 ms of post-processing is over its 250
    // target and goes first. Comparisons are strict, so a share of exactly 0.8 and edge times of
    // 150 and 350 decide nothing.
    const struct {
        const char* name;
        std::optional<qint64> proxy, upstream, edge, post;
        B hint;
    } cases[] = {
        {"post-processing over target wins", 1000, 990, 500, 251, B::postProcessing},
        {"post-processing at target", std::nullopt, std::nullopt, std::nullopt, 250, B::insufficientData},
        {"upstream exactly 0.8", 1000, 800, 200, std::nullopt, B::insufficientData},
        {"upstream 0.801", 1000, 801, 200, std::nullopt, B::upstreamGroqOrUpload},
        {"zero round trip skips the ratio", 0, 801, 100, std::nullopt, B::edgeAcceptable},
        {"edge 351", std::nullopt, std::nullopt, 351, std::nullopt, B::edgeOverhead},
        {"edge 350", std::nullopt, std::nullopt, 350, std::nullopt, B::insufficientData},
        {"edge 150", std::nullopt, std::nullopt, 150, std::nullopt, B::insufficientData},
        {"edge 149", std::nullopt, std::nullopt, 149, std::nullopt, B::edgeAcceptable},
        {"no edge", 1000, 100, std::nullopt, std::nullopt, B::insufficientData},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Cloud::hint(c.proxy, c.upstream, c.edge, c.post), c.hint) << c.name;
}

TEST(CloudDictationLatencyAnalyzer, BottleneckCodesAndSummaryLine)
{
    EXPECT_EQ(cloudDictationLatencyBottleneckFromString(QStringLiteral("edge_overhead")), CloudDictationLatencyBottleneck::edgeOverhead);
    EXPECT_FALSE(cloudDictationLatencyBottleneckFromString(QStringLiteral("EDGE_OVERHEAD")));
    EXPECT_EQ(Cloud::formatMs(412), QStringLiteral("412ms"));
    EXPECT_EQ(Cloud::formatMs(-3), QStringLiteral("-3ms"));
    EXPECT_EQ(Cloud::formatMs(std::nullopt), QStringLiteral("n/a"));

    // Missing values still print, as "unknown" or "n/a", so the line keeps the same keys in the
    // same order for every report.
    EXPECT_EQ(Cloud::compactSummary(DictationLatencyPayload{}),
              QStringLiteral("route=unknown request=n/a proxyRtt=n/a upstream=n/a edge=n/a auth=n/a form=n/a access=n/a "
                             "postRoute=unknown postProcessing=n/a delivery=n/a hint=insufficient_data"));
    DictationLatencyPayload p;
    p.providerRoute = QStringLiteral("Cloud_Proxy");
    p.requestToTranscriptMs = 640;
    p.proxyRttMs = 600;
    p.upstreamRequestMs = 500;
    p.edgePostOverheadMs = 60;
    p.postProcessingRoute = QStringLiteral("stage0_fast_path");
    p.postProcessingMs = 30;
    p.deliveryMs = 45;
    // The route is printed as stored, without normalisation. The hint follows from 500 / 600,
    // about 0.83 and over 0.8; it beats the edge time of 60, which alone would count as
    // acceptable.
    EXPECT_EQ(Cloud::compactSummary(p), QStringLiteral("route=Cloud_Proxy request=640ms proxyRtt=600ms upstream=500ms edge=60ms auth=n/a "
                                                       "form=n/a access=n/a postRoute=stage0_fast_path postProcessing=30ms delivery=45ms "
                                                       "hint=upstream_groq_or_upload"));
}
