/*
 * Turns a finished dictation attempt into its latency report, writes the report as JSON, reads it
 * back and wraps it for the local feedback store. The builder reduces pairs of monotonic instants
 * to millisecond spans and copies the remaining values as they are. Writing and reading name the
 * same keys by hand, so a new field has to be added to the struct, the builder, the writer and the
 * reader together. Reading is all or nothing: a failed required key or an unusable time gives
 * nullopt.
 */
#include "diagnostics/DictationLatencyPayload.h"

#include "diagnostics/LatencySpan.h"
#include "diagnostics/OrderedJsonWriter.h"
#include "records/JsonCoding.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace ploxen {

namespace {

// Encoded separately and spliced into the report as raw bytes, which keeps this key order; a
// QJsonObject would sort its keys by name.
QByteArray encodedLivePreview(const LivePreviewLatencyMetrics& metrics)
{
    return OrderedJsonWriter()
        .add(QStringLiteral("mode"), metrics.mode)
        .add(QStringLiteral("ticksStarted"), metrics.ticksStarted)
        .add(QStringLiteral("ticksCompletedBeforeRelease"), metrics.ticksCompletedBeforeRelease)
        .add(QStringLiteral("ticksFailedBeforeRelease"), metrics.ticksFailedBeforeRelease)
        .add(QStringLiteral("tickInFlightAtRelease"), metrics.tickInFlightAtRelease)
        .add(QStringLiteral("activeRequestsAtFinalStart"), metrics.activeRequestsAtFinalStart)
        .add(QStringLiteral("overlapWithFinalMs"), metrics.overlapWithFinalMs)
        .finish();
}

// The array is joined by hand so that "name" stays before "durationMs" in each element. An empty
// list gives "[]", though build leaves the list unset in that case.
QByteArray encodedSteps(const QList<DictationLatencyStepMetric>& steps)
{
    QByteArray out = "[";
    for (qsizetype i = 0; i < steps.size(); ++i) {
        if (i > 0)
            out += ',';
        out += OrderedJsonWriter()
                   .add(QStringLiteral("name"), steps[i].name)
                   .add(QStringLiteral("durationMs"), steps[i].durationMs)
                   .finish();
    }
    return out + ']';
}

// Internet date-time in UTC to the second: 2025-06-01T09:30:05Z.
QString isoSeconds(const QDateTime& time)
{
    // The conversion to UTC makes Qt end the text in "Z", and Qt::ISODate leaves the milliseconds
    // out.
    return time.toUTC().toString(Qt::ISODate);
}

std::optional<QDateTime> parseIsoDateTime(const QString& text)
{
    QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!parsed.isValid())
        parsed = QDateTime::fromString(text, Qt::ISODate);
    // Text without a zone is parsed as local time and refused, since the instant would then depend
    // on the reading machine. "2025-06-01T09:30:05" fails, while "2025-06-01T09:30:05+02:00" is
    // accepted and becomes 07:30:05 UTC.
    if (!parsed.isValid() || parsed.timeSpec() == Qt::LocalTime)
        return std::nullopt;
    return parsed.toUTC();
}

}  // namespace

