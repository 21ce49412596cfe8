// The help popover's card offscreen: it makes its own model from the window's controller, lists
// the shortcuts and offers the walk-through and the guides the window has (the real application's
// page check clicks through them).

#include "ui/window/HelpGuides.h"
#include "ui/window/HelpPopoverModel.h"
#include "ui/window/MainWindowController.h"
#include "ui/theme/PloxenQml.h"

#include "platform/NotificationCenter.h"
#include "settings/SettingsStore.h"
#include "support/EventLoop.h"
#include "support/FakeSettingsServices.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

// The window's files live in the core library: a reference keeps them linked.
static void initShellWindows()
{
    Q_INIT_RESOURCE(ShellWindows);
    Q_INIT_RESOURCE(OnboardingSetup);
}

using namespace ploxen;

namespace {

// Popups live in the window's overlay: walk the items, not the objects.
QQuickItem* findItem(QQuickItem* item, const QString& name)
{
    if (item->objectName() == name)
        return item;
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* found = findItem(child, name))
            return found;
    return nullptr;
}

TEST(HelpPopoverQml, MakesItsModelListsTheShortcutsAndOffersWhatTheWindowHas)
{
    initShellWindows();
    test::SignedIn t;
    SettingsStore& store = t.make();
    test::VirtualTime time;
    NotificationCenter center;
    HelpGuides guides({});
    MainWindowController::Services services{center, time.scheduler()};
    int made = 0;
    services.makeHelpPopover = [&](QObject* parent) -> QObject* {
        ++made;
        return new HelpPopoverModel({store, time.scheduler()}, parent);
    };
    services.helpGuides = &guides;
    MainWindowController controller(std::move(services));
    controller.registerLayer(MainWindowController::Layer::compactTour, {QUrl(QStringLiteral("qrc:/tour.qml")), {}});

    QQmlEngine engine;
    PloxenQml::prepareEngine(engine);
    QStringList warnings;
    QObject::connect(&engine, &QQmlEngine::warnings, [&](const QList<QQmlError>& list) {
        for (const QQmlError& error : list)
            warnings << error.toString();
    });
    QQuickWindow window;
    window.resize(400, 700);
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qml/window/HelpPopover.qml")));
    std::unique_ptr<QObject> root(component.createWithInitialProperties({{QStringLiteral("controller"), QVariant::fromValue<QObject*>(&controller)}}));
    ASSERT_TRUE(root) << component.errorString().toStdString();
    qobject_cast<QQuickItem*>(root.get())->setParentItem(window.contentItem());
    window.show();
    test::processEvents();

    EXPECT_EQ(made, 1);
    EXPECT_EQ(root->findChild<QQuickItem*>(QStringLiteral("helpShortcuts"))->childItems().size(), 7 + 1);  // and the repeater
    for (const char* name : {"helpQuickTour", "helpHowToStart", "helpFeatures", "helpMicrophone"}) {
        QQuickItem* button = root->findChild<QQuickItem*>(QString::fromLatin1(name));
        ASSERT_TRUE(button) << name;
        EXPECT_TRUE(button->isVisible()) << name;
    }
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(QLatin1Char('\n')).toStdString();
}

}  // namespace

namespace {

TEST(HelpGuideLayerQml, EachGuideShowsOnItsCardAndClosesItsGuide)
{
    initShellWindows();
    HelpGuides::Services services;
    services.microphonePresent = [] { return true; };
    services.dictationHint = [] { return QStringLiteral("Hold Right Ctrl to dictate, release to apply"); };
    HelpGuides guides(services);
    QQmlEngine engine;
    PloxenQml::prepareEngine(engine);
    QStringList warnings;
    QObject::connect(&engine, &QQmlEngine::warnings, [&](const QList<QQmlError>& list) {
        for (const QQmlError& error : list)
            warnings << error.toString();
    });
    QQuickWindow window;
    window.resize(1024, 768);
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport \"qrc:/qml/window\"\nItem { id: host; required property var guides\n"
                      "HelpGuideLayer { objectName: \"layer\"; guides: host.guides } }",
                      QUrl(QStringLiteral("qrc:/qml/window/HelpGuideHost.qml")));
    std::unique_ptr<QObject> root(component.createWithInitialProperties({{QStringLiteral("guides"), QVariant::fromValue<QObject*>(&guides)}}));
    ASSERT_TRUE(root) << component.errorString().toStdString();
    qobject_cast<QQuickItem*>(root.get())->setParentItem(window.contentItem());
    window.show();
    test::processEvents();
    const struct {
        const char* guide;
        const char* shows;
    } cases[] = {{"howToStart", "howToStartGuide"}, {"microphone", "permissionGranted"}, {"features", "dictationPill"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.guide);
        guides.show(QString::fromLatin1(c.guide));
        test::processEvents();
        QQuickItem* shown = findItem(window.contentItem(), QString::fromLatin1(c.shows));
        ASSERT_TRUE(shown);
        EXPECT_TRUE(shown->isVisible());
        guides.close();
        test::processEvents();
    }
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(QLatin1Char('\n')).toStdString();
}

}  // namespace
