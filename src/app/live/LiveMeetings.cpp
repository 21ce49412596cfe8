#include "app/live/LiveMeetings.h"

#include "app/live/LiveMeetingPresenters.h"
#include "app/shell/AppWindowCoordinator.h"
#include "audio/DiskAudioRecorder.h"
#include "audio/SoundManager.h"
#include "meetings/MeetingDocxExporter.h"
#include "meetings/MeetingPostProcessingCoordinator.h"
#include "meetings/MeetingPostProcessor.h"
#include "meetings/MeetingRecordingViewModel.h"
#include "records/AppNotifications.h"
#include "settings/AccountDataScope.h"
#include "settings/SettingsStore.h"
#include "speech/GroqCloudProvider.h"
#include "speech/ProviderManager.h"
#include "speech/SpeechSettings.h"
#include "text/TextPolisher.h"
#include "platform/AppPaths.h"
#include "platform/FileManagerReveal.h"

#include <QFileDialog>
#include <QQmlContext>
#include <QQuickWindow>
#include <QStandardPaths>

namespace ploxen {

LiveMeetings::LiveMeetings(Dependencies dependencies, QObject* parent)
    : QObject(parent)
    , d_(std::move(dependencies))
    , speechSettings_(SpeechSettings::over(d_.settings))
    , presentation_(std::make_unique<LiveMeetingPresentation>(d_.notch, &d_.sound, d_.showBanner,
                                                              [](const QString& path) { FileManagerReveal::reveal(path); }))
    , workspace_(std::make_unique<LiveMeetingWorkspace>(d_.workspace))
    , exporter_(std::make_unique<MeetingDocxExporter>(
          [](QString suggestedPath) -> QCoro::Task<std::optional<QString>> {
              const QString chosen = QFileDialog::getSaveFileName(nullptr, QStringLiteral("Export Summary DOCX"), suggestedPath,
                                                                  QStringLiteral("Word Document (*.docx)"));
              co_return chosen.isEmpty() ? std::nullopt : std::optional<QString>(chosen);
          },
          [] { return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation); },
          [] { return Date::fromDateTime(QDateTime::currentDateTimeUtc()); }))
{
    postProcessor_ = std::make_unique<MeetingPostProcessor>(MeetingPostProcessor::Operations::over(d_.settings, d_.models, d_.chat), d_.scheduler);
    coordinator_ = std::make_unique<MeetingPostProcessingCoordinator>(MeetingPostProcessingCoordinator::Dependencies{
        *postProcessor_, d_.settings, d_.accountScope, d_.notifications, d_.scheduler, *presentation_, *workspace_, *exporter_});
    ProviderManager& providers = d_.providers;
    SettingsStore& settings = d_.settings;
    AccountDataScope& scope = d_.accountScope;
    Scheduler& scheduler = d_.scheduler;
    LocalLLMProcessor& models = d_.models;
    SpeechSettings& speech = *speechSettings_;
    std::function<bool()> signedIn = d_.isSignedIn;
    MeetingRecordingViewModel::Dependencies vm{
        settings,
        scope,
        d_.notifications,
        scheduler,
        *presentation_,
        *coordinator_,
        [&providers, &scope, &scheduler, &models] {
            auto transcriber = std::make_unique<StreamingTranscriber>(
                StreamingTranscriber::Operations::over(providers, TextPolisher::shared(), models), scope, scheduler);
            return std::make_unique<MeetingRecordingSession>(DiskAudioRecorder::create(30.0), std::move(transcriber));
        },
        [&providers](QString language) -> QCoro::Task<MeetingTranscriptionReadiness> {
            auto* cloud = dynamic_cast<GroqCloudProvider*>(providers.getProvider(STTProviderType::groqCloud));
            if (!cloud)
                co_return MeetingTranscriptionReadiness::providerUnavailable(QStringLiteral("Groq Cloud provider is not available for meetings."));
            QCoro::Task<MeetingTranscriptionReadiness> preparing = cloud->prepareForMeetingTranscription(language);
            const MeetingTranscriptionReadiness readiness = co_await std::move(preparing);
            co_return readiness;
        },
        [&speech, signedIn] { return MeetingTranscriptionReadiness::currentSnapshot(speech, signedIn && signedIn()); },
        [] { return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation); },
    };
    viewModel_ = std::make_unique<MeetingRecordingViewModel>(std::move(vm));
}

LiveMeetings::~LiveMeetings() = default;

void LiveMeetings::attach(AppWindowCoordinator& windows)
{
    AppWindowCoordinator* coordinator = &windows;
    observers_.push_back(d_.notifications.addObserver(
        QString(AppNotifications::meetingHotkeyToggleRecording), nullptr,
        [this, coordinator](const Notification&) {
            coordinator->showMeeting([coordinator] { coordinator->hideMeeting(); });
            if (QWindow* window = coordinator->meetingRecordingWindow())
                window->setProperty("meeting", QVariant::fromValue(static_cast<QObject*>(viewModel_.get())));
            viewModel_->refreshTranscriptionReadiness();
            viewModel_->toggleRecording();
        },
        this));
}

}  // namespace ploxen
