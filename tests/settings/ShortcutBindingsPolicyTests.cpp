#include "settings/ShortcutBindingsPolicy.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace ploxen;

using P = ShortcutBindingsPolicy;

namespace {

ShortcutBinding shortcutBindingsPolicyBare(HotkeyType key)
{
    return ShortcutBinding{key, false, false, false, false};
}

QByteArray storedArray(const QJsonArray& array)
{
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

}  // namespace

TEST(ShortcutBindingsPolicy, DefaultTable)
{
    const ShortcutBindings expected{
        {ShortcutAction::pushToTalk, {HotkeyType::fn, false, false, false, false}},
        {ShortcutAction::lockRecording, {HotkeyType::fn, false, false, false, false}},
        {ShortcutAction::meetingMode, {HotkeyType::fn, true, false, false, false}},
        {ShortcutAction::translateMode, {HotkeyType::fn, false, false, false, true}},
        {ShortcutAction::aiCommandMode, {HotkeyType::fn, false, true, false, false}},
        {ShortcutAction::agentMode, {HotkeyType::fn, false, false, true, false}},
        {ShortcutAction::cancel, {HotkeyType::command, false, false, false, false}},
    };
    EXPECT_EQ(P::defaultShortcutBindings(), expected);
}

TEST(ShortcutBindingsPolicy, LoadedHotkey)
{
    EXPECT_EQ(P::loadedHotkey(std::nullopt), HotkeyType::fn);
    EXPECT_EQ(P::loadedHotkey(QStringLiteral("option")), HotkeyType::option);
    EXPECT_EQ(P::loadedHotkey(QStringLiteral("hyper")), HotkeyType::fn);
    EXPECT_EQ(P::loadedHotkey(QString()), HotkeyType::fn);
}

TEST(ShortcutBindingsPolicy, NothingStoredGivesTheDefaultTable)
{
    const auto loaded = P::loadedShortcutBindings(std::nullopt, HotkeyType::fn);
    EXPECT_EQ(loaded.bindings, P::defaultShortcutBindings());
    EXPECT_FALSE(loaded.decodeError);
}

TEST(ShortcutBindingsPolicy, StoredHotkeyMovesEveryDefaultButCancel)
{
    const auto loaded = P::loadedShortcutBindings(std::nullopt, HotkeyType::option);
    const ShortcutBindings expected{
        {ShortcutAction::pushToTalk, {HotkeyType::option, false, false, false, false}},
        {ShortcutAction::lockRecording, {HotkeyType::option, false, false, false, false}},
        {ShortcutAction::meetingMode, {HotkeyType::option, true, false, false, false}},
        {ShortcutAction::translateMode, {HotkeyType::option, false, false, false, true}},
        {ShortcutAction::aiCommandMode, {HotkeyType::option, false, true, false, false}},
        {ShortcutAction::agentMode, {HotkeyType::option, false, false, true, false}},
        {ShortcutAction::cancel, {HotkeyType::command, false, false, false, false}},
    };
    EXPECT_EQ(loaded.bindings, expected);
}

TEST(ShortcutBindingsPolicy, StoredFormRoundTripsAndAlternatesActionsAndBindings)
{
    ShortcutBindings bindings = P::defaultShortcutBindings();
    bindings[ShortcutAction::agentMode] = ShortcutBinding{HotkeyType::shift, true, true, true, true};
    const QByteArray data = P::encodeStoredForm(bindings);

    const QJsonArray array = QJsonDocument::fromJson(data).array();
    ASSERT_EQ(array.size(), 14);
    for (qsizetype i = 0; i < array.size(); i += 2) {
        const auto action = shortcutActionFromString(array.at(i).toString());
        ASSERT_TRUE(action) << i;
        EXPECT_EQ(ShortcutBinding::fromJson(array.at(i + 1)), bindings.value(*action));
    }
    const auto decoded = P::decodeStoredForm(data);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded.value(), bindings);
}

TEST(ShortcutBindingsPolicy, ReadingDoesNotDependOnOrder)
{
    const QJsonArray array{QStringLiteral("cancel"), shortcutBindingsPolicyBare(HotkeyType::shift).toJson(), QStringLiteral("push_to_talk"),
                           shortcutBindingsPolicyBare(HotkeyType::control).toJson()};
    const auto decoded = P::decodeStoredForm(storedArray(array));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded.value(), (ShortcutBindings{{ShortcutAction::cancel, shortcutBindingsPolicyBare(HotkeyType::shift)},
                                                 {ShortcutAction::pushToTalk, shortcutBindingsPolicyBare(HotkeyType::control)}}));
}

TEST(ShortcutBindingsPolicy, StoredMapMissingAnActionTakesItsLoadTimeDefault)
{
    ShortcutBindings stored = P::defaultShortcutBindings();
    stored[ShortcutAction::meetingMode] = ShortcutBinding{HotkeyType::control, true, false, false, false};
    stored.remove(ShortcutAction::cancel);

    const auto loaded = P::loadedShortcutBindings(P::encodeStoredForm(stored), HotkeyType::fn);
    EXPECT_FALSE(loaded.decodeError);
    ShortcutBindings expected = stored;
    expected[ShortcutAction::cancel] = shortcutBindingsPolicyBare(HotkeyType::command);
    EXPECT_EQ(loaded.bindings, expected);
}

