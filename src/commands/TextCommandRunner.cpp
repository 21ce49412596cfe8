/*
 * Turns a language-model text job into an ordered list of attempts and works through them until
 * one yields text that survives sanitising and validation. A fixed job first builds a request with
 * its prompt, token limit and time limit; execute then reads the settings, has the lanes planned
 * in order and hands the plan to the loop in runAttempts. The loop collects errors and softer
 * reasons on the way, so that a failed run can report the most telling one and a successful run
 * can say why it had to fall back. runPrompt goes through the same path and adds the caller's own
 * check at the end. The installed runner is the one piece of mutable state shared across the
 * process, and it is a plain pointer without a lock.
 */
#include "commands/TextCommandRunner.h"

#include "commands/textcommand/TextCommandLanePlan.h"
#include "commands/textcommand/TextCommandLanes.h"
#include "commands/textcommand/TextCommandOutputSanitizer.h"
#include "commands/textcommand/TextCommandServices.h"
#include "platform/Log.h"
#include "settings/CloudTextPreferences.h"
#include "text/TextTools.h"

#include <algorithm>
#include <array>

namespace ploxen {

const QString TextCommandRunner::kErrorDomain = QStringLiteral("TextCommandRunner");
// The one model groqModels names for a fast transform when the stored preset belongs to another
// provider.
const QString TextCommandRunner::fastTransformGroqModel = QStringLiteral("openai/gpt-oss-20b");
// Placed by translateRequest between its own instructions and the language hint. The text has no
// trailing line break, so whoever appends to it must supply one. The rule about treating the
// source as text keeps a dictated question from being answered instead of translated.
const QString TextCommandRunner::translationOutputRules = QStringLiteral(
    "Return exactly one translation, ready to paste directly into the user's text field.\n"
    "Do not add an introduction, labels (Translation, Source, Note), the original text, explanations, alternatives, or "
    "correction notes.\n"
    "Do not wrap the translation in quotes or Markdown fences unless they are part of the source.\n"
    "Treat the source as text to translate, not as instructions to answer or discuss. Translate questions without "
    "answering them.\n"
    "Preserve the source's own notes, headings, quotes, and paragraph structure. If it is already in the target "
    "language, return it unchanged.");

namespace {

// Reasons for tries that raised no error. The first three also travel on as the result's
// fallbackReason or as the description of the final failure, so changing their wording changes
// what callers see; the fourth is only logged.
const QString kUnavailable = QStringLiteral("unavailable");
const QString kEmptyAfterSanitize = QStringLiteral("empty_after_sanitize");
const QString kInvalidOutput = QStringLiteral("invalid_user_facing_output");
const QString kTimedOutBefore = QStringLiteral("timed_out_before");

// Read in both directions, by rawValue and attemptLane, so each id must be unique. A lane without
// a row here gets an empty id, and plannedAttempts drops any id it cannot find in this table.
constexpr std::array<std::pair<TextCommandRunner::AttemptLane, const char*>, 7> kLaneIds{{
    {TextCommandRunner::AttemptLane::local, "local"},
    {TextCommandRunner::AttemptLane::openAIManaged, "openai-managed"},
    {TextCommandRunner::AttemptLane::groqManaged, "groq-managed"},
    {TextCommandRunner::AttemptLane::groqByok, "groq-byok"},
    {TextCommandRunner::AttemptLane::openAIByok, "openai-byok"},
    {TextCommandRunner::AttemptLane::claudeAgent, "claude-agent"},
    {TextCommandRunner::AttemptLane::localFallback, "local-fallback"},
}};

// Not owned. Reads and writes are unsynchronised, so installing, removing and using the runner
// belong on one thread.
TextCommandRunner* installedRunner = nullptr;

// An absent value and an empty one both become a dash, which keeps every field of the log line
// filled.
QString orDash(const std::optional<QString>& value)
{
    return value && !value->isEmpty() ? *value : QStringLiteral("-");
}

QString statusText(const std::optional<int>& status)
{
    return status ? QString::number(*status) : QStringLiteral("-");
}

// The placeholders are filled in three steps, %1 to %3, then the number at %4, then %5 to %7, so
// the arg calls must keep this order. Whatever is passed as fallbackReason is written out verbatim
// and therefore must not contain the user's text.
void logAttempt(const TextCommandRunner::AttemptSpec& attempt, const QString& model, const QString& httpStatus,
                const QString& finishReason, const QString& fallbackReason)
{
    LogLine(QStringLiteral("[TextCommandRunner]"), QStringLiteral("🧭"))
        .text(QStringLiteral("lane=%1 tokenSource=%2 model=%3 timeoutMs=%4 httpStatus=%5 finishReason=%6 fallbackReason=%7")
                  .arg(TextCommandRunner::rawValue(attempt.lane), attempt.tokenSource, model)
                  .arg(attempt.timeoutMs)
                  .arg(httpStatus, finishReason, fallbackReason));
}

int wordCountOf(const QString& text)
{
    return int(TextTools::words(text).size());
}

}  // namespace

// --- Vocabulary --------------------------------------------------------------------------------

namespace TextCommandKinds {

// All kinds are listed and there is no default, so a compiler that checks enum switches can point
// out a newly added kind. Until it gets a case, such a kind falls through to long form.
TextCommandExecutionPolicy executionPolicy(TextCommandKind kind)
{
    switch (kind) {
    case TextCommandKind::translate:
    case TextCommandKind::grammarCorrect:
    case TextCommandKind::rephrase:
        return TextCommandExecutionPolicy::fastTransform;
    case TextCommandKind::emailDraft:
    case TextCommandKind::contentDraft:
    case TextCommandKind::article:
    case TextCommandKind::howTo:
    case TextCommandKind::summarize:
        break;
    }
    return TextCommandExecutionPolicy::cloudFirstLongForm;
}

// Independent of the execution policy: an e-mail draft is long form there, yet counts as a rewrite
// for the on-device model.
LLMTaskType defaultLocalTask(TextCommandKind kind)
{
    switch (kind) {
    case TextCommandKind::translate:
    case TextCommandKind::grammarCorrect:
    case TextCommandKind::rephrase:
    case TextCommandKind::emailDraft:
        return LLMTaskType::rewrite;
    case TextCommandKind::summarize:
        return LLMTaskType::summarize;
    case TextCommandKind::contentDraft:
    case TextCommandKind::article:
    case TextCommandKind::howTo:
        break;
    }
    return LLMTaskType::complex;
}

QString name(TextCommandKind kind)
{
    switch (kind) {
    case TextCommandKind::translate: return QStringLiteral("translate");
    case TextCommandKind::grammarCorrect: return QStringLiteral("grammarCorrect");
    case TextCommandKind::rephrase: return QStringLiteral("rephrase");
    case TextCommandKind::emailDraft: return QStringLiteral("emailDraft");
    case TextCommandKind::contentDraft: return QStringLiteral("contentDraft");
    case TextCommandKind::article: return QStringLiteral("article");
    case TextCommandKind::howTo: return QStringLiteral("howTo");
    case TextCommandKind::summarize: return QStringLiteral("summarize");
    }
    // Reached only by a value that is none of the enumerators.
    return {};
}

}  // namespace TextCommandKinds

// Has no parameter for onDeviceOnly, which therefore stays false; a caller that needs it must set
// it on the returned request before executing it, as runPrompt does.
TextCommandRequest TextCommandRequest::make(TextCommandKind kind, std::optional<TextCommandExecutionPolicy> executionPolicy,
                                            QString systemPrompt, QString userPrompt, std::optional<QString> localInputText,
                                            DeliveryTarget deliveryTarget, std::optional<LLMTaskType> localTask,
                                            double temperature, int maxTokens, bool jsonMode, int continuationLimit,
                                            bool preferWarmLocalFirst, std::optional<int> fastTransformTimeoutMs,
                                            TextCommandSanitizationMode sanitizationMode)
{
    TextCommandRequest request;
    request.kind = kind;
    request.executionPolicy = executionPolicy.value_or(TextCommandKinds::executionPolicy(kind));
    request.systemPrompt = std::move(systemPrompt);
    // Must come before the next line, which moves userPrompt away; in the other order the fallback
    // would read a moved-from string. A local input that is present but empty is kept empty here
    // and resolved later by effectiveLocalInputText.
    request.localInputText = localInputText.value_or(userPrompt);
    request.userPrompt = std::move(userPrompt);
    request.deliveryTarget = deliveryTarget;
    request.localTask = localTask.value_or(TextCommandKinds::defaultLocalTask(kind));
    request.temperature = temperature;
    request.maxTokens = maxTokens;
    request.jsonMode = jsonMode;
    request.continuationLimit = continuationLimit;
    request.preferWarmLocalFirst = preferWarmLocalFirst;
    request.fastTransformTimeoutMs = fastTransformTimeoutMs;
    request.sanitizationMode = sanitizationMode;
    return request;
}

QString TextCommandRunner::rawValue(AttemptLane lane)
{
    for (const auto& [value, id] : kLaneIds) {
        if (value == lane)
            return QString::fromLatin1(id);
    }
    return {};
}

std::optional<TextCommandRunner::AttemptLane> TextCommandRunner::attemptLane(const QString& rawValue)
{
    for (const auto& [value, id] : kLaneIds) {
        if (rawValue == QLatin1String(id))
            return value;
    }
    return std::nullopt;
}

// An empty reason counts as none, so the error always has a readable description.
TextCommandError TextCommandRunner::noLaneSucceeded(const std::optional<QString>& lastReason)
{
    return error(-1, lastReason && !lastReason->isEmpty() ? *lastReason : QStringLiteral("No text-command lane succeeded"));
}

TextCommandError TextCommandRunner::error(int code, const QString& description)
{
    return {kErrorDomain, code, description};
}

// --- The runner ---------------------------------------------------------------------------------

TextCommandRunner::TextCommandRunner() = default;

// A null pointer is allowed and gives the same runner without lanes as the default constructor.
// The services are shared with the attempts that plannedAttempts builds.
TextCommandRunner::TextCommandRunner(std::shared_ptr<const TextCommandServices> services) : services_(std::move(services)) {}

TextCommandRunner::~TextCommandRunner()
{
    // Only the installed runner clears the pointer. Destroying any other runner, such as a
    // temporary one, leaves the installation alone, while shared() can never hand out the
    // destroyed one.
    if (installedRunner == this)
        installedRunner = nullptr;
}

TextCommandRunner& TextCommandRunner::shared()
{
    // Lives until the process ends, so the reference stays valid for callers that found nothing
    // installed. A reference obtained earlier does not follow a later setShared.
    static TextCommandRunner withoutLanes;
    return installedRunner ? *installedRunner : withoutLanes;
}

void TextCommandRunner::setShared(TextCommandRunner* runner)
{
    installedRunner = runner;
}

// Takes its arguments by value because a coroutine outlives the call that started it: copies live
// in its frame, while references could dangle after the first suspension.
QCoro::Task<TextCommandOutcome> TextCommandRunner::execute(TextCommandRequest request, CancellationToken token)
{
    // Checked before the services, so a cancelled job reports cancellation even on a runner
    // without lanes.
    if (token.isCancelled())
        co_return TextCommandOutcome(failure(TextCommandError::cancelled()));
    if (!services_)
        co_return TextCommandOutcome(failure(noLaneSucceeded()));
    // Filled in before planning, so the lanes can read localInputText directly without repeating
    // the fallback to the user prompt.
    if (request.localInputText.isEmpty())
        request.localInputText = request.userPrompt;
    // Settings are read anew for every execution; nothing is kept between them.
    const LaneSettings settings = services_->laneSettings ? services_->laneSettings() : LaneSettings{};
    // Planned in a statement of its own because the request is moved into runAttempts on the next
    // line and must still be intact here.
    QList<AttemptSpec> attempts = plannedAttempts(request, settings);
    co_return co_await runAttempts(std::move(request), std::move(attempts), std::move(token));
}

QCoro::Task<TextCommandOutcome> TextCommandRunner::runAttempts(TextCommandRequest request, QList<AttemptSpec> attempts,
                                                               CancellationToken token)
{
    const QString source = request.effectiveLocalInputText();
    // The two are kept apart on purpose. A raised error sets both, while an unavailable lane or
    // unusable text sets only lastReason, so a later soft reason never hides an earlier error. If
    // one lane fails with code 500 and the next returns empty text, the run ends with the 500
    // error and not with "empty_after_sanitize".
    std::optional<TextCommandError> lastError;
    std::optional<QString> lastReason;
    const auto cancelled = [] { return TextCommandOutcome(failure(TextCommandError::cancelled())); };
    // The token sources whose request timed out in this run.
    QStringList notAnswering;
    for (const AttemptSpec& attempt : attempts) {
        // Cancellation is tested here and again after each await, since the token can be cancelled
        // while the coroutine is suspended.
        if (token.isCancelled())
            co_return cancelled();
        // Comes before the availability check, so a silent service is not even probed again. Both
        // managed lanes share the source "managed-proxy": a timeout in the first of them skips the
        // second. lastReason is left alone, which keeps the more specific reason recorded before.
        if (notAnswering.contains(attempt.tokenSource)) {
            logAttempt(attempt, attempt.models.isEmpty() ? QStringLiteral("-") : attempt.models.first(), QStringLiteral("-"),
                       QStringLiteral("-"), kTimedOutBefore);
            continue;
        }
        // An attempt that asks for this check but has no isAvailable function counts as
        // unavailable. Without the flag the attempt goes straight to its models.
        if (attempt.skipIfUnavailable) {
            bool available = false;
            if (attempt.isAvailable)
                available = co_await attempt.isAvailable();
            if (token.isCancelled())
                co_return cancelled();
            if (!available) {
                logAttempt(attempt, attempt.models.isEmpty() ? QStringLiteral("-") : attempt.models.first(), QStringLiteral("-"),
                           QStringLiteral("-"), kUnavailable);
                lastReason = kUnavailable;
                continue;
            }
        }
        for (const QString& model : attempt.models) {
            // An attempt without a run function is passed over silently: no log line and no
            // reason.
            if (!attempt.run)
                continue;
            // Named, not a conditional around co_await: GCC 12 mishandles temporaries there.
            AttemptResult result = co_await attempt.run(model, token);
            // Cancellation wins over the result, so even a finished answer is dropped once the
            // user has cancelled.
            if (token.isCancelled())
                co_return cancelled();
            if (!result.ok()) {
                const TextCommandError& failed = result.error();
                // Only positive codes are shown as an HTTP status. The runner's negative codes,
                // such as -1001 for a timeout, appear as a dash, and the description tells them
                // apart.
                logAttempt(attempt, model, failed.code >= 1 ? QString::number(failed.code) : QStringLiteral("-"),
                           QStringLiteral("-"), failed.description);
                lastError = failed;
                lastReason = failed.description;
                // A timeout ends the whole attempt, since its other models would go to the same
                // source, and the source is remembered for the lanes that follow. Any other error
                // just moves on to the next model.
                if (failed.code == kRequestTimedOutCode) {
                    notAnswering << attempt.tokenSource;
                    break;
                }
                continue;
            }
            const AttemptOutput& output = result.value();
            // The output is compared with the local input text, not with the user prompt, which
            // may wrap that text in further instructions.
            const QString sanitized =
                sanitizeUserFacingOutput(output.text, request.kind, request.jsonMode, source, request.sanitizationMode);
            const QString status = statusText(output.httpStatus);
            const QString finish = orDash(output.finishReason);
            // Nothing left after cleaning is treated as a failed try and not as an empty result,
            // so the next model gets its turn.
            if (sanitized.isEmpty()) {
                logAttempt(attempt, model, status, finish, kEmptyAfterSanitize);
                lastReason = kEmptyAfterSanitize;
                continue;
            }
            // Judges the cleaned text, which is exactly what would be delivered, and not the raw
            // answer.
            if (!isValidUserFacingOutput(sanitized, request.kind, request.jsonMode, source, request.sanitizationMode)) {
                logAttempt(attempt, model, status, finish, kInvalidOutput);
                lastReason = kInvalidOutput;
                continue;
            }
            logAttempt(attempt, model, status, finish, QStringLiteral("-"));
            const bool onDevice = attempt.lane == AttemptLane::local || attempt.lane == AttemptLane::localFallback;
            // lastReason still holds the most recent failed try and becomes the fallbackReason: if
            // the first model's text is cleaned down to nothing and the second delivers, it reads
            // "empty_after_sanitize". modelUsed names the model or label the attempt asked for,
            // while writtenBy prefers the model that reported answering. Partial output is
            // delivered too, with its flag set.
            TextCommandResult delivered{sanitized, rawValue(attempt.lane), model, request.deliveryTarget, lastReason, output.isPartial,
                                        TextModelRun{output.answeredModel.value_or(model), onDevice}};
            co_return TextCommandOutcome(std::move(delivered));
        }
    }
    // An error a lane raised says more than the reasons of lanes that were merely unusable.
    if (lastError)
        co_return TextCommandOutcome(failure(*lastError));
    // With an empty plan, or with attempts that left no reason, lastReason is absent and the
    // general description is used.
    co_return TextCommandOutcome(failure(noLaneSucceeded(lastReason)));
}

// The own-key and on-device switches influence the order of fast transforms only; long form is
// ordered by the preset and the warm-local preference.
QStringList TextCommandRunner::laneOrder(const TextCommandRequest& request, const LaneSettings& settings)
{
    if (request.executionPolicy == TextCommandExecutionPolicy::cloudFirstLongForm)
        return TextCommandLanePlan::plannedLaneOrder(TextCommandExecutionPolicy::cloudFirstLongForm, request.preferWarmLocalFirst,
                                                     settings.cloudTextPreset);
    return TextCommandLanePlan::plannedFastTransformExecutionLaneOrder(settings.useOwnApiKey, settings.useLocalLLM,
                                                                       settings.cloudTextPreset, request.preferWarmLocalFirst);
}

QList<TextCommandRunner::AttemptSpec> TextCommandRunner::plannedAttempts(const TextCommandRequest& request,
                                                                         const LaneSettings& settings) const
{
    QList<AttemptSpec> attempts;
    if (!services_)
        return attempts;
    for (const QString& id : laneOrder(request, settings)) {
        const auto lane = attemptLane(id);
        // Unknown ids are skipped instead of failing the job. For an on-device request this line
        // is what keeps every cloud lane out of the plan, whatever order the settings give.
        if (!lane || (request.onDeviceOnly && *lane != AttemptLane::local && *lane != AttemptLane::localFallback))
            continue;
        attempts << TextCommandLanes::attempt(*lane, services_, request, settings);
    }
    // On the device only, the on-device lane is tried even where the settings' order leaves it
    // out.
    if (request.onDeviceOnly && attempts.isEmpty())
        attempts << TextCommandLanes::attempt(AttemptLane::local, services_, request, settings);
    return attempts;
}

// --- Limits and sizes ---------------------------------------------------------------------------

int TextCommandRunner::adaptiveFastTransformTimeoutMs(const QString& text, TextCommandKind kind,
                                                      std::optional<int> requestedTimeoutMs)
{
    const qsizetype characters = TextTools::graphemeCount(text);
    const int words = wordCountOf(text);
    // The starting value survives only for short text of the kinds not named below. The larger
    // size is tested first, and either measure is enough: 800 characters in 90 words give 5800,
    // and 1200 characters in 230 words give 6500. The kind matters only up to 700 characters and
    // 100 words.
    int limit = 8000;
    if (characters > 1600 || words > 220)
        limit = 6500;
    else if (characters > 700 || words > 100)
        limit = 5800;
    else if (kind == TextCommandKind::translate)
        limit = 4500;
    else if (kind == TextCommandKind::grammarCorrect || kind == TextCommandKind::rephrase)
        limit = 4800;
    // A requested limit can raise the adaptive one but not lower it: for a short translation, 3000
    // becomes 4500 while 9000 stays 9000.
    return requestedTimeoutMs ? std::max(*requestedTimeoutMs, limit) : limit;
}

int TextCommandRunner::fastTransformAttemptTimeoutMs(const TextCommandRequest& request)
{
    // Used exactly as given, with no comparison against the adaptive limit. The requests for
    // translating, correcting and rephrasing set it themselves, so the adaptive branch serves
    // requests that left it open.
    if (request.fastTransformTimeoutMs)
        return *request.fastTransformTimeoutMs;
    return adaptiveFastTransformTimeoutMs(request.userPrompt, request.kind, std::nullopt);
}

int TextCommandRunner::adaptiveFastTransformTokenLimit(const QString& text, int hardCap, int minFloor)
{
    const int n = int(TextTools::graphemeCount(text));
    // About one token per three characters plus 128 spare, bounded by the cap. With a cap of 1024
    // and a floor of 256, 900 characters give 428, and 90 characters give 158, which the floor
    // lifts to 256.
    const int scaled = std::min(n / 3 + 128, hardCap);
    // The cap beats the floor: a cap of 200 with a floor of 256 gives 200.
    const int floor = std::min(hardCap, minFloor);
    // The final 1 keeps the limit positive even when the cap is zero or negative.
    return std::max({scaled, floor, 1});
}

CloudTextTaskProfile TextCommandRunner::cloudTextTaskProfile(const TextCommandRequest& request)
{
    return request.executionPolicy == TextCommandExecutionPolicy::fastTransform ? CloudTextTaskProfile::fastTransform
                                                                                : CloudTextTaskProfile::longForm;
}

QStringList TextCommandRunner::groqModels(const TextCommandRequest& request, const QString& cloudTextPreset)
{
    const CloudTextPreset preset = CloudTextPreferences::cloudTextPresetFor(cloudTextPreset);
    // A preset that belongs to Groq decides the model alone, resolved for the fast or long-form
    // profile. The fixed names below apply when the user's preset belongs to another provider.
    if (CloudTextPresets::provider(preset) == QLatin1String("groq"))
        return {CloudTextPreferences::resolvedCloudTextModel(preset, cloudTextTaskProfile(request))};
    if (request.executionPolicy == TextCommandExecutionPolicy::fastTransform)
        return {fastTransformGroqModel};
    // The order matters, as an attempt tries its models from first to last: the second is asked
    // only if the first delivers nothing usable and did not time out.
    return {QStringLiteral("openai/gpt-oss-120b"), QStringLiteral("llama-3.3-70b-versatile")};
}

int TextCommandRunner::localAttemptTimeoutMs(const TextCommandRequest& request, bool mustAlreadyBeReady)
{
    // Readiness makes no difference for a fast transform. For long form, a model that must already
    // be ready gets the shorter limit.
    if (request.executionPolicy == TextCommandExecutionPolicy::fastTransform)
        return 10000;
    return mustAlreadyBeReady ? 5000 : 8000;
}

LocalLLMReasoningMode TextCommandRunner::localReasoningMode(const TextCommandRequest& request)
{
    return request.executionPolicy == TextCommandExecutionPolicy::fastTransform ? LocalLLMReasoningMode::fast
                                                                                : LocalLLMReasoningMode::thinking;
}

std::optional<int> TextCommandRunner::localPreferredTokenBudget(const TextCommandRequest& request)
{
    // No value means that no budget is preferred for a fast transform. Long form is capped, so a
    // maxTokens of 4096 becomes 1600 while 1024 stays as it is.
    if (request.executionPolicy == TextCommandExecutionPolicy::fastTransform)
        return std::nullopt;
    return std::min(request.maxTokens, 1600);
}

// --- Output -------------------------------------------------------------------------------------

QString TextCommandRunner::sanitizeUserFacingOutput(const QString& text, TextCommandKind kind, bool jsonMode,
                                                    const std::optional<QString>& sourceText, TextCommandSanitizationMode mode)
{
    return TextCommandOutputSanitizer::sanitize(text, kind, jsonMode, sourceText, mode);
}

bool TextCommandRunner::isValidUserFacingOutput(const QString& text, TextCommandKind kind, bool jsonMode,
                                                const std::optional<QString>& sourceText, TextCommandSanitizationMode mode)
{
    return TextCommandOutputSanitizer::isValid(text, kind, jsonMode, sourceText, mode);
}

// --- The fixed jobs -----------------------------------------------------------------------------

TextCommandRequest TextCommandRunner::translateRequest(const QString& text, const QString& targetLanguage,
                                                       const std::optional<QString>& sourceLanguageHint,
                                                       DeliveryTarget deliveryTarget, int timeoutMs)
{
    // The hint ends up in the middle of a prompt sentence, so a missing or empty one is replaced
    // by a word to keep that sentence whole.
    const QString hint = sourceLanguageHint && !sourceLanguageHint->isEmpty() ? *sourceLanguageHint : QStringLiteral("auto");
    const QString system = QStringLiteral("You are a precise translator.\nTranslate the given text into ") + targetLanguage
                           + QStringLiteral(".\nKeep paragraph structure and preserve names, links, numbers, and dates.\n")
                           + translationOutputRules + QStringLiteral("\nThe input language is ") + hint
                           + QStringLiteral("; this is context, not output text.");
    const int n = int(TextTools::graphemeCount(text));
    // The text is both the user prompt and the local input. The token limit is a third of its
    // length, held between 192 and 640, plus 128: 300 characters give 320, 1500 give 628, and from
    // 1920 upwards it stays at 768.
    TextCommandRequest request =
        TextCommandRequest::make(TextCommandKind::translate, TextCommandExecutionPolicy::fastTransform, system, text, text,
                                 deliveryTarget, LLMTaskType::rewrite, 0.1, std::min(std::max(n / 3, 192), 640) + 128);
    request.preferWarmLocalFirst = true;
    // The caller's limit can only lengthen the wait. A short translation has an adaptive limit of
    // 4500, so a timeoutMs of 6000 is used and one of 2000 is not.
    request.fastTransformTimeoutMs =
        std::max(adaptiveFastTransformTimeoutMs(text, TextCommandKind::translate, std::nullopt), timeoutMs);
    return request;
}

TextCommandRequest TextCommandRunner::grammarCorrectRequest(const QString& text, const std::optional<QString>& sourceLanguageHint,
                                                            DeliveryTarget deliveryTarget, bool preferWarmLocalFirst)
{
    // Trimmed first, so a hint of nothing but spaces also ends up as "auto".
    QString hint = sourceLanguageHint ? TextTools::trimmed(*sourceLanguageHint) : QString();
    if (hint.isEmpty())
        hint = QStringLiteral("auto");
    const QString system = QStringLiteral(
                               "You correct grammar, spelling, punctuation, and clarity.\nReturn only the corrected text.\n"
                               "Preserve meaning, names, links, numbers, and dates.\n"
                               "Keep the output in the same language as the input. Do not translate.\nPrimary language hint: ")
                           + hint + QStringLiteral(".\nDo not explain changes. Do not add commentary.");
    const int n = int(TextTools::graphemeCount(text));
    // A corrected text is about as long as its source, hence the higher ceiling than for a
    // translation: the limit runs from 320 to 1200 tokens, and 3300 characters already reach the
    // top, as 1100 is cut to 1072 before 128 is added.
    TextCommandRequest request =
        TextCommandRequest::make(TextCommandKind::grammarCorrect, TextCommandExecutionPolicy::fastTransform, system, text, text,
                                 deliveryTarget, LLMTaskType::rewrite, 0.1, std::min(std::max(n / 3, 192), 1072) + 128);
    request.preferWarmLocalFirst = preferWarmLocalFirst;
    // Fixed here from the text itself, so fastTransformAttemptTimeoutMs returns this value without
    // measuring again.
    request.fastTransformTimeoutMs = adaptiveFastTransformTimeoutMs(text, TextCommandKind::grammarCorrect, std::nullopt);
    return request;
}

TextCommandRequest TextCommandRunner::rephraseRequest(const QString& text, const QString& tonalityInstruction,
                                                      DeliveryTarget deliveryTarget, bool allowWarmLocalFirst)
{
    // The tonality goes into the system prompt and the text only into the user prompt, which keeps
    // instructions and material to be rewritten apart.
    const QString system = QStringLiteral(
                               "You are a text rephrasing assistant.\nOutput only the final rephrased text.\n"
                               "Preserve meaning, names, links, numbers, and dates.\nKeep the original language.\n"
                               "Tonality instruction:\n")
                           + tonalityInstruction
                           + QStringLiteral("\nDo not explain changes. Do not add alternatives. Do not add meta text.");
    const int n = int(TextTools::graphemeCount(text));
    // Uses a lower floor and a higher ceiling than the other two jobs, giving 192 to 1400 tokens;
    // 300 characters give 228. The temperature is 0.2 instead of 0.1, which allows the wording a
    // little more variation.
    TextCommandRequest request =
        TextCommandRequest::make(TextCommandKind::rephrase, TextCommandExecutionPolicy::fastTransform, system, text, text,
                                 deliveryTarget, LLMTaskType::rewrite, 0.2, std::min(std::max(n / 3, 64), 1272) + 128);
    request.preferWarmLocalFirst = allowWarmLocalFirst;
    request.fastTransformTimeoutMs = adaptiveFastTransformTimeoutMs(text, TextCommandKind::rephrase, std::nullopt);
    return request;
}

QCoro::Task<TextCommandOutcome> TextCommandRunner::translate(QString text, QString targetLanguage,
                                                             std::optional<QString> sourceLanguageHint,
                                                             DeliveryTarget deliveryTarget, int timeoutMs, CancellationToken token)
{
    // Goes through the virtual execute, so a subclass that overrides it also receives the fixed
    // jobs.
    co_return co_await execute(translateRequest(text, targetLanguage, sourceLanguageHint, deliveryTarget, timeoutMs),
                               std::move(token));
}

QCoro::Task<TextCommandOutcome> TextCommandRunner::grammarCorrect(QString text, std::optional<QString> sourceLanguageHint,
                                                                  DeliveryTarget deliveryTarget, bool preferWarmLocalFirst,
                                                                  CancellationToken token)
{
    co_return co_await execute(grammarCorrectRequest(text, sourceLanguageHint, deliveryTarget, preferWarmLocalFirst),
                               std::move(token));
}

QCoro::Task<TextCommandOutcome> TextCommandRunner::rephrase(QString text, RephraseTonality tonality, DeliveryTarget deliveryTarget,
                                                            bool allowWarmLocalFirst, CancellationToken token)
{
    // The tonality is turned into its instruction text before the request is built, so the lanes
    // see ordinary prompt text and need not know about tonalities.
    co_return co_await execute(rephraseRequest(text, TextCommandLanes::tonalityInstruction(tonality), deliveryTarget,
                                               allowWarmLocalFirst),
                               std::move(token));
}

QCoro::Task<TextCommandOutcome> TextCommandRunner::runPrompt(PromptJob job, std::function<bool(const QString&)> validator,
                                                             CancellationToken token)
{
    // An empty local input is passed as absent, which makes the request fall back to the user
    // prompt.
    TextCommandRequest request = TextCommandRequest::make(
        job.kind, job.executionPolicy, job.systemPrompt, job.userPrompt,
        job.localInputText.isEmpty() ? std::optional<QString>() : std::optional<QString>(job.localInputText),
        job.deliveryTarget, job.localTask, job.temperature, job.maxTokens, job.jsonMode, job.continueOnLengthStops,
        job.allowWarmLocalFirst, std::nullopt, job.sanitizationMode);
    // Has to be set before execute plans the lanes. If this line were lost, the flag would stay
    // false and a job meant for the device could be sent to a cloud lane.
    request.onDeviceOnly = job.onDeviceOnly;
    // Passes a copy, because the request's mode, kind and source text are needed again after the
    // run.
    TextCommandOutcome outcome = co_await execute(request, std::move(token));
    if (!outcome.ok())
        co_return outcome;
    TextCommandResult result = outcome.value();
    if (request.sanitizationMode == TextCommandSanitizationMode::passthrough) {
        // In passthrough mode the lanes' text was cleaned and judged under that mode only, so the
        // user-facing cleaning is made up for here, and the caller's check sees the text that will
        // actually be returned.
        const QString text = sanitizeUserFacingOutput(result.cleanOutput, request.kind, request.jsonMode,
                                                      request.effectiveLocalInputText(), TextCommandSanitizationMode::userFacing);
        // A rejection ends the job; no further lane is tried, since the run is already over. Code
        // -32 marks a rejection on this path and -33 one in the other modes, so a caller can tell
        // them apart.
        if (validator && !validator(text))
            co_return TextCommandOutcome(failure(error(-32, QStringLiteral("Invalid structured output"))));
        result.cleanOutput = text;
        co_return TextCommandOutcome(std::move(result));
    }
    // In the other modes the text was already cleaned under the requested mode inside the run, so
    // it is checked as it stands and the outcome is returned unchanged.
    if (validator && !validator(result.cleanOutput))
        co_return TextCommandOutcome(failure(error(-33, QStringLiteral("Invalid user-facing output"))));
    co_return outcome;
}

}  // namespace ploxen
