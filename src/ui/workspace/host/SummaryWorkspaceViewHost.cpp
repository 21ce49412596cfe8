#include "ui/workspace/host/SummaryWorkspaceViewHost.h"

#include "platform/Log.h"
#include "research/SummaryWorkspaceAssetScheme.h"
#include "ui/theme/PlatformVisuals.h"
#include "ui/theme/PloxenAppearance.h"
#include "ui/theme/PloxenQml.h"
#include "ui/workspace/SummaryWorkspaceViewProtocol.h"

#include <QBuffer>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJSValue>
#include <QJsonDocument>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QScreen>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>
#include <QtWebEngineQuick/QQuickWebEngineProfile>

#include <algorithm>

#include <unistd.h>

namespace ploxen {

namespace {

using SummaryWorkspaceViewProtocol::fallbackPath;

LogLine workspaceLog(LogLevel level)
{
    return LogLine(QStringLiteral("[SummaryWorkspace]"), level == LogLevel::Error ? QStringLiteral("❌") : QStringLiteral("🪟"), level);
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

// Serves the page folder, and the fallback page the controller last sent, to the web engine.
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
    // The page's tree reaches the accessibility bus only where this is set (Qt 6.4's engine leaves
    // it out on Linux otherwise, and the window's content is then one empty document): the engine
    // builds it while the bridge is active, which it is from this process's start on
    // (ui/theme/AccessibilityBridgeStart.h).
    if (!qEnvironmentVariableIsSet("QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY"))
        qputenv("QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY", "1");
    // Chromium refuses to start its sandbox as root; everyone else keeps it.
    if (::geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

SummaryWorkspaceViewHost::SummaryWorkspaceViewHost(QString resourcesDirectory, Send send)
    : resourcesDirectory_(std::move(resourcesDirectory)),
      send_(std::move(send)),
      scheme_(std::make_unique<SummaryWorkspaceSchemeAdapter>(resourcesDirectory_))
{
}

SummaryWorkspaceViewHost::~SummaryWorkspaceViewHost()
{
    release();
}

// The view goes before its profile, and requests still on their way must not reach the scheme
// handler, which goes with this object.
void SummaryWorkspaceViewHost::release()
{
    if (window_) {
        window_->hide();
        QMetaObject::invokeMethod(window_, "stopLoading");
    }
    if (profile_)
        profile_->removeAllUrlSchemeHandlers();
    delete std::exchange(window_, nullptr);
    delete std::exchange(profile_, nullptr);
}

void SummaryWorkspaceViewHost::build()
{
    engine_ = std::make_unique<QQmlEngine>();
    PloxenQml::prepareEngine(*engine_);
    profile_ = new QQuickWebEngineProfile();  // off the record: nothing survives the view
    profile_->installUrlSchemeHandler("summary-workspace", scheme_.get());
    auto* bridge = new SummaryWorkspaceBridge(profile_);
    connect(bridge, &SummaryWorkspaceBridge::posted, this, [this](const QJsonValue& body) {
        send_(QJsonObject{{QStringLiteral("ev"), QStringLiteral("posted")}, {QStringLiteral("body"), body}});
    });

    QObject* made = nullptr;
    QString error;
    {
        const QuietWebEngineTypeWarnings quiet;
        QQmlComponent component(engine_.get(), QUrl(QStringLiteral("qrc:/qml/workspace/SummaryWorkspaceWindow.qml")),
                                QQmlComponent::PreferSynchronous);
        made = component.createWithInitialProperties({{QStringLiteral("profile"), QVariant::fromValue<QObject*>(profile_)},
                                                      {QStringLiteral("bridge"), QVariant::fromValue<QObject*>(bridge)}});
        error = component.errorString().trimmed();
    }
    window_ = qobject_cast<QQuickWindow*>(made);
    if (!window_) {
        delete made;
        send_(QJsonObject{{QStringLiteral("ev"), QStringLiteral("viewFailed")}, {QStringLiteral("error"), error}});
        return;
    }
    window_->setTitle(QStringLiteral("Summary Workspace"));
    connect(window_, &QWindow::visibleChanged, this, [this](bool visible) {
        send_(QJsonObject{{QStringLiteral("ev"), QStringLiteral("visible")}, {QStringLiteral("visible"), visible}});
    });
    connect(window_, &QWindow::activeChanged, this, [this] {
        send_(QJsonObject{{QStringLiteral("ev"), QStringLiteral("active")}, {QStringLiteral("active"), window_->isActive()}});
    });
    connect(window_, SIGNAL(navigationFinished(QUrl)), this, SLOT(onNavigationFinished(QUrl)));
    connect(window_, SIGNAL(navigationFailed(QUrl,QString)), this, SLOT(onNavigationFailed(QUrl,QString)));
    connect(window_, SIGNAL(navigationRefused(QUrl)), this, SLOT(onNavigationRefused(QUrl)));
    connect(window_, SIGNAL(scriptFinished(int,QVariant)), this, SLOT(onScriptFinished(int,QVariant)));
}

void SummaryWorkspaceViewHost::handle(const QJsonObject& command)
{
    const QString op = command.value(QStringLiteral("op")).toString();
    if (op == QLatin1String("quit")) {
        release();
        QCoreApplication::quit();
        return;
    }
    if (op == QLatin1String("look")) {
        PloxenAppearance::apply(command.value(QStringLiteral("light")).toBool());
        return;
    }
    if (!window_)
        return;
    if (op == QLatin1String("title")) {
        window_->setTitle(command.value(QStringLiteral("text")).toString());
    } else if (op == QLatin1String("loadPage")) {
        loadPage();
    } else if (op == QLatin1String("fallback")) {
        scheme_->fallbackHtml = command.value(QStringLiteral("html")).toString().toUtf8();
        QMetaObject::invokeMethod(window_, "loadUrl", Q_ARG(QVariant, QVariant(QUrl(QStringLiteral("summary-workspace://app") + fallbackPath))));
    } else if (op == QLatin1String("run") || op == QLatin1String("evaluate")) {
        QMetaObject::invokeMethod(window_, op == QLatin1String("run") ? "run" : "evaluate",
                                  Q_ARG(QVariant, command.value(QStringLiteral("token")).toInt()),
                                  Q_ARG(QVariant, command.value(QStringLiteral("script")).toString()));
    } else if (op == QLatin1String("show")) {
        showWindow(SummaryWorkspaceViewProtocol::areaOf(command.value(QStringLiteral("area"))),
                   command.value(QStringLiteral("takesKeyboard")).toBool(true));
    } else if (op == QLatin1String("hide")) {
        window_->hide();
    }
}

void SummaryWorkspaceViewHost::loadPage()
{
    const auto unavailable = [this](const char* what, const QString& path) {
        send_(QJsonObject{{QStringLiteral("ev"), QStringLiteral("pageUnavailable")}, {QStringLiteral("what"), QLatin1String(what)},
                          {QStringLiteral("path"), path}});
    };
    if (!QFileInfo::exists(resourcesDirectory_)) {
        unavailable("folder", resourcesDirectory_);
        return;
    }
    const QString page = QDir(resourcesDirectory_).filePath(QStringLiteral("summary-workspace.html"));
    if (!QFileInfo::exists(page)) {
        unavailable("page", page);
        return;
    }
    QMetaObject::invokeMethod(window_, "loadUrl", Q_ARG(QVariant, QVariant(QUrl(SummaryWorkspaceViewProtocol::pageURL))));
}

void SummaryWorkspaceViewHost::showWindow(std::optional<QRect> area, bool takesTheKeyboard)
{
    centerWindowOnActiveScreen(area);
    showInFront(*window_, takesTheKeyboard);
    // Once shown, the window manager's frame is known: placed again, the title bar stays on screen.
    centerWindowOnActiveScreen(area);
}

void SummaryWorkspaceViewHost::centerWindowOnActiveScreen(std::optional<QRect> given)
{
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = window_->screen() ? window_->screen() : QGuiApplication::primaryScreen();
    if (!given && !screen)
        return;
    const QRect area = given.value_or(screen ? screen->availableGeometry() : QRect());
    // Until the window manager has framed the window its frame is unknown: room for a title bar
    // and a border is kept instead.
    const QMargins frame = window_->frameMargins().isNull() ? QMargins(2, 32, 2, 2) : window_->frameMargins();
    const QRect placed = SummaryWorkspaceViewProtocol::windowPlacement(area, frame);
    window_->setMinimumSize(placed.size());
    window_->setMaximumSize(placed.size());
    window_->resize(placed.size());
    window_->setPosition(placed.topLeft());
}

void SummaryWorkspaceViewHost::onNavigationFinished(const QUrl& url)
{
    send_(QJsonObject{{QStringLiteral("ev"), QStringLiteral("navigationFinished")}, {QStringLiteral("url"), url.toString()}});
}

void SummaryWorkspaceViewHost::onNavigationFailed(const QUrl& url, const QString& error)
{
    send_(QJsonObject{{QStringLiteral("ev"), QStringLiteral("navigationFailed")}, {QStringLiteral("url"), url.toString()},
                      {QStringLiteral("error"), error}});
}

void SummaryWorkspaceViewHost::onNavigationRefused(const QUrl& url)
{
    send_(QJsonObject{{QStringLiteral("ev"), QStringLiteral("navigationRefused")}, {QStringLiteral("url"), url.toString()}});
}

void SummaryWorkspaceViewHost::onScriptFinished(int token, const QVariant& result)
{
    const QVariant value = result.canConvert<QJSValue>() ? result.value<QJSValue>().toVariant() : result;
    send_(QJsonObject{{QStringLiteral("ev"), QStringLiteral("scriptFinished")}, {QStringLiteral("token"), token},
                      {QStringLiteral("result"), QJsonValue::fromVariant(value)}});
}

}  // namespace ploxen
