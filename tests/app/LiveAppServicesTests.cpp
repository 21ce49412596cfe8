// The application's live services over in-memory platform forms: the start-up sequence reaches
// the real tray menu, sound manager, key engine and automation hooks, and a missing display (the
// listener cannot be created) leaves the application running with local-only capture.

#include "agent/TaskState.h"
#include "app/AppDelegate.h"
#include "app/MemoryManager.h"
#include "app/UpdateManager.h"
#include "app/StartupWarmupCoordinator.h"
#include "app/live/LiveAppServices.h"
#include "diagnostics/RuntimeHealthReporter.h"
#include "research/ResearchAnswerPanel.h"
#include "app/live/LiveAnswerPanel.h"
#include "app/live/LiveAssistantActions.h"
#include "support/EverydayToDoRequests.h"
#include "assistant/AnswerRouter.h"
#include "app/live/LiveReminderService.h"
#include "notes/ReminderService.h"
#include "notes/reminders/NoteReminderManager.h"
#include "ui/reminders/ReminderAuroraPopupController.h"
#include "app/live/LivePostTranscription.h"
#include "commands/transform/TextTransformBranch.h"
#include "app/live/LiveDictionaryPage.h"
#include "app/live/LiveTextDelivery.h"
#include "records/ManualDictionarySaveOutcome.h"
#include "diagnostics/DictationLatencyTelemetry.h"
#include "diagnostics/LocalFeedbackSink.h"
#include "records/DictationProcessingRecord.h"
#include "platform/Async.h"
#include "delivery/TextDelivery.h"
#include "delivery/TextDeliveryService.h"
#include "audio/AudioEngine.h"
#include "audio/SoundLoopService.h"
#include "account/AuthManager.h"
#include "account/FeedbackManager.h"
#include "settings/ShortcutCaptions.h"
#include "app/live/LiveAccountService.h"
#include "app/live/LiveAutomationService.h"
#include "app/live/LiveHotkeyService.h"
#include "app/live/LiveSettingsTargets.h"
#include "app/live/LiveShellService.h"
#include "app/live/LiveSpeechService.h"
#include "audio/SoundManager.h"
#include "diagnostics/BenchmarkRunner.h"
#include "diagnostics/QAAutomationAutorunPolicy.h"
#include "diagnostics/QAAutomationHooks.h"
#include "dictation/RecordingCycle.h"
#include "text/DictationTextPipelinePrewarmer.h"
#include "platform/WordListNameTagger.h"
#include "text/TextPolisher.h"
#include "text/SentenceStreamPolisher.h"
#include "dictation/completion/TranscriptionCompletionService.h"
#include "platform/Clipboard.h"
#include "input/capture/SelectionCapture.h"
#include "platform/InMemoryAccessibility.h"
#include "platform/InMemoryAudioInput.h"
#include "platform/StreamingSpeechRecognizer.h"
#include "platform/InMemoryGlobalKeyListener.h"
#include "platform/InMemoryModifierProbe.h"
#include "platform/InMemoryWorkspace.h"
#include "platform/Regex.h"
#include "platform/RecordingKeySynthesizer.h"
#include "platform/SoundPlayback.h"
#include "platform/x11/X11GlobalKeyListener.h"
#include "platform/x11/X11ModifierProbe.h"
#include "ui/alerts/QuickNativeToolConfirmation.h"
#include "ui/notch/NotchPresentationService.h"
#include "speech/SpeechService.h"
#include "app/shell/MenuBarFakes.h"
#include "app/shell/TrayStatusItem.h"
#include "notes/timers/WorkTimerEngine.h"
#include "audio/SavedDictationRecordings.h"
#include "records/HistoryEntry.h"
#include "records/ReminderEntry.h"
#include "speech/SpeechService.h"
#include "speech/SonvaleModelCache.h"
#include "speech/TranscriptionRegistryService.h"
#include "dictation/completion/GeneralAssistantFallback.h"
#include "support/EventLoop.h"
#include "support/FakeSettingsServices.h"
#include "support/PanelSamples.h"
#include "support/LockedKeyring.h"
#include "support/FakeModelHub.h"
#include "support/HelperServers.h"
#include "support/LogCapture.h"
#include "support/QtPrinters.h"
#include "support/RealComponents.h"
#include "support/SilentSoundPlayers.h"
#include "support/TaskResult.h"
#include "support/BuildPaths.h"
#include "support/TinyGgufModel.h"
#include "support/TinyTransducerModel.h"
#include "app/MemoryPressure.h"
#include "llm/LocalLLMProcessor.h"
#include "llm/LocalLLMRuntimeStack.h"
#include "ui/overlay/PillComponentPreviewWindow.h"

#include "ui/notch/NotchPresentationService.h"
#include "research/ResearchExecutionProgress.h"
#include "research/ResearchPresentationService.h"
#include "ui/notch/NotchCompactController.h"
#include "ui/notch/NotchPresentationCoordinator.h"
#include "ui/overlay/CommandHintBanner.h"
#include "ui/overlay/OverlayWindow.h"
#include "ui/window/MainWindowController.h"
#include "ui/overlay/OverlaySurface.h"
#include "ui/theme/SpringValue.h"
#include "platform/AppPaths.h"
#include "app/live/LiveAccountService.h"
#include "records/AppNotifications.h"
#include "ui/account/AccountPanels.h"

#include <QQuickItem>

#include "ui/research/NotchResearchPanelController.h"
#include "ui/research/NotchResearchPanelModel.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <cmath>

using namespace std::chrono_literals;

// Some helpers below sit outside the namespace.
using namespace ploxen;

namespace ploxen {
namespace {

using test::SilentPlayers;

class TrustedAccessibility final : public AccessibilityTrust {
public:
    bool isTrusted() const override { return true; }
    void requestTrust() override {}
};

// Trusted, but like the accessibility bus it answers after the first question: until then the
// trust reads false.
class LateAnsweringAccessibility final : public AccessibilityTrust {
public:
    explicit LateAnsweringAccessibility(Scheduler& scheduler) : scheduler_(scheduler) {}
    bool isTrusted() const override
    {
        if (!asked_) {
            asked_ = true;
            scheduler_.schedule(Duration::zero(), [this] { trusted_ = true; });
        }
        return trusted_;
    }
    void requestTrust() override {}

private:
    Scheduler& scheduler_;
    mutable bool asked_ = false;
    mutable bool trusted_ = false;
};

// Off until the user turns it on; tells of each change, as the accessibility bus announces it.
class SwitchedAccessibility final : public AccessibilityTrust {
public:
    bool isTrusted() const override { return on_; }
    void requestTrust() override {}
    void observeChanges(std::weak_ptr<void> alive, std::function<void(bool)> changed) override
    {
        observers_.emplace_back(std::move(alive), std::move(changed));
    }
    void turn(bool on)
    {
        on_ = on;
        for (const auto& [alive, changed] : observers_) {
            if (!alive.expired())
                changed(on);
        }
    }

private:
    bool on_ = false;
    std::vector<std::pair<std::weak_ptr<void>, std::function<void(bool)>>> observers_;
};

// Two seconds of a 440 Hz tone at 48 kHz: loud enough to count as speech for the recorder.
WavAudio liveAppServicesSpokenTone()
{
    WavAudio tone;
    tone.sampleRate = 48000;
    std::vector<float> samples(96000);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = 0.1f * float(std::sin(2.0 * 3.14159265358979 * 440.0 * double(i) / 48000.0));
    tone.channels = {samples};
    return tone;
}

struct LiveAppServicesHarness {
    LiveAppServicesHarness() = default;
    // What a returning user's launch finds (stored settings, the keyring's gate), arranged before
    // the store is made.
    explicit LiveAppServicesHarness(const std::function<void(test::SettingsStoreHarness&)>& beforeStore)
        : settings((beforeStore(settingsHarness), settingsHarness.make()))
    {
    }

    test::SettingsStoreHarness settingsHarness;
    SettingsStore& settings = settingsHarness.make();
    test::FakeStatusItemState tray;
    test::FakePopoverState popover;
    InMemoryGlobalKeyListener* listener = nullptr;
    InMemoryWorkspace* workspace = nullptr;
    InMemoryModifierProbe* probe = nullptr;
    InMemoryAudioInput* audioInput = nullptr;
    // The latency recorder the services note into, when a test gives one (made before them, gone
    // after them).
    std::unique_ptr<DictationLatencyTelemetry> latency;
    std::unique_ptr<LiveAppServices> live;
    std::unique_ptr<AppDelegate> delegate;
    // Replaces platform forms before the services are built.
    std::function<void(LiveAppPlatform&)> adjustPlatform;
    InMemoryAccessibility* accessibility = nullptr;

    LiveAppPlatform platform(const std::optional<QString>& listenerFailure)
    {
        Scheduler& scheduler = settingsHarness.time.scheduler();
        LiveAppPlatform p;
        auto keys = std::make_unique<InMemoryGlobalKeyListener>();
        if (listenerFailure)
            keys->setCreateFailure(*listenerFailure);
        listener = keys.get();
        p.listener = std::move(keys);
        auto modifiers = std::make_unique<InMemoryModifierProbe>();
        probe = modifiers.get();
        p.modifierProbe = std::move(modifiers);
        auto desktop = std::make_unique<InMemoryWorkspace>();
        workspace = desktop.get();
        p.workspace = std::move(desktop);
        auto ax = std::make_unique<InMemoryAccessibility>();
        accessibility = ax.get();
        p.accessibility = std::move(ax);
        p.clipboard = std::make_unique<InMemoryClipboard>();
        p.keySynthesizer = std::make_unique<RecordingKeySynthesizer>();
        p.accessibilityTrust = std::make_unique<TrustedAccessibility>();
        auto microphone = std::make_unique<InMemoryAudioInput>(scheduler.clock());
        audioInput = microphone.get();
        p.audioInput = std::move(microphone);
        p.soundPlayers = std::make_unique<SilentPlayers>();
        UpdateManagerEnvironment updates;
        updates.scheduler = &scheduler;
        updates.backendConfig = [] { return UpdateBackendConfig{}; };
        p.updates = std::make_unique<UpdateManager>(std::move(updates));
        auto memory = std::make_unique<MemoryManagerEnvironment>();
        memory->scheduler = &scheduler;
        memory->residentBytes = [] { return quint64(80) * 1024 * 1024; };
        p.memory = std::move(memory);
        p.statusItemFactory = [this] { return std::make_unique<test::FakeStatusItem>(&tray); };
        p.popoverFactory = [this] { return std::make_unique<test::FakeWelcomePopover>(&popover); };
        p.settingsWindowFactory = [] { return std::make_unique<QWindow>(); };
        p.meetingWindowFactory = [](std::function<void()>) { return std::make_unique<QWindow>(); };
        p.latency = latency.get();
        if (adjustPlatform)
            adjustPlatform(p);
        return p;
    }

    void start(const QProcessEnvironment& environment = {}, const std::optional<QString>& listenerFailure = std::nullopt,
               const std::function<void()>& beforeLaunch = {})
    {
        settingsHarness.settle();
        live = std::make_unique<LiveAppServices>(
            LiveAppServices::Dependencies{settings, settingsHarness.scope, settingsHarness.notifications,
                                          settingsHarness.time.scheduler(), environment},
            platform(listenerFailure));
        AppDelegate::Options options;
        options.environment = environment;
        options.shouldTerminateAsDuplicateInstance = [] { return false; };
        delegate = std::make_unique<AppDelegate>(settings, settingsHarness.scope, settingsHarness.notifications,
                                                 settingsHarness.time.scheduler(), live->services(), options);
        live->attach(*delegate);
        if (beforeLaunch)
            beforeLaunch();
        delegate->applicationDidFinishLaunching();
        settingsHarness.time.advance(std::chrono::seconds(3));
    }

    // Starts the services for a signed-in account with one microphone: the microphone records and
    // latency reports are kept only for a signed-in account.
    void startSignedInWithMicrophone()
    {
        start({}, std::nullopt, [this] {
            settingsHarness.scope.transition(QUuid::createUuid());
            audioInput->setDevices({InMemoryAudioInput::floatDevice(QStringLiteral("mic"), QStringLiteral("Microphone"), 48000, 1)});
        });
    }

    ~LiveAppServicesHarness()
    {
        delegate.reset();
        live.reset();
    }
};

TEST(LiveAppServices, EveryServiceIsSetAndTheRealOnesStandWhereTheyExist)
{
    test::LogCapture logs;
    LiveAppServicesHarness h;
    h.start();
    // No default form stands in anywhere: the start binds every service.
    EXPECT_EQ(logs.count({QStringLiteral("unbound: ")}), 0) << logs.texts().join(QLatin1Char('\n')).toStdString();
    const AppDelegateServices s = h.live->services();
    EXPECT_TRUE(s.isComplete());
    EXPECT_EQ(s.hotkeys, static_cast<HotkeyService*>(&h.live->hotkeys()));
    EXPECT_EQ(s.permissions, static_cast<PermissionPromptService*>(&h.live->hotkeys()));
    EXPECT_EQ(s.menuBar, static_cast<MenuBarService*>(&h.live->shell()));
    EXPECT_EQ(s.windows, static_cast<WindowService*>(&h.live->shell()));
    EXPECT_EQ(s.automation, static_cast<AutomationHooksService*>(&h.live->automation()));
    EXPECT_EQ(s.sound, static_cast<SoundSettingsTarget*>(&h.live->soundManager()));
    EXPECT_EQ(s.memory, static_cast<MemoryManagerService*>(&h.live->memoryManager()));
    EXPECT_EQ(s.soundLoops, static_cast<SoundLoopService*>(&h.live->soundManager()));
    EXPECT_EQ(s.audio, static_cast<DictationAudioService*>(&h.live->audioEngine()));
    EXPECT_NE(dynamic_cast<QuickNativeToolConfirmation*>(s.nativeToolConfirmation), nullptr);
}

// The help's diagnostics bundle (copied or sent from the help popover) describes the application
// as it runs: its accessibility trust, the key engine's state and recent events, the speech
// provider, the cloud and own-key switches and the shortcuts with their keys.
TEST(LiveAppServices, TheHelpDiagnosticsBundleDescribesTheRunningApplication)
{
    LiveAppServicesHarness h;
    h.start();
    h.settings.useOwnApiKey = true;
    h.settings.selectedProvider = STTProviderType::groqCloud;
    h.live->hotkeys().debugPanel().logEvent(QStringLiteral("HOTKEY_PRESS"), QStringLiteral("trigger key down"), 0);
    h.settingsHarness.settle();

    const QJsonObject bundle = QJsonDocument::fromJson(FeedbackManager::shared().buildDiagnosticsBundle().toUtf8()).object();
    EXPECT_TRUE(bundle.value(QStringLiteral("ax_is_trusted")).toBool());
    EXPECT_EQ(bundle.value(QStringLiteral("hotkey_state")).toString(),
              toString(h.live->hotkeys().engine().manager().inputState()()));
    EXPECT_FALSE(bundle.value(QStringLiteral("hotkey_state")).toString().isEmpty());
    EXPECT_EQ(bundle.value(QStringLiteral("event_tap_created")).toBool(), h.live->hotkeys().engine().manager().eventTapCreated()());
    EXPECT_EQ(bundle.value(QStringLiteral("selected_provider")).toString(), STTProvider::persistedRawValue(h.settings.selectedProvider()));
    EXPECT_FALSE(bundle.value(QStringLiteral("selected_provider")).toString().isEmpty());
    EXPECT_EQ(bundle.value(QStringLiteral("cloud_enabled")).toBool(), h.settings.useCloud());
    EXPECT_TRUE(bundle.value(QStringLiteral("use_own_api_key")).toBool());
    const QJsonObject shortcuts = bundle.value(QStringLiteral("shortcut_bindings")).toObject();
    EXPECT_EQ(shortcuts.size(), h.settings.shortcutBindings().size());
    for (auto it = h.settings.shortcutBindings().begin(); it != h.settings.shortcutBindings().end(); ++it) {
        const QJsonArray keys = shortcuts.value(toString(it.key())).toArray();
        ASSERT_FALSE(keys.isEmpty()) << toString(it.key()).toStdString();
        EXPECT_EQ(keys.first().toString(), ShortcutCaptions::key(it.value().hotkey)) << toString(it.key()).toStdString();
    }
    const QJsonArray recent = bundle.value(QStringLiteral("debug_recent")).toArray();
    ASSERT_FALSE(recent.isEmpty());
    EXPECT_EQ(recent.first().toObject().value(QStringLiteral("type")).toString(), QStringLiteral("HOTKEY_PRESS"));
    EXPECT_EQ(recent.first().toObject().value(QStringLiteral("message")).toString(), QStringLiteral("trigger key down"));
    EXPECT_FALSE(bundle.value(QStringLiteral("bundle_path")).toString().isEmpty());

    // Once the application is gone, the bundle no longer reads it.
    h.delegate.reset();
    h.live.reset();
    const QJsonObject after = QJsonDocument::fromJson(FeedbackManager::shared().buildDiagnosticsBundle().toUtf8()).object();
    EXPECT_EQ(after.value(QStringLiteral("selected_provider")).toString(), QString());
}

// The launch starts the reminders' due alerts: a reminder falling due opens the floating panel.
// Notes are filed with the application in front.
TEST(LiveAppServices, TheLaunchStartsTheDueAlertsAndNotesKeepTheApplicationInFront)
{
    LiveAppServicesHarness h;
    h.startSignedInWithMicrophone();
    EXPECT_EQ(h.live->services().reminders, static_cast<ReminderService*>(&h.live->reminders()));
    const Date now = Date::fromDateTime(h.settingsHarness.time.clock().wallNow());
    ASSERT_TRUE(h.settings.addReminder(QStringLiteral("Stretch"), now.addingSeconds(20)));
    h.settingsHarness.time.advance(std::chrono::seconds(10));
    EXPECT_FALSE(h.live->reminders().panel().isVisible());
    h.settingsHarness.time.advance(std::chrono::seconds(30));
    ASSERT_TRUE(h.live->reminders().panel().isVisible());
    ASSERT_TRUE(h.live->reminders().dueAlerts().activeReminder());
    EXPECT_EQ(h.live->reminders().dueAlerts().activeReminder()->taskText, QStringLiteral("Stretch"));

    h.workspace->setFrontmost(RunningApplicationInfo{QStringLiteral("org.gnome.TextEditor"), QStringLiteral("Text Editor"), 4242});
    const auto note = h.settings.addNoteReturningId(QStringLiteral("Ideas for the garden"));
    ASSERT_TRUE(note);
    EXPECT_EQ(h.settings.notes().first().sourceAppBundleId, QStringLiteral("org.gnome.TextEditor"));
}

// The loaded language model sits in the inference worker; the memory manager counts it as the
// application's memory.
TEST(LiveAppServices, TheMemoryManagerCountsTheLocalModelsWorker)
{
    if (!test::llamaCppInstalled())
        PLOXEN_MISSING_REAL_COMPONENT() << test::llamaCppUnavailableReason().toStdString();
    QTemporaryDir models;
    const QString folder = models.filePath(QStringLiteral("tuskel-trained/Obrasel"));
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(test::writeTinyGgufModel(folder + QStringLiteral("/model.gguf"))) << test::tinyGgufUnavailableReason().toStdString();
    // The install record of a verified download: digest, size and time of change.
    QFile modelFile(folder + QStringLiteral("/model.gguf"));
    ASSERT_TRUE(modelFile.open(QIODevice::ReadOnly));
    const QByteArray modelBytes = modelFile.readAll();
    const QFileInfo modelInfo(modelFile.fileName());
    QFile record(folder + QStringLiteral("/.install.json"));
    ASSERT_TRUE(record.open(QIODevice::WriteOnly));
    record.write(QJsonDocument(QJsonObject{{QStringLiteral("files"),
                                            QJsonArray{QJsonObject{{QStringLiteral("path"), QStringLiteral("model.gguf")},
                                                                   {QStringLiteral("sizeBytes"), double(modelInfo.size())},
                                                                   {QStringLiteral("sha256"), test::FakeModelHub::sha256Hex(modelBytes)},
                                                                   {QStringLiteral("modifiedMs"),
                                                                    double(modelInfo.lastModified().toMSecsSinceEpoch())}}}}})
                     .toJson());
    record.close();
    const QByteArray previousWorker = qgetenv("PLOXEN_INFERENCE_WORKER");
    qputenv("PLOXEN_INFERENCE_WORKER", test::inferenceWorkerPath().toUtf8());
    LiveAppServicesHarness h;
    // The live measure, not the harness's fixed figure.
    h.adjustPlatform = [](LiveAppPlatform& p) { p.memory->residentBytes = nullptr; };
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("PLOXEN_LOCAL_LLM_MODELS"), models.path());
    environment.insert(QStringLiteral("PLOXEN_LLAMA_CPP_FOLDER"), test::llamaCppTestFolder());
    h.start(environment);
    const auto loaded = test::resultOnEventLoop(h.live->localLLM().processor().ensureModelLoaded(LocalLLMModel::qwen3_5_2b_4bit));
    qputenv("PLOXEN_INFERENCE_WORKER", previousWorker);
    ASSERT_TRUE(loaded.value_or(false));
    const qint64 worker = h.live->localLLM().workerProcessId();
    ASSERT_GT(worker, 0);
    const quint64 workerBytes = ProcMemory::readResidentBytes(QStringLiteral("/proc/%1/statm").arg(worker));
    ASSERT_GT(workerBytes, 0u);
    // The worker is idle now, so its figure holds; the test's own may only grow meanwhile.
    const quint64 counted = h.live->memoryManager().getCurrentMemoryUsage();
    EXPECT_GE(counted + 4 * 1024 * 1024, ProcMemory::readResidentBytes() + workerBytes);
}

// A local language model the user has not downloaded yet: the catalogue names a file on the model
// hub; the first load fetches it (the hub redirects to its content host), checks it against the
// catalogue's digest and loads it in the real worker. A file whose bytes differ from the digest is
// never installed, and the model's status says why.
TEST(LiveAppServices, ALocalModelDownloadsFromTheHubIsVerifiedAndLoadsInTheWorker)
{
    if (!test::llamaCppInstalled())
        PLOXEN_MISSING_REAL_COMPONENT() << test::llamaCppUnavailableReason().toStdString();
    QTemporaryDir work;
    const QString tinyPath = work.filePath(QStringLiteral("tiny.gguf"));
    ASSERT_TRUE(test::writeTinyGgufModel(tinyPath)) << test::tinyGgufUnavailableReason().toStdString();
    QFile tinyFile(tinyPath);
    ASSERT_TRUE(tinyFile.open(QIODevice::ReadOnly));
    const QByteArray tiny = tinyFile.readAll();
    const QString repository = QStringLiteral("test-org/Tiny-Instruct-GGUF");
    test::FakeModelHub hub;
    hub.addFile(repository, QStringLiteral("tiny-q4_k_m.gguf"), tiny);
    hub.setRedirectsDownloads(true);
    ASSERT_TRUE(hub.start());

    // A catalogue naming the hub's file for both tiers; the larger one with the digest of other bytes.
    const QString catalogue = work.filePath(QStringLiteral("catalogue"));
    ASSERT_TRUE(QDir().mkpath(catalogue));
    for (const auto& [tier, digest] : {std::pair{QStringLiteral("Kettrin"), test::FakeModelHub::sha256Hex(tiny)},
                                       std::pair{QStringLiteral("Obrasel"), test::FakeModelHub::sha256Hex(tiny + "x")}}) {
        const QJsonObject file{{QStringLiteral("path"), QStringLiteral("model.gguf")},
                               {QStringLiteral("sizeBytes"), double(tiny.size())},
                               {QStringLiteral("sha256"), digest},
                               {QStringLiteral("url"), hub.relativeFileUrl(repository, QStringLiteral("tiny-q4_k_m.gguf"))}};
        QFile manifest(QDir(catalogue).filePath(tier + QStringLiteral(".json")));
        ASSERT_TRUE(manifest.open(QIODevice::WriteOnly));
        manifest.write(QJsonDocument(QJsonObject{{QStringLiteral("schemaVersion"), 1},
                                                 {QStringLiteral("modelID"), QStringLiteral("tuskel-trained/") + tier},
                                                 {QStringLiteral("revision"), hub.revision()},
                                                 {QStringLiteral("files"), QJsonArray{file}}})
                           .toJson());
    }

    const QString models = work.filePath(QStringLiteral("models"));
    const QByteArray previousWorker = qgetenv("PLOXEN_INFERENCE_WORKER");
    qputenv("PLOXEN_INFERENCE_WORKER", test::inferenceWorkerPath().toUtf8());
    LiveAppServicesHarness h;
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("PLOXEN_LOCAL_LLM_MODELS"), models);
    environment.insert(QStringLiteral("PLOXEN_LLAMA_CPP_FOLDER"), test::llamaCppTestFolder());
    environment.insert(QStringLiteral("HF_ENDPOINT"), hub.endpoint().toString());
    environment.insert(QStringLiteral("PLOXEN_TRAINED_MODELS_CATALOGUE"), catalogue);
    h.start(environment);
    LocalLLMProcessor& processor = h.live->localLLM().processor();
    const auto loaded = test::resultOnEventLoop(processor.ensureModelLoaded(LocalLLMModel::qwen3_5_08b_4bit), std::chrono::seconds(60));
    const LocalLLMStatus loadedStatus = processor.status(LocalLLMModel::qwen3_5_08b_4bit);
    const qint64 worker = h.live->localLLM().workerProcessId();
    // Loading the other tier unloads this one first.
    const auto refused = test::resultOnEventLoop(processor.ensureModelLoaded(LocalLLMModel::qwen3_5_2b_4bit), std::chrono::seconds(60));
    qputenv("PLOXEN_INFERENCE_WORKER", previousWorker);

