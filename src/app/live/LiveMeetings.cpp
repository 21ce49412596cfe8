/*
 * Builds the objects behind meeting recording and connects them to the screens that show them. The
 * constructor goes from the bottom up: presentation, workspace and exporter first, then the
 * post-processor, the coordinator that uses all four, and last the view model. Both the main
 * window's page and the floating window's page work on that one view model, so a meeting goes on
 * whichever page is open. Who answers the shortcut is decided from the floating window's
 * visibility and the two page pointers, which clear themselves when a page is deleted. Call
 * attach() before expecting the hotkey or the floating window to work.
 */
#include "app/live/LiveMeetings.h"

#include "app/live/LiveAssistantMemory.h"
#include "app/live/LiveConnectors.h"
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
#include "assistant/ConnectorManager.h"
#include "ui/meetings/MeetingConnectorSheet.h"
#include "ui/meetings/MeetingScreenController.h"
#include "ui/window/MainWindowController.h"
#include "speech/GroqCloudProvider.h"
#include "speech/ProviderManager.h"
#include "speech/SpeechSettings.h"
#include "text/TextPolisher.h"
#include "platform/AppPaths.h"
#include "platform/FileManagerReveal.h"
#include "platform/KeyCaptions.h"
#include "platform/Log.h"

#include <QFileDialog>
#include <QQmlContext>
#include <QQuickWindow>
#include <QStandardPaths>

