/*
 * Covers the small value types behind a latency attempt: outcome codes that turn to text and back,
 * named steps with a rounded length, and the snapshot that holds those steps in order. Step
 * lengths come from two steady-clock points and are stored as whole milliseconds.
 */
#include "diagnostics/DictationLatencyAttemptSnapshot.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace ploxen;
using namespace std::chrono_literals;

TEST(DictationLatencyOutcome, RawCodesMatchExactly)
{
    EXPECT_EQ(dictationLatencyOutcomeFromString(QStringLiteral("injected_ploxen_input")), DictationLatencyOutcome::injectedIntoPloxenInput);
    EXPECT_EQ(dictationLatencyOutcomeFromString(QStringLiteral("completed_without_injection")),
              DictationLatencyOutcome::completedWithoutInjection);
    // No trimming of case or prefix matching: a near miss gives an empty optional, not a default
    // outcome.
    EXPECT_FALSE(dictationLatencyOutcomeFromString(QStringLiteral("Cancelled")));
    EXPECT_FALSE(dictationLatencyOutcomeFromString(QStringLiteral("injected")));
    for (const char* code : {"injected_ploxen_input", "injected_external_app", "panel_presented", "completed_without_injection",
                             "cancelled", "failed"})
        EXPECT_EQ(toString(*dictationLatencyOutcomeFromString(QString::fromLatin1(code))), QString::fromLatin1(code));
}

TEST(DictationLatencyStepMetric, LengthRoundsHalvesAwayFromZeroAndNeverGoesNegative)
{
    // Halves round up, so 1062.5 ms gives 1063 and 0.5 gives 1, while 499999 ns stays at 0. An end
    // before the start is clamped to 0.
    const SteadyTime start = SteadyTime(50s);
    const struct {
        Duration length;
        qint64 milliseconds;
    } cases[] = {
        {1062500us, 1063}, {1234400us, 1234}, {400us, 0}, {500us, 1}, {499999ns, 0}, {-400us, 0}, {-2s, 0}, {123400us, 123},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DictationLatencyStepMetric::between(QStringLiteral("s"), start, start + c.length).durationMs, c.milliseconds)
            << c.length.count();
}

TEST(DictationLatencyStepMetric, JsonNeedsBothKeys)
{
    const DictationLatencyStepMetric step{QStringLiteral("command_routing"), 12};
    EXPECT_EQ(step.toJson(), (QJsonObject{{QStringLiteral("name"), QStringLiteral("command_routing")}, {QStringLiteral("durationMs"), 12}}));
    EXPECT_EQ(DictationLatencyStepMetric::fromJson(step.toJson()), step);
    // A step without its length is rejected as a whole instead of being read as 0 ms.
    EXPECT_FALSE(DictationLatencyStepMetric::fromJson(QJsonObject{{QStringLiteral("name"), QStringLiteral("x")}}));
}

TEST(DictationLatencyAttemptSnapshot, StepOrderIsPartOfEquality)
{
    DictationLatencyAttemptSnapshot a;
    // The same two steps swapped must compare unequal, since their order records the order of the
    // work.
    a.processingSteps = {{QStringLiteral("a"), 1}, {QStringLiteral("b"), 2}};
    DictationLatencyAttemptSnapshot b = a;
    EXPECT_EQ(a, b);
    b.processingSteps = {{QStringLiteral("b"), 2}, {QStringLiteral("a"), 1}};
    EXPECT_NE(a, b);
}
