#pragma once

// The services the running application's delegate is built with: the real subsystems that exist
// (trigger keys and capture, tray and windows, permission prompts, automation hooks and URL
// routing, sounds, memory, updates, the microphone) and the null forms for the rest. The process
// entry builds one before the delegate, hands `services()` to it and `attach`es the delegate
// once it exists; the platform forms can be injected so the whole set also runs headless.

#include "app/AppDelegateServices.h"
#include "app/UrlIngress.h"
#include "app/shell/AccessibilityTrust.h"
#include "app/shell/AppWindowCoordinator.h"
#include "app/shell/MenuBarController.h"
#include "app/shell/MicrophonePermissionCoordinator.h"
#include "input/FnSystemAction.h"
#include "research/ResearchUISession.h"
#include "ui/overlay/PillStatusSequencer.h"
#include "platform/Scheduler.h"

#include <QPointer>
#include <QProcessEnvironment>

#include <functional>
#include <memory>

namespace ploxen {

class Accessibility;
class AccessibilityMonitor;
struct FeedbackDiagnosticsSnapshot;
class CaptureReader;
class ScreenEdgeReservation;
class AssistantCheckInHeartbeat;
class AppDelegate;
class AppDelegateStandIns;
class HistoryRecordingReferences;
class RetryCacheRecordingReferences;
class SavedRecordingsJanitor;
class DesktopApplications;
class PillOverlayFactory;
class CommandHintBanner;
struct SettingsModalPages;
class UiInspectionServer;
class NotchPresentationCoordinator;
class NotchAgentWorkingController;
class NotchResearchPanelController;
class ResearchClarificationPanelController;
class NotchCompactController;
class NotchLaunchIntroController;
class AccountDataScope;
class ClipboardFileSelection;
class ApplicationKeyEventMonitor;
class AudioEngine;
class AudioInput;
class Clipboard;
class GlobalKeyListener;
class KeyEventMonitor;
class KeySynthesizer;
class LiveAccountService;
class LiveOnboarding;
class SystemSettingsNavigator;
class LiveManagedCloudTranscription;
class LiveMeetings;
class MeetingFinishBeforeEnding;
class LiveAutomationService;
class LiveHotkeyService;
class LiveShellService;
class LiveReminderService;
class NoteAutoFormatter;
class LiveNoteCaptureServices;
class RuntimeHealthMonitor;
class LiveSpeechService;
class LiveTextPolisher;
class TinyDictationEditorRuntime;
class LocalLLMRuntimeStack;
class LiveTextDelivery;
class LiveAgentRuntime;
class LiveAgentPanel;
class LivePostTranscription;
class LiveCompletionHandOffs;
class LiveVoiceCommands;
class QuickNativeToolConfirmation;
class PostTranscriptionTaskStarter;
class MediaController;
class MediaPlayers;
class MemoryManager;
class ModifierProbe;
class NotificationCenter;
class PressTimeCapture;
class RunningApplicationDirectory;
class Scheduler;
class SelectionCapture;
class SerialQueue;
class SettingsStore;
class SoundManager;
class CountdownTimerEngine;
class WorkTimerEngine;
class GlobalPointerMonitor;
class NotchTimerPanelController;
class CountdownAuroraPopupController;
class TimerPresentation;
class SoundPlayerFactory;
class SystemAudioInputMonitor;
class StreamingSpeechRecognizer;
class SummaryWorkspaceSurface;
class LiveSummaryWorkspace;
class UpdateManager;
class Workspace;
class WindowList;
class ScreenImageCapture;
class TextRecognizer;
class TuskelScreenTextCapture;
class LiveAgentLoopbackRoutes;
class LiveCalendarService;
class BrowserLauncher;
class WindowScreenshotCapture;
class RecordingCycle;
class ResponderChain;
class SessionKeyEventMonitor;
class TranscriptionRegistryService;
class TranscriptionCompletionService;
class BenchmarkRunner;
class DictationLatencyTelemetry;
struct MemoryManagerEnvironment;

// The platform forms the services run over. `system()` gives the real ones: X11 where a display
// answers, AT-SPI where an accessibility bus does, Qt's clipboard, audio and tray; where a real
// form cannot be had, an empty in-memory one stands in and the log says so.
struct LiveAppPlatform {
    std::unique_ptr<GlobalKeyListener> listener;
    std::unique_ptr<ModifierProbe> modifierProbe;
    std::unique_ptr<Workspace> workspace;
    std::unique_ptr<KeyEventMonitor> keyEventMonitor;  // null: the application's own key events
    // How the Escape monitor hears other applications (null: it does not).
    std::unique_ptr<GlobalKeyListener> escapeKeyListener;
    std::unique_ptr<Accessibility> accessibility;
    std::unique_ptr<Clipboard> clipboard;
    std::unique_ptr<KeySynthesizer> keySynthesizer;
    std::unique_ptr<AccessibilityTrust> accessibilityTrust;
    std::unique_ptr<AudioInput> audioInput;
    // The wake-phrase listener's own capture (null: no wake phrase in this process) and its
    // recognizer for a locale (empty: pocketsphinx).
    std::unique_ptr<AudioInput> wakeWordAudioInput;
    std::function<std::unique_ptr<StreamingSpeechRecognizer>(const QString& localeIdentifier)> wakeWordRecognizerFor;
    std::unique_ptr<SoundPlayerFactory> soundPlayers;
    // The desktop's windows and their pictures, the main display's picture and the recogniser of
    // text in images. Null (a platform made by hand): no windows, no picture of the display, and
    // a recogniser that reads nothing.
    std::unique_ptr<WindowList> windowList;
    std::unique_ptr<ScreenImageCapture> screenCapture;
    std::unique_ptr<TextRecognizer> textRecognizer;
    // The strip the recording pill keeps free of other windows at the top of its screen (null:
    // it keeps none).
    std::unique_ptr<ScreenEdgeReservation> pillStrip;
    // What the desktop does with a trigger key (for Fn the key of the given keysym): whether
    // another client of the display holds it. Null (a platform made by hand): nobody does.
    std::function<QCoro::Task<FnSystemAction>(HotkeyType key, QString fnKeysymName)> triggerKeyAction;
    std::shared_ptr<MediaPlayers> mediaPlayers;  // null: MPRIS on the session bus
    std::unique_ptr<UpdateManager> updates;  // null: UpdateManager::shared()
    // Null: the memory manager's live environment (/proc and PSI on the main scheduler).
    std::unique_ptr<MemoryManagerEnvironment> memory;
    // The speech registry the dictation cycle transcribes with and the completion it hands
    // transcripts to. Null: the running application's speech recognition, and the completion
    // driver over the real polisher and text delivery.
    std::unique_ptr<TranscriptionRegistryService> transcription;
    std::unique_ptr<TranscriptionCompletionService> completion;
    // Where the dictation road notes its latency. Null: the process's recorder.
    DictationLatencyTelemetry* latency = nullptr;
    MenuBarController::StatusItemFactory statusItemFactory;
    MenuBarController::PopoverFactory popoverFactory;
    AppWindowCoordinator::SettingsWindowFactory settingsWindowFactory;
    AppWindowCoordinator::MeetingWindowFactory meetingWindowFactory;
    // Builds the summary workspace window, which opens accepted links through the given function;
    // none: no workspace in this process (documents meant for it show in the result panel).
    using SummaryWorkspaceFactory =
        std::function<std::unique_ptr<SummaryWorkspaceSurface>(AccountDataScope&, std::function<void(const QUrl&)> openURL)>;
    SummaryWorkspaceFactory summaryWorkspaceFactory;

