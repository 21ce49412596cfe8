/*
 * Converts task types and reasoning modes to their raw strings and back. Each enum has one table
 * that serves both directions, so the two cannot drift apart.
 */
#include "llm/LocalLLMTypes.h"

#include "platform/RawValues.h"

namespace ploxen {

namespace {

// A new task type needs a row here and a higher array size: too many rows fail to compile, while
// too few leave a trailing entry of format with a null string.
constexpr std::array<std::pair<LLMTaskType, const char*>, 8> kLLMTaskTypes{{
    {LLMTaskType::format, "format"},
    {LLMTaskType::jsonExtract, "jsonExtract"},
    {LLMTaskType::jsonExtractStrict, "jsonExtractStrict"},
    {LLMTaskType::cleanup, "cleanup"},
    {LLMTaskType::rewrite, "rewrite"},
    {LLMTaskType::summarize, "summarize"},
    {LLMTaskType::complex, "complex"},
    {LLMTaskType::messageExtract, "messageExtract"},
}};

constexpr std::array<std::pair<LocalLLMReasoningMode, const char*>, 2> kReasoningModes{{
    {LocalLLMReasoningMode::fast, "fast"},
    {LocalLLMReasoningMode::thinking, "thinking"},
}};

}  // namespace

QString toString(LLMTaskType value) { return rawValue(kLLMTaskTypes, value); }
std::optional<LLMTaskType> llmTaskTypeFromString(const QString& raw) { return caseForRawValue(kLLMTaskTypes, raw); }
QString toString(LocalLLMReasoningMode value) { return rawValue(kReasoningModes, value); }
std::optional<LocalLLMReasoningMode> localLLMReasoningModeFromString(const QString& raw)
{
    return caseForRawValue(kReasoningModes, raw);
}

}  // namespace ploxen
