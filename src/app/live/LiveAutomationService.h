#pragma once

// The automation hooks and the application URL router, wired to the application delegate and the
// services around it. The hooks act only when the process started with the automation switch;
// everything a hook would need from a subsystem that does not exist yet gets that subsystem's
// null answer (no application found, nothing recorded, nothing delivered), so the harness reads a
// status word saying why nothing happened.

#include "app/AppDelegate.h"
#include "app/AppDelegateServices.h"
#include "diagnostics/AutomationHooksService.h"
#include "app/AppURLRouter.h"
#include "diagnostics/QAAutomationHooks.h"
#include "diagnostics/QAAutomationHost.h"

#include <QPointer>
#include <QProcessEnvironment>

#include <functional>
#include <memory>

namespace ploxen {

class DictationLatencyTelemetry;
class NotificationCenter;
class Scheduler;
class SerialQueue;
class SettingsStore;
class UserDefaults;
class Workspace;

class LiveAutomationService final : public AutomationHooksService, public QAAutomationHost, public AppURLRouterHost {
public:
    struct Dependencies {
        Scheduler& scheduler;
        NotificationCenter& notifications;
        SettingsStore& settings;
        Workspace& workspace;
        SerialQueue& fixtureQueue;
        // The services the delegate was built with (set before the first call).
        std::function<AppDelegateServices()> services;
        std::function<QProcessEnvironment()> environment = [] { return QProcessEnvironment::systemEnvironment(); };
        std::shared_ptr<UserDefaults> defaults;
        // The application of a process the desktop has shown, while that process runs.
        std::function<std::optional<RunningApplicationInfo>(qint64)> applicationOfProcess = [](qint64) {
            return std::optional<RunningApplicationInfo>();
        };
        // The sign-in callback router of the account: true when it consumed the URL.
        std::function<bool(const QUrl&)> authCallback = [](const QUrl&) { return false; };
        // Times the automated dictations; none: the process's recorder.
        DictationLatencyTelemetry* latency = nullptr;
    };

    explicit LiveAutomationService(Dependencies dependencies);
    ~LiveAutomationService() override;

    // The delegate whose recording state the hooks read; may be set once it exists.
    void attach(AppDelegate* delegate) { delegate_ = delegate; }

    QAAutomationHooks& hooks() { return *hooks_; }
    AppURLRouter& router() { return *router_; }

    // AutomationHooksService
    void scheduleQAAutomationAutorunIfNeeded() override;
    void logBetaParityRuntimeContext(const QString& trigger) override;
    void processQAAutomationDictation(const QString& text, const RunningApplicationInfo& targetApp) override;
    void writeQAAutomationStatusIfNeeded(const QString& status) override;
    void writeQAAutomationCapturedOutputIfNeeded(const QString& text, bool fromAutomationRun) override;

    // QAAutomationHost
    bool isRecording() const override;
    bool isProcessing() const override;
    QString ownBundleIdentifier() const override;
    std::optional<RunningApplicationInfo> runningApplication(const QString& bundleIdentifier) const override;
    std::optional<RunningApplicationInfo> runningApplication(qint64 processIdentifier) const override;
    bool isTerminated(const RunningApplicationInfo& application) const override;
    void activate(const RunningApplicationInfo& application) override;
    void setQAAutomationPreferredExternalAppOverride(const std::optional<RunningApplicationInfo>& application) override;
    void startRecording(bool locked, QAAutomationRecordingTrigger trigger) override;
    void stopRecording() override;
    void processQAAutomationAgentCommand(const QString& text) override;
    bool captureQAAutomationDeliveryTarget(const RunningApplicationInfo& target) override;
    std::optional<QUuid> qaAutomationCycleID() const override;
    std::optional<QAAutomationCycleRefusal> beginQAAutomationAudioCycle(const QAAutomationAudioFixturePayload& payload,
                                                                        const RunningApplicationInfo& target) override;
    void completeQAAutomationDictation(const QString& text, const RunningApplicationInfo& target) override;
    void prepareAfterUserInitiatedDictation() override {}
    void prewarmDictationTextPipeline(const QString& reason) override;
    void recordingCompleted(const QByteArray& audioData, const AudioCaptureEvidence& captureEvidence) override;

    // AppURLRouterHost
    bool handleSocialAuthCallbackURL(const QUrl& url) override;
    void openSettings() override;

private:
    AppDelegateServices services() const { return d_.services(); }

    Dependencies d_;
    QPointer<AppDelegate> delegate_;
    std::optional<RunningApplicationInfo> preferredExternalAppOverride_;
    std::unique_ptr<QAAutomationHooks> hooks_;
    std::unique_ptr<AppURLRouter> router_;
};

}  // namespace ploxen
