#include "ui/workspace/SummaryWorkspaceWindowController.h"

#include "platform/Log.h"
#include "research/SummaryWorkspaceAssetScheme.h"
#include "research/SummaryWorkspaceEntryPoint.h"
#include "ui/theme/PloxenQml.h"

#include <QBuffer>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJSValue>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QScreen>
#include <QUrlQuery>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>
#include <QtWebEngineQuick/QQuickWebEngineProfile>

#include <algorithm>

#include <unistd.h>

namespace ploxen {

namespace {

const QString defaultTitle = QStringLiteral("Summary Workspace");
const QString pageURL = QStringLiteral("summary-workspace://app/summary-workspace.html");
// The fallback page is served from memory under the scheme: a page given as a string would fail
// above 2 MB, and a failing fallback must not try to show itself again.
const QString fallbackPath = QStringLiteral("/.fallback");

LogLine workspaceLog(LogLevel level)
{
    return LogLine(QStringLiteral("[SummaryWorkspace]"), level == LogLevel::Error ? QStringLiteral("❌") : QStringLiteral("🪟"), level);
}

QString escapeHtml(const QString& text)
{
    QString escaped = text;
    escaped.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    escaped.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    escaped.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    escaped.replace(QLatin1Char('"'), QStringLiteral("&quot;"));
    return escaped;
}

// Qt 6.4's web engine module warns, as its types are registered with the first view, that
// "QWebEngineCertificateError is neither a QObject, nor default- and copy-constructible" (and so
// for two more of its types): a fault of the module's own registration that nothing here uses or
// can mend. The lines are dropped while the view is built; every other message passes on.
class QuietWebEngineTypeWarnings {
public:
    QuietWebEngineTypeWarnings() { previous() = qInstallMessageHandler(&filter); }
    ~QuietWebEngineTypeWarnings() { qInstallMessageHandler(previous()); }
    QuietWebEngineTypeWarnings(const QuietWebEngineTypeWarnings&) = delete;
    QuietWebEngineTypeWarnings& operator=(const QuietWebEngineTypeWarnings&) = delete;

private:
    static QtMessageHandler& previous()
    {
        static QtMessageHandler handler = nullptr;
        return handler;
    }
    static void filter(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        if (type == QtWarningMsg && message.startsWith(QLatin1String("QWebEngine"))
            && message.contains(QLatin1String("is neither a QObject, nor default- and copy-constructible")))
            return;
        if (QtMessageHandler next = previous())
            next(type, context, message);
    }
};

}  // namespace

// Serves the page folder, and the fallback page the window last wrote, to the web engine.
class SummaryWorkspaceSchemeAdapter final : public QWebEngineUrlSchemeHandler {
public:
    explicit SummaryWorkspaceSchemeAdapter(const QString& folder) : files_(folder) {}

    QByteArray fallbackHtml;

    void requestStarted(QWebEngineUrlRequestJob* job) override
    {
        if (job->requestUrl().path() == fallbackPath) {
            reply(job, "text/html", fallbackHtml);
            return;
        }
        const auto served = files_.serve(job->requestUrl());
        if (const auto* asset = std::get_if<SummaryWorkspaceAsset>(&served)) {
            reply(job, asset->mimeType, asset->bytes);
            return;
        }
        const auto& error = std::get<SummaryWorkspaceAssetError>(served);
        workspaceLog(LogLevel::Error).text(error.description);
        job->fail(error.code == 2 ? QWebEngineUrlRequestJob::RequestDenied
                  : error.code == 3 ? QWebEngineUrlRequestJob::UrlNotFound
                                    : QWebEngineUrlRequestJob::RequestFailed);
    }

private:
    static void reply(QWebEngineUrlRequestJob* job, const QByteArray& mimeType, const QByteArray& bytes)
    {
        auto* buffer = new QBuffer(job);
        buffer->setData(bytes);
        buffer->open(QIODevice::ReadOnly);
        job->reply(mimeType, buffer);
    }

