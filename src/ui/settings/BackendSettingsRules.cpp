/*
 * Checks a typed project URL and key, merges them into the backend JSON and writes the file.
 * validated() yields a normalised entry or a refusal sentence; save() reads the current file,
 * passes it through fileContent() and writes the result atomically. save() checks nothing itself,
 * so its entry has to come from validated().
 */
#include "ui/settings/BackendSettingsRules.h"

#include "platform/AppPaths.h"
#include "settings/ApiKeyPreferences.h"
#include "settings/SupabaseRuntimeConfig.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

namespace ploxen::BackendSettingsRules {

Result<Entry, QString> validated(const QString& projectURL, const QString& anonKey)
{
    const QString key = anonKey.trimmed();
    const auto normalized = SupabaseRuntimeConfig::normalizeProjectURL(projectURL.trimmed(), QStringLiteral("supabase.co"));
    if (!normalized || normalized->isEmpty() || key.isEmpty())
        return failure(QStringLiteral("Enter the project URL and its anonymous key"));
    const QUrl url(*normalized, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QStringLiteral("https") || url.host().isEmpty())
        return failure(QStringLiteral("The project URL must be an https:// address"));
    if (!ApiKeyPreferences::isAcceptableKeyText(key))
        return failure(QStringLiteral("A key can't contain line breaks or control characters"));
    return Entry{*normalized, key};
}

QByteArray fileContent(const QByteArray& existing, const Entry& entry)
{
    // Input that doesn't parse, or isn't an object, becomes an empty object here; otherwise the
    // file's other entries survive the rewrite.
    QJsonObject object = QJsonDocument::fromJson(existing).object();
    object.insert(SupabaseRuntimeConfig::kURLKey, entry.projectURL);
    object.insert(SupabaseRuntimeConfig::kAnonKeyKey, entry.anonKey);
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}

Result<void, QString> save(const QString& configFolder, const Entry& entry)
{
    const QString path = QDir(configFolder).filePath(SupabaseRuntimeConfig::kFileName);
    // Stays empty if the file is missing, can't be opened or holds 64 KiB or more; the new content
    // then has just the two keys.
    QByteArray existing;
    if (QFile file(path); file.size() < 64 * 1024 && file.open(QIODevice::ReadOnly))
        existing = file.readAll();
    return AppPaths::writeFileAtomically(path, fileContent(existing, entry));
}

}  // namespace ploxen::BackendSettingsRules
