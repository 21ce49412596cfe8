/*
 * Runs the article composer's prompts through the shared text command runner and turns each
 * outcome into the composer's own reply type. The composer gets this runner together with a
 * summary function, either the caller's or the live one.
 */
#include "app/live/LiveResearchArticles.h"

#include "commands/TextCommandRunner.h"
#include "research/ResearchExecutionCoordinator.h"

namespace ploxen::LiveResearchArticles {

// The prompt is taken by value, so it lives in the coroutine and stays valid while the runner is
// awaited.
QCoro::Task<Result<ResearchArticleReply, QString>> runPrompt(ResearchArticlePrompt prompt)
{
    TextCommandRunner::PromptJob job;
    job.kind = TextCommandKind::article;
    job.executionPolicy = TextCommandExecutionPolicy::cloudFirstLongForm;
    job.deliveryTarget = DeliveryTarget::assistantChat;
    job.systemPrompt = prompt.systemPrompt;
    job.userPrompt = prompt.userPrompt;
    // The local input is the same text as the user prompt; a change to one needs the other changed
    // too.
    job.localInputText = prompt.userPrompt;
    job.localTask = LLMTaskType::complex;
    job.temperature = prompt.temperature;
    job.maxTokens = prompt.maxTokens;
    job.jsonMode = false;
    job.sanitizationMode = TextCommandSanitizationMode::userFacing;
    job.continueOnLengthStops = prompt.continueOnLengthStops;
    job.allowWarmLocalFirst = false;
    QCoro::Task<TextCommandOutcome> running = TextCommandRunner::shared().runPrompt(std::move(job), {});
    const TextCommandOutcome outcome = co_await std::move(running);
    // Only the error's description is passed on, so callers get text to show or log and cannot
    // tell kinds of error apart.
    if (!outcome)
        co_return Result<ResearchArticleReply, QString>(failure(outcome.error().description));
    co_return Result<ResearchArticleReply, QString>(
        ResearchArticleReply{outcome.value().cleanOutput, outcome.value().laneUsed, outcome.value().modelUsed});
}

ResearchArticleComposer composer(std::function<ResearchTask<ResearchSummaryDocument>(QString topic, QList<PaperResult> results)> summarize)
{
    // An empty function would throw when called, so it is replaced before the composer takes it.
    if (!summarize)
        summarize = ResearchExecutionCoordinator::Operations::live().summarize;
    return ResearchArticleComposer(ResearchArticleComposer::Operations{&runPrompt, std::move(summarize)});
}

}  // namespace ploxen::LiveResearchArticles
