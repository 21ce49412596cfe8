// The layout rules of the page check on small real scenes: each is loaded into a Qt Quick window,
// described by the application's own inspector, and judged.

#include "support/EventLoop.h"
#include "support/UiSnapshot.h"
#include "ui/inspect/QuickItemInspector.h"
#include "ui/inspect/UiInspectionServer.h"
#include "ui/theme/PloxenQml.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>
#include <memory>

using namespace ploxen;

namespace {

TEST(UiInspectionNumbers, EveryNumberReadsAsTheGeneralFormWritesIt)
{
    QList<double> values{0.0, -0.0, 0.1 + 0.2, 1.0 / 3, 1e-5, -1e-5, 0.0005, 99999999999.9, 1e11, 1e15, 123456789.123, -7.25};
    for (int k = -3000; k <= 30000; k += 7)
        values << std::round(k * 0.37 * 10.0) / 10.0 << std::round(k * 10.0) / 10.0 / 100 << k / 1000.0 << k * 0.0137;
    for (const double value : values)
        EXPECT_EQ(QuickItemInspector::jsonNumber(value), QByteArray::number(value, 'g', 15)) << value;
}

struct SceneCase {
    const char* name;
    const char* qml;                // the window's content, in a 400x300 window
    const char* expectedFault;      // a fault must contain this; empty: no fault at all
    QStringList mayElide = {};
};

std::optional<test::UiWindow> describeScene(QQmlEngine& engine, const QByteArray& content, std::unique_ptr<QObject>& keep)
{
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport QtQuick.Controls\nimport Ploxen.Visuals\nWindow { width: 400; height: 300; visible: true\n" + content + "\n}",
                      QUrl(QStringLiteral("qrc:/scene.qml")));
    keep.reset(component.create());
    auto* window = qobject_cast<QQuickWindow*>(keep.get());
    if (!window) {
        ADD_FAILURE() << component.errorString().toStdString();
        return std::nullopt;
    }
    test::waitUntil([&] { return window->isExposed(); }, std::chrono::seconds(2));
    test::processEvents();
    const QByteArray json = "{\"windows\":[" + QuickItemInspector::describeWindow(*window) + "]}";
    const auto snapshot = test::UiSnapshot::fromJson(json);
    if (!snapshot || snapshot->windows.size() != 1)
        return std::nullopt;
    return snapshot->windows.first();
}

class LayoutRulesOnScenes : public ::testing::TestWithParam<SceneCase> {};

