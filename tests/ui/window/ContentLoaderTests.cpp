// The loader that makes the window's pages: its page is made once when the loader comes up with
// its address and properties bound, and once more for changes that come together.

#include "support/EventLoop.h"

#include <QDir>
#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

static void initContentLoaderResources()
{
    Q_INIT_RESOURCE(ShellWindows);
}

namespace {

TEST(ContentLoader, MakesItsPageOnceWhenItComesUpAndOnceForChangesThatComeTogether)
{
    initContentLoaderResources();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QFile page(QDir(folder.path()).filePath(QStringLiteral("CountedPage.qml")));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write("import QtQuick\nItem { required property var page; Component.onCompleted: page.made++ }\n");
    page.close();

    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport \"qrc:/qml/window\"\n"
                      "Item { id: root; property url address; property alias made: model.made\n"
                      " QtObject { id: model; property int made: 0 }\n"
                      " ContentLoader { wanted: root.address; properties: ({ page: model }) } }",
                      QUrl(QStringLiteral("qrc:/ContentLoaderTest.qml")));
    const QUrl address = QUrl::fromLocalFile(page.fileName());
    std::unique_ptr<QObject> root(component.createWithInitialProperties({{QStringLiteral("address"), address}}));
    ASSERT_TRUE(root) << component.errorString().toStdString();
    ploxen::test::processEvents();
    EXPECT_EQ(root->property("made").toInt(), 1);

    // Two changes in one turn: the page is made again, once.
    root->setProperty("address", QUrl());
    root->setProperty("address", address);
    ploxen::test::processEvents();
    EXPECT_EQ(root->property("made").toInt(), 2);
}

}  // namespace
