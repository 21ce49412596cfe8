#include "platform/BrowserLauncher.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>

namespace ploxen {

bool DesktopBrowserLauncher::openInDefaultBrowser(const QUrl& url)
{
    // The desktop's URL handler itself, so that the platform plugin in use does not matter (the
    // offscreen one opens nothing); the plugin's own service only where no handler is installed.
    const QString handler = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (!handler.isEmpty())
        return QProcess::startDetached(handler, {url.toString(QUrl::FullyEncoded)});
    return QDesktopServices::openUrl(url);
}

}  // namespace ploxen
