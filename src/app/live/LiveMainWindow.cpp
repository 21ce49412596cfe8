#include "app/live/LiveMainWindow.h"

#include "account/AuthManager.h"
#include "account/FeedbackManager.h"
#include "app/live/LiveAssistantFeedback.h"
#include "app/SystemSettingsNavigator.h"
#include "app/live/LiveAssistantMemory.h"
#include "app/shell/AccessibilityTrust.h"
#include "input/HotkeyManager.h"
#include "llm/LocalLLMProcessor.h"
#include "speech/ProviderManager.h"
#include "app/live/LiveDictionaryPage.h"
#include "app/live/LiveOnboarding.h"
#include "platform/Async.h"
#include "settings/AccountDataScope.h"
#include "settings/SettingsStore.h"
#include "platform/FileManagerReveal.h"
#include "records/AppNotifications.h"
#include "ui/assistant/AssistantChatViewModel.h"
#include "ui/account/AccountPopoverModel.h"
#include "ui/dictionary/DictionaryPageModel.h"
#include "ui/history/HistoryViewModel.h"
#include "ui/home/HomeHistoryModel.h"
#include "ui/home/HomeOverviewModel.h"
#include "research/ResearchHistoryStore.h"
#include "ui/home/HomePageModel.h"
#include "ui/home/FeedbackBoxModel.h"
#include "ui/home/HomeSetupCardsModel.h"
#include "ui/home/QuickActionsModel.h"
#include "ui/home/UsageSnapshot.h"
#include "ui/home/earlier/EarlierHomeModel.h"
#include "ui/home/earlier/HomeLayoutsModel.h"
#include "ui/home/earlier/OverviewDashboardModel.h"
#include "ui/meetings/MeetingScreenController.h"
#include "audio/SystemAudioInputMonitor.h"
#include "ui/theme/Theme.h"
#include "ui/notes/NotesViewModel.h"
#include "app/live/LiveConnectors.h"
#include "ui/reminders/RemindersViewModel.h"
#include "ui/research/ResearchHistoryViewModel.h"
#include "ui/timers/WorkTimerPageModel.h"
#include "ui/window/FeedbackPopoverModel.h"
#include "ui/window/HelpGuides.h"
#include "ui/window/HelpPopoverModel.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QUrlQuery>
#include <QGuiApplication>
#include <QPointer>
#include <QThreadPool>

// The resources live in a static library: without a reference from code the linker drops them.
static void initPageResources()
{
    Q_INIT_RESOURCE(DictionaryPage);
    Q_INIT_RESOURCE(HistoryPage);
    Q_INIT_RESOURCE(HomePage);
    Q_INIT_RESOURCE(HomeLayouts);
    Q_INIT_RESOURCE(MeetingViews);
    Q_INIT_RESOURCE(NotesPage);
    Q_INIT_RESOURCE(OnboardingSetup);
    Q_INIT_RESOURCE(Reminders);
    Q_INIT_RESOURCE(WorkTimerPage);
}

