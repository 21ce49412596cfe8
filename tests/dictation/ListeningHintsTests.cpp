#include "dictation/ListeningHints.h"

#include "platform/KeyCaptions.h"
#include "settings/ShortcutBindingsPolicy.h"
#include "settings/ShortcutCaptions.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

class ListeningHintsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        KeyCaptions::setFnKeysymName(QStringLiteral("Control_R"));
        ShortcutCaptions::setCurrentBindings(ShortcutBindingsPolicy::defaultShortcutBindings());
    }
    void TearDown() override { SetUp(); }
};

TEST_F(ListeningHintsTest, HintsNameTheConfiguredKeys)
{
    struct Case {
        InputMode mode;
        bool locked;
        const char* hint;
    };
    const Case cases[] = {
        {InputMode::dictation, false, "Release to transcribe • Right Ctrl+Shift Meetings"},
        {InputMode::dictation, true, "Press Right Ctrl again to stop • Right Ctrl+Shift Meetings"},
        {InputMode::meeting, false, "Release to transcribe • Right Ctrl+Shift Meetings"},
        {InputMode::translate, false, "Release to translate to German"},
        {InputMode::translate, true, "Press Right Ctrl+Super to translate to German"},
        {InputMode::aiCommand, false, "Release to run AI command • Right Ctrl+Shift Meetings"},
        {InputMode::aiCommand, true, "Press Right Ctrl or Right Ctrl+Left Ctrl to run • Right Ctrl+Shift Meetings"},
        {InputMode::agentCommand, false, "Release to run Agent • Right Ctrl+Shift Meetings"},
        {InputMode::agentCommand, true, "Press Right Ctrl+Alt to run • Right Ctrl+Shift Meetings"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ListeningHints::text(c.mode, c.locked, QStringLiteral("German")), QString::fromUtf8(c.hint)) << c.hint;
    EXPECT_EQ(ListeningHints::autoLockText(), QStringLiteral("You can release Right Ctrl now ✓"));
}

TEST_F(ListeningHintsTest, AnotherFnKeyOrOtherBindingsChangeTheHints)
{
    KeyCaptions::setFnKeysymName(QStringLiteral("XF86Fn"));
    ShortcutBindings bindings = ShortcutBindingsPolicy::defaultShortcutBindings();
    bindings[ShortcutAction::meetingMode] = ShortcutBinding{HotkeyType::option, true, false, false, false};
    ShortcutCaptions::setCurrentBindings(bindings);
    EXPECT_EQ(ListeningHints::text(InputMode::dictation, true), QStringLiteral("Press Fn again to stop • Alt+Shift Meetings"));
}

}  // namespace
}  // namespace ploxen
