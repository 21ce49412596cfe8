#include "support/StoredHistory.h"

#include "settings/AccountDataScope.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QStringList>
#include <QUuid>

#include <optional>

namespace ploxen::test {

namespace {

const QString kHistoryKey = QStringLiteral("history");

// The entries of the "history" value of a defaults file ({"type": "data", "value": <base64 of a
// JSON array>}); none when the file holds no such value.
std::optional<QJsonArray> historyIn(const QString& path, const QString& key = kHistoryKey)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QJsonValue stored = QJsonDocument::fromJson(file.readAll()).object().value(key);
    if (stored.isUndefined())
        return std::nullopt;
    const QByteArray bytes = QByteArray::fromBase64(stored.toObject().value(QStringLiteral("value")).toString().toUtf8());
    return QJsonDocument::fromJson(bytes).array();
}

// "defaults.<suite prefix><account id>.json", the name an account's suite is stored under.
bool isAccountSuiteFile(const QString& name)
{
    const QString prefix = QStringLiteral("defaults.") + AccountDataScope::kSuitePrefix;
    const QString suffix = QStringLiteral(".json");
    if (!name.startsWith(prefix) || !name.endsWith(suffix))
        return false;
    const QString id = name.mid(prefix.size(), name.size() - prefix.size() - suffix.size());
    const QUuid account = QUuid::fromString(id);
    return !account.isNull() && AccountDataScope::suiteName(account) == AccountDataScope::kSuitePrefix + id;
}

}  // namespace

QList<QJsonObject> storedHistoryEntries(const QString& home, const QString& key)
{
    const QDir folder(QDir(home).filePath(QStringLiteral("config/Ploxen")));
    QList<QJsonObject> entries;
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden, QDir::Name)) {
        if (!isAccountSuiteFile(name))
            continue;
        if (const auto history = historyIn(folder.filePath(name), key)) {
            for (const QJsonValue& item : *history)
                entries << item.toObject();
        }
    }
    return entries;
}

std::optional<QJsonObject> storedObject(const QString& home, const QString& key)
{
    const QDir folder(QDir(home).filePath(QStringLiteral("config/Ploxen")));
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden, QDir::Name)) {
        if (!isAccountSuiteFile(name))
            continue;
        QFile file(folder.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QJsonValue stored = QJsonDocument::fromJson(file.readAll()).object().value(key);
        const QByteArray bytes = QByteArray::fromBase64(stored.toObject().value(QStringLiteral("value")).toString().toUtf8());
        const QJsonObject object = QJsonDocument::fromJson(bytes).object();
        if (!object.isEmpty())
            return object;
    }
    return std::nullopt;
}

QString filesHoldingHistory(const QString& home)
{
    QStringList paths;
    QDirIterator files(home, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext())
        paths << files.next();
    paths.sort();
    QStringList lines;
    for (const QString& path : paths) {
        if (const auto history = historyIn(path))
            lines << QStringLiteral("%1: %2 entries").arg(QDir(home).relativeFilePath(path)).arg(history->size());
    }
    return lines.isEmpty() ? QStringLiteral("none") : lines.join(QLatin1Char('\n'));
}

}  // namespace ploxen::test