QByteArray DictationLatencyPayload::toJson() const
{
    // The order of the calls below is the key order of the stored format, so moving a line changes
    // the bytes written.
    OrderedJsonWriter w;
    w.add(QStringLiteral("recordedAt"), isoSeconds(recordedAt))
        .add(QStringLiteral("releaseChannel"), releaseChannel)
        .add(QStringLiteral("bundleVersion"), bundleVersion)
        .add(QStringLiteral("mode"), mode)
        .add(QStringLiteral("trigger"), trigger)
        .add(QStringLiteral("launchOrigin"), launchOrigin)
        .add(QStringLiteral("outcome"), outcome)
        .addOptional(QStringLiteral("failureReason"), failureReason)
        .addOptional(QStringLiteral("audioDurationSeconds"), audioDurationSeconds)
        .addOptional(QStringLiteral("audioBytes"), audioBytes)
        .addOptional(QStringLiteral("providerRoute"), providerRoute)
        .addOptional(QStringLiteral("provider"), provider)
        .addOptional(QStringLiteral("model"), model)
        .addOptional(QStringLiteral("isLocal"), isLocal)
        .addOptional(QStringLiteral("stopToAudioReadyMs"), stopToAudioReadyMs)
        .addOptional(QStringLiteral("audioReadyToRequestStartMs"), audioReadyToRequestStartMs)
        .addOptional(QStringLiteral("requestToTranscriptMs"), requestToTranscriptMs)
        .addOptional(QStringLiteral("firstTokenVisibleMs"), firstTokenVisibleMs)
        .addOptional(QStringLiteral("postProcessingRoute"), postProcessingRoute)
        .addOptional(QStringLiteral("postProcessingMs"), postProcessingMs)
        .addOptional(QStringLiteral("deliveryMs"), deliveryMs)
        .add(QStringLiteral("totalMs"), totalMs)
        .addOptional(QStringLiteral("providerLatencyMs"), providerLatencyMs)
        .addOptional(QStringLiteral("proxyRttMs"), proxyRttMs)
        .addOptional(QStringLiteral("providerProcessingMs"), providerProcessingMs)
        .addOptional(QStringLiteral("edgePostOverheadMs"), edgePostOverheadMs)
        .addOptional(QStringLiteral("authValidationMs"), authValidationMs)
        .addOptional(QStringLiteral("formDataParseMs"), formDataParseMs)
        .addOptional(QStringLiteral("accessChecksMs"), accessChecksMs)
        .addOptional(QStringLiteral("upstreamRequestMs"), upstreamRequestMs)
        .addOptional(QStringLiteral("postGroqWritebackMs"), postGroqWritebackMs);
    if (localASR)
        w.add(QStringLiteral("localASR"), *localASR);
    w.addOptional(QStringLiteral("localASRFailureReason"), localASRFailureReason);
    if (livePreview)
        w.addRaw(QStringLiteral("livePreview"), encodedLivePreview(*livePreview));
    // Tests whether the list is set, not whether it has elements.
    if (processingSteps)
        w.addRaw(QStringLiteral("processingSteps"), encodedSteps(*processingSteps));
    return w.finish();
}

