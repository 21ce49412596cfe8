#pragma once

// The overlay and notch as time commands use them, recording every call in order into one
// journal, so a test can read the whole sequence of effects across both.

#include "notes/timers/TimeCommandEffectPresenter.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace ploxen::test {

struct RecordingTimeCommandTargets final : TimeCommandOverlay, TimeCommandNotch {
    void markSuccess() override { journal.append(QStringLiteral("overlay.success")); }
    void showToast(const QString& message, double durationSeconds) override
    {
        journal.append(QStringLiteral("overlay.toast %1 %2s").arg(message).arg(durationSeconds));
    }
    void showReminderPreview(const QString& text, double durationSeconds, std::function<void()> onOpen) override
    {
        journal.append(QStringLiteral("overlay.reminderPreview %1 %2s").arg(text).arg(durationSeconds));
        lastOpenAction = std::move(onOpen);
    }
    void cancelAndHide(bool force) override
    {
        journal.append(QStringLiteral("notch.cancelAndHide force=%1").arg(force ? "true" : "false"));
    }

    QStringList journal;
    std::function<void()> lastOpenAction;  // the open action of the last preview shown
};

}  // namespace ploxen::test