    ASSERT_TRUE(loaded.value_or(false)) << loadedStatus.message.toStdString();
    EXPECT_EQ(loadedStatus, LocalLLMStatus::ready());
    EXPECT_GT(worker, 0);
    QFile installed(QDir(models).filePath(QStringLiteral("tuskel-trained/Kettrin/model.gguf")));
    ASSERT_TRUE(installed.open(QIODevice::ReadOnly));
    EXPECT_EQ(installed.readAll(), tiny);

    EXPECT_FALSE(refused.value_or(true));
    EXPECT_EQ(processor.status(LocalLLMModel::qwen3_5_2b_4bit),
              LocalLLMStatus::error(QStringLiteral("The trained model download failed its integrity check (model.gguf). Please try again."),
                                    SetupFailureKind::verification));
    EXPECT_FALSE(QFileInfo::exists(QDir(models).filePath(QStringLiteral("tuskel-trained/Obrasel"))));
    EXPECT_EQ(hub.downloads(), (QStringList{QStringLiteral("tiny-q4_k_m.gguf@0"), QStringLiteral("tiny-q4_k_m.gguf@0")}));
}

// The tray's speech model line follows the on-device setup: a failed download shows with its
// reason in the icon's tooltip, and choosing the line prepares the model again.
TEST(LiveAppServices, TheTraysSpeechModelLineShowsAFailedDownloadAndRetriesIt)
{
    test::FakeModelHub hub;
    hub.addFile(SonvaleModelCache::Options{}.v3Repository, QStringLiteral("encoder.int8.onnx"), QByteArray(10, 'e'));
    hub.setListingStatus(503);
    ASSERT_TRUE(hub.start());
    QTemporaryDir cache;
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("HF_ENDPOINT"), hub.endpoint().toString());
    environment.insert(QStringLiteral("HF_HUB_CACHE"), cache.path());
    LiveAppServicesHarness h;
    h.start(environment);
    ASSERT_TRUE(h.tray.menu);
    const auto line = [&h] { return h.tray.menu->entry(StatusMenuModel::Slot::speechModel); };
    h.live->speech().registry().startBackgroundLocalTranscriptionPreparationIfNeeded(QStringLiteral("home_retry"));
    ASSERT_TRUE(test::waitUntil([&] { return line().enabled; }, std::chrono::seconds(10))) << line().title.toStdString();
    EXPECT_EQ(line().title, QStringLiteral("Speech model download failed – Retry"));
    EXPECT_TRUE(h.tray.toolTip.contains(QStringLiteral("the model hub answered HTTP 503"))) << h.tray.toolTip.toStdString();

    test::LogCapture log;
    const int asked = hub.server().requestCount();
    h.tray.handlers.action(StatusMenuAction::retrySpeechModelSetup);
    EXPECT_TRUE(test::waitUntil([&] { return hub.server().requestCount() > asked; }, std::chrono::seconds(10)));
    EXPECT_EQ(log.count({QStringLiteral("Retrying local transcription setup")}), 1);
    // The hub refuses again, and the retry ends with that, before the test does.
    EXPECT_TRUE(test::waitUntil([&] { return log.contains({QStringLiteral("Runtime health updated"), QStringLiteral("transcriptionWarmupFailed")}); },
                                std::chrono::seconds(10)));
}

TEST(LiveAppServices, TextIsDeliveredByTheRealDeliveryWhichForgetsRecentDictationsOnAnAccountSwitch)
{
    LiveAppServicesHarness h;
    h.start();
    EXPECT_EQ(h.live->services().delivery, &h.live->textDelivery().service());
    RecentDictationDecisionBuffer& buffer = h.delegate->recentDictationDecisionBuffer();
    const auto scope = RecentDictationDecisionBuffer::Scope::make(QStringLiteral("org.gnome.TextEditor"), 812, QStringLiteral("Draft"));
    ASSERT_TRUE(scope);
    ASSERT_TRUE(buffer.recordExternalDelivery(QStringLiteral("Meet on Monday."), *scope, true, true));
    h.settingsHarness.scope.transition(QUuid::createUuid());
    h.settingsHarness.settle();
    EXPECT_TRUE(buffer.turns().isEmpty());
    EXPECT_FALSE(buffer.scope());
}

// A generated text goes into the application only on the desktop's evidence of an editable field;
// without it, or with automatic insertion off, it stays in a panel.
TEST(LiveAppServices, GeneratedTextsGoWhereTheDesktopsEvidenceSays)
{
    LiveAppServicesHarness h;
    h.start();
    LiveTextDelivery& delivery = h.live->textDelivery();
    EXPECT_EQ(delivery.resolveTextCommandDeliveryTarget(true, false), TextCommandDeliveryTarget::panel);
    EXPECT_EQ(delivery.resolveMessageComposeDeliveryTarget(true), TextCommandDeliveryTarget::panel);

    const AccessibleElement window = h.accessibility->addApplicationWindow(4242, QStringLiteral("Draft"));
    h.accessibility->focus(h.accessibility->addTextField(window, QStringLiteral("Dear team,")));
    EXPECT_EQ(delivery.resolveTextCommandDeliveryTarget(true, false), TextCommandDeliveryTarget::inject);
    EXPECT_EQ(delivery.resolveMessageComposeDeliveryTarget(true), TextCommandDeliveryTarget::inject);
    EXPECT_EQ(delivery.resolveTextCommandDeliveryTarget(false, true), TextCommandDeliveryTarget::panel);
    EXPECT_EQ(delivery.resolveMessageComposeDeliveryTarget(false), TextCommandDeliveryTarget::panel);
}

// A later "I changed my mind" dictation is projected onto the recent one by the thought-aware policy.
TEST(LiveAppServices, ALaterDecisionIsProjectedByTheThoughtAwarePolicy)
{
    LiveAppServicesHarness h;
    h.start();
    const TextDeliveryHost& host = h.live->textDelivery();
    EXPECT_EQ(host.projectedLaterDecisionText(QStringLiteral("The color should be blue. Send it today."),
                                              QStringLiteral("I changed my mind. Final decision: green.")),
              QStringLiteral("The color should be green. Send it today."));
    EXPECT_EQ(host.projectedLaterDecisionText(QStringLiteral("Send it today."), QStringLiteral("Final decision: green.")), std::nullopt);
}

TEST(LiveAppServices, TheDelegatesCopyOfTheFocusedOwnInputFollowsDelivery)
{
    LiveAppServicesHarness h;
    h.start();
    NotificationCenter& center = h.settingsHarness.notifications;
    center.post(QString(AppNotifications::ploxenTextInputFocusChanged), nullptr,
                AppNotifications::PloxenTextInputFocusChange{true, AppNotifications::PloxenTextInputTarget::noteEditor}.userInfo());
    EXPECT_EQ(h.delegate->state().activePloxenTextInputTarget, PloxenTextInputTarget::noteEditor);
    EXPECT_TRUE(h.delegate->state().lastPloxenTextInputFocusAt.has_value());
    center.post(QString(AppNotifications::assistantChatInputFocusChanged), nullptr, {{QStringLiteral("focused"), true}});
    EXPECT_EQ(h.delegate->state().activePloxenTextInputTarget, PloxenTextInputTarget::assistantComposer);
    center.post(QString(AppNotifications::assistantChatInputFocusChanged), nullptr, {{QStringLiteral("focused"), false}});
    EXPECT_FALSE(h.delegate->state().activePloxenTextInputTarget.has_value());
}

// One focus monitor, started with the pill, follows the keyboard focus of the application in
// front over the desktop's accessibility: the resting pill shows its passive focus look while a
// text field there has the focus, and text delivery takes a field found focused there in the last
// two seconds as evidence of where a text goes, even when the field cannot be read at that moment.
TEST(LiveAppServices, ThePillAndTextDeliveryFollowTheFocusInTheApplicationInFront)
{
    test::LogCapture logs;
    LiveAppServicesHarness h;
    h.start();
    OverlaySurface* pill = h.delegate->overlayWindow();
    ASSERT_NE(pill, nullptr);
    ASSERT_EQ(pill->runtimeState(), OverlaySurface::State::mini);
    const RunningApplicationInfo browser{QStringLiteral("firefox"), QStringLiteral("Firefox"), 4242};
    const AccessibleElement window = h.accessibility->addApplicationWindow(browser.processIdentifier, QStringLiteral("Mail"));
    const AccessibleElement field = h.accessibility->addTextField(window, QStringLiteral("Dear team,"));
    const AccessibleElement button = h.accessibility->addElement(window, QStringLiteral("push button"));
    h.accessibility->focus(button);
    h.workspace->addRunningApplication(browser);
    h.workspace->userActivates(browser);
    h.settingsHarness.time.settle();
    EXPECT_EQ(pill->runtimeState(), OverlaySurface::State::mini);

    h.accessibility->focus(field);
    h.settingsHarness.time.settle();
    EXPECT_EQ(pill->runtimeState(), OverlaySurface::State::idle);
    EXPECT_EQ(logs.count({QStringLiteral("[OverlayWindow] Passive input focus -> active (accessibilityInputFocused)")}), 1);
    h.accessibility->focus(button);
    h.settingsHarness.time.settle();
    EXPECT_EQ(pill->runtimeState(), OverlaySurface::State::mini);
    EXPECT_EQ(logs.count({QStringLiteral("[OverlayWindow] Passive input focus -> inactive (accessibilityInputBlurred)")}), 1);

    // This application in front is never monitored: its own windows count as no text field of
    // another application.
    h.accessibility->focus(field);
    h.settingsHarness.time.settle();
    ASSERT_EQ(pill->runtimeState(), OverlaySurface::State::idle);
    const RunningApplicationInfo own{SelectionCapture::ownApplicationId(), QStringLiteral("Ploxen"), QCoreApplication::applicationPid()};
    h.workspace->userActivates(own);
    h.settingsHarness.time.settle();
    EXPECT_EQ(pill->runtimeState(), OverlaySurface::State::mini);
    h.workspace->userActivates(browser);
    h.settingsHarness.time.settle();
    EXPECT_EQ(pill->runtimeState(), OverlaySurface::State::idle);

    // The page stops answering: its field can no longer be read. Found focused more than two
    // seconds ago, it is no evidence, and a browser gets no guess ...
    TextDeliveryService& delivery = *h.live->services().delivery;
    const auto deliver = [&] {
        TextDeliveryService::Injection injection;
        injection.text = QStringLiteral("See you at noon.");
        injection.preferredExternalAppOverride = browser;
        injection.externalDeliveryPolicy = ExternalDeliveryPolicy::bestEffortTracked;
        auto result = std::make_shared<std::optional<TextDeliveryResult>>();
        injection.onExternalDeliveryCompleted = [result](TextDeliveryResult r) { *result = r; };
        const TextDeliveryDisposition disposition = delivery.injectTextRespectingAssistantFocus(injection);
        // The paste runs on; its end is waited for in the desktop's own time.
        for (int step = 0; disposition == TextDeliveryDisposition::externalDeliveryPending && !*result && step < 100; ++step)
            h.settingsHarness.time.advance(std::chrono::milliseconds(100));
        return disposition;
    };
    h.accessibility->node(field).unreadable = true;
    h.settingsHarness.time.advance(std::chrono::milliseconds(2100));
    EXPECT_EQ(deliver(), TextDeliveryDisposition::fallbackToPanel);
    EXPECT_EQ(logs.count({QStringLiteral("Blocking browser guess without editable focus evidence")}), 1);
    EXPECT_EQ(pill->runtimeState(), OverlaySurface::State::idle);
    // ... found focused again a moment ago, it is: the text goes to the browser.
    h.accessibility->node(field).unreadable = false;
    h.accessibility->focus(field);
    h.accessibility->node(field).unreadable = true;
    h.settingsHarness.time.advance(std::chrono::milliseconds(1900));
    EXPECT_EQ(deliver(), TextDeliveryDisposition::externalDeliveryPending);
    EXPECT_EQ(logs.count({QStringLiteral("Best-effort external injection (confirmed=0 recentFocus=1")}), 1);
}

