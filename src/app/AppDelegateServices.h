#pragma once

// What the application delegate is built with: one pointer per service around it. Each service's
// interface lives with its subsystem and its default bodies are the answers of an absent
// subsystem; `AppDelegateStandIns` fills the members no real service takes. Every operation is
// called on the main thread.

namespace ploxen {

class AccountSessionService;
class AgentRuntimeService;
class AutomationHooksService;
class CountdownTimerEngine;
class DictationAudioService;
class HotkeyService;
class LocalLLMWarmupService;
class ManagedCloudCredentialsSource;
class NativeToolConfirmation;
class MemoryManagerService;
class MenuBarService;
class NotchPresentationService;
class OverlayFactory;
class PermissionPromptService;
class ProcessingStatusService;
class RecordingCycleService;
class ReminderService;
class ResearchPresentationService;
class RunningApplicationsService;
class RuntimeDiagnosticsService;
class RuntimeHealthService;
class SoundLoopService;
class SoundSettingsTarget;
class SpeechService;
class TextDeliveryService;
class TimerPresentationService;
class UpdateService;
class WindowService;
class WorkTimerEngine;

// Everything the delegate is built with. None may be null when the delegate is built: where no
// real service exists, `AppDelegateStandIns::fill` puts the interface's own default in its place.
struct AppDelegateServices {
    AccountSessionService* accountSession = nullptr;
    RuntimeDiagnosticsService* diagnostics = nullptr;
    RuntimeHealthService* health = nullptr;
    AutomationHooksService* automation = nullptr;
    MenuBarService* menuBar = nullptr;
    TimerPresentationService* timers = nullptr;
    WindowService* windows = nullptr;
    AgentRuntimeService* agentRuntime = nullptr;
    NotchPresentationService* notch = nullptr;
    OverlayFactory* overlays = nullptr;
    SpeechService* speech = nullptr;
    LocalLLMWarmupService* localLLM = nullptr;
    UpdateService* updates = nullptr;
    PermissionPromptService* permissions = nullptr;
    HotkeyService* hotkeys = nullptr;
    DictationAudioService* audio = nullptr;
    SoundSettingsTarget* sound = nullptr;
    SoundLoopService* soundLoops = nullptr;
    MemoryManagerService* memory = nullptr;
    ReminderService* reminders = nullptr;
    ManagedCloudCredentialsSource* managedCloud = nullptr;
    RecordingCycleService* recordingCycle = nullptr;
    RunningApplicationsService* applications = nullptr;
    ProcessingStatusService* processingStatus = nullptr;
    ResearchPresentationService* research = nullptr;
    TextDeliveryService* delivery = nullptr;
    NativeToolConfirmation* nativeToolConfirmation = nullptr;
    // The timer engines the application owns for its whole life.
    CountdownTimerEngine* countdownTimerEngine = nullptr;
    WorkTimerEngine* workTimerEngine = nullptr;

    // True when every member is set.
    bool isComplete() const;
};

}  // namespace ploxen
