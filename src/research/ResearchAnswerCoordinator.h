#pragma once

// Answers a question that has no structured research source, through injected operations: the
// deterministic utility answers first, then routed model and web answers, then fallbacks. This
// file holds what recovery after a failed answer and the retry of a stored history question need:
// the operations record, the utility ladder, the two last-resort fallbacks, `recoverAnswer` and
// `retryAnswer`. A value type; every call runs on the main thread and keeps no state.

#include "assistant/AnswerRouterResult.h"
#include "research/MathAnswerResolution.h"
#include "research/ResearchError.h"
#include "research/ResearchRecords.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace ploxen {

using ResearchProgressCallback = std::function<void(ResearchProgressPhase)>;

// What the coordinator reports while it works.
struct ResearchAnswerProgress {
    enum class Kind {
        mathSolved,     // the arithmetic evaluator answered
        mathWebRetry,   // the evaluator handed the question to the web
        web,            // a phase of the web-only answer run during recovery
        hybrid,         // a phase of the hybrid answer of the AI-command path
        primaryWeb,     // a phase of the web-only answer of the AI-command path
        answerThinking, // the direct model answer has started
    };

    static ResearchAnswerProgress mathSolved(int expressionCharacters) { return {Kind::mathSolved, expressionCharacters, {}, {}}; }
    static ResearchAnswerProgress mathWebRetry(int expressionCharacters, QString reason)
    {
        return {Kind::mathWebRetry, expressionCharacters, std::move(reason), {}};
    }
    static ResearchAnswerProgress web(ResearchProgressPhase phase) { return {Kind::web, 0, {}, phase}; }
    static ResearchAnswerProgress hybrid(ResearchProgressPhase phase) { return {Kind::hybrid, 0, {}, phase}; }
    static ResearchAnswerProgress primaryWeb(ResearchProgressPhase phase) { return {Kind::primaryWeb, 0, {}, phase}; }
    static ResearchAnswerProgress answerThinking() { return {Kind::answerThinking, 0, {}, {}}; }

    Kind kind = Kind::answerThinking;
    int expressionCharacters = 0;              // the two math cases
    QString reason;                            // mathWebRetry
    std::optional<ResearchProgressPhase> phase; // web, hybrid, primaryWeb

    friend bool operator==(const ResearchAnswerProgress&, const ResearchAnswerProgress&) = default;
};

using ResearchAnswerProgressCallback = std::function<void(const ResearchAnswerProgress&)>;

// The answer of a spoken AI command: an answer to show, or the caller-made answer that hands the
// request to the agent lane.
struct ResearchPrimaryAnswerOutcome {
    enum class Kind { answer, fnOptionHandoff };

    static ResearchPrimaryAnswerOutcome answered(FactualAnswer answer) { return {Kind::answer, std::move(answer)}; }
    static ResearchPrimaryAnswerOutcome handedOff(FactualAnswer answer) { return {Kind::fnOptionHandoff, std::move(answer)}; }

    Kind kind = Kind::answer;
    FactualAnswer answer;

    friend bool operator==(const ResearchPrimaryAnswerOutcome&, const ResearchPrimaryAnswerOutcome&) = default;
};

// Which fallback produced the answer of a recovery.
enum class ResearchAnswerRecoveryRoute { utility, web, publicWeb, direct };
QString toString(ResearchAnswerRecoveryRoute route);
std::optional<ResearchAnswerRecoveryRoute> researchAnswerRecoveryRouteFromString(const QString& raw);

struct ResearchAnswerRecoveryOutcome {
    enum class Kind {
        answer,      // `answer` and `route` hold what to show
        cancelled,   // the failure that started the recovery was a cancellation: show nothing
        unavailable, // no fallback answered, or the topic was empty
    };

    static ResearchAnswerRecoveryOutcome answered(FactualAnswer answer, ResearchAnswerRecoveryRoute route)
    {
        return {Kind::answer, std::move(answer), route};
    }
    static ResearchAnswerRecoveryOutcome cancelled() { return {Kind::cancelled, std::nullopt, std::nullopt}; }
    static ResearchAnswerRecoveryOutcome unavailable() { return {Kind::unavailable, std::nullopt, std::nullopt}; }

    Kind kind = Kind::unavailable;
    std::optional<FactualAnswer> answer;
    std::optional<ResearchAnswerRecoveryRoute> route;

    friend bool operator==(const ResearchAnswerRecoveryOutcome&, const ResearchAnswerRecoveryOutcome&) = default;
};

