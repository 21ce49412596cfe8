// The main window as the running application makes it, offscreen: the sidebar shows a row per
// registered page, a page is made anew with its model on every entry, and the account popover and
// central sign-in card are layers of the window that Escape and their own close requests close.

#include "app/shell/AppWindowCoordinator.h"

#include "account/FeedbackManager.h"
#include "app/live/LiveDictionaryPage.h"
#include "app/live/LiveMainWindow.h"
#include "app/shell/ShellNotifications.h"
#include "meetings/MeetingViewModelHarness.h"
#include "notes/timers/WorkTimerEngine.h"
#include "records/AppNotifications.h"
#include "records/ManualDictionarySaveOutcome.h"
#include "settings/SettingsStore.h"
#include "speech/ProviderManager.h"
#include "speech/SpeechTestFakes.h"
#include "support/AccountHarness.h"
#include "platform/SerialQueue.h"
#include "support/EventLoop.h"
#include "support/FakeSettingsServices.h"
#include "support/LogCapture.h"
#include "support/QtPrinters.h"
#include "ui/dictionary/DictionaryPageModel.h"
#include "ui/history/HistoryViewModel.h"
#include "ui/home/HomePageModel.h"
#include "ui/home/earlier/HomeLayoutsModel.h"
#include "ui/meetings/MeetingConnectorSheet.h"
#include "ui/notes/ConnectorSheetFakes.h"
#include "platform/Clipboard.h"
#include "platform/UserDefaults.h"
#include "settings/AccountDataScope.h"
#include "ui/window/MainWindowController.h"

#include <QQuickItem>
#include <QTemporaryDir>
#include <QQuickWindow>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>

#include <gtest/gtest.h>

