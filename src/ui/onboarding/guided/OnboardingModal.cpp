#include "ui/onboarding/guided/OnboardingModal.h"

#include <QPointer>

namespace ploxen {

OnboardingModal::OnboardingModal(Services services, QObject* parent)
    : QObject(parent)
    , s_(std::move(services))
{
    if (!s_.scheduler)
        s_.scheduler = &Scheduler::main();
}

OnboardingModal::~OnboardingModal()
{
    // The screen's own removal resets the check (disappear); at quit the services may be gone.
    cancelTimeout();
}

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
    shown_ = true;
    micGranted_ = s_.microphonePresent();
    updateTriggerVerificationLifecycle();
    remakeDemo();
    Q_EMIT changed();
}

void OnboardingModal::remakeDemo()
{
    // A demo ends with its step: its pending steps go with it.
    delete demo_.data();
    if (const auto script = DemoScript::scriptFor(step_))
        demo_ = new DemoScript(*script, *s_.scheduler, this);
    // The engines' step likewise; a run it started goes on in the services.
    if (engine_)
        engine_->deleteLater();
    engine_.clear();
    if (step_ == OnboardingStep::transcription && s_.engines && shown_) {
        QPointer<OnboardingModal> self(this);
        engine_ = new OnboardingV2Engine(*s_.engines, engineShared_, [self] {
            if (self)
                Q_EMIT self->changed();
        }, this);
        engine_->appear();
    }
}

void OnboardingModal::disappear()
{
    if (!shown_)
        return;
    shown_ = false;
    cancelTimeout();
    delete demo_.data();
    if (engine_)
        engine_->deleteLater();
    engine_.clear();
    s_.resetVerification();
}

void OnboardingModal::cancelTimeout()
{
    timeout_.cancel();
    timeout_ = TimerHandle();
}

void OnboardingModal::restartTriggerVerification(HotkeyType key)
{
    cancelTimeout();
    s_.beginVerification(key);
    QPointer<OnboardingModal> self(this);
    timeout_ = s_.scheduler->schedule(kTriggerVerificationTimeout, [self] {
        if (!self)
            return;
        self->timeout_ = TimerHandle();
        self->s_.failVerificationIfPending();
        Q_EMIT self->changed();
    });
}

void OnboardingModal::updateTriggerVerificationLifecycle()
{
    cancelTimeout();
    // The user's own key is checked as it is stored: the check never rewrites it.
    if (step_ == OnboardingStep::triggerVerification)
        restartTriggerVerification(s_.hotkey());
    else
        s_.resetVerification();
}

void OnboardingModal::setStep(OnboardingStep step)
{
    if (step == step_)
        return;
    step_ = step;
    updateTriggerVerificationLifecycle();
    remakeDemo();
    Q_EMIT changed();
}

void OnboardingModal::back()
{
    if (const auto previous = OnboardingSteps::fromRawValue(int(step_) - 1))
        setStep(*previous);
}

void OnboardingModal::skip()
{
    if (showsSkip())
        setStep(OnboardingStep::complete);
}

void OnboardingModal::advanceStep()
{
    if (!canContinueCurrentStep())
        return;
    if (const auto next = OnboardingSteps::fromRawValue(int(step_) + 1))
        setStep(*next);
}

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

void OnboardingModal::switchToAlt()
{
    s_.setHotkey(HotkeyType::option);
    restartTriggerVerification(HotkeyType::option);
    Q_EMIT changed();
}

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

void OnboardingModal::refresh()
{
    micGranted_ = s_.microphonePresent();
    Q_EMIT changed();
}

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
        return QStringLiteral("Ready to test %1.").arg(keyName());
    case HotkeyOnboardingVerificationState::pending:
        return QStringLiteral("Press and release %1 once.").arg(keyName());
    case HotkeyOnboardingVerificationState::verified:
        return QStringLiteral("%1 works. You're ready.").arg(keyName());
    case HotkeyOnboardingVerificationState::failedConflict:
        return QStringLiteral("%1 didn't reach Tuskel. Another shortcut may use it: retry, or use Alt instead.").arg(keyName());
    }
    return {};
}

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

}  // namespace ploxen
