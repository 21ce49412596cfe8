#pragma once

// The request vocabulary of the on-device model runtime: the kind of task and how much the model
// may reason before it answers. Raw values are the runtime's own.

#include <QString>

#include <optional>

namespace ploxen {

enum class LLMTaskType { format, jsonExtract, jsonExtractStrict, cleanup, rewrite, summarize, complex, messageExtract };
enum class LocalLLMReasoningMode { fast, thinking };

QString toString(LLMTaskType value);
std::optional<LLMTaskType> llmTaskTypeFromString(const QString& raw);
QString toString(LocalLLMReasoningMode value);
std::optional<LocalLLMReasoningMode> localLLMReasoningModeFromString(const QString& raw);

}  // namespace ploxen
