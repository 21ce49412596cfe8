#pragma once

// The pages this build offers in the settings modal and how each is made: the QML file of a
// section and a fresh model for it each time it is shown.

#include "ui/settings/AdvancedSettingsModel.h"
#include "ui/settings/GeneralContentModel.h"
#include "ui/settings/LocalModelRowsModel.h"
#include "ui/settings/ProviderPickerModel.h"
#include "ui/settings/SettingsModalModel.h"
#include "ui/settings/TranscriptionContentModel.h"

#include <QUrl>

#include <functional>
#include <memory>

namespace ploxen {

class PageDrafts;

class AgentProcessManager;
class AssistantSettingsModel;
class BenchmarkRunner;
class ConnectorManager;
class HttpClient;
class NotificationCenter;
class Scheduler;
class SettingsStore;
class UserDefaults;

struct SettingsModalPages {
    SettingsStore& store;
    std::shared_ptr<UserDefaults> standardDefaults;
    NotificationCenter& notifications;
    Scheduler& scheduler;
    HttpClient& http;
    std::function<bool()> showingApiKey = [] { return false; };
    // Where the pages keep what is typed and not saved across page changes; none: nowhere.
    PageDrafts* drafts = nullptr;
    std::function<void(bool)> setShowingApiKey = [](bool) {};
    // The provider picker and the on-device model rows; without services they are not shown.
    std::function<ProviderPickerModel::Services()> pickerServices;
    std::function<LocalModelRowsModel::Services()> localModelServices;
    // Connects a made picker or rows model to what publishes their statuses (its `refresh`).
    std::function<void(ProviderPickerModel&)> watchPicker = [](ProviderPickerModel&) {};
    std::function<void(LocalModelRowsModel&)> watchLocalModels = [](LocalModelRowsModel&) {};

    // The local agent runtime the Assistant page shows and drives (none: the page shows no agent
    // status), what to say when this build has none, and how a folder is opened.
    std::function<AgentProcessManager*()> agentManager;
    std::optional<QString> agentRuntimeUnavailable;
    std::function<void(const QString& folder)> openFolder;
    QString homeFolder;

    // The assistant's cloud connectors the Connections page shows; none: no Connections page. The
    // address of an image among the application's resources by its name (the connectors' marks),
    // empty when there is none.
    std::function<ConnectorManager*()> connectors;
    std::function<QUrl(const QString& name)> imageResource = [](const QString&) { return QUrl(); };

    // The account's administrator flag, and a hook that tells a made Advanced page of its changes.
    std::function<bool()> isAdmin = [] { return false; };
    std::function<void(AdvancedSettingsModel&)> watchAccount = [](AdvancedSettingsModel&) {};
    // The backend project in force, whether the environment sets it, and the user's config folder.
    std::function<QString()> backendURL = [] { return QString(); };
    bool backendFromEnvironment = false;
    QString configFolder;
    QString backendFileForDisplay;

    // The "More settings" pages: the provider in force and its preparation, the sign-in state,
    // and a hook that tells a made Transcription tab of provider and account changes. The
    // selected tab lives here, so it outlives the sheet.
    std::function<TranscriptionContentModel::Effective()> effectiveProvider;
    std::function<void(std::function<void(std::optional<QString>)>)> prepareEffectiveProvider;
    std::function<bool()> isSignedIn = [] { return false; };
    // Tells a made Assistant page of sign-ins and sign-outs (its `accountChanged`).
    std::function<void(AssistantSettingsModel&)> watchAssistant = [](AssistantSettingsModel&) {};
    std::function<void(TranscriptionContentModel&)> watchTranscriptionContent = [](TranscriptionContentModel&) {};
    std::shared_ptr<int> moreSettingsTab = std::make_shared<int>(0);
    // The General tab's trigger-key health, account totals and repairs, and a hook that tells a
    // made General tab of account changes.
    std::function<GeneralContentModel::Services()> generalServices = [] { return GeneralContentModel::Services{}; };
    std::function<void(GeneralContentModel&)> watchGeneral = [](GeneralContentModel&) {};
    // The Performance tab's feedback form (none without a feedback service) and how an exported
    // file is shown.
    std::function<QObject*(QObject* owner)> makeFeedbackForm;
    std::function<void(const QString& path)> revealFile;
    // The shared speech-provider benchmark of the Transcription tab's card; none: no card.
    std::function<BenchmarkRunner*()> benchmarkRunner;

    // The page of a section; empty for a section this build does not offer.
    static QUrl pageSource(int sectionId);
    QObject* makePage(int sectionId, SettingsModalModel& modal, QObject* parent) const;
    // The "More settings" tabs: their pages and the shell over them.
    static QUrl morePageSource(int tab);
    QObject* makeMorePage(int tab, QObject* parent) const;
    QObject* makeMorePages(QObject* parent) const;
    // Fills the modal's page functions with these.
    void install(SettingsModalModel::Services& services) const;
};

}  // namespace ploxen
