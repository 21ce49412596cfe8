#include "ui/settings/SettingsModalModel.h"
#include "agent/AgentProcessManager.h"
#include "assistant/ConnectorManager.h"
#include "ui/settings/SettingsModalPages.h"
#include "ui/settings/SettingsPagesShellModel.h"

#include "platform/HttpClient.h"
#include "support/EventLoop.h"
#include "support/FakeSettingsServices.h"
#include "ui/theme/PloxenQml.h"
#include "ui/theme/Theme.h"

#include <QDir>
#include <QMouseEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include <cmath>

namespace ploxen {
namespace {

QQuickItem* findModalItem(QQuickItem* root, const QString& name)
{
    for (QQuickItem* child : root->childItems()) {
        if (child->objectName() == name)
            return child;
        if (QQuickItem* found = findModalItem(child, name))
            return found;
    }
    return nullptr;
}

QStringList visibleTexts(QQuickItem* root)
{
    QStringList texts;
    for (QQuickItem* child : root->childItems()) {
        if (!child->isVisible())
            continue;
        const QVariant text = child->property("text");
        if (text.isValid() && child->inherits("QQuickText") && !text.toString().isEmpty())
            texts << text.toString();
        texts += visibleTexts(child);
    }
    return texts;
}

// The modal over a window, offscreen, with the pages of this build on a store of its own; QML
// warnings fail the test.
class SettingsModalView : public ::testing::Test {
protected:
    SettingsModalView()
    {
        PloxenQml::prepareEngine(engine);
        QObject::connect(&engine, &QQmlEngine::warnings, [this](const QList<QQmlError>& list) {
            for (const QQmlError& e : list)
                warnings << e.toString();
        });
        auto& s = services;
        s.selectedTab = [this] { return tab; };
        s.setSelectedTab = [this](int t) { tab = t; };
        s.close = [this] { ++closes; };
        s.versionText = QStringLiteral("Version 0.9 (Open Beta)");
        pages.pickerServices = [] { return ProviderPickerModel::Services{}; };
        pages.localModelServices = [] { return LocalModelRowsModel::Services{}; };
        pages.isAdmin = [] { return true; };
        pages.agentManager = [this] { return &agent; };
        pages.connectors = [this] { return &connectors; };
        pages.agentRuntimeUnavailable = UnavailableAgentProcessManager::unavailableMessage;
        pages.configFolder = QDir::temp().filePath(QStringLiteral("ploxen-settings-view"));
        pages.install(s);
    }
    ~SettingsModalView() override
    {
        modalItem.reset();
        window.reset();
        Theme::shared().setLightMode(false);
    }

    bool show(int width = 1280, int height = 800)
    {
        window = std::make_unique<QQuickWindow>();
        window->resize(width, height);
        window->setColor(Qt::black);
        model = std::make_unique<SettingsModalModel>(services);
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qml/settings/SettingsModal.qml")));
        if (!component.isReady()) {
            ADD_FAILURE() << component.errorString().toStdString();
            return false;
        }
        modalItem.reset(qobject_cast<QQuickItem*>(
            component.createWithInitialProperties({{QStringLiteral("page"), QVariant::fromValue(model.get())}})));
        if (!modalItem) {
            ADD_FAILURE() << component.errorString().toStdString();
            return false;
        }
        modalItem->setParentItem(window->contentItem());
        modalItem->setSize(QSizeF(width, height));
        window->show();
        settle();
        return true;
    }
    void settle()
    {
        for (int i = 0; i < 5; ++i) {
            test::processEvents();
            h.time.settle();
        }
    }
    void click(QQuickItem* item)
    {
        ASSERT_TRUE(item);
        clickAt(item->mapToScene(QPointF(item->width() / 2, item->height() / 2)));
    }
    void clickAt(QPointF at)
    {
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, at, window->mapToGlobal(at), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(window.get(), &event);
        }
        settle();
    }
    QQuickItem* item(const char* name) { return findModalItem(window->contentItem(), QString::fromUtf8(name)); }

