/*
 * Builds, connects and finally takes apart the services of the running application.
 * `LiveAppPlatform::system` collects the desktop's own layers, with in-memory ones where the
 * desktop offers none, and the constructor builds the features over them from the capture up to
 * the recording cycle. Many parts need one another, so they are joined by callbacks that look a
 * member up when called and cope with its absence. `services` gives the delegate whatever exists
 * at that moment, and `attach` must run before the parts that read the delegate's state can do
 * real work. The destructor first withdraws what was registered process-wide and then releases the
 * parts in an order that keeps borrowed pointers valid.
 */
#include "app/live/LiveAgentLoopbackRoutes.h"
#include "app/live/LiveCalendarService.h"
#include "app/live/LiveAppServices.h"

#include "app/AppDelegate.h"
#include "app/AppDelegateStandIns.h"
#include "app/live/DesktopApplications.h"
#include "app/live/LiveAgentHandOff.h"
#include "app/live/LiveAgentPanel.h"
#include "app/live/LiveAgentRuntime.h"
#include "app/live/LiveAssistantActions.h"
#include "app/live/LiveAssistantMemory.h"
#include "assistant/AnswerRouter.h"
#include "app/AppReleaseInfo.h"
#include "diagnostics/DiagnosticsBuildInfo.h"
#include "diagnostics/RuntimeDiagnostics.h"
#include "app/MemoryManager.h"
#include "app/SystemSettingsNavigator.h"
#include "app/live/LiveOnboarding.h"
#include "input/HotkeyDebugPanel.h"
#include "input/HotkeyEngine.h"
#include "input/HotkeyManager.h"
#include "platform/PromptOnceSecretStore.h"
#include "platform/SecretStore.h"
#include "app/UpdateManager.h"
#include "account/AuthManager.h"
#include "settings/SupabaseRuntimeConfig.h"
#include "app/live/ApplicationKeyEventMonitor.h"
#include "app/live/LiveAccountService.h"
#include "ui/account/AccountPanels.h"
#include "app/live/LiveManagedCloudTranscription.h"
#include "app/live/LiveMeetings.h"
#include "meetings/MeetingRecordingViewModel.h"
#include "ui/window/MainWindowController.h"
#include "llm/GroqChatClient.h"
#include "diagnostics/QAAutomationAutorunPolicy.h"
#include "llm/ProxyClient.h"
#include "app/live/LiveAutomationService.h"
#include "app/live/LiveHotkeyService.h"
#include "app/live/LiveRuntimeHealth.h"
#include "app/live/LiveSettingsTargets.h"
#include "app/live/LiveShellService.h"
#include "meetings/MeetingFinishBeforeEnding.h"
#include "app/live/LiveSummaryWorkspace.h"
#include "app/live/LiveAssistantCheckInHeartbeat.h"
#include "app/live/LiveAssistantKnowledge.h"
#include "app/live/LiveConnectors.h"
#include "commands/TextCommandRunner.h"
#include "delivery/TextInjector.h"
#include "research/ResearchSummaryService.h"
#include "app/live/LiveReminderService.h"
#include "app/live/LiveNoteCaptureServices.h"
#include "app/live/LiveSpeechService.h"
#include "app/live/LiveCompletionHandOffs.h"
#include "app/live/LiveVoiceCommands.h"
#include "app/live/LivePostTranscription.h"
#include "app/live/LiveTextDelivery.h"
#include "app/live/LiveDictionaryPage.h"
#include "app/live/LiveMainWindow.h"
#include "app/shell/ShellNotifications.h"
#include "app/live/LiveSettingsModal.h"
#include "account/FeedbackManager.h"
#include "settings/ShortcutCaptions.h"
#include "app/live/LiveNoteResearch.h"
#include "app/live/LiveTextPolisher.h"
#include "settings/KeychainManager.h"
#include "settings/SettingsStore.h"
#include "llm/GroqChatClient.h"
#include "llm/LocalLLMProcessor.h"
#include "platform/Async.h"
#include "platform/FileSelection.h"
#include "llm/LocalLLMRuntimeStack.h"
#include "app/SavedRecordingsJanitor.h"
#include "audio/AudioEngine.h"
#include "audio/AudioRetryCache.h"
#include "audio/MediaController.h"
#include "audio/SavedDictationRecordings.h"
#include "audio/SoundManager.h"
#include "audio/SystemAudioInputMonitor.h"
#include "app/MemoryPressure.h"
#include "app/live/LiveSpeechBenchmark.h"
#include "diagnostics/BenchmarkRunner.h"
#include "diagnostics/DictationLatencyTelemetry.h"
#include "dictation/RecordingCycle.h"
#include "dictation/completion/TranscriptionCompletionDriver.h"
#include "text/CorrectionPairDetection.h"
#include "text/DictationTextPipelinePrewarmer.h"
#include "text/TextPolisher.h"
#include "text/TinyDictationEditorRuntime.h"
#include "speech/TranscriptionRegistryService.h"
#include "input/capture/AccessibilityMonitor.h"
#include "input/capture/PressTimeCapture.h"
#include "input/capture/CaptureReader.h"
#include "input/capture/RunningApplicationDirectory.h"
#include "input/capture/SelectionCapture.h"
#include "input/FnPillLatencyTrace.h"
#include "platform/AtspiAccessibility.h"
#include "platform/Clipboard.h"
#include "platform/BrowserLauncher.h"
#include "platform/Clock.h"
#include "platform/HttpClient.h"
#include "platform/InstalledApplications.h"
#include "platform/InMemoryAccessibility.h"
#include "platform/InMemoryModifierProbe.h"
#include "platform/InMemoryWorkspace.h"
#include "platform/InMemoryScreenImageCapture.h"
#include "platform/InMemoryTextRecognizer.h"
#include "platform/InMemoryScreenEdgeReservation.h"
#include "platform/InMemoryWindowList.h"
#include "platform/QtScreenImageCapture.h"
#include "platform/TesseractTextRecognizer.h"
#include "platform/x11/X11ScreenEdgeReservation.h"
#include "platform/x11/X11WindowList.h"
#include "agent/AgentRuntimeLaunch.h"
#include "agent/TuskelLocalAgentAuth.h"
#include "agent/TuskelScreenTextCapture.h"
#include "input/capture/WindowScreenshotCapture.h"
#include "platform/Log.h"
#include "ui/overlay/OverlaySurface.h"
#include "platform/MediaPlayers.h"
#include "platform/QtAudioInput.h"
#include "platform/RecordingKeySynthesizer.h"
#include "platform/ResponderChain.h"
#include "platform/Regex.h"
#include "platform/Scheduler.h"
#include "platform/SerialQueue.h"
#include "platform/SessionKeyEventMonitor.h"
#include "platform/SoundPlayback.h"
#include "platform/x11/X11GlobalKeyListener.h"
#include "platform/x11/X11ModifierProbe.h"
#include "platform/x11/X11Workspace.h"
#include "platform/x11/XTestKeySynthesizer.h"
#include "ui/notch/NotchPresentationService.h"
#include "ui/overlay/CommandHintBanner.h"
#include "ui/overlay/PillOverlayFactory.h"
#include "ui/alerts/QuickNativeToolConfirmation.h"
#include "ui/overlay/PillStatusSequencer.h"
#include "ui/overlay/TopOfScreenLayout.h"
#include "ui/theme/EscapeWithoutTheKeyboard.h"
#include "ui/theme/PopupKeys.h"
#include "ui/theme/PloxenAppearance.h"
#include "ui/theme/PloxenQml.h"
#include "ui/inspect/UiInspectionServer.h"
#include "text/DictationRepairMarkerPolicy.h"
#include "text/SentenceStreamPolisher.h"

#include "notes/intelligence/NoteAutoFormatter.h"
#include "notes/timers/CountdownTimerEngine.h"
#include "notes/timers/WorkTimerEngine.h"
#include "app/shell/TimerPresentation.h"
#include "records/AppNotifications.h"
#include "platform/x11/X11GlobalPointerMonitor.h"
#include "notes/reminders/NoteReminderManager.h"
#include "ui/notch/NotchAgentWorkingController.h"
#include "ui/research/NotchResearchPanelController.h"
#include "ui/research/ResearchClarificationPanelController.h"
#include "ui/notch/NotchCompactController.h"
#include "ui/notch/NotchLaunchIntroController.h"
#include "ui/notch/NotchPresentationCoordinator.h"
#include "ui/timers/CountdownAuroraPopupController.h"
#include "ui/timers/NotchTimerPanelController.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDesktopServices>
#include <QDir>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QSysInfo>

