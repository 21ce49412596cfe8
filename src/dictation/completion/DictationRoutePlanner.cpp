/*
 * Chooses the processing route by running ordered tests in routeFor, where the first match wins,
 * and plan pairs that route with the caller's own model flag.
 */
#include "dictation/completion/DictationRoutePlanner.h"

namespace ploxen::DictationRoutePlanner {

namespace {

DictationProcessingRoute routeFor(const DictationRouteInputs& in)
{
    using Route = DictationProcessingRoute;
    if (in.shouldBlockMixedThoughtAwareUtility)
        return Route::thoughtAwareUtilityBlocked;
    // Ends the search whenever no model pass is needed, so intent or polish flags set alongside
    // have no effect.
    if (!in.requiresModelProcessing)
        return in.shouldUseUltraFastCloudDelivery ? Route::stage0UltraFastPath : Route::stage0FastPath;
    if (in.shouldPreferSmartStructuredDictation)
        return in.isThoughtAwareDictation ? Route::thoughtAware : Route::smartStructured;
    if (in.shouldRunCloudProCleanup)
        return Route::brenvikCleanup;
    if (in.shouldRunLongCleanup)
        return Route::localDecisionsOnly;
    if (in.hasCodingIntent)
        return Route::codingIntent;
    if (in.hasUtilityIntent)
        return Route::utilityIntent;
    if (in.hasPolish)
        return Route::fullPolish;
    return Route::unknownModel;
}

}  // namespace

DictationRoutePlan plan(const DictationRouteInputs& inputs)
{
    // The flag is copied, not derived from the route, so a blocked dictation can carry either
    // value.
    return {routeFor(inputs), inputs.requiresModelProcessing};
}

}  // namespace ploxen::DictationRoutePlanner
