/*
 * Drives the recorder that follows one dictation attempt at a time and hands a finished report to
 * a feedback sink. A test opens an attempt, moves a virtual clock between notes, then finishes it
 * and reads the report back from the sink's JSON, or inspects the open attempt directly.
 * Live-preview metrics are staged before an attempt and taken over by it, while speech requests
 * are matched by id, cycle and purpose. An account change discards the open attempt and whatever
 * is staged.
 */
#include "diagnostics/DictationLatencyTelemetry.h"

#include "diagnostics/LocalFeedbackSink.h"
#include "platform/UserDefaults.h"
#include "support/LogCapture.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

using namespace ploxen;
using namespace std::chrono_literals;

namespace {

// Keeps the submitted entries in memory, in order of arrival, so that tests can count them and
// read them back.
class RecordingFeedbackSink final : public LocalFeedbackSink {
public:
    void submitLocal(const FeedbackSubmission& entry) override { entries.push_back(entry); }
    std::vector<FeedbackSubmission> entries;
};

// Each call makes a new request id. Both mode strings are fixed, and the log checks rely on them
// as selected_mode and preview_mode.
LocalASRRequestSnapshot request(LocalASRRequestPurpose purpose, const std::optional<QUuid>& cycle)
{
    return {QUuid::createUuid(), cycle, purpose, QStringLiteral("batch_warm"), QStringLiteral("cumulative_replay")};
}

// Copies id, cycle and purpose from the request, because a completion is matched to its start by
// them. The JSON is what ends up as localASR in the report.
LocalASRRequestMetrics metricsOf(const LocalASRRequestSnapshot& r, int totalMs)
{
    return {r.id, r.cycleID, r.purpose, QJsonObject{{QStringLiteral("requestID"), r.id.toString()}, {QStringLiteral("totalMs"), totalMs}}};
}

// Gives each test its own clock, account, sink and recorder, with no state carried over. Time
// moves when a test calls advance, so spans come out exact.
class DictationLatencyTelemetryTest : public ::testing::Test {
protected:
    // Signs an account in first, since an attempt opened without an owner is never reported.
    void SetUp() override { scope.transition(QUuid::createUuid()); }

    DictationLatencyTelemetry& telemetry()
    {
        // Built on first use, so a test can change the account or clear the log before the
        // recorder exists. Later calls return the same object with its open attempt.
        if (!telemetry_) {
            telemetry_ = std::make_unique<DictationLatencyTelemetry>(DictationLatencyTelemetry::Dependencies{
                clock, scope, notifications, sink, [] { return DictationLatencyReleaseInfo{QStringLiteral("Open Beta"), QStringLiteral("7")}; }});
        }
        return *telemetry_;
    }

    void begin(const std::optional<QUuid>& cycle = std::nullopt, const QString& mode = QStringLiteral("dictation"))
    {
        // Trigger and launch origin are fixed because no test here varies them; mode and cycle
        // decide whether an attempt opens and which speech requests it accepts.
        telemetry().beginAttempt(mode, QStringLiteral("hotkey"), QStringLiteral("noncanonical"), cycle);
    }

    // The one report stored so far.
    DictationLatencyPayload onlyReport()
    {
        // A non-fatal check, because the fatal kind returns without a value and cannot be used in
        // a function that returns a payload. The test goes on after a wrong count.
        EXPECT_EQ(sink.entries.size(), 1u);
        // back() on an empty vector is undefined, so a default payload is returned and the
        // caller's checks fail in a readable way.
        if (sink.entries.empty())
            return {};
        return DictationLatencyPayload::fromJson(sink.entries.back().diagnosticsPayload.value_or(QString()).toUtf8()).value_or(DictationLatencyPayload{});
    }

    void advance(Duration by) { clock.advance(by); }

    test::LogCapture logs;
    VirtualClock clock;
    InMemoryDefaultsDomain domain;
    NotificationCenter notifications;
    // Declared after the defaults domain and the notification center because its constructor takes
    // both, and members are built in the order of declaration.
    AccountDataScope scope{domain, notifications};
    RecordingFeedbackSink sink;
    // Last member, so it is destroyed first, while the clock, scope and sink it was given still
    // exist.
    std::unique_ptr<DictationLatencyTelemetry> telemetry_;
};

}  // namespace

