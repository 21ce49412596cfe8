#pragma once

// The table-driven JSON coding of the assistant's payload records. Each record has one table
// (`RecordCoding`): its keys in field order, the member each fills, and whether the key is
// required, optional (missing or null gives an absent field, which is not written) or has a
// value taken when it is missing or null. The value codings follow the member's type:
//   QString, bool                 a JSON string, boolean
//   qint64                        a JSON integer in the signed 64-bit range (2.5, "3", true fail)
//   double                        a JSON number; writing a non-finite one fails
//   Date                          seconds since 2001 as a number; writing a non-finite one fails
//   QUuid                         8-4-4-4-12 hexadecimal text, read in either case, written upper
//   an enumeration                its raw value (RawValueTable), exact and case-sensitive
//   QStringList, QList<T>         an array; one bad element fails the list
//   QMap<QString, QString>        an object whose values are all strings
//   a record                      its table
// Reading is all or nothing and names the failing path ("nextActions[2].style"); unknown keys
// are ignored at every depth and never written back. Built on json::ObjectReader.

#include "platform/Date.h"
#include "platform/RawValues.h"
#include "platform/RecordIdentifier.h"
#include "platform/Result.h"
#include "records/JsonCoding.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <cmath>
#include <functional>
#include <initializer_list>
#include <optional>
#include <type_traits>
#include <vector>

