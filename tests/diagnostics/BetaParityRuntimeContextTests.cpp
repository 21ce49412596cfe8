/*
 * Checks the log lines produced for a runtime context: one summary, followed by a warning when the
 * running copy is not the installed one or starts from an unexpected folder. A helper supplies
 * fixed values, so only the two paths differ between cases.
 */
#include "diagnostics/BetaParityRuntimeContext.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace ploxen;

namespace {

// `soundRecordingEnabled` is not set here, and the summary is expected to show it as 0.
BetaParityRuntimeContext context(const QString& path, std::optional<QString> installed)
{
    BetaParityRuntimeContext c;
    c.trigger = QStringLiteral("launch");
    c.currentPath = path;
    c.bundleIdentifier = QStringLiteral("ploxen");
    c.signing = QStringLiteral("unknown");
    c.installedPath = std::move(installed);
    c.axTrusted = true;
    c.hotkeyInputState = QStringLiteral("readyEventTap");
    c.eventTapCreated = true;
    c.soundEnabled = true;
    c.soundEffect = QStringLiteral("Glass");
    // Three decimals, to show that the summary rounds to two: 0.456 becomes 0.46.
    c.soundVolume = 0.456;
    return c;
}

TEST(BetaParityRuntimeContext, SummaryThenTheWarningForWhereItRuns)
{
    const QStringList sideBySide = BetaParity::logLines(context(QStringLiteral("/usr/bin/ploxen"), QStringLiteral("/opt/ploxen/bin/ploxen")));
    ASSERT_EQ(sideBySide.size(), 2);
    EXPECT_EQ(sideBySide[0], QStringLiteral("[BetaParity] trigger=launch path=/usr/bin/ploxen bundleId=ploxen signing=unknown "
                                            "installedApp=/opt/ploxen/bin/ploxen axTrusted=1 hotkeyInputState=readyEventTap eventTap=1 "
                                            "soundEnabled=1 soundRecordingEnabled=0 soundEffect=Glass soundVolume=0.46"));
    EXPECT_EQ(sideBySide[1], QStringLiteral("[BetaParity] warning=side_by_side_copy_detected currentPath=/usr/bin/ploxen "
                                            "installedPath=/opt/ploxen/bin/ploxen"));

    // Running and installed paths match under /usr, so the summary stands alone.
    EXPECT_EQ(BetaParity::logLines(context(QStringLiteral("/usr/bin/ploxen"), QStringLiteral("/usr/bin/ploxen"))).size(), 1);
    // The path contains "%1" on purpose: if the line were built with chained `QString::arg` calls,
    // a later argument would replace that marker inside the path.
    const QStringList download = BetaParity::logLines(context(QStringLiteral("/home/me/Downloads/%1 ploxen"), std::nullopt));
    ASSERT_EQ(download.size(), 2);
    EXPECT_TRUE(download[0].contains(QStringLiteral("path=/home/me/Downloads/%1 ploxen bundleId=ploxen")));
    // The folders a packaged copy is installed under here.
    EXPECT_TRUE(download[1].startsWith(QStringLiteral("[BetaParity] warning=noncanonical_launch parity_beta_requires_single_/usr_or_/opt_copy")));
    // An absent installed path is written as "none", so the key never has an empty value.
    EXPECT_TRUE(download[1].endsWith(QStringLiteral("currentPath=/home/me/Downloads/%1 ploxen installedPath=none")));
}

}  // namespace
