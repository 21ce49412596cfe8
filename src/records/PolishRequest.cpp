/*
 * Gives the two enums of a polish request their raw strings, both directions reading the same
 * table so that they cannot drift apart. The rest picks cloud configurations by task profile and
 * derives changed copies of a request.
 */
#include "records/PolishRequest.h"

#include "platform/RawValues.h"

#include <array>
#include <utility>

namespace ploxen {

namespace {

// The array size must follow the number of rows: a size too large compiles and leaves a trailing
// pair with a null name.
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

const TextPolishingExecutionSnapshot& TextPolishingExecutionSnapshot::deterministicOnly()
{
    // The struct's default values already mean no local model and empty cloud lists. The one
    // shared instance is built on first use and lives until the program ends.
    static const TextPolishingExecutionSnapshot snapshot;
    return snapshot;
}

// The reference points into this snapshot, so it must not outlive it.
const QList<CloudTextChatConfiguration>& TextPolishingExecutionSnapshot::cloudConfigurations(CloudTextTaskProfile profile) const
{
    switch (profile) {
    case CloudTextTaskProfile::dictationCleanup: return dictationCleanupCloudConfigurations;
    case CloudTextTaskProfile::fastTransform: return fastTransformCloudConfigurations;
    case CloudTextTaskProfile::longForm: return longFormCloudConfigurations;
    }
    // Reached only by a value outside the enum.
    return dictationCleanupCloudConfigurations;
}

PolishRequest PolishRequest::withGroundedNameCandidates(QStringList candidates) const
{
    PolishRequest copy = *this;
    copy.groundedNameCandidates = std::move(candidates);
    return copy;
}

}  // namespace ploxen
