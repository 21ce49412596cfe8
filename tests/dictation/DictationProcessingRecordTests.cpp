/*
 * Pins down how the record of one dictation is built, updated, reported and stored as JSON. Most
 * tests start from one of the three fixtures below and change a single thing, so an expectation
 * reads best next to its fixture. The recording calls return an updated record and leave the one
 * they are called on as it was, which is why results are chained or assigned back. The optional
 * trace follows some of these updates but not others, and much of the checking is about that
 * difference. The last two tests go through a history entry and through the builders for finished,
 * rejected and failed cycles.
 */
#include "records/DictationProcessingRecord.h"
#include "records/HistoryEntry.h"
#include "dictation/DictationProcessingRequest.h"

#include "records/RecordJsonCases.h"
#include "support/LogCapture.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace ploxen;
using test::KeyChange;

namespace {

// Leaves the local model, the audio file name and the text source unset, so a report made from it
// shows the wording for absent values, such as "Local model: not used" and "Original audio: not
// retained". The stages go straight into the field, so nothing sorts or trims them here.
DictationProcessingTrace sampleTrace(QStringList stages = {})
{
    DictationProcessingTrace trace;
    trace.transcriptionLanguage = QStringLiteral("de");
    trace.cloudModelID = QStringLiteral("gpt-5.4-mini");
    trace.postProcessingMode = QStringLiteral("balanced");
    trace.polishLevel = QStringLiteral("medium");
    trace.dictionaryMode = QStringLiteral("preserveAndNearMiss");
    trace.executedStages = std::move(stages);
    return trace;
}

// The smallest record the tests use: a route and a backend, with no trace, no texts and no
// delivery result. It also serves as the value to compare with when a call is expected to change
// nothing.
DictationProcessingRecord bareRecord()
{
    return DictationProcessingRecord::make({.route = DictationProcessingRoute::fullPolish, .backend = QStringLiteral("local")});
}

// Holds just the five keys whose removal makes a load fail, so a test that changes one key sees
// the effect of that key alone.
QJsonObject validStored()
{
    return test::parseObject(R"({"version": 2, "route": "full_polish", "backend": "cloud",
        "stageDurationsMs": {"deterministic_dictionary": 12}, "fallbackReasons": ["polish_error_timeout"]})");
}

}  // namespace

// Each stage is compared with the one directly before it, not with the transcript. In the second
// row the dictionary text "A b" differs from the raw "a b" but equals the rules' text, so it is
// left out. In the third row the rules' text equals the raw one and is left out, while "a B" is
// kept.
TEST(DictationProcessingRecord, IntermediateTextsAreKeptOnlyWhereAStageChangedTheText)
{
    struct Case {
        const char* name;
        // The four texts stand in the order raw, after rules, after dictionary, final. The final
        // text does not affect either expectation: it differs from the dictionary text in every
        // row, even in the one where nothing is kept.
        TranscriptDraft draft;
        std::optional<QString> deterministic;
        std::optional<QString> dictionary;
    };
    const Case cases[] = {
        {"all stages equal", {"a b", "a b", "a b", "A b."}, std::nullopt, std::nullopt},
        {"rules changed, dictionary did not", {"a b", "A b", "A b", "A b."}, QStringLiteral("A b"), std::nullopt},
        {"only the dictionary changed", {"a b", "a b", "a B", "a B."}, std::nullopt, QStringLiteral("a B")},
        {"both changed", {"a b", "A b", "A B", "A B."}, QStringLiteral("A b"), QStringLiteral("A B")},
    };
    for (const Case& c : cases) {
        const auto made = DictationProcessingRecord::make({.backend = QStringLiteral("local"), .draft = c.draft});
        EXPECT_EQ(made.deterministicText, c.deterministic) << c.name;
        EXPECT_EQ(made.dictionaryCorrectedText, c.dictionary) << c.name;
    }
    // recordingDraft recomputes both, so a later draft of equal stages removes texts stored earlier.
    const auto withTexts = DictationProcessingRecord::make({.backend = QStringLiteral("local"), .draft = cases[3].draft});
    const auto cleared = withTexts.recordingDraft(cases[0].draft);
    EXPECT_EQ(cleared.deterministicText, std::nullopt);
    EXPECT_EQ(cleared.dictionaryCorrectedText, std::nullopt);
    // With no draft at all the text is absent, not empty.
    EXPECT_EQ(DictationProcessingRecord::make({.backend = QStringLiteral("x")}).deterministicText, std::nullopt);
}

