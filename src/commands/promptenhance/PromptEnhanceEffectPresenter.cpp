/*
 * Translates a coordinator outcome into log lines, toasts and a receipt for the host.
 * applyEnhancingStatus belongs to the time the enhancer is working, apply to its outcome, and
 * applyDeferredPresentation to the moment after the history entry is written. The presenter
 * remembers nothing between these calls: the receipt itself carries the texts to show later. An
 * operation left empty is skipped.
 */
#include "commands/promptenhance/PromptEnhanceEffectPresenter.h"

#include "platform/Log.h"

namespace ploxen {

PromptEnhanceEffectPresenter PromptEnhanceEffectPresenter::live(
    std::function<void(const QString& text, const QString& stage)> updateProcessingStatus, std::function<void(const QString& text)> showToast,
    std::function<void(const QString& text, double seconds)> showHint)
{
    Operations ops;
    ops.updateProcessingStatus = std::move(updateProcessingStatus);
    ops.showToast = std::move(showToast);
    ops.showHint = std::move(showHint);
    // Logs the metadata alone, never the enhanced text.
    ops.logEnhancement = [](const PromptEnhanceExecutionMetadata& m) {
        LogLine(QStringLiteral("[Ploxen][PROMPT_ENHANCE]"), QStringLiteral("🪄"))
            .text(QStringLiteral("backend=%1 provider=%2 model=%3 route=%4").arg(m.backend, m.provider, m.model, m.route));
    };
    ops.logFailure = [](const QString& message) {
        LogLine(QStringLiteral("[Ploxen]"), QStringLiteral("⚠️")).text(QStringLiteral("Prompt enhance failed: ") + message);
    };
    return PromptEnhanceEffectPresenter(std::move(ops));
}

void PromptEnhanceEffectPresenter::applyEnhancingStatus() const
{
    if (ops_.updateProcessingStatus)
        ops_.updateProcessingStatus(QStringLiteral("Enhancing prompt..."), QStringLiteral("prompt_enhance"));
}

PromptEnhanceEffectPresenter::Receipt PromptEnhanceEffectPresenter::apply(const PromptEnhanceCoordinatorOutcome& outcome) const
{
    using Kind = PromptEnhanceCoordinatorOutcome::Kind;
    switch (outcome.kind) {
    case Kind::enhanced: {
        // An enhanced outcome without a result becomes an empty text with empty metadata instead
        // of a read from an empty optional; delivery is still requested.
        const PromptEnhancementResult result = outcome.result.value_or(PromptEnhancementResult{});
        if (ops_.logEnhancement)
            ops_.logEnhancement(result.metadata);
        return Receipt{Receipt::Kind::requiresHostDelivery, std::nullopt, PromptEnhanceDeliveryPresentation{result.text, result.metadata}};
    }
    case Kind::failed:
        // The enhancer's own message goes to the log only; the toast below has a fixed wording.
        if (ops_.logFailure)
            ops_.logFailure(outcome.message);
        // Whatever failed, the local rung is what the user can mend.
        if (ops_.showToast)
            ops_.showToast(QStringLiteral("Local Prompt Enhancer unavailable. Check local model."));
        return Receipt{Receipt::Kind::requiresHostCompletion, std::nullopt, std::nullopt};
    // Leaves the switch for the shared return below, which any kind without a case of its own
    // would reach as well.
    case Kind::missingSource: break;
    }
    // Nothing is shown yet, since the history entry comes first. The first three fields are all
    // strings, so swapping them would compile unnoticed: history text, toast, hint, then the
    // hint's 2.8 seconds.
    return Receipt{Receipt::Kind::requiresHistoryCompletion,
                   PromptEnhanceMissingSourcePresentation{QStringLiteral("Prompt enhance requested but no source text was available."),
                                                          QStringLiteral("Select text or say prompt content after the enhancer trigger"),
                                                          QStringLiteral("Try: prompt enhance refactor this task description"), 2.8},
                   std::nullopt};
}

void PromptEnhanceEffectPresenter::applyDeferredPresentation(const Receipt& receipt) const
{
    // Other receipts pass through without effect, so the host may call this for any of them.
    // Nothing marks a receipt as shown: a second call repeats the toast and hint.
    if (receipt.kind != Receipt::Kind::requiresHistoryCompletion || !receipt.missingSource)
        return;
    if (ops_.showToast)
        ops_.showToast(receipt.missingSource->toast);
    if (ops_.showHint)
        ops_.showHint(receipt.missingSource->hint, receipt.missingSource->hintDuration);
}

}  // namespace ploxen
