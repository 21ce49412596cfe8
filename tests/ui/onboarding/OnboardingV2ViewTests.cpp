/*
 * Runs the onboarding flow against a scripted desktop and checks which step it stands on, what its
 * buttons and rows say, and what it asks of the system. Desktop gives the view a set of callbacks:
 * queries read plain fields that a test changes as it goes, and most requests are written to one
 * call log. Refresh timers run when a test advances the virtual scheduler, and each read of the
 * key's system action stays open until the test answers it, so the test decides the order of
 * events. The card size and the mapping to a hotkey check are tested without a view.
 */
#include "ui/onboarding/setup/OnboardingV2View.h"

#include "platform/Clock.h"
#include "platform/SharedCompletion.h"

#include <gtest/gtest.h>

#include <deque>

namespace ploxen {
namespace {

using SetupPhase = OnboardingV2Phase;
using Verification = HotkeyOnboardingVerificationState;

// Engine services with no network behind them: preparing transcription ends in a network error and
// loading a model changes nothing. A test that wants working engines writes `snapshot` and
// `status` before the flow reaches the engine step, since nothing in this class updates them.
class NoEngines final : public EngineSetupServices {
public:
    LocalTranscriptionSetupSnapshot snapshot;
    LocalLLMStatus status = LocalLLMStatus::notLoaded();
    LocalTranscriptionSetupSnapshot transcriptionSnapshot() const override { return snapshot; }
    bool transcriptionInitInFlight() const override { return false; }
    QCoro::Task<SpeechOutcome> prepareTranscription() override
    {
        // There is no co_await before this, and a QCoro task starts running when it is called, so
        // the failure is already there when the call returns. That is why the tests can look at
        // the button title right after downloadModel, without advancing the scheduler.
        co_return SpeechOutcome(failure(SpeechError::network(QStringLiteral("offline"))));
    }
    LocalLLMStatus modelStatus(LocalLLMModel) const override { return status; }
    bool isModelDownloaded(LocalLLMModel) const override { return false; }
    QCoro::Task<void> loadModel(LocalLLMModel) override { co_return; }
    LocalLLMModel selectedModel() const override { return LocalLLMModel::qwen3_5_2b_4bit; }
    // The choice is dropped, so selectedModel gives the same model whatever the flow picks.
    void setSelectedModel(LocalLLMModel) override {}
};

// The desktop as each test sets it up, with a log of what the flow asked of it.
struct Desktop {
    // Declared before the scheduler because members are built in order and the scheduler is
    // constructed from this clock.
    VirtualClock clock;
    VirtualScheduler scheduler{clock};
    NoEngines engines;
    bool accessibility = false;
    // Ready by default, as the secret store is available by default, while accessibility and the
    // microphone start out refused. A test that only wants to get past the permissions step
    // therefore has just those two to switch on.
    HotkeyCaptureCheck capture = HotkeyCaptureCheck::ready;
    bool microphone = false;
    HotkeyType hotkey = HotkeyType::fn;
    // Written from both sides: the flow moves it to pending or idle through beginVerification and
    // resetVerification, and a test sets it to verified to play the key press.
    Verification verification = Verification::idle;
    bool keyFromProgram = false;
    // Reads the flow has started and nobody has answered yet, oldest first. Coming on screen
    // starts one and reaching the key step starts another, so two wait here when a test answers
    // neither.
    std::deque<SharedCompletion<FnSystemAction>> reads;
    bool cloudUsable = false;
    // Makes activateTemporaryCloudFallback return false, which is how the flow learns that the
    // cloud may not be used.
    bool privacyMode = false;
    // An account backend is set; an account is signed in.
    bool backend = true;
    bool signedIn = true;
    SecretStoreCheck secrets = SecretStoreCheck::available;
    // Counted apart from `calls`, so that tests comparing the whole log are not disturbed by a
    // keyring check.
    int secretChecks = 0;
    QStringList calls;

