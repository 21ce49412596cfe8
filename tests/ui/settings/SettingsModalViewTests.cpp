#include "ui/settings/SettingsModalModel.h"
#include "agent/AgentProcessManager.h"
#include "assistant/ConnectorManager.h"
#include "ui/settings/SettingsModalPages.h"
#include "ui/settings/SettingsPagesShellModel.h"
#include "records/LocalLLMStatus.h"
#include "records/MCPServerConfig.h"
#include "records/PolishSettings.h"
#include "ui/settings/AssistantSettingsModel.h"
#include "settings/SettingsStore.h"

#include "platform/HttpClient.h"
#include "support/EventLoop.h"
#include "support/FakeSettingsServices.h"
#include "ui/theme/PloxenQml.h"
#include "ui/theme/Theme.h"

#include <QDir>
#include <QQmlProperty>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include <algorithm>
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
    QQuickItem* itemIn(QQuickItem* under, const char* name) { return under ? findModalItem(under, QString::fromUtf8(name)) : nullptr; }
    // Draws a frame, which lays out what changed since the last.
    void layOut()
    {
        settle();
        window->grabWindow();
    }
    // Scrolls the page so `target` shows near the top of its scroll area, as a user's wheel would.
    void reveal(QQuickItem* target)
    {
        ASSERT_TRUE(target);
        auto* flickable = qobject_cast<QQuickItem*>(item("settingsScroll")->property("contentItem").value<QObject*>());
        ASSERT_TRUE(flickable);
        auto* content = qobject_cast<QQuickItem*>(flickable->property("contentItem").value<QObject*>());
        ASSERT_TRUE(content);
        // Positions follow the layout, which a frame settles.
        layOut();
        const double top = target->mapToItem(content, QPointF(0, 0)).y();
        const double most = std::max(0.0, flickable->property("contentHeight").toDouble() - flickable->height());
        flickable->setProperty("contentY", std::clamp(top - 40, 0.0, most));
        layOut();

    }
    // The first item under `under` whose property `property` reads `value`.
    QQuickItem* withProperty(QQuickItem* under, const char* property, const QString& value)
    {
        for (QQuickItem* child : under->childItems()) {
            if (child->property(property).toString() == value)
                return child;
            if (QQuickItem* found = withProperty(child, property, value))
                return found;
        }
        return nullptr;
    }
    // Clicks into `field`, selects what it holds and types `text` over it, key by key.
    void typeInto(QQuickItem* field, const QString& text)
    {
        ASSERT_TRUE(field);
        clickShown(field);
        ASSERT_TRUE(field->hasActiveFocus());
        QMetaObject::invokeMethod(field, "selectAll");
        for (const QChar c : text) {
            for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
                QKeyEvent event(type, 0, Qt::NoModifier, QString(c));
                QCoreApplication::sendEvent(window.get(), &event);
            }
        }
        settle();
    }
    // Scrolled to first, as a user would.
    void clickShown(QQuickItem* target)
    {
        reveal(target);
        click(target);
    }
    void pressKey(int key)
    {
        for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent event(type, key, Qt::NoModifier);
            QCoreApplication::sendEvent(window.get(), &event);
        }
        settle();
    }
    void openSection(int id)
    {
        click(item(qPrintable(QStringLiteral("settingsNav-%1").arg(id))));
        EXPECT_EQ(tab, id);
    }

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

