/*
 * Copies a task with a new done state and converts tasks to and from JSON. Writing replaces or
 * leaves out numbers that JSON cannot hold and logs a warning, while reading is strict and gives
 * nothing when a required field is missing or wrong.
 */
#include "records/NoteTaskItem.h"

#include "records/JsonCoding.h"
#include "records/RecordSupport.h"

namespace ploxen {

NoteTaskItem NoteTaskItem::withDone(bool done) const
{
    NoteTaskItem item = *this;
    item.isDone = done;
    return item;
}

QJsonObject NoteTaskItem::toJson() const
{
    QJsonObject object;
    json::putUuid(object, QStringLiteral("id"), id);
    object.insert(QStringLiteral("text"), text);
    object.insert(QStringLiteral("isDone"), isDone);
    // The call returns false for a date that is not finite. The task is still written, just
    // without "dueAt", which reading accepts as no due date.
    if (!json::putOptionalFiniteDate(object, QStringLiteral("dueAt"), dueAt))
        records::warnNonFiniteNumber("NoteTaskItem", QStringLiteral("dueAt"));
    // The last argument is the value written in place of NaN or infinity. The key cannot simply be
    // left out as above, because fromJson requires it.
    if (!json::putFiniteNumber(object, QStringLiteral("confidence"), confidence, 0))
        records::warnNonFiniteNumber("NoteTaskItem", QStringLiteral("confidence"));
    return object;
}

std::optional<NoteTaskItem> NoteTaskItem::fromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    json::ObjectReader reader(value.toObject());
    NoteTaskItem item;
    item.id = reader.requiredUuid(QStringLiteral("id"));
    item.text = reader.requiredString(QStringLiteral("text"));
    item.isDone = reader.requiredBool(QStringLiteral("isDone"));
    item.dueAt = reader.optionalDate(QStringLiteral("dueAt"));
    item.confidence = reader.requiredDouble(QStringLiteral("confidence"));
    // Checked once after all fields are read; a single failed field discards the whole item.
    if (!reader.ok())
        return std::nullopt;
    return item;
}

QJsonArray NoteTaskItem::toJsonList(const QList<NoteTaskItem>& items)
{
    return json::encodeList<NoteTaskItem>(items, [](const NoteTaskItem& item) { return QJsonValue(item.toJson()); });
}

std::optional<QList<NoteTaskItem>> NoteTaskItem::fromJsonList(const QJsonValue& value)
{
    return json::decodeList<NoteTaskItem>(value, &NoteTaskItem::fromJson);
}

}  // namespace ploxen