TEST(LiveAppServices, ALaterSpokenDecisionIsPlannedWithTheThoughtAwarePolicy)
{
    LiveAppServicesHarness h;
    h.start();
    const auto scope = RecentDictationDecisionBuffer::Scope::make(QStringLiteral("org.gnome.TextEditor"), 812, QStringLiteral("Draft"));
    const auto target = ExactTextReplacementTarget::make(QStringLiteral("org.gnome.TextEditor"), 812, QStringLiteral("Draft"));
    ASSERT_TRUE(scope && target);
    const QString earlier = QStringLiteral("The color should be blue. Send it today.");
    ASSERT_TRUE(h.delegate->recentDictationDecisionBuffer().recordExternalDelivery(earlier, *scope, true, true));
    const RecentExternalDictationContext context{*scope, *target, QStringLiteral("Hi Sam. ") + earlier};
    TextDelivery& delivery = h.live->textDelivery().delivery();
    EXPECT_FALSE(delivery.laterDecisionReplacementPlan(QStringLiteral("Send it tomorrow."), context));
    const auto plan = delivery.laterDecisionReplacementPlan(QStringLiteral("I changed my mind. Final decision: green."), context);
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->expectedVisibleText, earlier);
    EXPECT_EQ(plan->replacementText, QStringLiteral("The color should be green. Send it today."));
}

TEST(LiveAppServices, TheCommandHintBannerIsRealWhileTheNotchIsNot)
{
    LiveAppServicesHarness h;
    h.start();
    const AppDelegateServices s = h.live->services();
    EXPECT_TRUE(s.notch->isNotchPresentationHidden());
    s.notch->showCommandHintBanner(QStringLiteral("The trigger key isn't responding"), 6);
    CommandHintBanner& banner = h.live->hintBanner();
    EXPECT_TRUE(banner.isVisible());
    EXPECT_TRUE(banner.isHideScheduled());
    ASSERT_NE(banner.content(), nullptr);
    EXPECT_EQ(banner.content()->property("text").toString(), QStringLiteral("The trigger key isn't responding"));

    // A banner with a retry keeps its button, which runs the retry.
    int retried = 0;
    s.notch->showCommandHintBannerWithAction(QStringLiteral("The speech model download failed"), 10, QStringLiteral("Retry"),
                                             [&retried] { ++retried; });
    EXPECT_EQ(banner.content()->property("actionTitle").toString(), QStringLiteral("Retry"));
    EXPECT_TRUE(banner.takesClicks());
    QMetaObject::invokeMethod(banner.content(), "action");
    EXPECT_EQ(retried, 1);
}

// A research command at the notch: the session's progress words in the compact, in the order the
// coordinators report them, then the notch retracts and the pill takes the presentation back.
TEST(LiveAppServices, AResearchSessionShowsItsProgressWordsAtTheNotchAndHandsThePillBackAfterItsResult)
{
    LiveAppServicesHarness h;
    h.start();
    AppDelegateState& state = h.delegate->mutableStateForTesting();
    state.currentInputMode = InputMode::aiCommand;
    state.aiInteractionToken = QUuid::createUuid();
    ResearchPresentationService& research = h.delegate->researchPresentation();
    NotchCompactController& compact = h.live->notchCompact();
    NotchPresentationService* notch = h.live->services().notch;
    const QUuid session = QUuid::createUuid();
    research.beginResearchUISession(session, NotchCommandKind::research, state.aiInteractionToken, false);
    h.settingsHarness.time.advance(0ms);
    ASSERT_FALSE(notch->isNotchPresentationHidden());
    EXPECT_EQ(compact.currentModel().trailingText, QStringLiteral("Researching…"));
    EXPECT_EQ(state.aiUIOwner, AIUIOwner::notch);
    EXPECT_TRUE(h.delegate->overlayWindow()->isAIPresentationHidden());

    const struct {
        ResearchProgressPhase phase;
        const char* shown;
    } steps[] = {{ResearchProgressPhase::searching, "Searching…"}, {ResearchProgressPhase::ranking, "Ranking…"}};
    for (const auto& step : steps) {
        h.settingsHarness.time.advance(400ms);  // past the compact's throttle
        research.handleResearchExecutionProgress(ResearchExecutionProgress::lookup(step.phase), ResearchIntentKind::lookup, false, session,
                                                 false);
        EXPECT_EQ(compact.currentModel().trailingText, QString::fromUtf8(step.shown));
    }
    EXPECT_EQ(state.researchUIState, ResearchUIState::synthesizing);

    research.markResearchPresenting(session);
    research.finishResearchUISession(session, false, false);
    h.settingsHarness.time.advance(300ms);
    auto* coordinator = dynamic_cast<NotchPresentationCoordinator*>(notch);
    ASSERT_NE(coordinator, nullptr);
    EXPECT_EQ(coordinator->state(), NotchPresentationState::hidden) << "the notch retracts at once";
    EXPECT_EQ(state.aiUIOwner, AIUIOwner::notch) << "the pill takes it back 0.4 s later";
    h.settingsHarness.time.advance(200ms);
    EXPECT_EQ(state.aiUIOwner, AIUIOwner::overlay);
    EXPECT_FALSE(h.delegate->overlayWindow()->isAIPresentationHidden());
}

TEST(LiveAppServices, AResearchSessionWhoseNotchWentAwayGetsThePillBackFromItsWatchdog)
{
    test::LogCapture logs;
    LiveAppServicesHarness h;
    h.start();
    AppDelegateState& state = h.delegate->mutableStateForTesting();
    state.currentInputMode = InputMode::aiCommand;
    state.aiInteractionToken = QUuid::createUuid();
    const QUuid session = QUuid::createUuid();
    h.delegate->researchPresentation().beginResearchUISession(session, NotchCommandKind::research, state.aiInteractionToken, false);
    h.settingsHarness.time.advance(500ms);  // the visibility guard found the notch showing
    ASSERT_TRUE(h.delegate->overlayWindow()->isAIPresentationHidden());
    NotchPresentationService* notch = h.live->services().notch;
    notch->setAIPresentationPinned(false, QStringLiteral("test"));
    notch->cancelAndHide(true);
    h.settingsHarness.time.advance(490ms);
    EXPECT_TRUE(h.delegate->overlayWindow()->isAIPresentationHidden());
    h.settingsHarness.time.advance(20ms);
    EXPECT_TRUE(logs.contains({QStringLiteral("[AI_UI_RECOVERY_APPLIED] reason=research_invariant_begin")}))
        << logs.texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(h.delegate->overlayWindow()->isAIPresentationHidden());
    EXPECT_FALSE(state.activeResearchSessionId);
}

// A status word that reaches the pill while processing runs is progress the processing watchdog
// counts: a command's "Starting agent…" and "Agent thinking…" each move its stall limit on.
TEST(LiveAppServices, EachStatusWordThePillShowsWhileProcessingRunsIsProgress)
{
    LiveAppServicesHarness h;
    h.start();
    h.delegate->mutableStateForTesting().currentInputMode = InputMode::agentCommand;
    HotkeyManager& keys = h.live->hotkeys().engine().manager();
    keys.setProcessing(true);
    DictationCycleState& cycle = h.delegate->cycleState();
    test::VirtualTime& time = h.settingsHarness.time;
    cycle.processingLastProgressAt = time.clock().now();
    for (const auto& [word, phase] : {std::pair{QStringLiteral("Starting agent…"), QStringLiteral("agent_starting")},
                                      std::pair{QStringLiteral("Agent thinking…"), QStringLiteral("agent_direct")}}) {
        SCOPED_TRACE(word.toStdString());
        time.advance(15s);
        const SteadyTime shown = time.clock().now();
        h.delegate->recordingCyclePresentation().presentAICommandProcessingStatus(word, phase);
        time.advance(1s);  // past the pill's dwell
        ASSERT_TRUE(cycle.processingLastProgressAt);
        EXPECT_GE(*cycle.processingLastProgressAt, shown);
    }
    keys.setProcessing(false);
}

TEST(LiveAppServices, StartUpClaimsOnlyTheServicesThatReallyStarted)
{
    test::LogCapture logs;
    LiveAppServicesHarness h;
    h.start();
    // Real here: the tray menu, the microphone, the sound manager, the transcription manager, the
    // overlay and the key monitors.
    EXPECT_EQ(logs.count({QStringLiteral("✅ [Ploxen] Menu bar setup complete")}), 1);
    EXPECT_EQ(logs.count({QStringLiteral("✅ [Ploxen] Audio engine prewarmed")}), 1);
    EXPECT_EQ(logs.count({QStringLiteral("✅ [Ploxen] Transcription manager setup")}), 1);
    EXPECT_EQ(logs.count({QStringLiteral("✅ [Ploxen] Overlay window initialized")}), 1);
    EXPECT_EQ(logs.count({QStringLiteral("Overlay window unavailable")}), 0);
    for (const QString service : {QStringLiteral("ESC key monitor"), QStringLiteral("Text editing key monitor")}) {
        EXPECT_EQ(logs.count({QStringLiteral("✅ [Ploxen] ") + service + QStringLiteral(" setup")}), 1) << qPrintable(service);
        EXPECT_EQ(logs.count({service + QStringLiteral(" unavailable")}), 0) << qPrintable(service);
    }
}

TEST(LiveAppServices, AMissingMicrophoneIsToldOnceWithThisDesktopsRemedy)
{
    test::LogCapture logs;
    LiveAppServicesHarness h;
    h.start({}, std::nullopt, [&h] { h.audioInput->setAuthorizationStatus(MicrophoneAuthorizationStatus::denied); });
    // The engine keeps checking every few seconds; the user hears of it once.
    h.settingsHarness.time.advance(std::chrono::seconds(60));
    ASSERT_EQ(h.tray.messages.size(), 1) << h.tray.messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(h.tray.messages.first(), QStringLiteral("Ploxen: ") + LiveAppServices::microphoneUnavailableHint());
    EXPECT_TRUE(h.tray.messages.first().contains(QStringLiteral("sound settings")));
    EXPECT_FALSE(h.tray.messages.first().contains(QStringLiteral("System Settings")));
    // The pill itself showed the failure for a moment.
    ASSERT_TRUE(h.delegate->overlayWindow()->isAvailable());
    EXPECT_EQ(logs.count({QStringLiteral("[OverlayWindow] State -> error")}), 1);

    // Once a microphone was usable, losing it again is told again.
    h.audioInput->setAuthorizationStatus(MicrophoneAuthorizationStatus::authorized);
    h.settingsHarness.time.advance(std::chrono::seconds(3));
    EXPECT_TRUE(h.live->audioEngine().isPrewarmed());
    h.audioInput->setAuthorizationStatus(MicrophoneAuthorizationStatus::denied);
    h.live->audioEngine().retryPermission();
    EXPECT_EQ(h.tray.messages.size(), 2);
}

TEST(LiveAppServices, AHealthCheckWhileTheKeyListenerRunsKeepsTheArmedChordStart)
{
    LiveAppServicesHarness h;
    h.start();
    bool activated = false;
    h.delegate->commandHotkeyLifecycle().armStart(CommandHotkeyLifecycleCoordinator::Mode::translate, 500'000'000,
                                                  [&activated] { activated = true; });
    // Nothing is restarted, so the keys held are still known: the chord held starts its recording.
    h.live->hotkeys().evaluateHotkeyHealth(QStringLiteral("test"));
    EXPECT_TRUE(h.delegate->commandHotkeyLifecycle().hasPendingStart(CommandHotkeyLifecycleCoordinator::Mode::translate));
    h.settingsHarness.time.advance(std::chrono::seconds(1));
    EXPECT_TRUE(activated);
}

TEST(LiveAppServices, TheRunningListenersKeysCountAsSoonAsTheAccessibilitySwitchTurnsOn)
{
    LiveAppServicesHarness h;
    SwitchedAccessibility* trust = nullptr;
    h.adjustPlatform = [&trust](LiveAppPlatform& p) {
        auto switched = std::make_unique<SwitchedAccessibility>();
        trust = switched.get();
        p.accessibilityTrust = std::move(switched);
    };
    h.start();
    ASSERT_NE(trust, nullptr);
    ASSERT_TRUE(h.live->hotkeys().isRunning());
    EXPECT_EQ(h.live->hotkeys().inputState(), HotkeyInputState::missingAccessibility);
    // No time passes, so no health check looks in between: the switch itself tells.
    trust->turn(true);
    EXPECT_EQ(h.live->hotkeys().inputState(), HotkeyInputState::readyEventTap);
    trust->turn(false);
    EXPECT_EQ(h.live->hotkeys().inputState(), HotkeyInputState::missingAccessibility);
}

TEST(LiveAppServices, MemoryCleanUpRemovesOnlyTheSavedRecordingsNothingNeeds)
{
    LiveAppServicesHarness h;
    h.settingsHarness.scope.transition(QUuid::createUuid());
    h.start();
    const SavedDictationRecordings recordings(h.settingsHarness.scope, h.settingsHarness.time.clock(), [] {
        return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    });
    const std::optional<QString> folder = recordings.folder(h.settingsHarness.scope.current());
    ASSERT_TRUE(folder && QDir().mkpath(*folder));
    const QUuid kept = QUuid::createUuid();
    const QUuid unused = QUuid::createUuid();
    const auto write = [&](const QUuid& id) {
        QFile file(*folder + QLatin1Char('/') + id.toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".wav"));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("RIFF");
        file.flush();
        file.setFileTime(h.settingsHarness.time.clock().wallNow().addSecs(-3600), QFileDevice::FileModificationTime);
        return file.fileName();
    };
    const QString keptPath = write(kept);
    const QString unusedPath = write(unused);
    h.settings.history = QList<HistoryEntry>{HistoryEntry::make({.text = QStringLiteral("hello"), .audioFileId = kept})};

    h.live->memoryManager().performCleanup(false);
    EXPECT_TRUE(test::waitUntil([&] { return !QFile::exists(unusedPath); }, std::chrono::seconds(5)));
    EXPECT_TRUE(QFile::exists(keptPath)) << "the history still plays it back";
}

TEST(LiveAppServices, AnAutomationAgentCommandReachesTheAgentCommandCoordinator)
{
    test::LogCapture logs;
    LiveAppServicesHarness h;
    h.start();
    // A command no rule reads as a native plan ("open my notes" opens the Notes app natively).
    h.live->automation().processQAAutomationAgentCommand(QStringLiteral("  tell me about my week  "));
    ASSERT_TRUE(test::waitUntil([&] { return logs.count({QStringLiteral("QA agent command ended")}) == 1; },
                                std::chrono::seconds(5)));
    // No agent runtime in this build: the coordinator says it is not ready, nothing pretends it ran.
    EXPECT_EQ(logs.count({QStringLiteral("QA agent command ended"), QStringLiteral("outcome=notReady")}), 1)
        << logs.texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(logs.count({QStringLiteral("agent_unavailable")}), 0);
}

TEST(LiveAppServices, AnOnboardedLaunchOpensNoWindowByItself)
{
    LiveAppServicesHarness h;
    h.settings.hasCompletedOnboarding = true;
    h.start();
    h.settingsHarness.time.advance(std::chrono::seconds(30));
    // The window may be made early while idle, but only the user or a link shows it.
    EXPECT_FALSE(h.live->shell().windowCoordinator().isSettingsVisible());

    h.live->shell().openSettings();
    EXPECT_TRUE(h.live->shell().windowCoordinator().isSettingsVisible());
}

// The main window as the user has it stays so whatever of the application's own comes up over
// it by itself: a quick answer's panel, a list of results, a translation, a due reminder's card, a
// hint. None of them hides it (nor what the user had open in it).
TEST(LiveAppServices, EveryPanelThatComesUpLeavesTheMainWindowAsTheUserHadIt)
{
    struct ComingUp {
        const char* kind;
        std::function<void(LiveAppServicesHarness&)> show;
    };
    const ComingUp rows[] = {
        {"a quick answer",
         [](LiveAppServicesHarness& h) {
             const QString question = QStringLiteral("what's a 12 percent tip on 75 dollars");
             liveAnswerPanel(QPointer<AppDelegate>(h.delegate.get()), h.live->textDelivery(), &h.settingsHarness.scope)
                 .show(question, FactualAnswer{question, QStringLiteral("$9.00"), {}, FactualAnswer::Style::standard},
                       h.settingsHarness.scope.current());
         }},
        {"a list of results",
         [](LiveAppServicesHarness&) {
             ASSERT_NE(NotchResearchPanelController::installed(), nullptr);
             NotchResearchPanelController::installed()->show(test::sampleResearchList());
         }},
        {"a translation",
         [](LiveAppServicesHarness& h) { h.live->textDelivery().showTranslationResultPanel(QStringLiteral("Guten Morgen"), QStringLiteral("de")); }},
        {"a due reminder's card",
         [](LiveAppServicesHarness& h) {
             h.live->reminders().panel().showDueAlert(QStringLiteral("Stretch"), Date::fromDateTime(h.settingsHarness.time.clock().wallNow()),
                                                      false, {}, {}, {}, {});
         }},
        {"a hint", [](LiveAppServicesHarness& h) { h.live->hintBanner().show(QStringLiteral("Copied. Ready to paste.")); }},
    };
    for (const ComingUp& row : rows) {
        SCOPED_TRACE(row.kind);
        LiveAppServicesHarness h;
        h.settings.hasCompletedOnboarding = true;
        h.start();
        h.live->shell().openSettings();
        ASSERT_TRUE(h.live->shell().windowCoordinator().isSettingsVisible());
        row.show(h);
        h.settingsHarness.time.advance(std::chrono::seconds(2));
        EXPECT_TRUE(h.live->shell().windowCoordinator().isSettingsVisible()) << "the main window went off the screen";
    }
}

TEST(LiveAppServices, StartUpBuildsTheTrayMenuAndPushesTheSoundSettings)
{
    LiveAppServicesHarness h;
    h.settings.soundEnabled = false;
    h.settings.soundEffectsVolume = 0.25;
    h.start();

    // The tray item exists and shows the menu the model draws.
    ASSERT_TRUE(h.live->shell().menuBarController().hasStatusItem());
    ASSERT_TRUE(h.live->shell().menuBarController().menuModel().has_value());
    EXPECT_TRUE(h.tray.menu.has_value());
    EXPECT_TRUE(h.tray.iconSet);

    // The sound manager got the stored settings from the start-up.
    EXPECT_FALSE(h.live->soundManager().isEnabled());
    EXPECT_FLOAT_EQ(h.live->soundManager().outputVolumeScale(), 0.25f);

    // The settings store's handle reaches the same manager.
    LiveSettingsTargets::sound().setEnabled(true);
    EXPECT_TRUE(h.live->soundManager().isEnabled());

    // Not onboarded: the main window was revealed through the window coordinator.
    EXPECT_TRUE(h.live->shell().windowCoordinator().hasSettingsWindow());
}

