#include "support/ReservedLoopbackPorts.h"

#include <QFile>
#include <QHostAddress>
#include <QTcpServer>

#include <gtest/gtest.h>

using ploxen::test::ReservedLoopbackPorts;

namespace {

int ephemeralStart()
{
    QFile range(QStringLiteral("/proc/sys/net/ipv4/ip_local_port_range"));
    return range.open(QIODevice::ReadOnly) ? range.readAll().simplified().split(' ').value(0).toInt() : 32768;
}

TEST(ReservedLoopbackPorts, HeldPortsAreConsecutiveBelowTheEphemeralRangeAndNeverHeldTwice)
{
    const ReservedLoopbackPorts first(2);
    const ReservedLoopbackPorts second(2);
    ASSERT_EQ(first.ports().size(), 2);
    ASSERT_EQ(second.ports().size(), 2);
    for (const ReservedLoopbackPorts* held : {&first, &second}) {
        EXPECT_EQ(held->ports()[1], held->ports()[0] + 1);
        EXPECT_LT(int(held->ports()[1]), ephemeralStart());
    }
    for (quint16 port : second.ports())
        EXPECT_FALSE(first.ports().contains(port)) << port;
    // Free for the program that binds them later.
    QTcpServer runtime;
    EXPECT_TRUE(runtime.listen(QHostAddress::LocalHost, first.ports()[0]));
}

TEST(ReservedLoopbackPorts, APortSomeoneListensOnIsPassedOverAndAReleasedOneIsFreeAgain)
{
    quint16 port = 0;
    {
        const ReservedLoopbackPorts held(2);
        ASSERT_EQ(held.ports().size(), 2);
        port = held.ports()[0];
    }
    // Released: the next search from this process starts where the last one did and finds it.
    {
        const ReservedLoopbackPorts again(2);
        ASSERT_EQ(again.ports().size(), 2);
        EXPECT_EQ(again.ports()[0], port);
    }
    QTcpServer other;
    ASSERT_TRUE(other.listen(QHostAddress::LocalHost, port));
    const ReservedLoopbackPorts beside(2);
    ASSERT_EQ(beside.ports().size(), 2);
    EXPECT_FALSE(beside.ports().contains(port));
}

}  // namespace