// The four clean-up choices of the Transcription page open their lists in place, under their
// trigger, and push what follows down; a choice goes to the store, and the cards follow the store
// whatever changed it.
TEST_F(SettingsModalView, TheCleanUpChoicesOpenInPlaceAndFollowTheStore)
{
    ASSERT_TRUE(show());
    openSection(2);
    struct Card {
        const char* key;
        const char* shows;
        QStringList options;
        const char* choose;
    };
    const QList<Card> cards{
        {"polishLevel", "Medium", {"Off", "Light", "Medium", "Heavy"}, "Heavy"},
        {"contextPreset", "Auto",
         {"Auto", "Raw", "Email", "Slack", "Jira", "Notes", "Creative", "Vibecoding", "Coding", "Project-Management", "Feature-Request",
          "Formal", "Casual"},
         "Casual"},
        {"appProfile", "None", {"Whatsapp", "Slack", "Gmail", "Linkedin", "Support", "Notes", "None"}, "None"},
        {"outputMode", "Rewrite", {"Auto-Format", "Rewrite"}, "Auto-Format"},
    };
    QQuickItem* section = item("polishControls");
    ASSERT_TRUE(section);
    for (const Card& card : cards) {
        SCOPED_TRACE(card.key);
        QQuickItem* dropdown = item(qPrintable(QStringLiteral("cleanUp-") + QString::fromUtf8(card.key)));
        ASSERT_TRUE(dropdown);
        reveal(dropdown);
        EXPECT_EQ(itemIn(dropdown, "triggerText")->property("text").toString(), QString::fromUtf8(card.shows));
        EXPECT_TRUE(itemIn(dropdown, "icon")->isVisible());
        QQuickItem* list = itemIn(dropdown, "list");
        QQuickItem* panel = itemIn(dropdown, "listPanel");
        const double closedHeight = section->height();
        EXPECT_FALSE(list->isVisible());
        click(itemIn(dropdown, "trigger"));
        ASSERT_TRUE(test::waitUntil([&] {
            return list->opacity() == 1 && qAbs(list->height() - (panel->height() + 4)) < 0.5
                   && qAbs(section->height() - (closedHeight + list->height())) < 0.5;
        }));
        // Every option, in order, without a scroll area; the open list moves what follows down.
        for (const QString& option : card.options) {
            QQuickItem* row = itemIn(dropdown, qPrintable(QStringLiteral("option:") + option));
            ASSERT_TRUE(row) << option.toStdString();
            EXPECT_TRUE(row->isVisible());
            EXPECT_EQ(itemIn(row, "checkmark")->isVisible(), option == QString::fromUtf8(card.shows)) << option.toStdString();
        }
        const QList<QQuickItem*> rows = itemIn(panel, "rows")->childItems();
        EXPECT_EQ(std::count_if(rows.begin(), rows.end(), [](QQuickItem* row) { return row->objectName().startsWith(QStringLiteral("option:")); }),
                  card.options.size());
        // A click beside the list, on the card's title, leaves it open.
        click(dropdown->parentItem()->childItems().first());
        EXPECT_TRUE(dropdown->property("isExpanded").toBool());
        QQuickItem* chosen = itemIn(dropdown, qPrintable(QStringLiteral("option:") + QString::fromUtf8(card.choose)));
        reveal(chosen);
        click(chosen);
        EXPECT_FALSE(dropdown->property("isExpanded").toBool());
        EXPECT_TRUE(test::waitUntil([&] { return !list->isVisible() && qAbs(section->height() - closedHeight) < 0.5; }));
        EXPECT_EQ(itemIn(dropdown, "triggerText")->property("text").toString(), QString::fromUtf8(card.choose));
    }
    EXPECT_EQ(toString(store.polishLevel()), QStringLiteral("heavy"));
    EXPECT_EQ(toString(store.contextPreset()), QStringLiteral("casual"));
    EXPECT_EQ(toString(store.appProfile()), QStringLiteral("none"));
    EXPECT_EQ(toString(store.outputMode()), QStringLiteral("autoFormat"));
    // Changed elsewhere after a choice made here: the card shows the store's value.
    store.polishLevel = PolishLevel::light;
    settle();
    EXPECT_EQ(itemIn(item("cleanUp-polishLevel"), "triggerText")->property("text").toString(), QStringLiteral("Light"));
    EXPECT_EQ(warnings, QStringList());
}

