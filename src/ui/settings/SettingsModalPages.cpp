/*
 * Turns a section or tab number into a QML address and a matching model, wired to the stores,
 * hooks and services held in the struct. install() gives the modal two functions, through which it
 * comes back to pageSource() and makePage(). The Advanced page receives a further factory that
 * leads through makeMorePages() to a tab shell, which in turn calls makeMorePage(). Optional parts
 * are tested while a page is being built, so what is set at that moment decides what the page
 * gets. Several lambdas keep `this`, so the struct must stay in place while they can still be
 * called.
 */
#include "ui/settings/SettingsModalPages.h"

#include "ui/settings/AssistantSettingsModel.h"
#include "ui/settings/AssistantStatusModel.h"
#include "ui/settings/BenchmarkSectionModel.h"
#include "ui/settings/ConnectionsSettingsModel.h"
#include "ui/settings/GeneralSettingsModel.h"
#include "ui/settings/HistoryContentModel.h"
#include "ui/settings/PerformanceContentModel.h"
#include "ui/settings/KeyboardSettingsModel.h"
#include "ui/settings/PolishContentModel.h"
#include "ui/settings/SettingsNavigation.h"
#include "ui/settings/SettingsPagesShellModel.h"
#include "ui/settings/TranscriptionSettingsModel.h"

#include "platform/FileManagerReveal.h"
#include "records/AppNotifications.h"

#include <QPointer>
#include <QStandardPaths>

