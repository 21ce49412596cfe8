// The real round trip of a strict delivery on a headless desktop: text into a GTK entry (zenity
// --entry) through the X11 clipboard and an XTest paste, read back over AT-SPI, until the injector
// reports it verified. The parent starts Xvfb, a window manager and a private session bus with its
// accessibility bus, and runs the measurement in a child of this program on that X server (the
// clipboard belongs to a process whose Qt runs there). Measured: 46 ms median over 25 deliveries,
// all verified (Xvfb, openbox, zenity 3.44, under load); most of it is the 6 ms settle wait and
// the read-back polls while GTK fetches the clipboard.
//
// Run: build/bench/TextDeliveryRoundTripBench (prints why it cannot run when a server is missing)

#include "delivery/LastInsertionTracker.h"
#include "delivery/SystemTextInjectionAdapters.h"
#include "delivery/TextInjector.h"
#include "harness/BenchMain.h"
#include "input/capture/SelectionCapture.h"
#include "platform/AtspiAccessibility.h"
#include "platform/Clipboard.h"
#include "platform/Log.h"
#include "platform/Scheduler.h"
#include "platform/x11/X11Workspace.h"
#include "platform/x11/XTestKeySynthesizer.h"
#include "support/EventLoop.h"
#include "support/HelperServers.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QProcess>
#include <QStandardPaths>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>

using namespace ploxen;
using namespace std::chrono_literals;

namespace {

const char* const kRoundTripChildMarker = "PLOXEN_DELIVERY_ROUND_TRIP_CHILD";

void BM_StrictPasteIntoGtkEntryVerified(benchmark::State& state)
{
    Log::setSinkForTesting([](LogLevel, const QString&) {});
    QString error;
    auto ax = AtspiAccessibility::create(QDBusConnection::sessionBus(), &error);
    if (!ax) {
        state.SkipWithError(qPrintable(QStringLiteral("accessibility: ") + error));
        return;
    }
    QDBusMessage enable = QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                                         QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Set"));
    enable.setArguments({QStringLiteral("org.a11y.Status"), QStringLiteral("IsEnabled"), QVariant::fromValue(QDBusVariant(true))});
    QDBusConnection::sessionBus().call(enable);
    X11Workspace::Options options;
    options.sleepBus = QDBusConnection::sessionBus();
    auto workspace = X11Workspace::create(options, &error);
    auto keys = XTestKeySynthesizer::create({}, &error);
    if (!workspace || !keys) {
        state.SkipWithError(qPrintable(error));
        return;
    }
    const auto running = [&workspace](qint64 process) -> std::optional<RunningApplicationInfo> {
        for (const RunningApplicationInfo& app : workspace->runningApplications()) {
            if (app.processIdentifier == process)
                return app;
        }
        return std::nullopt;
    };
    QtClipboard clipboard;
    SelectionCapture capture(SelectionCaptureServices{ax.get(), workspace.get(), &clipboard, keys.get(), [](Duration) {}, running, {}});
    SystemTextInjectionWorkspace::Services ws;
    ws.workspace = workspace.get();
    ws.runningApplication = running;
    ws.preferredExternalApp = [&workspace] { return workspace->frontmostApplication(); };
    ws.isApplicationActive = [] { return false; };
    SystemTextInjectionWorkspace workspaceAdapter(std::move(ws));
    SystemTextInjectionAccessibilityChecker accessibilityAdapter(*ax);
    SystemTextInjectionSelectionProvider selectionAdapter(capture, *ax);
    SystemTextInjectionKeyboardEventSender keyboardAdapter(keys.get());
    SystemTextInjectionPasteboard clipboardAdapter(clipboard);
    LastInsertionTracker tracker;
    SystemTextInjectionDeliveryObserver observer(SystemTextInjectionDeliveryObserver::Services{&tracker, &Scheduler::main(), true, {}, {}});
    TextInjector injector(TextInjector::Adapters{&accessibilityAdapter, &workspaceAdapter, &clipboardAdapter, nullptr,
                                                 &keyboardAdapter, &selectionAdapter, &Scheduler::main(), &observer});

    QProcess zenity;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("GTK_A11Y"), QStringLiteral("atspi"));
    zenity.setProcessEnvironment(environment);
    zenity.start(QStringLiteral("zenity"), {QStringLiteral("--entry"), QStringLiteral("--title=Round trip"), QStringLiteral("--text=Text")});
    std::optional<ExactTextReplacementTarget> target;
    test::waitUntil(
        [&] {
            const auto front = workspace->frontmostApplication();
            if (!front || front->processIdentifier != zenity.processId())
                return false;
            target = capture.captureExactEditableTarget(*front);
            return target.has_value();
        },
        30s);
    if (!target) {
        state.SkipWithError("zenity's entry never came up with an exact target");
        zenity.kill();
        zenity.waitForFinished(3000);
        return;
    }

    std::vector<double> milliseconds;
    int verified = 0;
    for (auto _ : state) {
        std::optional<TextInjectionOutcome> outcome;
        const auto started = std::chrono::steady_clock::now();
        injector.deliver(QStringLiteral("word "), *target, [&](const TextInjectionOutcome& o) { outcome = o; });
        test::waitUntil([&] { return outcome.has_value(); }, 10s);
        const double elapsed = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
        state.SetIterationTime(elapsed / 1000.0);
        milliseconds.push_back(elapsed);
        verified += outcome && outcome->result == TextDeliveryResult::pastedVerified ? 1 : 0;
        // The clipboard comes back before the next delivery, outside the measurement.
        state.PauseTiming();
        test::waitUntil([&] { return !injector.isBusy(); }, 10s);
        state.ResumeTiming();
    }
    std::sort(milliseconds.begin(), milliseconds.end());
    if (!milliseconds.empty())
        state.counters["median_ms"] = milliseconds[milliseconds.size() / 2];
    state.counters["verified"] = verified;
    zenity.terminate();
    if (!zenity.waitForFinished(3000))
        zenity.kill();
    zenity.waitForFinished(3000);
    Log::setSinkForTesting({});
}
BENCHMARK(BM_StrictPasteIntoGtkEntryVerified)->UseManualTime()->Iterations(ploxen::bench::rounds(25))->Unit(benchmark::kMillisecond);

// Starts the servers and runs this program again as the child that measures; its exit code.
int runParent(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (QStandardPaths::findExecutable(QStringLiteral("zenity")).isEmpty()) {
        std::fprintf(stderr, "zenity is not installed (scripts/bootstrap installs it)\n");
        return 1;
    }
    test::XvfbServer xvfb;
    if (!xvfb.available()) {
        std::fprintf(stderr, "Xvfb: %s\n", qPrintable(xvfb.whyUnavailable()));
        return 1;
    }
    test::OpenboxWindowManager windowManager(xvfb.display());
    test::PrivateSessionBus bus;
    if (!windowManager.available() || !bus.available()) {
        std::fprintf(stderr, "window manager or session bus unavailable\n");
        return 1;
    }
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kRoundTripChildMarker), QStringLiteral("1"));
    environment.insert(QStringLiteral("DISPLAY"), xvfb.display());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    environment.remove(QStringLiteral("NO_AT_BRIDGE"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    child.start(QCoreApplication::applicationFilePath(), arguments);
    child.waitForFinished(300000);
    return child.exitCode();
}

}  // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet(kRoundTripChildMarker))
        return runParent(argc, argv);
    // The clipboard and the injector belong to the main thread.
    return ploxen::bench::runBenchmarks(argc, argv, {.application = ploxen::bench::BenchMain::Application::gui});
}
