#pragma once

// The trigger-key engine put together: the hotkey manager with its intent dispatch and the
// lifecycle of the session-wide key listener. The application builds one over the real platform
// layers; tests build one over in-memory layers and virtual time, and drive it from the listener.

#include "input/HotkeyEventTap.h"
#include "input/HotkeyIntentDispatcher.h"
#include "input/HotkeyManager.h"

#include <functional>
#include <memory>

namespace ploxen {

class FnPillLatencyTrace;
class GlobalKeyListener;
class KeyEventMonitor;
class ModifierProbe;
class Scheduler;
class SerialQueue;
class Workspace;

// Everything the engine is built with; none may be missing (the app-tracking hook may).
struct HotkeyEngineServices {
    Scheduler* scheduler = nullptr;  // its clock stamps the key events
    // Delivers captured key events; its jobs must run on the main thread.
    SerialQueue* capturedEventDeliveryQueue = nullptr;
    GlobalKeyListener* listener = nullptr;
    KeyEventMonitor* keyEventMonitor = nullptr;
    const ModifierProbe* modifierProbe = nullptr;
    Workspace* workspace = nullptr;
    HotkeyPressCapture* pressCapture = nullptr;
    HotkeyDebugEventLog* debugEventLog = nullptr;
    FnPillLatencyTrace* latencyTrace = nullptr;
    std::function<bool()> isAccessibilityTrusted;
    std::function<void(const RunningApplicationInfo&, const QString& reason)> updateLastKnownExternalApp;
};

class HotkeyEngine {
public:
    explicit HotkeyEngine(const HotkeyEngineServices& services);
    ~HotkeyEngine();
    HotkeyEngine(const HotkeyEngine&) = delete;
    HotkeyEngine& operator=(const HotkeyEngine&) = delete;

    HotkeyManager& manager() { return *manager_; }
    HotkeyIntentDispatcher& dispatch() { return *dispatch_; }
    HotkeyEventTap& tap() { return *tap_; }

private:
    std::unique_ptr<HotkeyIntentDispatcher> dispatch_;
    std::unique_ptr<HotkeyEventTap> tap_;
    std::unique_ptr<HotkeyManager> manager_;
};

}  // namespace ploxen
