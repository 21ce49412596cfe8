#pragma once

// What the action extractor finds in a finished dictation: calendar events, reminders, shopping
// items and tasks, and the action candidates the on-device model proposes. Plain values, built
// with designated initialisers, with their JSON form: keys are the field names (a candidate's
// "duration_minutes" excepted), absent optional fields are left out and read as missing or null,
// a missing or mistyped required field fails the whole read, unknown keys are ignored. Dates are
// ISO 8601 date-times in UTC with whole seconds.

#include "platform/Date.h"

#include <QJsonObject>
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

    QJsonObject toJson() const;
    static std::optional<CalendarEvent> fromJson(const QJsonObject& json);

    friend bool operator==(const CalendarEvent&, const CalendarEvent&) = default;
};

struct ReminderItem {
    QUuid id = QUuid::createUuid();
    QString title {};
    std::optional<Date> dueDate {};
    std::optional<QString> priority {};
    std::optional<QString> notes {};

    QJsonObject toJson() const;
    static std::optional<ReminderItem> fromJson(const QJsonObject& json);

    friend bool operator==(const ReminderItem&, const ReminderItem&) = default;
};

struct ShoppingItem {
    QUuid id = QUuid::createUuid();
    QString name {};
    std::optional<qint64> quantity {};
    std::optional<QString> unit {};
    std::optional<QString> category {};

    QJsonObject toJson() const;
    static std::optional<ShoppingItem> fromJson(const QJsonObject& json);

    friend bool operator==(const ShoppingItem&, const ShoppingItem&) = default;
};

struct TaskItem {
    QUuid id = QUuid::createUuid();
    QString title {};
    std::optional<QString> owner {};  // who has to do it
    std::optional<Date> deadline {};
    std::optional<QString> priority {};

    QJsonObject toJson() const;
    static std::optional<TaskItem> fromJson(const QJsonObject& json);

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

    QJsonObject toJson() const;
    static std::optional<ExtractedActions> fromJson(const QJsonObject& json);

    friend bool operator==(const ExtractedActions&, const ExtractedActions&) = default;
};

// The kinds of action, by their wire values.
enum class ExtractedActionType { calendarEvent, reminder, shoppingItem, task, contact, note };
QString toString(ExtractedActionType type);
std::optional<ExtractedActionType> extractedActionTypeFromString(const QString& value);

// What a model-proposed action would create.
enum class ActionCandidateType { createCalendarEvent, createReminder, createTodo, shoppingList };
QString toString(ActionCandidateType type);
std::optional<ActionCandidateType> actionCandidateTypeFromString(const QString& value);

// One action the on-device model proposes; its texts are kept as the model wrote them.
struct ActionCandidate {
    ActionCandidateType type = ActionCandidateType::createTodo;
    QString title {};
    std::optional<QString> start {};
    std::optional<qint64> durationMinutes {};  // "duration_minutes"
    std::optional<QString> timezone {};
    std::optional<QString> location {};
    std::optional<QString> notes {};
    double confidence = 0;  // how explicit the user was, 0 to 1

    // A title that is not blank (spaces and tabs), a confidence from 0 to 1 (NaN is not), and a
    // duration that is absent or above zero.
    bool isValid() const;

    QJsonObject toJson() const;
    static std::optional<ActionCandidate> fromJson(const QJsonObject& json);

    friend bool operator==(const ActionCandidate&, const ActionCandidate&) = default;
};

// The whole document the model is asked for: {"actions":[...]}.
struct ActionCandidatesResponse {
    QList<ActionCandidate> actions {};

    // Every candidate is valid (none is).
    bool isValid() const;

    QJsonObject toJson() const;
    static std::optional<ActionCandidatesResponse> fromJson(const QJsonObject& json);

    friend bool operator==(const ActionCandidatesResponse&, const ActionCandidatesResponse&) = default;
};

}  // namespace ploxen
