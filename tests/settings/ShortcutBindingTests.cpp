#include "settings/ShortcutBinding.h"
#include "settings/ShortcutCaptions.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QJsonObject>
#include <QSet>

using namespace ploxen;

TEST(ShortcutAction, RawValuesAreExactAndInDeclarationOrder)
{
    QStringList raw;
    for (ShortcutAction action : ShortcutActions::allCases())
        raw << toString(action);
    EXPECT_EQ(raw, (QStringList{QStringLiteral("push_to_talk"), QStringLiteral("lock_recording"),
                                QStringLiteral("meeting_mode"), QStringLiteral("translate_mode"),
                                QStringLiteral("ai_command_mode"), QStringLiteral("agent_mode"), QStringLiteral("cancel")}));
    for (ShortcutAction action : ShortcutActions::allCases()) {
        EXPECT_EQ(shortcutActionFromString(toString(action)), action);
        EXPECT_EQ(ShortcutActions::id(action), toString(action));
    }
    EXPECT_FALSE(shortcutActionFromString(QStringLiteral("Push_To_Talk")));
    EXPECT_FALSE(shortcutActionFromString(QStringLiteral("pushToTalk")));
    EXPECT_FALSE(shortcutActionFromString(QString()));
}

TEST(ShortcutAction, TitlesAndDescriptions)
{
    EXPECT_EQ(ShortcutActions::title(ShortcutAction::aiCommandMode), QStringLiteral("AI Research"));
    EXPECT_EQ(ShortcutActions::description(ShortcutAction::lockRecording),
              QStringLiteral("Press %1 once to lock dictation, press again to apply")
                  .arg(ShortcutCaptions::action(ShortcutAction::lockRecording)));
    // Every action has its own title.
    QSet<QString> titles;
    for (ShortcutAction action : ShortcutActions::allCases()) {
        EXPECT_FALSE(ShortcutActions::description(action).isEmpty());
        titles.insert(ShortcutActions::title(action));
    }
    EXPECT_EQ(titles.size(), ShortcutActions::allCases().size());
}

TEST(HotkeyType, RawValues)
{
    QStringList raw;
    for (HotkeyType key : allHotkeyTypes())
        raw << toString(key);
    EXPECT_EQ(raw, (QStringList{QStringLiteral("fn"), QStringLiteral("control"), QStringLiteral("option"),
                                QStringLiteral("command"), QStringLiteral("shift")}));
    EXPECT_EQ(hotkeyTypeFromString(QStringLiteral("option")), HotkeyType::option);
    EXPECT_FALSE(hotkeyTypeFromString(QStringLiteral("Fn")));
    EXPECT_FALSE(hotkeyTypeFromString(QStringLiteral("alt")));
}

TEST(ShortcutBinding, JsonRoundTripForEveryKeyAndFlag)
{
    for (HotkeyType key : allHotkeyTypes()) {
        for (int flags = 0; flags < 16; ++flags) {
            const ShortcutBinding binding{key, (flags & 1) != 0, (flags & 2) != 0, (flags & 4) != 0, (flags & 8) != 0};
            const auto decoded = ShortcutBinding::fromJson(binding.toJson());
            ASSERT_TRUE(decoded);
            EXPECT_EQ(*decoded, binding);
        }
    }
    const QJsonObject object = ShortcutBinding{HotkeyType::option, true, false, false, true}.toJson().toObject();
    EXPECT_EQ(object, (QJsonObject{{QStringLiteral("hotkey"), QStringLiteral("option")},
                                   {QStringLiteral("withShift"), true},
                                   {QStringLiteral("withControl"), false},
                                   {QStringLiteral("withOption"), false},
                                   {QStringLiteral("withCommand"), true}}));
}

TEST(ShortcutBinding, MalformedObjectsFailToDecode)
{
    const QJsonObject valid = ShortcutBinding{HotkeyType::fn, false, false, false, false}.toJson().toObject();
    struct Case {
        const char* name;
        QString key;
        QJsonValue value;  // undefined removes the key
    };
    const Case cases[] = {
        {"missing withCommand", QStringLiteral("withCommand"), QJsonValue::Undefined},
        {"missing hotkey", QStringLiteral("hotkey"), QJsonValue::Undefined},
        {"unknown trigger key", QStringLiteral("hotkey"), QStringLiteral("capsLock")},
        {"trigger key in another case", QStringLiteral("hotkey"), QStringLiteral("FN")},
        {"flag as number", QStringLiteral("withShift"), 1},
        {"flag as text", QStringLiteral("withOption"), QStringLiteral("true")},
        {"null flag", QStringLiteral("withControl"), QJsonValue::Null},
    };
    for (const Case& c : cases) {
        QJsonObject object = valid;
        if (c.value.isUndefined())
            object.remove(c.key);
        else
            object.insert(c.key, c.value);
        EXPECT_FALSE(ShortcutBinding::fromJson(object)) << c.name;
    }
    EXPECT_FALSE(ShortcutBinding::fromJson(QStringLiteral("fn")));
}

TEST(ShortcutBinding, EqualityAndHashCoverEveryField)
{
    const ShortcutBinding base{HotkeyType::fn, false, false, false, false};
    const ShortcutBinding variants[] = {
        {HotkeyType::shift, false, false, false, false}, {HotkeyType::fn, true, false, false, false},
        {HotkeyType::fn, false, true, false, false},     {HotkeyType::fn, false, false, true, false},
        {HotkeyType::fn, false, false, false, true},
    };
    QSet<ShortcutBinding> set{base};
    for (const ShortcutBinding& other : variants) {
        EXPECT_NE(other, base);
        set.insert(other);
    }
    set.insert(ShortcutBinding{HotkeyType::fn, false, false, false, false});
    EXPECT_EQ(set.size(), 6);
}
