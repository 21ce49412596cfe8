/*
 * Follows an attempt snapshot through the payload builder into JSON and back, then into a feedback
 * entry. The builder turns pairs of steady-clock points into millisecond spans and takes the
 * outcome, the wall-clock time and the release details as separate arguments. The writer emits
 * keys in a fixed order and leaves absent values out, while the reader demands the required keys
 * and tolerates extra ones. Fixed start, date and release constants keep the expected numbers and
 * text exact.
 */
#include "diagnostics/DictationLatencyPayload.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QJsonDocument>

#include <chrono>

using namespace ploxen;
using namespace std::chrono_literals;

namespace {

// Spans are measured from this steady point alone; the wall-clock date below merely labels the
// report, so the two need not agree.
const SteadyTime kPayloadStart = SteadyTime(1000s);
// The 678 milliseconds are there to be dropped: the text ends in 09:30:05Z, and a payload read
// back must still equal the built one.
const QDateTime kPayloadRecordedAt(QDate(2025, 6, 1), QTime(9, 30, 5, 678), Qt::UTC);
const DictationLatencyReleaseInfo kPayloadRelease{QStringLiteral("Open Beta"), QStringLiteral("42")};

// Every optional part is left empty, so a key that shows up in the JSON comes from a fixed field
// or from an argument of the builder. The id is new on each call, which is harmless as no
// expectation here depends on it.
DictationLatencyAttemptSnapshot fixedOnlyAttempt()
{
    DictationLatencyAttemptSnapshot attempt;
    attempt.id = QUuid::createUuid();
    attempt.startedAt = kPayloadStart;
    attempt.mode = QStringLiteral("dictation");
    attempt.trigger = QStringLiteral("hotkey");
    attempt.launchOrigin = QStringLiteral("noncanonical");
    return attempt;
}

QStringList keysInOrder(const QByteArray& json)
{
    // The writer's own order, read back from the text.
    QStringList keys;
    // QJsonObject returns its keys sorted by name, so parsing alone loses the written order; it
    // serves to list the top-level keys, and the sort below restores their places.
    const QJsonObject object = QJsonDocument::fromJson(json).object();
    for (const QString& key : object.keys())
        keys << key;
    // Keys are ranked by the first place where the quoted name and its colon occur. That needs
    // compact JSON with no space before the colon, and a top-level key must come ahead of a nested
    // one of the same name, as totalMs does ahead of localASR.
    std::sort(keys.begin(), keys.end(), [&](const QString& a, const QString& b) {
        return json.indexOf('"' + a.toUtf8() + "\":") < json.indexOf('"' + b.toUtf8() + "\":");
    });
    return keys;
}

}  // namespace

TEST(DictationLatencyPayload, AnAttemptWithOnlyItsFixedFieldsGivesTheEightAlwaysPresentKeys)
{
    const auto payload = DictationLatencyPayloadBuilder::build(fixedOnlyAttempt(), kPayloadStart + 1500ms, kPayloadRecordedAt,
                                                               DictationLatencyOutcome::failed, QStringLiteral("reject_no_speech"), kPayloadRelease);
    const QByteArray json = payload.toJson();
    // Nine keys are expected because a failure reason was passed in; failureReason is the one that
    // goes away further down, when the reason is empty.
    EXPECT_EQ(keysInOrder(json), (QStringList{"recordedAt", "releaseChannel", "bundleVersion", "mode", "trigger", "launchOrigin",
                                              "outcome", "failureReason", "totalMs"}));
    EXPECT_TRUE(json.startsWith("{\"recordedAt\":\"2025-06-01T09:30:05Z\",\"releaseChannel\":\"Open Beta\",\"bundleVersion\":\"42\""))
        << json.constData();
    // Absent values must be left out altogether, not written as null, and the text has to stay on
    // one line.
    EXPECT_FALSE(json.contains("null"));
    EXPECT_FALSE(json.contains('\n'));
    EXPECT_EQ(payload.totalMs, 1500);

    const auto noReason = DictationLatencyPayloadBuilder::build(fixedOnlyAttempt(), kPayloadStart, kPayloadRecordedAt,
                                                                DictationLatencyOutcome::panelPresented, std::nullopt, kPayloadRelease);
    EXPECT_FALSE(noReason.toJson().contains("failureReason"));
}

