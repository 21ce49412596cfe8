#include "app/StartupWarmupCoordinator.h"

#include "diagnostics/StartupWarmupCompletionPolicy.h"
#include "dictation/completion/DictationProcessingPolicy.h"
#include "platform/Log.h"
#include "platform/MainThread.h"
#include "platform/Scheduler.h"

#include <QPointer>

#include <chrono>
#include <optional>

namespace ploxen {

namespace {

const QString kHintDiagnosticsName = QStringLiteral("presentStartupWarmupHintIfNeeded");

}  // namespace

// One background task: its pending step and whether it was called off.
struct StartupWarmupCoordinator::Task {
    bool cancelled = false;
    TimerHandle timer;
    std::optional<SteadyTime> deadline;
};

StartupWarmupCoordinator::StartupWarmupCoordinator(StartupWarmupHost& host, Scheduler& scheduler, QObject* parent)
    : QObject(parent)
    , host_(host)
    , scheduler_(scheduler)
{
}

StartupWarmupCoordinator::~StartupWarmupCoordinator()
{
    for (const auto& task : {warmupTask_, hintTask_}) {
        if (task)
            task->timer.cancel();
    }
}

bool StartupWarmupCoordinator::providerIsPreparing() const
{
    return host_.effectiveProviderStatus().isPreparing;
}

void StartupWarmupCoordinator::startStartupWarmupIfNeeded()
{
    assertMainThread("StartupWarmupCoordinator::startStartupWarmupIfNeeded");
    if (warmupTask_)
        return;
    // Onboarding prepares the engines itself.
    if (!host_.hasCompletedOnboarding())
        return;
    presentStartupWarmupHintIfNeeded();
    auto task = std::make_shared<Task>();
    warmupTask_ = task;
    QPointer<StartupWarmupCoordinator> alive(this);
    task->timer = scheduler_.schedule(Duration::zero(), [alive, task] {
        if (alive)
            alive->runWarmup(task);
    });
}

void StartupWarmupCoordinator::runWarmup(const std::shared_ptr<Task>& task)
{
    if (!task->cancelled) {
        if (DictationProcessingPolicy::shouldPrepareLocalTranscriptionInBackground(host_.isOnDeviceProviderSelected(),
                                                                                   host_.temporaryCloudTranscriptionFallback())) {
            LogLine("[Ploxen]", QStringLiteral("🔥")).text(QStringLiteral("Starting startup preparation for local transcription"));
            host_.startBackgroundLocalTranscriptionPreparationIfNeeded(QStringLiteral("app_launch"));
            presentStartupWarmupHintIfNeeded();
        } else {
            LogLine("[Ploxen]", QStringLiteral("⏭️")).text(QStringLiteral("Skipping local transcription startup preparation for Cloud route"));
        }
    }
    if (!task->cancelled) {
        host_.updateRuntimeHealthFile(QStringLiteral("startupWarmupQueued"));
        if (!host_.startupWarmupStatusActive() && !host_.isRecording())
            host_.setOverlayMini();
    }
    if (warmupTask_ == task)
        warmupTask_.reset();
}

void StartupWarmupCoordinator::presentStartupWarmupHintIfNeeded()
{
    assertMainThread("StartupWarmupCoordinator::presentStartupWarmupHintIfNeeded");
    host_.bumpDiagnostics(kHintDiagnosticsName, {});
    if (!providerIsPreparing() && !host_.localModelIsPreparing())
        return;
    if (hintTask_ && !hintTask_->cancelled) {
        host_.bumpDiagnostics(kHintDiagnosticsName, QStringLiteral("alreadyInFlight"));
        return;
    }
    host_.setStartupWarmupStatusActive(true);
    if (host_.canPresentStartupWarmupStatus() && (providerIsPreparing() || host_.localModelIsPreparing()))
        host_.showProcessingPill(kLoadingText);
    auto task = std::make_shared<Task>();
    hintTask_ = task;
    QPointer<StartupWarmupCoordinator> alive(this);
    task->timer = scheduler_.schedule(Duration::zero(), [alive, task] {
        if (alive)
            alive->hintPass(task);
    });
}

void StartupWarmupCoordinator::hintPass(const std::shared_ptr<Task>& task)
{
    const SteadyTime now = scheduler_.clock().now();
    // The hint's time counts from the first moment the pill may show it: while the launch
    // greeting keeps the pill, it would otherwise end before anyone saw it.
    if (!task->deadline && host_.canPresentStartupWarmupStatus())
        task->deadline = now + secondsToDuration(StartupWarmupCompletionPolicy::visualDeadlineSeconds);
    const auto finish = [this, &task](std::optional<bool> showReadyState) {
        // Cancellation is looked at right before every completion call.
        if (showReadyState && !task->cancelled) {
            host_.completeStartupWarmupStatusFlow(*showReadyState);
            host_.setStartupWarmupStatusActive(false);
        }
        if (hintTask_ == task)
            hintTask_.reset();
    };
    if (task->cancelled) {
        finish(std::nullopt);
        return;
    }
    if (task->deadline && now >= *task->deadline) {
        finish(false);
        return;
    }
    const StartupWarmupHost::ProviderStatus status = host_.effectiveProviderStatus();
    const bool providerReady = status.isUsable || !status.isPreparing;
    if (StartupWarmupCompletionPolicy::shouldComplete(providerReady, host_.localModelIsPreparing())) {
        // A preparation that ended in a failure also stops preparing: the pill then never says
        // ready.
        finish(status.isUsable);
        return;
    }
    QPointer<StartupWarmupCoordinator> alive(this);
    task->timer = scheduler_.schedule(secondsToDuration(kReadinessPollSeconds), [alive, task] {
        if (alive)
            alive->hintPass(task);
    });
}

void StartupWarmupCoordinator::cancelStartupWarmupHint()
{
    host_.setStartupWarmupStatusActive(false);
    if (!hintTask_)
        return;
    const auto task = hintTask_;
    task->cancelled = true;
    task->timer.cancel();
    // The interrupted sleep lets the loop take one more pass, which sees the cancellation.
    QPointer<StartupWarmupCoordinator> alive(this);
    task->timer = scheduler_.schedule(Duration::zero(), [alive, task] {
        if (alive)
            alive->hintPass(task);
    });
}

}  // namespace ploxen
