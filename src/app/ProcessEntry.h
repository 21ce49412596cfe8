#pragma once

#include "settings/KeychainManager.h"

#include <QObject>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>

namespace ploxen {

class AccountDataScope;
class SummaryWorkspaceSurface;

// The first code that runs: decides whether this process becomes the user's running instance,
// builds the application object and its delegate, leaves the start markers, opens the door for
// application URLs and runs the event loop.
namespace ProcessEntry {

// Process-wide values, set once by `run` before the application object exists.
struct LaunchValues {
    QString tuskelSingleInstanceLockPath;
    bool tuskelIsRunningUnderXCTest = false;
    QProcessEnvironment tuskelLaunchEnvironment;
    bool tuskelIsRunningQAAutorun = false;
    // The lock's descriptor, never closed; -1 when the lock was skipped, the negative result of
    // the open call when the file could not be opened.
    int tuskelSingleInstanceLockFD = -1;
};
const LaunchValues& launchValues();

// True under a test host (the settings layer owns the check).
using ploxen::isRunningUnderXCTest;

// What the rest of the application supplies. Each member may be left empty until its owner
// exists; the default stands in.
struct Hooks {
    // Builds the application delegate. Default: the AppDelegate with this process's services,
    // whose termination steps run when the application quits.
    std::function<std::unique_ptr<QObject>()> createDelegate;
    // Runs once the application object and delegate exist. Default: the delegate's start-up
    // sequence, whose duplicate-instance check quits a duplicate and skips the rest.
    std::function<void()> didFinishLaunching;
    // Receives every application URL on the main thread: those this launch carried and those
    // later launches hand over. Default: a log line.
    std::function<void(const QUrl&)> routeURL;
    // Builds the summary workspace window once the application object exists; it opens accepted
    // links through the given function. Default: none, and documents meant for it are not shown.
    std::function<std::unique_ptr<SummaryWorkspaceSurface>(AccountDataScope&, std::function<void(const QUrl&)>)> summaryWorkspace;
};

// The summary workspace window sits in a library that the process loads the first time a document
// is to be shown; its web view runs in a process of its own that the window starts, so this process
// never maps the web engine. The factory builds the window from the first of `files` that exists
// (a relative name is looked up beside the executable); when none loads or it lacks the entry
// point, it logs that the workspace is unavailable and builds nothing.
std::function<std::unique_ptr<SummaryWorkspaceSurface>(AccountDataScope&, std::function<void(const QUrl&)>)>
summaryWorkspaceFromLibrary(QStringList files);

// What every application delegate does while it is constructed: announces itself, prepares the
// model cache (HF_HOME, HF_HUB_CACHE) before any model can load, and writes the init marker.
void performDelegateConstructionSteps();

// The whole process entry; returns the process's exit status.
int run(int argc, char** argv, Hooks hooks = {});

}  // namespace ProcessEntry
}  // namespace ploxen