// Each status of a speech provider shows its own mark beside its words on the Transcription
// page's provider cards: the placeholder bar under its shimmer while a model loads or starts, the
// bold percentage while it downloads, a symbol or the ready dot otherwise.
TEST_F(SettingsModalView, EachProviderStatusShowsItsOwnMark)
{
    STTProviderStatus onDevice = STTProviderStatus::notInstalled();
    pages.pickerServices = [&] {
        ProviderPickerModel::Services s;
        s.statuses = [&] {
            return QList<std::pair<STTProviderType, STTProviderStatus>>{{SettingsStore::canonicalLocalSTTProvider, onDevice}};
        };
        return s;
    };
    struct Case {
        STTProviderStatus status;
        const char* mark;  // the one mark shown
        QString text;
        QString symbol = {};
    };
    const QList<Case> cases{
        {STTProviderStatus::loading(0.426), "providerLoading-", QStringLiteral("Loading 42%")},
        {STTProviderStatus::initializing(0.5), "providerLoading-", QStringLiteral("Initializing 50%")},
        {STTProviderStatus::downloading(0.999), "providerPercent-", QStringLiteral("Downloading 99%")},
        {STTProviderStatus::unavailable(QStringLiteral("Not registered")), "providerStatusSymbol-",
         QStringLiteral("Unavailable: Not registered"), QStringLiteral("xmark.circle")},
        {STTProviderStatus::error(QStringLiteral("Disk full")), "providerStatusSymbol-", QStringLiteral("Error: Disk full"),
         QStringLiteral("exclamationmark.triangle")},
        {STTProviderStatus::ready(), "providerReady-", QStringLiteral("Ready")},
        {STTProviderStatus::cached(), "providerStatusSymbol-", QStringLiteral("Cached"), QStringLiteral("archivebox")},
        {STTProviderStatus::notInstalled(), "providerStatusSymbol-", QStringLiteral("Not installed"), QStringLiteral("arrow.down.circle")},
    };
    const QString type = STTProvider::persistedRawValue(SettingsStore::canonicalLocalSTTProvider);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        onDevice = c.status;
        ASSERT_TRUE(show());
        openSection(2);
        const auto named = [&](const char* prefix) { return item(qPrintable(QString::fromUtf8(prefix) + type)); };
        ASSERT_TRUE(named("providerStatus-"));
        EXPECT_EQ(named("providerStatus-")->property("text").toString(), c.text);
        for (const char* mark : {"providerLoading-", "providerPercent-", "providerReady-", "providerStatusSymbol-"}) {
            ASSERT_TRUE(named(mark)) << mark;
            EXPECT_EQ(named(mark)->isVisible(), QByteArray(mark) == c.mark) << mark;
        }
        if (QByteArray(c.mark) == "providerLoading-") {
            QQuickItem* bar = named("providerLoading-");
            EXPECT_EQ(bar->size(), QSizeF(28, 8));
            EXPECT_EQ(bar->property("cornerRadius").toDouble(), 4);
            EXPECT_TRUE(bar->property("active").toBool());
            // A white wash over the dark look, a black one over the light look: it shows on both.
            EXPECT_EQ(itemIn(bar, "bar")->property("color").value<QColor>(), QColor::fromRgbF(1, 1, 1, 0.12));
            Theme::shared().setLightMode(true);
            settle();
            EXPECT_EQ(itemIn(bar, "bar")->property("color").value<QColor>(), QColor::fromRgbF(0, 0, 0, 0.12));
            Theme::shared().setLightMode(false);
        }
        if (QByteArray(c.mark) == "providerPercent-")
            EXPECT_EQ(named("providerPercent-")->property("text").toString(), QStringLiteral("99%"));
        if (!c.symbol.isEmpty())
            EXPECT_EQ(named("providerStatusSymbol-")->property("name").toString(), c.symbol);
        EXPECT_EQ(warnings, QStringList());
        modalItem.reset();
        window.reset();
    }
}

// The Connections cards show each connector's mark where the build has one, and its symbol in
// the connector's tint where it has none.
TEST_F(SettingsModalView, TheConnectorCardsShowTheirMarks)
{
    pages.imageResource = [](const QString& name) {
        return name == QStringLiteral("ProviderSlack") ? QUrl() : QUrl(QStringLiteral("qrc:/images/") + name + QStringLiteral(".png"));
    };
    ASSERT_TRUE(show());
    openSection(5);
    for (const char* id : {"googleCalendar", "outlookCalendar", "notion"}) {
        SCOPED_TRACE(id);
        QQuickItem* logo = item(qPrintable(QStringLiteral("connectorLogo-") + QString::fromUtf8(id)));
        ASSERT_TRUE(logo);
        EXPECT_TRUE(logo->isVisible());
        // Loaded: the picture is in the build.
        EXPECT_TRUE(test::waitUntil([&] { return logo->property("status").toInt() == 1; }));
        EXPECT_EQ(logo->size(), QSizeF(16, 16));
        EXPECT_FALSE(item(qPrintable(QStringLiteral("connectorSymbol-") + QString::fromUtf8(id)))->isVisible());
    }
    EXPECT_FALSE(item("connectorLogo-slack")->isVisible());
    ASSERT_TRUE(item("connectorSymbol-slack"));
    EXPECT_TRUE(item("connectorSymbol-slack")->isVisible());
    EXPECT_EQ(item("connectorSymbol-slack")->property("name").toString(), QStringLiteral("bubble.left.and.bubble.right"));
    EXPECT_EQ(warnings, QStringList());
}

