#include "research/ResearchRetryHandler.h"

#include <QObject>

#include <utility>

namespace ploxen {

namespace {

using Answered = Result<FactualAnswer, ResearchError>;

ResearchTask<FactualAnswer> unavailableRetry()
{
    co_return Answered(failure(ResearchError::historyRetry(ResearchHistoryRetryError::unavailable)));
}

// A coroutine of its own rather than a coroutine lambda: its arguments live in its frame, not in a
// function object that may go away while the retry runs.
ResearchTask<FactualAnswer> retryWhileOwnerLives(
    QPointer<QObject> owner, std::function<ResearchTask<FactualAnswer>(QString, int)> retryResearchAnswer, QString question)
{
    if (!owner || !retryResearchAnswer)
        co_return Answered(failure(ResearchError::historyRetry(ResearchHistoryRetryError::unavailable)));
    co_return co_await retryResearchAnswer(std::move(question), kResearchHistoryRetryTimeoutMs);
}

}  // namespace

ResearchRetryHandler unavailableResearchRetryHandler()
{
    return [](QString) { return unavailableRetry(); };
}

ResearchRetryHandler makeResearchRetryHandler(
    QPointer<QObject> owner, std::function<ResearchTask<FactualAnswer>(QString question, int timeoutMs)> retryResearchAnswer)
{
    return [owner = std::move(owner), retry = std::move(retryResearchAnswer)](QString question) {
        return retryWhileOwnerLives(owner, retry, std::move(question));
    };
}

}  // namespace ploxen