std::optional<DictationLatencyPayload> DictationLatencyPayload::fromJson(const QByteArray& bytes)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    // Broken JSON and a root that is not an object, such as an array, are both refused before any
    // key is read.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    // The reader keeps track of failures, so the fields can be read straight through and checked
    // once at the end with ok().
    json::ObjectReader r(document.object());
    DictationLatencyPayload p;
    // Held as text for now; it is parsed only after the reader has confirmed that the key was
    // present and a string.
    const QString recordedAt = r.requiredString(QStringLiteral("recordedAt"));
    p.releaseChannel = r.requiredString(QStringLiteral("releaseChannel"));
    p.bundleVersion = r.requiredString(QStringLiteral("bundleVersion"));
    p.mode = r.requiredString(QStringLiteral("mode"));
    p.trigger = r.requiredString(QStringLiteral("trigger"));
    p.launchOrigin = r.requiredString(QStringLiteral("launchOrigin"));
    p.outcome = r.requiredString(QStringLiteral("outcome"));
    p.failureReason = r.optionalString(QStringLiteral("failureReason"));
    p.audioDurationSeconds = r.optionalDouble(QStringLiteral("audioDurationSeconds"));
    p.audioBytes = r.optionalInt(QStringLiteral("audioBytes"));
    p.providerRoute = r.optionalString(QStringLiteral("providerRoute"));
    p.provider = r.optionalString(QStringLiteral("provider"));
    p.model = r.optionalString(QStringLiteral("model"));
    p.isLocal = r.optionalBool(QStringLiteral("isLocal"));
    p.stopToAudioReadyMs = r.optionalInt(QStringLiteral("stopToAudioReadyMs"));
    p.audioReadyToRequestStartMs = r.optionalInt(QStringLiteral("audioReadyToRequestStartMs"));
    p.requestToTranscriptMs = r.optionalInt(QStringLiteral("requestToTranscriptMs"));
    p.firstTokenVisibleMs = r.optionalInt(QStringLiteral("firstTokenVisibleMs"));
    p.postProcessingRoute = r.optionalString(QStringLiteral("postProcessingRoute"));
    p.postProcessingMs = r.optionalInt(QStringLiteral("postProcessingMs"));
    p.deliveryMs = r.optionalInt(QStringLiteral("deliveryMs"));
    p.totalMs = r.requiredInt(QStringLiteral("totalMs"));
    p.providerLatencyMs = r.optionalInt(QStringLiteral("providerLatencyMs"));
    p.proxyRttMs = r.optionalInt(QStringLiteral("proxyRttMs"));
    p.providerProcessingMs = r.optionalInt(QStringLiteral("providerProcessingMs"));
    p.edgePostOverheadMs = r.optionalInt(QStringLiteral("edgePostOverheadMs"));
    p.authValidationMs = r.optionalInt(QStringLiteral("authValidationMs"));
    p.formDataParseMs = r.optionalInt(QStringLiteral("formDataParseMs"));
    p.accessChecksMs = r.optionalInt(QStringLiteral("accessChecksMs"));
    p.upstreamRequestMs = r.optionalInt(QStringLiteral("upstreamRequestMs"));
    p.postGroqWritebackMs = r.optionalInt(QStringLiteral("postGroqWritebackMs"));
    p.localASR = r.optionalObject(QStringLiteral("localASR"));
    p.localASRFailureReason = r.optionalString(QStringLiteral("localASRFailureReason"));
    // The isObject test matters because toObject() turns any other value into an empty object,
    // which would hide the wrong type from the record's own reader.
    p.livePreview = r.optionalRecord<LivePreviewLatencyMetrics>(QStringLiteral("livePreview"), [](const QJsonValue& value) {
        return value.isObject() ? LivePreviewLatencyMetrics::fromJson(value.toObject()) : std::nullopt;
    });
    // Decodes element by element with the same object test, so a number or string inside the array
    // counts as a failed step, not as an empty one.
    p.processingSteps = r.optionalRecord<QList<DictationLatencyStepMetric>>(QStringLiteral("processingSteps"), [](const QJsonValue& value) {
        return json::decodeList<DictationLatencyStepMetric>(value, [](const QJsonValue& step) {
            return step.isObject() ? DictationLatencyStepMetric::fromJson(step.toObject()) : std::nullopt;
        });
    });
    if (!r.ok())
        return std::nullopt;
    // A report whose keys are all in order is still refused when its time cannot be parsed,
    // because recordedAt has no absent state.
    const auto parsed = parseIsoDateTime(recordedAt);
    if (!parsed)
        return std::nullopt;
    p.recordedAt = *parsed;
    return p;
}

