#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

namespace ploxen {

class NotificationCenter;
class QAAutomationRequestHandler;
class Scheduler;

// What the URL entry needs from the application delegate.
class AppURLRouterHost {
public:
    virtual ~AppURLRouterHost() = default;
    // The sign-in callback router: true when `url` is the browser's return from a social or
    // e-mail sign-in (it is then consumed, whatever else it looks like).
    virtual bool handleSocialAuthCallbackURL(const QUrl& url) = 0;
    // Brings the main window forward in its standard presentation.
    virtual void openSettings() = 0;
};

// Routes each application URL to exactly one consumer, first match wins: the sign-in callback,
// the automation recording action, agent command, audio-fixture dictation and text dictation
// (each only with the launch's automation token), then the sign-in launch intent. A URL nothing accepts is dropped with a log line that names its
// host and path, never its query (which may carry dictated text). Main thread only; one URL at a
// time, in arrival order.
class AppURLRouter final : public QObject {
    Q_OBJECT
public:
    // Delay between bringing the main window forward and asking it for the sign-in overlay.
    static constexpr double kAccountAuthOverlayDelaySeconds = 0.05;

    AppURLRouter(AppURLRouterHost& host, QAAutomationRequestHandler& automation, Scheduler& scheduler,
                 NotificationCenter& notifications, QObject* parent = nullptr);
    ~AppURLRouter() override;

    // A URL as it arrives from outside (a later launch's argument, the URL socket): refused with a
    // log line when it is not a URL; otherwise logged and routed on a later turn of the main loop.
    void handleIncomingURLEvent(const QString& text);
    void handleIncomingURLEvent(const QUrl& url);
    // Routes one URL now.
    void handleIncomingAppURL(const QUrl& url);

private:
    // False, with a log line, for an automation URL without this launch's token.
    bool admitsAutomationURL(const QUrl& url);

    AppURLRouterHost& host_;
    QAAutomationRequestHandler& automation_;
    Scheduler& scheduler_;
    NotificationCenter& notifications_;
};

}  // namespace ploxen
