#pragma once

// The function the research history page calls to answer a stored question again. The main
// window receives it from the application; without one, every retry fails with
// `ResearchHistoryRetryError::unavailable`. Called on the main thread.

#include "research/ResearchError.h"

#include <QPointer>

#include <functional>

class QObject;

namespace ploxen {

using ResearchRetryHandler = std::function<ResearchTask<FactualAnswer>(QString question)>;

// Fails every retry with `ResearchHistoryRetryError::unavailable`.
ResearchRetryHandler unavailableResearchRetryHandler();

// The application's handler. The history retry gets this time budget.
inline constexpr int kResearchHistoryRetryTimeoutMs = 10000;

// Holds `owner` (the application delegate) weakly: while it exists a retry asks
// `retryResearchAnswer` with the question and `kResearchHistoryRetryTimeoutMs` and gives its answer
// or error; once it is gone the retry fails with `ResearchHistoryRetryError::unavailable`.
ResearchRetryHandler makeResearchRetryHandler(
    QPointer<QObject> owner, std::function<ResearchTask<FactualAnswer>(QString question, int timeoutMs)> retryResearchAnswer);

}  // namespace ploxen