TEST_P(LayoutRulesOnScenes, FindTheFaultAPersonWouldSee)
{
    const SceneCase& scene = GetParam();
    QQmlEngine engine;
    PloxenQml::prepareEngine(engine);
    std::unique_ptr<QObject> keep;
    const auto window = describeScene(engine, scene.qml, keep);
    ASSERT_TRUE(window);
    const QStringList faults = test::layoutFaults(*window, test::LayoutRules{scene.mayElide});
    if (QByteArray(scene.expectedFault).isEmpty()) {
        EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
    } else {
        EXPECT_FALSE(faults.filter(QString::fromUtf8(scene.expectedFault)).isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
    }
}

const SceneCase kScenes[] = {
    {"SideBySideLabelsAreFine", R"(Row { spacing: 8; Text { text: "Home" } Text { text: "History" } Button { text: "Save" } })", ""},
    {"TextWiderThanItsPlace", R"(Text { width: 40; text: "A sentence much wider than forty pixels" })", "wider than its place"},
    {"TextTallerThanItsPlace", R"(Text { width: 100; height: 14; wrapMode: Text.Wrap; text: "Several words that wrap onto many lines here" })",
     "taller than its place"},
    {"UnplannedEllipsis", R"(Text { objectName: "title"; width: 60; elide: Text.ElideRight; text: "A title that does not fit" })",
     "cut short"},
    {"PlannedEllipsis", R"(Text { objectName: "rowText3"; width: 60; elide: Text.ElideRight; text: "A dictation that does not fit" })",
     "", {QStringLiteral("rowText*")}},
    {"TextOverText", R"(Item { Text { text: "Recording" } Text { x: 20; text: "Processing" } })", "overlapping"},
    {"TextOffTheWindow", R"(Text { x: 360; text: "Off to the right" })", "off the window"},
    {"ButtonOffTheWindow", R"(Button { y: 290; text: "Below" })", "off the window"},
    {"TextCutByAClippingCard", R"(Rectangle { objectName: "card"; width: 50; height: 40; clip: true; Text { text: "Longer than the card" } })",
     "cut off"},
    {"ScrolledListRowsAreOnlyHidden",
     R"(ListView { width: 200; height: 50; clip: true; contentY: 9; model: 20; delegate: Text { height: 20; text: "Row " + index } })", ""},
    {"PopupCoversTheTextBelow",
     R"(Text { text: "Below the popup" } Popup { visible: true; x: 0; y: 0; width: 200; height: 80; Text { text: "In the popup" } })", ""},
    {"TransparentTextIsNotSeen", R"(Item { Text { text: "Recording" } Text { opacity: 0; text: "Processing" } })", ""},
    {"AnEmptyFieldUnderItsPlaceholder", R"(TextField { width: 200; placeholderText: "Search history" })", ""},
    {"ASymbolWithAGlyph", R"(Row { Symbol { name: "house" } Text { text: "Home" } })", ""},
    {"ASymbolWithoutAGlyph", R"(Symbol { name: "house.with.garden" })", "no glyph"},
    {"ASymbolOverItsLabel", R"(Item { Text { text: "Settings" } Symbol { x: 4; name: "gearshape" } })", "overlapping"},
};

INSTANTIATE_TEST_SUITE_P(Scenes, LayoutRulesOnScenes, ::testing::ValuesIn(kScenes),
                         [](const auto& info) { return std::string(info.param.name); });

struct KeyboardScene {
    const char* name;
    const char* qml;
    QStringList outOfTheChain;  // the names of the controls Tab never reaches
};

class KeyboardRulesOnScenes : public ::testing::TestWithParam<KeyboardScene> {};

TEST_P(KeyboardRulesOnScenes, FindTheControlsTabNeverReaches)
{
    const KeyboardScene& scene = GetParam();
    QQmlEngine engine;
    PloxenQml::prepareEngine(engine);
    std::unique_ptr<QObject> keep;
    const auto window = describeScene(engine, scene.qml, keep);
    ASSERT_TRUE(window);
    const QStringList faults = test::controlsTabNeverReaches(*window);
    QStringList named;
    for (const QString& fault : faults) {
        for (const test::UiItem& item : window->items) {
            if (!item.accessibleName.isEmpty() && fault.startsWith(window->describe(item)))
                named << item.accessibleName;
        }
    }
    named.removeDuplicates();
    EXPECT_EQ(named, scene.outOfTheChain) << faults.join(QLatin1Char('\n')).toStdString();
}

const KeyboardScene kKeyboardScenes[] = {
    // A tile drawn as a button that only the pointer presses.
    {"ADrawnButtonTabSkips",
     R"(Rectangle { width: 120; height: 40; Accessible.role: Accessible.Button; Accessible.name: "Active reminders: 0"; TapHandler {} })",
     {QStringLiteral("Active reminders: 0")}},
    {"ADrawnButtonTabTakes",
     R"(Rectangle { width: 120; height: 40; activeFocusOnTab: true; Accessible.role: Accessible.Button; Accessible.name: "Active reminders: 0" })", {}},
    {"ADrawnTabTabSkips", R"(Rectangle { width: 60; height: 20; Accessible.role: Accessible.PageTab; Accessible.name: "Manually-added" })",
     {QStringLiteral("Manually-added")}},
    {"ATextIsNoControl", R"(Text { text: "Active reminders: 0" })", {}},
    // A step's dot, read as a choice that is no stop of the keyboard.
    {"AnIndicatorTheBusSaysIsNoStop",
     R"(Rectangle { width: 8; height: 8; Accessible.role: Accessible.RadioButton; Accessible.name: "Step 2 of 6"; Accessible.focusable: false })", {}},
    {"ADisabledButtonActsOnNothing",
     R"(Rectangle { width: 60; height: 20; enabled: false; Accessible.role: Accessible.Button; Accessible.name: "Send" })", {}},
    // The pointer's duplicate of a row's own keys, kept off the bus.
    {"AButtonKeptOffTheBus",
     R"(Rectangle { width: 60; height: 20; Accessible.role: Accessible.Button; Accessible.name: "Copy"; Accessible.ignored: true })", {}},
    // A design-system button that is off by its own flag.
    {"AButtonOffByItsFlag",
     R"(Rectangle { property bool isDisabled: true; width: 60; height: 20; Accessible.role: Accessible.Button; Accessible.name: "Previous" })", {}},
    {"AHiddenButtonIsNotThere", R"(Rectangle { width: 60; height: 20; opacity: 0; Accessible.role: Accessible.Button; Accessible.name: "Delete" })",
     {}},
};

INSTANTIATE_TEST_SUITE_P(Scenes, KeyboardRulesOnScenes, ::testing::ValuesIn(kKeyboardScenes),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LayoutSnapshot, TellsFocusAndTabStopsAndFindsItemsByName)
{
    QQmlEngine engine;
    PloxenQml::prepareEngine(engine);
    std::unique_ptr<QObject> keep;
    const auto window = describeScene(engine, R"(Column {
        Button { objectName: "first"; text: "First"; focus: true }
        Button { text: "Second" }
        Text { text: "Plain" } })", keep);
    ASSERT_TRUE(window);
    ASSERT_NE(window->focusItem(), nullptr);
    EXPECT_EQ(window->focusItem()->name, QStringLiteral("first"));
    EXPECT_EQ(window->showing(QStringLiteral("Second")).size(), 1);
    EXPECT_EQ(window->showing(QStringLiteral("fir*")).size(), 1);
    int stops = 0;
    for (const test::UiItem& item : window->items)
        stops += item.tabStop ? 1 : 0;
    EXPECT_EQ(stops, 2);
}

