#include "input/FnSystemAction.h"

#include "support/EventLoop.h"
#include "support/LogCapture.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace ploxen;
using namespace ploxen::test;

namespace {

struct ParseCase {
    const char* text;
    FnSystemAction action;
    const char* displayName;
};

class FnSystemActionParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(FnSystemActionParse, TextGivesActionAndName)
{
    const ParseCase& c = GetParam();
    const FnSystemAction action = FnSystemActionPreference::parse(QString::fromUtf8(c.text));
    EXPECT_EQ(action, c.action) << c.text;
    EXPECT_EQ(action.displayName(), QString::fromUtf8(c.displayName));
}

INSTANTIATE_TEST_SUITE_P(Table, FnSystemActionParse,
                         ::testing::Values(ParseCase{"0\n", FnSystemAction::doNothing(), "Do Nothing"},
                                           ParseCase{" 3 ", FnSystemAction::dictation(), "Start Dictation"},
                                           ParseCase{"+1", FnSystemAction::changeInputSource(), "Change Input Source"},
                                           ParseCase{"2", FnSystemAction::emojiAndSymbols(), "Show Emoji & Symbols"},
                                           ParseCase{"7", FnSystemAction::unknown(7), "Unknown setting (7)"},
                                           ParseCase{"-1", FnSystemAction::unknown(-1), "Unknown setting (-1)"},
                                           ParseCase{"abc", FnSystemAction::unavailable(), "Setting not detected"},
                                           ParseCase{"", FnSystemAction::unavailable(), "Setting not detected"},
                                           ParseCase{"1 2", FnSystemAction::unavailable(), "Setting not detected"},
                                           ParseCase{"-", FnSystemAction::unavailable(), "Setting not detected"},
                                           ParseCase{"99999999999999999999", FnSystemAction::unavailable(),
                                                     "Setting not detected"}));

TEST(FnSystemActionTest, UnknownValuesCompareByPayloadAndOnlyDoNothingIsConflictFree)
{
    EXPECT_NE(FnSystemAction::unknown(7), FnSystemAction::unknown(8));
    EXPECT_TRUE(FnSystemAction::doNothing().isConflictFreeForTuskel());
    EXPECT_FALSE(FnSystemAction::unavailable().isConflictFreeForTuskel());
    EXPECT_FALSE(FnSystemAction::unknown(0).isConflictFreeForTuskel());
    EXPECT_FALSE(FnSystemAction::usedByAnotherShortcut().isConflictFreeForTuskel());
}

TEST(FnOnboardingGatePolicyTest, ContinuesOnlyWithDoNothingAndAVerifiedKey)
{
    using State = HotkeyOnboardingVerificationState;
    EXPECT_TRUE(FnOnboardingGatePolicy::canContinue(FnSystemAction::doNothing(), State::verified));
    EXPECT_FALSE(FnOnboardingGatePolicy::canContinue(FnSystemAction::changeInputSource(), State::verified));
    EXPECT_FALSE(FnOnboardingGatePolicy::canContinue(std::nullopt, State::verified));
    EXPECT_FALSE(FnOnboardingGatePolicy::canContinue(FnSystemAction::doNothing(), State::pending));
}

class FnSystemActionLaunchWarningTest : public ::testing::Test {
protected:
    LogCapture logs;
    VirtualTime time;
    int reads = 0;
    FnSystemAction answer = FnSystemAction::dictation();
    FnSystemActionLaunchWarningCoordinator coordinator{time.scheduler(), [this]() -> QCoro::Task<FnSystemAction> {
                                                           ++reads;
                                                           co_return answer;
                                                       }};
    QStringList warnings;
    std::function<void(const QString&)> show = [this](const QString& text) { warnings << text; };
};

TEST_F(FnSystemActionLaunchWarningTest, ConflictingActionWarnsOncePerLaunch)
{
    coordinator.checkIfNeeded(true, HotkeyType::fn, show);
    coordinator.checkIfNeeded(true, HotkeyType::fn, show);  // the first read is still pending
    EXPECT_EQ(reads, 0);
    time.settle();
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(warnings,
              QStringList({"Your trigger key is assigned to Start Dictation. Remove that shortcut in your keyboard settings."}));
    EXPECT_EQ(logs.count({"⌨️ [Ploxen] Launch AppleFnUsageType=Start Dictation"}), 1);
    coordinator.checkIfNeeded(true, HotkeyType::fn, show);
    time.settle();
    EXPECT_EQ(reads, 1);
}

// The key another program's shortcut holds, as this desktop's check finds it, is said in a
// sentence of its own, short enough for the pill to show whole.
TEST_F(FnSystemActionLaunchWarningTest, AKeyHeldByAnotherShortcutIsWarnedAboutInItsOwnWords)
{
    answer = FnSystemAction::usedByAnotherShortcut();
    coordinator.checkIfNeeded(true, HotkeyType::fn, show);
    time.settle();
    EXPECT_EQ(warnings, QStringList({"Another shortcut uses your trigger key; remove the shortcut."}));
    EXPECT_EQ(logs.count({"⌨️ [Ploxen] Launch AppleFnUsageType=Used by another shortcut"}), 1);
}

TEST_F(FnSystemActionLaunchWarningTest, NoReadForOtherKeysOrWhenNotAskedAndNoWarningForDoNothing)
{
    coordinator.checkIfNeeded(true, HotkeyType::option, show);
    coordinator.checkIfNeeded(false, HotkeyType::fn, show);
    time.settle();
    EXPECT_EQ(reads, 0);
    EXPECT_FALSE(coordinator.didStartCheck());
    answer = FnSystemAction::doNothing();
    coordinator.checkIfNeeded(true, HotkeyType::fn, show);
    time.settle();
    EXPECT_EQ(reads, 1);
    EXPECT_TRUE(warnings.isEmpty());
}

}  // namespace
