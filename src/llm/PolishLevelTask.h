#pragma once

// The model task a clean-up level asks of the language-model runtime.

#include "llm/LLMTaskType.h"
#include "records/PolishSettings.h"

#include <optional>

namespace ploxen {

// None for `off`; `cleanup` for `light`; `rewrite` for `medium` and `heavy`.
std::optional<LLMTaskType> primaryTask(PolishLevel level);

}  // namespace ploxen
