#include "records/PolishRequest.h"

#include "platform/RawValues.h"

#include <array>
#include <utility>

namespace ploxen {

namespace {

constexpr std::array<std::pair<DictionaryMode, const char*>, 3> kDictionaryModes{
    {{DictionaryMode::none, "none"},
     {DictionaryMode::preserveExactOnly, "preserveExactOnly"},
     {DictionaryMode::preserveAndNearMiss, "preserveAndNearMiss"}}};
constexpr std::array<std::pair<CloudDictationCleanupInputLane, const char*>, 3> kLanes{
    {{CloudDictationCleanupInputLane::current, "current"},
     {CloudDictationCleanupInputLane::raw, "raw"},
     {CloudDictationCleanupInputLane::minimal, "minimal"}}};

}  // namespace

QString toString(DictionaryMode mode) { return rawValue(kDictionaryModes, mode); }
std::optional<DictionaryMode> dictionaryModeFromString(const QString& raw) { return caseForRawValue(kDictionaryModes, raw); }

QString toString(CloudDictationCleanupInputLane lane) { return rawValue(kLanes, lane); }
std::optional<CloudDictationCleanupInputLane> cloudDictationCleanupInputLaneFromString(const QString& raw)
{
    return caseForRawValue(kLanes, raw);
}

}  // namespace ploxen