namespace ploxen::payload {

// Where and why a value did not read or write: the path from the value's top to the failing
// member ("" for the value itself) and what was wrong with it.
struct CodingFailure {
    QString path;
    QString reason;
    QString describe() const { return path.isEmpty() ? reason : path + QStringLiteral(": ") + reason; }
    friend bool operator==(const CodingFailure&, const CodingFailure&) = default;
};

template <typename T>
using Decoded = Result<T, CodingFailure>;

// `inner` as seen from the member `key` holding it.
inline QString pathBelow(const QString& key, const QString& inner)
{
    if (inner.isEmpty())
        return key;
    return key + (inner.startsWith(QLatin1Char('[')) ? QString() : QStringLiteral(".")) + inner;
}

template <typename R>
class RecordCoding;

// What a table says of one key, for tools that walk a record's JSON (the property tests): how it
// is read when missing, what JSON it holds and, for records and lists of them, their keys.
struct KeySchema {
    enum class Presence { required, optional, defaulted };
    enum class Kind { string, boolean, integer, number, uuid, enumeration, stringList, stringMap, record, recordList };
    QString key;
    Presence presence = Presence::required;
    Kind kind = Kind::string;
    const std::vector<KeySchema>& (*nested)() = nullptr;  // records and record lists
};

// Specialised for every record (agent/AssistantPayloadCoding.h declares them all).
template <typename R>
const RecordCoding<R>& recordCoding();

// How one value type reads (from a present, non-null JSON value) and writes. The primary
// template codes records and enumerations; the specialisations below the plain types. `read`
// fills a fresh `out`, which its callers drop when it fails: no partly read record is kept.
template <typename T>
struct ValueCoding {
    static bool read(const QJsonValue& value, T& out, CodingFailure& failure)
    {
        if constexpr (HasRawValueTable<T>) {
            if (!value.isString()) {
                failure = {{}, QStringLiteral("not a string")};
                return false;
            }
            const auto found = caseOfRawValue<T>(value.toString());
            if (!found) {
                failure = {{}, QStringLiteral("unknown value")};
                return false;
            }
            out = *found;
            return true;
        } else {
            return recordCoding<T>().read(value, out, failure);
        }
    }
    static bool write(const T& in, QJsonValue& out, CodingFailure& failure)
    {
        if constexpr (HasRawValueTable<T>) {
            out = rawValueOf(in);
            return true;
        } else {
            QJsonObject object;
            if (!recordCoding<T>().write(in, object, failure))
                return false;
            out = object;
            return true;
        }
    }
};

template <>
struct ValueCoding<QString> {
    static bool read(const QJsonValue& value, QString& out, CodingFailure& failure)
    {
        if (!value.isString()) {
            failure = {{}, QStringLiteral("not a string")};
            return false;
        }
        out = value.toString();
        return true;
    }
    static bool write(const QString& in, QJsonValue& out, CodingFailure&)
    {
        out = in;
        return true;
    }
};

template <>
struct ValueCoding<bool> {
    static bool read(const QJsonValue& value, bool& out, CodingFailure& failure)
    {
        if (!value.isBool()) {
            failure = {{}, QStringLiteral("not a boolean")};
            return false;
        }
        out = value.toBool();
        return true;
    }
    static bool write(bool in, QJsonValue& out, CodingFailure&)
    {
        out = in;
        return true;
    }
};

template <>
struct ValueCoding<qint64> {
    static bool read(const QJsonValue& value, qint64& out, CodingFailure& failure)
    {
        const auto integer = json::exactInteger(value);
        if (!integer) {
            failure = {{}, QStringLiteral("not an integer")};
            return false;
        }
        out = *integer;
        return true;
    }
    static bool write(qint64 in, QJsonValue& out, CodingFailure&)
    {
        out = in;
        return true;
    }
};

// JSON has no form for NaN or the infinities (Qt would write null): writing one fails.
template <>
struct ValueCoding<double> {
    static bool read(const QJsonValue& value, double& out, CodingFailure& failure)
    {
        if (!value.isDouble() || !std::isfinite(value.toDouble())) {
            failure = {{}, QStringLiteral("not a number")};
            return false;
        }
        out = value.toDouble();
        return true;
    }
    static bool write(double in, QJsonValue& out, CodingFailure& failure)
    {
        if (!std::isfinite(in)) {
            failure = {{}, QStringLiteral("not a finite number")};
            return false;
        }
        out = in;
        return true;
    }
};

template <>
struct ValueCoding<Date> {
    static bool read(const QJsonValue& value, Date& out, CodingFailure& failure)
    {
        double seconds = 0;
        if (!ValueCoding<double>::read(value, seconds, failure))
            return false;
        out = Date(seconds);
        return true;
    }
    static bool write(Date in, QJsonValue& out, CodingFailure& failure)
    {
        return ValueCoding<double>::write(in.secondsSinceReferenceDate(), out, failure);
    }
};

template <>
struct ValueCoding<QUuid> {
    static bool read(const QJsonValue& value, QUuid& out, CodingFailure& failure)
    {
        const auto uuid = value.isString() ? json::parseUuid(value.toString()) : std::nullopt;
        if (!uuid) {
            failure = {{}, QStringLiteral("not a UUID")};
            return false;
        }
        out = *uuid;
        return true;
    }
    static bool write(const QUuid& in, QJsonValue& out, CodingFailure&)
    {
        out = json::uuidString(in);
        return true;
    }
};

template <typename T>
struct ValueCoding<QList<T>> {
    static bool read(const QJsonValue& value, QList<T>& out, CodingFailure& failure)
    {
        if (!value.isArray()) {
            failure = {{}, QStringLiteral("not an array")};
            return false;
        }
        const QJsonArray array = value.toArray();
        QList<T> list;
        list.reserve(array.size());
        for (qsizetype i = 0; i < array.size(); ++i) {
            const QJsonValue element = array.at(i);
            CodingFailure inner;
            T item{};
            // An element holds a value: null is as wrong as any other type.
            if (element.isNull() || !ValueCoding<T>::read(element, item, inner)) {
                failure = {pathBelow(QStringLiteral("[%1]").arg(i), inner.path), element.isNull() ? QStringLiteral("null") : inner.reason};
                return false;
            }
            list.push_back(std::move(item));
        }
        out = std::move(list);
        return true;
    }
    static bool write(const QList<T>& in, QJsonValue& out, CodingFailure& failure)
    {
        QJsonArray array;
        for (qsizetype i = 0; i < in.size(); ++i) {
            QJsonValue element;
            CodingFailure inner;
            if (!ValueCoding<T>::write(in[i], element, inner)) {
                failure = {pathBelow(QStringLiteral("[%1]").arg(i), inner.path), inner.reason};
                return false;
            }
            array.append(element);
        }
        out = array;
        return true;
    }
};

template <>
struct ValueCoding<QMap<QString, QString>> {
    static bool read(const QJsonValue& value, QMap<QString, QString>& out, CodingFailure& failure)
    {
        if (!value.isObject()) {
            failure = {{}, QStringLiteral("not an object")};
            return false;
        }
        const QJsonObject object = value.toObject();
        QMap<QString, QString> map;
        for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
            if (!it.value().isString()) {
                failure = {it.key(), QStringLiteral("not a string")};
                return false;
            }
            map.insert(it.key(), it.value().toString());
        }
        out = std::move(map);
        return true;
    }
    static bool write(const QMap<QString, QString>& in, QJsonValue& out, CodingFailure&)
    {
        QJsonObject object;
        for (auto it = in.constBegin(); it != in.constEnd(); ++it)
            object.insert(it.key(), it.value());
        out = object;
        return true;
    }
};

