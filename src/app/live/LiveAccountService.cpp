#include "app/live/LiveAccountService.h"

#include "account/AuthManager.h"
#include "account/FeedbackManager.h"
#include "settings/SupabaseRuntimeConfig.h"
#include "ui/account/AccountPanels.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

namespace ploxen {

LiveAccountService::LiveAccountService(Dependencies dependencies)
    : d_(std::move(dependencies))
{
    AccountPanels::Dependencies panels{d_.manager, d_.notifications, d_.feedback ? *d_.feedback : FeedbackManager::shared()};
    panels.trayIcon = d_.trayIcon;
    panels.pointer = [] { return QCursor::pos(); };
    panels.screenArea = [](QPoint point) {
        QScreen* screen = QGuiApplication::screenAt(point);
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        return screen ? screen->availableGeometry() : QRect();
    };
    panels.lastTranscript = d_.lastTranscript;
    panels.automationEnabled = d_.automationEnabled;
    panels.backendConfigFile = SupabaseRuntimeConfig::liveFileForDisplay();
    panels.mainWindowShowsAccount = d_.mainWindowShowsAccount;
    panels_ = std::make_unique<AccountPanels>(std::move(panels));
    d_.manager.setBringToFront([this] { panels_->bringToFront(); });
}

LiveAccountService::~LiveAccountService()
{
    d_.manager.setBringToFront({});
    panels_.reset();
}

bool LiveAccountService::handleCallbackURL(const QUrl& url)
{
    return d_.manager.handleAuthCallbackURL(url);
}

void LiveAccountService::showAccountWindow(const std::optional<AccountAuthLaunchIntent>& intent)
{
    panels_->showCentralSignIn(intent);
}

QQuickWindow* LiveAccountService::accountWindow() const
{
    return panels_->centralSignIn();
}

}  // namespace ploxen
