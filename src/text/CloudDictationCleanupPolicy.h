#pragma once

// The cloud clean-up of a dictation transcribed in the cloud: whether it runs or the dictation is
// delivered at once, its tier, model, time-out and token budget, the text and prompts the model
// receives, and the checks that judge the model's answer against the text it started from (added
// structure, lost meaning, more transcription artefacts than the deterministic text) with the
// repair of the brand name. Pure; any thread. Compiled patterns are built once, on first use.

#include "input/capture/CursorContextSnapshot.h"
#include "records/CloudTextPreset.h"
#include "records/DictationContextProfile.h"
#include "records/PolishRequest.h"
#include "text/PolishPolicyServices.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace ploxen {

class UserDefaults;

namespace CloudDictationCleanupPolicy {

inline constexpr double shortCleanupTimeoutSeconds = 1.8;
inline constexpr double contextMVPShortCleanupTimeoutSeconds = 2.6;
inline constexpr double mediumCleanupTimeoutSeconds = 6.0;
inline constexpr double longCleanupTimeoutSeconds = 6.0;
inline constexpr bool isEnabledByDefault = false;
inline constexpr int minimumShortCleanupWords = 4;
inline constexpr int maximumShortCleanupWords = 159;
inline constexpr double ultraFastDeliveryDurationThresholdSeconds = 15.0;
inline constexpr int ultraFastDeliveryWordFallbackThreshold = 28;
inline constexpr double instantFastPathDurationThresholdSeconds = 20.0;
inline constexpr int instantFastPathWordFallbackThreshold = 50;
inline constexpr double shortDurationThresholdSeconds = 30.0;
inline constexpr double longDurationThresholdSeconds = 60.0;
inline constexpr int shortWordFallbackThreshold = 80;
inline constexpr int longWordFallbackThreshold = 180;

// --- whether the pass runs ---
// No mode given: `quality` when enabled, else `fast`.
bool shouldRunShortCleanup(bool isPlainFnDictation, bool isCloudResult, bool hasAnyUtilityIntent, bool shouldRunLongDictationCleanup,
                           const QString& rawText, int wordCount, std::optional<CloudDictationPostProcessingMode> mode,
                           bool enabled = false);
bool shouldRunBalancedCleanup(const QString& rawText, int wordCount);
bool shouldRunAutomaticCloudCleanup(bool isPlainFnDictation, bool isCloudResult, bool hasAnyUtilityIntent, const QString& rawText,
                                    int wordCount, std::optional<double> recordingDurationSeconds,
                                    CloudDictationPostProcessingMode mode);
// For `quality` and at least 4 words, the negation of the automatic clean-up.
bool shouldUseUltraFastDelivery(bool isPlainFnDictation, bool isCloudResult, bool hasAnyUtilityIntent, const QString& rawText,
                                int wordCount, std::optional<double> recordingDurationSeconds, CloudDictationPostProcessingMode mode);

// --- route and budgets ---
CloudDictationCleanupRoute shortRoute(int wordCount);
CloudDictationCleanupRoute mediumRoute(int wordCount);
CloudDictationCleanupRoute longRoute(int wordCount);
// A usable duration (present, a number, not negative) alone picks the tier; otherwise the words.
CloudDictationCleanupRoute route(std::optional<double> recordingDurationSeconds, int wordCount);
int tokenBudget(int wordCount);

// --- prompts ---
const QString& formattingGuidance();
// Without a dictation context profile.
const QString& systemPrompt();
QString systemPrompt(const std::optional<DictationContextProfile>& contextProfile);
// The context values go in as captured; the user's custom instructions never do.
QString userPrompt(const QString& sourceText, const std::optional<CursorContextSnapshot>& cursorContext);
// Characters of both prompts divided by 4, at least 1.
int promptTokensEstimate(const QString& sourceText, const std::optional<DictationContextProfile>& contextProfile,
                         const std::optional<CursorContextSnapshot>& cursorContext);

// --- judging a candidate ---
struct DocumentStructureEvidence {
    int listItemCount = 0;
    int lineListItemCount = 0;
    int unambiguousInlineListItemCount = 0;
    bool hasHeading = false;
    QSet<QString> headingAnchors;

    friend bool operator==(const DocumentStructureEvidence&, const DocumentStructureEvidence&) = default;
};

DocumentStructureEvidence documentStructureEvidence(const QString& text);
QString normalizedHeadingAnchor(const QString& line);
bool looksLikeConservativeItemOnlyList(const QString& text, int expectedItemCount);
QStringList normalizedWordTokens(const QString& text);
QStringList normalizedMeaningTokens(const QString& text);
bool candidateRegressesGermanEmailDJCleanup(const QString& original, const QString& candidate);
bool containsProtectedPloxenLiteral(const QString& text);

// True: reject the candidate (or deliver the deterministic text instead).
bool shouldRejectStructuredCleanupCandidate(const QString& original, const QString& candidate);
bool shouldRejectMeaningLossCleanupCandidate(const QString& original, const QString& candidate);
bool shouldPreferDeterministicCleanup(const QString& rawText, const QString& deterministicText, const QString& candidate);
// The product word and misheard brand names become "Ploxen", unless the text holds developer literals.
QString repairTuskelBrandConfusion(const QString& text);

}  // namespace CloudDictationCleanupPolicy

// Which text the cloud clean-up receives.
namespace CloudDictationCleanupInputLanes {

inline constexpr const char* defaultsKey = "cloudDictationCleanupInputLane";
inline constexpr const char* environmentVariable = "TUSKEL_CLOUD_DICTATION_CLEANUP_INPUT_LANE";

// Absent: `current`; "raw" / "minimal" in any case and padding; anything else `current`.
CloudDictationCleanupInputLane normalized(const std::optional<QString>& value);
// Only an administrator in `quality` mode may take another lane, and only from the environment; a
// stored value is logged and ignored.
CloudDictationCleanupInputLane resolvedForRuntime(bool isAdminAccount, CloudDictationPostProcessingMode postProcessingMode,
                                                  const std::optional<QString>& environmentOverride,
                                                  const std::optional<QString>& defaultsValue);
// Reads the environment variable and the stored value.
CloudDictationCleanupInputLane resolvedForRuntime(bool isAdminAccount, CloudDictationPostProcessingMode postProcessingMode,
                                                  const UserDefaults& defaults);
QString sourceText(CloudDictationCleanupInputLane lane, const QString& rawText, const QString& preparedText,
                   const QString& deterministicText);

}  // namespace CloudDictationCleanupInputLanes

namespace CloudQualityContextMVPPolicy {

bool shouldAttachCursorContext(bool isAdminAccount, bool localFlagEnabled, CloudDictationPostProcessingMode postProcessingMode,
                               CloudTextPreset cloudTextPreset);

}  // namespace CloudQualityContextMVPPolicy

}  // namespace ploxen
