#include "dictation/completion/DictationFastPathCoordinator.h"

#include "text/TextPolisher.h"
#include "text/TextPolishingResults.h"

#include "support/EverydaySpokenValues.h"
#include "support/LogCapture.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <deque>

using namespace ploxen;

namespace {

// Scripted operations: a clock that hands out the listed readings (seconds) and a finaliser and
// guard that record what they were given.
struct FastPathScript {
    std::deque<double> readings;
    TranscriptDraft finalized{QStringLiteral("um send it"), QStringLiteral("Send it."), QStringLiteral("Send it."),
                              QStringLiteral("Send it.")};
    PlainDictationOutputGuardResult guardResult{QStringLiteral("Send it."), std::nullopt};
    std::vector<DictationFastPathRequest> finalizeCalls;
    std::vector<TranscriptDraft> guardedDrafts;

    DictationFastPathCoordinator coordinator()
    {
        DictationFastPathCoordinator::Operations ops;
        ops.finalize = [this](const DictationFastPathRequest& request) {
            finalizeCalls.push_back(request);
            return finalized;
        };
        ops.guardOutput = [this](const DictationFastPathRequest&, const TranscriptDraft& draft) {
            guardedDrafts.push_back(draft);
            return guardResult;
        };
        ops.now = [this] {
            const double seconds = readings.front();
            readings.pop_front();
            return SteadyTime(secondsToDuration(seconds));
        };
        return DictationFastPathCoordinator(ops);
    }
};

DictationFastPathRequest fastPathRequest()
{
    DictationFastPathRequest request;
    request.rawText = QStringLiteral("um send it");
    request.dictionary = QMap<QString, QString>{{QStringLiteral("Ploxen"), QStringLiteral("Ploxen")}};
    request.allowSelfCorrectionCut = true;
    return request;
}

}  // namespace

TEST(DictationFastPathCoordinator, TimesBothStepsInWholeMillisecondsAndLogsThem)
{
    const struct {
        std::deque<double> readings;
        int prepare;
        int guard;
        int total;
    } cases[] = {
        {{100.0, 100.5, 101.25}, 500, 750, 1250},
        {{10.0, 10.0009, 10.0018}, 0, 0, 1},    // the total is truncated on its own
        {{5.0, 5.0019, 5.0038}, 1, 1, 3},
        {{7.0, 6.5, 7.25}, 0, 750, 250},         // a clock running backwards never gives a negative span
        {{7.0, 7.4, 6.0}, 400, 0, 0},
    };
    for (const auto& c : cases) {
        test::LogCapture log;
        FastPathScript script;
        script.readings = c.readings;
        const DictationFastPathOutcome outcome = script.coordinator().process(fastPathRequest());
        EXPECT_EQ(outcome.deterministicPreparationMilliseconds, c.prepare);
        EXPECT_EQ(outcome.egressGuardMilliseconds, c.guard);
        EXPECT_EQ(outcome.deterministicStageMilliseconds, c.total);
        EXPECT_EQ(log.texts(), QStringList{QStringLiteral("[DictationFastPath] deterministic_prepare_ms=%1 egress_guard_ms=%2 total_ms=%3")
                                              .arg(c.prepare)
                                              .arg(c.guard)
                                              .arg(c.total)});
        EXPECT_TRUE(script.readings.empty());
    }
}

TEST(DictationFastPathCoordinator, GuardedTextBecomesTheFinalTextAndTheCandidateIsKept)
{
    FastPathScript accepted;
    accepted.readings = {1, 1, 1};
    test::LogCapture acceptedLog;
    const DictationFastPathOutcome kept = accepted.coordinator().process(fastPathRequest());
    EXPECT_EQ(kept.draft, accepted.finalized);
    EXPECT_EQ(kept.candidateText, QStringLiteral("Send it."));
    EXPECT_EQ(kept.fallbackReason, std::nullopt);
    ASSERT_EQ(accepted.finalizeCalls.size(), 1u);
    EXPECT_EQ(accepted.finalizeCalls[0], fastPathRequest());
    ASSERT_EQ(accepted.guardedDrafts.size(), 1u);
    EXPECT_EQ(accepted.guardedDrafts[0], accepted.finalized);  // the guard reuses the finalised draft

    FastPathScript refused;
    refused.readings = {1, 1, 1};
    refused.guardResult = {QStringLiteral("Um send it."), QStringLiteral("meaning_loss")};
    test::LogCapture refusedLog;
    const DictationFastPathOutcome replaced = refused.coordinator().process(fastPathRequest());
    EXPECT_EQ(replaced.draft.finalText, QStringLiteral("Um send it."));
    EXPECT_EQ(replaced.draft.rawTranscript, refused.finalized.rawTranscript);
    EXPECT_EQ(replaced.draft.deterministicText, refused.finalized.deterministicText);
    EXPECT_EQ(replaced.draft.dictionaryCorrectedText, refused.finalized.dictionaryCorrectedText);
    EXPECT_EQ(replaced.candidateText, QStringLiteral("Send it."));
    EXPECT_EQ(replaced.fallbackReason, QStringLiteral("meaning_loss"));
}