class ResearchAnswerCoordinator {
public:
    // The services the coordinator reaches, each called on the main thread. Every member must be
    // set; `unavailable()` gives a record in which each one answers nothing or fails, to start from.
    struct Operations {
        // question -> the time answer, if the question asks for a time
        std::function<std::optional<FactualAnswer>(const QString& question)> timeAnswer;
        std::function<MathAnswerResolution(const QString& question)> mathResolution;
        std::function<ResearchTask<std::optional<FactualAnswer>>(QString question)> financeAnswer;
        std::function<ResearchTask<std::optional<FactualAnswer>>(QString question)> weatherAnswer;
        // the model router, within `timeoutMs`
        std::function<ResearchTask<AnswerRouterResult>(QString query, int timeoutMs)> route;
        std::function<AnswerRouterResult(const QString& query)> heuristicRoute;
        std::function<std::optional<AnswerStrategy>(const AnswerRouterResult& result, const QString& rawQuery)>
            fnControlFallbackStrategy;
        std::function<ResearchTask<FactualAnswer>(QString question, int timeoutMs)> directAnswer;
        // `progress` may be empty
        std::function<ResearchTask<FactualAnswer>(QString question, int timeoutMs, ResearchProgressCallback progress)>
            hybridAnswer;
        std::function<ResearchTask<FactualAnswer>(QString question, int timeoutMs, ResearchProgressCallback progress)>
            webAnswer;
        std::function<ResearchTask<QList<PaperResult>>(QString topic, int limit, int timeoutMs)> quickWebContext;
        // never fails; nothing when no prose could be made
        std::function<QCoro::Task<std::optional<QString>>(QString question, QList<PaperResult> results)>
            synthesizeWebHints;
        std::function<ResearchTask<QString>(QString question, int timeoutMs)> bestEffortDirectAnswer;

        // The on-device synthesis of web hints: nothing while `localModelEnabled` is off or there
        // are no results; else the model's trimmed summary (`summarize` gives nothing when it
        // fails or is empty).
        using HintSummarizer = std::function<QCoro::Task<std::optional<QString>>(QString prompt, QString systemPrompt)>;
        static std::function<QCoro::Task<std::optional<QString>>(QString, QList<PaperResult>)> hintSynthesis(
            std::function<bool()> localModelEnabled, HintSummarizer summarize);

        // Every service answers nothing or fails as unavailable.
        static Operations unavailable();
        // The real services where they exist; the rest as `unavailable`.
        static Operations live();
    };

    // Fixed budgets.
    static constexpr int kRecoveryWebTimeoutMs = 9000;
    static constexpr int kRetryRouterTimeoutMs = 5000;
    static constexpr int kPublicWebLimit = 6;
    static constexpr int kPublicWebTimeoutMs = 4500;
    static constexpr int kBestEffortTimeoutMs = 3200;
    static constexpr int kAnswerResultLimit = 5;
    static constexpr int kHintResultLimit = 6;

    // The prompt the hint synthesis hands the on-device model, and its system prompt; the prompt
    // is empty without results.
    static QString webHintPrompt(const QString& question, const QList<PaperResult>& results);
    static inline const QString kWebHintSystemPrompt = QStringLiteral(
        "You are a precise assistant. Summarize web hints in 3-4 clear sentences. No meta commentary and no tool mentions.");

    explicit ResearchAnswerCoordinator(Operations operations = Operations::live()) : operations(std::move(operations)) {}

    Operations operations;

    // Time, arithmetic, market quotes and weather, in that order; the first answer wins. Nothing
    // for an empty question. Never fails.
    QCoro::Task<std::optional<FactualAnswer>> resolveUtilityAnswer(QString question,
                                                                   ResearchAnswerProgressCallback onProgress = {}) const;

    // The answer of a spoken AI command: the heuristic router picks the strategy, the chosen answer
    // runs within `timeoutMs`. A request for local tools is handed to the agent lane with the
    // answer `fnOptionHandoffAnswer` makes of the trimmed topic. Fails with `invalidQuery` for an
    // empty topic, or with the answer call's own error.
    ResearchTask<ResearchPrimaryAnswerOutcome> executePrimaryAICommandAnswer(
        QString topic, int timeoutMs, ResearchAnswerProgressCallback onProgress,
        std::function<FactualAnswer(const QString&)> fnOptionHandoffAnswer) const;

    // Quick web results turned into an answer (on-device synthesis, else the snippet answer).
    // Nothing when the search fails or finds nothing.
    QCoro::Task<std::optional<FactualAnswer>> publicWebFallbackAnswer(QString question) const;
    // A model answer without web access, marked as unverified. Nothing when it fails.
    QCoro::Task<std::optional<FactualAnswer>> bestEffortDirectFallbackAnswer(QString question) const;

    // After the primary answer path failed with `error`: utility answers, the web-only answer, the
    // public-web fallback and the best-effort direct answer, in that order. Never fails.
    QCoro::Task<ResearchAnswerRecoveryOutcome> recoverAnswer(QString topic, ResearchError error,
                                                             ResearchAnswerProgressCallback onProgress = {}) const;

    // Answers a stored question again. Fails only with `invalidQuery` for an empty question; when
    // every path fails the answer is the retry failure message. `agentWorkflowAnswer` builds the
    // hand-off answer for a question that needs the agent lane.
    ResearchTask<FactualAnswer> retryAnswer(QString question, int timeoutMs, ResearchAnswerProgressCallback onProgress,
                                            std::function<FactualAnswer(const QString&)> agentWorkflowAnswer) const;
};

}  // namespace ploxen
