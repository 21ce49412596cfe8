// How a finished transform is shown: the first effect for each target, kind and source, the
// fallback after an injection that did not land, and what the presenter calls.

#include "commands/transform/TextTransformPresentation.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

using Kind = TextTransformKind;
using Source = TextTransformSource;
namespace Assembly = TextTransformPresentationAssembly;

// Leaves the capture metadata unset. Tests that depend on what the capture saw have to add it
// themselves.
PendingTextTransform pending(Kind kind, Source source, TextCommandDeliveryTarget target)
{
    PendingTextTransform transform;
    transform.kind = kind;
    transform.source = source;
    transform.sourceText = QStringLiteral("text");
    transform.deliveryTarget = target;
    return transform;
}

// What the presenter did with an effect, as one line.
QString shown(const TextTransformPresentationEffect& effect)
{
    // The callbacks append to this line instead of replacing it, so an effect shown in two places
    // would give a longer line and fail the comparison.
    QString line;
    // The callbacks are given by position: summary, workspace, panel. The last two have the same
    // signature, so swapping them would still compile; the prefix each one writes is what tells
    // them apart. The first string is left out of the line.
    TextTransformEffectPresenter presenter({[&](const ScreenSummaryDocument& d) { line += QStringLiteral("summary:") + d.title; },
                                            [&](const QString&, const QString& l, const QString& s) { line += QStringLiteral("workspace:%1:%2").arg(l, s); },
                                            [&](const QString&, const QString& l, const QString& s) { line += QStringLiteral("panel:%1:%2").arg(l, s); }});
    // An injection is not shown through a callback: apply hands it back for the caller to carry
    // out. The two flags print as 1 or 0.
    if (const auto inject = presenter.apply(effect))
        line = QStringLiteral("inject:%1:confirmed=%2:selection=%3")
                   .arg(inject->injectionMode == PloxenTextInjectionMode::replaceSelection ? QStringLiteral("replace") : QStringLiteral("append"))
                   .arg(inject->requireConfirmedEditableTarget)
                   .arg(inject->hasStrongSelectionEvidence);
    return line;
}

