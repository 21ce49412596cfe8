#pragma once

// What the desktop itself does with the Fn key. Any action other than "Do Nothing" competes with
// the application for the key. This platform has no such system setting: what competes here is
// another program's shortcut on the trigger key, which the setup's key-grab check finds
// (`usedByAnotherShortcut`); the setting's values, their names and the parsing of its text stay as
// the rest of the system expects them.

#include "settings/HotkeyType.h"
#include "input/HotkeyOnboardingVerificationState.h"
#include "platform/Scheduler.h"

#include <QString>

#include <qcoro6/qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace ploxen {

struct FnSystemAction {
    enum class Kind { unknown, doNothing, changeInputSource, emojiAndSymbols, dictation, unavailable, usedByAnotherShortcut };

    Kind kind = Kind::unavailable;
    qint64 value = 0;  // unknown only

    static constexpr FnSystemAction unknown(qint64 value) { return {Kind::unknown, value}; }
    static constexpr FnSystemAction doNothing() { return {Kind::doNothing}; }
    static constexpr FnSystemAction changeInputSource() { return {Kind::changeInputSource}; }
    static constexpr FnSystemAction emojiAndSymbols() { return {Kind::emojiAndSymbols}; }
    static constexpr FnSystemAction dictation() { return {Kind::dictation}; }
    static constexpr FnSystemAction unavailable() { return {Kind::unavailable}; }
    // Another client of the display holds a grab on the key.
    static constexpr FnSystemAction usedByAnotherShortcut() { return {Kind::usedByAnotherShortcut}; }

    // "Do Nothing", "Start Dictation", "Unknown setting (7)", "Setting not detected", …
    QString displayName() const;
    // Only "Do Nothing" leaves the key to the application.
    bool isConflictFreeForTuskel() const { return kind == Kind::doNothing; }

    friend bool operator==(const FnSystemAction& a, const FnSystemAction& b)
    {
        return a.kind == b.kind && (a.kind != Kind::unknown || a.value == b.value);
    }
};

namespace FnSystemActionPreference {

// The setting's text: a decimal integer (optional sign, surrounding white space allowed); 0 to 3
// name the four actions, any other integer is unknown, anything else unavailable.
FnSystemAction parse(const QString& text);

}  // namespace FnSystemActionPreference

namespace FnOnboardingGatePolicy {

// The Fn setup step may be left once the system leaves Fn alone and the key was verified.
bool canContinue(const std::optional<FnSystemAction>& systemAction, HotkeyOnboardingVerificationState verificationState);

}  // namespace FnOnboardingGatePolicy

// Warns once per launch when Fn is the trigger key and the system's Fn action would interfere.
class FnSystemActionLaunchWarningCoordinator {
public:
    // What the desktop does with the key now; it may take its time (a round trip off the main
    // thread).
    using Reader = std::function<QCoro::Task<FnSystemAction>()>;

    // `reader` starts after the call returns (as a later main-thread task), never inside it.
    FnSystemActionLaunchWarningCoordinator(Scheduler& scheduler, Reader reader);

    void checkIfNeeded(bool when, HotkeyType currentHotkey, std::function<void(const QString&)> showWarning);
    // The words of the warning about `action`.
    static QString warningText(const FnSystemAction& action);

    bool didStartCheck() const { return didStartCheck_; }
    bool didShowWarning() const { return didShowWarning_; }

private:
    Scheduler& scheduler_;
    Reader reader_;
    std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
    bool didStartCheck_ = false;
    bool didShowWarning_ = false;
};

}  // namespace ploxen