TEST_F(DictationLatencyTelemetryTest, AWholeDictationLeavesOneReportWhoseSpansAddUpToTheWhole)
{
    begin(QUuid::createUuid());
    advance(40ms);
    // The pauses are 40 ms to audio ready, 10 to the request, 300 to the transcript, 25 for
    // post-processing and 35 for delivery, 410 in all.
    telemetry().noteAudioReady(64000, 2.0);
    advance(10ms);
    telemetry().noteTranscriptionStarted();
    advance(150ms);
    // Falls halfway through the 300 ms request. Its 150 ms overlap the request span, so they are
    // left out of the sum below.
    telemetry().noteFirstTokenVisible();
    advance(150ms);
    telemetry().noteTranscriptionCompleted({QStringLiteral("groq"), QStringLiteral("whisper-large-v3-turbo"), false, 290,
                                            DictationLatencyRouteDiagnostics{QStringLiteral("cloud_proxy"), 280, 120, 40, 5, 3, 7, 200, 2}});
    telemetry().notePostProcessingRoute(QStringLiteral("stage0_fast_path"));
    advance(25ms);
    telemetry().notePostProcessingCompleted();
    // Noted at the same instant as the end of post-processing. A pause between the two would
    // belong to no span and the sum would fall short of the total.
    telemetry().noteDeliveryStarted();
    advance(35ms);
    // No separate completion is noted, yet delivery has to come out as 35 ms, so its end must be
    // filled in by this note or by the finish.
    telemetry().noteDeliveryOutcome(QStringLiteral("injected_external_app"));
    telemetry().finishSuccessAfterInjection();

    const DictationLatencyPayload report = onlyReport();
    EXPECT_EQ(report.outcome, QStringLiteral("injected_external_app"));
    EXPECT_FALSE(report.failureReason);
    EXPECT_EQ(report.releaseChannel, QStringLiteral("Open Beta"));
    EXPECT_EQ(report.bundleVersion, QStringLiteral("7"));
    EXPECT_EQ(report.providerRoute, QStringLiteral("cloud_proxy"));
    EXPECT_EQ(report.upstreamRequestMs, 200);
    EXPECT_EQ(report.audioBytes, 64000);
    EXPECT_EQ(report.firstTokenVisibleMs, 150);
    // The spans are dereferenced without a check, which relies on both ends of every one having
    // been noted above.
    EXPECT_EQ(*report.stopToAudioReadyMs + *report.audioReadyToRequestStartMs + *report.requestToTranscriptMs + *report.postProcessingMs
                  + *report.deliveryMs,
              report.totalMs);
    EXPECT_EQ(report.totalMs, 410);
    EXPECT_EQ(sink.entries.front().rating, 5);
    EXPECT_FALSE(telemetry().activeAttempt());
    EXPECT_TRUE(logs.contains(QStringLiteral("[DictationLatency] submitted outcome=injected_external_app route=cloud_proxy total=410ms")));
    EXPECT_TRUE(logs.contains(QStringLiteral("[DictationLatency] summary route=cloud_proxy request=300ms")));
}

TEST_F(DictationLatencyTelemetryTest, ANewAttemptSupersedesTheOpenOne)
{
    begin();
    // Opening a second attempt closes the first as failed with a reason of its own, so an
    // abandoned dictation still leaves a trace.
    begin();
    ASSERT_EQ(sink.entries.size(), 1u);
    EXPECT_EQ(onlyReport().outcome, QStringLiteral("failed"));
    EXPECT_EQ(onlyReport().failureReason, QStringLiteral("superseded_by_new_attempt"));
    EXPECT_TRUE(telemetry().activeAttempt());

    // Another mode closes the open attempt the same way and leaves none open.
    begin(std::nullopt, QStringLiteral("translate"));
    // The second entry is the report of the attempt that was open until now. The translate call
    // itself opens nothing, as attempts are kept for dictation mode.
    EXPECT_EQ(sink.entries.size(), 2u);
    EXPECT_FALSE(telemetry().activeAttempt());
    // With no attempt open, late notes and a late finish are ignored and the count stays at two.
    telemetry().noteAudioReady(1, 1);
    telemetry().finishCancelled(QStringLiteral("too_short"));
    EXPECT_EQ(sink.entries.size(), 2u);
}