TEST(DictationProcessingRecord, StageDurationsEnterTheTraceTrimmedAndInTextOrder)
{
    // A negative duration is stored as 0. Recording a stage does not create a trace where the
    // record has none, so the duration is then found in the map alone.
    const auto noTrace = bareRecord().recordingStageDuration(QStringLiteral("post_processing_total"), -5);
    EXPECT_EQ(noTrace.stageDurationsMs, (QMap<QString, qint64>{{QStringLiteral("post_processing_total"), 0}}));
    EXPECT_EQ(noTrace.trace, std::nullopt);

    auto record = bareRecord();
    record.trace = sampleTrace();
    // The total is recorded twice. The later 45 replaces the 40 in the map, and the trace names
    // the stage once, so four calls leave three stages.
    record = record.recordingStageDuration(QStringLiteral("post_processing_total"), 40)
                 .recordingStageDuration(QStringLiteral("post_processing:cloud"), 30)
                 .recordingStageDuration(QStringLiteral(" padded \n"), 7)
                 .recordingStageDuration(QStringLiteral("post_processing_total"), 45);
    // Colon sorts before underscore; the padded name is a key as given but a trimmed stage.
    EXPECT_EQ(record.trace->executedStages,
              (QStringList{QStringLiteral("padded"), QStringLiteral("post_processing:cloud"),
                           QStringLiteral("post_processing_total")}));
    EXPECT_EQ(record.stageDurationsMs.value(QStringLiteral(" padded \n")), 7);
    EXPECT_FALSE(record.stageDurationsMs.contains(QStringLiteral("padded")));
    EXPECT_EQ(record.stageDurationsMs.value(QStringLiteral("post_processing_total")), 45);

    // Fallbacks never touch the trace; they follow the result's rule.
    const auto withFallbacks = record.recordingFallback(QStringLiteral("  polish_error_x\n"))
                                   .recordingFallback(QStringLiteral("polish_error_x"))
                                   .recordingFallback(QStringLiteral(" \n "))
                                   .recordingFallback(QStringLiteral("POLISH_ERROR_X"));
    // Reasons are trimmed, dropped when blank and dropped when already present, so four calls
    // leave two entries. The comparison respects case, which is why the capital form counts as a
    // new reason, and the order is that of recording.
    EXPECT_EQ(withFallbacks.fallbackReasons, (QStringList{QStringLiteral("polish_error_x"), QStringLiteral("POLISH_ERROR_X")}));
    EXPECT_EQ(withFallbacks.trace, record.trace);
    // A later delivery result replaces the earlier one; no history of attempts is kept.
    EXPECT_EQ(record.recordingDelivery(TextDeliveryResult::blocked).recordingDelivery(TextDeliveryResult::pastedVerified).deliveryResult,
              TextDeliveryResult::pastedVerified);
}

