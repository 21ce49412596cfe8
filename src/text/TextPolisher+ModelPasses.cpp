// The model roads of a prepared dictation: the dispatcher, the local-model pass with its cloud
// fallback, and the cloud single pass. Every answer is cleaned here; judging it is the callers'.

#include "platform/Log.h"
#include "text/DictationRepairMarkerPolicy.h"
#include "text/SentenceStreamPolisher.h"
#include "text/TextMetrics.h"
#include "text/TextPolisher.h"
#include "text/TextPolishingEndpointPolicy.h"
#include "text/TextPolishingPromptCatalog.h"

#include <chrono>

namespace ploxen {

namespace {

// The difference is cut down to whole milliseconds, so 1.9 ms is logged as 1. Both points must
// come from the same clock; the callers take them from scheduler().clock().
qint64 elapsedMilliseconds(SteadyTime since, SteadyTime now)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(now - since).count();
}

QString yesNo(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// An absent intent compares unequal to plainParagraph, so a request without one counts as not
// plain and gets the long-form configurations and the larger token limit.
bool isPlainIntent(const std::optional<DictationFormattingIntent>& intent)
{
    return intent == DictationFormattingIntent::plainParagraph;
}

// The answer limit follows the word count only for plain paragraphs: 159 words give 160 tokens,
// 160 words give 384. Other intents get 2048 whatever their length.
qint64 cloudPolishTokenLimit(bool plain, int words)
{
    if (!plain)
        return 2048;
    return words < 160 ? 160 : 384;
}

// A prompt never carries the user's key: should the key ever appear in a message (pasted into the
// custom instructions, dictated), it is masked before the request leaves.
QList<ChatMessageMap> withoutSecret(QList<ChatMessageMap> messages, const QString& apiKey)
{
    // The key is trimmed so that one stored with stray whitespace around it still matches where it
    // appears in a message.
    const QString key = apiKey.trimmed();
    // Keys under eight characters are left alone. An empty key is contained in every string, and a
    // very short one would match inside ordinary words and garble the text.
    if (key.size() < 8)
        return messages;
    // The list was taken by value, so masking changes this copy alone. The caller's rendered
    // messages stay intact for the next provider, whose own key is then masked in a fresh copy.
    for (ChatMessageMap& message : messages) {
        const QString content = message.value(QStringLiteral("content"));
        if (content.contains(key))
            message.insert(QStringLiteral("content"), QString(content).replace(key, QStringLiteral("[redacted]")));
    }
    return messages;
}

// The attempt number is one-based, as the callers pass i + 1. The line names provider, source and
// model and leaves configuration.apiKey out.
void logCloudAttempt(const CloudTextChatConfiguration& configuration, double temperature, int attempt, int count)
{
    LogLine("[TextPolisher]", QStringLiteral("🌡️"))
        .text(QStringLiteral("Using cloud provider=%1 source=%2 model=%3 temperature=%4 attempt=%5/%6")
                  .arg(configuration.provider, configuration.tokenSource, configuration.model)
                  .arg(temperature, 0, 'f', 2)
                  .arg(attempt)
                  .arg(count));
}

// fallbackAvailable tells whether another configuration follows in the list, not that it will be
// tried: the callers log a cancelled answer here too, before they stop.
void logCloudFailure(const CloudTextChatConfiguration& configuration, bool fallbackAvailable)
{
    LogLine("[TextPolisher]", QStringLiteral("⚠️"), LogLevel::Warning)
        .text(QStringLiteral("Cloud provider failed provider=%1 source=%2 model=%3 fallbackAvailable=%4")
                  .arg(configuration.provider, configuration.tokenSource, configuration.model, yesNo(fallbackAvailable)));
}


}  // namespace

// --- dispatcher ---------------------------------------------------------------------------------

QCoro::Task<PolishOutcome> TextPolisher::polishPreparedText(QString text, PolishRequest request, bool allowStructuredLongTextLLM,
                                                            bool allowShortPlainTextLLM, CancellationToken token,
                                                            std::optional<TextModelRun>* textModel)
{
    // Two texts are in play: the router judges the original text, while the model branches below
    // receive modelText. A bypass returns the original.
    const QString modelText = inferenceTextForRequest(text, request);
    const TextPolishModelExecutionDecision decision =
        TextPolishRouter::modelExecutionDecision(text, request, allowStructuredLongTextLLM, allowShortPlainTextLLM);
    // A decision that does not run a model must carry deterministicOnlyReason, because the log
    // line dereferences it without a check.
    if (!decision.runsModel()) {
        LogLine("[TextPolisher]", QStringLiteral("⚡")).text(QStringLiteral("Model bypass reason=") + decision.deterministicOnlyReason->rawValue);
        co_return PolishOutcome(text);
    }
    // The steady time measures the duration and the wall time stamps the recorded step, so a
    // change of the system clock cannot distort the logged milliseconds.
    const Clock& clock = scheduler().clock();
    const SteadyTime start = clock.now();
    const QDateTime startWall = clock.wallNow();
    const bool plain = isPlainIntent(request.dictationFormattingIntent);
    // Only the cloudOnly branch reads this list. localCloudFallback makes the same plain or
    // long-form choice for itself, so a change to the rule has to be made in both places.
    const QList<CloudTextChatConfiguration> configurations = plain ? request.executionSnapshot.dictationCleanupCloudConfigurations
                                                                   : request.executionSnapshot.longFormCloudConfigurations;
    // Read by the single cloud pass alone. The heavy branch sets its own output mode for each pass
    // and decides about profile and instructions there.
    const bool carriesProfile = request.outputMode == OutputMode::rewrite && !plain;

    // The starting value is the result of a cloudOnly request with the raw preset, which breaks
    // out below without a call and still reaches the step record.
    PolishOutcome outcome = PolishOutcome(modelText);
    switch (request.backendPreference) {
    case PolishBackendPreference::localOnly:
    case PolishBackendPreference::localFirst: {
        // The values are matched to the fields by position, so their order must follow
        // LocalPolishArguments. The comparison with localFirst is what separates the two cases: it
        // becomes useLocalFirst, which permits the cloud fallback after a local failure.
        LocalPolishArguments local{modelText,
                                   request.preset,
                                   request.level,
                                   request.appProfile,
                                   request.customInstructions,
                                   request.outputMode,
                                   request.formatTarget,
                                   request.languagePolicy,
                                   request.locale,
                                   request.dictationPlainTextMode,
                                   request.backendPreference == PolishBackendPreference::localFirst,
                                   request.dictationFormattingIntent,
                                   request.executionSnapshot};
        outcome = co_await polishWithLocalLLM(std::move(local), token, textModel);
        break;
    }
    case PolishBackendPreference::cloudOnly: {
        if (request.preset == ContextPreset::raw)
            break;
        // The arguments start without app profile and custom instructions. The branches below add
        // them for rewriting, so a format pass is sent neither.
        CloudPolishArguments cloud{modelText,      request.preset,   AppProfile::none,
                                   std::nullopt,   request.outputMode, request.formatTarget,
                                   request.languagePolicy, request.locale, request.dictationFormattingIntent,
                                   configurations};
        // The heavy level makes two cloud calls, the second working on the answer of the first.
        // request.outputMode is not consulted, since the modes are fixed as autoFormat, then
        // rewrite.
        if (request.level == PolishLevel::heavy) {
            LogLine("[TextPolisher]", QStringLiteral("☁️")).text(QStringLiteral("2-pass cloud processing: format → rewrite"));
            cloud.outputMode = OutputMode::autoFormat;
            // cloud is passed as a copy because the second pass reuses it with a few fields
            // changed.
            const PolishOutcome first = co_await polishCloudSinglePass(cloud, TextPolishingDeadline::interactive(), token, textModel);
            // A failed format pass ends the work with its error; the rewrite is not attempted on
            // unformatted text.
            if (!first.ok()) {
                outcome = first;
                break;
            }
            LogLine("[TextPolisher]", QStringLiteral("✅")).text(QStringLiteral("Cloud Pass 1 (format) complete"));
            // From here on the formatted text is the input, so the second pass detects the
            // context, counts the words and cleans the answer against it rather than against
            // modelText.
            cloud.text = first.value();
            cloud.outputMode = OutputMode::rewrite;
            // A plain paragraph is rewritten without the app profile and the user's instructions,
            // the same rule that carriesProfile applies to the single pass.
            cloud.appProfile = plain ? AppProfile::none : request.appProfile;
            cloud.customInstructions = plain ? std::nullopt : std::optional<QString>(request.customInstructions);
            outcome = co_await polishCloudSinglePass(cloud, TextPolishingDeadline::interactive(), token, textModel);
            if (outcome.ok())
                LogLine("[TextPolisher]", QStringLiteral("✅")).text(QStringLiteral("Cloud Pass 2 (rewrite) complete"));
            break;
        }
        LogLine("[TextPolisher]", QStringLiteral("☁️"))
            .text(QStringLiteral("Single-pass cloud processing (mode: ") + toString(request.outputMode) + QLatin1Char(')'));
        // An autoFormat request, or a rewrite with the plain intent, goes out with
        // AppProfile::none and no instructions.
        if (carriesProfile) {
            cloud.appProfile = request.appProfile;
            cloud.customInstructions = request.customInstructions;
        }
        outcome = co_await polishCloudSinglePass(cloud, TextPolishingDeadline::interactive(), token, textModel);
        break;
    }
    }
    // A failure leaves before the step is recorded, so llm_polish entries stand for outcomes that
    // delivered a text.
    if (!outcome.ok())
        co_return outcome;

    const qint64 elapsed = elapsedMilliseconds(start, clock.now());
    // The identity follows the requested preference, not the model that answered: a localFirst run
    // completed by the cloud fallback is recorded under the local prompt.
    const TextPolishingPromptIdentity& identity = request.backendPreference == PolishBackendPreference::cloudOnly
                                                      ? TextPolishingPromptCatalog::cloudPolish()
                                                      : TextPolishingPromptCatalog::localPolish();
    DevelopmentStep step{QStringLiteral("llm_polish"), startWall, clock.wallNow()};
    step.route = toString(request.backendPreference);
    step.promptID = identity.telemetryID(toString(request.preset));
    recordDevelopmentDictationStep(step);
    LogLine("[TextPolisher]", QStringLiteral("🤖")).text(QStringLiteral("LLM processing complete in %1ms").arg(elapsed));
    co_return outcome;
}

// --- local model pass -----------------------------------------------------------------------------

QCoro::Task<PolishOutcome> TextPolisher::polishWithLocalLLM(LocalPolishArguments a, CancellationToken token,
                                                            std::optional<TextModelRun>* textModel)
{
    // The raw preset returns the text untouched, before the deterministic cleanup of the light
    // level as well.
    if (a.preset == ContextPreset::raw)
        co_return PolishOutcome(a.text);
    const bool developer = a.executionSnapshot.developerDictationModeEnabled;
    // One snapshot supplies both the sentence pipeline and the local runtime, so the two belong to
    // the same set of services even if the set is replaced while this coroutine is suspended.
    Services services = servicesSnapshot();
    SentenceStreamPolisher& pipeline = services.sentencePipeline ? *services.sentencePipeline : SentenceStreamPolisher::shared();
    // The light level returns without finishLocalPass, so *textModel keeps its value and no model
    // is credited. Plain dictation still gets the pipeline's paragraph step, other text just the
    // deterministic cleanup.
    if (a.level == PolishLevel::light) {
        const QString cleaned = applyDeterministicCleanup(a.text, true, developer);
        if (a.dictationPlainTextMode)
            co_return PolishOutcome(co_await pipeline.paragraphedDeterministicText(cleaned, a.executionSnapshot.selectedLocalModel));
        LogLine("[TextPolisher]", QStringLiteral("⚡")).text(QStringLiteral("Light level - Stage 0 + 0.5 only (no LLM)"));
        co_return PolishOutcome(cleaned);
    }
    // This value feeds the log line alone. The passes below choose their mode from a.outputMode
    // and a.level.
    const bool rewriteMode = a.outputMode == OutputMode::rewrite || a.dictationPlainTextMode;
    LogLine("[TextPolisher]", QStringLiteral("🎯"))
        .text(QStringLiteral("Polish level: %1, Output mode: %2, dictationPlainTextMode=%3")
                  .arg(toString(a.level), rewriteMode ? QStringLiteral("rewrite") : QStringLiteral("autoFormat"),
                       yesNo(a.dictationPlainTextMode)));

    // Instructions made up of whitespace count as none: "  " trims to an empty string and becomes
    // nullopt, so the model is not handed an empty instruction block.
    const QString instructionsText = a.customInstructions.trimmed();
    const std::optional<QString> instructions = instructionsText.isEmpty() ? std::nullopt : std::optional<QString>(instructionsText);
    // The default runtime is declared beside the reference because the reference may bind to it;
    // as a coroutine local it survives the suspensions below.
    LocalModelPolishRuntime defaultRuntime;
    LocalModelPolishRuntime& runtime = services.localRuntime ? *services.localRuntime : defaultRuntime;
    const LocalModelReasoningMode detected = runtime.detectReasoningMode(a.text, instructions);
    LocalModelReasoningMode reasoning = detected;
    if (a.dictationPlainTextMode && detected == LocalModelReasoningMode::thinking) {
        LogLine("[TextPolisher]", QStringLiteral("🧠")).text(QStringLiteral("Dictation post-processing forces no-thinking mode (.fast)"));
        reasoning = LocalModelReasoningMode::fast;
    } else {
        LogLine("[TextPolisher]", QStringLiteral("🧠")).text(QStringLiteral("Local reasoning mode: ") + toString(reasoning));
    }

    // Plain dictation leaves through this branch at every level that gets here, so it does not
    // reach the free rewriting passes or the cloud fallback. Three sources are tried in order: the
    // model's accepted formatting, an assembly of finished sentences, and the prepared text
    // itself. Whichever supplies the text, finishLocalPass checks it.
    if (a.dictationPlainTextMode) {
        const std::optional<LocalLLMModel> model = a.executionSnapshot.selectedLocalModel;
        QString out;
        // An empty optional means that the formatting was not accepted. It is not an error, and
        // the next source is tried.
        const std::optional<QString> safe = co_await pipeline.tokenSafelyFormattedText(a.text, model);
        // The model's formatting is the text only where it was accepted; its paragraph decisions
        // alone change no word.
        std::optional<TextModelRun> formattedBy;
        if (safe && model)
            formattedBy = TextModelRun{toString(*model), true};
        if (safe) {
            // The paragraph step runs on the accepted text, not on a.text, or the formatting just
            // accepted would be lost.
            out = co_await pipeline.paragraphedDeterministicText(*safe, model);
            LogLine("[TextPolisher]", QStringLiteral("⚡")).text(QStringLiteral("Token-safe local formatting accepted + paragraph decisions"));
        } else if (const auto assembly = co_await pipeline.assemble(a.text)) {
            // The finished prefix and the remaining tail are joined by a blank line or one space:
            // "One." and "Two" give "One. Two" when breakBeforeTail is false. With an empty tail
            // no separator is added, so the text does not end in loose whitespace.
            out = assembly->polishedPrefix;
            if (!assembly->tail.isEmpty())
                out += (assembly->breakBeforeTail ? QStringLiteral("\n\n") : QStringLiteral(" ")) + assembly->tail;
            LogLine("[TextPolisher]", QStringLiteral("⚡"))
                .text(QStringLiteral("Decisions-only assembly: %1/%2 sentences deterministic, paragraph pass only")
                          .arg(assembly->matchedSentenceCount)
                          .arg(assembly->totalSentenceCount));
        } else {
            // The last source needs no earlier result: it takes the prepared text and adds
            // paragraph decisions.
            out = co_await pipeline.paragraphedDeterministicText(a.text, model);
            LogLine("[TextPolisher]", QStringLiteral("⚡")).text(QStringLiteral("Decisions-only fallback: deterministic text + paragraph pass"));
        }
        LogLine("[TextPolisher]", QStringLiteral("✅")).text(QStringLiteral("Dictation plain-text cleanup complete (no rewrite)"));
        // formattedBy is empty for the two decisions-only sources, so they finish without
        // crediting a model.
        co_return co_await finishLocalPass(out, a, formattedBy, textModel);
    }

    LocalTextPolishingBackendAdapter adapter(services.localRuntime, &scheduler());
    // The lambda captures by reference and reads a and reasoning when it is called, which is sound
    // because it is used only inside this coroutine body. Both passes build their requests here
    // and so share model and reasoning mode.
    const auto localRequest = [&](const QString& text, LocalModelPolishTask task, const QString& systemPrompt,
                                  const std::optional<QString>& customInstructions, std::optional<bool> preview) {
        LocalTextPolishingBackendRequest request;
        request.text = text;
        request.model = a.executionSnapshot.selectedLocalModel.value_or(LocalLLMModel::qwen3_5_08b_4bit);
        request.task = task;
        request.systemPrompt = systemPrompt;
        request.customInstructions = customInstructions;
        request.preferCompactDictationPrompt = false;
        request.reasoningMode = reasoning;
        request.publishStreamingPreview = preview;
        return request;
    };
    // The detected context is logged in any case but used only for autoPreset; an explicit preset
    // wins over it.
    const auto effectivePreset = [&](const QString& text) {
        const ContextPreset detectedContext = TextPolishRouter::context(text);
        LogLine("[TextPolisher]", QStringLiteral("🎯")).text(QStringLiteral("Detected context=") + toString(detectedContext));
        return a.preset == ContextPreset::autoPreset ? detectedContext : a.preset;
    };
    // Formatting is kept neutral: the prompt has no app profile, whatever the request says. The
    // final nullopt stands where the cloud prompt passes its resolved context profile.
    const auto formatPrompt = [&](ContextPreset preset) {
        return buildSystemPrompt(preset, AppProfile::none, OutputMode::autoFormat, a.formatTarget, a.languagePolicy, a.locale,
                                 a.dictationFormattingIntent, std::nullopt);
    };
    // Unlike the format prompt, this one carries the app profile. The custom instructions do not
    // go into either prompt; they travel in the request's own field.
    const auto rewritePrompt = [&](ContextPreset preset) {
        return buildSystemPrompt(preset, a.appProfile, OutputMode::rewrite, a.formatTarget, a.languagePolicy, a.locale,
                                 a.dictationFormattingIntent, std::nullopt);
    };
    // Without a selected model no request is sent. The answer then keeps the invalidConfiguration
    // error it starts with and takes the ordinary failure path, so a localFirst request can still
    // reach the cloud.
    const bool modelMissing = !a.executionSnapshot.selectedLocalModel.has_value();

    TextPolishingBackendAnswer answer = failure(TextPolishingBackendError::invalidConfiguration());
    if (a.level == PolishLevel::heavy) {
        LogLine("[TextPolisher]", QStringLiteral("🔄")).text(QStringLiteral("2-pass processing: format → rewrite"));
        const QString prompt = formatPrompt(effectivePreset(a.text));
        if (!modelMissing)
            answer = co_await adapter.complete(localRequest(a.text, LocalModelPolishTask::format, prompt, std::nullopt, std::nullopt),
                                               TextPolishingDeadline::interactive(), token);
        if (answer.ok()) {
            LogLine("[TextPolisher]", QStringLiteral("✅")).text(QStringLiteral("Pass 1 (format) complete"));
            // The first answer is copied out because answer is overwritten by the second pass.
            const QString first = answer.value();
            // The context is detected again on the formatted text, so with autoPreset the two
            // passes can end up with different presets.
            const QString secondPrompt = rewritePrompt(effectivePreset(first));
            // The custom instructions join in the rewrite only. If this pass fails, its error
            // replaces the first answer: the formatted text is dropped and a cloud fallback starts
            // again from a.text.
            answer = co_await adapter.complete(localRequest(first, LocalModelPolishTask::rewrite, secondPrompt, instructions, std::nullopt),
                                               TextPolishingDeadline::interactive(), token);
            if (answer.ok())
                LogLine("[TextPolisher]", QStringLiteral("✅")).text(QStringLiteral("Pass 2 (rewrite) complete"));
        }
    } else {
        const bool rewrite = a.outputMode == OutputMode::rewrite;
        const ContextPreset preset = effectivePreset(a.text);
        const QString prompt = rewrite ? rewritePrompt(preset) : formatPrompt(preset);
        // Only a thoughtAware rewrite switches the streaming preview off explicitly. In the other
        // cases the option stays unset, which is not the same as true.
        const std::optional<bool> preview =
            rewrite && a.dictationFormattingIntent == DictationFormattingIntent::thoughtAware ? std::optional<bool>(false) : std::nullopt;
        if (!modelMissing) {
            const LocalModelPolishTask task = rewrite ? LocalModelPolishTask::rewrite : LocalModelPolishTask::format;
            // A format pass gets no custom instructions, matching the first pass of the heavy
            // level.
            const std::optional<QString> taskInstructions = rewrite ? instructions : std::nullopt;
            auto request = localRequest(a.text, task, prompt, taskInstructions, preview);
            answer = co_await adapter.complete(std::move(request), TextPolishingDeadline::interactive(), token);
        }
        if (answer.ok())
            LogLine("[TextPolisher]", QStringLiteral("✅"))
                .text(rewrite ? QStringLiteral("Single-pass (rewrite) complete") : QStringLiteral("Single-pass (format) complete"));
    }
    if (answer.ok()) {
        // The flag is true for runs of the local model; the cloud passes record their runs with
        // false.
        const TextModelRun ran{toString(a.executionSnapshot.selectedLocalModel.value_or(LocalLLMModel::qwen3_5_08b_4bit)), true};
        // The answer is checked against the original a.text, also after two passes, and not
        // against the intermediate formatted text.
        co_return co_await finishLocalPass(answer.value(), a, ran, textModel);
    }

    // The local error is kept because the fallback reports it when the cloud turns out to be
    // unreachable.
    const PolishFailure localFailure(answer.error());
    LogLine("[TextPolisher]", QStringLiteral("⚠️"), LogLevel::Warning).text(QStringLiteral("Local LLM failed: ") + describe(localFailure));
    // A cancelled token ends the pass here even under localFirst; otherwise the text would go out
    // to a cloud provider after the caller had given up.
    if (!a.useLocalFirst || token.isCancelled()) {
        LogLine("[TextPolisher]", QStringLiteral("🚫")).text(QStringLiteral("localOnly mode - not attempting cloud fallback"));
        co_return PolishOutcome(failure(localFailure));
    }
    LogLine("[TextPolisher]", QStringLiteral("☁️")).text(QStringLiteral("Falling back to selected cloud provider"));
    // a is moved into the fallback and must not be read afterwards.
    co_return co_await localCloudFallback(std::move(a), localFailure, std::move(token), textModel);
}

// Last stage of the local road. In dictation mode modelAnswer may be deterministic text, in which
// case model is empty. Such text runs through the same cleaning and content check as a real model
// answer.
QCoro::Task<PolishOutcome> TextPolisher::finishLocalPass(QString modelAnswer, LocalPolishArguments a,
                                                         std::optional<TextModelRun> model, std::optional<TextModelRun>* textModel)
{
    // The model is reported only together with a text that is delivered from it. With a null
    // textModel or an empty model the caller's value stays as it was.
    const auto byModel = [&](const QString& text) {
        if (textModel && model)
            *textModel = model;
        return PolishOutcome(text);
    };
    const QString cleaned = cleanLLMResponse(modelAnswer, a.text);
    // Outside plain dictation the cleaned answer is final: the normalizing, list repair and length
    // check below apply to dictation alone.
    if (!a.dictationPlainTextMode)
        co_return byModel(cleaned);
    const bool developer = a.executionSnapshot.developerDictationModeEnabled;
    // The order matters: the answer is cleaned, then normalized, and the list repair then compares
    // that result with the dictated a.text, so the length check judges the text that would really
    // be delivered.
    const QString normalized = normalizeDictationOutput(cleaned, developer, false);
    const QString repaired =
        SpokenListFormatting::repairEnumeratedDictationFraming(a.text, normalized, makeSpokenListFormattingEnvironment(developer));
    // A spoken correction makes a shorter text the expected outcome.
    if (DictationRepairMarkerPolicy::containsSelfCorrectionMarker(a.text) || DictationRepairMarkerPolicy::containsTimeRepairMarker(a.text))
        co_return byModel(repaired);
    // Reached only when the dictation holds no correction marker, so a much shorter result points
    // to lost content.
    if (isLikelyTruncatedDictationOutput(a.text, repaired)) {
        LogLine("[TextPolisher]", QStringLiteral("⚠️"), LogLevel::Warning)
            .text(QStringLiteral("Dictation output lost content, delivering prepared transcript instead"));
        // The prepared text is returned directly instead of through byModel, so a rejected answer
        // does not credit its model.
        co_return PolishOutcome(a.text);
    }
    co_return byModel(repaired);
}

// The context, profile and system prompt of a cloud pass, logged as they are chosen.
TextPolisher::CloudPolishPrompt TextPolisher::prepareCloudPolishPrompt(const QString& text, ContextPreset preset, AppProfile appProfile,
                                                                       OutputMode outputMode, FormatTarget formatTarget,
                                                                       LanguagePolicy languagePolicy, const QString& locale,
                                                                       const std::optional<DictationFormattingIntent>& intent) const
{
    const ContextPreset detected = TextPolishRouter::context(text);
    LogLine("[TextPolisher]", QStringLiteral("🎯")).text(QStringLiteral("Detected context=") + toString(detected));
    // With autoPreset and a detected context X the pass uses X; any other preset is kept. The
    // result also goes back to the caller, which derives the temperature from it.
    const ContextPreset effective = preset == ContextPreset::autoPreset ? detected : preset;
    LogLine("[TextPolisher]", QStringLiteral("🎯")).text(QStringLiteral("Context: ") + toString(preset) + QStringLiteral(" → Effective: ") + toString(effective));
    if (appProfile != AppProfile::none)
        LogLine("[TextPolisher]", QStringLiteral("🎨")).text(QStringLiteral("App Profile: ") + toString(appProfile));
    LogLine("[TextPolisher]", QStringLiteral("📝")).text(QStringLiteral("Output Mode: ") + toString(outputMode));
    // The profile is resolved for AppProfile::none as well, so the prompt is built with a context
    // profile in either case.
    const DictationContextProfile profile = policies()->resolvedContextProfile(appProfile);
    QString prompt = buildSystemPrompt(effective, appProfile, outputMode, formatTarget, languagePolicy, locale, intent, profile);
    // The token estimate is a quarter of the characters, rounded down and at least 1: 3 characters
    // count as 1, 4003 as 1000. It serves the log and limits nothing.
    LogLine("[TextPolisher]", QStringLiteral("🧩"))
        .text(QStringLiteral("Cloud polish contextProfile=%1 systemPromptChars=%2 systemPromptTokensEstimate=%3")
                  .arg(toString(profile.id))
                  .arg(prompt.size())
                  .arg(std::max<qsizetype>(1, prompt.size() / 4)));
    // The prompt is moved out last, because the log line above still reads its size.
    return {effective, std::move(prompt)};
}

// A single cloud pass over the original text, using a.outputMode. A heavy request is therefore not
// split into format and rewrite here, and nothing of a local first pass is carried over.
QCoro::Task<PolishOutcome> TextPolisher::localCloudFallback(LocalPolishArguments a, PolishFailure localFailure,
                                                            CancellationToken token, std::optional<TextModelRun>* textModel)
{
    const Clock& clock = scheduler().clock();
    const SteadyTime fallbackStart = clock.now();
    const bool plain = isPlainIntent(a.dictationFormattingIntent);
    const QList<CloudTextChatConfiguration> configurations = plain ? a.executionSnapshot.dictationCleanupCloudConfigurations
                                                                   : a.executionSnapshot.longFormCloudConfigurations;
    // With no cloud provider configured the prepared text is returned as a success. The local
    // failure then shows in the log but not in the outcome.
    if (a.preset == ContextPreset::raw || configurations.isEmpty())
        co_return PolishOutcome(a.text);
    const int words = TextMetrics::wordCount(a.text);
    const CloudPolishPrompt cloudPrompt = prepareCloudPolishPrompt(a.text, a.preset, a.appProfile, a.outputMode, a.formatTarget,
                                                                   a.languagePolicy, a.locale, a.dictationFormattingIntent);
    const ContextPreset effective = cloudPrompt.effective;
    // prompt refers into cloudPrompt, which has to stay alive for as long as it is used.
    const QString& prompt = cloudPrompt.prompt;
    // Rendered once for all providers, since text and instructions do not change between attempts.
    // Only the masking of the key differs per provider.
    const RenderedTextPolishingPrompt rendered = TextPolishingPromptCatalog::renderCloudPolish(prompt, a.text, a.customInstructions);
    // Taken once before the loop, so the API time in the log includes failed attempts: a first
    // provider failing after 800 ms and a second answering in 300 ms are logged as about 1100 ms.
    const SteadyTime attemptStart = clock.now();
    // The function needs its namespace here, because the new variable already hides the plain name
    // inside its own initializer.
    const double temperature = ploxen::temperature(effective);
    std::optional<TextPolishingBackendError> lastError;
    // The providers are tried one after another in list order, and the first good answer ends the
    // loop.
    for (int i = 0; i < configurations.size(); ++i) {
        // Checked before each attempt, so a cancellation that arrives between two providers keeps
        // the text from going to the next one.
        if (token.isCancelled())
            co_return PolishOutcome(failure(PolishFailure(TextPolishingBackendError::cancelled())));
        const CloudTextChatConfiguration& configuration = configurations[i];
        logCloudAttempt(configuration, temperature, i + 1, static_cast<int>(configurations.size()));
        CloudTextPolishingBackendRequest request{configuration, withoutSecret(rendered.messages, configuration.apiKey), temperature,
                                                 cloudPolishTokenLimit(plain, words), false};
        // Declared inside the loop so that a backend held by managed lives through the co_await
        // below and is released before the next attempt.
        std::unique_ptr<CloudTextPolishingBackend> managed;
        CloudTextPolishingBackend& backend = cloudBackendFor(configuration, managed);
        // A deadline is made anew for each attempt here, whereas polishCloudSinglePass hands the
        // one it was given to all of its attempts.
        const TextPolishingBackendAnswer answer = co_await backend.complete(request, TextPolishingDeadline::interactive(), token);
        if (answer.ok()) {
            const SteadyTime now = clock.now();
            LogLine("[TextPolisher]", QStringLiteral("⚡"))
                .text(QStringLiteral("Polish completed in %1ms (API: %2ms provider=%3 model=%4)")
                          .arg(elapsedMilliseconds(fallbackStart, now))
                          .arg(elapsedMilliseconds(attemptStart, now))
                          .arg(configuration.provider, configuration.model));
            if (textModel)
                *textModel = TextModelRun{configuration.model, false};
            // The answer is cleaned but does not pass through finishLocalPass, so no truncation
            // check happens on this road.
            co_return PolishOutcome(cleanLLMResponse(answer.value(), a.text));
        }
        logCloudFailure(configuration, i + 1 < configurations.size());
        // Each failure overwrites the one before, so the last provider tried decides what is
        // reported below.
        lastError = answer.error();
        // A cancelled clean-up stops: the text goes to no further provider.
        if (answer.error().isCancellation)
            co_return PolishOutcome(failure(PolishFailure(answer.error())));
    }
    // If the last provider could not be reached, the local failure is reported as the cause. With
    // provider 1 rejecting and provider 2 unreachable the caller sees the local error; the other
    // way round it sees the rejection.
    if (lastError && lastError->isTransportFailure()) {
        LogLine("[TextPolisher]", QStringLiteral("📡"))
            .text(QStringLiteral("Cloud fallback transport failure (%1) - treating as offline").arg(lastError->diagnosticCode));
        co_return PolishOutcome(failure(localFailure));
    }
    // lastError is set here: the list is not empty, and an iteration that does not return stores
    // its error.
    co_return PolishOutcome(failure(PolishFailure(*lastError)));
}

// --- cloud single pass -----------------------------------------------------------------------------

QCoro::Task<PolishOutcome> TextPolisher::polishCloudSinglePass(CloudPolishArguments a, TextPolishingDeadline deadline,
                                                               CancellationToken token, std::optional<TextModelRun>* textModel)
{
    const Clock& clock = scheduler().clock();
    const SteadyTime start = clock.now();
    // The raw preset and an empty provider list both hand the text back as a success, without a
    // call and without touching *textModel.
    if (a.preset == ContextPreset::raw)
        co_return PolishOutcome(a.text);
    const bool plain = isPlainIntent(a.dictationFormattingIntent);
    // Callers cannot tell this from a polished answer by ok() alone. A heavy request without
    // providers gets its text back unchanged through both passes.
    if (a.cloudConfigurations.isEmpty())
        co_return PolishOutcome(a.text);
    const int words = TextMetrics::wordCount(a.text);
    const CloudPolishPrompt cloudPrompt = prepareCloudPolishPrompt(a.text, a.preset, a.appProfile, a.outputMode, a.formatTarget,
                                                                   a.languagePolicy, a.locale, a.dictationFormattingIntent);
    const ContextPreset effective = cloudPrompt.effective;
    const QString& prompt = cloudPrompt.prompt;
    // Missing instructions are rendered as an empty string, so nullopt and an empty text lead to
    // the same prompt.
    const RenderedTextPolishingPrompt rendered =
        TextPolishingPromptCatalog::renderCloudPolish(prompt, a.text, a.customInstructions.value_or(QString()));
    // Started after the prompt is built, so the log can separate the time spent on providers,
    // failed ones included, from the total for the pass.
    const SteadyTime callsStart = clock.now();
    const double temperature = ploxen::temperature(effective);
    const int count = static_cast<int>(a.cloudConfigurations.size());
    for (int i = 0; i < count; ++i) {
        if (token.isCancelled())
            co_return PolishOutcome(failure(PolishFailure(TextPolishingBackendError::cancelled())));
        const CloudTextChatConfiguration& configuration = a.cloudConfigurations[i];
        logCloudAttempt(configuration, temperature, i + 1, count);
        // Masking is repeated for each attempt, because each configuration brings its own key.
        CloudTextPolishingBackendRequest request{configuration, withoutSecret(rendered.messages, configuration.apiKey), temperature,
                                                 cloudPolishTokenLimit(plain, words), false};
        std::unique_ptr<CloudTextPolishingBackend> managed;
        CloudTextPolishingBackend& backend = cloudBackendFor(configuration, managed);
        const TextPolishingBackendAnswer answer = co_await backend.complete(request, deadline, token);
        if (answer.ok()) {
            const SteadyTime now = clock.now();
            LogLine("[TextPolisher]", QStringLiteral("⚡"))
                .text(QStringLiteral("Polish completed in %1ms (API: %2ms provider=%3 model=%4)")
                          .arg(elapsedMilliseconds(start, now))
                          .arg(elapsedMilliseconds(callsStart, now))
                          .arg(configuration.provider, configuration.model));
            if (textModel)
                *textModel = TextModelRun{configuration.model, false};
            // The answer is cleaned against this pass's input, which in the second heavy pass is
            // the already formatted text.
            co_return PolishOutcome(cleanLLMResponse(answer.value(), a.text));
        }
        logCloudFailure(configuration, i + 1 < count);
        // The last error goes to the caller; a cancellation ends the pass at once.
        if (i + 1 == count || answer.error().isCancellation)
            co_return PolishOutcome(failure(PolishFailure(answer.error())));
    }
    co_return PolishOutcome(a.text);
}

// Entry for callers that bring their own deadline and provider list. The level is not read, so a
// heavy one also gets a single pass, and neither the router's bypass nor the step record of
// polishPreparedText applies.
QCoro::Task<PolishOutcome> TextPolisher::polish(CloudPolishArguments arguments, PolishLevel, TextPolishingDeadline deadline,
                                                CancellationToken token)
{
    if (!arguments.customInstructions)
        arguments.customInstructions = QString();
    co_return co_await polishCloudSinglePass(std::move(arguments), deadline, std::move(token));
}

}  // namespace ploxen