namespace ploxen {
namespace {

// The item named `name` under `root`; with `shownOnly`, only one that shows.
QQuickItem* windowItemNamed(QQuickItem* root, const QString& name, bool shownOnly = false)
{
    if (shownOnly && !root->isVisible())
        return nullptr;
    if (root->objectName() == name)
        return root;
    for (QQuickItem* child : root->childItems()) {
        if (QQuickItem* found = windowItemNamed(child, name, shownOnly))
            return found;
    }
    return nullptr;
}

void pressKey(QQuickWindow& window, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &release);
}

QQuickWindow* showWindow(AppWindowCoordinator& coordinator, test::LogCapture& logs, QSize size = QSize(1200, 800))
{
    coordinator.ensureSettingsWindowCreated();
    auto* window = qobject_cast<QQuickWindow*>(coordinator.settingsWindow());
    if (!window) {
        ADD_FAILURE() << logs.texts().join(QLatin1Char('\n')).toStdString();
        return nullptr;
    }
    window->resize(size);
    window->show();
    EXPECT_TRUE(test::waitUntil([&] { return window->isExposed(); }, std::chrono::seconds(2)));
    test::processEvents();
    return window;
}

// Qt Quick's own warnings about the window's QML (type errors, binding loops), while it lives.
class QmlWarnings {
public:
    QmlWarnings()
    {
        seen().clear();
        previous_ = qInstallMessageHandler(&QmlWarnings::handle);
    }
    ~QmlWarnings() { qInstallMessageHandler(previous_); }
    QStringList lines() const { return seen(); }

private:
    static QStringList& seen()
    {
        static QStringList lines;
        return lines;
    }
    static void handle(QtMsgType, const QMessageLogContext&, const QString& message)
    {
        if (message.contains(QStringLiteral(".qml:")))
            seen() << message;
    }
    QtMessageHandler previous_ = nullptr;
};

TEST(MainWindow, ShowsARowPerRegisteredPageAndMakesThePageAnewWithItsModel)
{
    test::LogCapture logs;
    QmlWarnings warnings;
    test::SignedIn t;
    SettingsStore& store = t.make();
    test::VirtualTime time;
    NotificationCenter center;
    std::vector<QVariantMap> hints;
    const auto token = center.addObserver(QString(ShellNotifications::transientProcessingInfoRequested), nullptr,
                                          [&](const Notification& n) { hints.push_back(n.userInfo); });
    InMemoryClipboard clipboard;
    AppWindowCoordinator coordinator(center);
    coordinator.setMainWindowControllerFactory([&](QObject* parent) {
        LiveMainWindow::Dependencies d{center, time.scheduler(), store};
        d.clipboard = &clipboard;
        return LiveMainWindow::makeController(std::move(d), parent);
    });
    QQuickWindow* window = showWindow(coordinator, logs);
    ASSERT_NE(window, nullptr);
    MainWindowController* controller = coordinator.mainWindowController();
    ASSERT_NE(controller, nullptr);
    QQuickItem* root = window->contentItem();
    // History, the dictionary and notes have pages here, meetings none yet; no account, no
    // feedback, no settings.
    ASSERT_TRUE(test::waitUntil([&] { return windowItemNamed(root, QStringLiteral("nav_dictionary")) != nullptr; }));
    EXPECT_NE(windowItemNamed(root, QStringLiteral("nav_history")), nullptr);
    EXPECT_NE(windowItemNamed(root, QStringLiteral("nav_notes")), nullptr);
    EXPECT_EQ(windowItemNamed(root, QStringLiteral("nav_meetings")), nullptr);
    EXPECT_FALSE(windowItemNamed(root, QStringLiteral("footerAccount"))->isVisible());
    EXPECT_FALSE(windowItemNamed(root, QStringLiteral("footerSettings"))->isVisible());

    // The window opens on Home; each section's page comes with its own model.
    QQuickItem* loader = windowItemNamed(root, QStringLiteral("pageLoader"));
    ASSERT_NE(loader, nullptr);
    EXPECT_EQ(controller->currentViewId(), QStringLiteral("home"));
    ASSERT_TRUE(test::waitUntil([&] { return loader->property("status").toInt() == 1; }));
    // Home shows the layout the user chose, the live page unless another was chosen.
    auto* layouts = qobject_cast<HomeLayoutsModel*>(controller->pageModel());
    ASSERT_NE(layouts, nullptr);
    EXPECT_NE(qobject_cast<HomePageModel*>(layouts->content()), nullptr);
    controller->selectView(QStringLiteral("history"));
    ASSERT_TRUE(test::waitUntil([&] { return qobject_cast<HistoryViewModel*>(controller->pageModel()) != nullptr; }));
    ASSERT_TRUE(test::waitUntil([&] { return loader->property("status").toInt() == 1; }));
    controller->selectView(QStringLiteral("dictionary"));
    ASSERT_TRUE(test::waitUntil([&] { return qobject_cast<DictionaryPageModel*>(controller->pageModel()) != nullptr; }));
    ASSERT_TRUE(test::waitUntil([&] { return loader->property("status").toInt() == 1; })) << logs.texts().join(QLatin1Char('\n')).toStdString();
    auto* page = qobject_cast<DictionaryPageModel*>(controller->pageModel());
    ASSERT_NE(page, nullptr);
    const QQuickItem* firstItem = loader->property("item").value<QQuickItem*>();

    // The page works on the store: a save is confirmed by the success pill.
    page->newWord();
    page->setEditorText(QStringLiteral("Kubernetes"));
    page->saveEditor();
    EXPECT_TRUE(store.personalDictionary().contains(QStringLiteral("Kubernetes")));
    ASSERT_EQ(hints.size(), 1u);
    EXPECT_EQ(ShellNotifications::TransientProcessingInfo::fromUserInfo(hints[0])->text,
              ManualDictionarySaveOutcome::addedWord(QStringLiteral("Kubernetes")).transientMessage());

    // Back on the dictionary after another section: a new page with a new model.
    controller->registerPage(PloxenViewType::notes, {QUrl(QStringLiteral("qrc:/qml/dictionary/DictionaryView.qml")),
                                                     [&](MainWindowController&, QObject* parent) {
                                                         return LiveDictionaryPage::makeModel(store, center, parent);
                                                     }});
    controller->selectView(QStringLiteral("notes"));
    ASSERT_TRUE(test::waitUntil([&] { return loader->property("item").value<QQuickItem*>() != firstItem; }));
    controller->selectView(QStringLiteral("dictionary"));
    ASSERT_TRUE(test::waitUntil([&] { return loader->property("item").value<QQuickItem*>() != nullptr; }));
    EXPECT_NE(controller->pageModel(), page);
    EXPECT_NE(loader->property("item").value<QQuickItem*>(), firstItem);
    test::processEvents();
    EXPECT_TRUE(warnings.lines().isEmpty()) << warnings.lines().join(QLatin1Char('\n')).toStdString();
}

// The transcription route chosen while the window is open shows at once in the route tags of the
// Assistant page's header and of Home's overview, both ways, without a new launch.
TEST(MainWindow, TheRouteTagsFollowTheTranscriptionRouteTheUserChooses)
{
    test::LogCapture logs;
    test::SignedIn t;
    SettingsStore& store = t.make();
    test::VirtualTime time;
    NotificationCenter center;
    QTemporaryDir folder;
    InMemorySpeechEngine engine;
    test::FakeParakeetModelCache cache(folder.filePath(QStringLiteral("model")));
    test::FakeSpeechSettings speech;
    InMemoryDefaultsDomain domain;
    SonvaleParakeetProvider::Dependencies local;
    local.engine = &engine;
    local.modelCache = &cache;
    ProviderManager::Dependencies deps;
    deps.settings = &speech;
    deps.defaults = domain.standard();
    deps.modelCache = &cache;
    deps.scheduler = &time.scheduler();
    ProviderManager providers(deps, std::make_unique<SonvaleParakeetProvider>(local), std::make_unique<test::FakeCloudProvider>());
    InMemoryClipboard clipboard;
    AppWindowCoordinator coordinator(center);
    coordinator.setMainWindowControllerFactory([&](QObject* parent) {
        LiveMainWindow::Dependencies d{center, time.scheduler(), store};
        d.clipboard = &clipboard;
        d.providers = &providers;
        d.routeTag = [&providers] { return providers.effectiveTranscriptionModeSnapshot().routeTagText(); };
        return LiveMainWindow::makeController(std::move(d), parent);
    });
    QQuickWindow* window = showWindow(coordinator, logs);
    ASSERT_NE(window, nullptr);
    MainWindowController* controller = coordinator.mainWindowController();
    QQuickItem* root = window->contentItem();
    const auto tagShows = [&](const QString& name, const QString& text) {
        return test::waitUntil([&] {
            const QQuickItem* tag = windowItemNamed(root, name);
            return tag && tag->isVisible() && tag->property("text").toString() == text;
        });
    };

    ASSERT_TRUE(tagShows(QStringLiteral("overviewRouteTag"), QStringLiteral("Local"))) << logs.texts().join(QLatin1Char('\n')).toStdString();
    providers.setSelectedProviderType(STTProviderType::groqCloud);
    EXPECT_TRUE(tagShows(QStringLiteral("overviewRouteTag"), QStringLiteral("Cloud")));

    controller->selectView(QStringLiteral("assistant"));
    ASSERT_TRUE(tagShows(QStringLiteral("assistantChatRouteTag"), QStringLiteral("Cloud"))) << logs.texts().join(QLatin1Char('\n')).toStdString();
    providers.setSelectedProviderType(STTProviderType::sonvaleParakeet);
    EXPECT_TRUE(tagShows(QStringLiteral("assistantChatRouteTag"), QStringLiteral("Local")));
    providers.setSelectedProviderType(STTProviderType::groqCloud);
    EXPECT_TRUE(tagShows(QStringLiteral("assistantChatRouteTag"), QStringLiteral("Cloud")));
}

TEST(MainWindow, WithoutABackendTheAccountPopoverNamesWhereToSetOne)
{
    test::AccountHarness account(false);
    ASSERT_TRUE(account.backendHarness.unavailable.isEmpty()) << account.backendHarness.unavailable.toStdString();
    test::SignedIn t;
    SettingsStore& store = t.make();
    LiveMainWindow::Dependencies d{account.backendHarness.notifications, account.backendHarness.time.scheduler(), store};
    d.account = account.manager.get();
    d.backendConfigFile = QStringLiteral("~/.config/Ploxen/backend.json");
    QObject owner;
    MainWindowController* controller = LiveMainWindow::makeController(std::move(d), &owner);
    controller->setAccountPopoverOpen(true);
    ASSERT_NE(controller->accountPopover(), nullptr);
    const QString hint = controller->accountPopover()->property("backendMissingHint").toString();
    EXPECT_TRUE(hint.contains(QStringLiteral(" in ~/.config/Ploxen/backend.json (or set"))) << hint.toStdString();
}

TEST(MainWindow, TheAccountLayersOpenInTheWindowAndEscapeClosesThem)
{
    test::LogCapture logs;
    QmlWarnings warnings;
    test::AccountHarness account;
    ASSERT_TRUE(account.backendHarness.unavailable.isEmpty()) << account.backendHarness.unavailable.toStdString();
    test::SignedIn t;
    SettingsStore& store = t.make();
    NotificationCenter& center = account.backendHarness.notifications;
    AppWindowCoordinator coordinator(center);
    QTemporaryDir folder;
    ThreadSerialQueue queue{QStringLiteral("test.main.window.feedback")};
    FeedbackManager feedback{FeedbackManager::Dependencies{
        folder.filePath(QStringLiteral("feedback.json")), queue, account.backendHarness.time.clock(),
        [](FeedbackEntry) -> QCoro::Task<ManagedResult<bool>> { co_return ManagedResult<bool>(true); }}};
    coordinator.setMainWindowControllerFactory([&](QObject* parent) {
        LiveMainWindow::Dependencies d{center, account.backendHarness.time.scheduler(), store};
        d.account = account.manager.get();
        d.feedback = &feedback;
        return LiveMainWindow::makeController(std::move(d), parent);
    });
    QQuickWindow* window = showWindow(coordinator, logs, QSize(1040, 720));
    ASSERT_NE(window, nullptr);
    MainWindowController* controller = coordinator.mainWindowController();
    QQuickItem* root = window->contentItem();
    EXPECT_TRUE(windowItemNamed(root, QStringLiteral("footerAccount"))->isVisible());

    // The popover: above the account button, 16 from the left and 52 from the bottom.
    AppNotifications::post(center, AppNotifications::tuskelShowAccountAuth);
    QQuickItem* popover = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        popover = windowItemNamed(root, QStringLiteral("accountPopoverContent"));
        return popover && popover->isVisible() && popover->property("item").value<QQuickItem*>();
    })) << logs.texts().join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return popover->parentItem()->opacity() == 1.0; }));
    const QRectF frame = popover->mapRectToScene(QRectF(0, 0, popover->width(), popover->height()));
    EXPECT_EQ(frame.left(), 16);
    EXPECT_EQ(frame.bottom(), 720 - 52);
    pressKey(*window, Qt::Key_Escape);
    EXPECT_TRUE(test::waitUntil([&] { return !controller->accountPopoverOpen(); }));

    // The central card: min(width - 96, 430) wide; its own close forgets the request.
    AppNotifications::post(center, AppNotifications::tuskelShowCentralAccountAuth,
                           {{QStringLiteral("mode"), QStringLiteral("signup")}});
    QQuickItem* card = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        card = windowItemNamed(root, QStringLiteral("centralAccountCard"));
        return card && card->isVisible() && card->property("item").value<QQuickItem*>();
    }));
    EXPECT_EQ(card->width(), 430);
    window->resize(500, 720);
    test::processEvents();
    EXPECT_EQ(card->width(), 404);
    pressKey(*window, Qt::Key_Escape);
    EXPECT_TRUE(test::waitUntil([&] { return !controller->centralAccountAuthOpen(); }));
    EXPECT_FALSE(controller->centralAccountAuthLaunchIntent());
    test::processEvents();
    EXPECT_TRUE(warnings.lines().isEmpty()) << warnings.lines().join(QLatin1Char('\n')).toStdString();
}

