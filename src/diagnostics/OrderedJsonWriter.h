#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace ploxen {

// Compact JSON objects whose keys come out in the order they were added (QJsonObject sorts them),
// for formats that fix their key order. Values are encoded by Qt, so escaping and number forms
// match QJsonDocument's.
class OrderedJsonWriter {
public:
    OrderedJsonWriter& add(const QString& key, const QJsonValue& value);
    // Adds `value` already encoded as JSON text (for nested ordered objects and arrays).
    OrderedJsonWriter& addRaw(const QString& key, const QByteArray& encoded);
    template <typename T>
    OrderedJsonWriter& addOptional(const QString& key, const std::optional<T>& value)
    {
        if (value)
            add(key, QJsonValue(*value));
        return *this;
    }
    QByteArray finish() const;

    // One value as compact JSON text.
    static QByteArray encode(const QJsonValue& value);

private:
    QByteArray body_;
};

}  // namespace ploxen
