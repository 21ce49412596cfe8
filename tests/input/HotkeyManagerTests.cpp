#include "input/HotkeyManager.h"

#include "settings/ShortcutBindingsPolicy.h"
#include "input/HotkeyEventFlags.h"
#include "input/HotkeyManagerFakes.h"
#include "support/EventLoop.h"
#include "support/LogCapture.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

using namespace ploxen;
using namespace ploxen::test;

namespace {

// One captured key event, `t` seconds after the test's start.
struct KeyStep {
    double t;
    quint64 flags;
    QString type;
    std::optional<qint64> keyCode;
};

// The Fn key's own events carry the Fn bit in both directions.
KeyStep hotkeyManagerFnDown(double t, quint64 others = 0) { return {t, kFn | others, QStringLiteral("keyDown"), 63}; }
KeyStep hotkeyManagerFnUp(double t, quint64 others = 0) { return {t, kFn | others, QStringLiteral("keyUp"), 63}; }
// A modifier edge, with the flags after the change.
KeyStep hotkeyManagerModifier(double t, quint64 flagsAfter, qint64 code) { return {t, flagsAfter, QStringLiteral("flagsChanged"), code}; }

class HotkeyManagerTest : public ::testing::Test {
protected:
    void SetUp() override { build(); }

    void build()
    {
        HotkeyManagerServices services;
        services.clock = &time.clock();
        services.capturedEventDeliveryQueue = &delivery;
        services.intentDispatch = &dispatch;
        services.tapLifecycle = &tap;
        services.pressCapture = &capture;
        services.debugEventLog = &debugLog;
        services.keyEventMonitor = &monitor;
        services.isAccessibilityTrusted = [this] { return trusted; };
        manager = std::make_unique<HotkeyManager>(services);
        manager->setDelegate(&delegate);
        start = manager->uptimeSeconds();
    }

    void advanceTo(double t)
    {
        const double ahead = start + t - manager->uptimeSeconds();
        if (ahead > 0)
            time.advance(std::chrono::round<std::chrono::nanoseconds>(std::chrono::duration<double>(ahead)));
    }

    // Lets time run to the step's moment, captures the event then, and delivers it.
    void key(const KeyStep& step, HotkeyEventSource source = HotkeyEventSource::eventTap)
    {
        advanceTo(step.t);
        manager->enqueueCapturedHotkeyEvent({step.flags, source, step.type, step.keyCode, start + step.t});
        time.settle();
    }
    void keys(const std::vector<KeyStep>& steps)
    {
        for (const KeyStep& step : steps)
            key(step);
    }

