#pragma once

// The first-run setup: a card over the dimmed main window that walks a new user through six
// phases (welcome, permissions, the trigger key, the engines, a tour, a celebration), holds the
// user in a phase until its requirement is met, offers the cloud when on-device transcription
// cannot be made ready, and records completion. It owns what must outlive the phase screens (the
// checks, the key's system action, the engine step's shared state); each phase screen is made
// afresh. The desktop's checks and actions come in through `Services`. Main thread.

#include "input/FnSystemAction.h"
#include "input/HotkeyInputState.h"
#include "input/HotkeyOnboardingVerificationState.h"
#include "platform/Scheduler.h"
#include "settings/HotkeyType.h"
#include "ui/onboarding/setup/OnboardingV2Engine.h"

#include <QObject>
#include <QPointer>
#include <QSize>
#include <QVariantList>

#include <qcoro6/qcoro/qcorotask.h>

#include <functional>
#include <memory>

namespace ploxen {

enum class OnboardingV2Phase { welcome = 0, permissions, fnSetup, engineSetup, discover, celebration };

namespace OnboardingV2Phases {
inline constexpr int kCount = 6;
std::optional<OnboardingV2Phase> fromRawValue(int raw);
bool isHardGate(OnboardingV2Phase phase);
bool canSkip(OnboardingV2Phase phase);
// The card's size in a window area of `available`: never below 700 × 620, never above 920 × 770.
QSize cardSize(QSize available);
}  // namespace OnboardingV2Phases

// Whether the trigger key can be heard everywhere on this desktop.
enum class HotkeyCaptureCheck {
    noX11,            // not an X11 session: global keys need X11
    listenerStopped,  // the XInput2 listener is not running
    awaitingAccessibility,  // the listener runs, but the trigger key waits for the accessibility step
    localOnly,        // keys reach only the application's own windows
    ready,            // the listener hears keys system-wide
    fnConflict,       // heard system-wide, but the trigger key is contended
};

// What the permissions step tells the user about the trigger key, from the session, whether the
// key listener runs, and the hotkey manager's state.
HotkeyCaptureCheck hotkeyCaptureCheck(bool x11Session, bool listenerRunning, HotkeyInputState state);

// What the desktop's keyring answered: still checking, keeps secrets, waits for the user to
// answer a prompt of its own (checked again when they do), refused, or not there.
enum class SecretStoreCheck { checking, available, waitingForUser, refused, noKeyring, unavailable };

class OnboardingV2View final : public QObject {
    Q_OBJECT
    Q_PROPERTY(int phase READ phaseValue NOTIFY changed)
    // The keyboard was on a control of the step that goes (a model's download, the sign-in): it
    // goes on to the primary button once the step's wait is over. Set by the step's view, kept
    // here as the view is made again; a phase change clears it.
    Q_PROPERTY(bool primaryTakesFocus READ primaryTakesFocus WRITE setPrimaryTakesFocus NOTIFY primaryTakesFocusChanged)
    Q_PROPERTY(bool movingForward READ movingForward NOTIFY changed)
    Q_PROPERTY(bool showsBack READ showsBack NOTIFY changed)
    Q_PROPERTY(bool showsSkip READ showsSkip NOTIFY changed)
    Q_PROPERTY(bool showsClose READ showsClose NOTIFY changed)
    Q_PROPERTY(QString primaryTitle READ primaryTitle NOTIFY changed)
    Q_PROPERTY(bool primaryEnabled READ primaryEnabled NOTIFY changed)
    Q_PROPERTY(QString notice READ notice NOTIFY changed)
    // Permissions
    Q_PROPERTY(QString permissionsTitle READ permissionsTitle NOTIFY changed)
    Q_PROPERTY(QString permissionsSubtitle READ permissionsSubtitle NOTIFY changed)
    Q_PROPERTY(QVariantList permissionRows READ permissionRows NOTIFY changed)
    Q_PROPERTY(bool allGranted READ allGranted NOTIFY changed)
    Q_PROPERTY(bool hotkeyConflictLikely READ hotkeyConflictLikely NOTIFY changed)
    Q_PROPERTY(QString requestButtonTitle READ requestButtonTitle NOTIFY changed)
    // Trigger key
    Q_PROPERTY(QString fnKeyName READ fnKeyName NOTIFY changed)
    // False once the setup went on without a speech model or cloud transcription, or while nobody
    // is signed in (nothing is recorded for nobody): the last step then does not promise that the
    // trigger key starts a dictation, and says what is still needed.
    Q_PROPERTY(bool dictationReady READ dictationReady NOTIFY changed)
    Q_PROPERTY(QString celebrationTitle READ celebrationTitle NOTIFY changed)
    Q_PROPERTY(QString celebrationSubtitle READ celebrationSubtitle NOTIFY changed)
    // The last step offers the sign-in dictation still waits for.
    Q_PROPERTY(bool offersSignIn READ offersSignIn NOTIFY changed)
    // The trigger key with Ctrl (commands) and with Shift (meetings), as a chord reads.
    Q_PROPERTY(QString commandChord READ commandChord NOTIFY changed)
    Q_PROPERTY(QString meetingChord READ meetingChord NOTIFY changed)
    Q_PROPERTY(QString fnSubtitle READ fnSubtitle NOTIFY changed)
    Q_PROPERTY(bool fnSettingFree READ fnSettingFree NOTIFY changed)
    Q_PROPERTY(bool fnActionKnown READ fnActionKnown NOTIFY changed)
    Q_PROPERTY(QVariantList fnRows READ fnRows NOTIFY changed)
    Q_PROPERTY(QString fnTestText READ fnTestText NOTIFY changed)
    Q_PROPERTY(bool fnVerified READ fnVerified NOTIFY changed)
    Q_PROPERTY(bool fnShowsRetry READ fnShowsRetry NOTIFY changed)
    // Engines
    Q_PROPERTY(QObject* engine READ engine NOTIFY engineChanged)

public:
    struct Services {
        Scheduler* scheduler = nullptr;
        // Accessibility: the bus's switch, turned on over D-Bus (else the desktop's panel opens).
        std::function<bool()> accessibilityEnabled = [] { return false; };
        std::function<void()> beginAccessibilityApproval = [] {};
        std::function<HotkeyCaptureCheck()> hotkeyCapture = [] { return HotkeyCaptureCheck::noX11; };
        std::function<void()> openInputSettings = [] {};
        // A microphone is present; opening the sound settings is the way to fix it.
        std::function<bool()> microphonePresent = [] { return false; };
        std::function<void()> openSoundSettings = [] {};
        std::function<SecretStoreCheck()> secretStore = [] { return SecretStoreCheck::unavailable; };
        // Writes, reads and deletes a throwaway secret off the main thread; the state follows. A
        // keyring not made yet opens its own window for that write.
        std::function<void()> checkSecretStore = [] {};
        // The desktop's program that makes and unlocks keyrings ("Passwords and Keys"), when one
        // is installed: none is named where there is none.
        std::function<bool()> keyringManagerInstalled = [] { return false; };
        // The trigger key and its check.
        std::function<HotkeyType()> currentHotkey = [] { return HotkeyType::fn; };
        // The physical key standing for the trigger key, as the user reads it ("Right Ctrl").
        std::function<QString()> triggerKeyName = [] { return QStringLiteral("fn"); };
        std::function<HotkeyOnboardingVerificationState()> verificationState = [] { return HotkeyOnboardingVerificationState::idle; };
        // The check's key came from a program (a remote or virtual desktop sends keys that way).
        std::function<bool()> verificationKeyFromProgram = [] { return false; };
        std::function<void(HotkeyType)> beginVerification = [](HotkeyType) {};
        std::function<void()> resetVerification = [] {};
        std::function<bool()> fnConflictLikely = [] { return false; };
        std::function<QCoro::Task<FnSystemAction>()> readFnSystemAction;
        std::function<void()> openKeyboardSettings = [] {};
        // The engines.
        EngineSetupServices* engines = nullptr;
        // The cloud: usable when signed in or an own key is set.
        std::function<bool()> canUseCloud = [] { return false; };
        // False when refused (the local privacy mode keeps transcription on this computer).
        std::function<bool()> activateTemporaryCloudFallback = [] { return false; };
        std::function<void(const QString& reason)> startBackgroundLocalPreparation = [](const QString&) {};
        std::function<void()> askForSignIn = [] {};
        // An account backend is set, so signing in can work at all.
        std::function<bool()> canSignIn = [] { return true; };
        // An account is signed in: dictation records only for one.
        std::function<bool()> signedIn = [] { return false; };
        // Completion and its side effects.
        std::function<void()> markDeferredLocalLLMSetupHintNeeded = [] {};
        std::function<void()> clearDeferredLocalLLMSetupHint = [] {};
        std::function<void()> setHasCompletedOnboarding = [] {};
        std::function<void(const QString& name)> post = [](const QString&) {};
        // Closes the flow (the window's onboarding layer goes).
        std::function<void()> close = [] {};
    };