TEST(ShortcutBindingsPolicy, LoadingLeavesADisagreeingPushToTalkAlone)
{
    ShortcutBindings stored = P::defaultShortcutBindings();
    stored[ShortcutAction::pushToTalk] = shortcutBindingsPolicyBare(HotkeyType::control);
    const auto loaded = P::loadedShortcutBindings(P::encodeStoredForm(stored), HotkeyType::fn);
    EXPECT_EQ(loaded.bindings.value(ShortcutAction::pushToTalk), shortcutBindingsPolicyBare(HotkeyType::control));
    EXPECT_EQ(loaded.bindings.value(ShortcutAction::lockRecording), shortcutBindingsPolicyBare(HotkeyType::fn));
}

TEST(ShortcutBindingsPolicy, UndecodableStoredDataIsDiscardedWholeWithAReason)
{
    QJsonObject withoutCommand = shortcutBindingsPolicyBare(HotkeyType::control).toJson().toObject();
    withoutCommand.remove(QStringLiteral("withCommand"));
    QJsonObject unknownKey = shortcutBindingsPolicyBare(HotkeyType::control).toJson().toObject();
    unknownKey.insert(QStringLiteral("hotkey"), QStringLiteral("capsLock"));
    const QJsonValue good = shortcutBindingsPolicyBare(HotkeyType::control).toJson();

    const std::pair<const char*, QByteArray> cases[] = {
        {"binding without withCommand",
         storedArray({QStringLiteral("lock_recording"), good, QStringLiteral("push_to_talk"), withoutCommand})},
        {"unknown trigger key", storedArray({QStringLiteral("push_to_talk"), unknownKey})},
        {"odd length", storedArray({QStringLiteral("push_to_talk"), good, QStringLiteral("cancel")})},
        {"unknown action", storedArray({QStringLiteral("dictate"), good})},
        {"action as number", storedArray({0, good})},
        {"binding as text", storedArray({QStringLiteral("cancel"), QStringLiteral("command")})},
        {"object instead of array", QByteArray(R"({"push_to_talk":{"hotkey":"fn"}})")},
        {"not JSON", QByteArray("[\"push_to_talk\",")},
        {"empty data", QByteArray()},
    };
    for (const auto& [name, data] : cases) {
        const auto loaded = P::loadedShortcutBindings(data, HotkeyType::option);
        ASSERT_TRUE(loaded.decodeError) << name;
        EXPECT_FALSE(loaded.decodeError->isEmpty()) << name;
        EXPECT_EQ(loaded.bindings, P::loadTimeDefaults(HotkeyType::option)) << name;
    }
}

TEST(ShortcutBindingsPolicy, AnEmptyStoredArrayIsValidAndGivesTheDefaults)
{
    const auto loaded = P::loadedShortcutBindings(QByteArray("[]"), HotkeyType::shift);
    EXPECT_FALSE(loaded.decodeError);
    EXPECT_EQ(loaded.bindings, P::loadTimeDefaults(HotkeyType::shift));
}

TEST(ShortcutBindingsPolicy, HotkeyFollowsOnlyADisagreeingPushToTalk)
{
    ShortcutBindings bindings = P::defaultShortcutBindings();
    EXPECT_FALSE(P::hotkeyFollowingBindings(bindings, HotkeyType::fn));

    bindings[ShortcutAction::pushToTalk] = ShortcutBinding{HotkeyType::shift, false, true, false, false};
    EXPECT_EQ(P::hotkeyFollowingBindings(bindings, HotkeyType::fn), HotkeyType::shift);

    bindings.remove(ShortcutAction::pushToTalk);
    EXPECT_FALSE(P::hotkeyFollowingBindings(bindings, HotkeyType::fn));

    // Resetting to the defaults while the trigger key is option brings it back to fn.
    EXPECT_EQ(P::hotkeyFollowingBindings(P::defaultShortcutBindings(), HotkeyType::option), HotkeyType::fn);
}

TEST(ShortcutBindingsPolicy, BindingsFollowTheHotkeyOnPushToTalkOnly)
{
    ShortcutBindings bindings = P::defaultShortcutBindings();
    bindings[ShortcutAction::pushToTalk] = ShortcutBinding{HotkeyType::fn, true, false, true, false};

    const auto aligned = P::bindingsFollowingHotkey(bindings, HotkeyType::control);
    ASSERT_TRUE(aligned);
    ShortcutBindings expected = bindings;
    expected[ShortcutAction::pushToTalk] = ShortcutBinding{HotkeyType::control, true, false, true, false};
    EXPECT_EQ(*aligned, expected);

    EXPECT_FALSE(P::bindingsFollowingHotkey(bindings, HotkeyType::fn));  // already agrees
    bindings.remove(ShortcutAction::pushToTalk);
    EXPECT_FALSE(P::bindingsFollowingHotkey(bindings, HotkeyType::control));
}