namespace ploxen::LiveMainWindow {

namespace {

constexpr QLatin1StringView kHomeSection{"qrc:/qml/home/HomeLayouts.qml"};

// The retry cache answers from its own queue: asked on a pool thread, the answer comes back to
// the page on the main thread, while `owner` lives. None without a cache.
std::function<void(std::function<void(QSet<QUuid>)>)> savedRecordingsLoader(const std::function<QList<QUuid>()>& savedIds, QObject* owner)
{
    if (!savedIds)
        return {};
    return [savedIds, owner](std::function<void(QSet<QUuid>)> done) {
        QPointer<QObject> guard(owner);
        QThreadPool::globalInstance()->start([savedIds, guard, done = std::move(done)] {
            const QList<QUuid> ids = savedIds();
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [guard, done, ids] {
                    if (guard)
                        done(QSet<QUuid>(ids.begin(), ids.end()));
                },
                Qt::QueuedConnection);
        });
    };
}

// The setup cards over the live speech setup, local model runtime, accessibility trust and
// trigger-key capture; they follow those while the page lives.
HomeSetupCardsModel* makeSetupCards(const Dependencies& d)
{
    HomeSetupCardsModel::Services services{d.settings, d.notifications};
    ProviderManager* providers = d.providers;
    LocalLLMProcessor* models = d.localModels;
    AccessibilityTrust* trust = d.accessibilityTrust;
    HotkeyManager* hotkeys = d.hotkeys;
    if (providers) {
        services.transcriptionMode = [providers] { return providers->effectiveTranscriptionModeSnapshot(); };
        services.prepareLocalTranscription = [providers](const QString& reason) {
            providers->startBackgroundLocalTranscriptionPreparationIfNeeded(reason);
        };
    }
    if (models) {
        services.localModelStatus = [models](LocalLLMModel model) { return models->status(model); };
        services.loadLocalModel = [models](LocalLLMModel model) {
            startDetached([](LocalLLMProcessor* processor, LocalLLMModel wanted) -> QCoro::Task<void> {
                co_await processor->ensureModelLoaded(wanted);
            }(models, model),
                          QStringLiteral("Home.retryLocalAI"));
        };
    }
    if (trust)
        services.accessibilityTrusted = [trust] { return trust->isTrusted(); };
    if (hotkeys)
        services.captureMissingAccessibility = [hotkeys] { return hotkeys->inputState()() == HotkeyInputState::missingAccessibility; };
    if (SystemSettingsNavigator* panes = d.settingsPanes)
        services.beginAccessibilityApproval = [panes] { panes->beginAccessibilityApprovalFlow(); };
    AuthManager* account = d.account;
    NotificationCenter* center = &d.notifications;
    if (account) {
        services.signedIn = [account] { return account->isSignedIn(); };
        services.canSignIn = [account] { return account->isAuthConfigured(); };
        // The window's own sign-in card, over the home page.
        services.askForSignIn = [center] { center->post(QString(AppNotifications::tuskelShowCentralAccountAuth)); };
    }
    auto* cards = new HomeSetupCardsModel(std::move(services));
    if (account)
        QObject::connect(account, &AuthManager::sessionChanged, cards, &HomeSetupCardsModel::refresh);
    if (providers) {
        QObject::connect(providers, &ProviderManager::adminSonvaleStatusChanged, cards, &HomeSetupCardsModel::refresh);
        QObject::connect(providers, &ProviderManager::selectedProviderTypeChanged, cards, &HomeSetupCardsModel::refresh);
    }
    if (models)
        QObject::connect(models, &LocalLLMProcessor::statusChanged, cards, &HomeSetupCardsModel::refresh);
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        QObject::connect(app, &QGuiApplication::applicationStateChanged, cards, [cards](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive)
                cards->refreshTrust();
        });
    }
    if (hotkeys) {
        QPointer<HomeSetupCardsModel> guard(cards);
        const quint64 token = hotkeys->inputState().observe([guard](const HotkeyInputState&) {
            // Observers hear before the value is kept: read it on the next turn.
            if (guard)
                QMetaObject::invokeMethod(guard, [guard] { if (guard) guard->refreshTrust(); }, Qt::QueuedConnection);
        });
        QObject::connect(cards, &QObject::destroyed, [hotkeys, token] { hotkeys->inputState().removeObserver(token); });
    }
    return cards;
}

