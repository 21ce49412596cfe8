#include "app/WakeWordListeningState.h"

#include "support/EventLoop.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

using namespace ploxen;
using namespace std::chrono_literals;

namespace {

TEST(VoiceStopCommandTests, StopWordMustEndTheTranscriptAsASentenceOfItsOwn)
{
    struct Case {
        const char* transcript;
        bool stops;
    };
    const Case cases[] = {
        {"Stop", true},
        {"stop.", true},
        {"STOP!", true},
        {"Stopp", true},
        {"stops", false},
        {"stopping", false},
        {"Okay, thanks. Stop", true},
        {"Is that all? stop", true},
        {"please stop", false},
        {"don't stop", false},
        {"fine, stop", false},
        {"stop \n", true},
        {"\t stop?! \r\n", true},
        {"stop now", false},
        {"...stop...", true},
        {"", false},
        {" \n\t", false},
        {"Done.\nStop", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VoiceStopCommand::isTerminalVoiceStopCommand(QString::fromUtf8(c.transcript)), c.stops) << c.transcript;
}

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

TEST(LockedRecordingVoiceStopTests, EndsTheLockedRecordingHalfASecondAfterTheStopWord)
{
    test::LogCapture logs;
    test::VirtualTime time;
    int ended = 0;
    LockedRecordingVoiceStop stop(time.scheduler(), [&] { ++ended; });

    stop.handlePartialResult(QStringLiteral("stop"), false);  // not locked: ignored
    stop.handlePartialResult(QStringLiteral("please"), true);
    EXPECT_FALSE(stop.isStopPending());
    stop.handlePartialResult(QStringLiteral("please. stop"), true);
    ASSERT_TRUE(stop.isStopPending());
    time.advance(300ms);
    stop.handlePartialResult(QStringLiteral("please. stop."), true);  // does not push the stop back
    time.advance(199ms);
    EXPECT_EQ(ended, 0);
    time.advance(1ms);
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(stop.isStopPending());
    EXPECT_EQ(logs.count({QStringLiteral("🛑 [Tuskel] Voice command 'Stop' detected!")}), 1);
    EXPECT_EQ(logs.count({QStringLiteral("🛑 [Tuskel] Ending locked recording in 0.5s...")}), 1);
    EXPECT_EQ(logs.count({QStringLiteral("🎤 [Tuskel] Locked mode - checking for 'stop' command")}), 3);

    // A recording that ended some other way is not ended again.
    stop.handlePartialResult(QStringLiteral("stop"), true);
    stop.cancel();
    time.advance(1s);
    EXPECT_EQ(ended, 1);
}

}  // namespace
