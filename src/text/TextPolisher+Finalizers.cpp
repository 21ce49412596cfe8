// The three finalisers that take a dictation to its final text through a guarded model pass:
// smart (structured and thought-aware) dictation, the long plain-dictation clean-up and the short
// cloud clean-up. Every refused, failed or late model answer gives the deterministic text.

#include "platform/Log.h"
#include "text/SelfCorrectionResolver.h"
#include "text/SentenceStreamPolisher.h"
#include "text/SpokenStructureFormatting.h"
#include "text/TextMetrics.h"
#include "text/TextPolisher.h"
#include "text/TextPolishingPromptCatalog.h"
#include "text/TextTools.h"

#include <chrono>

namespace ploxen {

namespace {

QString yesNoWord(bool value)
{
    return value ? QStringLiteral("yes") : QStringLiteral("no");
}

// QString::number uses the C locale, so the point is a "." whatever the user's locale: 6 gives
// "6.0". The log fields built from it keep one shape.
QString decimalSeconds(double seconds)
{
    return QString::number(seconds, 'f', 1);
}

// The text is built once, on the first call, and handed out by reference.
// buildLongPlainDictationCleanupRequest puts it in front of the user's own instructions, so a
// change here reaches each long clean-up that gets as far as the model.
const QString& longDictationCleanupPreference()
{
    static const QString text = QStringLiteral(
        "Long dictation cleanup preference:\n"
        "Keep only the final corrected thought. If the speaker corrects a time, place, name, number, or noun, the later "
        "phrase replaces the earlier fragment.\n"
        "Split messy run-ons when needed. In longer prose, add paragraph breaks at clear semantic shifts such as situation "
        "or evidence, interpretation or request, and goal or outcome. The speaker does not need to dictate a paragraph "
        "command.\n"
        "Preserve meaning, facts, names, numbers, URLs, and technical terms exactly. Do not invent headings or bullets.");
    return text;
}

}  // namespace

// --- smart dictation --------------------------------------------------------------------------------

std::optional<QString> TextPolisher::deterministicThoughtAwareProjectionIfFullyResolved(
    const QString& text, const PolishRequest& request, bool allowSelfCorrectionCut,
    const std::optional<DictationFormattingDecision>& givenDecision) const
{
    // An empty optional from this method is no error. It means that the controls in the text were
    // not resolved without a model, and finalizeSmartDictationDraft then carries on with its
    // longer path.
    const bool developer = request.executionSnapshot.developerDictationModeEnabled;
    // A decision the caller already made is used as it is. This keeps the projection and the rest
    // of the caller's path on the same intent and confidence.
    const DictationFormattingDecision decision = givenDecision ? *givenDecision : decideDictationFormatting(text, developer);
    if (decision.intent != DictationFormattingIntent::thoughtAware || decision.confidence == DictationFormattingConfidence::low)
        return std::nullopt;
    const auto policy = policies();
    const ThoughtAwareModelContext context = policy->thoughtAwareModelContext(text, request.dictionary, request.groundedNameCandidates);
    // A tone a side note asks for needs the model.
    if (!context.renderingHints.isEmpty())
        return std::nullopt;
    // Unordered thoughts leave the order of the items open. The projection is tried for them only
    // when the policy finds an explicit priority cue in the text; without one the model has to
    // settle the order.
    if (context.activeTransforms.contains(ThoughtAwareDictationSignal::unorderedThoughts) && !policy->hasExplicitItemPriorityRankCue(text))
        return std::nullopt;
    // The trusted candidates from the context are used here, not the raw groundedNameCandidates of
    // the request, which have only served as input to that context.
    const std::optional<QString> projected = policy->projectedDeliverableText(text, request.dictionary, context.trustedNameCandidates);
    if (!projected)
        return std::nullopt;
    // The projection is new text, so it goes through the same draft preparation as the dictation
    // itself. Otherwise corrections and dictionary entries would be applied on the model path but
    // not on this shortcut.
    return prepareTranscriptDraft(*projected, request.corrections, request.dictionary, request.dictionaryMode, allowSelfCorrectionCut,
                                  developer, true)
        .finalText.trimmed();
}

// Works from cheap to costly: the full projection, the low-confidence exit, then one model pass
// whose answer must get through the guards. Failure is returned only for the thought-aware intent;
// any other intent ends in a draft, whatever the model does. The arguments are taken by value
// because the coroutine suspends and must not depend on the caller's objects.
QCoro::Task<Result<TranscriptDraft, ThoughtAwareDictationResolutionError>> TextPolisher::finalizeSmartDictationDraft(
    QString text, PolishRequest request, bool allowSelfCorrectionCut, std::optional<DictationFormattingDecision> givenDecision,
    CancellationToken token, std::optional<TextModelRun>* textModel)
{
    using SmartResult = Result<TranscriptDraft, ThoughtAwareDictationResolutionError>;
    const bool developer = request.executionSnapshot.developerDictationModeEnabled;
    const TextPolishRouter::Environment routerEnvironment = textPolishRouterEnvironment(developer);
    // One decision steers everything below: the projection, the route, the structured fallback and
    // the choice of guards. Deciding again at a later step could mix the rules of two intents in
    // one result.
    const DictationFormattingDecision decision =
        givenDecision ? *givenDecision : TextPolishRouter::formattingDecision(text, std::nullopt, routerEnvironment);
    const TranscriptDraft draft = prepareTranscriptDraft(text, request.corrections, request.dictionary, request.dictionaryMode,
                                                         allowSelfCorrectionCut, developer, true);
    // This prepared text, not the raw dictation, is what the list and fact guards compare the
    // model's answer with. A word already replaced by a correction is therefore not counted as
    // lost.
    const QString draftText = draft.finalText;
    const auto normalise = [&](const QString& x) { return normalizeDictationOutput(x, developer, false); };
    // Unlike `normalise`, this takes the decision into account, so a list or another layout can
    // still be built when the model gives nothing usable.
    const auto structured = [&](const QString& x) { return fallbackStructuredDictationOutput(x, decision, developer); };
    Services services = servicesSnapshot();
    // An injected pipeline takes precedence over the shared one. It serves the two exits that lay
    // out plain paragraphs: low confidence, and an accepted plainParagraph answer.
    SentenceStreamPolisher& pipeline = services.sentencePipeline ? *services.sentencePipeline : SentenceStreamPolisher::shared();
    const std::optional<LocalLLMModel> model = request.executionSnapshot.selectedLocalModel;

    // This runs before any model work, and the decision is passed along so it is not made a second
    // time. `textModel` stays untouched on this exit, since no model wrote the text.
    if (const auto projection = deterministicThoughtAwareProjectionIfFullyResolved(text, request, allowSelfCorrectionCut, decision)) {
        LogLine("[TextPolisher]", QStringLiteral("⚡")).text(QStringLiteral("Thought-aware projection fully resolved explicit controls before LLM"));
        co_return SmartResult(draft.applyingFinalText(*projection));
    }

    const bool thoughtAware = decision.intent == DictationFormattingIntent::thoughtAware;
    const auto policy = policies();
    // From here on both optionals are set exactly when the intent is thoughtAware, because a
    // missing projection returns at once. Later code relies on this when it uses `projected` to
    // choose the text for the model.
    std::optional<ThoughtAwareModelContext> context;
    std::optional<QString> projected;
    if (thoughtAware) {
        context = policy->thoughtAwareModelContext(text, request.dictionary, request.groundedNameCandidates);
        projected = policy->projectedDeliverableText(text, request.dictionary, context->trustedNameCandidates);
        // Without a projection it is not known which words are the message and which are remarks
        // about it. The call fails here, so the undivided dictation is not sent to the model in
        // this state.
        if (!projected)
            co_return SmartResult(failure(ThoughtAwareDictationResolutionError::unsafeFallback(QStringLiteral("ambiguous_control_scope"))));
    }
    LogLine("[TextPolisher]", QStringLiteral("🧭"))
        .text(QStringLiteral("Smart dictation decision mode=%1 intent=%2 confidence=%3 reasons=%4")
                  .arg(decision.modeLabel(), toString(decision.intent), toString(decision.confidence), decision.reasons.join(QLatin1Char(','))));
    // A doubtful decision does not reach polishPreparedText in this function. The normalised draft
    // only gets its paragraphs from the pipeline, and no model run is reported to the caller.
    if (decision.confidence == DictationFormattingConfidence::low)
        co_return SmartResult(draft.applyingFinalText(co_await pipeline.paragraphedDeterministicText(normalise(draftText), model)));

    // The draft was prepared from the whole dictation, so a projected deliverable needs a
    // preparation of its own. For every other intent this is simply draftText, and the two names
    // then hold the same text.
    const QString prepared = projected ? prepareTranscriptDraft(*projected, request.corrections, request.dictionary,
                                                                request.dictionaryMode, allowSelfCorrectionCut, developer, true)
                                             .finalText
                                       : draftText;
    // The safe fallback of a thought-aware dictation: the prepared deliverable, or nothing at all
    // when a side note or a final decision would otherwise go out unresolved.
    const auto safeFallback = [&](const QString& reason) -> SmartResult {
        // When there is a prepared deliverable it wins and the result is a success, so `reason`
        // does not show up in it. The reason travels on only in the failure below.
        if (!prepared.trimmed().isEmpty())
            return draft.applyingFinalText(normalise(prepared));
        // Reached only with a blank deliverable, for example when the dictation held nothing but a
        // side note. The draft is analysed again to decide between blocking the delivery and
        // giving out the structured draft.
        if (policy->analyzeThoughtAware(draftText).fallbackDisposition()
            == ThoughtAwareDictationAnalysis::FallbackDisposition::blockAutomaticDelivery)
            return failure(ThoughtAwareDictationResolutionError::unsafeFallback(reason));
        return draft.applyingFinalText(structured(draftText));
    };

    const TextPolishRoutePlan plan = TextPolishRouter::route(prepared, request, decision, routerEnvironment);
    // Starting from a copy keeps the dictionary, corrections and execution snapshot of the
    // request. The fields set below then replace the user-facing output settings with those of the
    // route plan, so the plan has the last word on them.
    PolishRequest smart = request;
    smart.preset = plan.outputPolicy.preset;
    smart.appProfile = plan.outputPolicy.appProfile;
    smart.locale = plan.outputPolicy.locale;
    smart.customInstructions = plan.outputPolicy.customInstructions;
    smart.outputMode = plan.outputPolicy.outputMode;
    smart.formatTarget = plan.outputPolicy.formatTarget;
    smart.languagePolicy = plan.outputPolicy.languagePolicy;
    smart.backendPreference = plan.backendPreference;
    // The level is fixed here, whatever level the request carried. Plain-text mode is switched off
    // so that the pass may return structure; the long clean-up sets the same flag the other way
    // round.
    smart.level = PolishLevel::medium;
    smart.dictationPlainTextMode = false;
    smart.dictationFormattingIntent = decision.intent;
    smart.thoughtAwareModelContext = context;

    // The model is reported only on the exits that keep its answer.
    std::optional<TextModelRun> answeredBy;
    // The fallback exits do not go through this lambda and leave `*textModel` as the caller set
    // it, so the caller should start with an empty value. A null `textModel` is allowed. If the
    // list guard has reset `answeredBy`, an empty run is written.
    const auto modelsText = [&](const QString& finalText) {
        if (textModel)
            *textModel = answeredBy;
        return SmartResult(draft.applyingFinalText(finalText));
    };
    // The address of a local is fine here because the pass is awaited directly: this frame stays
    // in place until the pass has ended. The long clean-up runs its pass under a time-out and
    // needs shared ownership for the same value.
    const PolishOutcome answer = co_await polishPreparedText(prepared, smart, decision.isStructured(), false, token, &answeredBy);
    if (!answer.ok()) {
        if (thoughtAware)
            co_return safeFallback(QStringLiteral("processing_failed"));
        LogLine("[TextPolisher]", QStringLiteral("⚠️"), LogLevel::Warning)
            .text(QStringLiteral("Smart dictation LLM failed, using structured fallback: ") + describe(answer.error()));
        co_return SmartResult(draft.applyingFinalText(structured(draftText)));
    }
    // The cleaning step is given the prepared text for comparison, since that is what the model
    // was asked to polish, not the raw dictation.
    QString candidate = cleanLLMResponse(answer.value(), prepared);
    if (candidate.trimmed().isEmpty()) {
        LogLine("[TextPolisher]", QStringLiteral("⚠️"), LogLevel::Warning)
            .text(QStringLiteral("Smart dictation produced empty output, resolving safe fallback"));
        if (thoughtAware)
            co_return safeFallback(QStringLiteral("empty_output"));
        co_return SmartResult(draft.applyingFinalText(structured(draftText)));
    }
    // The guard applies only when the draft itself yields an ordered list. A list that the model
    // made out of running text has nothing to be measured against here and goes on to the fact
    // guard.
    if (decision.intent == DictationFormattingIntent::listOrActionItems) {
        const SpokenListFormatting::Environment listEnvironment = makeSpokenListFormattingEnvironment(developer);
        if (const auto source = SpokenListFormatting::extractOrderedListContext(draftText, listEnvironment)) {
            const auto output = SpokenListFormatting::extractOrderedListContext(candidate, listEnvironment);
            const qsizetype sourceItems = source->items.size();
            // An answer in which no list is found counts as zero items, so it is always short of a
            // source that has some. With three items in the draft, an answer with two is refused,
            // while one with three or four passes this count.
            const qsizetype outputItems = output ? output->items.size() : 0;
            const bool lostItems = outputItems < sourceItems;
            // The test on `prefix` comes first because it is optional. Without an introduction in
            // the draft there is none to lose, and the dereference is skipped.
            const bool lostIntro = source->prefix && !outputPreservesIntroIntent(candidate, *source->prefix);
            if (lostItems || lostIntro) {
                LogLine("[TextPolisher]", QStringLiteral("⚠️"), LogLevel::Warning)
                    .text(QStringLiteral("Smart dictation structure guard fallback lostItems=%1 lostIntro=%2 originalItems=%3 outputItems=%4")
                              .arg(yesNoWord(lostItems), yesNoWord(lostIntro))
                              .arg(sourceItems)
                              .arg(outputItems));
                // The text is replaced, but the function goes on: the normalised draft still
                // passes the fact guard below and leaves through modelsText. Clearing `answeredBy`
                // keeps the model from being credited with text it did not write.
                candidate = normalise(draftText);
                answeredBy.reset();
            }
        }
    }
    // Two different checks, because a thought-aware answer may rightly lack words of the draft,
    // such as a remark about the message. That branch therefore also looks at the prepared
    // deliverable and the context, while the other intents are held to the facts and the language
    // of the draft.
    if (!thoughtAware) {
        const QStringList missing = missingCriticalFacts(draftText, candidate);
        const bool flip = looksLikeLanguageFlip(draftText, candidate);
        if (!missing.isEmpty() || flip) {
            // The facts themselves are dictated text: the log carries only how many went missing.
            LogLine("[TextPolisher]", QStringLiteral("🛡️"))
                .text(QStringLiteral("smart_fact_guard rejected output (missingFacts=%1 languageFlip=%2) — using structured fallback")
                          .arg(missing.isEmpty() ? QStringLiteral("none") : QString::number(missing.size()), yesNoWord(flip)));
            co_return SmartResult(draft.applyingFinalText(structured(draftText)));
        }
    } else if (auto reason = thoughtAwareSafetyFallbackReason(draftText, prepared, candidate, request.dictionary,
                                                              request.groundedNameCandidates, context)) {
        LogLine("[TextPolisher]", QStringLiteral("🛡️")).text(QStringLiteral("thought_aware_guard rejected output reason=%1 — using safe fallback").arg(*reason));
        co_return safeFallback(*reason);
    }
    // Plain paragraphs are normalised and laid out once more by the pipeline. For all other
    // intents the cleaned answer goes out as it is, so that this last step cannot disturb its
    // lists or line breaks.
    if (decision.intent == DictationFormattingIntent::plainParagraph)
        co_return modelsText(co_await pipeline.paragraphedDeterministicText(normalise(candidate), model));
    co_return modelsText(candidate);
}

// --- long plain dictation -----------------------------------------------------------------------------

PolishRequest TextPolisher::buildLongPlainDictationCleanupRequest(const PolishRequest& request)
{
    // Starts from a default request and copies chosen fields, the reverse of the smart path, which
    // copies all and overrides some. A field added to PolishRequest later keeps its default in the
    // long clean-up until it is copied here.
    PolishRequest derived;
    derived.locale = request.locale;
    derived.dictionary = request.dictionary;
    derived.corrections = request.corrections;
    derived.backendPreference = request.backendPreference;
    derived.languagePolicy = request.languagePolicy;
    derived.dictionaryMode = request.dictionaryMode;
    derived.executionSnapshot = request.executionSnapshot;
    derived.preset = ContextPreset::autoPreset;
    derived.appProfile = AppProfile::none;
    // Instructions made of blanks count as none, which avoids a "User style preferences" heading
    // with nothing under it. Otherwise the user's text follows the built-in preference after an
    // empty line, so both reach the model.
    const QString own = request.customInstructions.trimmed();
    derived.customInstructions = own.isEmpty() ? longDictationCleanupPreference()
                                               : longDictationCleanupPreference() + QStringLiteral("\n\nUser style preferences:\n") + own;
    derived.level = PolishLevel::medium;
    derived.outputMode = OutputMode::rewrite;
    derived.formatTarget = FormatTarget::chat;
    derived.dictationPlainTextMode = true;
    derived.dictationFormattingIntent = DictationFormattingIntent::plainParagraph;
    // Name candidates and the thought-aware context belong to smart dictation. They are cleared
    // explicitly, so a long plain pass does not work with values meant for the other path.
    derived.groundedNameCandidates = {};
    derived.thoughtAwareModelContext = std::nullopt;
    return derived;
}

QString TextPolisher::deterministicRepairDictationText(const QString& text, bool developerDictationModeEnabled) const
{
    const auto normalise = [&](const QString& x) { return normalizeDictationOutput(x, developerDictationModeEnabled, false); };
    // Correction chains are resolved first and the last-chance repair works on what remains. The
    // attempts below go from the most processed text to the least, and each is judged against the
    // original `text`.
    const QString repaired = applyLastChanceRepairFragments(SelfCorrectionResolver::resolveDictationCorrectionChains(text));
    const QString first = normalise(repaired);
    if (isUsableDeterministicRepairText(first, text))
        return first;
    // If normalising spoiled a good repair, the repair alone gets a chance. It must differ from
    // the input, because an unchanged text would pass as repaired although nothing was corrected.
    const QString trimmedRepaired = repaired.trimmed();
    if (trimmedRepaired != text.trimmed() && isUsableDeterministicRepairText(trimmedRepaired, text))
        return trimmedRepaired;
    // The third attempt leaves out the chain resolver, in case that step was what made the earlier
    // candidates unusable.
    const QString second = normalise(applyLastChanceRepairFragments(text));
    if (isUsableDeterministicRepairText(second, text))
        return second;
    // At this point no candidate was judged usable, yet some text has to be returned. The last
    // attempt is taken if it holds anything, else the trimmed input, so this final step gives a
    // blank result only for a blank input.
    if (second.trimmed().isEmpty())
        return text.trimmed();
    return second;
}

namespace {

// The long clean-up's model pass, reporting the model that answered into `answeredBy`, which it
// keeps alive for as long as the pass runs.
QCoro::Task<PolishOutcome> polishReportingModel(TextPolisher* polisher, QString text, PolishRequest request, bool repair,
                                                CancellationToken token, std::shared_ptr<std::optional<TextModelRun>> answeredBy)
{
    // Parameters of a coroutine are kept in its own frame. The shared pointer is one of them, so
    // the bare pointer passed on stays valid until this await is over, even if the code that
    // started the pass has already returned.
    co_return co_await polisher->polishPreparedText(std::move(text), std::move(request), true, repair, std::move(token), answeredBy.get());
}

}  // namespace

// The deterministic text is worked out before anything else, so each later exit has something to
// return. The result type has no error: a refused, failed or late model pass shows up as a mode
// and usually a reason beside usable text.
QCoro::Task<LongDictationCleanupResult> TextPolisher::finalizeLongPlainDictation(QString text, PolishRequest request,
                                                                                 double recordingDurationSeconds,
                                                                                 DictationCleanupTrigger givenTrigger,
                                                                                 std::optional<double> timeoutSeconds,
                                                                                 bool cloudConfigurationAvailable,
                                                                                 bool allowSelfCorrectionCut, CancellationToken token)
{
    const bool developer = request.executionSnapshot.developerDictationModeEnabled;
    const TranscriptDraft draft = prepareTranscriptDraft(text, request.corrections, request.dictionary, request.dictionaryMode,
                                                         allowSelfCorrectionCut, developer, true);
    const QString draftText = draft.finalText;
    const int words = static_cast<int>(TextTools::words(draftText).size());
    // A trigger passed in by the caller wins. The policy is asked only when it is `none`, and it
    // may answer `none` too, which ends in the short clean-up below.
    const DictationCleanupTrigger trigger = givenTrigger != DictationCleanupTrigger::none
                                                ? givenTrigger
                                                : policies()->cleanupTrigger(draftText, recordingDurationSeconds, words);
    // This flag chooses the deterministic method, the fallback modes, the time limit and the guard
    // for the answer. These have to agree: a repair checked by the guard for plain text would be
    // measured by the wrong rules.
    const bool repair = isRepairRelated(trigger);
    const QString deterministic =
        repair ? deterministicRepairDictationText(draftText, developer) : normalizeDictationOutput(draftText, developer, false);
    const LongDictationCleanupMode fallbackMode =
        repair ? LongDictationCleanupMode::repairDeterministic : LongDictationCleanupMode::longDeterministic;
    const auto logLine = [&](LongDictationCleanupMode mode, const std::optional<QString>& reason) {
        LogLine line("[TextPolisher]", QStringLiteral("🧹"));
        line.text(QStringLiteral("longDictationCleanup=") + toString(mode) + QStringLiteral(" trigger=") + toString(trigger)
                  + (reason ? QStringLiteral(" reason=") + *reason : QString())
                  + QStringLiteral(" words=%1 duration=%2").arg(words).arg(decimalSeconds(recordingDurationSeconds)));
    };
    // `writtenBy` is empty unless it is passed, and only the accepting exit at the end passes it.
    // Fallback texts therefore name no model.
    const auto result = [&](const QString& finalText, LongDictationCleanupMode mode, std::optional<QString> reason,
                            std::optional<TextModelRun> writtenBy = std::nullopt) {
        return LongDictationCleanupResult{draft.applyingFinalText(finalText), mode, std::move(reason), std::move(writtenBy)};
    };

    if (trigger == DictationCleanupTrigger::none)
        co_return result(deterministic, LongDictationCleanupMode::shortCleanup, std::nullopt);

    // Both limits must hold: 44.9 seconds with 159 words may take the fast lane, while 45 seconds
    // or 160 words may not. Longer repairs go on towards the model.
    if (repair && recordingDurationSeconds < 45.0 && words <= 159) {
        const QString original = draftText.trimmed();
        const QString repaired = deterministic.trimmed();
        // The lane is taken only if the repair changed something, is usable, suits the lane and
        // loses nothing by the repair guard. That guard expects a deterministic text and a
        // candidate; here the repaired text stands for both. The exit is logged with a reason, but
        // the result has none, since nothing went wrong.
        if (original != repaired && isUsableDeterministicRepairText(repaired, original)
            && shouldUseInstantDeterministicRepairLane(original, repaired, trigger, words)
            && !shouldUseDeterministicRepairFallback(original, repaired, repaired)) {
            logLine(fallbackMode, QStringLiteral("short_repair_fast_lane"));
            co_return result(deterministic, fallbackMode, std::nullopt);
        }
    }

    // The first matching rule wins: a given time-out, then length, then repair. For example, 20
    // seconds with 125 words gets 6.0 seconds because 125 is over 119; a short repair gets 4.5
    // seconds at 30 words and 1.2 at 29; a short dictation that is no repair keeps 2.5.
    double limit = 2.5;
    if (timeoutSeconds)
        limit = *timeoutSeconds;
    else if (recordingDurationSeconds >= 45.0 || words > 119)
        limit = 6.0;
    else if (repair)
        limit = words > 29 ? 4.5 : 1.2;

    const PolishRequest cleanupRequest = buildLongPlainDictationCleanupRequest(request);
    // A backend that cannot answer is ruled out before the pass starts, so the user does not wait
    // for a failure. The log says `missing_cloud_key` where the result says
    // `missing_cloud_configuration`; keep both names in mind when matching logs with results.
    if (cleanupRequest.backendPreference == PolishBackendPreference::cloudOnly && !cloudConfigurationAvailable) {
        logLine(fallbackMode, QStringLiteral("missing_cloud_key"));
        co_return result(deterministic, fallbackMode, QStringLiteral("missing_cloud_configuration"));
    }
    // Only a strict local choice ends here when the model is unset, has no runtime or is not
    // ready. With other preferences the pass is left to deal with its backends.
    if (cleanupRequest.backendPreference == PolishBackendPreference::localOnly) {
        const std::optional<LocalLLMModel> model = cleanupRequest.executionSnapshot.selectedLocalModel;
        LocalModelPolishRuntime* runtime = servicesSnapshot().localRuntime;
        if (!model || !runtime || !runtime->isModelReady(*model)) {
            logLine(fallbackMode, QStringLiteral("local_model_not_ready"));
            co_return result(deterministic, fallbackMode, QStringLiteral("local_model_not_ready"));
        }
    }

    // Shared with the pass: a time-out may leave it running after this frame has moved on.
    const auto answeredBy = std::make_shared<std::optional<TextModelRun>>();
    // All captures but `this` are copies, because the pass can outlast this call. The lambda is
    // not a coroutine itself: it hands its values to polishReportingModel, whose frame keeps them,
    // so the task does not lean on the lambda's captures. The polisher is held by a bare pointer
    // and must outlive the pass.
    std::function<QCoro::Task<PolishOutcome>(CancellationToken)> operation =
        [this, deterministic, cleanupRequest, repair, answeredBy](CancellationToken passToken) {
            return polishReportingModel(this, deterministic, cleanupRequest, repair, std::move(passToken), answeredBy);
        };
    const PolishOutcome answer = co_await withTimeout<QString>(limit, std::move(operation), token);
    if (!answer.ok()) {
        // A time-out is told apart from other failures and gets a mode of its own. `answeredBy` is
        // not read on this exit, because the pass may still be running and writing to it.
        if (std::holds_alternative<LongDictationCleanupTimeoutError>(answer.error())) {
            const LongDictationCleanupMode mode = repair ? LongDictationCleanupMode::repairTimeout : LongDictationCleanupMode::longTimeout;
            LogLine("[TextPolisher]", QStringLiteral("🧹"))
                .text(QStringLiteral("longDictationCleanup=%1 trigger=%2 words=%3 duration=%4 timeout=%5")
                          .arg(toString(mode), toString(trigger))
                          .arg(words)
                          .arg(decimalSeconds(recordingDurationSeconds), decimalSeconds(limit)));
            co_return result(deterministic, mode, QStringLiteral("timeout"));
        }
        logLine(fallbackMode, describe(answer.error()));
        co_return result(deterministic, fallbackMode, QStringLiteral("processing_error"));
    }
    // The answer is normalised in the same way as the plain deterministic text, so the guards
    // below see differences in content and not in spacing or punctuation style.
    const QString candidate = normalizeDictationOutput(cleanLLMResponse(answer.value(), deterministic), developer, false);
    if (candidate.trimmed().isEmpty()) {
        logLine(fallbackMode, QStringLiteral("empty_llm_output"));
        co_return result(deterministic, fallbackMode, QStringLiteral("empty_output"));
    }
    // Plain clean-ups must pass two guards, first for lost or changed content and then for
    // unwanted structure. A repair has its own guard, which sees the draft and the deterministic
    // repair side by side, since words that a correction replaced are expected to be gone.
    if (!repair) {
        if (auto reason = cloudCleanupSafetyFallbackReason(deterministic, deterministic, candidate, draftText)) {
            logLine(fallbackMode, *reason);
            co_return result(deterministic, fallbackMode, *reason);
        }
        if (policies()->shouldRejectStructuredCleanupCandidate(draftText, candidate)) {
            logLine(fallbackMode, QStringLiteral("structured_candidate_guard"));
            co_return result(deterministic, fallbackMode, QStringLiteral("structured_candidate_guard"));
        }
    } else if (shouldUseDeterministicRepairFallback(draftText, deterministic, candidate)) {
        logLine(fallbackMode, QStringLiteral("repair_fact_guard"));
        co_return result(deterministic, fallbackMode, QStringLiteral("repair_fact_guard"));
    }
    const LongDictationCleanupMode accepted = repair ? LongDictationCleanupMode::repairLLM : LongDictationCleanupMode::longLLM;
    logLine(accepted, std::nullopt);
    // Reading the shared value is in order here because the pass has finished with an answer. This
    // is the only exit that reports a model.
    co_return result(candidate, accepted, std::nullopt, *answeredBy);
}

// --- short cloud clean-up -------------------------------------------------------------------------------

QCoro::Task<Result<TextPolisher::CloudTextCompletionResult, PolishFailure>> TextPolisher::shortCloudCompletion(
    QList<CloudTextChatConfiguration> configurations, QList<QMap<QString, QString>> messages, QString systemPrompt,
    QString userPayload, bool attachesCursorContext, qint64 maxTokens, qint64 timeoutMs, CancellationToken token)
{
    using CompletionResult = Result<CloudTextCompletionResult, PolishFailure>;
    if (configurations.isEmpty()) {
        // Text around the cursor only ever goes to a configuration the user selected.
        if (attachesCursorContext)
            co_return CompletionResult(failure(PolishFailure(PolishError::invalidConfiguration)));
        // With no selected configuration the request goes to the route of the services snapshot,
        // and an unset route is a configuration error. The local copy stays in this frame while
        // its answer is awaited.
        const PromptEnhanceCloudRoute route = servicesSnapshot().promptEnhanceCloudRoute;
        if (!route)
            co_return CompletionResult(failure(PolishFailure(PolishError::invalidConfiguration)));
        // A named request, not a temporary inside the awaited call: GCC 12 destroys such a
        // temporary twice across the suspension, which released the prompts' text early.
        PromptEnhanceCompletion completion{systemPrompt, userPayload, 0.0, maxTokens, timeoutMs};
        auto answer = co_await route(std::move(completion), token);
        co_return answer;
    }
    // Configurations are tried in list order and the first good answer ends the loop. Only the
    // most recent error is kept for the caller.
    std::optional<TextPolishingBackendError> lastError;
    for (int i = 0; i < configurations.size(); ++i) {
        // Checked before each attempt, so a cancellation that comes between two providers stops
        // the text from going to the next one.
        if (token.isCancelled())
            co_return CompletionResult(failure(PolishFailure(TextPolishingBackendError::cancelled())));
        const CloudTextChatConfiguration& configuration = configurations[i];
        // The request takes its own copy of the messages. The redaction below changes that copy,
        // so the next configuration starts from the unchanged prompts and only its own key is
        // looked for.
        CloudTextPolishingBackendRequest request{configuration, messages, 0.0, maxTokens, false};
        const QString key = configuration.apiKey.trimmed();
        // A key of fewer than eight characters after trimming is not searched for, as so short a
        // string could also turn up in ordinary dictated words and tear holes into them.
        if (key.size() >= 8) {
            for (auto& message : request.messages) {
                const QString content = message.value(QStringLiteral("content"));
                if (content.contains(key))
                    message.insert(QStringLiteral("content"), QString(content).replace(key, QStringLiteral("[redacted]")));
            }
        }
        // Declared outside the call so that a backend placed in it lives until the await below has
        // ended. It is released when the iteration is over, before the next provider is tried.
        std::unique_ptr<CloudTextPolishingBackend> managed;
        CloudTextPolishingBackend& backend = cloudBackendFor(configuration, managed);
        // Each attempt is given the full `timeoutMs`, while the time-out around the whole
        // operation in finalizeShortCloudPlainDictation bounds the sum. With a limit of 2.6
        // seconds, a first provider that fails after 2 seconds leaves about 0.6 for the second.
        const TextPolishingBackendAnswer answer = co_await backend.complete(request, TextPolishingDeadline(timeoutMs), token);
        if (answer.ok())
            co_return CompletionResult(CloudTextCompletionResult{answer.value(), QStringLiteral("selected_cloud_text_preset"),
                                                                 configuration.provider, configuration.model,
                                                                 configuration.tokenSource});
        LogLine("[TextPolisher]", QStringLiteral("⚠️"), LogLevel::Warning)
            .text(QStringLiteral("Cloud Quality Context MVP brain failed provider=%1 source=%2 model=%3 fallbackAvailable=%4")
                      .arg(configuration.provider, configuration.tokenSource, configuration.model,
                           i + 1 < configurations.size() ? QStringLiteral("true") : QStringLiteral("false")));
        lastError = answer.error();
        // A cancelled clean-up stops: the text goes to no further provider.
        if (answer.error().isCancellation)
            break;
    }
    // The dereference holds because the list is not empty here, and an iteration that does not
    // return sets `lastError`.
    co_return CompletionResult(failure(PolishFailure(*lastError)));
}

// Like the long clean-up, this has no error result. The deterministic text is ready before the
// cloud is asked, and the model's answer replaces it only after passing the guards; mode and
// reason tell which of the two the caller got.
QCoro::Task<LongDictationCleanupResult> TextPolisher::finalizeShortCloudPlainDictation(
    QString text, PolishRequest request, std::optional<double> recordingDurationSeconds, std::optional<double> timeoutSeconds,
    bool allowSelfCorrectionCut, CloudCleanupExecutionContext context, CancellationToken token)
{
    const bool developer = request.executionSnapshot.developerDictationModeEnabled;
    const TranscriptDraft draft = prepareTranscriptDraft(text, request.corrections, request.dictionary, request.dictionaryMode,
                                                         allowSelfCorrectionCut, developer, true);
    const QString deterministic = normalizeDictationOutput(draft.finalText, developer, false);
    const int words = static_cast<int>(TextTools::words(deterministic.trimmed()).size());
    // A blank text ends here, before any prompt is built, so nothing goes to the cloud and no
    // development step is recorded.
    if (deterministic.trimmed().isEmpty())
        co_return LongDictationCleanupResult{draft.applyingFinalText(deterministic), LongDictationCleanupMode::shortCloudDeterministic,
                                             std::nullopt};

    const auto policy = policies();
    const CloudDictationCleanupRoute route = policy->cloudCleanupRoute(recordingDurationSeconds, words);
    // The lane decides how much processing the model's input has had: `raw` is the dictation as it
    // came, `minimal` the prepared draft, and otherwise the normalised text. An empty choice falls
    // back to the normalised text, which is known to hold something at this point.
    QString cloudInput = deterministic.trimmed();
    if (context.inputLane == CloudDictationCleanupInputLane::raw)
        cloudInput = text.trimmed();
    else if (context.inputLane == CloudDictationCleanupInputLane::minimal)
        cloudInput = draft.finalText.trimmed();
    if (cloudInput.isEmpty())
        cloudInput = deterministic.trimmed();
    const DictationContextProfile profile = policy->resolvedContextProfile(request.appProfile);
    const bool attach = context.shouldAttachCursorContext;
    // With cursor context attached, the brand repair is applied to the fallback here and to the
    // model's answer later. Both possible results are thus treated alike.
    const QString fallbackText = attach ? policy->repairBrandConfusion(deterministic) : deterministic;
    const QString systemPrompt = policy->cloudCleanupSystemPrompt(profile);
    const QString userPayload = policy->cloudCleanupUserPrompt(cloudInput, attach ? context.cursorContext : std::nullopt);
    const QString promptID = TextPolishingPromptCatalog::shortCloudCleanup().telemetryID(toString(profile.id));
    // A rough measure of four characters to a token, never below one: prompts of 2000 and 400
    // characters give 2400 / 4 = 600. It serves the log and the step record, not the request's
    // token limit.
    const qint64 tokensEstimate = std::max<qint64>(1, (systemPrompt.size() + userPayload.size()) / 4);
    // The route's limit applies unless something overrides it: a time-out from the caller comes
    // first, then 2.6 seconds for the short tier with cursor context attached.
    double limit = route.timeoutSeconds;
    if (timeoutSeconds)
        limit = *timeoutSeconds;
    else if (attach && route.tier == CloudDictationCleanupTier::shortTier)
        limit = 2.6;
    // The floor keeps the backend's limit at one millisecond or more: a limit of 0 seconds gives
    // 1, where a plain conversion would give 0.
    const qint64 limitMs = static_cast<qint64>(std::max(limit, 0.001) * 1000.0);
    if (attach)
        LogLine("[TextPolisher]", QStringLiteral("🧩"))
            .text(QStringLiteral("Cloud Quality Context MVP active preset=%1 context=%2")
                      .arg(CloudTextPresets::rawValue(context.cloudTextPreset),
                           context.cursorContext ? context.cursorContext->debugSummary() : QStringLiteral("metadata_only")));
    const Clock& clock = scheduler().clock();
    // Two clocks for two purposes: the steady one measures the elapsed time and is not upset when
    // the system time is changed, while the wall clock dates the recorded step.
    const SteadyTime start = clock.now();
    const QDateTime startWall = clock.wallNow();
    if (context.inputLane != CloudDictationCleanupInputLane::current)
        LogLine("[TextPolisher]", QStringLiteral("🧪"))
            .text(QStringLiteral("Cloud cleanup input lane active lane=%1 rawChars=%2 preparedChars=%3 deterministicChars=%4 cloudInputChars=%5")
                      .arg(toString(context.inputLane))
                      .arg(text.size())
                      .arg(draft.finalText.size())
                      .arg(deterministic.size())
                      .arg(cloudInput.size()));

    const RenderedTextPolishingPrompt rendered = TextPolishingPromptCatalog::renderShortCloudCleanup(systemPrompt, userPayload);
    // Prompts and configurations are captured by value, since the operation may go on after a
    // time-out has let this function continue. The values are then copied again into the
    // parameters of shortCloudCompletion, whose frame holds them while it waits.
    std::function<QCoro::Task<Result<CloudTextCompletionResult, PolishFailure>>(CancellationToken)> operation =
        [this, configurations = context.selectedCloudConfigurations, messages = rendered.messages, systemPrompt, userPayload, attach,
         maxTokens = route.maxTokens, limitMs](CancellationToken passToken) {
            return shortCloudCompletion(configurations, messages, systemPrompt, userPayload, attach, maxTokens, limitMs,
                                        std::move(passToken));
        };
    const auto completion = co_await withTimeout<CloudTextCompletionResult>(limit, std::move(operation), token);

    // Starts from the fallback, so a branch below changes only what differs. An accepted answer
    // sets mode and text, a time-out sets its own mode, and other failures keep this mode and add
    // just a reason.
    LongDictationCleanupMode mode = LongDictationCleanupMode::shortCloudDeterministic;
    std::optional<QString> reason;
    QString finalText = fallbackText;
    // Filled for every completed answer, even one the guards refuse. The log and the step record
    // can then name the provider and model that were asked, although the final text is not theirs.
    std::optional<CloudTextCompletionResult> metadata;
    if (completion.ok()) {
        metadata = completion.value();
        // The answer is cleaned against cloudInput, the text the model was really given, which in
        // the raw and minimal lanes can differ from the deterministic one.
        QString candidate = normalizeDictationOutput(cleanLLMResponse(completion.value().text, cloudInput), developer, false);
        if (attach)
            candidate = policy->repairBrandConfusion(candidate);
        if (candidate.trimmed().isEmpty()) {
            reason = QStringLiteral("empty_output");
        } else if (auto guard = cloudCleanupSafetyFallbackReason(cloudInput, deterministic, candidate.trimmed(), text)) {
            reason = *guard;
        } else {
            mode = LongDictationCleanupMode::shortCloudLLM;
            finalText = candidate;
        }
    } else if (std::holds_alternative<LongDictationCleanupTimeoutError>(completion.error())) {
        mode = LongDictationCleanupMode::shortCloudTimeout;
        reason = QStringLiteral("timeout");
    } else if (const auto* polishError = std::get_if<PolishError>(&completion.error())) {
        switch (*polishError) {
        case PolishError::apiError: reason = QStringLiteral("provider_api_error"); break;
        case PolishError::invalidResponse: reason = QStringLiteral("invalid_response"); break;
        case PolishError::noApiKey: reason = QStringLiteral("missing_api_key"); break;
        case PolishError::invalidConfiguration: reason = QStringLiteral("invalid_configuration"); break;
        }
    } else if (const auto* backend = std::get_if<TextPolishingBackendError>(&completion.error());
               backend && backend->isTransportFailure()) {
        reason = QStringLiteral("transport_error");
    } else {
        reason = QStringLiteral("processing_error");
    }

    const qint64 elapsedMs = std::chrono::duration_cast<std::chrono::milliseconds>(clock.now() - start).count();
    // The model that answered is named if there was an answer. Otherwise the name comes from the
    // services' resolver, or from the preset table when no resolver is set, and then tells which
    // model the route stood for.
    const QString cleanupModel = metadata ? metadata->model
                                          : (servicesSnapshot().resolvedCloudTextModel ? servicesSnapshot().resolvedCloudTextModel(route.preset)
                                                                                       : CloudTextPresets::model(route.preset));
    DevelopmentStep step{QStringLiteral("short_cloud_cleanup"), startWall, clock.wallNow()};
    step.route = toString(mode);
    step.provider = metadata ? std::optional<QString>(metadata->provider) : std::nullopt;
    step.model = cleanupModel;
    step.promptID = promptID;
    step.promptTokensEstimate = tokensEstimate;
    step.timeoutMs = limitMs;
    step.fallbackReason = reason;
    recordDevelopmentDictationStep(step);
    QString line = QStringLiteral("shortCloudCleanup=%1 cleanupTier=%2 cleanupModel=%3 contextProfile=%4 cleanupPromptTokensEstimate=%5 "
                                  "cleanupElapsedMs=%6 cleanupTimeoutMs=%7 cleanupFallbackReason=%8")
                       .arg(toString(mode), toString(route.tier), cleanupModel, toString(profile.id))
                       .arg(tokensEstimate)
                       .arg(elapsedMs)
                       .arg(limitMs)
                       .arg(reason.value_or(QStringLiteral("none")));
    if (mode == LongDictationCleanupMode::shortCloudLLM && metadata)
        line += QStringLiteral(" backend=%1 provider=%2 source=%3 model=%4 words=%5 timeout=%6s")
                    .arg(metadata->backend, metadata->provider, metadata->route, metadata->model)
                    .arg(words)
                    .arg(decimalSeconds(limit));
    else
        line += QStringLiteral(" words=%1").arg(words);
    LogLine("[TextPolisher]", QStringLiteral("🧼")).text(line);
    std::optional<TextModelRun> writtenBy;
    // Set only for an accepted answer. That mode is assigned solely in the branch with a
    // completion, so `metadata` is filled and cleanupModel is the model that really answered.
    if (mode == LongDictationCleanupMode::shortCloudLLM)
        writtenBy = TextModelRun{cleanupModel, false};
    co_return LongDictationCleanupResult{draft.applyingFinalText(finalText), mode, reason, writtenBy};
}

// --- spoken formatting only ----------------------------------------------------------------------------------

QString TextPolisher::applySpokenFormattingCommandsOnly(const QString& text)
{
    // No model is involved, and the order matters: each step works on the result of the one
    // before. Spoken symbols become characters first, then inline and layout commands are applied,
    // and spacing is tidied last, when all inserted marks are in place.
    QString result = convertSpokenSymbols(text);
    result = SpokenStructureFormatting::applyInlineFormattingDirectives(result);
    result = SpokenStructureFormatting::applySequentialLayoutCommands(result);
    if (SpokenStructureFormatting::hasSpokenParagraphMarkers(result))
        result = SpokenStructureFormatting::applySpokenParagraphBreaks(result);
    // Closes the gap before a mark: "hello , world" becomes "hello, world".
    static const Regex spaceBeforeMark = makeConstantRegex(QStringLiteral("\\s+([,.;:!?])"));
    // A mark between two digits is part of a time or a number ("10:30", "3,5"), not a sentence mark.
    static const Regex markTouchingWord =
        makeConstantRegex(QStringLiteral("([,;:!?])(?=\\p{L}|(?<!\\p{N}[,;:!?])\\p{N})"));
    // Only spaces and tabs are folded. Using \s here would also swallow the line breaks that the
    // paragraph commands have just put in.
    static const Regex blankRuns = makeConstantRegex(QStringLiteral("[ \\t]{2,}"));
    // Removing comes before adding: "yes ,no" first becomes "yes,no" and then "yes, no". Blank
    // runs are folded after that, so doubled spaces from any earlier step are gone before the
    // final trim.
    result = spaceBeforeMark.replace(result, QStringLiteral("$1"));
    result = markTouchingWord.replace(result, QStringLiteral("$1 "));
    result = blankRuns.replace(result, QStringLiteral(" "));
    return result.trimmed();
}

}  // namespace ploxen

namespace ploxen {

// A thin form of finalizeSmartDictationDraft for callers that need just the text. It names no
// place for the model run, so which model answered is not passed on; a failure is handed through
// with its reason unchanged.
QCoro::Task<Result<QString, ThoughtAwareDictationResolutionError>> TextPolisher::finalizeSmartDictation(
    QString text, PolishRequest request, bool allowSelfCorrectionCut, std::optional<DictationFormattingDecision> decision,
    CancellationToken token)
{
    const auto draft = co_await finalizeSmartDictationDraft(std::move(text), std::move(request), allowSelfCorrectionCut,
                                                            std::move(decision), std::move(token));
    if (!draft.ok())
        co_return Result<QString, ThoughtAwareDictationResolutionError>(failure(draft.error()));
    co_return Result<QString, ThoughtAwareDictationResolutionError>(draft.value().finalText);
}

}  // namespace ploxen
