/*
 * Runs one clean-up request through the processing service and turns the answer, a failure or a
 * cancellation into a single outcome. `process` awaits the service through a wrapper that converts
 * exceptions into failed answers. A failure then leads to a block, a skip or a deterministic
 * draft, while a success passes the plain-dictation checks and the optional file-mention
 * annotation. The service and the text steps are reached through the `Operations` functions,
 * either supplied to the constructor or bound by `live`. Cancellation is tested on both sides of
 * the await, because it can arrive while the coroutine is suspended.
 */
#include "dictation/DictationPostProcessingCoordinator.h"

#include "platform/MainThread.h"
#include "text/DeveloperFileMentionFormatter.h"
#include "text/TextPolisher.h"

#include <exception>
#include <utility>

namespace ploxen {

using Outcome = DictationPostProcessingCoordinatorOutcome;

QString toString(Outcome::Kind kind)
{
    switch (kind) {
    case Outcome::Kind::processed: return QStringLiteral("processed");
    case Outcome::Kind::deterministicFallback: return QStringLiteral("deterministicFallback");
    case Outcome::Kind::blocked: return QStringLiteral("blocked");
    case Outcome::Kind::skippedAfterFailure: return QStringLiteral("skippedAfterFailure");
    case Outcome::Kind::cancelled: return QStringLiteral("cancelled");
    }
    // Reached only by a value outside the enum. Without a default label, compilers can warn when a
    // new case has no name here.
    return {};
}

DictationPostProcessingCoordinator::Operations
DictationPostProcessingCoordinator::Operations::live(std::shared_ptr<DictationProcessingService> processingService)
{
    if (!processingService)
        processingService = DictationProcessingService::makeDefault();
    Operations ops;
    // The lambda holds a shared pointer, so each copy of the operations keeps the service alive.
    ops.process = [service = std::move(processingService)](DictationProcessingExecutionRequest request,
                                                           CancellationToken token) {
        return service->process(std::move(request), std::move(token));
    };
    // A later decision's rewrite of earlier turns is judged as a thought-aware answer: no grounded
    // names and no model context beyond what the texts themselves carry.
    ops.thoughtAwareSafetyFallbackReason = [](const QString& input, const QString& validationInput, const QString& output,
                                              const std::optional<QMap<QString, QString>>& dictionary) {
        return TextPolisher::shared().thoughtAwareSafetyFallbackReason(input, validationInput, output, dictionary, {}, std::nullopt);
    };
    ops.guardPlainOutput = [](const QString& rawText, const QString& candidate, const PolishRequest& polishRequest,
                              bool isThoughtAware) {
        TextPolisher::PlainOutputGuardInput input;
        input.rawText = rawText;
        input.candidate = candidate;
        input.corrections = polishRequest.corrections;
        input.dictionary = polishRequest.dictionary;
        input.dictionaryMode = polishRequest.dictionaryMode;
        // Plain text gets no self-correction cut here, matching the false that `process` passes to
        // the fallback for plain dictation.
        input.allowSelfCorrectionCut = false;
        // For any other dictation the intent keeps the default of the guard's input type.
        if (isThoughtAware)
            input.transformationIntent = DictationFormattingIntent::thoughtAware;
        input.groundedNameCandidates = polishRequest.groundedNameCandidates;
        input.developerDictationModeEnabled = polishRequest.executionSnapshot.developerDictationModeEnabled;
        return TextPolisher::shared().guardPlainDictationFinalOutput(input);
    };
    ops.finalizeFallback = [](const QString& rawText, const PolishRequest& polishRequest, bool allowSelfCorrectionCut) {
        return TextPolisher::shared().finalizePlainDictationDraft(
            rawText, polishRequest.corrections, polishRequest.dictionary, polishRequest.dictionaryMode, allowSelfCorrectionCut,
            polishRequest.executionSnapshot.developerDictationModeEnabled, true);
    };
    ops.annotateCodingOutput = [](const QString& text) { return DeveloperFileMentionFormatter::annotateFileMentions(text); };
    return ops;
}

DictationPostProcessingCoordinator::DictationPostProcessingCoordinator(
    std::shared_ptr<DictationProcessingService> processingService, std::optional<Operations> operations)
    : operations(operations ? std::move(*operations) : Operations::live(std::move(processingService)))
{
}

namespace {

// The service's answer, with an escaped exception turned into an engine failure so that `process`
// never fails.
DictationProcessingTask awaitService(const DictationPostProcessingCoordinator::Operations& ops,
                                     DictationProcessingExecutionRequest request, CancellationToken token)
{
    // Stays empty when the thrown object is not a std::exception; the answer is still a failure,
    // only without a message.
    QString escaped;
    try {
        // The await sits inside the try, so an exception thrown while starting the operation and
        // one raised after a suspension are both caught.
        co_return co_await ops.process(std::move(request), std::move(token));
    } catch (const std::exception& e) {
        escaped = QString::fromUtf8(e.what());
    } catch (...) {
    }
    co_return DictationProcessingAnswer(failure(DictationProcessingError::engine(escaped)));
}

}  // namespace

QCoro::Task<Outcome> DictationPostProcessingCoordinator::process(DictationPostProcessingCoordinatorRequest request,
                                                                CancellationToken token) const
{
    assertMainThread("DictationPostProcessingCoordinator::process");
    if (token.isCancelled())
        co_return Outcome::cancelled();

    // A copy in this frame keeps the operations (and the service they retain) alive across the
    // await, even if the coordinator goes away meanwhile.
    const Operations ops = operations;
    // These references point into `request`, a by-value parameter stored in the coroutine frame,
    // so they remain valid after the suspension. Taking `request` by reference would lose that.
    const DictationProcessingExecutionRequest& execution = request.executionRequest;
    const QString& rawTranscript = execution.processingRequest.rawTranscript;
    const PolishRequest& polishRequest = execution.polishRequest;

    // The execution and the token go in as copies because both are read again after the await. The
    // wrapper holds `ops` only by reference, which works because this frame outlives the awaited
    // task.
    auto answer = co_await awaitService(ops, execution, token);

    if (!answer.ok()) {
        // Checked here too: a service that fails because it was cancelled must not lead to a
        // fallback paste for a dictation nobody wants any more.
        if (token.isCancelled())
            co_return Outcome::cancelled();
        const QString reason = answer.error().failureReason();
        // Tested before `autoInject`, so a failed plain thought-aware dictation is blocked even
        // when automatic paste is on.
        if (execution.isPlainDictation && request.isThoughtAwareDictation)
            co_return Outcome::blocked(reason);
        if (!request.autoInject)
            co_return Outcome::skippedAfterFailure(reason);
        // The last argument permits a self-correction cut only when the execution is not plain
        // dictation.
        TranscriptDraft fallback = ops.finalizeFallback(rawTranscript, polishRequest, !execution.isPlainDictation);
        if (request.hasCodingIntent)
            fallback = fallback.applyingFinalText(ops.annotateCodingOutput(fallback.finalText));
        co_return Outcome::deterministicFallback(std::move(fallback), reason);
    }

    // The service may also finish normally after a cancellation, so the success road needs its own
    // test.
    if (token.isCancelled())
        co_return Outcome::cancelled();

    const DictationProcessingExecutionResult& result = answer.value();
    QString workingText = result.draft.finalText;
    std::optional<TextModelRun> textModel = result.textModel;

    // Other kinds of execution skip both checks below and keep the service's text and model.
    if (execution.isPlainDictation) {
        if (const auto& context = request.laterDecisionSafetyContext) {
            // Earlier text and new words are joined by a line break: "Meet at 5" and "make it 6"
            // become "Meet at 5\nmake it 6".
            const QString input = context->expectedVisibleText + QLatin1Char('\n') + rawTranscript;
            if (auto refusal = ops.thoughtAwareSafetyFallbackReason(input, context->replacementText,
                                                                    result.draft.finalText, polishRequest.dictionary))
                co_return Outcome::blocked(QStringLiteral("later_decision_egress_") + *refusal);
            workingText = context->replacementText;
            // The replacement comes from the request and not from the service's answer, so no
            // model may be named as its source.
            textModel.reset();
        } else {
            const PlainDictationOutputGuardResult guarded =
                ops.guardPlainOutput(rawTranscript, result.draft.finalText, polishRequest, request.isThoughtAwareDictation);
            // Thought-aware dictation stops at any guard reason, before the guard's text is used.
            // Other dictation continues with that text.
            if (guarded.fallbackReason && request.isThoughtAwareDictation)
                co_return Outcome::blocked(QStringLiteral("egress_") + *guarded.fallbackReason);
            workingText = guarded.text;
            // A reason means the guard did not keep the model's answer, so the model is dropped
            // from the outcome.
            if (guarded.fallbackReason)
                textModel.reset();
        }
    }

    // Annotation comes after the guards, so they judge the text before mention marks are added to
    // it.
    if (request.hasCodingIntent)
        workingText = ops.annotateCodingOutput(workingText);
    // The source and fallback reason are the service's own, even where a check above changed the
    // text or dropped the model.
    co_return Outcome::processed(result.draft.applyingFinalText(workingText), result.source, result.fallbackReason, textModel);
}

}  // namespace ploxen
