/*
 * Converts routes, backends and text origins to and from their stored strings, and decides the
 * origin of a text and the dictionary mode. Each enum has one table that serves both directions,
 * so writing and reading cannot drift apart. The two resolve functions hold no state and depend on
 * their arguments alone.
 */
#include "records/DictationProcessingRoute.h"

#include "platform/RawValues.h"

#include <array>
#include <utility>

namespace ploxen {

namespace {

// A new route needs a row here and a larger size. Too many rows do not compile, but with too few
// the rest are zero-filled: the first enumerator paired with a null string. Changing a string
// makes DictationProcessingRecord::decode refuse records stored with the old one.
constexpr std::array<std::pair<DictationProcessingRoute, const char*>, 12> kRoutes{
    {{DictationProcessingRoute::thoughtAwareUtilityBlocked, "thought_aware_utility_blocked"},
     {DictationProcessingRoute::stage0FastPath, "stage0_fast_path"},
     {DictationProcessingRoute::stage0UltraFastPath, "stage0_ultra_fast_path"},
     {DictationProcessingRoute::localDecisionsOnly, "long_cleanup"},
     {DictationProcessingRoute::brenvikCleanup, "cloud_pro_cleanup"},
     {DictationProcessingRoute::thoughtAware, "smart_dictation_thought_aware"},
     {DictationProcessingRoute::smartStructured, "smart_dictation_long_structured"},
     {DictationProcessingRoute::codingIntent, "coding_intent"},
     {DictationProcessingRoute::utilityIntent, "utility_intent"},
     {DictationProcessingRoute::fullPolish, "full_polish"},
     {DictationProcessingRoute::unknownModel, "unknown_llm"},
     {DictationProcessingRoute::other, "other"}}};
constexpr std::array<std::pair<DictationProcessingBackend, const char*>, 2> kBackends{
    {{DictationProcessingBackend::local, "local"}, {DictationProcessingBackend::cloud, "cloud"}}};
constexpr std::array<std::pair<FinalizedTextOrigin, const char*>, 4> kOrigins{
    {{FinalizedTextOrigin::dictation, "dictation"},
     {FinalizedTextOrigin::utilityCommand, "utilityCommand"},
     {FinalizedTextOrigin::research, "research"},
     {FinalizedTextOrigin::assistantCommand, "assistantCommand"}}};

}  // namespace

QString toString(DictationProcessingRoute route) { return rawValue(kRoutes, route); }
std::optional<DictationProcessingRoute> dictationProcessingRouteFromString(const QString& raw)
{
    return caseForRawValue(kRoutes, raw);
}

QString toString(DictationProcessingBackend backend) { return rawValue(kBackends, backend); }
std::optional<DictationProcessingBackend> dictationProcessingBackendFromString(const QString& raw)
{
    return caseForRawValue(kBackends, raw);
}

QString toString(FinalizedTextOrigin origin) { return rawValue(kOrigins, origin); }
std::optional<FinalizedTextOrigin> finalizedTextOriginFromString(const QString& raw)
{
    return caseForRawValue(kOrigins, raw);
}

namespace FinalizedTextOrigins {

FinalizedTextOrigin resolve(bool isDictationMode, bool hasUtilityIntent, bool hasResearchIntent,
                            bool isAssistantCommandMode)
{
    // The order of the tests settles overlaps. With both a research intent and assistant command
    // mode the result is research; with all four flags false it falls through to utilityCommand.
    if (hasResearchIntent)
        return FinalizedTextOrigin::research;
    if (isAssistantCommandMode)
        return FinalizedTextOrigin::assistantCommand;
    // A utility intent overrides dictation mode, so dictating a utility request yields
    // utilityCommand.
    if (isDictationMode && !hasUtilityIntent)
        return FinalizedTextOrigin::dictation;
    return FinalizedTextOrigin::utilityCommand;
}

}  // namespace FinalizedTextOrigins

namespace DictationDictionaryModePolicy {

// The parameter is unnamed because the result does not depend on it.
DictionaryMode resolve(bool /*isDictationInputMode*/) { return DictionaryMode::preserveAndNearMiss; }

}  // namespace DictationDictionaryModePolicy

}  // namespace ploxen
