#pragma once

// The account's windows in the running application: the account popover at the tray (tail, no
// logo), the central sign-in panel a sign-in launch request opens (logo, no tail, the request
// applied once), and the feedback form at the tray. Each showing starts with a fresh form.
//
// While the main window is hidden it answers the account notifications as the main window does:
// "tuskelShowAccountAuth" opens the popover, "tuskelShowCentralAccountAuth" closes it and opens
// the central panel with the request, "tuskelAuthDidComplete" closes both. Main thread only.

#include "account/AccountAuthLaunchIntent.h"
#include "platform/NotificationCenter.h"
#include "ui/account/TrayPopoverPlacement.h"

#include <QObject>
#include <QPoint>
#include <QRect>

#include <functional>
#include <memory>
#include <optional>

class QQmlEngine;
class QQuickWindow;

namespace ploxen {

class AccountPopoverModel;
class AuthManager;
class FeedbackFormModel;
class FeedbackManager;

class AccountPanels final : public QObject {
    Q_OBJECT
public:
    struct Dependencies {
        AuthManager& manager;
        NotificationCenter& notifications;
        FeedbackManager& feedback;
        // The tray icon's place on screen; none when there is no tray.
        std::function<std::optional<QRect>()> trayIcon = [] { return std::nullopt; };
        std::function<QPoint()> pointer;
        // The available area of the screen holding a point.
        std::function<QRect(QPoint)> screenArea;
        // The last dictation's text, offered to go with the feedback.
        std::function<std::optional<QString>()> lastTranscript = [] { return std::nullopt; };
        // Where the backend is configured, for the hint shown while none is.
        QString backendConfigFile;
        // The automation switch: a launch request's provider then starts without a click.
        std::function<bool()> automationEnabled = [] { return false; };
        // While the main window shows, it answers the account requests with layers of its own.
        std::function<bool()> mainWindowShowsAccount = [] { return false; };
    };

    explicit AccountPanels(Dependencies dependencies, QObject* parent = nullptr);
    ~AccountPanels() override;

    void showAccountPopover();
    void showCentralSignIn(const std::optional<AccountAuthLaunchIntent>& intent);
    void showFeedbackForm();
    void closeAccountSurfaces();
    // Raises whichever account window shows (the window manager may refuse).
    void bringToFront();

    QQuickWindow* accountPopover() const { return popover_.get(); }
    QQuickWindow* centralSignIn() const { return central_.get(); }
    QQuickWindow* feedbackForm() const { return feedbackWindow_.get(); }
    // Where the last popover at the tray was put.
    std::optional<TrayPopoverPlacement> lastPlacement() const { return lastPlacement_; }

private:
    std::unique_ptr<QQuickWindow> makeWindow(const QUrl& url, const char* property, QObject* model);
    TrayPopoverPlacement placeAtTray(QQuickWindow& window);
    std::unique_ptr<AccountPopoverModel> makePopoverModel(bool atTray, const std::optional<AccountAuthLaunchIntent>& intent);
    void letGoOnceClosed(QQuickWindow* window);
    void letGoIfClosed(QQuickWindow* window);

    Dependencies d_;
    std::unique_ptr<QQmlEngine> engine_;
    std::unique_ptr<AccountPopoverModel> popoverModel_;
    std::unique_ptr<QQuickWindow> popover_;
    std::unique_ptr<AccountPopoverModel> centralModel_;
    std::unique_ptr<QQuickWindow> central_;
    std::unique_ptr<FeedbackFormModel> feedbackModel_;
    std::unique_ptr<QQuickWindow> feedbackWindow_;
    std::optional<TrayPopoverPlacement> lastPlacement_;
    NotificationCenter::Token showToken_;
    NotificationCenter::Token centralToken_;
    NotificationCenter::Token completeToken_;
};

}  // namespace ploxen