// The item that takes the typing: the field itself, or the text input inside it.
QQuickItem* typingItem(QQuickItem* field)
{
    if (field->inherits("QQuickTextInput") || field->inherits("QQuickTextEdit"))
        return field;
    for (QQuickItem* child : field->childItems()) {
        if (QQuickItem* found = typingItem(child))
            return found;
    }
    return nullptr;
}

void typeInto(QQuickWindow& window, const QString& text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(&window, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(&window, &release);
    }
}

void click(QQuickWindow& window, QPointF at)
{
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, at, window.mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &event);
    }
}

struct UnsentTextWindow;

struct UnsentField {
    const char* section;
    // What the user opens first (an editor, a form), on the page's model; none: the field is on
    // the page.
    std::function<void(UnsentTextWindow& w, QObject* page)> open;
    const char* field;
    QString typed;
    // How the text gets there when not by typing.
    std::function<void(QObject* page, const QString& text)> write = {};
    // What the user opens again to see the field once back (a list that opened over the form).
    std::function<void(UnsentTextWindow& w, QObject* page)> reopen = {};
};

// The application's meeting controller over a meeting that has a transcript to send, for the
// meetings page: nothing records, summarises or connects for real.
struct SentMeeting {
    SentMeeting(test::SignedIn& t, SettingsStore& store, NotificationCenter& center, test::VirtualTime& time)
        : processor({}, time.scheduler())
        , coordinator({processor, store, t.h.scope, center, time.scheduler(), presentation, workspace, exporter})
        , meeting({store, t.h.scope, center, time.scheduler(), presentation, coordinator, [] { return nullptr; },
                   [](QString) -> QCoro::Task<MeetingTranscriptionReadiness> { co_return MeetingTranscriptionReadiness::ready(MeetingTranscriptionReadiness::Route::managedCloud); },
                   [] { return MeetingTranscriptionReadiness::ready(MeetingTranscriptionReadiness::Route::managedCloud); }, [] { return QString(); },
                   [] { return nullptr; }})
    {
        meeting.loadSession(MeetingSession{.transcript = QStringLiteral("We agreed to ship on Friday."), .duration = 600});
    }
    // The page the main window makes on each entry of its Meetings section.
    QObject* makePage(SettingsStore& store, NotificationCenter& center, Scheduler& scheduler, QObject* owner)
    {
        MeetingScreenController::Services services{meeting, store, center, scheduler};
        services.makeConnectorSheet = [this, &scheduler](const MeetingConnectorActionRequest& request, std::function<void()> dismiss, QObject* parent) {
            return makeMeetingConnectorSheet(request, connectors.operations(), scheduler, std::move(dismiss), parent);
        };
        return new MeetingScreenController(std::move(services), owner);
    }