TEST_F(DictationLatencyTelemetryTest, FirstAndLastValueRules)
{
    begin();
    const SteadyTime opened = clock.now();
    advance(10ms);
    telemetry().noteAudioReady(100, 1.0);
    advance(10ms);
    // A repeated note keeps the first time but takes the newest size and length: the time stays at
    // 10 ms while the bytes go from 100 to 200. The post-processing route keeps its first value as
    // well.
    telemetry().noteAudioReady(200, 2.0);
    telemetry().notePostProcessingRoute(QStringLiteral("A"));
    telemetry().notePostProcessingRoute(QStringLiteral("B"));
    telemetry().noteDeliveryOutcome(QStringLiteral("fallback_to_panel"));
    // A given time is stored as it is, even though the clock stands at 20 ms, and the empty
    // outcome leaves the earlier one in place.
    telemetry().noteDeliveryCompleted(std::nullopt, opened + 99ms);
    // Without route diagnostics the route is derived from the local flag: "local" here, and
    // "cloud_unknown" for the cloud result further down. That second completion replaces the first
    // route, so this field follows the last value.
    telemetry().noteTranscriptionCompleted({std::nullopt, std::nullopt, true, 80, std::nullopt});
    const DictationLatencyAttemptSnapshot& a = *telemetry().activeAttempt();
    EXPECT_EQ(a.audioReadyAt, opened + 10ms);
    EXPECT_EQ(a.audioBytes, 200);
    EXPECT_EQ(a.audioDurationSeconds, 2.0);
    EXPECT_EQ(a.postProcessingRoute, QStringLiteral("A"));
    EXPECT_EQ(a.lastDeliveryOutcome, QStringLiteral("fallback_to_panel"));
    EXPECT_EQ(a.deliveryCompletedAt, opened + 99ms);
    EXPECT_EQ(a.providerRoute, QStringLiteral("local"));

    telemetry().noteTranscriptionCompleted({QStringLiteral("groq"), std::nullopt, false, 80, std::nullopt});
    EXPECT_EQ(telemetry().activeAttempt()->providerRoute, QStringLiteral("cloud_unknown"));
    EXPECT_FALSE(telemetry().activeAttempt()->proxyRttMs);
    telemetry().noteProcessingSteps({});
    EXPECT_TRUE(telemetry().activeAttempt()->processingSteps.isEmpty());
    // The end lies 0.4 ms before the start and is clamped to 0. The list noted next is added
    // behind this step, not put in its place, and its 1234.4 ms round to 1234.
    telemetry().noteProcessingStep(QStringLiteral("a"), clock.now(), clock.now() - 400us);
    telemetry().noteProcessingSteps({{QStringLiteral("b"), clock.now(), clock.now() + 1234400us}});
    EXPECT_EQ(telemetry().activeAttempt()->processingSteps,
              (QList<DictationLatencyStepMetric>{{QStringLiteral("a"), 0}, {QStringLiteral("b"), 1234}}));
}

