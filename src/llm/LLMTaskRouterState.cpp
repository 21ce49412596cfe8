/*
 * Holds the last routing decision in one object created on first use, storing it before observers
 * are signalled.
 */
#include "llm/LLMTaskRouterState.h"

namespace ploxen {

LLMTaskRouterState& LLMTaskRouterState::shared()
{
    static LLMTaskRouterState state;
    return state;
}

void LLMTaskRouterState::publish(const RouterDecision& decision)
{
    lastDecision_ = decision;
    Q_EMIT lastDecisionChanged();
}

}  // namespace ploxen
