#include "app/ProcessEntry.h"

#include "app/AppDelegate.h"
#include "app/DuplicateInstanceGuard.h"
#include "app/ModelCacheEnvironment.h"
#include "app/SingleInstanceLock.h"
#include "app/StartMarker.h"
#include "app/UrlIngress.h"
#include "app/UrlSchemeRegistration.h"
#include "app/live/LiveAppServices.h"
#include "settings/SettingsStore.h"
#include "diagnostics/DictationLatencyTelemetry.h"
#include "diagnostics/QAAutomationAutorunPolicy.h"
#include "text/SentenceStreamPolisher.h"
#include "text/PolishPolicies.h"
#include "platform/AppPaths.h"
#include "platform/KeepGraphicsDriver.h"
#include "platform/Log.h"
#include "platform/SessionBusAddress.h"
#include "platform/TerminationSignals.h"
#include "research/SummaryWorkspaceEntryPoint.h"
#include "ui/theme/AccessibilityBridgeStart.h"
#include "ui/theme/PlatformVisuals.h"

#include <QApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QOpenGLContext>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include <malloc.h>

namespace ploxen::ProcessEntry {

namespace {

using namespace std::chrono_literals;

// How long a launch that carries URLs waits for the running instance to answer. The instance reads
// them on its main thread, which a start-up on a busy machine can hold for seconds; waiting longer
// costs nothing (this launch shows nothing), and an answer that comes late was still a hand-over.
constexpr auto kHandOverTimeout = 10s;
// When the lock is held but nobody answers yet, the running instance may still be starting:
// keep trying this long before the URLs are given up.
constexpr auto kHandOverRetryWindow = 5s;
constexpr auto kHandOverRetryInterval = 100ms;
// The URL registration runs at once and once more after this delay.
constexpr auto kRegistrationRepeatDelay = 250ms;

LaunchValues& mutableLaunchValues()
{
    static LaunchValues values;
    return values;
}

void printLine(const QString& text)
{
    std::printf("%s\n", text.toUtf8().constData());
    std::fflush(stdout);
}

QStringList argumentList(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

// What this launch hands the running instance: the URLs it carries, or, without any, that the
// user opened Ploxen again.
struct LaunchHandOver {
    QList<QUrl> urls;

    UrlIngress::HandOverResult send(const QString& serverPath) const
    {
        return urls.isEmpty() ? UrlIngress::handOverReopen(serverPath, kHandOverTimeout)
                              : UrlIngress::handOver(serverPath, urls, kHandOverTimeout);
    }

    void log(UrlIngress::HandOverResult result) const
    {
        const bool answered = result == UrlIngress::HandOverResult::delivered;
        LogLine line("[Ploxen]", answered ? QStringLiteral("🔗") : QStringLiteral("⚠️"), answered ? LogLevel::Info : LogLevel::Warning);
        if (urls.isEmpty())
            line.text(answered ? QStringLiteral("Told the running instance it was opened again")
                               : QStringLiteral("The running instance did not take the reopen"));
        else
            line.text(answered ? QStringLiteral("Handed the launch URLs to the running instance")
                               : QStringLiteral("The running instance did not take the launch URLs"));
        line.kv(QStringLiteral("result"), UrlIngress::toString(result)).kv(QStringLiteral("count"), static_cast<qint64>(urls.size()));
    }
};

// Hands the launch over to the instance that runs. True when an instance answered (whatever it
// said), so this launch has nothing left to do.
bool handOverOnce(const QString& serverPath, const LaunchHandOver& handOver)
{
    const auto result = handOver.send(serverPath);
    if (result == UrlIngress::HandOverResult::noRunningInstance)
        return false;
    handOver.log(result);
    return true;
}

// The lock is held, so an instance runs: it may not listen yet if it is still starting.
void handOverToStartingInstance(const QString& serverPath, const LaunchHandOver& handOver)
{
    const QDeadlineTimer deadline(kHandOverRetryWindow);
    while (!handOverOnce(serverPath, handOver)) {
        if (deadline.hasExpired()) {
            handOver.log(UrlIngress::HandOverResult::noRunningInstance);
            return;
        }
        std::this_thread::sleep_for(kHandOverRetryInterval);
    }
}

// Whether any of the application's windows shows (the pill's included), as the platform tells a
// reopened application.
bool anyWindowVisible()
{
    const QWindowList windows = QGuiApplication::topLevelWindows();
    return std::any_of(windows.cbegin(), windows.cend(), [](const QWindow* window) { return window->isVisible(); });
}

// The application delegate with the services of this process. The services are built first so
// that they outlive the delegate.
class ApplicationShell : public QObject {
public:
    ApplicationShell(bool* terminatingAsDuplicate, LiveAppPlatform::SummaryWorkspaceFactory summaryWorkspace)
        : services_(LiveAppServices::Dependencies{SettingsStore::shared(), AccountDataScope::shared(), NotificationCenter::shared(),
                                                  Scheduler::main(), launchValues().tuskelLaunchEnvironment},
                    [&] {
                        LiveAppPlatform platform = LiveAppPlatform::system();
                        platform.summaryWorkspaceFactory = std::move(summaryWorkspace);
                        return platform;
                    }())
    {
        setObjectName(QStringLiteral("AppDelegate"));
        AppDelegate::Options options;
        options.environment = launchValues().tuskelLaunchEnvironment;
        options.isTestHost = launchValues().tuskelIsRunningUnderXCTest;
        options.shouldTerminateAsDuplicateInstance = [terminatingAsDuplicate] {
            *terminatingAsDuplicate = DuplicateInstanceGuard::shouldTerminateAsDuplicateInstance();
            return *terminatingAsDuplicate;
        };
        options.constructionSteps = performDelegateConstructionSteps;
        options.livePreviewServices = [] {
            std::shared_ptr<const PolishPolicyServices> policies = std::make_shared<PolishPolicies>();
            return LivePreviewServices::live(SentenceStreamPolisher::shared(), DictationLatencyTelemetry::shared(),
                                             [policies] { return policies; });
        };
        delegate_ = std::make_unique<AppDelegate>(SettingsStore::shared(), AccountDataScope::shared(), NotificationCenter::shared(),
                                                  Scheduler::main(), services_.services(), std::move(options));
        services_.attach(*delegate_);
        // Quitting, from the menu or on a termination signal, runs the termination steps.
        connect(qApp, &QCoreApplication::aboutToQuit, delegate_.get(), &AppDelegate::applicationWillTerminate);
    }

    AppDelegate& delegate() { return *delegate_; }
    UrlIngressServer::Route urlRoute() { return services_.urlRoute(); }
    void requestQuit(const QString& reason) { services_.requestQuit(reason); }
    // The user started Ploxen again while it runs.
    std::function<void()> reopen()
    {
        return [delegate = QPointer<AppDelegate>(delegate_.get())] {
            if (delegate)
                delegate->applicationShouldHandleReopen(anyWindowVisible());
        };
    }

private:
    LiveAppServices services_;
    std::unique_ptr<AppDelegate> delegate_;
};

void logWorkspaceLibraryUnavailable(const QString& reason, const QString& detail)
{
    LogLine("[SummaryWorkspace]", QStringLiteral("❌"), LogLevel::Error)
        .text(QStringLiteral("Summary workspace unavailable: ") + reason)
        .kv(QStringLiteral("error"), detail);
}

void logReceivedUrl(const QUrl& url)
{
    // Every arrival is noted, without the query, which may carry dictated text.
    LogLine("[Ploxen]", QStringLiteral("🔗"))
        .text(QStringLiteral("Application URL received"))
        .kv(QStringLiteral("scheme"), url.scheme())
        .kv(QStringLiteral("host"), url.host())
        .kv(QStringLiteral("path"), url.path());
}

}  // namespace

const LaunchValues& launchValues()
{
    return mutableLaunchValues();
}

std::function<std::unique_ptr<SummaryWorkspaceSurface>(AccountDataScope&, std::function<void(const QUrl&)>)>
summaryWorkspaceFromLibrary(QStringList files)
{
    return [files = std::move(files)](AccountDataScope& scope, std::function<void(const QUrl&)> openURL) -> std::unique_ptr<SummaryWorkspaceSurface> {
        const QDir beside(QCoreApplication::applicationDirPath());
        QString path;
        for (const QString& file : files) {
            if (QFileInfo::exists(beside.absoluteFilePath(file))) {
                path = beside.absoluteFilePath(file);
                break;
            }
        }
        if (path.isEmpty()) {
            logWorkspaceLibraryUnavailable(QStringLiteral("its library is missing"), files.join(QStringLiteral(", ")));
            return nullptr;
        }
        // Never unloaded: the window and the web engine's threads live until the process ends.
        QLibrary library(path);
        if (!library.load()) {
            logWorkspaceLibraryUnavailable(QStringLiteral("its library could not be loaded"), library.errorString());
            return nullptr;
        }
        const auto make = reinterpret_cast<SummaryWorkspaceEntryPoint>(library.resolve(kSummaryWorkspaceEntryPoint));
        if (!make) {
            logWorkspaceLibraryUnavailable(QStringLiteral("its library has no entry point"), library.errorString());
            return nullptr;
        }
        LogLine("[SummaryWorkspace]", QStringLiteral("🪟")).text(QStringLiteral("Summary workspace library loaded"));
        return std::unique_ptr<SummaryWorkspaceSurface>(make(scope, std::move(openURL)));
    };
}

void performDelegateConstructionSteps()
{
    LogLine("[Ploxen]", QStringLiteral("🎬")).text(QStringLiteral("AppDelegate init() called"));
    printLine(QStringLiteral("🎬 [Ploxen] AppDelegate init() called - PRINT VERSION"));
    LogLine("[Ploxen]", QStringLiteral("🎬"), LogLevel::Info).text(QStringLiteral("AppDelegate init() called via os_log"));
    ModelCacheEnvironment::configureHuggingFaceCache(AppPaths::applicationSupport());
    StartMarker::write(StartMarker::kInitPath,
                       QStringLiteral("AppDelegate init() called at ") + StartMarker::dateText(QDateTime::currentDateTimeUtc())
                           + QLatin1Char('\n'));
}

int run(int argc, char** argv, Hooks hooks)
{
    // The allocator's heaps shared by all threads are at most two, set before any thread starts:
    // with a heap of its own for each of the forty-odd threads (the default), their free pages
    // kept about 1.5 MB more resident at rest.
    if (qEnvironmentVariableIsEmpty("MALLOC_ARENA_MAX"))
        mallopt(M_ARENA_MAX, 2);
    LaunchValues& values = mutableLaunchValues();
    const QString runtimeFolder = AppPaths::runtime();

    // Where the lock lives, and whether this launch runs under a test host or an automation autorun.
    values.tuskelSingleInstanceLockPath = SingleInstanceLock::pathIn(runtimeFolder);
    values.tuskelLaunchEnvironment = QProcessEnvironment::systemEnvironment();
    values.tuskelIsRunningUnderXCTest =
        isRunningUnderXCTest(values.tuskelLaunchEnvironment, argc > 0 ? QFile::decodeName(argv[0]) : QString());
    values.tuskelIsRunningQAAutorun = QAAutomationAutorunPolicy::isRequested(values.tuskelLaunchEnvironment);

    // A launch that carries application URLs (the desktop opening a ploxen: link) gives them to
    // the instance that runs, whether or not that one holds the lock (an automation run does not).
    const QList<QUrl> launchUrls = UrlIngress::urlArguments(argumentList(argc, argv));
    const QString ingressPath = UrlIngress::serverPathIn(runtimeFolder);
    if (!launchUrls.isEmpty() && handOverOnce(ingressPath, LaunchHandOver{launchUrls}))
        return 0;

    // The lock: skipped where several processes may run side by side; held for the process's life.
    if (values.tuskelIsRunningUnderXCTest || values.tuskelIsRunningQAAutorun) {
        values.tuskelSingleInstanceLockFD = -1;
        LogLine("[Ploxen]", QStringLiteral("🧪")).text(QStringLiteral("Test/QA autorun detected - skipping single-instance launch lock"));
    } else {
        const auto lock = SingleInstanceLock::acquire(values.tuskelSingleInstanceLockPath);
        values.tuskelSingleInstanceLockFD = lock.fd;
        switch (lock.kind) {
        case SingleInstanceLock::Outcome::Kind::acquired:
            break;
        case SingleInstanceLock::Outcome::Kind::notOpened:
            LogLine("[Ploxen]", QStringLiteral("⚠️"), LogLevel::Warning)
                .text(QStringLiteral("Could not create single-instance lock at ") + values.tuskelSingleInstanceLockPath
                      + QStringLiteral(". Continuing with AppDelegate duplicate guard."))
                .kv(QStringLiteral("errno"), lock.error);
            break;
        case SingleInstanceLock::Outcome::Kind::heldElsewhere:
            // With URLs they go over; without, the running instance hears that it was opened again.
            handOverToStartingInstance(ingressPath, LaunchHandOver{launchUrls});
            LogLine("[Ploxen]", QStringLiteral("⚠️"), LogLevel::Warning)
                .text(QStringLiteral("Another Ploxen instance already holds the launch lock. Exiting before app bootstrap."));
            return 0;
        }
    }

    // The model cache's variables are exported now, before any thread starts (the launch environment
    // above keeps what was inherited); the delegate later makes the folders and logs them, by then
    // without touching the environment.
    ModelCacheEnvironment::exportFolders(ModelCacheEnvironment::foldersIn(AppPaths::applicationSupport()));
    // So too where the session bus is: a bus that cannot be found nor launched is not launched from
    // a thread of ours later (what this process launches keeps the inherited environment).
    SessionBusAddress::settle();

    // The application object. A tray application keeps running with no window open.
    // Qt Quick draws with its software renderer unless the user chose a backend: the windows are
    // small, flat and mostly still, while an OpenGL scene graph holds the GL driver in every
    // process (Mesa's llvmpipe with LLVM where there is no GPU: about 70 MB resident) and a render
    // thread per window. Shader effects (drop shadows, the shimmer's mask) then draw nothing; the
    // controls keep their flat look.
    bool withoutGLIntegration = false;
    if (!qEnvironmentVariableIsSet("QT_QUICK_BACKEND") && !qEnvironmentVariableIsSet("QSG_RHI_BACKEND")) {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        // Nothing then draws with OpenGL, and on X11 a single context loads the GL driver (Mesa's
        // llvmpipe: about 56 MB resident and 30 threads in an idle process). Without the
        // platform's GL integration no context is made.
        withoutGLIntegration = !qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION");
        if (withoutGLIntegration)
            qputenv("QT_XCB_GL_INTEGRATION", "none");
    }

    // No web engine starts in this process: the summary workspace's web view runs in a process of
    // its own (ui/workspace/host), which makes its own start-up choices.
    QApplication::setApplicationName(QStringLiteral("Ploxen"));
    QApplication::setApplicationVersion(QStringLiteral(PLOXEN_VERSION));
    QApplication::setQuitOnLastWindowClosed(false);
    // A screen reader started after Ploxen, or the accessibility switch turned on by the setup's
    // Permissions step or by Ploxen's own launch, finds its windows on the bus.
    AccessibilityBridgeStart::prepare();
    QApplication app(argc, argv);
    AccessibilityBridgeStart::start();
    // Read by the platform plugin the first time anything asks about OpenGL, not as it starts
    // (a context shared between windows asked at start-up used to do that): asked now, it settles
    // on none for the process's life. What this process launches (a browser, a mail client) keeps
    // its own OpenGL.
    if (withoutGLIntegration) {
        QOpenGLContext::supportsThreadedOpenGL();
        qunsetenv("QT_XCB_GL_INTEGRATION");
    }
    // Mesa's software rasterizer does not bear two windows drawing at once, each on a render thread
    // of its own: one window's frame swap read memory the other's frame had just freed (a crash as
    // the launch greeting showed beside the settings window). There every window draws on the main
    // thread. Qt reads the choice as the first window is made (and what this process launches
    // inherits it).
    if (QQuickWindow::graphicsApi() == QSGRendererInterface::OpenGL && !qEnvironmentVariableIsSet("QSG_RENDER_LOOP")) {
        const QByteArray renderer = PlatformVisuals::openGLRendererName();
        if (PlatformVisuals::isSoftwareRasterizer(renderer)) {
            qputenv("QSG_RENDER_LOOP", "basic");
            LogLine("[Ploxen]", QStringLiteral("🖼️"))
                .text(QStringLiteral("Windows draw on the main thread under a software rasterizer"))
                .kv(QStringLiteral("renderer"), QString::fromUtf8(renderer));
        }
    }

    // The delegate; its construction prepares the model cache and writes the init marker.
    bool terminating = false;
    ApplicationShell* shell = nullptr;
    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::terminationRequested, &app, [&shell](int number) {
        LogLine("[Ploxen]", QStringLiteral("🛑")).text(QStringLiteral("Termination requested")).kv(QStringLiteral("signal"), number);
        // A logout is the user's own ending too: a meeting recording is finished and saved first
        // (a second signal ends it at once).
        if (shell)
            shell->requestQuit(QStringLiteral("signal %1").arg(number));
        else
            QCoreApplication::quit();
    });
    const std::unique_ptr<QObject> delegate = hooks.createDelegate ? hooks.createDelegate() : [&] {
        auto made = std::make_unique<ApplicationShell>(&terminating, hooks.summaryWorkspace);
        shell = made.get();
        return std::unique_ptr<QObject>(std::move(made));
    }();