namespace ploxen {

QCoro::Task<Result<QString, TextCommandError>> TextPolisher::rephrase(QString text, RephraseTonality tonality, bool useLocalLLM,
                                                                     CancellationToken token)
{
    using Rephrased = Result<QString, TextCommandError>;
    // Empty text is returned as a success without a model call. The test does not trim, so text
    // made up of spaces still goes to the runner.
    if (text.isEmpty()) {
        LogLine("[TextPolisher]", QStringLiteral("⚠️"), LogLevel::Warning).text(QStringLiteral("Rephrase called with empty text"));
        co_return Rephrased(text);
    }
    LogLine("[TextPolisher]", QStringLiteral("🔄"))
        .text(QStringLiteral("Rephrasing text with tonality: %1 (%2 chars)").arg(toString(tonality)).arg(text.size()));
    const auto logFailure = [](const TextCommandError& error) {
        LogLine("[TextPolisher]", QStringLiteral("⚠️"), LogLevel::Warning).text(QStringLiteral("Rephrase failed: ") + error.description);
    };
    // A request cancelled beforehand ends here, before any text is handed to the runner.
    if (token.isCancelled()) {
        logFailure(TextCommandError::cancelled());
        co_return Rephrased(failure(TextCommandError::cancelled()));
    }
    // The runner is held in a local of the coroutine, so replacing the services during the wait
    // does not affect a call in progress.
    const auto runner = servicesSnapshot().rephraseRunner;
    // The answer starts as a failure, so with no runner set the method ends in the ordinary error
    // path below.
    Rephrased answer = Rephrased(failure(TextCommandError{QStringLiteral("TextCommandRunner"), -1,
                                                          QStringLiteral("No text-command lane succeeded")}));
    if (runner)
        answer = co_await runner(text, tonality, useLocalLLM, token);
    // An answer that arrives after the caller gave up is not used.
    if (answer.ok() && token.isCancelled())
        answer = Rephrased(failure(TextCommandError::cancelled()));
    // Errors of the runner, a missing runner and a late cancellation meet here and are logged
    // once.
    if (!answer.ok()) {
        logFailure(answer.error());
        co_return answer;
    }
    const QString cleaned = cleanLLMResponse(answer.value(), text);
    // The result replaces the user's selection: nothing left after cleaning would erase it.
    if (cleaned.trimmed().isEmpty()) {
        const TextCommandError empty{QStringLiteral("TextPolisher"), -1, QStringLiteral("Rephrase returned no text")};
        logFailure(empty);
        co_return Rephrased(failure(empty));
    }
    LogLine("[TextPolisher]", QStringLiteral("✅")).text(QStringLiteral("Rephrase complete (%1 chars)").arg(cleaned.size()));
    // The cleaned text goes back untrimmed; trimming served only the test for emptiness.
    co_return Rephrased(cleaned);
}

// Both conditions are needed: a structure recognised with low confidence is treated like no
// structure, and the long dictation is not sent down this road.
bool TextPolisher::shouldRouteLongDictationThroughSmartLLM(const QString& text, bool developerDictationModeEnabled) const
{
    const DictationFormattingDecision decision = decideDictationFormatting(text, developerDictationModeEnabled);
    return decision.isStructured() && decision.confidence != DictationFormattingConfidence::low;
}

// Gives callers the same list repair that finishLocalPass applies: input is the dictated text to
// compare with, output the text to be repaired.
QString TextPolisher::repairEnumeratedDictationFraming(const QString& input, const QString& output,
                                                       bool developerDictationModeEnabled) const
{
    return SpokenListFormatting::repairEnumeratedDictationFraming(input, output,
                                                                  makeSpokenListFormattingEnvironment(developerDictationModeEnabled));
}

PolishBackendPreference TextPolisher::resolveSmartDictationBackendPreference(PolishBackendPreference basePreference,
                                                                             bool isLongStructuredText)
{
    return TextPolishRouter::resolveBackendPreference(basePreference, isLongStructuredText);
}

// Whatever makes the policy refuse the address, the caller sees invalidConfiguration; the policy's
// own error is not passed on. Whether plain HTTP to the local machine is accepted is decided in
// the policy from the flag.
Result<QUrl, PolishError> TextPolisher::cloudTextChatCompletionsURL(const QString& baseURL, bool allowInsecureLoopbackHTTP)
{
    const auto url = TextPolishingEndpointPolicy::chatCompletionsURL(baseURL, allowInsecureLoopbackHTTP);
    if (!url.ok())
        return failure(PolishError::invalidConfiguration);
    return url.value();
}

}  // namespace ploxen
