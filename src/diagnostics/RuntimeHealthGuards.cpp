#include "diagnostics/RuntimeHealthGuards.h"

#include "platform/Log.h"

namespace ploxen {

namespace {

double secondsBetween(SteadyTime from, SteadyTime to)
{
    return std::chrono::duration<double>(to - from).count();
}

}  // namespace

RuntimeHealthGuards::RuntimeHealthGuards(const Clock& clock, Operations operations)
    : clock_(clock)
    , ops_(std::move(operations))
{
}

void RuntimeHealthGuards::runPlainFnDispatchWatchdogIfNeeded()
{
    const FnWatchdogInputs in = ops_.fnWatchdogInputs();
    if (in.isRecording || in.isProcessing || !in.triggerKeyIsFn || !in.lastRawFnDownObservedAt)
        return;
    const SteadyTime keyDown = *in.lastRawFnDownObservedAt;
    if (in.lastHotkeyDelegateDispatchAt && *in.lastHotkeyDelegateDispatchAt >= keyDown)
        return;
    const SteadyTime now = clock_.now();
    const double age = secondsBetween(keyDown, now);
    if (age <= fnWindowLowerSeconds || age > fnWindowUpperSeconds)
        return;
    if (lastFnWatchdogObservedAt_ && *lastFnWatchdogObservedAt_ >= keyDown)
        return;
    if (lastFnWatchdogRecoveryAt_ && secondsBetween(*lastFnWatchdogRecoveryAt_, now) < fnRecoverySpacingSeconds)
        return;
    lastFnWatchdogObservedAt_ = keyDown;
    lastFnWatchdogRecoveryAt_ = now;
    ops_.markDelegateDispatchMissing();
    LogLine(QStringLiteral("[Ploxen]"), QStringLiteral("🩺"))
        .text(QStringLiteral("Fn watchdog: down observed without delegate dispatch - triggering one recovery cycle"));
    ops_.evaluateHotkeyHealth(QStringLiteral("fnDispatchWatchdog"));
}

bool RuntimeHealthGuards::shouldRecoverRelease(const ReleaseGuardInputs& in)
{
    return in.isRecording && !in.isLockedRecording && in.isHotkeyTrigger && in.requiresPhysicalHotkeyRelease && !in.managerReportsKeyDown
           && in.engineIsIdle && !in.hotkeyIsPhysicallyDown;
}

void RuntimeHealthGuards::runRecordingReleaseRecoveryGuardIfNeeded()
{
    const ReleaseGuardInputs in = ops_.releaseGuardInputs();
    if (!shouldRecoverRelease(in))
        return;
    const double age = in.recordingStartTime ? std::max(0.0, secondsBetween(*in.recordingStartTime, clock_.now())) : 0.0;
    LogLine(QStringLiteral("[Ploxen]"), QStringLiteral("🩺"))
        .text(QStringLiteral("Recording release recovery: stopping orphaned push-to-talk capture"))
        .group()
        .kv(QStringLiteral("age"), QString::number(age, 'f', 1) + QLatin1Char('s'));
    ops_.updateRuntimeHealthFile(QStringLiteral("recordingReleaseRecovery"));
    ops_.stopRecording();
}

void RuntimeHealthGuards::runAIUIRecoveryGuardIfNeeded()
{
    const AIPresentationInputs in = ops_.aiPresentationInputs();
    const bool healthy = in.isRecording || in.isProcessing || in.hasActiveResearchSession || !in.overlayAIPresentationHidden
                         || (in.compactNotchPresentationEnabled && (in.notchAgentWorkingVisible || in.notchOwnsAIPresentation))
                         || !in.aiOwnerIsNotch;
    if (healthy) {
        aiUIRecoveryBreachStartedAt_.reset();
        return;
    }
    const SteadyTime now = clock_.now();
    if (!aiUIRecoveryBreachStartedAt_) {
        aiUIRecoveryBreachStartedAt_ = now;
        return;
    }
    if (secondsBetween(*aiUIRecoveryBreachStartedAt_, now) <= aiBreachSeconds)
        return;
    aiUIRecoveryBreachStartedAt_.reset();
    ops_.recoverAIUIPresentation(QStringLiteral("health_guard"));
}

}  // namespace ploxen
