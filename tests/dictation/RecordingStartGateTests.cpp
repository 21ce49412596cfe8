/*
 * Runs the recording start gate against a made-up world and checks both its decision and the exact
 * questions it asked on the way there. A world supplies the answers through bound callbacks, and
 * each callback also journals its question, so a table row can pin the order and the early stops.
 * The callbacks write into the world they were made from, so that world has to stay in place until
 * the evaluation is over. A second test covers how a request is built from mode and trigger, and
 * what the gate answers with no callbacks bound.
 */
#include "dictation/RecordingStartGate.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QStringList>

using namespace ploxen;

namespace {

using GateKind = RecordingStartGateOutcome::Kind;

// The provider name is fixed, so two snapshots made here can differ only in their status. The
// world's answer and a row's expected outcome both come from here, which lets whole outcomes be
// compared.
EffectiveSTTProviderSnapshot providerWith(STTProviderStatus status)
{
    EffectiveSTTProviderSnapshot snapshot;
    snapshot.effectiveProviderID = QStringLiteral("sonvale");
    snapshot.status = std::move(status);
    return snapshot;
}

// The world as the gate asks it, recording which questions it asked.
struct GateWorld {
    bool recording = false;
    bool busy = false;
    bool micUndetermined = false;
    bool trusted = true;
    // Ready by default, so a row that leaves the status alone and is not turned away earlier ends
    // in a start.
    STTProviderStatus status = STTProviderStatus::ready();
    QStringList asked;

    // Each lambda holds a pointer to this world, so the returned operations must not outlive it,
    // and a copy made afterwards would not receive the journal entries.
    RecordingStartGateCoordinator::Operations operations()
    {
        RecordingStartGateCoordinator::Operations ops;
        ops.isRecording = [this] { asked << QStringLiteral("recording"); return recording; };
        ops.isPipelineBusy = [this] { asked << QStringLiteral("busy"); return busy; };
        ops.microphonePermissionIsUndetermined = [this] { asked << QStringLiteral("mic"); return micUndetermined; };
        ops.accessibilityIsTrusted = [this] { asked << QStringLiteral("trust"); return trusted; };
        ops.providerSnapshot = [this] { asked << QStringLiteral("provider"); return providerWith(status); };
        return ops;
    }
};

}  // namespace

