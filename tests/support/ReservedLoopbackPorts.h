#pragma once

// Loopback ports held for a listener that a program started later binds, such as the agent
// runtime a test desktop starts only when asked. A port the kernel handed out for a moment comes
// from its ephemeral range, where any outgoing connection on the machine may take it before that
// program binds it; these come from below that range, and a lock per port keeps test processes
// running beside each other from choosing the same one. Held until destroyed.

#include <QList>

#include <memory>

namespace ploxen::test {

class ReservedLoopbackPorts {
public:
    // `count` consecutive ports, each free on 127.0.0.1 when chosen; empty when none could be had.
    explicit ReservedLoopbackPorts(int count);
    ~ReservedLoopbackPorts();
    ReservedLoopbackPorts(const ReservedLoopbackPorts&) = delete;
    ReservedLoopbackPorts& operator=(const ReservedLoopbackPorts&) = delete;

    const QList<quint16>& ports() const { return ports_; }

private:
    QList<quint16> ports_;
    QList<int> locks_;
};

// One port held until this test process ends, for a listener that a program started from it
// binds; 0 when none could be had.
quint16 heldLoopbackPort();

}  // namespace ploxen::test
