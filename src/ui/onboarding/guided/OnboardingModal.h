#pragma once

// The guided onboarding modal: the fifteen-step tour shown when onboarding is opened again after
// it was completed and the setup flow is not chosen. Its footer moves between steps (Back,
// Continue, Skip and a close on every step, so nobody is held), the permissions and model steps
// wait for what they need, and the trigger step checks the user's own key with a 4 s time-out
// without ever rewriting it. "Get Started" records completion. Main thread.

#include "input/HotkeyOnboardingVerificationState.h"
#include "platform/Scheduler.h"
#include "settings/HotkeyType.h"
#include "ui/onboarding/guided/DemoScript.h"
#include "ui/onboarding/guided/LocalModelsSetupStep.h"
#include "ui/onboarding/guided/OnboardingStep.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <memory>

namespace ploxen {

class OnboardingModal final : public QObject {
    Q_OBJECT
    Q_PROPERTY(int step READ stepValue NOTIFY changed)
    Q_PROPERTY(int stepCount READ stepCount CONSTANT)
    // "Step 4 of 15".
    Q_PROPERTY(QString stepCaption READ stepCaption NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    Q_PROPERTY(QString description READ description NOTIFY changed)
    Q_PROPERTY(QString triggerMethod READ triggerMethod NOTIFY changed)
    Q_PROPERTY(QStringList exampleCommands READ exampleCommands NOTIFY changed)
    Q_PROPERTY(QStringList howTo READ howTo NOTIFY changed)
    Q_PROPERTY(bool showsBack READ showsBack NOTIFY changed)
    Q_PROPERTY(bool showsSkip READ showsSkip NOTIFY changed)
    Q_PROPERTY(QString primaryTitle READ primaryTitle NOTIFY changed)
    Q_PROPERTY(bool canContinue READ canContinueCurrentStep NOTIFY changed)
    Q_PROPERTY(bool micGranted READ micGranted NOTIFY changed)
    Q_PROPERTY(QString verificationText READ verificationText NOTIFY changed)
    Q_PROPERTY(QString verificationState READ verificationStateName NOTIFY changed)
    // The trigger step: the keys to choose from ({value, title}, in the keys' order), the chosen
    // one, and its check's card: message, colour ("blue", "accent", "yellow"), the fix path, and
    // whether the switch to Alt is offered.
    Q_PROPERTY(QVariantList triggerKeys READ triggerKeys CONSTANT)
    Q_PROPERTY(QString selectedTriggerKey READ selectedTriggerKey NOTIFY changed)
    Q_PROPERTY(QString triggerStepSubtitle READ triggerStepSubtitle NOTIFY changed)
    Q_PROPERTY(QString verificationMessage READ verificationMessage NOTIFY changed)
    Q_PROPERTY(QString verificationTone READ verificationTone NOTIFY changed)
    Q_PROPERTY(bool showsFixPath READ showsFixPath NOTIFY changed)
    Q_PROPERTY(QString fixPathText READ fixPathText NOTIFY changed)
    Q_PROPERTY(bool offersAlt READ offersAlt NOTIFY changed)
    Q_PROPERTY(QString readinessText READ readinessText NOTIFY changed)
    Q_PROPERTY(QString keyName READ keyName NOTIFY changed)
    Q_PROPERTY(QString fnKeyName READ fnKeyName NOTIFY changed)
    // The trigger key with Ctrl (commands) and with Shift (meetings), as a chord reads.
    Q_PROPERTY(QString commandChord READ commandChord NOTIFY changed)
    Q_PROPERTY(QString meetingChord READ meetingChord NOTIFY changed)
    // The key held with the trigger key for commands, as that chord names it ("Left Ctrl" beside
    // Right Ctrl): the demos draw the chord as two key caps.
    Q_PROPERTY(QString commandModifierKey READ commandModifierKey NOTIFY changed)
    // The step's self-running demonstration, made afresh each time the step is shown; null for the
    // steps without one.
    Q_PROPERTY(QObject* demo READ demo NOTIFY changed)
    // The model step's choice of local model and its preparation, made afresh each time the step
    // shows; null elsewhere or where no engines are offered.
    Q_PROPERTY(QObject* localSetup READ localSetup NOTIFY changed)
    // The welcome's orb breathing (0.16 to 0.38, a step every 0.15 s) and the microphone step's
    // flickering orb (0.3 to 0.8, every 0.1 s); each runs only while its step shows.
    Q_PROPERTY(double heroLevel READ heroLevel NOTIFY levelsChanged)
    Q_PROPERTY(double permissionsOrbLevel READ permissionsOrbLevel NOTIFY levelsChanged)

public:
    struct Services {
        Scheduler* scheduler = nullptr;
        std::function<bool()> microphonePresent = [] { return false; };
        std::function<void()> openSoundSettings = [] {};
        std::function<HotkeyType()> hotkey = [] { return HotkeyType::fn; };
        // The user's own choice of key (the switch to Alt); the modal never sets it otherwise.
        std::function<void(HotkeyType)> setHotkey = [](HotkeyType) {};
        std::function<QString(HotkeyType)> keyCaption = [](HotkeyType key) { return toString(key); };
        std::function<HotkeyOnboardingVerificationState()> verificationState = [] { return HotkeyOnboardingVerificationState::idle; };
        // The check's key came from a program (a remote or virtual desktop sends keys that way).
        std::function<bool()> verificationKeyFromProgram = [] { return false; };
        std::function<void(HotkeyType)> beginVerification = [](HotkeyType) {};
        std::function<void()> resetVerification = [] {};
        std::function<void()> failVerificationIfPending = [] {};
        // The models the user's route needs: transcription only when it runs on this computer, the
        // local model only when local AI is on.
        std::function<bool()> transcriptionRunsLocally = [] { return true; };
        std::function<bool()> transcriptionReady = [] { return false; };
        std::function<bool()> localModelNeeded = [] { return true; };
        std::function<bool()> localModelReady = [] { return false; };
        // The engines behind the model step's preparation; none: the step only reports readiness.
        EngineSetupServices* engines = nullptr;
        // A number drawn evenly from 0 to 1, both included.
        std::function<double()> uniform;
        std::function<void()> setHasCompletedOnboarding = [] {};
        std::function<void(const QString& name)> post = [](const QString&) {};
        std::function<void()> close = [] {};
    };

    static constexpr Duration kTriggerVerificationTimeout = std::chrono::seconds(4);
    static constexpr Duration kHeroTick = std::chrono::milliseconds(150);
    static constexpr Duration kFlickerTick = std::chrono::milliseconds(100);

    explicit OnboardingModal(Services services, QObject* parent = nullptr);
    ~OnboardingModal() override;

    Q_INVOKABLE void appear();
    Q_INVOKABLE void disappear();
    Q_INVOKABLE void back();
    Q_INVOKABLE void skip();
    Q_INVOKABLE void advanceStep();
    Q_INVOKABLE void primaryAction();
    Q_INVOKABLE void closeModal();
    Q_INVOKABLE void retryTriggerVerification();
    Q_INVOKABLE void switchToAlt();
    // The user picked another trigger key (a raw value); its check starts over.
    Q_INVOKABLE void chooseTriggerKey(const QString& raw);
    Q_INVOKABLE void requestMicrophonePermission();
    // The stored trigger key or the check's state changed, a device came or went.
    Q_INVOKABLE void refresh();
    void hotkeyChanged();

    OnboardingStep step() const { return step_; }
    int stepValue() const { return int(step_); }
    int stepCount() const { return OnboardingSteps::kCount; }
    QString stepCaption() const { return QStringLiteral("Step %1 of %2").arg(int(step_) + 1).arg(OnboardingSteps::kCount); }
    QString title() const { return withKeyName(OnboardingSteps::title(step_)); }
    QString subtitle() const { return withKeyName(OnboardingSteps::subtitle(step_)); }
    QString description() const { return withKeyName(OnboardingSteps::description(step_)); }
    QString triggerMethod() const { return withKeyName(OnboardingSteps::triggerMethod(step_)); }
    QStringList exampleCommands() const;
    QStringList howTo() const;
    bool showsBack() const { return step_ != OnboardingStep::welcome; }
    bool showsSkip() const { return step_ != OnboardingStep::complete; }
    QString primaryTitle() const { return step_ == OnboardingStep::complete ? QStringLiteral("Get Started") : QStringLiteral("Continue"); }
    bool canContinueCurrentStep() const;
    bool micGranted() const { return micGranted_; }
    // The card's title.
    QString verificationText() const;
    QString verificationStateName() const { return toString(s_.verificationState()); }
    QVariantList triggerKeys() const;
    QString selectedTriggerKey() const { return toString(s_.hotkey()); }
    QString triggerStepSubtitle() const;
    QString verificationMessage() const;
    QString verificationTone() const;
    bool showsFixPath() const { return s_.hotkey() == HotkeyType::fn; }
    QString fixPathText() const;
    bool offersAlt() const;
    QString readinessText() const;
    QString keyName() const { return s_.keyCaption(s_.hotkey()); }
    // The key standing for fn, as the shortcuts name it.
    QString fnKeyName() const { return s_.keyCaption(HotkeyType::fn); }
    QString commandChord() const;
    QString meetingChord() const;
    QString commandModifierKey() const;
    bool hasArmedTimeout() const { return timeout_.isValid(); }
    QObject* demo() const { return demo_; }
    LocalModelsSetupStep* localSetup() const { return localSetup_; }
    double heroLevel() const { return heroLevel_; }
    double permissionsOrbLevel() const { return permissionsOrbLevel_; }
    bool heroLoopRunning() const { return heroLoop_.isValid(); }
    bool flickerLoopRunning() const { return flickerLoop_.isValid(); }

Q_SIGNALS:
    void changed();
    void levelsChanged();

private:
    void setStep(OnboardingStep step);
    void updateTriggerVerificationLifecycle();
    void restartTriggerVerification(HotkeyType key);
    void cancelTimeout();
    QString withKeyName(QString text) const;
    void remakeDemo();
    // Starts the loop of the step shown (none elsewhere) and stops the others.
    void updateLoops();
    void heroTick();
    void flickerTick();

    Services s_;
    OnboardingStep step_ = OnboardingStep::welcome;
    bool micGranted_ = false;
    bool shown_ = false;
    TimerHandle timeout_;
    QPointer<DemoScript> demo_;
    std::shared_ptr<LocalSetupShared> localShared_ = std::make_shared<LocalSetupShared>();
    QPointer<LocalModelsSetupStep> localSetup_;
    double heroPhase_ = 0.0;
    double heroLevel_ = 0.18;
    double permissionsOrbLevel_ = 0.5;
    TimerHandle heroLoop_;
    TimerHandle flickerLoop_;
};

}  // namespace ploxen
