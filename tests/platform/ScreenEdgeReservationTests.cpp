// The usable area without our own top strip, over the in-memory edge that answers as a window
// manager would.
#include "platform/InMemoryScreenEdgeReservation.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

using Strip = ScreenEdgeReservation::TopStrip;

const QRect kScreen(0, 0, 1280, 800);

Strip stripOn(const QRect& area, int height = 38)
{
    return Strip{area, height, area.center().x() - 200, area.center().x() + 199};
}

TEST(ScreenEdgeReservation, TheAreaWithoutOurStripIsTheOneItWasMeasuredFromWhateverTheDesktopAlreadyCounts)
{
    InMemoryScreenEdgeReservation edge;
    EXPECT_EQ(edge.withoutOwnStrip(kScreen), kScreen);  // nothing kept
    edge.reserveTop(stripOn(kScreen));
    // Before and after the window manager took the strip in.
    EXPECT_EQ(edge.availableArea(kScreen), QRect(0, 38, 1280, 762));
    EXPECT_EQ(edge.withoutOwnStrip(kScreen), kScreen);
    EXPECT_EQ(edge.withoutOwnStrip(edge.availableArea(kScreen)), kScreen);
    edge.release();
    EXPECT_EQ(edge.availableArea(kScreen), kScreen);
    EXPECT_EQ(edge.withoutOwnStrip(QRect(0, 38, 1280, 762)), QRect(0, 38, 1280, 762));  // not ours any more
}

TEST(ScreenEdgeReservation, OtherPanelsKeepTheirBandAndAnotherScreenIsLeftAlone)
{
    struct Case {
        const char* what;
        int otherPanel;    // bottom of another window's top strip over the whole width; 0: none
        int measuredFrom;  // the top our strip was measured from
        int expectedTop;
    };
    const Case cases[] = {
        // A panel shorter than our strip that came after it: our strip hides it in the reported area.
        {"shorter panel", 24, 0, 24},
        {"taller panel", 60, 0, 60},
        // A desktop whose own top bar is no window: only the area we measured from knows it.
        {"desktop's own bar", 0, 27, 27},
        {"panel under a desktop bar", 20, 27, 27},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        InMemoryScreenEdgeReservation edge;
        if (c.otherPanel)
            edge.addOthersTopEdge(c.otherPanel, 0, 1279);
        QRect measured = kScreen;
        measured.setTop(c.measuredFrom);
        edge.reserveTop(stripOn(measured));
        QRect reported = edge.availableArea(kScreen);
        reported.setTop(std::max(reported.top(), c.measuredFrom));
        EXPECT_EQ(edge.withoutOwnStrip(reported).top(), c.expectedTop);
        EXPECT_EQ(edge.withoutOwnStrip(reported).bottom(), kScreen.bottom());
    }
    // The strip on the left screen does not touch the right one.
    InMemoryScreenEdgeReservation edge;
    edge.reserveTop(stripOn(kScreen));
    const QRect right(1280, 0, 1920, 1080);
    EXPECT_EQ(edge.availableArea(right), right);
    EXPECT_EQ(edge.withoutOwnStrip(QRect(1280, 30, 1920, 1050)), QRect(1280, 30, 1920, 1050));
}

}  // namespace
}  // namespace ploxen
