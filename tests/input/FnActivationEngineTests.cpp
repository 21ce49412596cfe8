#include "input/FnActivationEngine.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QStringList>

using namespace ploxen;

namespace {

using Event = FnInputEvent;
constexpr auto control = FnComboKind::control;
constexpr auto command = FnComboKind::command;
constexpr auto option = FnComboKind::option;
constexpr auto shift = FnComboKind::shift;

Event combo(FnComboKind kind, double at, bool pressed = true) { return Event::comboEvent(kind, pressed, at); }

struct FnActivationEngineStep {
    Event event;
    FnIntents intents;  // what this event must give
};

struct EngineCase {
    const char* name;
    FnActivationState start;  // set directly, as the manager does when it converges
    std::vector<FnActivationEngineStep> steps;
    FnActivationState end;
};

// Fn edges and chord edges with their timestamps, and the intent each one must give.
const std::vector<EngineCase> kCases = {
    {"PressStartsRecording", FnActivationState::idle(), {{Event::down(10.0), {FnIntent::startRecording()}}},
     FnActivationState::recording(10.0)},
    {"ReleaseExactlyAtTapWindowLocks", FnActivationState::idle(),
     {{Event::down(10.00), {FnIntent::startRecording()}}, {Event::up(10.22), {FnIntent::lockActiveRecording()}}},
     FnActivationState::locked()},
    {"ReleaseJustOverTapWindowStops", FnActivationState::idle(),
     {{Event::down(10.00), {FnIntent::startRecording()}}, {Event::up(10.2201), {FnIntent::stopRecording()}}},
     FnActivationState::idle()},
    {"ReleaseTenMillisecondsOverStops", FnActivationState::idle(),
     {{Event::down(10.00), {FnIntent::startRecording()}}, {Event::up(10.23), {FnIntent::stopRecording()}}},
     FnActivationState::idle()},
    {"ReleaseOlderThanPressCountsAsTap", FnActivationState::idle(),
     {{Event::down(10.00), {FnIntent::startRecording()}}, {Event::up(9.99), {FnIntent::lockActiveRecording()}}},
     FnActivationState::locked()},
    {"SecondPressWithoutReleaseIsIgnored", FnActivationState::idle(),
     {{Event::down(10.0), {FnIntent::startRecording()}}, {Event::down(10.5), {}}, {Event::up(10.6), {FnIntent::stopRecording()}}},
     FnActivationState::idle()},
    {"PressAndReleaseWhileLockedTogglesLockWhateverTheDuration", FnActivationState::locked(),
     {{Event::down(20.0), {}}, {Event::up(25.0), {FnIntent::toggleLock()}}}, FnActivationState::idle()},
    {"QuickPressWhileLockedAlsoToggles", FnActivationState::locked(),
     {{Event::down(20.0), {}}, {Event::up(20.05), {FnIntent::toggleLock()}}}, FnActivationState::idle()},
    {"ReleaseWithoutPressWhileLockedGoesIdle", FnActivationState::locked(), {{Event::up(5.0), {}}}, FnActivationState::idle()},
    {"TapThenTapAgainEndsTheLock", FnActivationState::idle(),
     {{Event::down(1.0), {FnIntent::startRecording()}},
      {Event::up(1.1), {FnIntent::lockActiveRecording()}},
      {Event::down(3.0), {}},
      {Event::up(3.1), {FnIntent::toggleLock()}}},
     FnActivationState::idle()},
    {"ControlChordTapWithinWindowLatches", FnActivationState::idle(),
     {{Event::down(0.90), {FnIntent::startRecording()}},
      {combo(control, 1.00), {FnIntent::runFnControl(true)}},
      {Event::up(1.20), {FnIntent::lockFnControl()}}},
     FnActivationState::locked()},
    {"ControlChordAtExactWindowLatches", FnActivationState::idle(),
     {{Event::down(0.90), {FnIntent::startRecording()}},
      {combo(control, 1.00), {FnIntent::runFnControl(true)}},
      {Event::up(1.22), {FnIntent::lockFnControl()}}},
     FnActivationState::locked()},
    {"ControlChordHeldPastWindowReleases", FnActivationState::idle(),
     {{Event::down(0.90), {FnIntent::startRecording()}},
      {combo(control, 1.00), {FnIntent::runFnControl(true)}},
      {Event::up(1.30), {FnIntent::runFnControl(false)}}},
     FnActivationState::idle()},
    {"CommandChordTapLatches", FnActivationState::idle(),
     {{Event::down(0.0), {FnIntent::startRecording()}},
      {combo(command, 0.05), {FnIntent::runFnCommand(true)}},
      {Event::up(0.15), {FnIntent::lockFnCommand()}}},
     FnActivationState::locked()},
    {"CommandChordHoldReleases", FnActivationState::idle(),
     {{Event::down(0.0), {FnIntent::startRecording()}},
      {combo(command, 0.05), {FnIntent::runFnCommand(true)}},
      {Event::up(2.0), {FnIntent::runFnCommand(false)}}},
     FnActivationState::idle()},
    {"OptionChordTapLatches", FnActivationState::idle(),
     {{Event::down(0.0), {FnIntent::startRecording()}},
      {combo(option, 0.05), {FnIntent::runFnOption(true)}},
      {Event::up(0.27), {FnIntent::lockFnOption()}}},
     FnActivationState::locked()},
    {"OptionChordHoldReleases", FnActivationState::idle(),
     {{Event::down(0.0), {FnIntent::startRecording()}},
      {combo(option, 0.05), {FnIntent::runFnOption(true)}},
      {Event::up(0.28), {FnIntent::runFnOption(false)}}},
     FnActivationState::idle()},
    {"ShiftChordToggledAtPressAndQuietAtQuickRelease", FnActivationState::idle(),
     {{Event::down(0.0), {FnIntent::startRecording()}}, {combo(shift, 0.1), {FnIntent::runFnShift()}}, {Event::up(0.2), {}}},
     FnActivationState::idle()},
    {"ShiftChordQuietAtLongRelease", FnActivationState::idle(),
     {{Event::down(0.0), {FnIntent::startRecording()}}, {combo(shift, 0.1), {FnIntent::runFnShift()}}, {Event::up(5.0), {}}},
     FnActivationState::idle()},
    {"ChordFromLockedHoldingStillRuns", FnActivationState::locked(),
     {{Event::down(1.0), {}}, {combo(control, 1.1), {FnIntent::runFnControl(true)}}, {Event::up(2.0), {FnIntent::runFnControl(false)}}},
     FnActivationState::idle()},
    {"SecondChordDuringOnePressIsIgnored", FnActivationState::idle(),
     {{Event::down(0.0), {FnIntent::startRecording()}},
      {combo(control, 0.1), {FnIntent::runFnControl(true)}},
      {combo(option, 0.2), {}},
      {Event::up(1.0), {FnIntent::runFnControl(false)}}},
     FnActivationState::idle()},
    {"ChordModifierReleasedFirstStillEndsAsThatChord", FnActivationState::idle(),
     {{Event::down(0.0), {FnIntent::startRecording()}},
      {combo(control, 0.1), {FnIntent::runFnControl(true)}},
      {combo(control, 0.15, false), {}},
      {Event::up(0.2), {FnIntent::lockFnControl()}}},
     FnActivationState::locked()},
    {"ChordWithoutFnPressGivesNothing", FnActivationState::idle(), {{combo(control, 1.0), {}}}, FnActivationState::idle()},
    {"ChordWithoutFnPressWhileLockedGivesNothing", FnActivationState::locked(), {{combo(command, 1.0), {}}},
     FnActivationState::locked()},
    {"SystemEventEndsAGesture", FnActivationState::idle(),
     {{Event::down(0.0), {FnIntent::startRecording()}},
      {Event::systemEvent(FnSystemEvent::sleepWake, 0.1), {}},
      {Event::up(0.2), {}}},
     FnActivationState::idle()},
    {"TapDisabledResetsALock", FnActivationState::locked(), {{Event::systemEvent(FnSystemEvent::tapDisabled, 1.0), {}}},
     FnActivationState::idle()},
};

QString describeAll(const FnIntents& intents)
{
    QStringList parts;
    for (const FnIntent& intent : intents)
        parts << describe(intent);
    return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
}

class FnActivationEngineTable : public ::testing::TestWithParam<EngineCase> {};

TEST_P(FnActivationEngineTable, GivesTheIntentsOfEachStepAndEndsInTheExpectedState)
{
    const EngineCase& c = GetParam();
    FnActivationEngine engine;
    engine.state = c.start;
    for (size_t i = 0; i < c.steps.size(); ++i) {
        const FnIntents got = engine.handle(c.steps[i].event);
        EXPECT_EQ(describeAll(got), describeAll(c.steps[i].intents)) << "step " << i;
        EXPECT_LE(got.size(), 1u);
    }
    EXPECT_EQ(describe(engine.state), describe(c.end));
}

INSTANTIATE_TEST_SUITE_P(Gestures, FnActivationEngineTable, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FnActivationEngine, RepeatedPressKeepsTheFirstPressTime)
{
    FnActivationEngine engine;
    engine.handle(Event::down(10.0));
    engine.handle(Event::down(10.5));
    EXPECT_EQ(engine.fnDownAt, 10.0);
    EXPECT_EQ(engine.state, FnActivationState::recording(10.0));
}

TEST(FnActivationEngine, ChordDurationFallsBackToFnPressWhenChordStartIsMissing)
{
    // The manager may set the chord without its start time; the Fn press then measures it.
    FnActivationEngine engine;
    engine.state = FnActivationState::comboActive(FnComboKind::command);
    engine.fnDownAt = 5.0;
    engine.activeCombo = FnComboKind::command;
    EXPECT_EQ(describeAll(engine.handle(Event::up(5.2))), describeAll({FnIntent::lockFnCommand()}));

    engine.state = FnActivationState::comboActive(FnComboKind::command);
    engine.fnDownAt = 5.0;
    engine.activeCombo = FnComboKind::command;
    EXPECT_EQ(describeAll(engine.handle(Event::up(5.3))), describeAll({FnIntent::runFnCommand(false)}));
}

TEST(FnActivationEngine, ResetAndAutoLock)
{
    FnActivationEngine engine;
    engine.handle(Event::down(1.0));
    engine.handle(Event::comboEvent(FnComboKind::option, true, 1.1));
    engine.markAutoLocked();
    EXPECT_EQ(engine.state, FnActivationState::locked());
    EXPECT_EQ(engine.fnDownAt, 1.0);  // only the state changes
    engine.reset();
    EXPECT_EQ(engine, FnActivationEngine{});
}

TEST(FnActivationEngine, StateDescriptionsCarryTheirPayload)
{
    EXPECT_EQ(describe(FnActivationState::recording(10.0)), QStringLiteral("recording(startedAt: 10.0)"));
    EXPECT_EQ(describe(FnActivationState::holding(2.5)), QStringLiteral("holding(startedAt: 2.5)"));
    EXPECT_EQ(describe(FnActivationState::comboActive(FnComboKind::option)), QStringLiteral("comboActive(option)"));
    EXPECT_EQ(describe(FnIntent::runFnCommand(false)), QStringLiteral("runFnCommand(pressed: false)"));
    EXPECT_NE(FnActivationState::recording(1.0), FnActivationState::recording(2.0));
    EXPECT_NE(FnIntent::runFnControl(true), FnIntent::runFnControl(false));
}

}  // namespace
