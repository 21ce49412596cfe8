#pragma once

// The two generation profiles of the local runtime (fast and thinking) with their environment
// overrides, the token budget of a request, and the choice of the reasoning mode for a text.
// Pure: the environment is read through the given function at every call.

#include "llm/LLMTaskType.h"

#include <QString>

#include <functional>
#include <optional>

namespace ploxen {

struct LLMInferenceProfile {
    float temperature = 0.0f;
    float topP = 0.8f;
    std::optional<float> repetitionPenalty = 1.08f;
    int repetitionContextSize = 64;
    std::optional<int> kvBits;
    std::optional<int> maxKVSize = 8192;
    int prefillStepSize = 512;
    int tokenFloor = 96;
    int tokenMultiplier = 2;

    bool operator==(const LLMInferenceProfile&) const = default;
};

namespace LLMInferenceProfiles {

// Reads one environment variable; none when it is not set.
using Environment = std::function<std::optional<QString>(const QString& name)>;
Environment processEnvironment();

LLMInferenceProfile defaultProfile(LocalLLMReasoningMode mode);
// "PLOXEN_LLM_FAST" or "PLOXEN_LLM_THINKING".
QString variablePrefix(LocalLLMReasoningMode mode);
// The mode's default profile with the overrides of `environment` applied.
LLMInferenceProfile profile(LocalLLMReasoningMode mode, const Environment& environment);
// "PLOXEN_LLM_FAST|temp=0.0|topP=0.8|repPenalty=1.08|repCtx=64|kvBits=nil|maxKV=8192|prefill=512|..."
QString signature(const LLMInferenceProfile& profile, const QString& prefix);

// PLOXEN_LLM_MAX_TOKENS, 128..16384, 8192 by default.
int globalMaximumTokens(const Environment& environment);
int taskTokenCap(LLMTaskType task, const Environment& environment);
int tokenBudget(LLMTaskType task, int inputWords, std::optional<int> preferredBudget, const LLMInferenceProfile& profile,
                const Environment& environment);
// The widened budget of the content-preservation retry.
int preservationRetryBudget(int budget, int inputWords, const Environment& environment);

// Pieces between space characters (line breaks do not separate words).
int inputWordCount(const QString& text);

LocalLLMReasoningMode detectReasoningMode(const QString& text, const std::optional<QString>& customInstructions);

// The readers of the overrides: the whole value must parse, else none.
std::optional<float> parseFloat(const QString& value);
std::optional<qint64> parseInteger(const QString& value);

}  // namespace LLMInferenceProfiles

}  // namespace ploxen
