// The completion driver's route planning: the inputs of the route plan, the plan, and the
// processing request that the fast path or the post-transcription task works from.

#include "dictation/completion/TranscriptionCompletionDriver.h"

#include "delivery/TextDelivery.h"
#include "diagnostics/DictationLatencyTelemetry.h"
#include "dictation/DictationCycleControl.h"
#include "dictation/RecordingCycle.h"
#include "dictation/completion/DictationPresentationCoordinator.h"
#include "dictation/completion/DictationProcessingPolicy.h"
#include "dictation/completion/DictationRoutePlanner.h"
#include "dictation/completion/RecentDictationDecisionContext.h"
#include "dictation/completion/TranscriptionCompletionRun.h"
#include "platform/Log.h"
#include "records/DictationVocabularyResolutionContext.h"
#include "settings/SettingsStore.h"
#include "text/CloudDictationCleanupPolicy.h"
#include "text/SentenceStreamPolisher.h"
#include "text/TextPolishRouter.h"
#include "text/TextPolisher.h"

namespace ploxen {

namespace {

QString yesNoOfRoute(bool value)
{
    return value ? QStringLiteral("yes") : QStringLiteral("no");
}

}  // namespace

// Fills in the rest of the run after continueAfterPreflight has returned true. It reads preflight,
// routing, thoughtAware, wordCount, cleanupTrigger and effectivePolishLevel, so those must be set
// first. The flags build on one another from top to bottom (short repair, cloud clean-up, smart
// formatting, forced fast path, model need, plan), and moving one above its inputs changes the
// route. Settings and polisher are used unchecked; latency and delivery may be null.
void TranscriptionCompletionDriver::planRoute(TranscriptionCompletionRun& run)
{
    // A live reference, not a copy: the delivery target and window written further down change the
    // cycle's own state.
    DictationCycleState& s = cycle_->control().state();
    SettingsStore& settings = *services_.settings;
    const QString& text = run.snapshot.rawText;
    const bool dictation = run.snapshot.inputMode == DictationJobInputMode::dictation;
    // Length of the recording in seconds. The cloud clean-up policy, the clean-up tier and the
    // ultra-fast check all get this same value.
    const double d = s.lastRecordingDuration;

    // Route inputs.
    const DictationProcessingPolicy::UtilityIntentInputs utility{run.preflight.isPlainFnDictation, run.routing.hasAnyUtilityIntent,
                                                                 run.preflight.hasExplicitDictationUtilityTrigger};
    // Set first because most of the decisions below take it as an input; the local long clean-up,
    // for example, is ruled out as soon as it is true.
    run.utilityDispatch = DictationProcessingPolicy::hasAnyUtilityDispatchIntent(utility);
    // Thought notes may not be mixed with a utility command.
    run.mixedUtilityBlock = run.thoughtAware.isActive() && run.utilityDispatch;
    run.cloudPostProcessingMode = settings.normalizedCloudDictationPostProcessingMode();
    // Judged on the trigger and word count found during preflight. The second input is "came from
    // the cloud", hence the negated isLocal.
    const ShortRepairCleanupRouteDecision shortRepair = DictationProcessingPolicy::shortRepairCleanupRouteDecision(
        {run.preflight.isPlainFnDictation, !run.result.isLocal, run.utilityDispatch, run.cleanupTrigger, text, run.wordCount,
         run.cloudPostProcessingMode});
    // A short repair under the fast or balanced mode stays deterministic: no long clean-up and
    // no cloud clean-up.
    const bool shortRepairStaysDeterministic = shortRepair == ShortRepairCleanupRouteDecision::fastPathDeterministic
                                               || shortRepair == ShortRepairCleanupRouteDecision::balancedDeterministic;
    // Must happen before localLongCleanup, forceFast, requiresModel and the route plan read the
    // flag. cleanupTrigger itself keeps its value, so the log can name a trigger while longCleanup
    // reads "no".
    if (shortRepairStaysDeterministic)
        run.longCleanupTrigger = false;
    if (shortRepair != ShortRepairCleanupRouteDecision::notShortRepairSlice) {
        LogLine(QStringLiteral("[DICTATION_POLICY]"), QStringLiteral("🛡️"))
            .text(QStringLiteral("shortRepairRoute=%1 trigger=%2 words=%3 cloudPostMode=%4")
                      .arg(toString(shortRepair), toString(run.cleanupTrigger))
                      .arg(run.wordCount)
                      .arg(CloudDictationPostProcessingModes::rawValue(run.cloudPostProcessingMode)));
    }
    const bool isCloudResult = !run.result.isLocal;
    // A deterministic short repair settles the matter by itself: the clean-up policy is then not
    // consulted and cloudCleanup is false whatever the mode.
    run.cloudCleanup = !shortRepairStaysDeterministic
                       && CloudDictationCleanupPolicy::shouldRunAutomaticCloudCleanup(
                           run.preflight.isPlainFnDictation, isCloudResult, run.utilityDispatch, text, run.wordCount, d,
                           run.cloudPostProcessingMode);
    // Holds a value exactly when cloudCleanup is true, which is why the logging at the end can
    // test the route instead of the flag.
    run.cloudCleanupRoute = run.cloudCleanup ? std::optional(CloudDictationCleanupPolicy::route(d, run.wordCount)) : std::nullopt;
    run.formattingDecision = services_.polisher->decideDictationFormatting(text, settings.developerDictationModeEnabled(), run.thoughtAware);
    run.smartFormatting = DictationProcessingPolicy::shouldPreferSmartStructuredDictation(run.preflight.isPlainFnDictation,
                                                                                          run.utilityDispatch, run.formattingDecision);
    // A narrower case of smartFormatting: true only if the smart decision was also made for
    // thought notes. The recent-context capture and the later-decision replacement depend on it.
    run.thoughtAwareSmart = run.smartFormatting && run.formattingDecision.intent == DictationFormattingIntent::thoughtAware;
    // Cloud clean-up excludes the local one, so the two are never both set. For a dictation with a
    // long clean-up trigger and the local model enabled, cloudCleanup true gives false here, and
    // the sentence session is then ended below.
    run.localLongCleanup = dictation && !run.thoughtAware.isActive() && !run.utilityDispatch && !run.cloudCleanup
                           && run.longCleanupTrigger && settings.useLocalLLM();

    // The live sentence session is kept only for the local long clean-up.
    if (!run.thoughtAware.isActive() && dictation && !run.localLongCleanup) {
        // Ends the session for a dictation without thought notes that will not use the local long
        // clean-up. A mode other than dictation without thought notes matches neither branch, and
        // its session is left alone here.
        SentenceStreamPolisher::shared().endSession(QStringLiteral("route_without_sentence_model"));
    } else if (run.thoughtAware.isActive()) {
        SentenceStreamPolisher::shared().endSession(QStringLiteral("thought_aware_final_transcript"));
        // A preview may already have been typed into the target while the user was speaking.
        // Thought notes are worked out from the final transcript, so an injected preview is taken
        // back; with no presentation or no injected preview there is nothing to undo.
        if (RecordingCyclePresentation* ui = cycle_->presentation())
            if (DictationPresentationCoordinator* preview = ui->dictationPresentation(); preview && preview->didInjectPreview())
                preview->rollbackPreviewIfNeeded(QStringLiteral("thought_aware_final_route"));
    }
    // Starts at routingEndedAt, which continueAfterPreflight sets right after command routing, so
    // the step covers the whole route projection up to this point.
    if (services_.latency)
        services_.latency->noteProcessingStep(QStringLiteral("route_projection"), run.routingEndedAt, now());

    const SteadyTime contextStart = now();
    // The callbacks hold the raw delivery pointer and a reference to the cycle state, so they must
    // not be called once either is gone. Without a delivery service nothing is resolved and
    // recentContext keeps the value it had.
    if (TextDelivery* delivery = services_.delivery) {
        RecentDictationDecisionOperations contextOps;
        contextOps.shouldInjectIntoActivePloxenInput = [delivery] { return delivery->shouldInjectIntoActivePloxenInput(); };
        contextOps.capturedExternalDeliveryTarget = [&s] { return s.capturedExternalDeliveryTarget; };
        contextOps.captureRecentExternalDictationContext = [delivery] { return delivery->captureRecentExternalDictationContext(); };
        contextOps.resetDecisionBuffer = [&s] { s.recentDictationDecisionBuffer.reset(); };
        run.recentContext = RecentDictationDecisionContext::resolve(
            {run.autoInject, run.preflight.isPlainFnDictation, run.utilityDispatch, run.thoughtAwareSmart}, contextOps);
    }
    noteStep(QStringLiteral("recent_context_capture"), contextStart);
    // The plan needs both the new text and the captured context. The pair's order matters: first
    // the text expected to be visible in the target, then the text that replaces it.
    if (services_.delivery && run.thoughtAwareSmart && run.recentContext) {
        if (const std::optional<LaterDecisionReplacementPlan> plan =
                services_.delivery->laterDecisionReplacementPlan(text, *run.recentContext))
            run.laterDecisionReplacement = std::pair(plan->expectedVisibleText, plan->replacementText);
    }

    // Takes the same seven inputs as the automatic cloud clean-up check but is not tied to the
    // short repair result, so a short repair can still be ultra fast.
    run.ultraFast = CloudDictationCleanupPolicy::shouldUseUltraFastDelivery(run.preflight.isPlainFnDictation, isCloudResult,
                                                                          run.utilityDispatch, text, run.wordCount, d,
                                                                          run.cloudPostProcessingMode);
    // The forced fast path gives way to cloud clean-up and to smart formatting. It has to be
    // computed before requiresModel, which takes it as an input.
    run.forceFast = DictationProcessingPolicy::shouldForceFastPlainDictation(utility, run.longCleanupTrigger) && !run.cloudCleanup
                    && !run.smartFormatting;
    // Based on the run's own polish level. The raise to medium for coding further down changes
    // only a local copy and does not count here.
    const bool hasPolish = run.effectivePolishLevel != PolishLevel::off;
    run.requiresModel = DictationProcessingPolicy::requiresModelProcessing(
        {!text.isEmpty(), run.mixedUtilityBlock, run.smartFormatting, run.cloudCleanup, run.forceFast,
         run.routing.hasNonCaptureStructuredUtilityIntent, hasPolish, run.longCleanupTrigger});
    run.routePlan = DictationRoutePlanner::plan({run.mixedUtilityBlock, run.ultraFast, run.requiresModel, run.smartFormatting,
                                                 run.thoughtAwareSmart, run.cloudCleanup, run.longCleanupTrigger,
                                                 run.routing.hasCodingIntent, run.utilityDispatch, hasPolish});

    // Processing request.
    const SteadyTime processingStart = now();
    run.plainWithoutCoding = dictation && !run.routing.hasCodingIntent;
    ContextPreset preset = settings.contextPreset();
    PolishLevel level = run.effectivePolishLevel;
    // Coding intent replaces the user's preset and does not accept polish being off. With the
    // level off, the request is sent with medium, while run.effectivePolishLevel stays off and is
    // logged that way.
    if (run.routing.hasCodingIntent) {
        preset = ContextPreset::coding;
        if (level == PolishLevel::off)
            level = PolishLevel::medium;
    }
    const bool useLocalLLM = settings.useLocalLLM();
    // With the local model disabled both branches give cloudOnly. With it enabled, a dictation
    // without coding intent gets localOnly, and everything else, coding dictation included, gets
    // localFirst.
    PolishBackendPreference backend = PolishBackendPreference::cloudOnly;
    if (run.plainWithoutCoding)
        backend = useLocalLLM ? PolishBackendPreference::localOnly : PolishBackendPreference::cloudOnly;
    else
        backend = useLocalLLM ? PolishBackendPreference::localFirst : PolishBackendPreference::cloudOnly;
    const QString locale = TextPolishRouter::resolveRequestLocale(run.result.language, settings.language());

    // The exact place of the recording's own job wins over the one captured later.
    if (run.snapshot.dictationJob && run.snapshot.dictationJob->deliveryTarget)
        s.capturedExternalDeliveryTarget = run.snapshot.dictationJob->deliveryTarget;
    // Target and window are overridden separately: a job that holds only a window leaves the
    // captured target as it is.
    if (run.snapshot.dictationJob && run.snapshot.dictationJob->deliveryWindow)
        s.capturedExternalDeliveryWindow = run.snapshot.dictationJob->deliveryWindow;
    // Bound after the job's target has been written, so the vocabulary and the request below both
    // see the job's place when it has one.
    const std::optional<ExactTextReplacementTarget>& target = s.capturedExternalDeliveryTarget;
    const std::optional<RunningApplicationInfo> preferredApp =
        services_.delivery ? services_.delivery->preferredExternalAppForInjection() : s.capturedPreferredExternalAppForInjection;
    // Picks whose vocabulary applies: the exact target's application first, then the preferred
    // external application, otherwise none. With a target in one application and another one
    // preferred, the target's bundle is used.
    const std::optional<QString> vocabularyBundle =
        target ? std::optional(target->bundleIdentifier) : preferredApp ? std::optional(preferredApp->bundleIdentifier) : std::nullopt;
    run.dictionary = settings.personalDictionaryMap(DictationVocabularyResolutionContext(vocabularyBundle));
    const QMap<QString, QString> corrections = settings.personalCorrections();
    // An empty map is passed on as "no corrections", so later code has one form of absence to
    // check for.
    run.corrections = corrections.isEmpty() ? std::nullopt : std::optional(corrections);

    // Without the account operation the user counts as a non-administrator. The result feeds both
    // the cursor context check and the input lane.
    const bool isAdmin = operations_.isAdminAccount && operations_.isAdminAccount();
    CloudDictationCleanupExecutionContext cleanup;
    cleanup.postProcessingMode = run.cloudPostProcessingMode;
    cleanup.cloudTextPreset = settings.normalizedCloudTextPreset();
    cleanup.isAdminAccount = isAdmin;
    // Without cloud clean-up the policy is not asked and no cursor context is captured below. The
    // preset is read from the field filled just above, so that assignment must stay first.
    cleanup.shouldAttachCursorContext =
        run.cloudCleanup
        && CloudQualityContextMVPPolicy::shouldAttachCursorContext(isAdmin, settings.cloudQualityContextMVPEnabled(),
                                                                   run.cloudPostProcessingMode, cleanup.cloudTextPreset);
    cleanup.inputLane = CloudDictationCleanupInputLanes::resolvedForRuntime(isAdmin, run.cloudPostProcessingMode, settings.defaults());
    if (cleanup.shouldAttachCursorContext && services_.delivery)
        cleanup.cursorContext = services_.delivery->captureCursorContextForCleanup(preferredApp);
    CloudTextChatConfigurationGroups groups;
    // The configurations are resolved only when the policy finds a use for them. Otherwise groups
    // keeps its default value, and the clean-up context and the polish request carry that default.
    if (DictationProcessingPolicy::shouldResolveCloudConfigurationGroups(run.cloudCleanup, run.requiresModel, backend))
        groups = settings.resolvedCloudTextChatConfigurationGroupsForActiveCredentialMode();
    cleanup.hasCloudConfiguration = !groups.dictationCleanup.isEmpty();
    cleanup.selectedCloudConfigurations = groups.dictationCleanup;

    PolishRequest polish;
    polish.preset = preset;
    polish.appProfile = settings.appProfile();
    polish.locale = locale;
    polish.dictionary = run.dictionary;
    polish.corrections = run.corrections;
    polish.customInstructions = settings.customInstructions();
    // A dictation without coding intent is sent with medium whatever the user's level. With the
    // level off, the plan above was still made with hasPolish false; only the request says medium.
    polish.level = run.plainWithoutCoding ? PolishLevel::medium : level;
    polish.backendPreference = backend;
    polish.outputMode = settings.outputMode();
    polish.formatTarget = FormatTarget::autoTarget;
    polish.languagePolicy = LanguagePolicy::preserveSpokenLanguage;
    polish.dictationPlainTextMode = false;
    polish.dictionaryMode = DictionaryMode::preserveExactOnly;
    // The snapshot carries the settings as read now, so a setting changed while the request is
    // being processed does not alter these fields.
    polish.executionSnapshot.developerDictationModeEnabled = settings.developerDictationModeEnabled();
    polish.executionSnapshot.useLocalLLM = useLocalLLM;
    polish.executionSnapshot.selectedLocalModel = settings.resolvedSelectedLLMModel();
    polish.executionSnapshot.dictationCleanupCloudConfigurations = groups.dictationCleanup;
    polish.executionSnapshot.fastTransformCloudConfigurations = groups.fastTransform;
    polish.executionSnapshot.longFormCloudConfigurations = groups.longForm;

    DictationProcessingRequest request;
    request.cycleID = run.cycleID;
    request.rawTranscript = text;
    request.transcriptionLanguage = run.result.language;
    request.routePlan = run.routePlan;
    request.transcriptionBackend = run.result.isLocal ? DictationProcessingBackend::local : DictationProcessingBackend::cloud;
    request.transcriptionProvider = run.result.provider;
    request.transcriptionModel = run.result.model;
    request.deliveryTargetBundleIdentifier = target ? std::optional(target->bundleIdentifier) : std::nullopt;
    request.autoInject = run.autoInject;
    request.useLocalLLM = useLocalLLM;
    const std::optional<LocalLLMModel> selectedModel = polish.executionSnapshot.selectedLocalModel;
    // False when no model is selected or the check is not supplied. The operation is tested before
    // the call because calling an empty std::function throws.
    request.selectedLocalModelDownloaded =
        selectedModel && operations_.hasDownloadedLocalModel && operations_.hasDownloadedLocalModel(*selectedModel);
    request.cloudCleanupContext = cleanup;
    request.polishRequest = polish;
    // Stored once all its fields are filled; a change to the local cleanup, polish or request
    // after this line would not reach the run.
    run.request = request;
    run.processingSnapshotAt = now();
    if (services_.latency)
        services_.latency->noteProcessingStep(QStringLiteral("processing_snapshot"), processingStart, run.processingSnapshotAt);

    const QString cleanupTier = run.cloudCleanupRoute ? toString(run.cloudCleanupRoute->tier) : QStringLiteral("n/a");
    const QString cleanupModel =
        run.cloudCleanupRoute ? SettingsStore::resolvedCloudTextModel(run.cloudCleanupRoute->preset, CloudTextTaskProfile::dictationCleanup)
                              : QStringLiteral("n/a");
    // The first arg call fills %1 to %9 in one pass, and the three chained calls then fill %10,
    // %11 and %12 in order. A new field must keep that split, since one multi-string call replaces
    // its markers together.
    LogLine(QStringLiteral("[DictationLatency]"))
        .text(QStringLiteral("postRouteDecision route=%1 forceFast=%2 ultraFastCloud=%3 cloudPostMode=%4 cloudProCleanup=%5 "
                             "cleanupTier=%6 cleanupModel=%7 longCleanup=%8 utility=%9 polish=%10 words=%11 duration=%12")
                  .arg(toString(run.routePlan.route), yesNoOfRoute(run.forceFast), yesNoOfRoute(run.ultraFast),
                       CloudDictationPostProcessingModes::rawValue(run.cloudPostProcessingMode), yesNoOfRoute(run.cloudCleanup),
                       cleanupTier, cleanupModel, yesNoOfRoute(run.longCleanupTrigger), yesNoOfRoute(run.utilityDispatch))
                  .arg(toString(run.effectivePolishLevel))
                  .arg(run.wordCount)
                  .arg(d, 0, 'f', 1));
    // From here on the code only logs; the route is already fixed. The first matching branch wins,
    // so a run with both smartFormatting and a cloud clean-up route logs just the smart line.
    if (run.smartFormatting) {
        LogLine(QStringLiteral("[Ploxen]"), QStringLiteral("🧠"))
            .text(QStringLiteral("SMART DICTATION: decision wins over Cloud cleanup (intent=%1 trigger=%2 words=%3)")
                      .arg(run.thoughtAwareSmart ? QStringLiteral("thought-aware") : QStringLiteral("structured"),
                           toString(run.cleanupTrigger))
                      .arg(run.wordCount));
    } else if (run.cloudCleanupRoute) {
        LogLine(QStringLiteral("[Ploxen]"), QStringLiteral("☁️"))
            .text(QStringLiteral("CLOUD CLEANUP: tier=%1 model=%2 words=%3 timeout=%4s")
                      .arg(cleanupTier, cleanupModel)
                      .arg(run.wordCount)
                      .arg(run.cloudCleanupRoute->timeoutSeconds, 0, 'f', 1));
    } else if (run.ultraFast) {
        LogLine(QStringLiteral("[Ploxen]"), QStringLiteral("⚡"))
            .text(QStringLiteral("ULTRA FAST PATH: plain cloud dictation under 13s (Stage 0, exact dictionary only)"));
    } else if (run.forceFast) {
        LogLine(QStringLiteral("[Ploxen]"), QStringLiteral("⚡"))
            .text(QStringLiteral("FAST PATH LOCKED: plain Fn dictation (immediate Stage 0 injection)"));
    } else if (run.longCleanupTrigger) {
        LogLine(QStringLiteral("[Ploxen]"), QStringLiteral("🧹"))
            .text(QStringLiteral("DICTATION CLEANUP: trigger %1, duration %2s, words %3")
                      .arg(toString(run.cleanupTrigger))
                      .arg(d, 0, 'f', 1)
                      .arg(run.wordCount));
    } else if (run.minimalProcessingCandidate && !run.routing.hasMessageIntent && !run.routing.hasGrammarCorrectIntent
               && !run.routing.canRunRephraseIntent && !run.routing.hasCodingIntent) {
        LogLine(QStringLiteral("[Ploxen]"), QStringLiteral("⚡"))
            .text(QStringLiteral("FAST PATH: Minimal processing (Stage 0 cleanup only) - no LLM needed"));
    } else {
        // Reached when no special path matched. The polish value logged below also requires a
        // non-empty transcript, so an empty one shows "false" even at a high polish level.
        const bool intent = run.routing.hasGrammarCorrectIntent || run.routing.canRunRephraseIntent || run.routing.hasMessageIntent
                            || run.routing.hasCodingIntent;
        LogLine(QStringLiteral("[Ploxen]"), QStringLiteral("🔄"))
            .text(QStringLiteral("FULL PATH: LLM processing enabled (intent: %1, polish: %2)")
                      .arg(intent ? QStringLiteral("true") : QStringLiteral("false"),
                           run.effectivePolishLevel != PolishLevel::off && !text.isEmpty() ? QStringLiteral("true")
                                                                                          : QStringLiteral("false")));
    }
}

}  // namespace ploxen