TEST(LiveAppServices, TheTrayOpensTheFeedbackFormAndAnAccountRequestThePopoverBesideItsIcon)
{
    LiveAppServicesHarness h;
    // Onboarded, so no main window shows: the account's windows at the tray answer.
    h.settings.hasCompletedOnboarding = true;
    h.start();
    h.settings.lastTranscriptText = QStringLiteral("the last dictation");
    ASSERT_TRUE(h.tray.handlers.action);
    h.tray.handlers.action(StatusMenuAction::giveFeedback);
    AccountPanels& panels = h.live->account().panels();
    ASSERT_TRUE(panels.feedbackForm() && panels.feedbackForm()->isVisible());
    QObject* feedback = panels.feedbackForm()->property("feedback").value<QObject*>();
    EXPECT_TRUE(feedback->property("hasTranscript").toBool());
    // Hanging under the tray icon, its tail's place under the icon's centre.
    ASSERT_TRUE(panels.lastPlacement());
    EXPECT_TRUE(panels.lastPlacement()->tailOnTop);
    EXPECT_EQ(panels.feedbackForm()->y(), h.tray.anchor->bottom() + 1 + TrayPopoverPlacement::kGap);

    // The tray's "Account..." asks for the popover as the account button would.
    h.tray.handlers.action(StatusMenuAction::openAccount);
    ASSERT_TRUE(panels.accountPopover() && panels.accountPopover()->isVisible());
    EXPECT_EQ(panels.accountPopover()->position(), panels.lastPlacement()->topLeft);

    // With the main window showing, the window's own popover answers, not the one at the tray.
    panels.closeAccountSurfaces();
    h.live->shell().openSettings();
    ASSERT_TRUE(h.live->shell().windowCoordinator().isSettingsVisible());
    h.tray.handlers.action(StatusMenuAction::openAccount);
    EXPECT_FALSE(panels.accountPopover()->isVisible());
}

TEST(LiveAppServices, TheTrayMenuShowsTheWorkTimerAsItIsAndTheApplicationsVersion)
{
    LiveAppServicesHarness h;
    h.adjustPlatform = [](LiveAppPlatform& p) { p.statusItemFactory = [] { return std::make_unique<TrayStatusItem>(); }; };
    h.startSignedInWithMicrophone();
    auto* tray = dynamic_cast<TrayStatusItem*>(h.live->shell().menuBarController().statusItem());
    ASSERT_NE(tray, nullptr);
    const QList<QAction*> actions = tray->menu()->actions();
    ASSERT_EQ(actions.size(), 18);
    Q_EMIT tray->menu()->aboutToShow();
    for (QAction* action : actions)
        EXPECT_TRUE(action->isSeparator() || !action->text().trimmed().isEmpty()) << "a blank row";
    EXPECT_EQ(actions[3]->text(), QStringLiteral("Work Timer: Inactive"));
    EXPECT_FALSE(actions[4]->isEnabled()) << "nothing to pause";
    EXPECT_FALSE(actions[5]->isEnabled()) << "nothing to stop";
    // The version the application reports (its application object's, set from the build).
    EXPECT_EQ(actions[14]->text(), QStringLiteral("Version %1 (Open Beta)").arg(QStringLiteral(PLOXEN_VERSION)));

    // A work timer started by voice shows in the menu the next time it opens, and stops from it.
    WorkTimerEngine* work = h.live->services().workTimerEngine;
    ASSERT_NE(work, nullptr);
    work->start(QStringLiteral("Write report"), std::nullopt, std::nullopt,
                Date::fromDateTime(h.settingsHarness.time.clock().wallNow()));
    Q_EMIT tray->menu()->aboutToShow();
    EXPECT_TRUE(actions[3]->text().startsWith(QStringLiteral("Work Timer: Write report "))) << actions[3]->text().toStdString();
    EXPECT_EQ(actions[4]->text(), QStringLiteral("Pause Timer"));
    EXPECT_TRUE(actions[4]->isEnabled());
    ASSERT_TRUE(actions[5]->isEnabled());
    actions[5]->trigger();
    EXPECT_EQ(work->state(), WorkTimerState::idle);
    EXPECT_EQ(actions[3]->text(), QStringLiteral("Work Timer: Inactive"));
    EXPECT_FALSE(actions[5]->isEnabled());
}

struct ListenerCase {
    const char* name;
    std::optional<QString> failure;
    bool listenerCreated;
    HotkeyInputState state;
};

class LiveAppServicesListener : public ::testing::TestWithParam<ListenerCase> {};

TEST_P(LiveAppServicesListener, TheKeyEngineStartsOverTheListenerOrFallsBackToLocalCapture)
{
    const ListenerCase& c = GetParam();
    LiveAppServicesHarness h;
    h.start({}, c.failure);
    EXPECT_EQ(h.listener->isCreated(), c.listenerCreated);
    EXPECT_EQ(h.live->hotkeys().isRunning(), c.listenerCreated);
    EXPECT_EQ(h.live->hotkeys().inputState(), c.state);
    // The engine heard the delegate: it was handed over during the start-up.
    EXPECT_TRUE(h.live->hotkeys().hasDelegate());
    // Without the listener the health monitor keeps retrying (every 3 s) until capture is ready.
    EXPECT_EQ(h.live->hotkeys().healthMonitor().isRetryTimerRunning(), !c.listenerCreated);
}

INSTANTIATE_TEST_SUITE_P(Cases, LiveAppServicesListener,
                         ::testing::Values(ListenerCase{"display", std::nullopt, true, HotkeyInputState::readyEventTap},
                                           ListenerCase{"noDisplay", QStringLiteral("no display"), false,
                                                        HotkeyInputState::fallbackLocalOnly}),
                         [](const auto& info) { return std::string(info.param.name); });

// A desktop session as a user has it: an X server with a window manager, the real listener and
// probe, and an accessibility bus that answers after the start. A minute of idle time later the
// listener has never been restarted, and capture reads ready.
TEST(LiveAppServices, AnIdleMinuteOnADesktopNeverRestartsTheListener)
{
    test::XvfbServer server;
    if (!server.available())
        PLOXEN_MISSING_REAL_COMPONENT() << qPrintable(server.whyUnavailable());
    test::OpenboxWindowManager windowManager(server.display());
    if (!windowManager.available())
        PLOXEN_MISSING_REAL_COMPONENT() << qPrintable(windowManager.whyUnavailable());
    test::LogCapture logs;
    LiveAppServicesHarness h;
    Scheduler& scheduler = h.settingsHarness.time.scheduler();
    X11GlobalKeyListener* listener = nullptr;
    h.adjustPlatform = [&](LiveAppPlatform& p) {
        auto x11 = std::make_unique<X11GlobalKeyListener>(X11GlobalKeyListener::Options{server.display(), {}, &scheduler.clock()});
        listener = x11.get();
        p.listener = std::move(x11);
        QString error;
        p.modifierProbe = X11ModifierProbe::create({server.display(), {}}, &error);
        ASSERT_TRUE(p.modifierProbe) << qPrintable(error);
        p.accessibilityTrust = std::make_unique<LateAnsweringAccessibility>(scheduler);
    };
    h.start();
    ASSERT_NE(listener, nullptr);
    h.settingsHarness.time.advance(std::chrono::seconds(60));

    EXPECT_EQ(logs.count({"Restarting event tap"}), 0);
    EXPECT_EQ(logs.count({"Listening to raw key events"}), 1);
    EXPECT_TRUE(listener->isEnabled());
    EXPECT_EQ(h.live->hotkeys().inputState(), HotkeyInputState::readyEventTap);
    EXPECT_FALSE(h.live->hotkeys().healthMonitor().isRetryTimerRunning());
}

TEST(LiveAppServices, AutomationUrlsReachTheHooksOnlyWithTheLaunchSwitch)
{
    for (const bool switchOn : {true, false}) {
        SCOPED_TRACE(switchOn ? "switch on" : "switch off");
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        const QString status = folder.filePath(QStringLiteral("status"));
        QProcessEnvironment environment;
        const QString tokenFile = folder.filePath(QStringLiteral("url-token"));
        if (switchOn)
            environment.insert(QAAutomationAutorunPolicy::kMasterSwitch, QStringLiteral("1"));
        environment.insert(QAAutomationAutorunPolicy::kStatusFile, status);
        environment.insert(QAAutomationHooks::kURLTokenFileVariable, tokenFile);

        LiveAppServicesHarness h;
        h.start(environment);
        QFile::remove(status);  // the start-up's own autorun check writes it too
        const QString url = QStringLiteral("ploxen://qa/dictation?text=hello&targetbundle=org.example.Missing");
        h.live->urlRoute()(QUrl(url));
        h.settingsHarness.time.advance(std::chrono::seconds(1));

        QFile file(status);
        // Without this launch's token nothing acts, switch or not; the harness reads it from its file.
        EXPECT_FALSE(file.exists());
        EXPECT_EQ(QFile::exists(tokenFile), switchOn);
        if (!switchOn)
            continue;
        QFile token(tokenFile);
        ASSERT_TRUE(token.open(QIODevice::ReadOnly));
        h.live->urlRoute()(QUrl(url + QStringLiteral("&token=") + QString::fromLatin1(token.readAll())));
        h.settingsHarness.time.advance(std::chrono::seconds(1));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(QString::fromUtf8(file.readAll()), QStringLiteral("dictation_target_unavailable"));
    }
}

TEST(LiveAppServices, AFullTriggerKeyCycleFromTheListenerClosesAnOpenRecoveryCircuit)
{
    LiveAppServicesHarness h;
    h.start();
    HotkeyHealthMonitor& health = h.live->hotkeys().healthMonitor();
    for (int attempt = 0; attempt <= HotkeyHealthMonitor::recoveryAttemptsAllowed; ++attempt)
        health.registerHotkeyRecoveryAttempt(QStringLiteral("test"));
    ASSERT_TRUE(health.isCircuitOpen());

    const auto seconds = [&h] {
        return std::chrono::duration<double>(h.settingsHarness.time.scheduler().clock().now().time_since_epoch()).count();
    };
    constexpr quint64 fn = 0x800000;
    h.probe->setFnHeld(true);
    ASSERT_TRUE(h.listener->deliver({MonitoredKeyEvent::Type::keyDown, fn, 63, seconds()}));
    h.settingsHarness.time.advance(std::chrono::milliseconds(500));
    EXPECT_TRUE(health.isCircuitOpen());  // a press alone proves nothing yet
    h.probe->setFnHeld(false);
    ASSERT_TRUE(h.listener->deliver({MonitoredKeyEvent::Type::keyUp, fn, 63, seconds()}));
    h.settingsHarness.time.advance(std::chrono::milliseconds(100));
    EXPECT_FALSE(health.isCircuitOpen());
}

TEST(LiveAppServices, DictationAutorunFindsItsTargetByProcessAmongTheApplicationsTheDesktopShowed)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString status = folder.filePath(QStringLiteral("status"));
    const QString capture = folder.filePath(QStringLiteral("capture"));
    // A process that runs (this one) under another application's id.
    const RunningApplicationInfo editor{QStringLiteral("org.example.Editor"), QStringLiteral("Editor"),
                                        QCoreApplication::applicationPid()};
    QProcessEnvironment environment;
    environment.insert(QAAutomationAutorunPolicy::kMasterSwitch, QStringLiteral("1"));
    environment.insert(QAAutomationAutorunPolicy::kAutorunDictationText, QStringLiteral("hello"));
    environment.insert(QAAutomationAutorunPolicy::kAutorunTargetPid, QString::number(editor.processIdentifier));
    environment.insert(QAAutomationAutorunPolicy::kTargetBundle, QStringLiteral("org.example.Unused"));
    environment.insert(QAAutomationAutorunPolicy::kStatusFile, status);
    environment.insert(QAAutomationAutorunPolicy::kCaptureOutputFile, capture);
    // The automation run writes its health into the shared temporary folder, named for this
    // process: removed once the services that write it have gone.
    const struct HealthFileRemoved {
        QString path = RuntimeHealthReporter::defaultFileURL(true, QCoreApplication::applicationPid());
        ~HealthFileRemoved() { QFile::remove(path); }
    } healthFile;

    LiveAppServicesHarness h;
    h.start(environment, std::nullopt, [&h, &editor] {
        h.workspace->setRunningApplications({editor});
        h.workspace->userActivates(editor);
    });

    // The target was found and brought forward; the text went through completion to the delivery
    // entry, which wrote what it was given to the capture file (this desktop offers no editable
    // field, so the text was only copied).
    EXPECT_EQ(h.workspace->activationRequests(), std::vector<qint64>{editor.processIdentifier});
    QFile file(status);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()), QStringLiteral("dictation_transcription_returned"));
    QFile captured(capture);
    ASSERT_TRUE(captured.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(captured.readAll()).compare(QStringLiteral("hello"), Qt::CaseInsensitive), 0);
}

TEST(LiveAppServices, ThePillPreviewWindowIsMadeOnTheFirstAllowedShowAndHiddenWhenTheSwitchTurnsOff)
{
    LiveAppServicesHarness h;
    h.start();
    LiveShellService& shell = h.live->shell();
    const auto post = [&h] {
        h.settingsHarness.notifications.post(AppDelegate::showPillComponentPreview);
        h.settingsHarness.time.advance(std::chrono::milliseconds(10));
    };

    // Switch off: the request makes nothing.
    post();
    EXPECT_EQ(shell.pillComponentPreviewWindowIfMade(), nullptr);

    h.settings.enablePillComponentPreview = true;
    post();
    PillComponentPreviewWindow* window = shell.pillComponentPreviewWindowIfMade();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->panel()->isVisible());
    EXPECT_NE(window->hostingView(), nullptr);
    EXPECT_TRUE(window->qmlIssues().isEmpty()) << window->qmlIssues().join(QLatin1Char('\n')).toStdString();

    // A second request keeps the same window.
    post();
    EXPECT_EQ(shell.pillComponentPreviewWindowIfMade(), window);

    h.settings.enablePillComponentPreview = false;
    h.settingsHarness.time.advance(std::chrono::milliseconds(10));
    EXPECT_FALSE(window->panel()->isVisible());
    EXPECT_EQ(window->hostingView(), nullptr);
}

}  // namespace
}  // namespace ploxen

using namespace ploxen;

namespace {

// The speech registry of the road test: ready at once, it answers every recording with one line
// and keeps what it was asked.
class RoadScriptedRegistry final : public TranscriptionRegistryService {
public:
    explicit RoadScriptedRegistry(QString text = QStringLiteral("the road reaches completion")) : text_(std::move(text)) {}
    std::vector<Request> requests;
    EffectiveSTTProviderSnapshot effectiveProviderSnapshot() const override
    {
        EffectiveSTTProviderSnapshot snapshot;
        snapshot.selectedProviderType = STTProviderType::groqCloud;
        snapshot.effectiveProviderID = QStringLiteral("groq-cloud");
        snapshot.status = STTProviderStatus::ready();
        return snapshot;
    }
    QCoro::Task<Result<STTTranscriptionResult, SpeechError>> transcribe(Request request, RouteEventHandler, PartialTranscriptHandler,
                                                                     CancellationToken) override
    {
        requests.push_back(request);
        STTTranscriptionResult result;
        result.text = text_;
        result.language = QStringLiteral("en");
        co_return result;
    }

private:
    QString text_;
};

struct RoadCompletionRecorder final : TranscriptionCompletionService {
    std::vector<std::pair<QString, DictationCycleID>> received;
    bool transcriptionCompleted(const PloxenTranscriptionResult& result, const DictationCycleContext& cycle) override
    {
        received.emplace_back(result.text, cycle.cycleID);
        return true;
    }
};

}  // namespace

namespace {

class RoadLatencyFeedbackSink final : public LocalFeedbackSink {
public:
    void submitLocal(const FeedbackSubmission& entry) override { entries.push_back(entry); }
    std::vector<FeedbackSubmission> entries;
};

// Players that note each clip they are asked to play.
struct ResultSoundPlayers final : SoundPlayerFactory {
    std::shared_ptr<QStringList> played = std::make_shared<QStringList>();
    struct Player final : SoundPlayer {
        std::shared_ptr<QStringList> played;
        QString clip;
        void setVolume(float) override {}
        void setLoopingForever(bool) override {}
        void play() override { played->append(clip); }
        void stop() override {}
        bool isPlaying() const override { return false; }
    };
    std::unique_ptr<SoundPlayer> create(const QUrl& url, QString*) override
    {
        auto player = std::make_unique<Player>();
        player->played = played;
        player->clip = url.fileName();
        return player;
    }
};

// Takes transcripts (and then leaves the cycle running) only once told to.
struct RoadLatencyCompletion final : TranscriptionCompletionService {
    bool takes = false;
    bool transcriptionCompleted(const PloxenTranscriptionResult&, const DictationCycleContext&) override { return takes; }
};

}  // namespace

TEST(LiveAppServices, TheFirstTypedTextOfACycleEndsItOnceWithTheResultSound)
{
    LiveAppServicesHarness h;
    std::shared_ptr<QStringList> played;
    h.adjustPlatform = [&](LiveAppPlatform& p) {
        auto players = std::make_unique<ResultSoundPlayers>();
        played = players->played;
        p.soundPlayers = std::move(players);
    };
    h.start();
    h.delegate->mutableStateForTesting().currentDictationCycleID = DictationCycleID();
    h.delegate->beginOverlayCompletionCycle();
    test::LogCapture logs;
    played->clear();
    EXPECT_TRUE(h.live->textDelivery().completeOverlayAfterFirstInjection(QStringLiteral("test"), std::nullopt));
    EXPECT_EQ(played->size(), 1) << played->join(QLatin1Char(',')).toStdString();
    // A second completion of the same cycle changes nothing: no sound, no line.
    EXPECT_FALSE(h.live->textDelivery().completeOverlayAfterFirstInjection(QStringLiteral("test"), std::nullopt));
    EXPECT_EQ(played->size(), 1);
    EXPECT_EQ(logs.count({QStringLiteral("Injection complete (test)")}), 1);
}