    // Every callback that touches the desktop captures `this`, so the Desktop has to stay at one
    // address and outlive any view given these services. The result is a plain struct: a test can
    // replace or add a callback, such as triggerKeyName, before it builds the view.
    OnboardingV2View::Services services()
    {
        OnboardingV2View::Services s;
        s.scheduler = &scheduler;
        s.accessibilityEnabled = [this] { return accessibility; };
        s.beginAccessibilityApproval = [this] { calls << QStringLiteral("accessibility"); };
        s.hotkeyCapture = [this] { return capture; };
        s.openInputSettings = [this] { calls << QStringLiteral("inputSettings"); };
        s.microphonePresent = [this] { return microphone; };
        s.openSoundSettings = [this] { calls << QStringLiteral("soundSettings"); };
        s.secretStore = [this] { return secrets; };
        s.checkSecretStore = [this] { ++secretChecks; };
        s.currentHotkey = [this] { return hotkey; };
        s.verificationState = [this] { return verification; };
        s.verificationKeyFromProgram = [this] { return keyFromProgram; };
        s.beginVerification = [this](HotkeyType key) {
            calls << QStringLiteral("begin:") + toString(key);
            // Starting a check overwrites whatever was there. A test must therefore set verified
            // after the read that starts the check has been answered, or the press is lost.
            verification = Verification::pending;
        };
        s.resetVerification = [this] {
            calls << QStringLiteral("reset");
            verification = Verification::idle;
        };
        s.readFnSystemAction = [this]() -> QCoro::Task<FnSystemAction> {
            reads.emplace_back();
            // A copy kept in the coroutine's own frame, because answerRead removes the queue entry
            // before it completes the read. It also means that nothing after the wait goes through
            // the lambda or the queue again.
            const auto done = reads.back();
            co_return co_await done.wait();
        };
        s.engines = &engines;
        s.canUseCloud = [this] { return cloudUsable; };
        s.activateTemporaryCloudFallback = [this] { return !privacyMode; };
        s.startBackgroundLocalPreparation = [this](const QString& reason) { calls << QStringLiteral("background:") + reason; };
        s.askForSignIn = [this] { calls << QStringLiteral("signIn"); };
        s.canSignIn = [this] { return backend; };
        s.signedIn = [this] { return signedIn; };
        s.markDeferredLocalLLMSetupHintNeeded = [this] { calls << QStringLiteral("markHint"); };
        s.clearDeferredLocalLLMSetupHint = [this] { calls << QStringLiteral("clearHint"); };
        s.setHasCompletedOnboarding = [this] { calls << QStringLiteral("completed"); };
        s.post = [this](const QString& name) { calls << name; };
        s.close = [this] { calls << QStringLiteral("close"); };
        return s;
    }
    // A read the test left unanswered ends with the desktop, so no task stays waiting for it.
    ~Desktop()
    {
        // Loops until the queue is empty instead of going over a fixed number, as an answer can
        // let the flow go on and start another read. This runs in the destructor's body, while the
        // scheduler and the engines are still alive.
        while (!reads.empty())
            answerRead(FnSystemAction::unavailable());
    }
    void answerRead(FnSystemAction action)
    {
        ASSERT_FALSE(reads.empty());
        // Copied out and removed from the queue before completing: completing can resume the
        // waiting task, and a new read started from there must find the queue without this entry.
        // The oldest read is answered first; a test that wants another order rearranges the queue.
        const auto done = reads.front();
        reads.pop_front();
        done.complete(action);
    }
};

// With every check passing on `desktop`: the flow comes on screen and Continue goes through the
// welcome, the checks and the key (pressed once) to the engines.
void walkFlowToEngines(Desktop& desktop, OnboardingV2View& flow)
{
    desktop.accessibility = desktop.microphone = true;
    flow.appear();
    // Answers the read started by appear, so that the one answered further down is the key step's
    // own.
    desktop.answerRead(FnSystemAction::doNothing());
    flow.primaryAction();
    flow.primaryAction();
    // With the key free, this answer makes the flow begin its check, which sets the verification
    // to pending. Only then can the press be recorded on the next line.
    desktop.answerRead(FnSystemAction::doNothing());
    desktop.verification = Verification::verified;
    flow.primaryAction();
    // A fatal assertion leaves this function but not the test that called it, so callers wrap the
    // walk in ASSERT_NO_FATAL_FAILURE.
    ASSERT_EQ(flow.phase(), SetupPhase::engineSetup);
}

TEST(OnboardingV2Phases, CardSizeFollowsTheWindowWithinItsBounds)
{
    struct Case {
        QSize window;
        QSize card;
    };
    // Widths stay within 700 to 920 and heights within 620 to 770 in these cases. Between the
    // bounds a margin comes off: 1000 gives 912 (88 less), while 900 gives 836 and 979 gives 915
    // (64 less), so the side margin changes between 979 and 1000. Heights of 800 and 768 lose 68,
    // giving 732 and 700. A 600x500 window still gets the 700x620 card, larger than the window
    // itself.
    const Case cases[] = {
        {{1000, 900}, {912, 770}}, {{900, 800}, {836, 732}}, {{600, 500}, {700, 620}},
        {{1280, 800}, {920, 732}}, {{1024, 768}, {920, 700}}, {{979, 859}, {915, 770}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OnboardingV2Phases::cardSize(c.window), c.card) << c.window.width() << "x" << c.window.height();
    // Raw values just outside the known phases give an empty result and are not clamped to the
    // first or last step.
    EXPECT_FALSE(OnboardingV2Phases::fromRawValue(6).has_value());
    EXPECT_FALSE(OnboardingV2Phases::fromRawValue(-1).has_value());
    EXPECT_TRUE(OnboardingV2Phases::isHardGate(SetupPhase::engineSetup));
    EXPECT_FALSE(OnboardingV2Phases::isHardGate(SetupPhase::discover));
}

// `desktop` is declared before `view`, so the view is destroyed first and the callbacks it holds
// point at a living desktop for as long as it exists.
class OnboardingV2ViewTests : public ::testing::Test {
protected:
    Desktop desktop;
    std::unique_ptr<OnboardingV2View> view;
    // Leaves the read started by appear unanswered. Tests that count or answer reads have to allow
    // for it; for the others the desktop's destructor ends it.
    void show()
    {
        view = std::make_unique<OnboardingV2View>(desktop.services());
        view->appear();
    }
    void walkToEngines()
    {
        view = std::make_unique<OnboardingV2View>(desktop.services());
        walkFlowToEngines(desktop, *view);
    }
};

TEST_F(OnboardingV2ViewTests, PermissionsHoldTheUserUntilEveryCheckPassesAndAskInOrder)
{
    show();
    EXPECT_EQ(desktop.calls.first(), QStringLiteral("tuskelOnboardingPromptOwnerActivated"));
    EXPECT_TRUE(view->primaryEnabled());
    view->primaryAction();
    ASSERT_EQ(view->phase(), SetupPhase::permissions);
    EXPECT_FALSE(view->primaryEnabled());
    EXPECT_EQ(view->requestButtonTitle(), QStringLiteral("Grant Accessibility"));

    // Cleared so that the comparison below covers the whole list: one click asks for one thing,
    // even though the microphone is refused as well.
    desktop.calls.clear();
    view->requestNextPermission();
    EXPECT_EQ(desktop.calls, QStringList{QStringLiteral("accessibility")});
    desktop.accessibility = true;
    // The grant is not announced to the view. It is noticed by the refresh that the request
    // scheduled, which runs once virtual time reaches its delay.
    desktop.scheduler.advance(OnboardingV2View::kAccessibilityRefreshFirst);
    EXPECT_TRUE(view->accessibilityGranted());

    // Keys heard only inside our own windows do not count.
    desktop.capture = HotkeyCaptureCheck::localOnly;
    view->requestNextPermission();
    desktop.scheduler.advance(OnboardingV2View::kHotkeyRefreshFirst);
    EXPECT_FALSE(view->hotkeyGranted());
    EXPECT_TRUE(desktop.calls.contains(QStringLiteral("inputSettings")));
    desktop.capture = HotkeyCaptureCheck::ready;
    view->refreshPermissionStates();

    desktop.calls.clear();
    EXPECT_EQ(view->requestButtonTitle(), QStringLiteral("Grant Microphone"));
    view->requestNextPermission();
    EXPECT_EQ(desktop.calls, QStringList{QStringLiteral("soundSettings")});
    // The microphone is still refused, so pressing the button must leave the flow on this step:
    // the gate holds in the action itself and not just in the enabled state.
    view->primaryAction();
    EXPECT_EQ(view->phase(), SetupPhase::permissions);
    desktop.microphone = true;
    // Coming back to the application reads the permissions again at once, so no time has to be
    // advanced here.
    view->applicationBecameActive();
    EXPECT_TRUE(view->primaryEnabled());
    view->primaryAction();
    EXPECT_EQ(view->phase(), SetupPhase::fnSetup);
}

TEST_F(OnboardingV2ViewTests, WithoutX11TheHotkeysRowSaysSoAndNothingIsOpened)
{
    desktop.capture = HotkeyCaptureCheck::noX11;
    desktop.accessibility = true;
    show();
    view->requestNextPermission();
    // Goes past the later hotkey refresh, so that settings opened late by a timer would be caught
    // too.
    desktop.scheduler.advance(OnboardingV2View::kHotkeyRefreshSecond);
    EXPECT_FALSE(desktop.calls.contains(QStringLiteral("inputSettings")));
    // Rows are found by position: the hotkeys are at index 1 and secure storage at index 3.
    // Reordering permissionRows breaks these lookups.
    const QVariantMap hotkeys = view->permissionRows().at(1).toMap();
    EXPECT_EQ(hotkeys.value(QStringLiteral("status")), QStringLiteral("Pending"));
    EXPECT_TRUE(hotkeys.value(QStringLiteral("detail")).toString().contains(QStringLiteral("X11")));
}

TEST_F(OnboardingV2ViewTests, TheSecureStorageRowSaysWhatTheKeyringAnswered)
{
    const struct {
        SecretStoreCheck check;
        bool keyringManager;  // seahorse, GNOME's "Passwords and Keys", is installed
        const char* status;
        const char* detailSays;
    } cases[] = {
        {SecretStoreCheck::checking, false, "Checking…", ""},
        {SecretStoreCheck::available, false, "Available", ""},
        // The desktop's new-keyring window is open: not a missing service.
        {SecretStoreCheck::waitingForUser, false, "Waiting for you", "The keyring is waiting for you"},
        // A locked keyring whose window was closed, or never came up: the service says the same.
        {SecretStoreCheck::refused, false, "Refused", "its window was closed or could not be shown"},
        // What the run keeps it keeps in memory, as with no keyring made.
        {SecretStoreCheck::refused, true, "Refused", "sign-in and your own keys are kept only until Ploxen quits"},
        // A Secret Service runs, but no keyring was made; only a desktop that has the program to
        // make one is pointed at it.
        {SecretStoreCheck::noKeyring, false, "No keyring", "After a restart, signing in asks for a new keyring again."},
        {SecretStoreCheck::noKeyring, true, "No keyring", "To keep them, make one in Passwords and Keys."},
        {SecretStoreCheck::unavailable, false, "Unavailable", "No secret service is running"},
    };
    bool keyringManager = false;
    auto services = desktop.services();
    // Captures the local flag by reference, so changing it in the loop changes what the same view
    // sees at its next refresh.
    services.keyringManagerInstalled = [&keyringManager] { return keyringManager; };
    view = std::make_unique<OnboardingV2View>(std::move(services));
    view->appear();
    for (const auto& c : cases) {
        desktop.secrets = c.check;
        keyringManager = c.keyringManager;
        view->refreshPermissionStates();
        const QVariantMap row = view->permissionRows().at(3).toMap();
        const QString detail = row.value(QStringLiteral("detail")).toString();
        EXPECT_EQ(row.value(QStringLiteral("title")), QStringLiteral("Secure storage"));
        // The expected texts are UTF-8 bytes, and “Checking…” has a character outside ASCII, so
        // they are converted explicitly.
        EXPECT_EQ(row.value(QStringLiteral("status")).toString(), QString::fromUtf8(c.status));
        EXPECT_TRUE(detail.contains(QString::fromUtf8(c.detailSays))) << c.status << ": " << detail.toStdString();
        // Compared for equality with the condition, so the phrase must appear for an unavailable
        // service and must be absent in every other case. The next check does the same for the
        // keyring program, which is named only when it is installed and there is no keyring.
        EXPECT_EQ(detail.contains(QStringLiteral("No secret service")), c.check == SecretStoreCheck::unavailable) << c.status;
        EXPECT_EQ(detail.contains(QStringLiteral("Passwords and Keys")), c.keyringManager && c.check == SecretStoreCheck::noKeyring)
            << c.status << ": " << detail.toStdString();
        EXPECT_FALSE(detail.contains(QStringLiteral("dismissed"))) << detail.toStdString();
    }
}

// The check stores a secret, and with no keyring yet the desktop opens its new-keyring window
// for it: that must wait for the step whose row tells the user about the keyring.
TEST_F(OnboardingV2ViewTests, TheKeyringIsCheckedOnceTheStepThatShowsItIsReached)
{
    show();
    view->applicationBecameActive();
    view->refreshPermissionStates();
    EXPECT_EQ(desktop.secretChecks, 0) << "checked on the welcome";
    view->primaryAction();
    ASSERT_EQ(view->phase(), SetupPhase::permissions);
    EXPECT_EQ(desktop.secretChecks, 1);
    // Back and forth in the same showing: the answer stands.
    view->back();
    view->primaryAction();
    ASSERT_EQ(view->phase(), SetupPhase::permissions);
    EXPECT_EQ(desktop.secretChecks, 1);
    // Shown again on that step: checked again, as every showing is.
    view->disappear();
    view->appear();
    EXPECT_EQ(desktop.secretChecks, 2);
}

TEST_F(OnboardingV2ViewTests, TheKeyStepChecksTheUsersOwnKeyAndNeverRewritesIt)
{
    desktop.accessibility = desktop.microphone = true;
    desktop.hotkey = HotkeyType::option;
    show();
    desktop.answerRead(FnSystemAction::doNothing());
    view->primaryAction();
    view->primaryAction();
    ASSERT_EQ(view->phase(), SetupPhase::fnSetup);
    // The read from the flow's appearance was answered above, so the single one waiting now
    // belongs to the key step.
    ASSERT_EQ(desktop.reads.size(), 1u);
    desktop.answerRead(FnSystemAction::doNothing());
    EXPECT_TRUE(desktop.calls.contains(QStringLiteral("begin:") + toString(HotkeyType::option)));
    // Fn is the desktop's default key. Finding it in the log would mean that the flow checked a
    // fixed key and not the one the user has set.
    EXPECT_FALSE(desktop.calls.contains(QStringLiteral("begin:") + toString(HotkeyType::fn)));
    EXPECT_FALSE(view->primaryEnabled());
    desktop.verification = Verification::verified;
    // Nothing told the view about the change, so this also shows that the button's state is worked
    // out from the service each time it is asked for.
    EXPECT_TRUE(view->primaryEnabled());
    EXPECT_EQ(view->fnTestText(), QStringLiteral("fn received — you're ready."));
    // A remote or virtual desktop passes the user's key on through a program: it counts, and the
    // step says where it came from.
    desktop.keyFromProgram = true;
    EXPECT_TRUE(view->primaryEnabled());
    EXPECT_EQ(view->fnTestText(), QStringLiteral("fn received from a program, as a remote or virtual desktop sends keys — you're ready."));
    // Leaving the step ends its check.
    view->back();
    // The view has no field of the desktop to write to: idle can only come from its call to
    // resetVerification.
    EXPECT_EQ(desktop.verification, Verification::idle);
}

// The command chord needs a second Ctrl key. With Right Ctrl as the trigger that has to be the
// left one, since a chord of one key with itself could not be pressed.
TEST_F(OnboardingV2ViewTests, TheChordsNameTheOtherCtrlKeyBesideARightCtrlTrigger)
{
    OnboardingV2View::Services services = desktop.services();
    services.triggerKeyName = [] { return QStringLiteral("Right Ctrl"); };
    const OnboardingV2View flow(services);
    EXPECT_EQ(flow.commandChord(), QStringLiteral("Right Ctrl + Left Ctrl"));
    EXPECT_EQ(flow.meetingChord(), QStringLiteral("Right Ctrl + Shift"));
}

TEST_F(OnboardingV2ViewTests, AKeyTakenByAnotherShortcutHoldsTheStepAndAnOlderReadIsDropped)
{
    desktop.accessibility = desktop.microphone = true;
    show();
    view->primaryAction();
    view->primaryAction();
    // Fatal, because the swap below needs both reads: the one from appear in front and the key
    // step's behind it.
    ASSERT_EQ(desktop.reads.size(), 2u);
    // The read from the flow's appearance answers last: it is older and changes nothing.
    std::swap(desktop.reads.front(), desktop.reads.back());
    desktop.answerRead(FnSystemAction::usedByAnotherShortcut());
    EXPECT_EQ(view->fnSystemAction(), FnSystemAction::usedByAnotherShortcut());
    EXPECT_TRUE(desktop.calls.contains(QStringLiteral("reset")));
    // If this late answer counted, the key would look free, the row would change and the check
    // would start. The view has to tell reads apart by when they were started, not by when they
    // finish.
    desktop.answerRead(FnSystemAction::doNothing());
    EXPECT_EQ(view->fnSystemAction(), FnSystemAction::usedByAnotherShortcut());
    EXPECT_EQ(view->fnRows().at(0).toMap().value(QStringLiteral("status")), QStringLiteral("Used by another shortcut"));
    EXPECT_FALSE(view->primaryEnabled());
    // Coming back after freeing the key reads again and starts the test.
    view->applicationBecameActive();
    // The third read, started by the return to the application. As the newest one it is taken,
    // replaces the stored conflict and begins the check.
    desktop.answerRead(FnSystemAction::doNothing());
    EXPECT_EQ(desktop.verification, Verification::pending);
}

TEST_F(OnboardingV2ViewTests, TheCloudIsOfferedWhenLocalSetupNeedsAttentionAndARefusalSaysWhy)
{
    ASSERT_NO_FATAL_FAILURE(walkToEngines());
    EXPECT_EQ(view->primaryTitle(), QStringLiteral("Continue"));
    EXPECT_FALSE(view->primaryEnabled());

    auto* engine = qobject_cast<OnboardingV2Engine*>(view->engine());
    ASSERT_NE(engine, nullptr);
    // Preparing transcription fails inside this call, so the new title can be read straight away.
    engine->downloadModel(toString(LocalLLMModel::qwen3_5_2b_4bit));
    // The preparation failed offline: the step needs attention and the cloud is the way on.
    EXPECT_EQ(view->primaryTitle(), QStringLiteral("Sign In to Continue with Cloud"));
    view->primaryAction();
    EXPECT_TRUE(desktop.calls.contains(QStringLiteral("signIn")));
    // Asking for sign-in does not move the flow on: the cloud is not usable until the account says
    // so.
    EXPECT_EQ(view->phase(), SetupPhase::engineSetup);

    desktop.cloudUsable = true;
    // The title offers the cloud because the account can use it, but activating the fallback is
    // refused. The two are separate questions, so the click has to deal with a no: it stays, gives
    // the reason and starts no local preparation in the background.
    desktop.privacyMode = true;
    EXPECT_EQ(view->primaryTitle(), QStringLiteral("Continue with Cloud"));
    view->primaryAction();
    EXPECT_EQ(view->phase(), SetupPhase::engineSetup);
    EXPECT_TRUE(view->notice().contains(QStringLiteral("privacy")));
    EXPECT_FALSE(desktop.calls.contains(QStringLiteral("background:onboarding_cloud_fallback")));

    desktop.privacyMode = false;
    view->primaryAction();
    EXPECT_EQ(view->phase(), SetupPhase::discover);
    EXPECT_TRUE(desktop.calls.contains(QStringLiteral("background:onboarding_cloud_fallback")));
}

// Offline and without an account backend, nothing in the engine step can make dictation work: it
// says so, and a click goes on with the setup (Escape is not the only way out).
TEST_F(OnboardingV2ViewTests, WithoutANetworkAndWithoutABackendTheEngineStepSaysSoAndGoesOn)
{
    // With canSignIn false and the cloud not usable, both cloud titles are ruled out, which leaves
    // going on without dictation.
    desktop.backend = false;
    ASSERT_NO_FATAL_FAILURE(walkToEngines());
    EXPECT_EQ(view->notice(), QString()) << "nothing has failed yet";
    auto* engine = qobject_cast<OnboardingV2Engine*>(view->engine());
    ASSERT_NE(engine, nullptr);
    engine->downloadModel(toString(LocalLLMModel::qwen3_5_2b_4bit));
    EXPECT_EQ(view->primaryTitle(), QStringLiteral("Continue without Dictation"));
    EXPECT_TRUE(view->primaryEnabled());
    EXPECT_EQ(view->notice(), QStringLiteral("Dictation is not available yet: the speech model could not be downloaded, and no account "
                                             "backend is set to sign in to for cloud transcription."));
    view->primaryAction();
    EXPECT_EQ(view->phase(), SetupPhase::discover);
    EXPECT_FALSE(desktop.calls.contains(QStringLiteral("signIn"))) << "no sign-in that could not work";
    EXPECT_FALSE(desktop.calls.contains(QStringLiteral("background:onboarding_cloud_fallback")));
    // The notice belongs to the engine step and must not follow the user to the next one.
    EXPECT_EQ(view->notice(), QString());
    // The last step does not promise that the key starts a dictation.
    view->skip();
    ASSERT_EQ(view->phase(), SetupPhase::celebration);
    EXPECT_FALSE(view->dictationReady());
}

// The last step says dictation is ready only when it is: a speech model (or the cloud) and a
// signed-in account, since nothing is recorded for nobody. Otherwise it says what is still needed
// and offers the sign-in where one can work; signing in there makes it ready.
TEST_F(OnboardingV2ViewTests, TheLastStepSaysWhatDictationStillNeedsAndOffersTheSignIn)
{
    struct Case {
        const char* name;
        bool speechModel;  // else the model cannot be downloaded: the setup goes on without it
        bool signedIn;
        bool backend;
        const char* title;
        const char* subtitle;
        bool offersSignIn;
    };
    // The case without a model also has no backend for a reason: with one, the engine step's
    // button would ask for a sign-in and stay there, and the walk would never reach the last step.
    const Case cases[] = {
        {"ready", true, true, true, "You're all set.", "Press Right Ctrl anywhere to start.", false},
        {"signed out", true, false, true, "Setup is done.", "Dictation starts working once you sign in.", true},
        {"signed out without a backend", true, false, false, "Setup is done.",
         "Dictation starts working once you sign in, which needs an account backend: Settings → Advanced → Backend.", false},
        {"no model, signed out, no backend", false, false, false, "Setup is done.",
         "Dictation starts working once a speech model is downloaded (Settings → Transcription, when you are online) and you sign "
         "in, which needs an account backend: Settings → Advanced → Backend.",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh desktop for each case, so no log or engine state carries over. It is declared
        // before the flow and so is destroyed after it.
        Desktop here;
        here.signedIn = c.signedIn;
        here.backend = c.backend;
        here.engines.snapshot.state = c.speechModel ? LocalTranscriptionSetupState::ready() : LocalTranscriptionSetupState::missingAssets();
        here.engines.status = c.speechModel ? LocalLLMStatus::ready() : LocalLLMStatus::notLoaded();
        OnboardingV2View::Services services = here.services();
        services.triggerKeyName = [] { return QStringLiteral("Right Ctrl"); };
        OnboardingV2View flow(services);
        ASSERT_NO_FATAL_FAILURE(walkFlowToEngines(here, flow));
        if (!c.speechModel)
            qobject_cast<OnboardingV2Engine*>(flow.engine())->downloadModel(toString(LocalLLMModel::qwen3_5_2b_4bit));
        flow.primaryAction();
        ASSERT_EQ(flow.phase(), SetupPhase::discover);
        flow.skip();
        ASSERT_EQ(flow.phase(), SetupPhase::celebration);
        // The cloud is not usable in any of these cases, so readiness comes down to the account
        // and the speech model.
        EXPECT_EQ(flow.dictationReady(), c.signedIn && c.speechModel);
        EXPECT_EQ(flow.celebrationTitle(), QString::fromUtf8(c.title));
        EXPECT_EQ(flow.celebrationSubtitle(), QString::fromUtf8(c.subtitle));
        EXPECT_EQ(flow.offersSignIn(), c.offersSignIn);
        // Cleared so that a sign-in found below can only come from the call to signIn. Where none
        // is offered, that call must do nothing.
        here.calls.clear();
        flow.signIn();
        EXPECT_EQ(here.calls.contains(QStringLiteral("signIn")), c.offersSignIn) << "a sign-in only where one can work";
    }

    // Signed in from the last step: it says so at once.
    desktop.signedIn = false;
    desktop.engines.snapshot.state = LocalTranscriptionSetupState::ready();
    desktop.engines.status = LocalLLMStatus::ready();
    ASSERT_NO_FATAL_FAILURE(walkToEngines());
    view->primaryAction();
    view->skip();
    ASSERT_EQ(view->phase(), SetupPhase::celebration);
    int changes = 0;
    QObject::connect(view.get(), &OnboardingV2View::changed, [&changes] { ++changes; });
    desktop.signedIn = true;
    // The view is not told when the field changes. This call makes it emit `changed`, so that
    // whatever shows the last step reads its texts again. How many signals it sends is left open.
    view->accountChanged();
    EXPECT_GT(changes, 0);
    EXPECT_TRUE(view->dictationReady());
    EXPECT_EQ(view->celebrationTitle(), QStringLiteral("You're all set."));
    EXPECT_FALSE(view->offersSignIn());
}

TEST_F(OnboardingV2ViewTests, ClosingRecordsNothingAndGetStartedCompletes)
{
    desktop.accessibility = desktop.microphone = true;
    desktop.engines.snapshot.state = LocalTranscriptionSetupState::ready();
    // Only the language model has failed. Transcription is ready, which is enough to pass the
    // engine step and to count as ready for dictation.
    desktop.engines.status = LocalLLMStatus::error(QStringLiteral("x"));
    show();
    view->closeFlow();
    EXPECT_FALSE(desktop.calls.contains(QStringLiteral("close")));  // not offered on the welcome
    desktop.answerRead(FnSystemAction::doNothing());
    for (int i = 0; i < 2; ++i)
        view->primaryAction();
    desktop.answerRead(FnSystemAction::doNothing());
    desktop.verification = Verification::verified;
    view->primaryAction();
    view->primaryAction();
    ASSERT_EQ(view->phase(), SetupPhase::discover);
    view->skip();
    ASSERT_EQ(view->phase(), SetupPhase::celebration);
    EXPECT_EQ(view->primaryTitle(), QStringLiteral("Get Started"));
    EXPECT_TRUE(view->dictationReady()) << "the speech model is ready";

    desktop.calls.clear();
    view->closeFlow();
    // The whole log is compared: closing must not mark the onboarding as completed or post that it
    // was.
    EXPECT_EQ(desktop.calls, QStringList{QStringLiteral("close")});

    desktop.calls.clear();
    view->primaryAction();
    // Transcription ready, the model not: Home offers to finish it later.
    EXPECT_EQ(desktop.calls, (QStringList{QStringLiteral("markHint"), QStringLiteral("completed"),
                                          QStringLiteral("tuskelOnboardingDidComplete"), QStringLiteral("close")}));
    view->disappear();
    EXPECT_EQ(desktop.calls.last(), QStringLiteral("tuskelOnboardingPromptOwnerDeactivated"));
}


// With the accessibility bus off the listener still runs: the hotkeys row must point at the
// accessibility step, not claim the display lacks XInput2.
TEST(OnboardingHotkeyCaptureCheck, FollowsTheSessionTheListenerAndTheManagersState)
{
    struct Case {
        bool x11;
        bool running;
        HotkeyInputState state;
        HotkeyCaptureCheck expected;
    };
    // The order of precedence is what matters. Without X11 the answer is noX11 even with a running
    // listener and a ready state, and a stopped listener wins over a ready state. Only when both
    // are in order does the manager's state decide.
    const Case cases[] = {
        {false, true, HotkeyInputState::readyEventTap, HotkeyCaptureCheck::noX11},
        {true, false, HotkeyInputState::readyEventTap, HotkeyCaptureCheck::listenerStopped},
        {true, true, HotkeyInputState::readyEventTap, HotkeyCaptureCheck::ready},
        {true, true, HotkeyInputState::fnConflictDegraded, HotkeyCaptureCheck::fnConflict},
        {true, true, HotkeyInputState::fallbackLocalOnly, HotkeyCaptureCheck::localOnly},
        {true, true, HotkeyInputState::missingAccessibility, HotkeyCaptureCheck::awaitingAccessibility},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hotkeyCaptureCheck(c.x11, c.running, c.state), c.expected)
            << c.x11 << c.running << toString(c.state).toStdString();
}

TEST_F(OnboardingV2ViewTests, WhileAccessibilityIsOffTheHotkeysRowPointsAtIt)
{
    desktop.capture = HotkeyCaptureCheck::awaitingAccessibility;
    // The rows can be read while the flow is still on the welcome, so there is no need to go to
    // the permissions step.
    show();
    const QVariantMap hotkeys = view->permissionRows().at(1).toMap();
    EXPECT_EQ(hotkeys.value(QStringLiteral("status")), QStringLiteral("Pending"));
    const QString detail = hotkeys.value(QStringLiteral("detail")).toString();
    EXPECT_TRUE(detail.contains(QStringLiteral("Accessibility"))) << detail.toStdString();
    EXPECT_FALSE(detail.contains(QStringLiteral("XInput2"))) << detail.toStdString();
}

}  // namespace
}  // namespace ploxen
