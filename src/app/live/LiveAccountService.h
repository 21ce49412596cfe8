#pragma once

// The account in the running application: the shared account manager (session restore at launch,
// the sign-in callback URLs) and its windows: the account popover and the feedback form at the
// tray icon, and the central sign-in panel that a sign-in launch request opens.

#include "account/AccountAuthLaunchIntent.h"
#include "platform/NotificationCenter.h"

#include <QObject>
#include <QRect>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class QQuickWindow;

namespace ploxen {

class AccountPanels;
class AuthManager;
class FeedbackManager;

class LiveAccountService final : public QObject {
    Q_OBJECT
public:
    struct Dependencies {
        AuthManager& manager;
        NotificationCenter& notifications;
        // The automation switch: a launch request's provider then starts without a click.
        std::function<bool()> automationEnabled = [] { return false; };
        // The tray icon's place on screen; none without a tray (the pointer stands in).
        std::function<std::optional<QRect>()> trayIcon = [] { return std::nullopt; };
        std::function<std::optional<QString>()> lastTranscript = [] { return std::nullopt; };
        // The live feedback store when null.
        FeedbackManager* feedback = nullptr;
        // While the main window shows, its own layers answer the account requests.
        std::function<bool()> mainWindowShowsAccount = [] { return false; };
    };

    explicit LiveAccountService(Dependencies dependencies);
    ~LiveAccountService() override;

    AuthManager& manager() { return d_.manager; }
    AccountPanels& panels() { return *panels_; }
    // A sign-in callback URL is consumed here.
    bool handleCallbackURL(const QUrl& url);
    // Opens the central sign-in window with a fresh form (the request applied once).
    void showAccountWindow(const std::optional<AccountAuthLaunchIntent>& intent);
    QQuickWindow* accountWindow() const;

private:
    Dependencies d_;
    std::unique_ptr<AccountPanels> panels_;
};

}  // namespace ploxen