// The overview column: the account's synced usage and whether the data loaded is its own.
HomeOverviewModel* makeOverview(const Dependencies& d, const std::shared_ptr<UsageSnapshotReporter>& usage, QObject* parent)
{
    SettingsStore& settings = d.settings;
    AuthManager* account = d.account;
    HomeOverviewModel::Services services{settings, d.notifications};
    if (d.routeTag)
        services.routeTag = d.routeTag;
    if (usage)
        services.reportUsage = [usage](const UsageSnapshotCounts& counts) { usage->reportIfDue(counts); };
    if (account) {
        services.syncedUsage = [account]() -> std::optional<HomeOverviewModel::SyncedUsage> {
            if (!account->isSignedIn())
                return std::nullopt;
            return HomeOverviewModel::SyncedUsage{account->usageSummary().totalWords, account->usageSummary().cloudWords};
        };
        services.refreshUsage = [account] {
            if (account->isSignedIn())
                startDetached(account->refreshUsageSummary(false), QStringLiteral("Home.refreshUsageSummary"));
        };
        services.accountsAgree = [account] {
            const std::optional<QUuid> loaded = AccountDataScope::shared().current().accountID;
            const std::optional<QUuid> signedIn = account->user() ? std::optional<QUuid>(account->user()->id) : std::nullopt;
            return loaded == signedIn;
        };
    }
    services.researchRequestCount = [] { return qint64(ResearchHistoryStore::shared().history().size()); };
    auto* overview = new HomeOverviewModel(std::move(services), parent);
    QObject::connect(&ResearchHistoryStore::shared(), &ResearchHistoryStore::historyChanged, overview, &HomeOverviewModel::usageChanged);
    // Its route tag too follows a route chosen while it is shown.
    if (d.providers)
        QObject::connect(d.providers, &ProviderManager::selectedProviderTypeChanged, overview, &HomeOverviewModel::usageChanged);
    QuickActionsModel::Services actions{settings};
    if (account)
        actions.signedIn = [account] { return account->isSignedIn(); };
    actions.lightMode = [] { return Theme::shared().lightMode(); };
    if (d.storeLightMode)
        actions.setLightMode = d.storeLightMode;
    if (const auto stored = d.storedOwnKeys) {
        actions.askStoredKeys = [stored](std::function<void(QuickActionsModel::StoredKeys)> answer) {
            QThreadPool::globalInstance()->start([stored, answer = std::move(answer)] {
                const auto [byok, openai] = stored();
                QMetaObject::invokeMethod(QCoreApplication::instance(), [answer, byok = byok, openai = openai] { answer({byok, openai}); },
                                          Qt::QueuedConnection);
            });
        };
    }
    auto* quickActions = new QuickActionsModel(std::move(actions));
    overview->setQuickActions(quickActions);
    overview->setSetupCards(makeSetupCards(d));
    if (FeedbackManager* feedback = d.feedback) {
        overview->setFeedback(new FeedbackBoxModel(
            {d.scheduler,
             [feedback](FeedbackEntry entry, std::function<void(bool)> stored) { feedback->submit(std::move(entry), true, std::move(stored)); },
             settings.lastTranscriptText()}));
    }
    QObject::connect(&Theme::shared(), &Theme::appearanceChanged, quickActions, &QuickActionsModel::refresh);
    if (account) {
        QObject::connect(account, &AuthManager::sessionChanged, quickActions, &QuickActionsModel::refresh);
        QObject::connect(account, &AuthManager::usageSummaryChanged, overview, &HomeOverviewModel::usageChanged);
        QObject::connect(account, &AuthManager::sessionChanged, overview, [overview] {
            overview->usageChanged();
        });
    }
    return overview;
}

// Hands the feedback to the store and tells the dashboard how far it went.
QCoro::Task<void> submitDashboardFeedback(FeedbackManager* feedback, FeedbackEntry entry,
                                          std::function<void(OverviewDashboardModel::Outcome)> done)
{
    const FeedbackManager::SubmitResult result = co_await feedback->submitAwaitingCloudSync(std::move(entry));
    switch (result.kind) {
    case FeedbackManager::SubmitResult::Kind::syncedToCloud: done(OverviewDashboardModel::Outcome::sent); break;
    case FeedbackManager::SubmitResult::Kind::savedLocallyOnly: done(OverviewDashboardModel::Outcome::saved); break;
    case FeedbackManager::SubmitResult::Kind::failedLocally: done(OverviewDashboardModel::Outcome::failed); break;
    }
}

