/*
 * Prepares, changes and stores notes. Category names are normalised on the two ways in, make and
 * fromJson, and the display functions rely on that. The functions that change tasks or tags return
 * a changed copy and leave the note itself as it was, so the caller has to keep the result. JSON
 * conversion hands tasks and tags on to their own types, and one time of reading is passed down to
 * stand in for missing creation times.
 */
#include "records/NoteEntry.h"

#include "platform/BoundedText.h"
#include "records/JsonCoding.h"

#include <QLocale>

#include <algorithm>

namespace ploxen {

// Callers have to apply this themselves, as make and fromJson keep the text they are given. The
// notice is added after the cut, so a shortened text can be longer than maximumTextLength.
QString NoteEntry::boundedText(const QString& text)
{
    if (!BoundedText::exceeds(text, maximumTextLength))
        return text;
    // Trimming removes blanks at both ends of the kept part, so the notice follows after exactly
    // one empty line. The number is written in the default locale's style, for example 100,000 in
    // US English.
    return BoundedText::head(text, maximumTextLength).trimmed()
           + QStringLiteral("\n\n[Shortened: only the first %1 characters were saved.]").arg(QLocale().toString(int(maximumTextLength)));
}

NoteEntry NoteEntry::make(NoteEntry draft)
{
    draft.customCategoryName = normalizedCategoryName(draft.customCategoryName);
    return draft;
}

// "  Trips " becomes "Trips", while "   " becomes nothing, so that the note falls back to its
// section.
std::optional<QString> NoteEntry::normalizedCategoryName(const std::optional<QString>& name)
{
    if (!name)
        return std::nullopt;
    QString trimmed = name->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

QString NoteEntry::categoryName() const
{
    // Checks only that a name is set, and so relies on blank names having been turned into nothing
    // beforehand.
    return customCategoryName ? *customCategoryName : title(section);
}

QString NoteEntry::categoryIcon() const
{
    if (customCategoryName && !customCategoryName->isEmpty())
        return QStringLiteral("folder");
    return icon(section);
}

NoteEntry NoteEntry::settingTaskDone(const QUuid& taskId, bool isDone) const
{
    NoteEntry note = *this;
    // Looks at tasks only, not at suggestedTasks. Each task with this id is changed, and an
    // unknown id gives an equal copy. Looping by reference over the copy detaches its list, so
    // this note's tasks stay untouched.
    for (NoteTaskItem& task : note.tasks) {
        if (task.id == taskId)
            task = task.withDone(isDone);
    }
    return note;
}

NoteEntry NoteEntry::removingReminderTags(const QUuid& reminderId) const
{
    NoteEntry note = *this;
    // A tag without a reminderId does not equal any id, not even a null one, so it stays.
    note.tags.removeIf([&](const NoteEnrichmentTag& tag) { return tag.reminderId == reminderId; });
    return note;
}

bool NoteEntry::hasReminderTag(const QUuid& reminderId) const
{
    return std::any_of(tags.begin(), tags.end(), [&](const NoteEnrichmentTag& tag) { return tag.reminderId == reminderId; });
}

QJsonObject NoteEntry::toJson() const
{
    QJsonObject object;
    json::putUuid(object, QStringLiteral("id"), id);
    if (!json::putOptionalFiniteDate(object, QStringLiteral("createdAt"), createdAt))
        records::warnNonFiniteNumber("NoteEntry", QStringLiteral("createdAt"));
    object.insert(QStringLiteral("text"), text);
    json::putOptional(object, QStringLiteral("sourceAppBundleId"), sourceAppBundleId);
    object.insert(QStringLiteral("section"), toString(section));
    json::putOptional(object, QStringLiteral("customCategoryName"), customCategoryName);
    object.insert(QStringLiteral("tasks"), NoteTaskItem::toJsonList(tasks));
    object.insert(QStringLiteral("suggestedTasks"), NoteTaskItem::toJsonList(suggestedTasks));
    object.insert(QStringLiteral("tags"), NoteEnrichmentTag::toJsonList(tags));
    return object;
}

std::optional<NoteEntry> NoteEntry::fromJson(const QJsonValue& value)
{
    return fromJson(value, records::now());
}

std::optional<NoteEntry> NoteEntry::fromJson(const QJsonValue& value, Date decodingTime)
{
    if (!value.isObject())
        return std::nullopt;
    json::ObjectReader reader(value.toObject());
    NoteEntry note;
    // The defaults here and below also fill in for a value of the wrong form, but the reader has
    // then recorded a failure and the note is dropped at the ok() check.
    note.id = reader.optionalUuid(QStringLiteral("id")).value_or(QUuid::createUuid());
    note.createdAt = reader.optionalDate(QStringLiteral("createdAt")).value_or(decodingTime);
    note.text = reader.requiredString(QStringLiteral("text"));
    note.sourceAppBundleId = reader.optionalString(QStringLiteral("sourceAppBundleId"));
    // A missing section leaves the inbox default in place. Text that is no raw section value is a
    // failure the reader cannot know about, so it is reported by hand: "work" is read, "Work"
    // fails the note.
    if (const auto section = reader.optionalString(QStringLiteral("section"))) {
        if (const auto parsed = noteSectionFromString(*section))
            note.section = *parsed;
        else
            reader.fail(QStringLiteral("section"));
    }
    note.customCategoryName = normalizedCategoryName(reader.optionalString(QStringLiteral("customCategoryName")));
    note.tasks = reader.optionalRecord<QList<NoteTaskItem>>(QStringLiteral("tasks"), &NoteTaskItem::fromJsonList)
                     .value_or(QList<NoteTaskItem>());
    note.suggestedTasks = reader.optionalRecord<QList<NoteTaskItem>>(QStringLiteral("suggestedTasks"),
                                                                     &NoteTaskItem::fromJsonList)
                              .value_or(QList<NoteTaskItem>());
    note.tags = reader.optionalRecord<QList<NoteEnrichmentTag>>(QStringLiteral("tags"), &NoteEnrichmentTag::fromJsonList)
                    .value_or(QList<NoteEnrichmentTag>());
    if (!reader.ok())
        return std::nullopt;
    return note;
}

QJsonArray NoteEntry::toJsonList(const QList<NoteEntry>& notes)
{
    return json::encodeList<NoteEntry>(notes, [](const NoteEntry& note) { return QJsonValue(note.toJson()); });
}

std::optional<QList<NoteEntry>> NoteEntry::fromJsonList(const QJsonValue& value)
{
    // The time is taken once for the whole list, so all its notes without a creation time get the
    // same one.
    return fromJsonList(value, records::now());
}

std::optional<QList<NoteEntry>> NoteEntry::fromJsonList(const QJsonValue& value, Date decodingTime)
{
    return json::decodeList<NoteEntry>(value, [decodingTime](const QJsonValue& element) {
        return NoteEntry::fromJson(element, decodingTime);
    });
}

}  // namespace ploxen
