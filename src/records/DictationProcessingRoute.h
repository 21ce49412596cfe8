#pragma once

// The small values that name what happens to a dictation between recognition and delivery: the
// processing route and its plan, the transcription backend, where the delivered text came from,
// and the personal-dictionary mode of dictation. Raw values are stored in history records and
// read back, so they are fixed exactly, including the two that do not follow their case names.

#include "records/PolishRequest.h"

#include <QString>

#include <optional>

namespace ploxen {

enum class DictationProcessingRoute {
    thoughtAwareUtilityBlocked,  // "thought_aware_utility_blocked"
    stage0FastPath,              // "stage0_fast_path"
    stage0UltraFastPath,         // "stage0_ultra_fast_path"
    localDecisionsOnly,          // "long_cleanup"
    brenvikCleanup,              // "cloud_pro_cleanup"
    thoughtAware,                // "smart_dictation_thought_aware"
    smartStructured,             // "smart_dictation_long_structured"
    codingIntent,                // "coding_intent"
    utilityIntent,               // "utility_intent"
    fullPolish,                  // "full_polish"
    unknownModel,                // "unknown_llm"
    other,                       // "other": failed or blocked dictations
};

QString toString(DictationProcessingRoute route);
// Exactly one of the twelve raw values (case-sensitive, untrimmed).
std::optional<DictationProcessingRoute> dictationProcessingRouteFromString(const QString& raw);

struct DictationRoutePlan {
    DictationProcessingRoute route = DictationProcessingRoute::other;
    bool requiresModelProcessing = false;

    friend bool operator==(const DictationRoutePlan&, const DictationRoutePlan&) = default;
};

enum class DictationProcessingBackend { local, cloud };

QString toString(DictationProcessingBackend backend);
std::optional<DictationProcessingBackend> dictationProcessingBackendFromString(const QString& raw);

// Where the delivered text came from. Raw values equal the case names; no JSON form.
enum class FinalizedTextOrigin { dictation, utilityCommand, research, assistantCommand };

QString toString(FinalizedTextOrigin origin);
std::optional<FinalizedTextOrigin> finalizedTextOriginFromString(const QString& raw);

namespace FinalizedTextOrigins {
// First match wins: research, assistant command, plain dictation without a utility intent, else a
// utility command.
FinalizedTextOrigin resolve(bool isDictationMode, bool hasUtilityIntent, bool hasResearchIntent,
                            bool isAssistantCommandMode);
}  // namespace FinalizedTextOrigins

namespace DictationDictionaryModePolicy {
// Dictation always keeps exact entries and near misses, whatever the input mode.
DictionaryMode resolve(bool isDictationInputMode);
}  // namespace DictationDictionaryModePolicy

}  // namespace ploxen
