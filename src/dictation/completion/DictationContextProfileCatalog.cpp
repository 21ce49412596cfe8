/*
 * Chooses the writing profile for a dictation and owns the list it chooses from. Loading goes from
 * load through decodeAndValidate to validationIssues, and a failure at any of these steps drops
 * the whole resource and installs the compiled profiles with a reason. Resolution then walks the
 * resulting list: an explicit application setting goes before a match on the front application,
 * and general comes last. The list's order decides between competing matches. The compiled list
 * and the shared catalog are each built once, on first use, and stay unchanged afterwards.
 */
#include "dictation/completion/DictationContextProfileCatalog.h"

#include "platform/Log.h"
#include "platform/Workspace.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QSet>

namespace ploxen {

namespace {

using Issue = DictationContextProfileCatalogValidationIssue;
using FallbackReason = DictationContextProfileCatalogFallbackReason;
using ProfileID = DictationContextProfileID;

const QString kContextProfileCatalogTag = QStringLiteral("[DictationContextProfileCatalog]");

QStringList contextProfileFragments(std::initializer_list<const char*> fragments)
{
    QStringList list;
    for (const char* fragment : fragments)
        list << QString::fromUtf8(fragment);
    return list;
}

// Order counts here: resolveDetailed takes the first match, so an application that fits both chat
// and development gets chat. General must stay in front, because profile() returns the first entry
// as its last resort; its empty fragment lists have no effect on matching, as the loop there skips
// general.
QList<DictationContextProfile> compiledContextProfiles()
{
    const QStringList email = contextProfileFragments({"mail", "outlook", "spark", "superhuman", "gmail"});
    const QStringList notes = contextProfileFragments({"notion", "obsidian", "linear", "jira", "notes", "bear", "craft"});
    return {
        {ProfileID::general,
         {},
         {},
         QStringLiteral("clean dictated text so it is paste-ready"),
         QStringLiteral("draft"),
         QStringLiteral("one concise corrected text in the speaker's language"),
         contextProfileFragments({"Use one paragraph for one coherent thought; in longer prose, add paragraph breaks at clear "
                                  "shifts in purpose or topic even when the speaker did not dictate them.",
                                  "Fix punctuation, casing, grammar, self-corrections, and obvious STT mistakes.",
                                  "Preserve names, numbers, URLs, code terms, facts, and mixed language."}),
         contextProfileFragments({"Do not invent headings, lists, greetings, conclusions, facts, or next steps.",
                                  "Do not translate unless translation was dictated."})},
        {ProfileID::chat,
         contextProfileFragments(
             {"slack", "teams", "discord", "whatsapp", "telegram", "mobilesms", "messages", "signal", "mattermost"}),
         contextProfileFragments({"slack", "teams", "discord", "whatsapp", "telegram", "messages", "signal", "mattermost"}),
         QStringLiteral("clean a chat message so it feels natural and sendable"),
         QStringLiteral("draft"),
         QStringLiteral("short conversational message with no accidental markdown"),
         contextProfileFragments({"Keep it human, direct, and conversational.", "Use short sentences and preserve the user's tone.",
                                  "Use bullets only when the speaker explicitly dictates a list."}),
         contextProfileFragments({"Do not add headings, summaries, signatures, or corporate filler.",
                                  "Do not turn questions or critique into tasks."})},
        {ProfileID::development,
         contextProfileFragments(
             {"codex", "claude", "cursor", "code", "xcode", "terminal", "iterm", "warp", "zed", "windsurf", "github"}),
         contextProfileFragments({"codex", "claude", "cursor", "visual studio code", "vs code", "xcode", "terminal", "iterm", "warp",
                                  "zed", "windsurf", "github"}),
         QStringLiteral("clean a development request so an engineer or AI coding tool can act on it"),
         QStringLiteral("implement"),
         QStringLiteral("precise copy-paste-ready request preserving commands, paths, symbols, and errors"),
         contextProfileFragments({"Preserve commands, file paths, function names, symbols, versions, stack traces, and exact errors.",
                                  "Keep requirements clear and direct.",
                                  "Use structure only when the dictated request has multiple requirements."}),
         contextProfileFragments({"Do not prettify code, paths, flags, hashes, package names, or error text.",
                                  "Do not add implementation details the speaker did not ask for."})},
        {ProfileID::email,
         email,
         email,
         QStringLiteral("clean an email draft so it is polite and ready to send"),
         QStringLiteral("draft"),
         QStringLiteral("polished email body preserving dictated meaning"),
         contextProfileFragments({"Use clear professional prose.", "Keep the existing greeting or closing if the speaker dictated one.",
                                  "Use paragraphs for readability."}),
         contextProfileFragments({"Do not invent greetings, closings, names, promises, dates, or signatures.",
                                  "Do not make the message more formal than necessary."})},
        {ProfileID::notesDocs,
         notes,
         notes + QStringList{QStringLiteral("google docs")},
         QStringLiteral("clean captured notes so they stay readable and faithful"),
         QStringLiteral("draft"),
         QStringLiteral("readable note text with structure only when clearly dictated"),
         contextProfileFragments({"Keep ideas dense and readable.",
                                  "Use bullets/headings only when the speaker clearly dictates sections or lists.",
                                  "Preserve raw facts and product wording."}),
         contextProfileFragments({"Do not summarize away details.", "Do not create tasks unless the speaker clearly asks for tasks."})},
    };
}

// Trims before testing, so a fragment of spaces counts as blank just like an empty one. An empty
// list has no blank fragment and returns false, which lets general pass validation with no
// fragments at all.
bool hasBlankContextProfileFragment(const QStringList& fragments)
{
    for (const QString& fragment : fragments) {
        if (fragment.trimmed().isEmpty())
            return true;
    }
    return false;
}

DictationContextProfileCatalog fallbackContextProfileCatalog(FallbackReason reason)
{
    LogLine(kContextProfileCatalogTag).kv(QStringLiteral("fallback"), reason.diagnosticValue());
    return {DictationContextProfileCatalog::fallbackProfiles(), std::move(reason)};
}

}  // namespace

QString toString(DictationContextProfileResolutionReason value)
{
    // There is no default label, so a compiler can warn when an enumerator is added without its
    // string; the return after the switch covers values outside the enumeration.
    switch (value) {
    case DictationContextProfileResolutionReason::explicitAppProfile: return QStringLiteral("explicit_app_profile");
    case DictationContextProfileResolutionReason::catalogMatch: return QStringLiteral("catalog_match");
    case DictationContextProfileResolutionReason::generalFallback: return QStringLiteral("general_fallback");
    }
    return {};
}

QString DictationContextProfileCatalogValidationIssue::diagnosticValue() const
{
    switch (kind) {
    case Kind::duplicateID: return QStringLiteral("duplicate_id:") + toString(id);
    case Kind::emptyBundleMatch: return QStringLiteral("empty_bundle_match:") + toString(id);
    case Kind::emptyAppNameMatch: return QStringLiteral("empty_app_name_match:") + toString(id);
    case Kind::missingGeneralProfile: return QStringLiteral("missing_general");
    }
    return {};
}

QString DictationContextProfileCatalogFallbackReason::diagnosticValue() const
{
    switch (kind) {
    // A list whose one problem is the absent general profile reads
    // invalid_profiles:missing_general; further issues are separated by commas, in the order
    // validationIssues found them.
    case Kind::invalidProfiles: {
        QStringList values;
        for (const Issue& issue : issues)
            values << issue.diagnosticValue();
        return QStringLiteral("invalid_profiles:") + values.join(QLatin1Char(','));
    }
    case Kind::resourceMissing: return QStringLiteral("resource_missing");
    case Kind::resourceUnreadable: return QStringLiteral("resource_unreadable");
    case Kind::malformedJSON: return QStringLiteral("malformed_json");
    }
    return {};
}

const QList<DictationContextProfile>& DictationContextProfileCatalog::fallbackProfiles()
{
    // A function-local static is initialized once, even with concurrent first calls, so the list
    // is built when first needed and the returned reference stays valid.
    static const QList<DictationContextProfile> profiles = compiledContextProfiles();
    return profiles;
}

// Collects all problems instead of stopping at the first. Example: chat, then chat again with a
// blank bundle fragment, and no general, yields duplicateID, emptyBundleMatch and
// missingGeneralProfile, in that order.
QList<Issue> DictationContextProfileCatalog::validationIssues(const QList<DictationContextProfile>& profiles)
{
    QList<Issue> issues;
    QSet<ProfileID> seen;
    for (const DictationContextProfile& profile : profiles) {
        // Tested before the insert below, otherwise each profile would count as its own duplicate.
        // Three profiles with one id give two issues.
        if (seen.contains(profile.id))
            issues << Issue{Issue::Kind::duplicateID, profile.id};
        seen.insert(profile.id);
        if (hasBlankContextProfileFragment(profile.bundleContains))
            issues << Issue{Issue::Kind::emptyBundleMatch, profile.id};
        if (hasBlankContextProfileFragment(profile.appNameContains))
            issues << Issue{Issue::Kind::emptyAppNameMatch, profile.id};
    }
    if (!seen.contains(ProfileID::general))
        issues << Issue{Issue::Kind::missingGeneralProfile, ProfileID::general};
    return issues;
}

// All or nothing: one entry that cannot be decoded rejects the resource, so no partial list gets
// out. Validation runs after the last entry is decoded, so malformedJSON takes precedence over
// invalidProfiles. An empty profiles array decodes without error and then fails validation for
// lack of general.
Result<QList<DictationContextProfile>, FallbackReason> DictationContextProfileCatalog::decodeAndValidate(const QByteArray& data)
{
    using Decoded = Result<QList<DictationContextProfile>, FallbackReason>;
    const Decoded malformed = failure(FallbackReason{FallbackReason::Kind::malformedJSON, {}});
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return malformed;
    // A missing key gives an undefined value, for which isArray() is false, so absence and a wrong
    // type share this branch.
    const QJsonValue list = document.object().value(QStringLiteral("profiles"));
    if (!list.isArray())
        return malformed;
    QList<DictationContextProfile> profiles;
    for (const QJsonValue& entry : list.toArray()) {
        const auto profile = entry.isObject() ? DictationContextProfile::fromJson(entry.toObject()) : std::nullopt;
        if (!profile)
            return malformed;
        profiles << *profile;
    }
    QList<Issue> issues = validationIssues(profiles);
    if (!issues.isEmpty())
        return failure(FallbackReason{FallbackReason::Kind::invalidProfiles, std::move(issues)});
    return profiles;
}

DictationContextProfileCatalog DictationContextProfileCatalog::load(const QString& path)
{
    // Checked apart from open(), which fails for an absent file too and would blur resourceMissing
    // with resourceUnreadable.
    if (!QFileInfo::exists(path))
        return fallbackContextProfileCatalog({FallbackReason::Kind::resourceMissing, {}});
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fallbackContextProfileCatalog({FallbackReason::Kind::resourceUnreadable, {}});
    const QByteArray data = file.readAll();
    // readAll() has no way to report an error in its return value, so the file's error state is
    // what separates a broken-off read from a complete one.
    if (file.error() != QFileDevice::NoError)
        return fallbackContextProfileCatalog({FallbackReason::Kind::resourceUnreadable, {}});
    auto decoded = decodeAndValidate(data);
    if (!decoded.ok())
        return fallbackContextProfileCatalog(decoded.error());
    // An absent reason marks the resource's own profiles as the ones in force.
    return {std::move(decoded).value(), std::nullopt};
}

QString DictationContextProfileCatalog::resourcePath()
{
    // The :/ prefix selects Qt's resource system, so QFile reads a registered resource rather than
    // a path on disk.
    return QStringLiteral(":/profiles/DictationContextProfiles.json");
}

const DictationContextProfileCatalog& DictationContextProfileCatalog::shared()
{
    // The outcome of the first call is final for the process: a fallback chosen here is logged
    // once and loading is not retried.
    static const DictationContextProfileCatalog catalog = load(resourcePath());
    return catalog;
}

// Looks in the catalog, then in the compiled list, so a caller gets a usable profile for an id the
// resource leaves out. A validated catalog contains general, so asking for it there ends in the
// first loop.
DictationContextProfile DictationContextProfileCatalog::profile(DictationContextProfileID id) const
{
    for (const DictationContextProfile& candidate : profiles) {
        if (candidate.id == id)
            return candidate;
    }
    LogLine(kContextProfileCatalogTag)
        .kv(QStringLiteral("fallback"), QStringLiteral("missing_profile"))
        .kv(QStringLiteral("profile"), toString(id));
    for (const DictationContextProfile& compiled : fallbackProfiles()) {
        if (compiled.id == id)
            return compiled;
    }
    // Reached for an id that the compiled list lacks as well; its front entry is general.
    return fallbackProfiles().front();
}

// An explicit setting wins over the application in front: with gmail set and a chat application
// active, the result is the email profile with explicitAppProfile. That reason stays the same even
// when profile() has to take the email entry from the compiled list.
DictationContextProfileResolution DictationContextProfileCatalog::resolveDetailed(
    const std::optional<QString>& frontmostBundleIdentifier, const std::optional<QString>& localizedName, AppProfile appProfile) const
{
    using Reason = DictationContextProfileResolutionReason;
    switch (appProfile) {
    case AppProfile::whatsapp:
    case AppProfile::slack: return {profile(ProfileID::chat), Reason::explicitAppProfile};
    case AppProfile::gmail:
    case AppProfile::linkedin:
    case AppProfile::support: return {profile(ProfileID::email), Reason::explicitAppProfile};
    case AppProfile::notes: return {profile(ProfileID::notesDocs), Reason::explicitAppProfile};
    case AppProfile::none: break;
    }
    // The first match in list order wins, with no ranking among matches, so reordering the
    // resource can change results. General is skipped so that fragments given to it cannot hide a
    // more specific profile further down.
    for (const DictationContextProfile& candidate : profiles) {
        if (candidate.id != ProfileID::general && candidate.matches(frontmostBundleIdentifier, localizedName))
            return {candidate, Reason::catalogMatch};
    }
    return {profile(ProfileID::general), Reason::generalFallback};
}

DictationContextProfile DictationContextProfileCatalog::resolve(const std::optional<QString>& frontmostBundleIdentifier,
                                                                const std::optional<QString>& localizedName,
                                                                AppProfile appProfile) const
{
    return resolveDetailed(frontmostBundleIdentifier, localizedName, appProfile).profile;
}

// An empty string from the workspace is turned into nullopt, so matching sees an unknown bundle or
// name as absent. With no application in front both stay absent; an explicit setting still decides
// the profile in that case.
DictationContextProfile DictationContextProfileCatalog::resolvedForCurrentApp(AppProfile appProfile, const Workspace& workspace)
{
    std::optional<QString> bundleIdentifier;
    std::optional<QString> name;
    if (const auto frontmost = workspace.frontmostApplication()) {
        if (!frontmost->bundleIdentifier.isEmpty())
            bundleIdentifier = frontmost->bundleIdentifier;
        if (!frontmost->localizedName.isEmpty())
            name = frontmost->localizedName;
    }
    return shared().resolve(bundleIdentifier, name, appProfile);
}

}  // namespace ploxen
