#include "settings/ShortcutCaptions.h"

#include "platform/KeyCaptions.h"
#include "settings/ShortcutBindingsPolicy.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

// The default keys: Right Ctrl stands for fn, and the default bindings are in force.
class ShortcutCaptionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        KeyCaptions::setFnKeysymName(QStringLiteral("Control_R"));
        ShortcutCaptions::setCurrentBindings(ShortcutBindingsPolicy::defaultShortcutBindings());
    }
    void TearDown() override { SetUp(); }
};

TEST_F(ShortcutCaptionsTest, ABindingNamesItsKeysAsThisKeyboardHasThem)
{
    struct Case {
        ShortcutBinding binding;
        const char* caption;
    };
    const Case cases[] = {
        {{HotkeyType::fn, false, false, false, false}, "Right Ctrl"},
        {{HotkeyType::fn, true, false, false, false}, "Right Ctrl+Shift"},
        {{HotkeyType::fn, false, false, false, true}, "Right Ctrl+Super"},
        {{HotkeyType::fn, false, false, true, false}, "Right Ctrl+Alt"},
        // The other Ctrl key, by its side.
        {{HotkeyType::fn, false, true, false, false}, "Right Ctrl+Left Ctrl"},
        // Modifiers follow the trigger in the order Shift, Ctrl, Alt, Super.
        {{HotkeyType::option, true, true, false, false}, "Alt+Shift+Ctrl"},
        {{HotkeyType::fn, true, true, true, true}, "Right Ctrl+Shift+Left Ctrl+Alt+Super"},
        {{HotkeyType::fn, false, true, true, true}, "Right Ctrl+Left Ctrl+Alt+Super"},
        // A trigger key that is also one of its modifiers is named once.
        {{HotkeyType::shift, true, false, false, false}, "Shift"},
        {{HotkeyType::command, false, false, false, false}, "Super"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShortcutCaptions::binding(c.binding), QString::fromLatin1(c.caption)) << c.caption;
}

TEST_F(ShortcutCaptionsTest, AChordNamesTheOtherKeyOfTheTriggersKindByItsSide)
{
    EXPECT_EQ(ShortcutCaptions::chord(QStringLiteral("Right Ctrl"), HotkeyType::control), QStringLiteral("Right Ctrl + Left Ctrl"));
    EXPECT_EQ(ShortcutCaptions::chord(QStringLiteral("Right Ctrl"), HotkeyType::shift), QStringLiteral("Right Ctrl + Shift"));
    EXPECT_EQ(ShortcutCaptions::chord(QStringLiteral("Right Alt"), HotkeyType::control), QStringLiteral("Right Alt + Ctrl"));
    EXPECT_EQ(ShortcutCaptions::chord(QStringLiteral("Fn"), HotkeyType::control), QStringLiteral("Fn + Ctrl"));
    // The modifier alone, as such a chord names it.
    EXPECT_EQ(ShortcutCaptions::chordModifier(QStringLiteral("Right Ctrl"), HotkeyType::control), QStringLiteral("Left Ctrl"));
    EXPECT_EQ(ShortcutCaptions::chordModifier(QStringLiteral("Right Alt"), HotkeyType::control), QStringLiteral("Ctrl"));
}

TEST_F(ShortcutCaptionsTest, ActionsFollowTheBindingsInForceAndTheFnKeyChosen)
{
    EXPECT_EQ(ShortcutCaptions::action(ShortcutAction::meetingMode), QStringLiteral("Right Ctrl+Shift"));
    EXPECT_EQ(ShortcutActions::description(ShortcutAction::pushToTalk), QStringLiteral("Hold Right Ctrl to dictate, release to apply"));

    ShortcutBindings bindings = ShortcutBindingsPolicy::loadTimeDefaults(HotkeyType::option);
    ShortcutCaptions::setCurrentBindings(bindings);
    EXPECT_EQ(ShortcutCaptions::action(ShortcutAction::meetingMode), QStringLiteral("Alt+Shift"));
    EXPECT_EQ(ShortcutActions::description(ShortcutAction::lockRecording),
              QStringLiteral("Press Alt once to lock dictation, press again to apply"));

    ShortcutCaptions::setCurrentBindings(ShortcutBindingsPolicy::defaultShortcutBindings());
    KeyCaptions::setFnKeysymName(QStringLiteral("XF86Fn"));
    EXPECT_EQ(ShortcutCaptions::action(ShortcutAction::aiCommandMode), QStringLiteral("Fn+Ctrl"));
}

}  // namespace
}  // namespace ploxen
