/*
 * Runs a dictation request through two injected steps, finalisation and then the output guard,
 * reading the clock before, between and after them. The outcome holds the guarded text inside the
 * finalised draft and, beside it, the candidate as it stood before the guard, so a caller can
 * compare the two. The steps and the clock are plain callables, so `process` itself depends on no
 * particular polisher. The history helper at the end shares no state with the coordinator.
 */
#include "dictation/completion/DictationFastPathCoordinator.h"

#include "platform/Log.h"
#include "text/TextPolisher.h"
#include "text/TextPolishingResults.h"
#include "text/TextTools.h"

#include <algorithm>
#include <chrono>
#include <limits>

namespace ploxen {

namespace {

// Whole milliseconds, truncated toward zero; a clock that ran backwards gives 0.
int fastPathMilliseconds(SteadyTime from, SteadyTime to)
{
    const auto span = std::chrono::duration_cast<std::chrono::milliseconds>(to - from).count();
    // The clamp works on `long long` before the narrowing, so a span too long for an `int` stops
    // at its maximum instead of wrapping.
    return int(std::clamp<long long>(span, 0, std::numeric_limits<int>::max()));
}

}  // namespace

DictationFastPathCoordinator::Operations DictationFastPathCoordinator::Operations::live()
{
    return over(TextPolisher::shared(), Clock::system());
}

DictationFastPathCoordinator::Operations DictationFastPathCoordinator::Operations::over(TextPolisher& polisher, const Clock& clock)
{
    Operations ops;
    ops.finalize = [&polisher](const DictationFastPathRequest& request) {
        return polisher.finalizePlainDictationDraft(request.rawText, request.corrections, request.dictionary, request.dictionaryMode,
                                                    request.allowSelfCorrectionCut, request.developerDictationModeEnabled, true);
    };
    ops.guardOutput = [&polisher](const DictationFastPathRequest& request, const TranscriptDraft& draft) {
        // These settings repeat what `finalize` passes to the polisher. A new request field that
        // influences the text has to go into both lambdas, or the guard would judge the draft by
        // other rules than those that built it.
        TextPolisher::PlainOutputGuardInput input;
        input.rawText = request.rawText;
        input.candidate = draft.finalText;
        input.corrections = request.corrections;
        input.dictionary = request.dictionary;
        input.dictionaryMode = request.dictionaryMode;
        input.allowSelfCorrectionCut = request.allowSelfCorrectionCut;
        input.developerDictationModeEnabled = request.developerDictationModeEnabled;
        input.precomputedDeterministicDraft = draft;
        return polisher.guardPlainDictationFinalOutput(input);
    };
    ops.now = [&clock] { return clock.now(); };
    return ops;
}

DictationFastPathCoordinator::DictationFastPathCoordinator(Operations operations) : operations_(std::move(operations)) {}

DictationFastPathOutcome DictationFastPathCoordinator::process(const DictationFastPathRequest& request) const
{
    const SteadyTime started = operations_.now();
    const TranscriptDraft finalized = operations_.finalize(request);
    const SteadyTime prepared = operations_.now();
    PlainDictationOutputGuardResult guarded = operations_.guardOutput(request, finalized);
    const SteadyTime ended = operations_.now();

    DictationFastPathOutcome outcome;
    outcome.draft = finalized.applyingFinalText(guarded.text);
    outcome.candidateText = finalized.finalText;
    outcome.deterministicPreparationMilliseconds = fastPathMilliseconds(started, prepared);
    outcome.egressGuardMilliseconds = fastPathMilliseconds(prepared, ended);
    // Measured from the two outer readings, not added up: 1.6 ms and 1.6 ms are stored as 1 and 1,
    // while the total is 3.
    outcome.deterministicStageMilliseconds = fastPathMilliseconds(started, ended);
    outcome.fallbackReason = std::move(guarded.fallbackReason);

    LogLine(QStringLiteral("[DictationFastPath]"))
        .kv(QStringLiteral("deterministic_prepare_ms"), outcome.deterministicPreparationMilliseconds)
        .kv(QStringLiteral("egress_guard_ms"), outcome.egressGuardMilliseconds)
        .kv(QStringLiteral("total_ms"), outcome.deterministicStageMilliseconds);
    return outcome;
}

namespace DictationFastPathHistoryPolicy {

QString visibleText(const QString& rawText, const std::optional<QString>& guardedFinalText)
{
    // Trimming serves the test only; a guarded text of " ok " is returned with its spaces.
    if (guardedFinalText && !TextTools::trimmed(*guardedFinalText).isEmpty())
        return *guardedFinalText;
    return rawText;
}

}  // namespace DictationFastPathHistoryPolicy

}  // namespace ploxen
