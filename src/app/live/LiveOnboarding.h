#pragma once

// The first-run setup over the running application: the engines through the speech registry and
// the local-model runtime, and the four desktop checks (microphone, accessibility bus, the X11 key
// listener and its key, the secret service). Makes the setup flow's model each time the main
// window opens it. Main thread.

#include "ui/onboarding/guided/ImprovedOnboardingModal.h"
#include "ui/onboarding/guided/OnboardingModal.h"
#include "ui/onboarding/setup/OnboardingV2View.h"

#include <QObject>
#include <QPointer>

#include <memory>

namespace ploxen {

class AccessibilityTrust;
class AuthManager;
class HelpGuides;
class HotkeyManager;
class LocalLLMProcessor;
class NotificationCenter;
class ProviderManager;
class SecretStore;
class SettingsStore;
class SystemSettingsNavigator;

class LiveEngineSetupServices final : public EngineSetupServices {
    Q_OBJECT
public:
    LiveEngineSetupServices(ProviderManager& speech, LocalLLMProcessor& models, SettingsStore& settings,
                            std::function<void()> markActivity, QObject* parent = nullptr);
    ~LiveEngineSetupServices() override;

    LocalTranscriptionSetupSnapshot transcriptionSnapshot() const override;
    bool transcriptionInitInFlight() const override;
    QCoro::Task<SpeechOutcome> prepareTranscription() override;
    LocalLLMStatus modelStatus(LocalLLMModel model) const override;
    bool isModelDownloaded(LocalLLMModel model) const override;
    QCoro::Task<void> loadModel(LocalLLMModel model) override;
    LocalLLMModel selectedModel() const override;
    void setSelectedModel(LocalLLMModel model) override;
    void markActivity() override;

private:
    ProviderManager& speech_;
    LocalLLMProcessor& models_;
    SettingsStore& settings_;
    std::function<void()> markActivity_;
    quint64 selectionObserver_ = 0;
};

// What the desktop does with the trigger key: free, or held by another client (a desktop
// shortcut). For Fn the key probed is `fnKeysymName`, the one chosen on the Keyboard page (empty:
// the listener's default), so the check names the key the listener hears. Asked off the main
// thread: it is a round trip to the X server (`displayName` empty: $DISPLAY).
QCoro::Task<FnSystemAction> readTriggerKeyAction(HotkeyType key, QString fnKeysymName, QString displayName = {});

class LiveOnboarding final : public QObject {
    Q_OBJECT
public:
    struct Dependencies {
        SettingsStore& settings;
        NotificationCenter& notifications;
        ProviderManager& speech;
        LocalLLMProcessor& models;
        HotkeyManager& hotkeys;
        AccessibilityTrust& accessibility;
        SystemSettingsNavigator& settingsPanes;
        SecretStore& secrets;
        AuthManager* account = nullptr;  // none: nobody can sign in
        std::function<void()> markActivity;
        // Whether the global key listener runs on an X11 display.
        std::function<bool()> isX11 = [] { return false; };
        std::function<bool()> keyListenerRunning = [] { return false; };
    };

    explicit LiveOnboarding(Dependencies dependencies, QObject* parent = nullptr);
    ~LiveOnboarding() override;

    // A new setup flow; `close` takes the window's onboarding layer down.
    OnboardingV2View* makeView(std::function<void()> close, QObject* parent);
    // A new guided modal, for a re-run with the setup flow switched off.
    OnboardingModal* makeModal(std::function<void()> close, QObject* parent);
    // A new compact walk-through, which the help offers at any time.
    ImprovedOnboardingModal* makeCompactTour(std::function<void()> close, QObject* parent);
    // The help's getting-started guides, kept up to date with the microphones.
    HelpGuides* makeHelpGuides(QObject* parent);

private:
    OnboardingV2View::Services services(std::function<void()> close);
    void checkSecretStore();
    // Runs `tell` on the main thread's next turn, while this lives.
    static void later(const QPointer<LiveOnboarding>& self, void (LiveOnboarding::*tell)());
    // What the open screens show is read again: every check, or the models and microphones only.
    void refreshChecks();
    void refreshModalsAndGuides();
    void tellVerificationChanged();
    void tellHotkeyChanged();
    void tellAccountChanged();

    Dependencies d_;
    std::unique_ptr<LiveEngineSetupServices> engines_;
    SecretStoreCheck secretStore_ = SecretStoreCheck::checking;
    bool secretCheckRunning_ = false;
    QList<QPointer<OnboardingV2View>> views_;
    QList<QPointer<OnboardingModal>> modals_;
    QList<QPointer<HelpGuides>> guides_;
};

}  // namespace ploxen
