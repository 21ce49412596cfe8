/*
 * Keeps two pairs, the current values and those last reported. A setter stores a new value and
 * leaves it to emitIfChanged to compare the pairs and call the handler.
 */
#include "llm/LocalModelWarmupPreferenceChanges.h"

namespace ploxen {

LocalModelWarmupPreferenceChanges::LocalModelWarmupPreferenceChanges(bool useLocalLLM,
                                                                     std::optional<LocalLLMModel> selectedModel,
                                                                     Handler handler)
    : flag_(useLocalLLM), model_(selectedModel), lastFlag_(useLocalLLM), lastModel_(selectedModel), handler_(std::move(handler))
{
}

void LocalModelWarmupPreferenceChanges::useLocalLLMChanged(bool value)
{
    if (value == flag_)
        return;
    flag_ = value;
    emitIfChanged();
}

void LocalModelWarmupPreferenceChanges::selectedModelChanged(std::optional<LocalLLMModel> value)
{
    if (value == model_)
        return;
    model_ = value;
    emitIfChanged();
}

void LocalModelWarmupPreferenceChanges::emitIfChanged()
{
    if (flag_ == lastFlag_ && model_ == lastModel_)
        return;
    // Recorded before the handler runs, so a setter called from inside it compares with the pair
    // just reported.
    lastFlag_ = flag_;
    lastModel_ = model_;
    if (handler_)
        handler_(flag_, model_);
}

}  // namespace ploxen
