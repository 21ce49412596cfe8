// Where the shell puts a decorated window: its whole frame inside the screen's available area.

#include "app/shell/WindowPlacement.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

TEST(WindowPlacement, TheWholeFrameIsCentredInsideTheAvailableAreaAndTheClientShrinksToFit)
{
    // openbox's default theme: a 1-pixel border and a title bar above (left, top, right, bottom).
    const QMargins openbox(1, 24, 1, 1);
    struct Case {
        const char* name;
        QRect available;
        QSize size;
        QSize minimum;
        QMargins frame;
        WindowPlacement expected;
    };
    const Case cases[] = {
        {"as tall as the screen: the title bar stays on it", QRect(0, 0, 1280, 800), {1200, 800}, {1040, 720}, openbox,
         {QRect(40, 24, 1200, 775), {1040, 720}}},
        {"smaller than the minimum: the minimum gives way", QRect(0, 0, 1024, 768), {1200, 800}, {1040, 720}, openbox,
         {QRect(1, 24, 1022, 743), {1022, 720}}},
        {"a panel at the top: below it", QRect(0, 30, 1280, 770), {800, 600}, {400, 300}, openbox,
         {QRect(240, 126, 800, 600), {400, 300}}},
        {"no frame (no window manager)", QRect(0, 0, 1280, 800), {1200, 800}, {1040, 720}, QMargins(),
         {QRect(40, 0, 1200, 800), {1040, 720}}},
        {"room to spare: centred frame", QRect(0, 0, 1280, 800), {600, 400}, {100, 100}, openbox,
         {QRect(340, 211, 600, 400), {100, 100}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const WindowPlacement placed = WindowPlacement::centred(c.available, c.size, c.minimum, c.frame);
        EXPECT_EQ(placed, c.expected) << placed.client.x() << "," << placed.client.y() << " " << placed.client.width() << "x"
                                      << placed.client.height();
        EXPECT_TRUE(c.available.contains(placed.client.marginsAdded(c.frame)));
    }
}

}  // namespace
}  // namespace ploxen