// A delivery says where the text went just before it ends the cycle (a paste that could not be
// read back, a text only copied): those words outlast the completion's reset of the pill for
// their whole time, are in the log, and a new recording puts them away.
TEST(LiveAppServices, ADeliverysWordsOutlastTheCompletionThatFollowsThem)
{
    const struct {
        const char* name;
        QString words;
        double seconds;
        DeliveryHintStyle style;
        bool typed;  // the completion after the first typed text; else one without (a success)
    } cases[] = {
        {"pasted, not read back", QStringLiteral("Pasted, but the target could not be verified. The text is in History."), 4.0,
         DeliveryHintStyle::notice, true},
        {"only copied", QStringLiteral("Copied. Press Ctrl+V to paste."), 5.0, DeliveryHintStyle::success, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::LogCapture logs;
        LiveAppServicesHarness h;
        h.adjustPlatform = [](LiveAppPlatform& p) { p.transcription = std::make_unique<RoadScriptedRegistry>(); };
        h.startSignedInWithMicrophone();
        h.settings.hasCompletedOnboarding = true;
        auto& time = h.settingsHarness.time;
        auto* pill = dynamic_cast<OverlayWindow*>(h.delegate->overlayWindow());
        ASSERT_NE(pill, nullptr);
        h.delegate->mutableStateForTesting().currentDictationCycleID = DictationCycleID();
        h.delegate->beginOverlayCompletionCycle();
        pill->setState(OverlayState::processing);
        time.advance(std::chrono::milliseconds(10));

        // The order the delivery entry keeps: its words, then the end of the cycle.
        TextDeliveryHost& host = h.live->textDelivery();
        host.showTransientHint(c.words, c.seconds, c.style);
        if (c.typed)
            ASSERT_TRUE(host.completeOverlayAfterFirstInjection(QStringLiteral("unverified-external-delivery"), std::nullopt));
        else
            ASSERT_TRUE(host.completeOverlayWithoutInjection(true, std::nullopt, false, std::nullopt));

        // Past the completion's own steps (its reset, a success's hold), nearly to their end.
        time.advance(std::chrono::milliseconds(int(c.seconds * 1000) - 100));
        EXPECT_EQ(pill->view().state(), OverlayState::mini);
        EXPECT_EQ(pill->view().toastText(), c.words);
        EXPECT_EQ(logs.count({QStringLiteral("Delivery words: ") + c.words}), 1) << qPrintable(logs.texts().join(QLatin1Char('\n')));
        time.advance(std::chrono::milliseconds(200));
        EXPECT_EQ(pill->view().toastText(), std::nullopt);

        // Shown again, the words go as the next recording begins.
        host.showTransientHint(c.words, c.seconds, c.style);
        time.advance(std::chrono::milliseconds(100));
        ASSERT_EQ(pill->view().toastText(), c.words);
        h.live->recordingCycle().startRecording(false, InputMode::dictation, RecordingTriggerSource::hotkey);
        time.advance(std::chrono::milliseconds(100));
        ASSERT_TRUE(h.delegate->state().isRecording) << qPrintable(logs.texts().join(QLatin1Char('\n')));
        EXPECT_EQ(pill->view().toastText(), std::nullopt);
        h.live->recordingCycle().cancelRecording();
        time.advance(std::chrono::seconds(1));
    }

    // Another notice on the same road holds the user's own words (a dictionary entry): shown
    // alike, and kept out of the log.
    test::LogCapture logs;
    LiveAppServicesHarness h;
    h.start();
    ManualDictionarySaveOutcome saved = ManualDictionarySaveOutcome::addedWord(QStringLiteral("Quillfeather"));
    LiveDictionaryPage::showSaveFeedback(saved, h.settingsHarness.notifications);
    h.settingsHarness.time.advance(std::chrono::milliseconds(100));
    auto* pill = dynamic_cast<OverlayWindow*>(h.delegate->overlayWindow());
    ASSERT_NE(pill, nullptr);
    EXPECT_EQ(pill->view().toastText(), saved.transientMessage());
    EXPECT_EQ(logs.count({QStringLiteral("Quillfeather")}), 0);
}

// A reminder said on the AI chord, through the running application's own post-transcription
// task: one that is set sounds as a saved item and ends the dictation as a success, one refused
// sounds as an error and ends it as a failure, and neither plays the recording's warning.
TEST(LiveAppServices, ASpokenReminderSetSoundsSavedAndOneRefusedSoundsAnError)
{
    LiveAppServicesHarness h;
    std::shared_ptr<QStringList> played;
    h.adjustPlatform = [&](LiveAppPlatform& p) {
        auto players = std::make_unique<ResultSoundPlayers>();
        played = players->played;
        p.soundPlayers = std::move(players);
    };
    h.start({}, std::nullopt, [&h] { h.settingsHarness.scope.transition(QUuid::createUuid()); });
    const Date inAnHour = Date::fromDateTime(QDateTime::currentDateTimeUtc().addSecs(3600));
    ReminderIntent unread{QStringLiteral("call the bank"), inAnHour, std::nullopt};
    unread.unreadTime = QStringLiteral("next week");
    const struct {
        const char* name;
        ReminderIntent intent;
        QStringList clips;
        bool success;
    } cases[] = {
        {"set", ReminderIntent{QStringLiteral("water the plants"), inAnHour, std::nullopt}, {QStringLiteral("start_2.wav")}, true},
        {"refused", unread, {QStringLiteral("error-cancel.wav")}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        h.delegate->mutableStateForTesting().currentDictationCycleID = DictationCycleID();
        h.delegate->beginOverlayCompletionCycle();
        ASSERT_TRUE(h.delegate->currentDictationCycleID());
        PostTranscriptionTaskRequest request;
        request.cycleID = *h.delegate->currentDictationCycleID();
        request.accountLease = h.settingsHarness.scope.current();
        request.mode = DictationJobInputMode::aiCommand;
        request.text = QStringLiteral("remind me to ") + c.intent.text;
        request.result.text = request.text;
        request.routing.hasReminderIntent = true;
        request.routing.reminderIntent = c.intent;
        request.processingRequest.rawTranscript = request.text;
        test::LogCapture logs;
        played->clear();
        ASSERT_TRUE(h.live->postTranscription().start(request));
        const auto ended = [&] {
            const DictationCycleFinalizer& cycles = h.delegate->state().dictationCycleFinalizer;
            return cycles.activeCycleID == request.cycleID && cycles.terminalOutcome.has_value();
        };
        for (int step = 0; step < 20 && !ended(); ++step) {
            h.settingsHarness.time.advance(std::chrono::milliseconds(500));
            h.settingsHarness.settle();
        }
        ASSERT_TRUE(ended());
        EXPECT_EQ(*h.delegate->state().dictationCycleFinalizer.terminalOutcome,
                  DictationCycleOutcome::completedWithoutInjection(c.success));
        EXPECT_EQ(*played, c.clips);
        EXPECT_FALSE(logs.contains(QStringLiteral("warning sound")));
    }
    ASSERT_EQ(h.settings.reminders().size(), 1);
}

TEST(LiveAppServices, TheRoadsStagesNoteTheirMomentsInTheLatencyRecorder)
{
    LiveAppServicesHarness h;
    RoadLatencyFeedbackSink sink;
    RoadLatencyCompletion* completion = nullptr;
    h.latency = std::make_unique<DictationLatencyTelemetry>(DictationLatencyTelemetry::Dependencies{
        h.settingsHarness.time.clock(), h.settingsHarness.scope, h.settingsHarness.notifications, sink, {}});
    h.adjustPlatform = [&completion](LiveAppPlatform& p) {
        p.transcription = std::make_unique<RoadScriptedRegistry>();
        auto taking = std::make_unique<RoadLatencyCompletion>();
        completion = taking.get();
        p.completion = std::move(taking);
    };
    h.startSignedInWithMicrophone();
    auto& time = h.settingsHarness.time;
    const auto seconds = [&time] { return std::chrono::duration<double>(time.scheduler().clock().now().time_since_epoch()).count(); };
    constexpr quint64 fn = 0x800000;
    const WavAudio tone = liveAppServicesSpokenTone();
    const auto dictate = [&] {
        h.probe->setFnHeld(true);
        ASSERT_TRUE(h.listener->deliver({MonitoredKeyEvent::Type::keyDown, fn, 63, seconds()}));
        time.advance(std::chrono::milliseconds(50));
        ASSERT_TRUE(h.delegate->state().isRecording);
        ASSERT_TRUE(h.audioInput->replay(tone, [&time](Duration d) { time.advance(d); }).ok());
        h.probe->setFnHeld(false);
        ASSERT_TRUE(h.listener->deliver({MonitoredKeyEvent::Type::keyUp, fn, 63, seconds()}));
        time.advance(std::chrono::seconds(1));
    };
    const auto report = [&sink](size_t index) {
        return DictationLatencyPayload::fromJson(sink.entries.at(index).diagnosticsPayload.value_or(QString()).toUtf8())
            .value_or(DictationLatencyPayload{});
    };

    // Nothing takes the transcript: the cycle opens the attempt at the stop, notes audio and
    // request, and its hand-off ends it; the report is kept.
    dictate();
    ASSERT_EQ(sink.entries.size(), 1u);
    const DictationLatencyPayload first = report(0);
    EXPECT_EQ(first.trigger, QStringLiteral("hotkey"));
    EXPECT_EQ(first.failureReason, QStringLiteral("completion_unavailable"));
    EXPECT_TRUE(first.audioBytes && *first.audioBytes > 0);
    ASSERT_TRUE(first.stopToAudioReadyMs && first.audioReadyToRequestStartMs && first.requestToTranscriptMs);
    EXPECT_EQ(*first.stopToAudioReadyMs + *first.audioReadyToRequestStartMs + *first.requestToTranscriptMs, first.totalMs);

    // Completion takes the next one: the pill's first visible words and the delivery's start,
    // outcome and end reach the open attempt, and the panel that shows the text closes it.
    completion->takes = true;
    dictate();
    ASSERT_TRUE(h.latency->activeAttempt());
    h.delegate->overlayWindow()->setPartialText(QStringLiteral("   "), 0.1f);
    time.advance(std::chrono::milliseconds(100));
    EXPECT_FALSE(h.latency->activeAttempt()->firstTokenVisibleAt);
    h.delegate->overlayWindow()->setPartialText(QStringLiteral("hello"), 0.5f);
    time.advance(std::chrono::milliseconds(100));
    EXPECT_TRUE(h.latency->activeAttempt()->firstTokenVisibleAt);
    TextDeliveryService::Injection injection;
    injection.text = QStringLiteral("hello there");
    injection.allowExternalInjection = false;
    injection.externalDeliveryPolicy = ExternalDeliveryPolicy::terminalResultRequired;
    EXPECT_EQ(h.live->services().delivery->injectTextRespectingAssistantFocus(injection), TextDeliveryDisposition::fallbackToPanel);
    ASSERT_TRUE(h.latency->activeAttempt());
    EXPECT_TRUE(h.latency->activeAttempt()->deliveryStartedAt);
    EXPECT_EQ(h.latency->activeAttempt()->lastDeliveryOutcome, QStringLiteral("fallback_to_panel"));
    h.live->textDelivery().noteDeliveryCompleted(time.clock().wallNow().addMSecs(-30));
    ASSERT_TRUE(h.latency->activeAttempt()->deliveryCompletedAt);
    EXPECT_EQ(*h.latency->activeAttempt()->deliveryCompletedAt, time.clock().now() - std::chrono::milliseconds(30));
    time.advance(std::chrono::milliseconds(40));
    EXPECT_TRUE(h.live->textDelivery().delivery().completeOverlayAfterVisiblePanelDelivery(QStringLiteral("panel")));
    time.advance(std::chrono::milliseconds(10));
    ASSERT_EQ(sink.entries.size(), 2u);
    const DictationLatencyPayload second = report(1);
    EXPECT_EQ(second.outcome, QStringLiteral("panel_presented"));
    EXPECT_FALSE(second.failureReason);
    EXPECT_TRUE(second.firstTokenVisibleMs);
    EXPECT_TRUE(second.deliveryMs);
    EXPECT_FALSE(h.latency->activeAttempt());
}

TEST(LiveAppServices, ADictationStartWarmsTheTextPipelineTheLocalModelTheWordDeletionEditorAndTheSentencePipeline)
{
    test::LogCapture logs;
    LiveAppServicesHarness h;
    h.adjustPlatform = [](LiveAppPlatform& p) { p.transcription = std::make_unique<RoadScriptedRegistry>(); };
    h.startSignedInWithMicrophone();
    h.settings.hasCompletedOnboarding = true;
    h.settings.useLocalLLM = true;
    h.settingsHarness.time.advance(std::chrono::seconds(1));
    logs.clear();

    h.live->recordingCycle().startRecording(false, InputMode::dictation, RecordingTriggerSource::hotkey);
    h.settingsHarness.time.advance(std::chrono::milliseconds(100));
    ASSERT_TRUE(h.delegate->state().isRecording);
    // The editor has no model runtime here: its load fails and says why.
    EXPECT_EQ(logs.count({QStringLiteral("[TinyEditor] load_failed reason=missing_bundle")}), 1);
    // The selected clean-up model is asked to warm for the dictation's start (its policy decides).
    EXPECT_GE(logs.count({QStringLiteral("[LocalLLMProcessor]"), QStringLiteral("dictation_start")}), 1) << qPrintable(logs.texts().join(QLatin1Char('\n')));
    // The text pipeline warms once, off the main thread.
    EXPECT_TRUE(test::waitUntil([] { return DictationTextPipelinePrewarmer::shared().didComplete(); }));
    // The recording's live sentence session is open.
    EXPECT_EQ(SentenceStreamPolisher::shared().lifecycle(), SentenceStreamPolisher::Lifecycle::recording);
    for (const QString warmUp : {QStringLiteral("Text pipeline warm-up"), QStringLiteral("Local clean-up model warm-up"),
                                 QStringLiteral("Word-deletion editor"), QStringLiteral("Live sentence pipeline")})
        EXPECT_EQ(logs.count({warmUp + QStringLiteral(" unavailable")}), 0) << qPrintable(warmUp);
    h.live->recordingCycle().cancelRecording();
    h.settingsHarness.time.advance(std::chrono::seconds(1));
}

// The dictation polisher the application builds capitalises the names of the system's word lists
// and of the user's dictionary, and leaves everyday words that are also names alone.
TEST(LiveAppServices, TheDictationPolisherCapitalisesNamesFromTheWordListsAndTheUsersDictionary)
{
    const WordListNameTagger::WordListFiles lists = WordListNameTagger::WordListFiles::system();
    if (!QFileInfo(lists.english).isReadable() || !QFileInfo(lists.german).isReadable())
        PLOXEN_MISSING_REAL_COMPONENT() << "word lists (wamerican, wngerman): " << lists.english.toStdString();
    LiveAppServicesHarness h;
    h.startSignedInWithMicrophone();
    h.settings.addToDictionary(QStringLiteral("Kowalczyk"));
    const auto stageZero = [](const char* said) {
        return TextPolisher::shared().applyDeterministicCleanup(QString::fromUtf8(said), false, false);
    };
    // The lists are read in the background after the start.
    EXPECT_TRUE(test::waitUntil([&] { return stageZero("i met anna and kowalczyk in berlin") == QStringLiteral("I met Anna and Kowalczyk in Berlin."); }))
        << qPrintable(stageZero("i met anna and kowalczyk in berlin"));
    EXPECT_EQ(stageZero("i will ask mark to bill the client"), QStringLiteral("I will ask mark to bill the client."));
    EXPECT_EQ(TextPolisher::shared().finalizePlainDictation(QStringLiteral("we flew from new york to vienna with thomas"), std::nullopt,
                                                            h.settings.personalDictionaryMap(), DictionaryMode::preserveExactOnly,
                                                            false, false),
              QStringLiteral("We flew from New York to Vienna with Thomas."));
}

// The text rules of the dictation polisher the application builds read the transforms a
// dictation asks for as a spoken command's are read: a phrase asked "in quotes" is quoted and an
// instruction that can only be a model's ("with hashtags") is dropped; once the services are gone,
// the rules read only list commands again.
TEST(LiveAppServices, TheDictationPolishersTextRulesReadTheTransformsADictationAsksFor)
{
    const auto typed = [](const char* said) {
        return TextPolisher::shared().normalizeDictationOutput(QString::fromUtf8(said), false, false);
    };
    {
        LiveAppServicesHarness h;
        h.startSignedInWithMicrophone();
        EXPECT_EQ(typed("The title is Summer Nights, put that in quotes"), QStringLiteral("The title is \"Summer Nights\"."));
        EXPECT_EQ(typed("Great launch today with the whole team, with hashtags"), QStringLiteral("Great launch today with the whole team."));
    }
    EXPECT_EQ(typed("The title is Summer Nights, put that in quotes"), QStringLiteral("The title is Summer Nights, put that in quotes."));
}

// At rest the word lists' everyday words are let go and their names stay: dictated names still get
// their capitals, and a word added to the dictionary then is judged once the lists are read again.
TEST(LiveAppServices, AtRestTheWordListsEverydayWordsGoAndDictatedNamesKeepTheirCapitals)
{
    const WordListNameTagger::WordListFiles lists = WordListNameTagger::WordListFiles::system();
    if (!QFileInfo(lists.english).isReadable() || !QFileInfo(lists.german).isReadable())
        PLOXEN_MISSING_REAL_COMPONENT() << "word lists (wamerican, wngerman): " << lists.english.toStdString();
    test::LogCapture logs;
    LiveAppServicesHarness h;
    h.startSignedInWithMicrophone();
    h.settings.addToDictionary(QStringLiteral("Kowalczyk"));
    const auto stageZero = [](const char* said) {
        return TextPolisher::shared().applyDeterministicCleanup(QString::fromUtf8(said), false, false);
    };
    ASSERT_TRUE(test::waitUntil([&] { return stageZero("i met anna and kowalczyk in berlin") == QStringLiteral("I met Anna and Kowalczyk in Berlin."); }))
        << qPrintable(stageZero("i met anna and kowalczyk in berlin"));
    logs.clear();

    h.live->memoryManager().relieveAtRest();
    EXPECT_TRUE(logs.contains({QStringLiteral("[NameTagger]"), QStringLiteral("Everyday words let go at rest")}))
        << qPrintable(logs.texts().join(QLatin1Char('\n')));
    EXPECT_EQ(stageZero("i met anna and kowalczyk in berlin"), QStringLiteral("I met Anna and Kowalczyk in Berlin."));

    h.settings.addToDictionary(QStringLiteral("Nowak"));
    h.settings.addToDictionary(QStringLiteral("Will"));
    EXPECT_TRUE(test::waitUntil([&] { return stageZero("nowak and will met kowalczyk") == QStringLiteral("Nowak and will met Kowalczyk."); }))
        << qPrintable(stageZero("nowak and will met kowalczyk"));
}

// Once the microphone has closed after a dictation, the text rules' compiled patterns and the
// window of a note card that has slid out are let go and the freed heap and the core's code that
// ran handed back; the next dictation's start compiles the patterns again in the background.
TEST(LiveAppServices, AtRestAfterADictationThePatternsAreLetGoAndTheNextStartWarmsThemAgain)
{
    test::LogCapture logs;
    LiveAppServicesHarness h;
    h.adjustPlatform = [](LiveAppPlatform& p) { p.transcription = std::make_unique<RoadScriptedRegistry>(); };
    h.startSignedInWithMicrophone();
    h.settings.hasCompletedOnboarding = true;
    h.settingsHarness.time.advance(std::chrono::seconds(1));
    DictationTextPipelinePrewarmer& prewarmer = DictationTextPipelinePrewarmer::shared();
    const auto dictate = [&] {
        h.live->recordingCycle().startRecording(false, InputMode::dictation, RecordingTriggerSource::hotkey);
        h.settingsHarness.time.advance(std::chrono::milliseconds(100));
        ASSERT_TRUE(h.delegate->state().isRecording);
        EXPECT_TRUE(test::waitUntil([&] { return prewarmer.didComplete(); }));
        h.live->recordingCycle().cancelRecording();
        h.settingsHarness.time.advance(std::chrono::seconds(1));
    };
    dictate();
    // The dictation saved a note: its card shows under the pill and slides out before the rest
    // (its moves on the same virtual clock).
    setUiFrameSchedulerForTesting(&h.settingsHarness.time.scheduler());
    const auto realFrames = qScopeGuard([] { setUiFrameSchedulerForTesting(nullptr); });
    auto* pill = dynamic_cast<OverlayWindow*>(h.delegate->overlayWindow());
    ASSERT_NE(pill, nullptr);
    pill->showNotePreview(QStringLiteral("Buy milk"), QUuid::createUuid(), 1.0, {});
    const auto previewWindows = [] {
        const QWindowList windows = QGuiApplication::allWindows();
        return std::count_if(windows.cbegin(), windows.cend(), [](const QWindow* w) { return w->title() == QStringLiteral("Ploxen preview"); });
    };
    EXPECT_EQ(previewWindows(), 1);
    logs.clear();

    h.settingsHarness.time.advance(AudioEngine::inputWarmHold);
    const QStringList atRest = logs.texts().filter(QStringLiteral("At rest: let go of the compiled text patterns"));
    ASSERT_EQ(atRest.size(), 1) << qPrintable(logs.texts().join(QLatin1Char('\n')));
    EXPECT_FALSE(atRest.front().contains(QStringLiteral("patterns=0 "))) << qPrintable(atRest.front());
    EXPECT_TRUE(atRest.front().contains(QStringLiteral("cards=1 "))) << qPrintable(atRest.front());
    EXPECT_FALSE(atRest.front().contains(QStringLiteral("codeKB=0 "))) << "the core's code that ran: " << qPrintable(atRest.front());
    EXPECT_EQ(previewWindows(), 0);
    EXPECT_FALSE(prewarmer.didComplete());

    logs.clear();
    dictate();
    EXPECT_EQ(logs.count({QStringLiteral("[DictationTextPipelinePrewarmer] Ready reason=recording_start")}), 1)
        << qPrintable(logs.texts().join(QLatin1Char('\n')));
    EXPECT_EQ(Regex::compileReleasedPatterns(), 0u) << "the warm-up compiled again every pattern let go";
}

// A page the main window has left (the chat, the notes) leaves its compiled view and freed heap
// behind: once the window has stayed on one page a while, and the left page's model is gone, the
// application comes to rest as after a dictation, once for changes that come together.
TEST(LiveAppServices, LeavingAPageOfTheMainWindowBringsTheApplicationToRestAWhileLater)
{
    test::LogCapture logs;
    LiveAppServicesHarness h;
    // The real main window, with its pages.
    h.adjustPlatform = [](LiveAppPlatform& p) { p.settingsWindowFactory = {}; };
    h.settings.hasCompletedOnboarding = true;
    h.start();
    h.live->shell().openSettings();
    MainWindowController* window = h.live->shell().windowCoordinator().mainWindowController();
    ASSERT_NE(window, nullptr);
    h.settingsHarness.time.advance(std::chrono::seconds(30));
    const auto atRest = [&] { return logs.texts().filter(QStringLiteral("At rest: let go of the compiled text patterns")).size(); };
    logs.clear();

    window->selectView(PloxenViewType::notes);
    h.settingsHarness.time.advance(std::chrono::seconds(2));
    window->selectView(PloxenViewType::home);
    const auto wait = MainWindowController::retiredModelLifetime + std::chrono::seconds(5);
    h.settingsHarness.time.advance(wait - std::chrono::milliseconds(1));
    EXPECT_EQ(atRest(), 0) << "at rest while the left page's model may still be read";
    h.settingsHarness.time.advance(std::chrono::milliseconds(1));
    EXPECT_EQ(atRest(), 1) << qPrintable(logs.texts().join(QLatin1Char('\n')));
    h.settingsHarness.time.advance(std::chrono::seconds(60));
    EXPECT_EQ(atRest(), 1);
}

TEST(LiveAppServices, TheSpeechBenchmarkIsOneInstanceOverTheRunningRegistry)
{
    LiveAppServicesHarness h;
    h.start();
    BenchmarkRunner& benchmark = h.live->speechBenchmark();
    EXPECT_EQ(&benchmark, &h.live->speechBenchmark());
    // Nothing on this machine is ready on-device, and cloud providers run only when asked: the
    // run ends at once without sending the recording anywhere.
    const auto outcome = test::resultOnEventLoop(benchmark.runBenchmark(QByteArray(64000, '\0'), std::nullopt));
    ASSERT_TRUE(outcome);
    ASSERT_FALSE(outcome->ok());
    EXPECT_EQ(outcome->error(), BenchmarkError::noProvidersAvailable);
    EXPECT_EQ(benchmark.statusMessage(), QStringLiteral("Complete"));
}

TEST(LiveAppServices, ADictationThroughTheRealCompletionLeavesOneReportWhoseStagesFitTheWhole)
{
    LiveAppServicesHarness h;
    RoadLatencyFeedbackSink sink;
    h.latency = std::make_unique<DictationLatencyTelemetry>(DictationLatencyTelemetry::Dependencies{
        h.settingsHarness.time.clock(), h.settingsHarness.scope, h.settingsHarness.notifications, sink, {}});
    h.adjustPlatform = [](LiveAppPlatform& p) { p.transcription = std::make_unique<RoadScriptedRegistry>(); };
    h.startSignedInWithMicrophone();
    auto& time = h.settingsHarness.time;
    const auto seconds = [&time] { return std::chrono::duration<double>(time.scheduler().clock().now().time_since_epoch()).count(); };
    constexpr quint64 fn = 0x800000;
    const WavAudio tone = liveAppServicesSpokenTone();

    h.probe->setFnHeld(true);
    ASSERT_TRUE(h.listener->deliver({MonitoredKeyEvent::Type::keyDown, fn, 63, seconds()}));
    time.advance(std::chrono::milliseconds(50));
    ASSERT_TRUE(h.audioInput->replay(tone, [&time](Duration d) { time.advance(d); }).ok());
    h.probe->setFnHeld(false);
    ASSERT_TRUE(h.listener->deliver({MonitoredKeyEvent::Type::keyUp, fn, 63, seconds()}));
    time.advance(std::chrono::seconds(10));
    ASSERT_TRUE(h.delegate->state().dictationCycleFinalizer.terminalOutcome);

    ASSERT_EQ(sink.entries.size(), 1u) << "the dictation's end closes its attempt";
    const auto report = DictationLatencyPayload::fromJson(sink.entries.front().diagnosticsPayload.value_or(QString()).toUtf8());
    ASSERT_TRUE(report);
    EXPECT_NE(report->failureReason, QStringLiteral("superseded_by_new_attempt"));
    ASSERT_TRUE(report->stopToAudioReadyMs && report->audioReadyToRequestStartMs && report->requestToTranscriptMs);
    EXPECT_TRUE(report->postProcessingRoute);
    const qint64 stages = *report->stopToAudioReadyMs + *report->audioReadyToRequestStartMs + *report->requestToTranscriptMs
                          + report->postProcessingMs.value_or(0) + report->deliveryMs.value_or(0);
    EXPECT_LE(stages, report->totalMs);
    EXPECT_FALSE(h.latency->activeAttempt());
}

// A spoken agent command goes through the real completion to the agent command coordinator; with
// no agent runtime in this build it ends not successful with the agent's own message, which the
// presenter logs and shows on the command hint banner.
// The runtime manager's readiness, shown on the banner: with the Agent switch on, its model
// provider has no key yet; with it off (as on a fresh home), the agent is off, and nothing starts.
TEST(LiveAppServices, AnAgentCommandDictationEndsWithTheAgentsNotReadyMessage)
{
    const struct {
        bool agentOn;
        QString told;
    } cases[] = {
        {true, QStringLiteral("Agent not started. Add a Claude API key then start the agent again.")},
        {false, UserCommandReadiness::agentOff().userMessage()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.agentOn ? "agent on" : "agent off");
        test::LogCapture logs;
        LiveAppServicesHarness h;
        h.settings.proModeEnabled.set(c.agentOn);
        h.adjustPlatform = [](LiveAppPlatform& p) { p.transcription = std::make_unique<RoadScriptedRegistry>(); };
        h.startSignedInWithMicrophone();
        auto& time = h.settingsHarness.time;
        const WavAudio tone = liveAppServicesSpokenTone();

        h.live->recordingCycle().startRecording(false, InputMode::agentCommand, RecordingTriggerSource::hotkey);
        time.advance(std::chrono::milliseconds(50));
        ASSERT_TRUE(h.audioInput->replay(tone, [&time](Duration d) { time.advance(d); }).ok());
        h.live->recordingCycle().stopRecording();
        ASSERT_TRUE(test::waitUntil(
            [&] {
                time.advance(std::chrono::milliseconds(100));
                return h.delegate->state().dictationCycleFinalizer.terminalOutcome.has_value();
            },
            std::chrono::seconds(10)));
        EXPECT_EQ(*h.delegate->state().dictationCycleFinalizer.terminalOutcome, DictationCycleOutcome::completedWithoutInjection(false));
        EXPECT_EQ(logs.count({QStringLiteral("Agent command mode - running foreground coordinator")}), 1);
        EXPECT_EQ(logs.count({QStringLiteral("🤖 [Ploxen] Agent command not ready: ")}), 1)
            << logs.texts().join(QLatin1Char('\n')).toStdString();
        CommandHintBanner& banner = h.live->hintBanner();
        EXPECT_TRUE(banner.isVisible());
        ASSERT_NE(banner.content(), nullptr);
        const QString hint = banner.content()->property("text").toString();
        EXPECT_EQ(hint, c.told);
        EXPECT_EQ(logs.count({QStringLiteral("Agent command not ready: ") + hint}), 1) << "the banner shows the not-ready message";
        EXPECT_EQ(logs.count({QStringLiteral("Agent commands unavailable")}), 0) << "the command reached its coordinator";
        EXPECT_EQ(h.settings.proModeEnabled(), c.agentOn) << "the command changed the Agent switch";
        EXPECT_EQ(logs.count({QStringLiteral("start requested")}), 0) << "a runtime was started for a command it could not take";
    }
}

// Says `spoken` as an AI command into a signed-in harness with a microphone and runs the cycle to
// its end; whether it ended.
static bool sayAsAiCommandToItsEnd(LiveAppServicesHarness& h, const QString& spoken)
{
    h.adjustPlatform = [spoken](LiveAppPlatform& p) { p.transcription = std::make_unique<RoadScriptedRegistry>(spoken); };
    h.startSignedInWithMicrophone();
    auto& time = h.settingsHarness.time;
    h.live->recordingCycle().startRecording(false, InputMode::aiCommand, RecordingTriggerSource::hotkey);
    time.advance(std::chrono::milliseconds(50));
    if (!h.audioInput->replay(liveAppServicesSpokenTone(), [&time](Duration d) { time.advance(d); }).ok())
        return false;
    h.live->recordingCycle().stopRecording();
    return test::waitUntil(
        [&] {
            time.advance(std::chrono::milliseconds(100));
            return h.delegate->state().dictationCycleFinalizer.terminalOutcome.has_value();
        },
        std::chrono::seconds(10));
}

// The research panel's map automation: only an automation run that names the live or the failed
// mode (in any letter case) shows the panel with its fixed place answer, 1.8 s after the start.
TEST(LiveAppServices, TheMapPreviewAutomationShowsThePanelOnlyWhenAsked)
{
    const struct {
        const char* automation;
        const char* mode;
        bool shown;
    } cases[] = {{"1", "FAILED", true}, {"1", "live", true}, {"1", "maybe", false}, {"0", "live", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.automation) + " " + c.mode);
        test::LogCapture logs;
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("TUSKEL_ENABLE_DICTATION_QA_AUTOMATION"), QString::fromLatin1(c.automation));
        environment.insert(QStringLiteral("TUSKEL_QA_RESEARCH_MAP_PREVIEW"), QString::fromLatin1(c.mode));
        LiveAppServicesHarness h;
        h.start(environment);
        NotchResearchPanelController* panel = NotchResearchPanelController::installed();
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->isVisible(), c.shown);
        EXPECT_EQ(logs.count({QStringLiteral("scheduled state=") + QString::fromLatin1(c.mode).toLower()}), c.shown ? 1 : 0);
        if (c.shown) {
            ASSERT_NE(panel->model(), nullptr);
            EXPECT_EQ(panel->model()->topic(), QStringLiteral("Wo liegt Panzano, Italien?"));
            EXPECT_NE(panel->mapCard(), nullptr);
        }
    }
}

