#pragma once

// The trigger-key service as the delegate drives it: the listener's lifecycle and health on top
// of the key handling of HotkeyManager. Without a listener nothing is heard: the input state is
// "missing accessibility" and every question gets the answer of a key never pressed.

#include "input/HotkeyInputState.h"
#include "platform/Clock.h"
#include "settings/HotkeyType.h"

#include <QString>

#include <functional>
#include <optional>

namespace ploxen {

class HotkeyManagerDelegate;

class HotkeyService {
public:
    virtual ~HotkeyService() = default;
    virtual void setDelegate(HotkeyManagerDelegate* /*delegate*/) {}
    virtual bool hasDelegate() const { return false; }
    virtual void setCanOverrideProcessingBlock(std::function<bool()> /*check*/) {}
    // Whether the processing under way is only a command waiting for the user's answer.
    virtual void setProcessingOnlyWaitsForTheUser(std::function<bool()> /*check*/) {}
    virtual void setOnProcessingLockedAttempt(std::function<void()> /*handler*/) {}
    virtual void start() {}
    virtual void stop() {}
    virtual bool isRunning() const { return false; }
    virtual HotkeyInputState inputState() const { return HotkeyInputState::missingAccessibility; }
    virtual void ensureEventTapAlive() {}
    // Forgets the gesture under way (focus left the application, a recording ended or was
    // cancelled), never the keys: a key event already heard and not yet handled is still the
    // user's (the next press, a chord's second key), and a key still held is no new press.
    virtual void resetState() {}
    virtual bool isHotkeyDown() const { return false; }
    // The trigger key or a chord is held: a press is under way.
    virtual bool holdsAPress() const { return isHotkeyDown(); }
    // The keys held made a chord during this press of the trigger key: the press is the chord's,
    // and a dictation it had begun was ended by the chord, not by a bounce of the key.
    virtual bool holdsAChord() const { return false; }
    virtual bool isProcessing() const { return false; }
    virtual void setProcessing(bool /*processing*/) {}
    virtual void enterLockedMode() {}
    virtual void stopLockedRecording() {}
    // The one-shot override the intent dispatch left for the press being handled, else
    // `defaultValue`.
    virtual bool consumeNextHotkeyPressLocked(bool defaultValue) { return defaultValue; }
    // The manager latched the current gesture (locked recording).
    virtual bool isLocked() const { return false; }
    virtual HotkeyType currentHotkey() const { return HotkeyType::fn; }
    // While the delegate hears a key event: the time the event itself carries (not when it was
    // handled, which can be much later when the main thread was busy); none otherwise.
    virtual std::optional<SteadyTime> handledKeyEventTime() const { return std::nullopt; }
    // Whether the Fn key is physically held right now.
    virtual bool isFnPhysicallyDown() const { return false; }
    virtual void closeHotkeyRecoveryCircuitIfPossible(const QString& /*trigger*/) {}
    // The hotkey health display and its retry timer.
    virtual void updateHotkeyHealthUI(const QString& /*trigger*/) {}
    virtual void startAccessibilityRetryTimer() {}
    virtual void evaluateHotkeyHealth(const QString& /*trigger*/) {}
    virtual void toggleDebugPanel() {}
};

}  // namespace ploxen
