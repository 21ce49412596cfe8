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