    test::SettingsStoreHarness h;
    SettingsStore& store = h.make();
    HttpClient http{h.time.scheduler()};
    SettingsModalPages pages{store, h.standard(), h.notifications, h.time.scheduler(), http};
    SettingsModalModel::Services services{h.notifications, h.time.scheduler()};
    UnavailableAgentProcessManager agent;
    UnavailableConnectorManager connectors;
    int tab = 0;
    int closes = 0;
    QStringList warnings;
    QQmlEngine engine;
    std::unique_ptr<QQuickWindow> window;
    std::unique_ptr<SettingsModalModel> model;
    std::unique_ptr<QQuickItem> modalItem;
};

TEST_F(SettingsModalView, EveryPageOpensByItsSidebarEntryWithoutWarnings)
{
    // Set up before: the agent set-up sheet does not come up over the Assistant page.
    store.proModeOnboardingCompleted = true;
    for (const bool light : {false, true}) {
        SCOPED_TRACE(light ? "light" : "dark");
        Theme::shared().setLightMode(light);
        ASSERT_TRUE(show());
        ASSERT_TRUE(item("settingsTitle"));
        EXPECT_EQ(item("settingsTitle")->property("text").toString(), QStringLiteral("General"));
        EXPECT_TRUE(visibleTexts(window->contentItem()).contains(QStringLiteral("Version 0.9 (Open Beta)")));
        struct Page {
            int id;
            const char* title;
            const char* shows;
            const char* hides = nullptr;  // a control that could not work in this build
        };
        for (const Page& page : {Page{1, "Keyboard", "Push-to-talk"}, Page{2, "Transcription", "Use trained local model"},
                                 Page{3, "Advanced", "Streaming preview"}, Page{4, "Assistant", "Unavailable", "agentSetup"},
                                 Page{5, "Connections", "Not connected", "connectorPrimary-slack"},
                                 Page{0, "General", "Launch at login"}}) {
            click(item(qPrintable(QStringLiteral("settingsNav-%1").arg(page.id))));
            EXPECT_EQ(tab, page.id);
            EXPECT_EQ(item("settingsTitle")->property("text").toString(), QString::fromUtf8(page.title));
            EXPECT_TRUE(visibleTexts(window->contentItem()).contains(QString::fromUtf8(page.shows))) << page.title;
            if (page.hides) {
                ASSERT_TRUE(item(page.hides)) << page.hides;
                EXPECT_FALSE(item(page.hides)->isVisible()) << page.hides;
            }
            // For review: PLOXEN_TEST_SCREENSHOTS keeps a picture of each page.
            if (const QString folder = qEnvironmentVariable("PLOXEN_TEST_SCREENSHOTS"); !folder.isEmpty())
                window->grabWindow().save(QStringLiteral("%1/settings-%2-%3.png").arg(folder, QString::fromUtf8(page.title).toLower(),
                                                                                    light ? QStringLiteral("light") : QStringLiteral("dark")));
        }
        EXPECT_EQ(warnings, QStringList());
        modalItem.reset();
        window.reset();
    }
}

TEST_F(SettingsModalView, ASwitchTheStoreRefusesSnapsBack)
{
    h.launchAtLogin.failChanges = true;
    ASSERT_TRUE(show());
    QQuickItem* launch = nullptr;
    // The second switch of the page is Launch at login.
    QList<QQuickItem*> switches;
    std::function<void(QQuickItem*)> collect = [&](QQuickItem* under) {
        for (QQuickItem* child : under->childItems()) {
            if (child->objectName() == QStringLiteral("rowSwitch"))
                switches << child;
            collect(child);
        }
    };
    collect(window->contentItem());
    ASSERT_GE(switches.size(), 2);
    launch = switches[1];
    EXPECT_EQ(launch->property("text").toString(), QString());
    click(launch);
    EXPECT_FALSE(launch->property("checked").toBool());
    EXPECT_FALSE(store.launchAtLogin());
    EXPECT_TRUE(visibleTexts(window->contentItem()).contains(QStringLiteral("Ploxen could not be set to start at login.")));
    click(switches[2]);
    EXPECT_FALSE(store.autoInject());
    EXPECT_FALSE(switches[2]->property("checked").toBool());
    EXPECT_EQ(warnings, QStringList());
}

TEST_F(SettingsModalView, TheBackdropAndTheCloseButtonCloseButThePanelDoesNot)
{
    ASSERT_TRUE(show(1024, 768));
    click(item("settingsPanel"));
    EXPECT_EQ(closes, 0);
    click(item("settingsClose"));
    EXPECT_EQ(closes, 1);
    // Beside the panel.
    clickAt(QPointF(5, 5));
    EXPECT_EQ(closes, 2);
}

TEST_F(SettingsModalView, TheTranscriptionTabOfMoreSettingsEndsWithTheLocalModelCard)
{
    window = std::make_unique<QQuickWindow>();
    window->resize(900, 2400);
    QObject* pageModel = pages.makeMorePage(SettingsPagesShellRules::kTranscription, window.get());
    ASSERT_TRUE(pageModel);
    QQmlComponent component(&engine, SettingsModalPages::morePageSource(SettingsPagesShellRules::kTranscription));
    std::unique_ptr<QQuickItem> pageItem(
        qobject_cast<QQuickItem*>(component.createWithInitialProperties({{QStringLiteral("page"), QVariant::fromValue(pageModel)}})));
    ASSERT_TRUE(pageItem) << component.errorString().toStdString();
    pageItem->setParentItem(window->contentItem());
    pageItem->setWidth(860);
    window->show();
    settle();
    QQuickItem* card = item("localLLMCard");
    ASSERT_TRUE(card);
    EXPECT_TRUE(card->isVisible());
    ASSERT_TRUE(item("localModelPicker"));
    EXPECT_TRUE(item("localModelPicker")->isVisible());
    EXPECT_GT(card->height(), 100);
    // After the benchmark card.
    if (QQuickItem* benchmark = item("benchmarkCard"))
        EXPECT_GT(card->y(), benchmark->y());
    EXPECT_EQ(warnings, QStringList());
    pageItem.reset();
}

TEST_F(SettingsModalView, TheAgentSetUpSheetComesUpOnAVisitBeforeSetUpSaysWhatItCanAndClosesAlone)
{
    tab = 4;
    ASSERT_TRUE(show());
    ASSERT_TRUE(item("agentSetupTitle"));
    EXPECT_TRUE(model->showAssistantOnboarding());
    // Behind it the setup's backdrop, its glows standing where the setup shows them.
    ASSERT_TRUE(item("setupBackdrop"));
    EXPECT_TRUE(item("setupBackdrop")->isVisible());
    ASSERT_TRUE(item("accentGlow"));
    EXPECT_NEAR(item("accentGlow")->property("offsetX").toDouble(), 200 + 30 * std::sin(0.6 * M_PI), 1e-6);
    EXPECT_EQ(item("agentSetupState")->property("text").toString(), QStringLiteral("Unavailable"));
    EXPECT_EQ(item("agentSetupHeadline")->property("text").toString(), UnavailableAgentProcessManager::unavailableMessage);
    EXPECT_FALSE(item("agentSetupOpenAssistant")->isEnabled());
    // Without a runtime the sheet offers no way to turn the agent on, and does not say there is one.
    ASSERT_TRUE(item("agentSetupTurnOn"));
    EXPECT_FALSE(item("agentSetupTurnOn")->isVisible());
    EXPECT_FALSE(visibleTexts(window->contentItem()).join(QLatin1Char('\n')).contains(QStringLiteral("Turn it on once here")));
    click(item("closeAgentSetup"));
    // Closed once its fade has run.
    EXPECT_TRUE(test::waitUntil([&] { return !model->showAssistantOnboarding(); }));
    EXPECT_EQ(closes, 0);
    EXPECT_EQ(item("agentSetupTitle"), nullptr);
    EXPECT_EQ(warnings, QStringList());
}

}  // namespace
}  // namespace ploxen
