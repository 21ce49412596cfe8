#include "app/live/LiveSettingsModal.h"

#include "account/AuthManager.h"
#include "agent/AgentProcessManager.h"
#include "app/live/LiveConnectors.h"
#include "assistant/ConnectorManager.h"
#include "app/AppReleaseInfo.h"
#include "app/SystemSettingsNavigator.h"
#include "account/FeedbackManager.h"
#include "ui/account/FeedbackFormModel.h"
#include "app/UpdateManager.h"
#include "llm/LocalLLMProcessor.h"
#include "llm/ProxyClient.h"
#include "platform/BrowserLauncher.h"
#include "platform/Scheduler.h"
#include "platform/Async.h"
#include "platform/AppPaths.h"
#include "platform/Clipboard.h"
#include "input/HotkeyManager.h"
#include "platform/HttpClient.h"
#include "settings/AccountDataScope.h"
#include "settings/SettingsStore.h"
#include "settings/SupabaseRuntimeConfig.h"
#include "speech/ProviderManager.h"
#include "speech/SonvaleModelCache.h"
#include "ui/settings/AssistantSettingsModel.h"
#include "ui/window/MainWindowController.h"

#include <QDesktopServices>
#include <QDir>
#include <QPointer>
#include <QProcessEnvironment>
#include <QUrl>