// One of the alternative home layouts: its model and, beside the three with a statistics
// column, the dashboard's.
struct EarlierHomeDependencies {
    SettingsStore& settings;
    NotificationCenter& center;
    Scheduler& scheduler;
    Clipboard& clipboard;
    AuthManager* account = nullptr;
    FeedbackManager* feedback = nullptr;
    SystemAudioInputMonitor* microphone = nullptr;
    std::function<void(const QUuid&)> retry {};
    std::function<QString()> routeTag {};
};

QObject* makeEarlierHome(const EarlierHomeDependencies& d, EarlierHomePolicy::Layout layout, MainWindowController& window, QObject* parent)
{
    AuthManager* account = d.account;
    const auto synced = [account]() -> std::optional<std::pair<qint64, qint64>> {
        if (!account || !account->isSignedIn())
            return std::nullopt;
        return std::make_pair(account->usageSummary().totalWords, account->usageSummary().cloudWords);
    };
    EarlierHomeModel::Services services{d.center, d.settings, d.scheduler, d.clipboard, &window};
    services.retry = d.retry;
    services.syncedUsage = [synced]() -> std::optional<EarlierHomeModel::SyncedUsage> {
        const auto usage = synced();
        if (!usage)
            return std::nullopt;
        return EarlierHomeModel::SyncedUsage{usage->first, usage->second};
    };
    if (SystemAudioInputMonitor* microphone = d.microphone)
        services.microphoneName = [microphone] { return microphone->currentInputName(); };
    auto* model = new EarlierHomeModel(layout, std::move(services), parent);
    if (layout == EarlierHomePolicy::Layout::dashboard)
        return model;
    OverviewDashboardModel::Services dashboard{d.settings, d.scheduler};
    dashboard.syncedUsage = [synced]() -> std::optional<OverviewDashboardModel::SyncedUsage> {
        const auto usage = synced();
        if (!usage)
            return std::nullopt;
        return OverviewDashboardModel::SyncedUsage{usage->first, usage->second};
    };
    if (const auto routeTag = d.routeTag)
        dashboard.dictationStaysLocal = [routeTag] { return routeTag() == QLatin1String("Local"); };
    if (FeedbackManager* feedback = d.feedback) {
        dashboard.submit = [feedback](FeedbackEntry entry, std::function<void(OverviewDashboardModel::Outcome)> done) {
            startDetached(submitDashboardFeedback(feedback, std::move(entry), std::move(done)), QStringLiteral("Home.dashboardFeedback"));
        };
    }
    auto* figures = new OverviewDashboardModel(std::move(dashboard));
    if (account)
        QObject::connect(account, &AuthManager::usageSummaryChanged, figures, &OverviewDashboardModel::usageChanged);
    model->setDashboard(figures);
    figures->keepDrafts(window.drafts());
    return model;
}

}  // namespace

