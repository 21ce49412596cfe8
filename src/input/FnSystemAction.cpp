/*
 * Interprets the system's setting for the Fn key, names it for the user, and decides whether it
 * stands in the way. parse() turns the stored text into an action, and the onboarding gate accepts
 * just one of those actions. The launch coordinator obtains an action from its reader through the
 * scheduler and a coroutine, then warns at most once. Its two flags keep repeated calls from
 * starting a second read or showing a second warning.
 */
#include "input/FnSystemAction.h"

#include "platform/Async.h"
#include "platform/Log.h"

namespace ploxen {

QString FnSystemAction::displayName() const
{
    switch (kind) {
    case Kind::unknown:
        return QStringLiteral("Unknown setting (%1)").arg(value);
    case Kind::doNothing:
        return QStringLiteral("Do Nothing");
    case Kind::changeInputSource:
        return QStringLiteral("Change Input Source");
    case Kind::emojiAndSymbols:
        return QStringLiteral("Show Emoji & Symbols");
    case Kind::dictation:
        return QStringLiteral("Start Dictation");
    case Kind::unavailable:
        return QStringLiteral("Setting not detected");
    case Kind::usedByAnotherShortcut:
        return QStringLiteral("Used by another shortcut");
    }
    return {};
}

namespace FnSystemActionPreference {

FnSystemAction parse(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return FnSystemAction::unavailable();
    // Strictly an optional sign and digits: QString::toLongLong would also take inner spaces.
    qsizetype i = 0;
    if (trimmed[0] == QLatin1Char('+') || trimmed[0] == QLatin1Char('-'))
        i = 1;
    // A sign with no digits after it is not a number.
    if (i == trimmed.size())
        return FnSystemAction::unavailable();
    for (qsizetype j = i; j < trimmed.size(); ++j) {
        // The explicit range admits ASCII digits only; digits of other scripts are refused.
        if (trimmed[j] < QLatin1Char('0') || trimmed[j] > QLatin1Char('9'))
            return FnSystemAction::unavailable();
    }
    bool ok = false;
    const qint64 value = trimmed.toLongLong(&ok);
    if (!ok)
        return FnSystemAction::unavailable();  // out of the 64-bit range
    // " 2 " gives emojiAndSymbols and "+3" gives dictation, while "-1" is a valid number without a
    // meaning here and becomes unknown(-1). Unknown keeps the number for display; unavailable
    // means no number could be read.
    switch (value) {
    case 0:
        return FnSystemAction::doNothing();
    case 1:
        return FnSystemAction::changeInputSource();
    case 2:
        return FnSystemAction::emojiAndSymbols();
    case 3:
        return FnSystemAction::dictation();
    default:
        return FnSystemAction::unknown(value);
    }
}

}  // namespace FnSystemActionPreference

namespace FnOnboardingGatePolicy {

// Both conditions are required, and a setting not read yet (no value) blocks as well. Unavailable
// and unknown settings block too, since only doNothing passes.
bool canContinue(const std::optional<FnSystemAction>& systemAction, HotkeyOnboardingVerificationState verificationState)
{
    return systemAction && systemAction->kind == FnSystemAction::Kind::doNothing
        && verificationState == HotkeyOnboardingVerificationState::verified;
}

}  // namespace FnOnboardingGatePolicy

FnSystemActionLaunchWarningCoordinator::FnSystemActionLaunchWarningCoordinator(Scheduler& scheduler, Reader reader)
    : scheduler_(scheduler)
    , reader_(std::move(reader))
{
}

void FnSystemActionLaunchWarningCoordinator::checkIfNeeded(bool when, HotkeyType currentHotkey,
                                                           std::function<void(const QString&)> showWarning)
{
    // Calls turned away by the first two conditions leave the flag unset, so a later call with the
    // fn hotkey can still start the check.
    if (!when || currentHotkey != HotkeyType::fn || didStartCheck_)
        return;
    // Set before the read starts, so overlapping calls start one read.
    didStartCheck_ = true;
    // Expires when the coordinator's `lifetime_` is released. The tasks below hold a plain `this`,
    // so they test it before touching any member.
    std::weak_ptr<int> alive = lifetime_;
    scheduler_.schedule(Duration::zero(), [this, alive, showWarning = std::move(showWarning)]() mutable {
        if (alive.expired() || !reader_)
            return;
        // The coroutine takes everything as parameters, because those are kept in its own frame.
        // Captures would live in the lambda object, which is gone once the scheduled task returns
        // while the read may still be pending.
        auto check = [](FnSystemActionLaunchWarningCoordinator* self, std::weak_ptr<int> alive, QCoro::Task<FnSystemAction> read,
                        std::function<void(const QString&)> showWarning) -> QCoro::Task<void> {
            const FnSystemAction action = co_await std::move(read);
            // Tested again because the coordinator may have been destroyed during the wait.
            if (alive.expired())
                co_return;
            LogLine(QStringLiteral("[Ploxen]"), QStringLiteral("⌨️")).text(QStringLiteral("Launch AppleFnUsageType=") + action.displayName());
            if (action.isConflictFreeForTuskel() || self->didShowWarning_)
                co_return;
            self->didShowWarning_ = true;
            if (showWarning)
                showWarning(warningText(action));
        };
        startDetached(check(this, alive, reader_(), std::move(showWarning)), QStringLiteral("trigger key launch check"));
    });
}

QString FnSystemActionLaunchWarningCoordinator::warningText(const FnSystemAction& action)
{
    // What this desktop's check finds, in words short enough for the pill to show whole.
    if (action.kind == FnSystemAction::Kind::usedByAnotherShortcut)
        return QStringLiteral("Another shortcut uses your trigger key; remove the shortcut.");
    // For dictation the text begins "Your trigger key is assigned to Start Dictation."
    return QStringLiteral("Your trigger key is assigned to ") + action.displayName()
           + QStringLiteral(". Remove that shortcut in your keyboard settings.");
}

}  // namespace ploxen
