#pragma once

// Meeting recording in the running application: the controller of the "Meeting Recording"
// window over the real recorder, the provider registry's chunk route, the polisher, the
// on-device model, the chat client and the saved meetings; the chord's toggle and the window;
// the compact meeting views at the notch and summaries in the summary workspace.

#include "platform/NotificationCenter.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

namespace ploxen {

class AccountDataScope;
class AppWindowCoordinator;
class GroqChatClient;
class LocalLLMProcessor;
class MeetingDocumentExporter;
class MeetingPostProcessingCoordinator;
class MeetingPostProcessor;
class MeetingRecordingViewModel;
class ProviderManager;
class Scheduler;
class SettingsStore;
class SoundManager;
class NotchPresentationCoordinator;
class ResearchSummaryPanelController;
class SpeechSettings;
class LiveMeetingPresentation;
class LiveMeetingWorkspace;
class AuthManager;
class ConnectorManager;
class MainWindowController;
class MeetingScreenController;

class LiveMeetings final : public QObject {
    Q_OBJECT
public:
    struct Dependencies {
        SettingsStore& settings;
        AccountDataScope& accountScope;
        NotificationCenter& notifications;
        Scheduler& scheduler;
        ProviderManager& providers;
        LocalLLMProcessor& models;
        GroqChatClient& chat;
        SoundManager& sound;
        std::function<void(const QString& text, double seconds)> showBanner;
        NotchPresentationCoordinator& notch;
        ResearchSummaryPanelController& summaryPanel;
        std::function<bool()> isSignedIn;
        // The connector sheet's backend; none: the sheet says connections are not available.
        AuthManager* account = nullptr;
    };

    explicit LiveMeetings(Dependencies dependencies, QObject* parent = nullptr);
    ~LiveMeetings() override;

    MeetingRecordingViewModel& viewModel() { return *viewModel_; }
    // Keeps the shell's coordinator for the floating meeting window ("Open in own window").
    void attach(AppWindowCoordinator& windows);
    // The meetings section's screen for one entry of the main window: it opens the meeting the
    // window's selection names and offers the floating window.
    QObject* makeMainWindowPage(MainWindowController& window, QObject* parent);
    // The sign-in changed: the screens read the transcription readiness again.
    void signInChanged();

private:
    void showOwnWindow();
    MeetingScreenController* makeScreen(bool floating, MainWindowController* window, QObject* parent);
    // Of two screens showing, the floating window's answers the shortcut and Escape.
    bool floatingWindowShows() const;

    Dependencies d_;
    std::unique_ptr<SpeechSettings> speechSettings_;
    std::unique_ptr<LiveMeetingPresentation> presentation_;
    std::unique_ptr<LiveMeetingWorkspace> workspace_;
    std::unique_ptr<MeetingDocumentExporter> exporter_;
    std::unique_ptr<MeetingPostProcessor> postProcessor_;
    std::unique_ptr<MeetingPostProcessingCoordinator> coordinator_;
    std::unique_ptr<MeetingRecordingViewModel> viewModel_;
    std::vector<NotificationCenter::Token> observers_;
    std::unique_ptr<ConnectorManager> ownConnectors_;
    ConnectorManager* connectors_ = nullptr;
    AppWindowCoordinator* windows_ = nullptr;
    QPointer<MeetingScreenController> mainPage_;
    QPointer<MeetingScreenController> windowPage_;
};

}  // namespace ploxen