    LiveAppPlatform();
    LiveAppPlatform(LiveAppPlatform&&) noexcept;
    LiveAppPlatform& operator=(LiveAppPlatform&&) noexcept;
    ~LiveAppPlatform();

    static LiveAppPlatform system();
};

class LiveAppServices {
public:
    struct Dependencies {
        SettingsStore& settings;
        AccountDataScope& accountScope;
        NotificationCenter& notifications;
        Scheduler& scheduler;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    };

    LiveAppServices(Dependencies dependencies, LiveAppPlatform platform);
    ~LiveAppServices();
    LiveAppServices(const LiveAppServices&) = delete;
    LiveAppServices& operator=(const LiveAppServices&) = delete;

    AppDelegateServices services();
    // The parts that call back into the delegate get it here, right after it is built.
    void attach(AppDelegate& delegate);
    // What the user is told when no microphone can be used.
    static QString microphoneUnavailableHint();
    // Where application URLs go: the router, for as long as these services exist.
    UrlIngressServer::Route urlRoute();
    // The user (Quit in the tray) or the session (its termination signal) asks the application to
    // end: a meeting recording is finished and saved first.
    void requestQuit(const QString& reason);

    // The real components, for the process entry and tests.
    LiveHotkeyService& hotkeys() { return *hotkeys_; }
    LiveShellService& shell() { return *shell_; }
    LiveAutomationService& automation() { return *automation_; }
    LiveAccountService& account() { return *account_; }
    SoundManager& soundManager() { return *sound_; }
    MemoryManager& memoryManager() { return *memory_; }
    LocalLLMRuntimeStack& localLLM() { return *localLLM_; }
    AudioEngine& audioEngine() { return *audioEngine_; }
    PressTimeCapture& pressCapture() { return *pressCapture_; }
    SystemAudioInputMonitor& microphoneNames() { return *microphoneNames_; }
    // Pauses other players while the user dictates.
    MediaController& mediaController() { return *media_; }
    LiveTextDelivery& textDelivery() { return *delivery_; }
    // Where completion hands dictations on a model route.
    PostTranscriptionTaskStarter& postTranscription();
    RecordingCycle& recordingCycle() { return *recordingCycle_; }
    const LiveAppPlatform& platform() const { return platform_; }
    CommandHintBanner& hintBanner() { return *hintBanner_; }
    NotchCompactController& notchCompact() { return *notchCompact_; }
    DictationLatencyTelemetry& latencyTelemetry();
    // The speech-provider benchmark over the registry's providers, made on first use (it reads
    // its stored runs then). Nothing in the application starts a run yet.
    BenchmarkRunner& speechBenchmark();
    LiveSpeechService& speech() { return *speech_; }
    LiveReminderService& reminders() { return *reminders_; }
    // The first-run setup's services; the main window makes its flow from them.
    LiveOnboarding& onboarding() { return *onboarding_; }
    // The agent runtime's call-back interface; the runtime manager starts it before each launch.
    LiveAgentLoopbackRoutes& agentLoopback() { return *agentLoopback_; }

private:
    PillStatusSequencer::Operations pillStatusOperations();
    ResearchUISession::Operations researchSessionOperations();
    void buildRecordingCycle();
    // What the help's diagnostics bundle reports of this application as it runs.
    FeedbackDiagnosticsSnapshot feedbackDiagnosticsSnapshot() const;
    // The research panel's map preview, shown by itself for automation runs that ask for it.
    void scheduleResearchMapPreviewQAIfRequested();
    TinyDictationEditorRuntime* wordEditor();
    // The memory manager's rest clean-up, unless a dictation or a meeting records or processes;
    // scheduled, a later call replaces an earlier one still waiting.
    void relieveIfAtRest();
    void scheduleRestRelief(Duration delay);
    // Says words to a screen reader through the pill's notices, which it hears whatever has the
    // keyboard: for what happened where no window of ours stays up to say it.
    std::function<void(const QString&)> pillAnnouncer();