// Under "Tools & search" the Brave key is asked for only while nobody is signed in, and the line
// above the tools says which search the assistant has; the key's card keeps how it was left.
TEST_F(SettingsModalView, TheBraveKeyIsAskedForOnlyWhileNobodyIsSignedIn)
{
    store.proModeOnboardingCompleted = true;
    bool signedIn = true;
    AssistantSettingsModel* assistantPage = nullptr;
    pages.isSignedIn = [&] { return signedIn; };
    pages.watchAssistant = [&](AssistantSettingsModel& page) { assistantPage = &page; };
    const auto signIn = [&](bool in) {
        signedIn = in;
        ASSERT_TRUE(assistantPage);
        assistantPage->accountChanged();
        settle();
    };
    ASSERT_TRUE(show(1280, 2400));
    openSection(4);
    clickShown(item("disclosure-Tools & search"));
    ASSERT_TRUE(item("toolsExplanation"));
    EXPECT_TRUE(item("starterTool-web-search")->isVisible());
    EXPECT_EQ(item("toolsExplanation")->property("text").toString(),
              QStringLiteral("Browsing and page fetch are already built in, and the managed cloud already includes private live web search "
                             "automatically."));
    EXPECT_FALSE(item("braveKeyCard")->isVisible());
    signIn(false);
    EXPECT_EQ(item("toolsExplanation")->property("text").toString(),
              QStringLiteral("Browsing and page fetch are already built in. A Brave Search API key is optional and only improves fresh "
                             "live-search coverage."));
    ASSERT_TRUE(item("braveKeyCard")->isVisible());
    EXPECT_FALSE(item("braveKey")->isVisible());
    clickShown(item("disclosure-Optional Brave Search API key"));
    ASSERT_TRUE(item("braveKey")->isVisible());
    EXPECT_EQ(item("braveKey")->property("placeholderText").toString(), QStringLiteral("Optional"));
    EXPECT_TRUE(visibleTexts(window->contentItem())
                    .contains(QStringLiteral("You only need this if you want fresher live web results. The assistant still works without it.")));
    typeInto(item("braveKey"), QStringLiteral("BSA-key"));
    pressKey(Qt::Key_Return);
    EXPECT_TRUE(test::waitUntil([&] {
        settle();
        return store.proModeBraveApiKey() == QStringLiteral("BSA-key");
    }));
    signIn(true);
    EXPECT_FALSE(item("braveKeyCard")->isVisible());
    // Back after a sign-out as it was left: open.
    signIn(false);
    EXPECT_TRUE(item("braveKeyCard")->isVisible());
    EXPECT_TRUE(item("braveKey")->isVisible());
    EXPECT_EQ(warnings, QStringList());
}

// Ctrl+End pressed right after a click opened a fold, before a frame laid the fold out (a busy
// machine reads both from one batch of input), goes to the end of the page the fold made, where the
// fold's last control shows; and the end the user reached stays theirs once they scroll away.
TEST_F(SettingsModalView, CtrlEndRightAfterAFoldOpensGoesToTheEndOfWhatTheFoldBrought)
{
    store.proModeOnboardingCompleted = true;
    ASSERT_TRUE(show(1024, 768));
    openSection(4);
    // The modal's own Ctrl+End, as the window's shortcut map would set it off.
    QObject* ctrlEnd = nullptr;
    for (QObject* child : modalItem->findChildren<QObject*>()) {
        if (child->property("sequences").toStringList().contains(QStringLiteral("Ctrl+End")))
            ctrlEnd = child;
    }
    ASSERT_TRUE(ctrlEnd);
    QMetaObject::invokeMethod(ctrlEnd, "activated");
    layOut();
    auto* flickable = qobject_cast<QQuickItem*>(item("settingsScroll")->property("contentItem").value<QObject*>());
    ASSERT_TRUE(flickable);
    const auto end = [&] { return std::max(0.0, flickable->property("contentHeight").toDouble() - flickable->height()); };
    const double folded = end();

    click(item("disclosure-Integrations"));  // its events handled, no frame drawn yet
    QMetaObject::invokeMethod(ctrlEnd, "activated");
    layOut();
    ASSERT_GT(end(), folded) << "the fold did not grow the page";
    EXPECT_DOUBLE_EQ(flickable->property("contentY").toDouble(), end());
    QQuickItem* last = item("disclosure-Developer integrations (Advanced)");
    ASSERT_TRUE(last);
    const double top = last->mapToItem(flickable, QPointF(0, 0)).y();
    EXPECT_GE(top, 0.0);
    EXPECT_LE(top + last->height(), flickable->height()) << "the fold's last control is below the end reached";

    // A fold opened later, once that frame is drawn, leaves the page where the user has it.
    const double reached = flickable->property("contentY").toDouble();
    click(last);
    layOut();
    EXPECT_GT(end(), reached);
    EXPECT_DOUBLE_EQ(flickable->property("contentY").toDouble(), reached);
}