    test::RecordingMeetingPresentation presentation;
    test::RecordingMeetingWorkspace workspace;
    test::RefusingMeetingExporter exporter;
    MeetingPostProcessor processor;
    MeetingPostProcessingCoordinator coordinator;
    MeetingRecordingViewModel meeting;
    test::FakeConnectors connectors;
};

// The main window over a signed-in store with a reminder due and a meeting held, on virtual time,
// with every page the sidebar offers.
struct UnsentTextWindow {
    test::LogCapture logs;
    QmlWarnings warnings;
    test::SignedIn t;
    SettingsStore& store = t.make();
    test::VirtualTime time;
    NotificationCenter center;
    InMemoryClipboard clipboard;
    QTemporaryDir folder;
    ThreadSerialQueue queue{QStringLiteral("test.main.window.unsent")};
    FeedbackManager feedback{FeedbackManager::Dependencies{
        folder.filePath(QStringLiteral("feedback.json")), queue, time.clock(),
        [](FeedbackEntry) -> QCoro::Task<ManagedResult<bool>> { co_return ManagedResult<bool>(true); }}};
    WorkTimerEngine work{WorkTimerEngine::Services{.settings = &store, .accountScope = &t.h.scope, .scheduler = &time.scheduler()}};
    std::optional<QUuid> reminder = store.addReminder(QStringLiteral("Water the plants"), Date::fromDateTime(time.clock().wallNow()).addingSeconds(3600));
    SentMeeting meeting{t, store, center, time};
    AppWindowCoordinator coordinator{center};
    QQuickWindow* window = nullptr;
    MainWindowController* controller = nullptr;
    QQuickItem* root = nullptr;
    QQuickItem* loader = nullptr;