// Two results go through the same assembly: one with a summary document and one with only text
// from a command. The rows vary kind, source and target around them.
TEST(TextTransformPresentation, FirstEffects)
{
    const auto panel = TextCommandDeliveryTarget::panel;
    const auto inject = TextCommandDeliveryTarget::inject;
    const TextTransformCoordinatorResult withDocument{QStringLiteral("body"), ScreenSummaryDocument{QStringLiteral("Doc"), QStringLiteral("body")},
                                                      std::nullopt};
    const TextTransformCoordinatorResult fromCommand{QStringLiteral("text"), std::nullopt, TextTransformBackendPath::groqManaged};
    struct Case {
        TextTransformCoordinatorResult result;
        PendingTextTransform transform;
        QString shown;
    };
    // Without a document, a focused-document summary goes to the panel, while a selection summary
    // opens the workspace. Translation also depends on the source: a selection opens the
    // workspace, a spoken brief the panel. When injecting, the translated brief replaces without
    // selection evidence but demands a confirmed editable target; the email from a selection has
    // that evidence, appends, and needs no confirmation.
    const QList<Case> cases = {
        {withDocument, pending(Kind::summarize, Source::focusedDocument, panel), QStringLiteral("summary:Doc")},
        {fromCommand, pending(Kind::summarize, Source::focusedDocument, panel), QStringLiteral("panel:L:fnctrl-transform-panel-direct")},
        {fromCommand, pending(Kind::translate, Source::selection, panel), QStringLiteral("workspace:L:fnctrl-transform-summary-workspace-panel")},
        {fromCommand, pending(Kind::translate, Source::spokenBrief, panel), QStringLiteral("panel:L:fnctrl-transform-panel-direct")},
        {fromCommand, pending(Kind::rewrite, Source::screenOCR, panel), QStringLiteral("workspace:Rewrite:fnctrl-transform-summary-workspace-panel")},
        {fromCommand, pending(Kind::summarize, Source::selection, panel), QStringLiteral("workspace:Summary:fnctrl-transform-summary-workspace-panel")},
        {fromCommand, pending(Kind::translate, Source::spokenBrief, inject), QStringLiteral("inject:replace:confirmed=1:selection=0")},
        {fromCommand, pending(Kind::email, Source::selection, inject), QStringLiteral("inject:append:confirmed=0:selection=1")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shown(Assembly::initialEffect(c.result, c.transform, QStringLiteral("L"))), c.shown) << c.shown.toStdString();
}

// Only a field the capture saw as one-line gets the text flattened; a multi-line field, or one
// whose states said neither, gets it as the model wrote it.
TEST(TextTransformPresentation, OnlyAOneLineFieldGetsTheTextOnOneLine)
{
    // Holds everything flattening must deal with: heading marks, a blank line and a bullet. On one
    // line the marks are gone, the blank line leaves no empty part, and the three remaining pieces
    // are joined with " — ".
    const QString markdown = QStringLiteral("# Harbour report\n\n## Executive Overview\n- The pier reopens in May.");
    const TextTransformCoordinatorResult result{markdown, std::nullopt, TextTransformBackendPath::groqManaged};
    struct Case {
        std::optional<bool> capturedSingleLine;
        // Separates a capture that could not tell the field's type from no capture at all. Both
        // must leave the line breaks alone.
        bool withCapture;
        QString injected;
    };
    const QList<Case> cases = {
        {true, true, QStringLiteral("Harbour report — Executive Overview — The pier reopens in May.")},
        {false, true, markdown},
        {std::nullopt, true, markdown},
        {std::nullopt, false, markdown},
    };
    // A rewrite uses selection replacement delivery and a summary does not. Running both shows
    // that flattening depends on the field, not on the kind.
    for (const Kind kind : {Kind::summarize, Kind::rewrite}) {
        for (const Case& c : cases) {
            PendingTextTransform transform = pending(kind, Source::selection, TextCommandDeliveryTarget::inject);
            if (c.withCapture) {
                CapturedTextSnapshot captured(QStringLiteral("the harbour pier is closed"), QStringLiteral("Editor"), std::nullopt,
                                              CapturedTextPath::selection, CapturedTextMethod::accessibilitySelection, false);
                captured.fieldIsSingleLine = c.capturedSingleLine;
                transform.captureMetadata = captured;
            }
            // An unknown field type counts as not one-line, so the text is only reshaped on
            // positive evidence.
            EXPECT_EQ(Assembly::deliversIntoOneLineField(transform), c.capturedSingleLine.value_or(false));
            const TextTransformPresentationEffect effect = Assembly::initialEffect(result, transform, QStringLiteral("L"));
            // get_if gives a null pointer when the effect holds another alternative, so the
            // assertion must come before the text is read.
            const auto* inject = std::get_if<TextTransformInjectionPresentation>(&effect);
            ASSERT_TRUE(inject);
            EXPECT_EQ(inject->text, c.injected);
        }
    }
}

TEST(TextTransformPresentation, FallbacksTextsAndLabels)
{
    // A grammar correction whose injection did not land is shown in the panel. The disposition
    // changes only the last string, which keeps a failed injection distinct from a planned
    // fallback.
    TextTransformInjectionPresentation grammar;
    grammar.pendingTransform = pending(Kind::grammarCorrect, Source::selection, TextCommandDeliveryTarget::inject);
    grammar.panelLanguage = QStringLiteral("L");
    EXPECT_EQ(shown(Assembly::injectionFallbackEffect(grammar, TextTransformFallbackDisposition::failed)),
              QStringLiteral("panel:L:fnctrl-transform-injection-failed-panel-fallback"));
    EXPECT_EQ(shown(Assembly::injectionFallbackEffect(grammar, TextTransformFallbackDisposition::fallbackToPanel)),
              QStringLiteral("panel:L:fnctrl-transform-panel-fallback"));
    // A copy in which only the kind changes, so the move from panel to workspace below is due to
    // the kind alone.
    TextTransformInjectionPresentation rewrite = grammar;
    rewrite.pendingTransform.kind = Kind::rewrite;
    // In the workspace a rewrite is named as one, not by its language.
    EXPECT_EQ(shown(Assembly::injectionFallbackEffect(rewrite, TextTransformFallbackDisposition::failed)),
              QStringLiteral("workspace:Rewrite:fnctrl-transform-summary-workspace-failed"));
    EXPECT_EQ(shown(Assembly::injectionFallbackEffect(rewrite, TextTransformFallbackDisposition::panelPresented)),
              QStringLiteral("workspace:Rewrite:fnctrl-transform-summary-workspace"));
    const std::pair<Kind, const char*> labels[] = {{Kind::summarize, "Summary"}, {Kind::rewrite, "Rewrite"}, {Kind::translate, "German"}};
    // Only translation takes the language passed in as its label; summary and rewrite ignore
    // "German" and use fixed names.
    for (const auto& [kind, label] : labels)
        EXPECT_EQ(Assembly::summaryWorkspaceLabel(kind, QStringLiteral("German")), QString::fromUtf8(label));

    using Resolution = TextTransformHostDeliveryResolution;
    // A pending external delivery resolves to waiting and carries no fallback disposition, so
    // nothing is presented yet. A failed delivery resolves to a fallback and passes the failure
    // along.
    EXPECT_EQ(Assembly::hostDeliveryResolution(TextDeliveryDisposition::externalDeliveryPending),
              (Resolution{Resolution::Kind::awaitExternalDelivery, std::nullopt}));
    EXPECT_EQ(Assembly::hostDeliveryResolution(TextDeliveryDisposition::failed),
              (Resolution{Resolution::Kind::presentFallback, TextTransformFallbackDisposition::failed}));

    // For a translation the target language wins over the other language given: "German" beats
    // "en", and with neither the label is "Translation". A rewrite without a target shows the
    // second language, here "de".
    EXPECT_EQ(Assembly::panelLanguage(Kind::translate, std::nullopt, std::nullopt), QStringLiteral("Translation"));
    EXPECT_EQ(Assembly::panelLanguage(Kind::translate, QStringLiteral("German"), QStringLiteral("en")), QStringLiteral("German"));
    EXPECT_EQ(Assembly::panelLanguage(Kind::rewrite, std::nullopt, QStringLiteral("de")), QStringLiteral("de"));
    // Analysis has its own progress text but shares the word "summary" in its failure message, so
    // the two strings cannot be derived from one name.
    EXPECT_EQ(Assembly::processingStatus(Kind::analyze), QStringLiteral("Analyzing..."));
    EXPECT_EQ(Assembly::failureMessage(Kind::analyze), QStringLiteral("Couldn't finish summary"));
}

}  // namespace
}  // namespace ploxen
