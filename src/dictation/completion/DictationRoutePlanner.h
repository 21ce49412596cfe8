#pragma once

// How a finished transcript that is to become typed text is processed: the deterministic fast
// path (with its ultra-fast variant for short cloud transcripts) or one of the model routes. Pure;
// no state, no logging.

#include "records/DictationProcessingRoute.h"

namespace ploxen {

// What the completion driver knows about one dictation when it plans its route.
struct DictationRouteInputs {
    bool shouldBlockMixedThoughtAwareUtility = false;  // thought notes mixed with a utility command
    bool shouldUseUltraFastCloudDelivery = false;      // a short cloud transcript, delivered at once
    bool requiresModelProcessing = false;              // a language-model pass is needed
    bool shouldPreferSmartStructuredDictation = false;
    bool isThoughtAwareDictation = false;              // the preferred smart formatting is thought-aware
    bool shouldRunCloudProCleanup = false;             // the automatic cloud clean-up runs
    bool shouldRunLongCleanup = false;                 // a long-dictation clean-up trigger fired
    bool hasCodingIntent = false;
    bool hasUtilityIntent = false;                     // a utility dispatch intent exists
    bool hasPolish = false;                            // the effective polish level is not off

    friend bool operator==(const DictationRouteInputs&, const DictationRouteInputs&) = default;
};

namespace DictationRoutePlanner {

// The first rule that holds: the mixed-utility block (even without a model pass), then the fast
// paths when no model pass is needed, then smart formatting, cloud clean-up, long clean-up,
// coding, utility, polish, else an unknown model route. Never `other`. The plan's
// `requiresModelProcessing` is the input's.
DictationRoutePlan plan(const DictationRouteInputs& inputs);

}  // namespace DictationRoutePlanner

}  // namespace ploxen
