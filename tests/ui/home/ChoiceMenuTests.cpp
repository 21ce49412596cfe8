// The home page's pull-down menus (the layouts' choice menu and the recorder's language menu):
// their rows exist only while the menu shows, so that names in other scripts are not laid out
// (loading their fallback font) behind a closed menu.

#include "ui/controls/QmlControlsFixture.h"

#include <QQuickItem>

#include <gtest/gtest.h>

// Defined outside the namespaces because Q_INIT_RESOURCE declares a function that has to be found
// at global scope.
static void initHomeMenuResources()
{
    Q_INIT_RESOURCE(HomePage);
    Q_INIT_RESOURCE(HomeLayouts);
}

namespace ploxen {
namespace {

// A JavaScript literal pasted into the QML below. It may hold single quotes only: the recorder
// case puts it inside a double-quoted string, which a double quote here would end. Each `code`
// becomes the end of a row's object name.
const QByteArray kChoices = "[{ code: 'en', name: 'English (US)' }, { code: 'ja', name: '日本語' }, { code: 'zh', name: '中文' }]";

// One menu to test. `create` is JavaScript run when `host` is complete, so it can use `host` as a
// parent.
struct MenuCase {
    const char* name;
    // Makes the menu's owner inside `host` and sets `host.menu` to the menu.
    QByteArray create;
    QString rowPrefix;
};

class ChoiceMenuTest : public test::QmlControlsFixture, public ::testing::WithParamInterface<MenuCase> {
protected:
    // The rows under the menu's content, by their object names.
    QStringList rowNames(QObject* menu) const
    {
        QStringList names;
        // A menu without a content item gives an empty list, the same as a closed one; the check
        // on the open menu is what proves that rows can be found at all.
        auto* content = menu->property("contentItem").value<QQuickItem*>();
        for (QQuickItem* item : content ? content->childItems() : QList<QQuickItem*>{}) {
            if (item->objectName().startsWith(GetParam().rowPrefix))
                names << item->objectName();
        }
        return names;
    }
};

TEST_P(ChoiceMenuTest, HasRowsOnlyWhileItShows)
{
    // Has to come before the window is shown, since `create` loads its components from these
    // resources.
    initHomeMenuResources();
    ASSERT_TRUE(showWindow("Item { id: host; objectName: 'host'; property var menu; x: 20; y: 200; width: 300; height: 60\n"
                           "    Component.onCompleted: { " + GetParam().create + " } }",
                           400, 320, QStringLiteral("qrc:/ChoiceMenuTest.qml")));
    time.settle();
    QObject* menu = find("host")->property("menu").value<QObject*>();
    // Also fails when `create` could not make or find its menu, as `host.menu` is then left unset.
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(rowNames(menu), QStringList{});

    QMetaObject::invokeMethod(menu, "open");
    time.settle();
    // The rows are made by opening, so they need a layout pass before their widths mean anything.
    layOut();
    const QString prefix = GetParam().rowPrefix;
    EXPECT_EQ(rowNames(menu), (QStringList{prefix + QStringLiteral("en"), prefix + QStringLiteral("ja"), prefix + QStringLiteral("zh")}));
    QQuickItem* japanese = find(prefix + QStringLiteral("ja"));
    ASSERT_NE(japanese, nullptr);
    EXPECT_EQ(japanese->property("text").toString(), QStringLiteral("日本語"));
    // At least the implicit width, so the name in the fallback font is not cut off.
    EXPECT_GE(japanese->width(), japanese->implicitWidth());
    EXPECT_GT(japanese->width(), 0);

    QMetaObject::invokeMethod(menu, "close");
    time.settle();
    EXPECT_FALSE(menu->property("visible").toBool());
    // Closing must destroy the rows, not just hide them: hidden children would still be listed
    // here.
    EXPECT_EQ(rowNames(menu), QStringList{});
}

INSTANTIATE_TEST_SUITE_P(
    Menus, ChoiceMenuTest,
    ::testing::Values(
        MenuCase{"layouts",
                 "host.menu = Qt.createComponent('qrc:/qml/home/layouts/ChoiceMenu.qml').createObject(host, { "
                 "namePrefix: 'choice_', choices: " + kChoices + " })",
                 QStringLiteral("choice_")},
        MenuCase{"recorder",
                 "const page = Qt.createQmlObject(\"import QtQuick; QtObject { property string languageName: 'English (US)'; "
                 "property var languageChoices: " + kChoices + "; property string microphoneName: 'Desk Mic'; "
                 "function chooseLanguage(code) {} function openMicrophoneSettings() {} }\", host); "
                 "const bar = Qt.createComponent('qrc:/qml/home/QuickSettingsBarView.qml').createObject(host, { page: page, width: 300 }); "
                 "for (let i = 0; i < bar.data.length; ++i) if (bar.data[i].objectName === 'languageMenu') host.menu = bar.data[i]",
                 QStringLiteral("language_")}),
    [](const ::testing::TestParamInfo<MenuCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ploxen