template <typename R>
const std::vector<KeySchema>& schemaOf();

namespace detail {

template <typename T>
struct SchemaKind {
    static constexpr KeySchema::Kind kind = HasRawValueTable<T> ? KeySchema::Kind::enumeration : KeySchema::Kind::record;
    static constexpr auto nested() -> const std::vector<KeySchema>& (*)()
    {
        if constexpr (HasRawValueTable<T>)
            return nullptr;
        else
            return &schemaOf<T>;
    }
};
template <typename T>
struct PlainSchemaKind {
    static constexpr auto nested() -> const std::vector<KeySchema>& (*)() { return nullptr; }
};
template <>
struct SchemaKind<QString> : PlainSchemaKind<QString> {
    static constexpr KeySchema::Kind kind = KeySchema::Kind::string;
};
template <>
struct SchemaKind<bool> : PlainSchemaKind<bool> {
    static constexpr KeySchema::Kind kind = KeySchema::Kind::boolean;
};
template <>
struct SchemaKind<qint64> : PlainSchemaKind<qint64> {
    static constexpr KeySchema::Kind kind = KeySchema::Kind::integer;
};
template <>
struct SchemaKind<double> : PlainSchemaKind<double> {
    static constexpr KeySchema::Kind kind = KeySchema::Kind::number;
};
template <>
struct SchemaKind<Date> : PlainSchemaKind<Date> {
    static constexpr KeySchema::Kind kind = KeySchema::Kind::number;
};
template <>
struct SchemaKind<QUuid> : PlainSchemaKind<QUuid> {
    static constexpr KeySchema::Kind kind = KeySchema::Kind::uuid;
};
template <>
struct SchemaKind<QStringList> : PlainSchemaKind<QStringList> {
    static constexpr KeySchema::Kind kind = KeySchema::Kind::stringList;
};
template <>
struct SchemaKind<QMap<QString, QString>> : PlainSchemaKind<QMap<QString, QString>> {
    static constexpr KeySchema::Kind kind = KeySchema::Kind::stringMap;
};
template <typename T>
struct SchemaKind<QList<T>> {
    static constexpr KeySchema::Kind kind = KeySchema::Kind::recordList;
    static constexpr auto nested() -> const std::vector<KeySchema>& (*)() { return &schemaOf<T>; }
};

}  // namespace detail

// The table of one record: its keys in field order.
template <typename R>
class RecordCoding {
public:
    struct Field {
        QString key;
        std::function<void(json::ObjectReader& reader, R& out)> read;
        std::function<bool(const R& in, QJsonObject& out, CodingFailure& failure)> write;
        KeySchema schema;
    };

    RecordCoding(std::initializer_list<Field> fields) : RecordCoding(std::vector<Field>(fields)) {}
    // Tables that share a run of keys join their lists.
    explicit RecordCoding(std::vector<Field> fields) : fields_(std::move(fields))
    {
        for (const Field& field : fields_)
            schema_.push_back(field.schema);
    }

    const std::vector<KeySchema>& schema() const { return schema_; }

    bool read(const QJsonValue& value, R& out, CodingFailure& failure) const
    {
        if (!value.isObject()) {
            failure = {{}, QStringLiteral("not an object")};
            return false;
        }
        json::ObjectReader reader(value.toObject());
        for (const Field& field : fields_) {
            field.read(reader, out);
            if (!reader.ok()) {
                failure = {reader.failedPath(), reader.failureReason()};
                return false;
            }
        }
        return true;
    }

    bool write(const R& in, QJsonObject& out, CodingFailure& failure) const
    {
        for (const Field& field : fields_) {
            if (!field.write(in, out, failure))
                return false;
        }
        return true;
    }

private:
    std::vector<Field> fields_;
    std::vector<KeySchema> schema_;
};

template <typename R>
const std::vector<KeySchema>& schemaOf()
{
    return recordCoding<R>().schema();
}

namespace detail {

template <typename T>
void readPresent(json::ObjectReader& reader, const QString& key, const QJsonValue& value, T& out)
{
    CodingFailure inner;
    if (!ValueCoding<T>::read(value, out, inner))
        reader.fail(key, inner.reason, inner.path);
}

template <typename T>
bool writeValue(const QString& key, const T& value, QJsonObject& out, CodingFailure& failure)
{
    QJsonValue written;
    CodingFailure inner;
    if (!ValueCoding<T>::write(value, written, inner)) {
        failure = {pathBelow(key, inner.path), inner.reason};
        return false;
    }
    out.insert(key, written);
    return true;
}

template <typename T>
KeySchema keySchema(const QString& key, KeySchema::Presence presence)
{
    return {key, presence, SchemaKind<T>::kind, SchemaKind<T>::nested()};
}

}  // namespace detail

