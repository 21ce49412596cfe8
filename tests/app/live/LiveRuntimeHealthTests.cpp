#include "app/live/LiveRuntimeHealth.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace ploxen;

// The health file shows the registry's own statuses once it exists, not a resting text.
TEST(LiveRuntimeHealthSpeechStatus, RegistryStatusesOrTheRestingText)
{
    struct Case {
        std::optional<STTProviderStatus> selected;
        std::optional<STTProviderStatus> onDevice;
        bool preparing;
        const char* effective;
        const char* parakeet;
    };
    const Case cases[] = {
        {STTProviderStatus::ready(), STTProviderStatus::ready(), false, "Ready", "Ready"},
        {STTProviderStatus::ready(), STTProviderStatus::error(QStringLiteral("model missing")), false, "Ready", "Error: model missing"},
        {STTProviderStatus::cached(), STTProviderStatus::cached(), true, "Cached", "Cached"},
        {std::nullopt, STTProviderStatus::notInstalled(), false, "Unavailable: Not registered", "Not installed"},
        {std::nullopt, std::nullopt, false, "Unavailable: Not registered", "Unavailable: Not registered"},
        {std::nullopt, std::nullopt, true, "Loading 0%", "Loading 0%"},
    };
    for (const Case& c : cases) {
        const LiveHealthSpeechStatus status = liveHealthSpeechStatus(c.selected, c.onDevice, c.preparing);
        EXPECT_EQ(status.effectiveStatus, QString::fromUtf8(c.effective));
        EXPECT_EQ(status.parakeetInitState, QString::fromUtf8(c.parakeet));
    }
}

// The on-device model's field follows the switch, the selection and the runtime's status of the
// resolved model, its loading progress included.
TEST(LiveRuntimeHealthLocalAssistantState, SwitchSelectionAndTheResolvedModelsStatus)
{
    const LocalLLMModel small = LocalLLMModel::qwen3_5_08b_4bit;
    const LocalLLMModel large = LocalLLMModel::qwen3_5_2b_4bit;
    const std::function<LocalLLMStatus(LocalLLMModel)> status = [](LocalLLMModel model) {
        return model == LocalLLMModel::qwen3_5_2b_4bit ? LocalLLMStatus::loading(0.42) : LocalLLMStatus::ready();
    };
    struct Case {
        bool useLocalLLM;
        std::optional<LocalLLMModel> resolved;
        bool withRuntime;
        const char* state;
    };
    const Case cases[] = {
        {false, large, true, "disabled"},
        {true, std::nullopt, true, "needs_reselection"},
        {true, large, true, "loading_42"},
        {true, small, true, "ready"},
        {true, large, false, "idle"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(liveHealthLocalAssistantState(c.useLocalLLM, c.resolved, c.withRuntime ? status : std::function<LocalLLMStatus(LocalLLMModel)>()),
                  QString::fromUtf8(c.state));
}