namespace ploxen {

// The recordings the dictation history still points at.
class HistoryRecordingReferences final : public RecordingReferenceSource {
public:
    // Keeps a reference and copies nothing, so the store must outlive this object, and a history
    // entry added or deleted later counts at the next question.
    explicit HistoryRecordingReferences(const SettingsStore& settings) : settings_(settings) {}
    // Collects the audio file of each history entry that has one. An empty history gives an empty
    // set, which says that nothing is in use; this source does not answer nullopt.
    std::optional<QSet<QUuid>> recordingIdsInUse() const override
    {
        QSet<QUuid> ids;
        for (const HistoryEntry& entry : settings_.history()) {
            // Entries without a recording are skipped. Two entries that share one recording add a
            // single id, as the set drops duplicates.
            if (entry.audioFileId)
                ids.insert(*entry.audioFileId);
        }
        return ids;
    }

private:
    const SettingsStore& settings_;
};

// The recordings the transcription retry cache may still hand back.
class RetryCacheRecordingReferences final : public RecordingReferenceSource {
public:
    explicit RetryCacheRecordingReferences(const AudioRetryCache& cache) : cache_(cache) {}
    // Reads the cache at the moment of the question and turns its list into a set. Like the
    // history source it gives an empty set, not nullopt, when there is nothing to keep.
    std::optional<QSet<QUuid>> recordingIdsInUse() const override
    {
        const QList<QUuid> ids = cache_.cachedIds();
        return QSet<QUuid>(ids.begin(), ids.end());
    }

private:
    const AudioRetryCache& cache_;
};

namespace {

// Writes one warning per missing layer with the layer's name and the reason its creation gave, so
// a feature that does nothing on some desktop can be traced back to the layer behind it.
void logStandIn(const QString& layer, const QString& error)
{
    LogLine("[Ploxen]", QStringLiteral("⚠️"), LogLevel::Warning)
        .text(QStringLiteral("Platform layer unavailable, an empty stand-in is used"))
        .kv(QStringLiteral("layer"), layer)
        .kv(QStringLiteral("error"), error);
}

// The desktop's real layer, or an empty stand-in the log names when this desktop cannot offer it.
template <class Slot, class Create, class StandIn>
void useRealOrStandIn(Slot& slot, const QString& layer, Create create, StandIn standIn)
{
    // `create` returns an owning pointer, or null with the reason in `error`. `standIn` is called
    // only after such a failure, and the slot ends up filled either way, so later code can use it
    // without a test.
    QString error;
    if (auto real = create(&error))
        slot = std::move(real);
    else {
        logStandIn(layer, error);
        slot = standIn();
    }
}

}  // namespace

// The special members are defaulted here, where the headers of the platform types are included,
// because moving and destroying the owning pointers needs the complete types.
LiveAppPlatform::LiveAppPlatform() = default;
LiveAppPlatform::LiveAppPlatform(LiveAppPlatform&&) noexcept = default;
LiveAppPlatform& LiveAppPlatform::operator=(LiveAppPlatform&&) noexcept = default;
LiveAppPlatform::~LiveAppPlatform() = default;

// Gathers the real platform of a desktop session. A layer that cannot be created is replaced and
// logged instead of stopping the launch. The concrete type in a slot still matters later: the
// constructor tests it to decide whether a worker, a primary selection or an X11 session is there.
LiveAppPlatform LiveAppPlatform::system()
{
    LiveAppPlatform p;
    // The listener is always the X11 one: without a display its creation fails and the engine
    // reports local-only capture, which is the state the health monitor then explains.
    p.listener = std::make_unique<X11GlobalKeyListener>();
    // A second listener, apart from the one for the trigger keys. `buildRecordingCycle` moves it
    // into the session key monitor, while `listener` is only lent to the hotkey service, so the
    // two can start and stop independently.
    p.escapeKeyListener = std::make_unique<X11GlobalKeyListener>();

    useRealOrStandIn(p.modifierProbe, QStringLiteral("modifierProbe"), [](QString* error) { return X11ModifierProbe::create({}, error); },
                     [] {
                         auto unknown = std::make_unique<InMemoryModifierProbe>();
                         // Marks the probe as unavailable, so that its users are told the
                         // modifiers cannot be read and do not take an empty answer for "no
                         // modifier is held".
                         unknown->setAvailable(false);
                         return unknown;
                     });
    useRealOrStandIn(p.workspace, QStringLiteral("workspace"), [](QString* error) { return X11Workspace::create({}, error); },
                     [] { return std::make_unique<InMemoryWorkspace>(); });
    useRealOrStandIn(p.keySynthesizer, QStringLiteral("keySynthesizer"), [](QString* error) { return XTestKeySynthesizer::create({}, error); },
                     [] { return std::make_unique<RecordingKeySynthesizer>(); });
    // Uses the session bus. Whether this slot holds the real AT-SPI layer decides in the
    // constructor if selections are read on a worker with a connection of its own.
    useRealOrStandIn(p.accessibility, QStringLiteral("accessibility"),
                     [](QString* error) { return AtspiAccessibility::create(QDBusConnection::sessionBus(), error); },
                     [] { return std::make_unique<InMemoryAccessibility>(); });
    useRealOrStandIn(p.windowList, QStringLiteral("windowList"), [](QString* error) { return X11WindowList::create({}, error); },
                     [] { return std::make_unique<InMemoryWindowList>(); });
    // A pill drawn offscreen takes no space on whatever desktop DISPLAY names.
    useRealOrStandIn(p.pillStrip, QStringLiteral("pillStrip"),
                     [](QString* error) -> std::unique_ptr<X11ScreenEdgeReservation> {
                         // DISPLAY can name a reachable X server although Qt draws elsewhere. With
                         // the platform name "offscreen", for example, null is returned here, the
                         // reason below goes to the log, and the in-memory reservation takes the
                         // slot.
                         if (QGuiApplication::platformName() != QLatin1String("xcb")) {
                             *error = QStringLiteral("the application does not draw on an X display");
                             return nullptr;
                         }
                         return X11ScreenEdgeReservation::create({}, error);
                     },
                     [] { return std::make_unique<InMemoryScreenEdgeReservation>(); });
    p.screenCapture = std::make_unique<QtScreenImageCapture>();
    // The recognizer is given the main scheduler, so it must be made after the application's
    // scheduler can be used.
    p.textRecognizer = std::make_unique<TesseractTextRecognizer>(Scheduler::main());

    p.clipboard = std::make_unique<QtClipboard>();
    p.accessibilityTrust = std::make_unique<AtSpiAccessibilityTrust>();
    p.audioInput = std::make_unique<QtAudioInput>();
    // The wake phrase has an audio input of its own. The other one belongs to the dictation's
    // audio engine, so opening or closing one does not disturb the other.
    p.wakeWordAudioInput = std::make_unique<QtAudioInput>();
    p.soundPlayers = std::make_unique<PulseSoundPlayerFactory>();
    // Kept as a function so that the constructor can ask for the key's action later and a caller
    // can put another reader in its place.
    p.triggerKeyAction = [](HotkeyType key, QString fnKeysymName) { return readTriggerKeyAction(key, std::move(fnKeysymName)); };
    return p;
}

// Builds everything in dependency order on the calling thread. The references in `dependencies`
// must outlive this object, and so must the object outlive the callbacks made here, since most of
// them capture `this` or plain pointers to members. A callback that uses a member made further
// down tests it first; moving a construction step up or down means checking which lines read that
// member directly.
LiveAppServices::LiveAppServices(Dependencies dependencies, LiveAppPlatform platform)
    : d_(std::move(dependencies))
    , platform_(std::move(platform))
    , standIns_(std::make_unique<AppDelegateStandIns>())
{
    // The slots tested here are dereferenced below without another test, so a missing one ends the
    // process at once with a clear message. Window list, screen capture, text recognizer, memory,
    // media players and the like are not in the test and get a default further down or are checked
    // where used.
    if (!platform_.listener || !platform_.modifierProbe || !platform_.workspace || !platform_.accessibility
        || !platform_.clipboard || !platform_.keySynthesizer || !platform_.accessibilityTrust || !platform_.audioInput
        || !platform_.soundPlayers)
        qFatal("LiveAppServices needs every platform form but the optional ones");
    // A caller may bring its own key monitor. Otherwise one is made over the application's events
    // with the scheduler's clock, which is why it is made here and not in `system()`.
    if (!platform_.keyEventMonitor) {
        auto keys = std::make_unique<ApplicationKeyEventMonitor>(d_.scheduler.clock());
        keys->setPopupHasTheKeys(&PopupKeys::haveTheKeysOf);
        platform_.keyEventMonitor = std::move(keys);
    }

    Scheduler& scheduler = d_.scheduler;
    const auto services = [this] { return this->services(); };
    // The build's identity is set process-wide before the services are made, so whatever they
    // report during construction already carries it.
    DiagnosticsBuildInfo build;
    build.releaseChannel = AppReleaseInfo::channelLabel;
    build.appVersion = AppReleaseInfo::currentVersionPayload();
    build.bundleVersion = AppReleaseInfo::bundleVersion();
    build.osVersion = QSysInfo::prettyProductName();
    DiagnosticsBuildInfo::setCurrent(build);
    applications_ = std::make_unique<DesktopApplications>(*platform_.workspace);

    // Capture: selection and press-time capture over the accessibility layer and the clipboard,
    // with the applications the desktop has shown so far.
    seenApplications_ = std::make_unique<RunningApplicationDirectory>(*platform_.workspace);
    // This plain pointer is captured by several lambdas below. The destructor therefore releases
    // the directory after the capture objects that ask it for applications.
    RunningApplicationDirectory* seen = seenApplications_.get();
    // The selection capture borrows four platform layers and owns none of them. It is moved into
    // the object only after all fields are set.
    SelectionCaptureServices capture;
    capture.accessibility = platform_.accessibility.get();
    capture.workspace = platform_.workspace.get();
    capture.clipboard = platform_.clipboard.get();
    capture.keySynthesizer = platform_.keySynthesizer.get();
    // The copy a synthetic Ctrl+C triggers lands within this short wait on the main thread.
    capture.waitForCopy = RunningApplicationDirectory::blockFor;
    capture.runningApplication = [seen](qint64 processIdentifier) { return seen->application(processIdentifier); };
    selectionCapture_ = std::make_unique<SelectionCapture>(std::move(capture));
    // Whether the keyboard focus of the application in front is in a text input: the resting
    // pill follows it, and text delivery takes a field focused a moment ago as evidence.
    inputFocus_ = std::make_unique<AccessibilityMonitor>(AccessibilityMonitor::Services{
        platform_.accessibility.get(), platform_.workspace.get(), &scheduler, &scheduler.clock(), SelectionCapture::ownApplicationId()});
    // The process-wide trace is shared by the press capture, the audio engine, the hotkeys, the
    // pill and the recording cycle, so their marks for one key press land in the same place.
    FnPillLatencyTrace* trace = &FnPillLatencyTrace::shared();
    // The selection, the focused text and the focused field are read on a worker with an
    // accessibility connection of its own, so that an application slow to answer never holds up
    // the keys or the pill; without the bus, here.
    CaptureReader::Services reading;
    // The reader still gets the main thread's own capture, as it has to serve the case where no
    // worker is set up.
    reading.capture = selectionCapture_.get();
    reading.workspace = platform_.workspace.get();
    reading.scheduler = &scheduler;
    if (dynamic_cast<AtspiAccessibility*>(platform_.accessibility.get())) {
        reading.worker = std::make_unique<ThreadSerialQueue>(QStringLiteral("com.ploxen.capture.accessibility"));
        // Makes the separate connection for the worker. A failure gives a null pointer, and the
        // reason in `error` is not passed on.
        reading.makeAccessibility = []() -> std::shared_ptr<Accessibility> {
            QString error;
            return AtspiAccessibility::create(QDBusConnection::sessionBus(), &error, Clock::system(), false);
        };
    }
    captureReader_ = std::make_unique<CaptureReader>(std::move(reading));
    CaptureReader* reader = captureReader_.get();
    // These are the services of a capture that reads on the spot; the block below adds the
    // worker's path only when the reader has one.
    PressTimeCapture::Services pressServices{
        platform_.workspace.get(), selectionCapture_.get(), &scheduler.clock(), QCoreApplication::applicationPid(),
        RunningApplicationDirectory::isProcessRunning, RunningApplicationDirectory::blockFor,
        [trace](const QString& event, const std::optional<QUuid>& token, const QMap<QString, QString>& details) {
            trace->log(event, token, details);
        }};
    if (reader->readsElsewhere()) {
        // The press's selection, of the application in front at the press.
        pressServices.readSelectionElsewhere = [reader](const std::optional<RunningApplicationInfo>& frontmost, SteadyTime deadline,
                                                        std::function<void(std::optional<CapturedTextSnapshot>)> done) {
            // The moment is put together before the read is handed over, so the worker looks at
            // the application that was in front at the press and not at whichever is in front when
            // its turn comes. With no application in front, `running` stays empty and `frontmost`
            // is nullopt.
            CaptureReader::Moment moment;
            if (frontmost)
                moment.running = {*frontmost};
            moment.frontmost = frontmost;
            // One slot shared by the two closures: the read writes it and the completion hands it
            // to `done`. The shared pointer keeps it alive until both are gone, and it is still
            // nullopt if the read found nothing.
            auto found = std::make_shared<std::optional<CapturedTextSnapshot>>();
            reader->readOnWorker(
                std::move(moment), deadline, [found](SelectionCapture& capture) { *found = capture.captureSelectionSnapshot(std::nullopt, false); },
                [found, done = std::move(done)] { done(*found); });
        };
        // Set only together with the worker's path; the on-the-spot capture goes without a
        // scheduler.
        pressServices.scheduler = &scheduler;
    }
    pressCapture_ = std::make_unique<PressTimeCapture>(std::move(pressServices));
    // Started as soon as it exists and stopped in the destructor before it is released, which
    // keeps its work inside the lifetime of the workspace and selection capture it borrows.
    pressCapture_->start();

    // Sounds, memory, the microphone.
    microphone_ = std::make_unique<MicrophonePermissionCoordinator>(std::make_shared<AudioInputMicrophoneAccess>(*platform_.audioInput));
    // The sound manager borrows the player factory and the clock. It is made early because timers,
    // reminders, the audio engine and the recording cycle keep plain pointers or references to it.
    SoundManager::Services sound;
    sound.players = platform_.soundPlayers.get();
    sound.clock = &scheduler.clock();
    sound.locateResource = SoundManager::locateBundledResource;
    sound_ = std::make_unique<SoundManager>(std::move(sound));

    // Countdown and work timer take the same scheduler as the rest of the application, so
    // replacing its clock moves them both.
    CountdownTimerEngine::Services countdown;
    countdown.settings = &d_.settings;
    countdown.accountScope = &d_.accountScope;
    countdown.notifications = &d_.notifications;
    countdown.scheduler = &scheduler;
    // Captures the sound manager itself and not `this`, so the pointer must stay valid for as long
    // as the timer engine can start a timer.
    countdown.playTimerStarted = [timerSounds = sound_.get()] { timerSounds->playTimerStarted(); };
    countdownTimer_ = std::make_unique<CountdownTimerEngine>(std::move(countdown));
    WorkTimerEngine::Services work;
    work.settings = &d_.settings;
    work.accountScope = &d_.accountScope;
    work.scheduler = &scheduler;
    work.playTimerStarted = [timerSounds = sound_.get()] { timerSounds->playTimerStarted(); };
    workTimer_ = std::make_unique<WorkTimerEngine>(std::move(work));
    {
        // The formatter knows neither the polisher nor the settings; these operations are all it
        // can reach. The block keeps the names local.
        NoteAutoFormatter::Operations formatting;
        formatting.polishAuto = [](QString text, PolishRequest request) -> QCoro::Task<Result<QString, QString>> {
            const PolishOutcome outcome = co_await TextPolisher::shared().polishAuto(std::move(text), std::move(request));
            // Turns the polisher's outcome into the formatter's result type. A success passes its
            // text on, and whatever went wrong becomes the same short failure text below.
            if (outcome.ok())
                co_return outcome.value();
            co_return failure(QStringLiteral("the clean-up failed"));
        };
        // The rule-based clean-up needs no model and answers at once, unlike `polishAuto`, which
        // has to be awaited.
        formatting.deterministicCleanup = [](const QString& text) {
            return TextPolisher::shared().applyDeterministicCleanup(text, true, false);
        };
        SettingsStore* store = &d_.settings;
        // Dictionary and corrections are read from the store at each use, so an edit made in the
        // settings counts for the next note without the formatter being made again.
        formatting.personalDictionary = [store] { return store->personalDictionary(); };
        formatting.personalCorrections = [store] { return store->personalCorrections(); };
        noteFormatter_ = std::make_unique<NoteAutoFormatter>(std::move(formatting), scheduler);
    }
    // The notch is passed as a function because `notchPresentation_` is made much further down;
    // until then it answers null. The other dependencies are references to objects that already
    // exist.
    reminders_ = std::make_unique<LiveReminderService>(
        LiveReminderService::Dependencies{d_.settings, d_.accountScope, scheduler, *sound_, *platform_.workspace, std::nullopt,
                                          [this]() -> TimerNotch* { return notchPresentation_.get(); }, pillAnnouncer()});

    // Shared ownership, because both the janitor's folder function and the audio engine's save
    // function hold it, and either may be the last to go. The documents folder is looked up
    // through a function, not stored.
    auto saved = std::make_shared<SavedDictationRecordings>(d_.accountScope, scheduler.clock(), [] {
        return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    });

    // The memory manager's clean-up removes only the saved recordings that neither the history
    // nor the retry cache needs.
    historyRecordings_ = std::make_unique<HistoryRecordingReferences>(d_.settings);
    // Must be made before the janitor, which receives plain pointers to this source and the
    // history's.
    retryRecordings_ = std::make_unique<RetryCacheRecordingReferences>(AudioRetryCache::shared());
    janitorQueue_ = std::make_unique<ThreadSerialQueue>(QStringLiteral("app.ploxen.recordings.janitor"));
    // The scope is asked at each clean-up, so after a change of account the janitor works in the
    // folder of the account that is current then.
    AccountDataScope* scope = &d_.accountScope;
    // A recording is kept as soon as one of the two sources names it: one that has left the
    // history but is still in the retry cache stays, and the other way round. The work runs on a
    // queue of its own, so the file system does not hold up the main thread.
    janitor_ = std::make_unique<SavedRecordingsJanitor>(
        [saved, scope] { return saved->folder(scope->current()); },
        std::vector<const RecordingReferenceSource*>{historyRecordings_.get(), retryRecordings_.get()}, *janitorQueue_,
        scheduler.clock());
    // Starts from the environment the platform brought, or from the live one. The steps below fill
    // only what is still empty, so an operation a test has put in place is left alone.
    MemoryManagerEnvironment memory = platform_.memory ? std::move(*platform_.memory) : MemoryManagerEnvironment::live();
    // Must be set before the manager is made, because the environment is moved into it.
    if (!memory.scheduler)
        memory.scheduler = &scheduler;
    // The deletion goes through the janitor and its two reference sources and so cannot bypass the
    // check of what is still needed.
    if (!memory.operations.removeUnusedRecordings)
        memory.operations.removeUnusedRecordings = [janitor = janitor_.get()] { janitor->removeUnreferencedRecordings(); };
    // Speech is made after the memory manager, so the member is tested at the call. The same goes
    // for the local models, the agent runtime, the polisher and the panels in the operations
    // below.
    if (!memory.operations.forceUnloadLocalTranscription)
        memory.operations.forceUnloadLocalTranscription = [this] {
            if (speech_)
                speech_->forceUnloadLocalTranscription();
        };
    // The on-device language models live in their worker process: their memory is the
    // application's, as the ceiling, the clean-up and the warm-up budget count it.
    if (!memory.residentBytes)
        memory.residentBytes = [this] {
            // Starts from the application's own resident memory and adds the worker's when there
            // is one. With 300 MB here and 900 MB in the worker the answer is 1200 MB. A process
            // id of 0 means no worker and skips the second read.
            quint64 bytes = ProcMemory::readResidentBytes();
            if (const qint64 worker = localLLM_ ? localLLM_->workerProcessId() : 0)
                bytes += ProcMemory::readResidentBytes(QStringLiteral("/proc/%1/statm").arg(worker));
            // For a worker with the id 4321 the figure added came from /proc/4321/statm.
            return bytes;
        };
    // The agent runtime's processes count beside the application's own.
    if (!memory.sidecarSample)
        memory.sidecarSample = [this](Duration maximumAge) {
            // Before the agent runtime exists its share is an empty sample, so the sums stay right
            // without a special case in the manager.
            if (!agentRuntime_)
                return SidecarMemorySample{};
            // `maximumAge` is passed through, so the caller decides how old a figure may be, and
            // the sampler's snapshot is reduced to the two numbers the manager needs.
            const auto sample = agentRuntime_->memorySample(maximumAge);
            return SidecarMemorySample{sample.rssMB, sample.processCount};
        };
    // The local models go on memory pressure; the routine clean-up keeps the selected one.
    if (!memory.operations.unloadAllLocalModels)
        memory.operations.unloadAllLocalModels = [this] {
            // The strong form, for memory pressure: the selected model goes too and has to be
            // loaded again at its next use.
            if (localLLM_)
                localLLM_->processor().unloadAllModels();
        };
    if (!memory.operations.unloadUnselectedLocalModels)
        memory.operations.unloadUnselectedLocalModels = [this](const QString& reason) {
            // The mild form, for routine clean-ups: it spares the model the user has selected, so
            // the next clean-up of a dictation does not wait for a load.
            if (localLLM_)
                localLLM_->processor().unloadUnselectedModelsPreservingSelection(reason);
        };
    if (!memory.operations.clearURLCache)
        memory.operations.clearURLCache = [this] {
            if (speech_)
                speech_->clearTranscriptionCache();
        };
    if (!memory.operations.pruneObsoleteSpeechModelCache)
        memory.operations.pruneObsoleteSpeechModelCache = [this] {
            if (speech_)
                speech_->pruneObsoleteSpeechModelCache();
        };
    // At rest the text rules' compiled patterns (some 7 MB) are let go; the next dictation's start
    // compiles them again in the background while the user speaks. So are the word lists'
    // everyday words (1.3 MB), which only judge the dictionary's names.
    if (!memory.operations.releaseCompiledTextPatterns)
        memory.operations.releaseCompiledTextPatterns = [this] {
            // The count is taken first, because it is what the manager is told. The prewarmer is
            // then armed again; without that the next dictation would not build the patterns in
            // the background and its transcript would pay for them.
            const std::size_t released = Regex::releaseCompiledPatterns();
            DictationTextPipelinePrewarmer::shared().rearm();
            if (polisher_)
                polisher_->letGoOfEverydayWords();
            return released;
        };
    // And the pill's note card, whose window has a QML engine of its own, once it is hidden; the
    // closed research panel's window, with its picture; and the hidden status capsule's window at
    // the notch (a QML engine of its own too), which a meeting or a countdown leaves.
    if (!memory.operations.releaseHiddenCards)
        memory.operations.releaseHiddenCards = [this] {
            // Counts what was let go. Two cards of the pill, a research panel that was released
            // and a status capsule that was not add up to 3; with no delegate or pill the cards
            // count as 0.
            OverlaySurface* pill = delegate_ ? delegate_->overlayWindow() : nullptr;
            const int cards = pill ? pill->releaseHiddenCards() : 0;
            return cards + (researchPanel_ && researchPanel_->releaseWhileHidden() ? 1 : 0)
                   + (notchCompact_ && notchCompact_->releaseWhileHidden() ? 1 : 0);
        };
    // And the QML engines' compiled views that nothing shows now (the sign-in form, the onboarding
    // pages once done) with the script objects no view holds.
    if (!memory.operations.trimQmlEngineCaches)
        memory.operations.trimQmlEngineCaches = [] { return PloxenQml::trimEngineCaches(); };
    // From here on other members may use the manager. Its operations capture `this`, so they see
    // speech, models and runtime once those are made.
    memory_ = std::make_unique<MemoryManager>(std::move(memory));
    AudioEngineServices audio;
    // The microphone closing after a dictation is the moment to free memory, but only if nothing
    // else is at work, which `relieveIfAtRest` checks.
    audio.inputClosedAtRest = [this] { relieveIfAtRest(); };
    // Gives the token of the key press that started the dictation, so the engine's marks join that
    // press in the trace. Before the hotkeys exist there is none.
    audio.currentLatencyToken = [this] { return hotkeys_ ? hotkeys_->engine().manager().currentFnPillLatencyToken() : std::nullopt; };
    audio.logLatencyMark = [trace](const QString& mark, const std::optional<QUuid>& token, const QMap<QString, QString>& details) {
        trace->log(mark, token, details);
    };
    SoundManager* soundManager = sound_.get();
    audio.playLimitWarning = [soundManager] { soundManager->playWarning(); };
    SettingsStore* settings = &d_.settings;
    // Read for each recording, so switching the setting works without making the engine again.
    audio.saveAudioRecordings = [settings] { return settings->saveAudioRecordings(); };
    // The lease goes along with the audio, so a recording is saved for the account it was made
    // under even if another one has become current since.
    audio.saveRecording = [saved](const QByteArray& wav, const AccountDataLease& owner) { return saved->save(wav, owner); };
    // The engine takes over the services but only borrows the input, the scope and the scheduler.
    // It is the dictation's recorder; meetings use another.
    audioEngine_ = std::make_unique<AudioEngine>(*platform_.audioInput, d_.accountScope, scheduler, std::move(audio));
    microphoneNames_ = std::make_unique<SystemAudioInputMonitor>(SystemAudioInputMonitor::liveServices(platform_.workspace.get()));
    LiveSpeechService::Hooks speechHooks;
    // Moves the input out of the platform, whose slot is null from here on. Nothing below may read
    // it there.
    speechHooks.input = std::move(platform_.wakeWordAudioInput);
    // The default recognizer stays in place unless the platform brings its own.
    if (platform_.wakeWordRecognizerFor)
        speechHooks.recognizerFor = platform_.wakeWordRecognizerFor;
    // These probes tell the wake phrase when to stay quiet. They are asked at run time, as the
    // delegate, the hotkeys and the meetings do not exist yet.
    speechHooks.isCapturing = [this] { return audioEngine_ && audioEngine_->isCapturing(); };
    speechHooks.isRecording = [this] { return delegate_ && delegate_->state().isRecording; };
    speechHooks.meetingRecords = [this] {
        if (!meetings_)
            return false;
        // A meeting that is still getting ready counts as one that records, so the wake phrase
        // does not listen again in between. The `changed` handler of the meetings uses the same
        // pair.
        const MeetingRecordingViewModel& meeting = meetings_->viewModel();
        return meeting.isRecording() || meeting.isPreparingToRecord();
    };
    // A command that only waits for the user's answer to its question is no processing: the wake
    // phrase listens meanwhile, as the keys are taken.
    speechHooks.isProcessing = [this] {
        // Two conditions: something is being processed, and the processing watchdog is not held. A
        // command that waits for the user's answer holds the watchdog, so although the first is
        // true the result is false.
        return hotkeys_ && hotkeys_->engine().manager().isProcessing() && !(delegate_ && delegate_->cycleControl().isProcessingWatchdogHeld());
    };
    speechHooks.markActivity = [this] { memory_->markActivity(); };
    // The hooks are moved in. Later steps read the provider registry from this service, so it has
    // to come before the settings pages, the meetings and the account's connections.
    speech_ = std::make_unique<LiveSpeechService>(*microphoneNames_, d_.settings, d_.accountScope, scheduler, d_.environment,
                                                  std::move(speechHooks));
    MemoryManager* memoryManager = memory_.get();
    // The model stack asks for memory figures at most five seconds old before it warms up a model
    // unasked. It captures the manager's pointer, which is why the memory manager has to exist
    // already.
    localLLM_ = std::make_unique<LocalLLMRuntimeStack>(d_.settings, scheduler, d_.environment, [memoryManager] {
        const RuntimePressureSnapshot pressure = memoryManager->runtimePressureSnapshot(std::chrono::seconds(5));
        return LocalLLMMemorySnapshot{pressure.backgroundPrewarmRefusalReason(), pressure.appRSSMB, pressure.sidecarRSSMB};
    });
    // Set after construction, since the answer depends on the delegate, which arrives with
    // `attach`; until then nothing counts as recording.
    localLLM_->setRecordingProbe([this] { return delegate_ && delegate_->state().isRecording; });
    LiveAssistantMemory::useLocalModel(localLLM_->processor());
    checkInHeartbeat_ = LiveAssistantCheckInHeartbeat::make(d_.settings, LiveAssistantMemory::store(), scheduler);
    noteCapture_ = std::make_unique<LiveNoteCaptureServices>(d_.settings, *platform_.workspace, localLLM_->processor());
    // The store keeps a plain pointer. The destructor sets it back to null before the services it
    // points to can go.
    d_.settings.setNoteCaptureServices(noteCapture_.get());
    // Borrows the local model processor made above. The memory manager later asks this object to
    // let go of its word lists.
    polisher_ = std::make_unique<LiveTextPolisher>(scheduler, d_.settings, &localLLM_->processor(), ProxyClient::shared(),
                                                   *platform_.workspace);
    // Takes the players the platform brought, else those found through MPRIS. The shared pointer
    // lets the caller keep a hold on its own.
    std::shared_ptr<MediaPlayers> players = platform_.mediaPlayers;
    if (!players)
        players = std::make_shared<MprisMediaPlayers>();
    // Both switches are read together at the moment of a recording, so a change in the settings
    // counts from the next one on.
    media_ = std::make_unique<MediaController>(std::move(players), [settings] {
        return MediaController::Settings{settings->pauseMusicAndSpotifyDuringRecording(), settings->pauseBrowserAudioDuringRecording()};
    });

    // Trigger keys, permission prompts.
    LiveHotkeyService::Platform keys;
    // The hotkey service only borrows these layers. The destructor releases it before the press
    // capture it reports to.
    keys.listener = platform_.listener.get();
    keys.modifierProbe = platform_.modifierProbe.get();
    keys.workspace = platform_.workspace.get();
    keys.keyEventMonitor = platform_.keyEventMonitor.get();
    keys.pressCapture = pressCapture_.get();
    keys.accessibilityTrust = platform_.accessibilityTrust.get();
    keys.microphone = microphone_.get();
    keys.latencyTrace = trace;
    PressTimeCapture* press = pressCapture_.get();
    // Forwards the application last seen in front to the press capture, which is later asked where
    // text should go.
    keys.updateLastKnownExternalApp = [press](const RunningApplicationInfo& app, const QString& reason) {
        press->updateLastKnownExternalApp(app, reason);
    };
    // The launch warning reads the key the listener hears, as the setup's check does; asked only
    // while Fn is the trigger key.
    if (platform_.triggerKeyAction) {
        // Copies the reader, so the lambda does not depend on the platform slot. The key symbol is
        // read from the settings at each question and follows a change of the key.
        const auto read = platform_.triggerKeyAction;
        keys.fnSystemActionReader = [read, settings] { return read(HotkeyType::fn, settings->fnKeysymName()); };
    }
    // Needs the press capture and the microphone coordinator made above. The delegate is given to
    // it in `attach`.
    hotkeys_ = std::make_unique<LiveHotkeyService>(scheduler, d_.settings, std::move(keys), services);
    SettingsStore* feedbackSettings = &d_.settings;
    // Registered with a process-wide manager while capturing `this`, so the destructor has to
    // clear it. The snapshot is built only when feedback asks for one.
    FeedbackManager::shared().setDiagnosticsSources([this] { return feedbackDiagnosticsSnapshot(); },
                                                    [feedbackSettings] { return feedbackSettings->lastTranscriptText(); });

    // The runtime health file and its heartbeat guards.
    healthQueue_ = std::make_unique<ThreadSerialQueue>(QStringLiteral("app.ploxen.runtime-health"));
    // The processor's address is captured below, so this line must come after the local model
    // stack has been made.
    LocalLLMProcessor* localModelRuntime = &localLLM_->processor();
    // The monitor gets functions and references instead of finished values, because the delegate
    // and the agent runtime come later. Its file work goes to the queue made just above.
    health_ = makeLiveRuntimeHealthMonitor(LiveRuntimeHealthSources{
        scheduler, *healthQueue_, d_.settings, *hotkeys_, services, [this] { return delegate_.data(); }, d_.environment,
        [localModelRuntime](LocalLLMModel model) { return localModelRuntime->status(model); },
        [this](Duration maximumAge) {
            // Gives an empty snapshot until the runtime is made, so an early report simply shows
            // no runtime processes.
            return agentRuntime_ ? agentRuntime_->memorySample(maximumAge) : AgentProcessMemorySampler::Snapshot{};
        }});

    // Text delivery into the focused application: the clipboard and keystrokes of this desktop,
    // AT-SPI for the target's text, the trigger key's capture for where text should go.
    if (dynamic_cast<QtClipboard*>(platform_.clipboard.get()))
        primarySelection_ = std::make_unique<QtClipboard>(QClipboard::Selection);
    // The same directory as `seen`, under the name the delivery's lambda captures.
    RunningApplicationDirectory* running = seenApplications_.get();
    // The summary writer's guides run over the text command runner's lanes.
    ResearchSummaryService::installHowToRunner([](ResearchSummaryService::HowToPrompt prompt) -> QCoro::Task<ResearchSummaryService::Reply> {
        // The job is filled from the prompt alone. The lambda captures nothing, so it does not
        // depend on the lifetime of this object although it is installed process-wide.
        TextCommandRunner::PromptJob job;
        job.kind = TextCommandKind::howTo;
        job.executionPolicy = TextCommandExecutionPolicy::cloudFirstLongForm;
        job.deliveryTarget = DeliveryTarget::assistantChat;
        job.systemPrompt = prompt.system;
        job.userPrompt = prompt.user;
        // The local route receives the same user prompt as the cloud, so a fallback answers the
        // same question.
        job.localInputText = prompt.user;
        job.localTask = LLMTaskType::complex;
        job.temperature = 0.2;
        job.maxTokens = prompt.maxTokens;
        job.jsonMode = true;
        job.sanitizationMode = TextCommandSanitizationMode::passthrough;
        // A quick acceptance test for the runner: "Sorry, no answer" has no braces and is turned
        // down, a reply with an object passes. It does not parse the JSON; that is left to whoever
        // reads the reply.
        std::function<bool(const QString&)> holdsAnObject = [](const QString& output) {
            return output.contains(QLatin1Char('{')) && output.contains(QLatin1Char('}'));
        };
        const TextCommandOutcome outcome = co_await TextCommandRunner::shared().runPrompt(std::move(job), std::move(holdsAnObject));
        // The runner's error is reduced to its description, since the summary writer's reply
        // carries text only.
        if (!outcome.ok())
            co_return ResearchSummaryService::Reply(failure(outcome.error().description));
        // A reply of nothing but spaces is trimmed to empty and reported as an invalid response,
        // not returned as an empty guide.
        const QString output = outcome.value().cleanOutput.trimmed();
        if (output.isEmpty())
            co_return ResearchSummaryService::Reply(failure(description(ResearchSummaryError::invalidResponse)));
        co_return ResearchSummaryService::Reply(output);
    });
    // Captures the hotkey service, the press capture, the polisher and the sound manager by
    // pointer, so it has to be released before the first two; the destructor keeps to that order.
    // The correction feedback reaches the hint banner through `this`, as the banner is made later.
    delivery_ = std::make_unique<LiveTextDelivery>(LiveTextDelivery::Dependencies{
        d_.settings, d_.notifications, scheduler, *platform_.accessibility, *platform_.workspace, *platform_.clipboard,
        primarySelection_.get(), platform_.keySynthesizer.get(), *selectionCapture_,
        [running](qint64 processIdentifier) { return running->application(processIdentifier); },
        [press] { return press->preferredExternalAppForInjection(); },
        [hotkeys = hotkeys_.get()]() -> HotkeyManager* { return &hotkeys->engine().manager(); }, d_.environment,
        &d_.accountScope, [this](const LearnedCorrection& pair) {
            LiveDictionaryPage::showCorrectionSuggestionFeedback(
                pair, d_.notifications, d_.settings,
                [this](const QString& text, double seconds, const QString& actionTitle, std::function<void()> onAction) {
                    hintBanner_->show(text, seconds, actionTitle, std::move(onAction));
                });
        },
        [polisher = polisher_.get()] { polisher->prewarmManagedCloudCredentials(); }, &latencyTelemetry(),
        [sound = sound_.get()] { sound->playAISearchResult(); }, inputFocus_.get()});
    // What is on screen, for commands about it: the work application's window and the text the
    // display shows.
    if (!platform_.windowList)
        platform_.windowList = std::make_unique<InMemoryWindowList>();
    // The summary workspace, its window made when the first document arrives.
    summaryWorkspace_ = std::make_unique<LiveSummaryWorkspace>(LiveSummaryWorkspace::Dependencies{
        d_.accountScope, scheduler, *platform_.clipboard, platform_.workspace.get(), std::move(platform_.summaryWorkspaceFactory),
        [this](const RunningApplicationInfo& application, std::function<void(bool)> done) {
            // The callback is answered on both paths: by the injector after the paste, or with
            // false when there is no delivery, so the workspace does not wait for a result that
            // cannot come.
            if (delivery_)
                delivery_->injector().pasteCurrentClipboard(application, std::move(done));
            else
                done(false);
        },
        [this](const QString& text, double seconds) {
            // The banner is made further down; a message before that is dropped.
            if (hintBanner_)
                hintBanner_->show(text, seconds);
        },
        [](const QUrl& url) { QDesktopServices::openUrl(url); }, platform_.windowList.get(), &LiveConnectors::manager(AuthManager::shared())});
    // The three optional screen layers are filled before the next lines, which take their
    // addresses or dereference them. The in-memory ones have nothing to show, so commands about
    // the screen simply find nothing.
    if (!platform_.screenCapture)
        platform_.screenCapture = std::make_unique<InMemoryScreenImageCapture>();
    if (!platform_.textRecognizer)
        platform_.textRecognizer = std::make_unique<InMemoryTextRecognizer>();
    // Given a test for the application's own windows, so that a question about the screen is about
    // the user's work and not about the pill or a panel of ours.
    windowScreenshots_ = std::make_unique<WindowScreenshotCapture>(
        WindowScreenshotCaptureServices{platform_.workspace.get(), platform_.windowList.get(), &SelectionCapture::isPloxen});
    // Joins the two screen layers, picture and text recognition, behind one object that both the
    // agent's routes and the spoken commands use.
    screenText_ = std::make_unique<TuskelScreenTextCapture>(*platform_.screenCapture, *platform_.textRecognizer);
    // Made before the calendar service, which keeps a reference to it.
    calendarBrowser_ = std::make_unique<DesktopBrowserLauncher>();
    calendar_ = std::make_unique<LiveCalendarService>(LiveCalendarService::Dependencies{
        d_.settings.defaults(), Clock::system(), *calendarBrowser_, QStandardPaths::writableLocation(QStandardPaths::AppDataLocation),
        &LiveConnectors::manager(AuthManager::shared())});
    // The assistant's actions are reached through static functions, so the objects they work on
    // are lent here and withdrawn in the destructor. The work timer, the calendar and the
    // countdown must exist by now.
    LiveAssistantActions::use(
        {&d_.settings, &d_.accountScope, workTimer_.get(), &calendar_->service(), &LiveAssistantMemory::store(), countdownTimer_.get()});
    // Made now, not when the chat is first shown: a card whose event was saved just before the
    // application died is kept as done as soon as its account loads.
    LiveAssistantMemory::turns();
    // Collects what the agent may reach in this application. The fields are set one after another
    // and then moved into the routes, so anything added later than that move would have no effect.
    LiveAgentLoopbackRoutes::Services loopback{d_.settings, ProxyClient::shared(), Clock::system(), QDir::homePath(),
                                               QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)};
    loopback.clipboard = platform_.clipboard.get();
    loopback.selection = selectionCapture_.get();
    loopback.workspace = platform_.workspace.get();
    // The browser's page is read on the capture reader's worker, never here.
    loopback.reader = captureReader_.get();
    loopback.scheduler = &Scheduler::main();
    // What the user copied in the file manager counts as its selection, for the agent's route as
    // for the spoken commands.
    if (platform_.clipboard) {
        // Made before its pointer is handed to the routes below, and used again for the completion
        // hand-offs in `buildRecordingCycle`.
        fileSelection_ = std::make_unique<ClipboardFileSelection>(*platform_.clipboard, Clock::system());
        // Starts following the application's clipboard now, so a copy of files made before the
        // first question is already known.
        fileSelection_->watchApplicationClipboard();
    }
    loopback.fileSelection = fileSelection_.get();
    loopback.screenText = screenText_.get();
    loopback.recognizer = platform_.textRecognizer.get();
    loopback.calendar = &calendar_->service();
    loopback.http = &HttpClient::shared();
    // The local model may answer for the routes too; it is borrowed from the stack made earlier.
    loopback.localModel = &localLLM_->processor();
    // Lends the assistant the desktop's capture, delivery and reader. The destructor takes all of
    // this back before any of the objects is released.
    LiveAssistantMemory::useDesktop(
        {selectionCapture_.get(), pressCapture_.get(), platform_.workspace.get(), delivery_.get(), &Scheduler::main(), captureReader_.get()});
    // Both the controller and its panel are lent and set back to null in the destructor.
    LiveAssistantMemory::useSummaryWorkspace(&summaryWorkspace_->controller(), &summaryWorkspace_->panel());
    // The knowledge index learns the account's items as they are now before each search, and
    // forgets a connector's items when its link goes away.
    ConnectorManager& connectors = LiveConnectors::manager(AuthManager::shared());
    // Registered before the search below is put together, so its first use already knows the
    // connectors.
    LiveAssistantKnowledge::useConnectors(&connectors);
    // Wraps the plain index search in a step that first brings the account's items up to date.
    // Without it a search would miss what the user has just written.
    loopback.searchKnowledge = LiveAssistantKnowledge::seededSearch(
        LiveAssistantKnowledge::retrieval(), AccountDataScope::shared(),
        LiveAssistantMemory::knowledgeSearch(LiveAssistantMemory::knowledgeIndex(), AccountDataScope::shared(), LiveAssistantMemory::knowledgeResolver()));
    loopback.connectors = &connectors;
    // The runtime needs the routes at its construction and the routes need the runtime for this
    // search. The circle is broken by looking the runtime up at the call; before it exists the
    // agent gets a failure with a reason.
    loopback.runFileSearch = [this](QString query) -> QCoro::Task<Result<QList<AgentStep>, QString>> {
        if (!agentRuntime_)
            co_return failure(QStringLiteral("the agent runtime is not set up."));
        // The query is taken by value and moved on, so the text lives in the coroutine and not in
        // the caller while the search is awaited.
        co_return co_await agentRuntime_->runFileSearch(std::move(query));
    };
    // Made before the agent runtime, which is given a plain pointer to it and starts and stops it
    // with its launches.
    agentLoopback_ = std::make_unique<LiveAgentLoopbackRoutes>(std::move(loopback));
    // With the agent runtime on, its call-back interface is there from the start; the runtime
    // manager listens again (with that launch's token) before each launch.
    if (d_.environment.value(QStringLiteral("TUSKEL_ENABLE_LOCAL_AGENT_RUNTIME")) == QLatin1String("1")
        && d_.settings.proModeEnabled.get())
        agentLoopback_->listen(TuskelLocalAgentAuth::sharedToken(),
                               AgentRuntimeLaunch::configuredPorts(d_.environment, d_.settings.proModeAgentURL.get()).localAPI);
    // Model clean-up after transcription, delivered through the same entry.
    postTranscription_ = std::make_unique<LivePostTranscription>(
        LivePostTranscription::Dependencies{d_.settings, *delivery_, latencyTelemetry(), nullptr, [this](const QString& word) {
                                                // The callbacks in this list name members made
                                                // further down, such as the automation, the shell,
                                                // the timer presentation and the notch. They test
                                                // them at the call, so a transcript finished very
                                                // early skips the effect and does no harm.
                                                if (automation_)
                                                    automation_->writeQAAutomationStatusIfNeeded(word);
                                            },
                                            [this](const QString& text) {
                                                // Passes along whether the delivery is only
                                                // recording its output for automation; without a
                                                // delivery that is false.
                                                if (automation_)
                                                    automation_->writeQAAutomationCapturedOutputIfNeeded(text, delivery_ && delivery_->isAutomationRecording());
                                            },
                                            &scheduler, selectionCapture_.get(), press, platform_.workspace.get(), &d_.accountScope,
                                            [this](const std::optional<QUuid>& noteId) {
                                                if (shell_)
                                                    shell_->windowNavigation().openNotes(noteId);
                                            },
                                            [this] {
                                                if (shell_)
                                                    shell_->windowNavigation().openReminders(std::nullopt);
                                            },
                                            // A spoken command's timer page: beside the user's field, without its keyboard.
                                            [this] {
                                                if (shell_)
                                                    shell_->openSettings(WindowService::Presentation::withoutTheKeyboard);
                                            },
                                            [this] { d_.notifications.post(QString(AppNotifications::showWorkTimer)); },
                                            [this] {
                                                if (timerPresentation_)
                                                    timerPresentation_->refreshWorkTimerUI();
                                            },
                                            [this] {
                                                if (sound_)
                                                    sound_->playNoteSaved();
                                            },
                                            [this] {
                                                if (sound_)
                                                    sound_->playError();
                                            },
                                            [this](bool force) {
                                                if (notchPresentation_)
                                                    notchPresentation_->cancelAndHide(force);
                                            },
                                            platform_.clipboard.get(), screenText_.get(), windowScreenshots_.get(), &localLLM_->processor(),
                                            [this]() -> NotchPresentationCoordinator* { return notchPresentation_.get(); },
                                            captureReader_.get()});
    // Set after both objects exist. The answer panel asks the delivery for this workspace when the
    // user wants an answer opened there.
    delivery_->setSummaryWorkspace(&summaryWorkspace_->controller());
    postTranscription_->setSummaryWorkspace(&summaryWorkspace_->controller(), &summaryWorkspace_->panel());