    // False (with a failure said) when the window did not come up.
    bool show()
    {
        coordinator.setMainWindowControllerFactory([this](QObject* parent) {
            LiveMainWindow::Dependencies d{center, time.scheduler(), store};
            d.clipboard = &clipboard;
            d.feedback = &feedback;
            d.workTimer = &work;
            d.makeMeetingsPage = [this](MainWindowController&, QObject* owner) { return meeting.makePage(store, center, time.scheduler(), owner); };
            return LiveMainWindow::makeController(std::move(d), parent);
        });
        window = showWindow(coordinator, logs);
        if (!window)
            return false;
        controller = coordinator.mainWindowController();
        root = window->contentItem();
        loader = controller ? windowItemNamed(root, QStringLiteral("pageLoader")) : nullptr;
        EXPECT_NE(loader, nullptr);
        return loader != nullptr;
    }
    bool enter(const char* section)
    {
        controller->selectView(QString::fromLatin1(section));
        return test::waitUntil([&] {
            const auto* item = loader->property("item").value<QQuickItem*>();
            return loader->property("status").toInt() == 1 && item && item->property("page").value<QObject*>() == controller->pageModel();
        });
    }
    QQuickItem* shown(const char* name) const { return windowItemNamed(root, QString::fromLatin1(name), true); }
    // A click in the middle of the item named `name`, once it shows.
    void clickOn(const char* name)
    {
        QQuickItem* item = nullptr;
        ASSERT_TRUE(test::waitUntil([&] { return (item = shown(name)) != nullptr; })) << name;
        click(*window, item->mapToScene(QPointF(item->width() / 2, item->height() / 2)));
    }
    std::string log() const { return logs.texts().join(QLatin1Char('\n')).toStdString(); }
};

const auto call = [](const char* method) { return [method](UnsentTextWindow&, QObject* page) { QMetaObject::invokeMethod(page, method); }; };
const auto clickOn = [](const char* name) { return [name](UnsentTextWindow& w, QObject*) { w.clickOn(name); }; };
// The open note card's model.
QObject* editorOf(QObject* page)
{
    return page->property("editor").value<QObject*>();
}
// A new note's card with its category list open.
void openNewTopic(UnsentTextWindow& w, QObject* page)
{
    QMetaObject::invokeMethod(page, "newNote");
    w.clickOn("noteCategoryTrigger");
}

