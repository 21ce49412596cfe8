#include "app/live/LiveAccountService.h"

#include "account/AuthManager.h"
#include "platform/Log.h"
#include "records/AppNotifications.h"
#include "ui/account/AccountPopoverModel.h"
#include "ui/account/AccountViews.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>

namespace ploxen {

LiveAccountService::LiveAccountService(Dependencies dependencies)
    : d_(std::move(dependencies))
{
    d_.manager.setBringToFront([this] { bringToFront(); });
    showToken_ = d_.notifications.addObserver(
        QString(AppNotifications::tuskelShowCentralAccountAuth), nullptr,
        [this](const Notification& notification) {
            const auto intent = AccountAuthLaunchIntent::fromUserInfo(
                notification.userInfo.isEmpty() ? std::nullopt : std::optional<QVariantMap>(notification.userInfo));
            showAccountWindow(intent);
        },
        this);
}

LiveAccountService::~LiveAccountService()
{
    d_.manager.setBringToFront({});
    window_.reset();
    model_.reset();
}

bool LiveAccountService::handleCallbackURL(const QUrl& url)
{
    return d_.manager.handleAuthCallbackURL(url);
}

void LiveAccountService::bringToFront()
{
    if (window_ && window_->isVisible()) {
        window_->raise();
        window_->requestActivate();
    }
}

void LiveAccountService::showAccountWindow(const std::optional<AccountAuthLaunchIntent>& intent)
{
    if (!engine_)
        engine_ = std::make_unique<QQmlEngine>();
    window_.reset();
    AccountPopoverModel::Options options;
    options.showsAnchorTail = false;
    options.showsBrandLogo = true;
    options.launchIntent = intent;
    options.startsLaunchProviderAtOnce = d_.automationEnabled();
    options.bringToFront = [this] { bringToFront(); };
    model_ = std::make_unique<AccountPopoverModel>(d_.manager, d_.notifications, std::move(options));
    QQmlComponent component(engine_.get(), AccountViews::windowUrl(), QQmlComponent::PreferSynchronous);
    std::unique_ptr<QObject> object(component.createWithInitialProperties({{QStringLiteral("popover"), QVariant::fromValue<QObject*>(model_.get())}}));
    auto* window = qobject_cast<QQuickWindow*>(object.get());
    if (!window) {
        LogLine("[Tuskel]", QStringLiteral("❌"), LogLevel::Error)
            .text(QStringLiteral("Account window could not be created: ") + component.errorString().trimmed());
        return;
    }
    object.release();
    window_.reset(window);
    window_->show();
    bringToFront();
}

}  // namespace ploxen
