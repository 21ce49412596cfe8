#pragma once

// The settings modal in the running application: its pages over the live store, speech-provider
// registry, local model runtime and backend configuration, and the layer the main window opens
// it in (the sidebar's gear and showTranscriptionSettings).

#include "settings/Published.h"
#include "ui/settings/SettingsModalPages.h"

#include <memory>

namespace ploxen {

class AuthManager;
class Clipboard;
class AgentProcessManager;
class HotkeyManager;
class LocalLLMProcessor;
class MainWindowController;
class ProviderManager;
class UpdateManager;

namespace LiveSettingsModal {

struct Dependencies {
    NotificationCenter& notifications;
    Scheduler& scheduler;
    SettingsStore& settings;
    std::shared_ptr<UserDefaults> standardDefaults;
    UpdateManager& updates;
    // None: the modal offers no provider picker, no local model rows, no administrator switches.
    ProviderManager* providers = nullptr;
    LocalLLMProcessor* localModels = nullptr;
    AuthManager* account = nullptr;
    // None: the General tab shows the trigger key as unheard and its repairs say they are unavailable.
    HotkeyManager* hotkeys = nullptr;
    Clipboard* clipboard = nullptr;
    // None: the Assistant page says the agent could not start.
    AgentProcessManager* agent = nullptr;
    // Why the wake-phrase listener does not run although it is switched on. None: no listener.
    Published<QString>* wakeWordProblem = nullptr;
};

// The pages; they must outlive every window that opens the modal.
std::unique_ptr<SettingsModalPages> makePages(const Dependencies& dependencies);
// Registers the modal as `window`'s settings layer.
void registerLayer(MainWindowController& window, SettingsModalPages& pages, const Dependencies& dependencies);

}  // namespace LiveSettingsModal

}  // namespace ploxen