namespace ploxen {

namespace {

// A meeting's chunks are 30 s long; a desktop test may shorten them (PLOXEN_MEETING_CHUNK_SECONDS,
// whole seconds) so that a meeting of several chunks need not last minutes on the real clock.
double meetingChunkSeconds()
{
    // An unset or non-numeric variable reads as 0, so it falls back like zero and negative values
    // do: "5" gives 5.0 seconds, while "abc", "0" and "-3" give 30.0.
    const int seconds = qEnvironmentVariableIntValue("PLOXEN_MEETING_CHUNK_SECONDS");
    return seconds > 0 ? double(seconds) : 30.0;
}

}  // namespace

// The initializers after d_ read from it, so d_ has to stay declared ahead of them in the class;
// members are initialized in declaration order, not in the order written here.
LiveMeetings::LiveMeetings(Dependencies dependencies, QObject* parent)
    : QObject(parent)
    , d_(std::move(dependencies))
    , speechSettings_(SpeechSettings::over(d_.settings))
    , presentation_(std::make_unique<LiveMeetingPresentation>(d_.notch, &d_.sound, d_.showBanner,
                                                              [](const QString& path) { FileManagerReveal::reveal(path); }))
    , workspace_(std::make_unique<LiveMeetingWorkspace>(d_.summaryPanel))
    , exporter_(std::make_unique<MeetingDocxExporter>(
          [](QString suggestedPath) -> QCoro::Task<std::optional<QString>> {
              // A cancelled dialog returns an empty path, which becomes nullopt so the exporter
              // can tell it from a chosen file.
              const QString chosen = QFileDialog::getSaveFileName(nullptr, QStringLiteral("Export Summary DOCX"), suggestedPath,
                                                                  QStringLiteral("Word Document (*.docx)"));
              co_return chosen.isEmpty() ? std::nullopt : std::optional<QString>(chosen);
          },
          [] { return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation); },
          [] { return Date::fromDateTime(QDateTime::currentDateTimeUtc()); }))
{
    MeetingPostProcessor::Operations insights = MeetingPostProcessor::Operations::over(d_.settings, d_.models, d_.chat);
    // The model the summary's ladder starts from is the one the chat's replies are asked of: with
    // the on-device one chosen, the transcript goes to no cloud.
    insights.useLocalLLM = [settings = &d_.settings] { return LiveAssistantMemory::modelChoice(*settings).chosenOnDevice(); };
    postProcessor_ = std::make_unique<MeetingPostProcessor>(std::move(insights), d_.scheduler);
    // The objects passed here by reference are declared before coordinator_ in the class, so they
    // are destroyed after it. Keep that order when adding members.
    coordinator_ = std::make_unique<MeetingPostProcessingCoordinator>(MeetingPostProcessingCoordinator::Dependencies{
        *postProcessor_, d_.settings, d_.accountScope, d_.notifications, d_.scheduler, *presentation_, *workspace_, *exporter_});
    // The lambdas below capture these references by reference. That binds to the objects the
    // references name, not to the constructor's locals, so the captures stay valid after the
    // constructor returns, for as long as the services themselves live.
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
            // Each recording session gets its own transcriber and its own disk recorder. The chunk
            // length is read from the environment at this point, so it is settled per session
            // rather than once at startup.
            auto transcriber = std::make_unique<StreamingTranscriber>(
                StreamingTranscriber::Operations::over(providers, TextPolisher::shared(), models), scope, scheduler);
            return std::make_unique<MeetingRecordingSession>(DiskAudioRecorder::create(meetingChunkSeconds()), std::move(transcriber));
        },
        [&providers](QString language) -> QCoro::Task<MeetingTranscriptionReadiness> {
            // The cast gives null both when no provider is registered and when the registered one
            // is of another type; either way the answer is "provider unavailable" instead of a
            // crash.
            auto* cloud = dynamic_cast<GroqCloudProvider*>(providers.getProvider(STTProviderType::groqCloud));
            if (!cloud)
                co_return MeetingTranscriptionReadiness::providerUnavailable(QStringLiteral("Groq Cloud provider is not available for meetings."));
            QCoro::Task<MeetingTranscriptionReadiness> preparing = cloud->prepareForMeetingTranscription(language);
            const MeetingTranscriptionReadiness readiness = co_await std::move(preparing);
            co_return readiness;
        },
        [&speech, signedIn] { return MeetingTranscriptionReadiness::currentSnapshot(speech, signedIn && signedIn()); },
        [] { return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation); },
        [&providers, &scope, &scheduler, &models] {
            return std::make_unique<StreamingTranscriber>(StreamingTranscriber::Operations::over(providers, TextPolisher::shared(), models), scope,
                                                          scheduler);
        },
    };
    viewModel_ = std::make_unique<MeetingRecordingViewModel>(std::move(vm));
    if (d_.account) {
        connectors_ = &LiveConnectors::manager(*d_.account);
    } else {
        ownConnectors_ = std::make_unique<UnavailableConnectorManager>();
        connectors_ = ownConnectors_.get();
    }
}

// Defaulted here and not in the header because the unique_ptr members point to types the header
// only forward-declares, and deleting them needs the full types.
LiveMeetings::~LiveMeetings() = default;

void LiveMeetings::attach(AppWindowCoordinator& windows)
{
    windows_ = &windows;
    // The chord opens the main window's Meetings section, whose screen answers the toggle; with
    // no screen at all (the window could not be made) the meeting still starts or stops.
    observers_.push_back(d_.notifications.addObserver(
        QString(AppNotifications::meetingHotkeyToggleRecording), nullptr,
        [this](const Notification&) {
            // Acting here as well as in a screen would toggle twice, starting a meeting and
            // stopping it at once. A floating page whose window is hidden does not count, so with
            // no main page the toggle below still runs.
            if (floatingWindowShows() || mainPage_)
                return;
            // No screen has refreshed the readiness in this case, so it is read again before the
            // toggle.
            viewModel_->refreshTranscriptionReadiness();
            viewModel_->toggleRecording();
        },
        this));
}

bool LiveMeetings::floatingWindowShows() const
{
    // All three must hold: a page was made, the window exists and it is visible. Before attach()
    // windows_ is null and the answer is false.
    QWindow* window = windows_ ? windows_->meetingRecordingWindow() : nullptr;
    return windowPage_ && window && window->isVisible();
}

