#include "app/AppReleaseInfo.h"

#include "support/QtPrinters.h"

#include <QColor>
#include <QImage>
#include <QSet>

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

// The connectors' marks are in the build: each a square picture, the colour one in several
// colours, the single-colour one in one colour (its shape carried by transparency alone); the
// views load them by address, and a name the build has no picture for gives none.
TEST(AppReleaseInfoTests, TheConnectorMarksAreInTheBuild)
{
    namespace R = AppImageResource;
    for (const QString& name : {R::providerGoogle, R::providerOutlook, R::providerNotion, R::providerGoogleMono, R::providerOutlookMono,
                                R::providerNotionMono}) {
        SCOPED_TRACE(name.toStdString());
        const QImage image = R::image(name);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.width(), image.height());
        EXPECT_GE(image.width(), 32);
        QSet<QRgb> colours;
        int transparent = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                if (pixel.alpha() == 0)
                    ++transparent;
                else if (pixel.alpha() == 255)
                    colours.insert(pixel.rgb());
            }
        }
        EXPECT_GT(transparent, 0);
        if (name.endsWith(QStringLiteral("Mono")))
            EXPECT_EQ(colours.size(), 1);
        else
            EXPECT_GE(colours.size(), 2);
        EXPECT_EQ(R::url(name), QUrl(QStringLiteral("qrc:/images/") + name + QStringLiteral(".png")));
    }
    EXPECT_TRUE(R::image(QStringLiteral("ProviderSlack")).isNull());
    EXPECT_TRUE(R::url(QStringLiteral("ProviderSlack")).isEmpty());
}

}  // namespace
