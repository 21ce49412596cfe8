#pragma once

// What is sent through a cloud connector and what comes back: a choice of a picker (a Notion page
// or database, a Slack channel), a note for Notion, a calendar event, the delivery's result
// with its sentence for the user, and the start of a connection.

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace ploxen {

struct ConnectorPickerOption {
    QString id;
    QString title;
    std::optional<QString> subtitle;
    QString value;
    friend bool operator==(const ConnectorPickerOption&, const ConnectorPickerOption&) = default;
};

struct ConnectorDeliveryResult {
    enum class Kind { delivered, unavailable, failed };
    Kind kind = Kind::failed;
    QString message;
};

// The start of a connection: whether the browser opened, the sentence, and why not.
struct ConnectorConnectResult {
    bool success = false;
    QString message;
    std::optional<QString> code;
};

struct ConnectorNotePayload {
    QString title;
    QString body;
    friend bool operator==(const ConnectorNotePayload&, const ConnectorNotePayload&) = default;
};

struct ConnectorCalendarEventPayload {
    QString title;
    QDateTime startDate;
    QDateTime endDate;
    std::optional<QString> notes;
    friend bool operator==(const ConnectorCalendarEventPayload&, const ConnectorCalendarEventPayload&) = default;
};

}  // namespace ploxen