namespace ploxen {

namespace C = SettingsNavigationCatalog;

namespace {

// The provider picker and the local model rows, made the same way for the modal's Transcription
// page and the Transcription tab of "More settings"; none without their services.
std::function<QObject*(QObject*)> pickerFactory(const SettingsModalPages& pages)
{
    // The test happens now, so an empty function tells the caller there is no picker without one
    // having to be made.
    if (!pages.pickerServices)
        return {};
    // Refers to the struct instead of copying it: the services are asked for anew whenever a
    // picker is made, and the struct must outlive the returned function.
    return [&pages](QObject* owner) -> QObject* {
        auto* picker = new ProviderPickerModel(pages.store, pages.pickerServices(), owner);
        pages.watchPicker(*picker);
        return picker;
    };
}

// Follows the same contract as pickerFactory(): the services are tested for now and called when
// the rows are made.
std::function<QObject*(QObject*)> localModelsFactory(const SettingsModalPages& pages)
{
    if (!pages.localModelServices)
        return {};
    return [&pages](QObject* owner) -> QObject* {
        auto* rows = new LocalModelRowsModel(pages.store, pages.localModelServices(), owner);
        pages.watchLocalModels(*rows);
        return rows;
    };
}

}  // namespace

QUrl SettingsModalPages::pageSource(int sectionId)
{
    switch (sectionId) {
    case C::kGeneral:
        return QUrl(QStringLiteral("qrc:/qml/settings/GeneralSettingsContent.qml"));
    case C::kKeyboard:
        return QUrl(QStringLiteral("qrc:/qml/settings/KeyboardSettingsContent.qml"));
    case C::kTranscription:
        return QUrl(QStringLiteral("qrc:/qml/settings/TranscriptionSettingsContent.qml"));
    case C::kAdvanced:
        return QUrl(QStringLiteral("qrc:/qml/settings/AdvancedSettingsContent.qml"));
    case C::kAssistant:
        return QUrl(QStringLiteral("qrc:/qml/settings/AssistantSettingsContent.qml"));
    case C::kConnections:
        return QUrl(QStringLiteral("qrc:/qml/settings/ConnectionsSettingsContent.qml"));
    default:
        return QUrl();
    }
}

// Keeps no pointer to what it makes; the parent is passed on to the model's constructor. An
// unknown id gives null, matching the empty address from pageSource().
QObject* SettingsModalPages::makePage(int sectionId, SettingsModalModel& modal, QObject* parent) const
{
    switch (sectionId) {
    case C::kGeneral:
        return new GeneralSettingsModel(store, standardDefaults, notifications, parent);
    case C::kKeyboard:
        return new KeyboardSettingsModel(store, parent);
    case C::kConnections:
        // When `connectors` is set it must return a manager, because the result is dereferenced at
        // once.
        return connectors ? new ConnectionsSettingsModel(*connectors(), parent, imageResource) : nullptr;
    case C::kAssistant: {
        std::function<QObject*(QObject*)> makeStatus;
        // Either the function or the manager it returns may be absent. In both cases makeStatus
        // stays empty and the page is built without an agent status.
        if (AgentProcessManager* agent = agentManager ? agentManager() : nullptr) {
            // A guarded pointer turns null when the modal is destroyed, so a callback that runs
            // later does nothing and the onboarding question answers false.
            QPointer<SettingsModalModel> shell(&modal);
            makeStatus = [this, agent, shell](QObject* owner) -> QObject* {
                AssistantStatusModel::Services s{*agent, scheduler};
                s.openAssistantChat = [shell] {
                    if (shell)
                        shell->openAssistantChat();
                };
                s.isOnboardingShown = [shell] { return shell && shell->showAssistantOnboarding(); };
                s.showOnboarding = [shell] {
                    if (shell)
                        shell->setShowAssistantOnboarding(true);
                };
                s.hideOnboarding = [shell] {
                    if (shell)
                        shell->setShowAssistantOnboarding(false);
                };
                // Capturing the center's address frees this callback from `this`; it needs the
                // center alone to be alive.
                NotificationCenter* center = &notifications;
                s.showAssistantTab = [center] { center->post(QString(AppNotifications::showAssistantTab)); };
                // Calling an empty std::function throws, so an unset openFolder is replaced by one
                // that does nothing.
                s.openFolder = openFolder ? openFolder : [](const QString&) {};
                s.homeFolder = homeFolder;
                s.runtimeUnavailable = agentRuntimeUnavailable;
                return new AssistantStatusModel(store, std::move(s), owner);
            };
        }
        AssistantSettingsModel::ToolSources tools;
        tools.agent = agentManager ? agentManager() : nullptr;
        tools.connectors = connectors ? connectors() : nullptr;
        tools.isSignedIn = isSignedIn;
        auto* page = new AssistantSettingsModel(store, scheduler, parent, makeStatus, tools);
        // The hook can be called without a test because it starts as a do-nothing function,
        // whereas `drafts` starts as null and has to be checked.
        watchAssistant(*page);
        if (drafts)
            page->keepDrafts(*drafts);
        return page;
    }
    case C::kTranscription: {
        TranscriptionSettingsModel::Services services{scheduler, http};
        services.showingApiKey = showingApiKey;
        services.setShowingApiKey = setShowingApiKey;
        // Both factories may come back empty, and they keep a reference to this struct, so the
        // page's services depend on it staying alive.
        services.makePicker = pickerFactory(*this);
        services.makeLocalModels = localModelsFactory(*this);
        return new TranscriptionSettingsModel(store, std::move(services), parent);
    }
    case C::kAdvanced: {
        AdvancedSettingsModel::Services services;
        services.isAdmin = isAdmin;
        QPointer<SettingsModalModel> shell(&modal);
        services.openPillComponentPreview = [shell] {
            if (shell)
                shell->openPillComponentPreview();
        };
        services.backendURL = backendURL;
        services.backendFromEnvironment = backendFromEnvironment;
        services.configFolder = configFolder;
        services.backendFileForDisplay = backendFileForDisplay;
        // Handed over as a factory, so building the Advanced page does not by itself build the tab
        // shell here.
        services.makeMorePages = [this](QObject* owner) { return makeMorePages(owner); };
        auto* page = new AdvancedSettingsModel(store, std::move(services), parent);
        watchAccount(*page);
        if (drafts)
            page->keepDrafts(*drafts);
        return page;
    }
    default:
        return nullptr;
    }
}

QUrl SettingsModalPages::morePageSource(int tab)
{
    switch (tab) {
    case SettingsPagesShellRules::kGeneral:
        return QUrl(QStringLiteral("qrc:/qml/settings/GeneralContent.qml"));
    case SettingsPagesShellRules::kTranscription:
        return QUrl(QStringLiteral("qrc:/qml/settings/TranscriptionContent.qml"));
    case SettingsPagesShellRules::kPolish:
        return QUrl(QStringLiteral("qrc:/qml/settings/PolishContent.qml"));
    case SettingsPagesShellRules::kPerformance:
        return QUrl(QStringLiteral("qrc:/qml/settings/PerformanceContent.qml"));
    case SettingsPagesShellRules::kHistory:
        return QUrl(QStringLiteral("qrc:/qml/settings/HistoryContent.qml"));
    default:
        return QUrl();
    }
}

QObject* SettingsModalPages::makeMorePage(int tab, QObject* parent) const
{
    switch (tab) {
    case SettingsPagesShellRules::kGeneral: {
        auto* page = new GeneralContentModel(store, generalServices(), parent);
        watchGeneral(*page);
        return page;
    }
    case SettingsPagesShellRules::kTranscription: {
        TranscriptionContentModel::Services services{scheduler};
        services.showingApiKey = showingApiKey;
        services.setShowingApiKey = setShowingApiKey;
        services.makePicker = pickerFactory(*this);
        // The runner is looked up once, while the tab is built, and its pointer is kept in the
        // factory below. It must therefore live as long as that factory can be called. Without a
        // runner makeBenchmark is left unset.
        if (BenchmarkRunner* runner = benchmarkRunner ? benchmarkRunner() : nullptr) {
            services.makeBenchmark = [this, runner](QObject* owner) -> QObject* {
                BenchmarkSectionModel::Services s;
                s.downloadsFolder = [] { return QStandardPaths::writableLocation(QStandardPaths::DownloadLocation); };
                // An unset revealFile falls back to the platform's file manager, so the callback
                // can be called either way.
                s.reveal = revealFile ? revealFile : [](const QString& path) { FileManagerReveal::reveal(path); };
                return new BenchmarkSectionModel(store, *runner, std::move(s), owner);
            };
        }
        services.makeLocalModels = localModelsFactory(*this);
        // Copied over only when set, so that an unset function does not replace the value the
        // services start with.
        if (effectiveProvider)
            services.effective = effectiveProvider;
        services.prepareEffective = prepareEffectiveProvider;
        services.isSignedIn = isSignedIn;
        NotificationCenter* center = &notifications;
        services.showSignIn = [center] {
            center->post(QString(AppNotifications::tuskelShowCentralAccountAuth), nullptr,
                         QVariantMap{{QStringLiteral("mode"), QStringLiteral("signin")}});
        };
        services.showTranscriptionSettings = [center] {
            center->post(QString(AppNotifications::showTranscriptionSettings), nullptr, {});
        };
        auto* page = new TranscriptionContentModel(store, std::move(services), parent);
        watchTranscriptionContent(*page);
        return page;
    }
    case SettingsPagesShellRules::kPolish:
        return new PolishContentModel(store, parent);
    case SettingsPagesShellRules::kPerformance: {
        PerformanceContentModel::Services services;
        services.reveal = revealFile ? revealFile : [](const QString& path) { FileManagerReveal::reveal(path); };
        services.makeFeedback = makeFeedbackForm;
        return new PerformanceContentModel(store, scheduler, std::move(services), parent);
    }
    case SettingsPagesShellRules::kHistory:
        return new HistoryContentModel(store, HistoryContentModel::Services{}, parent);
    default:
        return nullptr;
    }
}

QObject* SettingsModalPages::makeMorePages(QObject* parent) const
{
    SettingsPagesShellModel::Services services;
    // The order here becomes the order of the tabs, since the shell walks `offered` as given. It
    // also settles the fallback: without General, the first entry offered is the one shown.
    for (const int tab : {SettingsPagesShellRules::kGeneral, SettingsPagesShellRules::kTranscription, SettingsPagesShellRules::kPolish,
                          SettingsPagesShellRules::kPerformance, SettingsPagesShellRules::kHistory}) {
        // A tab without an address is dropped, so the list cannot offer a tab that has no QML
        // file.
        if (!morePageSource(tab).isEmpty())
            services.offered << tab;
    }
    services.pageSource = &SettingsModalPages::morePageSource;
    services.makePage = [this](int tab, QObject* owner) { return makeMorePage(tab, owner); };
    // The lambdas share this number with the struct instead of copying its value. A tab picked in
    // one shell is therefore still selected in the next one made, and the number stays alive as
    // long as a lambda holds it.
    const std::shared_ptr<int> selected = moreSettingsTab;
    services.selectedTab = [selected] { return *selected; };
    services.setSelectedTab = [selected](int tab) { *selected = tab; };
    // The shell's constructor makes its first page straight away through these functions, so they
    // must be filled in before this line.
    return new SettingsPagesShellModel(std::move(services), parent);
}

void SettingsModalPages::install(SettingsModalModel::Services& services) const
{
    // Two functions are set here; the other services stay as the caller filled them.
    services.pageSource = &SettingsModalPages::pageSource;
    // The pages outlive no modal: `this` is kept by whoever made the modal.
    services.makePage = [this](int id, SettingsModalModel& modal, QObject* parent) { return makePage(id, modal, parent); };
}

}  // namespace ploxen