MeetingScreenController* LiveMeetings::makeScreen(bool floating, MainWindowController* window, QObject* parent)
{
    // The callbacks below can outlive the window, so they hold a guarded pointer that turns null
    // when it is deleted.
    QPointer<MainWindowController> shown(window);
    // A page the main window has left lingers a little: only the latest one acts.
    auto self = std::make_shared<QPointer<MeetingScreenController>>();
    // The callbacks need to know their own screen, which does not exist until the services have
    // been handed over. They share the slot in self, which is filled right after construction and
    // does not own the screen.
    MeetingScreenController::Services services{*viewModel_, d_.settings, d_.notifications, d_.scheduler};
    services.revealFile = [](const QString& path) { FileManagerReveal::reveal(path); };
    services.triggerKeyCaption = KeyCaptions::fnKey();
    // The sheet sends through the backend's connectors, only on the user's press of its button.
    services.makeConnectorSheet = [this](const MeetingConnectorActionRequest& request, std::function<void()> dismiss, QObject* owner) -> QObject* {
        return makeMeetingConnectorSheet(request, NoteConnectorActionSheetModel::Operations::over(*connectors_, d_.scheduler), d_.scheduler,
                                         std::move(dismiss), owner);
    };
    if (floating) {
        services.answersShortcuts = [this] { return floatingWindowShows(); };
        services.onCloseRequested = [this] {
            if (windows_)
                windows_->hideMeeting();
        };
    } else {
        // Suppose page A is left and page B is made: mainPage_ is now B, so A's comparison fails
        // and only B answers, unless the floating window is showing.
        services.answersShortcuts = [this, self] { return mainPage_ == *self && !floatingWindowShows(); };
        // A page that is no longer the current one gets nullopt, so it cannot open the meeting
        // meant for its successor.
        services.selectedSessionId = [this, self, shown]() -> std::optional<QUuid> {
            return shown && mainPage_ == *self ? shown->selectedMeetingSession() : std::nullopt;
        };
        services.clearSelectedSessionId = [shown] {
            if (shown)
                shown->clearSelectedMeetingSession();
        };
        services.openInOwnWindow = [this] { showOwnWindow(); };
    }
    auto* screen = new MeetingScreenController(std::move(services), parent);
    *self = screen;
    // The floating screen is made without a main window, so it does not follow deep links. Qt
    // drops the connection when either object is deleted.
    if (window)
        QObject::connect(window, &MainWindowController::deepLinksChanged, screen, &MeetingScreenController::openSelectedSession);
    return screen;
}

QObject* LiveMeetings::makeMainWindowPage(MainWindowController& window, QObject* parent)
{
    // Replacing the pointer is what retires the previous page; that page stays owned by its
    // parent.
    mainPage_ = makeScreen(false, &window, parent);
    return mainPage_;
}

void LiveMeetings::showOwnWindow()
{
    if (!windows_)
        return;
    AppWindowCoordinator* coordinator = windows_;
    // The window is asked for only after showMeeting(), and may still be null then. The close
    // callback captures the coordinator alone, not this object.
    coordinator->showMeeting([coordinator] { coordinator->hideMeeting(); });
    QWindow* window = coordinator->meetingRecordingWindow();
    if (!window)
        return;
    // One screen for the window's life; the meeting under it is the application's.
    if (!windowPage_) {
        // Parented to this object, so the page survives hiding the window, and a later call only
        // shows the window again.
        windowPage_ = makeScreen(true, nullptr, this);
        window->setProperty("page", QVariant::fromValue(static_cast<QObject*>(windowPage_.data())));
    }
}

void LiveMeetings::signInChanged()
{
    // Both pages may exist at once, and either pointer may be null.
    for (MeetingScreenController* screen : {mainPage_.data(), windowPage_.data()}) {
        if (screen)
            screen->signInChanged();
    }
}

}  // namespace ploxen
