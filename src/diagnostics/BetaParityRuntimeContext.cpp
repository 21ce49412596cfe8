#include "diagnostics/BetaParityRuntimeContext.h"

#include "platform/Log.h"

namespace ploxen::BetaParity {

QStringList logLines(const BetaParityRuntimeContext& c)
{
    const QString installed = c.installedPath.value_or(QStringLiteral("none"));
    QStringList lines;
    lines << QStringLiteral("[BetaParity] trigger=%1 path=%2 bundleId=%3 signing=%4 installedApp=%5 axTrusted=%6 hotkeyInputState=%7 "
                            "eventTap=%8 soundEnabled=%9 soundRecordingEnabled=%10 soundEffect=%11 soundVolume=%12")
                 .arg(c.trigger, c.currentPath, c.bundleIdentifier, c.signing, installed)
                 .arg(int(c.axTrusted))
                 .arg(c.hotkeyInputState)
                 .arg(int(c.eventTapCreated))
                 .arg(int(c.soundEnabled))
                 .arg(int(c.soundRecordingEnabled))
                 .arg(c.soundEffect)
                 .arg(QString::number(c.soundVolume, 'f', 2));
    bool canonical = false;
    for (const QString& prefix : kCanonicalInstallPrefixes)
        canonical = canonical || c.currentPath.startsWith(prefix);
    if (canonical) {
        if (c.installedPath && *c.installedPath != c.currentPath) {
            lines << QStringLiteral("[BetaParity] warning=side_by_side_copy_detected currentPath=%1 installedPath=%2").arg(c.currentPath, *c.installedPath);
        }
    } else {
        lines << QStringLiteral("[BetaParity] warning=noncanonical_launch parity_beta_requires_single_/Applications_copy_or_separate_test_account "
                                "currentPath=%1 installedPath=%2")
                     .arg(c.currentPath, installed);
    }
    return lines;
}

void logRuntimeContext(const BetaParityRuntimeContext& context)
{
    for (const QString& line : logLines(context))
        Log::write(LogLevel::Info, line);
}

}  // namespace ploxen::BetaParity