    SummaryWorkspaceURLSchemeHandler files_;
};

void prepareSummaryWorkspaceWebEngine()
{
    // The web engine reads its schemes when it starts, with the first profile; a second
    // registration would only warn.
    if (QWebEngineUrlScheme::schemeByName("summary-workspace").name().isEmpty()) {
        QWebEngineUrlScheme scheme("summary-workspace");
        scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
        scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::LocalScheme);
        QWebEngineUrlScheme::registerScheme(scheme);
    }
    // Chromium refuses to start its sandbox as root; everyone else keeps it.
    if (::geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

SummaryWorkspaceWindowController::SummaryWorkspaceWindowController(Services services)
    : services_(std::move(services)),
      scheme_(std::make_unique<SummaryWorkspaceSchemeAdapter>(services_.resourcesDirectory))
{
    prepareSummaryWorkspaceWebEngine();
    releaseTimer_.setSingleShot(true);
    releaseTimer_.setInterval(services_.releaseDelay);
    connect(&releaseTimer_, &QTimer::timeout, this, &SummaryWorkspaceWindowController::releaseView);
    buildView();
    accountObserver_ = services_.accountScope->notificationCenter().addObserver(
        AccountDataScope::kAccountDataDidChange, services_.accountScope, [this](const Notification&) { clearAccountContent(); }, this);
}

SummaryWorkspaceWindowController::~SummaryWorkspaceWindowController()
{
    // Requests still on their way must not reach the scheme handler, which goes with this object.
    if (window_)
        QMetaObject::invokeMethod(window_, "stopLoading");
    if (profile_)
        profile_->removeAllUrlSchemeHandlers();
    delete std::exchange(window_, nullptr);
    delete std::exchange(profile_, nullptr);
}

void SummaryWorkspaceWindowController::buildView()
{
    if (!engine_) {
        engine_ = std::make_unique<QQmlEngine>();
        PloxenQml::prepareEngine(*engine_);
    }
    profile_ = new QQuickWebEngineProfile();  // off the record: nothing survives the view
    profile_->installUrlSchemeHandler("summary-workspace", scheme_.get());
    bridge_ = new SummaryWorkspaceBridge(profile_);
    connect(bridge_, &SummaryWorkspaceBridge::posted, this,
            [this, from = bridge_](const QJsonValue& body) { handleMessage(from, body); });

    QObject* made = nullptr;
    QString error;
    {
        const QuietWebEngineTypeWarnings quiet;
        QQmlComponent component(engine_.get(), QUrl(QStringLiteral("qrc:/qml/workspace/SummaryWorkspaceWindow.qml")),
                                QQmlComponent::PreferSynchronous);
        made = component.createWithInitialProperties({{QStringLiteral("profile"), QVariant::fromValue<QObject*>(profile_)},
                                                      {QStringLiteral("bridge"), QVariant::fromValue<QObject*>(bridge_)}});
        error = component.errorString().trimmed();
    }
    window_ = qobject_cast<QQuickWindow*>(made);
    if (!window_) {
        delete made;
        workspaceLog(LogLevel::Error).text(QStringLiteral("Summary workspace window could not be built")).kv(QStringLiteral("error"), error);
        return;
    }
    window_->setTitle(defaultTitle);
    connect(window_, &QWindow::visibleChanged, this, [this](bool visible) {
        if (visible)
            releaseTimer_.stop();
        else
            scheduleRelease();
    });
    connect(window_, SIGNAL(navigationFinished(QUrl)), this, SLOT(onNavigationFinished(QUrl)));
    connect(window_, SIGNAL(navigationFailed(QUrl,QString)), this, SLOT(onNavigationFailed(QUrl,QString)));
    connect(window_, SIGNAL(navigationRefused(QUrl)), this, SLOT(onNavigationRefused(QUrl)));
    connect(window_, SIGNAL(scriptFinished(int,QVariant)), this, SLOT(onScriptFinished(int,QVariant)));
}

bool SummaryWorkspaceWindowController::passesOwnerCheck(const std::optional<AccountDataLease>& lease) const
{
    return lease && lease->accountID && services_.accountScope->isCurrent(*lease);
}

void SummaryWorkspaceWindowController::ensureView()
{
    if (!window_)
        buildView();
}

void SummaryWorkspaceWindowController::scheduleRelease()
{
    if (window_ && !window_->isVisible())
        releaseTimer_.start();
}

void SummaryWorkspaceWindowController::releaseView()
{
    if (!window_ || window_->isVisible())
        return;
    discardView();
    // The engine keeps the compiled window and the web engine's types: made again with the view.
    engine_.reset();
    workspaceLog(LogLevel::Info).text(QStringLiteral("Summary workspace page let go at rest"));
}

// The view goes before its profile: left for later, a script result it still had coming could
// arrive after the engine it reports to. The documents stay; the next show builds a view again.
void SummaryWorkspaceWindowController::discardView()
{
    pendingScripts_.clear();
    if (window_) {
        window_->hide();
        QMetaObject::invokeMethod(window_, "stopLoading");
        delete std::exchange(window_, nullptr);
    }
    if (profile_) {
        profile_->removeAllUrlSchemeHandlers();
        delete std::exchange(profile_, nullptr);
        bridge_ = nullptr;
    }
    releaseTimer_.stop();
    bridgeReady_ = false;
    hasLoadedPage_ = false;
    loadingPage_ = false;
    showsFallback_ = false;
}

void SummaryWorkspaceWindowController::prewarm()
{
    ensureView();
    loadWorkspacePageIfNeeded();
    // Loaded ahead of a show that may not come: let go like a closed window.
    scheduleRelease();
}

void SummaryWorkspaceWindowController::loadWorkspacePageIfNeeded()
{
    if (!window_ || hasLoadedPage_ || loadingPage_)
        return;
    const QFileInfo folder(services_.resourcesDirectory);
    if (!folder.exists()) {
        workspaceLog(LogLevel::Error).text(QStringLiteral("Summary workspace resources directory missing from app bundle"));
        loadFallbackErrorPage(QStringLiteral("Summary workspace resources are missing from the app bundle."));
        return;
    }
    const QString page = QDir(services_.resourcesDirectory).filePath(QStringLiteral("summary-workspace.html"));
    if (!QFileInfo::exists(page)) {
        workspaceLog(LogLevel::Error).text(QStringLiteral("Summary workspace HTML missing at ") + page);
        loadFallbackErrorPage(QStringLiteral("summary-workspace.html was not found inside the app bundle."));
        return;
    }
    bridgeReady_ = false;
    showsFallback_ = false;
    loadingPage_ = true;
    QMetaObject::invokeMethod(window_, "loadUrl", Q_ARG(QVariant, QVariant(QUrl(pageURL))));
}

QUuid SummaryWorkspaceWindowController::showSummary(const SummaryWorkspaceDocument& document, const EditorDocumentExportPayload& fallbackExport,
                                                    const std::optional<AccountDataLease>& owner, ActionHandler onAction)
{
    const AccountDataLease lease = owner.value_or(services_.accountScope->current());
    if (!passesOwnerCheck(lease) || document.markdown.trimmed().isEmpty())
        return document.id;
    const SummaryWorkspaceDocumentPayload payload = makeDocumentPayload(document);
    const bool alreadyShown = currentDocument_ == payload;
    const QString title = document.title.isEmpty() ? defaultTitle : document.title;

    archived_.insert(document.id, Archived{lease, payload, title, onAction, fallbackExport});
    archivedOrder_.removeAll(document.id);
    archivedOrder_.append(document.id);
    while (archivedOrder_.size() > archivedDocumentLimit)
        archived_.remove(archivedOrder_.takeFirst());

    currentDocument_ = payload;
    currentOwner_ = lease;
    actionHandler_ = std::move(onAction);
    fallbackExportPayload_ = fallbackExport;
    ensureView();
    setTitle(title);
    if (alreadyShown && !showsFallback_ && hasLoadedPage_) {
        centerWindowOnActiveScreen();
        if (window_) {
            window_->show();
            window_->raise();
            window_->requestActivate();
        }
    } else {
        // A new document gets the workspace page again even after a fallback page: the fallback
        // would otherwise keep the old body under the new title.
        if (showsFallback_)
            hasLoadedPage_ = false;
        showWindow();
    }
    return document.id;
}

void SummaryWorkspaceWindowController::showWindow()
{
    if (!passesOwnerCheck(currentOwner_))
        return;
    ensureView();
    if (!window_)
        return;
    loadWorkspacePageIfNeeded();
    applyCurrentPresentationIfPossible();
    centerWindowOnActiveScreen();
    window_->show();
    // Once shown, the window manager's frame is known: placed again, the title bar stays on screen.
    centerWindowOnActiveScreen();
    window_->raise();
    window_->requestActivate();
}

void SummaryWorkspaceWindowController::centerWindowOnActiveScreen()
{
    if (!window_)
        return;
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = window_->screen() ? window_->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // The window is 800 x 900 where that fits. On a smaller screen it takes what there is and
    // stays inside it, its title bar included: centred, a 900-high window would hang over the top
    // edge of a 768- or 800-high screen, and the user could neither read its top nor move it.
    const QRect area = screen->availableGeometry();
    // Until the window manager has framed the window its frame is unknown: room for a title bar
    // and a border is kept instead.
    const QMargins frame = window_->frameMargins().isNull() ? QMargins(2, 32, 2, 2) : window_->frameMargins();
    const QSize size(std::min(800, area.width() - frame.left() - frame.right()), std::min(900, area.height() - frame.top() - frame.bottom()));
    window_->setMinimumSize(size);
    window_->setMaximumSize(size);
    window_->resize(size);
    const int x = std::max(area.left() + frame.left(), area.center().x() - size.width() / 2);
    const int y = std::max(area.top() + frame.top(), area.center().y() - size.height() / 2);
    window_->setPosition(x, y);
}

void SummaryWorkspaceWindowController::applyCurrentPresentationIfPossible()
{
    if (!passesOwnerCheck(currentOwner_) || !hasLoadedPage_ || !bridgeReady_ || !currentDocument_)
        return;
    const QPointer<QQuickWindow> view = window_;
    const std::optional<AccountDataLease> owner = currentOwner_;
    run(presentationScript(*currentDocument_), [this, view, owner](const QVariant& result) {
        if (view != window_ || currentOwner_ != owner || !passesOwnerCheck(currentOwner_))
            return;
        const QVariantMap map = result.toMap();
        if (map.value(QStringLiteral("ok")).toBool()) {
            workspaceLog(LogLevel::Info).text(QStringLiteral("Summary workspace page shows the document")).kv(QStringLiteral("kind"), currentDocument_ ? currentDocument_->kind : QString());
            return;
        }
        workspaceLog(LogLevel::Error).text(QStringLiteral("Summary workspace bridge apply failed: ") + map.value(QStringLiteral("error")).toString());
        loadFallbackErrorPage(QStringLiteral("The summary workspace bridge failed to initialize. Showing a safe fallback view instead."));
    });
}

void SummaryWorkspaceWindowController::run(const QString& script, std::function<void(const QVariant&)> done)
{
    if (!window_)
        return;
    const int token = ++nextScriptToken_;
    pendingScripts_.insert(token, std::move(done));
    QMetaObject::invokeMethod(window_, "run", Q_ARG(QVariant, token), Q_ARG(QVariant, script));
}

void SummaryWorkspaceWindowController::evaluate(const QString& script, std::function<void(const QVariant&)> done)
{
    if (!window_)
        return;
    const int token = ++nextScriptToken_;
    pendingScripts_.insert(token, std::move(done));
    QMetaObject::invokeMethod(window_, "evaluate", Q_ARG(QVariant, token), Q_ARG(QVariant, script));
}

void SummaryWorkspaceWindowController::onScriptFinished(int token, const QVariant& result)
{
    if (sender() != window_)
        return;
    auto done = pendingScripts_.take(token);
    if (done)
        done(result.canConvert<QJSValue>() ? result.value<QJSValue>().toVariant() : result);
}

void SummaryWorkspaceWindowController::handleMessage(SummaryWorkspaceBridge* from, const QJsonValue& body)
{
    // A replaced view's page, or a page other than ours, is not listened to.
    if (from != bridge_ || showsFallback_)
        return;
    const std::optional<SummaryWorkspacePageMessage> message = parsePageMessage(body);
    if (!message)
        return;
    if (std::holds_alternative<SummaryWorkspaceReadyMessage>(*message)) {
        bridgeReady_ = true;
        applyCurrentPresentationIfPossible();
    } else if (const auto* action = std::get_if<SummaryWorkspaceActionMessage>(&*message)) {
        handleAction(*action);
    } else {
        handleOpenURL(std::get<SummaryWorkspaceOpenURLMessage>(*message));
    }
}

void SummaryWorkspaceWindowController::handleAction(const SummaryWorkspaceActionMessage& message)
{
    if (!passesOwnerCheck(currentOwner_) || !actionHandler_)
        return;
    const EditorDocumentExportPayload fallback = fallbackExportPayload_.value_or(EditorDocumentExportPayload(QString(), QString()));
    const EditorDocumentExportPayload exported(message.title.value_or(fallback.title), message.plainText.value_or(fallback.plainText),
                                               message.html, message.markdownText ? message.markdownText : fallback.markdownText);
    const ActionHandler handler = actionHandler_;
    handler(message.action, exported);
}

void SummaryWorkspaceWindowController::handleOpenURL(const SummaryWorkspaceOpenURLMessage& message)
{
    const std::optional<QUrl> url = passesOwnerCheck(currentOwner_) ? validatedExternalURL(message.url) : std::nullopt;
    if (!url || !services_.openExternalURL) {
        workspaceLog(LogLevel::Debug).text(QStringLiteral("Rejected summary workspace external URL request"));
        return;
    }
    services_.openExternalURL(*url);
}

std::optional<QUrl> SummaryWorkspaceWindowController::validatedExternalURL(const QString& text)
{
    QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return url.host().isEmpty() ? std::nullopt : std::optional<QUrl>(url);
    if (scheme != QLatin1String("mailto"))
        return std::nullopt;
    QUrlQuery kept;
    for (const auto& [key, value] : QUrlQuery(url).queryItems(QUrl::FullyEncoded)) {
        const QString name = key.toLower();
        if (name == QLatin1String("to") || name == QLatin1String("cc") || name == QLatin1String("bcc") || name == QLatin1String("subject")
            || name == QLatin1String("body"))
            kept.addQueryItem(key, value);
    }
    QUrl mail;
    mail.setScheme(QStringLiteral("mailto"));
    mail.setPath(url.path(QUrl::FullyEncoded), QUrl::StrictMode);
    mail.setQuery(kept.isEmpty() ? QString() : kept.query(QUrl::FullyEncoded), QUrl::StrictMode);
    if (kept.isEmpty())
        mail.setQuery(QString());
    return mail;
}

QString SummaryWorkspaceWindowController::fallbackPageHtml(const QString& message, const QString& title, const QString& metaLine,
                                                           const QString& body)
{
    QString escapedBody = escapeHtml(body);
    escapedBody.replace(QLatin1Char('\n'), QStringLiteral("<br />"));
    const QString meta = metaLine.isEmpty() ? QString() : QStringLiteral("<p class=\"meta\">") + escapeHtml(metaLine) + QStringLiteral("</p>");
    return QStringLiteral("<!doctype html><html lang=\"en\"><head><meta charset=\"utf-8\">"
                          "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src 'unsafe-inline'\">"
                          "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"><title>")
        + escapeHtml(title)
        + QStringLiteral("</title><style>body{margin:0;min-height:100vh;background:#ffffff;color:#1b1b20;font:16px/1.65 -apple-system,"
                         "BlinkMacSystemFont,sans-serif}.shell{max-width:760px;margin:0 auto;padding:44px 28px 120px}.notice{margin:0 0 20px;"
                         "padding:12px 14px;border-radius:14px;background:rgba(248,244,238,0.98);color:rgba(27,27,32,0.74)}h1{margin:0 0 10px;"
                         "line-height:1.08;letter-spacing:-0.04em}.meta{margin:0 0 28px;color:rgba(27,27,32,0.56);font-size:14px}"
                         ".body{white-space:pre-wrap}</style></head><body><main class=\"shell\"><div class=\"notice\">")
        + escapeHtml(message) + QStringLiteral("</div><h1>") + escapeHtml(title) + QStringLiteral("</h1>") + meta
        + QStringLiteral("<div class=\"body\">") + escapedBody + QStringLiteral("</div></main></body></html>");
}

void SummaryWorkspaceWindowController::loadFallbackErrorPage(const QString& message)
{
    hasLoadedPage_ = false;
    bridgeReady_ = false;
    loadingPage_ = false;
    showsFallback_ = true;
    ++fallbackLoads_;
    const bool withDocument = currentDocument_ && passesOwnerCheck(currentOwner_);
    const QString title = withDocument && !currentDocument_->title.isEmpty() ? currentDocument_->title : defaultTitle;
    scheme_->fallbackHtml = fallbackPageHtml(message, title, withDocument ? currentDocument_->metaLine : QString(),
                                             withDocument ? currentDocument_->markdown : QString())
                                .toUtf8();
    if (window_)
        QMetaObject::invokeMethod(window_, "loadUrl", Q_ARG(QVariant, QVariant(QUrl(QStringLiteral("summary-workspace://app") + fallbackPath))));
}

void SummaryWorkspaceWindowController::onNavigationFinished(const QUrl& url)
{
    if (sender() != window_)
        return;
    Q_UNUSED(url);
    loadingPage_ = false;
    hasLoadedPage_ = true;
    applyCurrentPresentationIfPossible();
}

void SummaryWorkspaceWindowController::onNavigationFailed(const QUrl& url, const QString& error)
{
    if (sender() != window_)
        return;
    loadingPage_ = false;
    hasLoadedPage_ = false;
    bridgeReady_ = false;
    workspaceLog(LogLevel::Error).text(QStringLiteral("Summary workspace navigation failed: ") + error);
    // A failing fallback page stays as it is: showing it again would fail again.
    if (url.path() == fallbackPath)
        return;
    loadFallbackErrorPage(QStringLiteral("Summary workspace failed to load: ") + error);
}

void SummaryWorkspaceWindowController::onNavigationRefused(const QUrl& url)
{
    if (sender() != window_)
        return;
    ++refusedNavigations_;
    // Only the scheme: the address may carry what the page was showing.
    workspaceLog(LogLevel::Warning).text(QStringLiteral("Summary workspace refused to leave its page")).kv(QStringLiteral("scheme"), url.scheme());
}

void SummaryWorkspaceWindowController::closeSummary()
{
    if (!currentDocument_)
        return;
    currentDocument_.reset();
    currentOwner_.reset();
    actionHandler_ = nullptr;
    fallbackExportPayload_.reset();
    if (window_)
        window_->hide();
    setTitle(defaultTitle);
}

bool SummaryWorkspaceWindowController::reopenDocument(const QUuid& id)
{
    const auto entry = archived_.constFind(id);
    if (entry == archived_.constEnd() || !passesOwnerCheck(entry->owner))
        return false;
    currentDocument_ = entry->document;
    currentOwner_ = entry->owner;
    actionHandler_ = entry->actionHandler;
    fallbackExportPayload_ = entry->fallbackExportPayload;
    setTitle(entry->title);
    showWindow();
    return true;
}

void SummaryWorkspaceWindowController::clearAccountContent()
{
    currentDocument_.reset();
    currentOwner_.reset();
    actionHandler_ = nullptr;
    fallbackExportPayload_.reset();
    archived_.clear();
    archivedOrder_.clear();
    discardView();
    buildView();
    scheduleRelease();
}

void SummaryWorkspaceWindowController::setTitle(const QString& title)
{
    if (window_)
        window_->setTitle(title);
}

}  // namespace ploxen

// What the application resolves when it loads this library (app/ProcessEntry.h).
extern "C" Q_DECL_EXPORT ploxen::SummaryWorkspaceSurface* ploxenCreateSummaryWorkspace(ploxen::AccountDataScope& scope,
                                                                                       std::function<void(const QUrl&)> openURL)
{
    ploxen::SummaryWorkspaceWindowController::Services services;
    services.accountScope = &scope;
    services.openExternalURL = std::move(openURL);
    return new ploxen::SummaryWorkspaceWindowController(std::move(services));
}
static_assert(std::is_same_v<decltype(&ploxenCreateSummaryWorkspace), ploxen::SummaryWorkspaceEntryPoint>);
