/*
 * Maps levels in a switch without a default; the last return covers values outside the named
 * levels.
 */
#include "llm/PolishLevelTask.h"

namespace ploxen {

std::optional<LLMTaskType> primaryTask(PolishLevel level)
{
    switch (level) {
    case PolishLevel::off: return std::nullopt;
    case PolishLevel::light: return LLMTaskType::cleanup;
    case PolishLevel::medium:
    case PolishLevel::heavy: return LLMTaskType::rewrite;
    }
    return std::nullopt;
}

}  // namespace ploxen