TEST(LiveAppServices, AQuestionWithoutTheCloudRunsTheResearchFlowToItsPanelAndTypesNothing)
{
    test::LogCapture logs;
    LiveAppServicesHarness h;
    ASSERT_TRUE(sayAsAiCommandToItsEnd(h, QStringLiteral("what is the capital of france")));
    const QString all = logs.texts().join(QLatin1Char('\n'));
    EXPECT_EQ(logs.count({QStringLiteral("Research started kind=lookup")}), 1) << all.toStdString();
    EXPECT_EQ(logs.count({QStringLiteral("Research panel shown (answer)")}), 1) << all.toStdString();
    EXPECT_FALSE(all.contains(QStringLiteral("failed: assistant_unavailable"))) << "no assistant request was started to fail";
    EXPECT_FALSE(all.contains(QStringLiteral("capital of france"))) << "the words said stay out of the log";
}

// A request no command handles goes to the universal fallback: a request for the agent gets the
// hand-off answer in the panel under what was said, without research; anything else asks research,
// which has no cloud here, so the user is told to try again and nothing is typed.
TEST(LiveAppServices, AnAICommandNoFeatureTookGetsTheUniversalAnswer)
{
    {
        test::LogCapture logs;
        LiveAppServicesHarness h;
        ASSERT_TRUE(sayAsAiCommandToItsEnd(h, QStringLiteral("organize my desktop files")));
        const QString all = logs.texts().join(QLatin1Char('\n'));
        EXPECT_EQ(*h.delegate->state().dictationCycleFinalizer.terminalOutcome, DictationCycleOutcome::completedWithoutInjection(true)) << all.toStdString();
        EXPECT_EQ(logs.count({QStringLiteral("ResearchService")}), 0) << "no research call for the agent's work";
        NotchResearchPanelController* panel = NotchResearchPanelController::installed();
        ASSERT_NE(panel, nullptr);
        ASSERT_NE(panel->model(), nullptr);
        EXPECT_EQ(panel->model()->topic(), QStringLiteral("organize my desktop files")) << all.toStdString();
    }
    test::LogCapture logs;
    LiveAppServicesHarness h;
    ASSERT_TRUE(sayAsAiCommandToItsEnd(h, QStringLiteral("make my afternoon less busy")));
    const QString all = logs.texts().join(QLatin1Char('\n'));
    EXPECT_EQ(*h.delegate->state().dictationCycleFinalizer.terminalOutcome, DictationCycleOutcome::completedWithoutInjection(false));
    EXPECT_EQ(logs.count({QStringLiteral("Universal AI command fallback failed")}), 1) << all.toStdString();
    EXPECT_EQ(logs.count({QStringLiteral("unbound: ")}), 0) << all.toStdString();
    EXPECT_FALSE(all.contains(QStringLiteral("afternoon"))) << "the words said stay out of the log";
    auto* pill = dynamic_cast<OverlayWindow*>(h.delegate->overlayWindow());
    ASSERT_NE(pill, nullptr);
    EXPECT_EQ(pill->view().processingStatusText(), GeneralAssistantFallback::failureMessage());
}

// A transform of the selection said with nothing selected and nothing spoken to work on: the pill
// says in words what is missing, in the processing look that shows words, for its three seconds,
// and then goes back to rest; nothing is typed.
TEST(LiveAppServices, ATransformWithNothingToWorkOnSaysSoInWordsOnThePill)
{
    test::LogCapture logs;
    LiveAppServicesHarness h;
    ASSERT_TRUE(sayAsAiCommandToItsEnd(h, QStringLiteral("translate this to German")));
    const QString all = logs.texts().join(QLatin1Char('\n'));
    EXPECT_EQ(*h.delegate->state().dictationCycleFinalizer.terminalOutcome,
              DictationCycleOutcome::failed(QStringLiteral("compact_text_command_failure")))
        << all.toStdString();
    auto* pill = dynamic_cast<OverlayWindow*>(h.delegate->overlayWindow());
    ASSERT_NE(pill, nullptr);
    auto& time = h.settingsHarness.time;
    // Shown for its three seconds, in the look that shows words and not the error look.
    time.advance(std::chrono::milliseconds(2500));
    EXPECT_EQ(pill->view().state(), OverlayState::processing);
    EXPECT_EQ(pill->view().processingStatusText(), TextTransformBranch::kNoSourceMessage);
    EXPECT_EQ(logs.count({QStringLiteral("[OverlayWindow] State -> error")}), 0) << all.toStdString();
    time.advance(std::chrono::milliseconds(700));
    EXPECT_EQ(pill->view().state(), OverlayState::mini);
    EXPECT_EQ(logs.count({QStringLiteral("Paste keystroke")}), 0);
}

// An answer shown outside a research session ends at the notch when the compact notch
// presentation is on: its progress turns "Ready" and gives way to the panel, and the notch retracts
// once the panel has shown it; with the setting off the notch is left alone.
TEST(LiveAppServices, AnAnswerPanelHandsTheNotchReadyAndRetractsItOnlyWithTheCompactSetting)
{
    for (const bool compact : {true, false}) {
        SCOPED_TRACE(compact ? "compact notch on" : "compact notch off");
        test::LogCapture logs;
        LiveAppServicesHarness h;
        h.settings.enableNotchCompactPresentation = compact;
        ASSERT_TRUE(sayAsAiCommandToItsEnd(h, QStringLiteral("organize my desktop files")));
        auto& time = h.settingsHarness.time;
        test::waitUntil([&] { time.advance(std::chrono::milliseconds(100)); return false; }, std::chrono::milliseconds(300));
        const QString all = logs.texts().join(QLatin1Char('\n'));
        ASSERT_EQ(logs.count({QStringLiteral("Research panel shown (answer)")}), 1) << all.toStdString();
        // The compact gave way to the panel (expanded), then the finish retracted it.
        EXPECT_EQ(logs.count({QStringLiteral("notch completeAndRetract state=expanded")}), compact ? 1 : 0) << all.toStdString();
    }
}

