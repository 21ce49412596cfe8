#pragma once

// What the hotkey manager's key handling asks of the parts around it, and the services it is
// built with. The intent dispatch carries out the gesture engine's intents and owns locked
// recording, the auto-lock timer and the Fn hold poller; the tap lifecycle owns the session-wide
// listener; press-time capture remembers the selection and the application a press came from;
// the debug log feeds the hotkey debug panel.

#include "input/EventTapDisabledType.h"
#include "input/FnIntent.h"
#include "input/HotkeyEventSource.h"

#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

namespace ploxen {

class Clock;
class KeyEventMonitor;
class SerialQueue;

class HotkeyIntentDispatch {
public:
    virtual ~HotkeyIntentDispatch() = default;
    // Carries out `intents` in order; `source` names the path for logs and the latency trace.
    virtual void applyFnIntents(const FnIntents& intents, const QString& source) = 0;
    // One press or release of the plain Fn trigger (times in seconds on the monotonic clock).
    virtual void handlePlainFnTogglePath(double eventAt, double handledAt, bool isPushPressed, const QString& eventType,
                                         HotkeyEventSource source) = 0;
    // Ends the hands-free recording, when one runs.
    virtual void stopLockedRecording() = 0;
    // Tells the application (throttled) that a press was refused while it is still processing.
    virtual void notifyProcessingLockedAttempt() = 0;
    virtual void startAutoLockTimer() = 0;
    virtual void cancelAutoLockTimer() = 0;
    virtual void stopFnHoldStateMonitor() = 0;
};

class HotkeyTapLifecycle {
public:
    virtual ~HotkeyTapLifecycle() = default;
    // Stops the key listener and starts it again shortly after.
    virtual void restart() = 0;
    // The system switched the listener off; runs for each notice still current on delivery.
    virtual void handleEventTapDisabled(EventTapDisabledType type) = 0;
};

class HotkeyPressCapture {
public:
    virtual ~HotkeyPressCapture() = default;
    // Remembers the application the press came from, to paste back into.
    virtual void savePreviousApp() = 0;
    // A chord's start: the selection through the accessibility interface only, off the key path.
    virtual void captureSelectionAtPressFast(const QString& chord, const std::optional<QUuid>& token) = 0;
    // A classic trigger press: the selection now, through the accessibility interface only.
    virtual void captureSelectionSnapshotAtPress() = 0;
    // Forgets the selection captured at the last press and any capture still pending.
    virtual void clearPressTimeCapture() = 0;
};

class HotkeyDebugEventLog {
public:
    virtual ~HotkeyDebugEventLog() = default;
    virtual void logEvent(const QString& type, const QString& message, quint64 flags) = 0;
};

// Everything a HotkeyManager is built with; none may be missing.
struct HotkeyManagerServices {
    const Clock* clock = nullptr;
    // Delivers captured key events; its jobs must run on the main thread.
    SerialQueue* capturedEventDeliveryQueue = nullptr;
    HotkeyIntentDispatch* intentDispatch = nullptr;
    HotkeyTapLifecycle* tapLifecycle = nullptr;
    HotkeyPressCapture* pressCapture = nullptr;
    HotkeyDebugEventLog* debugEventLog = nullptr;
    // The application-level monitors of the fallback lane.
    KeyEventMonitor* keyEventMonitor = nullptr;
    // Whether the accessibility interface trusts this process.
    std::function<bool()> isAccessibilityTrusted;
};

}  // namespace ploxen
