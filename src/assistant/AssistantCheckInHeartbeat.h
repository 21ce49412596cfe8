#pragma once

// The assistant's check-in: while the user has switched it on and someone is signed in, a
// repeating timer (every interval, 15 minutes at least; the first tick one full period after it
// starts) posts a short assistant message to an idle chat, such as "Ploxen check-in: work timer
// 'Report' running (~2h), next reminder in ~1h, 2 pending action cards.", and records it as an app
// event. It reports only the running work timer, the next open reminder and the number of cards
// waiting for the user; it never asks a model and never leaves the device. A tick is skipped when
// the last check-in is younger than 0.85 of the interval, when the chat's last message is under
// eight minutes old, or when there is nothing to report. Main thread; the settings' changes and an
// account change reschedule it.

#include "assistant/AssistantMemoryStore.h"
#include "platform/Date.h"
#include "platform/Scheduler.h"
#include "records/ReminderEntry.h"
#include "records/TimerRecords.h"
#include "settings/Published.h"

#include <QObject>

#include <functional>
#include <optional>

namespace ploxen {

class AssistantCheckInHeartbeat final : public QObject {
    Q_OBJECT
public:
    static constexpr int kMinimumIntervalMinutes = 15;
    static constexpr double kSpacingFraction = 0.85;
    static constexpr double kIdleSeconds = 480;
    static inline const QString kEventSource = QStringLiteral("assistant_heartbeat");
    static inline const QString kEventTitle = QStringLiteral("Heartbeat");

    struct Settings {
        Published<bool>& enabled;
        Published<int>& intervalMinutes;
    };
    // What a check-in reports on; unset: nothing of that kind.
    struct Operations {
        // The running or paused work timer.
        std::function<std::optional<WorkTimerSnapshot>()> activeWorkTimer;
        std::function<QList<ReminderEntry>()> reminders;
    };

    AssistantCheckInHeartbeat(AssistantMemoryStore& store, Scheduler& scheduler, Settings settings, Operations operations,
                              QObject* parent = nullptr);
    ~AssistantCheckInHeartbeat() override;

    // Someone is signed in and the switch is on.
    bool shouldEnableHeartbeat() const;
    // Stops the timer and, when check-ins run, starts it again with the current interval.
    void refreshHeartbeatSchedule();
    // The interval of the running timer; none while none runs.
    std::optional<int> scheduledIntervalMinutes() const { return scheduledInterval_; }

    // The check-in's text at `now`; none when there is nothing to report.
    static std::optional<QString> checkInText(Date now, const std::optional<WorkTimerSnapshot>& workTimer, const QList<ReminderEntry>& reminders,
                                              qsizetype pendingCards);

private:
    void setupHeartbeatObservers();
    void scheduleTick(int intervalMinutes);
    void emitHeartbeatIfNeeded(int intervalMinutes);

    AssistantMemoryStore& store_;
    Scheduler& scheduler_;
    Settings settings_;
    Operations ops_;
    quint64 enabledObserver_ = 0;
    quint64 intervalObserver_ = 0;
    TimerHandle timer_;
    std::optional<int> scheduledInterval_;
};

}  // namespace ploxen
