#pragma once

// Strict reading and writing of the stored record JSON: keys are field names; dates are seconds
// since 2001 (numbers); UUIDs are upper-case hyphenated text; enumerations their raw text; an
// optional field that holds nothing is left out, and a JSON null reads as absent.
//
// ObjectReader collects failures instead of throwing: read every field, then check `ok()`. A
// required key that is missing, null or of the wrong type fails the record; so does an optional
// key that is present with the wrong type. Unknown keys are ignored. The first failure is kept
// with its path (the key, and inside a nested record or list the way down to the member that
// failed: "nextActions[2].style") and its reason ("missing", "null", "not a string", ...).

#include "platform/Date.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <optional>

namespace ploxen::json {

// Upper-case hyphenated text without braces.
QString uuidString(const QUuid& uuid);
// Accepts hyphenated UUID text in either case, without braces; null for anything else.
std::optional<QUuid> parseUuid(const QString& text);

// Numbers: false for NaN and infinities, which JSON cannot carry (Qt would write them as null).
bool isFiniteNumber(double value);
// An array of strings; nothing when the value is another thing or holds another thing.
std::optional<QStringList> stringList(const QJsonValue& value);

class ObjectReader {
public:
    explicit ObjectReader(const QJsonObject& object) : object_(object) {}

    bool ok() const { return ok_; }
    // The first key that failed, for log lines.
    QString failedKey() const { return failedKey_; }
    // The path of the first failure: its key, followed by the path inside that key's value.
    QString failedPath() const { return failedPath_; }
    QString failureReason() const { return failureReason_; }
    bool has(const QString& key) const;  // present and not null
    const QJsonObject& object() const { return object_; }

    QString requiredString(const QString& key);
    std::optional<QString> optionalString(const QString& key);
    bool requiredBool(const QString& key);
    std::optional<bool> optionalBool(const QString& key);
    double requiredDouble(const QString& key);
    std::optional<double> optionalDouble(const QString& key);
    // Integers must be integral numbers within range.
    qint64 requiredInt(const QString& key);
    std::optional<qint64> optionalInt(const QString& key);
    QUuid requiredUuid(const QString& key);
    std::optional<QUuid> optionalUuid(const QString& key);
    Date requiredDate(const QString& key);
    std::optional<Date> optionalDate(const QString& key);
    QStringList requiredStringList(const QString& key);
    std::optional<QStringList> optionalStringList(const QString& key);
    std::optional<QJsonObject> optionalObject(const QString& key);
    std::optional<QJsonArray> optionalArray(const QString& key);

    // Reads a present, non-null value with `decode`; a decode failure fails the reader.
    template <typename T>
    std::optional<T> optionalRecord(const QString& key, const std::function<std::optional<T>(const QJsonValue&)>& decode)
    {
        if (!has(key))
            return std::nullopt;
        auto value = decode(object_.value(key));
        if (!value)
            fail(key);
        return value;
    }
    template <typename T>
    std::optional<T> requiredRecord(const QString& key, const std::function<std::optional<T>(const QJsonValue&)>& decode)
    {
        if (!has(key)) {
            fail(key);
            return std::nullopt;
        }
        return optionalRecord<T>(key, decode);
    }

    void fail(const QString& key);
    // A failure of `key` for `reason`; `innerPath` names the member inside the key's value that
    // failed ("[3]" for a list element, "style" or "items[0].kind" inside a nested record).
    void fail(const QString& key, const QString& reason, const QString& innerPath = QString());
    // "missing" or "null", for a required key that holds nothing.
    QString absenceReason(const QString& key) const;

private:
    // A required field: the value read, or (missing, null or mistyped) `fallback` and a failure.
    template <typename T>
    T require(const QString& key, std::optional<T> value, T fallback)
    {
        if (!value) {
            fail(key, absenceReason(key));
            return fallback;
        }
        return std::move(*value);
    }

    QJsonObject object_;
    bool ok_ = true;
    QString failedKey_;
    QString failedPath_;
    QString failureReason_;
};

// Decodes every element of an array with `decode`; one failing element fails the whole list.
template <typename T>
std::optional<QList<T>> decodeList(const QJsonValue& value, const std::function<std::optional<T>(const QJsonValue&)>& decode)
{
    if (!value.isArray())
        return std::nullopt;
    QList<T> out;
    const QJsonArray array = value.toArray();
    out.reserve(array.size());
    for (const QJsonValue& element : array) {
        auto decoded = decode(element);
        if (!decoded)
            return std::nullopt;
        out.push_back(std::move(*decoded));
    }
    return out;
}

template <typename T>
QJsonArray encodeList(const QList<T>& items, const std::function<QJsonValue(const T&)>& encode)
{
    QJsonArray array;
    for (const T& item : items)
        array.append(encode(item));
    return array;
}

// Writers that leave out what holds nothing.
inline void putDate(QJsonObject& object, const QString& key, Date date) { object.insert(key, date.secondsSinceReferenceDate()); }
inline void putUuid(QJsonObject& object, const QString& key, const QUuid& uuid) { object.insert(key, uuidString(uuid)); }
template <typename T>
void putOptional(QJsonObject& object, const QString& key, const std::optional<T>& value)
{
    if (value)
        object.insert(key, *value);
}
inline void putOptional(QJsonObject& object, const QString& key, const std::optional<Date>& value)
{
    if (value)
        putDate(object, key, *value);
}
inline void putOptional(QJsonObject& object, const QString& key, const std::optional<QUuid>& value)
{
    if (value)
        putUuid(object, key, *value);
}
inline void putOptional(QJsonObject& object, const QString& key, const std::optional<QStringList>& value)
{
    if (value)
        object.insert(key, QJsonArray::fromStringList(*value));
}

// Integers across the whole signed 64-bit range: Qt keeps an integral JSON number exactly as long
// as it fits, so this reads values beyond 2^53 unchanged. Nothing for a non-number, a fraction or
// a value out of range.
std::optional<qint64> exactInteger(const QJsonValue& value);

// Writers for numbers that must be present. JSON has no form for NaN or infinities (Qt writes them
// as null, which then fails the record when it is read back), so a non-finite value is written as
// `fallback` instead. Return false when the fallback was written.
bool putFiniteNumber(QJsonObject& object, const QString& key, double value, double fallback);
bool putFiniteDate(QJsonObject& object, const QString& key, Date date, Date fallback);
// An optional number or date that is not finite is left out, as if it held nothing. Return false
// when a present value was left out.
bool putOptionalFiniteNumber(QJsonObject& object, const QString& key, const std::optional<double>& value);
bool putOptionalFiniteDate(QJsonObject& object, const QString& key, const std::optional<Date>& value);

}  // namespace ploxen::json
