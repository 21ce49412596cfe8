/*
 * Translates the outcome of a research run, or of a follow-up to one, into data for the
 * presentation: a final text, flags about what took place, and an effect that describes what to
 * show. Both entry points switch on the outcome's kind, fill one effect and append it at the end;
 * a cancelled follow-up is the exception and yields no effect. Nothing is displayed, inserted or
 * saved here, so the caller has to carry the effects out.
 */
#include "research/ResearchPresentationAssembly.h"

#include "text/MarkdownPlainText.h"

namespace ploxen {

namespace {

using PrimaryOutcome = ResearchPrimaryFlowOutcome;
using PrimaryEffect = ResearchPrimaryPresentationEffect;

// "1 result", "3 results".
QString counted(qsizetype count, const QString& one)
{
    // Only 1 is singular, so zero reads "0 results". The noun must be one that takes a plain "s".
    return QString::number(count) + QLatin1Char(' ') + one + (count == 1 ? QString() : QStringLiteral("s"));
}

// The order of the tests decides: structured news wins over a how-to intent, and a how-to intent
// over the direct workspace. Three papers on "heat pumps" shown as news give "Research (News):
// heat pumps (3 results)".
QString lookupTitle(const ResearchIntent& intent, const ResearchLookupExecutionResult& result, ResearchLookupPresentation presentation)
{
    const qsizetype count = result.papers.size();
    if (presentation == ResearchLookupPresentation::structuredNews)
        return QStringLiteral("Research (News): %1 (%2)").arg(intent.topic, counted(count, QStringLiteral("result")));
    // A search's results page found among them is no source.
    if (intent.intentKind == ResearchIntentKind::howTo)
        return QStringLiteral("How-To: %1 (%2)").arg(intent.topic, counted(withoutSearchResultsPages(result.papers).size(), QStringLiteral("source")));
    // Shown as its summary, the lookup counts what its window counts: the sources the summary
    // rests on (results that only point at a search page are none), else every result found.
    if (presentation == ResearchLookupPresentation::directWorkspace) {
        // A summary that lists sources supplies its own count. Otherwise the results pages are
        // filtered out first: five papers, one of them such a page, give "4 sources", where the
        // plain lookup title below would say "5 results".
        const qsizetype sources = result.summaryDocument && !result.summaryDocument->sources.isEmpty()
                                      ? result.summaryDocument->countedSources()
                                      : withoutSearchResultsPages(result.papers).size();
        return QStringLiteral("Research (%1): %2 (%3)").arg(displayName(intent.source), intent.topic, counted(sources, QStringLiteral("source")));
    }
    // Passing all the values to one arg call fills the places in a single pass, so a topic that
    // itself contains "%3" stays as typed.
    return QStringLiteral("Research (%1): %2 (%3)").arg(displayName(intent.source), intent.topic, counted(count, QStringLiteral("result")));
}

// Builds a complete effect, so assigning it over an existing one drops what was set there. A plain
// answer or warning leaves the two stale arguments at their defaults; both recovery outcomes pass
// a reason, and the generic one also sets the failed flag.
PrimaryEffect cycleAnswer(const QString& topic, FactualAnswer answer, std::optional<QString> staleReason = std::nullopt, bool staleFailed = false)
{
    PrimaryEffect effect;
    effect.kind = PrimaryEffect::Kind::presentCycleAnswer;
    effect.topic = topic;
    effect.answer = std::move(answer);
    effect.staleFinalizeReason = std::move(staleReason);
    effect.staleFinalizeFailed = staleFailed;
    return effect;
}

// The toast has its own fixed text; both callers put the outcome's message into finalText instead.
PrimaryEffect errorToast(const QString& text)
{
    PrimaryEffect effect;
    effect.kind = PrimaryEffect::Kind::showErrorToast;
    effect.message = text;
    return effect;
}

}  // namespace

// hasCloudAccess affects only the notch flag of a plain answer. The local guide and the lookup set
// that flag outright, and a failure sets it by whether a guide came with it.
ResearchPrimaryPresentationAssemblyResult ResearchPresentationAssembly::primary(const ResearchPrimaryFlowOutcome& outcome, bool hasCloudAccess)
{
    const QString& topic = outcome.intent.topic;
    ResearchPrimaryPresentationAssemblyResult result;
    result.didResearch = true;
    PrimaryEffect effect;
    // Kept only by the kinds that fill this effect in place. Branches that assign the value of
    // cycleAnswer or errorToast replace it whole and carry a topic or a message instead.
    effect.intent = outcome.intent;
    switch (outcome.kind) {
    case PrimaryOutcome::Kind::localHowTo:
        result.finalText = QStringLiteral("How-To: ") + topic + QStringLiteral(" (local guide)");
        result.didShowExpandedNotch = true;
        effect.kind = PrimaryEffect::Kind::presentLocalHowTo;
        effect.guide = outcome.guide;
        break;
    case PrimaryOutcome::Kind::cloudWarning:
        result.finalText = outcome.message;
        // The same message becomes the final text either way; a request for an article gets a
        // toast, any other a warning-styled answer in which the topic stands as the question.
        if (outcome.article) {
            effect = errorToast(QStringLiteral("Research needs cloud access"));
        } else {
            FactualAnswer warning;
            warning.question = topic;
            warning.answer = outcome.message;
            warning.style = FactualAnswer::Style::warning;
            effect = cycleAnswer(topic, warning);
        }
        break;
    case PrimaryOutcome::Kind::answer:
        result.finalText = outcome.finalText;
        result.didShowExpandedNotch = hasCloudAccess;
        // An outcome without an answer yields a default-constructed one, so the unset optional is
        // never read.
        effect = cycleAnswer(topic, outcome.answer.value_or(FactualAnswer{}));
        break;
    case PrimaryOutcome::Kind::article:
        result.finalText = QStringLiteral("Article: ") + topic;
        effect.kind = PrimaryEffect::Kind::presentArticle;
        effect.text = outcome.text;
        effect.sources = outcome.sources;
        break;
    case PrimaryOutcome::Kind::structuredBrief:
        result.finalText = QStringLiteral("Research Brief: ") + topic;
        effect.kind = PrimaryEffect::Kind::presentBrief;
        effect.document = outcome.document;
        effect.sources = outcome.sources;
        break;
    case PrimaryOutcome::Kind::articleUnavailable:
        result.finalText = outcome.message;
        effect = errorToast(QStringLiteral("Long-form research failed"));
        break;
    case PrimaryOutcome::Kind::lookup: {
        const ResearchLookupExecutionResult lookup = outcome.lookup.value_or(ResearchLookupExecutionResult{});
        result.finalText = lookupTitle(outcome.intent, lookup, outcome.presentation);
        result.didShowExpandedNotch = true;
        effect.kind = PrimaryEffect::Kind::presentLookup;
        effect.lookup = lookup;
        effect.presentation = outcome.presentation;
        break;
    }
    case PrimaryOutcome::Kind::recoveredAnswer:
        result.finalText = QStringLiteral("Answer: ") + topic;
        // The route's text goes into the middle of the reason, which tells apart recoveries that
        // came by different routes.
        effect = cycleAnswer(topic, outcome.answer.value_or(FactualAnswer{}),
                             QStringLiteral("recover_") + toString(outcome.route) + QStringLiteral("_answer_stale"));
        break;
    case PrimaryOutcome::Kind::genericAnswerFallback:
        result.finalText = QStringLiteral("Answer: ") + topic;
        effect = cycleAnswer(topic, outcome.answer.value_or(FactualAnswer{}), QStringLiteral("recover_generic_answer_stale"), true);
        break;
    case PrimaryOutcome::Kind::openWebFallback:
        result.finalText = QStringLiteral("Answer: ") + topic;
        effect.kind = PrimaryEffect::Kind::openWebFallback;
        effect.topic = topic;
        break;
    case PrimaryOutcome::Kind::failed:
        // A failure counts as research only when a guide came with it, which overrides the true
        // set at the top. The final text is not set here; reason and message travel in the effect.
        result.didResearch = outcome.guide.has_value();
        result.didShowExpandedNotch = outcome.guide.has_value();
        effect.kind = PrimaryEffect::Kind::presentFailure;
        effect.reason = outcome.reason;
        effect.message = outcome.message;
        effect.guide = outcome.guide;
        break;
    }
    // The effect is not used again, so its documents, guides and lists can be moved instead of
    // copied.
    result.effects.append(std::move(effect));
    return result;
}

// canReplaceSelection and intoOneLineField matter only for a document outcome: the first allows
// the text to go into the selection, the second flattens it for a field without line breaks.
ResearchPresentationAssemblyResult ResearchPresentationAssembly::followUp(const ResearchFollowUpOutcome& outcome, bool canReplaceSelection,
                                                                          bool intoOneLineField)
{
    using Kind = ResearchFollowUpOutcome::Kind;
    using FollowUpEffect = ResearchPresentationEffect;
    ResearchPresentationAssemblyResult result;
    // Leaves before any field is set, so the caller gets a default result with an empty effect
    // list and has nothing to show.
    if (outcome.kind == Kind::cancelled)
        return result;
    FollowUpEffect effect;
    result.didResearch = outcome.kind != Kind::unavailable;
    // An unavailable follow-up leaves the final text unset and gives its message and hint through
    // the effect.
    if (outcome.kind != Kind::unavailable)
        result.finalText = outcome.finalText;
    switch (outcome.kind) {
    case Kind::unavailable:
        effect.kind = FollowUpEffect::Kind::unavailable;
        effect.message = outcome.message;
        effect.hint = outcome.hint;
        break;
    case Kind::document: {
        const ResearchFollowUpDocumentOutput output = outcome.output.value_or(ResearchFollowUpDocumentOutput{});
        // Replaces the outcome's own final text set above; for a document the output's text is the
        // one that counts.
        result.finalText = output.finalText;
        // Both the output's wish and the caller's permission are needed. If either is missing, the
        // document is presented with its clipboard text and the toast for copying, not the one for
        // inserting.
        if (output.shouldReplaceSelection && canReplaceSelection) {
            effect.kind = FollowUpEffect::Kind::replaceSelection;
            // A one-line field would keep the summary's Markdown marks and lose its line breaks.
            effect.text = intoOneLineField ? MarkdownPlainText::oneLine(output.clipboardText) : output.clipboardText;
            effect.source = output.injectionSource;
            effect.toast = output.insertedToast;
        } else {
            effect.kind = FollowUpEffect::Kind::presentDocument;
            effect.document = output.document;
            effect.clipboardText = output.clipboardText;
            effect.toast = output.copiedToast;
        }
        break;
    }
    case Kind::warningAnswer:
        effect.kind = FollowUpEffect::Kind::presentAnswer;
        effect.topic = outcome.topic;
        effect.answer = outcome.answer;
        break;
    case Kind::howTo:
        effect.kind = FollowUpEffect::Kind::presentHowTo;
        effect.topic = outcome.topic;
        effect.guide = outcome.guide;
        effect.results = outcome.results;
        effect.clipboardText = outcome.clipboardText;
        effect.toast = QStringLiteral("Step-by-step copied");
        break;
    case Kind::saveNote:
        effect.kind = FollowUpEffect::Kind::saveNote;
        // Only the text is handed over. The toast is already worded as a success, so it holds true
        // only once the note has been stored.
        effect.text = outcome.noteText;
        effect.toast = QStringLiteral("Research saved to notes");
        break;
    // The early return has dealt with this kind; naming it keeps a switch without a default from
    // drawing a warning about an unhandled enumerator.
    case Kind::cancelled: break;
    }
    result.effects.append(std::move(effect));
    return result;
}

}  // namespace ploxen
