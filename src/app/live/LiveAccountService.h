#pragma once

// The account in the running application: the shared account manager (session restore at launch,
// the sign-in callback URLs), and the central sign-in window that a sign-in launch request opens.

#include "account/AccountAuthLaunchIntent.h"
#include "platform/NotificationCenter.h"

#include <QObject>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class QQmlEngine;
class QQuickWindow;

namespace ploxen {

class AccountPopoverModel;
class AuthManager;

class LiveAccountService final : public QObject {
    Q_OBJECT
public:
    struct Dependencies {
        AuthManager& manager;
        NotificationCenter& notifications;
        // The automation switch: a launch request's provider then starts without a click.
        std::function<bool()> automationEnabled = [] { return false; };
    };

    explicit LiveAccountService(Dependencies dependencies);
    ~LiveAccountService() override;

    AuthManager& manager() { return d_.manager; }
    // A sign-in callback URL is consumed here.
    bool handleCallbackURL(const QUrl& url);
    // Opens the central sign-in window with a fresh form (the request applied once).
    void showAccountWindow(const std::optional<AccountAuthLaunchIntent>& intent);
    QQuickWindow* accountWindow() const { return window_.get(); }

private:
    void bringToFront();

    Dependencies d_;
    NotificationCenter::Token showToken_;
    std::unique_ptr<QQmlEngine> engine_;
    std::unique_ptr<AccountPopoverModel> model_;
    std::unique_ptr<QQuickWindow> window_;
};

}  // namespace ploxen