namespace DictationLatencyPayloadBuilder {

// Neighbouring points form the spans. With the start at 0 ms, audio ready at 120, transcription
// started at 150, first text at 900, transcript at 1000 and the end at 1400, the report holds
// stopToAudioReady 120, audioReadyToRequestStart 30, firstTokenVisible 750, requestToTranscript
// 850 and total 1400.
DictationLatencyPayload build(const DictationLatencyAttemptSnapshot& a, SteadyTime finishedAt, const QDateTime& recordedAt,
                              DictationLatencyOutcome outcome, const std::optional<QString>& failureReason,
                              const DictationLatencyReleaseInfo& release)
{
    using LatencySpan::milliseconds;
    DictationLatencyPayload p;
    // The report keeps whole seconds; dropping the milliseconds here keeps a built report equal
    // to the one read back from its JSON.
    p.recordedAt = QDateTime::fromSecsSinceEpoch(recordedAt.toSecsSinceEpoch(), Qt::UTC);
    p.releaseChannel = release.releaseChannel;
    p.bundleVersion = release.bundleVersion;
    p.mode = a.mode;
    p.trigger = a.trigger;
    p.launchOrigin = a.launchOrigin;
    p.outcome = toString(outcome);
    p.failureReason = failureReason;
    p.audioDurationSeconds = a.audioDurationSeconds;
    p.audioBytes = a.audioBytes;
    p.providerRoute = a.providerRoute;
    p.provider = a.provider;
    p.model = a.model;
    p.isLocal = a.isLocal;
    // The start is wrapped in an optional to match the optional audioReadyAt; the resulting span
    // is absent when that point was not reached.
    p.stopToAudioReadyMs = milliseconds(std::optional(a.startedAt), a.audioReadyAt);
    p.audioReadyToRequestStartMs = milliseconds(a.audioReadyAt, a.transcriptionStartedAt);
    p.requestToTranscriptMs = milliseconds(a.transcriptionStartedAt, a.transcriptCompletedAt);
    // Counted from the start of transcription, not from the start of the attempt, so audio
    // preparation is not part of it.
    p.firstTokenVisibleMs = milliseconds(a.transcriptionStartedAt, a.firstTokenVisibleAt);
    p.postProcessingRoute = a.postProcessingRoute;
    // Begins at the transcript, so any wait between the transcript and the first processing step
    // is included.
    p.postProcessingMs = milliseconds(a.transcriptCompletedAt, a.postProcessingCompletedAt);
    p.deliveryMs = milliseconds(a.deliveryStartedAt, a.deliveryCompletedAt);
    // Both ends exist for any attempt, which is why the total is a plain number and a required key
    // when reading.
    p.totalMs = milliseconds(a.startedAt, finishedAt);
    p.providerLatencyMs = a.providerLatencyMs;
    p.proxyRttMs = a.proxyRttMs;
    p.providerProcessingMs = a.providerProcessingMs;
    p.edgePostOverheadMs = a.edgePostOverheadMs;
    p.authValidationMs = a.authValidationMs;
    p.formDataParseMs = a.formDataParseMs;
    p.accessChecksMs = a.accessChecksMs;
    p.upstreamRequestMs = a.upstreamRequestMs;
    p.postGroqWritebackMs = a.postGroqWritebackMs;
    p.localASR = a.localASR;
    p.localASRFailureReason = a.localASRFailureReason;
    p.livePreview = a.livePreview;
    // An attempt without steps leaves the field unset, so the key is missing from the JSON instead
    // of holding an empty array.
    if (!a.processingSteps.isEmpty())
        p.processingSteps = a.processingSteps;
    return p;
}

// The rating and comment come from `outcome` while the JSON carries the payload's own outcome
// text, so callers must pass the outcome the payload was built with.
FeedbackSubmission feedbackSubmission(const DictationLatencyPayload& payload, DictationLatencyOutcome outcome)
{
    FeedbackSubmission entry;
    // Failed gives 2, cancelled 3, and the four remaining outcomes give 5, including a completion
    // without injection.
    entry.rating = outcome == DictationLatencyOutcome::failed ? 2 : outcome == DictationLatencyOutcome::cancelled ? 3 : 5;
    entry.comment = QStringLiteral("dictation_latency:") + toString(outcome);
    entry.feedbackType = QStringLiteral("dictation_latency");
    const QByteArray json = payload.toJson();
    // fromUtf8 replaces invalid bytes instead of reporting them, so the text is encoded again and
    // compared with the source to detect a loss.
    const QString text = QString::fromUtf8(json);
    // The payload is ours and always valid UTF-8; the empty object stands in should that ever fail.
    entry.diagnosticsPayload = text.toUtf8() == json ? text : QStringLiteral("{}");
    entry.diagnosticsVersion = QStringLiteral("1");
    entry.diagnosticsScope = QStringLiteral("dictation_latency_v1");
    return entry;
}

}  // namespace DictationLatencyPayloadBuilder
}  // namespace ploxen