TEST(DictationProcessingRecord, TraceIsBuiltFromTheRequest)
{
    DictationProcessingRequest request;
    request.transcriptionLanguage = QStringLiteral("en-US");
    request.transcriptionProvider = QStringLiteral("groq");
    request.transcriptionModel = QStringLiteral("whisper-large-v3-turbo");
    request.cloudCleanupContext.postProcessingMode = CloudDictationPostProcessingMode::quality;
    request.cloudCleanupContext.cloudTextPreset = CloudTextPreset::groqLlama70B;
    request.polishRequest.level = PolishLevel::heavy;
    request.polishRequest.dictionaryMode = DictionaryMode::preserveExactOnly;
    request.polishRequest.executionSnapshot.selectedLocalModel = LocalLLMModel::qwen3_5_2b_4bit;
    // Marked as downloaded so that a missing download cannot be the reason why the trace below
    // names no local model.
    request.selectedLocalModelDownloaded = true;

    // The stages arrive unsorted and with "b" twice, to show what construction does to the list
    // and what it leaves alone.
    const auto trace = DictationProcessingTrace::make(request, QStringLiteral("rec.wav"),
                                                      {QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("b")});
    EXPECT_EQ(trace.transcriptionLanguage, QStringLiteral("en-US"));
    EXPECT_EQ(trace.transcriptionProvider, QStringLiteral("groq"));
    EXPECT_EQ(trace.transcriptionModelID, QStringLiteral("whisper-large-v3-turbo"));
    // The selected local model and the cloud preset's model are in force, but neither has run.
    EXPECT_EQ(trace.selectedLocalModelID, std::nullopt);
    EXPECT_EQ(trace.cloudModelID, std::nullopt);
    EXPECT_EQ(trace.textSource, std::nullopt);
    // The trace holds these three settings as text, not as enum values, so the spelling checked
    // here is what a stored trace contains.
    EXPECT_EQ(trace.postProcessingMode, QStringLiteral("quality"));
    EXPECT_EQ(trace.polishLevel, QStringLiteral("heavy"));
    EXPECT_EQ(trace.dictionaryMode, QStringLiteral("preserveExactOnly"));
    EXPECT_EQ(trace.savedAudioFileName, QStringLiteral("rec.wav"));
    // Sorted, but neither trimmed nor de-duplicated at construction.
    EXPECT_EQ(trace.executedStages, (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("b")}));

}

// Whatever was selected, the trace names the model whose answer the entry keeps, and only that
// one; an answer no model wrote names where it came from.
TEST(DictationProcessingRecord, TheTraceNamesTheModelThatWroteTheTextAndNoOther)
{
    // All three origin fields are filled on purpose: the cloud model comes from sampleTrace, the
    // other two are set here. A call that fills its own field but forgets to clear another one
    // therefore fails its row.
    auto selected = sampleTrace();
    selected.selectedLocalModelID = QStringLiteral("tuskel-trained/Kettrin");
    selected.textSource = DictationProcessingTrace::kAnsweredOnDevice;
    const auto record = DictationProcessingRecord::make({.backend = QStringLiteral("cloud"), .trace = selected});
    // The flag beside a model name says whether it ran on the device: true fills the local model,
    // false the cloud model. Recording an author gives the same outcome as the direct call for its
    // kind. An author that names neither a model nor a source must leave the three fields as they
    // were, so the last row expects the starting values.
    const struct {
        const char* name;
        DictationProcessingRecord updated;
        // Expected local model, cloud model and text source, in that order. Apart from the last
        // row, exactly one of them is present.
        std::optional<QString> local, cloud, answer;
    } cases[] = {
        {"a cloud model", record.recordingTextModel({QStringLiteral("llama-3.3-70b-versatile"), false}), std::nullopt,
         QStringLiteral("llama-3.3-70b-versatile"), std::nullopt},
        {"the on-device model", record.recordingTextModel({QStringLiteral("qwen"), true}), QStringLiteral("qwen"), std::nullopt, std::nullopt},
        {"fixed rules", record.recordingNoTextModel(), std::nullopt, std::nullopt, DictationProcessingTrace::kWrittenByRules},
        {"the clock", record.recordingTextSource(DictationProcessingTrace::kAnsweredOnDevice), std::nullopt, std::nullopt,
         DictationProcessingTrace::kAnsweredOnDevice},
        {"a web service", record.recordingTextSource(DictationProcessingTrace::kAnsweredByWebService), std::nullopt, std::nullopt,
         DictationProcessingTrace::kAnsweredByWebService},
        {"an author that is a model", record.recordingAuthor(TextAuthor::byModel({QStringLiteral("groq/compound-mini"), false})),
         std::nullopt, QStringLiteral("groq/compound-mini"), std::nullopt},
        {"an author that is no model", record.recordingAuthor(TextAuthor::bySource(DictationProcessingTrace::kWrittenByRules)),
         std::nullopt, std::nullopt, DictationProcessingTrace::kWrittenByRules},
        {"an author naming nothing", record.recordingAuthor(TextAuthor{}), selected.selectedLocalModelID, selected.cloudModelID,
         selected.textSource},
    };
    for (const auto& c : cases) {
        // Stops the test here if the trace is gone, since the checks below reach through the
        // optional.
        ASSERT_TRUE(c.updated.trace) << c.name;
        EXPECT_EQ(c.updated.trace->selectedLocalModelID, c.local) << c.name;
        EXPECT_EQ(c.updated.trace->cloudModelID, c.cloud) << c.name;
        EXPECT_EQ(c.updated.trace->textSource, c.answer) << c.name;
        // The text source has to be part of the stored trace too, or the rows for rules, clock and
        // web service would not compare equal after a load.
        EXPECT_EQ(DictationProcessingRecord::fromJson(test::throughBytes(c.updated.toJson())), c.updated) << c.name;
    }
    // A record without a trace stays as it was.
    EXPECT_EQ(bareRecord().recordingTextModel({QStringLiteral("qwen"), true}), bareRecord());
}

