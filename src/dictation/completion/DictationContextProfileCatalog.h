#pragma once

// The per-application dictation profiles: loaded once per process from the application resource
// "DictationContextProfiles" (JSON), validated, and replaced by five compiled profiles when the
// resource is missing, unreadable, malformed or invalid; and the profile of a dictation, from the
// user's application-profile setting or else from the frontmost application. Nothing here fails
// towards its callers: a bad resource degrades to the compiled profiles with one log line.

#include "platform/Result.h"
#include "records/DictationContextProfile.h"
#include "records/PolishSettings.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace ploxen {

class Workspace;

enum class DictationContextProfileResolutionReason { explicitAppProfile, catalogMatch, generalFallback };
// "explicit_app_profile", "catalog_match", "general_fallback".
QString toString(DictationContextProfileResolutionReason value);

struct DictationContextProfileResolution {
    DictationContextProfile profile;
    DictationContextProfileResolutionReason reason = DictationContextProfileResolutionReason::generalFallback;

    friend bool operator==(const DictationContextProfileResolution&, const DictationContextProfileResolution&) = default;
};

struct DictationContextProfileCatalogValidationIssue {
    enum class Kind { duplicateID, emptyBundleMatch, emptyAppNameMatch, missingGeneralProfile };
    Kind kind = Kind::missingGeneralProfile;
    DictationContextProfileID id = DictationContextProfileID::general;  // not used by missingGeneralProfile

    // "duplicate_id:<id>", "empty_bundle_match:<id>", "empty_app_name_match:<id>", "missing_general".
    QString diagnosticValue() const;

    friend bool operator==(const DictationContextProfileCatalogValidationIssue&,
                           const DictationContextProfileCatalogValidationIssue&) = default;
};

// Why the compiled profiles are in force.
struct DictationContextProfileCatalogFallbackReason {
    enum class Kind { invalidProfiles, resourceMissing, resourceUnreadable, malformedJSON };
    Kind kind = Kind::resourceMissing;
    QList<DictationContextProfileCatalogValidationIssue> issues;  // invalidProfiles only, never empty there

    // "invalid_profiles:" with the issues joined by ",", "resource_missing", "resource_unreadable",
    // "malformed_json".
    QString diagnosticValue() const;

    friend bool operator==(const DictationContextProfileCatalogFallbackReason&,
                           const DictationContextProfileCatalogFallbackReason&) = default;
};

// A loaded catalog: the resource's profiles with no reason, or the compiled ones with the reason.
class DictationContextProfileCatalog {
public:
    QList<DictationContextProfile> profiles;
    std::optional<DictationContextProfileCatalogFallbackReason> fallbackReason;

    // The catalog's first profile with that id, else (logging "fallback=missing_profile" each
    // time) the compiled one.
    DictationContextProfile profile(DictationContextProfileID id) const;
    // The explicit setting first (chat, e-mail, notes); with `AppProfile::none` the first profile
    // other than general, in catalog order, that matches the application, else general.
    DictationContextProfileResolution resolveDetailed(const std::optional<QString>& frontmostBundleIdentifier,
                                                      const std::optional<QString>& localizedName, AppProfile appProfile) const;
    DictationContextProfile resolve(const std::optional<QString>& frontmostBundleIdentifier,
                                    const std::optional<QString>& localizedName, AppProfile appProfile) const;

    // The application's catalog, loaded from the resource on first use (thread-safe) and kept for
    // the process's life.
    static const DictationContextProfileCatalog& shared();
    // The profile for the application in front now, as the workspace reports it.
    static DictationContextProfile resolvedForCurrentApp(AppProfile appProfile, const Workspace& workspace);

    // The resource at `path` decoded and validated, or the compiled profiles with the reason
    // (logged once here).
    static DictationContextProfileCatalog load(const QString& path);
    // The application resource's path.
    static QString resourcePath();

    // The resource's bytes as profiles: malformed JSON (invalid JSON, a missing key, a wrong type,
    // an unknown id) or invalid profiles are the failure.
    static Result<QList<DictationContextProfile>, DictationContextProfileCatalogFallbackReason> decodeAndValidate(
        const QByteArray& data);
    // Duplicate ids, blank fragments (one issue per profile and list), then a missing general
    // profile; empty when the profiles are valid.
    static QList<DictationContextProfileCatalogValidationIssue> validationIssues(const QList<DictationContextProfile>& profiles);
    // general, chat, development, email, notes_docs.
    static const QList<DictationContextProfile>& fallbackProfiles();
};

}  // namespace ploxen