    Dependencies d_;
    LiveAppPlatform platform_;
    std::unique_ptr<AppDelegateStandIns> standIns_;
    std::unique_ptr<DesktopApplications> applications_;
    std::unique_ptr<PillStatusSequencer> pillStatus_;
    std::unique_ptr<QuickNativeToolConfirmation> toolConfirmation_;
    std::unique_ptr<PillOverlayFactory> pillOverlays_;
    std::unique_ptr<CommandHintBanner> hintBanner_;
    std::unique_ptr<ResearchUISession> researchSession_;
    QPointer<AppDelegate> delegate_;

    std::unique_ptr<SerialQueue> fixtureQueue_;
    std::unique_ptr<RunningApplicationDirectory> seenApplications_;
    std::unique_ptr<SelectionCapture> selectionCapture_;
    std::unique_ptr<AccessibilityMonitor> inputFocus_;
    std::unique_ptr<CaptureReader> captureReader_;
    std::unique_ptr<PressTimeCapture> pressCapture_;
    std::unique_ptr<MicrophonePermissionCoordinator> microphone_;
    std::unique_ptr<SoundManager> sound_;
    std::unique_ptr<HistoryRecordingReferences> historyRecordings_;
    std::unique_ptr<RetryCacheRecordingReferences> retryRecordings_;
    std::unique_ptr<SerialQueue> janitorQueue_;
    std::unique_ptr<SavedRecordingsJanitor> janitor_;
    std::unique_ptr<MemoryManager> memory_;
    TimerHandle restRelief_;
    std::unique_ptr<AudioEngine> audioEngine_;
    std::unique_ptr<SystemAudioInputMonitor> microphoneNames_;
    std::unique_ptr<LiveSpeechService> speech_;
    QMetaObject::Connection signInConnection_;
    std::unique_ptr<LocalLLMRuntimeStack> localLLM_;
    std::unique_ptr<AssistantCheckInHeartbeat> checkInHeartbeat_;
    std::unique_ptr<LiveTextPolisher> polisher_;  // after the runtime it reaches
    std::unique_ptr<LiveAgentRuntime> agentRuntime_;  // after the local models it asks
    std::unique_ptr<LiveAgentPanel> agentPanel_;       // over the runtime
    std::unique_ptr<TinyDictationEditorRuntime> wordEditor_;
    std::unique_ptr<MediaController> media_;
    std::unique_ptr<LiveHotkeyService> hotkeys_;
    // The X11 primary selection, which the classic terminals paste.
    std::unique_ptr<Clipboard> primarySelection_;
    std::unique_ptr<LiveSummaryWorkspace> summaryWorkspace_;
    std::unique_ptr<LiveTextDelivery> delivery_;
    std::unique_ptr<WindowScreenshotCapture> windowScreenshots_;
    std::unique_ptr<TuskelScreenTextCapture> screenText_;
    // The calendar the agent writes its events into (asking the user once first).
    std::unique_ptr<BrowserLauncher> calendarBrowser_;
    std::unique_ptr<LiveCalendarService> calendar_;
    // Files copied in the file manager, for commands about "this file" and the agent's route;
    // watches the clipboard.
    std::unique_ptr<ClipboardFileSelection> fileSelection_;
    std::unique_ptr<LiveAgentLoopbackRoutes> agentLoopback_;
    std::unique_ptr<LivePostTranscription> postTranscription_;
    std::unique_ptr<LiveCompletionHandOffs> completionHandOffs_;
    std::unique_ptr<LiveVoiceCommands> voiceCommands_;
    std::unique_ptr<LiveShellService> shell_;
    std::unique_ptr<LiveAccountService> account_;
    // The settings modal's pages, shared by every main window that opens it.
    std::unique_ptr<SettingsModalPages> settingsPages_;
    std::unique_ptr<SystemSettingsNavigator> settingsPanes_;
    std::unique_ptr<LiveOnboarding> onboarding_;
    std::unique_ptr<LiveManagedCloudTranscription> managedTranscription_;
    std::unique_ptr<LiveAutomationService> automation_;
    std::unique_ptr<LiveMeetings> meetings_;
    // Made after the meetings, so that it goes before them.
    std::unique_ptr<MeetingFinishBeforeEnding> meetingBeforeEnding_;
    std::unique_ptr<UiInspectionServer> uiInspection_;
    std::unique_ptr<SerialQueue> healthQueue_;
    std::unique_ptr<RuntimeHealthMonitor> health_;
    std::unique_ptr<CountdownTimerEngine> countdownTimer_;
    std::unique_ptr<WorkTimerEngine> workTimer_;
    std::unique_ptr<LiveReminderService> reminders_;
    // The note editor's tidy-up.
    std::unique_ptr<NoteAutoFormatter> noteFormatter_;
    std::unique_ptr<LiveNoteCaptureServices> noteCapture_;  // after the runtime it reaches
    std::unique_ptr<SerialQueue> benchmarkQueue_;
    std::unique_ptr<BenchmarkRunner> speechBenchmark_;
    std::unique_ptr<SessionKeyEventMonitor> cycleKeyMonitor_;
    std::unique_ptr<ResponderChain> responders_;
    std::unique_ptr<RecordingCycle> recordingCycle_;
    // The timers' surfaces outside the main window, and what ties them to the timers.
    std::unique_ptr<GlobalPointerMonitor> timerPanelPointer_;
    std::unique_ptr<GlobalPointerMonitor> countdownPopupPointer_;
    std::unique_ptr<NotchTimerPanelController> timerPanel_;
    std::unique_ptr<NotchCompactController> notchCompact_;
    std::unique_ptr<NotchLaunchIntroController> launchIntro_;
    std::unique_ptr<NotchAgentWorkingController> notchAgent_;
    // The research outcome's panel under the notch and the clarification asked before a vague
    // research command.
    std::unique_ptr<GlobalPointerMonitor> researchPanelPointer_;
    std::unique_ptr<NotchResearchPanelController> researchPanel_;
    std::unique_ptr<ResearchClarificationPanelController> clarificationPanel_;
    std::unique_ptr<NotchPresentationCoordinator> notchPresentation_;
    std::unique_ptr<CountdownAuroraPopupController> countdownPopup_;
    std::unique_ptr<TimerPresentation> timerPresentation_;
};

}  // namespace ploxen