    static constexpr Duration kAccessibilityRefreshFirst = std::chrono::milliseconds(400);
    static constexpr Duration kAccessibilityRefreshSecond = std::chrono::milliseconds(1200);
    static constexpr Duration kHotkeyRefreshFirst = std::chrono::milliseconds(450);
    static constexpr Duration kHotkeyRefreshSecond = std::chrono::milliseconds(1200);
    static constexpr Duration kMicrophoneRefresh = std::chrono::milliseconds(400);

    explicit OnboardingV2View(Services services, QObject* parent = nullptr);
    ~OnboardingV2View() override;

    // The flow came on screen, went away, or the application became active again.
    Q_INVOKABLE void appear();
    Q_INVOKABLE void disappear();
    Q_INVOKABLE void applicationBecameActive();
    // The hotkey manager's input state, a device or the accessibility switch changed.
    Q_INVOKABLE void refreshPermissionStates();

    Q_INVOKABLE void primaryAction();
    Q_INVOKABLE void back();
    Q_INVOKABLE void skip();
    Q_INVOKABLE void closeFlow();
    Q_INVOKABLE void requestNextPermission();
    Q_INVOKABLE void openKeyboardSettings();
    Q_INVOKABLE void retryVerification();
    // The last step's sign-in: the main window's sign-in card over the setup.
    Q_INVOKABLE void signIn();
    Q_INVOKABLE QSize cardSize(int width, int height) const { return OnboardingV2Phases::cardSize({width, height}); }
    void refreshFnSystemAction();