TEST_F(DictationLatencyTelemetryTest, FinishOutcomes)
{
    // A success counts as injected only if the last delivery outcome says so; a missing or pending
    // one gives completed_without_injection. A reason is kept for failures and cancellations and
    // dropped for a success.
    const struct {
        const char* name;
        std::optional<QString> delivery;
        std::function<void(DictationLatencyTelemetry&)> finish;
        const char* outcome;
        std::optional<QString> reason;
    } cases[] = {
        {"injected external", QStringLiteral("injected_external_app"), [](auto& t) { t.finishSuccessAfterInjection(); }, "injected_external_app", {}},
        {"injected own input", QStringLiteral("injected_ploxen_input"), [](auto& t) { t.finishSuccessAfterInjection(); }, "injected_ploxen_input", {}},
        {"no delivery noted", std::nullopt, [](auto& t) { t.finishSuccessAfterInjection(); }, "completed_without_injection", {}},
        {"pending delivery", QStringLiteral("external_delivery_pending"), [](auto& t) { t.finishSuccessAfterInjection(); },
         "completed_without_injection", {}},
        {"success ignores a reason", std::nullopt, [](auto& t) { t.finishWithoutInjection(true, QStringLiteral("R")); },
         "completed_without_injection", {}},
        {"failure keeps its reason", std::nullopt, [](auto& t) { t.finishWithoutInjection(false, QStringLiteral("R")); }, "failed",
         QStringLiteral("R")},
        {"cancelled", std::nullopt, [](auto& t) { t.finishCancelled(QStringLiteral("too_short")); }, "cancelled", QStringLiteral("too_short")},
    };
    for (const auto& c : cases) {
        // Entries pile up in the sink, and onlyReport expects exactly one. Each finish closes its
        // attempt, so the next begin does not add a superseded report.
        sink.entries.clear();
        begin();
        if (c.delivery)
            telemetry().noteDeliveryOutcome(*c.delivery);
        c.finish(telemetry());
        const DictationLatencyPayload report = onlyReport();
        EXPECT_EQ(report.outcome, QString::fromLatin1(c.outcome)) << c.name;
        EXPECT_EQ(report.failureReason, c.reason) << c.name;
    }

    sink.entries.clear();
    begin();
    // The panel note changes what the same successful finish reports: panel_presented instead of
    // completed_without_injection.
    telemetry().noteVisiblePanelPresented();
    telemetry().finishWithoutInjection(true, std::nullopt);
    EXPECT_EQ(onlyReport().outcome, QStringLiteral("panel_presented"));
}

TEST_F(DictationLatencyTelemetryTest, PanelPresentationStartsDeliveryAtTheEndOfPostProcessing)
{
    begin();
    advance(100ms);
    telemetry().notePostProcessingCompleted();
    // Delivery start was never noted, so the panel falls back to this point. Delivery then covers
    // the 50 ms until the panel shows, instead of having no length.
    const SteadyTime postProcessed = clock.now();
    advance(50ms);
    telemetry().noteVisiblePanelPresented();
    EXPECT_EQ(telemetry().activeAttempt()->deliveryStartedAt, postProcessed);
    EXPECT_EQ(telemetry().activeAttempt()->lastDeliveryOutcome, QStringLiteral("panel_presented"));
    EXPECT_EQ(telemetry().activeAttempt()->deliveryCompletedAt, clock.now());
}

TEST_F(DictationLatencyTelemetryTest, NothingIsReportedWithoutAnOwnerOrAfterAnAccountChange)
{
    // Happens before the recorder is first used, so it starts with nobody signed in.
    scope.transition(std::nullopt);
    begin();
    telemetry().finishSuccessAfterInjection();
    EXPECT_TRUE(sink.entries.empty()) << "opened while signed out";
    EXPECT_FALSE(telemetry().activeAttempt());

    scope.transition(QUuid::createUuid());
    // The first staged metrics go into the attempt opened next. The second set stays staged, so
    // the account change meets both an open attempt and waiting metrics.
    telemetry().stageLivePreviewCycle(LivePreviewLatencyMetrics::off());
    begin();
    telemetry().stageLivePreviewCycle(LivePreviewLatencyMetrics::off());
    // Copied before the change, because afterwards the scope must give a different cycle id.
    const QUuid previewCycle = telemetry().requestScope().currentPreviewCycleID();
    scope.transition(QUuid::createUuid());
    EXPECT_FALSE(telemetry().activeAttempt()) << "the account change drops the open attempt";
    EXPECT_NE(telemetry().requestScope().currentPreviewCycleID(), previewCycle);
    // The attempt is already gone, so this submits nothing, not even for the new account.
    telemetry().finishSuccessAfterInjection();
    // Opens an attempt for the new account to show that no metrics of the old one leak into it. It
    // stays open, which is why the sink is still empty.
    begin();
    EXPECT_FALSE(telemetry().activeAttempt()->livePreview) << "the staged metrics went with the account";
    EXPECT_TRUE(sink.entries.empty());
}

