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
#include "support/OffscreenView.h"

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

// One QML file shown in a window of `size`, made with `properties`; the engine's warnings kept.
struct Scene {
    QQmlEngine engine;
    QStringList warnings;
    QQuickWindow window;
    std::unique_ptr<QObject> root;
    QString error;

    Scene(QSize size, const QVariantMap& properties, const QUrl& file, const QByteArray& text = {})
    {
        initShellWindows();
        PloxenQml::prepareEngine(engine);
        QObject::connect(&engine, &QQmlEngine::warnings, [this](const QList<QQmlError>& list) {
            for (const QQmlError& e : list)
                warnings << e.toString();
        });
        window.resize(size);
        QQmlComponent component(&engine);
        if (text.isEmpty())
            component.loadUrl(file);
        else
            component.setData(text, file);
        root.reset(component.createWithInitialProperties(properties));
        if (!root) {
            error = component.errorString();
            return;
        }
        qobject_cast<QQuickItem*>(root.get())->setParentItem(window.contentItem());
        window.show();
        test::processEvents();
    }
};

TEST(HelpPopoverQml, MakesItsModelListsTheShortcutsAndOffersWhatTheWindowHas)
{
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

    Scene scene({400, 700}, {{QStringLiteral("controller"), QVariant::fromValue<QObject*>(&controller)}},
                QUrl(QStringLiteral("qrc:/qml/window/HelpPopoverContent.qml")));
    ASSERT_TRUE(scene.root) << scene.error.toStdString();
    QObject* root = scene.root.get();

    EXPECT_EQ(made, 1);
    EXPECT_EQ(root->findChild<QQuickItem*>(QStringLiteral("helpShortcuts"))->childItems().size(), 7 + 1);  // and the repeater
    for (const char* name : {"helpQuickTour", "helpHowToStart", "helpFeatures", "helpMicrophone"}) {
        QQuickItem* button = root->findChild<QQuickItem*>(QString::fromLatin1(name));
        ASSERT_TRUE(button) << name;
        EXPECT_TRUE(button->isVisible()) << name;
    }
    EXPECT_TRUE(scene.warnings.isEmpty()) << scene.warnings.join(QLatin1Char('\n')).toStdString();
}

// What a page shows comes from the guides: the microphone's state, the dictation key.
TEST(HelpGuideLayerQml, EachGuideShowsOnItsCardWithWhatTheGuidesSay)
{
    HelpGuides::Services services;
    services.microphonePresent = [] { return true; };
    services.dictationHint = [] { return QStringLiteral("Hold Right Ctrl to dictate, release to apply"); };
    services.shortcutCaption = [](ShortcutAction action) {
        return action == ShortcutAction::pushToTalk ? QStringLiteral("Right Alt") : QStringLiteral("Right Alt+Shift");
    };
    HelpGuides guides(services);
    Scene scene({1024, 768}, {{QStringLiteral("guides"), QVariant::fromValue<QObject*>(&guides)}},
                QUrl(QStringLiteral("qrc:/qml/window/HelpGuideHost.qml")),
                "import QtQuick\nimport \"qrc:/qml/window\"\nItem { id: host; required property var guides\n"
                "HelpGuideLayer { guides: host.guides } }");
    ASSERT_TRUE(scene.root) << scene.error.toStdString();
    const struct {
        const char* guide;
        const char* shows;
    } cases[] = {{"howToStart", "howToStartGuide"}, {"microphone", "permissionGranted"}, {"features", "dictationPill"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.guide);
        guides.show(QString::fromLatin1(c.guide));
        test::processEvents();
        QQuickItem* shown = test::itemNamed(scene.window.contentItem(), QString::fromLatin1(c.shows));
        ASSERT_TRUE(shown);
        EXPECT_TRUE(shown->isVisible());
        if (QLatin1String(c.guide) == QLatin1String("howToStart")) {
            // The card's caps are the guides' bound keys.
            EXPECT_EQ(test::textsOfItemsNamed(shown, QStringLiteral("keyCapText")),
                      QStringList({QStringLiteral("Right Alt"), QStringLiteral("Right Alt"), QStringLiteral("Shift"), QStringLiteral("Right Alt"),
                                   QStringLiteral("Shift")}));
        }
        guides.close();
        test::processEvents();
    }
    EXPECT_TRUE(scene.warnings.isEmpty()) << scene.warnings.join(QLatin1Char('\n')).toStdString();
}

}  // namespace
