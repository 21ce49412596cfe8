#pragma once

// One spoken prompt enhancement: chooses the text to enhance (a body spoken after the trigger,
// the selection taken with the recording, or the selection read now) and runs the enhancer on
// it. Never fails: the outcome is the enhanced prompt, the enhancer's failure message, or the
// lack of any source. A value type over its operations. Main thread.

#include "commands/PromptEnhanceIntentDetector.h"
#include "commands/promptenhance/EnhancedPromptChecks.h"
#include "platform/Result.h"

#include <qcoro6/qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace ploxen {

class PromptEnhancer;
class CaptureReader;

struct PromptEnhanceCoordinatorRequest {
    PromptEnhanceIntentMatch match;
    QString rawText;
    QString normalizedCommandText;
    std::optional<QString> selectedText;
    std::optional<QString> outputLanguageHint;
    friend bool operator==(const PromptEnhanceCoordinatorRequest&, const PromptEnhanceCoordinatorRequest&) = default;
};

struct PromptEnhanceCoordinatorOutcome {
    enum class Kind { enhanced, failed, missingSource };
    Kind kind = Kind::missingSource;
    std::optional<PromptEnhancementResult> result;  // enhanced
    QString message;                                 // failed
    // The text enhanced was the selection (taken with the recording or read now), not words said.
    bool madeFromSelection = false;
    friend bool operator==(const PromptEnhanceCoordinatorOutcome&, const PromptEnhanceCoordinatorOutcome&) = default;
};

class PromptEnhanceCoordinator {
public:
    struct Operations {
        // The selection of the application in front, with the clipboard fallback; none when it
        // could not be read within its budget.
        std::function<QCoro::Task<std::optional<QString>>()> captureSelection;
        std::function<QCoro::Task<Result<PromptEnhancementResult, QString>>(QString source, std::optional<QString> outputLanguageHint)>
            enhance;
        // The capture reader and the enhancer with every rung allowed; a null enhancer fails
        // every enhancement, a null reader finds no selection.
        static Operations live(CaptureReader* reader, PromptEnhancer* enhancer);
    };

    explicit PromptEnhanceCoordinator(Operations operations) : ops_(std::move(operations)) {}

    // `onEnhancing` is called once, just before the enhancer starts.
    QCoro::Task<PromptEnhanceCoordinatorOutcome> execute(PromptEnhanceCoordinatorRequest request,
                                                         std::function<void()> onEnhancing = {}) const;

private:
    Operations ops_;
};

}  // namespace ploxen
