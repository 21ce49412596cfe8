/*
 * Drives the guided tour, its trigger-key check and its small demos without a window, a real clock
 * or a real keyboard. The fixture gives the modal callbacks that read and write plain fields of a
 * host object, so a case sets a field, calls the modal, then reads back texts, gates or the log of
 * calls. Time stands still until a case advances the virtual scheduler, which makes timeouts and
 * ticks exact. Later steps are reached through the modal's own gates, so readiness has to be set
 * before walking past them. The demo scripts also run alone.
 */
#include "ui/onboarding/guided/OnboardingModal.h"

#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ploxen {
namespace {

using Step = OnboardingStep;
using Verification = HotkeyOnboardingVerificationState;

TEST(OnboardingSteps, CatalogueEndsAndTexts)
{
    EXPECT_FALSE(OnboardingSteps::fromRawValue(15).has_value());
    EXPECT_FALSE(OnboardingSteps::fromRawValue(-1).has_value());
    EXPECT_EQ(OnboardingSteps::fromRawValue(0), Step::welcome);
    EXPECT_EQ(OnboardingSteps::fromRawValue(14), Step::complete);
    EXPECT_FALSE(OnboardingSteps::howToInstructions(Step::transcription).has_value());
    EXPECT_EQ(OnboardingSteps::exampleCommands(Step::transcription).size(), 2);
    EXPECT_TRUE(OnboardingSteps::description(Step::welcome).isEmpty());
    EXPECT_TRUE(OnboardingSteps::isFeature(Step::setupExtras));
    EXPECT_FALSE(OnboardingSteps::isFeature(Step::complete));
    EXPECT_EQ(OnboardingSteps::triggerMethod(Step::summarization), OnboardingSteps::triggerMethod(Step::translation));
    // A step without instructions counts as an empty list and fails with size 0 instead of
    // dereferencing an empty optional; the raw number in the message tells which step it was. The
    // loop relies on consecutive raw values between its two ends.
    for (int raw = int(Step::triggerVerification); raw <= int(Step::setupExtras); ++raw)
        EXPECT_EQ(OnboardingSteps::howToInstructions(Step(raw)).value_or(QStringList()).size(), 3) << raw;
}

// Plays the application around the modal: the fields are what the modal reads from it, and calls
// logs what the modal asked for, in order. The callbacks made by services() capture this, so a
// Host must stay at its address and outlive the modals built from it.
struct Host {
    VirtualClock clock;
    VirtualScheduler scheduler{clock};
    bool microphone = true;
    HotkeyType hotkey = HotkeyType::control;
    Verification verification = Verification::idle;
    bool keyFromProgram = false;
    bool transcriptionLocal = true;
    bool transcriptionReady = false;
    bool modelNeeded = true;
    bool modelReady = false;
    QStringList calls;

