#pragma once

// The stored forms of the account's collections, and reading them so that no stored record is
// lost to a neighbour that cannot be read.
//
// Stored format, in the account's suite:
//  "<key>"                     a list: data holding one compact JSON array, one element per record
//                              (a record's JSON object, or a string for word lists); a single
//                              record (a snapshot): data holding its JSON object.
//  "<key>.undecodableElements" data holding one compact JSON array of the elements of "<key>" that
//                              did not decode, exactly as they were stored, each once, the first
//                              found first. Only reading adds to it; no save of the list touches
//                              it, so an element kept here outlives the save that drops it from
//                              "<key>".
//  "<key>.undecodable"         a copy of the whole stored value of "<key>" when it is no JSON
//                              array (or object) at all (SettingsStoreCore::keepUndecodableAside).
//
// Reading a list (`readList`) loads every element that decodes, in order, keeps the others aside
// and says how many could not be read; only a value that is no JSON array fails the whole list.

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

namespace ploxen {
class UserDefaults;
}

namespace ploxen::StoredCollectionCoding {

template <typename T>
using ElementDecoder = std::function<std::optional<T>(const QJsonValue&)>;

// The suffix of the key beside a list where its unreadable elements are kept. A constant
// expression, so that another file's constants built from it at start-up never see it unset.
inline constexpr QLatin1String kUndecodableElementsSuffix(".undecodableElements");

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

Result<QJsonDocument, QString> parsed(const QByteArray& bytes);

// The element decoder of word lists: a string, else nothing.
std::optional<QString> stringElement(const QJsonValue& element);

// A list as read: the records that decoded, in stored order, and the elements that did not.
template <typename T>
struct DecodedList {
    QList<T> records;
    QJsonArray undecodable;
};

template <typename T>
DecodedList<T> decodeElements(const QJsonArray& array, const ElementDecoder<T>& decode)
{
    DecodedList<T> list;
    for (const QJsonValue& element : array) {
        if (auto record = decode(element))
            list.records.push_back(std::move(*record));
        else
            list.undecodable.append(element);
    }
    return list;
}

// Fails only when the bytes are no JSON array.
template <typename T>
Result<DecodedList<T>, QString> decodeList(const QByteArray& bytes, const ElementDecoder<T>& decode)
{
    const auto document = parsed(bytes);
    if (!document)
        return failure(document.error());
    if (!document.value().isArray())
        return failure(QStringLiteral("not a JSON array"));
    return decodeElements(document.value().array(), decode);
}

// Adds `elements` to those kept beside the list under `key` (repeats of kept ones are not added
// again) and logs how many `of` the list's elements could not be read. Nothing for no elements.
void keepElementsAside(UserDefaults& suite, const QString& key, const QJsonArray& elements, qsizetype of);

// The elements kept beside the list under `key`; empty when there are none.
QJsonArray elementsKeptAside(const UserDefaults& suite, const QString& key);

// The JSON array stored under `key`: nothing when the key is absent, or when its value is no JSON
// array, which is then copied whole under "<key>.undecodable" and `problem` set to why.
std::optional<QJsonArray> readArray(UserDefaults& suite, const QString& key, QString* problem = nullptr);

// The elements of `array`, the list stored under `key` already parsed, that decode, in order; the
// others are kept aside and `problem` says how many of how many could not be read (left empty
// when all could).
template <typename T>
QList<T> decodeStoredArray(UserDefaults& suite, const QString& key, const QJsonArray& array, const ElementDecoder<T>& decode,
                           QString* problem = nullptr)
{
    DecodedList<T> list = decodeElements(array, decode);
    if (!list.undecodable.isEmpty()) {
        keepElementsAside(suite, key, list.undecodable, array.size());
        if (problem)
            *problem = QStringLiteral("%1 of %2 elements cannot be read; kept under '%3'")
                           .arg(list.undecodable.size())
                           .arg(array.size())
                           .arg(key + kUndecodableElementsSuffix);
    }
    return std::move(list.records);
}

// The list stored under `key`, element by element: nothing when absent or no JSON array (see
// `readArray`); else every element that decodes, with the others kept aside (`decodeStoredArray`).
template <typename T>
std::optional<QList<T>> readList(UserDefaults& suite, const QString& key, const ElementDecoder<T>& decode,
                                 QString* problem = nullptr)
{
    const auto array = readArray(suite, key, problem);
    if (!array)
        return std::nullopt;
    return decodeStoredArray(suite, key, *array, decode, problem);
}

// One JSON object holding a record.
template <typename T>
Result<T, QString> decodeObject(const QByteArray& bytes, const ElementDecoder<T>& decode)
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
