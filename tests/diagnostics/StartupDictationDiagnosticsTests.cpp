/*
 * Checks how an early dictation attempt is judged from a snapshot of the audio state and the
 * reason it ended, and when startup warmup counts as complete. An attempt first has to fall inside
 * the tracking window; after that the reason selects the branch, and the snapshot's readiness,
 * first buffer and level settle the diagnosis. The text forms of reasons and diagnoses are checked
 * in both directions. The functions under test are called without building up any shared state, so
 * the cases can run in any order.
 */
#include "diagnostics/StartupDictationDiagnostics.h"

#include "diagnostics/StartupWarmupCompletionPolicy.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <limits>

using namespace ploxen;
using Class = StartupDictationDiagnosticClass;
using Reason = StartupDictationOutcomeReason;

namespace {

// The default attempt and launch age lie inside the tracking window, so a case that leaves them
// out is judged on its audio state and reason alone.
StartupDictationDiagnosticsSnapshot startupSnapshot(bool prewarmed, bool ready, bool firstBuffer, std::optional<float> averageRms,
                                                    int attempt = 1, double launchAge = 10)
{
    StartupDictationDiagnosticsSnapshot snapshot;
    snapshot.attemptIndex = attempt;
    snapshot.launchAgeSeconds = launchAge;
    snapshot.isPrewarmed = prewarmed;
    snapshot.engineWasReady = ready;
    snapshot.firstBufferReceived = firstBuffer;
    snapshot.averageRms = averageRms;
    return snapshot;
}

}  // namespace

TEST(StartupDictationDiagnostics, TracksTheFirstTwoAttemptsWithinNinetySeconds)
{
    // Both limits are inclusive: attempt 2 at exactly 90 seconds is still tracked, while attempt 3
    // or 90.01 seconds is not.
    EXPECT_TRUE(StartupDictationDiagnostics::shouldTrackAttempt(2, 90.0));
    EXPECT_TRUE(StartupDictationDiagnostics::shouldTrackAttempt(1, 0));
    EXPECT_FALSE(StartupDictationDiagnostics::shouldTrackAttempt(3, 1));
    EXPECT_FALSE(StartupDictationDiagnostics::shouldTrackAttempt(1, 90.01));
    // Every ordered comparison with NaN is false, so the age has to be tested as being within the
    // limit. Written as "not above 90", the check would let NaN through.
    EXPECT_FALSE(StartupDictationDiagnostics::shouldTrackAttempt(1, std::numeric_limits<double>::quiet_NaN()));
}

TEST(StartupDictationDiagnostics, Classification)
{
    // The rows pin down precedence. Tracking comes before the reason, so a third attempt is
    // notTracked even when permission was denied. A missing first buffer comes before the level,
    // so a quiet capture without buffers is noFirstBuffer. The quiet threshold is 0.0012: a level
    // equal to it is coldStart, 0.00119 is quietCapture, and a missing level counts as coldStart.
    // Success is healthy only if the engine was ready as well.
    const struct {
        const char* name;
        StartupDictationDiagnosticsSnapshot snapshot;
        Reason reason;
        Class diagnosis;
    } cases[] = {
        {"third attempt", startupSnapshot(true, true, true, 0.1f, 3), Reason::permissionDenied, Class::notTracked},
        {"too old", startupSnapshot(true, true, true, 0.1f, 1, 90.01), Reason::success, Class::notTracked},
        {"warm success", startupSnapshot(true, true, true, 0.1f), Reason::success, Class::healthy},
        {"prewarmed but not ready", startupSnapshot(true, false, true, 0.1f), Reason::success, Class::coldStart},
        {"short with buffers", startupSnapshot(true, true, true, 0.1f), Reason::tooShort, Class::shortCapture},
        {"short without buffers", startupSnapshot(true, true, false, std::nullopt), Reason::tooShort, Class::noFirstBuffer},
        {"quiet at the threshold", startupSnapshot(true, true, true, 0.0012f), Reason::tooQuiet, Class::coldStart},
        {"quiet just below", startupSnapshot(true, true, true, 0.00119f), Reason::tooQuiet, Class::quietCapture},
        {"quiet without level", startupSnapshot(true, true, true, std::nullopt), Reason::tooQuiet, Class::coldStart},
        {"quiet without buffers", startupSnapshot(true, true, false, std::nullopt), Reason::tooQuiet, Class::noFirstBuffer},
        {"setup failed", startupSnapshot(false, false, false, std::nullopt), Reason::setupFailed, Class::setupFailure},
        {"engine not ready", startupSnapshot(false, false, false, std::nullopt), Reason::engineNotReady, Class::setupFailure},
        {"permission", startupSnapshot(false, false, false, std::nullopt), Reason::permissionDenied, Class::permissionDenied},
        {"unknown without buffers", startupSnapshot(true, true, false, std::nullopt), Reason::unknown, Class::noFirstBuffer},
        {"unknown with buffers", startupSnapshot(false, true, true, 0.2f), Reason::unknown, Class::coldStart},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StartupDictationDiagnostics::classify(c.snapshot, c.reason), c.diagnosis) << c.name;
}

TEST(StartupDictationDiagnostics, OutcomeReasonsCodesAndLabels)
{
    EXPECT_EQ(StartupDictationDiagnostics::outcomeReason(AudioError::tooShort), Reason::tooShort);
    // An AudioError wrapped in a RecordingError keeps its own reason, whereas an AudioInputError
    // has no matching one and becomes unknown.
    EXPECT_EQ(StartupDictationDiagnostics::outcomeReason(RecordingError(AudioError::permissionDenied)), Reason::permissionDenied);
    EXPECT_EQ(StartupDictationDiagnostics::outcomeReason(RecordingError(AudioInputError{})), Reason::unknown);
    EXPECT_EQ(toString(Reason::engineNotReady), QStringLiteral("engineNotReady"));
    // Reasons are spelled in camel case and diagnostic classes in snake case. Each parser takes
    // its own spelling and returns an empty optional for the other, so the two forms cannot be
    // swapped.
    EXPECT_EQ(startupDictationOutcomeReasonFromString(QStringLiteral("tooQuiet")), Reason::tooQuiet);
    EXPECT_FALSE(startupDictationOutcomeReasonFromString(QStringLiteral("too_quiet")));
    EXPECT_EQ(startupDictationDiagnosticClassFromString(QStringLiteral("cold_start")), Class::coldStart);
    EXPECT_FALSE(startupDictationDiagnosticClassFromString(QStringLiteral("coldStart")));
    // The label is the class's snake case name behind the prefix "startup_dictation_".
    EXPECT_EQ(StartupDictationDiagnostics::breadcrumbLabel(Class::permissionDenied), QStringLiteral("startup_dictation_permission_denied"));
}

TEST(StartupWarmupCompletionPolicy, OnlyAReadyProviderWithNoLocalModelPreparingCompletes)
{
    // The first argument says that the provider is ready, the second that a local model is still
    // being prepared; preparation holds completion back even with a ready provider.
    EXPECT_TRUE(StartupWarmupCompletionPolicy::shouldComplete(true, false));
    EXPECT_FALSE(StartupWarmupCompletionPolicy::shouldComplete(true, true));
    EXPECT_FALSE(StartupWarmupCompletionPolicy::shouldComplete(false, false));
    EXPECT_EQ(StartupWarmupCompletionPolicy::visualDeadlineSeconds, 5.0);
}