// The typed chat's explicit actions reach the application's own stores for the account that
// asked: a note is saved, a reminder read by the reminder detector is set minutes from now with the
// note that carries it, the work timer starts, a to-do goes into the To Do drawer as the newest change; once signed out,
// nothing is written.
TEST(LiveAppServices, TheChatsExplicitActionsLandInTheStoresOfTheAccountThatAsked)
{
    LiveAppServicesHarness h;
    h.startSignedInWithMicrophone();
    auto& time = h.settingsHarness.time;
    const auto run = [&](const char* typed) {
        const std::optional<AssistantActionRequest> request = LiveAssistantActions::routeExplicitAction(QString::fromUtf8(typed));
        EXPECT_TRUE(request.has_value()) << typed;
        std::optional<ActionResult> result;
        auto task = test::storeResult(LiveAssistantActions::execute(request.value_or(AssistantActionRequest{}), h.settingsHarness.scope.current()),
                                      &result);
        EXPECT_TRUE(test::waitUntil([&] {
            time.advance(std::chrono::milliseconds(100));
            return result.has_value();
        }));
        return result.value_or(ActionResult{});
    };
    const ActionResult note = run("note: buy oat milk");
    EXPECT_EQ(note.userMessage, QStringLiteral("Saved to Notes."));
    ASSERT_EQ(h.settings.notes.get().size(), 1);
    EXPECT_EQ(note.createdObjectRef, h.settings.notes.get().first().id.toString(QUuid::WithoutBraces));

    const Date before = Date::fromDateTime(QDateTime::currentDateTimeUtc());
    EXPECT_EQ(run("remind me in 10 minutes to stretch").status, AssistantActionResultStatus::success);
    ASSERT_EQ(h.settings.reminders.get().size(), 1);
    EXPECT_EQ(h.settings.reminders.get().first().text, QStringLiteral("stretch"));
    EXPECT_NEAR(h.settings.reminders.get().first().dueAt.secondsSince(before), 600, 120);
    // With the note that carries it, as on the AI keys.
    ASSERT_EQ(h.settings.notes.get().size(), 2);
    EXPECT_EQ(h.settings.reminders.get().first().noteId, h.settings.notes.get().first().id);

    EXPECT_EQ(run("start timer deep work").status, AssistantActionResultStatus::success);
    EXPECT_TRUE(h.settings.activeWorkTimerSnapshot.get().has_value());

    // A to-do asked for as people ask: in the To Do drawer, and the newest change "undo that" names.
    EXPECT_EQ(run("could you add pick up stamps at the post office to my to-do list?").userMessage, QStringLiteral("Saved to To Do."));
    ASSERT_EQ(h.settings.notes.get().size(), 3);
    EXPECT_EQ(h.settings.notes.get().first().text, QStringLiteral("pick up stamps at the post office"));
    EXPECT_EQ(h.settings.notes.get().first().categoryName(), QStringLiteral("To Do"));
    const std::optional<TaskState> change = TaskStateStore::forAccount(h.settingsHarness.scope)->newestChange();
    ASSERT_TRUE(change);
    EXPECT_EQ(cannotUndoSentence(*change), QStringLiteral("Nothing was undone: the last change (Saved to To Do) cannot be undone."));

    const AccountDataLease asked = h.settingsHarness.scope.current();
    h.settingsHarness.scope.transition(QUuid::createUuid());
    std::optional<ActionResult> stale;
    auto task = test::storeResult(LiveAssistantActions::execute(*LiveAssistantActions::routeExplicitAction(QStringLiteral("note: later")), asked),
                                  &stale);
    ASSERT_TRUE(test::waitUntil([&] { return stale.has_value(); }));
    EXPECT_EQ(stale->userMessage, AssistantActionRouter::cancelledAgentExecutionMarker);
    EXPECT_TRUE(h.settings.notes.get().isEmpty());
}

// The German to-dos as German speakers ask for them, typed into the chat, each land once in the
// account's To Do drawer with the to-do's own words and say so; one asked for with nothing to do
// named saves nothing and says that no to-do was made.
TEST(LiveAppServices, AGermanToDoTypedInTheChatLandsInTheToDoDrawerAndOneNamingNothingSavesNothing)
{
    LiveAppServicesHarness h;
    h.startSignedInWithMicrophone();
    auto& time = h.settingsHarness.time;
    const auto run = [&](const QString& typed) -> std::optional<ActionResult> {
        const std::optional<AssistantActionRequest> request = LiveAssistantActions::routeExplicitAction(typed);
        if (!request)
            return std::nullopt;
        std::optional<ActionResult> result;
        auto task = test::storeResult(LiveAssistantActions::execute(*request, h.settingsHarness.scope.current()), &result);
        EXPECT_TRUE(test::waitUntil([&] {
            time.advance(std::chrono::milliseconds(100));
            return result.has_value();
        }));
        return result;
    };
    QStringList wrong;
    for (const EverydayToDoRequests::GermanToDoRequest& request : EverydayToDoRequests::germanRequests()) {
        const QString typed = QString::fromUtf8(request.imperative).replace(QStringLiteral(" | "), QStringLiteral(" "));
        const std::optional<ActionResult> result = run(typed);
        const QList<NoteEntry> notes = h.settings.notes.get();
        const qsizetype made = std::count_if(notes.begin(), notes.end(), [&](const NoteEntry& note) {
            return note.text == QString::fromUtf8(request.toDo) && note.categoryName() == QStringLiteral("To Do");
        });
        if (!result || result->userMessage != QStringLiteral("Saved to To Do.") || made != 1)
            wrong << QStringLiteral("%1: \"%2\", %3 in To Do").arg(typed, result ? result->userMessage : QStringLiteral("(no action)")).arg(made);
    }
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join(u'\n').toStdString();
    const qsizetype kept = h.settings.notes.get().size();
    for (const QString& typed : EverydayToDoRequests::namingNothing()) {
        const std::optional<ActionResult> result = run(typed);
        ASSERT_TRUE(result) << typed.toStdString();
        EXPECT_EQ(result->status, AssistantActionResultStatus::failed) << typed.toStdString();
        EXPECT_EQ(result->userMessage, QString::fromUtf8(EverydayToDoRequests::kNothingToDoSaid)) << typed.toStdString();
    }
    EXPECT_EQ(h.settings.notes.get().size(), kept);
}