TEST(DictationLatencyPayload, SpansNeedBothPointsRoundAndNeverGoNegative)
{
    DictationLatencyAttemptSnapshot attempt = fixedOnlyAttempt();
    // With a single extra point set, just the span from the start to audio ready has both its
    // ends: 123.4 ms, stored as 123. The spans that begin at this point still lack an end and stay
    // empty rather than 0.
    attempt.audioReadyAt = kPayloadStart + 123400us;
    const auto partial = DictationLatencyPayloadBuilder::build(attempt, kPayloadStart + 1s, kPayloadRecordedAt,
                                                               DictationLatencyOutcome::cancelled, QStringLiteral("too_short"), kPayloadRelease);
    EXPECT_EQ(partial.stopToAudioReadyMs, 123);
    EXPECT_FALSE(partial.audioReadyToRequestStartMs);
    EXPECT_FALSE(partial.requestToTranscriptMs);
    EXPECT_FALSE(partial.firstTokenVisibleMs);

    attempt.transcriptionStartedAt = kPayloadStart + 200ms;
    attempt.firstTokenVisibleAt = kPayloadStart + 100ms;  // shown before the request started
    attempt.transcriptCompletedAt = kPayloadStart + 200ms + 400us;
    // Post-processing is counted from the completed transcript, and delivery from its own start.
    // The 50 ms between 900 and 950 therefore belong to no span, and the parts need not add up to
    // the total.
    attempt.postProcessingCompletedAt = kPayloadStart + 900ms;
    attempt.deliveryStartedAt = kPayloadStart + 950ms;
    attempt.deliveryCompletedAt = kPayloadStart + 1062500us;
    // The end is put two seconds before the start to reach the clamp on the total, which does not
    // depend on the other points.
    const auto full = DictationLatencyPayloadBuilder::build(attempt, kPayloadStart - 2s, kPayloadRecordedAt,
                                                            DictationLatencyOutcome::injectedIntoExternalApp, std::nullopt, kPayloadRelease);
    EXPECT_EQ(full.audioReadyToRequestStartMs, 77);  // 76.6 ms
    EXPECT_EQ(full.firstTokenVisibleMs, 0) << "measured from the request start, clamped";
    EXPECT_EQ(full.requestToTranscriptMs, 0);
    EXPECT_EQ(full.postProcessingMs, 700);  // 699.6 ms
    EXPECT_EQ(full.deliveryMs, 113);        // 112.5 ms, half away from zero
    EXPECT_EQ(full.totalMs, 0) << "an end before the start gives 0";
}

TEST(DictationLatencyPayload, StepsAppearOnlyWhenThereAreAny)
{
    DictationLatencyAttemptSnapshot attempt = fixedOnlyAttempt();
    const auto none = DictationLatencyPayloadBuilder::build(attempt, kPayloadStart, kPayloadRecordedAt,
                                                            DictationLatencyOutcome::completedWithoutInjection, std::nullopt, kPayloadRelease);
    // An empty list drops the key instead of writing an empty array.
    EXPECT_FALSE(none.toJson().contains("processingSteps"));
    attempt.processingSteps = {{QStringLiteral("route_projection"), 4}};
    const QByteArray json = DictationLatencyPayloadBuilder::build(attempt, kPayloadStart, kPayloadRecordedAt,
                                                                  DictationLatencyOutcome::completedWithoutInjection, std::nullopt,
                                                                  kPayloadRelease)
                                .toJson();
    // Inside a step, name comes before durationMs. QJsonObject would sort them the other way
    // round, so the written order cannot come from serialising one directly. The closing brace in
    // the expected text also pins the steps as the last key.
    EXPECT_TRUE(json.endsWith(",\"processingSteps\":[{\"name\":\"route_projection\",\"durationMs\":4}]}")) << json.constData();
}

TEST(DictationLatencyPayload, EveryFieldSurvivesItsJsonInTableOrder)
{
    // Fills every optional field, so a field missing from the writer, the reader or the key order
    // shows up below. The points give 10, 10, 300, 100, 80 and 40 ms in the order of the span
    // keys.
    DictationLatencyAttemptSnapshot attempt = fixedOnlyAttempt();
    attempt.audioReadyAt = kPayloadStart + 10ms;
    attempt.transcriptionStartedAt = kPayloadStart + 20ms;
    attempt.transcriptCompletedAt = kPayloadStart + 320ms;
    attempt.firstTokenVisibleAt = kPayloadStart + 120ms;
    attempt.postProcessingCompletedAt = kPayloadStart + 400ms;
    attempt.postProcessingRoute = QStringLiteral("stage0_fast_path");
    attempt.deliveryStartedAt = kPayloadStart + 410ms;
    attempt.deliveryCompletedAt = kPayloadStart + 450ms;
    attempt.audioDurationSeconds = 2.5;
    attempt.audioBytes = 80044;
    attempt.providerRoute = QStringLiteral("cloud_proxy");
    attempt.provider = QStringLiteral("groq");
    attempt.model = QStringLiteral("whisper-large-v3-turbo");
    // A present false must be written and read back as false; treating it as absent would lose the
    // difference between a cloud run and an unknown one.
    attempt.isLocal = false;
    attempt.providerLatencyMs = 280;
    attempt.proxyRttMs = 270;
    attempt.providerProcessingMs = 120;
    attempt.edgePostOverheadMs = 40;
    attempt.authValidationMs = 5;
    attempt.formDataParseMs = 3;
    attempt.accessChecksMs = 7;
    attempt.upstreamRequestMs = 200;
    attempt.postGroqWritebackMs = 2;
    // This object has a totalMs of its own, nested inside, which must not be mixed up with the
    // total of the whole report.
    attempt.localASR = QJsonObject{{QStringLiteral("totalMs"), 90}};
    attempt.localASRFailureReason = QStringLiteral("timeout");
    // Zero counters and an "off" mode still count as present, so the livePreview key has to
    // appear.
    attempt.livePreview = LivePreviewLatencyMetrics{QStringLiteral("off"), 0, 0, 0, false, 0, 0};
    attempt.processingSteps = {{QStringLiteral("a"), 1}};
    const auto payload = DictationLatencyPayloadBuilder::build(attempt, kPayloadStart + 500ms, kPayloadRecordedAt,
                                                               DictationLatencyOutcome::injectedIntoExternalApp, std::nullopt, kPayloadRelease);
    const QByteArray json = payload.toJson();
    // failureReason is missing from the list because no reason was passed. A new payload field
    // needs a place here as well as a value in the attempt above.
    EXPECT_EQ(keysInOrder(json),
              (QStringList{"recordedAt", "releaseChannel", "bundleVersion", "mode", "trigger", "launchOrigin", "outcome",
                           "audioDurationSeconds", "audioBytes", "providerRoute", "provider", "model", "isLocal", "stopToAudioReadyMs",
                           "audioReadyToRequestStartMs", "requestToTranscriptMs", "firstTokenVisibleMs", "postProcessingRoute",
                           "postProcessingMs", "deliveryMs", "totalMs", "providerLatencyMs", "proxyRttMs", "providerProcessingMs",
                           "edgePostOverheadMs", "authValidationMs", "formDataParseMs", "accessChecksMs", "upstreamRequestMs",
                           "postGroqWritebackMs", "localASR", "localASRFailureReason", "livePreview", "processingSteps"}));
    // Equality covers the whole payload, so a field that is written but not read back fails here
    // even though its key is in the right place.
    EXPECT_EQ(DictationLatencyPayload::fromJson(json), payload);
}