    // Tray, windows, updates.
    UpdateManager& updates = platform_.updates ? *platform_.updates : UpdateManager::shared();
    // Captured by the shell to ask whether the first-run setup holds the permission prompts.
    LiveHotkeyService* hotkeys = hotkeys_.get();
    // The shell gets factories for its windows and tray item and makes them when needed. A main
    // window controller factory is added further down, once its pages can be described.
    shell_ = std::make_unique<LiveShellService>(LiveShellService::Dependencies{
        scheduler, d_.notifications, d_.settings, updates, services, platform_.statusItemFactory, platform_.popoverFactory,
        platform_.settingsWindowFactory, platform_.meetingWindowFactory,
        [hotkeys] { return hotkeys->promptGate().isOnboardingPromptOwnerActive(); }, platform_.workspace.get()});
    shell_->setSummaryPanel(&summaryWorkspace_->panel());

    // The timer pill at the notch, its expanded card, the countdown-finished card, and the
    // presentation that keeps them and the tray's timer entries up to date.
    timerPanelPointer_ = std::make_unique<X11GlobalPointerMonitor>();
    // A pointer monitor of its own, as the popup and the timer card can be open at different times
    // and each controls when it watches for clicks elsewhere.
    countdownPopupPointer_ = std::make_unique<X11GlobalPointerMonitor>();
    // Gets the shared layout at the top of the screen, so the card keeps clear of the other
    // surfaces there.
    timerPanel_ = std::make_unique<NotchTimerPanelController>(
        NotchTimerPanelController::Services{timerPanelPointer_.get(), {}, &TopOfScreenLayout::shared()});
    // The one presenter at the notch: its compact capsule, the timer card and research panel below
    // it, and the command hint banner, reached through its operation for it.
    hintBanner_ = std::make_unique<CommandHintBanner>(d_.scheduler, &TopOfScreenLayout::shared());
    // Shares the layout object with the banner and the panels. The memory manager may release its
    // window while it is hidden.
    notchCompact_ = std::make_unique<NotchCompactController>(NotchCompactController::Services{{}, &TopOfScreenLayout::shared()});
    {
        // The coordinator sees the panels only through the functions collected here. The block
        // fills them first and makes the coordinator at its end, because the struct is moved into
        // it.
        NotchPresentationCoordinator::Services notch;
        notch.compact = notchCompact_.get();
        notch.scheduler = &scheduler;
        NotchTimerPanelController* timerPanel = timerPanel_.get();
        notch.timerPanelVisible = [timerPanel] { return timerPanel->isVisible(); };
        notch.closeTimerPanel = [timerPanel](bool animated) { timerPanel->close(animated); };
        notch.showTimerPanel = [timerPanel](const QString& name, NotchTimerMode mode, WorkTimerState state, double seconds,
                                            std::optional<QRectF> source, auto onPause, auto onResume, auto onStop, auto onDidClose) {
            // The four callbacks are moved on in the order pause, resume, stop, close; swapping
            // two of them would compile and act on the wrong button.
            timerPanel->showIfNeeded(name, mode, state, seconds, source, std::move(onPause), std::move(onResume), std::move(onStop),
                                     std::move(onDidClose));
        };
        // Without the reminder service nothing is due, so the notch is free for other content.
        notch.hasActiveReminder = [this] { return reminders_ && reminders_->dueAlerts().activeReminder().has_value(); };
        notch.banner = hintBanner_.get();
        // Said through the pill's notices, which a screen reader hears whatever has the keyboard.
        notch.announce = pillAnnouncer();
        // The introduction asks the store whether the setup is complete at the time it wants to
        // play, not now. Its sound goes through `this`, with a test.
        launchIntro_ = std::make_unique<NotchLaunchIntroController>(NotchLaunchIntroController::Services{
            [settings = &d_.settings] { return settings->hasCompletedOnboarding(); }, false,
            [this] {
                if (sound_)
                    sound_->playStartupSound();
            },
            {}, &TopOfScreenLayout::shared()});
        notch.intro = launchIntro_.get();
        // Kept as a member because the pill's status sequencer also asks whether it is visible.
        notchAgent_ = std::make_unique<NotchAgentWorkingController>();
        NotchAgentWorkingController* agentPanel = notchAgent_.get();
        notch.showAgentPanel = [agentPanel] { agentPanel->show(); };
        notch.updateAgentStep = [agentPanel](const NotchProgressPhase& phase, const QString& text) { agentPanel->updateStep(phase, text); };
        notch.hideAgentPanel = [agentPanel] { agentPanel->hide(); };
        notch.agentPanelVisible = [agentPanel] { return agentPanel->isVisible(); };
        // Must exist before the panel made in the next line, which takes its address.
        researchPanelPointer_ = std::make_unique<X11GlobalPointerMonitor>();
        researchPanel_ = std::make_unique<NotchResearchPanelController>(NotchResearchPanelController::Services{researchPanelPointer_.get()});
        clarificationPanel_ = std::make_unique<ResearchClarificationPanelController>(ResearchClarificationPanelController::Services{});
        // Makes the panel known process-wide. From then on the answer panel finds it through
        // `installed()` and shows answers there instead of in the text panel.
        NotchResearchPanelController::install(researchPanel_.get());
        ResearchClarificationPanelController::install(clarificationPanel_.get());
        NotchResearchPanelController* researchPanel = researchPanel_.get();
        ResearchClarificationPanelController* clarification = clarificationPanel_.get();
        notch.showResearchPanel = [researchPanel](const NotchPresentationCoordinator::ResearchPanelRequest& request) {
            // The request is built from the outcome first; the frame it grows from and the close
            // callback belong to this one presentation and are added afterwards.
            NotchResearchPanelController::Request shown = NotchResearchPanelController::Request::fromOutcome(request);
            shown.sourceFrame = request.sourceFrame;
            shown.onDidClose = request.onDidClose;
            researchPanel->show(std::move(shown));
            // Answers whether the panel really shows, so the coordinator does not count a panel
            // that declined to open.
            return researchPanel->isVisible();
        };
        notch.researchPanelVisible = [researchPanel] { return researchPanel->isVisible(); };
        // A cancelled research, an account change or sleep also ends a clarification that waits.
        notch.closeResearchPanel = [researchPanel, clarification](bool animated) {
            // The waiting clarification is ended first, so its question gets its cancellation
            // before the panel goes. It runs even when the panel itself is not open.
            clarification->cancelPending(QStringLiteral("research closed"));
            researchPanel->close(animated);
        };
        notch.dismissResearchPanel = [researchPanel, clarification] {
            // The same two steps for another cause. The reason text lets the log tell a new
            // command from closed research.
            clarification->cancelPending(QStringLiteral("new command"));
            researchPanel->dismissForNewCommand();
        };
        // All operations must be set by now. What asked for the notch through `this` before this
        // line got null.
        notchPresentation_ = std::make_unique<NotchPresentationCoordinator>(std::move(notch));
        // Installed process-wide, so the banner is reached through the one presenter at the notch
        // and not past it.
        CommandHintBannerService::install(notchPresentation_.get());
        // Does nothing in an ordinary run. It comes after the panel and the coordinator because
        // the preview uses both.
        scheduleResearchMapPreviewQAIfRequested();
    }
    // Captured by the popup to play its alarm. Starting and stopping name the same loop owner, so
    // closing the popup ends the countdown's loop and not one started for another owner.
    SoundManager* alarms = sound_.get();
    countdownPopup_ = std::make_unique<CountdownAuroraPopupController>(CountdownAuroraPopupController::Services{
        [alarms] { alarms->playLoop(QStringLiteral("timerAlarm"), SoundManager::LoopOwner::countdownDue); },
        [alarms] { alarms->stopLoop(SoundManager::LoopOwner::countdownDue); }, countdownPopupPointer_.get(), {},
        &TopOfScreenLayout::shared(), pillAnnouncer()});
    {
        // The engines are passed as functions, the popup, the notch and the sounds as plain
        // pointers. All of them have to exist before this block.
        TimerPresentation::Services timers;
        timers.countdown = [this] { return countdownTimer_.get(); };
        timers.work = [this] { return workTimer_.get(); };
        timers.scheduler = &scheduler;
        // Takes the time from the scheduler's wall clock, so the displayed remaining time and the
        // timers run on the same clock, also in a test that moves it.
        timers.now = [clock = &scheduler.clock()] { return Date::fromDateTime(clock->wallNow()); };
        timers.popup = countdownPopup_.get();
        timers.notch = notchPresentation_.get();
        timers.sounds = sound_.get();
        timers.toast = [this](const QString& message) {
            // Two things can be missing here, the delegate before `attach` and its pill; in either
            // case the message is dropped.
            if (delegate_ && delegate_->overlayWindow())
                delegate_->overlayWindow()->showToast(message, std::nullopt);
        };
        timers.isRecording = [this] { return delegate_ && delegate_->state().isRecording; };
        timers.workTimerEnabled = [settings = &d_.settings] { return settings->enableWorkTimer(); };
        timers.updateMenuItems = [this] {
            // The shell already exists, but it goes away before this presentation in the
            // destructor, so the test stays needed.
            if (shell_)
                shell_->applyWorkTimerMenu();
        };
        timerPresentation_ = std::make_unique<TimerPresentation>(std::move(timers));
        // Joined to the engines only after the presentation is complete, so a change reported at
        // once finds its services in place.
        timerPresentation_->observe(*countdownTimer_, *workTimer_);
    }

