#pragma once

// The timer records the account keeps: finished work sessions, and the state of a running work
// timer and of a running countdown, so that either can be restored after a restart. The settings
// store only stores and loads them; the timers read the members.

#include "platform/Date.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QLatin1StringView>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace ploxen {

// The project and the category of a work timer or session that names none: what a record read
// without them holds, and what is written for them.
namespace WorkTimerDefaults {
inline constexpr QLatin1StringView projectName("Uncategorized");
inline constexpr QLatin1StringView categoryName("General");
}  // namespace WorkTimerDefaults

// One closed pause of a work timer: when it began, and when the timer resumed or stopped.
struct WorkTimerPauseInterval {
    Date startedAt;
    Date resumedAt;

    QJsonObject toJson() const;
    static std::optional<WorkTimerPauseInterval> fromJson(const QJsonValue& value);

    friend bool operator==(const WorkTimerPauseInterval&, const WorkTimerPauseInterval&) = default;
};

// The earlier name, kept for callers written before the record took its full name.
using WorkTimerPause = WorkTimerPauseInterval;

// A finished work session.
struct WorkTimerSession {
    QUuid id = QUuid::createUuid();
    QString taskName {};
    std::optional<QString> projectName {};
    std::optional<QString> categoryName {};
    Date startedAt {};
    Date endedAt {};
    double elapsedSeconds = 0;
    QList<WorkTimerPauseInterval> pauses {};

    // Never writes a value that fails when read back: a non-finite number is written as 0 (a
    // date as the reference date), with a warning. An absent project or category is written as
    // its default.
    QJsonObject toJson() const;
    // Every key but "projectName" and "categoryName" is required; without them (or null) the
    // record holds the defaults.
    static std::optional<WorkTimerSession> fromJson(const QJsonValue& value);

    friend bool operator==(const WorkTimerSession&, const WorkTimerSession&) = default;
};

// The running work timer.
struct WorkTimerSnapshot {
    QUuid id = QUuid::createUuid();
    QString taskName {};
    std::optional<QString> projectName {};
    std::optional<QString> categoryName {};
    Date startedAt {};
    double accumulatedPausedSeconds = 0;
    QList<WorkTimerPauseInterval> pauses {};
    std::optional<Date> pauseStartedAt {};  // set while paused

    // As WorkTimerSession; a non-finite pause start is left out.
    QJsonObject toJson() const;
    // Every key but "projectName", "categoryName" and "pauseStartedAt" is required; the names
    // read as WorkTimerSession's do.
    static std::optional<WorkTimerSnapshot> fromJson(const QJsonValue& value);

    friend bool operator==(const WorkTimerSnapshot&, const WorkTimerSnapshot&) = default;
};

// The running countdown.
struct CountdownTimerSnapshot {
    QUuid id = QUuid::createUuid();
    std::optional<QString> label {};
    double totalSeconds = 0;
    double remainingSeconds = 0;
    std::optional<Date> endAt {};  // absent while paused
    Date startedAt {};

    // As WorkTimerSession; a non-finite end is left out.
    QJsonObject toJson() const;
    // Every key but "label" and "endAt" is required.
    static std::optional<CountdownTimerSnapshot> fromJson(const QJsonValue& value);

    friend bool operator==(const CountdownTimerSnapshot&, const CountdownTimerSnapshot&) = default;
};

}  // namespace ploxen
