#pragma once

// The task router's one piece of state: the last routing decision, published so that whoever
// shows it hears each new one. Main thread only.

#include "llm/LLMTaskRouter.h"

#include <QObject>

#include <optional>

namespace ploxen {

class LLMTaskRouterState final : public QObject {
    Q_OBJECT
public:
    static LLMTaskRouterState& shared();

    const std::optional<RouterDecision>& lastDecision() const { return lastDecision_; }
    // Replaces the decision; observers hear every replacement.
    void publish(const RouterDecision& decision);

Q_SIGNALS:
    void lastDecisionChanged();

private:
    std::optional<RouterDecision> lastDecision_;
};

}  // namespace ploxen
