#include "research/ResearchEffectPresenters.h"

namespace ploxen {

QCoro::Task<ResearchFollowUpEffectPresenter::Receipt> ResearchFollowUpEffectPresenter::apply(ResearchPresentationEffect effect) const
{
    using Kind = ResearchPresentationEffect::Kind;
    const Operations ops = ops_;  // the presenter may be gone when the answer panel returns
    switch (effect.kind) {
    case Kind::unavailable:
        ops.showToast(effect.message);
        if (effect.hint)
            ops.showHint(*effect.hint, kHintSeconds);
        break;
    case Kind::replaceSelection:
        // The clipboard holds the text before it goes in, so a refused insertion can be pasted.
        ops.writeClipboard(effect.text);
        ops.injectText(effect.text);
        co_return Receipt{Receipt::Kind::requiresCycleCompletion, effect.source, effect.toast};
    case Kind::presentDocument:
        ops.writeClipboard(effect.clipboardText);
        ops.presentDocument(effect.document.value_or(ResearchSummaryDocument{}));
        ops.markOverlaySuccess();
        ops.showToast(effect.toast);
        break;
    case Kind::presentAnswer: {
        // Named first: an aggregate temporary in a full-expression with co_await is unsafe here.
        const FactualAnswer answer = effect.answer.value_or(FactualAnswer{});
        QCoro::Task<void> presenting = ops.presentAnswer(effect.topic, answer);
        co_await std::move(presenting);
        break;
    }
    case Kind::presentHowTo:
        ops.writeClipboard(effect.clipboardText);
        ops.presentHowTo(effect.topic, effect.guide.value_or(HowToGuide{}), effect.results);
        ops.markOverlaySuccess();
        ops.showToast(effect.toast);
        break;
    case Kind::saveNote:
        // "Saved" only for a note that exists.
        if (!ops.saveNote(effect.text)) {
            ops.showToast(kNoteNotSavedMessage);
            break;
        }
        ops.markOverlaySuccess();
        ops.showContextualToast(effect.toast);
        break;
    }
    co_return Receipt{};
}

void ResearchFollowUpEffectPresenter::applyDeferredPresentation(const Receipt& receipt) const
{
    if (receipt.kind == Receipt::Kind::requiresCycleCompletion)
        ops_.showToast(receipt.deferredToast);
}

}  // namespace ploxen
