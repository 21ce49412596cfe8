#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace ploxen {

// Where this copy of the application runs from and how it is set up, logged at launch and at
// every recording start so that a report from a tester can be matched to one installed copy.
struct BetaParityRuntimeContext {
    QString trigger;
    QString currentPath;          // the running executable, links resolved
    QString bundleIdentifier;     // "unknown" when not known
    QString signing;              // the signing summary ("unknown" here)
    std::optional<QString> installedPath;  // the copy registered for the application id, links resolved
    bool axTrusted = false;
    QString hotkeyInputState;
    bool eventTapCreated = false;
    bool soundEnabled = false;
    bool soundRecordingEnabled = false;
    QString soundEffect;
    double soundVolume = 0;
};

namespace BetaParity {

// Folders a packaged copy is installed under; a copy anywhere else is a non-canonical launch.
inline const QStringList kCanonicalInstallPrefixes = {QStringLiteral("/usr/"), QStringLiteral("/opt/")};

// The "[BetaParity]" lines for `context`: the summary, then either the side-by-side warning (a
// canonical copy while another copy is registered) or the non-canonical warning.
QStringList logLines(const BetaParityRuntimeContext& context);
// Writes those lines.
void logRuntimeContext(const BetaParityRuntimeContext& context);

}  // namespace BetaParity
}  // namespace ploxen
