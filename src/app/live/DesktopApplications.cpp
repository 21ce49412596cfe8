#include "app/live/DesktopApplications.h"

#include "platform/Log.h"

#include <QDesktopServices>

namespace ploxen {

void DesktopApplications::openURL(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("https") && scheme != QLatin1String("http")) {
        LogLine("[Tuskel]", QStringLiteral("⚠️"), LogLevel::Warning)
            .text(QStringLiteral("Refused to open a non-web address"))
            .kv(QStringLiteral("scheme"), scheme);
        return;
    }
    QDesktopServices::openUrl(url);
}

}  // namespace ploxen