    LogCapture logs;
    VirtualTime time;
    ManualSerialQueue& delivery = time.queue(QStringLiteral("com.ploxen.hotkey.captured-event-delivery"));
    Effects effects;
    RecordingIntentDispatch dispatch{effects};
    RecordingTapLifecycle tap{effects};
    RecordingPressCapture capture;
    RecordingDebugEventLog debugLog;
    FakeKeyEventMonitor monitor;
    RecordingHotkeyDelegate delegate{effects};
    bool trusted = true;
    std::unique_ptr<HotkeyManager> manager;
    double start = 0;
};

// --- Key sequences and their effects ------------------------------------------------------------

struct SequenceCase {
    std::string name;
    HotkeyType hotkey;
    std::function<void(HotkeyManager&)> setup;
    std::vector<KeyStep> steps;
    QStringList effects;
};

void noSetup(HotkeyManager&) {}

std::vector<SequenceCase> sequenceCases()
{
    std::vector<SequenceCase> cases;

    // Fn with Control, Command and Option: a tap of the chord (at most 0.22 s from the chord's
    // start to Fn's release) latches it, a longer one releases it.
    struct Chord {
        const char* name;
        quint64 mask;
        qint64 code;
        const char* run;
        const char* lock;
        const char* source;
    };
    for (const Chord& chord : {Chord{"Control", kControl, kControlCode, "runFnControl", "lockFnControl", "fn_control"},
                               Chord{"Command", kCommand, kCommandCode, "runFnCommand", "lockFnCommand", "fn_command"},
                               Chord{"Option", kOption, kOptionCode, "runFnOption", "lockFnOption", "fn_option"}}) {
        const QString run = QString::fromUtf8(chord.run);
        const QString source = QString::fromUtf8(chord.source);
        cases.push_back({std::string(chord.name) + "ChordTapAtWindowLatches", HotkeyType::fn, noSetup,
                         {hotkeyManagerFnDown(0), hotkeyManagerModifier(0.10, kFn | chord.mask, chord.code), hotkeyManagerFnUp(0.32, chord.mask),
                          hotkeyManagerModifier(0.40, 0, chord.code)},
                         {QStringLiteral("plainFn down"), QStringLiteral("apply[%1(pressed: true)]@%2_combo_down").arg(run, source),
                          QStringLiteral("apply[%1]@%2_combo_up").arg(QString::fromUtf8(chord.lock), source),
                          QStringLiteral("plainFn up")}});
        cases.push_back({std::string(chord.name) + "ChordJustOverWindowReleases", HotkeyType::fn, noSetup,
                         {hotkeyManagerFnDown(0), hotkeyManagerModifier(0.10, kFn | chord.mask, chord.code), hotkeyManagerFnUp(0.321, chord.mask)},
                         {QStringLiteral("plainFn down"), QStringLiteral("apply[%1(pressed: true)]@%2_combo_down").arg(run, source),
                          QStringLiteral("apply[%1(pressed: false)]@%2_combo_up").arg(run, source)}});
    }

    cases.push_back({"ShiftChordTogglesMeetingAtPressOnly", HotkeyType::fn, noSetup,
                     {hotkeyManagerFnDown(0), hotkeyManagerModifier(0.1, kFn | kShift, kShiftCode), hotkeyManagerFnUp(0.5, kShift), hotkeyManagerModifier(0.6, 0, kShiftCode)},
                     {"plainFn down", "apply[runFnShift]@fn_shift_combo_down", "plainFn up"}});
    cases.push_back({"ShiftReleasedFirstKeepsMeetingChordUntilFnRelease", HotkeyType::fn, noSetup,
                     {hotkeyManagerFnDown(0), hotkeyManagerModifier(0.1, kFn | kShift, kShiftCode), hotkeyManagerModifier(0.2, kFn, kShiftCode), hotkeyManagerFnUp(0.5),
                      hotkeyManagerFnDown(1.0)},
                     {"plainFn down", "apply[runFnShift]@fn_shift_combo_down", "plainFn down"}});
    cases.push_back({"MeetingChordLeftActiveIsClearedOnItsNextRisingEdge", HotkeyType::fn, noSetup,
                     // Shift goes up and down again while Fn stays held: the second edge only clears
                     // the chord, the one after it starts the chord afresh. Fn is still down as far
                     // as the manager knows, so the engine is not armed again and the new chord
                     // toggles nothing.
                     {hotkeyManagerFnDown(0), hotkeyManagerModifier(0.1, kFn | kShift, kShiftCode), hotkeyManagerModifier(0.2, kFn, kShiftCode),
                      hotkeyManagerModifier(0.3, kFn | kShift, kShiftCode), hotkeyManagerModifier(0.4, kFn, kShiftCode),
                      hotkeyManagerModifier(0.5, kFn | kShift, kShiftCode)},
                     {"plainFn down", "apply[runFnShift]@fn_shift_combo_down", "plainFn down",
                      "apply[]@fn_shift_combo_down"}});
    cases.push_back({"RightShiftWithoutFnBitStillFormsMeetingChord", HotkeyType::fn, noSetup,
                     {hotkeyManagerFnDown(0), hotkeyManagerModifier(0.1, kShift, kRightShiftCode)},
                     {"plainFn down", "apply[runFnShift]@fn_shift_combo_down"}});
    cases.push_back({"ControlReleasedWhileFnHeldKeepsChordAlive", HotkeyType::fn, noSetup,
                     {hotkeyManagerFnDown(0), hotkeyManagerModifier(0.1, kFn | kControl, kControlCode), hotkeyManagerModifier(0.2, kFn, kControlCode), hotkeyManagerFnUp(0.5)},
                     {"plainFn down", "apply[runFnControl(pressed: true)]@fn_control_combo_down",
                      "apply[runFnControl(pressed: false)]@fn_control_combo_up"}});
    cases.push_back({"ControlReleasedFirstThenQuickFnReleaseStillLatches", HotkeyType::fn, noSetup,
                     {hotkeyManagerFnDown(0), hotkeyManagerModifier(0.1, kFn | kControl, kControlCode), hotkeyManagerModifier(0.15, kFn, kControlCode), hotkeyManagerFnUp(0.3)},
                     {"plainFn down", "apply[runFnControl(pressed: true)]@fn_control_combo_down",
                      "apply[lockFnControl]@fn_control_combo_up"}});
    cases.push_back({"SecondChordDuringOnePressIsIgnored", HotkeyType::fn, noSetup,
                     {hotkeyManagerFnDown(0), hotkeyManagerModifier(0.1, kFn | kControl, kControlCode),
                      hotkeyManagerModifier(0.2, kFn | kControl | kOption, kOptionCode), hotkeyManagerFnUp(0.6, kControl | kOption)},
                     {"plainFn down", "apply[runFnControl(pressed: true)]@fn_control_combo_down",
                      "apply[runFnControl(pressed: false)]@fn_control_combo_up"}});
    cases.push_back({"StaleChordIsReleasedOnItsNextRisingEdgeAndStartedAgain", HotkeyType::fn, noSetup,
                     // The release of the first chord never arrives.
                     {hotkeyManagerFnDown(0), hotkeyManagerModifier(0.1, kFn | kControl, kControlCode), hotkeyManagerFnDown(2.0),
                      hotkeyManagerModifier(2.1, kFn | kControl, kControlCode)},
                     {"plainFn down", "apply[runFnControl(pressed: true)]@fn_control_combo_down",
                      "apply[runFnControl(pressed: false)]@fn_control_stale_recover_up",
                      "apply[runFnControl(pressed: true)]@fn_control_combo_down"}});
    cases.push_back({"StaleQuickChordIsReleasedNotLatched", HotkeyType::fn, noSetup,
                     {hotkeyManagerFnDown(0), hotkeyManagerModifier(0.1, kFn | kControl, kControlCode), hotkeyManagerModifier(0.15, kFn, kControlCode),
                      hotkeyManagerModifier(0.2, kFn | kControl, kControlCode)},
                     {"plainFn down", "apply[runFnControl(pressed: true)]@fn_control_combo_down",
                      "apply[runFnControl(pressed: false)]@fn_control_stale_recover_up",
                      "apply[runFnControl(pressed: true)]@fn_control_combo_down"}});
    cases.push_back({"PhysicalFnPressDuringActiveChordRecoversIt", HotkeyType::fn, noSetup,
                     {hotkeyManagerFnDown(0), hotkeyManagerModifier(0.1, kFn | kCommand, kCommandCode), hotkeyManagerFnDown(1.0, kCommand)},
                     {"plainFn down", "apply[runFnCommand(pressed: true)]@fn_command_combo_down",
                      "apply[runFnCommand(pressed: false)]@fn_command_stale_recover_up",
                      "apply[runFnCommand(pressed: true)]@fn_command_combo_down"}});
    cases.push_back({"ChordWhileLockedStopsTheLockedRecordingInstead", HotkeyType::fn,
                     [](HotkeyManager& m) { m.setLockedRecording(true); },
                     {hotkeyManagerFnDown(0), hotkeyManagerModifier(0.1, kFn | kCommand, kCommandCode)},
                     {"plainFn down", "stopLockedRecording"}});
    cases.push_back({"ChordRefusedWhileProcessing", HotkeyType::fn, [](HotkeyManager& m) { m.setProcessing(true); },
                     // The refused chord still owns its keys: the trigger's release is not a plain one.
                     {hotkeyManagerFnDown(0), hotkeyManagerModifier(0.1, kFn | kControl, kControlCode), hotkeyManagerFnUp(0.3, kControl)},
                     {"plainFn down", "notifyProcessingLocked"}});
    cases.push_back({"ChordStartsWhenProcessingBlockMayBeOverridden", HotkeyType::fn,
                     [](HotkeyManager& m) {
                         m.setProcessing(true);
                         m.setCanOverrideProcessingBlock([] { return true; });
                     },
                     {hotkeyManagerFnDown(0), hotkeyManagerModifier(0.1, kFn | kOption, kOptionCode)},
                     {"plainFn down", "apply[runFnOption(pressed: true)]@fn_option_combo_down"}});
    cases.push_back({"MeetingRefusedWhileProcessingWithoutAskingForOverride", HotkeyType::fn,
                     [](HotkeyManager& m) {
                         m.setProcessing(true);
                         m.setCanOverrideProcessingBlock([] { return true; });
                     },
                     {hotkeyManagerFnDown(0), hotkeyManagerModifier(0.1, kFn | kShift, kShiftCode)},
                     {"plainFn down", "notifyProcessingLocked"}});
    cases.push_back({"TranslateChordWorksWithoutItsBindingInTheTable", HotkeyType::fn,
                     [](HotkeyManager& m) {
                         ShortcutBindings bindings = ShortcutBindingsPolicy::defaultShortcutBindings();
                         bindings.remove(ShortcutAction::translateMode);
                         m.setShortcutBindings(bindings);
                     },
                     {hotkeyManagerFnDown(0), hotkeyManagerModifier(0.1, kFn | kCommand, kCommandCode)},
                     {"plainFn down", "apply[runFnCommand(pressed: true)]@fn_command_combo_down"}});
    cases.push_back({"FnKeyUpCarryingFnBitIsARelease", HotkeyType::fn, noSetup, {hotkeyManagerFnDown(0), hotkeyManagerFnUp(0.5)},
                     {"plainFn down", "plainFn up"}});
    cases.push_back({"FnWithAnUnboundModifierIsNoPushToTalkMatch", HotkeyType::fn, noSetup,
                     {hotkeyManagerModifier(0, kFn | kControl | kShift, kShiftCode)}, {"plainFn up"}});

    // The classic path: a trigger key other than plain Fn, timed on the wall clock.
    cases.push_back({"ClassicPressReleasePressWithinThresholdLocks", HotkeyType::control, noSetup,
                     {hotkeyManagerModifier(0, kControl, kControlCode), hotkeyManagerModifier(0.1, 0, kControlCode), hotkeyManagerModifier(0.3, kControl, kControlCode),
                      hotkeyManagerModifier(0.5, 0, kControlCode), hotkeyManagerModifier(0.7, kControl, kControlCode), hotkeyManagerModifier(0.8, 0, kControlCode)},
                     {"delegate hotkeyPressed", "delegate hotkeyReleased", "delegate hotkeyDoublePressed"}});
    cases.push_back({"ClassicSecondPressJustInsideThresholdLocks", HotkeyType::control, noSetup,
                     {hotkeyManagerModifier(0, kControl, kControlCode), hotkeyManagerModifier(0.1, 0, kControlCode), hotkeyManagerModifier(0.399, kControl, kControlCode)},
                     {"delegate hotkeyPressed", "delegate hotkeyReleased", "delegate hotkeyDoublePressed"}});
    cases.push_back({"ClassicSecondPressAtThresholdStartsAnew", HotkeyType::control, noSetup,
                     {hotkeyManagerModifier(0, kControl, kControlCode), hotkeyManagerModifier(0.1, 0, kControlCode), hotkeyManagerModifier(0.4, kControl, kControlCode)},
                     {"delegate hotkeyPressed", "delegate hotkeyReleased", "delegate hotkeyPressed"}});
    cases.push_back({"ClassicRepeatedPressIsNotASecondPress", HotkeyType::option, noSetup,
                     {hotkeyManagerModifier(0, kOption, kOptionCode), hotkeyManagerModifier(0.2, kOption, kRightShiftCode), hotkeyManagerModifier(1.0, 0, kOptionCode)},
                     {"delegate hotkeyPressed", "delegate hotkeyReleased"}});
    cases.push_back({"ClassicPressRefusedWhileProcessingAndItsReleaseIgnored", HotkeyType::command,
                     [](HotkeyManager& m) { m.setProcessing(true); },
                     {hotkeyManagerModifier(0, kCommand, kCommandCode), hotkeyManagerModifier(0.5, 0, kCommandCode)}, {"notifyProcessingLocked"}});
    cases.push_back({"ClassicKeyWithExtraModifierDoesNotMatch", HotkeyType::control, noSetup,
                     {hotkeyManagerModifier(0, kControl | kShift, kShiftCode), hotkeyManagerModifier(0.5, 0, kShiftCode)}, {}});
    return cases;
}

class HotkeyManagerSequence : public HotkeyManagerTest, public ::testing::WithParamInterface<SequenceCase> {};

TEST_P(HotkeyManagerSequence, KeySequenceHasExactlyTheExpectedEffects)
{
    const SequenceCase& c = GetParam();
    manager->setHotkey(c.hotkey);
    c.setup(*manager);
    keys(c.steps);
    EXPECT_EQ(effects, c.effects);
}

INSTANTIATE_TEST_SUITE_P(Table, HotkeyManagerSequence, ::testing::ValuesIn(sequenceCases()),
                         [](const auto& info) { return info.param.name; });

TEST_F(HotkeyManagerTest, ChordLatchAndEngineAgreeWithTheLockedFlagAfterRelease)
{
    keys({hotkeyManagerFnDown(0), hotkeyManagerModifier(0.1, kFn | kControl, kControlCode)});
    EXPECT_TRUE(manager->isAICommandChordActive());
    EXPECT_TRUE(manager->suppressFnUntilRelease());
    EXPECT_EQ(manager->fnActivationEngine().state, FnActivationState::comboActive(FnComboKind::control));
    EXPECT_EQ(capture.calls, QStringList({"savePreviousApp", "captureFast fn_control"}));

    // The dispatch turns the latch into a locked recording; the convergence keeps the engine locked.
    manager->setLockedRecording(true);
    key(hotkeyManagerFnUp(0.2, kControl));
    EXPECT_FALSE(manager->isAICommandChordActive());
    EXPECT_FALSE(manager->suppressFnUntilRelease());
    EXPECT_FALSE(manager->isHotkeyDown());
    EXPECT_EQ(manager->fnActivationEngine().state, FnActivationState::locked());
    EXPECT_EQ(logs.count({"[HotkeyManager] 🤖 Fn+Control detected - AI command mode start"}), 1);
    EXPECT_EQ(logs.count({"🧭 [FNCTRL_TRACE] event=combo_down source=hotkey_manager"}), 1);
    EXPECT_EQ(logs.count({"[HotkeyManager] 🤖 Fn+Control released - AI command mode stop | reason=released_base"}), 1);
    EXPECT_EQ(logs.count({"🧭 [FNCTRL_TRACE] event=combo_up source=hotkey_manager"}), 1);
}

TEST_F(HotkeyManagerTest, KeepAliveAndStaleRecoveryAreLogged)
{
    keys({hotkeyManagerFnDown(0), hotkeyManagerModifier(0.1, kFn | kCommand, kCommandCode), hotkeyManagerModifier(0.2, kFn, kCommandCode),
          hotkeyManagerModifier(0.3, kFn | kCommand, kCommandCode)});
    EXPECT_EQ(logs.count({"[HotkeyManager] 🧭 Fn+Command keepAlive - baseHeld=true reason=released_transient_filtered"}), 1);
    EXPECT_EQ(logs.count({"[HotkeyManager] ⚠️ Fn+Command stale active recovery on rising edge"}), 1);
    EXPECT_EQ(logs.count({"[HotkeyManager] 🌍 Fn+Command detected - Translate mode start"}), 2);
}

TEST_F(HotkeyManagerTest, ProcessingOverrideResetsKeyStateButKeepsTheDuplicateFilter)
{
    manager->setProcessing(true);
    int asked = 0;
    manager->setCanOverrideProcessingBlock([&] {
        ++asked;
        return true;
    });
    keys({hotkeyManagerFnDown(0), hotkeyManagerModifier(0.1, kFn | kControl, kControlCode)});
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(manager->isProcessing());
    EXPECT_EQ(logs.count({"[HotkeyManager] ⚠️ Fn+Control processing block override - resetting stuck state"}), 1);
    // The same event again right away is still recognised as a repeat.
    key(hotkeyManagerModifier(0.11, kFn | kControl, kControlCode));
    EXPECT_EQ(manager->lastFailureReason(), HotkeyFailureReason::dedupSuppressed);
}

// The meeting chord pressed Shift first, as a person may hold it, while a dictation is processed:
// beside a command that only waits for the user's answer it is taken as every other press is, and
// blocked while the pipeline works, however long it has been stuck.
TEST_F(HotkeyManagerTest, TheMeetingChordIsTakenBesideACommandThatOnlyWaitsAndBlockedWhileOneWorksOrIsStuck)
{
    for (const bool onlyWaits : {true, false}) {
        SCOPED_TRACE(onlyWaits ? "a command that waits for its answer" : "a dictation at work");
        build();
        effects.clear();
        manager->setProcessing(true);
        // A stuck block is no reason for a meeting: only the waiting question is.
        manager->setCanOverrideProcessingBlock([] { return true; });
        manager->setProcessingOnlyWaitsForTheUser([onlyWaits] { return onlyWaits; });
        keys({hotkeyManagerModifier(0, kShift, kShiftCode), hotkeyManagerFnDown(0.1, kShift)});
        EXPECT_EQ(effects.contains(QStringLiteral("apply[runFnShift]@fn_shift_combo_down")), onlyWaits) << effects.join(QStringLiteral(", ")).toStdString();
        EXPECT_EQ(manager->isProcessing(), !onlyWaits);
        EXPECT_EQ(logs.count({"[HotkeyManager] ⚠️ Fn+Shift BLOCKED - processing in progress"}), onlyWaits ? 0 : 1);
        EXPECT_EQ(logs.count({"[HotkeyManager] ⚠️ Fn+Shift taken beside a command waiting for its confirmation"}), onlyWaits ? 1 : 0);
        logs.clear();
    }
}

TEST_F(HotkeyManagerTest, RefusedPressRecordsProcessingLockedWithTheBlockedLine)
{
    manager->setProcessing(true);
    keys({hotkeyManagerFnDown(0), hotkeyManagerModifier(0.1, kFn | kOption, kOptionCode)});
    EXPECT_EQ(manager->lastFailureReason(), HotkeyFailureReason::processingLocked);
    EXPECT_EQ(logs.count({"[HotkeyManager] ⚠️ Fn+Option BLOCKED - processing in progress"}), 1);
    EXPECT_FALSE(manager->isAgentChordActive());
}

TEST_F(HotkeyManagerTest, ClassicLockedPressAndReleaseOnlyLog)
{
    manager->setHotkey(HotkeyType::control);
    keys({hotkeyManagerModifier(0, kControl, kControlCode), hotkeyManagerModifier(0.1, 0, kControlCode), hotkeyManagerModifier(0.2, kControl, kControlCode)});
    ASSERT_TRUE(manager->isLocked());
    EXPECT_EQ(logs.count({"[HotkeyManager] ⚡⚡ control DOUBLE-CLICK - locked recording mode"}), 1);
    keys({hotkeyManagerModifier(0.5, 0, kControlCode), hotkeyManagerModifier(0.7, kControl, kControlCode)});
    EXPECT_EQ(logs.count({"[HotkeyManager] 🔒 control key RELEASED - locked mode, continuing recording"}), 1);
    EXPECT_EQ(logs.count({"[HotkeyManager] 🔒 control key PRESSED while locked - ignoring base hotkey"}), 1);
    EXPECT_TRUE(manager->isHotkeyDown());
    EXPECT_TRUE(manager->isLocked());
    EXPECT_EQ(manager->lastFailureReason(), HotkeyFailureReason::none);
}

TEST_F(HotkeyManagerTest, ClassicSinglePressCapturesAndStartsTheAutoLockTimer)
{
    manager->setHotkey(HotkeyType::option);
    key(hotkeyManagerModifier(0, kOption, kOptionCode));
    EXPECT_EQ(capture.calls, QStringList({"savePreviousApp", "captureSnapshot"}));
    EXPECT_EQ(dispatch.autoLockStarts, 1);
    EXPECT_EQ(manager->lastHotkeyDelegateDispatchAt(), time.clock().wallNow());
    EXPECT_EQ(logs.count({"[HotkeyManager] 🎤 option key PRESSED - starting recording"}), 1);
    key(hotkeyManagerModifier(2.0, 0, kOptionCode));
    EXPECT_EQ(logs.count({"[HotkeyManager] ⏹️ option key RELEASED - stopping recording"}), 1);
    EXPECT_GE(dispatch.autoLockCancels, 1);
}

// --- Binding mismatch --------------------------------------------------------------------------

TEST_F(HotkeyManagerTest, MismatchLineNamesTheEventAndTheExpectedBinding)
{
    manager->setHotkey(HotkeyType::control);
    key(hotkeyManagerFnDown(0));
    EXPECT_EQ(manager->lastFailureReason(), HotkeyFailureReason::bindingMismatch);
    EXPECT_EQ(logs.count({"[HotkeyManager] ⚠️ Fn match rejected | reason=binding_mismatch source=event_tap "
                          "eventType=keyDown keyCode=63 observedFlags=8388608 expectedBinding=control"}),
              1);

    key({0.5, kControl | kShift, QStringLiteral("flagsChanged"), std::nullopt});
    EXPECT_EQ(logs.count({"[HotkeyManager] ⚠️ Fn match rejected | reason=binding_mismatch source=event_tap "
                          "eventType=flagsChanged keyCode=nil observedFlags=393216 expectedBinding=control"}),
              1);

    key(hotkeyManagerModifier(1.0, kShift, kShiftCode));  // nothing of the trigger key: no failure
    EXPECT_EQ(manager->lastFailureReason(), HotkeyFailureReason::none);
}

TEST_F(HotkeyManagerTest, MismatchLineDescribesABindingWithModifiers)
{
    manager->setHotkey(HotkeyType::option);
    ShortcutBindings bindings = manager->shortcutBindings();
    bindings[ShortcutAction::pushToTalk] = ShortcutBinding{HotkeyType::option, true, false, false, false};
    manager->setShortcutBindings(bindings);
    key(hotkeyManagerModifier(0, kOption, kOptionCode));
    EXPECT_EQ(logs.count({"observedFlags=524288 expectedBinding=option+shift"}), 1);
    key(hotkeyManagerModifier(0.5, kOption | kShift, kShiftCode));
    EXPECT_EQ(effects, QStringList({"delegate hotkeyPressed"}));
}

// --- Deduplication -----------------------------------------------------------------------------

struct HotkeyManagerDedupCase {
    const char* name;
    double gap;
    bool secondHandled;
};

class HotkeyManagerDedup : public HotkeyManagerTest, public ::testing::WithParamInterface<HotkeyManagerDedupCase> {};

TEST_P(HotkeyManagerDedup, IdenticalEventWithinWindowIsDropped)
{
    const HotkeyManagerDedupCase& c = GetParam();
    key(hotkeyManagerModifier(0, kShift, kShiftCode));
    key(hotkeyManagerModifier(c.gap, kShift, kShiftCode));
    EXPECT_EQ(effects.size(), c.secondHandled ? 2 : 1);
    EXPECT_EQ(manager->lastFailureReason() == HotkeyFailureReason::dedupSuppressed, !c.secondHandled);
}

INSTANTIATE_TEST_SUITE_P(Window, HotkeyManagerDedup,
                         ::testing::Values(HotkeyManagerDedupCase{"Gap20ms", 0.020, false}, HotkeyManagerDedupCase{"Gap34ms", 0.034, false},
                                           HotkeyManagerDedupCase{"GapAtWindow35ms", 0.035, true}, HotkeyManagerDedupCase{"Gap40ms", 0.040, true},
                                           HotkeyManagerDedupCase{"ReorderedOlderEvent", -0.5, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HotkeyManagerTest, DuplicateFilterIgnoresTheSourceButNotTheTypeOrKeyCode)
{
    key(hotkeyManagerModifier(0, kShift, kShiftCode), HotkeyEventSource::eventTap);
    key(hotkeyManagerModifier(0.01, kShift, kShiftCode), HotkeyEventSource::fallbackMonitor);
    EXPECT_EQ(effects.size(), 1);
    key(hotkeyManagerModifier(0.02, kShift, kRightShiftCode));
    key({0.03, kShift, QStringLiteral("nxSysDefined"), kRightShiftCode});
    EXPECT_EQ(effects.size(), 3);
}

TEST_F(HotkeyManagerTest, FullResetForgetsTheLastEventPreservingResetKeepsIt)
{
    key(hotkeyManagerModifier(0, kShift, kShiftCode));
    manager->resetState(false, true);
    key(hotkeyManagerModifier(0.01, kShift, kShiftCode));
    EXPECT_EQ(effects.size(), 1);
    manager->resetState();
    key(hotkeyManagerModifier(0.02, kShift, kShiftCode));
    EXPECT_EQ(effects.size(), 2);
}

// --- Delivery ----------------------------------------------------------------------------------

TEST_F(HotkeyManagerTest, QueuedEventsAreHandledInOrderOnDelivery)
{
    manager->enqueueHotkeyEventForTesting(kFn, HotkeyEventSource::eventTap, QStringLiteral("keyDown"), 63, start);
    manager->enqueueHotkeyEventForTesting(kFn | kControl, HotkeyEventSource::eventTap, QStringLiteral("flagsChanged"),
                                          kControlCode, start + 0.1);
    manager->enqueueHotkeyEventForTesting(kFn | kControl, HotkeyEventSource::eventTap, QStringLiteral("keyUp"), 63, start + 0.2);
    EXPECT_TRUE(effects.isEmpty());  // nothing runs inside the capture call
    time.settle();
    EXPECT_EQ(effects, QStringList({"plainFn down", "apply[runFnControl(pressed: true)]@fn_control_combo_down",
                                    "apply[lockFnControl]@fn_control_combo_up"}));
}

TEST_F(HotkeyManagerTest, EventsCapturedBeforeAResetAreDroppedAsStale)
{
    manager->enqueuePlainFnEventForTesting(true, start, HotkeyEventSource::eventTap);
    manager->enqueueHotkeyEventForTesting(kFn | kShift, HotkeyEventSource::eventTap, QStringLiteral("flagsChanged"),
                                          kShiftCode, start + 0.01);
    const quint64 before = manager->capturedEventGeneration();
    manager->resetState();
    EXPECT_EQ(manager->capturedEventGeneration(), before + 1);
    manager->enqueuePlainFnEventForTesting(false, start + 0.02, HotkeyEventSource::eventTap);
    time.settle();
    EXPECT_EQ(effects, QStringList({"plainFn up"}));
    EXPECT_TRUE(debugLog.events.size() == 1);
}

TEST_F(HotkeyManagerTest, ResetWithoutInvalidationLetsQueuedEventsThrough)
{
    manager->enqueuePlainFnEventForTesting(true, start, HotkeyEventSource::eventTap);
    manager->resetState(false, false);
    time.settle();
    EXPECT_EQ(effects, QStringList({"plainFn down"}));
}

TEST_F(HotkeyManagerTest, DeliveryUsesCaptureTimeAsEventTimeAndDeliveryTimeAsHandlerTime)
{
    advanceTo(0.3);
    manager->enqueuePlainFnEventForTesting(true, start + 0.1, HotkeyEventSource::fallbackMonitor);
    advanceTo(0.5);
    EXPECT_DOUBLE_EQ(dispatch.lastPlainFn.eventAt, start + 0.1);
    EXPECT_NEAR(dispatch.lastPlainFn.handledAt, start + 0.3, 1e-6);  // delivered as soon as time ran
    EXPECT_EQ(dispatch.lastPlainFn.source, HotkeyEventSource::fallbackMonitor);
    EXPECT_EQ(manager->lastHotkeyEventSource(), HotkeyEventSource::fallbackMonitor);
    EXPECT_DOUBLE_EQ(manager->lastPhysicalFnEdgeAt(), start + 0.1);
}

TEST_F(HotkeyManagerTest, QueuedEventForAManagerThatIsGoneDoesNothing)
{
    manager->enqueuePlainFnEventForTesting(true, start, HotkeyEventSource::eventTap);
    manager->enqueueEventTapDisabled(EventTapDisabledType::byTimeout);
    manager.reset();
    time.settle();
    EXPECT_TRUE(effects.isEmpty());
}

TEST_F(HotkeyManagerTest, TapDisabledNoticesAreDroppedAfterTheListenerStops)
{
    manager->enqueueEventTapDisabled(EventTapDisabledType::byTimeout);
    time.settle();
    manager->enqueueEventTapDisabled(EventTapDisabledType::byUserInput);
    manager->advanceListenerGeneration();
    time.settle();
    EXPECT_EQ(effects, QStringList({"tapDisabled timeout"}));

    // Key events and tap notices have separate generations.
    manager->enqueuePlainFnEventForTesting(true, start + 1, HotkeyEventSource::eventTap);
    manager->advanceListenerGeneration();
    time.settle();
    EXPECT_EQ(effects.last(), QStringLiteral("plainFn down"));
}

TEST_F(HotkeyManagerTest, TestingHandlerReceivesTapDisabledNoticesInsteadOfTheLifecycle)
{
    std::vector<EventTapDisabledType> seen;
    manager->eventTapDisabledDeliveryHandlerForTesting = [&](EventTapDisabledType type) { seen.push_back(type); };
    manager->enqueueEventTapDisabled(EventTapDisabledType::byUserInput);
    time.settle();
    EXPECT_EQ(seen, std::vector<EventTapDisabledType>{EventTapDisabledType::byUserInput});
    EXPECT_TRUE(effects.isEmpty());
}

// --- Fn normalisation and modifier state -------------------------------------------------------

TEST_F(HotkeyManagerTest, FnBitIsNormalisedByTheFnKeyEventType)
{
    key(hotkeyManagerFnDown(0));
    EXPECT_TRUE(manager->modifierState().fnDown);
    EXPECT_TRUE(manager->lastRawFnDownObservedAt().has_value());
    key(hotkeyManagerFnUp(0.5));
    EXPECT_FALSE(manager->modifierState().fnDown);
    EXPECT_EQ(debugLog.events.last(), QStringLiteral("HOTKEY_EVENT handleFlagsChanged called 0"));

    key({1.0, kFn, QStringLiteral("nxSysDefined"), std::nullopt});
    EXPECT_TRUE(manager->modifierState().fnDown);
    EXPECT_EQ(effects, QStringList({"plainFn down", "plainFn up", "plainFn down"}));
}

TEST_F(HotkeyManagerTest, AnotherModifierWithoutFnBitLeavesFnDown)
{
    key(hotkeyManagerFnDown(0));
    key(hotkeyManagerModifier(0.1, kShift, kRightShiftCode));
    EXPECT_TRUE(manager->modifierState().fnDown);
    EXPECT_TRUE(manager->modifierState().shiftDown);
    // Without a key code the flags are the whole truth.
    key({0.2, kShift, QStringLiteral("flagsChanged"), std::nullopt});
    EXPECT_FALSE(manager->modifierState().fnDown);
}

TEST_F(HotkeyManagerTest, PollAndDeviceEdgesSetFnStateByType)
{
    manager->simulateFlagsChangedForTesting(0, QStringLiteral("pollFnDown"), 63, start);
    EXPECT_TRUE(manager->modifierState().fnDown);
    manager->simulateFlagsChangedForTesting(kFn, QStringLiteral("hidFnUp"), 63, start + 0.1);
    EXPECT_FALSE(manager->modifierState().fnDown);
    EXPECT_EQ(dispatch.lastPlainFn.eventType, QStringLiteral("hidFnUp"));
    EXPECT_EQ(dispatch.lastPlainFn.source, HotkeyEventSource::fallbackMonitor);
}

TEST_F(HotkeyManagerTest, NonFnTriggerKeepsTheFnBitOfFnKeyEvents)
{
    manager->setHotkey(HotkeyType::option);
    key(hotkeyManagerFnUp(0));
    EXPECT_EQ(debugLog.events.last(), QStringLiteral("HOTKEY_EVENT handleFlagsChanged called %1").arg(kFn));
    EXPECT_FALSE(manager->modifierState().fnDown);
}

TEST_F(HotkeyManagerTest, PushToTalkSimulationUsesTheTriggerKeysBit)
{
    manager->setHotkey(HotkeyType::shift);
    manager->simulatePushToTalkStateForTesting(true, start);
    manager->simulatePushToTalkStateForTesting(false, start + 1);
    EXPECT_EQ(effects, QStringList({"delegate hotkeyPressed", "delegate hotkeyReleased"}));
}

// --- Trigger key, input state, conflict signal, fallback -----------------------------------------

TEST_F(HotkeyManagerTest, ChangingBetweenFnAndAnotherKeyWhileRunningRestartsCapture)
{
    manager->setRunning(true);
    manager->isFnConflictLikely() = true;
    manager->setHotkey(HotkeyType::option);
    EXPECT_EQ(effects, QStringList({"restart"}));
    EXPECT_FALSE(manager->isFnConflictLikely()());
    EXPECT_EQ(manager->shortcutBindings()[ShortcutAction::pushToTalk].hotkey, HotkeyType::option);
    EXPECT_EQ(manager->shortcutBindings()[ShortcutAction::meetingMode].hotkey, HotkeyType::fn);

    manager->setHotkey(HotkeyType::control);
    EXPECT_EQ(effects.size(), 1);  // option to control: same capture path
    manager->setRunning(false);
    manager->setHotkey(HotkeyType::fn);
    EXPECT_EQ(effects.size(), 1);  // not running: nothing to restart
}

TEST_F(HotkeyManagerTest, PushToTalkBindingKeepsItsModifiersWhenTheKeyChanges)
{
    ShortcutBindings bindings = manager->shortcutBindings();
    bindings[ShortcutAction::pushToTalk] = ShortcutBinding{HotkeyType::fn, false, true, false, false};
    manager->setShortcutBindings(bindings);
    manager->setHotkey(HotkeyType::command);
    EXPECT_EQ(manager->shortcutBindings()[ShortcutAction::pushToTalk],
              (ShortcutBinding{HotkeyType::command, false, true, false, false}));
}

TEST_F(HotkeyManagerTest, SecondConflictSignalEscalatesToTheFallbackMonitors)
{
    manager->eventTapCreated() = true;
    manager->recordFnConflictSignal(QStringLiteral("onboarding_timeout"));
    EXPECT_TRUE(manager->isFnConflictLikely()());
    EXPECT_FALSE(manager->usingFallbackMonitor());
    EXPECT_EQ(manager->inputState()(), HotkeyInputState::readyEventTap);
    EXPECT_EQ(logs.count({"[HotkeyManager] ⚠️ Fn conflict signal #1 | reason=onboarding_timeout"}), 1);
    EXPECT_TRUE(manager->shouldKeepOutputInsideTuskelForCurrentSession());

    manager->recordFnConflictSignal(QStringLiteral("tap_disabled_timeout"));
    EXPECT_EQ(manager->fnConflictSignalCount(), 2);
    EXPECT_TRUE(manager->usingFallbackMonitor());
    EXPECT_EQ(monitor.count(KeyEventMonitor::Scope::application), 1);
    EXPECT_EQ(monitor.count(KeyEventMonitor::Scope::global), 1);
    EXPECT_EQ(logs.count({"[HotkeyManager] ⚠️ Escalating to fallback monitor after repeated Fn conflict signals"}), 1);

    manager->recordFnConflictSignal(QStringLiteral("again"));
    EXPECT_EQ(monitor.count(KeyEventMonitor::Scope::global), 1);  // installed once
}

TEST_F(HotkeyManagerTest, ConflictSignalIsIgnoredForOtherKeysAndClearedByADispatch)
{
    manager->setHotkey(HotkeyType::option);
    manager->recordFnConflictSignal(QStringLiteral("onboarding_timeout"));
    EXPECT_FALSE(manager->isFnConflictLikely()());
    EXPECT_FALSE(manager->shouldKeepOutputInsideTuskelForCurrentSession());

    manager->setHotkey(HotkeyType::fn);
    manager->recordFnConflictSignal(QStringLiteral("onboarding_timeout"));
    manager->clearFnConflictAfterDispatchIfNeeded();
    EXPECT_FALSE(manager->isFnConflictLikely()());
    EXPECT_EQ(manager->fnConflictSignalCount(), 0);
    EXPECT_EQ(logs.count({"[HotkeyManager] ✅ Clearing stale Fn conflict flag after successful delegate dispatch"}), 1);
}

TEST_F(HotkeyManagerTest, DegradedInputStateAloneKeepsOutputInsideForFn)
{
    manager->inputState() = HotkeyInputState::fnConflictDegraded;
    EXPECT_TRUE(manager->shouldKeepOutputInsideTuskelForCurrentSession());
    manager->setHotkey(HotkeyType::control);
    EXPECT_FALSE(manager->shouldKeepOutputInsideTuskelForCurrentSession());
}

TEST_F(HotkeyManagerTest, FallbackMonitorEventsBecomeCapturedEvents)
{
    manager->startFallbackMonitor();
    EXPECT_EQ(logs.count({"[HotkeyManager] ⚠️ Falling back to NSEvent flagsChanged monitor"}), 1);
    advanceTo(1.0);
    // Fn key down without the Fn bit and no timestamp: the bit is added, the time is now.
    monitor.report(KeyEventMonitor::Scope::global, {MonitoredKeyEvent::Type::keyDown, 0, 63, 0});
    // Key down of an ordinary key and an unrelated event: ignored.
    monitor.report(KeyEventMonitor::Scope::global, {MonitoredKeyEvent::Type::keyDown, 0, 0, start + 1});
    monitor.report(KeyEventMonitor::Scope::application, {MonitoredKeyEvent::Type::other, kFn, 63, start + 1});
    time.settle();
    EXPECT_EQ(effects, QStringList({"plainFn down"}));
    EXPECT_EQ(dispatch.lastPlainFn.source, HotkeyEventSource::fallbackMonitor);
    EXPECT_EQ(dispatch.lastPlainFn.eventType, QStringLiteral("keyDown"));
    EXPECT_NEAR(dispatch.lastPlainFn.eventAt, start + 1.0, 1e-6);

    monitor.report(KeyEventMonitor::Scope::application,
                   {MonitoredKeyEvent::Type::flagsChanged, kFn | kOption, kOptionCode, start + 1.1});
    time.settle();
    EXPECT_EQ(effects.last(), QStringLiteral("apply[runFnOption(pressed: true)]@fn_option_combo_down"));

    manager->stopFallbackMonitor();
    EXPECT_EQ(monitor.count(KeyEventMonitor::Scope::global), 0);
    EXPECT_EQ(monitor.count(KeyEventMonitor::Scope::application), 0);
}

struct InputStateCase {
    bool trusted;
    bool tapCreated;
    HotkeyInputState expected;
};

TEST_F(HotkeyManagerTest, InputStateFollowsTrustAndTheTap)
{
    for (const InputStateCase& c : {InputStateCase{true, true, HotkeyInputState::readyEventTap},
                                    InputStateCase{true, false, HotkeyInputState::fallbackLocalOnly},
                                    InputStateCase{false, true, HotkeyInputState::missingAccessibility},
                                    InputStateCase{false, false, HotkeyInputState::missingAccessibility}}) {
        manager->eventTapCreated() = c.tapCreated;
        manager->refreshInputState(c.trusted);
        EXPECT_EQ(manager->inputState()(), c.expected);
        EXPECT_EQ(manager->lastStartError()().has_value(), !c.trusted);
        for (HotkeyType key : allHotkeyTypes())
            EXPECT_EQ(HotkeyManager::resolveInputStateForTesting(c.trusted, key, HotkeyCaptureMode::activeConsumeExperimental,
                                                                 c.tapCreated),
                      c.expected);
    }
    manager->refreshInputState(false);
    EXPECT_EQ(*manager->lastStartError()(),
              QStringLiteral("⚠️ Accessibility is off — text injection will fail! Allow accessibility when Ploxen asks, "
                             "or turn on assistive technologies in your desktop's accessibility settings"));
}

TEST_F(HotkeyManagerTest, ObserversHearInputStateBeforeItChanges)
{
    QStringList heard;
    manager->inputState().observe([&](HotkeyInputState next) {
        heard << toString(manager->inputState()()) + QStringLiteral("->") + toString(next);
    });
    manager->refreshInputState(true);
    EXPECT_EQ(heard, QStringList({"missingAccessibility->fallbackLocalOnly"}));
}

// --- Vocabulary operations and onboarding --------------------------------------------------------

TEST_F(HotkeyManagerTest, NextPressLockedOverrideIsUsedOnce)
{
    manager->setNextHotkeyPressLockedOverride(true);
    EXPECT_TRUE(manager->consumeNextHotkeyPressLocked(false));
    EXPECT_FALSE(manager->consumeNextHotkeyPressLocked(false));
    EXPECT_TRUE(manager->consumeNextHotkeyPressLocked(true));
    manager->setNextHotkeyPressLockedOverride(false);
    EXPECT_FALSE(manager->consumeNextHotkeyPressLocked(true));
}

TEST_F(HotkeyManagerTest, PowerDebugStateMirrorsTheFlags)
{
    keys({hotkeyManagerFnDown(0), hotkeyManagerModifier(0.1, kFn | kControl, kControlCode)});
    manager->setProcessing(true);
    EXPECT_EQ(manager->powerDebugState(), (HotkeyPowerDebugState{true, false, true, true}));
}

TEST_F(HotkeyManagerTest, ResetClearsTransientStateAndStopsTimers)
{
    keys({hotkeyManagerFnDown(0), hotkeyManagerModifier(0.1, kFn | kShift, kShiftCode)});
    manager->setLockedRecording(true);
    manager->setNextHotkeyPressLockedOverride(true);
    manager->setCurrentFnPillLatencyToken(QUuid::createUuid());
    manager->resetState();
    EXPECT_EQ(manager->powerDebugState(), HotkeyPowerDebugState{});
    EXPECT_FALSE(manager->isMeetingChordActive());
    EXPECT_EQ(manager->modifierState(), HotkeyModifierStateMachine{});
    EXPECT_EQ(manager->fnActivationEngine(), FnActivationEngine{});
    EXPECT_FALSE(manager->nextHotkeyPressLockedOverride().has_value());
    EXPECT_FALSE(manager->currentFnPillLatencyToken().has_value());
    EXPECT_EQ(capture.calls.last(), QStringLiteral("clear"));
    EXPECT_EQ(dispatch.holdMonitorStops, 1);
    EXPECT_GE(dispatch.autoLockCancels, 1);
    EXPECT_EQ(logs.count({"[HotkeyManager] 🔄 Resetting internal state"}), 1);
    // The keys still held made a chord before the reset: another edge of them (the other Shift
    // joining) starts nothing; once the trigger key is let go, the chord's next press is a fresh
    // start.
    key(hotkeyManagerModifier(0.5, kFn | kShift, kRightShiftCode));
    EXPECT_FALSE(manager->isMeetingChordActive());
    EXPECT_TRUE(manager->chordHoldsThePress());
    key(hotkeyManagerFnUp(0.6, kShift));
    EXPECT_FALSE(manager->chordHoldsThePress());
    key(hotkeyManagerFnDown(0.8, kShift));
    EXPECT_TRUE(manager->isMeetingChordActive());
}

TEST_F(HotkeyManagerTest, ClassicPressAndReleaseVerifyAPendingOnboardingCheck)
{
    manager->setHotkey(HotkeyType::control);
    manager->isFnConflictLikely() = true;  // only Fn can be in conflict
    manager->onboardingVerificationState() = HotkeyOnboardingVerificationState::pending;
    key(hotkeyManagerModifier(0, kControl, kControlCode));
    EXPECT_TRUE(manager->onboardingVerificationPressDispatched());
    key(hotkeyManagerModifier(0.2, 0, kControlCode));
    EXPECT_EQ(manager->onboardingVerificationState()(), HotkeyOnboardingVerificationState::verified);
    EXPECT_FALSE(manager->onboardingVerificationPressDispatched());
    EXPECT_FALSE(manager->isFnConflictLikely()());
}

TEST_F(HotkeyManagerTest, ChordDefersAPendingOnboardingPress)
{
    manager->onboardingVerificationState() = HotkeyOnboardingVerificationState::pending;
    manager->setOnboardingVerificationPressDispatched(true);
    manager->setKeyDown(true);
    key(hotkeyManagerModifier(0, kFn | kControl, kControlCode));
    EXPECT_FALSE(manager->onboardingVerificationPressDispatched());
    EXPECT_EQ(manager->onboardingVerificationState()(), HotkeyOnboardingVerificationState::pending);
    EXPECT_EQ(logs.count({"⌨️ [HotkeyManager] Onboarding Fn verification deferred for chord"}), 1);
    // The chord itself runs as usual (the key was cleared first, so the engine is armed by it).
    EXPECT_EQ(effects, QStringList({"apply[runFnControl(pressed: true)]@fn_control_combo_down"}));
}

TEST_F(HotkeyManagerTest, StaleComboRecoveryTurnsOnlyTheChordsLockIntoItsRelease)
{
    EXPECT_EQ(describeIntents(HotkeyManager::releaseIntentsForStaleComboRecovery(
                  {FnIntent::lockFnOption(), FnIntent::lockFnControl(), FnIntent::startRecording()}, FnComboKind::option)),
              QStringLiteral("runFnOption(pressed: false),lockFnControl,startRecording"));
    EXPECT_EQ(describeIntents(HotkeyManager::releaseIntentsForStaleComboRecovery({FnIntent::lockFnCommand()}, FnComboKind::shift)),
              QStringLiteral("lockFnCommand"));
}

TEST_F(HotkeyManagerTest, ArmingStartsTheEngineOnlyForFnWithTheBaseHeldAndKeyUp)
{
    manager->armFnEngineForComboIfNeeded(1.0, false);
    EXPECT_EQ(manager->fnActivationEngine().state, FnActivationState::idle());
    manager->setLockedRecording(true);
    manager->fnActivationEngine().state = FnActivationState::locked();
    manager->armFnEngineForComboIfNeeded(1.0, true);
    EXPECT_EQ(manager->fnActivationEngine().state, FnActivationState::holding(1.0));
    EXPECT_EQ(manager->fnActivationEngine().fnDownAt, 1.0);
    EXPECT_TRUE(manager->isHotkeyDown());
    manager->armFnEngineForComboIfNeeded(2.0, true);  // already down: nothing
    EXPECT_EQ(manager->fnActivationEngine().fnDownAt, 1.0);

    manager->convergeFnComboStateAfterRelease();
    EXPECT_EQ(manager->fnActivationEngine().state, FnActivationState::locked());
    EXPECT_FALSE(manager->isHotkeyDown());

    manager->resetState();
    manager->setHotkey(HotkeyType::option);
    manager->armFnEngineForComboIfNeeded(3.0, true);
    EXPECT_EQ(manager->fnActivationEngine().state, FnActivationState::idle());
    EXPECT_FALSE(manager->isHotkeyDown());
}

}  // namespace
