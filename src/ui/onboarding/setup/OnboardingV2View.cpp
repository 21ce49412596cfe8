/*
 * Drives the first-run setup as a row of phases, holding the current one and deriving titles,
 * rows, button states and notices from it and from calls into the injected `Services`. Phase
 * changes all go through setPhase(), which stores the phase first and then runs the side effects
 * that read it: key verification, the keyring check and a fresh engine step. Permission flags and
 * the trigger key setting are cached copies, refreshed on appearing, on reactivation and after
 * requests. The engine step writes into `engineShared_`, which the view reads to decide between
 * continuing, falling back to cloud, or going on without dictation. Delayed and asynchronous work
 * reaches the view through a QPointer, so it may finish after the view is gone.
 */
#include "ui/onboarding/setup/OnboardingV2View.h"

#include "settings/ShortcutCaptions.h"

#include "platform/Async.h"
#include "platform/Log.h"

#include <QVariantMap>

#include <algorithm>
#include <utility>

namespace ploxen {

namespace OnboardingV2Phases {

// Returns nullopt outside 0..kCount-1, which is what makes advancePhase() and back() do nothing at
// either end: they pass the current value plus or minus one and act only on a result.
std::optional<OnboardingV2Phase> fromRawValue(int raw)
{
    if (raw < 0 || raw >= kCount)
        return std::nullopt;
    return OnboardingV2Phase(raw);
}

// These are the same three phases for which canContinue() tests a condition; for the others it
// returns true outright. A new gated phase needs an entry in both places.
bool isHardGate(OnboardingV2Phase phase)
{
    return phase == OnboardingV2Phase::permissions || phase == OnboardingV2Phase::fnSetup
        || phase == OnboardingV2Phase::engineSetup;
}

bool canSkip(OnboardingV2Phase phase)
{
    return phase == OnboardingV2Phase::discover;
}

QSize cardSize(QSize available)
{
    const int w = available.width();
    const int h = available.height();
    // Margins shrink below the thresholds, then the result is clamped. A 1280x720 window gives
    // 1280-88=1192, cut to 920, by 720-68=652. The lower bounds hold even when less room is
    // available: 640 wide still yields 700.
    return {std::clamp(w - (w < 980 ? 64 : 88), 700, 920), std::clamp(h - (h < 860 ? 68 : 92), 620, 770)};
}

}  // namespace OnboardingV2Phases

namespace {

// The first two are posted as a pair by appear() and disappear(), whose `shown_` guard keeps them
// alternating; the third is posted by finishOnboarding() alone, so closing early does not send it.
const QLatin1StringView kPromptOwnerActivated("tuskelOnboardingPromptOwnerActivated");
const QLatin1StringView kPromptOwnerDeactivated("tuskelOnboardingPromptOwnerDeactivated");
const QLatin1StringView kDidComplete("tuskelOnboardingDidComplete");

LogLine onboardingLog(const char* emoji, LogLevel level = LogLevel::Info)
{
    return LogLine(QStringLiteral("[OnboardingV2]"), QString::fromUtf8(emoji), level);
}

// The keys are what the screen's row delegates look up. `state` is a fixed word, not shown text:
// permission rows use granted, pending and warning, trigger key rows use complete, pending and
// problem. `status` is the wording for people.
QVariantMap row(const QString& title, const QString& state, const QString& status, const QString& detail)
{
    return QVariantMap{{QStringLiteral("title"), title},
                       {QStringLiteral("state"), state},
                       {QStringLiteral("status"), status},
                       {QStringLiteral("detail"), detail}};
}

}  // namespace

OnboardingV2View::OnboardingV2View(Services services, QObject* parent)
    : QObject(parent)
    , s_(std::move(services))
{
    // later() dereferences the scheduler without a check, so it has to be set here when the caller
    // passes none.
    if (!s_.scheduler)
        s_.scheduler = &Scheduler::main();
}

OnboardingV2View::~OnboardingV2View()
{
    // The screen's own removal ends the flow (disappear); at quit the services may be gone.
    for (const TimerHandle& timer : timers_)
        timer.cancel();
}

// Runs `step` once after `delay`, handing it the view. The handle is kept so the destructor can
// cancel what is still waiting; handles stay in the list after firing.
void OnboardingV2View::later(Duration delay, std::function<void(OnboardingV2View&)> step)
{
    QPointer<OnboardingV2View> self(this);
    // The step receives the view as an argument, so callers can pass lambdas that capture nothing
    // and cannot hold a dangling `this`.
    timers_.push_back(s_.scheduler->schedule(delay, [self, step = std::move(step)] {
        if (self)
            step(*self);
    }));
}

void OnboardingV2View::appear()
{
    // Repeated calls are ignored until disappear(), so the activation notice and the engine step
    // are not doubled.
    if (shown_)
        return;
    // Must come before checkSecretStoreOnItsStep(), which returns at once while the view is not
    // shown.
    shown_ = true;
    s_.post(kPromptOwnerActivated);
    refreshPermissionStates();
    checkSecretStoreOnItsStep();
    refreshFnSystemAction();
    remakeEngine();
}

// Called from both appear() and setPhase(), since either may be what brings the permissions step
// on screen. The flag is set by the last operand of the condition, so short-circuiting leaves it
// untouched on other steps, and the check runs once per showing.
void OnboardingV2View::checkSecretStoreOnItsStep()
{
    // The check's throwaway secret makes the desktop open a keyring's window when there is no
    // keyring yet; that window belongs beside the row that explains it, not over the welcome.
    if (!shown_ || phase_ != OnboardingV2Phase::permissions || std::exchange(secretStoreChecked_, true))
        return;
    s_.checkSecretStore();
}

void OnboardingV2View::disappear()
{
    if (!shown_)
        return;
    shown_ = false;
    // Lets the next appear() check the keyring again, as its state may have changed in between.
    secretStoreChecked_ = false;
    s_.resetVerification();
    s_.post(kPromptOwnerDeactivated);
}

// The settings this flow sends people to live in other windows, so coming back is the moment to
// read the answers again. The trigger key setting is read only on its own step, where the result
// can also start a verification.
void OnboardingV2View::applicationBecameActive()
{
    refreshPermissionStates();
    if (phase_ == OnboardingV2Phase::fnSetup)
        refreshFnSystemAction();
}

// --- Phases -------------------------------------------------------------------------------------

void OnboardingV2View::setPrimaryTakesFocus(bool takes)
{
    if (primaryTakesFocus_ == takes)
        return;
    primaryTakesFocus_ = takes;
    Q_EMIT primaryTakesFocusChanged();
}

// Going to the current phase is a no-op, so no verification is reset and no engine step remade by
// it. `movingForward_` is set before the signals go out, so whoever reacts to them sees the
// direction of this move.
void OnboardingV2View::setPhase(OnboardingV2Phase next, bool forward)
{
    if (next == phase_)
        return;
    const OnboardingV2Phase old = phase_;
    movingForward_ = forward;
    // Everything below reads `phase_`: the keyring check, the engine step and the handler of the
    // trigger key read. Moving this assignment down would make them act on the step being left.
    phase_ = next;
    // A refusal notice belongs to the step where it was raised; left in place it would hide the
    // derived text in notice().
    notice_.clear();
    setPrimaryTakesFocus(false);
    // Leaving the trigger key step ends its test, so a key pressed on a later step is not taken as
    // an answer. Entering it reads the desktop setting, and the test starts from there once the
    // key proves free.
    if (old == OnboardingV2Phase::fnSetup)
        s_.resetVerification();
    else if (next == OnboardingV2Phase::fnSetup)
        refreshFnSystemAction();
    checkSecretStoreOnItsStep();
    remakeEngine();
    Q_EMIT changed();
}

void OnboardingV2View::remakeEngine()
{
    // The engine step is made afresh on every entry; its run and the shared state outlive it.
    if (engine_)
        engine_->deleteLater();
    // deleteLater() destroys the old step only when the event loop runs again, which lets a call
    // still inside it return. Clearing the pointer now keeps accountChanged() and the screen from
    // reaching the outgoing step meanwhile.
    engine_.clear();
    if (phase_ == OnboardingV2Phase::engineSetup && s_.engines) {
        QPointer<OnboardingV2View> self(this);
        // The first callback runs after each change of the shared state and passes it on as
        // changed(), because the primary button and the notice depend on `engineShared_`. The
        // second answers false once the view is gone.
        engine_ = new OnboardingV2Engine(*s_.engines, engineShared_, [self] {
            if (self)
                Q_EMIT self->changed();
        }, [self] { return self && self->s_.signedIn(); }, this);
        engine_->appear();
    }
    // Emitted even when no engine step was made, so that bindings let go of the previous one.
    Q_EMIT engineChanged();
}

// Says whether the step's own condition is met, leaving the other ways on to primaryEnabled().
// Both engine conditions go to the policy: the recognizer's readiness and the status of the
// selected local model.
bool OnboardingV2View::canContinue() const
{
    switch (phase_) {
    case OnboardingV2Phase::permissions:
        return allGranted();
    case OnboardingV2Phase::fnSetup:
        return FnOnboardingGatePolicy::canContinue(fnSystemAction_, s_.verificationState());
    case OnboardingV2Phase::engineSetup:
        // Without engine services the step cannot be passed this way.
        return s_.engines
            && OnboardingEngineSetupPolicy::canContinueSetup(s_.engines->transcriptionSnapshot().isReady(),
                                                             s_.engines->modelStatus(s_.engines->selectedModel()));
    case OnboardingV2Phase::welcome:
    case OnboardingV2Phase::discover:
    case OnboardingV2Phase::celebration:
        return true;
    }
    return false;
}

// Doubles as the test for whether the cloud route is on offer: primaryEnabled() and
// primaryAction() ask only whether there is a title. It needs a recognizer that is not ready and a
// setup that needs attention, so nothing is offered while work is still running. The title depends
// on whether the fallback can be used now or a sign-in comes first.
std::optional<QString> OnboardingV2View::engineCloudActionTitle() const
{
    if (phase_ != OnboardingV2Phase::engineSetup || !s_.engines || s_.engines->transcriptionSnapshot().isReady()
        || engineShared_.presentationState.kind() != EngineSetupPresentationState::Kind::needsAttention || enginesHaveNoWayOn())
        return std::nullopt;
    return canUseCloudFallback() ? QStringLiteral("Continue with Cloud") : QStringLiteral("Sign In to Continue with Cloud");
}

// True when setup needs attention, the recognizer is not ready, the cloud cannot be used and there
// is no way to sign in. engineCloudActionTitle() excludes this case, so the primary button never
// has two meanings at once.
bool OnboardingV2View::enginesHaveNoWayOn() const
{
    return phase_ == OnboardingV2Phase::engineSetup && s_.engines && !s_.engines->transcriptionSnapshot().isReady()
           && engineShared_.presentationState.kind() == EngineSetupPresentationState::Kind::needsAttention && !canUseCloudFallback()
           && !s_.canSignIn();
}

QString OnboardingV2View::notice() const
{
    // A stored notice answers something the user just pressed, so it goes before the derived one.
    if (!notice_.isEmpty())
        return notice_;
    if (enginesHaveNoWayOn())
        return QStringLiteral("Dictation is not available yet: the speech model could not be downloaded, and no account backend "
                              "is set to sign in to for cloud transcription.");
    return QString();
}

// Counts as ready unless the engine step was left through "Continue without Dictation". Passing
// that step with the cloud fallback therefore also counts, though no local recognizer is ready.
// After going on without, it turns true as soon as the recognizer is ready.
bool OnboardingV2View::speechReady() const
{
    return !wentOnWithoutDictation_ || (s_.engines && s_.engines->transcriptionSnapshot().isReady());
}

bool OnboardingV2View::dictationReady() const
{
    return speechReady() && s_.signedIn();
}

// The engine step has its own texts and signal, so it is told separately; the view's changed()
// covers the celebration texts and the primary button.
void OnboardingV2View::accountChanged()
{
    if (engine_)
        engine_->accountChanged();
    Q_EMIT changed();
}

void OnboardingV2View::signIn()
{
    if (offersSignIn())
        s_.askForSignIn();
}

QString OnboardingV2View::celebrationTitle() const
{
    return dictationReady() ? QStringLiteral("You're all set.") : QStringLiteral("Setup is done.");
}

QString OnboardingV2View::celebrationSubtitle() const
{
    // What is still missing is named instead while it is.
    if (dictationReady())
        return QStringLiteral("Press %1 anywhere to start.").arg(fnKeyName());
    const QString model = QStringLiteral("a speech model is downloaded");
    const QString where = QStringLiteral("Settings → Transcription, when you are online");
    const bool signedIn = s_.signedIn();
    // dictationReady() was false above, so being signed in leaves the speech model as the one
    // thing missing.
    if (signedIn)
        return QStringLiteral("Dictation starts working once %1: %2.").arg(model, where);
    const QString signIn = s_.canSignIn() ? QStringLiteral("you sign in")
                                          : QStringLiteral("you sign in, which needs an account backend: Settings → Advanced → Backend");
    if (speechReady())
        return QStringLiteral("Dictation starts working once %1.").arg(signIn);
    // Both are missing here. With sign-in possible it reads: "Dictation starts working once a
    // speech model is downloaded (Settings → Transcription, when you are online) and you sign in."
    return QStringLiteral("Dictation starts working once %1 (%2) and %3.").arg(model, where, signIn);
}

QString OnboardingV2View::primaryTitle() const
{
    if (phase_ == OnboardingV2Phase::celebration)
        return QStringLiteral("Get Started");
    if (enginesHaveNoWayOn())
        return QStringLiteral("Continue without Dictation");
    return engineCloudActionTitle().value_or(QStringLiteral("Continue"));
}

// Broader than canContinue(): on the engine step the button also works when the cloud route or
// going on without dictation is what it offers.
bool OnboardingV2View::primaryEnabled() const
{
    return phase_ == OnboardingV2Phase::celebration || engineCloudActionTitle().has_value() || enginesHaveNoWayOn() || canContinue();
}

// The branches follow the order of primaryTitle(), so a press does what the button says. Change
// the two together.
void OnboardingV2View::primaryAction()
{
    if (phase_ == OnboardingV2Phase::celebration) {
        finishOnboarding();
        return;
    }
    // Recorded before any phase change, because enginesHaveNoWayOn() tests `phase_` and would be
    // false after advancePhase(). Each press on this step writes it again, so coming back and
    // continuing normally clears an earlier true.
    if (phase_ == OnboardingV2Phase::engineSetup)
        wentOnWithoutDictation_ = enginesHaveNoWayOn();
    // Nothing here can make dictation work: the rest of the setup still can be seen, and the
    // notice said what is missing.
    if (enginesHaveNoWayOn()) {
        advancePhase();
        return;
    }
    if (engineCloudActionTitle()) {
        // Asking for sign-in does not leave the step; moving on takes another press.
        if (canUseCloudFallback())
            useCloudFallbackForNow();
        else
            s_.askForSignIn();
        return;
    }
    // Tested again here because the action can be called regardless of how the button is drawn.
    if (canContinue())
        advancePhase();
}

void OnboardingV2View::advancePhase()
{
    if (const auto next = OnboardingV2Phases::fromRawValue(int(phase_) + 1))
        setPhase(*next, true);
}

void OnboardingV2View::back()
{
    if (const auto previous = OnboardingV2Phases::fromRawValue(int(phase_) - 1))
        setPhase(*previous, false);
}

void OnboardingV2View::skip()
{
    if (OnboardingV2Phases::canSkip(phase_))
        setPhase(OnboardingV2Phase::celebration, true);
}

void OnboardingV2View::closeFlow()
{
    // Leaving early records nothing: the flow comes back on the next launch.
    if (showsClose())
        s_.close();
}

// Either switches transcription to the cloud for now and moves on, or stays on the step with a
// notice when the switch is refused. `wentOnWithoutDictation_` was set to false by primaryAction()
// on the way here, so the celebration treats speech as ready.
void OnboardingV2View::useCloudFallbackForNow()
{
    if (!s_.activateTemporaryCloudFallback()) {
        // The local privacy mode keeps transcription on this computer: say so and stay.
        notice_ = QStringLiteral("Local privacy mode keeps transcription on this computer, so Cloud can't be used. "
                                 "Turn it off in Settings or retry local setup.");
        onboardingLog("🔒").text(QStringLiteral("Cloud fallback refused: local privacy mode is on"));
        Q_EMIT changed();
        return;
    }
    // Local preparation goes on in the background, so the cloud stays a stopgap while the user
    // sees the remaining steps.
    s_.startBackgroundLocalPreparation(QStringLiteral("onboarding_cloud_fallback"));
    setPhase(OnboardingV2Phase::discover, true);
}

// The hint about a postponed local model is set only when the recognizer is ready but the selected
// model is not. With both ready there is nothing to remind of, and with no ready recognizer it is
// cleared as well.
void OnboardingV2View::finishOnboarding()
{
    if (s_.engines && s_.engines->transcriptionSnapshot().isReady()) {
        if (s_.engines->modelStatus(s_.engines->selectedModel()).isReady())
            s_.clearDeferredLocalLLMSetupHint();
        else
            s_.markDeferredLocalLLMSetupHintNeeded();
    }
    else
        s_.clearDeferredLocalLLMSetupHint();
    // Completion is recorded before the notice is posted and the flow closed, so whoever reacts to
    // either already finds it set.
    s_.setHasCompletedOnboarding();
    s_.post(kDidComplete);
    s_.close();
}

// --- Permissions --------------------------------------------------------------------------------

HotkeyCaptureCheck hotkeyCaptureCheck(bool x11Session, bool listenerRunning, HotkeyInputState state)
{
    // The most basic obstacle is reported first. Without X11 a stopped listener is only a
    // consequence, and with a stopped listener `state` no longer matters: readyEventTap then still
    // gives listenerStopped.
    if (!x11Session)
        return HotkeyCaptureCheck::noX11;
    if (!listenerRunning)
        return HotkeyCaptureCheck::listenerStopped;
    switch (state) {
    case HotkeyInputState::readyEventTap:
        return HotkeyCaptureCheck::ready;
    case HotkeyInputState::fnConflictDegraded:
        return HotkeyCaptureCheck::fnConflict;
    case HotkeyInputState::fallbackLocalOnly:
        return HotkeyCaptureCheck::localOnly;
    case HotkeyInputState::missingAccessibility:
        // The listener hears keys, but the manager waits for the accessibility bus first.
        return HotkeyCaptureCheck::awaitingAccessibility;
    }
    // Reached only for a value outside the enum; it counts as not capturing.
    return HotkeyCaptureCheck::listenerStopped;
}

void OnboardingV2View::refreshPermissionStates()
{
    accessibilityGranted_ = s_.accessibilityEnabled();
    // Keys count only when heard everywhere, not just inside the application's own windows.
    const HotkeyCaptureCheck capture = s_.hotkeyCapture();
    // A conflict still means keys are heard everywhere, which is all this permission asks. Whether
    // the trigger key itself gets through is tested on the next step.
    hotkeyGranted_ = capture == HotkeyCaptureCheck::ready || capture == HotkeyCaptureCheck::fnConflict;
    micGranted_ = s_.microphonePresent();
    Q_EMIT changed();
}

// Handles one missing permission per press, after a fresh read so that something granted meanwhile
// is passed over. The order matches requestButtonTitle(), which names the request this will make.
void OnboardingV2View::requestNextPermission()
{
    refreshPermissionStates();
    if (!accessibilityGranted_)
        requestAccessibilityPermission();
    else if (!hotkeyGranted_)
        requestHotkeyPermission();
    else if (!micGranted_)
        requestMicrophonePermission();
}

// The approval is answered outside this code, so the state is read again after two delays: the
// first catches a quick answer, the second a slow one. Later answers are picked up by
// applicationBecameActive().
void OnboardingV2View::requestAccessibilityPermission()
{
    s_.beginAccessibilityApproval();
    later(kAccessibilityRefreshFirst, [](OnboardingV2View& view) { view.refreshPermissionStates(); });
    later(kAccessibilityRefreshSecond, [](OnboardingV2View& view) { view.refreshPermissionStates(); });
}

void OnboardingV2View::requestHotkeyPermission()
{
    // Capture gets a moment to come up by itself; the input settings open only if the fresh read
    // still finds it missing.
    later(kHotkeyRefreshFirst, [](OnboardingV2View& view) {
        view.refreshPermissionStates();
        // Nothing to open where there is no X11: the row says so.
        if (!view.hotkeyGranted_ && view.s_.hotkeyCapture() != HotkeyCaptureCheck::noX11)
            view.s_.openInputSettings();
    });
    later(kHotkeyRefreshSecond, [](OnboardingV2View& view) { view.refreshPermissionStates(); });
}

void OnboardingV2View::requestMicrophonePermission()
{
    // No permission dialog here: a missing microphone is fixed in the sound settings.
    refreshPermissionStates();
    // A microphone plugged in since the last read needs no settings window.
    if (micGranted_)
        return;
    s_.openSoundSettings();
    later(kMicrophoneRefresh, [](OnboardingV2View& view) { view.refreshPermissionStates(); });
}

// Only the fn trigger key is considered. Either sign is enough: the conflict reported by the
// capture check, or the separate likelihood answer.
bool OnboardingV2View::hotkeyConflictLikely() const
{
    return s_.currentHotkey() == HotkeyType::fn
        && (s_.hotkeyCapture() == HotkeyCaptureCheck::fnConflict || s_.fnConflictLikely());
}

QString OnboardingV2View::permissionsTitle() const
{
    return allGranted() ? QStringLiteral("Permissions Ready") : QStringLiteral("Permissions Setup");
}

QString OnboardingV2View::permissionsSubtitle() const
{
    if (allGranted() && hotkeyConflictLikely())
        return QStringLiteral("Permissions are ready. The next step verifies your trigger key itself.");
    if (allGranted())
        return QStringLiteral("Great, Ploxen is ready to listen and inject safely.");
    return QStringLiteral("We'll set up Accessibility, Hotkeys, and Microphone one after another.");
}

// Rebuilt on each call. Accessibility and microphone come from the cached flags, while hotkey
// details and secure storage are asked for live, so changed() has to be emitted whenever those
// change.
QVariantList OnboardingV2View::permissionRows() const
{
    QVariantList rows;
    rows << row(QStringLiteral("Accessibility"), accessibilityGranted_ ? QStringLiteral("granted") : QStringLiteral("pending"),
                accessibilityGranted_ ? QStringLiteral("Granted") : QStringLiteral("Pending"),
                accessibilityGranted_ ? QString()
                                      : QStringLiteral("The desktop's accessibility switch is off. Turn it on so Ploxen can "
                                                       "read selections and insert text."));
    // Filled in only for the states that leave the hotkey pending; ready and fnConflict keep it
    // empty. A likely conflict replaces the whole row below with a warning, even when the hotkey
    // counts as granted.
    QString hotkeyDetail;
    switch (s_.hotkeyCapture()) {
    case HotkeyCaptureCheck::noX11:
        hotkeyDetail = QStringLiteral("Global keys need an X11 session. Log in to an X11 session to use the trigger key everywhere.");
        break;
    case HotkeyCaptureCheck::listenerStopped:
        hotkeyDetail = QStringLiteral("The key listener isn't running: this display offers no XInput2.");
        break;
    case HotkeyCaptureCheck::awaitingAccessibility:
        hotkeyDetail = QStringLiteral("Turn on Accessibility first: the trigger key is checked right after it.");
        break;
    case HotkeyCaptureCheck::localOnly:
        hotkeyDetail = QStringLiteral("Keys reach Ploxen only in its own windows. The trigger key must work everywhere.");
        break;
    case HotkeyCaptureCheck::ready:
    case HotkeyCaptureCheck::fnConflict:
        break;
    }
    if (hotkeyConflictLikely())
        rows << row(QStringLiteral("Hotkeys"), QStringLiteral("warning"), QStringLiteral("Needs Fix"),
                    QStringLiteral("Your trigger key may be taken by another shortcut. The next step checks it."));
    else
        rows << row(QStringLiteral("Hotkeys"), hotkeyGranted_ ? QStringLiteral("granted") : QStringLiteral("pending"),
                    hotkeyGranted_ ? QStringLiteral("Granted") : QStringLiteral("Pending"), hotkeyDetail);
    rows << row(QStringLiteral("Microphone"), micGranted_ ? QStringLiteral("granted") : QStringLiteral("pending"),
                micGranted_ ? QStringLiteral("Granted") : QStringLiteral("Pending"),
                micGranted_ ? QString() : QStringLiteral("No microphone found. Connect one, or open the sound settings."));
    // This row informs and does not feed the three permission flags: requestNextPermission() has
    // no request for it.
    switch (s_.secretStore()) {
    case SecretStoreCheck::checking:
        rows << row(QStringLiteral("Secure storage"), QStringLiteral("pending"), QStringLiteral("Checking…"), QString());
        break;
    case SecretStoreCheck::available:
        rows << row(QStringLiteral("Secure storage"), QStringLiteral("granted"), QStringLiteral("Available"), QString());
        break;
    case SecretStoreCheck::waitingForUser:
        rows << row(QStringLiteral("Secure storage"), QStringLiteral("pending"), QStringLiteral("Waiting for you"),
                    QStringLiteral("The keyring is waiting for you: answer its window (for a new keyring, choose its "
                                   "password). Ploxen checks again as soon as it answers."));
        break;
    case SecretStoreCheck::refused:
        rows << row(QStringLiteral("Secure storage"), QStringLiteral("warning"), QStringLiteral("Refused"),
                    // The Secret Service tells a window closed and one it could not show alike.
                    QStringLiteral("The keyring refused to keep secrets (its window was closed or could not be shown), so "
                                   "sign-in and your own keys are kept only until Ploxen quits. Dictation works without it."));
        break;
    case SecretStoreCheck::noKeyring:
        // The Secret Service runs, but its new-keyring window ended without one made. A bare
        // gnome-keyring has no program of its own to make one: the next secret stored asks again.
        rows << row(QStringLiteral("Secure storage"), QStringLiteral("warning"), QStringLiteral("No keyring"),
                    s_.keyringManagerInstalled()
                        ? QStringLiteral("No keyring was made: sign-in and your keys are kept until Ploxen quits. To keep "
                                         "them, make one in Passwords and Keys.")
                        : QStringLiteral("No keyring was made: sign-in and your keys are kept until Ploxen quits. After a "
                                         "restart, signing in asks for a new keyring again."));
        break;
    case SecretStoreCheck::unavailable:
        rows << row(QStringLiteral("Secure storage"), QStringLiteral("warning"), QStringLiteral("Unavailable"),
                    QStringLiteral("No secret service is running, so sign-in and your own keys cannot be kept. "
                                   "Dictation works without it."));
        break;
    }
    return rows;
}

QString OnboardingV2View::requestButtonTitle() const
{
    if (!accessibilityGranted_)
        return QStringLiteral("Grant Accessibility");
    if (!hotkeyGranted_)
        return QStringLiteral("Enable Hotkeys");
    if (!micGranted_)
        return QStringLiteral("Grant Microphone");
    return QStringLiteral("All Set");
}

// --- Trigger key --------------------------------------------------------------------------------

void OnboardingV2View::refreshFnSystemAction()
{
    // Numbers this read so that only the latest may store its result. If read 1 is still waiting
    // when read 2 starts, the counter is 2, and read 1 finds 1 != 2 on finishing and drops its
    // answer.
    const int generation = ++fnSystemActionReadGeneration_;
    // Forgets the old answer at once, so the row shows "Checking…" instead of a setting that may
    // have just been changed.
    fnSystemAction_.reset();
    Q_EMIT changed();
    if (!s_.readFnSystemAction)
        return;
    QPointer<OnboardingV2View> self(this);
    // Captures nothing on purpose: the lambda object dies when this method returns, while the
    // coroutine may still be suspended. Parameters are copied into the coroutine's frame and live
    // as long as it does; captures would not.
    auto read = [](QPointer<OnboardingV2View> self, QCoro::Task<FnSystemAction> task, int generation) -> QCoro::Task<void> {
        const FnSystemAction action = co_await std::move(task);
        // A slower, older read never overwrites a newer one.
        if (!self || self->fnSystemActionReadGeneration_ != generation)
            co_return;
        self->fnSystemAction_ = action;
        onboardingLog("⌨️").text(QStringLiteral("AppleFnUsageType=") + action.displayName());
        // The user may have moved on during the read, and a test must not start on another step.
        if (self->phase_ == OnboardingV2Phase::fnSetup) {
            const auto state = self->s_.verificationState();
            // A key in use elsewhere voids the test, even one already passed.
            if (action.kind != FnSystemAction::Kind::doNothing)
                self->s_.resetVerification();
            else if (state == HotkeyOnboardingVerificationState::idle || state == HotkeyOnboardingVerificationState::failedConflict)
                // The user's own key is checked; the check never rewrites it.
                self->s_.beginVerification(self->s_.currentHotkey());
        }
        Q_EMIT self->changed();
    };
    startDetached(read(self, s_.readFnSystemAction(), generation), QStringLiteral("trigger key setting read"));
}

void OnboardingV2View::openKeyboardSettings()
{
    s_.openKeyboardSettings();
}

// Tests again only while the setting is free; otherwise the old result is dropped and the row goes
// back to waiting for the key.
void OnboardingV2View::retryVerification()
{
    if (fnSettingFree())
        s_.beginVerification(s_.currentHotkey());
    else
        s_.resetVerification();
    Q_EMIT changed();
}

QString OnboardingV2View::fnSubtitle() const
{
    return QStringLiteral("Ploxen listens for %1 everywhere. No other shortcut on this desktop may use that key.")
        .arg(s_.triggerKeyName());
}

QVariantList OnboardingV2View::fnRows() const
{
    QVariantList rows;
    const bool free = fnSettingFree();
    QString settingDetail = QStringLiteral("Checking…");
    if (fnSystemAction_)
        settingDetail = free ? QStringLiteral("Free") : fnSystemAction_->displayName();
    // Three cases: free is complete, read but taken is a problem, and not read yet is pending.
    rows << row(QStringLiteral("Desktop shortcuts"),
                free ? QStringLiteral("complete") : (fnSystemAction_ ? QStringLiteral("problem") : QStringLiteral("pending")),
                settingDetail, QString());
    const auto state = s_.verificationState();
    // Stands until the setting is known to be free, whatever the verification state says.
    QString testDetail = QStringLiteral("Waiting for the key to be free");
    if (free) {
        switch (state) {
        case HotkeyOnboardingVerificationState::idle:
            testDetail = QStringLiteral("Ready to test");
            break;
        case HotkeyOnboardingVerificationState::pending:
            testDetail = QStringLiteral("Press and release %1").arg(s_.triggerKeyName());
            break;
        case HotkeyOnboardingVerificationState::verified:
            testDetail = QStringLiteral("Received");
            break;
        case HotkeyOnboardingVerificationState::failedConflict:
            testDetail = QStringLiteral("Try again");
            break;
        }
    }
    const bool complete = state == HotkeyOnboardingVerificationState::verified;
    const bool pending = free && state == HotkeyOnboardingVerificationState::pending;
    rows << row(QStringLiteral("Key press test"),
                complete ? QStringLiteral("complete") : (pending ? QStringLiteral("pending") : QStringLiteral("problem")),
                testDetail, QString());
    return rows;
}

QString OnboardingV2View::fnTestText() const
{
    if (!fnVerified())
        return QStringLiteral("Press and release %1 once.").arg(s_.triggerKeyName());
    // A key sent by a program passes the test too, but the text says so, since it does not show
    // that a physical key press arrives.
    if (s_.verificationKeyFromProgram())
        return QStringLiteral("%1 received from a program, as a remote or virtual desktop sends keys — you're ready.")
            .arg(s_.triggerKeyName());
    return QStringLiteral("%1 received — you're ready.").arg(s_.triggerKeyName());
}

// Offered only after a failed test with the key now free, where retryVerification() starts a new
// test rather than just resetting.
bool OnboardingV2View::fnShowsRetry() const
{
    return fnSettingFree() && s_.verificationState() == HotkeyOnboardingVerificationState::failedConflict;
}

QString OnboardingV2View::commandChord() const
{
    return ShortcutCaptions::chord(fnKeyName(), HotkeyType::control);
}

QString OnboardingV2View::meetingChord() const
{
    return ShortcutCaptions::chord(fnKeyName(), HotkeyType::shift);
}

}  // namespace ploxen
