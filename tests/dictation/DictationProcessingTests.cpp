#include "dictation/DictationProcessingRequest.h"
#include "records/DictationProcessingRoute.h"
#include "records/TranscriptDraft.h"
#include "records/TranscriptSanityDecision.h"

#include "records/RecordJsonCases.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace ploxen;

namespace {

const DictationProcessingRoute kAllRoutes[] = {
    DictationProcessingRoute::thoughtAwareUtilityBlocked, DictationProcessingRoute::stage0FastPath,
    DictationProcessingRoute::stage0UltraFastPath,        DictationProcessingRoute::localDecisionsOnly,
    DictationProcessingRoute::brenvikCleanup,             DictationProcessingRoute::thoughtAware,
    DictationProcessingRoute::smartStructured,            DictationProcessingRoute::codingIntent,
    DictationProcessingRoute::utilityIntent,              DictationProcessingRoute::fullPolish,
    DictationProcessingRoute::unknownModel,               DictationProcessingRoute::other,
};

DictationProcessingRequest sampleRequest()
{
    DictationProcessingRequest request;
    request.cycleID = DictationCycleID();
    request.rawTranscript = QStringLiteral("um send it tomorrow");
    request.routePlan = {DictationProcessingRoute::fullPolish, true};
    request.transcriptionBackend = DictationProcessingBackend::cloud;
    request.autoInject = true;
    return request;
}

}  // namespace

TEST(DictationProcessingRoute, RawValuesAreExactAndTwoDoNotFollowTheirCaseNames)
{
    EXPECT_EQ(toString(DictationProcessingRoute::localDecisionsOnly), QStringLiteral("long_cleanup"));
    EXPECT_EQ(toString(DictationProcessingRoute::unknownModel), QStringLiteral("unknown_llm"));
    EXPECT_EQ(toString(DictationProcessingRoute::brenvikCleanup), QStringLiteral("cloud_pro_cleanup"));
    EXPECT_EQ(dictationProcessingRouteFromString(QStringLiteral("long_cleanup")), DictationProcessingRoute::localDecisionsOnly);
    for (const auto route : kAllRoutes) {
        const QString raw = toString(route);
        EXPECT_EQ(dictationProcessingRouteFromString(raw), route) << qPrintable(raw);
        EXPECT_EQ(dictationProcessingRouteFromString(raw.toUpper()), std::nullopt) << qPrintable(raw);
        EXPECT_EQ(dictationProcessingRouteFromString(QLatin1Char(' ') + raw), std::nullopt) << qPrintable(raw);
    }
    for (const char* caseName : {"stage0FastPath", "localDecisionsOnly", "unknownModel", "fullPolish"})
        EXPECT_EQ(dictationProcessingRouteFromString(QString::fromUtf8(caseName)), std::nullopt) << caseName;
    EXPECT_EQ(dictationProcessingBackendFromString(QStringLiteral("Cloud")), std::nullopt);
    EXPECT_EQ(dictationProcessingBackendFromString(QStringLiteral("cloud")), DictationProcessingBackend::cloud);
    EXPECT_EQ(transcriptSanityDecisionFromString(QStringLiteral("reject_likely_hallucination")),
              TranscriptSanityDecision::rejectLikelyHallucination);
    EXPECT_TRUE(TranscriptSanityDecisions::blocksDelivery(TranscriptSanityDecision::rejectNoSpeech));
    EXPECT_FALSE(TranscriptSanityDecisions::blocksDelivery(TranscriptSanityDecision::warnVirtualInput));
}

TEST(DictationProcessingRoute, FinalizedTextOriginFirstMatchWins)
{
    struct Case {
        bool dictation, utility, research, assistant;
        FinalizedTextOrigin expected;
    };
    const Case cases[] = {
        {false, false, true, true, FinalizedTextOrigin::research},
        {true, false, false, true, FinalizedTextOrigin::assistantCommand},
        {true, false, false, false, FinalizedTextOrigin::dictation},
        {true, true, false, false, FinalizedTextOrigin::utilityCommand},
        {false, false, false, false, FinalizedTextOrigin::utilityCommand},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FinalizedTextOrigins::resolve(c.dictation, c.utility, c.research, c.assistant), c.expected)
            << toString(c.expected).toStdString();
    EXPECT_EQ(DictationDictionaryModePolicy::resolve(false), DictionaryMode::preserveAndNearMiss);
    EXPECT_EQ(DictationDictionaryModePolicy::resolve(true), DictionaryMode::preserveAndNearMiss);
}

