#include "ui/settings/SettingsModalPages.h"

#include "ui/settings/AssistantSettingsModel.h"
#include "ui/settings/GeneralSettingsModel.h"
#include "ui/settings/KeyboardSettingsModel.h"
#include "ui/settings/SettingsNavigation.h"
#include "ui/settings/TranscriptionSettingsModel.h"

#include <QPointer>

namespace ploxen {

namespace C = SettingsNavigationCatalog;

QUrl SettingsModalPages::pageSource(int sectionId)
{
    switch (sectionId) {
    case C::kGeneral:
        return QUrl(QStringLiteral("qrc:/qml/settings/GeneralSettingsPage.qml"));
    case C::kKeyboard:
        return QUrl(QStringLiteral("qrc:/qml/settings/KeyboardSettingsPage.qml"));
    case C::kTranscription:
        return QUrl(QStringLiteral("qrc:/qml/settings/TranscriptionSettingsPage.qml"));
    case C::kAdvanced:
        return QUrl(QStringLiteral("qrc:/qml/settings/AdvancedSettingsPage.qml"));
    case C::kAssistant:
        return QUrl(QStringLiteral("qrc:/qml/settings/AssistantSettingsPage.qml"));
    default:
        return QUrl();
    }
}

QObject* SettingsModalPages::makePage(int sectionId, SettingsModalModel& modal, QObject* parent) const
{
    switch (sectionId) {
    case C::kGeneral:
        return new GeneralSettingsModel(store, standardDefaults, notifications, parent);
    case C::kKeyboard:
        return new KeyboardSettingsModel(store, parent);
    case C::kAssistant:
        return new AssistantSettingsModel(store, scheduler, parent);
    case C::kTranscription: {
        TranscriptionSettingsModel::Services services{scheduler, http};
        services.showingApiKey = showingApiKey;
        services.setShowingApiKey = setShowingApiKey;
        if (pickerServices) {
            services.makePicker = [this](QObject* owner) -> QObject* {
                auto* picker = new ProviderPickerModel(store, pickerServices(), owner);
                watchPicker(*picker);
                return picker;
            };
        }
        if (localModelServices) {
            services.makeLocalModels = [this](QObject* owner) -> QObject* {
                auto* rows = new LocalModelRowsModel(store, localModelServices(), owner);
                watchLocalModels(*rows);
                return rows;
            };
        }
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
        auto* page = new AdvancedSettingsModel(store, std::move(services), parent);
        watchAccount(*page);
        return page;
    }
    default:
        return nullptr;
    }
}

void SettingsModalPages::install(SettingsModalModel::Services& services) const
{
    services.pageSource = &SettingsModalPages::pageSource;
    // The pages outlive no modal: `this` is kept by whoever made the modal.
    services.makePage = [this](int id, SettingsModalModel& modal, QObject* parent) { return makePage(id, modal, parent); };
}

}  // namespace ploxen
