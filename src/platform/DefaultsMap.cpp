/*
 * Holds a domain's values under one mutex and counts the changes made to them. A set value is
 * first brought to its stored form and checked, then compared and inserted under the lock, and
 * didChange runs after unlocking. Loading bypasses the checks, the count and didChange, so its
 * callers must pass values already in stored form.
 */
#include "platform/DefaultsMap.h"

#include "platform/Log.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <limits>

namespace ploxen {

namespace {

QVariant jsonContainer(const QJsonValue& json)
{
    if (json.isObject())
        return QVariant(json.toObject());
    if (json.isArray())
        return QVariant(json.toArray());
    // JSON scalars and null have no stored form and come out invalid, which setValue refuses.
    return {};
}

QVariant unsignedInteger(quint64 value)
{
    // Stored integers are signed: 9223372036854775808 is one past the limit and is refused instead
    // of turning negative.
    if (value > quint64(std::numeric_limits<qint64>::max()))
        return {};
    return QVariant(qint64(value));
}

}  // namespace

DefaultsMap::DefaultsMap(QString suiteName)
    : suiteName_(std::move(suiteName))
{
}

QVariant DefaultsMap::storableValue(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::LongLong:
    case QMetaType::QString:
    case QMetaType::QStringList:
    case QMetaType::QByteArray:
    case QMetaType::QJsonObject:
    case QMetaType::QJsonArray:
        return value;
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::Short:
        // One integer type for all widths lets an int 5 match a stored qint64 5 in setValue's type
        // comparison.
        return QVariant(value.toLongLong());
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
        return unsignedInteger(value.toULongLong());
    case QMetaType::Double:
    case QMetaType::Float: {
        const double number = value.toDouble();
        // JSON numbers cannot express NaN or infinity.
        if (!std::isfinite(number))
            return {};
        return QVariant(number);
    }
    case QMetaType::QJsonValue:
        return jsonContainer(value.toJsonValue());
    case QMetaType::QJsonDocument: {
        const QJsonDocument document = value.toJsonDocument();
        if (document.isObject())
            return QVariant(document.object());
        if (document.isArray())
            return QVariant(document.array());
        return {};
    }
    default:
        return {};
    }
}

bool DefaultsMap::isStorableKey(const QString& key)
{
    return !key.isEmpty() && !key.startsWith(QLatin1Char('/')) && !key.endsWith(QLatin1Char('/'))
        && !key.contains(QStringLiteral("//"));
}

QVariant DefaultsMap::value(const QString& key) const
{
    std::lock_guard lock(mutex_);
    return values_.value(key);
}

bool DefaultsMap::setValue(const QString& key, const QVariant& value)
{
    const QVariant stored = storableValue(value);
    if (!stored.isValid() || !isStorableKey(key)) {
        LogLine("[UserDefaults]", QStringLiteral("⚠️"), LogLevel::Warning)
            .text(stored.isValid() ? QStringLiteral("Refused a key that cannot be stored")
                                   : QStringLiteral("Refused a value that cannot be stored"))
            .kv(QStringLiteral("key"), key)
            .kv(QStringLiteral("type"), value.typeName() ? value.typeName() : "invalid")
            .kv(QStringLiteral("suite"), suiteName_);
        return false;
    }
    {
        std::lock_guard lock(mutex_);
        auto existing = values_.constFind(key);
        // Types are compared too, since QVariant equality converts numbers: replacing integer 3
        // with double 3.0 must count as a change.
        if (existing != values_.constEnd() && existing->typeId() == stored.typeId() && *existing == stored)
            return true;
        values_.insert(key, stored);
        ++changeCount_;
    }
    // The mutex is not recursive, so an override that called snapshot() while it was held would
    // deadlock.
    didChange();
    return true;
}

void DefaultsMap::remove(const QString& key)
{
    {
        std::lock_guard lock(mutex_);
        if (values_.remove(key) == 0)
            return;
        ++changeCount_;
    }
    didChange();
}

QStringList DefaultsMap::keys() const
{
    std::lock_guard lock(mutex_);
    return values_.keys();
}

std::pair<QVariantMap, quint64> DefaultsMap::snapshot() const
{
    std::lock_guard lock(mutex_);
    // Taken under one lock, the count matches these exact values. FileUserDefaults records it
    // after a write, so a change made meanwhile leaves the counts unequal and is saved next time.
    return {values_, changeCount_};
}

void DefaultsMap::loadValues(QVariantMap values)
{
    std::lock_guard lock(mutex_);
    values_ = std::move(values);
}

void DefaultsMap::loadMissingValues(const QVariantMap& values)
{
    std::lock_guard lock(mutex_);
    for (auto it = values.begin(); it != values.end(); ++it) {
        if (!values_.contains(it.key()))
            values_.insert(it.key(), it.value());
    }
}

// Does not call didChange, so no save is scheduled; FileUserDefaults::removeAllAndFile deletes the
// file and marks the new count as saved.
bool DefaultsMap::clearValues()
{
    std::lock_guard lock(mutex_);
    if (values_.isEmpty())
        return false;
    values_.clear();
    ++changeCount_;
    return true;
}

}  // namespace ploxen