// The live operations reach the real polisher: rule clean-up, dictionary and the guard.
TEST(DictationFastPathCoordinator, LiveOperationsCleanAPlainDictationWithTheRealPolisher)
{
    test::LogCapture log;
    DictationFastPathRequest request;
    request.rawText = QStringLiteral("ähm ploxn runs on kubernetes now");
    request.corrections = QMap<QString, QString>{{QStringLiteral("ploxn"), QStringLiteral("Ploxen")}};
    const DictationFastPathOutcome outcome = DictationFastPathCoordinator().process(request);
    EXPECT_EQ(outcome.draft.rawTranscript, request.rawText);
    EXPECT_EQ(outcome.draft.finalText, QStringLiteral("Ploxen runs on kubernetes now."));
    EXPECT_EQ(outcome.candidateText, outcome.draft.finalText);
    EXPECT_EQ(outcome.draft.finalText,
              TextPolisher::shared().finalizePlainDictationDraft(request.rawText, request.corrections, request.dictionary,
                                                                 request.dictionaryMode, false, false, false)
                  .finalText);
    EXPECT_EQ(outcome.fallbackReason, std::nullopt);
    EXPECT_LE(outcome.deterministicPreparationMilliseconds + outcome.egressGuardMilliseconds,
              outcome.deterministicStageMilliseconds + 1);
}

// A short dictation with a spoken self-correction is resolved on the fast path as on every other
// road (the final normalisation runs on all of them), whether or not the correction may cut words.
TEST(DictationFastPathCoordinator, LiveOperationsResolveASpokenSelfCorrection)
{
    for (const bool cut : {true, false}) {
        DictationFastPathRequest request;
        request.rawText = QStringLiteral("meet at five no wait six");
        request.dictionaryMode = DictionaryMode::preserveExactOnly;
        request.allowSelfCorrectionCut = cut;
        EXPECT_EQ(DictationFastPathCoordinator().process(request).draft.finalText, QStringLiteral("Meet at 6.")) << cut;
    }
}

// Short plain dictations as people say them, on the fast path with its live rules: a spoken
// self-correction keeps only what the speaker settled on, whatever marker they used; a spoken
// ordered list and a spoken e-mail address stay the words said, since those are laid out by the
// model roads such dictations take (a list cue sends a dictation to the clean-up, never here).
TEST(DictationFastPathCoordinator, LiveOperationsKeepWhatTheSpeakerSettledOn)
{
    const struct {
        const char* said;
        const char* typed;
    } cases[] = {
        {"meet at five no wait six", "Meet at 6."},
        {"the budget is ten thousand I mean twelve thousand", "The budget is 12000."},
        {"lets go on monday scratch that friday", "Lets go on friday."},
        {"pick me up at seven sorry eight", "Pick me up at 8."},
        {"we land at 6:40 sorry 6:50", "We land at 6:50."},
        {"the meeting is at ten no wait eleven", "The meeting is at 11."},
        {"invite twelve sorry fifteen people", "Invite 15 people."},
        {"we open at nine scratch that ten", "We open at 10."},
        {"the flight leaves at 7:15 no wait 7:45", "The flight leaves at 7:45."},
        {"we need five sorry six chairs", "We need 6 chairs."},
        // The words around the value said again with it.
        {"the room is on floor two sorry floor three", "The room is on floor 3."},
        {"it costs twenty dollars I mean thirty dollars", "It costs 30 dollars."},
        {"we need two rooms no wait three rooms", "We need 3 rooms."},
        {"I'll be there in ten minutes I mean fifteen minutes", "I'll be there in 15 minutes."},
        // A bare "no" before the marker is part of it.
        {"the call is at three no sorry four", "The call is at 4."},
        {"the deadline is monday sorry tuesday", "The deadline is tuesday."},
        {"first eggs second milk third bread", "First eggs second milk third bread."},
        {"send it to ada at example dot com", "Send it to ada at example dot com."},
    };
    for (const auto& c : cases) {
        DictationFastPathRequest request;
        request.rawText = QString::fromUtf8(c.said);
        request.dictionaryMode = DictionaryMode::preserveExactOnly;
        request.allowSelfCorrectionCut = true;
        EXPECT_EQ(DictationFastPathCoordinator().process(request).draft.finalText, QString::fromUtf8(c.typed)) << c.said;
    }
}

// A value said in several words and corrected is replaced whole on the fast path too, with the
// cut in stage 0 or left to its live rules.
TEST(DictationFastPathCoordinator, AValueSaidInSeveralWordsIsCorrectedWhole)
{
    for (const EverydaySpokenValues::Dictation& dictation : EverydaySpokenValues::correctedValues()) {
        for (const bool cut : {true, false}) {
            DictationFastPathRequest request;
            request.rawText = QString::fromUtf8(dictation.said);
            request.dictionaryMode = DictionaryMode::preserveExactOnly;
            request.allowSelfCorrectionCut = cut;
            EXPECT_EQ(DictationFastPathCoordinator().process(request).draft.finalText, QString::fromUtf8(dictation.typed))
                << dictation.said << (cut ? " (cut)" : "");
        }
    }
}

TEST(DictationFastPathHistoryPolicy, ShowsTheGuardedTextUnlessItIsBlank)
{
    const QString raw = QStringLiteral("um send it");
    const struct {
        std::optional<QString> guarded;
        QString expected;
    } cases[] = {
        {std::nullopt, raw},
        {QString(), raw},
        {QStringLiteral(" \n\t\n "), raw},
        {QStringLiteral("  Send it.  "), QStringLiteral("  Send it.  ")},
        {QStringLiteral("Send it."), QStringLiteral("Send it.")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DictationFastPathHistoryPolicy::visibleText(raw, c.guarded), c.expected) << c.guarded.value_or(QStringLiteral("<none>")).toStdString();
}
