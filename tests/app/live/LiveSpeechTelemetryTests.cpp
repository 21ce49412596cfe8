#include "app/live/LiveSpeechTelemetry.h"

#include "diagnostics/DictationLatencyTelemetry.h"
#include "diagnostics/LocalFeedbackSink.h"
#include "diagnostics/RuntimeDiagnosticsService.h"
#include "platform/UserDefaults.h"
#include "speech/STTTranscriptionResult.h"
#include "speech/SonvaleMetrics.h"
#include "support/EventLoop.h"
#include "support/FileHelpers.h"
#include "support/LogCapture.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <chrono>
#include <vector>

using namespace ploxen;
using namespace std::chrono_literals;

namespace {

class LiveSpeechTelemetryFeedback final : public LocalFeedbackSink {
public:
    void submitLocal(const FeedbackSubmission& entry) override { entries.push_back(entry); }
    std::vector<FeedbackSubmission> entries;
};

class LiveSpeechTelemetryCounters final : public RuntimeDiagnosticsService {
public:
    void bump(const QString& event, const std::optional<QString>& reason, const std::optional<QString>& extra) override
    {
        bumps << event + QLatin1Char('/') + reason.value_or(QStringLiteral("-")) + QLatin1Char('/') + extra.value_or(QStringLiteral("-"));
    }
    QStringList bumps;
};

SonvaleTranscriptionRequestSnapshot liveSpeechTelemetryRequest(SonvaleRequestPurpose purpose, const QUuid& cycle)
{
    SonvaleTranscriptionRequestSnapshot request;
    request.id = QUuid::createUuid();
    request.cycleID = cycle;
    request.purpose = purpose;
    request.selectedMode = SonvaleASRMode::streamingReplay;
    request.previewMode = SonvalePreviewMode::cumulativeReplay;
    return request;
}

SonvaleASRMetrics liveSpeechTelemetryMetrics(const SonvaleTranscriptionRequestSnapshot& request, int decodeMs)
{
    SonvaleASRMetrics metrics;
    metrics.requestID = request.id;
    metrics.cycleID = request.cycleID;
    metrics.purpose = request.purpose;
    metrics.selectedMode = request.selectedMode;
    metrics.decodeMs = decodeMs;
    metrics.audioBytes = 64000;
    return metrics;
}

class LiveSpeechTelemetryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        scope.transition(QUuid::createUuid());
    }

    test::LogCapture logs;
    test::VirtualTime time;
    QTemporaryDir folder;
    InMemoryDefaultsDomain domain;
    NotificationCenter notifications;
    AccountDataScope scope{domain, notifications};
    LiveSpeechTelemetryFeedback feedback;
    LiveSpeechTelemetryCounters counters;
    DictationLatencyTelemetry latency{DictationLatencyTelemetry::Dependencies{
        time.clock(), scope, notifications, feedback, [] { return DictationLatencyReleaseInfo{QStringLiteral("Open Beta"), QStringLiteral("7")}; }}};
    SessionLogger sessions{SessionLogger::Dependencies{folder.filePath(QStringLiteral("logs/sessions.json")), time.queue(QStringLiteral("sessions")),
                                                       [] { return Date(700000000.0); },
                                                       [] { return DeviceInfo{QStringLiteral("cpu"), QStringLiteral("os"), 8, QStringLiteral("0.9")}; }}};
    LiveSpeechTelemetry telemetry{LiveSpeechTelemetry::Dependencies{[this]() -> RuntimeDiagnosticsService& { return counters; },
                                                                    [this]() -> DictationLatencyTelemetry& { return latency; },
                                                                    [this]() -> SessionLogger& { return sessions; }}};
};

}  // namespace

// A live-preview request still running when the final request starts overlaps it; the final
// request's metrics become the attempt's on-device recognition facts.
TEST_F(LiveSpeechTelemetryTest, OnDeviceRequestsReachTheOpenLatencyAttempt)
{
    const QUuid cycle = QUuid::createUuid();
    latency.beginAttempt(QStringLiteral("dictation"), QStringLiteral("hotkey"), QStringLiteral("noncanonical"), cycle);
    const auto preview = liveSpeechTelemetryRequest(SonvaleRequestPurpose::livePreview, cycle);
    const auto finalRequest = liveSpeechTelemetryRequest(SonvaleRequestPurpose::final, cycle);

    telemetry.noteLocalASRRequestStarted(preview);
    time.advance(10ms);
    telemetry.noteLocalASRRequestStarted(finalRequest);
    ASSERT_TRUE(latency.activeAttempt());
    EXPECT_EQ(latency.activeAttempt()->expectedFinalLocalASRRequestID, finalRequest.id);
    EXPECT_EQ(latency.activeAttempt()->livePreview.value_or(LivePreviewLatencyMetrics{}).activeRequestsAtFinalStart, 1);

    time.advance(40ms);
    telemetry.noteLocalASRRequestCompleted(liveSpeechTelemetryMetrics(preview, 30));
    EXPECT_EQ(latency.activeAttempt()->previewOverlapAccumulatedMs, 40);
    time.advance(20ms);
    const SonvaleASRMetrics finalMetrics = liveSpeechTelemetryMetrics(finalRequest, 55);
    telemetry.noteLocalASRRequestCompleted(finalMetrics);
    EXPECT_EQ(latency.activeAttempt()->localASR, finalMetrics.toJson());
    EXPECT_FALSE(latency.activeAttempt()->localASRFailureReason);

    // A retried final request that fails leaves its error type and no metrics.
    const auto retry = liveSpeechTelemetryRequest(SonvaleRequestPurpose::final, cycle);
    telemetry.noteLocalASRRequestStarted(retry);
    telemetry.noteLocalASRRequestFailed(retry, QStringLiteral("inferenceTimeout"), std::nullopt);
    EXPECT_EQ(latency.activeAttempt()->localASRFailureReason, QStringLiteral("inferenceTimeout"));
    EXPECT_FALSE(latency.activeAttempt()->localASR);
}

TEST_F(LiveSpeechTelemetryTest, TranscriptionsAreCountedInTheSessionLogAndCountersReachTheDiagnosticsLog)
{
    STTTranscriptionResult result;
    result.text = QStringLiteral("meet me at the secret place");
    result.language = QStringLiteral("en");
    result.latencyMs = 321;
    result.providerInfo = {QStringLiteral("groq-cloud"), QStringLiteral("whisper-large-v3-turbo"), QStringLiteral("v3"),
                           QStringLiteral("groq"), false};
    telemetry.logTranscription(result, 2000);
    telemetry.bump(QStringLiteral("ensureAdminSonvaleReady"), QStringLiteral("initTaskSpawn"));
    time.settle();

    const QList<TranscriptionSessionLog> logged = sessions.getRecentLogs(10);
    ASSERT_EQ(logged.size(), 1);
    EXPECT_EQ(logged.front().provider, QStringLiteral("groq-cloud"));
    EXPECT_EQ(logged.front().model, QStringLiteral("whisper-large-v3-turbo"));
    EXPECT_EQ(logged.front().runtime, QStringLiteral("groq"));
    EXPECT_FALSE(logged.front().isLocal);
    EXPECT_EQ(logged.front().latencyMs, 321);
    EXPECT_EQ(logged.front().wordCount, 6);
    EXPECT_EQ(logged.front().audioLengthMs, 2000);
    EXPECT_FALSE(test::readAll(folder.filePath(QStringLiteral("logs/sessions.json"))).contains("secret"));
    EXPECT_EQ(counters.bumps, QStringList{QStringLiteral("ensureAdminSonvaleReady/initTaskSpawn/-")});
}
