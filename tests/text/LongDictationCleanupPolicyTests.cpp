/*
 * Pins the limits that decide whether a dictation gets a cleanup, for what reason, and how much
 * time and how many tokens the model may spend on it. cleanupTrigger works from text, seconds and
 * words; modelTimeoutSeconds then takes a trigger together with seconds and words. Rows often
 * stand in pairs on either side of a limit, so moving one slightly breaks a test.
 */
#include "text/LongDictationCleanupPolicy.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ploxen {
namespace {

namespace L = LongDictationCleanupPolicy;
using T = DictationCleanupTrigger;

TEST(LongDictationCleanupPolicy, TriggerByWordsDurationAndCues)
{
    struct Row {
        int words;
        double seconds;
        const char* text;
        T trigger;
        bool longRun;
    };
    const double nan = std::nan("");
    // 160 words trigger on their own, while 45 seconds count only with at least 80 words: 79 words
    // in 120 seconds trigger nothing. NaN seconds count as not long.
    const Row rows[] = {
        {159, 30, "plain words", T::none, false},
        {160, 30, "plain words", T::wordCount, true},
        {80, 45.0, "plain words", T::longDuration, true},
        {80, 44.9, "plain words", T::none, false},
        {79, 120, "plain words", T::none, false},
        {100, nan, "plain words", T::none, false},
        {200, 60, "no wait, make it Friday", T::wordCount, true},   // length decides before the repair
        {6, 3, "   \n ", T::none, false},
        {12, 5, "meet at 3 pm no wait 4 pm", T::timeRepairMarker, false},
        {12, 5, "Send it to Anna, no wait, to Ben.", T::repairMarker, false},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(L::cleanupTrigger(QString::fromUtf8(row.text), row.seconds, row.words), row.trigger) << row.words << " " << row.text;
        // The repair rows expect false here, because shouldRun answers for length alone and is not
        // given the text.
        EXPECT_EQ(L::shouldRun(row.seconds, row.words), row.longRun) << row.words << " " << row.seconds;
    }
}

TEST(LongDictationCleanupPolicy, ModelTimeoutsAndTokenBudgets)
{
    struct Row {
        T trigger;
        double seconds;
        int words;
        double timeout;
    };
    // Length outranks the trigger: a 20-word repair gets 1.2 at 10 seconds but 6.0 at 45. Below 45
    // seconds and 120 words, a repair gets 1.2 under 30 words and 4.5 from 30, the other triggers
    // 2.5.
    const Row rows[] = {
        {T::repairMarker, 10, 20, 1.2},      {T::timeRepairMarker, 10, 29, 1.2}, {T::repairMarker, 10, 30, 4.5},
        {T::none, 10, 20, 2.5},              {T::wordCount, 10, 119, 2.5},      {T::repairMarker, 45, 20, 6.0},
        {T::none, 10, 120, 6.0},             {T::longDuration, 44.9, 100, 2.5},
    };
    for (const Row& row : rows)
        EXPECT_DOUBLE_EQ(L::modelTimeoutSeconds(row.trigger, row.seconds, row.words), row.timeout) << toString(row.trigger).toStdString();
    // The two budgets step up at different word counts, the local one at 120 and the cloud one at
    // 160.
    EXPECT_EQ(L::localCleanupTokenBudget(119), 64);
    EXPECT_EQ(L::localCleanupTokenBudget(120), 160);
    EXPECT_EQ(L::cloudCleanupTokenBudget(159), 160);
    EXPECT_EQ(L::cloudCleanupTokenBudget(160), 384);
}

TEST(LongDictationCleanupPolicy, TriggerAndModeVocabulary)
{
    // A new trigger is checked only once it is added to this list by hand.
    for (T trigger : {T::none, T::longDuration, T::wordCount, T::repairMarker, T::timeRepairMarker}) {
        EXPECT_EQ(L::dictationCleanupTriggerFromString(toString(trigger)), trigger);
        EXPECT_EQ(isRepairRelated(trigger), trigger == T::repairMarker || trigger == T::timeRepairMarker);
        EXPECT_EQ(L::allowsSmartStructuredRouting(trigger), trigger == T::longDuration || trigger == T::wordCount);
    }
    // Case matters, and an unknown name gives nullopt instead of a default.
    EXPECT_EQ(L::dictationCleanupTriggerFromString(QStringLiteral("WordCount")), std::nullopt);
    EXPECT_EQ(L::longDictationCleanupModeFromString(QStringLiteral("short_cloud_llm")), LongDictationCleanupMode::shortCloudLLM);
    EXPECT_EQ(L::longDictationCleanupModeFromString(QStringLiteral("short")), LongDictationCleanupMode::shortCleanup);
    EXPECT_EQ(L::longDictationCleanupModeFromString(QStringLiteral("repairLLM")), std::nullopt);
}

}  // namespace
}  // namespace ploxen
