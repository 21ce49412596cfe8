#include "app/AppReleaseInfo.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace ploxen;

namespace {

TEST(AppReleaseInfoTests, VersionTextsShowTheVersionTheApplicationReports)
{
    // The menu and the settings footer name the version the build reports to the update check,
    // not a number of their own.
    const QString reported = AppReleaseInfo::currentVersionPayload();
    EXPECT_EQ(AppReleaseInfo::displayVersion(), reported + QStringLiteral(" (Open Beta)"));
    EXPECT_EQ(AppReleaseInfo::settingsFooterText(), QStringLiteral("Version ") + reported + QStringLiteral(" (Open Beta)"));
    EXPECT_EQ(AppReleaseInfo::menuBarText(), AppReleaseInfo::settingsFooterText());
    EXPECT_EQ(AppReleaseInfo::signingContextSummary(QStringLiteral("/usr/bin/ploxen")), QStringLiteral("unknown"));
}

TEST(AppReleaseInfoTests, BuildNumberAndVersionFallBackWhenMissingBlankOrNotText)
{
    struct Case {
        QVariant value;
        QString build;
        QString version;
    };
    const Case cases[] = {
        {QVariant(QStringLiteral(" 42\n")), QStringLiteral("42"), QStringLiteral("42")},
        {QVariant(QStringLiteral(" \n\t")), QStringLiteral("1"), AppReleaseInfo::marketingVersion},
        {QVariant(42), QStringLiteral("1"), AppReleaseInfo::marketingVersion},
        {QVariant(), QStringLiteral("1"), AppReleaseInfo::marketingVersion},
    };
    for (const Case& c : cases) {
        QVariantMap info;
        if (c.value.isValid()) {
            info.insert(QStringLiteral("CFBundleVersion"), c.value);
            info.insert(QStringLiteral("CFBundleShortVersionString"), c.value);
        }
        EXPECT_EQ(AppReleaseInfo::bundleVersion(info), c.build) << qPrintable(c.value.toString());
        EXPECT_EQ(AppReleaseInfo::currentVersionPayload(info), c.version) << qPrintable(c.value.toString());
    }
    // The running build has a version of its own.
    EXPECT_FALSE(AppReleaseInfo::currentVersionPayload().isEmpty());
}

}  // namespace
