#pragma once

// Whether a finished dictation may later be rewritten in place by a spoken decision: the context
// of the external place it is delivered to (the decision buffer's scope, the exact replacement
// target, the text before the cursor), or none. Where none is had, the buffer of earlier
// dictations is emptied, so a later decision never reaches text of another place. Each decision
// is logged with its reason. Main thread.

#include "delivery/RecentExternalDictationContext.h"
#include "input/capture/ExactTextReplacementTarget.h"

#include <functional>
#include <optional>

namespace ploxen {

struct RecentDictationDecisionInputs {
    bool autoInject = false;
    bool isPlainTriggerKeyDictation = false;
    bool hasUtilityDispatchIntent = false;
    bool isSmartThoughtAware = false;
};

struct RecentDictationDecisionOperations {
    // One of the application's own inputs takes the text.
    std::function<bool()> shouldInjectIntoActivePloxenInput;
    // The focused editable place captured when the recording started.
    std::function<std::optional<ExactTextReplacementTarget>()> capturedExternalDeliveryTarget;
    // A strict capture of the focused external place now.
    std::function<std::optional<RecentExternalDictationContext>()> captureRecentExternalDictationContext;
    std::function<void()> resetDecisionBuffer;
};

namespace RecentDictationDecisionContext {
std::optional<RecentExternalDictationContext> resolve(const RecentDictationDecisionInputs& inputs,
                                                      const RecentDictationDecisionOperations& operations);
}

}  // namespace ploxen