    // Leaves engines and uniform unset; a case that needs a model setup or fixed random draws adds
    // them to its copy and builds a modal of its own. Plain reads, resetting a check and failing
    // it are not logged, so expected call lists leave them out.
    OnboardingModal::Services services()
    {
        OnboardingModal::Services s;
        s.scheduler = &scheduler;
        s.microphonePresent = [this] { return microphone; };
        s.hotkey = [this] { return hotkey; };
        s.setHotkey = [this](HotkeyType key) {
            hotkey = key;
            calls << QStringLiteral("setHotkey:") + toString(key);
        };
        // The fn value is shown to the user as Right Ctrl, the other keys by their plain names.
        // Texts further down therefore speak of Right Ctrl where the stored value is fn.
        s.keyCaption = [](HotkeyType key) { return key == HotkeyType::fn ? QStringLiteral("Right Ctrl") : toString(key); };
        s.verificationState = [this] { return verification; };
        s.verificationKeyFromProgram = [this] { return keyFromProgram; };
        // Sets the check to pending whatever it was before, so a result that a case wants to plant
        // has to be set after the modal has begun the check.
        s.beginVerification = [this](HotkeyType key) {
            verification = Verification::pending;
            calls << QStringLiteral("begin:") + toString(key);
        };
        s.resetVerification = [this] { verification = Verification::idle; };
        // Touches a pending check and leaves idle and verified alone, so a timeout that fires
        // after the user has passed or left the step cannot overwrite the outcome.
        s.failVerificationIfPending = [this] {
            if (verification == Verification::pending)
                verification = Verification::failedConflict;
        };
        s.transcriptionRunsLocally = [this] { return transcriptionLocal; };
        s.transcriptionReady = [this] { return transcriptionReady; };
        s.localModelNeeded = [this] { return modelNeeded; };
        s.localModelReady = [this] { return modelReady; };
        s.setHasCompletedOnboarding = [this] { calls << QStringLiteral("completed"); };
        s.post = [this](const QString& name) { calls << name; };
        s.close = [this] { calls << QStringLiteral("close"); };
        return s;
    }
};

// host is declared before modal, so the callbacks have a live object while the modal is built and
// while it is destroyed. The modal starts unshown: a case that needs it on screen sets the host
// fields first and then calls appear() itself.
class OnboardingModalTests : public ::testing::Test {
protected:
    Host host;
    OnboardingModal modal{host.services()};
    // Walks forward one advanceStep() at a time and so meets the gates on the way. A step that
    // does not move would loop for ever; the assertion ends the walk and names the raw value of
    // that step. ASSERT_NE returns from this helper alone, not from the calling test, so the case
    // carries on where the walk was held.
    void goTo(Step step)
    {
        while (modal.step() != step) {
            const Step before = modal.step();
            modal.advanceStep();
            ASSERT_NE(modal.step(), before) << "held at " << int(before);
        }
    }
};

// Two independent waits are joined here: the recognizer counts when transcription runs locally,
// the model when it is needed. With both needs switched off the gate opens although nothing became
// ready, and needing the model again closes it until modelReady is set. The fields change with no
// call to the modal in between, so the gate has to ask its services anew at each question.
TEST_F(OnboardingModalTests, TheModelStepWaitsOnlyForWhatTheRouteUses)
{
    modal.appear();
    goTo(Step::transcription);
    EXPECT_FALSE(modal.canContinueCurrentStep());
    // Cloud transcription and local AI off: nothing to wait for.
    host.transcriptionLocal = false;
    host.modelNeeded = false;
    EXPECT_TRUE(modal.canContinueCurrentStep());
    host.modelNeeded = true;
    EXPECT_FALSE(modal.canContinueCurrentStep());
    host.modelReady = true;
    EXPECT_TRUE(modal.canContinueCurrentStep());
}

TEST_F(OnboardingModalTests, TheModelStepOffersItsModelsOnlyWhileItShows)
{
    modal.appear();
    EXPECT_EQ(modal.localSetup(), nullptr);  // no engines given: the step reports readiness only
    class Engines final : public EngineSetupServices {
    public:
        LocalTranscriptionSetupSnapshot transcriptionSnapshot() const override { return {}; }
        bool transcriptionInitInFlight() const override { return false; }
        QCoro::Task<SpeechOutcome> prepareTranscription() override { co_return SpeechOutcome(); }
        LocalLLMStatus modelStatus(LocalLLMModel) const override { return LocalLLMStatus::notLoaded(); }
        bool isModelDownloaded(LocalLLMModel) const override { return false; }
        QCoro::Task<void> loadModel(LocalLLMModel) override { co_return; }
        LocalLLMModel selectedModel() const override { return LocalLLMModel::qwen3_5_2b_4bit; }
        void setSelectedModel(LocalLLMModel) override {}
    } engines;
    OnboardingModal::Services services = host.services();
    services.engines = &engines;
    OnboardingModal withEngines(services);
    withEngines.appear();
    withEngines.advanceStep();
    EXPECT_EQ(withEngines.localSetup(), nullptr);
    withEngines.advanceStep();
    ASSERT_EQ(withEngines.step(), Step::transcription);
    ASSERT_NE(withEngines.localSetup(), nullptr);
    EXPECT_EQ(withEngines.localSetup()->chipText(), QStringLiteral("Not downloaded"));
    withEngines.back();
    EXPECT_EQ(withEngines.localSetup(), nullptr);
}

// The welcome orb breathes and the microphone orb flickers only while their step shows, each
// from a fresh start, and both stop with the modal.
TEST_F(OnboardingModalTests, TheOrbLoopsRunOnlyWhileTheirStepShows)
{
    OnboardingModal::Services services = host.services();
    QList<double> draws{0.0, 1.0, 0.5};
    // The draws are played in this order and then stay at 0.25. A draw taken too early, for
    // instance on entering the step, would shift the levels checked below.
    services.uniform = [&draws] { return draws.isEmpty() ? 0.25 : draws.takeFirst(); };
    OnboardingModal orbs(services);
    EXPECT_FALSE(orbs.heroLoopRunning());
    orbs.appear();
    ASSERT_TRUE(orbs.heroLoopRunning());
    // A fixed starting level, shown before the first tick and not taken from the wave: the formula
    // at phase 0 would give 0.27.
    EXPECT_DOUBLE_EQ(orbs.heroLevel(), 0.18);
    host.scheduler.advance(OnboardingModal::kHeroTick);
    // One tick moves the phase by 0.22; sin(0.22) is about 0.218, so the level is about 0.294. The
    // sine is scaled so that -1 gives 0.16 and +1 gives 0.38.
    EXPECT_NEAR(orbs.heroLevel(), (std::sin(0.22) + 1.0) * 0.11 + 0.16, 1e-9);
    double low = 1.0;
    double high = 0.0;
    // Forty ticks of 0.22 cover 8.8 radians, more than a full turn of 6.28, so both ends of the
    // wave are passed. The sample nearest to a peak is at most 0.11 radians away, which costs
    // under 0.001 in level and fits the tolerance of 0.002.
    for (int tick = 0; tick < 40; ++tick) {
        host.scheduler.advance(OnboardingModal::kHeroTick);
        low = std::min(low, orbs.heroLevel());
        high = std::max(high, orbs.heroLevel());
    }
    EXPECT_NEAR(low, 0.16, 0.002);
    EXPECT_NEAR(high, 0.38, 0.002);
    EXPECT_FALSE(orbs.flickerLoopRunning());

    orbs.advanceStep();
    EXPECT_FALSE(orbs.heroLoopRunning());
    ASSERT_TRUE(orbs.flickerLoopRunning());
    EXPECT_DOUBLE_EQ(orbs.permissionsOrbLevel(), 0.5);
    // Each tick draws anew: both ends of the range included.
    for (const double expected : {0.3, 0.8, 0.55}) {
        host.scheduler.advance(OnboardingModal::kFlickerTick);
        // The level is 0.3 plus half the draw: 0.0 gives 0.3, 1.0 gives 0.8 and 0.5 gives 0.55.
        EXPECT_NEAR(orbs.permissionsOrbLevel(), expected, 1e-12);
    }

    orbs.back();
    EXPECT_FALSE(orbs.flickerLoopRunning());
    EXPECT_DOUBLE_EQ(orbs.heroLevel(), 0.18);
    orbs.disappear();
    EXPECT_FALSE(orbs.heroLoopRunning());
    // The fixture's own modal uses the same scheduler but was never shown, so a task left pending
    // here would come from orbs.
    EXPECT_EQ(host.scheduler.pendingCount(), 0);
}

TEST_F(OnboardingModalTests, TheTriggerCheckUsesTheStoredKeyTimesOutAndNeverRewritesIt)
{
    host.transcriptionReady = host.modelReady = true;
    modal.appear();
    goTo(Step::triggerVerification);
    EXPECT_EQ(host.calls, QStringList{QStringLiteral("begin:control")});
    EXPECT_EQ(host.hotkey, HotkeyType::control);
    host.scheduler.advance(OnboardingModal::kTriggerVerificationTimeout - std::chrono::milliseconds(1));
    EXPECT_EQ(host.verification, Verification::pending);
    host.scheduler.advance(std::chrono::milliseconds(1));
    EXPECT_EQ(host.verification, Verification::failedConflict);
    EXPECT_EQ(modal.verificationText(), QStringLiteral("This trigger still looks conflicted"));

    modal.switchToAlt();
    EXPECT_EQ(host.hotkey, HotkeyType::option);
    modal.hotkeyChanged();  // the store announces the change: one pending check, one timeout
    // Picking a key and hearing of the stored change concern the same check. A second timer left
    // over from either would raise this count to 2 and could fail a newer check too early.
    EXPECT_EQ(host.scheduler.pendingCount(), 1);
    host.verification = Verification::verified;
    EXPECT_TRUE(modal.canContinueCurrentStep());
    // Leaving the step ends the check; the time-out that fires later changes nothing.
    modal.advanceStep();
    EXPECT_EQ(host.verification, Verification::idle);
    host.scheduler.advance(std::chrono::seconds(5));
    EXPECT_EQ(host.verification, Verification::idle);
}

// Skipping leads from permissions straight to the last step, even with no microphone. back() from
// there goes to setupExtras, the step before it, and not to where the skip began.
TEST_F(OnboardingModalTests, EveryStepCanBeSkippedOrClosedAndOnlyGetStartedCompletes)
{
    host.microphone = false;
    modal.appear();
    goTo(Step::permissions);
    EXPECT_FALSE(modal.canContinueCurrentStep());
    EXPECT_TRUE(modal.showsSkip());
    modal.requestMicrophonePermission();
    modal.skip();
    EXPECT_EQ(modal.step(), Step::complete);
    modal.back();
    EXPECT_EQ(modal.step(), Step::setupExtras);

    host.calls.clear();
    modal.closeModal();
    EXPECT_EQ(host.calls, QStringList{QStringLiteral("close")});

    modal.skip();
    host.calls.clear();
    modal.primaryAction();
    // The order counts: completion is stored first, then announced, and the modal closes last, so
    // whoever hears the notification finds the completion already stored.
    EXPECT_EQ(host.calls, (QStringList{QStringLiteral("completed"), QStringLiteral("tuskelOnboardingDidComplete"),
                                       QStringLiteral("close")}));
}

// With control stored, the chord pairs it with the fn value, which the host captions Right Ctrl; a
// text built from the raw value would say fn.
TEST_F(OnboardingModalTests, TextsNameTheKeyThisKeyboardUses)
{
    host.transcriptionReady = host.modelReady = true;
    modal.appear();
    goTo(Step::triggerVerification);
    // Has to come after the walk: entering the step begins a check, which sets pending and would
    // wipe a result planted earlier. The next goTo() needs it to pass this gate.
    host.verification = Verification::verified;
    goTo(Step::notesReminders);
    EXPECT_EQ(modal.howTo().first(), QStringLiteral("Press Right Ctrl + Control."));
    EXPECT_EQ(modal.triggerMethod(), QStringLiteral("Right Ctrl+Control, then say your command"));
    // The demos' key caps: the other Ctrl beside Right Ctrl.
    EXPECT_EQ(modal.commandModifierKey(), QStringLiteral("Left Ctrl"));
}

TEST(DemoScript, TheVoiceCommandsDemoRunsItsScriptInCyclesAndEndsWithItsView)
{
    VirtualClock clock;
    VirtualScheduler scheduler(clock);
    // Held by pointer so that the script can be destroyed in mid-cycle while its scheduler lives
    // on. field reads through the same pointer and must not be used after the reset.
    auto demo = std::make_unique<DemoScript>(*DemoScript::scriptFor(Step::voiceCommands), scheduler);
    const auto field = [&](const char* name) { return demo->state().value(QString::fromLatin1(name)); };
    demo->start();
    demo->start();  // shown again: still one loop
    scheduler.advance(std::chrono::milliseconds(499));
    EXPECT_EQ(field("commandText").toString(), QString());
    scheduler.advance(std::chrono::milliseconds(1));
    EXPECT_EQ(field("commandText").toString(), QStringLiteral("\"Open Firefox\""));
    scheduler.advance(std::chrono::milliseconds(3000));  // 3.5 s: bubble and card leave together
    EXPECT_EQ(field("commandText").toString(), QString());
    EXPECT_FALSE(field("showCommand").toBool());
    scheduler.advance(std::chrono::milliseconds(1500));  // 5.0 s
    EXPECT_EQ(field("actionText").toString(), QStringLiteral("Closing Chrome..."));
    scheduler.advance(std::chrono::milliseconds(2000));  // 7.0 s: reset, the caption kept
    EXPECT_FALSE(field("showCommand").toBool());
    EXPECT_EQ(field("actionText").toString(), QStringLiteral("Closing Chrome..."));
    scheduler.advance(std::chrono::milliseconds(999));
    EXPECT_EQ(field("commandText").toString(), QString());
    // A cycle therefore lasts 7.5 s: its first step comes at 0.5 s and again at 8.0 s, one second
    // after the reset at 7.0 s.
    scheduler.advance(std::chrono::milliseconds(1));  // 8.0 s: the next cycle's first step
    EXPECT_EQ(field("commandText").toString(), QStringLiteral("\"Open Firefox\""));
    // The view went: nothing of its script is left to fire.
    demo.reset();
    EXPECT_EQ(scheduler.pendingCount(), 0);
}

TEST(DemoScript, ListsGrowOneItemPerStepAndTheResetEmptiesThem)
{
    struct Case {
        Step step;
        const char* list;
        int atMs;
        int size;
    };
    const Case cases[] = {
        {Step::meetings, "transcriptLines", 1500, 1}, {Step::meetings, "transcriptLines", 4500, 3},
        {Step::meetings, "transcriptLines", 6000, 0}, {Step::aiResearch, "results", 2000, 1},
        {Step::aiResearch, "results", 3000, 3},      {Step::aiResearch, "results", 7000, 0},
    };
    for (const Case& c : cases) {
        // A new clock for each row makes atMs count from that script's own start, so no row
        // depends on the one before it.
        VirtualClock clock;
        VirtualScheduler scheduler(clock);
        DemoScript demo(*DemoScript::scriptFor(c.step), scheduler);
        demo.start();
        scheduler.advance(std::chrono::milliseconds(c.atMs));
        EXPECT_EQ(demo.state().value(QString::fromLatin1(c.list)).toStringList().size(), c.size) << c.list << " at " << c.atMs;
    }
    // The lines are shown as they stand, in their order.
    VirtualClock clock;
    VirtualScheduler scheduler(clock);
    DemoScript meeting(*DemoScript::scriptFor(Step::meetings), scheduler);
    meeting.start();
    scheduler.advance(std::chrono::milliseconds(4500));
    EXPECT_EQ(meeting.state().value(QStringLiteral("transcriptLines")).toStringList(),
              QStringList({QStringLiteral("Let's discuss the project timeline..."), QStringLiteral("We need to finalize the design by Friday."),
                           QStringLiteral("The development phase starts next week.")}));
}

// The times follow from 30 ms a character: the first stands at 530 ms and the 76th comes 75 ticks
// later, at 530 + 75 * 30 = 2780 ms.
TEST(DemoScript, TypingShowsOneCharacterPerTickAndStopsAtTheEnd)
{
    VirtualClock clock;
    VirtualScheduler scheduler(clock);
    DemoScript demo(*DemoScript::scriptFor(Step::messageWriting), scheduler);
    const auto typed = [&] { return demo.state().value(QStringLiteral("rewrittenMessage")).toString(); };
    demo.start();
    scheduler.advance(std::chrono::milliseconds(529));
    EXPECT_EQ(typed(), QString());
    scheduler.advance(std::chrono::milliseconds(1));
    EXPECT_EQ(typed(), QStringLiteral("H"));
    scheduler.advance(std::chrono::milliseconds(2250));  // 2.78 s: the last of 76 characters
    EXPECT_EQ(typed(), QStringLiteral("Hello, could you please send me that file when you have a moment? Thank you!"));
    EXPECT_EQ(scheduler.pendingCount(), 0);
    // A character of several code points is typed in one tick.
    DemoScript translation(*DemoScript::scriptFor(Step::translation), scheduler);
    translation.start();
    scheduler.advance(std::chrono::seconds(10));
    EXPECT_TRUE(translation.state().value(QStringLiteral("translatedText")).toString().endsWith(QStringLiteral("früh.")));
    EXPECT_TRUE(translation.state().value(QStringLiteral("isTranslating")).toBool());
}

TEST(DemoScript, TheAssistantShowcasePlaysOncePerShowing)
{
    VirtualClock clock;
    VirtualScheduler scheduler(clock);
    DemoScript demo(*DemoScript::scriptFor(Step::setup), scheduler);
    // A flag missing from the state also reads as false, so it is the later checks for true that
    // prove the five names.
    const auto flag = [&](const char* name) { return demo.state().value(QString::fromLatin1(name)).toBool(); };
    // Every flag off until the card shows; then the response look, the glow and the prompt at once.
    for (const char* name : {"animateResponse", "showPrompt", "showTyping", "showReply", "composerGlow"})
        EXPECT_FALSE(flag(name)) << name;
    demo.start();
    scheduler.runDue();
    EXPECT_TRUE(flag("animateResponse") && flag("composerGlow") && flag("showPrompt"));
    EXPECT_FALSE(flag("showTyping"));
    scheduler.advance(std::chrono::milliseconds(549));
    EXPECT_FALSE(flag("showTyping"));
    // These two moves bring the time to 1.2 s, where showTyping is on beside the prompt; 800 ms
    // more make it 2.0 s, where the reply has taken its place.
    scheduler.advance(std::chrono::milliseconds(51));
    scheduler.advance(std::chrono::milliseconds(600));
    EXPECT_TRUE(flag("showPrompt"));
    EXPECT_TRUE(flag("showTyping"));
    EXPECT_FALSE(flag("showReply"));
    scheduler.advance(std::chrono::milliseconds(800));
    EXPECT_FALSE(flag("showTyping"));
    EXPECT_TRUE(flag("showReply"));
    // Nothing repeats the exchange while the step stays.
    EXPECT_EQ(scheduler.pendingCount(), 0);
    // The expanded step shows the feature grid alone: no showcase runs there.
    EXPECT_FALSE(DemoScript::scriptFor(Step::setupExtras).has_value());
}

TEST_F(OnboardingModalTests, EachFeatureStepGetsAFreshDemoAndLeavingEndsIt)
{
    host.transcriptionReady = host.modelReady = true;
    modal.appear();
    goTo(Step::triggerVerification);
    host.verification = Verification::verified;
    goTo(Step::notesReminders);
    // A QPointer turns null when its object is destroyed, which tells a deleted demo from one that
    // is merely no longer returned. It is read right after advanceStep() with no event loop turn
    // in between, so the deletion has to be immediate.
    QPointer<QObject> notes = modal.demo();
    ASSERT_TRUE(notes);
    EXPECT_EQ(notes->property("kind").toString(), QStringLiteral("notesReminders"));
    modal.advanceStep();
    EXPECT_FALSE(notes);
    ASSERT_TRUE(modal.demo());
    EXPECT_EQ(modal.demo()->property("kind").toString(), QStringLiteral("timers"));
    modal.back();
    EXPECT_NE(modal.demo(), nullptr);
    EXPECT_EQ(modal.demo()->property("state").toMap().value(QStringLiteral("showNote")), false);
    modal.disappear();
    EXPECT_EQ(modal.demo(), nullptr);
}

// The modal is not shown here: the card is worked out from the services at each call, so changing
// the host's fields between rows is enough. Idle and pending share the waiting card, whose message
// names Right Ctrl even in the row for Alt.
TEST_F(OnboardingModalTests, TheTriggerCardFollowsTheCheckAndTheChosenKey)
{
    struct Case {
        const char* name;
        HotkeyType key;
        Verification state;
        bool fromProgram;
        const char* tone;
        QString title;
        QString message;
        // Expected for the fn key in whichever state its check is. offersAlt holds for fn and
        // command; with option stored, Alt is already the key, and control goes without the offer
        // too.
        bool fixPath;
        bool offersAlt;
    };
    const QString waiting = QStringLiteral("Press and release the selected trigger once now. We only keep Right Ctrl if Ploxen can own it cleanly.");
    const QString clean = QStringLiteral("Nice. Ploxen saw a clean press and release, so you can continue with this trigger.");
    const Case cases[] = {
        {"fn waiting", HotkeyType::fn, Verification::pending, false, "blue", QStringLiteral("Waiting for your trigger test"), waiting, true, true},
        {"alt idle", HotkeyType::option, Verification::idle, false, "blue", QStringLiteral("Waiting for your trigger test"), waiting, false, false},
        {"fn verified", HotkeyType::fn, Verification::verified, false, "accent", QStringLiteral("Right Ctrl is verified on this computer"), clean,
         true, true},
        {"from a program", HotkeyType::control, Verification::verified, true, "accent", QStringLiteral("control is verified on this computer"),
         clean + QStringLiteral(" It came from a program, as a remote or virtual desktop sends keys."), false, false},
        {"fn conflicted", HotkeyType::fn, Verification::failedConflict, false, "yellow", QStringLiteral("This trigger still looks conflicted"),
         QStringLiteral("Right Ctrl still looks shared with the desktop or another app. Remove its keyboard shortcut, or switch to Alt right now."),
         true, true},
        {"super conflicted", HotkeyType::command, Verification::failedConflict, false, "yellow",
         QStringLiteral("This trigger still looks conflicted"),
         QStringLiteral("That trigger did not verify cleanly yet. Retry once, or pick a different trigger."), false, true},
    };
    for (const Case& c : cases) {
        host.hotkey = c.key;
        host.verification = c.state;
        host.keyFromProgram = c.fromProgram;
        EXPECT_EQ(modal.verificationTone(), QString::fromLatin1(c.tone)) << c.name;
        EXPECT_EQ(modal.verificationText(), c.title) << c.name;
        EXPECT_EQ(modal.verificationMessage(), c.message) << c.name;
        EXPECT_EQ(modal.showsFixPath(), c.fixPath) << c.name;
        EXPECT_EQ(modal.offersAlt(), c.offersAlt) << c.name;
    }
    QStringList keys;
    for (const QVariant& key : modal.triggerKeys())
        keys << key.toMap().value(QStringLiteral("value")).toString() + QLatin1Char('=') + key.toMap().value(QStringLiteral("title")).toString();
    EXPECT_EQ(keys, (QStringList{QStringLiteral("fn=Right Ctrl"), QStringLiteral("control=control"), QStringLiteral("option=option"),
                                 QStringLiteral("command=command"), QStringLiteral("shift=shift")}));
}

TEST_F(OnboardingModalTests, PickingAKeyStoresItAndStartsItsCheckOver)
{
    host.transcriptionReady = host.modelReady = true;
    modal.appear();
    goTo(Step::triggerVerification);
    host.scheduler.advance(OnboardingModal::kTriggerVerificationTimeout);
    ASSERT_EQ(host.verification, Verification::failedConflict);
    host.calls.clear();
    modal.chooseTriggerKey(QStringLiteral("shift"));
    // The key is stored before its check begins, and the earlier conflict gives way to a new
    // pending check, so the gate stays shut until the new key is verified.
    EXPECT_EQ(host.calls, (QStringList{QStringLiteral("setHotkey:shift"), QStringLiteral("begin:shift")}));
    EXPECT_EQ(modal.selectedTriggerKey(), QStringLiteral("shift"));
    EXPECT_EQ(host.verification, Verification::pending);
    EXPECT_FALSE(modal.canContinueCurrentStep());
    // The same key again, or a name that is no key, changes nothing.
    host.calls.clear();
    // Picking the stored key again must not restart a check that is running, and an unknown name
    // must be dropped before it reaches setHotkey.
    modal.chooseTriggerKey(QStringLiteral("shift"));
    modal.chooseTriggerKey(QStringLiteral("hyper"));
    EXPECT_TRUE(host.calls.isEmpty());
}

}  // namespace
}  // namespace ploxen