TEST(LayoutSnapshot, ARichTextEditShowsTheTextAReaderSees)
{
    QQmlEngine engine;
    PloxenQml::prepareEngine(engine);
    std::unique_ptr<QObject> keep;
    const auto window = describeScene(engine, R"(Column {
        TextEdit { readOnly: true; textFormat: TextEdit.RichText; text: "Unknown <b>command</b>. Supported: /new &amp; /clear" }
        TextEdit { text: "plain <b>kept</b>" } })", keep);
    ASSERT_TRUE(window);
    QStringList edits;
    for (const test::UiItem& item : window->items) {
        if (item.kind == QLatin1String("edit"))
            edits << item.text;
    }
    EXPECT_EQ(edits, (QStringList{QStringLiteral("Unknown command. Supported: /new & /clear"), QStringLiteral("plain <b>kept</b>")}));
}

TEST(LayoutSnapshot, TheSocketDescribesTheWindowsWholeOrOnlyWhichShowOrOnlyTheirFocus)
{
    QQmlEngine engine;
    PloxenQml::prepareEngine(engine);
    std::unique_ptr<QObject> keep;
    ASSERT_TRUE(describeScene(engine, R"(title: "Probe"
        Column { Button { objectName: "first"; text: "First"; focus: true }
                 Button { objectName: "second"; text: "Second" }
                 Text { objectName: "odd"; text: "say \"hi\" \\ a\tb\u0001 \u00fcber \u2014 \ud83d\ude00" } })", keep));
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("ui.sock"));
    UiInspectionServer server;
    ASSERT_TRUE(server.listen(path)) << server.errorString().toStdString();
    // The server answers on this thread's event loop; the asking waits elsewhere.
    const auto ask = [&](std::optional<test::UiSnapshot> (*query)(const QString&)) -> std::optional<test::UiWindow> {
        auto answer = QtConcurrent::run(query, path);
        test::waitUntil([&] { return answer.isFinished(); }, std::chrono::seconds(10));
        const auto snapshot = answer.isFinished() ? answer.result() : std::nullopt;
        const test::UiWindow* window = snapshot ? snapshot->window(QStringLiteral("Probe")) : nullptr;
        return window ? std::optional(*window) : std::nullopt;
    };
    const auto whole = ask(&test::UiSnapshot::describe);
    const auto listed = ask(&test::UiSnapshot::listWindows);
    const auto focus = ask(&test::UiSnapshot::lookAtFocus);
    ASSERT_TRUE(whole && listed && focus);
    EXPECT_EQ(whole->showing(QStringLiteral("second")).size(), 1);
    // Quotes, backslashes, control characters and any script come back as they were.
    const auto odd = whole->showing(QStringLiteral("odd"));
    ASSERT_EQ(odd.size(), 1);
    EXPECT_EQ(odd.first()->text, QStringLiteral("say \"hi\" \\ a\tb\u0001 \u00fcber \u2014 \U0001F600"));
    ASSERT_NE(whole->focusItem(), nullptr);
    EXPECT_EQ(whole->focusItem()->name, QStringLiteral("first"));
    for (const test::UiWindow& small : {*listed, *focus}) {
        EXPECT_TRUE(small.items.isEmpty());
        EXPECT_EQ(small.client, whole->client);
        EXPECT_EQ(small.client.size(), QSize(400, 300));
    }
    EXPECT_TRUE(listed->focusMark.isEmpty());
    EXPECT_FALSE(focus->focusMark.isEmpty());
    EXPECT_EQ(ask(&test::UiSnapshot::lookAtFocus)->focusMark, focus->focusMark);
    // The mark follows the focus.
    keep->findChild<QQuickItem*>(QStringLiteral("second"))->forceActiveFocus();
    const auto moved = ask(&test::UiSnapshot::lookAtFocus);
    ASSERT_TRUE(moved);
    EXPECT_FALSE(moved->focusMark.isEmpty());
    EXPECT_NE(moved->focusMark, focus->focusMark);
}