// Every field of the pages the sidebar shows, with what the user opens first to reach it and what
// is typed into it: the window's reminder and a finished work session are there to edit.
std::vector<UnsentField> unsentFields(UnsentTextWindow& w)
{
    const Date started = Date::fromDateTime(w.time.clock().wallNow()).addingSeconds(-3600);
    w.work.start(QStringLiteral("Write the report"), std::nullopt, std::nullopt, started);
    w.work.stop(started.addingSeconds(1800));
    EXPECT_EQ(w.store.workTimerSessions().size(), 1);
    const QString sessionId = w.store.workTimerSessions().value(0).id.toString(QUuid::WithoutBraces);
    const QString reminderId = w.reminder ? w.reminder->toString(QUuid::WithoutBraces).toUpper() : QString();
    return {
        // The chat's memory has no account here, so its composer takes no keys: the text comes as
        // dictation puts it (the desktop test types it).
        {"assistant", {}, "assistantComposerInput", QStringLiteral("can you find my notes about the dentist"),
         [](QObject* page, const QString& text) { page->setProperty("inputText", text); }},
        {"home", {}, "feedbackField", QStringLiteral("the orb is lovely but a bit slow")},
        {"notes", {}, "notesSearch", QStringLiteral("dentist")},
        {"notes", call("newNote"), "noteEditorText", QStringLiteral("call the dentist on Monday")},
        {"notes", call("newNote"), "newTaskField", QStringLiteral("bring the insurance card")},
        {"notes", openNewTopic, "newCategoryField", QStringLiteral("Garden")},
        {"notes", clickOn("addCategory"), "quickAddField", QStringLiteral("Recipes")},
        {"notes",
         [](UnsentTextWindow&, QObject* page) {
             QMetaObject::invokeMethod(page, "newNote");
             QMetaObject::invokeMethod(editorOf(page), "sendToNotion");
         },
         "connectorDestination", QStringLiteral("Team wiki")},
        {"reminders", call("openCreatePopover"), "reminderTextField", QStringLiteral("send the report")},
        {"reminders", [reminderId](UnsentTextWindow&, QObject* page) { QMetaObject::invokeMethod(page, "startEditing", Q_ARG(QString, reminderId)); }, "reminderEditorField",
         QStringLiteral(" tonight")},
        {"dictionary", call("expandSearch"), "searchField", QStringLiteral("kube")},
        {"dictionary", call("newWord"), "entryField", QStringLiteral("Kubernetes")},
        {"history", {}, "historySearch", QStringLiteral("meeting")},
        {"researchHistory", {}, "researchHistorySearch", QStringLiteral("weather")},
        {"workTimer", clickOn("startTimerButton"), "taskNameField", QStringLiteral("review the budget")},
        {"workTimer", clickOn("startTimerButton"), "projectField", QStringLiteral(" 2027")},
        {"workTimer",
         [sessionId](UnsentTextWindow& w, QObject* page) {
             QMetaObject::invokeMethod(page, "startEditing", Q_ARG(QString, sessionId));
             w.clickOn("categoryTrigger");
         },
         "newCategoryField", QStringLiteral("Planning"), {}, clickOn("categoryTrigger")},
        {"meetings", clickOn("meetingChip_notion"), "connectorDestination", QStringLiteral("Team wiki")},
    };
}

// The field `f` shown on its page as the user opens it; none when it does not show.
QPointer<QQuickItem> openedField(UnsentTextWindow& w, const UnsentField& f)
{
    if (f.open)
        f.open(w, w.controller->pageModel());
    QPointer<QQuickItem> field;
    test::waitUntil([&] { return (field = w.shown(f.field)) != nullptr; });
    return field;
}

// What the user types into `f`, by hand or as dictation puts it; false when it did not land.
bool typedInto(UnsentTextWindow& w, const UnsentField& f, QQuickItem& field)
{
    QQuickItem* typing = typingItem(&field);
    if (!typing)
        return false;
    typing->forceActiveFocus();
    const QString before = field.property("text").toString();
    if (f.write)
        f.write(w.controller->pageModel(), f.typed);
    else
        typeInto(*w.window, f.typed);
    test::processEvents();
    return field.property("text").toString() == before + f.typed;
}

// The user on the page of `f`, with its field opened and `f`'s text typed into it: `field` is that
// field, or none when it does not show (a failure of that row alone, added here). A page that
// does not come or a text that did not land fails.
::testing::AssertionResult typedIntoItsField(UnsentTextWindow& w, const UnsentField& f, QPointer<QQuickItem>& field)
{
    if (!w.enter(f.section))
        return ::testing::AssertionFailure() << "the page does not show\n" << w.log();
    field = openedField(w, f);
    if (!field) {
        ADD_FAILURE() << "the field is not shown";
        return ::testing::AssertionSuccess();
    }
    if (!typedInto(w, f, *field))
        return ::testing::AssertionFailure() << "what was typed did not land";
    return ::testing::AssertionSuccess();
}

