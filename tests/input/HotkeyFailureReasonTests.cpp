#include "input/HotkeyFailureReason.h"

#include "input/FnComboKind.h"
#include "input/HotkeyCaptureMode.h"
#include "input/HotkeyEventSource.h"
#include "input/HotkeyInputState.h"
#include "input/HotkeyOnboardingVerificationState.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace ploxen;

// The raw values reach the runtime health file and the logs; they are fixed texts.
TEST(HotkeyFailureReason, RawValuesAreSnakeCaseAndRoundTrip)
{
    const std::pair<HotkeyFailureReason, const char*> cases[] = {
        {HotkeyFailureReason::none, "none"},
        {HotkeyFailureReason::dedupSuppressed, "dedup_suppressed"},
        {HotkeyFailureReason::processingLocked, "processing_locked"},
        {HotkeyFailureReason::bindingMismatch, "binding_mismatch"},
        {HotkeyFailureReason::stateGuardSuppressed, "state_guard_suppressed"},
        {HotkeyFailureReason::tapDisabled, "tap_disabled"},
        {HotkeyFailureReason::eventTapCreationFailed, "event_tap_creation_failed"},
        {HotkeyFailureReason::delegateNotDispatched, "delegate_not_dispatched"},
    };
    for (const auto& [reason, raw] : cases) {
        EXPECT_EQ(toString(reason), QString::fromUtf8(raw));
        EXPECT_EQ(hotkeyFailureReasonFromString(QString::fromUtf8(raw)), reason);
    }
    EXPECT_FALSE(hotkeyFailureReasonFromString(QStringLiteral("dedupSuppressed")).has_value());
}

TEST(HotkeyFailureReason, OtherVocabularyRawValues)
{
    EXPECT_EQ(toString(HotkeyEventSource::fallbackMonitor), QStringLiteral("fallback_monitor"));
    EXPECT_EQ(toString(HotkeyEventSource::modifierPoll), QStringLiteral("modifier_poll"));
    EXPECT_EQ(toString(HotkeyEventSource::hidMonitor), QStringLiteral("hid_monitor"));
    EXPECT_EQ(toString(HotkeyInputState::fnConflictDegraded), QStringLiteral("fnConflictDegraded"));
    EXPECT_EQ(toString(HotkeyOnboardingVerificationState::failedConflict), QStringLiteral("failedConflict"));
    EXPECT_EQ(toString(FnComboKind::option), QStringLiteral("option"));
    // Parsing a capture mode accepts exactly its two raw values.
    EXPECT_EQ(hotkeyCaptureModeFromString(QStringLiteral("passive_observe")), HotkeyCaptureMode::passiveObserve);
    EXPECT_EQ(hotkeyCaptureModeFromString(QStringLiteral("active_consume_experimental")),
              HotkeyCaptureMode::activeConsumeExperimental);
    EXPECT_FALSE(hotkeyCaptureModeFromString(QStringLiteral("passive")).has_value());
    EXPECT_FALSE(hotkeyCaptureModeFromString(QStringLiteral("passiveObserve")).has_value());
    EXPECT_FALSE(hotkeyEventSourceFromString(QStringLiteral("eventTap")).has_value());
}