// A key that must be present and not null; always written.
template <typename R, typename T>
typename RecordCoding<R>::Field member(const char* key, T R::*field)
{
    const QString name = QString::fromLatin1(key);
    return {name,
            [name, field](json::ObjectReader& reader, R& out) {
                const QJsonValue value = reader.object().value(name);
                if (value.isUndefined() || value.isNull())
                    reader.fail(name, reader.absenceReason(name));
                else
                    detail::readPresent(reader, name, value, out.*field);
            },
            [name, field](const R& in, QJsonObject& out, CodingFailure& failure) { return detail::writeValue(name, in.*field, out, failure); },
            detail::keySchema<T>(name, KeySchema::Presence::required)};
}

// A key that may be missing or null (the field is then absent); written only when present.
template <typename R, typename T>
typename RecordCoding<R>::Field optionalMember(const char* key, std::optional<T> R::*field)
{
    const QString name = QString::fromLatin1(key);
    return {name,
            [name, field](json::ObjectReader& reader, R& out) {
                const QJsonValue value = reader.object().value(name);
                if (value.isUndefined() || value.isNull())
                    return;
                T read{};
                detail::readPresent(reader, name, value, read);
                if (reader.ok())
                    out.*field = std::move(read);
            },
            [name, field](const R& in, QJsonObject& out, CodingFailure& failure) {
                return !(in.*field) || detail::writeValue(name, *(in.*field), out, failure);
            },
            detail::keySchema<T>(name, KeySchema::Presence::optional)};
}

// A key whose missing or null value reads as `fallback`; always written.
template <typename R, typename T>
typename RecordCoding<R>::Field memberOr(const char* key, T R::*field, std::type_identity_t<T> fallback)
{
    const QString name = QString::fromLatin1(key);
    return {name,
            [name, field, fallback](json::ObjectReader& reader, R& out) {
                const QJsonValue value = reader.object().value(name);
                if (value.isUndefined() || value.isNull())
                    out.*field = fallback;
                else
                    detail::readPresent(reader, name, value, out.*field);
            },
            [name, field](const R& in, QJsonObject& out, CodingFailure& failure) { return detail::writeValue(name, in.*field, out, failure); },
            detail::keySchema<T>(name, KeySchema::Presence::defaulted)};
}

// Reading and writing whole records.
template <typename R>
Decoded<R> decode(const QJsonValue& value)
{
    // Every record read takes its stored identifier: none is drawn for it first.
    const ReadingStoredRecords reading;
    R record{};
    CodingFailure failure;
    if (!ValueCoding<R>::read(value, record, failure))
        return ploxen::failure(std::move(failure));
    return record;
}

// JSON text whose top level is the record's object.
template <typename R>
Decoded<R> decodeText(const QByteArray& text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError)
        return ploxen::failure(CodingFailure{{}, QStringLiteral("not JSON: ") + error.errorString()});
    if (!document.isObject())
        return ploxen::failure(CodingFailure{{}, QStringLiteral("not an object")});
    return decode<R>(document.object());
}

// For element decoders (StoredCollectionCoding): the record, or nothing.
template <typename R>
std::optional<R> decoded(const QJsonValue& value)
{
    Decoded<R> result = decode<R>(value);
    return result ? std::optional<R>(std::move(result).value()) : std::nullopt;
}

// Fails only for a number JSON cannot hold.
template <typename R>
Result<QJsonObject, CodingFailure> encode(const R& record)
{
    QJsonObject object;
    CodingFailure failure;
    if (!recordCoding<R>().write(record, object, failure))
        return ploxen::failure(std::move(failure));
    return object;
}

// Equal records hash alike: the hash of the written form, whose keys are sorted. A record that
// cannot be written (a non-finite number) hashes as its failure.
template <typename R>
size_t hashOf(const R& record, size_t seed = 0)
{
    const auto written = encode(record);
    return written ? qHash(QJsonDocument(written.value()).toJson(QJsonDocument::Compact), seed) : qHash(written.error().path, seed);
}

}  // namespace ploxen::payload
