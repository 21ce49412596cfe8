#pragma once

// Shared by the record tests: JSON through real bytes (so a NaN that Qt writes as null shows up),
// and tables of changes to one key of a valid stored object.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QStringList>

#include <optional>

namespace ploxen::test {

// Writes `value` to JSON text and reads it back, as saving and loading a collection does.
inline QJsonValue throughBytes(const QJsonValue& value)
{
    const QByteArray bytes = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return QJsonDocument::fromJson(bytes).array().at(0);
}

inline QJsonObject parseObject(const char* json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

inline QJsonValue parseValue(const char* json)
{
    return QJsonDocument::fromJson(QByteArray("[") + json + "]").array().at(0);
}

// One stored-form variation: `key` set to `value`, or removed when `value` holds nothing.
struct KeyChange {
    const char* name;
    QString key;
    std::optional<QJsonValue> value;
    bool decodes;
};

inline QJsonObject applied(QJsonObject object, const KeyChange& change)
{
    if (change.value)
        object.insert(change.key, *change.value);
    else
        object.remove(change.key);
    return object;
}

}  // namespace ploxen::test
