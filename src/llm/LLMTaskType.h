#pragma once

// The task of a local model request: it picks the prompt contract and the token cap.

#include <QString>

#include <array>
#include <optional>

namespace ploxen {

enum class LLMTaskType { format, jsonExtract, jsonExtractStrict, cleanup, rewrite, summarize, complex, messageExtract };

constexpr std::array<LLMTaskType, 8> kAllLLMTaskTypes{
    LLMTaskType::format,  LLMTaskType::jsonExtract, LLMTaskType::jsonExtractStrict, LLMTaskType::cleanup,
    LLMTaskType::rewrite, LLMTaskType::summarize,   LLMTaskType::complex,           LLMTaskType::messageExtract};

QString toString(LLMTaskType task);
std::optional<LLMTaskType> llmTaskTypeFromString(const QString& raw);
QString displayName(LLMTaskType task);

// The reasoning mode of one generation: it picks the generation profile.
enum class LocalLLMReasoningMode { fast, thinking };

QString toString(LocalLLMReasoningMode mode);
std::optional<LocalLLMReasoningMode> localLLMReasoningModeFromString(const QString& raw);

}  // namespace ploxen
