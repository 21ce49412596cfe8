/*
 * Builds a JSON object as text, one member at a time, so the order of the calls is the order of
 * the keys.
 */
#include "diagnostics/OrderedJsonWriter.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace ploxen {

QByteArray OrderedJsonWriter::encode(const QJsonValue& value)
{
    if (value.isObject())
        return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    if (value.isArray())
        return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    // A scalar is encoded inside a one-element array and taken out again.
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    // Cuts off the two brackets: ["a"] becomes "a".
    return wrapped.mid(1, wrapped.size() - 2);
}

OrderedJsonWriter& OrderedJsonWriter::add(const QString& key, const QJsonValue& value)
{
    return addRaw(key, encode(value));
}

OrderedJsonWriter& OrderedJsonWriter::addRaw(const QString& key, const QByteArray& encoded)
{
    // The separator goes before every member but the first. Keys are not compared, so adding one
    // twice writes it twice.
    if (!body_.isEmpty())
        body_ += ',';
    body_ += encode(QJsonValue(key));
    body_ += ':';
    body_ += encoded;
    return *this;
}

QByteArray OrderedJsonWriter::finish() const
{
    // With nothing added this gives {}.
    return '{' + body_ + '}';
}

}  // namespace ploxen
