// Trigger-key verification during onboarding: the user presses and releases the chosen key once;
// the key paths settle the check (release rule in the flag handling and the plain-Fn path), this
// file starts, resets and times it out.

#include "input/HotkeyManager.h"

#include "platform/Log.h"

namespace ploxen {

namespace {

const QString kHotkeyManagerOnboardingTag = QStringLiteral("[HotkeyManager]");

}  // namespace

QString HotkeyManager::fnEngineStateDescription() const
{
    const FnActivationState& state = fnActivationEngine_.state;
    switch (state.kind) {
    case FnActivationState::Kind::holding:
        return QStringLiteral("holding");
    case FnActivationState::Kind::recording:
        return QStringLiteral("recording");
    case FnActivationState::Kind::comboActive:
        return QStringLiteral("comboActive(%1)").arg(toString(state.combo));
    case FnActivationState::Kind::idle:
        return QStringLiteral("idle");
    case FnActivationState::Kind::locked:
        return QStringLiteral("locked");
    }
    return {};
}

void HotkeyManager::beginOnboardingTriggerVerification(HotkeyType preferredHotkey)
{
    // A half-finished verification press is forgotten.
    if (onboardingVerificationPressDispatched_ && currentHotkey_ == HotkeyType::fn)
        isKeyDown_ = false;
    if (currentHotkey_ != preferredHotkey)
        setHotkey(preferredHotkey);
    onboardingVerificationKeyFromProgram_ = false;
    onboardingVerificationRanOutAt_.reset();
    onboardingVerificationState_ = HotkeyOnboardingVerificationState::pending;
    onboardingVerificationPressDispatched_ = false;
    // Each verification of Fn starts with a clean conflict record.
    if (preferredHotkey == HotkeyType::fn)
        clearFnConflictRecord();
}

void HotkeyManager::resetOnboardingTriggerVerification()
{
    if (onboardingVerificationPressDispatched_ && currentHotkey_ == HotkeyType::fn)
        isKeyDown_ = false;
    onboardingVerificationKeyFromProgram_ = false;
    onboardingVerificationRanOutAt_.reset();
    onboardingVerificationState_ = HotkeyOnboardingVerificationState::idle;
    onboardingVerificationPressDispatched_ = false;
}

void HotkeyManager::failOnboardingTriggerVerificationIfPending()
{
    if (onboardingVerificationState_() != HotkeyOnboardingVerificationState::pending)
        return;
    if (onboardingVerificationPressDispatched_ && currentHotkey_ == HotkeyType::fn)
        isKeyDown_ = false;
    onboardingVerificationState_ = HotkeyOnboardingVerificationState::failedConflict;
    onboardingVerificationPressDispatched_ = false;
    onboardingVerificationRanOutAt_ = uptimeSeconds();
    // For Fn a press that never arrived means something else owns the key.
    if (currentHotkey_ == HotkeyType::fn)
        recordFnConflictSignal(QStringLiteral("onboarding_timeout"));
}

bool HotkeyManager::onboardingVerificationTakesPressAt(double pressedAt)
{
    if (onboardingVerificationState_() == HotkeyOnboardingVerificationState::pending)
        return true;
    if (onboardingVerificationState_() != HotkeyOnboardingVerificationState::failedConflict || !onboardingVerificationRanOutAt_
        || pressedAt > *onboardingVerificationRanOutAt_)
        return false;
    // The press came in time: the time-out's conflict signal was wrong.
    LogLine(kHotkeyManagerOnboardingTag, QStringLiteral("⌨️")).text(QStringLiteral("Onboarding trigger press from before the check ran out read late; it counts"));
    onboardingVerificationRanOutAt_.reset();
    if (currentHotkey_ == HotkeyType::fn)
        clearFnConflictRecord();
    onboardingVerificationState_ = HotkeyOnboardingVerificationState::pending;
    return true;
}

void HotkeyManager::switchToRecommendedFallbackHotkey()
{
    setHotkey(HotkeyType::option);
    beginOnboardingTriggerVerification(HotkeyType::option);
}

}  // namespace ploxen
