#pragma once

// Where the managed backend project lives and the public anonymous key that identifies the
// application to it. Nothing is compiled in beyond an optional build-time default: the values come
// from a small key-value set (the build's defaults, overridden by the user's file
// "backend.json" in the config folder, overridden by the environment), so a user can point Ploxen
// at a backend project of their own. With no project configured every managed call reports that
// the backend is not configured.
//
// Keys: SUPABASE_URL (the project URL; its functions URL or a database connection address are
// accepted too), SUPABASE_ANON_KEY, SUPABASE_PROJECT_DOMAIN (the hosted-project domain a
// connection address is turned back into; "supabase.co"), PLOXEN_SITE_URL (the product's web site,
// where the password-reset link lands) and PLOXEN_BACKEND_CA_CERTIFICATES (a PEM file of extra
// certificate authorities trusted for the backend only, for a self-hosted project). The
// environment variables carry the same names prefixed with "PLOXEN_" where they do not already
// start with it (PLOXEN_SUPABASE_URL, ...).

#include <QMap>
#include <QProcessEnvironment>
#include <QString>
#include <QUrl>

#include <optional>

namespace ploxen {

class SupabaseRuntimeConfig {
public:
    using Values = QMap<QString, QString>;

    static const QString kURLKey;
    static const QString kAnonKeyKey;
    static const QString kProjectDomainKey;
    static const QString kSiteURLKey;
    static const QString kCertificatesKey;
    static const QString kFileName;  // "backend.json"

    struct ProjectConfig {
        std::optional<QUrl> url;
        std::optional<QString> anonKey;
    };

    // The values of this process: build defaults, the config folder's file, the environment.
    static Values live();
    // Where this process reads "backend.json", the home folder written as "~" (for texts users read).
    static QString liveFileForDisplay();
    // The same merge over given parts; `fileJson` is the file's content (empty when there is none).
    // A file that is not a JSON object of strings is ignored with a log line that never quotes it.
    static Values merged(const Values& buildDefaults, const QByteArray& fileJson, const QProcessEnvironment& environment);

    // The project URL and the key; each half absent when missing or unusable.
    static ProjectConfig loadProjectConfig(const Values& values);
    // The project URL with "functions/v1" appended, and the key.
    static ProjectConfig loadFunctionsConfig(const Values& values);

    // The trimmed value; none for an empty value, an unexpanded build variable ("$(...") or a
    // template placeholder (containing "YOUR_" in any case).
    static std::optional<QString> sanitize(const std::optional<QString>& value);
    // A connection address "postgres(ql)://...@db.<ref>.<...>" becomes "https://<ref>.<domain>";
    // other text loses every "/functions/v1" (any case) and one trailing "/".
    static std::optional<QString> normalizeProjectURL(const QString& text, const QString& projectDomain);

    // The site's password-reset page.
    static QUrl passwordResetURL(const Values& values);
    // The extra authorities file, when one is configured.
    static std::optional<QString> certificatesFile(const Values& values);
    // The project's reference: the first label of its host ("abcd" for abcd.supabase.co).
    static QString projectReference(const QUrl& projectURL);
};

}  // namespace ploxen
