/*
 * Builds, updates, serialises and reports the processing history of one dictation. A record starts
 * in make or decode. The recording transforms then copy the whole value, change the copy and
 * return it, so a caller that drops the return value loses the change. Text authorship lives only
 * in the optional trace, so the transforms that name a model or text source leave a record without
 * a trace as it was. toJson and decode mirror each other through shared key constants, and keys
 * they do not know ride along in unknownKeys. traceReport rebuilds the intermediate texts that
 * were left out as repeats.
 */
#include "records/DictationProcessingRecord.h"

#include "records/JsonCoding.h"
#include "records/LocalLLMModel.h"

#include <QJsonArray>

#include <algorithm>

namespace ploxen {

namespace {

// These names are the stored format, used for writing, reading and filtering unknown keys. If a
// required one were renamed, existing records would fail to decode; a renamed optional one would
// leave its old value in unknownKeys, unread by the field.
const QString kVersion = QStringLiteral("version");
const QString kRoute = QStringLiteral("route");
const QString kBackend = QStringLiteral("backend");
const QString kStageDurations = QStringLiteral("stageDurationsMs");
const QString kFallbackReasons = QStringLiteral("fallbackReasons");
const QString kSanity = QStringLiteral("audioSanityDecision");
const QString kTargetBundle = QStringLiteral("deliveryTargetBundleIdentifier");
const QString kDeliveryResult = QStringLiteral("deliveryResult");
const QString kDeterministic = QStringLiteral("deterministicText");
const QString kDictionaryCorrected = QStringLiteral("dictionaryCorrectedText");
const QString kTrace = QStringLiteral("trace");

// Keys of the nested trace object. They are filtered separately from the record's own keys, so
// each level keeps its own unknown keys.
const QString kLanguage = QStringLiteral("transcriptionLanguage");
const QString kLocalModel = QStringLiteral("selectedLocalModelID");
const QString kCloudModel = QStringLiteral("cloudModelID");
const QString kPostProcessingMode = QStringLiteral("postProcessingMode");
const QString kPolishLevel = QStringLiteral("polishLevel");
const QString kDictionaryMode = QStringLiteral("dictionaryMode");
const QString kSavedAudio = QStringLiteral("savedAudioFileName");
const QString kExecutedStages = QStringLiteral("executedStages");
const QString kTranscriptionProvider = QStringLiteral("transcriptionProvider");
const QString kTranscriptionModel = QStringLiteral("transcriptionModelID");
const QString kTextSource = QStringLiteral("textSource");

// Works on a copy with the known keys removed, so the remainder holds only what no field owns.
// With known keys "a" and "b", an object holding "a" and "c" leaves just "c".
QJsonObject unknownKeysOf(const QJsonObject& object, std::initializer_list<QString> known)
{
    QJsonObject out = object;
    for (const QString& key : known)
        out.remove(key);
    return out;
}

// Reads a present, non-null string with `parse`; a value that is not one of the raw values fails.
template <typename T>
std::optional<T> optionalRawValue(json::ObjectReader& reader, const QString& key,
                                  std::optional<T> (*parse)(const QString&))
{
    const auto raw = reader.optionalString(key);
    // Absence is not an error: it returns empty without marking the reader. Only text that parse
    // rejects calls fail, which makes the caller's later ok() check refuse the whole object.
    if (!raw)
        return std::nullopt;
    auto value = parse(*raw);
    if (!value)
        reader.fail(key);
    return value;
}

// Stores a text only where it differs from the stage before. Raw "um hello", deterministic "Hello"
// and dictionary "Hello" store only the deterministic text, and traceReport fills the gap from the
// earlier stage.
void applyDraft(DictationProcessingRecord& record, const std::optional<TranscriptDraft>& draft)
{
    // Both fields are cleared first, so a text from an earlier draft cannot survive when the new
    // draft has no difference to store, or when there is no draft.
    record.deterministicText.reset();
    record.dictionaryCorrectedText.reset();
    if (!draft)
        return;
    if (draft->deterministicText != draft->rawTranscript)
        record.deterministicText = draft->deterministicText;
    if (draft->dictionaryCorrectedText != draft->deterministicText)
        record.dictionaryCorrectedText = draft->dictionaryCorrectedText;
}

}  // namespace

// --- Trace ------------------------------------------------------------------------------------

bool DictationProcessingTrace::textOrderLess(const QString& a, const QString& b)
{
    // UTF-16 order differs from scalar order only where surrogates meet U+E000..U+FFFF.
    const QList<uint> left = a.toUcs4();
    // Example: U+1F600 begins with the surrogate D83D, which sorts before U+FF01 in UTF-16, yet
    // its scalar value is the larger. Comparing UCS-4 puts U+FF01 first.
    const QList<uint> right = b.toUcs4();
    return std::lexicographical_compare(left.begin(), left.end(), right.begin(), right.end());
}

DictationProcessingTrace DictationProcessingTrace::recordingStage(const QString& name) const
{
    const QString trimmed = name.trimmed();
    // The comparison is case-sensitive and uses the trimmed name: " polish " is a repeat of
    // "polish", while "Polish" is a new stage.
    if (trimmed.isEmpty() || executedStages.contains(trimmed, Qt::CaseSensitive))
        return *this;
    DictationProcessingTrace copy = *this;
    copy.executedStages.append(trimmed);
    // Sorts the whole list rather than inserting in place, so a list that decode took over in
    // another order also ends up ascending once a new stage is added.
    std::sort(copy.executedStages.begin(), copy.executedStages.end(), textOrderLess);
    return copy;
}

QJsonObject DictationProcessingTrace::toJson() const
{
    // Starting from the unknown keys and inserting the known ones afterwards lets a field's
    // current value win should both hold the same key.
    QJsonObject object = unknownKeys;
    json::putOptional(object, kLanguage, transcriptionLanguage);
    json::putOptional(object, kLocalModel, selectedLocalModelID);
    json::putOptional(object, kCloudModel, cloudModelID);
    object.insert(kPostProcessingMode, postProcessingMode);
    object.insert(kPolishLevel, polishLevel);
    object.insert(kDictionaryMode, dictionaryMode);
    json::putOptional(object, kSavedAudio, savedAudioFileName);
    object.insert(kExecutedStages, QJsonArray::fromStringList(executedStages));
    json::putOptional(object, kTranscriptionProvider, transcriptionProvider);
    json::putOptional(object, kTranscriptionModel, transcriptionModelID);
    json::putOptional(object, kTextSource, textSource);
    return object;
}

Result<DictationProcessingTrace, QString> DictationProcessingTrace::decode(const QJsonValue& value)
{
    // A value that is not an object is reported as plain "trace", while a bad field inside it is
    // reported with its path, such as "trace.polishLevel".
    if (!value.isObject())
        return failure(QStringLiteral("trace"));
    json::ObjectReader reader(value.toObject());
    DictationProcessingTrace trace;
    trace.transcriptionLanguage = reader.optionalString(kLanguage);
    trace.selectedLocalModelID = reader.optionalString(kLocalModel);
    trace.cloudModelID = reader.optionalString(kCloudModel);
    trace.postProcessingMode = reader.requiredString(kPostProcessingMode);
    trace.polishLevel = reader.requiredString(kPolishLevel);
    trace.dictionaryMode = reader.requiredString(kDictionaryMode);
    trace.savedAudioFileName = reader.optionalString(kSavedAudio);
    trace.executedStages = reader.requiredStringList(kExecutedStages);
    trace.transcriptionProvider = reader.optionalString(kTranscriptionProvider);
    trace.transcriptionModelID = reader.optionalString(kTranscriptionModel);
    trace.textSource = reader.optionalString(kTextSource);
    // The reader gathers failures while all fields are read, so this single check must come before
    // the trace is returned; a half-read trace is discarded here.
    if (!reader.ok())
        return failure(QStringLiteral("trace.") + reader.failedKey());
    // This list has to match the keys written by toJson. A key left out would be held both in its
    // field and in unknownKeys, and an optional value cleared later could be written back from the
    // leftover.
    trace.unknownKeys = unknownKeysOf(reader.object(), {kLanguage, kLocalModel, kCloudModel, kPostProcessingMode, kPolishLevel,
                                                        kDictionaryMode, kSavedAudio, kExecutedStages, kTranscriptionProvider,
                                                        kTranscriptionModel, kTextSource});
    return trace;
}

// --- Record -----------------------------------------------------------------------------------

DictationProcessingRecord DictationProcessingRecord::make(Init init)
{
    DictationProcessingRecord record;
    record.version = init.version;
    record.route = init.route;
    record.backend = std::move(init.backend);
    record.stageDurationsMs = std::move(init.stageDurationsMs);
    record.fallbackReasons = std::move(init.fallbackReasons);
    record.audioSanityDecision = init.audioSanityDecision;
    record.deliveryTargetBundleIdentifier = std::move(init.deliveryTargetBundleIdentifier);
    record.deliveryResult = init.deliveryResult;
    // The draft itself is not kept; only its differing texts are. A record made here starts with
    // no unknown keys, since those come from decode.
    applyDraft(record, init.draft);
    record.trace = std::move(init.trace);
    return record;
}

DictationProcessingRecord DictationProcessingRecord::recordingDelivery(TextDeliveryResult result) const
{
    DictationProcessingRecord copy = *this;
    copy.deliveryResult = result;
    return copy;
}

DictationProcessingRecord DictationProcessingRecord::recordingDraft(const TranscriptDraft& draft) const
{
    DictationProcessingRecord copy = *this;
    // Replaces both intermediate texts together, so the stored pair comes from a single draft.
    applyDraft(copy, draft);
    return copy;
}

DictationProcessingRecord DictationProcessingRecord::recordingStageDuration(const QString& name,
                                                                            qint64 milliseconds) const
{
    DictationProcessingRecord copy = *this;
    // A second time for the same name replaces the first instead of adding to it. For example, -5
    // is stored as 0, and recording 120 then 80 under one name leaves 80.
    copy.stageDurationsMs.insert(name, std::max<qint64>(milliseconds, 0));
    // The map keeps the name as given but the trace trims it: " asr " is timed under " asr " and
    // listed as "asr". Recording a stage again updates its time without listing it twice.
    if (copy.trace)
        copy.trace = copy.trace->recordingStage(name);
    return copy;
}

DictationProcessingRecord DictationProcessingRecord::recordingFallback(const QString& reason) const
{
    DictationProcessingRecord copy = *this;
    copy.fallbackReasons = DictationProcessingFallbacks::adding(fallbackReasons, reason);
    return copy;
}

DictationProcessingRecord DictationProcessingRecord::recordingNoTextModel() const
{
    return recordingTextSource(DictationProcessingTrace::kWrittenByRules);
}

DictationProcessingRecord DictationProcessingRecord::recordingTextModel(const TextModelRun& model) const
{
    DictationProcessingRecord copy = *this;
    // A blank id must not reach the resets below, or the trace would lose the author it already
    // names and gain none.
    if (copy.trace && !model.modelID.trimmed().isEmpty()) {
        // All three author fields are cleared before one is set, which keeps them mutually
        // exclusive. With textSource "rules" and an on-device model " m1 ", the result has
        // selectedLocalModelID "m1" and the other two empty.
        copy.trace->selectedLocalModelID.reset();
        copy.trace->cloudModelID.reset();
        copy.trace->textSource.reset();
        (model.onDevice ? copy.trace->selectedLocalModelID : copy.trace->cloudModelID) = model.modelID.trimmed();
    }
    return copy;
}

DictationProcessingRecord DictationProcessingRecord::recordingTextSource(const QString& source) const
{
    DictationProcessingRecord copy = *this;
    if (copy.trace) {
        // The counterpart of recordingTextModel: naming a source removes both model ids, so the
        // trace never credits a model and a source at once after this call. The source is stored
        // as passed; recordingAuthor trims it beforehand.
        copy.trace->selectedLocalModelID.reset();
        copy.trace->cloudModelID.reset();
        copy.trace->textSource = source;
    }
    return copy;
}

DictationProcessingRecord DictationProcessingRecord::recordingAuthor(const TextAuthor& author) const
{
    // A model takes precedence even when its id is blank. In that case recordingTextModel returns
    // an unchanged copy and the author's source is not consulted.
    if (author.model)
        return recordingTextModel(*author.model);
    if (!author.source.trimmed().isEmpty())
        return recordingTextSource(author.source.trimmed());
    return *this;
}

QString DictationProcessingRecord::traceReport(const QString& rawTranscript, const QString& finalText) const
{
    // Undoes the omission made by applyDraft. The order matters, because the dictionary text falls
    // back to the deterministic text, which may itself have fallen back to the raw transcript.
    // With neither stored, all three sections show the raw transcript.
    const QString deterministic = deterministicText.value_or(rawTranscript);
    const QString dictionary = dictionaryCorrectedText.value_or(deterministic);
    const QString dot = QStringLiteral(" \u00B7 ");
    // The model fields name only a model that wrote the text.
    const QString notUsed = QStringLiteral("not used");

    QStringList lines;
    lines << QStringLiteral("Route: ") + toString(route);
    lines << QStringLiteral("ASR backend: ") + backend;
    if (trace) {
        QStringList speech;
        // Blank or absent parts are skipped so the joined line has no stray space; with a provider
        // "groq" and no model it reads "ASR model: groq".
        for (const std::optional<QString>& part : {trace->transcriptionProvider, trace->transcriptionModelID}) {
            if (part && !part->trimmed().isEmpty())
                speech << *part;
        }
        if (!speech.isEmpty())
            lines << QStringLiteral("ASR model: ") + speech.join(QLatin1Char(' '));
        lines << QStringLiteral("Locale: ") + trace->transcriptionLanguage.value_or(QStringLiteral("auto"));
        // The stored id is a folder name; the user reads the model's own name.
        QString localModel = trace->selectedLocalModelID.value_or(notUsed);
        // An id that is not recognised keeps its stored spelling, so a record naming an unfamiliar
        // model still shows something useful.
        if (const std::optional<LocalLLMModel> known = localLLMModelFromString(localModel))
            localModel = displayName(*known);
        lines << QStringLiteral("Local model: ") + localModel;
        lines << QStringLiteral("Cloud model: ") + trace->cloudModelID.value_or(notUsed);
        // Printed only when a source is set. The three known values get a readable phrase, and any
        // other value is shown as stored, so an unfamiliar source is still visible.
        if (trace->textSource)
            lines << QStringLiteral("Text by: ")
                    + (*trace->textSource == DictationProcessingTrace::kWrittenByRules         ? QStringLiteral("fixed rules, no model")
                       : *trace->textSource == DictationProcessingTrace::kAnsweredOnDevice     ? QStringLiteral("this computer, no model")
                       : *trace->textSource == DictationProcessingTrace::kAnsweredByWebService ? QStringLiteral("a web service, no model")
                                                                                               : *trace->textSource);
        lines << QStringLiteral("Post-processing mode: ") + trace->postProcessingMode + dot + QStringLiteral("polish: ")
                + trace->polishLevel + dot + QStringLiteral("dictionary: ") + trace->dictionaryMode;
        lines << QStringLiteral("Original audio: ") + trace->savedAudioFileName.value_or(QStringLiteral("not retained"));
        if (!trace->executedStages.isEmpty())
            lines << QStringLiteral("Executed stages: ") + trace->executedStages.join(QStringLiteral(", "));
    }
    lines << QStringLiteral("Delivery: ")
            + (deliveryResult ? toString(*deliveryResult) : QStringLiteral("not_recorded"));
    // The leading newline adds to the one from the final join, which puts a blank line before each
    // text section.
    lines << QStringLiteral("\nASR transcript:\n") + rawTranscript;
    lines << QStringLiteral("\nAfter deterministic rules:\n") + deterministic;
    lines << QStringLiteral("\nAfter dictionary:\n") + dictionary;
    lines << QStringLiteral("\nFinal inserted text:\n") + finalText;
    if (!stageDurationsMs.isEmpty()) {
        QStringList names = stageDurationsMs.keys();
        // The map iterates in QString's UTF-16 order, so the names are sorted again to list stages
        // in the same scalar order that the trace uses.
        std::sort(names.begin(), names.end(), DictationProcessingTrace::textOrderLess);
        QStringList items;
        for (const QString& name : names)
            items << name + QStringLiteral(": ") + QString::number(stageDurationsMs.value(name)) + QStringLiteral(" ms");
        lines << QStringLiteral("\nStage times: ") + items.join(QStringLiteral(", "));
    }
    if (!fallbackReasons.isEmpty())
        lines << QStringLiteral("Fallbacks: ") + fallbackReasons.join(QStringLiteral(", "));
    return lines.join(QLatin1Char('\n'));
}

QJsonObject DictationProcessingRecord::toJson() const
{
    QJsonObject object = unknownKeys;
    object.insert(kVersion, version);
    object.insert(kRoute, toString(route));
    object.insert(kBackend, backend);
    // Written even when empty, because decode refuses a record whose durations are not an object.
    // The fallback list is likewise written unconditionally.
    QJsonObject durations;
    for (auto it = stageDurationsMs.cbegin(); it != stageDurationsMs.cend(); ++it)
        durations.insert(it.key(), it.value());
    object.insert(kStageDurations, durations);
    object.insert(kFallbackReasons, QJsonArray::fromStringList(fallbackReasons));
    if (audioSanityDecision)
        object.insert(kSanity, toString(*audioSanityDecision));
    json::putOptional(object, kTargetBundle, deliveryTargetBundleIdentifier);
    if (deliveryResult)
        object.insert(kDeliveryResult, toString(*deliveryResult));
    json::putOptional(object, kDeterministic, deterministicText);
    json::putOptional(object, kDictionaryCorrected, dictionaryCorrectedText);
    if (trace)
        object.insert(kTrace, trace->toJson());
    return object;
}

Result<DictationProcessingRecord, QString> DictationProcessingRecord::decode(const QJsonValue& value)
{
    if (!value.isObject())
        return failure(QStringLiteral("processingRecord"));
    json::ObjectReader reader(value.toObject());
    // Integers and nested objects are checked directly on this object, with faults passed to
    // reader.fail so that they count in the same final check as the string fields.
    const QJsonObject& object = reader.object();
    DictationProcessingRecord record;

    // No comparison with currentVersion is made: a record of another version is accepted if its
    // fields decode, and its number is kept for writing back.
    if (const auto version = json::exactInteger(object.value(kVersion)))
        record.version = *version;
    else
        reader.fail(kVersion);

    const auto route = dictationProcessingRouteFromString(reader.requiredString(kRoute));
    // An unrecognised route is marked only while nothing has failed yet; after an earlier failure
    // the record is refused anyway.
    if (route)
        record.route = *route;
    else if (reader.ok())
        reader.fail(kRoute);

    record.backend = reader.requiredString(kBackend);

    if (!object.value(kStageDurations).isObject()) {
        reader.fail(kStageDurations);
    } else {
        const QJsonObject durations = object.value(kStageDurations).toObject();
        for (auto it = durations.begin(); it != durations.end(); ++it) {
            const auto milliseconds = json::exactInteger(it.value());
            if (!milliseconds) {
                // One bad duration fails the whole record, so the loop stops there instead of
                // collecting a partial map.
                reader.fail(kStageDurations);
                break;
            }
            record.stageDurationsMs.insert(it.key(), *milliseconds);
        }
    }

    record.fallbackReasons = reader.requiredStringList(kFallbackReasons);
    record.audioSanityDecision = optionalRawValue<TranscriptSanityDecision>(reader, kSanity,
                                                                            &transcriptSanityDecisionFromString);
    record.deliveryTargetBundleIdentifier = reader.optionalString(kTargetBundle);
    record.deliveryResult = optionalRawValue<TextDeliveryResult>(reader, kDeliveryResult,
                                                                 &textDeliveryResultFromString);
    record.deterministicText = reader.optionalString(kDeterministic);
    record.dictionaryCorrectedText = reader.optionalString(kDictionaryCorrected);

    if (reader.has(kTrace)) {
        // A trace that is present must decode, or the record is refused. Its error is returned
        // before the reader's own check, so with both a bad backend and a bad trace the caller
        // receives the trace's key.
        auto trace = DictationProcessingTrace::decode(object.value(kTrace));
        if (!trace)
            return failure(trace.error());
        record.trace = std::move(trace).value();
    }
    if (!reader.ok())
        return failure(reader.failedKey());
    // Must list each key that the record's toJson writes, including kTrace, whose own unknown keys
    // are already held inside the decoded trace.
    record.unknownKeys = unknownKeysOf(object, {kVersion, kRoute, kBackend, kStageDurations, kFallbackReasons, kSanity,
                                                kTargetBundle, kDeliveryResult, kDeterministic, kDictionaryCorrected,
                                                kTrace});
    return record;
}

std::optional<DictationProcessingRecord> DictationProcessingRecord::fromJson(const QJsonValue& value)
{
    // For callers that need only success or failure; the name of the failing key is dropped.
    auto decoded = decode(value);
    if (!decoded)
        return std::nullopt;
    return std::move(decoded).value();
}

namespace DictationProcessingFallbacks {

QStringList adding(const QStringList& reasons, const QString& reason)
{
    // Trims before comparing, so " timeout " does not repeat "timeout", while "Timeout" counts as
    // different. Unlike stages, reasons stay in the order they arrived.
    const QString trimmed = reason.trimmed();
    if (trimmed.isEmpty() || reasons.contains(trimmed, Qt::CaseSensitive))
        return reasons;
    QStringList out = reasons;
    out.append(trimmed);
    return out;
}

}  // namespace DictationProcessingFallbacks

}  // namespace ploxen
