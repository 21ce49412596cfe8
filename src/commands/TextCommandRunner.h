#pragma once

// The text command runner: the one road by which a language-model text job (translate, grammar,
// rephrase, drafts, articles, guides, summaries) runs over the ordered execution lanes (a warm
// on-device model, the managed cloud, the user's own keys, Anthropic, an on-device fallback) and
// comes back as one result whose text has been sanitised and judged usable.
//
// A runner made without services has no lane at all: every job fails with the runner's "no lane"
// error. The application installs its live runner as `shared()` at start; until then (and in
// tests that install none) `shared()` is such a runner without lanes.
//
// Lanes run strictly one after another on the calling (main) thread; only inference and network
// transfers run elsewhere. Every attempt writes one "🧭 [TextCommandRunner]" line; no line carries
// the user's text or a key.

#include "llm/LLMTaskType.h"
#include "platform/CancellationToken.h"
#include "platform/Result.h"
#include "records/CloudTextPreset.h"
#include "records/RephraseTonality.h"
#include "records/TextCommandError.h"
#include "records/TextModelRun.h"

#include <qcoro6/qcoro/qcorotask.h>

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace ploxen {

struct TextCommandServices;

enum class TextCommandKind { translate, grammarCorrect, rephrase, emailDraft, contentDraft, article, howTo, summarize };
enum class TextCommandExecutionPolicy { fastTransform, cloudFirstLongForm };
// Where the caller means to put the result; carried from the request into the result unchanged.
enum class DeliveryTarget { replaceSelection, assistantChat };
enum class TextCommandSanitizationMode { userFacing, passthrough, inlineWriting };

namespace TextCommandKinds {
// translate, grammarCorrect and rephrase are fast transforms; every later kind is long form.
TextCommandExecutionPolicy executionPolicy(TextCommandKind kind);
// rewrite for the fast kinds and e-mail drafts, summarize for summaries, complex for the rest.
LLMTaskType defaultLocalTask(TextCommandKind kind);
// The case name ("grammarCorrect").
QString name(TextCommandKind kind);
}  // namespace TextCommandKinds

struct TextCommandRequest {
    TextCommandKind kind = TextCommandKind::rephrase;
    TextCommandExecutionPolicy executionPolicy = TextCommandExecutionPolicy::fastTransform;
    QString systemPrompt;
    // Sent to the cloud lanes; also the text the adaptive time limit measures.
    QString userPrompt;
    // The on-device model's input and the source text sanitising compares with; empty means the
    // user prompt.
    QString localInputText;
    DeliveryTarget deliveryTarget = DeliveryTarget::replaceSelection;
    LLMTaskType localTask = LLMTaskType::rewrite;
    double temperature = 0.1;
    int maxTokens = 1024;
    bool jsonMode = false;
    // Continuation requests a cloud lane may make after the model stopped at its length limit.
    int continuationLimit = 0;
    bool preferWarmLocalFirst = true;
    // An explicit limit for the cloud lanes of a fast transform; none means adaptive.
    std::optional<int> fastTransformTimeoutMs;
    TextCommandSanitizationMode sanitizationMode = TextCommandSanitizationMode::userFacing;
    // Only the on-device lanes: the user chose the on-device model, and nothing of the request
    // may leave the computer.
    bool onDeviceOnly = false;

    // The request with the kind's defaults where a value is absent: the kind's policy and local
    // task, and the user prompt as local input.
    static TextCommandRequest make(TextCommandKind kind, std::optional<TextCommandExecutionPolicy> executionPolicy,
                                   QString systemPrompt, QString userPrompt, std::optional<QString> localInputText,
                                   DeliveryTarget deliveryTarget, std::optional<LLMTaskType> localTask, double temperature = 0.1,
                                   int maxTokens = 1024, bool jsonMode = false, int continuationLimit = 0,
                                   bool preferWarmLocalFirst = true, std::optional<int> fastTransformTimeoutMs = std::nullopt,
                                   TextCommandSanitizationMode sanitizationMode = TextCommandSanitizationMode::userFacing);

    // The local input, or the user prompt when it is empty.
    const QString& effectiveLocalInputText() const { return localInputText.isEmpty() ? userPrompt : localInputText; }

    friend bool operator==(const TextCommandRequest&, const TextCommandRequest&) = default;
};

struct TextCommandResult {
    QString cleanOutput;
    QString laneUsed;
    QString modelUsed;
    DeliveryTarget deliveryTarget = DeliveryTarget::replaceSelection;
    // The reason of the last try that did not deliver before the one that did; none when the first
    // try delivered.
    std::optional<QString> fallbackReason;
    bool isPartial = false;
    // The model whose answer the text is, as its request named it, and whether it ran here. The
    // on-device lanes name the model that generated, not their lane's label.
    TextModelRun writtenBy = {};

    friend bool operator==(const TextCommandResult&, const TextCommandResult&) = default;
};

using TextCommandOutcome = Result<TextCommandResult, TextCommandError>;

class TextCommandRunner {
public:
    // The lanes; the raw values are the lane ids of logs and results.
    enum class AttemptLane { local, openAIManaged, groqManaged, groqByok, openAIByok, claudeAgent, localFallback };
    static QString rawValue(AttemptLane lane);
    // Exact ids only ("groq_byok" or "Local" name no lane).
    static std::optional<AttemptLane> attemptLane(const QString& rawValue);

    // What one attempt produced before sanitising.
    struct AttemptOutput {
        QString text;
        std::optional<int> httpStatus;
        std::optional<QString> finishReason;
        bool isPartial = false;
        // The model that answered, where the attempt's model is a label rather than a model's
        // name (the on-device lanes); none: the model the attempt asked.
        std::optional<QString> answeredModel = std::nullopt;
        friend bool operator==(const AttemptOutput&, const AttemptOutput&) = default;
    };
    using AttemptResult = Result<AttemptOutput, TextCommandError>;

    // A cloud request that got no answer within its limit.
    static constexpr int kRequestTimedOutCode = -1001;

    // One planned attempt: its models are tried in order.
    struct AttemptSpec {
        AttemptLane lane = AttemptLane::local;
        // Where the attempt's requests go ("managed-proxy" for both managed lanes).
        QString tokenSource;
        QStringList models;
        int timeoutMs = 0;
        bool skipIfUnavailable = true;
        std::function<QCoro::Task<bool>()> isAvailable;
        std::function<QCoro::Task<AttemptResult>(QString model, CancellationToken token)> run;
    };

    // The settings the lane order depends on, read once per execution.
    struct LaneSettings {
        QString cloudTextPreset;
        bool useOwnApiKey = false;
        bool useLocalLLM = false;
    };

    static const QString kErrorDomain;            // "TextCommandRunner"
    static const QString fastTransformGroqModel;  // "openai/gpt-oss-20b"
    static const QString translationOutputRules;

    // A runner without lanes.
    TextCommandRunner();
    explicit TextCommandRunner(std::shared_ptr<const TextCommandServices> services);
    virtual ~TextCommandRunner();
    TextCommandRunner(const TextCommandRunner&) = delete;
    TextCommandRunner& operator=(const TextCommandRunner&) = delete;

    // The process's runner: the installed one, else a runner without lanes.
    static TextCommandRunner& shared();
    // Installs (or, with null, removes) the process's runner; it must outlive its installation.
    static void setShared(TextCommandRunner* runner);

    bool hasLanes() const { return services_ != nullptr; }

    // Runs the request lane by lane until one delivers usable text.
    virtual QCoro::Task<TextCommandOutcome> execute(TextCommandRequest request, CancellationToken token = {});

    // The fixed jobs. A translation takes the larger of `timeoutMs` and its adaptive limit.
    QCoro::Task<TextCommandOutcome> translate(QString text, QString targetLanguage, std::optional<QString> sourceLanguageHint,
                                              DeliveryTarget deliveryTarget, int timeoutMs, CancellationToken token = {});
    QCoro::Task<TextCommandOutcome> grammarCorrect(QString text, std::optional<QString> sourceLanguageHint,
                                                   DeliveryTarget deliveryTarget, bool preferWarmLocalFirst,
                                                   CancellationToken token = {});
    // A rephrase of `text` in `tonality`; the warm local model goes first only when allowed.
    virtual QCoro::Task<TextCommandOutcome> rephrase(QString text, RephraseTonality tonality, DeliveryTarget deliveryTarget,
                                                     bool allowWarmLocalFirst, CancellationToken token = {});

    // The general job with a caller's check of the final text (none: every text passes).
    struct PromptJob {
        TextCommandKind kind = TextCommandKind::summarize;
        TextCommandExecutionPolicy executionPolicy = TextCommandExecutionPolicy::cloudFirstLongForm;
        DeliveryTarget deliveryTarget = DeliveryTarget::assistantChat;
        QString systemPrompt;
        QString userPrompt;
        QString localInputText;
        LLMTaskType localTask = LLMTaskType::complex;
        double temperature = 0.1;
        int maxTokens = 1024;
        bool jsonMode = false;
        TextCommandSanitizationMode sanitizationMode = TextCommandSanitizationMode::userFacing;
        int continueOnLengthStops = 0;
        bool allowWarmLocalFirst = false;
        bool onDeviceOnly = false;
    };
    QCoro::Task<TextCommandOutcome> runPrompt(PromptJob job, std::function<bool(const QString&)> validator,
                                              CancellationToken token = {});

    // --- The execute loop and its pieces ---------------------------------------------------------
    // Runs `attempts` in order for `request` (availability, models, sanitising, validation, one log
    // line per outcome) and returns the first usable result or the execution's failure. Once a
    // request timed out, no later model or lane of the same token source is asked in this run: the
    // service that did not answer would only be waited for again.
    static QCoro::Task<TextCommandOutcome> runAttempts(TextCommandRequest request, QList<AttemptSpec> attempts,
                                                       CancellationToken token = {});
    // The seven attempts of `request`, in the lane order the settings give.
    QList<AttemptSpec> plannedAttempts(const TextCommandRequest& request, const LaneSettings& settings) const;
    // The lane ids in order for a request under the settings.
    static QStringList laneOrder(const TextCommandRequest& request, const LaneSettings& settings);

    // --- Limits and sizes -------------------------------------------------------------------------
    static int fastTransformAttemptTimeoutMs(const TextCommandRequest& request);
    static int adaptiveFastTransformTimeoutMs(const QString& text, TextCommandKind kind, std::optional<int> requestedTimeoutMs);
    static int adaptiveFastTransformTokenLimit(const QString& text, int hardCap, int minFloor);
    static CloudTextTaskProfile cloudTextTaskProfile(const TextCommandRequest& request);
    // The Groq models of a request under the stored preset.
    static QStringList groqModels(const TextCommandRequest& request, const QString& cloudTextPreset);
    static int localAttemptTimeoutMs(const TextCommandRequest& request, bool mustAlreadyBeReady);
    static LocalLLMReasoningMode localReasoningMode(const TextCommandRequest& request);
    static std::optional<int> localPreferredTokenBudget(const TextCommandRequest& request);

    // --- The fixed jobs' requests -----------------------------------------------------------------
    static TextCommandRequest translateRequest(const QString& text, const QString& targetLanguage,
                                               const std::optional<QString>& sourceLanguageHint, DeliveryTarget deliveryTarget,
                                               int timeoutMs);
    static TextCommandRequest grammarCorrectRequest(const QString& text, const std::optional<QString>& sourceLanguageHint,
                                                    DeliveryTarget deliveryTarget, bool preferWarmLocalFirst);
    static TextCommandRequest rephraseRequest(const QString& text, const QString& tonalityInstruction,
                                              DeliveryTarget deliveryTarget, bool allowWarmLocalFirst);

    // --- Output sanitising and validation ------------------------------------------------------
    static QString sanitizeUserFacingOutput(const QString& text, TextCommandKind kind, bool jsonMode,
                                            const std::optional<QString>& sourceText, TextCommandSanitizationMode mode);
    static bool isValidUserFacingOutput(const QString& text, TextCommandKind kind, bool jsonMode,
                                        const std::optional<QString>& sourceText, TextCommandSanitizationMode mode);

    // The runner's failure when no lane delivered and none raised an error: the last lane's
    // reason, or "No text-command lane succeeded" when there was none.
    static TextCommandError noLaneSucceeded(const std::optional<QString>& lastReason = std::nullopt);
    // The runner's own error with `code` and `description`.
    static TextCommandError error(int code, const QString& description);

private:
    std::shared_ptr<const TextCommandServices> services_;
};

}  // namespace ploxen
