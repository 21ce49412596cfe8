#pragma once

// Recording twins of what the hotkey manager calls: the intent dispatch, the tap lifecycle,
// press-time capture, the debug log, the key monitors and the delegate. The calls that change
// what the user sees go, in order, into one shared list of effects, so a test can compare a
// whole key sequence with the effects it should have.

#include "input/HotkeyEventFlags.h"
#include "input/HotkeyManager.h"
#include "input/HotkeyManagerServices.h"
#include "platform/KeyEventMonitor.h"
#include "platform/ModifierProbe.h"
#include "platform/InMemoryWorkspace.h"

#include <QStringList>

#include <map>

namespace ploxen::test {

using Effects = QStringList;

// Modifier bits and the key codes of the modifier keys, as the input layer reports them.
constexpr quint64 kFn = HotkeyEventFlags::maskSecondaryFn;
constexpr quint64 kShift = HotkeyEventFlags::maskShift;
constexpr quint64 kControl = HotkeyEventFlags::maskControl;
constexpr quint64 kOption = HotkeyEventFlags::maskAlternate;
constexpr quint64 kCommand = HotkeyEventFlags::maskCommand;
constexpr qint64 kShiftCode = 56;
constexpr qint64 kRightShiftCode = 60;
constexpr qint64 kControlCode = 59;
constexpr qint64 kOptionCode = 58;
constexpr qint64 kCommandCode = 55;

inline QString describeIntents(const FnIntents& intents)
{
    QStringList parts;
    for (const FnIntent& intent : intents)
        parts << describe(intent);
    return parts.join(QLatin1Char(','));
}

class RecordingIntentDispatch final : public HotkeyIntentDispatch {
public:
    explicit RecordingIntentDispatch(Effects& effects) : effects_(effects) {}

    void applyFnIntents(const FnIntents& intents, const QString& source) override
    {
        effects_ << QStringLiteral("apply[%1]@%2").arg(describeIntents(intents), source);
    }
    void handlePlainFnTogglePath(double eventAt, double handledAt, bool isPushPressed, const QString& eventType,
                                 HotkeyEventSource source) override
    {
        effects_ << (isPushPressed ? QStringLiteral("plainFn down") : QStringLiteral("plainFn up"));
        lastPlainFn = {eventAt, handledAt, eventType, source};
    }
    void stopLockedRecording() override { effects_ << QStringLiteral("stopLockedRecording"); }
    void notifyProcessingLockedAttempt() override { effects_ << QStringLiteral("notifyProcessingLocked"); }
    void startAutoLockTimer() override { ++autoLockStarts; }
    void cancelAutoLockTimer() override { ++autoLockCancels; }
    void stopFnHoldStateMonitor() override { ++holdMonitorStops; }

    struct PlainFnCall {
        double eventAt = 0;
        double handledAt = 0;
        QString eventType;
        HotkeyEventSource source = HotkeyEventSource::eventTap;
    };
    PlainFnCall lastPlainFn;
    int autoLockStarts = 0;
    int autoLockCancels = 0;
    int holdMonitorStops = 0;

private:
    Effects& effects_;
};

class RecordingTapLifecycle final : public HotkeyTapLifecycle {
public:
    explicit RecordingTapLifecycle(Effects& effects) : effects_(effects) {}
    void restart() override { effects_ << QStringLiteral("restart"); }
    void handleEventTapDisabled(EventTapDisabledType type) override
    {
        effects_ << (type == EventTapDisabledType::byTimeout ? QStringLiteral("tapDisabled timeout")
                                                              : QStringLiteral("tapDisabled user_input"));
    }

private:
    Effects& effects_;
};

class RecordingPressCapture final : public HotkeyPressCapture {
public:
    void savePreviousApp() override { calls << QStringLiteral("savePreviousApp"); }
    void captureSelectionAtPressFast(const QString& chord, const std::optional<QUuid>& token) override
    {
        calls << QStringLiteral("captureFast %1%2").arg(chord, token ? QStringLiteral(" token") : QString());
    }
    void captureSelectionSnapshotAtPress() override { calls << QStringLiteral("captureSnapshot"); }
    void clearPressTimeCapture() override { calls << QStringLiteral("clear"); }

