#include "settings/SupabaseRuntimeConfig.h"

#include "platform/AppPaths.h"
#include "platform/Log.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#ifndef PLOXEN_DEFAULT_SUPABASE_URL
#define PLOXEN_DEFAULT_SUPABASE_URL ""
#endif
#ifndef PLOXEN_DEFAULT_SUPABASE_ANON_KEY
#define PLOXEN_DEFAULT_SUPABASE_ANON_KEY ""
#endif

namespace ploxen {

const QString SupabaseRuntimeConfig::kURLKey = QStringLiteral("SUPABASE_URL");
const QString SupabaseRuntimeConfig::kAnonKeyKey = QStringLiteral("SUPABASE_ANON_KEY");
const QString SupabaseRuntimeConfig::kProjectDomainKey = QStringLiteral("SUPABASE_PROJECT_DOMAIN");
const QString SupabaseRuntimeConfig::kSiteURLKey = QStringLiteral("PLOXEN_SITE_URL");
const QString SupabaseRuntimeConfig::kCertificatesKey = QStringLiteral("PLOXEN_BACKEND_CA_CERTIFICATES");
const QString SupabaseRuntimeConfig::kFileName = QStringLiteral("backend.json");

namespace {

// The configuration file is a few lines; anything far larger is not one.
constexpr qint64 kSupabaseConfigFileLimit = 64 * 1024;

QStringList supabaseConfigKeys()
{
    return {SupabaseRuntimeConfig::kURLKey, SupabaseRuntimeConfig::kAnonKeyKey, SupabaseRuntimeConfig::kProjectDomainKey,
            SupabaseRuntimeConfig::kSiteURLKey, SupabaseRuntimeConfig::kCertificatesKey};
}

QString environmentName(const QString& key)
{
    return key.startsWith(QLatin1String("PLOXEN_")) ? key : QStringLiteral("PLOXEN_") + key;
}

void logSupabaseConfig(const QString& text)
{
    LogLine("[SupabaseRuntimeConfig]", {}, LogLevel::Warning).text(text);
}

}  // namespace

SupabaseRuntimeConfig::Values SupabaseRuntimeConfig::live()
{
    Values defaults;
    defaults.insert(kURLKey, QStringLiteral(PLOXEN_DEFAULT_SUPABASE_URL));
    defaults.insert(kAnonKeyKey, QStringLiteral(PLOXEN_DEFAULT_SUPABASE_ANON_KEY));
    QByteArray file;
    QFile config(QDir(AppPaths::config()).filePath(kFileName));
    if (config.exists()) {
        if (config.size() > kSupabaseConfigFileLimit || !config.open(QIODevice::ReadOnly))
            logSupabaseConfig(QStringLiteral("backend.json unreadable or too large; ignored"));
        else
            file = config.read(kSupabaseConfigFileLimit);
    }
    return merged(defaults, file, QProcessEnvironment::systemEnvironment());
}

QString SupabaseRuntimeConfig::liveFileForDisplay()
{
    const QString path = QDir(AppPaths::config()).filePath(kFileName);
    const QString home = QDir::homePath();
    if (!home.isEmpty() && home != QLatin1String("/") && path.startsWith(home + QLatin1Char('/')))
        return QStringLiteral("~") + path.mid(home.size());
    return path;
}

SupabaseRuntimeConfig::Values SupabaseRuntimeConfig::merged(const Values& buildDefaults, const QByteArray& fileJson,
                                                            const QProcessEnvironment& environment)
{
    Values values = buildDefaults;
    if (!fileJson.trimmed().isEmpty()) {
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(fileJson, &error);
        if (error.error != QJsonParseError::NoError || !document.isObject()) {
            logSupabaseConfig(QStringLiteral("backend.json is not a JSON object; ignored"));
        } else {
            const QJsonObject object = document.object();
            for (const QString& key : supabaseConfigKeys()) {
                if (object.value(key).isString())
                    values.insert(key, object.value(key).toString());
            }
        }
    }
    for (const QString& key : supabaseConfigKeys()) {
        if (environment.contains(environmentName(key)))
            values.insert(key, environment.value(environmentName(key)));
    }
    return values;
}

std::optional<QString> SupabaseRuntimeConfig::sanitize(const std::optional<QString>& value)
{
    if (!value)
        return std::nullopt;
    const QString trimmed = value->trimmed();
    if (trimmed.isEmpty() || trimmed.startsWith(QLatin1String("$(")) || trimmed.contains(QLatin1String("YOUR_"), Qt::CaseInsensitive))
        return std::nullopt;
    return trimmed;
}

std::optional<QString> SupabaseRuntimeConfig::normalizeProjectURL(const QString& text, const QString& projectDomain)
{
    if (text.startsWith(QLatin1String("postgresql://")) || text.startsWith(QLatin1String("postgres://"))) {
        const QUrl url(text);
        if (!url.isValid() || url.host().isEmpty())
            return std::nullopt;
        const QStringList labels = url.host().split(QLatin1Char('.'), Qt::SkipEmptyParts);
        if (labels.size() >= 4 && labels.first() == QLatin1String("db"))
            return QStringLiteral("https://") + labels.at(1) + QLatin1Char('.') + projectDomain;
        return std::nullopt;
    }
    QString out = text;
    out.remove(QStringLiteral("/functions/v1"), Qt::CaseInsensitive);
    if (out.endsWith(QLatin1Char('/')))
        out.chop(1);
    return out;
}

SupabaseRuntimeConfig::ProjectConfig SupabaseRuntimeConfig::loadProjectConfig(const Values& values)
{
    const auto lookup = [&values](const QString& key) {
        return values.contains(key) ? std::optional<QString>(values.value(key)) : std::nullopt;
    };
    ProjectConfig config;
    config.anonKey = sanitize(lookup(kAnonKeyKey));
    const auto urlText = sanitize(lookup(kURLKey));
    if (!urlText) {
        logSupabaseConfig(QStringLiteral("SUPABASE_URL missing/unresolved"));
        return config;
    }
    const QString domain = sanitize(lookup(kProjectDomainKey)).value_or(QStringLiteral("supabase.co"));
    const auto normalized = normalizeProjectURL(*urlText, domain);
    const QUrl url = normalized ? QUrl(*normalized, QUrl::StrictMode) : QUrl();
    if (!normalized || !url.isValid() || url.scheme().isEmpty() || url.host().isEmpty()) {
        // The text itself is not logged: a connection address may carry a database password.
        logSupabaseConfig(QStringLiteral("SUPABASE_URL invalid (%1 chars); set the project's https address").arg(urlText->size()));
        return config;
    }
    config.url = url;
    return config;
}

SupabaseRuntimeConfig::ProjectConfig SupabaseRuntimeConfig::loadFunctionsConfig(const Values& values)
{
    ProjectConfig project = loadProjectConfig(values);
    if (!project.url)
        return project;
    QString text = project.url->toString(QUrl::FullyEncoded);
    text += text.endsWith(QLatin1Char('/')) ? QStringLiteral("functions/v1") : QStringLiteral("/functions/v1");
    const QUrl functions(text, QUrl::StrictMode);
    project.url = functions.isValid() ? std::optional<QUrl>(functions) : std::nullopt;
    return project;
}

QUrl SupabaseRuntimeConfig::passwordResetURL(const Values& values)
{
    QString site = sanitize(values.contains(kSiteURLKey) ? std::optional<QString>(values.value(kSiteURLKey)) : std::nullopt)
                       .value_or(QStringLiteral("https://ploxen.app"));
    while (site.endsWith(QLatin1Char('/')))
        site.chop(1);
    return QUrl(site + QStringLiteral("/reset-password"));
}

std::optional<QString> SupabaseRuntimeConfig::certificatesFile(const Values& values)
{
    return sanitize(values.contains(kCertificatesKey) ? std::optional<QString>(values.value(kCertificatesKey)) : std::nullopt);
}

QString SupabaseRuntimeConfig::projectReference(const QUrl& projectURL)
{
    const QString host = projectURL.host().toLower();
    const QString first = host.section(QLatin1Char('.'), 0, 0);
    return first.isEmpty() ? QStringLiteral("project") : first;
}

}  // namespace ploxen
