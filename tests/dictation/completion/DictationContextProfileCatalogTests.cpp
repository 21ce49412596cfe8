/*
 * Checks which context profile a dictation gets and where the catalog of profiles comes from. A
 * catalog is either read from a JSON resource or, if that fails, made of the compiled profiles
 * with a reason attached and one log line. Resolution then tries the user's app setting, next the
 * application's id and name, and finally settles on general. The loading tests write small
 * resources into a temporary folder, and the last test uses the catalog the application itself
 * shares.
 */
#include "dictation/completion/DictationContextProfileCatalog.h"

#include "platform/InMemoryWorkspace.h"

#include "support/LogCapture.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

using namespace ploxen;

namespace {

using ProfileID = DictationContextProfileID;
using ProfileReason = DictationContextProfileResolutionReason;
using ProfileIssue = DictationContextProfileCatalogValidationIssue;
using ProfileFallback = DictationContextProfileCatalogFallbackReason;

// Assembles the fallback state by hand, with the reason a missing resource would give, so
// resolution can be tested without touching a file or the log.
DictationContextProfileCatalog compiledProfileCatalog()
{
    return {DictationContextProfileCatalog::fallbackProfiles(), ProfileFallback{ProfileFallback::Kind::resourceMissing, {}}};
}

// The least a valid profile needs: intent, mode and done are filled, while the rule lists stay
// empty. Empty match lists are allowed too; a list holding a blank fragment is not.
DictationContextProfile profileWithID(ProfileID id, QStringList bundle = {}, QStringList names = {})
{
    DictationContextProfile profile;
    profile.id = id;
    profile.bundleContains = std::move(bundle);
    profile.appNameContains = std::move(names);
    profile.intent = QStringLiteral("intent of ") + toString(id);
    profile.mode = QStringLiteral("draft");
    profile.done = QStringLiteral("done");
    return profile;
}

// Goes through toJson(), so the JSON is well formed and a test can put the fault in the profiles
// themselves, such as a duplicate id.
QByteArray profileResource(const QList<DictationContextProfile>& profiles)
{
    QJsonArray list;
    for (const DictationContextProfile& profile : profiles)
        list << profile.toJson();
    return QJsonDocument(QJsonObject{{QStringLiteral("profiles"), list}}).toJson();
}

// Writes the bytes to a file of the temporary folder and loads the catalog from it.
struct ProfileResourceFolder {
    // Removes the folder and its contents when the struct is destroyed.
    QTemporaryDir dir;

