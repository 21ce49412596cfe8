#pragma once

// The summary workspace's view, in a process of its own (`ploxen-workspace`): the window, its web
// view and off-the-record profile, the "summary-workspace" scheme and the page's bridge. It does
// what the application's window controller asks and reports what the window and the page do; it
// reads nothing the page posts, it passes it on. The web engine lives and ends with this process,
// so the application gives all of it back by ending the process. Main thread only.

#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QRect>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class QQmlEngine;
class QQuickWindow;
class QQuickWebEngineProfile;

namespace ploxen {

class SummaryWorkspaceSchemeAdapter;

// The page's only way in: it posts each message here through the web channel.
class SummaryWorkspaceBridge final : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    Q_INVOKABLE void post(const QJsonValue& body) { Q_EMIT posted(body); }
Q_SIGNALS:
    void posted(const QJsonValue& body);
};

// The scheme, sandbox and accessibility set-up the web engine reads when it starts: before the
// application object and the first profile.
void prepareSummaryWorkspaceWebEngine();

class SummaryWorkspaceViewHost final : public QObject {
    Q_OBJECT
public:
    using Send = std::function<void(const QJsonObject& event)>;

    SummaryWorkspaceViewHost(QString resourcesDirectory, Send send);
    ~SummaryWorkspaceViewHost() override;

    // Builds the window; on failure reports "viewFailed" and builds nothing.
    void build();
    void handle(const QJsonObject& command);

private Q_SLOTS:
    void onNavigationFinished(const QUrl& url);
    void onNavigationFailed(const QUrl& url, const QString& error);
    void onNavigationRefused(const QUrl& url);
    void onScriptFinished(int token, const QVariant& result);

private:
    void loadPage();
    // In `area` when the application gave one (the screen's usable area below the pill's strip),
    // else in the usable area of the screen under the pointer.
    void showWindow(std::optional<QRect> area, bool takesTheKeyboard);
    void centerWindowOnActiveScreen(std::optional<QRect> area);
    void release();

    QString resourcesDirectory_;
    Send send_;
    std::unique_ptr<SummaryWorkspaceSchemeAdapter> scheme_;
    std::unique_ptr<QQmlEngine> engine_;
    QQuickWindow* window_ = nullptr;
    QQuickWebEngineProfile* profile_ = nullptr;
};

}  // namespace ploxen
