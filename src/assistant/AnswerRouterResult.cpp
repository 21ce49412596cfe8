#include "assistant/AnswerRouterResult.h"

#include "platform/RawValues.h"

#include <array>
#include <utility>

namespace ploxen {

namespace {

constexpr std::array<std::pair<AnswerStrategy, const char*>, 5> kStrategies{{
    {AnswerStrategy::directOnly, "directOnly"},
    {AnswerStrategy::hybridVerified, "hybridVerified"},
    {AnswerStrategy::webOnly, "webOnly"},
    {AnswerStrategy::browserFallback, "browserFallback"},
    {AnswerStrategy::agentWorkflow, "agentWorkflow"},
}};

}  // namespace

QString toString(AnswerStrategy strategy) { return rawValue(kStrategies, strategy); }
std::optional<AnswerStrategy> answerStrategyFromString(const QString& raw) { return caseForRawValue(kStrategies, raw); }

}  // namespace ploxen
