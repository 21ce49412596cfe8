#pragma once

// The routing predicates the completion pipeline asks at fixed points while it plans a
// dictation: whether a model pass is needed, whether plain dictation is forced onto the fast
// path, whether the voice-command parser runs, whether the words carry an explicit utility
// trigger, how a short dictation holding a spoken repair is cleaned, which polish level applies,
// and whether cloud configurations must be resolved. Pure; no state, no logging.

#include "records/PolishSettings.h"

#include <QString>

#include <optional>

namespace ploxen {

enum class CloudDictationPostProcessingMode;
enum class DictationCleanupTrigger;
struct ComposedTextCommandIntent;
struct DictationFormattingDecision;

// How a short dictation that holds a spoken repair is cleaned.
enum class ShortRepairCleanupRouteDecision {
    notShortRepairSlice,    // "not_short_repair_slice": normal routing
    fastPathDeterministic,  // "fast_path_deterministic": fast mode, stays deterministic
    balancedDeterministic,  // "balanced_deterministic": balanced mode, stays deterministic
    cloudProCleanup,        // "cloud_pro_cleanup": quality mode, cloud clean-up
};
QString toString(ShortRepairCleanupRouteDecision value);
// Exactly one of the four raw values, else nothing.
std::optional<ShortRepairCleanupRouteDecision> shortRepairCleanupRouteDecisionFromString(const QString& raw);

namespace DictationProcessingPolicy {

struct ModelProcessingInputs {
    bool hasTranscriptText = false;
    bool shouldBlockMixedThoughtAwareUtility = false;
    bool shouldPreferSmartStructuredDictation = false;
    bool shouldRunBrenvikDictationCleanup = false;  // the automatic cloud clean-up runs
    bool forceFastPlainDictation = false;
    bool hasNonCaptureStructuredUtilityIntent = false;
    bool hasPolish = false;
    bool shouldRunLongDictationCleanup = false;
};
// Never without text. With text: the mixed-utility block, smart formatting or the cloud clean-up
// need a model; otherwise forced fast plain dictation needs none; otherwise a structured utility
// intent (other than selection capture), a polish level above off or a long clean-up trigger do.
bool requiresModelProcessing(const ModelProcessingInputs& inputs);

struct UtilityIntentInputs {
    bool isPlainFnDictation = false;  // recorded in the dictation input mode
    bool hasAnyUtilityIntent = false;
    bool hasExplicitDictationUtilityTrigger = false;
};
// Plain dictation with no utility intent, no explicit utility trigger and no long clean-up.
bool shouldForceFastPlainDictation(const UtilityIntentInputs& inputs, bool shouldRunLongDictationCleanup);
// A utility intent, or plain dictation with an explicit utility trigger.
bool hasAnyUtilityDispatchIntent(const UtilityIntentInputs& inputs);

// Plain dictation without a utility dispatch intent whose formatting decision is thought-aware at
// a confidence other than low.
bool shouldPreferSmartStructuredDictation(bool isPlainFnDictation, bool hasAnyUtilityDispatchIntent,
                                          const DictationFormattingDecision& decision);

struct ShortRepairSliceInputs {
    bool isPlainFnDictation = false;
    bool isCloudResult = false;  // the transcript came from a cloud recogniser
    bool hasAnyUtilityDispatchIntent = false;
    DictationCleanupTrigger cleanupTrigger{};
    QString rawText;
    int wordCount = 0;
    CloudDictationPostProcessingMode mode{};
};
// A short repair slice is plain cloud dictation without a utility dispatch intent, with a
// repair-related clean-up trigger, 4 to 159 words and a non-blank text; the post-processing mode
// then picks the case. Anything else is `notShortRepairSlice`.
ShortRepairCleanupRouteDecision shortRepairCleanupRouteDecision(const ShortRepairSliceInputs& inputs);

// The cloud clean-up needs them; else no model pass needs none; else all but local-only do.
bool shouldResolveCloudConfigurationGroups(bool shouldRunCloudProCleanup, bool requiresModelProcessing,
                                           PolishBackendPreference backendPreference);

// Unchanged with enforcement off or for plain dictation; otherwise at least medium.
PolishLevel polishLevelAfterMinimumEnforcement(PolishLevel selectedLevel, bool enforceMinimum, bool isPlainDictation);

// Every recording runs the parser except plain dictation without an explicit utility trigger.
bool shouldRunPlainFnCommandParser(bool isPlainFnDictation, bool hasExplicitDictationUtilityTrigger);

// `normalizedCommandText` is the command text as the command-routing preflight normalises it.
// True for a prompt-enhance keyword, a leading utility verb ("translate ", "remind me ", "timer "
// and the like, each with its space) or a note trigger when no selection-capture directive was
// given. Exact, case-sensitive matching.
bool hasExplicitDictationUtilityTrigger(const QString& normalizedCommandText, bool hasPromptEnhanceKeyword,
                                        bool hasSelectionCaptureDirective);

// True when a parsed note command must give way to selection capture: selection-capture routing
// is preferred or an external selection existed, and the words are no brain dump.
bool shouldBypassSelectionCaptureForNote(const QString& rawText, bool hasSelectionCaptureRouting,
                                         bool hasExternalSelectionAtParser);

// Whether a note command's body says something of its own ("call the plumber") rather than
// pointing at what is selected or on screen ("this", "that down", "of the selected text"). A note
// with its own words is that note, whatever is selected.
bool noteCarriesItsOwnWords(const QString& body);

struct SelectedTextTransformInputs {
    bool isThoughtAwareDictation = false;
    bool didResearch = false;
    bool hasPromptEnhanceIntent = false;
    bool hasCodingIntent = false;
};
// A transform of the selected text is attempted only for a translate, summary, analysis,
// grammar, rephrase, tonality or e-mail style command, and never for thought-aware dictation,
// after research, or with a prompt-enhance or coding intent.
bool shouldAttemptSelectedTextTransform(const SelectedTextTransformInputs& inputs, const ComposedTextCommandIntent& intent);

// The on-device recogniser is selected, or a temporary cloud fallback is active.
bool shouldPrepareLocalTranscriptionInBackground(bool selectedProviderIsLocal, bool temporaryCloudFallback);

}  // namespace DictationProcessingPolicy

}  // namespace ploxen
