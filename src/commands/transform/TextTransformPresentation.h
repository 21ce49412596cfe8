#pragma once

// How a finished transform is shown: injected where the user works (replacing the selection or at
// the cursor), a screen summary opened as a document, a text in the summary workspace, or a text in
// the generated-text panel; the status and failure texts of each kind, the panel's language label,
// and what shows when an injection did not land. The assembly is pure; the presenter applies an
// effect through the host's operations and says whether the host still has to inject. The source
// tags ("fnctrl-transform-panel-direct") are a log format.

#include "commands/transform/TextTransformModel.h"
#include "records/DeliveryResults.h"
#include "records/PloxenTextInjectionMode.h"

#include <QString>

#include <functional>
#include <optional>
#include <variant>

namespace ploxen {

struct TextTransformInjectionPresentation {
    QString text;
    PloxenTextInjectionMode injectionMode = PloxenTextInjectionMode::append;
    bool allowPloxenInputInjection = false;
    bool requireConfirmedEditableTarget = false;
    bool hasStrongSelectionEvidence = false;
    std::optional<CapturedTextSnapshot> captureMetadata;
    PendingTextTransform pendingTransform;
    QString panelLanguage;
};

struct TextTransformPanelText {
    QString text;
    QString panelLanguage;
    QString source;
    friend bool operator==(const TextTransformPanelText&, const TextTransformPanelText&) = default;
};
struct TextTransformSummaryWorkspace : TextTransformPanelText {};
struct TextTransformGeneratedPanel : TextTransformPanelText {};

using TextTransformPresentationEffect =
    std::variant<TextTransformInjectionPresentation, ScreenSummaryDocument, TextTransformSummaryWorkspace, TextTransformGeneratedPanel>;

enum class TextTransformFallbackDisposition { fallbackToPanel, panelPresented, failed };

struct TextTransformHostDeliveryResolution {
    enum class Kind { presentFallback, completeInjection, awaitExternalDelivery };
    Kind kind = Kind::completeInjection;
    std::optional<TextTransformFallbackDisposition> disposition;  // for presentFallback
    friend bool operator==(const TextTransformHostDeliveryResolution&, const TextTransformHostDeliveryResolution&) = default;
};

namespace TextTransformPresentationAssembly {
QString processingStatus(TextTransformKind kind);
QString failureMessage(TextTransformKind kind);
QString panelLanguage(TextTransformKind kind, const std::optional<QString>& targetLanguage, const std::optional<QString>& resultLanguage);
bool shouldOpenSummaryWorkspace(TextTransformKind kind, TextTransformSource source);
// The label a transformed selection takes to the summary workspace: a translation's language, or
// the name of the document it is ("Summary", "Rewrite").
QString summaryWorkspaceLabel(TextTransformKind kind, const QString& panelLanguage);
// Whether the transform's text goes into a field its capture saw as a one-line field.
bool deliversIntoOneLineField(const PendingTextTransform& pending);
// The effect's text goes into the field as it is, except into a one-line field, which gets it as
// plain text on one line (MarkdownPlainText).
TextTransformPresentationEffect initialEffect(const TextTransformCoordinatorResult& result, const PendingTextTransform& pending,
                                              const QString& panelLanguage);
TextTransformPresentationEffect injectionFallbackEffect(const TextTransformInjectionPresentation& presentation,
                                                        TextTransformFallbackDisposition disposition);
TextTransformHostDeliveryResolution hostDeliveryResolution(TextDeliveryDisposition disposition);
}  // namespace TextTransformPresentationAssembly

class TextTransformEffectPresenter {
public:
    struct Operations {
        std::function<void(const ScreenSummaryDocument& document)> presentScreenSummary;
        std::function<void(const QString& text, const QString& panelLanguage, const QString& source)> presentSummaryWorkspace;
        std::function<void(const QString& text, const QString& panelLanguage, const QString& source)> presentGeneratedPanel;
    };
    // The host injects the presentation's text itself; every other effect is applied here.
    using Receipt = std::optional<TextTransformInjectionPresentation>;

    explicit TextTransformEffectPresenter(Operations operations) : ops_(std::move(operations)) {}
    Receipt apply(const TextTransformPresentationEffect& effect) const;

private:
    Operations ops_;
};

}  // namespace ploxen
