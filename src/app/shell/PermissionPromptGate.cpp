/*
 * Decides whether a request for accessibility or microphone access may reach the system now, and
 * logs the outcome. Each request passes the onboarding flag first and then its own throttle, which
 * measures from the last attempt that was let through; accessibility also checks the current trust
 * and the launch deferral in between. Accessibility reports the trust known at the moment of the
 * call, while the microphone request is queued and its answer goes only to the log.
 */
#include "app/shell/PermissionPromptGate.h"

#include "platform/Log.h"

#include <QPointer>

namespace ploxen {

namespace {

LogLine permissionPromptGateLog(const char* emoji, LogLevel level = LogLevel::Info)
{
    return LogLine(QStringLiteral("[Ploxen]"), QString::fromUtf8(emoji), level);
}

double seconds(Duration d)
{
    return std::chrono::duration<double>(d).count();
}

// Cuts off the fraction instead of rounding: 59.9 seconds reads "59s".
QString wholeSeconds(Duration d)
{
    return QString::number(std::chrono::duration_cast<std::chrono::seconds>(d).count()) + QLatin1Char('s');
}

}  // namespace

PermissionPromptGate::PermissionPromptGate(const Clock& clock, AccessibilityTrust& accessibility,
                                           MicrophonePermissionCoordinator& microphone,
                                           std::function<void()> onboardingPromptOwnerReleased, QObject* parent)
    : QObject(parent)
    , clock_(clock)
    , accessibility_(accessibility)
    , microphone_(microphone)
    , onboardingPromptOwnerReleased_(std::move(onboardingPromptOwnerReleased))
{
}

PermissionPromptGate::~PermissionPromptGate() = default;

void PermissionPromptGate::setStartupPromptDeferral(SteadyTime until, TimerHandle deferredPrompt)
{
    startupPromptDeferralUntil_ = until;
    // An earlier scheduled prompt is cancelled before its handle is replaced, so that at most the
    // newest one stays pending.
    deferredStartupPrompt_.cancel();
    deferredStartupPrompt_ = std::move(deferredPrompt);
}

void PermissionPromptGate::handleOnboardingPromptOwnerActivated()
{
    onboardingOwnsPrompts_ = true;
    deferredStartupPrompt_.cancel();
    deferredStartupPrompt_ = TimerHandle();
    // The launch window does not come back when onboarding ends: an accessibility request after
    // that is held up only by the throttle.
    startupPromptDeferralUntil_.reset();
    permissionPromptGateLog("🧭").text(QStringLiteral("Onboarding now owns permission prompting"));
}

void PermissionPromptGate::handleOnboardingPromptOwnerDeactivated()
{
    // Cleared before the callback runs, so that code called from it already sees onboarding as
    // inactive and may prompt.
    onboardingOwnsPrompts_ = false;
    permissionPromptGateLog("🧭").text(QStringLiteral("Onboarding released permission prompting"));
    if (onboardingPromptOwnerReleased_)
        onboardingPromptOwnerReleased_();
}

bool PermissionPromptGate::requestAccessibilityPermissionsIfNeeded(bool prompt, const QString& trigger)
{
    if (onboardingOwnsPrompts_) {
        permissionPromptGateLog("⏱️").text(QStringLiteral("Accessibility prompt suppressed while onboarding owns prompts"))
            .group().kv(QStringLiteral("trigger"), trigger);
        // Only the prompt is suppressed; the caller still learns the real trust state.
        return accessibility_.isTrusted();
    }
    if (accessibility_.isTrusted()) {
        permissionPromptGateLog("✅").text(QStringLiteral("Accessibility already granted")).group().kv(QStringLiteral("trigger"), trigger);
        return true;
    }
    // A call that may not prompt ends here, before any timestamp is touched, so passive checks
    // never use up the throttle.
    if (!prompt) {
        permissionPromptGateLog("⚠️", LogLevel::Warning).text(QStringLiteral("Accessibility missing"))
            .group().kv(QStringLiteral("trigger"), trigger)
            .group().kv(QStringLiteral("prompt"), QStringLiteral("skipped"));
        return false;
    }
    const SteadyTime now = clock_.now();
    // A deferred request is not recorded as an attempt. With the window ending 10 s after launch,
    // a call at 4 s logs 6.00s remaining and returns false, and a call at 10 s goes on to the
    // throttle.
    if (startupPromptDeferralUntil_ && now < *startupPromptDeferralUntil_) {
        permissionPromptGateLog("⏱️").text(QStringLiteral("Accessibility prompt deferred"))
            .group().kv(QStringLiteral("trigger"), trigger)
            .group().kv(QStringLiteral("remaining"), QString::number(seconds(*startupPromptDeferralUntil_ - now), 'f', 2) + QLatin1Char('s'));
        return false;
    }
    // Throttled calls leave the timestamp alone, so repeated asking does not extend the wait:
    // after a prompt at 0 s, a call at 59 s is refused and one at 60 s prompts again.
    if (lastAccessibilityPrompt_ && now - *lastAccessibilityPrompt_ < kAccessibilityPromptThrottle) {
        permissionPromptGateLog("⏱️").text(QStringLiteral("Accessibility prompt throttled"))
            .group().kv(QStringLiteral("trigger"), trigger)
            .group().kv(QStringLiteral("age"), wholeSeconds(now - *lastAccessibilityPrompt_));
        return false;
    }
    lastAccessibilityPrompt_ = now;
    permissionPromptGateLog("⚠️", LogLevel::Warning).text(QStringLiteral("Accessibility permissions needed - prompting"))
        .group().kv(QStringLiteral("trigger"), trigger);
    accessibility_.requestTrust();
    // The answer comes later; the caller retries after the throttle.
    return false;
}

void PermissionPromptGate::requestMicrophonePermissionsIfNeeded(const QString& trigger)
{
    if (onboardingOwnsPrompts_) {
        permissionPromptGateLog("⏱️").text(QStringLiteral("Microphone prompt suppressed while onboarding owns prompts"))
            .group().kv(QStringLiteral("trigger"), trigger);
        return;
    }
    const SteadyTime now = clock_.now();
    // The same rule with the shorter limit: after an attempt at 0 s, a call at 29 s is dropped and
    // one at 30 s goes through.
    if (lastMicrophonePrompt_ && now - *lastMicrophonePrompt_ < kMicrophonePromptThrottle) {
        permissionPromptGateLog("⏱️").text(QStringLiteral("Microphone prompt throttled"))
            .group().kv(QStringLiteral("trigger"), trigger)
            .group().kv(QStringLiteral("age"), wholeSeconds(now - *lastMicrophonePrompt_));
        return;
    }
    // Recorded now and not when the queued call runs, so that a second call in the same turn is
    // already throttled. It counts as an attempt even if the permission turns out to be granted.
    lastMicrophonePrompt_ = now;
    // The request starts in a later turn of the main thread, and only while this gate still exists.
    QPointer<PermissionPromptGate> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, trigger] {
            if (!self)
                return;
            // The coordinator answers at once for a settled status, or later when a request has to
            // be made.
            self->microphone_.ensurePermission(trigger, [self, trigger](bool granted) {
                // The gate may have been destroyed while the request was open, so it is checked
                // again here.
                if (!self)
                    return;
                if (granted)
                    permissionPromptGateLog("✅").text(QStringLiteral("Microphone permission granted")).group().kv(QStringLiteral("trigger"), trigger);
                else
                    permissionPromptGateLog("⚠️", LogLevel::Warning).text(QStringLiteral("Microphone permission unavailable"))
                        .group().kv(QStringLiteral("trigger"), trigger);
            });
        },
        Qt::QueuedConnection);
}

}  // namespace ploxen
