/*
 * Checks when the wake word listener runs by driving WakeWordListeningState with one fake that
 * serves as both the host it queries and the listener it controls. A test sets the fake's flags,
 * calls updateWakeWordListeningState with a reason, then reads the recorded calls and the captured
 * log lines. Changing a flag notifies nobody, so the flags must be set before the update that
 * should see them. One test walks through a single fake's changing state, and the other runs a
 * table of recording sequences with a fresh fake for each row.
 */
#include "app/WakeWordListeningState.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

using namespace ploxen;

namespace {

class FakeHostAndListener final : public WakeWordListeningHost, public WakeWordListenerControl {
public:
    // The defaults describe an enabled, idle host, so the first update on an untouched fake is
    // expected to start listening.
    bool enabled = true;
    bool recording = false;
    bool meeting = false;
    bool processing = false;
    WakeWordConfig config;
    // Configure, start and stop share one list, so a test can check their order as well as whether
    // they happened.
    QStringList calls;
    // Stays empty until updateConfiguration runs, so comparing it with a config also fails when no
    // configuration was passed on.
    std::optional<WakeWordConfig> applied;

    bool wakeWordEnabled() const override { return enabled; }
    WakeWordConfig wakeWordConfiguration() const override { return config; }
    bool isRecording() const override { return recording; }
    bool isMeetingRecording() const override { return meeting; }
    bool isHotkeyProcessing() const override { return processing; }
    void updateConfiguration(const WakeWordConfig& c) override
    {
        applied = c;
        calls << QStringLiteral("configure");
    }
    void startListening() override { calls << QStringLiteral("start"); }
    void stopListening() override { calls << QStringLiteral("stop"); }
};

// Changes one condition at a time: idle starts the listener, recording stops it, processing stops
// it, idle starts it again, and disabling stops it.
TEST(WakeWordListeningStateTests, ListensOnlyWhileADictationCouldStartByVoice)
{
    // Constructed before the first update so that the launch line is captured.
    test::LogCapture logs;
    FakeHostAndListener fake;
    fake.config.sensitivity = 0.8f;
    WakeWordListeningState state(fake, fake);

    state.updateWakeWordListeningState(QStringLiteral("launch"));
    // Comparing the whole list requires the configuration to arrive before the start, and rules
    // out extra calls.
    EXPECT_EQ(fake.calls, (QStringList{QStringLiteral("configure"), QStringLiteral("start")}));
    EXPECT_EQ(fake.applied, fake.config);
    EXPECT_EQ(logs.count({QStringLiteral("🗣️ [Ploxen] Wake word listening enabled | reason=launch")}), 1);

    // Clearing drops the launch calls, so the next comparison covers this update alone.
    fake.calls.clear();
    fake.recording = true;
    state.updateWakeWordListeningState(QStringLiteral("recordingStarted"));
    // The configuration is expected even when the outcome is a stop.
    EXPECT_EQ(fake.calls, (QStringList{QStringLiteral("configure"), QStringLiteral("stop")}));
    EXPECT_EQ(logs.count({QStringLiteral(
                  "🗣️ [Ploxen] Wake word listening paused | reason=recordingStarted | enabled=true | isRecording=true | processing=false")}),
              1);

    fake.calls.clear();
    fake.recording = false;
    // Recording is already false here, so processing alone has to account for the stop.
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
                  "🗣️ [Ploxen] Wake word listening paused | reason=becameActive | enabled=false | isRecording=false | processing=false")}),
              1);
}

// Whatever records, alone or beside another, keeps the listener off, and only the end of the last
// one lets it listen again: each row is a day's sequence of what records, with the reason the
// re-evaluation after each step gives, and whether the listener runs after it.
struct ListeningStep {
    const char* reason;
    // The three flags are the complete state after the step, not changes to it, so a meeting that
    // continues must be repeated as true in each row entry.
    bool dictation;
    bool meeting;
    bool processing;
    // In the table this is true exactly where dictation, meeting and processing are all false.
    bool listens;
};

struct ListeningRow {
    const char* name;
    std::vector<ListeningStep> steps;
};

