#include "app/live/LiveMainWindow.h"

#include "account/AuthManager.h"
#include "account/FeedbackManager.h"
#include "app/live/LiveDictionaryPage.h"
#include "app/live/LiveOnboarding.h"
#include "platform/Async.h"
#include "settings/AccountDataScope.h"
#include "settings/SettingsStore.h"
#include "ui/account/AccountPopoverModel.h"
#include "ui/account/FeedbackFormModel.h"
#include "ui/history/HistoryViewModel.h"
#include "ui/home/HomeHistoryModel.h"
#include "ui/home/HomeOverviewModel.h"
#include "ui/home/HomePageModel.h"
#include "ui/home/QuickActionsModel.h"
#include "ui/theme/Theme.h"
#include "ui/timers/WorkTimerPageModel.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

// The resources live in a static library: without a reference from code the linker drops them.
static void initPageResources()
{
    Q_INIT_RESOURCE(DictionaryPage);
    Q_INIT_RESOURCE(HistoryPage);
    Q_INIT_RESOURCE(HomePage);
    Q_INIT_RESOURCE(OnboardingSetup);
    Q_INIT_RESOURCE(WorkTimerPage);
}

namespace ploxen::LiveMainWindow {

namespace {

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

// The overview column: the account's synced usage and whether the data loaded is its own.
HomeOverviewModel* makeOverview(SettingsStore& settings, NotificationCenter& center, AuthManager* account,
                                const std::function<QString()>& routeTag, const std::function<void(bool)>& storeLightMode,
                                QObject* parent)
{
    HomeOverviewModel::Services services{settings, center};
    if (routeTag)
        services.routeTag = routeTag;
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
    auto* overview = new HomeOverviewModel(std::move(services), parent);
    QuickActionsModel::Services actions{settings};
    if (account)
        actions.signedIn = [account] { return account->isSignedIn(); };
    actions.lightMode = [] { return Theme::shared().lightMode(); };
    if (storeLightMode)
        actions.setLightMode = storeLightMode;
    auto* quickActions = new QuickActionsModel(std::move(actions));
    overview->setQuickActions(quickActions);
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

}  // namespace

MainWindowController* makeController(Dependencies d, QObject* parent)
{
    initPageResources();
    MainWindowController::Services services{d.notifications, d.scheduler};
    SettingsStore* settings = &d.settings;
    services.hasCompletedOnboarding = [settings] { return settings->hasCompletedOnboarding(); };
    services.useOnboardingV2 = [settings] { return settings->useOnboardingV2(); };
    services.setUseOnboardingV2 = [settings](bool value) { settings->useOnboardingV2 = value; };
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
        services.makeAccountPopover = [account, center, automation, window](bool central, const std::optional<AccountAuthLaunchIntent>& intent,
                                                                          QObject* owner) -> QObject* {
            AccountPopoverModel::Options options;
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
        services.makeFeedbackForm = [feedback, settings](QObject* owner) -> QObject* {
            auto* form = new FeedbackFormModel(*feedback, settings->lastTranscriptText(), owner);
            return form;
        };
    }

    auto* controller = new MainWindowController(std::move(services), parent);
    NotificationCenter* center = &d.notifications;
    SystemAudioInputMonitor* microphone = d.microphone;
    Clipboard* clipboard = d.clipboard;
    Scheduler* scheduler = &d.scheduler;
    AuthManager* account = d.account;
    const auto routeTag = d.routeTag;
    const auto storeLightMode = d.storeLightMode;
    const auto retry = d.retryTranscription;
    const auto savedIds = d.savedRecordingIds;
    controller->registerPage(PloxenViewType::home,
                             {QUrl(QStringLiteral("qrc:/qml/home/HomePage.qml")),
                              [settings, center, microphone, clipboard, scheduler, retry, savedIds, account, routeTag, storeLightMode](
                                  MainWindowController& window, QObject* owner) -> QObject* {
                                  auto* page = new HomePageModel({*center, *settings, &window, microphone}, owner);
                                  if (clipboard) {
                                      HomeHistoryModel::Services history{*settings, *scheduler, *clipboard};
                                      history.retry = retry;
                                      history.window = &window;
                                      history.loadSavedRecordings = savedRecordingsLoader(savedIds, page);
                                      page->setHistory(new HomeHistoryModel(std::move(history)));
                                  }
                                  page->setOverview(makeOverview(*settings, *center, account, routeTag, storeLightMode, page));
                                  return page;
                              }});
    controller->registerPage(PloxenViewType::dictionary,
                             {QUrl(QStringLiteral("qrc:/qml/dictionary/DictionaryPage.qml")),
                              [settings, center](MainWindowController&, QObject* owner) {
                                  return LiveDictionaryPage::makeModel(*settings, *center, owner);
                              }});
    if (clipboard) {
        controller->registerPage(
            PloxenViewType::history,
            {QUrl(QStringLiteral("qrc:/qml/history/HistoryPage.qml")),
             [settings, center, scheduler, clipboard, retry, savedIds](MainWindowController& window, QObject* owner) -> QObject* {
                 HistoryViewModel::Services services{*settings, *scheduler, *clipboard, *center};
                 services.retry = retry;
                 services.window = &window;
                 services.exportHistory = [settings] { return settings->exportHistory(false); };
                 services.loadSavedRecordings = savedRecordingsLoader(savedIds, owner);
                 return new HistoryViewModel(std::move(services), owner);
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
    }
    if (WorkTimerEngine* workTimer = d.workTimer) {
        Scheduler* scheduler = &d.scheduler;
        controller->registerPage(PloxenViewType::workTimer,
                                 {QUrl(QStringLiteral("qrc:/qml/worktimer/WorkTimerPage.qml")),
                                  [settings, center, scheduler, workTimer](MainWindowController&, QObject* owner) -> QObject* {
                                      return new WorkTimerPageModel(WorkTimerPageModel::Services{*settings, *workTimer, *scheduler, *center},
                                                                    owner);
                                  }});
    }
    return controller;
}

}  // namespace ploxen::LiveMainWindow
