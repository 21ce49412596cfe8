#include "platform/BrowserLauncher.h"

#include <QDesktopServices>

namespace ploxen {

bool DesktopBrowserLauncher::openInDefaultBrowser(const QUrl& url)
{
    return QDesktopServices::openUrl(url);
}

}  // namespace ploxen
