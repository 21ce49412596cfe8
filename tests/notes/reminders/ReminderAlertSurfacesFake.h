/*
 * Each override appends one entry to the shared `calls` list, so a test can check the order of
 * requests across the notch, the panel and the loops. Showing a surface sets its flag and keeps
 * the callbacks it was handed; hiding it clears the flag but leaves those callbacks in place, so a
 * test can still press a button of a surface that has gone.
 */
#pragma once

// The notch's reminder view, the due-alert panel and the alarm loops, recording what the due
// alerts asked of them; the actions last handed over can be pressed like the buttons.

#include "audio/SoundLoopService.h"
#include "notes/reminders/ReminderAlertSurfaces.h"

#include <QStringList>

namespace ploxen::test {

struct ReminderAlertSurfacesFake final : ReminderNotchView, ReminderDueAlertPanel, SoundLoopService {
    QStringList calls;
    bool panelVisible = false;
    bool notchVisible = false;
    bool lastPlaySound = false;
    // Stays at -1 until the notch is first shown, which keeps that case apart from a remainder of
    // 0.
    double lastRemaining = -1;
    // Empty until the matching show call fills them, and invoking an empty std::function throws
    // std::bad_function_call.
    std::function<void()> notchSnooze, notchDone, panelDone, panelSnooze, panelDismiss;
    std::function<void(AlertCardDeparture)> panelWentAway;

    void showReminderCompact(const QString& text, double remainingSeconds, Date, std::function<void()> onSnooze,
                             std::function<void()> onDone) override
    {
        calls << QStringLiteral("notch.show ") + text;
        notchVisible = true;
        lastRemaining = remainingSeconds;
        notchSnooze = std::move(onSnooze);
        notchDone = std::move(onDone);
    }
    void hideReminderCompact(bool animated) override
    {
        calls << (animated ? QStringLiteral("notch.hide animated") : QStringLiteral("notch.hide"));
        notchVisible = false;
    }
    void showDueAlert(const QString& text, Date, bool playSound, std::function<void()> onDone, std::function<void()> onSnooze,
                      std::function<void()> onDismiss, std::function<void(AlertCardDeparture)> onWentAway) override
    {
        calls << QStringLiteral("panel.show ") + text + (playSound ? QStringLiteral(" with alarm") : QString());
        panelVisible = true;
        lastPlaySound = playSound;
        panelDone = std::move(onDone);
        panelSnooze = std::move(onSnooze);
        panelDismiss = std::move(onDismiss);
        panelWentAway = std::move(onWentAway);
    }
    void hide() override
    {
        calls << QStringLiteral("panel.hide");
        panelVisible = false;
    }
    void stopLoop(std::optional<LoopOwner> owner) override
    {
        // An empty optional compares unequal to a value and tests false, so no owner falls through
        // to "any"; an owner other than `reminderDue` is logged as the countdown.
        calls << (owner == LoopOwner::reminderDue ? QStringLiteral("loop.stop reminder")
                  : owner                         ? QStringLiteral("loop.stop countdown")
                                                  : QStringLiteral("loop.stop any"));
    }
};

}  // namespace ploxen::test
