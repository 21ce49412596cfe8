#include "platform/x11/X11ServerTimeConverter.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

TEST(X11ServerTimeConverter, KeepsServerIntervalsWhenDeliveryIsLate)
{
    X11ServerTimeConverter converter;
    // Read 2 ms and then 150 ms after they happened: the second is placed by its server time.
    EXPECT_DOUBLE_EQ(converter.toMonotonicSeconds(1000, 50.002), 50.002);
    EXPECT_NEAR(converter.toMonotonicSeconds(1050, 50.200), 50.052, 1e-9);
}

TEST(X11ServerTimeConverter, NeverAheadOfNowNorBehindThePreviousResult)
{
    X11ServerTimeConverter converter;
    // The first event was read a second late, so the first offset is too large; a prompt
    // delivery later lowers it, and results stay ordered and never after the time they were read.
    const double first = converter.toMonotonicSeconds(1000, 51.0);
    const double second = converter.toMonotonicSeconds(1100, 51.05);
    EXPECT_DOUBLE_EQ(first, 51.0);
    EXPECT_DOUBLE_EQ(second, 51.05);
    const double third = converter.toMonotonicSeconds(1200, 51.2);
    EXPECT_NEAR(third, 51.15, 1e-9);  // 100 ms after the second, as on the server
}

TEST(X11ServerTimeConverter, UnwrapsTheThirtyTwoBitServerClock)
{
    X11ServerTimeConverter converter;
    const double beforeWrap = converter.toMonotonicSeconds(0xFFFFFF00u, 10.0);
    const double afterWrap = converter.toMonotonicSeconds(0x00000010u, 10.5);  // 272 ms later
    EXPECT_NEAR(afterWrap - beforeWrap, 0.272, 1e-9);
    // An event from just before the wrap arriving late does not jump a whole period.
    const double late = converter.toMonotonicSeconds(0xFFFFFFF0u, 10.6);
    EXPECT_GE(late, afterWrap);
    EXPECT_LE(late, 10.6);
    const double next = converter.toMonotonicSeconds(0x00000020u, 10.7);
    EXPECT_NEAR(next - afterWrap, 0.016, 1e-9);
}

TEST(X11ServerTimeConverter, EventsReadLongAfterTheyHappenedKeepTheirServerTimes)
{
    // A chord pressed and held for 2 s while the reader was busy for 18 s: the trigger key read at
    // once, the second key and the releases only when the reader was free again. Their times are
    // the server's, so the chord still lasts 1.9 s and is no tap.
    X11ServerTimeConverter converter;
    EXPECT_DOUBLE_EQ(converter.toMonotonicSeconds(1000, 50.0), 50.0);
    EXPECT_NEAR(converter.toMonotonicSeconds(1100, 68.0), 50.1, 1e-9);
    EXPECT_NEAR(converter.toMonotonicSeconds(3000, 68.001), 52.0, 1e-9);
    EXPECT_NEAR(converter.toMonotonicSeconds(3050, 68.002), 52.05, 1e-9);
    // The next key, read in its own time, lines up with the clock again.
    EXPECT_NEAR(converter.toMonotonicSeconds(21000, 70.0), 70.0, 1e-9);
    // A local clock that ran 0.6% fast over a quiet half hour is followed.
    EXPECT_NEAR(converter.toMonotonicSeconds(2021000, 2082.0), 2082.0, 1e-9);
    EXPECT_NEAR(converter.toMonotonicSeconds(2022000, 2083.0), 2083.0, 1e-9);
}

TEST(X11ServerTimeConverter, TakesANewOffsetWhenTheServerClockJumps)
{
    X11ServerTimeConverter converter;
    converter.toMonotonicSeconds(500000, 100.0);
    // The server restarted: its clock is far behind; the result follows the local clock.
    const double afterJump = converter.toMonotonicSeconds(20, 130.0);
    EXPECT_DOUBLE_EQ(afterJump, 130.0);
    EXPECT_NEAR(converter.toMonotonicSeconds(120, 130.5), 130.1, 1e-9);
}

}  // namespace
}  // namespace ploxen
