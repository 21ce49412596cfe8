#include "settings/SupabaseRuntimeConfig.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

SupabaseRuntimeConfig::Values runtimeValues(const QString& url, const std::optional<QString>& key = std::nullopt)
{
    SupabaseRuntimeConfig::Values values{{SupabaseRuntimeConfig::kURLKey, url}};
    if (key)
        values.insert(SupabaseRuntimeConfig::kAnonKeyKey, *key);
    return values;
}

TEST(SupabaseRuntimeConfig, PlaceholdersAndBlanksCountAsMissing)
{
    for (const QString& value : {QStringLiteral("  \n"), QStringLiteral("$(SUPABASE_URL)"), QStringLiteral("https://your_project.x"),
                                 QString()})
        EXPECT_EQ(SupabaseRuntimeConfig::sanitize(value), std::nullopt) << value.toStdString();
    EXPECT_EQ(SupabaseRuntimeConfig::sanitize(QStringLiteral("  anon \n")), QStringLiteral("anon"));
}

TEST(SupabaseRuntimeConfig, ProjectURLsAreNormalised)
{
    struct Case {
        QString text;
        std::optional<QString> expected;
    };
    const QList<Case> cases = {
        {QStringLiteral("https://abc.supabase.co/functions/v1/"), QStringLiteral("https://abc.supabase.co")},
        {QStringLiteral("https://abc.supabase.co//"), QStringLiteral("https://abc.supabase.co/")},
        {QStringLiteral("https://abc.supabase.co/FUNCTIONS/V1"), QStringLiteral("https://abc.supabase.co")},
        {QStringLiteral("postgresql://postgres:secret@db.abcref.supabase.co:5432/postgres"), QStringLiteral("https://abcref.supabase.co")},
        {QStringLiteral("postgres://u:p@db.ref.example.com/x"), QStringLiteral("https://ref.supabase.co")},
        {QStringLiteral("postgres://u:p@db.ref.com/x"), std::nullopt},
        {QStringLiteral("postgres://u:p@pg.ref.supabase.co/x"), std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SupabaseRuntimeConfig::normalizeProjectURL(c.text, QStringLiteral("supabase.co")), c.expected) << c.text.toStdString();
}

TEST(SupabaseRuntimeConfig, TheTwoHalvesAreIndependentAndTheFunctionsPathIsAppendedOnce)
{
    const auto both = SupabaseRuntimeConfig::loadFunctionsConfig(runtimeValues(QStringLiteral("https://abc.supabase.co/functions/v1/"), QStringLiteral("anon")));
    ASSERT_TRUE(both.url);
    EXPECT_EQ(both.url->toString(), QStringLiteral("https://abc.supabase.co/functions/v1"));
    EXPECT_EQ(both.anonKey, QStringLiteral("anon"));

    const auto keyOnly = SupabaseRuntimeConfig::loadProjectConfig({{SupabaseRuntimeConfig::kAnonKeyKey, QStringLiteral("k")}});
    EXPECT_FALSE(keyOnly.url);
    EXPECT_EQ(keyOnly.anonKey, QStringLiteral("k"));
    const auto urlOnly = SupabaseRuntimeConfig::loadProjectConfig(runtimeValues(QStringLiteral("https://abc.supabase.co")));
    EXPECT_TRUE(urlOnly.url);
    EXPECT_FALSE(urlOnly.anonKey);
}

TEST(SupabaseRuntimeConfig, AnUnusableAddressIsLoggedWithoutItsText)
{
    test::LogCapture log;
    const auto config = SupabaseRuntimeConfig::loadProjectConfig(
        runtimeValues(QStringLiteral("postgres://admin:hunter2secret@pg.example.com/db"), QStringLiteral("anon")));
    EXPECT_FALSE(config.url);
    EXPECT_TRUE(log.contains(QStringLiteral("SUPABASE_URL invalid")));
    EXPECT_FALSE(log.contains(QStringLiteral("hunter2secret")));
}

TEST(SupabaseRuntimeConfig, TheEnvironmentOverridesTheFileWhichOverridesTheBuildDefault)
{
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("PLOXEN_SUPABASE_ANON_KEY"), QStringLiteral("from-env"));
    const auto values = SupabaseRuntimeConfig::merged(
        runtimeValues(QStringLiteral("https://default.supabase.co"), QStringLiteral("default-key")),
        R"({"SUPABASE_URL": "https://file.supabase.co", "SUPABASE_ANON_KEY": "from-file", "other": 3})", environment);
    EXPECT_EQ(values.value(SupabaseRuntimeConfig::kURLKey), QStringLiteral("https://file.supabase.co"));
    EXPECT_EQ(values.value(SupabaseRuntimeConfig::kAnonKeyKey), QStringLiteral("from-env"));

    test::LogCapture log;
    const auto broken = SupabaseRuntimeConfig::merged(runtimeValues(QStringLiteral("https://default.supabase.co")),
                                                      "{\"SUPABASE_URL\": \"https://secret-host", {});
    EXPECT_EQ(broken.value(SupabaseRuntimeConfig::kURLKey), QStringLiteral("https://default.supabase.co"));
    EXPECT_TRUE(log.contains(QStringLiteral("backend.json is not a JSON object")));
    EXPECT_FALSE(log.contains(QStringLiteral("secret-host")));
}

TEST(SupabaseRuntimeConfig, ResetPageAndReferenceComeFromTheConfiguration)
{
    EXPECT_EQ(SupabaseRuntimeConfig::passwordResetURL({}).toString(), QStringLiteral("https://ploxen.app/reset-password"));
    EXPECT_EQ(SupabaseRuntimeConfig::passwordResetURL({{SupabaseRuntimeConfig::kSiteURLKey, QStringLiteral("https://example.org/")}}).toString(),
              QStringLiteral("https://example.org/reset-password"));
    EXPECT_EQ(SupabaseRuntimeConfig::projectReference(QUrl(QStringLiteral("https://AbC.supabase.co"))), QStringLiteral("abc"));
}

}  // namespace
}  // namespace ploxen