    OnboardingV2Phase phase() const { return phase_; }
    int phaseValue() const { return int(phase_); }
    bool movingForward() const { return movingForward_; }
    bool canContinue() const;
    bool canUseCloudFallback() const { return s_.canUseCloud(); }
    std::optional<QString> engineCloudActionTitle() const;
    // The engines need attention and neither the cloud nor a sign-in can stand in: no model could
    // be prepared here and no account backend is set. The setup then goes on without dictation.
    bool enginesHaveNoWayOn() const;
    bool accessibilityGranted() const { return accessibilityGranted_; }
    bool hotkeyGranted() const { return hotkeyGranted_; }
    bool micGranted() const { return micGranted_; }
    std::optional<FnSystemAction> fnSystemAction() const { return fnSystemAction_; }
    const EngineSetupShared& engineShared() const { return engineShared_; }

    bool showsBack() const { return phase_ != OnboardingV2Phase::welcome; }
    bool showsSkip() const { return OnboardingV2Phases::canSkip(phase_); }
    bool showsClose() const { return int(phase_) >= int(OnboardingV2Phase::discover); }
    QString primaryTitle() const;
    bool primaryEnabled() const;
    QString notice() const;

    QString permissionsTitle() const;
    QString permissionsSubtitle() const;
    QVariantList permissionRows() const;
    bool allGranted() const { return accessibilityGranted_ && hotkeyGranted_ && micGranted_; }
    bool hotkeyConflictLikely() const;
    QString requestButtonTitle() const;

    QString fnKeyName() const { return s_.triggerKeyName(); }
    bool dictationReady() const;
    QString celebrationTitle() const;
    QString celebrationSubtitle() const;
    bool offersSignIn() const { return !s_.signedIn() && s_.canSignIn(); }
    QString commandChord() const;
    QString meetingChord() const;
    QString fnSubtitle() const;
    bool fnSettingFree() const { return fnSystemAction_ && fnSystemAction_->kind == FnSystemAction::Kind::doNothing; }
    bool fnActionKnown() const { return fnSystemAction_.has_value(); }
    QVariantList fnRows() const;
    QString fnTestText() const;
    bool fnVerified() const { return s_.verificationState() == HotkeyOnboardingVerificationState::verified; }
    bool fnShowsRetry() const;
    QObject* engine() const { return engine_; }

    // The hotkey manager's verification changed.
    void verificationStateChanged() { Q_EMIT changed(); }
    // Somebody signed in or out.
    void accountChanged();

    bool primaryTakesFocus() const { return primaryTakesFocus_; }
    void setPrimaryTakesFocus(bool takes);

Q_SIGNALS:
    void changed();
    void engineChanged();
    void primaryTakesFocusChanged();

private:
    void setPhase(OnboardingV2Phase phase, bool forward);
    void advancePhase();
    void useCloudFallbackForNow();
    void finishOnboarding();
    void requestAccessibilityPermission();
    void requestHotkeyPermission();
    void requestMicrophonePermission();
    void later(Duration delay, std::function<void(OnboardingV2View&)> step);
    void remakeEngine();
    void checkSecretStoreOnItsStep();
    // A speech model is ready, or the cloud stands in for it.
    bool speechReady() const;

    Services s_;
    OnboardingV2Phase phase_ = OnboardingV2Phase::welcome;
    bool movingForward_ = true;
    bool primaryTakesFocus_ = false;
    bool accessibilityGranted_ = false;
    bool hotkeyGranted_ = false;
    bool micGranted_ = false;
    std::optional<FnSystemAction> fnSystemAction_;
    int fnSystemActionReadGeneration_ = 0;
    EngineSetupShared engineShared_;
    QPointer<OnboardingV2Engine> engine_;
    QString notice_;
    bool shown_ = false;
    bool secretStoreChecked_ = false;  // in this showing
    bool wentOnWithoutDictation_ = false;
    std::vector<TimerHandle> timers_;
};

}  // namespace ploxen