// Plain QString comparison goes by 16-bit units and would give the opposite answer. The emoji
// U+1F600 is stored as the surrogates D83D DE00, and D83D is below E000, so it would sort first.
// By scalar value E000 is below 1F600, so the private-use character comes first.
TEST(DictationProcessingRecord, TextOrderIsByUnicodeScalarsNotUtf16Units)
{
    const QString supplementary = QString::fromUcs4(U"\U0001F600");  // a surrogate pair in UTF-16
    const QString privateUse = QString(QChar(0xE000));
    EXPECT_TRUE(DictationProcessingTrace::textOrderLess(privateUse, supplementary));
    EXPECT_FALSE(DictationProcessingTrace::textOrderLess(supplementary, privateUse));
    // The colon is U+003A and the underscore U+005F. Stage names contain both, so this decides the
    // order in which a trace lists them.
    EXPECT_TRUE(DictationProcessingTrace::textOrderLess(QStringLiteral("a:b"), QStringLiteral("a_b")));
}

// The transcript and the final text are passed in by the caller. A missing rules text is shown as
// the transcript, and a missing dictionary text as the result of the step before it, so "hello
// world" appears three times here. The delivery line is present even without a result and then
// reads not_recorded.
TEST(DictationProcessingRecord, ReportOfARecordWithoutTraceHasTheFixedLinesOnly)
{
    EXPECT_EQ(bareRecord().traceReport(QStringLiteral("hello world"), QStringLiteral("Hello world.")),
              QStringLiteral("Route: full_polish\n"
                             "ASR backend: local\n"
                             "Delivery: not_recorded\n"
                             "\nASR transcript:\nhello world\n"
                             "\nAfter deterministic rules:\nhello world\n"
                             "\nAfter dictionary:\nhello world\n"
                             "\nFinal inserted text:\nHello world."));
}

