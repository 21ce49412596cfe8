#pragma once

// Opening a web address in the user's default browser.

#include <QList>
#include <QUrl>

namespace ploxen {

class BrowserLauncher {
public:
    virtual ~BrowserLauncher() = default;
    // False when the desktop refused or has no handler.
    virtual bool openInDefaultBrowser(const QUrl& url) = 0;
};

// Real form: the desktop's URL handler (xdg-open on this platform).
class DesktopBrowserLauncher final : public BrowserLauncher {
public:
    bool openInDefaultBrowser(const QUrl& url) override;
};

// In-memory form for tests: records what it was asked to open.
class RecordingBrowserLauncher final : public BrowserLauncher {
public:
    bool openInDefaultBrowser(const QUrl& url) override
    {
        opened.append(url);
        return succeeds;
    }
    QList<QUrl> opened;
    bool succeeds = true;
};

}  // namespace ploxen
