#pragma once

// The changes of the two preferences that decide which local model is kept warm: whether local
// models are used and which one is selected (none while the user must pick again). Repeats of a
// value, and pairs equal to the last one, are dropped; the values present when it starts cause
// nothing.

#include "records/LocalLLMModel.h"

#include <functional>
#include <optional>

namespace ploxen {

class LocalModelWarmupPreferenceChanges {
public:
    using Handler = std::function<void(bool useLocalLLM, std::optional<LocalLLMModel> selectedModel)>;

    LocalModelWarmupPreferenceChanges(bool useLocalLLM, std::optional<LocalLLMModel> selectedModel, Handler handler);

    void useLocalLLMChanged(bool value);
    void selectedModelChanged(std::optional<LocalLLMModel> value);

private:
    void emitIfChanged();

    bool flag_;
    std::optional<LocalLLMModel> model_;
    bool lastFlag_;
    std::optional<LocalLLMModel> lastModel_;
    Handler handler_;
};

}  // namespace ploxen
