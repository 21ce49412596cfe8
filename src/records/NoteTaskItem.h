#pragma once

// One task of a note; also the form of the tasks proposed for a note.

#include "platform/Date.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace ploxen {

// Build with designated initialisers; the fields are stored as given:
//   NoteTaskItem{.text = "Buy milk", .dueAt = due}
struct NoteTaskItem {
    QUuid id = QUuid::createUuid();
    QString text {};
    bool isDone = false;
    std::optional<Date> dueAt {};
    double confidence = 0.6;  // how sure the producer was, 0 to 1

    // A copy with the same id, text, due date and confidence.
    NoteTaskItem withDone(bool done) const;

    // A non-finite confidence is written as 0 and a non-finite due date left out, so that one odd
    // item cannot make the stored notes unreadable.
    QJsonObject toJson() const;
    // "id", "text", "isDone" and "confidence" are required (the 0.6 default is not used when
    // reading); "dueAt" may be missing or null.
    static std::optional<NoteTaskItem> fromJson(const QJsonValue& value);
    static QJsonArray toJsonList(const QList<NoteTaskItem>& items);
    static std::optional<QList<NoteTaskItem>> fromJsonList(const QJsonValue& value);

    friend bool operator==(const NoteTaskItem&, const NoteTaskItem&) = default;
};

}  // namespace ploxen