// Whether any field the window shows holds `text` (a label may say it of itself).
bool windowShowsText(QQuickItem* item, const QString& text)
{
    if (!item->isVisible())
        return false;
    if ((item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit")) && item->property("text").toString().contains(text))
        return true;
    const QList<QQuickItem*> children = item->childItems();
    return std::any_of(children.begin(), children.end(), [&](QQuickItem* child) { return windowShowsText(child, text); });
}

// Text typed into a field of a page and neither sent nor saved is there again when the user comes
// back to the page after two others, for every field of the pages the sidebar shows: the open
// editor, form, popover or sheet comes back with it.
TEST(MainWindow, TextTypedAndNotSentOrSavedIsThereAfterALookAtOtherPages)
{
    UnsentTextWindow w;
    ASSERT_TRUE(w.reminder);
    const std::vector<UnsentField> fields = unsentFields(w);
    ASSERT_TRUE(w.show()) << w.log();
    for (const UnsentField& f : fields) {
        SCOPED_TRACE(std::string(f.section) + " " + f.field);
        QPointer<QQuickItem> field;
        ASSERT_TRUE(typedIntoItsField(w, f, field));
        if (!field)
            continue;
        const QString typed = field->property("text").toString();

        // A look at two other pages, and back.
        int looked = 0;
        for (const char* other : {"notes", "history", "dictionary"}) {
            if (qstrcmp(other, f.section) != 0 && looked++ < 2)
                ASSERT_TRUE(w.enter(other));
        }
        ASSERT_TRUE(w.enter(f.section));
        if (f.reopen)
            f.reopen(w, w.controller->pageModel());
        QQuickItem* again = nullptr;
        EXPECT_TRUE(test::waitUntil([&] {
            again = w.shown(f.field);
            return again && again != field.data() && again->property("text").toString() == typed;
        })) << (again ? again->property("text").toString().toStdString() : std::string("the field is not shown"));
        // What came back is left for the next row's page as the user would: forgotten.
        if (f.open && again)
            pressKey(*w.window, Qt::Key_Escape);
        test::processEvents();
    }
    test::processEvents();
    EXPECT_TRUE(w.warnings.lines().isEmpty()) << w.warnings.lines().join(QLatin1Char('\n')).toStdString();
}

// Text typed into a field of a page and neither sent nor saved is gone, from the page shown and
// from every page, once the account changes (signed out, another signed in): for every field of
// the pages the sidebar shows, the page the user looks at comes back with no field holding it,
// and after a look at other pages too.
TEST(MainWindow, TextTypedAndNotSentIsGoneFromTheShownPageOnceTheAccountChanges)
{
    UnsentTextWindow w;
    ASSERT_TRUE(w.reminder);
    const std::vector<UnsentField> fields = unsentFields(w);
    // The reminder and the work session are in the account's data, found again when it is back.
    w.t.h.settle();
    ASSERT_TRUE(w.show()) << w.log();
    for (const UnsentField& f : fields) {
        SCOPED_TRACE(std::string(f.section) + " " + f.field);
        // The meeting shown is the account's: it went with the last account change.
        w.meeting.meeting.loadSession(MeetingSession{.transcript = QStringLiteral("We agreed to ship on Friday."), .duration = 600});
        QPointer<QQuickItem> field;
        ASSERT_TRUE(typedIntoItsField(w, f, field));
        if (!field)
            continue;

        // Signed out, and another account signed in, while the page shows.
        const QObject* page = w.controller->pageModel();
        for (const std::optional<QUuid> account : {std::optional<QUuid>(), std::optional<QUuid>(QUuid::createUuid())}) {
            w.t.h.scope.transition(account);
            w.center.post(AccountDataScope::kAccountDataDidChange, &w.t.h.scope, {});
        }
        EXPECT_TRUE(test::waitUntil([&] { return w.controller->pageModel() != page && !windowShowsText(w.root, f.typed); }))
            << "the page still shows what the last account typed";
        // A field of the page itself is there, empty; an editor or form opened for the last
        // account is closed. After a look at another page, nothing of it comes back.
        if (!f.open) {
            QQuickItem* again = nullptr;
            EXPECT_TRUE(test::waitUntil([&] { return (again = w.shown(f.field)) != nullptr; }));
            if (again)
                EXPECT_TRUE(again->property("text").toString().isEmpty()) << again->property("text").toString().toStdString();
        }
        for (const char* other : {"history", f.section})
            ASSERT_TRUE(w.enter(other));
        EXPECT_FALSE(windowShowsText(w.root, f.typed));
        // Back to the window's own account for the next row.
        w.t.h.scope.transition(w.t.account);
        w.center.post(AccountDataScope::kAccountDataDidChange, &w.t.h.scope, {});
        test::processEvents();
    }
    test::processEvents();
    EXPECT_TRUE(w.warnings.lines().isEmpty()) << w.warnings.lines().join(QLatin1Char('\n')).toStdString();
}

// Signed out with nothing typed, the page shown is made anew; signed in again from there with
// nothing typed, it stays: the page shown while nobody was signed in holds nothing of an account,
// and building it a second time would only cost (a launch that signs in would build it twice).
TEST(MainWindow, SignedInFromSignedOutWithNothingTypedThePageShownStays)
{
    UnsentTextWindow w;
    w.t.h.settle();
    ASSERT_TRUE(w.show()) << w.log();
    ASSERT_TRUE(w.enter("home")) << w.log();
    const QPointer<QObject> signedInPage = w.controller->pageModel();
    w.t.h.scope.transition(std::nullopt);
    w.center.post(AccountDataScope::kAccountDataDidChange, &w.t.h.scope, {});
    ASSERT_TRUE(test::waitUntil([&] { return w.controller->pageModel() != signedInPage.data(); })) << "signed out, the page stayed";
    ASSERT_TRUE(w.enter("home")) << w.log();
    const QPointer<QObject> signedOutPage = w.controller->pageModel();

    // A page is made anew with its model, at once.
    w.t.h.scope.transition(w.t.account);
    w.center.post(AccountDataScope::kAccountDataDidChange, &w.t.h.scope, {});
    EXPECT_TRUE(signedOutPage && w.controller->pageModel() == signedOutPage.data()) << "signed in, the page was made anew";
    EXPECT_TRUE(w.warnings.lines().isEmpty()) << w.warnings.lines().join(QLatin1Char('\n')).toStdString();
}

struct PopoverField {
    const char* section;
    // Opens the popover on the page just entered, and again after a close.
    std::function<void(UnsentTextWindow& w, QObject* page)> open;
    const char* field;
    // A point of the window outside the popover, where the user clicks to close it.
    std::function<QPointF(UnsentTextWindow& w)> outside;
    std::function<void(UnsentTextWindow& w, QObject* page)> reopen = {};
};

// A popover closed by a click outside it opens again with what was typed; its Escape forgets it,
// as its Cancel does.
TEST(MainWindow, APopoverClosedByAClickOutsideOpensAgainWithWhatWasTyped)
{
    UnsentTextWindow w;
    ASSERT_TRUE(w.show()) << w.log();
    const auto corner = [](UnsentTextWindow& w) { return QPointF(w.window->width() - 6, w.window->height() - 6); };
    // Near the bottom right of an item, away from a panel that opens at the top left.
    const auto inside = [](const char* name) {
        return [name](UnsentTextWindow& w) {
            QQuickItem* item = w.shown(name);
            return item ? item->mapToScene(QPointF(item->width() - 12, item->height() - 12)) : QPointF(-1, -1);
        };
    };
    const PopoverField popovers[] = {
        {"workTimer", clickOn("startTimerButton"), "taskNameField", corner},
        {"notes", clickOn("addCategory"), "quickAddField", corner},
        {"notes", openNewTopic, "newCategoryField", inside("noteEditorText"), clickOn("noteCategoryTrigger")},
        {"reminders", clickOn("createReminderButton"), "reminderTextField", corner},
        // The dark scrim around the sheet: it closes without any connector action.
        {"meetings", clickOn("meetingChip_slack"), "connectorDestination", corner},
        {"home", clickOn("footerFeedback"), "feedbackPopoverEditor", corner},
    };
    const QString typed = QStringLiteral("Deep work");
    for (const PopoverField& p : popovers) {
        SCOPED_TRACE(std::string(p.section) + " " + p.field);
        ASSERT_TRUE(w.enter(p.section)) << w.log();
        QObject* page = w.controller->pageModel();
        const auto reopen = p.reopen ? p.reopen : p.open;
        const auto typeIntoField = [&](const QString& text) {
            QQuickItem* field = nullptr;
            if (!test::waitUntil([&] { return (field = w.shown(p.field)) != nullptr; }))
                return false;
            typingItem(field)->forceActiveFocus();
            typeInto(*w.window, text);
            test::processEvents();
            return true;
        };
        const auto textOnReopen = [&] {
            EXPECT_TRUE(test::waitUntil([&] { return w.shown(p.field) == nullptr; })) << "still open";
            reopen(w, page);
            // A popover that loads its content on a later turn shows it.
            test::processEvents();
            QQuickItem* field = nullptr;
            return test::waitUntil([&] { return (field = w.shown(p.field)) != nullptr; }) ? field->property("text").toString()
                                                                                            : QStringLiteral("(not shown)");
        };
        p.open(w, page);
        if (!typeIntoField(typed)) {
            ADD_FAILURE() << "the field is not shown";
            continue;
        }
        click(*w.window, p.outside(w));
        EXPECT_EQ(textOnReopen(), typed);

        pressKey(*w.window, Qt::Key_Escape);
        EXPECT_EQ(textOnReopen(), QString());
        pressKey(*w.window, Qt::Key_Escape);
        test::processEvents();
    }
    EXPECT_TRUE(w.warnings.lines().isEmpty()) << w.warnings.lines().join(QLatin1Char('\n')).toStdString();
}

// The category quick-add opens under its "Add" chip, where the user clicked, not at the bar's
// start: the chip's place is read when it opens, after the bar has been laid out.
TEST(MainWindow, TheCategoryQuickAddOpensUnderItsAddChip)
{
    UnsentTextWindow w;
    ASSERT_TRUE(w.show()) << w.log();
    ASSERT_TRUE(w.enter("notes")) << w.log();
    QQuickItem* chip = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (chip = w.shown("addCategory")) != nullptr; }));
    w.clickOn("addCategory");
    QQuickItem* popover = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (popover = w.shown("categoryQuickAdd")) != nullptr; })) << "never opened";
    const QRectF chipFrame = chip->mapRectToScene(QRectF(0, 0, chip->width(), chip->height()));
    const QRectF popoverFrame = popover->mapRectToScene(QRectF(0, 0, popover->width(), popover->height()));
    EXPECT_TRUE(popoverFrame.left() <= chipFrame.right() && popoverFrame.right() >= chipFrame.left())
        << "the chip spans " << chipFrame.left() << ".." << chipFrame.right() << ", the popover " << popoverFrame.left() << ".."
        << popoverFrame.right();
    EXPECT_GE(popoverFrame.top(), chipFrame.bottom() - 1);
}

}  // namespace
}  // namespace ploxen