namespace ploxen::LiveSettingsModal {

namespace {

// The callbacks share one provider manager, which must not be null. Slow work is started detached,
// so the picker returns at once and learns of results through its refresh signals or the done
// callback.
ProviderPickerModel::Services pickerServices(ProviderManager* providers)
{
    ProviderPickerModel::Services s;
    s.statuses = [providers] { return providers->getAllProviderStatuses(); };
    s.onDeviceProgressText = [providers] { return providers->adminSonvaleProgressText(); };
    s.refreshStatus = [providers](STTProviderType type) {
        startDetached(providers->refreshProviderStatus(type), QStringLiteral("ProviderManager.refreshProviderStatus"));
    };
    // Reports the end of the download through done: an empty string means success, any other text
    // is the error to show.
    s.prepareOnDevice = [providers](std::function<void(QString)> done) {
        // The inner coroutine captures nothing and takes its data as parameters. Parameters are
        // copied into the coroutine's frame and survive each suspension, while captures would live
        // in the lambda object, which is gone once this callback returns.
        auto prepare = [](ProviderManager* providers, std::function<void(QString)> done) -> QCoro::Task<void> {
            const SpeechOutcome outcome = co_await providers->ensureAdminSonvaleReady({}, {}, true);
            done(outcome.ok() ? QString() : outcome.error().localizedDescription());
        };
        startDetached(prepare(providers, std::move(done)), QStringLiteral("settings on-device model download"));
    };
    s.deleteOnDevice = [providers]() -> QString {
        // A model in use is let go first; its files then go from the hub cache only.
        providers->unloadLocalProviderIfIdle(true);
        // The status is synchronized after the removal, so that it reflects the files as they are
        // now, and it is done for a failed removal too. The result is an empty string for success
        // or the error text.
        const auto removed = providers->modelCache().removeParakeet();
        providers->syncAdminSonvaleStatus();
        return removed ? QString() : removed.error();
    };
    return s;
}

// The same pattern for the local language models: each callback forwards to the processor, which
// must not be null, and loading runs detached.
LocalModelRowsModel::Services localModelServices(LocalLLMProcessor* processor)
{
    LocalModelRowsModel::Services s;
    s.status = [processor](LocalLLMModel model) { return processor->status(model); };
    s.isDownloaded = [processor](LocalLLMModel model) { return processor->hasDownloadedModel(model); };
    s.load = [processor](LocalLLMModel model) {
        startDetached(processor->ensureModelLoaded(model), QStringLiteral("settings local model load"));
    };
    s.unload = [processor](LocalLLMModel model) { processor->unloadModel(model, false, true); };
    // Returns the names of the models that were really deleted. The processor's call gives no
    // result here, so the answer comes from comparing before and after: downloaded before and
    // absent now gives one name, while a model that was never downloaded, or is still present,
    // gives an empty list.
    s.deleteFiles = [processor](LocalLLMModel model) {
        const bool had = processor->hasDownloadedModel(model);
        // The second argument is what sets this apart from the plain unload above, which passes
        // false there.
        processor->unloadModel(model, true, true);
        return had && !processor->hasDownloadedModel(model) ? QStringList{toString(model)} : QStringList();
    };
    return s;
}

}  // namespace

// The callbacks capture the individual pointers and never d itself, so the struct may be a
// temporary of the caller. Pages whose service is null simply lack the matching callbacks and have
// to check for that.
std::unique_ptr<SettingsModalPages> makePages(const Dependencies& d)
{
    auto pages = std::make_unique<SettingsModalPages>(
        SettingsModalPages{d.settings, d.standardDefaults, d.notifications, d.scheduler, HttpClient::shared()});
    if (ProviderManager* providers = d.providers) {
        pages->pickerServices = [providers] { return pickerServices(providers); };
        // The picker is the receiver, so Qt drops the connections when the picker or the manager
        // is destroyed and no explicit disconnect is needed.
        pages->watchPicker = [providers](ProviderPickerModel& picker) {
            QObject::connect(providers, &ProviderManager::adminSonvaleStatusChanged, &picker, &ProviderPickerModel::refresh);
            QObject::connect(providers, &ProviderManager::selectedProviderTypeChanged, &picker, &ProviderPickerModel::refresh);
        };
    }
    if (ProviderManager* providers = d.providers) {
        // The provider type and the status come from one snapshot, so the page does not pair one
        // provider with the status of another.
        pages->effectiveProvider = [providers] {
            const EffectiveSTTProviderSnapshot snapshot = providers->effectiveProviderSnapshot();
            return TranscriptionContentModel::Effective{snapshot.selectedProviderType, snapshot.status};
        };
        // Here success is an empty optional, not an empty string as in the picker's download
        // callback. The data again travels as coroutine parameters, so that it outlives the first
        // suspension.
        pages->prepareEffectiveProvider = [providers](std::function<void(std::optional<QString>)> done) {
            auto prepare = [](ProviderManager* providers, std::function<void(std::optional<QString>)> done) -> QCoro::Task<void> {
                const auto outcome = co_await providers->ensureEffectiveProviderReady({});
                done(outcome.ok() ? std::nullopt : std::optional<QString>(outcome.error().localizedDescription()));
            };
            startDetached(prepare(providers, std::move(done)), QStringLiteral("settings speech model preparation"));
        };
        // A session change also refreshes this page, but only with an account manager; the pointer
        // is captured by value and checked when the page is connected.
        pages->watchTranscriptionContent = [providers, account = d.account](TranscriptionContentModel& page) {
            QObject::connect(providers, &ProviderManager::adminSonvaleStatusChanged, &page, &TranscriptionContentModel::providersChanged);
            QObject::connect(providers, &ProviderManager::selectedProviderTypeChanged, &page, &TranscriptionContentModel::providersChanged);
            if (account)
                QObject::connect(account, &AuthManager::sessionChanged, &page, &TranscriptionContentModel::providersChanged);
        };
    }
    if (LocalLLMProcessor* processor = d.localModels) {
        pages->localModelServices = [processor] { return localModelServices(processor); };
        // Both status and progress changes lead to the same refresh, so the rows are read anew and
        // no progress value is passed along.
        pages->watchLocalModels = [processor](LocalModelRowsModel& rows) {
            QObject::connect(processor, &LocalLLMProcessor::statusChanged, &rows, &LocalModelRowsModel::refresh);
            QObject::connect(processor, &LocalLLMProcessor::downloadProgressChanged, &rows, &LocalModelRowsModel::refresh);
        };
    }
    if (AgentProcessManager* agent = d.agent) {
        pages->agentManager = [agent] { return agent; };
    } else {
        // Without a runtime the Assistant page says so and starts nothing.
        auto unavailable = std::make_shared<UnavailableAgentProcessManager>();
        pages->agentManager = [unavailable] { return unavailable.get(); };
        pages->agentRuntimeUnavailable = UnavailableAgentProcessManager::unavailableMessage;
    }
    // fromLocalFile treats the text as a path, so characters such as "#" or a space in a folder
    // name are not read as parts of a URL.
    pages->openFolder = [](const QString& folder) { QDesktopServices::openUrl(QUrl::fromLocalFile(folder)); };
    pages->homeFolder = QDir::homePath();
    // The connector links live in the managed backend; without an account manager nothing can
    // be asked of it, and the Connections page says so.
    std::shared_ptr<ConnectorManager> unavailableConnectors;
    ConnectorManager* connectors = nullptr;
    if (AuthManager* account = d.account) {
        connectors = &LiveConnectors::manager(*account);
    } else {
        unavailableConnectors = std::make_shared<UnavailableConnectorManager>();
        connectors = unavailableConnectors.get();
    }
    pages->connectors = [connectors, unavailableConnectors] { return connectors; };
    pages->imageResource = [](const QString& name) { return AppImageResource::url(name); };
    // Without an account these stay unset, and the pages must treat that as neither signed in nor
    // admin.
    if (AuthManager* account = d.account) {
        pages->isAdmin = [account] { return account->isAdminAccount(); };
        pages->isSignedIn = [account] { return account->isSignedIn(); };
        pages->watchAccount = [account](AdvancedSettingsModel& page) {
            QObject::connect(account, &AuthManager::sessionChanged, &page, &AdvancedSettingsModel::accountChanged);
        };
        pages->watchAssistant = [account](AssistantSettingsModel& page) {
            QObject::connect(account, &AuthManager::sessionChanged, &page, &AssistantSettingsModel::accountChanged);
        };
    }
    // Local copies of the pointers, because the callback below runs after this function has
    // returned and must not refer to d.
    HotkeyManager* hotkeys = d.hotkeys;
    AuthManager* account = d.account;
    Clipboard* clipboard = d.clipboard;
    Published<QString>* wakeWordProblem = d.wakeWordProblem;
    // Builds a new set of services on each call. Each group is filled only if its source exists,
    // so an empty function tells the page that the feature is not available.
    pages->generalServices = [hotkeys, account, clipboard, wakeWordProblem] {
        GeneralContentModel::Services s;
        if (hotkeys) {
            s.inputState = [hotkeys] { return hotkeys->inputState()(); };
            s.isFnConflictLikely = [hotkeys] { return hotkeys->isFnConflictLikely()(); };
            // Subscribes to both values and returns the function that ends the subscription. The
            // new values are ignored: changed is only a signal, and the page reads the current
            // state through the two callbacks above. The caller must run the returned function
            // before changed becomes invalid, since the observers are not tied to a QObject.
            s.observeHotkeyHealth = [hotkeys](std::function<void()> changed) -> std::function<void()> {
                const quint64 state = hotkeys->inputState().observe([changed](const HotkeyInputState&) { changed(); });
                const quint64 conflict = hotkeys->isFnConflictLikely().observe([changed](const bool&) { changed(); });
                // Each token belongs to the value that issued it, so the two must not be swapped
                // when they are removed.
                return [hotkeys, state, conflict] {
                    hotkeys->inputState().removeObserver(state);
                    hotkeys->isFnConflictLikely().removeObserver(conflict);
                };
            };
        }
        if (account) {
            // The total comes first and the cloud words second; both are qint64, so the compiler
            // would not notice an exchange.
            s.accountWords = [account] {
                return std::pair<qint64, qint64>{account->usageSummary().totalWords, account->usageSummary().cloudWords};
            };
        }
        s.openAccessibilitySettings = [] {
            SystemSettingsNavigator& navigator = SystemSettingsNavigator::shared();
            navigator.requestAccessibilityListingIfNeeded();
            return navigator.openSettingsCommands(SystemSettingsNavigator::accessibilityPane(), SystemSettingsNavigator::privacyPane());
        };
        if (clipboard)
            s.copyText = [clipboard](const QString& text) { clipboard->setText(text); };
        if (wakeWordProblem) {
            s.wakeWordProblem = [wakeWordProblem] { return wakeWordProblem->get(); };
            // Works like the hotkey subscription, with a single token: the returned function
            // removes the observer, and the caller has to keep it until then.
            s.observeWakeWordProblem = [wakeWordProblem](std::function<void()> changed) -> std::function<void()> {
                const quint64 token = wakeWordProblem->observe([changed](const QString&) { changed(); });
                return [wakeWordProblem, token] { wakeWordProblem->removeObserver(token); };
            };
        }
        return s;
    };
    SettingsStore* settings = &d.settings;
    // The last transcript is read when the form is made, not here, so each new form starts with
    // the text that is current at that moment.
    pages->makeFeedbackForm = [settings](QObject* owner) -> QObject* {
        return new FeedbackFormModel(FeedbackManager::shared(), settings->lastTranscriptText(), owner);
    };
    if (account) {
        pages->watchGeneral = [account](GeneralContentModel& page) {
            QObject::connect(account, &AuthManager::usageSummaryChanged, &page, &GeneralContentModel::accountChanged);
        };
    }
    const auto values = SupabaseRuntimeConfig::live();
    // The configuration is worked out from the captured values on each call. A missing project URL
    // becomes an empty string, which the page can tell from a real address.
    pages->backendURL = [values] {
        const auto project = SupabaseRuntimeConfig::loadProjectConfig(values).url;
        return project ? project->toString() : QString();
    };
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // One of the two variables is enough, and contains is also true for a variable that is set to
    // nothing. The environment is read once, so the flag does not change later.
    pages->backendFromEnvironment = environment.contains(QStringLiteral("PLOXEN_SUPABASE_URL"))
                                    || environment.contains(QStringLiteral("PLOXEN_SUPABASE_ANON_KEY"));
    pages->configFolder = AppPaths::config();
    pages->backendFileForDisplay = SupabaseRuntimeConfig::liveFileForDisplay();
    return pages;
}

// Completes the pages from makePages with the parts that need a window, then registers the layer.
// The pages are changed in place and the factory keeps a pointer to them, so they must not be
// moved or destroyed while the layer can still be opened.
void registerLayer(MainWindowController& window, SettingsModalPages& pages, const Dependencies& d)
{
    // The guarded pointer becomes null when the window is destroyed. The pages may live longer;
    // reading the flag then gives false and setting it does nothing.
    QPointer<MainWindowController> controller(&window);
    // A plain pointer into the window, without that guard, so it may be used only while the window
    // exists.
    pages.drafts = &window.drafts();
    pages.showingApiKey = [controller] { return controller && controller->showingApiKey(); };
    pages.setShowingApiKey = [controller](bool showing) {
        if (controller)
            controller->setShowingApiKey(showing);
    };
    // References are turned into pointers first because the factory captures with [=], which would
    // copy the object behind a reference; a pointer is copied as a pointer and still leads to the
    // live service.
    NotificationCenter* notifications = &d.notifications;
    Scheduler* scheduler = &d.scheduler;
    SettingsStore* settings = &d.settings;
    UpdateManager* updates = &d.updates;
    AuthManager* account = d.account;
    SettingsModalPages* modalPages = &pages;
    window.registerLayer(
        MainWindowController::Layer::settings,
        {QUrl(QStringLiteral("qrc:/qml/settings/SettingsModal.qml")),
         [=](MainWindowController& owner, QObject* parent) -> QObject* {
             // Runs when the window asks for the layer's model, and builds a new set of services
             // each time.
             SettingsModalModel::Services s{*notifications, *scheduler};
             MainWindowController* shown = &owner;
             s.selectedTab = [shown] { return shown->selectedSettingsTab(); };
             s.setSelectedTab = [shown](int tab) { shown->setSelectedSettingsTab(tab); };
             s.close = [shown] { shown->setSettingsModalOpen(false); };
             // The account may be null, in which case the user counts as no admin.
             s.isAdmin = [account] { return account && account->isAdminAccount(); };
             s.resetLocalModelHintDismissal = [settings] { settings->resetDeferredLocalLLMSetupHintDismissal(); };
             // A text fixed when the modal is built, unlike the update title and accent below,
             // which are callbacks because they change with the update state.
             s.versionText = AppReleaseInfo::settingsFooterText();
             s.updateTitle = [updates] { return updates->buttonTitle(); };
             s.updateAccent = [updates] { return updates->buttonAccent(); };
             s.refreshUpdatesIfNeeded = [updates] { updates->refreshIfNeeded(false); };
             // One button with two meanings, decided at the click: with metadata that announces an
             // update it opens the destination; without metadata, or with none available, it
             // starts a check with true, where the refresh above passes false.
             s.updateClicked = [updates] {
                 const auto metadata = updates->metadata();
                 if (metadata && metadata->updateAvailable)
                     updates->openUpdateDestination();
                 else
                     updates->refresh(true);
             };
             // The pages add their callbacks while s is still whole; the next statement moves it
             // into the model, and after that it must not be used.
             modalPages->install(s);
             auto* modal = new SettingsModalModel(std::move(s), parent);
             // The modal is the receiver in these connections, so they end with it and a reopened
             // modal does not leave old ones behind.
             QObject::connect(shown, &MainWindowController::selectedSettingsTabChanged, modal, &SettingsModalModel::tabChanged);
             QObject::connect(updates, &UpdateManager::stateChanged, modal, &SettingsModalModel::updateStateChanged);
             if (account)
                 QObject::connect(account, &AuthManager::sessionChanged, modal, &SettingsModalModel::adminChanged);
             return modal;
         }});
}

}  // namespace ploxen::LiveSettingsModal
