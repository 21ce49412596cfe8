#include "records/JsonCoding.h"

#include <cmath>
#include <limits>

namespace ploxen::json {

QString uuidString(const QUuid& uuid)
{
    return uuid.toString(QUuid::WithoutBraces).toUpper();
}

std::optional<QUuid> parseUuid(const QString& text)
{
    if (text.size() != 36)
        return std::nullopt;
    // Exactly 8-4-4-4-12 hexadecimal digits: QUuid::fromString is more forgiving.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        const bool hyphenPlace = i == 8 || i == 13 || i == 18 || i == 23;
        const bool hex = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
        if (hyphenPlace ? c != u'-' : !hex)
            return std::nullopt;
    }
    const QUuid uuid = QUuid::fromString(text);
    if (uuid.isNull() && text != QStringLiteral("00000000-0000-0000-0000-000000000000"))
        return std::nullopt;
    return uuid;
}

bool isFiniteNumber(double value)
{
    return std::isfinite(value);
}

bool ObjectReader::has(const QString& key) const
{
    const QJsonValue value = object_.value(key);
    return !value.isUndefined() && !value.isNull();
}

void ObjectReader::fail(const QString& key)
{
    fail(key, has(key) ? QStringLiteral("unreadable value") : absenceReason(key));
}

void ObjectReader::fail(const QString& key, const QString& reason, const QString& innerPath)
{
    if (ok_) {
        failedKey_ = key;
        failedPath_ = innerPath.isEmpty() ? key : key + (innerPath.startsWith(QLatin1Char('[')) ? QString() : QStringLiteral(".")) + innerPath;
        failureReason_ = reason;
    }
    ok_ = false;
}

QString ObjectReader::absenceReason(const QString& key) const
{
    return object_.value(key).isNull() ? QStringLiteral("null") : QStringLiteral("missing");
}

QString ObjectReader::requiredString(const QString& key)
{
    return require(key, optionalString(key), QString{});
}

std::optional<QString> ObjectReader::optionalString(const QString& key)
{
    if (!has(key))
        return std::nullopt;
    const QJsonValue v = object_.value(key);
    if (!v.isString()) {
        fail(key, QStringLiteral("not a string"));
        return std::nullopt;
    }
    return v.toString();
}

bool ObjectReader::requiredBool(const QString& key)
{
    return require(key, optionalBool(key), false);
}

std::optional<bool> ObjectReader::optionalBool(const QString& key)
{
    if (!has(key))
        return std::nullopt;
    const QJsonValue v = object_.value(key);
    if (!v.isBool()) {
        fail(key, QStringLiteral("not a boolean"));
        return std::nullopt;
    }
    return v.toBool();
}

double ObjectReader::requiredDouble(const QString& key)
{
    return require(key, optionalDouble(key), 0.0);
}

std::optional<double> ObjectReader::optionalDouble(const QString& key)
{
    if (!has(key))
        return std::nullopt;
    const QJsonValue v = object_.value(key);
    if (!v.isDouble() || !std::isfinite(v.toDouble())) {
        fail(key, QStringLiteral("not a number"));
        return std::nullopt;
    }
    return v.toDouble();
}

qint64 ObjectReader::requiredInt(const QString& key)
{
    return require(key, optionalInt(key), qint64(0));
}

std::optional<qint64> ObjectReader::optionalInt(const QString& key)
{
    auto d = optionalDouble(key);
    if (!d)
        return std::nullopt;
    // 2^53: beyond it doubles no longer hold every integer.
    constexpr double kLimit = 9007199254740992.0;
    if (std::trunc(*d) != *d || std::fabs(*d) > kLimit) {
        fail(key, QStringLiteral("not an integer"));
        return std::nullopt;
    }
    return static_cast<qint64>(*d);
}

QUuid ObjectReader::requiredUuid(const QString& key)
{
    return require(key, optionalUuid(key), QUuid{});
}

std::optional<QUuid> ObjectReader::optionalUuid(const QString& key)
{
    auto s = optionalString(key);
    if (!s)
        return std::nullopt;
    auto uuid = parseUuid(*s);
    if (!uuid)
        fail(key, QStringLiteral("not a UUID"));
    return uuid;
}

Date ObjectReader::requiredDate(const QString& key)
{
    return require(key, optionalDate(key), Date{});
}

std::optional<Date> ObjectReader::optionalDate(const QString& key)
{
    auto d = optionalDouble(key);
    if (!d)
        return std::nullopt;
    return Date(*d);
}

QStringList ObjectReader::requiredStringList(const QString& key)
{
    return require(key, optionalStringList(key), QStringList{});
}

std::optional<QStringList> stringList(const QJsonValue& value)
{
    if (!value.isArray())
        return std::nullopt;
    QStringList out;
    for (const QJsonValue& element : value.toArray()) {
        if (!element.isString())
            return std::nullopt;
        out << element.toString();
    }
    return out;
}

std::optional<QStringList> ObjectReader::optionalStringList(const QString& key)
{
    if (!has(key))
        return std::nullopt;
    std::optional<QStringList> out = stringList(object_.value(key));
    if (!out)
        fail(key);
    return out;
}

std::optional<QJsonObject> ObjectReader::optionalObject(const QString& key)
{
    if (!has(key))
        return std::nullopt;
    const QJsonValue v = object_.value(key);
    if (!v.isObject()) {
        fail(key);
        return std::nullopt;
    }
    return v.toObject();
}

std::optional<QJsonArray> ObjectReader::optionalArray(const QString& key)
{
    if (!has(key))
        return std::nullopt;
    const QJsonValue v = object_.value(key);
    if (!v.isArray()) {
        fail(key);
        return std::nullopt;
    }
    return v.toArray();
}

std::optional<qint64> exactInteger(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    // toInteger gives its default for fractions and values out of range: two different defaults
    // tell those apart from a stored integer.
    const qint64 a = value.toInteger(0);
    const qint64 b = value.toInteger(1);
    if (a != b)
        return std::nullopt;
    return a;
}

bool putFiniteNumber(QJsonObject& object, const QString& key, double value, double fallback)
{
    const bool finite = std::isfinite(value);
    object.insert(key, finite ? value : fallback);
    return finite;
}

bool putFiniteDate(QJsonObject& object, const QString& key, Date date, Date fallback)
{
    return putFiniteNumber(object, key, date.secondsSinceReferenceDate(), fallback.secondsSinceReferenceDate());
}

bool putOptionalFiniteNumber(QJsonObject& object, const QString& key, const std::optional<double>& value)
{
    if (!value)
        return true;
    if (!std::isfinite(*value))
        return false;
    object.insert(key, *value);
    return true;
}

bool putOptionalFiniteDate(QJsonObject& object, const QString& key, const std::optional<Date>& value)
{
    if (!value)
        return true;
    return putOptionalFiniteNumber(object, key, value->secondsSinceReferenceDate());
}

}  // namespace ploxen::json