    // The recording pill and the status words the delegate puts on it.
    pillStatus_ = std::make_unique<PillStatusSequencer>(pillStatusOperations(), scheduler);
    PillStatusSequencer* pillStatus = pillStatus_.get();
    // The consent alert a native tool action waits for.
    toolConfirmation_ = std::make_unique<QuickNativeToolConfirmation>();
    // The surfaces at the top are placed as though the pill's strip were not there.
    TopOfScreenLayout::shared().setPillStrip(platform_.pillStrip.get());
    AccessibilityMonitor* inputFocus = inputFocus_.get();
    // The function does not run now but each time a pill is made, and fills in that pill's
    // services. What it captures by pointer must therefore outlive the last pill.
    pillOverlays_ = std::make_unique<PillOverlayFactory>([this, settings, trace, pillStatus, inputFocus](OverlayWindow::Services& pill) {
        pill.scheduler = &d_.scheduler;
        // The pill owns the one focus monitor for its life: it installs the callback and starts
        // it when made, and stops it when it goes.
        pill.startInputFocusMonitoring = [inputFocus](std::function<void(bool focused)> report) {
            // The callback goes in before the monitor starts. The other way round, a first report
            // made by the start would have nobody to go to.
            inputFocus->onInputFieldFocusChanged = std::move(report);
            inputFocus->startMonitoring();
        };
        pill.stopInputFocusMonitoring = [inputFocus] { inputFocus->stopMonitoring(); };
        // The same strip the layout at the top of the screen was told about above, so the pill
        // reserves what the layout leaves out of account.
        pill.topStrip = platform_.pillStrip.get();
        pill.idlePillAutoHideMinutes = [settings] { return settings->idlePillAutoHideMinutes(); };
        // Lets the pill's marks join the trace of the key press that opened it.
        pill.currentLatencyToken = [this] {
            return hotkeys_ ? hotkeys_->engine().manager().currentFnPillLatencyToken() : std::nullopt;
        };
        pill.logLatencyMark = [trace](const QString& mark, const std::optional<QUuid>& token, const QMap<QString, QString>& details) {
            trace->log(mark, token, details);
        };
        pill.noteFirstTokenVisible = [this] { latencyTelemetry().noteFirstTokenVisible(); };
        // The sequencer gets ready before the processing pill is shown, so that words left from an
        // earlier state do not appear on it.
        pill.willShowProcessingPill = [pillStatus] { pillStatus->prepareForProcessingPill(); };
        pill.canPresentStartupWarmupStatus = [pillStatus] { return pillStatus->canPresentStartupWarmupStatus(); };
        pill.completeStartupWarmupStatusFlow = [pillStatus](bool showReadyState) {
            pillStatus->completeStartupWarmupStatusFlow(showReadyState);
        };
        pill.cancelStartupWarmupStatusFlow = [pillStatus](const QString& reason) { pillStatus->cancelStartupWarmupStatusFlow(reason); };
    });
    // Made without state to work on; `attach` gives it the delegate's dictation state.
    researchSession_ = std::make_unique<ResearchUISession>(researchSessionOperations(), d_.scheduler);
    // The application's own light or dark look, as last chosen.
    PloxenAppearance::apply(PloxenAppearance::storedLightModeEnabled(*d_.accountScope.defaultsDomain().standard()));
    // No usable microphone: the pill shakes with its permission hint, and the remedy, too long
    // for the pill, goes out once as a tray message.
    LiveShellService* shell = shell_.get();
    // The status passed in is not used, as the same remedy fits whatever the cause. The pill and
    // the tray are told separately, so the message still arrives when one of them is missing.
    audioEngine_->setMicrophoneUnavailableHandler([this, shell](MicrophoneAuthorizationStatus) {
        const QString remedy = microphoneUnavailableHint();
        if (delegate_ && delegate_->overlayWindow())
            delegate_->overlayWindow()->showPermissionHint(PermissionIssueKind::microphoneMissing, remedy);
        // Not all desktops have a tray, so there may be no item to speak through.
        if (StatusItem* item = shell->menuBarController().statusItem())
            item->showMessage(QStringLiteral("Ploxen"), remedy);
    });