TEST_F(DictationLatencyTelemetryTest, NotesWithoutAnAttemptChangeNothingAndLogNothing)
{
    // Drops what was captured during set-up, so the last check covers the calls below, including
    // the building of the recorder.
    logs.clear();
    telemetry().noteAudioReady(1, 1);
    telemetry().noteTranscriptionStarted();
    telemetry().noteFirstTokenVisible();
    telemetry().noteDeliveryOutcome(QStringLiteral("x"));
    telemetry().noteVisiblePanelPresented();
    telemetry().finishWithoutInjection(false, QStringLiteral("x"));
    telemetry().finishCancelled(QStringLiteral("x"));
    EXPECT_FALSE(telemetry().activeAttempt());
    EXPECT_TRUE(sink.entries.empty());
    EXPECT_TRUE(logs.lines().empty());
}

TEST_F(DictationLatencyTelemetryTest, StagedPreviewMetricsAndCycleGoIntoTheNextAttempt)
{
    // Starts from a cleared preview cycle. Its id is read before staging, and the attempt must
    // later carry that same id.
    telemetry().clearStagedLivePreviewCycle();
    const QUuid stagedCycle = telemetry().requestScope().currentPreviewCycleID();
    const LivePreviewLatencyMetrics staged{QStringLiteral("shared_continuous"), 5, 4, 0, true, 0, 0};
    // Five ticks started, four completed and none failed, with one still in flight, which the log
    // prints as 1 rather than true.
    telemetry().stageLivePreviewCycle(staged);
    EXPECT_TRUE(logs.contains(QStringLiteral("📊 [SonvalePreview] mode=shared_continuous ticks=5 completed=4 failed=0 in_flight_at_release=1")));
    // A mode that opens no attempt must not use up the staged metrics, or the dictation that
    // follows would lose them.
    begin(std::nullopt, QStringLiteral("translate"));
    begin();
    EXPECT_EQ(telemetry().activeAttempt()->livePreview, staged) << "another mode leaves the metrics staged";
    EXPECT_EQ(telemetry().activeAttempt()->localASRCycleID, stagedCycle);
    // No cycle was passed to begin, so the attempt has no authoritative one, while the preview
    // cycle id is still filled in.
    EXPECT_FALSE(telemetry().activeAttempt()->authoritativeLocalASRCycleID);
}

TEST_F(DictationLatencyTelemetryTest, PreviewRequestsOverlappingTheFinalRequestAreMeasured)
{
    const QUuid cycle = QUuid::createUuid();
    telemetry().clearStagedLivePreviewCycle();
    // Three previews cover the cases: one ends before the final request starts, one is running
    // when it starts, and one starts during it and outlives it.
    const auto early = request(LocalASRRequestPurpose::livePreview, cycle);
    const auto late = request(LocalASRRequestPurpose::livePreview, cycle);
    const auto before = request(LocalASRRequestPurpose::livePreview, cycle);
    telemetry().noteLocalASRRequestStarted(before);
    advance(100ms);
    telemetry().noteLocalASRRequestCompleted(metricsOf(before, 80));
    telemetry().noteLocalASRRequestStarted(early);
    advance(1s);
    telemetry().stageLivePreviewCycle(LivePreviewLatencyMetrics{QStringLiteral("cumulative_replay"), 2, 1, 0, true, 0, 0});
    begin(cycle);
    advance(1s);
    // The final request has no cycle id and is still accepted by an attempt that has one; a
    // different id would be turned away.
    const auto final = request(LocalASRRequestPurpose::final, std::nullopt);
    telemetry().noteLocalASRRequestStarted(final);
    // Just the early preview is running at this moment, as the one before it was completed at 100
    // ms.
    EXPECT_EQ(telemetry().activeAttempt()->livePreview->activeRequestsAtFinalStart, 1);
    EXPECT_TRUE(logs.contains(QStringLiteral("purpose=final selected_mode=batch_warm preview_mode=cumulative_replay active_preview_requests=1")));
    advance(350ms);
    // The metrics claim 50 ms, but overlap is taken from the clock between noted starts and ends,
    // so 350 ms count.
    telemetry().noteLocalASRRequestCompleted(metricsOf(early, 50));  // 350 ms beside the final request
    advance(100ms);
    telemetry().noteLocalASRRequestStarted(late);
    advance(1100ms);
    // The late preview is still running, so its share is closed here: 350 + 1100 = 1450. The 100
    // ms between the two previews do not count.
    telemetry().noteLocalASRRequestCompleted(metricsOf(final, 1550));  // the late one ran 1100 ms beside it
    EXPECT_EQ(telemetry().activeAttempt()->livePreview->overlapWithFinalMs, 1450);
    EXPECT_FALSE(telemetry().activeAttempt()->localASRFinalStartedAt);
    advance(1s);
    // The late preview ends one second after the final request. Counting that second would give
    // 2450, so overlap must stop growing with the end of the final request.
    telemetry().noteLocalASRRequestFailed(late, QStringLiteral("cancelled"), std::nullopt);
    EXPECT_EQ(telemetry().activeAttempt()->previewOverlapAccumulatedMs, 1450) << "nothing is added once the final request ended";

    telemetry().finishSuccessAfterInjection();
    const DictationLatencyPayload report = onlyReport();
    ASSERT_TRUE(report.localASR);
    // The report holds the metrics of the final request, 1550, and not those of a preview that
    // completed during the attempt.
    EXPECT_EQ(report.localASR->value(QStringLiteral("totalMs")).toInt(), 1550);
    ASSERT_TRUE(report.livePreview);
    EXPECT_EQ(report.livePreview->ticksStarted, 2);
    EXPECT_EQ(report.livePreview->overlapWithFinalMs, 1450);
}

