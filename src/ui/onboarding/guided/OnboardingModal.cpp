/*
 * Drives the guided setup from step to step and ties to the current step what belongs to it: the
 * trigger key check with its timeout, the typed demo, the local model setup and two orb
 * animations. back(), skip() and advanceStep() all go through setStep(), which brings these parts
 * in line before it emits changed(). appear() and disappear() bracket a showing; the loops and the
 * model setup exist only between them. Settings, key check and readiness are reached through the
 * functions in s_, and timers run on its scheduler.
 */
#include "ui/onboarding/guided/OnboardingModal.h"

#include "settings/ShortcutCaptions.h"

#include <QPointer>
#include <QRandomGenerator>
#include <QVariantMap>

#include <algorithm>

#include <cmath>

namespace ploxen {

OnboardingModal::OnboardingModal(Services services, QObject* parent)
    : QObject(parent)
    , s_(std::move(services))
{
    if (!s_.scheduler)
        s_.scheduler = &Scheduler::main();
    // bounded(1000001) yields 0 to 1000000, so the quotient covers 0.0 to 1.0 with both ends
    // included; 500000 gives 0.5.
    if (!s_.uniform)
        s_.uniform = [] { return double(QRandomGenerator::global()->bounded(1000001)) / 1000000.0; };
}

OnboardingModal::~OnboardingModal()
{
    // The screen's own removal resets the check (disappear); at quit the services may be gone.
    cancelTimeout();
    heroLoop_.cancel();
    flickerLoop_.cancel();
}

// Works on its own copy and replaces each "Fn", matching case: with the caption "Right Ctrl",
// "Press Fn" becomes "Press Right Ctrl". A text that held these letters inside a word would be
// changed there too.
QString OnboardingModal::withKeyName(QString text) const
{
    // The texts name Fn (only ever as the key); here fn is the key this keyboard uses for it.
    return text.replace(QStringLiteral("Fn"), s_.keyCaption(HotkeyType::fn));
}

QStringList OnboardingModal::exampleCommands() const
{
    QStringList out;
    for (const QString& line : OnboardingSteps::exampleCommands(step_))
        out << withKeyName(line);
    return out;
}

// A step without instructions gives an empty list. value_or() returns the list by value, so the
// loop does not refer into the temporary optional.
QStringList OnboardingModal::howTo() const
{
    QStringList out;
    for (const QString& line : OnboardingSteps::howToInstructions(step_).value_or(QStringList()))
        out << withKeyName(line);
    return out;
}

void OnboardingModal::appear()
{
    if (shown_)
        return;
    // Set before the calls below, because remakeDemo() and updateLoops() test it. The kept failure
    // must likewise be cleared before remakeDemo(), whose model setup skips the recognizer while
    // one is kept.
    shown_ = true;
    micGranted_ = s_.microphonePresent();
    // A failure kept from an earlier showing is tried again now.
    localShared_->transcriptionModelError.reset();
    updateTriggerVerificationLifecycle();
    remakeDemo();
    updateLoops();
    Q_EMIT changed();
}

// Can be called at any time: a loop that already runs is left as it is, so the orb does not jump
// back to its start. A valid handle is the mark of a running loop, which is why stopping one also
// empties its handle.
void OnboardingModal::updateLoops()
{
    const bool hero = shown_ && step_ == OnboardingStep::welcome;
    const bool flicker = shown_ && step_ == OnboardingStep::permissions;
    if (!hero) {
        heroLoop_.cancel();
        heroLoop_ = TimerHandle();
    } else if (!heroLoop_.isValid()) {
        // Each showing of the orb starts from rest.
        heroPhase_ = 0.0;
        heroLevel_ = 0.18;
        heroTick();
        Q_EMIT levelsChanged();
    }
    if (!flicker) {
        flickerLoop_.cancel();
        flickerLoop_ = TimerHandle();
    } else if (!flickerLoop_.isValid()) {
        flickerTick();
    }
}

// Schedules the next step of the welcome orb's breath: the level follows a sine wave between 0.16
// and 0.38.
void OnboardingModal::heroTick()
{
    QPointer<OnboardingModal> self(this);
    heroLoop_ = s_.scheduler->schedule(kHeroTick, [self] {
        if (!self)
            return;
        self->heroPhase_ += 0.22;
        // The sine is moved from -1..1 to 0..1, then scaled by 0.22 and raised by 0.16. The first
        // tick, at phase 0.22, gives about 0.29.
        self->heroLevel_ = (std::sin(self->heroPhase_) + 1.0) * 0.5 * 0.22 + 0.16;
        Q_EMIT self->levelsChanged();
        self->heroTick();
    });
}

// Each tick schedules the next, so cancelling the current handle ends the chain. The first new
// level comes one interval after the start.
void OnboardingModal::flickerTick()
{
    QPointer<OnboardingModal> self(this);
    flickerLoop_ = s_.scheduler->schedule(kFlickerTick, [self] {
        if (!self)
            return;
        // The clamp keeps the level within 0.3 to 0.8 even if an injected source leaves its range;
        // a draw of 0.5 gives 0.55.
        self->permissionsOrbLevel_ = 0.3 + 0.5 * std::clamp(self->s_.uniform(), 0.0, 1.0);
        Q_EMIT self->levelsChanged();
        self->flickerTick();
    });
}

// Rebuilds the children for step_, so step_ must be set before the call. A step without a script
// gets no demo.
void OnboardingModal::remakeDemo()
{
    // A demo ends with its step: its pending steps go with it.
    delete demo_.data();
    if (const auto script = DemoScript::scriptFor(step_))
        demo_ = new DemoScript(*script, *s_.scheduler, this);
    // The model step likewise; a preparation it started goes on in the services.
    if (localSetup_)
        localSetup_->deleteLater();
    // deleteLater() destroys the old step only once control is back in the event loop, so the
    // pointer is emptied now to keep it from being used meanwhile.
    localSetup_.clear();
    // Unlike the demo, the model setup is made only while the modal shows, since making it starts
    // a preparation. A step chosen earlier gets it when appear() calls this again.
    if (step_ == OnboardingStep::transcription && s_.engines && shown_) {
        // The callback can run after the modal is gone, because a recognizer preparation outlives
        // the step that began it; hence the guarded pointer.
        QPointer<OnboardingModal> self(this);
        LocalModelsSetupStep::Route route;
        route.transcriptionRunsLocally = s_.transcriptionRunsLocally;
        route.localModelNeeded = s_.localModelNeeded;
        localSetup_ = new LocalModelsSetupStep(*s_.engines, localShared_, std::move(route), [self] {
            if (self)
                Q_EMIT self->changed();
        }, this);
        // Connected before appear(), so changes made by the first pass already reach the view.
        connect(localSetup_, &LocalModelsSetupStep::changed, this, &OnboardingModal::changed);
        localSetup_->appear();
    }
}

// step_ is kept, so the next showing resumes where this one ended. shown_ goes false before
// updateLoops(), which therefore stops both loops.
void OnboardingModal::disappear()
{
    if (!shown_)
        return;
    shown_ = false;
    cancelTimeout();
    delete demo_.data();
    if (localSetup_)
        localSetup_->deleteLater();
    localSetup_.clear();
    updateLoops();
    s_.resetVerification();
}

void OnboardingModal::cancelTimeout()
{
    timeout_.cancel();
    timeout_ = TimerHandle();
}

// The earlier timeout is cancelled first, or it could fail the check that begins here before its
// time is up.
void OnboardingModal::restartTriggerVerification(HotkeyType key)
{
    cancelTimeout();
    s_.beginVerification(key);
    QPointer<OnboardingModal> self(this);
    timeout_ = s_.scheduler->schedule(kTriggerVerificationTimeout, [self] {
        if (!self)
            return;
        // The timer has fired, so its handle is dropped before the host is told.
        self->timeout_ = TimerHandle();
        self->s_.failVerificationIfPending();
        Q_EMIT self->changed();
    });
}

// Entering the check step begins a check, any other step resets it. The cancel above the branch is
// needed for the second case, as restartTriggerVerification() does its own.
void OnboardingModal::updateTriggerVerificationLifecycle()
{
    cancelTimeout();
    // The user's own key is checked as it is stored: the check never rewrites it.
    if (step_ == OnboardingStep::triggerVerification)
        restartTriggerVerification(s_.hotkey());
    else
        s_.resetVerification();
}

// Choosing the current step again does nothing, so a running check keeps its remaining time. step_
// changes first because the three helpers read it, and changed() comes last so the view finds them
// all up to date.
void OnboardingModal::setStep(OnboardingStep step)
{
    if (step == step_)
        return;
    step_ = step;
    updateTriggerVerificationLifecycle();
    remakeDemo();
    updateLoops();
    Q_EMIT changed();
}

// If no step has the next lower number, the optional is empty and the step stays.
void OnboardingModal::back()
{
    if (const auto previous = OnboardingSteps::fromRawValue(int(step_) - 1))
        setStep(*previous);
}

// Goes straight to the last step without asking canContinueCurrentStep(). Completion is still not
// recorded; that takes primaryAction() there.
void OnboardingModal::skip()
{
    if (showsSkip())
        setStep(OnboardingStep::complete);
}

// The condition is tested here as well, so a step cannot be left forwards by a call that bypasses
// a disabled button.
void OnboardingModal::advanceStep()
{
    if (!canContinueCurrentStep())
        return;
    if (const auto next = OnboardingSteps::fromRawValue(int(step_) + 1))
        setStep(*next);
}

// Before the last step this only advances. On it, completion is stored before the notice is
// posted, so a listener that looks finds it recorded, and closing comes last because the host may
// take the modal down.
void OnboardingModal::primaryAction()
{
    if (step_ != OnboardingStep::complete) {
        advanceStep();
        return;
    }
    cancelTimeout();
    s_.resetVerification();
    s_.setHasCompletedOnboarding();
    s_.post(QStringLiteral("tuskelOnboardingDidComplete"));
    s_.close();
}

void OnboardingModal::closeModal()
{
    // Closing records nothing; the check ends with the modal.
    cancelTimeout();
    s_.resetVerification();
    s_.close();
}

void OnboardingModal::retryTriggerVerification()
{
    restartTriggerVerification(s_.hotkey());
    Q_EMIT changed();
}

// The new key is stored before its check begins, so texts that ask s_.hotkey() already speak of
// the key being checked.
void OnboardingModal::switchToAlt()
{
    s_.setHotkey(HotkeyType::option);
    restartTriggerVerification(HotkeyType::option);
    Q_EMIT changed();
}

// An unknown name or the key already in use changes nothing, so picking the same key does not
// restart its check; retryTriggerVerification() does that. Away from the check step the key is
// only stored.
void OnboardingModal::chooseTriggerKey(const QString& raw)
{
    const std::optional<HotkeyType> key = hotkeyTypeFromString(raw);
    if (!key || *key == s_.hotkey())
        return;
    s_.setHotkey(*key);
    if (step_ == OnboardingStep::triggerVerification)
        restartTriggerVerification(*key);
    Q_EMIT changed();
}

// Compares nothing: on the check step each call starts the check over with a full timeout.
void OnboardingModal::hotkeyChanged()
{
    if (step_ == OnboardingStep::triggerVerification)
        restartTriggerVerification(s_.hotkey());
    Q_EMIT changed();
}

void OnboardingModal::requestMicrophonePermission()
{
    // No permission dialog here: a missing microphone is fixed in the sound settings.
    micGranted_ = s_.microphonePresent();
    if (!micGranted_)
        s_.openSoundSettings();
    Q_EMIT changed();
}

// The permissions step goes by the stored micGranted_, so a microphone plugged in later enables
// Continue only after this, requestMicrophonePermission() or a new showing has looked again.
void OnboardingModal::refresh()
{
    micGranted_ = s_.microphonePresent();
    Q_EMIT changed();
}

// An engine the route does not use counts as ready: with cloud transcription only the local model
// can hold the step back. The check step lets through nothing but a verified key, so idle and
// pending block it too.
bool OnboardingModal::canContinueCurrentStep() const
{
    switch (step_) {
    case OnboardingStep::permissions:
        return micGranted_;
    case OnboardingStep::transcription:
        // Only what the user's route uses is waited for.
        return (!s_.transcriptionRunsLocally() || s_.transcriptionReady()) && (!s_.localModelNeeded() || s_.localModelReady());
    case OnboardingStep::triggerVerification:
        return s_.verificationState() == HotkeyOnboardingVerificationState::verified;
    default:
        return true;
    }
}

QString OnboardingModal::verificationText() const
{
    switch (s_.verificationState()) {
    case HotkeyOnboardingVerificationState::idle:
    case HotkeyOnboardingVerificationState::pending:
        return QStringLiteral("Waiting for your trigger test");
    case HotkeyOnboardingVerificationState::verified:
        return QStringLiteral("%1 is verified on this computer").arg(keyName());
    case HotkeyOnboardingVerificationState::failedConflict:
        return QStringLiteral("This trigger still looks conflicted");
    }
    return {};
}

QString OnboardingModal::verificationMessage() const
{
    switch (s_.verificationState()) {
    case HotkeyOnboardingVerificationState::idle:
    case HotkeyOnboardingVerificationState::pending:
        return withKeyName(QStringLiteral("Press and release the selected trigger once now. We only keep Fn if Ploxen can own it cleanly."));
    case HotkeyOnboardingVerificationState::verified:
        if (s_.verificationKeyFromProgram())
            return QStringLiteral("Nice. Ploxen saw a clean press and release, so you can continue with this trigger. It came from a "
                                  "program, as a remote or virtual desktop sends keys.");
        return QStringLiteral("Nice. Ploxen saw a clean press and release, so you can continue with this trigger.");
    case HotkeyOnboardingVerificationState::failedConflict:
        // Only this failure text names Fn and so needs withKeyName(); the general one fits
        // whichever other key is set.
        if (s_.hotkey() == HotkeyType::fn)
            return withKeyName(QStringLiteral("Fn still looks shared with the desktop or another app. Remove its keyboard shortcut, or "
                                              "switch to Alt right now."));
        return QStringLiteral("That trigger did not verify cleanly yet. Retry once, or pick a different trigger.");
    }
    return {};
}

QString OnboardingModal::verificationTone() const
{
    switch (s_.verificationState()) {
    case HotkeyOnboardingVerificationState::verified: return QStringLiteral("accent");
    case HotkeyOnboardingVerificationState::failedConflict: return QStringLiteral("yellow");
    default: return QStringLiteral("blue");
    }
}

// "value" is the form chooseTriggerKey() reads back, "title" the key's name on this keyboard.
QVariantList OnboardingModal::triggerKeys() const
{
    QVariantList keys;
    for (const HotkeyType key : allHotkeyTypes())
        keys << QVariantMap{{QStringLiteral("value"), toString(key)}, {QStringLiteral("title"), s_.keyCaption(key)}};
    return keys;
}

QString OnboardingModal::triggerStepSubtitle() const
{
    return withKeyName(QStringLiteral("We start with Fn because it feels the most natural, but we do not want your desktop or your "
                                      "browser sharing it."));
}

QString OnboardingModal::fixPathText() const
{
    return withKeyName(QStringLiteral("Fix path: your desktop's Settings > Keyboard > Shortcuts: no shortcut on Fn"));
}

// With Fn the switch is offered in every state, with another key only after a failed check: Shift
// while pending gives false.
bool OnboardingModal::offersAlt() const
{
    return s_.hotkey() == HotkeyType::fn || s_.verificationState() == HotkeyOnboardingVerificationState::failedConflict;
}

// Uses the same two conditions as the transcription case of canContinueCurrentStep(). They must
// change together, or this text could announce Continue while the step still refuses it.
QString OnboardingModal::readinessText() const
{
    const bool transcription = !s_.transcriptionRunsLocally() || s_.transcriptionReady();
    const bool model = !s_.localModelNeeded() || s_.localModelReady();
    if (transcription && model)
        return QStringLiteral("Everything your setup uses is ready. Continue is enabled.");
    if (!transcription && !model)
        return QStringLiteral("Local transcription and the local model are still getting ready.");
    if (!transcription)
        return QStringLiteral("Local transcription is still getting ready.");
    return QStringLiteral("The local model is still getting ready.");
}

QString OnboardingModal::commandChord() const
{
    return ShortcutCaptions::chord(fnKeyName(), HotkeyType::control);
}

// Built from the same two keys as commandChord(), so a change of the command shortcut has to be
// made in both.
QString OnboardingModal::commandModifierKey() const
{
    return ShortcutCaptions::chordModifier(fnKeyName(), HotkeyType::control);
}

QString OnboardingModal::meetingChord() const
{
    return ShortcutCaptions::chord(fnKeyName(), HotkeyType::shift);
}

}  // namespace ploxen