    // The settings store's handles reach the real managers from now on.
    LiveSettingsTargets::registerSound(sound_.get());
    // Like the sound registration above it, this stores a plain pointer process-wide, and the
    // destructor sets it back to null.
    LiveSettingsTargets::registerMemoryManager(memory_.get());
    LiveSettingsTargets::registerLocalLLM(&localLLM_->processor());
    // A dictation whose key waits for the keyring's window is not stalled while the user answers it.
    LiveSettingsTargets::registerUserAnswerWait([this]() -> std::function<void()> {
        // Runs when a wait for the user begins and finds the dictation that is current then. What
        // it returns is called when the user has answered.
        const std::optional<DictationCycleID> cycle = delegate_ ? delegate_->state().currentDictationCycleID : std::nullopt;
        // With no dictation going on there is no watchdog to hold, and the empty function tells
        // the caller there is nothing to release.
        if (!cycle)
            return {};
        QPointer<AppDelegate> delegate(delegate_);
        // The hold starts in the capture, as soon as this lambda is made, not when it is called.
        // Calling it lets the watchdog run again, provided the delegate is still there.
        return [delegate, resume = delegate_->cycleControl().holdProcessingWatchdog(*cycle)] {
            // The state the hold changes goes with the delegate.
            if (delegate)
                resume();
        };
    });

    // The account: session restore, sign-in callbacks, the sign-in window.
    const QProcessEnvironment environment = d_.environment;
    // Captured as a pointer by the account's lambda below, which reads the last transcript only
    // when feedback is written.
    SettingsStore* settingsStore = &d_.settings;
    // Has to follow the shell, whose tray item tells the sign-in window where to open. It comes
    // before the settings pages, the meetings and the onboarding, which borrow its manager.
    account_ = std::make_unique<LiveAccountService>(LiveAccountService::Dependencies{
        AuthManager::shared(), d_.notifications,
        [environment] { return environment.value(QAAutomationAutorunPolicy::kMasterSwitch) == QLatin1String("1"); },
        [shell]() -> std::optional<QRect> {
            // Gives the place of the tray icon, or nothing when there is no item or it has no
            // button, in which case the account service has to place its window without it.
            StatusItem* item = shell->menuBarController().statusItem();
            return item && item->hasButton() ? item->anchorGeometry() : std::nullopt;
        },
        [settingsStore] { return settingsStore->lastTranscriptText(); }, nullptr,
        [shell] { return shell->isMainWindowVisible(); }});
    // The settings modal's pages, over the live store, providers, local models and account.
    LiveSettingsModal::Dependencies settingsModal{d_.notifications, d_.scheduler, d_.settings,
                                                  d_.accountScope.defaultsDomain().standard(), updates};
    // The pages get pointers to the live objects. They are set one by one up to `agent` below, and
    // only then are the pages made from the struct.
    settingsModal.providers = &speech_->registry();
    settingsModal.localModels = &localLLM_->processor();
    settingsModal.account = &account_->manager();
    settingsModal.hotkeys = &hotkeys_->engine().manager();
    settingsModal.clipboard = platform_.clipboard.get();
    settingsModal.wakeWordProblem = &speech_->wakeWordListeningProblem();
    // Has to follow the loopback routes and the local models. From here on the probes and searches
    // set up earlier, which tested for it, find a runtime.
    agentRuntime_ = std::make_unique<LiveAgentRuntime>(d_.settings, d_.scheduler, &localLLM_->processor(), d_.environment,
                                                       agentLoopback_.get(), LiveAssistantMemory::agentConversations());
    // Both this and the next registration are withdrawn in the destructor, before the runtime can
    // go.
    LiveAssistantMemory::useAgentRuntime(agentRuntime_.get());
    LiveAssistantActions::useAgentRuntime(agentRuntime_.get());
    // The notch shows the agent at work while it runs a user's request, spoken or typed.
    agentRuntime_->setWorkingPresentation(
        {[this] {
             // The notch can be absent while the object is being taken apart, so the test is kept
             // although the coordinator already exists here.
             if (notchPresentation_)
                 notchPresentation_->showAgentWorking();
         },
         [this](const NotchProgressPhase& phase, const QString& text) {
             // Each streamed step replaces what the agent panel says; it does not open the panel
             // by itself, as that is the job of the function before it.
             if (notchPresentation_)
                 notchPresentation_->updateAgentStep(phase, text);
         },
         [this] {
             // Called at the end of the last run whether it succeeded or not, so the panel does
             // not stay up after a failure.
             if (notchPresentation_)
                 notchPresentation_->completeAgentAndShowResult();
         }});
    // A run carries the assistant thread's context, wherever it was asked for.
    agentRuntime_->streamingOperations().envelope = &LiveAgentHandOff::conversationEnvelope;
    // Installs the rule by which the router decides for the agent, so spoken and typed questions
    // are judged alike.
    AnswerRouter::useAgentPreference(&LiveAgentHandOff::shouldPreferAgentWorkflow);
    agentPanel_ = std::make_unique<LiveAgentPanel>(d_.accountScope, platform_.clipboard.get(), d_.scheduler.clock());
    // The last field the pages need. Setting it below the next line would leave them without the
    // agent.
    settingsModal.agent = &agentRuntime_->manager();
    settingsPages_ = LiveSettingsModal::makePages(settingsModal);
    // Passed as a function, so the benchmark runner and its thread are made only when someone
    // opens the benchmark.
    settingsPages_->benchmarkRunner = [this] { return &speechBenchmark(); };
    // The main window: its pages, and the account, feedback and settings as layers of its own.
    shell->setMainWindowControllerFactory([this, shell, environment, settingsModal](QObject* parent) {
        // The factory runs when the main window is first wanted, not now. It can therefore use
        // `onboarding_`, `settingsPanes_` and `meetings_`, which are made further down, and
        // `settingsModal` is captured by value because the local struct is gone by then.
        LiveMainWindow::Dependencies window{d_.notifications, d_.scheduler, d_.settings};
        window.account = &account_->manager();
        window.backendConfigFile = SupabaseRuntimeConfig::liveFileForDisplay();
        window.feedback = &FeedbackManager::shared();
        window.automationEnabled = [environment] { return QAAutomationAutorunPolicy::isMasterSwitchOn(environment); };
        window.clipboard = platform_.clipboard.get();
        // Posts the request with the recording's id instead of calling the cycle directly, so the
        // window needs no link to the dictation's parts.
        window.retryTranscription = [this](const QUuid& audioFileId) {
            d_.notifications.post(QString(ShellNotifications::transcriptionRetryRequested), nullptr,
                                  ShellNotifications::retryInfo(audioFileId));
        };
        window.savedRecordingIds = [] { return AudioRetryCache::shared().cachedIds(); };
        window.microphone = microphoneNames_.get();
        window.onboarding = onboarding_.get();
        window.workTimer = workTimer_.get();
        // An application without an identifier is reported as none, so the pages do not have to
        // tell an empty name from a missing one.
        window.frontmostApplicationId = [this]() -> std::optional<QString> {
            const auto app = platform_.workspace->frontmostApplication();
            return app && !app->bundleIdentifier.isEmpty() ? std::optional<QString>(app->bundleIdentifier) : std::nullopt;
        };
        window.reminders = &reminders_->dueAlerts();
        window.dueAlertCard = &reminders_->panel();
        // Takes the text by value, so it stays valid in the coroutine while the formatter is
        // awaited.
        window.formatNote = [this](QString text) -> QCoro::Task<QString> { co_return co_await noteFormatter_->formatNow(std::move(text)); };
        window.noteChat = &GroqChatClient::shared();
        window.noteResearch = LiveNoteResearch::services(&summaryWorkspace_->controller());
        window.beginCorrectionMonitoring = [this](const QString& inserted) {
            // Text put into a note is watched for corrections like delivered text, but without a
            // target or token to tie it to.
            if (delivery_)
                delivery_->beginCorrectionMonitoring(inserted, std::nullopt, std::nullopt, false);
        };
        window.openAgentPanel = [panel = agentPanel_.get()](const AssistantAgentRenderPayload& payload) { panel->open(payload); };
        window.routeTag = [this] { return speech_->registry().effectiveTranscriptionModeSnapshot().routeTagText(); };
        // Stored under the key that the constructor reads at launch, then applied, so the look
        // changes now and is the same after a restart.
        window.storeLightMode = [this](bool light) {
            d_.accountScope.defaultsDomain().standard()->setBool(PloxenAppearance::lightModeStorageKey, light);
            PloxenAppearance::apply(light);
        };
        window.providers = &speech_->registry();
        window.localModels = &localLLM_->processor();
        window.accessibilityTrust = platform_.accessibilityTrust.get();
        window.hotkeys = &hotkeys_->engine().manager();
        window.settingsPanes = settingsPanes_.get();
        window.deviceDefaults = d_.accountScope.defaultsDomain().standard();
        window.storedOwnKeys = [] {
            KeychainManager& keychain = KeychainManager::shared();
            // Whether a key is there, never what it is: a locked keyring is not asked to open.
            const auto present = [&keychain](const QString& item) { return keychain.holdsValue(item); };
            // The order of the pair is fixed: the entry "byokApiKey" first, "openaiApiKey" second.
            // Both halves are plain yes or no values, so a swap would not be noticed by the
            // compiler.
            return std::make_pair(present(QStringLiteral("byokApiKey")), present(QStringLiteral("openaiApiKey")));
        };
        // Asks whether the window exists before fetching it, and answers null if not, so that a
        // mere question does not depend on a window being there.
        window.window = [shell]() -> QWindow* {
            return shell->windowCoordinator().hasSettingsWindow() ? shell->windowCoordinator().settingsWindow() : nullptr;
        };
        window.makeMeetingsPage = [this](MainWindowController& shown, QObject* owner) -> QObject* {
            return meetings_ ? meetings_->makeMainWindowPage(shown, owner) : nullptr;
        };
        // `window` is moved away here; the layers below are registered on the finished controller
        // with the shared settings pages.
        MainWindowController* controller = LiveMainWindow::makeController(std::move(window), parent);
        LiveSettingsModal::registerLayer(*controller, *settingsPages_, settingsModal);
        // A page left (the chat, the notes) leaves its compiled view and freed heap behind: once
        // the window has stayed on one page a while (its left models gone), the application comes
        // to rest as after a dictation.
        QObject::connect(controller, &MainWindowController::pageChanged, controller, [this] {
            // Waits five seconds beyond the time a left page's model is kept, so that model is
            // gone when memory is trimmed. Each page change restarts the wait: changes at 0 s and
            // 3 s lead to one clean-up, counted from the second.
            scheduleRestRelief(MainWindowController::retiredModelLifetime + std::chrono::seconds(5));
        });
        return controller;
    });
    // Meetings: the chord's toggle, the meeting window and its controller.
    meetings_ = std::make_unique<LiveMeetings>(LiveMeetings::Dependencies{
        d_.settings, d_.accountScope, d_.notifications, d_.scheduler, speech_->registry(), localLLM_->processor(), GroqChatClient::shared(),
        *sound_, [banner = hintBanner_.get()](const QString& text, double seconds) { banner->show(text, seconds); },
        *notchPresentation_, summaryWorkspace_->panel(), [account = account_.get()] { return account->manager().isSignedIn(); },
        &account_->manager()});
    // Joins the meetings to the shell's window coordinator, so the meeting window takes part in
    // the same window handling.
    meetings_->attach(shell->windowCoordinator());
    // Quit waits for the meeting it would cut short: finished and saved as its chord saves it.
    meetingBeforeEnding_ = std::make_unique<MeetingFinishBeforeEnding>(MeetingFinishBeforeEnding::Services{&meetings_->viewModel(), &scheduler, [this] {
        // The last step of a quit that was held up by a meeting. Without a delegate the event loop
        // is ended directly, so a quit during start-up is not lost.
        if (delegate_)
            delegate_->quitApp();
        else
            QCoreApplication::quit();
    }});
    // So does a change of account (a sign-out, another account, the session lost): the meeting of
    // the account that goes is finished under that account before the account changes.
    account_->manager().setAccountEnding([finisher = meetingBeforeEnding_.get()](AccountChange change) {
        // Only the text for the record depends on the kind of change: a sign-out gives "sign-out",
        // another account gives "another account", and the remaining case is a lost session.
        const QString reason = change == AccountChange::signOut        ? QStringLiteral("sign-out")
                               : change == AccountChange::otherAccount ? QStringLiteral("another account")
                                                                       : QStringLiteral("session lost");
        // The second argument is true for a sign-out or another account and false for a lost
        // session. The return value goes back to the account manager, which asked before making
        // the change.
        return finisher->finishBeforeAccountChange(reason, change != AccountChange::sessionLost);
    });
    // The menu's quit goes through `requestQuit` and so waits for a meeting like the other ways
    // out.
    shell->setQuitRequest([this] { requestQuit(QStringLiteral("menu")); });
    // A meeting records through a recorder of its own, whose close the audio engine never sees:
    // once a meeting has stopped and been saved, the application comes to rest as after a
    // dictation (the meeting's text rules and pages let go), on the next turn of the loop.
    QObject::connect(&meetings_->viewModel(), &MeetingRecordingViewModel::changed, meetings_.get(),
                     [this, shell, active = std::make_shared<bool>(false), recording = std::make_shared<bool>(false)] {
                         // Runs at each change the meeting model reports, many of which alter
                         // neither flag. The two shared booleans keep the last known values
                         // between calls, because the lambda's own copies cannot be changed.
                         const MeetingRecordingViewModel& meeting = meetings_->viewModel();
                         shell->menuBarController().setMeetingRecording(meeting.isRecording());
                         const bool now = meeting.isRecording() || meeting.isBusy();
                         // Acts only on the step from active to quiet. When recording ends but
                         // saving goes on, `now` is still true; the relief is scheduled once that
                         // has ended too. A delay of zero puts it on the next turn of the loop.
                         if (std::exchange(*active, now) && !now)
                             scheduleRestRelief(Duration::zero());
                         // The wake phrase pauses while a meeting records and listens again once
                         // nothing records any more.
                         const bool records = meeting.isRecording() || meeting.isPreparingToRecord();
                         // `std::exchange` stores the new value and returns the old one, so speech
                         // hears one "started" and one "ended" per meeting, however many changes
                         // are reported in between.
                         if (std::exchange(*recording, records) != records && speech_)
                             speech_->updateWakeWordListeningState(records ? QStringLiteral("meetingRecording:started")
                                                                           : QStringLiteral("meetingRecording:ended"));
                     });
    // The meetings object is the context of the connection, so Qt removes it when the meetings are
    // destroyed and the captured pointer is not used afterwards.
    QObject::connect(&account_->manager(), &AuthManager::sessionChanged, meetings_.get(), [meetings = meetings_.get()] { meetings->signInChanged(); });
    // The tray's "Give Feedback" opens the feedback form beside the tray icon.
    shell->setGiveFeedbackHandler([account = account_.get()] { account->panels().showFeedbackForm(); });
    // Asked each time the menu needs it, so the entry follows the session without being told.
    shell->setSignedIn([auth = &account_->manager()] { return auth->isSignedIn(); });
    account_->manager().setDiagnostics(&RuntimeDiagnostics::shared());
    // A renewed session the keyring refused: the user hears that the next launch is signed out.
    QObject::connect(&account_->manager(), &AuthManager::sessionNotKept, &account_->manager(), [shell](const QString& text) {
        // The tray is used because no window may be open when a session is renewed in the
        // background.
        if (StatusItem* item = shell->menuBarController().statusItem())
            item->showMessage(QStringLiteral("Ploxen"), text);
    });
    // The tray's speech model line follows the on-device setup: its progress, a failure with its
    // reason and a retry, or ready.
    {
        // The two references are captured by the function below. The menu is also the context of
        // both connections, so they end with it.
        ProviderManager& registry = speech_->registry();
        MenuBarController& menu = shell->menuBarController();
        const auto showSpeechModel = [&registry, &menu] {
            menu.applySpeechModelState(SpeechModelMenuState::from(registry.effectiveTranscriptionModeSnapshot()));
        };
        // Two signals lead to the same function: the progress of the on-device setup and the
        // choice of another provider, as either can change what the line says.
        QObject::connect(&registry, &ProviderManager::adminSonvaleStatusChanged, &menu, showSpeechModel);
        QObject::connect(&registry, &ProviderManager::selectedProviderTypeChanged, &menu, showSpeechModel);
        // Called once by hand, since the signals report changes only and the menu would otherwise
        // show no state until the first one.
        showSpeechModel();
    }
    // Speech's managed route goes to the backend client for the signed-in account from now on.
    managedTranscription_ = std::make_unique<LiveManagedCloudTranscription>(ProxyClient::shared(), account_->manager());
    // Installed process-wide as a plain pointer; the destructor takes it out before the object is
    // released.
    ManagedCloudTranscription::setLiveImplementation(managedTranscription_.get());
    // Signing in or out changes what the cloud provider can do.
    signInConnection_ = QObject::connect(&account_->manager(), &AuthManager::sessionChanged, &account_->manager(), [this] {
        // The connection is kept in `signInConnection_` and cut explicitly in the destructor,
        // since its context is the account manager and not this object.
        if (speech_)
            speech_->handleSignInChanged();
    });

