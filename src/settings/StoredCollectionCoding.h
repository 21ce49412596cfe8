#pragma once

// The JSON forms of the account's stored collections: compact bytes when written, and strict
// reading that says what failed, so a load that cannot use stored data can log why.

#include "platform/Result.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace ploxen::StoredCollectionCoding {

inline QByteArray encoded(const QJsonArray& array)
{
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

inline QByteArray encoded(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

template <typename T>
QByteArray encodedList(const QList<T>& records)
{
    QJsonArray array;
    for (const T& record : records)
        array.append(record.toJson());
    return encoded(array);
}

inline Result<QJsonDocument, QString> parsed(const QByteArray& bytes)
{
    QJsonParseError error;
    QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        return failure(QStringLiteral("not valid JSON (%1 at offset %2)").arg(error.errorString()).arg(error.offset));
    return document;
}

// A JSON array of records; one element that does not decode fails the whole list.
template <typename T>
Result<QList<T>, QString> decodeList(const QByteArray& bytes, const std::function<std::optional<T>(const QJsonValue&)>& decode)
{
    const auto document = parsed(bytes);
    if (!document)
        return failure(document.error());
    if (!document.value().isArray())
        return failure(QStringLiteral("not a JSON array"));
    QList<T> records;
    const QJsonArray array = document.value().array();
    for (qsizetype i = 0; i < array.size(); ++i) {
        auto record = decode(array.at(i));
        if (!record)
            return failure(QStringLiteral("element %1 of %2 cannot be read").arg(i).arg(array.size()));
        records.push_back(std::move(*record));
    }
    return records;
}

// One JSON object holding a record.
template <typename T>
Result<T, QString> decodeObject(const QByteArray& bytes, const std::function<std::optional<T>(const QJsonValue&)>& decode)
{
    const auto document = parsed(bytes);
    if (!document)
        return failure(document.error());
    if (!document.value().isObject())
        return failure(QStringLiteral("not a JSON object"));
    auto record = decode(document.value().object());
    if (!record)
        return failure(QStringLiteral("the object cannot be read"));
    return std::move(*record);
}

}  // namespace ploxen::StoredCollectionCoding