    LogLine("[main]", QStringLiteral("🚀")).text(QStringLiteral("Application bootstrapped, delegate set"));
    printLine(QStringLiteral("🚀 [main] Application bootstrapped, delegate set"));
    StartMarker::write(StartMarker::kMainPath,
                       QStringLiteral("main executed at ") + StartMarker::dateText(QDateTime::currentDateTimeUtc()) + QLatin1Char('\n'));

    // There is no dock here, so no activation policy to set: a regular application is simply one
    // with a tray icon and windows. Then the launch is finished.
    if (hooks.didFinishLaunching)
        hooks.didFinishLaunching();
    else if (shell)
        shell->delegate().applicationDidFinishLaunching();
    else
        terminating = DuplicateInstanceGuard::shouldTerminateAsDuplicateInstance();

    // The URL registration, at once and once more shortly after, in case the socket of a previous
    // instance was still being torn down.
    std::function<void(const QUrl&)> route = hooks.routeURL ? hooks.routeURL : logReceivedUrl;
    if (!hooks.routeURL && shell) {
        route = [toRouter = shell->urlRoute()](const QUrl& url) {
            logReceivedUrl(url);
            toRouter(url);
        };
    }
    UrlIngressServer ingress(ingressPath, route);
    if (shell)
        ingress.setReopenHandler(shell->reopen());
    if (!terminating) {
        ingress.listen();
        QTimer::singleShot(kRegistrationRepeatDelay, &ingress, [&ingress] { ingress.listen(); });
        // The desktop starts this program with the URLs it opens, the browser's sign-in return
        // among them, only once the program is registered as their handler.
        if (!values.tuskelIsRunningUnderXCTest) {
            if (const auto registered = UrlSchemeRegistration(UrlSchemeRegistration::userFolders()).install(); !registered)
                LogLine("[Ploxen]", QStringLiteral("⚠️"), LogLevel::Warning)
                    .text(QStringLiteral("Could not register as the handler of the application's URLs: ") + registered.error());
        }
        for (const QUrl& url : launchUrls)
            QTimer::singleShot(0, &ingress, [route, url] { route(url); });
    }

    LogLine("[main]", QStringLiteral("🚀")).text(QStringLiteral("finishLaunching called, starting run loop"));
    LogLine("[Ploxen]", QStringLiteral("✅"))
        .text(QStringLiteral("Ploxen started"))
        .kv(QStringLiteral("version"), QStringLiteral(PLOXEN_VERSION))
        .kv(QStringLiteral("pid"), static_cast<qint64>(QCoreApplication::applicationPid()))
        .kv(QStringLiteral("platform"), QGuiApplication::platformName());
    const int status = app.exec();
    // A signal from here on finds no services to finish a meeting with.
    shell = nullptr;
    keepGraphicsDriverLoaded();
    LogLine("[Ploxen]").text(QStringLiteral("Ploxen stopped")).kv(QStringLiteral("status"), status);
    return 0;
}

}  // namespace ploxen::ProcessEntry
