#include "support/ReservedLoopbackPorts.h"

#include <QFile>
#include <QHostAddress>
#include <QTcpServer>

#include <memory>
#include <mutex>
#include <vector>

#include <cstddef>
#include <cstring>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace ploxen::test {
namespace {

// The first port of the kernel's ephemeral range; ports below it are never handed out unasked.
int ephemeralRangeStart()
{
    QFile range(QStringLiteral("/proc/sys/net/ipv4/ip_local_port_range"));
    if (range.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> bounds = range.readAll().simplified().split(' ');
        if (const int start = bounds.value(0).toInt(); start > 12000)
            return start;
    }
    return 32768;
}

bool bindable(quint16 port)
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, port);
}

// A lock on `port` among the processes of this machine: a name in the kernel's abstract socket
// space, which only one socket may hold and which goes with its process, leaving no file behind.
int lockPort(int port)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QByteArrayLiteral("ploxen-test-port-") + QByteArray::number(port);
    std::memcpy(address.sun_path + 1, name.constData(), size_t(name.size()));
    const socklen_t length = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

ReservedLoopbackPorts::ReservedLoopbackPorts(int count)
{
    const int end = ephemeralRangeStart() - count;
    const int begin = end - 8000;
    // Processes start their search at different places, so they seldom meet at a lock.
    const int span = end - begin;
    const int offset = int(::getpid() % span);
    for (int step = 0; step < span && ports_.isEmpty(); step += count) {
        const int first = begin + (offset + step) % span;
        QList<int> locks;
        bool ok = true;
        for (int i = 0; i < count && ok; ++i) {
            const int fd = lockPort(first + i);
            if (fd >= 0 && bindable(quint16(first + i))) {
                locks.append(fd);
            } else {
                if (fd >= 0)
                    ::close(fd);
                ok = false;
            }
        }
        if (ok) {
            locks_ = locks;
            for (int i = 0; i < count; ++i)
                ports_.append(quint16(first + i));
        } else {
            for (int fd : locks)
                ::close(fd);
        }
    }
}

ReservedLoopbackPorts::~ReservedLoopbackPorts()
{
    for (int fd : locks_)
        ::close(fd);
}

quint16 heldLoopbackPort()
{
    static std::mutex lock;
    static std::vector<std::unique_ptr<ReservedLoopbackPorts>> held;
    const std::lock_guard guard(lock);
    held.push_back(std::make_unique<ReservedLoopbackPorts>(1));
    return held.back()->ports().value(0);
}

}  // namespace ploxen::test