// Comparing the list of questions as well as the outcome catches a gate that reaches the right
// answer after asking too much or in another order.
TEST(RecordingStartGate, DecisionsFollowTheOrderOfTheQuestions)
{
    struct Case {
        const char* name;
        InputMode mode;
        RecordingTriggerSource trigger;
        GateWorld world;
        RecordingStartGateOutcome expected;
        QStringList asked;
    };
    // Builds a world from the defaults and changes just what the row is about, so the lambda in a
    // row reads as its difference from an idle, trusted system with a ready provider.
    const auto world = [](auto adjust) {
        GateWorld w;
        adjust(w);
        return w;
    };
    const auto hotkey = RecordingTriggerSource::hotkey;
    const auto wake = RecordingTriggerSource::wakeWord;
    // In these rows the microphone and trust questions are asked only for dictation started by
    // hotkey; the other starts go from busy straight to the provider, as in noMic.
    const QStringList all{QStringLiteral("recording"), QStringLiteral("busy"), QStringLiteral("mic"), QStringLiteral("trust"),
                          QStringLiteral("provider")};
    const QStringList noMic{QStringLiteral("recording"), QStringLiteral("busy"), QStringLiteral("provider")};
    // In a start outcome the first flag says the provider still has to warm and the second that
    // the user is warned about accessibility. A download at 0.4 with hotkey dictation gives true
    // and false; an untrusted system with a ready provider gives false and true.
    const std::vector<Case> cases = {
        {"recording and busy at once", InputMode::dictation, hotkey, world([](GateWorld& w) { w.recording = w.busy = true; }),
         RecordingStartGateOutcome::rejectAlreadyRecording(), {QStringLiteral("recording")}},
        {"busy translate resets the command state", InputMode::translate, hotkey, world([](GateWorld& w) { w.busy = true; }),
         RecordingStartGateOutcome::rejectPipelineBusy(true), {QStringLiteral("recording"), QStringLiteral("busy")}},
        {"busy dictation keeps it", InputMode::dictation, hotkey, world([](GateWorld& w) { w.busy = true; }),
         RecordingStartGateOutcome::rejectPipelineBusy(false), {QStringLiteral("recording"), QStringLiteral("busy")}},
        {"busy meeting keeps it", InputMode::meeting, hotkey, world([](GateWorld& w) { w.busy = true; }),
         RecordingStartGateOutcome::rejectPipelineBusy(false), {QStringLiteral("recording"), QStringLiteral("busy")}},
        {"microphone never asked, hotkey dictation", InputMode::dictation, hotkey,
         world([](GateWorld& w) { w.micUndetermined = true; }), RecordingStartGateOutcome::requestMicrophonePermission(),
         {QStringLiteral("recording"), QStringLiteral("busy"), QStringLiteral("mic")}},
        {"microphone never asked, AI command goes by the provider", InputMode::aiCommand, hotkey,
         world([](GateWorld& w) { w.micUndetermined = true; }),
         RecordingStartGateOutcome::start(providerWith(STTProviderStatus::ready()), false, false), noMic},
        {"untrusted hotkey dictation is warned", InputMode::dictation, hotkey, world([](GateWorld& w) { w.trusted = false; }),
         RecordingStartGateOutcome::start(providerWith(STTProviderStatus::ready()), false, true), all},
        {"untrusted wake-phrase dictation is not", InputMode::dictation, wake, world([](GateWorld& w) { w.trusted = false; }),
         RecordingStartGateOutcome::start(providerWith(STTProviderStatus::ready()), false, false), noMic},
        {"downloading provider: dictation starts and warms", InputMode::dictation, hotkey,
         world([](GateWorld& w) { w.status = STTProviderStatus::downloading(0.4); }),
         RecordingStartGateOutcome::start(providerWith(STTProviderStatus::downloading(0.4)), true, false), all},
        {"downloading provider: agent command waits", InputMode::agentCommand, hotkey,
         world([](GateWorld& w) { w.status = STTProviderStatus::downloading(0.4); }),
         RecordingStartGateOutcome::queueProvider(providerWith(STTProviderStatus::downloading(0.4))), noMic},
        {"provider in error: dictation waits", InputMode::dictation, hotkey,
         world([](GateWorld& w) { w.status = STTProviderStatus::error(QStringLiteral("boom")); }),
         RecordingStartGateOutcome::queueProvider(providerWith(STTProviderStatus::error(QStringLiteral("boom")))), all},
        {"provider not installed: meeting waits", InputMode::meeting, hotkey,
         world([](GateWorld& w) { w.status = STTProviderStatus::notInstalled(); }),
         RecordingStartGateOutcome::queueProvider(providerWith(STTProviderStatus::notInstalled())), noMic},
        {"provider unavailable: dictation waits", InputMode::dictation, wake,
         world([](GateWorld& w) { w.status = STTProviderStatus::unavailable(QStringLiteral("none")); }),
         RecordingStartGateOutcome::queueProvider(providerWith(STTProviderStatus::unavailable(QStringLiteral("none")))), noMic},
    };
    // Taken by value because the callbacks append to the world's journal, which the const table
    // would not allow.
    for (Case c : cases) {
        const RecordingStartGateOutcome outcome =
            RecordingStartGateCoordinator::evaluate(RecordingStartGateRequest::make(c.mode, c.trigger), c.world.operations());
        EXPECT_EQ(outcome, c.expected) << c.name;
        EXPECT_EQ(c.world.asked, c.asked) << c.name;
    }
}

TEST(RecordingStartGate, RequestsNameTheModeFamilyAndTheTrigger)
{
    // The last flag is true for the hotkey and false for the automation trigger; the middle one is
    // set for the agent command and not for the meeting.
    EXPECT_EQ(RecordingStartGateRequest::make(InputMode::meeting, RecordingTriggerSource::hotkey),
              (RecordingStartGateRequest{false, false, true}));
    EXPECT_EQ(RecordingStartGateRequest::make(InputMode::agentCommand, RecordingTriggerSource::qaAutomation),
              (RecordingStartGateRequest{false, true, false}));
    // Without bound callbacks the gate answers as an idle, trusted system without a provider.
    const RecordingStartGateOutcome outcome =
        RecordingStartGateCoordinator::evaluate(RecordingStartGateRequest::make(InputMode::dictation, RecordingTriggerSource::hotkey), {});
    // Just the kind is compared, since with nothing bound there is no snapshot from this test to
    // expect.
    EXPECT_EQ(outcome.kind, GateKind::queueProvider);
}
