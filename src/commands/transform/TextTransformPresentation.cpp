/*
 * Decides how a finished transform reaches the user: as a screen summary, a summary workspace, a
 * generated panel or an injection into a field. initialEffect makes the first choice from the
 * delivery target, kind and source, and TextTransformEffectPresenter::apply shows the effect or
 * hands an injection back to its caller. hostDeliveryResolution reads the disposition of such a
 * delivery, and when it asks for a fallback, its disposition is what injectionFallbackEffect takes
 * to build a panel from the same presentation. The assembly functions keep no state; the presenter
 * works through its callbacks.
 */
#include "commands/transform/TextTransformPresentation.h"

#include "delivery/TextDelivery.h"
#include "text/MarkdownPlainText.h"

namespace ploxen {

namespace TextTransformPresentationAssembly {

// The switch has no default, so a compiler that warns about unhandled enumerators can point out a
// newly added kind. The empty return serves only values outside the enum.
QString processingStatus(TextTransformKind kind)
{
    switch (kind) {
    case TextTransformKind::email: return QStringLiteral("Writing email...");
    case TextTransformKind::translate: return QStringLiteral("Translating...");
    case TextTransformKind::grammarCorrect: return QStringLiteral("Correcting grammar...");
    case TextTransformKind::analyze: return QStringLiteral("Analyzing...");
    case TextTransformKind::summarize: return QStringLiteral("Summarizing...");
    case TextTransformKind::rewrite: return QStringLiteral("Refining text...");
    case TextTransformKind::generate: return QStringLiteral("Writing draft...");
    }
    return {};
}

QString failureMessage(TextTransformKind kind)
{
    switch (kind) {
    case TextTransformKind::email: return QStringLiteral("Couldn't draft email");
    case TextTransformKind::translate: return QStringLiteral("Couldn't finish translation");
    case TextTransformKind::grammarCorrect: return QStringLiteral("Grammar fix failed");
    case TextTransformKind::analyze:
    case TextTransformKind::summarize: return QStringLiteral("Couldn't finish summary");
    case TextTransformKind::rewrite: return QStringLiteral("Couldn't rewrite text");
    case TextTransformKind::generate: return QStringLiteral("Couldn't write draft");
    }
    return {};
}

// Picks the panel's heading, which is a language only for some kinds. A translation prefers the
// language asked for over the one reported: target "French" with result "German" gives "French",
// no target gives "German", and neither gives "Translation". Only presence is tested, so an
// optional holding an empty string yields an empty heading.
QString panelLanguage(TextTransformKind kind, const std::optional<QString>& targetLanguage, const std::optional<QString>& resultLanguage)
{
    switch (kind) {
    case TextTransformKind::email: return QStringLiteral("Email");
    case TextTransformKind::translate:
        return targetLanguage ? *targetLanguage : resultLanguage ? *resultLanguage : QStringLiteral("Translation");
    case TextTransformKind::grammarCorrect: return resultLanguage.value_or(QStringLiteral("Corrected"));
    case TextTransformKind::analyze: return QStringLiteral("Analysis");
    case TextTransformKind::summarize: return QStringLiteral("Summary");
    case TextTransformKind::rewrite: return resultLanguage.value_or(QStringLiteral("Result"));
    case TextTransformKind::generate: return QStringLiteral("Draft");
    }
    return {};
}

// Summaries and rewrites get fixed labels whatever the panel language says. Of the kinds that open
// the workspace, that leaves translation, which keeps its heading, such as "German".
QString summaryWorkspaceLabel(TextTransformKind kind, const QString& panelLanguage)
{
    switch (kind) {
    case TextTransformKind::summarize: return TextDelivery::summaryLabel;
    case TextTransformKind::rewrite: return TextDelivery::rewriteLabel;
    default: return panelLanguage;
    }
}

// A rewrite opens the workspace from any source, a translation or summary only when it came from a
// selection. Both the direct panel road and the injection fallback ask here, so a change moves
// both.
bool shouldOpenSummaryWorkspace(TextTransformKind kind, TextTransformSource source)
{
    switch (kind) {
    case TextTransformKind::rewrite: return true;
    case TextTransformKind::translate:
    case TextTransformKind::summarize: return source == TextTransformSource::selection;
    case TextTransformKind::email:
    case TextTransformKind::grammarCorrect:
    case TextTransformKind::analyze:
    case TextTransformKind::generate: break;
    }
    return false;
}

// No capture metadata, or metadata that doesn't know whether the field is single-line, counts as a
// field with several lines, and the text then keeps its Markdown.
bool deliversIntoOneLineField(const PendingTextTransform& pending)
{
    return pending.captureMetadata && pending.captureMetadata->fieldIsSingleLine.value_or(false);
}

// Panel delivery is settled first and returns early; what follows that block prepares an
// injection. The panel road ignores capture metadata, so its text is never flattened to one line.
TextTransformPresentationEffect initialEffect(const TextTransformCoordinatorResult& result, const PendingTextTransform& pending,
                                              const QString& panelLanguage)
{
    if (pending.deliveryTarget == TextCommandDeliveryTarget::panel) {
        const bool screenSource = pending.source == TextTransformSource::screenOCR || pending.source == TextTransformSource::focusedDocument
                                  || pending.source == TextTransformSource::windowScreenshot;
        // The document view needs both a document and a screen source. A spoken brief summarised
        // from a screenshot has a document too, but goes on to the generated panel with the plain
        // text.
        if (result.summaryDocument && screenSource)
            return *result.summaryDocument;
        if (shouldOpenSummaryWorkspace(pending.kind, pending.source))
            return TextTransformSummaryWorkspace{
                {result.text, summaryWorkspaceLabel(pending.kind, panelLanguage), QStringLiteral("fnctrl-transform-summary-workspace-panel")}};
        return TextTransformGeneratedPanel{{result.text, panelLanguage, QStringLiteral("fnctrl-transform-panel-direct")}};
    }
    TextTransformInjectionPresentation presentation;
    // A one-line field would take Markdown's marks and line breaks as they are.
    presentation.text = deliversIntoOneLineField(pending) ? MarkdownPlainText::oneLine(result.text) : result.text;
    // Email, analysis, summary and draft are appended, so they leave the existing text in place.
    presentation.injectionMode = TextTransforms::usesSelectionReplacementDelivery(pending.kind) ? PloxenTextInjectionMode::replaceSelection
                                                                                               : PloxenTextInjectionMode::append;
    presentation.allowPloxenInputInjection = pending.captureMetadata && pending.captureMetadata->isPloxenOwned;
    // Replacing without a selection as the source is the risky case, as nothing captured shows
    // what would be overwritten. A rewrite of the focused document sets this flag; a rewrite of a
    // selection does not, nor does an appended email from any source.
    presentation.requireConfirmedEditableTarget =
        presentation.injectionMode == PloxenTextInjectionMode::replaceSelection && pending.source != TextTransformSource::selection;
    presentation.hasStrongSelectionEvidence = pending.source == TextTransformSource::selection;
    presentation.captureMetadata = pending.captureMetadata;
    // The whole transform travels along because injectionFallbackEffect gets only this
    // presentation and needs the kind and source to choose a panel.
    presentation.pendingTransform = pending;
    presentation.panelLanguage = panelLanguage;
    return presentation;
}

// Gives the text a place to appear when the injection did not take it. The delivery target is not
// consulted again, so the effect is always a workspace or a generated panel and never another
// injection.
TextTransformPresentationEffect injectionFallbackEffect(const TextTransformInjectionPresentation& presentation,
                                                        TextTransformFallbackDisposition disposition)
{
    const PendingTextTransform& pending = presentation.pendingTransform;
    if (shouldOpenSummaryWorkspace(pending.kind, pending.source)) {
        // The source string records why the panel opened. panelPresented keeps the bare name, and
        // the other two dispositions add a suffix: a failed rewrite gives
        // "fnctrl-transform-summary-workspace-failed".
        QString source = QStringLiteral("fnctrl-transform-summary-workspace");
        if (disposition == TextTransformFallbackDisposition::fallbackToPanel)
            source += QStringLiteral("-fallback");
        else if (disposition == TextTransformFallbackDisposition::failed)
            source += QStringLiteral("-failed");
        return TextTransformSummaryWorkspace{{presentation.text, summaryWorkspaceLabel(pending.kind, presentation.panelLanguage), source}};
    }
    // These names don't follow the suffix pattern above, so each one is assigned whole.
    QString source = QStringLiteral("fnctrl-transform-panel");
    if (disposition == TextTransformFallbackDisposition::fallbackToPanel)
        source = QStringLiteral("fnctrl-transform-panel-fallback");
    else if (disposition == TextTransformFallbackDisposition::failed)
        source = QStringLiteral("fnctrl-transform-injection-failed-panel-fallback");
    return TextTransformGeneratedPanel{{presentation.text, presentation.panelLanguage, source}};
}

// Reduces the delivery's outcome to one of three next steps. The second member is set only with
// presentFallback, so check the kind before reading it.
TextTransformHostDeliveryResolution hostDeliveryResolution(TextDeliveryDisposition disposition)
{
    using Kind = TextTransformHostDeliveryResolution::Kind;
    switch (disposition) {
    case TextDeliveryDisposition::injectedIntoPloxenInput:
    case TextDeliveryDisposition::injectedIntoExternalApp: return {Kind::completeInjection, std::nullopt};
    // Neither finished nor failed: no fallback disposition is given while the external delivery is
    // still open.
    case TextDeliveryDisposition::externalDeliveryPending: return {Kind::awaitExternalDelivery, std::nullopt};
    case TextDeliveryDisposition::panelPresented: return {Kind::presentFallback, TextTransformFallbackDisposition::panelPresented};
    case TextDeliveryDisposition::fallbackToPanel: return {Kind::presentFallback, TextTransformFallbackDisposition::fallbackToPanel};
    case TextDeliveryDisposition::failed: break;
    }
    // Shared by the failed case and any value no case names, so an unexpected disposition still
    // leads to a panel with the text.
    return {Kind::presentFallback, TextTransformFallbackDisposition::failed};
}

}  // namespace TextTransformPresentationAssembly

// An injection is not carried out here: the receipt holds the presentation, and delivering it is
// up to the caller. The other effects go to their callback at once and return nullopt. An unset
// callback is skipped, so nullopt means there is nothing to inject, not that something was shown.
TextTransformEffectPresenter::Receipt TextTransformEffectPresenter::apply(const TextTransformPresentationEffect& effect) const
{
    if (const auto* inject = std::get_if<TextTransformInjectionPresentation>(&effect))
        return *inject;
    if (const auto* document = std::get_if<ScreenSummaryDocument>(&effect)) {
        if (ops_.presentScreenSummary)
            ops_.presentScreenSummary(*document);
    } else if (const auto* workspace = std::get_if<TextTransformSummaryWorkspace>(&effect)) {
        if (ops_.presentSummaryWorkspace)
            ops_.presentSummaryWorkspace(workspace->text, workspace->panelLanguage, workspace->source);
    } else if (const auto* panel = std::get_if<TextTransformGeneratedPanel>(&effect)) {
        if (ops_.presentGeneratedPanel)
            ops_.presentGeneratedPanel(panel->text, panel->panelLanguage, panel->source);
    }
    return std::nullopt;
}

}  // namespace ploxen
