#pragma once

// Where this process finds the desktop's session bus, settled once before any thread starts.
//
// Without DBUS_SESSION_BUS_ADDRESS, libdbus looks for the user's bus at $XDG_RUNTIME_DIR/bus and
// then "autolaunches": it forks from whichever thread connects first and runs `dbus-launch`. Where
// that program is not installed the launch can only fail, yet the fork still happens in a process
// of many threads, and a child forked while another thread holds an allocator lock can hang before
// it reaches exec; the connecting thread then waits on it for good, and every other connection
// with it (the main thread's included). Where no bus can be found or launched, the address is set
// to the user bus's own place, so a connection fails at once, and finds the bus once one is there.

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

namespace ploxen::SessionBusAddress {

struct Surroundings {
    QByteArray address;      // DBUS_SESSION_BUS_ADDRESS as inherited (empty when unset)
    QString runtimeFolder;   // XDG_RUNTIME_DIR (empty when unset)
    unsigned int userId = 0;
    std::function<bool(const QString& path)> exists;
    std::function<bool(const QString& program)> installed;  // on PATH or in the usual folders
};

// The address to set, or nothing when the inherited one stands (it is set, the user's bus is there,
// or an autolaunch could start one).
std::optional<QByteArray> addressToSet(const Surroundings& surroundings);

// Reads this process's surroundings and sets the address where `addressToSet` says so. Called
// before any thread starts: the environment is not touched later.
void settle();

}  // namespace ploxen::SessionBusAddress
