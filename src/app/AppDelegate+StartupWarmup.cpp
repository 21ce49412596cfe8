// The start-up warm-up as the delegate runs it: the warm-up coordinator over the delegate's
// settings, speech and local-model services, its overlay and its state.

#include "app/AppDelegateStartupWarmupBridge.h"

#include "diagnostics/RuntimeDiagnosticsService.h"
#include "llm/LocalLLMWarmupService.h"
#include "records/STTProviderType.h"
#include "settings/SettingsStore.h"
#include "speech/SpeechService.h"

namespace ploxen {

bool AppDelegate::StartupWarmupBridge::hasCompletedOnboarding() const
{
    return d_.settings_.hasCompletedOnboarding();
}

bool AppDelegate::StartupWarmupBridge::isOnDeviceProviderSelected() const
{
    return d_.settings_.selectedProvider() == STTProvider::canonicalLocalProvider;
}

bool AppDelegate::StartupWarmupBridge::temporaryCloudTranscriptionFallback() const
{
    return d_.settings_.temporaryCloudTranscriptionFallback();
}

void AppDelegate::StartupWarmupBridge::startBackgroundLocalTranscriptionPreparationIfNeeded(const QString& /*reason*/)
{
    d_.services_.speech->startStartupWarmupIfNeeded();
}

StartupWarmupHost::ProviderStatus AppDelegate::StartupWarmupBridge::effectiveProviderStatus() const
{
    return {d_.services_.speech->isEffectiveProviderPreparing(), d_.services_.speech->isEffectiveProviderUsable()};
}

bool AppDelegate::StartupWarmupBridge::localModelIsPreparing() const
{
    return d_.services_.localLLM->isSelectedModelPreparing();
}

void AppDelegate::StartupWarmupBridge::bumpDiagnostics(const QString& name, const QString& reason)
{
    d_.services_.diagnostics->bump(name, reason.isEmpty() ? std::nullopt : std::optional<QString>(reason), std::nullopt);
}

void AppDelegate::StartupWarmupBridge::updateRuntimeHealthFile(const QString& trigger)
{
    d_.services_.health->updateRuntimeHealthFile(trigger);
}

bool AppDelegate::StartupWarmupBridge::isRecording() const
{
    return d_.state_.isRecording;
}

bool AppDelegate::StartupWarmupBridge::canPresentStartupWarmupStatus() const
{
    return d_.overlayWindow_ && d_.overlayWindow_->canPresentStartupWarmupStatus();
}

void AppDelegate::StartupWarmupBridge::showProcessingPill(const QString& text)
{
    if (d_.overlayWindow_)
        d_.overlayWindow_->showProcessingPill(text);
}

void AppDelegate::StartupWarmupBridge::setOverlayMini()
{
    if (d_.overlayWindow_)
        d_.overlayWindow_->setState(OverlaySurface::State::mini);
}

void AppDelegate::StartupWarmupBridge::completeStartupWarmupStatusFlow(bool showReadyState)
{
    if (d_.overlayWindow_)
        d_.overlayWindow_->completeStartupWarmupStatusFlow(showReadyState);
}

bool AppDelegate::StartupWarmupBridge::startupWarmupStatusActive() const
{
    return d_.state_.startupWarmupStatusActive;
}

void AppDelegate::StartupWarmupBridge::setStartupWarmupStatusActive(bool active)
{
    d_.state_.startupWarmupStatusActive = active;
}

StartupWarmupCoordinator& AppDelegate::startupWarmup()
{
    if (!startupWarmup_) {
        startupWarmupBridge_ = std::make_unique<StartupWarmupBridge>(*this);
        startupWarmup_ = std::make_unique<StartupWarmupCoordinator>(*startupWarmupBridge_, scheduler_);
    }
    return *startupWarmup_;
}

void AppDelegate::setStartupWarmupStatusActive(bool active)
{
    state_.startupWarmupStatusActive = active;
}

void AppDelegate::cancelStartupWarmupTasks()
{
    if (startupWarmup_)
        startupWarmup_->cancelStartupWarmupHint();
    state_.startupWarmupStatusActive = false;
}

bool AppDelegate::hasStartupWarmupHintTask() const
{
    return startupWarmup_ && startupWarmup_->hasStartupWarmupHintTask();
}

}  // namespace ploxen