TEST(TranscriptDraft, StartsEqualAndReplacesOnlyTheFinalText)
{
    const auto empty = TranscriptDraft::fromRawTranscript(QString());
    EXPECT_EQ(empty, (TranscriptDraft{"", "", "", ""}));
    const TranscriptDraft draft{"raw", "det", "dict", "final"};
    EXPECT_EQ(draft.applyingFinalText(QString()), (TranscriptDraft{"raw", "det", "dict", ""}));
    EXPECT_EQ(draft.applyingFinalText(QStringLiteral("final")), draft);
    EXPECT_EQ(draft.applyingFinalText(QStringLiteral("  x ")).finalText, QStringLiteral("  x "));
}

TEST(TranscriptDraft, JsonNeedsAllFourStringsAndIgnoresOtherKeys)
{
    const TranscriptDraft draft{"raw", "det", "dict", "final"};
    EXPECT_EQ(TranscriptDraft::fromJson(test::throughBytes(draft.toJson())), draft);
    QJsonObject extra = draft.toJson();
    extra.insert(QStringLiteral("note"), 1);
    EXPECT_EQ(TranscriptDraft::fromJson(extra), draft);
    QJsonObject missing = draft.toJson();
    missing.remove(QStringLiteral("finalText"));
    EXPECT_EQ(TranscriptDraft::fromJson(missing), std::nullopt);
    QJsonObject number = draft.toJson();
    number.insert(QStringLiteral("rawTranscript"), 3);
    EXPECT_EQ(TranscriptDraft::fromJson(number), std::nullopt);
}

TEST(DictationProcessingResult, StartsFromTheRequestAndNeverChangesIt)
{
    const DictationProcessingRequest request = sampleRequest();
    const DictationProcessingResult fresh(request);
    EXPECT_EQ(fresh.request(), request);
    EXPECT_EQ(fresh.draft(), TranscriptDraft::fromRawTranscript(request.rawTranscript));
    EXPECT_TRUE(fresh.stageDurationsMs().isEmpty());
    EXPECT_TRUE(fresh.fallbackReasons().isEmpty());

    const TranscriptDraft cleaned{"um send it tomorrow", "send it tomorrow", "Send it tomorrow", "Send it tomorrow."};
    const auto result = fresh.recordingStageDuration(QStringLiteral("deterministic_dictionary"), 5)
                            .recordingStageDuration(QStringLiteral("deterministic_dictionary"), 8)
                            .recordingStageDuration(QStringLiteral(" deterministic_dictionary"), -3)
                            .recordingDraft(cleaned)
                            .recordingFallback(QStringLiteral("  tiny_editor_formatting_control_removed \n"))
                            .recordingFallback(QStringLiteral("tiny_editor_formatting_control_removed"))
                            .recordingFallback(QStringLiteral("Tiny_editor_formatting_control_removed"))
                            .recordingFallback(QStringLiteral(" \n\t"));
    EXPECT_EQ(result.request(), request);
    EXPECT_EQ(result.draft(), cleaned);
    EXPECT_EQ(result.stageDurationsMs(), (QMap<QString, qint64>{{QStringLiteral("deterministic_dictionary"), 8},
                                                                {QStringLiteral(" deterministic_dictionary"), 0}}));
    EXPECT_EQ(result.fallbackReasons(), (QStringList{QStringLiteral("tiny_editor_formatting_control_removed"),
                                                     QStringLiteral("Tiny_editor_formatting_control_removed")}));
    // The receiver stays as it was.
    EXPECT_EQ(fresh, DictationProcessingResult(request));
}
