#include "research/ResearchEffectPresenters.h"

#include "platform/Log.h"
#include "research/WebSearchLink.h"
#include "settings/WriteConfirmation.h"
#include "text/TextTools.h"

namespace ploxen {

QCoro::Task<ResearchFollowUpEffectPresenter::Receipt> ResearchFollowUpEffectPresenter::apply(ResearchPresentationEffect effect) const
{
    using Kind = ResearchPresentationEffect::Kind;
    const Operations ops = ops_;  // the presenter may be gone when the answer panel returns
    // Text that came back empty is a failure: copying it would wipe the clipboard for nothing.
    const bool carriesText = effect.kind == Kind::replaceSelection || effect.kind == Kind::presentDocument || effect.kind == Kind::presentHowTo;
    const QString& carried = effect.kind == Kind::replaceSelection ? effect.text : effect.clipboardText;
    if (carriesText && TextTools::trimmed(carried).isEmpty()) {
        ops.showToast(kNothingToCopyMessage);
        co_return Receipt{};
    }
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
    case Kind::saveNote: {
        // "Saved" only for a note that exists and reached the disk; the store writes a refused
        // one again.
        if (!ops.saveNote(effect.text)) {
            ops.showToast(kNoteNotSavedMessage);
            break;
        }
        QCoro::Task<bool> writing = WriteConfirmation::reachedDisk(ops.notesWritten);
        const bool written = co_await std::move(writing);
        if (!written) {
            ops.showToast(WriteConfirmation::noteNotWrittenMessage);
            break;
        }
        ops.markOverlaySuccess();
        ops.showContextualToast(effect.toast);
        break;
    }
    }
    co_return Receipt{};
}

void ResearchFollowUpEffectPresenter::applyDeferredPresentation(const Receipt& receipt) const
{
    if (receipt.kind == Receipt::Kind::requiresCycleCompletion)
        ops_.showToast(receipt.deferredToast);
}

namespace {

using PrimaryPresenter = ResearchPrimaryEffectPresenter;

const QString kResearchBriefWorkspaceSource = QStringLiteral("brief_workspace");

bool repeatsRecentResearchPresentation(const PrimaryPresenter::Operations& ops, const QString& topic, const QString& source)
{
    return ops.repeatsRecentPresentation && ops.repeatsRecentPresentation(topic, source);
}

// The overlay once results are shown: back to its mini pill when it carried the research status,
// else its AI presentation hidden, the notch owning it.
void settleOverlay(const PrimaryPresenter::Context& context, const PrimaryPresenter::Operations& ops)
{
    if (context.showOverlayResearchStatus)
        ops.resetOverlayToMini();
    else
        ops.hideOverlayAIPresentation();
}

void presentHowToPanel(const PrimaryPresenter::Context& context, const PrimaryPresenter::Operations& ops, const QString& topic,
                       const HowToGuide& guide)
{
    PrimaryPresenter::PanelRequest request;
    request.topic = topic;
    request.displayMode = ResearchDisplayMode::howToSteps;
    request.howToGuide = guide;
    request.onOpenDocument = [open = ops.openHowToWorkspace, topic, guide] { open(topic, guide, {}); };
    request.onDidPresent = context.onResearchPresented;
    ops.presentPanel(request);
}

PrimaryPresenter::Receipt applyLookup(const PrimaryPresenter::Context& context, const PrimaryPresenter::Operations& ops,
                                      const ResearchIntent& intent, const ResearchLookupExecutionResult& lookup,
                                      ResearchLookupPresentation presentation)
{
    using Receipt = PrimaryPresenter::Receipt;
    const QString& topic = intent.topic;
    const QList<PaperResult>& results = lookup.papers;
    if (context.showOverlayResearchStatus) {
        ops.presentProcessingStatus(intent.intentKind == ResearchIntentKind::howTo ? QStringLiteral("Suggesting...") : QStringLiteral("Ranking..."),
                                    QStringLiteral("research_suggesting"));
    }
    if (context.shouldShowResearchNotchProgress)
        ops.markNotchReady();
    ops.storeResearchSession(intent, results);

    if (presentation == ResearchLookupPresentation::directWorkspace) {
        // Without a summary, the notes of the results found are the brief, and its sources: a
        // search's results page is neither.
        const QList<PaperResult> sources = withoutSearchResultsPages(results);
        ResearchSummaryDocument document = lookup.summaryDocument.value_or(ResearchSummaryDocument{
            QStringLiteral("Research Brief: ") + topic, ops.researchNotes(topic, sources), int(sources.size()), std::nullopt, std::nullopt});
        if (document.sources.isEmpty())
            document.sources = sources;
        if (!repeatsRecentResearchPresentation(ops, topic, kResearchBriefWorkspaceSource) && ops.presentBrief(topic, document, results)
            && ops.keepAnswer)
            ops.keepAnswer(topic, document.body, document.sources);
        return Receipt{Receipt::Kind::directWorkspaceAttempted, {}, false, int(results.size())};
    }

    const bool guideMode = presentation == ResearchLookupPresentation::panel && intent.intentKind == ResearchIntentKind::howTo;
    PrimaryPresenter::PanelRequest request;
    request.topic = topic;
    request.results = results;
    request.displayMode = guideMode ? ResearchDisplayMode::howToSteps : ResearchDisplayMode::resultsList;
    request.howToGuide = guideMode ? lookup.howToGuide : std::nullopt;
    if (lookup.searchURL)
        request.onOpenSearch = [open = ops.openURL, url = *lookup.searchURL] { open(url); };
    if (request.displayMode == ResearchDisplayMode::howToSteps && request.howToGuide) {
        request.onOpenDocument = [open = ops.openHowToWorkspace, topic, guide = *request.howToGuide, results] { open(topic, guide, results); };
    } else {
        request.onOpenDocument = [open = ops.openResultsWorkspace, topic, results] { open(topic, results); };
    }
    request.onDidPresent = context.onResearchPresented;
    if (context.shouldShowResearchNotchProgress)
        ops.presentExpandedResearch(request);
    else
        ops.presentPanel(request);
    settleOverlay(context, ops);
    ops.logResearchSuccess(int(results.size()));
    return Receipt{};
}

}  // namespace

