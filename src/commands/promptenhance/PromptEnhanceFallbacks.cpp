/*
 * Runs the rungs below the configured provider, each as one call that ends in a finished result or
 * in an empty optional telling the caller to go on to the next rung. The cloud rung sends a single
 * completion and hands the answer to `validatedResult`. The local rung goes through `localRewrite`
 * up to twice and applies the checks there. The template rung needs no service and returns a plain
 * result, so it belongs last. Both model rungs take their time limit from `timeoutMs`, and a
 * failed call is logged here rather than passed up as an error.
 */
#include "commands/promptenhance/PromptEnhanceFallbacks.h"

#include "commands/TextCommandRunner.h"
#include "commands/textcommand/TextCommandTimeLimit.h"
#include "platform/Log.h"
#include "text/TextTools.h"

#include <QStringList>

namespace ploxen::PromptEnhanceFallbacks {

namespace {

// Used for the request and for the metadata, so a result names the model that was asked for.
const QString kManagedModel = QStringLiteral("openai/gpt-oss-120b");

// Strips only space, tab, line feed and carriage return; other Unicode blanks such as a no-break
// space stay. For " \tfix it " (9 characters) `from` stops at 2 and `to` at 8, which leaves the 6
// characters "fix it".
QString trimmedBlank(const QString& text)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r'); };
    while (from < to && blank(text[from]))
        ++from;
    // Bounded by `from`, not by 0: text made of blanks alone ends with both ends equal and gives
    // an empty string.
    while (to > from && blank(text[to - 1]))
        --to;
    return text.mid(from, to - from);
}

// One on-device attempt in the given mode. The parameters are taken by value because the coroutine
// is suspended during the generation and needs its own copies. An absent service, a failed or
// timed-out generation and a rejected answer all end in an empty optional.
QCoro::Task<std::optional<QString>> localRewrite(Services services, QString text, QString systemPrompt, LocalLLMReasoningMode mode)
{
    if (!services.localPolish || !services.scheduler)
        co_return std::nullopt;
    LocalLLMPolishRequest request;
    request.text = text;
    request.task = LLMTaskType::complex;
    request.systemPrompt = systemPrompt;
    request.preferCompactDictationPrompt = false;
    request.reasoningMode = mode;
    // The captures live in the closure, not in the coroutine frame, so the closure has to outlive
    // the generation it starts. The local error is rewritten as a `TextCommandError`, the error
    // type the time limit works with.
    const auto operation = [services, request](CancellationToken token) -> QCoro::Task<Result<QString, TextCommandError>> {
        Result<QString, LocalLLMError> generated = co_await services.localPolish(request, token);
        if (!generated.ok())
            co_return Result<QString, TextCommandError>(failure(TextCommandError{QStringLiteral("LocalLLMProcessor"), 0, generated.error().description()}));
        co_return Result<QString, TextCommandError>(generated.value());
    };
    // The limit depends on the source alone, not on the system prompt, and starts anew for each
    // mode: a source of 700 characters gets 16 s for the fast attempt and another 16 s for the
    // thinking one.
    const Result<QString, TextCommandError> output =
        co_await TextCommandTimeLimit::runWithTimeout(*services.scheduler, timeoutMs(text), operation);
    if (!output.ok()) {
        LogLine(QStringLiteral("[PromptEnhancer]"), QStringLiteral("⚠️"))
            .text(QStringLiteral("Local rewrite failed task=complex mode=%1: %2")
                      .arg(mode == LocalLLMReasoningMode::fast ? QStringLiteral("fast") : QStringLiteral("thinking"), output.error().description));
        co_return std::nullopt;
    }
    // Sanitised before the checks, so sections and length are judged on exactly the text that
    // would be returned.
    const QString sanitized = EnhancedPromptChecks::sanitizeEnhancedPromptOutput(output.value());
    if (!EnhancedPromptChecks::hasRequiredSections(sanitized) || EnhancedPromptChecks::looksSuspiciouslyShortEnhancedPrompt(text, sanitized)
        || TextTools::trimmed(sanitized).isEmpty())
        co_return std::nullopt;
    co_return sanitized;
}

}  // namespace

// The boundary is inclusive: a count of 700 gives 16000, 701 gives 20000. The managed completion
// and both on-device attempts use this value, so a change here moves all three.
int timeoutMs(const QString& cleaned)
{
    return TextTools::graphemeCount(cleaned) <= 700 ? 16000 : 20000;
}

// Asks once and does not repeat a failed call; the next rung is the retry.
QCoro::Task<std::optional<PromptEnhancementResult>> rewriteViaManagedCloudFallback(Services services, QString cleaned, QString systemPrompt)
{
    if (!services.managedCompletion)
        co_return std::nullopt;
    QList<GroqChatClient::Message> messages{GroqChatClient::Message(GroqChatClient::Role::system, systemPrompt),
                                            GroqChatClient::Message(GroqChatClient::Role::user, cleaned)};
    GroqChatClient::ChatResult<GroqChatClient::CompletionPayload> payload =
        co_await services.managedCompletion(kManagedModel, std::move(messages), 0.15, 2400, timeoutMs(cleaned));
    if (!payload.ok()) {
        LogLine(QStringLiteral("[PromptEnhancer]"), QStringLiteral("⚠️"))
            .text(QStringLiteral("managed cloud fallback failed: ") + payload.error().description);
        co_return std::nullopt;
    }
    // The token source is taken from the payload, since it is known only once the answer is in.
    const PromptEnhanceExecutionMetadata metadata{QStringLiteral("managed_cloud_fallback"), QStringLiteral("groq"), kManagedModel,
                                                  payload.value().metadata.tokenSource};
    // This rung tests nothing in the text itself: the answer goes to the check as received,
    // together with the source it is measured against.
    co_return EnhancedPromptChecks::validatedResult(payload.value().text, cleaned, metadata);
}