// A reminder typed into the chat at a clock time lands in the account's reminders due at that
// minute with the seconds at 0, as one said on the AI keys does, never at the seconds of the
// moment it was typed; a wake-up at a time is such a reminder too.
TEST(LiveAppServices, AReminderTypedInTheChatAtAClockTimeIsStoredAtItsMinute)
{
    LiveAppServicesHarness h;
    h.startSignedInWithMicrophone();
    auto& time = h.settingsHarness.time;
    const struct {
        const char* typed;
        const char* text;
        QTime at;
    } cases[] = {
        {"remind me tomorrow at 7 am to call the garage", "call the garage", QTime(7, 0)},
        {"Erinnere mich morgen um 17:45 Uhr an den Elternabend", "den Elternabend", QTime(17, 45)},
        {"Weck mich morgen um sechs", "Wecker", QTime(6, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const QDate before = QDate::currentDate();
        const std::optional<AssistantActionRequest> request = LiveAssistantActions::routeExplicitAction(QString::fromUtf8(c.typed));
        ASSERT_TRUE(request.has_value());
        std::optional<ActionResult> result;
        auto task = test::storeResult(LiveAssistantActions::execute(*request, h.settingsHarness.scope.current()), &result);
        ASSERT_TRUE(test::waitUntil([&] {
            time.advance(std::chrono::milliseconds(100));
            return result.has_value();
        }));
        EXPECT_EQ(result->status, AssistantActionResultStatus::success) << result->userMessage.toStdString();
        const QList<ReminderEntry> reminders = h.settings.reminders.get();
        const auto stored = std::find_if(reminders.begin(), reminders.end(), [&](const ReminderEntry& r) { return r.text == QString::fromUtf8(c.text); });
        ASSERT_NE(stored, reminders.end());
        const QDateTime due = stored->dueAt.toDateTime().toLocalTime();
        EXPECT_TRUE(due == QDateTime(before.addDays(1), c.at) || due == QDateTime(QDate::currentDate().addDays(1), c.at))
            << due.toString(Qt::ISODateWithMs).toStdString();
    }
}

// The running application decides agent work with the action router's hand-off everywhere: the
// answer router's fast path takes it without a model call, and a routed agent workflow runs on the
// application's agent runtime (here without a model: the runtime's failure answers).
TEST(LiveAppServices, TheAnswerRouterAndTheRoutedAgentWorkflowUseTheApplicationsAgent)
{
    LiveAppServicesHarness h;
    h.startSignedInWithMicrophone();
    auto& time = h.settingsHarness.time;
    const auto finished = [&time](auto task, auto& out) {
        auto running = test::storeResult(std::move(task), &out);
        return test::waitUntil([&] {
            time.advance(std::chrono::milliseconds(100));
            return out.has_value();
        });
    };
    std::optional<AnswerRouterResult> routed;
    ASSERT_TRUE(finished(AnswerRouter::shared().route(QStringLiteral("organize my downloads")), routed));
    EXPECT_EQ(routed->strategy, AnswerStrategy::agentWorkflow);
    EXPECT_EQ(routed->reasoning, QStringLiteral("AssistantActionRouter intent match (fast-path)"));

    AssistantActionRequest request;
    request.intent = AssistantActionIntent::agentWorkflow;
    request.details = QStringLiteral("list the files in my Documents");
    request.payload = {{QStringLiteral("query"), request.details}, {QStringLiteral("requiresFilesystemTools"), QStringLiteral("true")}};
    std::optional<ActionResult> result;
    ASSERT_TRUE(finished(LiveAssistantActions::execute(request, h.settingsHarness.scope.current()), result));
    // The runtime's own failure for an agent with no model set up, for the account that asked: not
    // the router's "not available" nor the marker of a changed account.
    EXPECT_EQ(result->status, AssistantActionResultStatus::failed);
    EXPECT_NE(result->userMessage, QStringLiteral("That action didn't work."));
    EXPECT_NE(result->userMessage, AssistantActionRouter::cancelledAgentExecutionMarker);
    EXPECT_FALSE(result->userMessage.isEmpty());
}

// An answer shows at the pill and its research session ends a moment later. A press for the next
// recording heard just before that end, whether handled before or after it, starts that recording,
// which listens while the key is held and stops when it goes up.
TEST(LiveAppServices, APressHeardAsTheLastResearchSessionEndsStartsTheNextRecording)
{
    for (const bool handledBeforeTheEnd : {false, true}) {
        SCOPED_TRACE(handledBeforeTheEnd ? "press handled before the end" : "press still queued at the end");
        test::LogCapture logs;
        LiveAppServicesHarness h;
        // A speech model that is ready, so that a press records at once.
        h.adjustPlatform = [](LiveAppPlatform& p) { p.transcription = std::make_unique<RoadScriptedRegistry>(); };
        h.startSignedInWithMicrophone();
        auto& time = h.settingsHarness.time;
        const auto seconds = [&time] { return std::chrono::duration<double>(time.scheduler().clock().now().time_since_epoch()).count(); };
        constexpr quint64 fn = 0x800000;
        AppDelegateState& state = h.delegate->mutableStateForTesting();
        state.currentInputMode = InputMode::aiCommand;
        state.aiInteractionToken = QUuid::createUuid();
        ResearchPresentationService& research = h.delegate->researchPresentation();
        const QUuid session = QUuid::createUuid();
        research.beginResearchUISession(session, NotchCommandKind::research, state.aiInteractionToken, true);
        // The question's own cycle, which ends as its answer shows.
        state.currentDictationCycleID = DictationCycleID();
        state.dictationCycleFinalizer.begin(*state.currentDictationCycleID);
        research.markResearchPresenting(session);
        ASSERT_TRUE(h.delegate->finishActiveCycleIfPending(DictationCycleOutcome::completedWithoutInjection(true)));
        time.advance(std::chrono::milliseconds(10));
        state.currentInputMode = InputMode::dictation;

        h.probe->setFnHeld(true);
        ASSERT_TRUE(h.listener->deliver({MonitoredKeyEvent::Type::keyDown, fn, 63, seconds()}));
        if (handledBeforeTheEnd)
            time.advance(std::chrono::milliseconds(50));
        research.finishResearchUISession(session, false, false);
        time.advance(std::chrono::milliseconds(50));
        ASSERT_TRUE(h.delegate->state().isRecording);
        EXPECT_TRUE(h.live->hotkeys().isHotkeyDown());
        OverlaySurface* pill = h.delegate->overlayWindow();
        ASSERT_TRUE(pill);
        EXPECT_EQ(pill->runtimeState(), OverlayState::listening);

        time.advance(std::chrono::milliseconds(800));
        h.probe->setFnHeld(false);
        ASSERT_TRUE(h.listener->deliver({MonitoredKeyEvent::Type::keyUp, fn, 63, seconds()}));
        time.advance(std::chrono::seconds(1));
        EXPECT_FALSE(h.delegate->state().isRecording) << "the release is heard";
        EXPECT_TRUE(logs.contains({QStringLiteral("Cycle finished outcome=failed(reject_no_speech)")}))
            << "the recording's own cycle ends with its own outcome";
    }
}

TEST(LiveAppServices, AHeldTriggerKeyRecordsTheMicrophoneAndHandsItsTranscriptToCompletion)
{
    LiveAppServicesHarness h;
    RoadScriptedRegistry* registry = nullptr;
    RoadCompletionRecorder* completion = nullptr;
    h.adjustPlatform = [&](LiveAppPlatform& p) {
        auto scripted = std::make_unique<RoadScriptedRegistry>();
        registry = scripted.get();
        p.transcription = std::move(scripted);
        auto recorder = std::make_unique<RoadCompletionRecorder>();
        completion = recorder.get();
        p.completion = std::move(recorder);
    };
    h.startSignedInWithMicrophone();
    auto& time = h.settingsHarness.time;
    const auto seconds = [&time] { return std::chrono::duration<double>(time.scheduler().clock().now().time_since_epoch()).count(); };
    constexpr quint64 fn = 0x800000;

    h.probe->setFnHeld(true);
    ASSERT_TRUE(h.listener->deliver({MonitoredKeyEvent::Type::keyDown, fn, 63, seconds()}));
    time.advance(std::chrono::milliseconds(50));
    ASSERT_TRUE(h.delegate->state().isRecording);
    ASSERT_TRUE(h.audioInput->runningDevice());
    const auto cycle = h.delegate->state().currentDictationCycleID;
    ASSERT_TRUE(cycle);
    // The pill follows the cycle: listening while the key is held.
    OverlaySurface* pill = h.delegate->overlayWindow();
    ASSERT_TRUE(pill);
    EXPECT_EQ(pill->runtimeState(), OverlayState::listening);

    // Two seconds of a clear tone at the microphone's own rate, with time passing as it plays.
    const WavAudio tone = liveAppServicesSpokenTone();
    const auto played = h.audioInput->replay(tone, [&time](Duration d) { time.advance(d); });
    ASSERT_TRUE(played.ok()) << played.error().toStdString();

    h.probe->setFnHeld(false);
    ASSERT_TRUE(h.listener->deliver({MonitoredKeyEvent::Type::keyUp, fn, 63, seconds()}));
    time.advance(std::chrono::seconds(1));
    EXPECT_FALSE(h.delegate->state().isRecording);
    EXPECT_FALSE(h.audioInput->isRunning());
    // Released: processing while the transcript is made and handed on.
    EXPECT_EQ(pill->runtimeState(), OverlayState::processing);

    ASSERT_EQ(registry->requests.size(), 1u);
    const auto& request = registry->requests.front();
    EXPECT_EQ(request.cycleID, cycle->rawValue());
    ASSERT_TRUE(request.recordingDurationSeconds);
    EXPECT_NEAR(*request.recordingDurationSeconds, 2.0, 0.15);
    const auto wav = WavFile::decode(request.audioData);
    ASSERT_TRUE(wav.ok()) << wav.error().toStdString();
    EXPECT_EQ(wav.value().sampleRate, 16000.0);
    EXPECT_NEAR(double(wav.value().frameCount()) / 16000.0, 2.0, 0.15);

    ASSERT_EQ(completion->received.size(), 1u);
    EXPECT_EQ(completion->received.front().first, QStringLiteral("the road reaches completion"));
    EXPECT_EQ(completion->received.front().second, *cycle);
    // Completion owns the cycle's end now; nothing else finished it.
    EXPECT_FALSE(h.delegate->state().dictationCycleFinalizer.terminalOutcome);
}

namespace ploxen {
namespace {

// The wake phrase in the running application: the listener runs on its own microphone once the
// user enabled a phrase, and what it hears reaches the dictation.
// The listener's recognizer, which lets go of the harness's pointer when the listener's pause
// tears it down: the test then waits for the next one.
class HeldRecognizer : public InMemoryStreamingSpeechRecognizer {
public:
    explicit HeldRecognizer(InMemoryStreamingSpeechRecognizer*& held) : held_(held) {}
    ~HeldRecognizer() override
    {
        if (held_ == this)
            held_ = nullptr;
    }

private:
    InMemoryStreamingSpeechRecognizer*& held_;
};

struct LiveWakeHarness {
    // Before the services, which outlive it otherwise: the last recognizer lets go of it as they end.
    InMemoryStreamingSpeechRecognizer* recognizer = nullptr;
    LiveAppServicesHarness h;
    RoadScriptedRegistry* registry = nullptr;
    RoadCompletionRecorder* completion = nullptr;
    InMemoryAudioInput* wakeInput = nullptr;

    void start(bool wakeEnabled)
    {
        h.adjustPlatform = [this](LiveAppPlatform& p) {
            auto scripted = std::make_unique<RoadScriptedRegistry>();
            registry = scripted.get();
            p.transcription = std::move(scripted);
            auto recorder = std::make_unique<RoadCompletionRecorder>();
            completion = recorder.get();
            p.completion = std::move(recorder);
            auto input = std::make_unique<InMemoryAudioInput>(h.settingsHarness.time.scheduler().clock());
            input->setDevices({InMemoryAudioInput::floatDevice(QStringLiteral("wake-mic"), QStringLiteral("Microphone"), 48000, 1)});
            wakeInput = input.get();
            p.wakeWordAudioInput = std::move(input);
            p.wakeWordRecognizerFor = [this](const QString&) -> std::unique_ptr<StreamingSpeechRecognizer> {
                auto made = std::make_unique<HeldRecognizer>(recognizer);
                recognizer = made.get();
                return made;
            };
        };
        h.settings.wakeWordEnabled = wakeEnabled;
        h.startSignedInWithMicrophone();
    }
    // The start-up's three seconds end in a listening pause; the next window opens 5.5 s in, or
    // later where the window's activation (which starts listening again) came late: the words are
    // said once the listener has a task.
    void untilListening()
    {
        h.settingsHarness.time.advance(std::chrono::milliseconds(2500));
        for (int step = 0; step < 150 && !(recognizer && recognizer->hasTask()); ++step)
            h.settingsHarness.time.advance(std::chrono::milliseconds(100));
    }
};

TEST(LiveAppServicesWake, AWakePhraseListensOnlyWhenEnabledAndHandsEveryWordSaidAfterItToCompletion)
{
    {
        LiveWakeHarness off;
        off.start(false);
        EXPECT_EQ(off.wakeInput->startCount(), 0) << "no microphone is opened for a phrase nobody enabled";
        EXPECT_EQ(off.recognizer, nullptr);
    }
    LiveWakeHarness w;
    w.start(true);
    EXPECT_EQ(w.wakeInput->startCount(), 1);
    w.untilListening();
    ASSERT_TRUE(w.wakeInput->isRunning());
    ASSERT_NE(w.recognizer, nullptr);
    auto& time = w.h.settingsHarness.time;
    w.recognizer->deliver(QStringLiteral("Hey Tuskel, note to self"));
    time.advance(std::chrono::milliseconds(500));
    w.recognizer->deliver(QStringLiteral("Hey Tuskel, note to self: buy milk for Zoë"));
    time.advance(std::chrono::milliseconds(1200));
    ASSERT_EQ(w.completion->received.size(), 1u);
    EXPECT_EQ(w.completion->received.front().first, QStringLiteral("note to self: buy milk for Zoë"));
    EXPECT_FALSE(w.h.delegate->state().isRecording);
    EXPECT_TRUE(w.registry->requests.empty()) << "already text: nothing to transcribe";
}

TEST(LiveAppServicesWake, SigningInOrOutRefreshesTheCloudProvidersReadiness)
{
    LiveAppServicesHarness h;
    h.start();
    h.live->services().speech->isEffectiveProviderPreparing();  // the registry exists from here on
    test::LogCapture logs;
    Q_EMIT h.live->account().manager().sessionChanged();
    test::processEvents();
    EXPECT_TRUE(logs.contains(QStringLiteral("[GroqCloudProvider] init:")));
}

TEST(LiveAppServicesWake, ABareWakePhraseStartsAWakeRecordingOnTheDictationMicrophone)
{
    LiveWakeHarness w;
    w.start(true);
    w.untilListening();
    ASSERT_NE(w.recognizer, nullptr);
    w.recognizer->deliver(QStringLiteral("hey tuskel"));
    w.h.settingsHarness.time.advance(std::chrono::milliseconds(1300));
    ASSERT_TRUE(w.h.delegate->state().isRecording);
    EXPECT_EQ(w.h.delegate->state().currentRecordingTrigger, RecordingTriggerSource::wakeWord);
    EXPECT_TRUE(w.h.audioInput->isRunning());
    EXPECT_FALSE(w.wakeInput->isRunning()) << "the listener pauses while the dictation records";
}

}  // namespace
}  // namespace ploxen

namespace {

// A clean-up engine that answers with a cleaned draft after a second.
class LivePostTaskCleanupService final : public DictationProcessingService {
public:
    explicit LivePostTaskCleanupService(Scheduler& scheduler) : scheduler_(scheduler) {}

    DictationProcessingTask process(DictationProcessingExecutionRequest request, CancellationToken) override
    {
        co_await sleepFor(scheduler_, std::chrono::seconds(1));
        TranscriptDraft draft = TranscriptDraft::fromRawTranscript(request.processingRequest.rawTranscript)
                                    .applyingFinalText(QStringLiteral("So the plan is ready."));
        co_return DictationProcessingAnswer(DictationProcessingExecutionResult{draft, QStringLiteral("long_llm"), std::nullopt});
    }

private:
    Scheduler& scheduler_;
};

class LivePostTaskFeedbackSink final : public LocalFeedbackSink {
public:
    void submitLocal(const FeedbackSubmission&) override {}
};

}  // namespace

// The running application's post-transcription task works through the delegate's cycle guards,
// the overlay completion of text delivery and the history in the settings store.
TEST(LiveAppServices, AModelRouteDictationIsFinishedOnceByThePostTranscriptionTaskAndItsHistoryEntryUpdated)
{
    LiveAppServicesHarness h;
    h.start();
    Scheduler& scheduler = h.settingsHarness.time.scheduler();
    LivePostTaskFeedbackSink sink;
    DictationLatencyTelemetry latency({scheduler.clock(), h.settingsHarness.scope, h.settingsHarness.notifications, sink,
                                       [] { return DictationLatencyReleaseInfo{}; }});
    LivePostTranscription post({h.settings, h.live->textDelivery(), latency, std::make_shared<LivePostTaskCleanupService>(scheduler)});
    post.attach(*h.delegate);

    h.delegate->beginOverlayCompletionCycle();
    ASSERT_TRUE(h.delegate->currentDictationCycleID());
    const QString raw = QStringLiteral("so the plan is ready");
    const QUuid entry = QUuid::createUuid();
    h.settings.addHistoryEntry(entry, raw, raw, 300, true, 4.0, std::nullopt,
                               DictationProcessingRecord::make({.route = DictationProcessingRoute::localDecisionsOnly}));
    PostTranscriptionTaskRequest request;
    request.cycleID = *h.delegate->currentDictationCycleID();
    request.text = raw;
    request.result.text = raw;
    request.autoInject = false;
    request.historyEntryId = entry;
    request.processingRequest.rawTranscript = raw;
    request.processingRequest.routePlan = DictationRoutePlan{DictationProcessingRoute::localDecisionsOnly, true};
    ASSERT_TRUE(post.starter().start(request));
    h.settingsHarness.time.advance(std::chrono::seconds(2));
    h.settingsHarness.settle();

    EXPECT_EQ(h.delegate->state().dictationCycleFinalizer.terminalOutcome, DictationCycleOutcome::completedWithoutInjection(true));
    ASSERT_FALSE(h.settings.history().isEmpty());
    const HistoryEntry& stored = h.settings.history().first();
    EXPECT_EQ(stored.text, QStringLiteral("So the plan is ready."));
    ASSERT_TRUE(stored.processingRecord);
    EXPECT_TRUE(stored.processingRecord->stageDurationsMs.contains(QStringLiteral("post_processing:long_llm")));
    EXPECT_TRUE(stored.processingRecord->stageDurationsMs.contains(QStringLiteral("post_processing_total")));

    // A second hand-over of the ended cycle changes nothing.
    const auto endedWith = h.delegate->state().dictationCycleFinalizer.terminalOutcome;
    post.starter().start(request);
    h.settingsHarness.time.advance(std::chrono::seconds(2));
    EXPECT_EQ(h.delegate->state().dictationCycleFinalizer.terminalOutcome, endedWith);
}

namespace ploxen {
namespace {

// The launch greeting's timing, and with it the start-up visuals, on the test's virtual time.
struct LiveStartUpHarness {
    LiveAppServicesHarness h;
    LiveStartUpHarness() { setUiFrameSchedulerForTesting(&h.settingsHarness.time.scheduler()); }
    ~LiveStartUpHarness() { setUiFrameSchedulerForTesting(nullptr); }
    OverlayWindow& pill() { return *dynamic_cast<OverlayWindow*>(h.delegate->overlayWindow()); }
    void advance(Duration by) { h.settingsHarness.time.advance(by); }
};

// The speech worker set in the environment for the test's length.
struct InferenceWorkerForTest {
    explicit InferenceWorkerForTest(const QString& program) : previous(qgetenv("PLOXEN_INFERENCE_WORKER"))
    {
        qputenv("PLOXEN_INFERENCE_WORKER", program.toUtf8());
    }
    ~InferenceWorkerForTest() { qputenv("PLOXEN_INFERENCE_WORKER", previous); }
    QByteArray previous;
};

// Set up and with the on-device model on disk, the user starts Ploxen while the model still
// loads (its worker never answers here): the greeting plays, then the pill says "Ploxen Loading"
// for the five seconds of the hint, and rests without claiming the model ready.
TEST(LiveAppServicesStartUp, ThePillSaysPloxenLoadingOnceTheGreetingGoesWhileTheSpeechModelLoads)
{
    QTemporaryDir work;
    const QString model = test::speechModelFolderIn(work.filePath(QStringLiteral("hub")));
    ASSERT_TRUE(QDir().mkpath(model));
    for (const QString& name : SonvaleModelCache::parakeetFiles()) {
        QFile file(QDir(model).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write("model") == 5);
    }
    ASSERT_TRUE(test::markTransducerModelVerified(model));
    const QString worker = work.filePath(QStringLiteral("silent-worker"));
    QFile script(worker);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\nexec sleep 600\n");
    script.close();
    ASSERT_TRUE(script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    InferenceWorkerForTest silent(worker);

    test::LogCapture logs;
    LiveStartUpHarness s;
    s.h.settings.hasCompletedOnboarding = true;
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("HF_HUB_CACHE"), work.filePath(QStringLiteral("hub")));
    s.h.start(environment);
    // The greeting owns the start-up visuals: the hint waits for it.
    EXPECT_TRUE(s.h.delegate->state().startupWarmupStatusActive);
    EXPECT_TRUE(s.h.delegate->state().launchIntroOwnsStartupVisuals);
    EXPECT_NE(s.pill().view().processingStatusText(), StartupWarmupCoordinator::kLoadingText);

    ASSERT_TRUE(test::waitUntil([&] {
        s.advance(std::chrono::milliseconds(100));
        return !s.h.delegate->state().launchIntroOwnsStartupVisuals;
    }, std::chrono::seconds(10)));
    s.advance(std::chrono::milliseconds(100));
    EXPECT_EQ(s.pill().view().state(), OverlayState::processing);
    EXPECT_EQ(s.pill().view().processingStatusText(), StartupWarmupCoordinator::kLoadingText);
    s.advance(std::chrono::milliseconds(4500));
    EXPECT_EQ(s.pill().view().processingStatusText(), StartupWarmupCoordinator::kLoadingText) << "the hint has its five seconds";
    s.advance(std::chrono::milliseconds(2500));
    EXPECT_EQ(s.pill().view().state(), OverlayState::mini);
    EXPECT_FALSE(s.h.delegate->state().startupWarmupStatusActive);
    EXPECT_EQ(logs.count({QStringLiteral("Startup warmup status flow completed ready=0 shown=1")}), 1)
        << logs.texts().join(QLatin1Char('\n')).toStdString();
}

// Another program's shortcut holds the trigger key when the set-up user starts Ploxen: as the
// greeting goes the pill warns, once.
TEST(LiveAppServicesStartUp, ATriggerKeyAnotherShortcutHoldsIsWarnedAboutOnceAsTheGreetingGoes)
{
    test::LogCapture logs;
    LiveStartUpHarness s;
    int reads = 0;
    s.h.adjustPlatform = [&reads](LiveAppPlatform& p) {
        p.triggerKeyAction = [&reads](HotkeyType key, QString) -> QCoro::Task<FnSystemAction> {
            ++reads;
            co_return key == HotkeyType::fn ? FnSystemAction::usedByAnotherShortcut() : FnSystemAction::doNothing();
        };
    };
    s.h.settings.hasCompletedOnboarding = true;
    s.h.start();
    ASSERT_TRUE(test::waitUntil([&] {
        s.advance(std::chrono::milliseconds(100));
        return s.pill().view().processingStatusText() == QStringLiteral("Another shortcut uses your trigger key; remove the shortcut.");
    }, std::chrono::seconds(10))) << logs.texts().join(QLatin1Char('\n')).toStdString();
    s.advance(std::chrono::seconds(10));
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(logs.count({QStringLiteral("Launch AppleFnUsageType=Used by another shortcut")}), 1);
}

// A dictation transcribed by the on-device model: the installed-model registry of the running
// application records the model (in "models/model_cache.json" under Application Support) with the
// time it was last used.
// The user holds the trigger key while two seconds of a tone play, and lets it go.
void holdTheKeyWhileATonePlays(LiveAppServicesHarness& h)
{
    auto& time = h.settingsHarness.time;
    const auto seconds = [&time] { return std::chrono::duration<double>(time.scheduler().clock().now().time_since_epoch()).count(); };
    constexpr quint64 fn = 0x800000;
    h.probe->setFnHeld(true);
    ASSERT_TRUE(h.listener->deliver({MonitoredKeyEvent::Type::keyDown, fn, 63, seconds()}));
    time.advance(std::chrono::milliseconds(50));
    ASSERT_TRUE(h.delegate->state().isRecording);
    const auto played = h.audioInput->replay(liveAppServicesSpokenTone(), [&time](Duration d) { time.advance(d); });
    ASSERT_TRUE(played.ok()) << played.error().toStdString();
    h.probe->setFnHeld(false);
    ASSERT_TRUE(h.listener->deliver({MonitoredKeyEvent::Type::keyUp, fn, 63, seconds()}));
}

// The same, and a second goes by after it.
void dictateATone(LiveAppServicesHarness& h)
{
    ASSERT_NO_FATAL_FAILURE(holdTheKeyWhileATonePlays(h));
    h.settingsHarness.time.advance(std::chrono::seconds(1));
}

TEST(LiveAppServicesStartUp, ADictationWithTheOnDeviceModelStampsItsLastUseInTheModelCacheFile)
{
    if (!QFileInfo::exists(test::sherpaOnnxTestLibraryPath()))
        PLOXEN_MISSING_REAL_COMPONENT() << "the sherpa-onnx package is not installed (scripts/bootstrap installs it)";
    QTemporaryDir work;
    const QString model = test::installVerifiedTinyTransducerModel(work.filePath(QStringLiteral("hub")));
    ASSERT_FALSE(model.isEmpty()) << test::tinyModelUnavailableReason().toStdString();
    const QString cacheFile = QDir(AppPaths::applicationSupport()).filePath(QStringLiteral("models/model_cache.json"));
    QFile::remove(cacheFile);
    InferenceWorkerForTest realWorker(test::inferenceWorkerPath());

    LiveAppServicesHarness h;
    RoadCompletionRecorder* completion = nullptr;
    h.adjustPlatform = [&completion](LiveAppPlatform& p) {
        auto recorder = std::make_unique<RoadCompletionRecorder>();
        completion = recorder.get();
        p.completion = std::move(recorder);
    };
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("HF_HUB_CACHE"), work.filePath(QStringLiteral("hub")));
    h.start(environment, std::nullopt, [&h] {
        h.settingsHarness.scope.transition(QUuid::createUuid());
        h.audioInput->setDevices({InMemoryAudioInput::floatDevice(QStringLiteral("mic"), QStringLiteral("Microphone"), 48000, 1)});
    });
    auto& time = h.settingsHarness.time;
    const double before = QDateTime::currentMSecsSinceEpoch() / 1000.0 - 978307200.0;
    ASSERT_NO_FATAL_FAILURE(holdTheKeyWhileATonePlays(h));
    ASSERT_TRUE(test::waitUntil([&] {
        time.settle();
        return completion && !completion->received.empty();
    }, std::chrono::seconds(120)));

    QFile written(cacheFile);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly)) << cacheFile.toStdString();
    const QJsonArray records = QJsonDocument::fromJson(written.readAll()).array();
    ASSERT_EQ(records.size(), 1);
    const QJsonObject record = records.first().toObject();
    EXPECT_EQ(record.value(QStringLiteral("provider")).toString(), QStringLiteral("sonvale-parakeet"));
    EXPECT_EQ(record.value(QStringLiteral("modelId")).toString(), QStringLiteral("parakeet-tdt-0.6b-v3"));
    EXPECT_EQ(record.value(QStringLiteral("path")).toString(), model);
    EXPECT_EQ(record.value(QStringLiteral("hash")).toString().size(), 64);
    EXPECT_GT(record.value(QStringLiteral("sizeBytes")).toDouble(), 0);
    ASSERT_TRUE(record.value(QStringLiteral("lastUsed")).isDouble()) << QJsonDocument(record).toJson().toStdString();
    EXPECT_GE(record.value(QStringLiteral("lastUsed")).toDouble(), before - 1);
}

}  // namespace
}  // namespace ploxen

namespace ploxen {
namespace {

// A returning user who transcribes in the cloud with their own keys, which a login keyring kept
// locked at launch holds. The launch (and the minute after it) reads none of them: the keyring's
// window would come before the user did anything. The first cloud dictation needs the key: the
// window comes then, once; unlocked, the keys are read; left locked, none is, and the next
// dictation asks no more either way.
TEST(LiveAppServices, OwnKeysInALockedKeyringAreAskedForByTheFirstCloudDictationNotByTheLaunch)
{
    for (const bool unlocks : {true, false}) {
        SCOPED_TRACE(unlocks ? "the user unlocks the keyring" : "the user leaves it locked");
        std::optional<test::LockedKeyring> keyring;
        const QString ownKey = QStringLiteral("gsk_own_key_in_the_keyring");
        LiveAppServicesHarness h([&](test::SettingsStoreHarness& s) {
            keyring.emplace(s, std::vector{std::pair{QStringLiteral("byokApiKey"), ownKey},
                                           std::pair{QStringLiteral("groqApiKey"), QStringLiteral("gsk_groq_key_in_the_keyring")},
                                           std::pair{QStringLiteral("proModeAnthropicApiKey"), QStringLiteral("sk-ant-in-the-keyring")}});
            // Signed in since the last launch: the microphone records for an account.
            s.scope.transition(QUuid::createUuid());
            const std::shared_ptr<UserDefaults> preferences = s.standard();
            preferences->setBool(QStringLiteral("useOwnApiKey"), true);
            // The settings' choice and the speech providers' own record of it.
            for (const char* choice : {"selectedProvider", "selectedSTTProvider"})
                preferences->setString(QString::fromLatin1(choice), STTProvider::persistedRawValue(STTProviderType::groqCloud));
            // Nothing answers there: what matters is which key the request is given.
            preferences->setString(QStringLiteral("byokBaseURL"), QStringLiteral("https://127.0.0.1:9/openai/v1"));
        });
        ASSERT_TRUE(h.settings.useOwnApiKey());
        ASSERT_EQ(h.settings.selectedProvider(), STTProviderType::groqCloud);
        h.start({}, std::nullopt, [&h] {
            h.audioInput->setDevices({InMemoryAudioInput::floatDevice(QStringLiteral("mic"), QStringLiteral("Microphone"), 48000, 1)});
        });
        // What the application's settings tell its speech providers as it launches (this store
        // tells a fake), and the saved sign-in restored: the cloud provider's readiness is asked.
        h.live->speech().registry().setSelectedProviderType(STTProviderType::groqCloud);
        Q_EMIT h.live->account().manager().sessionChanged();
        h.settingsHarness.time.advance(std::chrono::minutes(1));
        EXPECT_EQ(keyring->windowsShown(), 0u) << "the launch asked the keyring before the user needed a key";
        EXPECT_EQ(h.settings.byokApiKey(), QString());

        keyring->userAnswers(unlocks);
        // Each dictation's cycle ends (its request goes nowhere) as time passes.
        const auto dictationEnds = [&h](const std::optional<DictationCycleID>& before) {
            return test::waitUntil([&] {
                h.settingsHarness.time.advance(std::chrono::milliseconds(100));
                const auto& state = h.delegate->state();
                return state.currentDictationCycleID != before && !state.isRecording && state.dictationCycleFinalizer.terminalOutcome;
            });
        };
        ASSERT_NO_FATAL_FAILURE(dictateATone(h));
        ASSERT_TRUE(dictationEnds(std::nullopt));
        EXPECT_EQ(keyring->windowsShown(), 1u) << "the first cloud dictation did not ask for its key once";
        EXPECT_EQ(h.settings.byokApiKey(), unlocks ? ownKey : QString());

        const auto first = h.delegate->state().currentDictationCycleID;
        ASSERT_NO_FATAL_FAILURE(dictateATone(h));
        ASSERT_TRUE(dictationEnds(first));
        EXPECT_EQ(keyring->windowsShown(), 1u) << "the keyring was asked again in the same run";
    }
}

}  // namespace
}  // namespace ploxen
