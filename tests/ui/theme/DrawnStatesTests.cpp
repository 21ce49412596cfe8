// A control drawn as off, as the accessibility bus gets it: the meeting dock's controls a meeting
// dims (items not enabled) and a button of ours that says it is disabled (its item still enabled)
// are off; the same controls drawn on are not. Their bus states are neither enabled nor sensitive,
// and say what else they are as this desktop's bridge says it.

#include "support/OffscreenView.h"
#include "ui/theme/AccessibilityBusFront.h"
#include "ui/theme/DrawnStates.h"
#include "ui/theme/PloxenQml.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>

#include <gtest/gtest.h>

#include <memory>

namespace ploxen {
namespace {

constexpr int kAtspiChecked = 4;
constexpr int kAtspiEnabled = 8;
constexpr int kAtspiFocusable = 11;
constexpr int kAtspiSensitive = 24;
constexpr int kAtspiShowing = 25;
constexpr int kAtspiTransient = 28;
constexpr int kAtspiVisible = 30;

bool has(quint64 states, int state)
{
    return (states >> state) & 1u;
}

QVariantMap dockControl(const char* action, const char* name, bool disabled)
{
    return {{QStringLiteral("caption"), QString::fromLatin1(action)},
            {QStringLiteral("accessibleName"), QString::fromLatin1(name)},
            {QStringLiteral("icon"), QStringLiteral("trash")},
            {QStringLiteral("action"), QString::fromLatin1(action)},
            {QStringLiteral("disabled"), disabled}};
}

TEST(DrawnStates, AControlDrawnOffIsOffOnTheBusWhetherItsItemOrItsOwnWordSaysSo)
{
    // The dock during a meeting: summary and key points dimmed, clear and recent on.
    const QVariantList secondaries{dockControl("summary", "Summarize meeting", true), dockControl("keyPoints", "Extract key points", true),
                                   dockControl("clear", "Clear transcript", false), dockControl("recent", "Show recent meetings", false)};
    test::OffscreenView dock(QStringLiteral("meetings/MeetingControlDock.qml"),
                             {{QStringLiteral("secondaries"), secondaries},
                              {QStringLiteral("primary"), QVariantMap{{QStringLiteral("title"), QStringLiteral("Stop")}}}});
    ASSERT_TRUE(dock.item()) << dock.error().toStdString();
    // Our text button keeps its item enabled and says it is disabled.
    QQmlEngine engine;
    PloxenQml::prepareEngine(engine);
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport Ploxen.Controls\n"
                      "Item { PloxenButton { objectName: 'applyEdit'; title: 'Apply edit'; isDisabled: true }\n"
                      "  PloxenButton { objectName: 'cancel'; y: 40; title: 'Cancel' } }",
                      QUrl(QStringLiteral("qrc:/test/DrawnStates.qml")));
    std::unique_ptr<QObject> buttons(component.create());
    auto* buttonsRoot = qobject_cast<QQuickItem*>(buttons.get());
    ASSERT_TRUE(buttonsRoot) << component.errorString().toStdString();
    struct Row {
        const char* name;
        QQuickItem* item;
        bool off;
    };
    const Row rows[] = {
        {"a dimmed dock control", dock.named(QStringLiteral("meetingDock_summary")), true},
        {"another dimmed one", dock.named(QStringLiteral("meetingDock_keyPoints")), true},
        {"a dock control drawn on", dock.named(QStringLiteral("meetingDock_recent")), false},
        {"the dock's primary control", dock.named(QStringLiteral("meetingRecordButton")), false},
        {"a button of ours that says it is disabled", test::itemNamed(buttonsRoot, QStringLiteral("applyEdit")), true},
        {"one beside it that does not", test::itemNamed(buttonsRoot, QStringLiteral("cancel")), false},
    };
    for (const Row& row : rows) {
        ASSERT_TRUE(row.item) << row.name;
        EXPECT_EQ(DrawnStates::drawnDisabled(row.item), row.off) << row.name;
    }

    // A dock control drawn on again is on again, the same control.
    QQuickItem* summary = dock.named(QStringLiteral("meetingDock_summary"));
    QVariantList on = secondaries;
    on[0] = dockControl("summary", "Summarize meeting", false);
    dock.item()->setProperty("secondaries", on);
    EXPECT_EQ(dock.named(QStringLiteral("meetingDock_summary")), summary);
    EXPECT_FALSE(DrawnStates::drawnDisabled(summary));
}

TEST(DrawnStates, TheBusStatesOfAControlDrawnOffAreNeitherEnabledNorSensitive)
{
    QQuickItem dimmed;
    dimmed.setEnabled(false);
    QQuickItem shown;
    QAccessible::State bridge;
    bridge.checked = true;
    bridge.focusable = true;
    const quint64 bridgeStates = AccessibilityBusFront::busStates(bridge, QAccessible::Button);
    ASSERT_TRUE(has(bridgeStates, kAtspiEnabled) && has(bridgeStates, kAtspiSensitive) && has(bridgeStates, kAtspiFocusable));

    const quint64 offStates = DrawnStates::statesOnTheBus(&dimmed, bridgeStates);
    EXPECT_FALSE(has(offStates, kAtspiEnabled));
    EXPECT_FALSE(has(offStates, kAtspiSensitive));
    EXPECT_FALSE(has(offStates, kAtspiFocusable));
    EXPECT_TRUE(has(offStates, kAtspiShowing));
    EXPECT_TRUE(has(offStates, kAtspiVisible));
    EXPECT_TRUE(has(offStates, kAtspiChecked));
    EXPECT_EQ(DrawnStates::statesOnTheBus(&shown, bridgeStates), bridgeStates);

    // As this desktop's bridge says it: the items of lists are not to be kept by clients, and a
    // hidden element is not showing.
    EXPECT_TRUE(has(AccessibilityBusFront::busStates(bridge, QAccessible::ListItem), kAtspiTransient));
    QAccessible::State hidden;
    hidden.invisible = true;
    EXPECT_FALSE(has(AccessibilityBusFront::busStates(hidden, QAccessible::Button), kAtspiShowing));
}

}  // namespace
}  // namespace ploxen