    // The first-run setup: the engines and the four desktop checks it shows.
    static ProcessCommandLauncher settingsLauncher;
    // Uses the one static launcher above, which outlives it. The main window's factory and the
    // onboarding both read this member.
    settingsPanes_ = std::make_unique<SystemSettingsNavigator>(settingsLauncher, platform_.accessibilityTrust.get(), scheduler);
    // The keyring check asks through the store every other secret goes through, so that the
    // keyring's window is raised once for all of them.
    SecretStore& probeSecrets = PromptOnceSecretStore::shared();
    MemoryManager* activity = memory_.get();
    // There is no direct question for the session type: a probe other than the in-memory one
    // counts as X11. A platform that brings its own in-memory probe is therefore treated as a
    // session without X11.
    const bool x11 = dynamic_cast<InMemoryModifierProbe*>(platform_.modifierProbe.get()) == nullptr;
    HotkeyManager* hotkeyManager = &hotkeys_->engine().manager();
    // Needs the registry, the models, the hotkey manager, the settings navigator and the account,
    // so it comes almost last. The main window picks it up through its factory.
    onboarding_ = std::make_unique<LiveOnboarding>(LiveOnboarding::Dependencies{
        d_.settings, d_.notifications, speech_->registry(), localLLM_->processor(), *hotkeyManager,
        *platform_.accessibilityTrust, *settingsPanes_, probeSecrets, &account_->manager(),
        [activity] { activity->markActivity(); }, [x11] { return x11; },
        [hotkeyManager] { return hotkeyManager->eventTapCreated()(); }});

    // Automation hooks and URL routing.
    fixtureQueue_ = std::make_unique<ThreadSerialQueue>(QStringLiteral("app.ploxen.qa.fixtures"));
    // Receives URLs as well as automation hooks. `urlRoute` hands out its router, and account
    // callbacks are passed on to the account service.
    automation_ = std::make_unique<LiveAutomationService>(LiveAutomationService::Dependencies{
        scheduler, d_.notifications, d_.settings, *platform_.workspace, *fixtureQueue_, services,
        [environment] { return environment; }, d_.accountScope.defaultsDomain().standard(),
        [seen](qint64 processIdentifier) { return seen->application(processIdentifier); },
        [account = account_.get()](const QUrl& url) { return account->handleCallbackURL(url); }, &latencyTelemetry()});
    // Under the automation switch only, the desktop tests' layout checks may read what the windows
    // show through a socket of their choosing.
    if (QAAutomationAutorunPolicy::isMasterSwitchOn(environment) && environment.contains(kUiInspectionSocketVariable)) {
        // Made only when both the automation switch and a socket path are set in the environment;
        // an ordinary run has no such server.
        uiInspection_ = std::make_unique<UiInspectionServer>();
        const QString path = environment.value(kUiInspectionSocketVariable);
        // A failure to listen is logged and the application goes on, as only the layout checks
        // depend on it.
        if (!uiInspection_->listen(path))
            LogLine(QStringLiteral("[QA]"), QStringLiteral("⚠️"), LogLevel::Warning)
                .text(QStringLiteral("Window inspection socket unavailable"))
                .kv(QStringLiteral("error"), uiInspection_->errorString());
    }

    // Comes last because it reads nearly all that was made above, the agent runtime, the
    // hand-offs' notification centre and the account among it.
    buildRecordingCycle();
}

// Puts together what goes with a feedback message, at the time it is asked for. Parts that are not
// there leave their fields at the default, so a snapshot can be taken at a very early or late
// moment.
FeedbackDiagnosticsSnapshot LiveAppServices::feedbackDiagnosticsSnapshot() const
{
    FeedbackDiagnosticsSnapshot snapshot;
    snapshot.build = AppReleaseInfo::bundleVersion();
    snapshot.bundlePath = QCoreApplication::applicationFilePath();
    snapshot.axIsTrusted = platform_.accessibilityTrust && platform_.accessibilityTrust->isTrusted();
    // Without the hotkey service the key state, the listener's state and the recent events stay
    // empty.
    if (hotkeys_) {
        HotkeyManager& keys = hotkeys_->engine().manager();
        // `inputState()` returns something that is itself called to get the value, hence the two
        // pairs of brackets; the same holds in the next line.
        snapshot.hotkeyState = toString(keys.inputState()());
        snapshot.eventTapCreated = keys.eventTapCreated()();
        for (const HotkeyDebugEvent& event : hotkeys_->debugPanel().getEvents())
            snapshot.debugRecent.append({event.timestamp, event.type, event.message});
    }
    snapshot.selectedProvider = STTProvider::persistedRawValue(d_.settings.selectedProvider());
    snapshot.cloudEnabled = d_.settings.useCloud();
    snapshot.useOwnApiKey = d_.settings.useOwnApiKey();
    const ShortcutBindings bindings = d_.settings.shortcutBindings();
    // Each caption is cut at the plus signs, so "Ctrl+Space" is reported as the two parts "Ctrl"
    // and "Space" under the name of its action.
    for (auto it = bindings.begin(); it != bindings.end(); ++it)
        snapshot.shortcutBindings.insert(toString(it.key()), ShortcutCaptions::binding(it.value()).split(QLatin1Char('+')));
    return snapshot;
}

// Asks for a memory clean-up after `delay`. There is one pending request at most, and whether the
// application is really at rest is decided when it fires, not now.
void LiveAppServices::scheduleRestRelief(Duration delay)
{
    // Drops the earlier request first, so a series of calls ends in a single clean-up, timed from
    // the last one.
    restRelief_.cancel();
    restRelief_ = d_.scheduler.schedule(delay, [this] { relieveIfAtRest(); });
}

// Gives the timers, reminders and the notch a way to speak through the pill. The pill is looked up
// for each message, so the function can be handed out before there is a delegate; until then the
// words are dropped.
std::function<void(const QString&)> LiveAppServices::pillAnnouncer()
{
    return [this](const QString& words) {
        if (OverlaySurface* pill = delegate_ ? delegate_->overlayWindow() : nullptr)
            pill->announce(words);
    };
}

// The common end of all rest requests: the microphone's closing, a finished meeting and a quiet
// main window. Nothing is freed while something is at work, and the request is not repeated here;
// the next end of such work brings another.
void LiveAppServices::relieveIfAtRest()
{
    // A part that does not exist yet counts as idle, so the three flags can be worked out at any
    // time.
    const bool recording = delegate_ && delegate_->state().isRecording;
    const bool processing = hotkeys_ && hotkeys_->engine().manager().isProcessing();
    // A meeting's chunks go through the text rules too.
    const bool meeting = meetings_ && (meetings_->viewModel().isRecording() || meetings_->viewModel().isBusy());
    // The clean-up lets go of the text patterns and hidden windows, which a recording, a
    // transcript in work or a meeting would need again at once.
    if (memory_ && !recording && !processing && !meeting)
        memory_->relieveAtRest();
}

// Makes the editor at the first call and returns the same one afterwards. `buildRecordingCycle`
// asks twice, for the completion driver and for the recording's start, and both must work with one
// instance.
TinyDictationEditorRuntime* LiveAppServices::wordEditor()
{
    // No model runtime for the editor's compiled models and no model folder ship here: each load
    // logs "load_failed reason=missing_bundle" and the fast path keeps its rule-based clean-up.
    if (!wordEditor_) {
        // Only the scheduler and the model layer are set; the remaining fields keep their
        // defaults.
        TinyDictationEditorRuntime::Environment environment;
        environment.scheduler = &d_.scheduler;
        environment.modelLayer = std::make_shared<UnavailableTinyEditorModelLayer>();
        wordEditor_ = std::make_unique<TinyDictationEditorRuntime>(std::move(environment));
    }
    return wordEditor_.get();
}

