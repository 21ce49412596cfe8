#include "input/HotkeyBindingMatcher.h"

#include "settings/ShortcutBindingsPolicy.h"
#include "input/HotkeyEventFlags.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace ploxen;

namespace {

constexpr quint64 kFn = HotkeyEventFlags::maskSecondaryFn;
constexpr quint64 kShift = HotkeyEventFlags::maskShift;
constexpr quint64 kControl = HotkeyEventFlags::maskControl;
constexpr quint64 kOption = HotkeyEventFlags::maskAlternate;
constexpr quint64 kCommand = HotkeyEventFlags::maskCommand;

const ShortcutBinding kFnShift{HotkeyType::fn, true, false, false, false};
const ShortcutBinding kPlainFn{HotkeyType::fn, false, false, false, false};
const ShortcutBinding kOptionAlone{HotkeyType::option, false, false, false, false};
const ShortcutBinding kControlWithCommand{HotkeyType::control, false, false, false, true};

HotkeyModifierStateMachine stateOf(quint64 flags)
{
    return {HotkeyEventFlags::contains(flags, kFn), HotkeyEventFlags::contains(flags, kShift),
            HotkeyEventFlags::contains(flags, kControl), HotkeyEventFlags::contains(flags, kOption),
            HotkeyEventFlags::contains(flags, kCommand)};
}

struct MatchCase {
    const char* name;
    ShortcutBinding binding;
    quint64 flags;
    HotkeyModifierStateMachine state;
    const char* eventType;
    std::optional<qint64> keyCode;
    bool expected;
};

const MatchCase kMatchCases[] = {
    {"FnShiftExactFlags", kFnShift, kFn | kShift, stateOf(kFn | kShift), "flagsChanged", 56, true},
    {"FnShiftWithControlToo", kFnShift, kFn | kShift | kControl, stateOf(kFn | kShift | kControl), "flagsChanged", 59, false},
    {"FnShiftWithoutShift", kFnShift, kFn, stateOf(kFn), "flagsChanged", 56, false},
    {"FnShiftFnOnlyInTrackedState", kFnShift, kShift, stateOf(kFn | kShift), "flagsChanged", 60, true},
    {"PlainFnByFlags", kPlainFn, kFn, stateOf(0), "flagsChanged", std::nullopt, true},
    {"PlainFnByOwnKeyDown", kPlainFn, 0, stateOf(0), "keyDown", 63, true},
    {"PlainFnOwnKeyUpIsNoPress", kPlainFn, 0, stateOf(0), "keyUp", 63, false},
    {"PlainFnWithCommand", kPlainFn, kFn | kCommand, stateOf(kFn | kCommand), "flagsChanged", 55, false},
    {"OptionAlone", kOptionAlone, kOption, stateOf(kOption), "flagsChanged", 58, true},
    {"OptionWithFnStillMatches", kOptionAlone, kOption | kFn, stateOf(kOption | kFn), "flagsChanged", 58, true},
    {"OptionKeyDownOfFnDoesNotStandIn", kOptionAlone, 0, stateOf(0), "keyDown", 63, false},
    {"ControlWithCommand", kControlWithCommand, kControl | kCommand, stateOf(kControl | kCommand), "flagsChanged", 55, true},
    {"ControlWithoutCommand", kControlWithCommand, kControl, stateOf(kControl), "flagsChanged", 59, false},
    // Stale tracked state never outvotes the flags for the four modifiers.
    {"TrackedExactButFlagsMissModifier", kFnShift, kFn, stateOf(kFn | kShift), "flagsChanged", 56, true},
};

class HotkeyBindingMatch : public ::testing::TestWithParam<MatchCase> {};

TEST_P(HotkeyBindingMatch, NeedsTheKeyAndExactlyTheWantedModifiers)
{
    const MatchCase& c = GetParam();
    EXPECT_EQ(HotkeyBindingMatcher::matchesWithStateFallback(c.flags, c.binding, QString::fromUtf8(c.eventType), c.keyCode,
                                                             c.state),
              c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, HotkeyBindingMatch, ::testing::ValuesIn(kMatchCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HotkeyBindingMatcher, BaseKeyIsPressedByItsBitOrTheFnKeysOwnKeyDown)
{
    EXPECT_TRUE(HotkeyBindingMatcher::isBaseHotkeyPressed(HotkeyType::command, kCommand, QStringLiteral("flagsChanged"), 55));
    EXPECT_FALSE(HotkeyBindingMatcher::isBaseHotkeyPressed(HotkeyType::command, kControl, QStringLiteral("flagsChanged"), 55));
    EXPECT_TRUE(HotkeyBindingMatcher::isBaseHotkeyPressed(HotkeyType::fn, 0, QStringLiteral("keyDown"), 63));
    EXPECT_FALSE(HotkeyBindingMatcher::isBaseHotkeyPressed(HotkeyType::fn, 0, QStringLiteral("keyDown"), 0));
    EXPECT_FALSE(HotkeyBindingMatcher::isBaseHotkeyPressed(HotkeyType::shift, 0, QStringLiteral("keyDown"), 63));
}

TEST(HotkeyBindingMatcher, MissingBindingsFollowTheTriggerKey)
{
    const ShortcutBindings empty;
    EXPECT_EQ(HotkeyBindingMatcher::binding(empty, ShortcutAction::pushToTalk, HotkeyType::option), kOptionAlone);
    EXPECT_EQ(HotkeyBindingMatcher::binding(empty, ShortcutAction::meetingMode, HotkeyType::fn), kFnShift);
    EXPECT_EQ(HotkeyBindingMatcher::binding(empty, ShortcutAction::translateMode, HotkeyType::fn),
              (ShortcutBinding{HotkeyType::fn, false, false, false, true}));
    EXPECT_EQ(HotkeyBindingMatcher::binding(empty, ShortcutAction::aiCommandMode, HotkeyType::control),
              (ShortcutBinding{HotkeyType::control, false, true, false, false}));
    EXPECT_EQ(HotkeyBindingMatcher::binding(empty, ShortcutAction::agentMode, HotkeyType::fn),
              (ShortcutBinding{HotkeyType::fn, false, false, true, false}));

    const ShortcutBindings user{{ShortcutAction::meetingMode, kControlWithCommand}};
    EXPECT_EQ(HotkeyBindingMatcher::binding(user, ShortcutAction::meetingMode, HotkeyType::fn), kControlWithCommand);
}

TEST(HotkeyBindingMatcher, PlainFnAndDescriptions)
{
    EXPECT_TRUE(HotkeyBindingMatcher::isPlainFn(kPlainFn));
    EXPECT_FALSE(HotkeyBindingMatcher::isPlainFn(kFnShift));
    EXPECT_FALSE(HotkeyBindingMatcher::isPlainFn(kOptionAlone));
    EXPECT_EQ(HotkeyBindingMatcher::describeBinding(kFnShift), QStringLiteral("fn+shift"));
    EXPECT_EQ(HotkeyBindingMatcher::describeBinding(kPlainFn), QStringLiteral("fn"));
    EXPECT_EQ(HotkeyBindingMatcher::describeBinding(ShortcutBinding{HotkeyType::control, true, true, true, true}),
              QStringLiteral("control+shift+control+option+command"));
}

}  // namespace
