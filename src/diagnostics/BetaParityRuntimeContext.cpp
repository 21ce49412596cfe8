/*
 * Formats the runtime context as one summary line of key=value pairs plus at most one warning
 * line, and sends the lines to the log. Building is separate from writing: logLines only returns
 * text, and logRuntimeContext passes each line on in order.
 */
#include "diagnostics/BetaParityRuntimeContext.h"

#include "platform/Log.h"

namespace ploxen::BetaParity {

QStringList logLines(const BetaParityRuntimeContext& c)
{
    // Used in the summary and in the non-canonical warning, so an unregistered copy reads "none"
    // in both.
    const QString installed = c.installedPath.value_or(QStringLiteral("none"));
    QStringList lines;
    // Joined piece by piece: a path may itself contain "%1"-like text that arg() would expand.
    const QStringList fields = {
        QStringLiteral("trigger=") + c.trigger,
        QStringLiteral("path=") + c.currentPath,
        QStringLiteral("bundleId=") + c.bundleIdentifier,
        QStringLiteral("signing=") + c.signing,
        QStringLiteral("installedApp=") + installed,
        QStringLiteral("axTrusted=") + QString::number(int(c.axTrusted)),
        QStringLiteral("hotkeyInputState=") + c.hotkeyInputState,
        QStringLiteral("eventTap=") + QString::number(int(c.eventTapCreated)),
        QStringLiteral("soundEnabled=") + QString::number(int(c.soundEnabled)),
        QStringLiteral("soundRecordingEnabled=") + QString::number(int(c.soundRecordingEnabled)),
        QStringLiteral("soundEffect=") + c.soundEffect,
        QStringLiteral("soundVolume=") + QString::number(c.soundVolume, 'f', 2),
    };
    lines << QStringLiteral("[BetaParity] ") + fields.join(QLatin1Char(' '));
    bool canonical = false;
    // The prefixes end in a slash, so "/opt/ploxen/app" matches but "/optional/app" does not.
    for (const QString& prefix : kCanonicalInstallPrefixes)
        canonical = canonical || c.currentPath.startsWith(prefix);
    if (canonical) {
        // The paths are compared as exact text, which relies on both having their links resolved
        // beforehand. With no registered copy there is nothing to compare, and a canonical launch
        // logs the summary alone.
        if (c.installedPath && *c.installedPath != c.currentPath) {
            lines << QStringLiteral("[BetaParity] warning=side_by_side_copy_detected currentPath=") + c.currentPath
                         + QStringLiteral(" installedPath=") + *c.installedPath;
        }
    } else {
        lines << QStringLiteral("[BetaParity] warning=noncanonical_launch parity_beta_requires_single_/usr_or_/opt_copy_or_separate_test_account "
                                "currentPath=")
                         + c.currentPath + QStringLiteral(" installedPath=") + installed;
    }
    return lines;
}

void logRuntimeContext(const BetaParityRuntimeContext& context)
{
    // Warning lines are written at Info level too; only their "warning=" text sets them apart.
    for (const QString& line : logLines(context))
        Log::write(LogLevel::Info, line);
}

}  // namespace ploxen::BetaParity
