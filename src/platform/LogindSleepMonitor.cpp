/*
 * Subscribes to logind's PrepareForSleep signal on the system bus, or on a bus passed in, and
 * turns it into two callbacks. The subscription lasts from constructor to destructor; if it cannot
 * be made, the object stays idle and a warning is logged.
 */
#include "platform/LogindSleepMonitor.h"

#include "platform/Log.h"

#include <QDBusError>

#include <atomic>

namespace ploxen {
namespace {

const QString kLogindSleepMonitorService = QStringLiteral("org.freedesktop.login1");
const QString kPath = QStringLiteral("/org/freedesktop/login1");
const QString kInterface = QStringLiteral("org.freedesktop.login1.Manager");
const QString kSignal = QStringLiteral("PrepareForSleep");

// Shared by all monitors in the process: exchange lets only the first failure log, even across
// threads.
std::atomic<bool> gUnavailableLogged{false};

}  // namespace

LogindSleepMonitor::LogindSleepMonitor(std::function<void()> onWillSleep, std::function<void()> onDidWake,
                                       std::optional<QDBusConnection> bus, QObject* parent)
    : QObject(parent)
    , onWillSleep_(std::move(onWillSleep))
    , onDidWake_(std::move(onDidWake))
    , bus_(bus ? *bus : QDBusConnection::systemBus())
{
    if (bus_.isConnected())
        listening_ = bus_.connect(kLogindSleepMonitorService, kPath, kInterface, kSignal, this, SLOT(prepareForSleep(bool)));
    if (!listening_ && !gUnavailableLogged.exchange(true)) {
        LogLine(QStringLiteral("[Workspace]"), QStringLiteral("⚠️"), LogLevel::Warning)
            .text(QStringLiteral("No system bus: sleep and wake will not be noticed"))
            .kv(QStringLiteral("error"), bus_.lastError().message());
    }
}

LogindSleepMonitor::~LogindSleepMonitor()
{
    // The arguments must match those of the connect call for the subscription to be found.
    if (listening_)
        bus_.disconnect(kLogindSleepMonitorService, kPath, kInterface, kSignal, this, SLOT(prepareForSleep(bool)));
}

void LogindSleepMonitor::prepareForSleep(bool start)
{
    // The signal carries true just before sleep and false after waking. An empty callback is
    // skipped, as calling it would throw.
    const auto& handler = start ? onWillSleep_ : onDidWake_;
    if (handler)
        handler();
}

}  // namespace ploxen