QCoro::Task<ResearchPrimaryEffectReceipt> ResearchPrimaryEffectPresenter::apply(ResearchPrimaryPresentationEffect effect) const
{
    using Kind = ResearchPrimaryPresentationEffect::Kind;
    // Copies: the presenter may be gone when the answer panel returns.
    const Context ctx = context;
    const Operations ops = operations;
    switch (effect.kind) {
    case Kind::presentLocalHowTo:
        presentHowToPanel(ctx, ops, effect.intent.topic, effect.guide.value_or(HowToGuide{}));
        settleOverlay(ctx, ops);
        break;
    case Kind::showErrorToast:
        ops.setOverlayError();
        ops.showOverlayToast(effect.message);
        break;
    case Kind::presentCycleAnswer: {
        const FactualAnswer answer = effect.answer.value_or(FactualAnswer{});
        QCoro::Task<bool> presenting = ops.presentAnswer(effect.topic, answer);
        const bool presented = co_await std::move(presenting);
        if (!presented && effect.staleFinalizeReason)
            co_return Receipt{Receipt::Kind::answerFallbackFinalization, *effect.staleFinalizeReason, effect.staleFinalizeFailed, 0};
        break;
    }
    case Kind::presentArticle:
        if (!repeatsRecentResearchPresentation(ops, effect.intent.topic, QStringLiteral("article_workspace")))
            ops.presentArticle(effect.intent.topic, effect.text, effect.sources);
        break;
    case Kind::presentBrief:
        if (!repeatsRecentResearchPresentation(ops, effect.intent.topic, kResearchBriefWorkspaceSource))
            ops.presentBrief(effect.intent.topic, effect.document.value_or(ResearchSummaryDocument{}), effect.sources);
        break;
    case Kind::presentLookup:
        co_return applyLookup(ctx, ops, effect.intent, effect.lookup.value_or(ResearchLookupExecutionResult{}), effect.presentation);
    case Kind::openWebFallback:
        if (const std::optional<QUrl> url = WebSearchLink::url(effect.topic))
            ops.openURL(*url);
        if (ops.compactPresentationEnabled())
            ops.cancelNotchPresentation();
        ops.resetOverlayToMini();
        break;
    case Kind::presentFailure:
        ops.logResearchFailure(effect.reason);
        if (ctx.showOverlayResearchStatus && effect.reason != ResearchFailurePolicy::Reason::cancelled)
            ops.showVisibleFailure(effect.message, kVisibleFailureSeconds);
        if (effect.guide) {
            presentHowToPanel(ctx, ops, effect.intent.topic, *effect.guide);
            break;
        }
        if (ctx.shouldShowResearchNotchProgress)
            ops.cancelNotchPresentation();
        co_return Receipt{Receipt::Kind::failedWithoutFallback};
    }
    co_return Receipt{};
}

void ResearchPrimaryEffectPresenter::applyDeferredPresentation(const Receipt& receipt) const
{
    if (receipt.kind != Receipt::Kind::directWorkspaceAttempted)
        return;
    settleOverlay(context, operations);
    operations.logResearchSuccess(receipt.resultCount);
}

void ResearchPrimaryEffectPresenter::logSuccess(int resultCount)
{
    LogLine(QStringLiteral("[Ploxen]"), QStringLiteral("📚"))
        .text(QStringLiteral("Research success -> presentation shown (%1 results)").arg(resultCount));
}

void ResearchPrimaryEffectPresenter::logFailure(ResearchFailurePolicy::Reason reason)
{
    LogLine(QStringLiteral("[Ploxen]"), QStringLiteral("📚")).text(QStringLiteral("Research failed reason=") + ResearchFailurePolicy::toString(reason));
}

}  // namespace ploxen