TEST(WakeWordListeningStateTests, NothingThatRecordsLeavesTheListenerRunningAndTheLastEndLetsItListen)
{
    // Take the meeting that ends while a dictation records: at its end dictation is still true, so
    // the listener stays stopped; stopRecording swaps dictation for processing, still stopped; the
    // last step clears all three and expects a start.
    const std::vector<ListeningRow> rows{
        {"a meeting alone", {{"meetingRecording:started", false, true, false, false}, {"meetingRecording:ended", false, false, false, true}}},
        // The meeting chord's own trigger press begins a dictation that Shift turns into the meeting.
        {"the meeting chord's dictation dismissed as the meeting starts",
         {{"startRecording", true, false, false, false},
          {"meetingRecording:started", true, true, false, false},
          {"stopRecording:shortDismiss", false, true, false, false},
          {"meetingRecording:ended", false, false, false, true}}},
        {"a dictation stopped during a meeting",
         {{"meetingRecording:started", false, true, false, false},
          {"startRecording", true, true, false, false},
          {"stopRecording", false, true, true, false},
          {"completeOverlayAfterFirstInjection", false, true, false, false},
          {"meetingRecording:ended", false, false, false, true}}},
        {"a dictation cancelled during a meeting",
         {{"meetingRecording:started", false, true, false, false},
          {"startRecording", true, true, false, false},
          {"cancelRecording", false, true, false, false},
          {"meetingRecording:ended", false, false, false, true}}},
        {"a dictation failing during a meeting",
         {{"meetingRecording:started", false, true, false, false},
          {"startRecording", true, true, false, false},
          {"recordingFailed", false, true, false, false},
          {"transcriptionFailed", false, true, false, false},
          {"meetingRecording:ended", false, false, false, true}}},
        {"a meeting ending while a dictation records",
         {{"meetingRecording:started", false, true, false, false},
          {"startRecording", true, true, false, false},
          {"meetingRecording:ended", true, false, false, false},
          {"stopRecording", false, false, true, false},
          {"completeOverlayWithoutInjection:success", false, false, false, true}}},
        {"a meeting started while a command is processed",
         {{"stopRecording", false, false, true, false},
          {"meetingRecording:started", false, true, true, false},
          {"transcriptionCompleted:statusOnlyCommand", false, true, false, false},
          {"meetingRecording:ended", false, false, false, true}}},
    };
    for (const ListeningRow& row : rows) {
        SCOPED_TRACE(row.name);
        // A new capture for each row keeps the counts at 1, since reasons such as
        // meetingRecording:started recur across rows but not within one.
        test::LogCapture logs;
        FakeHostAndListener fake;
        WakeWordListeningState state(fake, fake);
        state.updateWakeWordListeningState(QStringLiteral("launch"));
        // Makes sure the row begins with a running listener. A failed ASSERT leaves the whole test
        // function, so later rows would not run.
        ASSERT_EQ(fake.calls.last(), QStringLiteral("start"));
        for (const ListeningStep& step : row.steps) {
            SCOPED_TRACE(step.reason);
            fake.recording = step.dictation;
            fake.meeting = step.meeting;
            fake.processing = step.processing;
            state.updateWakeWordListeningState(QString::fromUtf8(step.reason));
            // The list is not cleared between steps, so only its newest entry is compared.
            EXPECT_EQ(fake.calls.last(), step.listens ? QStringLiteral("start") : QStringLiteral("stop"));
            // Processing steps are left out because a pause can then occur with nothing recording,
            // as in stopRecording with false, false, true. In the remaining paused steps a
            // dictation or a meeting is active, so isRecording=true must hold even for a meeting
            // alone.
            if (!step.listens && !step.processing) {
                // The line says that something records, a meeting as much as a dictation.
                EXPECT_EQ(logs.count({QStringLiteral("Wake word listening paused | reason=%1 | enabled=true | isRecording=true")
                                          .arg(QString::fromUtf8(step.reason))}),
                          1);
            }
        }
    }
}

}  // namespace
