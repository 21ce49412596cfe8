#pragma once

// The summary workspace window: one fixed 800 x 900 window whose content is the workspace page, a
// web view served from the application's resources over the "summary-workspace" scheme. It shows
// one document at a time, keeps the last 16 for reopening, and forgets everything when the account
// changes (the view, its off-the-record profile and its bridge are then made anew). Only the page
// of the current view may talk to it; links open in the user's applications only when they are
// http(s) with a host or mailto. Main thread only.

#include "platform/NotificationCenter.h"
#include "records/EditorDocumentExportPayload.h"
#include "research/SummaryWorkspaceDocument.h"
#include "research/SummaryWorkspacePagePayload.h"
#include "research/SummaryWorkspaceSurface.h"
#include "settings/AccountDataScope.h"

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <chrono>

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

// The scheme and sandbox set-up the web engine reads when it starts: before the first profile,
// with or without the application object. The window calls it itself; calling it again is harmless.
void prepareSummaryWorkspaceWebEngine();

class SummaryWorkspaceWindowController final : public QObject, public SummaryWorkspaceSurface {
    Q_OBJECT
public:
    using ActionHandler = SummaryWorkspaceSurface::ActionHandler;

    struct Services {
        AccountDataScope* accountScope = nullptr;  // required
        // Opens an accepted link in the user's application for its scheme.
        std::function<void(const QUrl&)> openExternalURL;
        QString resourcesDirectory = QStringLiteral(":/SummaryWorkspace");
        // How long a hidden window keeps its page (after a close, or a load ahead of a show that
        // did not come): then the page and its profile go, and the web engine's processes end
        // with them. The next show builds them again.
        std::chrono::milliseconds releaseDelay = std::chrono::seconds(20);
    };

    static constexpr int archivedDocumentLimit = 16;

    explicit SummaryWorkspaceWindowController(Services services);
    ~SummaryWorkspaceWindowController() override;

    void prewarm() override;
    QUuid showSummary(const SummaryWorkspaceDocument& document, const EditorDocumentExportPayload& fallbackExport,
                      const std::optional<AccountDataLease>& owner, ActionHandler onAction) override;
    void closeSummary() override;
    bool reopenDocument(const QUuid& id) override;

    // The URL a link message may open: http or https with a host, or mailto keeping only its
    // to, cc, bcc, subject and body (other parameters can make mail clients attach local files).
    static std::optional<QUrl> validatedExternalURL(const QString& text);
    static QString fallbackPageHtml(const QString& message, const QString& title, const QString& metaLine, const QString& body);

    // Inspection.
    // None while the page is let go at rest.
    QQuickWindow* window() const { return window_; }
    bool bridgeReady() const { return bridgeReady_; }
    bool hasLoadedPage() const { return hasLoadedPage_; }
    bool showsFallback() const { return showsFallback_; }
    int fallbackLoadCount() const { return fallbackLoads_; }
    int refusedNavigationCount() const { return refusedNavigations_; }
    int archivedCount() const { return int(archivedOrder_.size()); }
    std::optional<SummaryWorkspaceDocumentPayload> currentDocument() const { return currentDocument_; }
    // Runs a script in the current page and reports its result (tests look at the page this way).
    void evaluate(const QString& script, std::function<void(const QVariant&)> done);

private Q_SLOTS:
    void onNavigationFinished(const QUrl& url);
    void onNavigationFailed(const QUrl& url, const QString& error);
    void onNavigationRefused(const QUrl& url);
    void onScriptFinished(int token, const QVariant& result);

private:
    struct Archived {
        AccountDataLease owner;
        SummaryWorkspaceDocumentPayload document;
        QString title;
        ActionHandler actionHandler;
        EditorDocumentExportPayload fallbackExportPayload;
    };

    bool passesOwnerCheck(const std::optional<AccountDataLease>& lease) const;
    void buildView();
    void ensureView();
    void scheduleRelease();
    void releaseView();
    void discardView();
    void loadWorkspacePageIfNeeded();
    void showWindow();
    void centerWindowOnActiveScreen();
    void applyCurrentPresentationIfPossible();
    void handleMessage(SummaryWorkspaceBridge* from, const QJsonValue& body);
    void handleAction(const SummaryWorkspaceActionMessage& message);
    void handleOpenURL(const SummaryWorkspaceOpenURLMessage& message);
    void loadFallbackErrorPage(const QString& message);
    void clearAccountContent();
    void setTitle(const QString& title);
    void run(const QString& script, std::function<void(const QVariant&)> done);

    Services services_;
    std::unique_ptr<SummaryWorkspaceSchemeAdapter> scheme_;
    std::unique_ptr<QQmlEngine> engine_;
    QQuickWindow* window_ = nullptr;
    QQuickWebEngineProfile* profile_ = nullptr;
    SummaryWorkspaceBridge* bridge_ = nullptr;
    bool bridgeReady_ = false;
    bool hasLoadedPage_ = false;
    bool loadingPage_ = false;
    bool showsFallback_ = false;
    int fallbackLoads_ = 0;
    int refusedNavigations_ = 0;
    std::optional<SummaryWorkspaceDocumentPayload> currentDocument_;
    std::optional<AccountDataLease> currentOwner_;
    ActionHandler actionHandler_;
    std::optional<EditorDocumentExportPayload> fallbackExportPayload_;
    QHash<QUuid, Archived> archived_;
    QList<QUuid> archivedOrder_;
    int nextScriptToken_ = 0;
    QHash<int, std::function<void(const QVariant&)>> pendingScripts_;
    NotificationCenter::Token accountObserver_;
    QTimer releaseTimer_;
};

}  // namespace ploxen