// The user's own integrations are folded under "Developer integrations (Advanced)": a new one is
// composed as a draft that reaches the store only when saved, trimmed, and is then listed.
TEST_F(SettingsModalView, CustomIntegrationsAreComposedUnderTheDeveloperFold)
{
    store.proModeOnboardingCompleted = true;
    MCPServerConfig starter;
    starter.id = QUuid::createUuid();
    starter.name = QStringLiteral("filesystem");
    starter.command = QStringLiteral("npx");
    store.mcpServerConfigs = QList<MCPServerConfig>{starter};
    ASSERT_TRUE(show(1280, 2400));
    openSection(4);
    clickShown(item("disclosure-Integrations"));
    ASSERT_TRUE(item("developerIntegrations"));
    EXPECT_FALSE(item("noCustomIntegrations")->isVisible());
    clickShown(item("disclosure-Developer integrations (Advanced)"));
    // The starter's own server is not listed here.
    EXPECT_TRUE(item("noCustomIntegrations")->isVisible());
    EXPECT_EQ(item("noCustomIntegrations")->property("text").toString(), QStringLiteral("No saved custom integrations yet."));
    EXPECT_TRUE(visibleTexts(window->contentItem())
                    .contains(QStringLiteral("Only add a custom service when your team has a private workflow that is not covered by Connections.")));

    clickShown(item("addCustomIntegration"));
    QQuickItem* draft = item("draftIntegration");
    ASSERT_TRUE(draft);
    EXPECT_TRUE(draft->isVisible());
    EXPECT_FALSE(item("addCustomIntegration")->isVisible());
    EXPECT_EQ(item("draftIssue")->property("text").toString(), QStringLiteral("Add a name before this integration can go live."));
    EXPECT_FALSE(item("saveCustomIntegration")->isEnabled());
    // Its readiness follows the typing, and nothing reaches the store meanwhile.
    typeInto(withProperty(draft, "name", QStringLiteral("Server name")), QStringLiteral(" notes "));
    EXPECT_EQ(item("draftIssue")->property("text").toString(), QStringLiteral("Use an absolute command path before this integration can go live."));
    typeInto(withProperty(draft, "name", QStringLiteral("Command")), QStringLiteral("/opt/notes/bin/notes-mcp"));
    EXPECT_FALSE(item("draftIssue")->isVisible());
    ASSERT_TRUE(item("saveCustomIntegration")->isEnabled());
    EXPECT_EQ(store.mcpServerConfigs().size(), 1);
    EXPECT_TRUE(item("noCustomIntegrations")->isVisible());
    clickShown(item("saveCustomIntegration"));
    ASSERT_EQ(store.mcpServerConfigs().size(), 2);
    EXPECT_EQ(store.mcpServerConfigs().last().name, QStringLiteral("notes"));
    EXPECT_EQ(store.mcpServerConfigs().last().command, QStringLiteral("/opt/notes/bin/notes-mcp"));
    EXPECT_EQ(item("draftIntegration"), nullptr);
    EXPECT_TRUE(item("addCustomIntegration")->isVisible());
    EXPECT_FALSE(item("noCustomIntegrations")->isVisible());
    EXPECT_TRUE(visibleTexts(item("developerIntegrations")).contains(QStringLiteral("notes")));

    // Cancel drops a draft and leaves the store as it was.
    clickShown(item("addCustomIntegration"));
    typeInto(withProperty(item("draftIntegration"), "name", QStringLiteral("Server name")), QStringLiteral("later"));
    clickShown(item("cancelCustomIntegration"));
    EXPECT_EQ(item("draftIntegration"), nullptr);
    EXPECT_EQ(store.mcpServerConfigs().size(), 2);
    EXPECT_EQ(warnings, QStringList());
}

// While the on-device clean-up model loads, the Transcription page shows its progress as the
// shared progress bar: a rounded accent fill over a faint track, as wide as the progress.
TEST_F(SettingsModalView, TheLocalModelLoadShowsItsProgressAsTheSharedBar)
{
    double progress = 0.25;
    pages.localModelServices = [&] {
        LocalModelRowsModel::Services s;
        s.status = [&](LocalLLMModel) { return LocalLLMStatus::loading(progress); };
        return s;
    };
    ASSERT_TRUE(show());
    openSection(2);
    QQuickItem* bar = item("localModelProgress");
    ASSERT_TRUE(bar);
    reveal(bar);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->height(), 4);
    ASSERT_TRUE(itemIn(bar, "fill"));
    EXPECT_NEAR(itemIn(bar, "fill")->width(), bar->width() * 0.25, 0.5);
    EXPECT_EQ(itemIn(bar, "fill")->property("radius").toDouble(), 2);
    EXPECT_EQ(itemIn(bar, "fill")->property("color").value<QColor>(), Theme::shared().ploxenAccent());
    EXPECT_EQ(warnings, QStringList());
}

}  // namespace
}  // namespace ploxen
