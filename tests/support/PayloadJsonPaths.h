#pragma once

// Paths into payload JSON ("nextActions[0].style"), as the payload coding names its failures:
// changing or removing the member at a path, and listing every member of a record's JSON with
// what its table says of it.

#include "agent/PayloadCoding.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>
#include <vector>

namespace ploxen::test {

// `value` with the member at `path` set to `replacement`, or removed when there is none (an
// array element is then taken out). The path must exist up to its last step.
inline QJsonValue changedAt(const QJsonValue& value, QStringView path, const std::optional<QJsonValue>& replacement)
{
    if (path.isEmpty())
        return replacement.value_or(QJsonValue());
    qsizetype end = 0;
    if (path.startsWith(u'[')) {
        end = path.indexOf(u']');
        const int index = path.mid(1, end - 1).toInt();
        QStringView rest = path.mid(end + 1);
        if (rest.startsWith(u'.'))
            rest = rest.mid(1);
        QJsonArray array = value.toArray();
        if (rest.isEmpty() && !replacement)
            array.removeAt(index);
        else
            array[index] = changedAt(array.at(index), rest, replacement);
        return array;
    }
    while (end < path.size() && path[end] != u'.' && path[end] != u'[')
        ++end;
    const QString key = path.left(end).toString();
    QStringView rest = path.mid(end);
    if (rest.startsWith(u'.'))
        rest = rest.mid(1);
    QJsonObject object = value.toObject();
    if (rest.isEmpty() && !replacement)
        object.remove(key);
    else
        object.insert(key, changedAt(object.value(key), rest, replacement));
    return object;
}

inline QJsonValue valueAt(const QJsonValue& value, QStringView path)
{
    if (path.isEmpty())
        return value;
    if (path.startsWith(u'[')) {
        const qsizetype end = path.indexOf(u']');
        QStringView rest = path.mid(end + 1);
        if (rest.startsWith(u'.'))
            rest = rest.mid(1);
        return valueAt(value.toArray().at(path.mid(1, end - 1).toInt()), rest);
    }
    qsizetype end = 0;
    while (end < path.size() && path[end] != u'.' && path[end] != u'[')
        ++end;
    QStringView rest = path.mid(end);
    if (rest.startsWith(u'.'))
        rest = rest.mid(1);
    return valueAt(value.toObject().value(path.left(end).toString()), rest);
}

// One member present in a record's JSON, and what its table says of it.
struct PayloadMember {
    QString path;
    payload::KeySchema schema;
};

// Every member present in `object` (a record's JSON under `schema`), depth first, and every
// member of the records nested in it.
inline void collectPayloadMembers(const QJsonObject& object, const std::vector<payload::KeySchema>& schema, const QString& prefix,
                                  std::vector<PayloadMember>& out)
{
    using Kind = payload::KeySchema::Kind;
    for (const payload::KeySchema& key : schema) {
        const QJsonValue value = object.value(key.key);
        if (value.isUndefined() || value.isNull())
            continue;
        const QString path = prefix.isEmpty() ? key.key : prefix + QLatin1Char('.') + key.key;
        out.push_back({path, key});
        if (key.kind == Kind::record && key.nested)
            collectPayloadMembers(value.toObject(), key.nested(), path, out);
        if (key.kind == Kind::recordList && key.nested) {
            const QJsonArray array = value.toArray();
            for (qsizetype i = 0; i < array.size(); ++i)
                collectPayloadMembers(array.at(i).toObject(), key.nested(), path + QStringLiteral("[%1]").arg(i), out);
        }
    }
}

inline std::vector<PayloadMember> payloadMembers(const QJsonObject& object, const std::vector<payload::KeySchema>& schema)
{
    std::vector<PayloadMember> out;
    collectPayloadMembers(object, schema, QString(), out);
    return out;
}

}  // namespace ploxen::test