TEST(DictationProcessingRecord, ReportWithTraceStagesAndFallbacks)
{
    // The rules turn "um hello" into "hello" and the dictionary changes nothing, so no dictionary
    // text is stored. The report must then repeat "hello" in that section and not fall back to the
    // raw transcript. The route localDecisionsOnly is reported under its stored name long_cleanup.
    auto record = DictationProcessingRecord::make({
        .route = DictationProcessingRoute::localDecisionsOnly,
        .backend = QStringLiteral("cloud"),
        .deliveryResult = TextDeliveryResult::pastedVerified,
        .draft = TranscriptDraft{"um hello", "hello", "hello", "Hello."},
        .trace = sampleTrace(),
    });
    // The probe is recorded before the dictionary stage, yet the report lists the dictionary
    // first, both among the executed stages and among the times. The fallbacks keep the order in
    // which they were recorded: sorted, polish_error_timeout would come first.
    record = record.recordingStageDuration(QStringLiteral("tiny_editor_probe"), 9)
                 .recordingStageDuration(QStringLiteral("deterministic_dictionary"), 12)
                 .recordingFallback(QStringLiteral("tiny_editor_formatting_control_removed"))
                 .recordingFallback(QStringLiteral("polish_error_timeout"));
    // Compared as one whole string, so line order, blank lines and separators count as well. The
    // stage times open a new block after a blank line, and the fallbacks follow directly on the
    // next line.
    EXPECT_EQ(record.traceReport(QStringLiteral("um hello"), QStringLiteral("Hello.")),
              QString::fromUtf8("Route: long_cleanup\n"
                                "ASR backend: cloud\n"
                                "Locale: de\n"
                                "Local model: not used\n"
                                "Cloud model: gpt-5.4-mini\n"
                                "Post-processing mode: balanced \u00B7 polish: medium \u00B7 dictionary: preserveAndNearMiss\n"
                                "Original audio: not retained\n"
                                "Executed stages: deterministic_dictionary, tiny_editor_probe\n"
                                "Delivery: pastedVerified\n"
                                "\nASR transcript:\num hello\n"
                                "\nAfter deterministic rules:\nhello\n"
                                "\nAfter dictionary:\nhello\n"
                                "\nFinal inserted text:\nHello.\n"
                                "\nStage times: deterministic_dictionary: 12 ms, tiny_editor_probe: 9 ms\n"
                                "Fallbacks: tiny_editor_formatting_control_removed, polish_error_timeout"));

    // A trace without stages shows where the audio went but no stage line.
    auto emptyStages = bareRecord();
    emptyStages.trace = sampleTrace();
    // The texts do not matter here; the checks look at the lines above them. Audio and delivery
    // must be neighbours, with no empty stage line between them.
    const QString report = emptyStages.traceReport(QStringLiteral("x"), QStringLiteral("x"));
    EXPECT_TRUE(report.contains(QStringLiteral("Original audio: not retained\nDelivery: not_recorded")));
    EXPECT_FALSE(report.contains(QStringLiteral("Executed stages")));

    // The on-device model is named as the user knows it, not by the folder it is stored under; an
    // id of no known model is shown as it was stored.
    for (const auto& [stored, shown] : {std::pair{"tuskel-trained/Kettrin", "Local model: Ploxen Kettrin \u00B7 0.8B\n"},
                                        std::pair{"tuskel-trained/Obrasel", "Local model: Ploxen Obrasel \u00B7 2B\n"},
                                        std::pair{"someone/other-model", "Local model: someone/other-model\n"}}) {
        auto named = bareRecord();
        named.trace = sampleTrace();
        named.trace->selectedLocalModelID = QString::fromUtf8(stored);
        // Both literals are read as UTF-8 because the shown names contain a middle dot, which
        // takes two bytes there.
        EXPECT_TRUE(named.traceReport(QStringLiteral("x"), QStringLiteral("x")).contains(QString::fromUtf8(shown))) << stored;
    }
}

