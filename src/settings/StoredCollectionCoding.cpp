/*
 * Reads stored JSON lists so that what cannot be decoded is copied to a neighbouring key before a
 * later save can drop it. A value that is no array at all is copied whole, while single bad
 * elements are merged into a list of their own. That second list is read through the same path, so
 * if it is damaged it is copied aside before it is replaced.
 */
#include "settings/StoredCollectionCoding.h"

#include "settings/SettingsStoreCore.h"
#include "platform/Log.h"
#include "platform/UserDefaults.h"

namespace ploxen::StoredCollectionCoding {

Result<QJsonDocument, QString> parsed(const QByteArray& bytes)
{
    QJsonParseError error;
    QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        return failure(QStringLiteral("not valid JSON (%1 at offset %2)").arg(error.errorString()).arg(error.offset));
    return document;
}

std::optional<QString> stringElement(const QJsonValue& element)
{
    if (!element.isString())
        return std::nullopt;
    return element.toString();
}

std::optional<QJsonArray> readArray(UserDefaults& suite, const QString& key, QString* problem)
{
    QString unreadable;
    const auto bytes = SettingsStoreCore::readStoredData(suite, key, &unreadable);
    if (!bytes) {
        // Passed on as the read left it: still empty unless that call wrote a reason.
        if (problem)
            *problem = unreadable;
        return std::nullopt;
    }
    const auto document = parsed(*bytes);
    const QString reason = !document ? document.error()
        : document.value().isArray() ? QString()
                                     : QStringLiteral("not a JSON array");
    if (!reason.isEmpty()) {
        SettingsStoreCore::keepUndecodableAside(suite, key, reason);
        if (problem)
            *problem = reason;
        return std::nullopt;
    }
    return document.value().array();
}

// Changes nothing in the suite, and a value that is no array reads as empty. A caller about to
// write the list back must therefore deal with such a value first, or it would be overwritten.
QJsonArray elementsKeptAside(const UserDefaults& suite, const QString& key)
{
    const auto bytes = suite.dataValue(key + kUndecodableElementsSuffix);
    if (!bytes)
        return {};
    const auto document = parsed(*bytes);
    return document && document.value().isArray() ? document.value().array() : QJsonArray();
}

void keepElementsAside(UserDefaults& suite, const QString& key, const QJsonArray& elements, qsizetype of)
{
    if (elements.isEmpty())
        return;
    const QString tag = QStringLiteral("[SettingsStore]");
    const QString asideKey = key + kUndecodableElementsSuffix;
    // Kept elements are never replaced: whatever stands under the key and is no list of them is
    // itself copied aside first, and left alone when even that fails.
    if (suite.contains(asideKey) && !readArray(suite, asideKey)
        && suite.value(asideKey + SettingsStoreCore::kUndecodableSuffix) != suite.value(asideKey)) {
        LogLine(tag, QStringLiteral("❌"), LogLevel::Error)
            .text(QStringLiteral("Failed keeping unreadable elements of %1 aside; the next save of it will drop them").arg(key));
        return;
    }
    QJsonArray kept = elementsKeptAside(suite, key);
    qsizetype added = 0;
    for (const QJsonValue& element : elements) {
        // Compared by value, so reading the same damaged list again adds nothing. With [5] kept
        // and [5, 7] coming in, only 7 is appended and the count of added elements is 1.
        if (kept.contains(element))
            continue;
        kept.append(element);
        ++added;
    }
    // With nothing new the write is skipped, but the warning below is still logged with newlyKept
    // 0.
    if (added > 0 && !suite.setData(asideKey, encoded(kept))) {
        LogLine(tag, QStringLiteral("❌"), LogLevel::Error)
            .text(QStringLiteral("Failed keeping unreadable elements of %1 aside; the next save of it will drop them").arg(key));
        return;
    }
    LogLine(tag, QStringLiteral("⚠️"), LogLevel::Warning)
        .text(QStringLiteral("%1 of %2 stored elements of %3 cannot be read; they are kept under '%4', the rest loaded")
                  .arg(elements.size())
                  .arg(of)
                  .arg(key, asideKey))
        .kv(QStringLiteral("newlyKept"), QString::number(added));
}

}  // namespace ploxen::StoredCollectionCoding
