#pragma once

// The summary workspace window: one fixed 800 x 900 window whose content is the workspace page, a
// web view served from the application's resources over the "summary-workspace" scheme. It shows
// one document at a time, keeps the last 16 for reopening, and forgets everything when the account
// changes (the view, its off-the-record profile and its bridge are then made anew). Only the page
// of the current view may talk to it; links open in the user's applications only when they are
// http(s) with a host or mailto. Main thread only.
//
// The view itself runs in a process of its own, `ploxen-workspace` (ui/workspace/host), started
// with the first document or prewarm and ended once the window has been hidden for the release
// delay: the web engine cannot be shut down inside a process, and in this one it kept about 70 MB
// after its last page had gone. This object keeps everything the application relies on (the
// documents, their owners and handlers, the archive, the checks of what the page posts) and tells
// the view what to show (SummaryWorkspaceViewProtocol.h). A view process that ends unasked is
// started again by the next show.

#include "platform/NotificationCenter.h"
#include "records/EditorDocumentExportPayload.h"
#include "research/SummaryWorkspaceDocument.h"
#include "research/SummaryWorkspacePagePayload.h"
#include "research/SummaryWorkspaceSurface.h"
#include "settings/AccountDataScope.h"

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QRect>
#include <QTimer>
#include <QUrl>

#include <chrono>

#include <functional>
#include <memory>
#include <optional>

class QProcess;

namespace ploxen {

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
        // did not come): then the view's process ends, and the web engine's with it. The next
        // show starts it again.
        std::chrono::milliseconds releaseDelay = std::chrono::seconds(20);
        // Receives what the view's process writes to its standard error, a line at a time; unset,
        // it goes to this process's standard error.
        std::function<void(const QByteArray&)> viewDiagnostics;
        // Where the window goes: the usable area of the screen under the pointer, below the strip
        // the pill keeps at the top (also while a hidden pill has given it back). Unset, that of
        // the application's top-of-screen layout; none: the view's own screen area.
        std::function<std::optional<QRect>()> placementArea;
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
    // The view's program: `ploxen-workspace` beside the application's executable, else where the
    // build put it.
    static QString defaultViewProgram();

    // What the view reports (SummaryWorkspaceViewProtocol.h): its process's lines arrive here, and
    // a test may report as it would.
    void receiveFromView(const QJsonObject& event);

    // Inspection.
    // The view's process runs (none while the page is let go at rest).
    bool hasView() const;
    qint64 viewProcessId() const;
    // How many view processes were started so far.
    int viewStarts() const { return viewStarts_; }
    bool windowVisible() const { return windowVisible_; }
    QString windowTitle() const { return title_; }
    bool bridgeReady() const { return bridgeReady_; }
    bool hasLoadedPage() const { return hasLoadedPage_; }
    bool showsFallback() const { return showsFallback_; }
    int fallbackLoadCount() const { return fallbackLoads_; }
    int refusedNavigationCount() const { return refusedNavigations_; }
    int archivedCount() const { return int(archivedOrder_.size()); }
    std::optional<SummaryWorkspaceDocumentPayload> currentDocument() const { return currentDocument_; }
    // Runs a script in the current page and reports its result (tests look at the page this way).
    void evaluate(const QString& script, std::function<void(const QVariant&)> done);

private:
    struct Archived {
        AccountDataLease owner;
        SummaryWorkspaceDocumentPayload document;
        QString title;
        ActionHandler actionHandler;
        EditorDocumentExportPayload fallbackExportPayload;
    };

    bool passesOwnerCheck(const std::optional<AccountDataLease>& lease) const;
    void ensureView();
    void send(const QJsonObject& command);
    void readViewOutput();
    void viewEnded();
    void scheduleRelease();
    void releaseView();
    void discardView();
    void loadWorkspacePageIfNeeded();
    void showWindow();
    // "show", with the area the window goes in.
    QJsonObject showCommand() const;
    void applyCurrentPresentationIfPossible();
    void handleMessage(const QJsonValue& body);
    void handleAction(const SummaryWorkspaceActionMessage& message);
    void handleOpenURL(const SummaryWorkspaceOpenURLMessage& message);
    void onNavigationFinished();
    void onNavigationFailed(const QUrl& url, const QString& error);
    void onNavigationRefused(const QUrl& url);
    void onScriptFinished(int token, const QVariant& result);
    void loadFallbackErrorPage(const QString& message);
    void clearAccountContent();
    void setTitle(const QString& title);
    void script(const char* op, const QString& script, std::function<void(const QVariant&)> done);

    Services services_;
    QProcess* view_ = nullptr;
    // Counts the views: what a script's answer or a page's message comes back to.
    int viewGeneration_ = 0;
    int viewStarts_ = 0;
    bool windowVisible_ = false;
    QString title_;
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