// Whether a click on the button named "target" reaches it, or a popup layer takes it.
struct CoverCase {
    const char* name;
    const char* qml;
    bool covered;
};

const CoverCase kCoverCases[] = {
    {"NoPopup", R"(Button { objectName: "target"; x: 300; y: 250; text: "Go" })", false},
    // Closed a moment ago: the modal's dimming stays over the window until its fade has ended.
    {"AModalPopupFadingOut", R"(Button { objectName: "target"; x: 300; y: 250; text: "Go" }
        Popup { modal: true; width: 100; height: 50
                exit: Transition { NumberAnimation { property: "opacity"; to: 0; duration: 60000 } }
                Component.onCompleted: { open(); close() } })", true},
    {"InsideAnOpenModalPopup", R"(Popup { modal: true; visible: true; width: 200; height: 100
        Button { objectName: "target"; text: "Go" } })", false},
    {"ANonModalPopupElsewhere", R"(Button { objectName: "target"; x: 300; y: 250; text: "Go" }
        Popup { visible: true; width: 100; height: 50 })", false},
};

class PopupLayerCover : public ::testing::TestWithParam<CoverCase> {};

TEST_P(PopupLayerCover, TellsWhetherAClickReachesTheControl)
{
    QQmlEngine engine;
    PloxenQml::prepareEngine(engine);
    std::unique_ptr<QObject> keep;
    const auto window = describeScene(engine, GetParam().qml, keep);
    ASSERT_TRUE(window);
    const QList<const test::UiItem*> found = window->showing(QStringLiteral("target"));
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(window->coveredAt(*found.first(), window->visibleRect(*found.first()).center()), GetParam().covered);
}

INSTANTIATE_TEST_SUITE_P(Scenes, PopupLayerCover, ::testing::ValuesIn(kCoverCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LayoutSnapshot, QmlWarningsAreFoundInALog)
{
    const QString log = QStringLiteral(
        "[Ploxen] ✅ Settings window shown\n"
        "qrc:/qml/SettingsView.qml:42:5: QML Text: Binding loop detected for property \"width\"\n"
        "qrc:/qml/PloxenSidebar.qml:10: TypeError: Cannot read property 'title' of null\n"
        "[Ploxen] 🔧 Creating new settings window\n");
    EXPECT_EQ(test::qmlWarnings(log).size(), 2);
    EXPECT_TRUE(test::qmlWarnings(QStringLiteral("[Ploxen] nothing here\n")).isEmpty());
}

}  // namespace