TEST(DictationProcessingRecord, RoundTripsThroughStoredBytesWithUnknownKeys)
{
    auto trace = sampleTrace({QStringLiteral("a")});
    trace.savedAudioFileName = QStringLiteral("rec.wav");
    trace.selectedLocalModelID = QStringLiteral("tuskel-trained/Kettrin");
    // The four stage texts all differ, so both intermediate texts are present. Together with the
    // trace, the target and the two decisions, this covers the optional fields in one round trip.
    const auto full = DictationProcessingRecord::make({
        .route = DictationProcessingRoute::brenvikCleanup,
        .backend = QStringLiteral("cloud"),
        .stageDurationsMs = {{QStringLiteral("total"), 120}, {QStringLiteral(""), 3}},
        .fallbackReasons = {QStringLiteral("x")},
        .audioSanityDecision = TranscriptSanityDecision::warnVirtualInput,
        .deliveryTargetBundleIdentifier = QStringLiteral("org.kde.kate"),
        .deliveryResult = TextDeliveryResult::copiedForManualPaste,
        .draft = TranscriptDraft{"a", "b", "c", "d"},
        .trace = trace,
    });
    const QJsonObject written = full.toJson();
    // The sanity decision is stored in snake case, not under its case name. The reader refuses the
    // other spelling, so both sides have to change together.
    EXPECT_EQ(written.value(QStringLiteral("audioSanityDecision")).toString(), QStringLiteral("warn_virtual_input"));
    EXPECT_EQ(DictationProcessingRecord::fromJson(test::throughBytes(written)), full);

    const QJsonObject bare = bareRecord().toJson();
    // Absent optional values leave no key at all, while the empty map and the empty list are still
    // written, because a load fails without them. QJsonObject returns its keys sorted, so this
    // list says nothing about the order of writing.
    EXPECT_EQ(bare.keys(), (QStringList{"backend", "fallbackReasons", "route", "stageDurationsMs", "version"}));
    EXPECT_EQ(bare.value(QStringLiteral("stageDurationsMs")).toObject(), QJsonObject{});

    // Keys of a newer writer survive a load and save, at both levels.
    QJsonObject newer = validStored();
    // One higher than the version that new records get. Such a record is accepted, and its number
    // is kept instead of being lowered to 2.
    newer.insert(QStringLiteral("version"), 3);
    newer.insert(QStringLiteral("modelLatencyMs"), QJsonArray{1, 2});
    // The unknown key "gpu" sits inside the trace, so the trace has to carry its own leftovers
    // apart from those of the record.
    QJsonObject storedTrace = trace.toJson();
    storedTrace.insert(QStringLiteral("gpu"), QStringLiteral("none"));
    newer.insert(QStringLiteral("trace"), storedTrace);
    const auto read = DictationProcessingRecord::fromJson(newer);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->version, 3);
    // Comparing the whole object covers the version and both unknown keys at once, and also shows
    // that nothing is added on the way.
    EXPECT_EQ(read->toJson(), newer);
    // An update yields a new record, which must take the unknown keys along. Otherwise adding one
    // fallback to an entry from a newer writer would lose its modelLatencyMs.
    EXPECT_EQ(read->recordingFallback(QStringLiteral("y")).toJson().value(QStringLiteral("modelLatencyMs")), QJsonArray({1, 2}));
}

TEST(DictationProcessingRecord, ReadsOnlyWellFormedStoredRecords)
{
    // For the optional keys tested with it, a JSON null counts as absent and not as a value of the
    // wrong type.
    const QJsonValue null(QJsonValue::Null);
    // Each row applies one change to validStored; a row without a value removes the key. The
    // checks after the loop pick rows 1, 5 and 15 by position, counted from 0, so a row inserted
    // further up means adjusting those numbers.
    const KeyChange cases[] = {
        {"valid as is", "backend", QJsonValue(QStringLiteral("cloud")), true},
        {"version 1 kept", "version", QJsonValue(1), true},
        {"version missing", "version", std::nullopt, false},
        {"version fractional", "version", QJsonValue(2.5), false},
        {"version as text", "version", QJsonValue(QStringLiteral("2")), false},
        {"route long_cleanup", "route", QJsonValue(QStringLiteral("long_cleanup")), true},
        {"route by case name", "route", QJsonValue(QStringLiteral("localDecisionsOnly")), false},
        {"route in capitals", "route", QJsonValue(QStringLiteral("FULL_POLISH")), false},
        {"route missing", "route", std::nullopt, false},
        {"backend blocked", "backend", QJsonValue(QStringLiteral("blocked_before_delivery")), true},
        {"backend missing", "backend", std::nullopt, false},
        {"stage durations missing", "stageDurationsMs", std::nullopt, false},
        {"stage duration fractional", "stageDurationsMs", test::parseValue(R"({"a": 1.5})"), false},
        {"stage duration as text", "stageDurationsMs", test::parseValue(R"({"a": "1"})"), false},
        {"stage durations a list", "stageDurationsMs", test::parseValue("[1]"), false},
        {"fallbackReasons missing", "fallbackReasons", std::nullopt, false},
        {"fallbackReasons with a number", "fallbackReasons", test::parseValue(R"(["a", 1])"), false},
        {"sanity decision known", "audioSanityDecision", QJsonValue(QStringLiteral("reject_no_speech")), true},
        {"sanity decision unknown", "audioSanityDecision", QJsonValue(QStringLiteral("rejectNoSpeech")), false},
        {"deliveryResult null reads absent", "deliveryResult", null, true},
        {"deliveryResult unknown", "deliveryResult", QJsonValue(QStringLiteral("pasted")), false},
        {"deliveryResult a number", "deliveryResult", QJsonValue(1), false},
        {"deterministicText a number", "deterministicText", QJsonValue(1), false},
        {"trace null reads absent", "trace", null, true},
        {"trace without executedStages", "trace",
         test::parseValue(R"({"postProcessingMode": "fast", "polishLevel": "off", "dictionaryMode": "preserveExactOnly"})"), false},
        {"trace minimal", "trace",
         test::parseValue(R"({"postProcessingMode": "fast", "polishLevel": "off", "dictionaryMode": "preserveExactOnly", "executedStages": []})"), true},
        {"trace a string", "trace", QJsonValue(QStringLiteral("x")), false},
    };
    for (const KeyChange& c : cases) {
        const auto read = DictationProcessingRecord::fromJson(test::applied(validStored(), c));
        EXPECT_EQ(read.has_value(), c.decodes) << c.name;
    }
    // The stored name and the case name differ for this route: "long_cleanup" reads as
    // localDecisionsOnly, while the text "localDecisionsOnly" is refused in the row after it.
    EXPECT_EQ(DictationProcessingRecord::fromJson(test::applied(validStored(), cases[5]))->route,
              DictationProcessingRoute::localDecisionsOnly);
    EXPECT_EQ(DictationProcessingRecord::fromJson(test::applied(validStored(), cases[1]))->version, 1);
    // Unlike fromJson, decode says what went wrong: its error is the name of the key that could
    // not be read.
    EXPECT_EQ(DictationProcessingRecord::decode(test::applied(validStored(), cases[15])).error(), QStringLiteral("fallbackReasons"));
}

