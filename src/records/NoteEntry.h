#pragma once

// One note of the signed-in account: its body, where it was captured, its section or custom
// category, its tasks, proposed tasks and enrichment tags.

#include "records/NoteEnrichmentTag.h"
#include "records/NoteSection.h"
#include "records/NoteTaskItem.h"
#include "records/RecordSupport.h"
#include "platform/Date.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace ploxen {

struct NoteEntry {
    QUuid id = QUuid::createUuid();
    Date createdAt = records::now();
    QString text {};  // stored unchanged
    std::optional<QString> sourceAppBundleId {};
    NoteSection section = NoteSection::inbox;
    // Takes the place of the section for display; never empty and never with blanks at its ends
    // when the note was made through `make` or read from JSON.
    std::optional<QString> customCategoryName {};
    QList<NoteTaskItem> tasks {};
    QList<NoteTaskItem> suggestedTasks {};
    QList<NoteEnrichmentTag> tags {};

    // The note as given with its custom category normalised:
    //   NoteEntry::make({.text = body, .sourceAppBundleId = app, .customCategoryName = name})
    static NoteEntry make(NoteEntry draft);
    // The most characters a note's text holds: a text from the screen or a model can be megabytes,
    // which every later save of the account's notes would write again.
    static constexpr qsizetype maximumTextLength = 100000;
    // `text` when it fits; else its start with a last line saying it was shortened.
    static QString boundedText(const QString& text);
    // Trimmed of white space and line breaks; nothing when nothing remains. Inner spacing and case
    // stay as they are.
    static std::optional<QString> normalizedCategoryName(const std::optional<QString>& name);

    // The custom category when there is one, else the section's title.
    QString categoryName() const;
    // "folder" for a custom category, else the section's icon.
    QString categoryIcon() const;

    // A copy whose task `taskId` has the given done state, in its place; other tasks unchanged.
    NoteEntry settingTaskDone(const QUuid& taskId, bool isDone) const;
    // A copy without the tags, of any kind, that stand for reminder `reminderId`; the other tags
    // keep their order.
    NoteEntry removingReminderTags(const QUuid& reminderId) const;
    bool hasReminderTag(const QUuid& reminderId) const;

    // Writes every field; the lists always, also when empty. A non-finite creation time is left
    // out (it then reads as the time of reading) rather than written as null.
    QJsonObject toJson() const;
    // Notes written by earlier versions lack keys, so every key but "text" has a default when it
    // is missing or null: a new id, the time of reading, section inbox, no source, no category,
    // empty lists. A key that is present with the wrong form fails the note.
    static std::optional<NoteEntry> fromJson(const QJsonValue& value);
    static std::optional<NoteEntry> fromJson(const QJsonValue& value, Date decodingTime);
    static QJsonArray toJsonList(const QList<NoteEntry>& notes);
    // One note that fails fails the whole list.
    static std::optional<QList<NoteEntry>> fromJsonList(const QJsonValue& value);
    static std::optional<QList<NoteEntry>> fromJsonList(const QJsonValue& value, Date decodingTime);

    friend bool operator==(const NoteEntry&, const NoteEntry&) = default;
};

}  // namespace ploxen
