/*
 * Runs the context resolver once per table row with scripted operations and checks what it
 * returned, what it logged, whether it asked for the strict capture and whether it reset the
 * decision buffer. The operations are lambdas that refer to locals of the test body, so the
 * resolver must be finished with them before that body ends. Rows whose inputs rule a context out
 * still offer a usable target and a working capture, so that only the rule under test can explain
 * a missing context.
 */
#include "dictation/completion/RecentDictationDecisionContext.h"

#include "support/LogCapture.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace ploxen;
using namespace ploxen::test;

namespace {

// The title has to be non-empty: the row target_without_title uses the same application and
// process with an empty title, and it ends in the strict capture instead of using the target.
const ExactTextReplacementTarget kRecentDecisionTarget{QStringLiteral("org.gnome.TextEditor"), 4242, QStringLiteral("notes.txt")};

// The text marks the source. A context built from the recording target has an empty text before
// the cursor, while one from this capture has "Lunch on Friday.", so the two can't be mistaken for
// each other.
RecentExternalDictationContext strictlyCapturedDecisionContext()
{
    return RecentExternalDictationContext{RecentDictationDecisionBuffer::Scope{QStringLiteral("org.gnome.TextEditor"), 4242,
                                                                               QStringLiteral("notes.txt")},
                                          kRecentDecisionTarget, QStringLiteral("Lunch on Friday.")};
}

// Rows fill this aggregate by position, so a field added in the middle shifts the values after it
// in every row.
struct RecentDecisionCase {
    const char* name;
    RecentDictationDecisionInputs inputs;
    bool ploxenInput = false;
    std::optional<ExactTextReplacementTarget> recordingTarget;
    bool strictCaptureSucceeds = true;
    // Expected:
    const char* logged;
    bool strictCaptureAsked;
    bool bufferReset;
    // An empty string and no value mean different things: recording_target expects a context whose
    // text is empty, strict_capture_fails expects no context.
    std::optional<QString> visibleTextBeforeCursor;  // none: no context
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the row
// type. Without it a failing row is printed as raw bytes.
void PrintTo(const RecentDecisionCase& c, std::ostream* os) { *os << c.name; }

// Passes the input rules: with the first flag off the reason is auto_inject_off, with the second
// off not_plain_fn, with the third on utility_dispatch. Turning the fourth on still gives a
// context, but through the strict capture.
constexpr RecentDictationDecisionInputs kPlainDictation{true, true, false, false};

class RecentDictationDecisionContextTest : public ::testing::TestWithParam<RecentDecisionCase> {};

TEST_P(RecentDictationDecisionContextTest, FirstRuleThatAppliesDecidesAndAMissingContextEmptiesTheBuffer)
{
    const RecentDecisionCase& c = GetParam();
    LogCapture logs;
    bool asked = false;
    int resets = 0;
    RecentDictationDecisionOperations ops;
    ops.shouldInjectIntoActivePloxenInput = [&] { return c.ploxenInput; };
    ops.capturedExternalDeliveryTarget = [&] { return c.recordingTarget; };
    ops.captureRecentExternalDictationContext = [&]() -> std::optional<RecentExternalDictationContext> {
        asked = true;
        return c.strictCaptureSucceeds ? std::optional(strictlyCapturedDecisionContext()) : std::nullopt;
    };
    ops.resetDecisionBuffer = [&] { ++resets; };

    const auto context = RecentDictationDecisionContext::resolve(c.inputs, ops);

    EXPECT_EQ(logs.count({QString::fromUtf8(c.logged)}), 1) << logs.texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(asked, c.strictCaptureAsked);
    EXPECT_EQ(resets, c.bufferReset ? 1 : 0);
    // Stops the test on a mismatch, so the expected text is dereferenced below only when both
    // sides have a value.
    ASSERT_EQ(context.has_value(), c.visibleTextBeforeCursor.has_value());
    if (context) {
        EXPECT_EQ(context->visibleTextBeforeCursor, *c.visibleTextBeforeCursor);
        EXPECT_EQ(context->replacementTarget, kRecentDecisionTarget);
        EXPECT_EQ(context->scope.windowTitle, QStringLiteral("notes.txt"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rules, RecentDictationDecisionContextTest,
    ::testing::Values(
        RecentDecisionCase{"auto_inject_off", {false, true, false, false}, false, kRecentDecisionTarget, true,
                           "🛡️ [DICTATION_POLICY] recentDecisionContext=unavailable reason=auto_inject_off", false, true, std::nullopt},
        RecentDecisionCase{"not_plain_fn", {true, false, false, false}, false, kRecentDecisionTarget, true,
                           "🛡️ [DICTATION_POLICY] recentDecisionContext=unavailable reason=not_plain_fn", false, true, std::nullopt},
        RecentDecisionCase{"utility_dispatch", {true, true, true, false}, false, kRecentDecisionTarget, true,
                           "🛡️ [DICTATION_POLICY] recentDecisionContext=unavailable reason=utility_dispatch", false, true,
                           std::nullopt},
        RecentDecisionCase{"own_input", kPlainDictation, true, kRecentDecisionTarget, true,
                           "🛡️ [DICTATION_POLICY] recentDecisionContext=unavailable reason=ploxen_input", false, true, std::nullopt},
        RecentDecisionCase{"recording_target", kPlainDictation, false, kRecentDecisionTarget, true,
                           "🛡️ [DICTATION_POLICY] recentDecisionContext=ready source=recording_target", false, false, QString()},
        RecentDecisionCase{"target_without_title", kPlainDictation, false,
                           ExactTextReplacementTarget{QStringLiteral("org.gnome.TextEditor"), 4242, QString()}, true,
                           "🛡️ [DICTATION_POLICY] recentDecisionContext=ready", true, false, QStringLiteral("Lunch on Friday.")},
        RecentDecisionCase{"strict_capture_fails", kPlainDictation, false, std::nullopt, false,
                           "🛡️ [DICTATION_POLICY] recentDecisionContext=unavailable reason=strict_capture", true, true,
                           std::nullopt},
        RecentDecisionCase{"thought_aware_never_uses_the_recording_target", {true, true, false, true}, false,
                           kRecentDecisionTarget, true, "🛡️ [DICTATION_POLICY] recentDecisionContext=ready", true, false,
                           QStringLiteral("Lunch on Friday.")}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