    // May be called repeatedly; each call overwrites the same file. Truncating matters because a
    // shorter resource would otherwise keep the tail of the one before.
    DictationContextProfileCatalog load(const QByteArray& bytes)
    {
        const QString path = dir.filePath(QStringLiteral("DictationContextProfiles.json"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        // Closed before loading, so that buffered bytes are on disk when load() opens the path.
        file.close();
        return DictationContextProfileCatalog::load(path);
    }
};

}  // namespace

TEST(DictationContextProfileCatalog, CompiledCatalogResolvesFromTheSettingOrTheApplication)
{
    const DictationContextProfileCatalog catalog = compiledProfileCatalog();
    // AppProfile::none means no setting, so the application decides. Any other setting wins over
    // it: id "code" with the slack setting gives chat, not development. Matching ignores case and
    // accents, which is how "MY NÒTES" reaches notesDocs.
    const struct {
        std::optional<QString> bundle;
        std::optional<QString> name;
        AppProfile setting;
        ProfileID id;
        ProfileReason reason;
    } cases[] = {
        {QStringLiteral("com.apple.MobileSMS"), QStringLiteral("Messages"), AppProfile::none, ProfileID::chat, ProfileReason::catalogMatch},
        {QStringLiteral("org.example.editor"), QStringLiteral("Visual Studio Code"), AppProfile::none, ProfileID::development,
         ProfileReason::catalogMatch},
        {std::nullopt, std::nullopt, AppProfile::none, ProfileID::general, ProfileReason::generalFallback},
        {QStringLiteral("code"), QStringLiteral("Code"), AppProfile::slack, ProfileID::chat, ProfileReason::explicitAppProfile},
        {QStringLiteral("org.example.x"), QStringLiteral("MY NÒTES"), AppProfile::none, ProfileID::notesDocs, ProfileReason::catalogMatch},
        {QStringLiteral("firefox"), QStringLiteral("Firefox"), AppProfile::none, ProfileID::general, ProfileReason::generalFallback},
        {std::nullopt, std::nullopt, AppProfile::whatsapp, ProfileID::chat, ProfileReason::explicitAppProfile},
        {std::nullopt, std::nullopt, AppProfile::gmail, ProfileID::email, ProfileReason::explicitAppProfile},
        {std::nullopt, std::nullopt, AppProfile::linkedin, ProfileID::email, ProfileReason::explicitAppProfile},
        {std::nullopt, std::nullopt, AppProfile::support, ProfileID::email, ProfileReason::explicitAppProfile},
        {QStringLiteral("slack"), std::nullopt, AppProfile::notes, ProfileID::notesDocs, ProfileReason::explicitAppProfile},
        // A mail client whose id says nothing is found by its name.
        {QStringLiteral("org.example.client"), QStringLiteral("Outlook"), AppProfile::none, ProfileID::email, ProfileReason::catalogMatch},
    };
    for (const auto& c : cases) {
        const DictationContextProfileResolution resolution = catalog.resolveDetailed(c.bundle, c.name, c.setting);
        const QString row = c.bundle.value_or(QStringLiteral("<none>")) + QLatin1Char('/') + c.name.value_or(QStringLiteral("<none>"));
        EXPECT_EQ(resolution.profile.id, c.id) << row.toStdString();
        EXPECT_EQ(resolution.reason, c.reason) << row.toStdString();
        // The short form has to agree with the detailed one, which merely adds the reason.
        EXPECT_EQ(catalog.resolve(c.bundle, c.name, c.setting), resolution.profile);
    }
    EXPECT_EQ(toString(ProfileReason::explicitAppProfile), QStringLiteral("explicit_app_profile"));
    EXPECT_EQ(toString(ProfileReason::catalogMatch), QStringLiteral("catalog_match"));
    EXPECT_EQ(toString(ProfileReason::generalFallback), QStringLiteral("general_fallback"));
}

// The order is fixed as well as the content: other tests here pick compiled profiles by index, for
// example 3 for email.
TEST(DictationContextProfileCatalog, CompiledProfilesAreTheFiveInOrderWithTheirContracts)
{
    const QList<DictationContextProfile>& profiles = DictationContextProfileCatalog::fallbackProfiles();
    ASSERT_EQ(profiles.size(), 5);
    EXPECT_EQ(profiles[0].id, ProfileID::general);
    EXPECT_EQ(profiles[1].id, ProfileID::chat);
    EXPECT_EQ(profiles[2].id, ProfileID::development);
    EXPECT_EQ(profiles[3].id, ProfileID::email);
    EXPECT_EQ(profiles[4].id, ProfileID::notesDocs);
    EXPECT_TRUE(DictationContextProfileCatalog::validationIssues(profiles).isEmpty());
    EXPECT_EQ(profiles[4].appNameContains.last(), QStringLiteral("google docs"));
    // Email uses the same fragments for ids and names, so a mail client is found by either.
    EXPECT_EQ(profiles[3].bundleContains, profiles[3].appNameContains);
    // Compared as a whole because the text is a contract: a changed label or line break would pass
    // a looser check unnoticed.
    EXPECT_EQ(profiles[1].compactContract(),
              QStringLiteral("CONTEXT PROFILE: chat\nInternal planning contract. Never print these labels.\n"
                             "INTENT: clean a chat message so it feels natural and sendable\nMODE: draft\n"
                             "DONE: short conversational message with no accidental markdown\nSTYLE:\n"
                             "- Keep it human, direct, and conversational.\n- Use short sentences and preserve the user's tone.\n"
                             "- Use bullets only when the speaker explicitly dictates a list.\nNEVER:\n"
                             "- Do not add headings, summaries, signatures, or corporate filler.\n"
                             "- Do not turn questions or critique into tasks."));
    // With no rules the STYLE and NEVER headings remain, nothing stands beneath them, and no line
    // break follows the last one.
    DictationContextProfile bare = profileWithID(ProfileID::email);
    EXPECT_TRUE(bare.compactContract().endsWith(QStringLiteral("DONE: done\nSTYLE:\nNEVER:")));
}

TEST(DictationContextProfileCatalog, ValidationListsEveryIssueInOrder)
{
    // The second profile repeats an id and has blank fragments in both lists. Its two blank bundle
    // fragments count as one issue, and the email profile without any fragments raises none.
    const QList<DictationContextProfile> profiles{
        profileWithID(ProfileID::chat, {QStringLiteral("slack")}),
        profileWithID(ProfileID::chat, {QStringLiteral("  \n"), QStringLiteral(" ")}, {QStringLiteral("\t")}),
        profileWithID(ProfileID::email),
    };
    const QList<ProfileIssue> issues = DictationContextProfileCatalog::validationIssues(profiles);
    // Issues follow the order of the profiles, with the missing general profile last, as it can be
    // known only after the whole list was seen.
    const QList<ProfileIssue> expected{{ProfileIssue::Kind::duplicateID, ProfileID::chat},
                                       {ProfileIssue::Kind::emptyBundleMatch, ProfileID::chat},
                                       {ProfileIssue::Kind::emptyAppNameMatch, ProfileID::chat},
                                       {ProfileIssue::Kind::missingGeneralProfile, ProfileID::general}};
    EXPECT_EQ(issues, expected);
    const ProfileFallback reason{ProfileFallback::Kind::invalidProfiles, issues};
    // Issues are joined by commas and carry the id concerned, except for missing_general, where
    // the id would add nothing.
    EXPECT_EQ(reason.diagnosticValue(),
              QStringLiteral("invalid_profiles:duplicate_id:chat,empty_bundle_match:chat,empty_app_name_match:chat,missing_general"));
    EXPECT_TRUE(DictationContextProfileCatalog::validationIssues({profileWithID(ProfileID::general)}).isEmpty());
}

TEST(DictationContextProfileCatalog, BadResourcesFallBackToTheCompiledProfilesWithOneLogLine)
{
    ProfileResourceFolder folder;
    // The broken resources start from a valid profile with a single change, so a rejection can be
    // traced to that change.
    QJsonObject withoutDone = profileWithID(ProfileID::general).toJson();
    withoutDone.remove(QStringLiteral("done"));
    QJsonObject unknownID = profileWithID(ProfileID::general).toJson();
    unknownID[QStringLiteral("id")] = QStringLiteral("browser");
    QJsonObject numberInList = profileWithID(ProfileID::general).toJson();
    numberInList[QStringLiteral("styleRules")] = QJsonArray{QStringLiteral("ok"), 3};
    // Takes raw JSON, because a DictationContextProfile cannot express a missing key or an unknown
    // id.
    const auto resourceOf = [](const QJsonObject& profile) {
        return QJsonDocument(QJsonObject{{QStringLiteral("profiles"), QJsonArray{profile}}}).toJson();
    };
    // Two kinds of failure: a wrong structure, down to one number in a rule list, gives
    // malformed_json without details, while readable profiles that break the catalog's rules give
    // invalid_profiles with the list of issues. In both the whole resource is dropped, not just
    // the faulty profile.
    const struct {
        const char* name;
        QByteArray bytes;
        const char* diagnostic;
    } cases[] = {
        {"not JSON", "{ profiles: ", "malformed_json"},
        {"no profiles key", R"({"profile": []})", "malformed_json"},
        {"profiles not a list", R"({"profiles": {}})", "malformed_json"},
        {"a missing done key", resourceOf(withoutDone), "malformed_json"},
        {"an unknown id", resourceOf(unknownID), "malformed_json"},
        {"a number among the rules", resourceOf(numberInList), "malformed_json"},
        {"duplicate chat, blank fragment, no general",
         profileResource({profileWithID(ProfileID::chat, {QStringLiteral("slack")}), profileWithID(ProfileID::chat, {QStringLiteral(" ")})}),
         "invalid_profiles:duplicate_id:chat,empty_bundle_match:chat,missing_general"},
    };
    for (const auto& c : cases) {
        // A new capture per row, so the comparison below sees the log of this load alone and would
        // notice a second line.
        test::LogCapture log;
        const DictationContextProfileCatalog catalog = folder.load(c.bytes);
        EXPECT_EQ(catalog.profiles, DictationContextProfileCatalog::fallbackProfiles()) << c.name;
        ASSERT_TRUE(catalog.fallbackReason.has_value()) << c.name;
        EXPECT_EQ(catalog.fallbackReason->diagnosticValue(), QString::fromLatin1(c.diagnostic)) << c.name;
        EXPECT_EQ(log.texts(), QStringList{QStringLiteral("[DictationContextProfileCatalog] fallback=") + QString::fromLatin1(c.diagnostic)})
            << c.name;
    }

    test::LogCapture log;
    const DictationContextProfileCatalog missing = DictationContextProfileCatalog::load(folder.dir.filePath(QStringLiteral("absent.json")));
    EXPECT_EQ(missing.fallbackReason, (ProfileFallback{ProfileFallback::Kind::resourceMissing, {}}));
    // A directory exists but cannot be read as a file, which tells resource_unreadable apart from
    // resource_missing.
    const DictationContextProfileCatalog unreadable = DictationContextProfileCatalog::load(folder.dir.path());
    EXPECT_EQ(unreadable.fallbackReason, (ProfileFallback{ProfileFallback::Kind::resourceUnreadable, {}}));
    EXPECT_EQ(unreadable.profiles, DictationContextProfileCatalog::fallbackProfiles());
    EXPECT_EQ(log.texts(), (QStringList{QStringLiteral("[DictationContextProfileCatalog] fallback=resource_missing"),
                                        QStringLiteral("[DictationContextProfileCatalog] fallback=resource_unreadable")}));
}

// General is the one profile a resource must have. What else it lacks comes from the compiled
// profiles when asked for by id, and that differs from matching, which looks only at the profiles
// the resource contains.
TEST(DictationContextProfileCatalog, AResourceWithOnlyGeneralServesTheOthersFromTheCompiledProfiles)
{
    ProfileResourceFolder folder;
    DictationContextProfile general = profileWithID(ProfileID::general);
    general.styleRules = {QStringLiteral("Keep it short.")};
    QJsonObject withExtraKey = general.toJson();
    // An unknown key is ignored, whereas a missing one such as "done" makes the resource
    // malformed.
    withExtraKey[QStringLiteral("comment")] = QStringLiteral("ignored");
    test::LogCapture log;
    const DictationContextProfileCatalog catalog =
        folder.load(QJsonDocument(QJsonObject{{QStringLiteral("profiles"), QJsonArray{withExtraKey}}}).toJson());
    EXPECT_EQ(catalog.fallbackReason, std::nullopt);
    // The catalog keeps just what the resource held; the compiled profiles are not merged into the
    // list.
    EXPECT_EQ(catalog.profiles, QList<DictationContextProfile>{general});
    EXPECT_TRUE(log.texts().isEmpty());

    EXPECT_EQ(catalog.profile(ProfileID::general), general);
    EXPECT_EQ(catalog.profile(ProfileID::chat), DictationContextProfileCatalog::fallbackProfiles()[1]);
    // Asked twice on purpose: the log line belongs to each lookup and is not limited to the first.
    EXPECT_EQ(catalog.profile(ProfileID::chat), DictationContextProfileCatalog::fallbackProfiles()[1]);
    EXPECT_EQ(log.texts(), (QStringList{QStringLiteral("[DictationContextProfileCatalog] fallback=missing_profile profile=chat"),
                                        QStringLiteral("[DictationContextProfileCatalog] fallback=missing_profile profile=chat")}));
    // Nothing left to match: every application gets general.
    const DictationContextProfileResolution resolution =
        catalog.resolveDetailed(QStringLiteral("com.tinyspeck.slackmacgap"), QStringLiteral("Slack"), AppProfile::none);
    // Slack would match the compiled chat profile, but that one is not in this catalog, so the
    // resource's own general is returned.
    EXPECT_EQ(resolution, (DictationContextProfileResolution{general, ProfileReason::generalFallback}));
    // A setting names its profile directly, so gmail goes through the lookup by id and gets the
    // compiled email profile.
    EXPECT_EQ(catalog.resolve(std::nullopt, std::nullopt, AppProfile::gmail), DictationContextProfileCatalog::fallbackProfiles()[3]);
}

TEST(DictationContextProfileCatalog, ProfilesRoundTripThroughJsonAndMatchFolded)
{
    // toJson() and fromJson() must carry all fields, or an edited or shipped resource would lose
    // them silently.
    for (const DictationContextProfile& profile : DictationContextProfileCatalog::fallbackProfiles())
        EXPECT_EQ(DictationContextProfile::fromJson(profile.toJson()), profile);
    const DictationContextProfile notes = DictationContextProfileCatalog::fallbackProfiles()[4];
    // The fragment may stand anywhere in the name, and folding removes both case and accent:
    // "NÓTES" is compared as "notes".
    EXPECT_TRUE(notes.matches(std::nullopt, QStringLiteral("Meine NÓTES")));
    EXPECT_TRUE(notes.matches(QStringLiteral("md.Obsidian"), std::nullopt));
    // Absent values match nothing, which is what sends an unknown application to general.
    EXPECT_FALSE(notes.matches(std::nullopt, std::nullopt));
    EXPECT_FALSE(notes.matches(QStringLiteral("google docs"), QStringLiteral("Browser")));  // the name list has it, the id list not
    const DictationContextProfile general = DictationContextProfileCatalog::fallbackProfiles()[0];
    // General matches no application, so it is reached as the fallback and cannot take an
    // application away from a later profile in the list.
    EXPECT_FALSE(general.matches(QStringLiteral("anything"), QStringLiteral("Anything")));
}

// The shipped resource is valid and knows this desktop's application ids (desktop-file ids and
// window classes), and the application's catalog is the resource, not the fallback.
TEST(DictationContextProfileCatalog, ShippedResourceResolvesLinuxApplications)
{
    const DictationContextProfileCatalog& catalog = DictationContextProfileCatalog::shared();
    // No fallback reason means the resource was found and passed validation. Without this check
    // the rows below could be answered by the compiled profiles.
    EXPECT_EQ(catalog.fallbackReason, std::nullopt);
    ASSERT_FALSE(catalog.profiles.isEmpty());
    const struct {
        const char* bundle;
        const char* name;
        ProfileID id;
    } cases[] = {
        {"org.mozilla.Thunderbird", "Thunderbird", ProfileID::email},
        {"org.gnome.Evolution", "Evolution", ProfileID::email},
        {"org.kde.konsole", "Konsole", ProfileID::development},
        {"gnome-terminal-server", "Terminal", ProfileID::development},
        {"code", "Visual Studio Code", ProfileID::development},
        {"im.riot.Element", "Element", ProfileID::chat},
        {"org.telegram.desktop", "Telegram Desktop", ProfileID::chat},
        {"md.obsidian.Obsidian", "Obsidian", ProfileID::notesDocs},
        {"libreoffice-writer", "LibreOffice Writer", ProfileID::notesDocs},
        {"firefox", "Firefox", ProfileID::general},
    };
    for (const auto& c : cases)
        EXPECT_EQ(catalog.resolve(QString::fromLatin1(c.bundle), QString::fromLatin1(c.name), AppProfile::none).id, c.id) << c.bundle;

    InMemoryWorkspace workspace;
    workspace.setFrontmost(RunningApplicationInfo{QStringLiteral("org.kde.konsole"), QStringLiteral("Konsole"), 42});
    // The frontmost application supplies the id and name, so the terminal gives development.
    EXPECT_EQ(DictationContextProfileCatalog::resolvedForCurrentApp(AppProfile::none, workspace).id, ProfileID::development);
    // The setting takes precedence over the frontmost application here too.
    EXPECT_EQ(DictationContextProfileCatalog::resolvedForCurrentApp(AppProfile::slack, workspace).id, ProfileID::chat);
    // With no frontmost application there is nothing to match, and general must come back.
    workspace.setFrontmost(std::nullopt);
    EXPECT_EQ(DictationContextProfileCatalog::resolvedForCurrentApp(AppProfile::none, workspace).id, ProfileID::general);
}