// For the desktop tests: shows a fixed question about a place in the research panel shortly after
// launch, either with the real map loader or with one that fails.
void LiveAppServices::scheduleResearchMapPreviewQAIfRequested()
{
    if (d_.environment.value(QStringLiteral("TUSKEL_ENABLE_DICTATION_QA_AUTOMATION")) != QLatin1String("1")
        || !d_.environment.contains(QStringLiteral("TUSKEL_QA_RESEARCH_MAP_PREVIEW")))
        return;
    // Written in any case, "LIVE" is taken like "live". A word other than "live" and "failed" ends
    // the function without a message.
    const QString mode = d_.environment.value(QStringLiteral("TUSKEL_QA_RESEARCH_MAP_PREVIEW")).toLower();
    if (mode != QLatin1String("live") && mode != QLatin1String("failed"))
        return;
    LogLine(QStringLiteral("[Ploxen][RESEARCH_MAP_QA]"), QStringLiteral("🧪")).text(QStringLiteral("scheduled state=") + mode);
    // The delay gives the start-up time to finish. What is needed is tested again when the timer
    // fires, because the delegate arrives only with `attach`.
    d_.scheduler.schedule(std::chrono::milliseconds(1800), [this, mode] {
        if (!notchPresentation_ || !researchPanel_)
            return;
        OverlaySurface* overlay = delegate_ ? delegate_->overlayWindow() : nullptr;
        // The compact capsule and the pill's own presentation step aside first, so the panel does
        // not open on top of them.
        notchPresentation_->suppressCompactForExpandedPanel();
        if (overlay)
            overlay->setAIPresentationHidden(true);
        const QString question = QStringLiteral("Wo liegt Panzano, Italien?");
        NotchResearchPanelController::Request request;
        request.topic = question;
        request.displayMode = ResearchDisplayMode::factualAnswer;
        request.factualAnswer = FactualAnswer{question,
                                              QStringLiteral("Panzano ist eine kleine Fraktion der Gemeinde Greve in Chianti in der "
                                                             "Provinz Florenz. Es liegt in der Region Toskana."),
                                              {},
                                              FactualAnswer::Style::standard};
        if (mode == QLatin1String("failed")) {
            // Answers at once that the place was not found, so the panel's failure view can be
            // checked without a network. For "live" the field is left empty and the panel uses its
            // own loader.
            request.mapPreviewLoader = [](QString, CancellationToken) -> QCoro::Task<ResearchMapPreviewResult> {
                co_return ResearchMapPreviewResult(failure(ResearchMapPreviewError{ResearchMapPreviewError::Kind::locationNotFound}));
            };
        }
        request.onDidPresent = [mode] {
            LogLine(QStringLiteral("[Ploxen][RESEARCH_MAP_QA]"), QStringLiteral("🧪")).text(QStringLiteral("presented state=") + mode);
        };
        // The close callback can come much later, so the delegate is held as a QPointer and tested
        // again there. The coordinator is held as a plain pointer and has to outlive the panel.
        QPointer<AppDelegate> delegate(delegate_);
        NotchPresentationCoordinator* notch = notchPresentation_.get();
        // Puts back what was changed before the panel opened: the pill's presentation shows again
        // in its mini form, and the notch is retracted even when there is no pill.
        request.onDidClose = [delegate, notch] {
            if (OverlaySurface* window = delegate ? delegate->overlayWindow() : nullptr) {
                window->setAIPresentationHidden(false);
                window->resetToMini(false);
            }
            notch->completeAndRetract();
        };
        researchPanel_->show(std::move(request));
    });
}

// Makes the completion driver, the cycle's services and its operations, and then ties cycle and
// driver together. It runs at the end of the constructor and uses most members without a test, so
// it must not be called earlier.
void LiveAppServices::buildRecordingCycle()
{
    // The dictation cycle, over the real microphone, trigger keys, sounds, media control, retry
    // cache and the speech registry; its transcripts go to the completion driver, which delivers
    // through the real polisher and text delivery.
    TranscriptionCompletionDriver* driver = nullptr;
    // A platform that brings its own completion skips this block. `driver` then stays null, and
    // the hand-offs and voice commands are not made, which is why `attach` and the cast below have
    // to allow for their absence.
    if (!platform_.completion) {
        TranscriptionCompletionDriver::Services completion;
        completion.scheduler = &d_.scheduler;
        completion.accountScope = &d_.accountScope;
        completion.settings = &d_.settings;
        completion.notifications = &d_.notifications;
        completion.hotkeys = hotkeys_.get();
        completion.polisher = &TextPolisher::shared();
        completion.delivery = &delivery_->delivery();
        completion.latency = &latencyTelemetry();
        completion.postTask = &postTranscription_->starter();
        // Must be made before its pointer goes into the services. The cast picks the status
        // interface of the sequencer, and the notification centre is null when there are no
        // reminders.
        completionHandOffs_ = std::make_unique<LiveCompletionHandOffs>(LiveCompletionHandOffs::Dependencies{
            d_.accountScope, *delivery_, *static_cast<ProcessingStatusService*>(pillStatus_.get()), platform_.workspace.get(),
            &d_.settings, [errorSound = sound_.get()] { errorSound->playError(); }, {}, fileSelection_.get(), agentRuntime_.get(),
            reminders_ ? &reminders_->notificationCenter() : nullptr});
        completionHandOffs_->setSummaryWorkspace(&summaryWorkspace_->controller());
        completion.handOffs = completionHandOffs_.get();
        // Works over the same delivery, accessibility layer and press capture as the dictation, so
        // a command sees the selection the key press saw.
        voiceCommands_ = std::make_unique<LiveVoiceCommands>(LiveVoiceCommands::Dependencies{
            d_.settings, d_.scheduler, *delivery_, *platform_.workspace, *platform_.accessibility, *platform_.clipboard,
            platform_.keySynthesizer.get(), pressCapture_.get(), sound_.get(), &localLLM_->processor(), d_.environment, nullptr});
        completion.voiceCommands = &voiceCommands_->service();
        // The first of the two requests for the word editor; this one usually makes it.
        completion.editor = wordEditor();
        TranscriptionCompletionDriver::Operations completionOps;
        SoundManager* errorSound = sound_.get();
        completionOps.playErrorSound = [errorSound] { errorSound->playError(); };
        // Copied into locals so the operations capture the objects themselves. Those objects
        // therefore have to outlive the driver.
        AudioEngine* engine = audioEngine_.get();
        completionOps.lastSavedRecordingFileName = [engine] { return engine->lastSavedRecordingFileName(); };
        LocalLLMProcessor* downloadedModels = &localLLM_->processor();
        // Says only whether a model's file is there, not whether it is loaded.
        completionOps.hasDownloadedLocalModel = [downloadedModels](LocalLLMModel model) {
            return downloadedModels->hasDownloadedModel(model);
        };
        LiveAccountService* account = account_.get();
        completionOps.isAdminAccount = [account] { return account && account->manager().isAdminAccount(); };
        PressTimeCapture* pressCapture = pressCapture_.get();
        // Gives the selection found at the key press, not the current one, as the focus may have
        // moved while the user spoke.
        completionOps.capturedSelectionAtPress = [pressCapture] {
            return pressCapture ? pressCapture->capturedSelectionAtPress() : std::nullopt;
        };
        auto made = std::make_unique<TranscriptionCompletionDriver>(completion, std::move(completionOps));
        // The typed pointer is taken before the ownership moves to the platform slot, because the
        // slot knows the object only by its interface and `attach` is called on the driver below.
        driver = made.get();
        platform_.completion = std::move(made);
    }
    // The cycle borrows everything in this struct. The destructor releases the cycle before the
    // parts it points to.
    RecordingCycle::Services cycle;
    cycle.scheduler = &d_.scheduler;
    cycle.accountScope = &d_.accountScope;
    cycle.settings = &d_.settings;
    cycle.notifications = &d_.notifications;
    cycle.audio = audioEngine_.get();
    cycle.hotkeys = hotkeys_.get();
    // A platform may bring its own transcription; otherwise the speech service is used. The cast
    // gives both branches of the condition one pointer type, without which it would not compile.
    cycle.registry = platform_.transcription ? platform_.transcription.get()
                                             : static_cast<TranscriptionRegistryService*>(speech_.get());
    cycle.health = services().health;
    cycle.telemetry = &latencyTelemetry();
    cycle.sound = sound_.get();
    cycle.retryCache = &AudioRetryCache::shared();
    cycle.completion = platform_.completion.get();
    // Takes over the second global listener, whose platform slot is empty afterwards. The process
    // id lets the monitor tell our own application from others.
    cycleKeyMonitor_ = std::make_unique<SessionKeyEventMonitor>(*platform_.keyEventMonitor, std::move(platform_.escapeKeyListener),
                                                                *platform_.workspace, QCoreApplication::applicationPid());
    // The same listener keeps Escape from other applications while one of our windows that
    // closes on it shows without the keyboard.
    EscapeWithoutTheKeyboard::shared().bind(cycleKeyMonitor_.get());
    // Made here as a member, because the cycle gets only a plain pointer to it.
    responders_ = std::make_unique<QtResponderChain>();
    cycle.keyMonitor = cycleKeyMonitor_.get();
    cycle.responders = responders_.get();
    cycle.clipboard = platform_.clipboard.get();

    RecordingCycle::Operations ops;
    MediaController* media = media_.get();
    // Pause and resume go through the same media controller, so it can resume just what it has
    // paused.
    ops.pauseMedia = [media] { media->pausePlayback(); };
    ops.resumeMedia = [media] { media->resumePlayback(); };
    SoundManager* sound = sound_.get();
    ops.playStartSound = [sound] { sound->playStartSound(); };
    ops.playStopSound = [sound] { sound->playStopSound(); };
    ops.playErrorSound = [sound] { sound->playError(); };
    LiveHotkeyService* keys = hotkeys_.get();
    // The trigger key's token links the cycle's own marks to those the listener wrote at the
    // press.
    ops.currentLatencyToken = [keys] { return keys->engine().manager().currentFnPillLatencyToken(); };
    FnPillLatencyTrace* trace = &FnPillLatencyTrace::shared();
    ops.latencyTrace = [trace](const QString& event, const std::optional<QUuid>& token, const QMap<QString, QString>& details) {
        trace->log(event, token, details);
    };
    PressTimeCapture* press = pressCapture_.get();
    ops.previousApp = [press] { return press->previousApp(); };
    ops.preferredExternalAppForInjection = [press] { return press->preferredExternalAppForInjection(); };
    // Takes the pending capture out of the press capture and turns it into the cycle's own type,
    // keeping chord and token. With nothing pending the result is nullopt.
    ops.consumePendingDeferredSelectionCapture = [press]() -> std::optional<RecordingCycle::DeferredSelectionCapture> {
        if (const auto pending = press->consumePendingDeferredSelectionCapture())
            return RecordingCycle::DeferredSelectionCapture{pending->chord, pending->token};
        return std::nullopt;
    };
    ops.consumeCapturedSelectionSnapshot = [press] { return press->consumeCapturedSelectionSnapshot(); };
    ops.captureDeferredSelectionAtPress = [press](const QString& chord, const std::optional<QUuid>& token) {
        return press->captureDeferredSelectionAtPress(chord, token);
    };
    // Lets the cycle wait for a selection that is still being read on the worker; `then` is moved
    // on so it is held in one place only.
    ops.whenPressSelectionSettles = [press](std::function<void()> then) { return press->whenSelectionSettles(std::move(then)); };
    SelectionCapture* selection = selectionCapture_.get();
    ops.captureExactEditableTarget = [selection](const std::optional<RunningApplicationInfo>& preferred) {
        return selection->captureExactEditableTarget(preferred);
    };
    // For applications that show no text field: the target is found from the preferred application
    // and the window noted at the press.
    ops.captureTextlessWindowTarget = [selection, press](const std::optional<RunningApplicationInfo>& preferred) {
        return selection->captureTextlessWindowTarget(preferred, press->previousWindow());
    };
    Workspace* workspace = platform_.workspace.get();
    // Asked fresh at each use, in contrast to `previousApp` above, which the press capture
    // remembers.
    ops.frontmostApplication = [workspace] { return workspace->frontmostApplication(); };
    AccessibilityTrust* trust = platform_.accessibilityTrust.get();
    ops.accessibilityIsTrusted = [trust] { return trust->isTrusted(); };
    // The first dictation's transcript should not pay for building the text pipeline's patterns
    // and tables: they are built in the background while the user speaks.
    ops.prewarmDeterministicPipeline = [](const QString& reason) { DictationTextPipelinePrewarmer::shared().prewarmInBackground(reason); };
    LocalLLMProcessor* localModels = &localLLM_->processor();
    // The preparation runs on its own and nobody awaits it, so a slow load does not delay the
    // recording. The name passed along identifies the task if it fails.
    ops.prepareSelectedCleanupModel = [localModels](const QString& reason) {
        startDetached(localModels->prepareSelectedModelIfNeeded(reason), QStringLiteral("LocalLLMProcessor.prepareSelectedModelIfNeeded"));
    };
    // True if either policy finds a marker: a spoken self-correction or a corrected time.
    ops.containsRepairMarker = [](const QString& text) {
        return DictationRepairMarkerPolicy::containsSelfCorrectionMarker(text)
               || DictationRepairMarkerPolicy::containsTimeRepairMarker(text);
    };
    TinyDictationEditorRuntime* wordDeletionEditor = wordEditor();
    // Loading waits for a dictation the user has started, so the editor costs nothing at launch.
    ops.prepareWordDeletionEditor = [wordDeletionEditor] { wordDeletionEditor->prepareAfterUserInitiatedDictation(); };
    // The live sentence pipeline of a dictation runs with the clean-up settings of its start and
    // no cloud configuration.
    SettingsStore* store = &d_.settings;
    // The snapshot is taken once per dictation, so a setting changed while the user speaks does
    // not alter the session that is running.
    ops.beginLiveSentenceSession = [store] {
        TextPolishingExecutionSnapshot snapshot;
        snapshot.developerDictationModeEnabled = store->developerDictationModeEnabled();
        snapshot.useLocalLLM = store->useLocalLLM();
        snapshot.selectedLocalModel = store->resolvedSelectedLLMModel();
        SentenceStreamPolisher::shared().beginSession(snapshot);
    };
    // Points into the agent runtime, so the cycle must be gone before the runtime is; the
    // destructor releases it explicitly.
    AgentSessionStore* agentSession = &agentRuntime_->session();
    ops.resetAgentSession = [agentSession] { agentSession->reset(); };
    ops.launchOrigin = [] { return DictationLatencyTelemetry::launchOrigin(QCoreApplication::applicationFilePath()); };
    // The setup is on screen while the main window shows and the setup in it holds the permission
    // prompts (it keeps them while its window is closed).
    ops.isFirstRunSetupOnScreen = [this, keys] {
        // All three must hold: there is a shell, the setup owns the permission prompts, and a
        // window has been made. The last is tested before the window is asked for in the next
        // line.
        if (!shell_ || !keys->promptGate().isOnboardingPromptOwnerActive() || !shell_->windowCoordinator().hasSettingsWindow())
            return false;
        const QWindow* window = shell_->windowCoordinator().settingsWindow();
        return window && window->isVisible();
    };
    ops.signInRequiredHint = [this]() -> QString {
        // An empty text means that there is nothing to hint at: either no account service is there
        // or sign-in is configured. Only a missing configuration gives the hint with the file to
        // look at.
        if (!account_ || account_->manager().isAuthConfigured())
            return {};
        return AuthManager::backendMissingShortHint(SupabaseRuntimeConfig::liveFileForDisplay());
    };
    LiveTextDelivery* delivery = delivery_.get();
    // Lets the cycle bring the pill in line with the current focus, with the reason for the log.
    ops.syncPassiveInputFocusState = [delivery](const QString& reason) { delivery->syncPassiveInputFocusState(reason); };
    // Services and operations are moved in. `attach` still has to give the cycle the delegate's
    // state before it can record.
    recordingCycle_ = std::make_unique<RecordingCycle>(std::move(cycle), std::move(ops));
    // Closes the circle: the cycle already has the driver as its completion, and the driver now
    // learns which cycle its results belong to. A completion brought by the platform is not
    // touched.
    if (driver)
        driver->attach(recordingCycle_.get());
}

