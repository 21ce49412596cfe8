#pragma once

// The answer router's choice of how to answer a question, as the research answers use it.

#include <QString>

#include <optional>

namespace ploxen {

enum class AnswerStrategy { directOnly, hybridVerified, webOnly, browserFallback, agentWorkflow };
QString toString(AnswerStrategy strategy);
std::optional<AnswerStrategy> answerStrategyFromString(const QString& raw);

struct AnswerRouterResult {
    AnswerStrategy strategy = AnswerStrategy::hybridVerified;
    double confidence = 0;  // 0...1
    std::optional<QString> searchQuery;
    QString reasoning;

    friend bool operator==(const AnswerRouterResult&, const AnswerRouterResult&) = default;
};

}  // namespace ploxen
