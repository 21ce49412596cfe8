#pragma once

// What the action extractor finds in a finished dictation: calendar events, reminders, shopping
// items and tasks. The extractor itself belongs to the notes subsystem; the completion finalizer
// only counts and forwards these records. Plain values, built with designated initialisers.

#include "platform/Date.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

namespace ploxen {

struct CalendarEvent {
    QUuid id = QUuid::createUuid();
    QString title {};
    std::optional<Date> date {};
    std::optional<QString> time {};  // the time phrase as found, lower case ("14:30", "9 uhr")
    std::optional<qint64> duration {};
    std::optional<QString> location {};
    QStringList participants {};
    std::optional<QString> notes {};

    friend bool operator==(const CalendarEvent&, const CalendarEvent&) = default;
};

struct ReminderItem {
    QUuid id = QUuid::createUuid();
    QString title {};
    std::optional<Date> dueDate {};
    std::optional<QString> priority {};
    std::optional<QString> notes {};

    friend bool operator==(const ReminderItem&, const ReminderItem&) = default;
};

struct ShoppingItem {
    QUuid id = QUuid::createUuid();
    QString name {};
    std::optional<qint64> quantity {};
    std::optional<QString> unit {};
    std::optional<QString> category {};

    friend bool operator==(const ShoppingItem&, const ShoppingItem&) = default;
};

struct TaskItem {
    QUuid id = QUuid::createUuid();
    QString title {};
    std::optional<QString> owner {};  // who has to do it
    std::optional<Date> deadline {};
    std::optional<QString> priority {};

    friend bool operator==(const TaskItem&, const TaskItem&) = default;
};

struct ExtractedActions {
    QList<CalendarEvent> calendarEvents {};
    QList<ReminderItem> reminders {};
    QList<ShoppingItem> shoppingItems {};
    QList<TaskItem> tasks {};
    QString rawText {};  // the examined text, unchanged
    Date processedAt {};

    qint64 totalCount() const { return calendarEvents.size() + reminders.size() + shoppingItems.size() + tasks.size(); }
    // The raw text does not count.
    bool isEmpty() const { return totalCount() == 0; }

    friend bool operator==(const ExtractedActions&, const ExtractedActions&) = default;
};

}  // namespace ploxen
