// ploxen-workspace: the summary workspace's view, started by the application when a document is
// first shown and ended once its window has been closed for a while (see
// SummaryWorkspaceViewHost.h). Its commands arrive on standard input and its events leave on
// standard output, one JSON object a line; the end of its input (the application gone or done with
// it) ends it. The only argument is the folder the page is served from.

#include "diagnostics/QAAutomationAutorunPolicy.h"
#include "platform/SessionBusAddress.h"
#include "ui/inspect/UiInspectionServer.h"
#include "ui/theme/AccessibilityBusFront.h"
#include "ui/theme/AccessibilityBridgeStart.h"
#include "ui/workspace/SummaryWorkspaceViewProtocol.h"
#include "ui/workspace/host/SummaryWorkspaceViewHost.h"

#include <QGuiApplication>
#include <QProcessEnvironment>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QSocketNotifier>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Writes all of `bytes` to `fd`; false once the reader is gone.
bool writeAll(int fd, const QByteArray& bytes)
{
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t count = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return false;
        written += count;
    }
    return true;
}

}  // namespace

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer build's defaults for this program alone: Qt's web engine (a system library, built
// without the sanitizer) frees some of its own objects through a smaller base type as a view goes,
// which AddressSanitizer reports as a new-delete type mismatch in that library. Only that check is
// off, and only here; the environment's options still apply on top.
extern "C" __attribute__((visibility("default"), used)) const char* __asan_default_options()
{
    return "new_delete_type_mismatch=0";
}
#endif

int main(int argc, char** argv)
{
    // The events go out on the standard output this process was given; anything else that writes
    // there (the web engine's own messages) goes to standard error instead, so no stray line can
    // pass for an event.
    const int events = ::dup(STDOUT_FILENO);
    ::dup2(STDERR_FILENO, STDOUT_FILENO);
    ::fcntl(events, F_SETFD, FD_CLOEXEC);
    std::signal(SIGPIPE, SIG_IGN);

    // The application's renderer choice (see app/ProcessEntry.cpp): the software renderer, and no
    // GL integration for the web engine's shared context, unless the user chose a backend.
    if (!qEnvironmentVariableIsSet("QT_QUICK_BACKEND") && !qEnvironmentVariableIsSet("QSG_RHI_BACKEND")) {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        if (!qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION"))
            qputenv("QT_XCB_GL_INTEGRATION", "none");
    }
    // As the application does (its own environment settled so already when it starts this one).
    ploxen::SessionBusAddress::settle();
    ploxen::prepareSummaryWorkspaceWebEngine();
    // The web engine's elements on the accessibility bus, built without type information, are the
    // bridge's alone: nothing of ours stands in front of it to ask them anything.
    ploxen::AccessibilityBusFront::leaveTheBridgeAlone();
    // On the accessibility bus from the start, whatever its switch says then: a screen reader
    // started while the window is open reads it too.
    ploxen::AccessibilityBridgeStart::prepare();
    QtWebEngineQuick::initialize();
    QGuiApplication::setApplicationName(QStringLiteral("Ploxen"));
    QGuiApplication::setQuitOnLastWindowClosed(false);
    QGuiApplication app(argc, argv);
    // What this process might start keeps its own OpenGL.
    qunsetenv("QT_XCB_GL_INTEGRATION");
    ploxen::AccessibilityBridgeStart::start();

    const QStringList arguments = app.arguments();
    ploxen::SummaryWorkspaceViewHost host(arguments.size() > 1 ? arguments.at(1) : QStringLiteral(":/SummaryWorkspace"),
                                          [events](const QJsonObject& event) {
                                              if (!writeAll(events, ploxen::SummaryWorkspaceViewProtocol::line(event)))
                                                  QCoreApplication::quit();
                                          });
    host.build();

    // Under the automation switch the desktop tests' layout checks read what the window shows, as
    // they read the application's windows, at the application's socket followed by ".workspace".
    std::unique_ptr<ploxen::UiInspectionServer> inspection;
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (ploxen::QAAutomationAutorunPolicy::isMasterSwitchOn(environment) && environment.contains(ploxen::kUiInspectionSocketVariable)) {
        inspection = std::make_unique<ploxen::UiInspectionServer>();
        inspection->listen(environment.value(ploxen::kUiInspectionSocketVariable) + QStringLiteral(".workspace"));
    }

    QByteArray pending;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char chunk[65536];
        const ssize_t count = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (count < 0 && (errno == EINTR || errno == EAGAIN))
            return;
        if (count <= 0) {
            input.setEnabled(false);
            QCoreApplication::quit();
            return;
        }
        pending.append(chunk, count);
        for (const QJsonObject& command : ploxen::SummaryWorkspaceViewProtocol::takeMessages(pending))
            host.handle(command);
    });
    const int status = app.exec();
    // The window and profile go while the application object still exists.
    host.handle(QJsonObject{{QStringLiteral("op"), QStringLiteral("quit")}});
    return status;
}
