#include "app/live/DesktopApplications.h"

#include "input/capture/RunningApplicationDirectory.h"
#include "platform/Log.h"
#include "platform/Workspace.h"

#include <QDesktopServices>

namespace ploxen {

std::vector<RunningApplicationInfo> DesktopApplications::runningApplications(const QString& bundleIdentifier) const
{
    std::vector<RunningApplicationInfo> out;
    for (const RunningApplicationInfo& application : workspace_.runningApplications()) {
        if (application.bundleIdentifier == bundleIdentifier)
            out.push_back(application);
    }
    return out;
}

bool DesktopApplications::isTerminated(const RunningApplicationInfo& application) const
{
    if (application.processIdentifier > 0)
        return !RunningApplicationDirectory::isProcessRunning(application.processIdentifier);
    return runningApplications(application.bundleIdentifier).empty();
}

void DesktopApplications::openURL(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("https") && scheme != QLatin1String("http")) {
        LogLine("[Ploxen]", QStringLiteral("⚠️"), LogLevel::Warning)
            .text(QStringLiteral("Refused to open a non-web address"))
            .kv(QStringLiteral("scheme"), scheme);
        return;
    }
    QDesktopServices::openUrl(url);
}

}  // namespace ploxen
