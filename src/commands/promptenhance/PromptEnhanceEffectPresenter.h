#pragma once

// What the user sees of one spoken prompt enhancement: the working status, the log line of the
// rung that answered or of the failure, the failure's toast, and for a command with nothing to
// enhance the toast and hint shown once the history entry says so. It returns a receipt telling
// the host what is still its to do: deliver the enhanced text, complete the history entry (then
// call `applyDeferredPresentation`), or end the command. A value type over its operations. Main
// thread.

#include "commands/promptenhance/PromptEnhanceCoordinator.h"

#include <QString>

#include <functional>
#include <optional>

namespace ploxen {

struct PromptEnhanceMissingSourcePresentation {
    QString historyText;
    QString toast;
    QString hint;
    double hintDuration = 0;
    friend bool operator==(const PromptEnhanceMissingSourcePresentation&, const PromptEnhanceMissingSourcePresentation&) = default;
};

struct PromptEnhanceDeliveryPresentation {
    // The result panel's language label, and the source tags of a delivery into the target and
    // of the panel shown instead.
    static inline const QString panelLanguage = QStringLiteral("Prompt");
    static inline const QString successSource = QStringLiteral("prompt-enhance");
    static inline const QString panelSource = QStringLiteral("prompt-enhance-panel-fallback");

    QString text;
    PromptEnhanceExecutionMetadata metadata;
    friend bool operator==(const PromptEnhanceDeliveryPresentation&, const PromptEnhanceDeliveryPresentation&) = default;
};

class PromptEnhanceEffectPresenter {
public:
    struct Operations {
        std::function<void(const QString& text, const QString& stage)> updateProcessingStatus;
        std::function<void(const QString& text)> showToast;
        std::function<void(const QString& text, double seconds)> showHint;
        std::function<void(const PromptEnhanceExecutionMetadata&)> logEnhancement;
        std::function<void(const QString& message)> logFailure;
    };

    struct Receipt {
        enum class Kind { requiresHistoryCompletion, requiresHostDelivery, requiresHostCompletion };
        Kind kind = Kind::requiresHostCompletion;
        std::optional<PromptEnhanceMissingSourcePresentation> missingSource;  // requiresHistoryCompletion
        std::optional<PromptEnhanceDeliveryPresentation> delivery;            // requiresHostDelivery
        friend bool operator==(const Receipt&, const Receipt&) = default;
    };

    // The presenter over the host's status, toast and hint, writing the enhancement's own log
    // lines.
    static PromptEnhanceEffectPresenter live(std::function<void(const QString& text, const QString& stage)> updateProcessingStatus,
                                             std::function<void(const QString& text)> showToast,
                                             std::function<void(const QString& text, double seconds)> showHint);

    explicit PromptEnhanceEffectPresenter(Operations operations) : ops_(std::move(operations)) {}

    void applyEnhancingStatus() const;
    Receipt apply(const PromptEnhanceCoordinatorOutcome& outcome) const;
    // After the host wrote the history entry: the missing source's toast and hint.
    void applyDeferredPresentation(const Receipt& receipt) const;

private:
    Operations ops_;
};

}  // namespace ploxen