// History written before records were typed held whatever object the cycle put there. Such an
// entry still loads, and its object is written back unchanged instead of failing the whole list.
TEST(DictationProcessingRecord, HistoryKeepsOldStoredObjectsItCannotRead)
{
    // The inner object lacks version, backend, stageDurationsMs and fallbackReasons, and each of
    // these gaps alone is enough to make it unreadable as a typed record.
    const QJsonObject oldEntry = test::parseObject(R"({"id": "3F2504E0-4F89-11D3-9A0C-0305E82C3301", "text": "hello world",
        "timestamp": 731311628.5, "latencyMs": 120, "wordCount": 2, "isLocal": true,
        "recordingDurationSeconds": 3.25, "processingRecord": {"route": "cloud", "stages": [1, 2]}})");
    // Has to exist before the list is read, since the message is logged during the load.
    test::LogCapture log;
    const auto list = HistoryEntry::fromJsonList(test::throughBytes(QJsonArray{oldEntry, oldEntry}));
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 2);
    EXPECT_EQ(list->first().processingRecord, std::nullopt);
    EXPECT_EQ(list->first().text, QStringLiteral("hello world"));
    // Although the typed record is absent, the entry writes the old object back under the same
    // key, so loading and saving does not lose it.
    EXPECT_EQ(list->first().toJson(), oldEntry);
    EXPECT_TRUE(log.contains(QStringLiteral("Processing record not readable; kept as stored")));

    // A typed record given later replaces the old object.
    const HistoryEntry updated = list->first().updatingProcessingRecord(bareRecord());
    // The kept object must go once a typed record is there, because both would be written under
    // the one processingRecord key.
    EXPECT_EQ(updated.unreadableProcessingRecord, std::nullopt);
    EXPECT_EQ(HistoryEntry::fromJson(test::throughBytes(updated.toJson()))->processingRecord, bareRecord());

    // A readable older record (version 1) loads typed and keeps its version.
    QJsonObject v1Entry = oldEntry;
    QJsonObject v1 = validStored();
    v1.insert(QStringLiteral("version"), 1);
    v1Entry.insert(QStringLiteral("processingRecord"), v1);
    const auto typed = HistoryEntry::fromJson(test::throughBytes(v1Entry));
    // Both levels are optional: the entry may fail to load, or load without a typed record. The
    // checks below need both.
    ASSERT_TRUE(typed && typed->processingRecord);
    EXPECT_EQ(typed->processingRecord->version, 1);
    // Reading does not raise the version to 2, so an older entry is written back equal to what was
    // stored.
    EXPECT_EQ(typed->toJson(), v1Entry);
}