// Works in three stages: cancel what could still call back, withdraw the process-wide
// registrations, then release the parts with users before the things they use. Adding a
// registration in the constructor means adding its withdrawal here.
LiveAppServices::~LiveAppServices()
{
    // A pending clean-up captures `this` and must not fire during or after the destruction.
    restRelief_.cancel();
    // The two sources capture this object and the settings, while the feedback manager lives on,
    // so they are replaced by empty functions.
    FeedbackManager::shared().setDiagnosticsSources({}, {});
    // The URL router and the hooks go first, then the key engine (its listener stops while the
    // capture it reports to still exists), then the rest in reverse order of construction.
    d_.settings.setNoteCaptureServices(nullptr);
    // The layout object is shared and lives on; it must not keep a pointer to the platform's
    // strip.
    TopOfScreenLayout::shared().setPillStrip(nullptr);
    // Unbound before the key monitor goes, since windows that close with Escape would otherwise
    // still reach for it.
    EscapeWithoutTheKeyboard::shared().bind(nullptr);
    // These registrations hold plain pointers to captures, delivery, workspace and runtime. All
    // are cleared while the objects still exist, so nothing finds a stale pointer in between.
    LiveAssistantMemory::useDesktop({});
    LiveAssistantMemory::useSummaryWorkspace(nullptr, nullptr);
    LiveAssistantActions::use({});
    LiveAssistantMemory::useAgentRuntime(nullptr);
    LiveAssistantActions::useAgentRuntime(nullptr);
    LiveSettingsTargets::registerSound(nullptr);
    LiveSettingsTargets::registerMemoryManager(nullptr);
    LiveSettingsTargets::registerLocalLLM(nullptr);
    LiveSettingsTargets::registerUserAnswerWait({});
    // The first part to go, as it borrows audio, hotkeys, speech, sounds and the agent session.
    recordingCycle_.reset();
    automation_.reset();
    health_.reset();
    // The handler captures `this` but is bound to the account manager, so it does not end by
    // itself when this object goes.
    QObject::disconnect(signInConnection_);
    if (account_)
        account_->manager().setAccountEnding({});
    // Taken out of use before the object is destroyed in the next line; the other order would
    // leave a moment with a dangling pointer.
    ManagedCloudTranscription::setLiveImplementation(nullptr);
    managedTranscription_.reset();
    onboarding_.reset();
    // Goes after the onboarding and the managed transcription, both of which were given its
    // manager. The account-ending callback was cleared above.
    account_.reset();
    shell_.reset();
    // After the meeting window, before the notch and the workspace its jobs still show in.
    meetings_.reset();
    // Open alerts answer no while the agent commands waiting for them can still finish.
    toolConfirmation_.reset();
    completionHandOffs_.reset();
    voiceCommands_.reset();
    postTranscription_.reset();
    // Released before the hotkeys and captures, which its lambdas hold by plain pointer.
    delivery_.reset();
    hotkeys_.reset();
    if (pressCapture_)
        pressCapture_->stop();
    // The next releases run from user to used: the press capture reads through the reader, the
    // reader through the selection capture, and that one asks the directory for applications.
    pressCapture_.reset();
    captureReader_.reset();
    inputFocus_.reset();
    selectionCapture_.reset();
    seenApplications_.reset();
}

// Describes to the status sequencer how to read and change the application's state. The functions
// capture `this` or the two small helpers below, so they stay right when the delegate arrives
// later.
PillStatusSequencer::Operations LiveAppServices::pillStatusOperations()
{
    // Everything is read from the delegate when asked: it exists once `attach` has run.
    PillStatusSequencer::Operations ops;
    // Null before `attach`. The questions below then answer with a harmless default, mostly "no".
    const auto state = [this]() -> const AppDelegateState* { return delegate_ ? &delegate_->state() : nullptr; };
    // Both kinds of command count here, the AI command and the agent command.
    const auto aiMode = [state] {
        const AppDelegateState* s = state();
        return s && (s->currentInputMode == InputMode::aiCommand || s->currentInputMode == InputMode::agentCommand);
    };
    ops.overlay = [this] { return delegate_ ? delegate_->overlayWindow() : nullptr; };
    SettingsStore* settings = &d_.settings;
    ops.compactNotchPresentationEnabled = [settings] { return settings->enableNotchCompactPresentation(); };
    ops.isAIMode = aiMode;
    ops.isAICommandRunning = [state] {
        const AppDelegateState* s = state();
        return s && s->aiCommandPresentationState == AICommandPresentationState::running;
    };
    // Wider than the operation before it: a command whose result is being shown also counts, not
    // only one that is running.
    ops.isAICommandRunningOrPresenting = [state] {
        const AppDelegateState* s = state();
        return s && (s->aiCommandPresentationState == AICommandPresentationState::running
                     || s->aiCommandPresentationState == AICommandPresentationState::presenting);
    };
    ops.aiUIOwnerIsNotch = [state] { return state() && state()->aiUIOwner == AIUIOwner::notch; };
    ops.aiInteractionToken = [state] { return state() ? state()->aiInteractionToken : std::nullopt; };
    ops.hasActiveResearchSession = [state] { return state() && state()->activeResearchSessionId.has_value(); };
    ops.hasCurrentResearchSession = [state] { return state() && state()->currentResearchSessionId.has_value(); };
    // The exception among the defaults: without a delegate the research is reported as idle, since
    // no research can be going on.
    ops.isResearchUIIdle = [state] { return !state() || state()->researchUIState == ResearchUIState::idle; };
    ops.isRecording = [state] { return state() && state()->isRecording; };
    ops.isHotkeyProcessing = [this] { return hotkeys_ && hotkeys_->engine().manager().isProcessing(); };
    // A status word that reaches the pill while processing runs is progress the watchdog counts.
    ops.noteProcessingProgress = [this] {
        if (delegate_)
            delegate_->cycleControl().stampProgress();
    };
    ops.launchIntroOwnsStartupVisuals = [state] { return state() && state()->launchIntroOwnsStartupVisuals; };
    ops.startupWarmupStatusActive = [state] { return state() && state()->startupWarmupStatusActive; };
    ops.setStartupWarmupStatusActive = [this](bool active) {
        if (delegate_)
            delegate_->setStartupWarmupStatusActive(active);
    };
    ops.cancelStartupWarmupTasks = [this] {
        if (delegate_)
            delegate_->cancelStartupWarmupTasks();
    };
    const auto notch = [this]() -> NotchPresentationService* { return services().notch; };
    ops.setNotchAIPresentationPinned = [notch](bool pinned, const QString& reason) { notch()->setAIPresentationPinned(pinned, reason); };
    ops.cancelAndHideNotch = [notch](bool force) { notch()->cancelAndHide(force); };
    // Moves the AI presentation to the pill by naming the overlay as its owner; the phase and the
    // token say for which interaction.
    ops.handAIPresentationToOverlay = [this](const QString& phase, const std::optional<QUuid>& token) {
        if (delegate_)
            delegate_->applyAIUIOwner(AIUIOwner::overlay, phase, token);
    };
    ops.notchOwnsAIPresentation = [notch] { return notch()->ownsAIPresentation(); };
    // Asks the agent panel directly, because it can be up independently of who owns the AI
    // presentation.
    ops.notchAgentWorkingVisible = [this] { return notchAgent_ && notchAgent_->isVisible(); };
    ops.scheduleNotchVisibilityGuard = [this](const QString& phase, const std::optional<QUuid>& token) {
        if (delegate_)
            delegate_->scheduleNotchVisibilityGuard(phase, token);
    };
    ops.cancelNotchVisibilityGuard = [this] {
        if (delegate_)
            delegate_->cancelNotchVisibilityGuard();
    };
    ops.completeAICommandPresentation = [this](bool success, bool preserveNodePreview, bool preserveVisibleFailure) {
        if (delegate_)
            delegate_->completeAICommandPresentation(success, preserveNodePreview, preserveVisibleFailure);
    };
    // A failed compact text command ends the cycle its task runs for (else the current one) and
    // leaves command mode.
    ops.currentCycleId = [this]() -> std::optional<QString> {
        // The cycle the running task belongs to comes first, because the user may have started
        // another dictation meanwhile and the current one would then be the wrong one to end.
        std::optional<DictationCycleID> cycle = DictationCycleTaskContext::cycleID();
        if (!cycle && delegate_)
            cycle = delegate_->currentDictationCycleID();
        // The sequencer handles cycles as text. The id is written without braces here and read
        // back by `cycleOf` below, which accepts that form.
        return cycle ? std::optional<QString>(cycle->rawValue().toString(QUuid::WithoutBraces)) : std::nullopt;
    };
    const auto cycleOf = [](const QString& id) { return DictationCycleID(QUuid::fromString(id)); };
    ops.finishCycleAsFailed = [this, cycleOf](const QString& id, const QString& reason) {
        // False when there is no delegate or the delegate did not finish the cycle, so the caller
        // can tell whether the failure took effect.
        return delegate_ && delegate_->finishCycle(DictationCycleOutcome::failed(reason), cycleOf(id));
    };
    ops.applyPostTerminalEffect = [this, cycleOf](const QString& id, std::function<void()> effect) {
        return delegate_ && delegate_->applyPostTerminalEffect(effect, cycleOf(id));
    };
    ops.resetAfterCompactCommandFailure = [this](bool aiMode, bool compactNotchOn) {
        if (!delegate_)
            return;
        // A reference, so the lines below change the delegate's own state: back to unlocked, plain
        // dictation by hotkey.
        DictationCycleState& s = delegate_->cycleState();
        s.isLockedRecording = false;
        s.currentInputMode = InputMode::dictation;
        s.currentRecordingTrigger = RecordingTriggerSource::hotkey;
        // The token and the owner are reset only for an AI command shown on the pill. With the
        // compact notch on they are left as they are, since the notch may still be showing that
        // interaction.
        if (aiMode && !compactNotchOn) {
            s.aiInteractionToken.reset();
            s.aiUIOwner = AIUIOwner::overlay;
        }
    };
    ops.markAICommandPresentationFailed = [this] {
        if (delegate_)
            delegate_->cycleState().aiCommandPresentationState = AICommandPresentationState::failed;
    };
    ops.postTranscriptionCompleted = [notifications = &d_.notifications](const QVariantMap& userInfo) {
        AppNotifications::post(*notifications, AppNotifications::transcriptionCompleted, userInfo);
    };
    ops.updateWakeWordListeningState = [this](const QString& reason) {
        // Speech is fetched through `services()` and tested, so the call has no effect if there is
        // none.
        if (SpeechService* speech = services().speech)
            speech->updateWakeWordListeningState(reason);
    };
    return ops;
}

// Makes the runner at first use, because most sessions never run a benchmark and would keep a
// thread for nothing.
BenchmarkRunner& LiveAppServices::speechBenchmark()
{
    if (!speechBenchmark_) {
        // The queue comes first, as the runner keeps a reference to it. Both are members and live
        // as long as this object.
        benchmarkQueue_ = std::make_unique<ThreadSerialQueue>(QStringLiteral("app.ploxen.benchmarks"));
        LiveSpeechService* speech = speech_.get();
        speechBenchmark_ = std::make_unique<BenchmarkRunner>(BenchmarkRunner::Dependencies{
            BenchmarkRunner::defaultPath(), *benchmarkQueue_, d_.scheduler.clock(),
            [speech] { return LiveSpeechBenchmark::providers(speech->registry()); },
            [] { return ProcMemory::readResidentBytes(); }});
    }
    return *speechBenchmark_;
}

// The one place that decides between a telemetry given by the platform and the shared one. The
// other code here asks this function, so all marks of a run end up in the same object.
DictationLatencyTelemetry& LiveAppServices::latencyTelemetry()
{
    return platform_.latency ? *platform_.latency : DictationLatencyTelemetry::shared();
}

// Builds a new table at each call from what exists now. It may be called at any time, also in the
// middle of the constructor, and the result holds plain pointers that are valid only while this
// object lives.
AppDelegateServices LiveAppServices::services()
{
    // A member asked for while the constructor is still building it gets its stand-in.
    AppDelegateServices s;
    const auto use = [](auto*& slot, auto* real) {
        if (real)
            slot = real;
    };
    use(s.automation, static_cast<AutomationHooksService*>(automation_.get()));
    use(s.diagnostics, static_cast<RuntimeDiagnosticsService*>(&RuntimeDiagnostics::shared()));
    use(s.health, static_cast<RuntimeHealthService*>(health_.get()));
    use(s.agentRuntime, static_cast<AgentRuntimeService*>(agentRuntime_.get()));
    // Session and backend client are set together, so there is no managed cloud without an account
    // to use it for.
    if (account_) {
        s.accountSession = &account_->manager();
        s.managedCloud = &ProxyClient::shared();
    }
    // One shell object serves the menu bar, the windows and the updates, each through its own
    // interface; the hotkey service likewise serves permissions and keys.
    use(s.menuBar, static_cast<MenuBarService*>(shell_.get()));
    use(s.windows, static_cast<WindowService*>(shell_.get()));
    use(s.updates, static_cast<UpdateService*>(shell_.get()));
    use(s.permissions, static_cast<PermissionPromptService*>(hotkeys_.get()));
    use(s.hotkeys, static_cast<HotkeyService*>(hotkeys_.get()));
    use(s.speech, static_cast<SpeechService*>(speech_.get()));
    if (localLLM_)
        s.localLLM = &localLLM_->processor();
    if (delivery_)
        s.delivery = &delivery_->service();
    use(s.audio, static_cast<DictationAudioService*>(audioEngine_.get()));
    use(s.sound, static_cast<SoundSettingsTarget*>(sound_.get()));
    use(s.soundLoops, static_cast<SoundLoopService*>(sound_.get()));
    use(s.memory, static_cast<MemoryManagerService*>(memory_.get()));
    use(s.reminders, static_cast<ReminderService*>(reminders_.get()));
    use(s.recordingCycle, static_cast<RecordingCycleService*>(recordingCycle_.get()));
    // Needs no test, as the applications are made at the very start of the constructor.
    s.applications = applications_.get();
    use(s.overlays, static_cast<OverlayFactory*>(pillOverlays_.get()));
    use(s.processingStatus, static_cast<ProcessingStatusService*>(pillStatus_.get()));
    use(s.notch, static_cast<NotchPresentationService*>(notchPresentation_.get()));
    use(s.research, static_cast<ResearchPresentationService*>(researchSession_.get()));
    use(s.nativeToolConfirmation, static_cast<NativeToolConfirmation*>(toolConfirmation_.get()));
    use(s.timers, static_cast<TimerPresentationService*>(timerPresentation_.get()));
    s.countdownTimerEngine = countdownTimer_.get();
    s.workTimerEngine = workTimer_.get();
    standIns_->fill(s);
    return s;
}

QString LiveAppServices::microphoneUnavailableHint()
{
    return QStringLiteral("No microphone is available to Ploxen. Connect one, or choose an input device in your "
                          "sound settings (PulseAudio or PipeWire); dictation starts working as soon as it appears.");
}

// Returns a reference into `postTranscription_`, so it may be called only after the constructor
// has run and before the destructor starts.
PostTranscriptionTaskStarter& LiveAppServices::postTranscription()
{
    return postTranscription_->starter();
}

// Connects the finished services with the delegate and must be called once before the application
// is used. Until then the callbacks made in the constructor see no delegate and do nothing or
// answer with defaults.
void LiveAppServices::attach(AppDelegate& delegate)
{
    // Comes first, because the attachments below may already call back into functions that read
    // `delegate_`.
    delegate_ = &delegate;
    researchSession_->attach(&delegate.cycleState());
    // Gives the cycle the state it works on, its presentation and the command key's life cycle.
    // They belong to the delegate, so the delegate must stay alive while the cycle runs.
    recordingCycle_->attach(&delegate.cycleState(), &delegate.recordingCyclePresentation(), &delegate.commandHotkeyLifecycle());
    hotkeys_->attach(&delegate);
    delivery_->attach(delegate);
    postTranscription_->attach(delegate);
    // Null when the platform brought its own completion, as the hand-offs are made only together
    // with the driver.
    if (completionHandOffs_)
        completionHandOffs_->attach(delegate);
    shell_->attach(&delegate);
    // Last, so a hook that fires at once finds the other parts attached.
    automation_->attach(&delegate);
}

// Ends the application by the gentlest way available. Normally the meeting guard takes the
// request, finishes a running meeting and then quits through the delegate; without the guard the
// delegate quits directly, and without a delegate the event loop is ended.
void LiveAppServices::requestQuit(const QString& reason)
{
    if (meetingBeforeEnding_)
        meetingBeforeEnding_->requestQuit(reason);
    else if (delegate_)
        delegate_->quitApp();
    else
        QCoreApplication::quit();
}

UrlIngressServer::Route LiveAppServices::urlRoute()
{
    // The route leads into the router of the automation service, so it must not be used after this
    // object has been destroyed.
    return UrlIngress::routeTo(automation_->router());
}

}  // namespace ploxen