MainWindowController* makeController(Dependencies d, QObject* parent)
{
    initPageResources();
    MainWindowController::Services services{d.notifications, d.scheduler};
    SettingsStore* settings = &d.settings;
    services.hasCompletedOnboarding = [settings] { return settings->hasCompletedOnboarding(); };
    services.useOnboardingV2 = [settings] { return settings->useOnboardingV2(); };
    services.setUseOnboardingV2 = [settings](bool value) { settings->useOnboardingV2 = value; };
    services.accountSignedIn = [settings] { return settings->accountScope().current().accountID.has_value(); };
    const auto window = d.window;
    // The same test the account's windows at the tray make: whichever shows answers.
    services.windowShowing = [window] {
        QWindow* shown = window();
        return shown && shown->isVisible();
    };
    services.bringToFront = [window] {
        if (QWindow* shown = window()) {
            shown->raise();
            shown->requestActivate();
        }
    };
    if (AuthManager* account = d.account) {
        NotificationCenter* center = &d.notifications;
        const auto automation = d.automationEnabled;
        const QString backendConfigFile = d.backendConfigFile;
        services.makeAccountPopover = [account, center, automation, window, backendConfigFile](
                                          bool central, const std::optional<AccountAuthLaunchIntent>& intent, QObject* owner) -> QObject* {
            AccountPopoverModel::Options options;
            options.backendConfigFile = backendConfigFile;
            options.showsAnchorTail = !central;
            options.showsBrandLogo = central;
            options.launchIntent = intent;
            options.startsLaunchProviderAtOnce = automation();
            options.bringToFront = [window] {
                if (QWindow* shown = window()) {
                    shown->raise();
                    shown->requestActivate();
                }
            };
            return new AccountPopoverModel(*account, *center, std::move(options), owner);
        };
    }
    if (FeedbackManager* feedback = d.feedback) {
        Scheduler* scheduler = &d.scheduler;
        Clipboard* clipboard = d.clipboard;
        services.makeFeedbackPopover = [feedback, settings, scheduler, clipboard](MainWindowController& window, QObject* owner) -> QObject* {
            auto* model = new FeedbackPopoverModel(
                {*scheduler, clipboard,
                 [feedback](FeedbackEntry entry, std::function<void(bool)> stored) { feedback->submit(std::move(entry), true, std::move(stored)); },
                 settings->lastTranscriptText()},
                owner);
            model->keepDrafts(window.drafts());
            return model;
        };
    }

    {
        Scheduler* scheduler = &d.scheduler;
        FeedbackManager* feedback = d.feedback;
        Clipboard* clipboard = d.clipboard;
        services.makeHelpPopover = [settings, scheduler, feedback, clipboard](QObject* owner) -> QObject* {
            HelpPopoverModel::Services help{*settings, *scheduler, feedback, clipboard};
            help.openUrl = [](const QUrl& address) { QDesktopServices::openUrl(address); };
            return new HelpPopoverModel(std::move(help), owner);
        };
    }
    if (d.onboarding)
        services.helpGuides = d.onboarding->makeHelpGuides(parent);

    auto* controller = new MainWindowController(std::move(services), parent);
    NotificationCenter* center = &d.notifications;
    SystemAudioInputMonitor* microphone = d.microphone;
    Clipboard* clipboard = d.clipboard;
    Scheduler* scheduler = &d.scheduler;
    const auto retry = d.retryTranscription;
    const auto savedIds = d.savedRecordingIds;
    // One snapshot reporter for every visit of the home page: its six-hour mark is device-wide.
    std::shared_ptr<UsageSnapshotReporter> usage;
    if (d.deviceDefaults && d.feedback) {
        FeedbackManager* feedback = d.feedback;
        usage = std::make_shared<UsageSnapshotReporter>(UsageSnapshotReporter::Services{
            d.deviceDefaults, d.scheduler.clock(),
            [feedback](FeedbackEntry entry, std::function<void(bool)> stored) { feedback->submit(std::move(entry), true, std::move(stored)); },
            d.automationEnabled});
    }
    const auto home = std::make_shared<const Dependencies>(d);
    controller->registerPage(
        PloxenViewType::home,
        {QUrl(QString(kHomeSection)),
         [home, settings, center, microphone, clipboard, scheduler, retry, savedIds, usage](MainWindowController& window,
                                                                                             QObject* owner) -> QObject* {
             HomeLayoutsModel::Services layouts;
             // The layout chosen is kept with the device's preferences.
             layouts.preferences = home->deviceDefaults;
             layouts.window = &window;
             QPointer<MainWindowController> shown(&window);
             layouts.makeContent = [=](EarlierHomePolicy::Layout layout, QObject* parent) -> QObject* {
                 if (!shown)
                     return nullptr;
                 if (layout != EarlierHomePolicy::Layout::live && clipboard) {
                     return makeEarlierHome({*settings, *center, *scheduler, *clipboard, home->account, home->feedback, microphone, retry,
                                             home->routeTag},
                                            layout, *shown, parent);
                 }
                 auto* page = new HomePageModel({*center, *settings, shown.data(), microphone}, parent);
                 if (clipboard) {
                     HomeHistoryModel::Services history{*settings, *scheduler, *clipboard};
                     history.retry = retry;
                     history.window = shown.data();
                     history.loadSavedRecordings = savedRecordingsLoader(savedIds, page);
                     page->setHistory(new HomeHistoryModel(std::move(history)));
                 }
                 HomeOverviewModel* overview = makeOverview(*home, usage, page);
                 page->setOverview(overview);
                 if (auto* feedback = qobject_cast<FeedbackBoxModel*>(overview->feedback()))
                     feedback->keepDrafts(shown->drafts());
                 return page;
             };
             return new HomeLayoutsModel(std::move(layouts), owner);
         }});
    controller->registerPage(PloxenViewType::dictionary,
                             {QUrl(QStringLiteral("qrc:/qml/dictionary/DictionaryView.qml")),
                              [settings, center](MainWindowController& window, QObject* owner) -> QObject* {
                                  auto* model = qobject_cast<DictionaryPageModel*>(LiveDictionaryPage::makeModel(*settings, *center, owner));
                                  if (model)
                                      model->keepDrafts(window.drafts());
                                  return model;
                              }});
    if (clipboard) {
        controller->registerPage(
            PloxenViewType::history,
            {QUrl(QStringLiteral("qrc:/qml/history/FullHistoryView.qml")),
             [settings, center, scheduler, clipboard, retry, savedIds](MainWindowController& window, QObject* owner) -> QObject* {
                 HistoryViewModel::Services services{*settings, *scheduler, *clipboard, *center};
                 services.retry = retry;
                 services.window = &window;
                 services.exportHistory = [settings] { return settings->exportHistory(false); };
                 services.loadSavedRecordings = savedRecordingsLoader(savedIds, owner);
                 auto* model = new HistoryViewModel(std::move(services), owner);
                 model->keepDrafts(window.drafts());
                 return model;
             }});
    }
    if (LiveOnboarding* onboarding = d.onboarding) {
        // Each closes its own layer: the flow and the tour set the window's flag back.
        const auto closer = [](MainWindowController& window) {
            QPointer<MainWindowController> shown(&window);
            return [shown] {
                if (shown)
                    shown->setOnboardingOpen(false);
            };
        };
        controller->registerLayer(MainWindowController::Layer::onboarding,
                                  {QUrl(QStringLiteral("qrc:/qml/onboarding/OnboardingV2View.qml")),
                                   [onboarding, closer](MainWindowController& window, QObject* owner) -> QObject* {
                                       return onboarding->makeView(closer(window), owner);
                                   }});
        controller->registerLayer(MainWindowController::Layer::guidedOnboarding,
                                  {QUrl(QStringLiteral("qrc:/qml/onboarding/OnboardingModal.qml")),
                                   [onboarding, closer](MainWindowController& window, QObject* owner) -> QObject* {
                                       return onboarding->makeModal(closer(window), owner);
                                   }});
        controller->registerLayer(MainWindowController::Layer::compactTour,
                                  {QUrl(QStringLiteral("qrc:/qml/onboarding/ImprovedOnboardingModal.qml")),
                                   [onboarding, closer](MainWindowController& window, QObject* owner) -> QObject* {
                                       return onboarding->makeCompactTour(closer(window), owner);
                                   }});
    }
    {
        Scheduler* scheduler = &d.scheduler;
        NotificationCenter* notifications = &d.notifications;
        Clipboard* clipboard = d.clipboard;
        const auto frontmost = d.frontmostApplicationId;
        const auto monitorCorrections = d.beginCorrectionMonitoring;
        const auto formatNote = d.formatNote;
        GroqChatClient* chat = d.noteChat;
        const NoteResearch::Services research = d.noteResearch;
        NoteReminderManager* reminders = d.reminders;
        ReminderAuroraPopupController* dueAlertCard = d.dueAlertCard;
        AuthManager* account = d.account;
        controller->registerPage(
            PloxenViewType::notes,
            {QUrl(QStringLiteral("qrc:/qml/notes/NotesView.qml")),
             [settings, scheduler, notifications, clipboard, frontmost, monitorCorrections, formatNote, chat, research, reminders,
              dueAlertCard, account](MainWindowController& window,
                                                                                               QObject* owner) -> QObject* {
                 QPointer<MainWindowController> shown(&window);
                 NotesViewModel::Services services{*settings, *scheduler, *notifications, clipboard};
                 services.pendingDeepLink = [shown]() -> std::optional<QUuid> {
                     return shown ? shown->pendingNotesDeepLink() : std::nullopt;
                 };
                 services.clearPendingDeepLink = [shown] {
                     if (shown)
                         shown->setPendingNotesDeepLinkId(QString());
                 };
                 services.frontmostApplicationId = frontmost;
                 services.openUrl = [](const QUrl& url) { QDesktopServices::openUrl(url); };
                 services.formatNote = formatNote;
                 services.chat = chat;
                 services.research = research;
                 services.reminders = reminders;
                 services.dueAlertCard = dueAlertCard;
                 // The note's connector sheet sends through the backend's connectors.
                 if (account)
                     services.connectorOperations = NoteConnectorActionSheetModel::Operations::over(LiveConnectors::manager(*account), *scheduler);
                 if (monitorCorrections)
                     services.beginCorrectionMonitoring = monitorCorrections;
                 auto* model = new NotesViewModel(std::move(services), owner);
                 QObject::connect(&window, &MainWindowController::deepLinksChanged, model,
                                  &NotesViewModel::consumePendingDeepLinkIfPossible);
                 model->keepDrafts(window.drafts());
                 return model;
             }});
    }
    {
        Scheduler* scheduler = &d.scheduler;
        controller->registerPage(PloxenViewType::reminders,
                                 {QUrl(QStringLiteral("qrc:/qml/reminders/RemindersView.qml")),
                                  [settings, scheduler](MainWindowController& window, QObject* owner) -> QObject* {
                                      QPointer<MainWindowController> shown(&window);
                                      RemindersViewModel::Services services{*settings, scheduler->clock()};
                                      services.pendingDeepLink = [shown]() -> std::optional<QUuid> {
                                          return shown ? shown->pendingRemindersDeepLink() : std::nullopt;
                                      };
                                      services.clearPendingDeepLink = [shown] {
                                          if (shown)
                                              shown->setPendingRemindersDeepLinkId(QString());
                                      };
                                      services.scheduler = scheduler;
                                      auto* model = new RemindersViewModel(std::move(services), owner);
                                      QObject::connect(&window, &MainWindowController::deepLinksChanged, model,
                                                       &RemindersViewModel::consumePendingDeepLinkIfPossible);
                                      model->keepDrafts(window.drafts());
                                      return model;
                                  }});
    }
    {
        Scheduler* scheduler = &d.scheduler;
        controller->registerPage(PloxenViewType::researchHistory,
                                 {QUrl(QStringLiteral("qrc:/qml/research/ResearchHistoryView.qml")),
                                  [scheduler](MainWindowController& window, QObject* owner) -> QObject* {
                                      auto* model = new ResearchHistoryViewModel({ResearchHistoryStore::shared(), scheduler->clock(), {}}, owner);
                                      model->keepDrafts(window.drafts());
                                      return model;
                                  }});
    }
    if (const auto makeMeetings = d.makeMeetingsPage)
        controller->registerPage(PloxenViewType::meetings,
                                 {QUrl(QStringLiteral("qrc:/qml/meetings/MeetingRecordingView.qml")),
                                  [makeMeetings](MainWindowController& window, QObject* owner) -> QObject* {
                                      QObject* page = makeMeetings(window, owner);
                                      if (auto* screen = qobject_cast<MeetingScreenController*>(page))
                                          screen->keepDrafts(window.drafts());
                                      return page;
                                  }});
    if (WorkTimerEngine* workTimer = d.workTimer) {
        Scheduler* scheduler = &d.scheduler;
        controller->registerPage(PloxenViewType::workTimer,
                                 {QUrl(QStringLiteral("qrc:/qml/worktimer/WorkTimerView.qml")),
                                  [settings, center, scheduler, workTimer](MainWindowController& window, QObject* owner) -> QObject* {
                                      auto* model = new WorkTimerPageModel(WorkTimerPageModel::Services{*settings, *workTimer, *scheduler, *center},
                                                                           owner);
                                      model->keepDrafts(window.drafts());
                                      return model;
                                  }});
    }
    if (!controller->hasPage(PloxenViewType::assistant)) {
        NotificationCenter* notifications = &d.notifications;
        Clipboard* clipboard = d.clipboard;
        const auto routeTag = d.routeTag;
        ProviderManager* providers = d.providers;
        const auto openAgentPanel = d.openAgentPanel;
        // The thumbs under a reply are recorded only where the application keeps feedback.
        LiveAssistantFeedback::Submit submitFeedback;
        if (d.feedback)
            submitFeedback = LiveAssistantFeedback::submitter(*d.feedback, *settings, d.account ? &LiveConnectors::manager(*d.account) : nullptr);
        controller->registerPage(PloxenViewType::assistant,
                                 {QUrl(QStringLiteral("qrc:/qml/assistant/AssistantChatView.qml")),
                                  [notifications, clipboard, routeTag, providers, settings, openAgentPanel,
                                   submitFeedback](MainWindowController& window, QObject* owner) -> QObject* {
                                      AssistantChatViewModel::Services services{LiveAssistantMemory::store(), LiveAssistantMemory::turns(),
                                                                                *notifications, clipboard};
                                      services.howToSteps = PloxenViewTypes::howToSteps(PloxenViewType::assistant)
                                                                .value_or(QStringList());
                                      services.routeTag = routeTag;
                                      services.settings = settings;
                                      services.openInPanel = openAgentPanel;
                                      services.submitFeedback = submitFeedback;
                                      services.cancelTurn = &LiveAssistantMemory::cancelTurn;
                                      services.share = [](const QString& text) {
                                          QUrlQuery query;
                                          query.addQueryItem(QStringLiteral("body"), QString::fromLatin1(QUrl::toPercentEncoding(text)));
                                          QUrl mail(QStringLiteral("mailto:"));
                                          mail.setQuery(query);
                                          QDesktopServices::openUrl(mail);
                                      };
                                      services.openAddress = [](const QUrl& address) { return QDesktopServices::openUrl(address); };
                                      services.fileActions = {[](const QUrl& url) { return QDesktopServices::openUrl(url); },
                                                              [](const QString& path) { FileManagerReveal::reveal(path); },
                                                              [clipboard](const QString& text) {
                                                                  if (clipboard)
                                                                      clipboard->setText(text);
                                                              }};
                                      auto* model = new AssistantChatViewModel(std::move(services), owner);
                                      model->keepDrafts(window.drafts());
                                      // The header's route tag follows a route chosen while the page is shown.
                                      if (providers)
                                          QObject::connect(providers, &ProviderManager::selectedProviderTypeChanged, model,
                                                           &AssistantChatViewModel::routeTagChanged);
                                      return model;
                                  }});
    }
    return controller;
}

QList<QUrl> firstPageSources()
{
    return {QUrl(QString(kHomeSection)), HomeLayoutsModel::sourceOf(EarlierHomePolicy::Layout::live)};
}

}  // namespace ploxen::LiveMainWindow