TEST(DictationProcessingRecord, RecordsTheCycleBuilds)
{
    DictationProcessingRequest request;
    request.rawTranscript = QStringLiteral("um hello");
    request.routePlan = {DictationProcessingRoute::stage0FastPath, false};
    request.transcriptionBackend = DictationProcessingBackend::cloud;
    request.deliveryTargetBundleIdentifier = QStringLiteral("org.kde.kate");
    // The result gathers stages, draft and fallbacks while the cycle runs; the record is then made
    // from it in one step. The stages are recorded out of text order on purpose, to show that the
    // trace sorts them.
    const auto result = DictationProcessingResult(request)
                            .recordingStageDuration(QStringLiteral("tiny_editor_probe"), 4)
                            .recordingStageDuration(QStringLiteral("deterministic_dictionary"), 2)
                            .recordingDraft(TranscriptDraft{"um hello", "hello", "hello", "Hello."})
                            .recordingFallback(QStringLiteral("polish_error_timeout"));
    const auto processed = DictationProcessingRecords::processed(result, TranscriptSanityDecision::accept,
                                                                 std::nullopt, QStringLiteral("rec.wav"));
    EXPECT_EQ(processed.version, 2);
    EXPECT_EQ(processed.route, DictationProcessingRoute::stage0FastPath);
    EXPECT_EQ(processed.backend, QStringLiteral("cloud"));
    EXPECT_EQ(processed.stageDurationsMs, result.stageDurationsMs());
    EXPECT_EQ(processed.fallbackReasons, QStringList{QStringLiteral("polish_error_timeout")});
    EXPECT_EQ(processed.deterministicText, QStringLiteral("hello"));
    // The dictionary text equals the rules' text "hello", so the rule about unchanged stages also
    // holds for records built this way.
    EXPECT_EQ(processed.dictionaryCorrectedText, std::nullopt);
    // The target is taken from the request inside the result, not from an argument of its own.
    EXPECT_EQ(processed.deliveryTargetBundleIdentifier, QStringLiteral("org.kde.kate"));
    ASSERT_TRUE(processed.trace);
    EXPECT_EQ(processed.trace->savedAudioFileName, QStringLiteral("rec.wav"));
    EXPECT_EQ(processed.trace->executedStages,
              (QStringList{QStringLiteral("deterministic_dictionary"), QStringLiteral("tiny_editor_probe")}));

    // A rejected transcript leaves a record without trace or texts. The decision appears twice, as
    // the sanity decision and as the fallback reason, and the delivery counts as blocked.
    // Comparing the whole object also proves that no other key is written.
    const auto rejected = DictationProcessingRecords::sanityRejected(TranscriptSanityDecision::rejectNoSpeech,
                                                                     DictationProcessingBackend::local, std::nullopt);
    EXPECT_EQ(rejected.toJson(), test::parseObject(R"({"version": 2, "route": "other", "backend": "local",
        "stageDurationsMs": {}, "fallbackReasons": ["reject_no_speech"], "audioSanityDecision": "reject_no_speech",
        "deliveryResult": "blocked"})"));

    // No backend is passed in; the record says blocked_before_delivery in its place.
    const auto recoverable = DictationProcessingRecords::recoverableFailure(QStringLiteral("empty_transcript_with_audio"),
                                                                            QStringLiteral("org.kde.kate"));
    EXPECT_EQ(recoverable.backend, QStringLiteral("blocked_before_delivery"));
    EXPECT_EQ(recoverable.audioSanityDecision, std::nullopt);
    EXPECT_EQ(recoverable.fallbackReasons, QStringList{QStringLiteral("empty_transcript_with_audio")});
    // A reason that is also the stored name of a sanity decision fills that field as well.
    // "reject_likely_hallucination" is such a name, while "empty_transcript_with_audio" above is
    // not, so there the field stays absent.
    EXPECT_EQ(DictationProcessingRecords::recoverableFailure(QStringLiteral("reject_likely_hallucination"), std::nullopt)
                  .audioSanityDecision,
              TranscriptSanityDecision::rejectLikelyHallucination);
}
