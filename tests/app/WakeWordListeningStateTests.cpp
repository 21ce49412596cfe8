#include "app/WakeWordListeningState.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

using namespace ploxen;

namespace {

class FakeHostAndListener final : public WakeWordListeningHost, public WakeWordListenerControl {
public:
    bool enabled = true;
    bool recording = false;
    bool processing = false;
    WakeWordConfig config;
    QStringList calls;
    std::optional<WakeWordConfig> applied;

    bool wakeWordEnabled() const override { return enabled; }
    WakeWordConfig wakeWordConfiguration() const override { return config; }
    bool isRecording() const override { return recording; }
    bool isHotkeyProcessing() const override { return processing; }
    void updateConfiguration(const WakeWordConfig& c) override
    {
        applied = c;
        calls << QStringLiteral("configure");
    }
    void startListening() override { calls << QStringLiteral("start"); }
    void stopListening() override { calls << QStringLiteral("stop"); }
};

TEST(WakeWordListeningStateTests, ListensOnlyWhileADictationCouldStartByVoice)
{
    test::LogCapture logs;
    FakeHostAndListener fake;
    fake.config.sensitivity = 0.8f;
    WakeWordListeningState state(fake, fake);

    state.updateWakeWordListeningState(QStringLiteral("launch"));
    EXPECT_EQ(fake.calls, (QStringList{QStringLiteral("configure"), QStringLiteral("start")}));
    EXPECT_EQ(fake.applied, fake.config);
    EXPECT_EQ(logs.count({QStringLiteral("🗣️ [Tuskel] Wake word listening enabled | reason=launch")}), 1);

    fake.calls.clear();
    fake.recording = true;
    state.updateWakeWordListeningState(QStringLiteral("recordingStarted"));
    EXPECT_EQ(fake.calls, (QStringList{QStringLiteral("configure"), QStringLiteral("stop")}));
    EXPECT_EQ(logs.count({QStringLiteral(
                  "🗣️ [Tuskel] Wake word listening paused | reason=recordingStarted | enabled=true | isRecording=true | processing=false")}),
              1);

    fake.calls.clear();
    fake.recording = false;
    fake.processing = true;
    state.updateWakeWordListeningState(QStringLiteral("transcribing"));
    EXPECT_EQ(fake.calls.last(), QStringLiteral("stop"));

    fake.calls.clear();
    fake.processing = false;
    state.updateWakeWordListeningState(QStringLiteral("dictationFinished"));
    EXPECT_EQ(fake.calls.last(), QStringLiteral("start"));

    fake.calls.clear();
    fake.enabled = false;
    state.updateWakeWordListeningState(QStringLiteral("becameActive"));
    EXPECT_EQ(fake.calls.last(), QStringLiteral("stop"));
    EXPECT_EQ(logs.count({QStringLiteral(
                  "🗣️ [Tuskel] Wake word listening paused | reason=becameActive | enabled=false | isRecording=false | processing=false")}),
              1);
}

}  // namespace