TEST(DictationLatencyPayload, ReadingNeedsTheAlwaysPresentKeysAndIgnoresUnknownOnes)
{
    const auto payload = DictationLatencyPayloadBuilder::build(fixedOnlyAttempt(), kPayloadStart, kPayloadRecordedAt,
                                                               DictationLatencyOutcome::failed, std::nullopt, kPayloadRelease);
    // The object is rebuilt with QJsonDocument, which indents the text and sorts the keys, so
    // reading must not depend on the writer's layout or order.
    QJsonObject object = QJsonDocument::fromJson(payload.toJson()).object();
    object.insert(QStringLiteral("somethingNew"), 1);
    EXPECT_EQ(DictationLatencyPayload::fromJson(QJsonDocument(object).toJson()), payload);
    // One required key is removed at a time from a fresh copy, so each failure has a single cause.
    // The unknown key stays in, but it was accepted just before and cannot be the reason.
    for (const char* key : {"recordedAt", "releaseChannel", "bundleVersion", "mode", "trigger", "launchOrigin", "outcome", "totalMs"}) {
        QJsonObject without = object;
        without.remove(QString::fromLatin1(key));
        EXPECT_FALSE(DictationLatencyPayload::fromJson(QJsonDocument(without).toJson())) << key;
    }
}

TEST(DictationLatencyPayload, FeedbackEnvelopeRatesByOutcome)
{
    const auto payload = DictationLatencyPayloadBuilder::build(fixedOnlyAttempt(), kPayloadStart, kPayloadRecordedAt,
                                                               DictationLatencyOutcome::failed, std::nullopt, kPayloadRelease);
    // Failures rate 2, cancellations 3 and the two completed outcomes shown 5.
    const struct {
        DictationLatencyOutcome outcome;
        int rating;
    } cases[] = {{DictationLatencyOutcome::failed, 2}, {DictationLatencyOutcome::cancelled, 3}, {DictationLatencyOutcome::panelPresented, 5},
                 {DictationLatencyOutcome::injectedIntoPloxenInput, 5}};
    // The payload was built as failed for every row, so the changing rating and comment show that
    // both follow the outcome argument and not the one stored in the payload. A caller has to pass
    // the same outcome to both.
    for (const auto& c : cases) {
        const FeedbackSubmission entry = DictationLatencyPayloadBuilder::feedbackSubmission(payload, c.outcome);
        EXPECT_EQ(entry.rating, c.rating);
        EXPECT_EQ(entry.comment, QStringLiteral("dictation_latency:") + toString(c.outcome));
    }
    const FeedbackSubmission entry = DictationLatencyPayloadBuilder::feedbackSubmission(payload, DictationLatencyOutcome::failed);
    EXPECT_EQ(entry.feedbackType, QStringLiteral("dictation_latency"));
    EXPECT_EQ(entry.diagnosticsVersion, QStringLiteral("1"));
    EXPECT_EQ(entry.diagnosticsScope, QStringLiteral("dictation_latency_v1"));
    // The entry carries the payload's JSON unchanged, so fromJson can read a stored entry.
    EXPECT_EQ(entry.diagnosticsPayload, QString::fromUtf8(payload.toJson()));
}
