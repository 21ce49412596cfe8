#pragma once

// The start-up warm-up coordinator's host over the delegate: its settings, speech and local-model
// services, its overlay and its state. Only the delegate's own files include this.

#include "app/AppDelegate.h"
#include "app/StartupWarmupCoordinator.h"

namespace ploxen {

class AppDelegate::StartupWarmupBridge final : public StartupWarmupHost {
public:
    explicit StartupWarmupBridge(AppDelegate& d) : d_(d) {}

    bool hasCompletedOnboarding() const override;
    bool isOnDeviceProviderSelected() const override;
    bool temporaryCloudTranscriptionFallback() const override;
    // At launch only saved model files are loaded (the speech service's launch preparation): the
    // first download starts when the user sets up or uses local transcription.
    void startBackgroundLocalTranscriptionPreparationIfNeeded(const QString& reason) override;
    ProviderStatus effectiveProviderStatus() const override;
    bool localModelIsPreparing() const override;
    void bumpDiagnostics(const QString& name, const QString& reason) override;
    void updateRuntimeHealthFile(const QString& trigger) override;
    bool isRecording() const override;
    bool canPresentStartupWarmupStatus() const override;
    void showProcessingPill(const QString& text) override;
    void setOverlayMini() override;
    void completeStartupWarmupStatusFlow(bool showReadyState) override;
    bool startupWarmupStatusActive() const override;
    void setStartupWarmupStatusActive(bool active) override;

private:
    AppDelegate& d_;
};

}  // namespace ploxen
