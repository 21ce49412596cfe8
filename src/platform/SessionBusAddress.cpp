#include "platform/SessionBusAddress.h"

#include "platform/Log.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>

#include <unistd.h>

namespace ploxen::SessionBusAddress {

std::optional<QByteArray> addressToSet(const Surroundings& surroundings)
{
    if (!surroundings.address.trimmed().isEmpty())
        return std::nullopt;
    const QString folder = surroundings.runtimeFolder.isEmpty() ? QStringLiteral("/run/user/%1").arg(surroundings.userId)
                                                                : surroundings.runtimeFolder;
    const QString userBus = folder + QStringLiteral("/bus");
    // libdbus connects to the user's bus there by itself; an autolaunch may start a bus for the
    // display.
    if (surroundings.exists && surroundings.exists(userBus))
        return std::nullopt;
    if (surroundings.installed && surroundings.installed(QStringLiteral("dbus-launch")))
        return std::nullopt;
    return QByteArrayLiteral("unix:path=") + QFile::encodeName(userBus);
}

void settle()
{
    Surroundings here;
    here.address = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    here.runtimeFolder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    here.userId = ::getuid();
    here.exists = [](const QString& path) { return QFileInfo::exists(path); };
    here.installed = [](const QString& program) {
        // libdbus tries its own folder before the PATH.
        return !QStandardPaths::findExecutable(program).isEmpty()
               || !QStandardPaths::findExecutable(program, {QStringLiteral("/usr/bin"), QStringLiteral("/bin")}).isEmpty();
    };
    if (const std::optional<QByteArray> address = addressToSet(here)) {
        qputenv("DBUS_SESSION_BUS_ADDRESS", *address);
        LogLine(QStringLiteral("[Ploxen]"), QStringLiteral("🚌"))
            .text(QStringLiteral("No session bus to find or launch: only the user's bus is looked for"))
            .kv(QStringLiteral("address"), QString::fromUtf8(*address));
    }
}

}  // namespace ploxen::SessionBusAddress
