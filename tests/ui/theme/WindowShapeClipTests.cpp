#include "ui/theme/WindowShapeClip.h"

#include "support/EventLoop.h"

#include <QQuickWindow>

#include <gtest/gtest.h>

#include <atomic>

namespace ploxen {
namespace {

// A Qt Quick window draws a frame later than its shape changes: where the new shape reaches past
// the last frame drawn the screen would show pixels the window never drew (black, or an old
// picture, without a compositor), so the window grows only once a frame for its new shape is drawn.
TEST(WindowShapeClip, AQuickWindowShowsOnlyWhatItsLastDrawnFrameCovers)
{
    QQuickWindow window;
    window.setGeometry(100, 100, 240, 60);
    WindowShapeClip clip(window, false);
    // A frame drawn for what was set before asking is one synchronized after asking: with a render
    // thread, a frame synchronized before may swap first. Both are counted on the thread that draws.
    std::atomic<int> synced = 0;
    std::atomic<int> swappedAfter = 0;
    QObject::connect(&window, &QQuickWindow::beforeSynchronizing, &window, [&] { ++synced; }, Qt::DirectConnection);
    QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [&] { swappedAfter = synced.load(); }, Qt::DirectConnection);
    const auto drawn = [&] {
        const int asked = synced;
        window.update();
        return test::waitUntil([&] { return swappedAfter > asked; }, std::chrono::seconds(5));
    };
    const QRegion narrow(0, 0, 100, 40);
    const QRegion wide(0, 0, 200, 40);
    const QRegion short_(0, 0, 200, 20);

    clip.setShape(narrow);
    window.show();
    EXPECT_FALSE(window.mask().intersects(narrow)) << "nothing shows before the first frame";
    ASSERT_TRUE(drawn());
    test::processEvents();
    EXPECT_EQ(window.mask(), narrow);

    clip.setShape(wide);
    EXPECT_EQ(window.mask(), narrow) << "the new part shows before it is drawn";
    ASSERT_TRUE(drawn());
    test::processEvents();
    EXPECT_EQ(window.mask(), wide);

    // Less shows at once: what the last frame drew there is cut away.
    clip.setShape(short_);
    EXPECT_EQ(window.mask(), short_);

    window.hide();
    window.show();
    EXPECT_FALSE(window.mask().intersects(short_)) << "a window shown again shows its old picture";
    ASSERT_TRUE(drawn());
    test::processEvents();
    EXPECT_EQ(window.mask(), short_);
}

}  // namespace
}  // namespace ploxen