    QStringList calls;
};

class RecordingDebugEventLog final : public HotkeyDebugEventLog {
public:
    void logEvent(const QString& type, const QString& message, quint64 flags) override
    {
        events << QStringLiteral("%1 %2 %3").arg(type, message).arg(flags);
    }
    QStringList events;
};

class FakeKeyEventMonitor final : public KeyEventMonitor {
public:
    Token addMonitor(Scope scope, Handler handler) override
    {
        const Token token = nextToken_++;
        monitors_[token] = {scope, std::move(handler)};
        return token;
    }
    // The hotkey manager installs no filter; one added here observes like a monitor.
    Token addApplicationFilter(Filter filter) override
    {
        return addMonitor(Scope::application, [filter = std::move(filter)](const MonitoredKeyEvent& event) { filter(event); });
    }
    void removeMonitor(Token token) override { monitors_.erase(token); }

    int count(Scope scope) const
    {
        int n = 0;
        for (const auto& [token, monitor] : monitors_)
            n += monitor.first == scope ? 1 : 0;
        return n;
    }
    // Reports `event` through every monitor of `scope`.
    void report(Scope scope, const MonitoredKeyEvent& event)
    {
        const auto monitors = monitors_;
        for (const auto& [token, monitor] : monitors) {
            if (monitor.first == scope)
                monitor.second(event);
        }
    }

private:
    std::map<Token, std::pair<Scope, Handler>> monitors_;
    Token nextToken_ = 1;
};

// The physical key state as a test sets it; `blind` makes the probe unable to see the keyboard.
class FakeModifierProbe final : public ModifierProbe {
public:
    unsigned long long currentFlags(bool* ok) const override
    {
        *ok = !blind;
        return blind ? 0 : flags;
    }
    bool isFnHeld(bool* ok) const override
    {
        *ok = !blind;
        return !blind && (flags & 0x800000) != 0;
    }
    void setFnKeysymName(const QString&) override {}
    unsigned long long flags = 0;
    bool blind = false;
};

class RecordingHotkeyDelegate final : public HotkeyManagerDelegate {
public:
    explicit RecordingHotkeyDelegate(Effects& effects) : effects_(effects) {}

    void hotkeyPressed() override { record("hotkeyPressed"); }
    void hotkeyReleased() override { record("hotkeyReleased"); }
    void hotkeyLockedStopRequested() override { record("hotkeyLockedStopRequested"); }
    void hotkeyDoublePressed() override { record("hotkeyDoublePressed"); }
    void hotkeyHeldLong() override { record("hotkeyHeldLong"); }
    void hotkeyFnShiftPressed() override { record("hotkeyFnShiftPressed"); }
    void hotkeyFnControlPressed() override { record("hotkeyFnControlPressed"); }
    void hotkeyFnControlReleased() override { record("hotkeyFnControlReleased"); }
    void hotkeyFnCommandPressed() override { record("hotkeyFnCommandPressed"); }
    void hotkeyFnCommandReleased() override { record("hotkeyFnCommandReleased"); }
    void hotkeyFnOptionPressed() override { record("hotkeyFnOptionPressed"); }
    void hotkeyFnOptionReleased() override { record("hotkeyFnOptionReleased"); }
    void hotkeySystemWillSleep() override { record("hotkeySystemWillSleep"); }
    void hotkeySystemDidWake() override { record("hotkeySystemDidWake"); }
    void hotkeyEventTapUnrecoverable() override { record("hotkeyEventTapUnrecoverable"); }

private:
    void record(const char* name) { effects_ << QStringLiteral("delegate %1").arg(QString::fromUtf8(name)); }
    Effects& effects_;
};

}  // namespace ploxen::test