QCoro::Task<std::optional<PromptEnhancementResult>> rewriteViaLocalFallback(Services services, QString cleaned, QString systemPrompt)
{
    // The model the generation runs with, named as it starts.
    const QString model = services.localModelName ? services.localModelName().value_or(QStringLiteral("selected-local-model"))
                                                  : QStringLiteral("selected-local-model");
    // The thinking attempt starts only when the fast one gave nothing, whether it failed, ran out
    // of time or was rejected by the checks. Both report the `model` read above.
    if (const std::optional<QString> fast = co_await localRewrite(services, cleaned, systemPrompt, LocalLLMReasoningMode::fast))
        co_return PromptEnhancementResult{*fast, {QStringLiteral("local_fallback_fast"), QStringLiteral("local"), model, QStringLiteral("on_device_fast")}};
    if (const std::optional<QString> thinking = co_await localRewrite(services, cleaned, systemPrompt, LocalLLMReasoningMode::thinking))
        co_return PromptEnhancementResult{*thinking, {QStringLiteral("local_fallback_thinking"), QStringLiteral("local"), model,
                                                      QStringLiteral("on_device_thinking")}};
    co_return std::nullopt;
}

// Cuts the source at '.', '!', '?' and line breaks, drops those characters and makes each
// remaining piece a bullet under "Current Context". "Fix login. Add tests!" becomes "- Fix login"
// and "- Add tests".
QString heuristicRewrite(const QString& cleaned, const QString& outputLanguage)
{
    QStringList bullets;
    QString piece;
    // Clears the piece even when it was blank, so a run such as "?!" or an empty line adds no
    // empty bullet.
    const auto flush = [&] {
        const QString trimmed = trimmedBlank(piece);
        if (!trimmed.isEmpty())
            bullets << QStringLiteral("- ") + trimmed;
        piece.clear();
    };
    for (const QChar c : cleaned) {
        if (c == QLatin1Char('.') || c == QLatin1Char('!') || c == QLatin1Char('?') || c == QLatin1Char('\n'))
            flush();
        else
            piece += c;
    }
    // Picks up the last piece of a source that does not end in a delimiter.
    flush();
    // A source of delimiters alone, such as "...", leaves no pieces; it is then quoted whole, so
    // the context section still has its bullet.
    if (bullets.isEmpty())
        bullets << QStringLiteral("- ") + cleaned;
    // Joined with line breaks, the empty strings become the blank lines between sections.
    return QStringList{
        QStringLiteral("## Role"),
        QStringLiteral("- You are a senior product-minded software engineer working on an existing app, not a greenfield concept."),
        QString(),
        QStringLiteral("## Goal"),
        QStringLiteral("- Turn the source request into a precise, implementation-ready engineering brief in ") + outputLanguage + QLatin1Char('.'),
        QString(),
        QStringLiteral("## Current Context"),
        bullets.join(QLatin1Char('\n')),
        QString(),
        QStringLiteral("## Requested Changes"),
        QStringLiteral("- Preserve the real user intent and concrete facts."),
        QStringLiteral("- Expand shorthand requests into clear deliverables."),
        QString(),
        QStringLiteral("## Behavioral Rules"),
        QStringLiteral("- Prefer truthful assumptions over vague wording."),
        QStringLiteral("- Surface conflicts instead of hiding them."),
        QStringLiteral("- Keep the result execution-focused and reviewable."),
        QString(),
        QStringLiteral("## UI / UX Direction"),
        QStringLiteral("- Preserve existing product direction unless the source explicitly requests redesign."),
        QStringLiteral("- Call out important UX expectations and failure-recovery behavior."),
        QString(),
        QStringLiteral("## Technical Constraints"),
        QStringLiteral("- Reuse existing app patterns when possible."),
        QStringLiteral("- Avoid parallel abstractions unless reuse is clearly justified."),
        QStringLiteral("- Preserve commands, file paths, platform details, and validation notes from the source."),
        QString(),
        QStringLiteral("## Validation"),
        QStringLiteral("- List the concrete checks, smoke tests, or build steps needed to verify the work."),
        QString(),
        QStringLiteral("## Done Criteria"),
        QStringLiteral("- The brief is structured, technically specific, and directly actionable."),
        QStringLiteral("- Tail sections remain present even when the source is short."),
        QString(),
        QStringLiteral("## Assumptions"),
        QStringLiteral("- If the source leaves details implicit, mark them here instead of inventing certainty."),
        QStringLiteral("- Generated with deterministic fallback template."),
    }
        .join(QLatin1Char('\n'));
}

// Takes the same sanitising step as a model answer, but no section or length check, since there is
// no later rung to fall to.
PromptEnhancementResult templateResult(const QString& cleaned, const QString& outputLanguage)
{
    return {EnhancedPromptChecks::sanitizeEnhancedPromptOutput(heuristicRewrite(cleaned, outputLanguage)),
            {QStringLiteral("heuristic_fallback"), QStringLiteral("none"), QStringLiteral("deterministic_template"), QStringLiteral("heuristic")}};
}

}  // namespace ploxen::PromptEnhanceFallbacks