TEST_F(DictationLatencyTelemetryTest, FinalRequestsOfAnotherCycleOrRequestAreIgnored)
{
    const QUuid cycle = QUuid::createUuid();
    begin(cycle);
    // The attempt has a cycle and the request names another, so the start is logged as ignored and
    // no final request becomes expected.
    const auto foreign = request(LocalASRRequestPurpose::final, QUuid::createUuid());
    telemetry().noteLocalASRRequestStarted(foreign);
    EXPECT_TRUE(logs.contains(QStringLiteral("request_start_ignored=") + foreign.id.toString(QUuid::WithoutBraces).toUpper()
                              + QStringLiteral(" purpose=final reason=cycle_mismatch")));
    EXPECT_FALSE(telemetry().activeAttempt()->expectedFinalLocalASRRequestID);

    const auto own = request(LocalASRRequestPurpose::final, cycle);
    telemetry().noteLocalASRRequestStarted(own);
    const DictationLatencyAttemptSnapshot before = *telemetry().activeAttempt();
    const auto stray = request(LocalASRRequestPurpose::final, cycle);
    telemetry().noteLocalASRRequestStarted(stray);  // a second final start replaces the expectation
    // Cycle and purpose match, but the expected id is now that of the second request. Accepting
    // this completion would store the metrics of a request that has been replaced.
    telemetry().noteLocalASRRequestCompleted(metricsOf(own, 10));
    EXPECT_TRUE(logs.contains(QStringLiteral("callback_ignored=completion request=") + own.id.toString(QUuid::WithoutBraces).toUpper()));
    EXPECT_FALSE(telemetry().activeAttempt()->localASR);
    // The failure carries the expected id and is accepted. Its error text is kept as the reason
    // even though no metrics come with it.
    telemetry().noteLocalASRRequestFailed(stray, QStringLiteral("OnDeviceError"), std::nullopt);
    EXPECT_EQ(telemetry().activeAttempt()->localASRFailureReason, QStringLiteral("OnDeviceError"));
    EXPECT_TRUE(logs.contains(QStringLiteral("request_failed=") + stray.id.toString(QUuid::WithoutBraces).toUpper()
                              + QStringLiteral(" purpose=final selected_mode=batch_warm error_type=OnDeviceError")));
    (void)before;
}

TEST_F(DictationLatencyTelemetryTest, LaunchOriginFollowsTheInstallFolder)
{
    // Called on the class, so no recorder is needed. Programs under /usr/bin and /opt count as
    // installed, and a build folder in a home directory does not.
    EXPECT_EQ(DictationLatencyTelemetry::launchOrigin(QStringLiteral("/usr/bin/ploxen")), QStringLiteral("applications"));
    EXPECT_EQ(DictationLatencyTelemetry::launchOrigin(QStringLiteral("/opt/ploxen/ploxen")), QStringLiteral("applications"));
    EXPECT_EQ(DictationLatencyTelemetry::launchOrigin(QStringLiteral("/home/me/build/ploxen")), QStringLiteral("noncanonical"));
}
