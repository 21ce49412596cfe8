#include "settings/ShortcutPreferences.h"

#include "settings/ShortcutBindingsPolicy.h"
#include "support/FakeSettingsServices.h"
#include "support/LogCapture.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace ploxen;

namespace {

ShortcutBinding shortcutPreferencesBare(HotkeyType key)
{
    return ShortcutBinding{key, false, false, false, false};
}

}  // namespace

TEST(ShortcutPreferences, NothingStoredGivesFnAndTheDefaultTable)
{
    test::SettingsStoreHarness h;
    auto& s = h.make();
    EXPECT_EQ(s.hotkey(), HotkeyType::fn);
    EXPECT_EQ(s.shortcutBindings(), ShortcutBindingsPolicy::defaultShortcutBindings());
}

TEST(ShortcutPreferences, LoadingNeitherWritesBackNorReconcilesAMismatchedPushToTalk)
{
    test::SettingsStoreHarness h;
    auto stored = ShortcutBindingsPolicy::defaultShortcutBindings();
    stored[ShortcutAction::pushToTalk] = shortcutPreferencesBare(HotkeyType::control);
    const QByteArray data = ShortcutBindingsPolicy::encodeStoredForm(stored);
    h.standard()->setData(QStringLiteral("shortcutBindings"), data);
    auto& s = h.make();
    h.settle();
    EXPECT_EQ(s.hotkey(), HotkeyType::fn);
    EXPECT_EQ(s.shortcutBindings()[ShortcutAction::pushToTalk].hotkey, HotkeyType::control);
    EXPECT_FALSE(h.standard()->contains(QStringLiteral("hotkey")));
    EXPECT_EQ(h.standard()->dataValue(QStringLiteral("shortcutBindings")), data);
}

TEST(ShortcutPreferences, UndecodableStoredBindingsFallBackToTheLoadTimeDefaultsAndStayStored)
{
    test::SettingsStoreHarness h;
    h.standard()->setString(QStringLiteral("hotkey"), QStringLiteral("option"));
    h.standard()->setData(QStringLiteral("shortcutBindings"), QByteArray("[\"push_to_talk\",{\"hotkey\":\"fn\"}]"));
    test::LogCapture log;
    auto& s = h.make();
    const QStringList logged = log.texts();
    EXPECT_EQ(s.shortcutBindings(), ShortcutBindingsPolicy::loadTimeDefaults(HotkeyType::option));
    EXPECT_EQ(s.shortcutBindings()[ShortcutAction::cancel], shortcutPreferencesBare(HotkeyType::command));
    ASSERT_FALSE(logged.filter(QStringLiteral("Failed decoding shortcutBindings, using defaults: ")).isEmpty());
    EXPECT_TRUE(logged.filter(QStringLiteral("Failed decoding"))[0].startsWith(QStringLiteral("⚠️ [SettingsStore] ")));
    EXPECT_TRUE(h.standard()->contains(QStringLiteral("shortcutBindings")));
}

TEST(ShortcutPreferences, AssigningTheHotkeyMovesPushToTalkOnceAndTellsTheManagerInOrder)
{
    test::SettingsStoreHarness h;
    auto& s = h.make();
    h.settle();
    h.journal.calls.clear();
    s.hotkey = HotkeyType::control;
    EXPECT_EQ(s.shortcutBindings()[ShortcutAction::pushToTalk], shortcutPreferencesBare(HotkeyType::control));
    EXPECT_EQ(h.journal.calls, (QStringList{QStringLiteral("hotkeys.setHotkey=control"),
                                            QStringLiteral("hotkeys.setShortcutBindings")}));
    const auto stored = ShortcutBindingsPolicy::decodeStoredForm(*h.standard()->dataValue(QStringLiteral("shortcutBindings")));
    ASSERT_TRUE(stored.ok());
    EXPECT_EQ(stored.value()[ShortcutAction::pushToTalk].hotkey, HotkeyType::control);
    h.settle();
    EXPECT_EQ(h.standard()->stringValue(QStringLiteral("hotkey")), QStringLiteral("control"));
}

TEST(ShortcutPreferences, AssigningBindingsMovesTheHotkeyAndAMapWithoutPushToTalkDoesNot)
{
    test::SettingsStoreHarness h;
    auto& s = h.make();
    auto bindings = s.shortcutBindings();
    bindings[ShortcutAction::pushToTalk] = shortcutPreferencesBare(HotkeyType::shift);
    h.journal.calls.clear();
    s.shortcutBindings = bindings;
    EXPECT_EQ(s.hotkey(), HotkeyType::shift);
    EXPECT_EQ(h.journal.calls.count(QStringLiteral("hotkeys.setShortcutBindings")), 1);

    bindings.remove(ShortcutAction::pushToTalk);
    s.shortcutBindings = bindings;
    EXPECT_EQ(s.hotkey(), HotkeyType::shift);
}

TEST(ShortcutPreferences, ResetWhileOnOptionGivesTheDefaultTableAndFn)
{
    test::SettingsStoreHarness h;
    h.standard()->setString(QStringLiteral("hotkey"), QStringLiteral("option"));
    auto& s = h.make();
    s.resetShortcutBindingsToDefaults();
    EXPECT_EQ(s.shortcutBindings(), ShortcutBindingsPolicy::defaultShortcutBindings());
    EXPECT_EQ(s.hotkey(), HotkeyType::fn);
}

TEST(ShortcutPreferences, PushAtConstructionSetsTheHotkeyThenTheBindings)
{
    test::SettingsStoreHarness h;
    h.make();
    ASSERT_GE(h.journal.calls.size(), 2);
    EXPECT_EQ(h.journal.calls[0], QStringLiteral("hotkeys.setHotkey=fn"));
    EXPECT_EQ(h.journal.calls[1], QStringLiteral("hotkeys.setShortcutBindings"));
}
