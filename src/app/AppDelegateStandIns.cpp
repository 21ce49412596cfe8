/*
 * Backs the delegate's service pointers with default-constructed objects, so code that calls a
 * service need not test for null. Construction builds the whole set at once, and fill then lends
 * out addresses from it, touching only pointers that are still null. The two timer engine pointers
 * are not filled, so the caller has to supply them. Because the addresses point into this object,
 * it must outlive every use of the struct it filled.
 */
#include "app/AppDelegateStandIns.h"

#include "account/AccountSessionService.h"
#include "agent/AgentRuntimeService.h"
#include "app/UpdateService.h"
#include "app/shell/MenuBarService.h"
#include "app/shell/PermissionPromptService.h"
#include "app/shell/WindowService.h"
#include "audio/DictationAudioService.h"
#include "audio/SoundLoopService.h"
#include "delivery/TextDeliveryService.h"
#include "diagnostics/AutomationHooksService.h"
#include "diagnostics/RuntimeDiagnosticsService.h"
#include "dictation/RecordingCycleService.h"
#include "input/HotkeyService.h"
#include "input/capture/RunningApplicationsService.h"
#include "llm/LocalLLMWarmupService.h"
#include "llm/ManagedCloudCredentialsSource.h"
#include "notes/ReminderService.h"
#include "notes/timers/TimerPresentationService.h"
#include "research/ResearchPresentationService.h"
#include "settings/SettingsServices.h"
#include "speech/SpeechService.h"
#include "ui/alerts/NativeToolConfirmation.h"
#include "ui/notch/NotchPresentationService.h"
#include "ui/overlay/OverlaySurface.h"
#include "ui/overlay/ProcessingStatusService.h"

namespace ploxen {

// Held by value, so each interface must stay default-constructible and non-abstract: adding a pure
// virtual function to one stops the build here. Keeping the definition in this file lets the
// header manage with forward declarations.
struct AppDelegateStandIns::Instances {
    AccountSessionService accountSession;
    RuntimeDiagnosticsService diagnostics;
    RuntimeHealthService health;
    AutomationHooksService automation;
    MenuBarService menuBar;
    TimerPresentationService timers;
    WindowService windows;
    AgentRuntimeService agentRuntime;
    NotchPresentationService notch;
    OverlayFactory overlays;
    SpeechService speech;
    LocalLLMWarmupService localLLM;
    UpdateService updates;
    PermissionPromptService permissions;
    HotkeyService hotkeys;
    DictationAudioService audio;
    SoundSettingsTarget sound;
    SoundLoopService soundLoops;
    MemoryManagerService memory;
    ReminderService reminders;
    ManagedCloudCredentialsSource managedCloud;
    RecordingCycleService recordingCycle;
    RunningApplicationsService applications;
    ProcessingStatusService processingStatus;
    ResearchPresentationService research;
    TextDeliveryService delivery;
    NativeToolConfirmation nativeToolConfirmation;
};

AppDelegateStandIns::AppDelegateStandIns() : instances_(std::make_unique<Instances>()) {}

// Defaulted here rather than in the header because unique_ptr can only delete Instances where its
// type is complete.
AppDelegateStandIns::~AppDelegateStandIns() = default;

void AppDelegateStandIns::fill(AppDelegateServices& s)
{
    Instances& i = *instances_;
    // The pointer is taken by reference so that the assignment reaches the caller's struct. With
    // speech set and audio null, speech keeps its object and audio receives the address of the
    // instance here. A second call on the same struct changes nothing.
    auto standIn = [](auto*& member, auto& instance) {
        if (!member)
            member = &instance;
    };
    // The pairs are written out by hand, so a new service needs a member in Instances and a line
    // here, or its pointer stays null.
    standIn(s.accountSession, i.accountSession);
    standIn(s.diagnostics, i.diagnostics);
    standIn(s.health, i.health);
    standIn(s.automation, i.automation);
    standIn(s.menuBar, i.menuBar);
    standIn(s.timers, i.timers);
    standIn(s.windows, i.windows);
    standIn(s.agentRuntime, i.agentRuntime);
    standIn(s.notch, i.notch);
    standIn(s.overlays, i.overlays);
    standIn(s.speech, i.speech);
    standIn(s.localLLM, i.localLLM);
    standIn(s.updates, i.updates);
    standIn(s.permissions, i.permissions);
    standIn(s.hotkeys, i.hotkeys);
    standIn(s.audio, i.audio);
    standIn(s.sound, i.sound);
    standIn(s.soundLoops, i.soundLoops);
    standIn(s.memory, i.memory);
    standIn(s.reminders, i.reminders);
    standIn(s.managedCloud, i.managedCloud);
    standIn(s.recordingCycle, i.recordingCycle);
    standIn(s.applications, i.applications);
    standIn(s.processingStatus, i.processingStatus);
    standIn(s.research, i.research);
    standIn(s.delivery, i.delivery);
    standIn(s.nativeToolConfirmation, i.nativeToolConfirmation);
}

}  // namespace ploxen
