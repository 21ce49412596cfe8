/*
 * Tests how an application icon is read from _NET_WM_ICON data, a flat run of entries that each
 * hold width, height and then the pixels. fromNetWmIcon() is a pure parser, fed here with
 * hand-built arrays that include damaged ones. ofActiveWindow() adds the lookup of the active
 * window and the comparison of its process id, which the last test exercises on a real X server.
 */
#include "ui/overlay/PillPreviewApplicationIcon.h"

#include "platform/Workspace.h"
#include "support/RealComponents.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QWindow>

#include <gtest/gtest.h>

namespace ploxen {
namespace {

using PillPreviewApplicationIcon::fromNetWmIcon;

// One _NET_WM_ICON entry of a single colour.
std::vector<unsigned long> entry(unsigned long width, unsigned long height, unsigned long argb)
{
    std::vector<unsigned long> items{width, height};
    items.insert(items.end(), width * height, argb);
    return items;
}

// Puts entries back to back without a separator, as the property does. The next entry is found
// only through the size of the one before it.
std::vector<unsigned long> joined(std::initializer_list<std::vector<unsigned long>> parts)
{
    std::vector<unsigned long> items;
    for (const auto& part : parts)
        items.insert(items.end(), part.begin(), part.end());
    return items;
}

// Pixels run from left to right, with alpha in the top byte of each.
TEST(PillPreviewApplicationIcon, ReadsPixelsAsArgb)
{
    std::vector<unsigned long> items{2, 1, 0x80FF0000ul, 0xFF00FF00ul};
    const QImage image = fromNetWmIcon(items);
    ASSERT_EQ(image.size(), QSize(2, 1));
    EXPECT_EQ(image.pixel(0, 0), 0x80FF0000u);
    EXPECT_EQ(image.pixel(1, 0), 0xFF00FF00u);
}

// items is the raw property content. Only the image size is compared, so the small colour numbers
// in the entries have no effect on the result.
struct SizeCase {
    const char* label;
    std::vector<unsigned long> items;
    QSize expected;  // empty: no image
};

class PillPreviewIconSizes : public ::testing::TestWithParam<SizeCase> {};

TEST_P(PillPreviewIconSizes, ChoosesTheSmallestSizeFromThirtyTwoOrTheLargestAndRejectsBrokenData)
{
    const QImage image = fromNetWmIcon(GetParam().items, 32);
    if (GetParam().expected.isEmpty()) {
        EXPECT_TRUE(image.isNull());
    } else {
        EXPECT_EQ(image.size(), GetParam().expected);
    }
}

// A target of 32 picks 32 out of 16, 48, 32 and 64; if all are smaller, the largest wins. Reading
// stops at the first broken entry and keeps what came before: the cut-off 64 × 64 entry leaves the
// 16 × 16 one, whereas a zero width in front hides the valid entry behind it. In "wrapping_size"
// the product modulo 2^32 is 1, which would match the single pixel supplied.
INSTANTIATE_TEST_SUITE_P(
    Entries, PillPreviewIconSizes,
    ::testing::Values(
        SizeCase{"empty", {}, QSize()},
        SizeCase{"several_sizes", joined({entry(16, 16, 1), entry(48, 48, 2), entry(32, 32, 3), entry(64, 64, 4)}),
                 QSize(32, 32)},
        SizeCase{"all_small", joined({entry(16, 16, 1), entry(24, 24, 2), entry(8, 8, 3)}), QSize(24, 24)},
        SizeCase{"truncated_first", std::vector<unsigned long>{4, 4, 1, 2, 3}, QSize()},
        SizeCase{"truncated_second", joined({entry(16, 16, 1), {64, 64, 5, 5}}), QSize(16, 16)},
        SizeCase{"zero_width", joined({{0, 16}, entry(16, 16, 1)}), QSize()},
        SizeCase{"too_large", std::vector<unsigned long>{5000, 5000, 1, 2}, QSize()},
        // A size whose product would wrap a 32-bit count must not pass the length check.
        SizeCase{"wrapping_size", std::vector<unsigned long>{0xFFFFFFFFul, 0xFFFFFFFFul, 1}, QSize()}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(PillPreviewApplicationIcon, WithoutAnX11DisplayThereIsNoIcon)
{
    if (QGuiApplication::platformName() == QStringLiteral("xcb"))
        GTEST_SKIP() << "this run has an X display";
    EXPECT_TRUE(PillPreviewApplicationIcon::ofActiveWindow({QStringLiteral("org.x.Y"), QStringLiteral("Y"), 1}).isNull());
}

}  // namespace
}  // namespace ploxen

// Xlib last: its macros would clash with the Qt and gtest code above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace ploxen {
namespace {

// Needs Qt on an X11 display: elsewhere it runs in a child on an Xvfb of its own.
TEST(PillPreviewApplicationIconOnX11, ReadsTheActiveWindowsIconOnlyForItsOwnProcess)
{
    if (!test::onXcbDisplay())
        return test::runCurrentTestOnXvfb();
    Display* display = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->display();
    QWindow window;
    // Creates the native window without showing it; properties can be set on an unmapped window.
    window.create();
    const auto handle = static_cast<::Window>(window.winId());
    // Xlib expects format-32 data as an array of long, even where long has 64 bits. The six items
    // are the size 2 × 2 and four pixels, the last one different so that the check of pixel (1, 1)
    // also proves the row order.
    const long icon[] = {2, 2, long(0xFF112233), long(0xFF112233), long(0xFF112233), long(0xFF445566)};
    XChangeProperty(display, handle, XInternAtom(display, "_NET_WM_ICON", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(icon), 6);
    const long pid = long(QCoreApplication::applicationPid());
    XChangeProperty(display, handle, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pid), 1);
    const Atom activeAtom = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
    const long active = long(handle);
    // Plays the window manager's part by naming the test's own window as the active one on the
    // root window.
    XChangeProperty(display, DefaultRootWindow(display), activeAtom, XA_WINDOW, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&active), 1);
    // Makes the server apply all the changes before the lookup, whichever connection the lookup
    // reads through.
    XSync(display, False);

    const QImage image = PillPreviewApplicationIcon::ofActiveWindow({QStringLiteral("org.x.Y"), QStringLiteral("Y"), pid});
    EXPECT_EQ(image.size(), QSize(2, 2));
    EXPECT_EQ(image.pixel(1, 1), 0xFF445566u);
    // The same window with a different process id must give no icon, so that one application never
    // gets another's.
    EXPECT_TRUE(PillPreviewApplicationIcon::ofActiveWindow({QStringLiteral("org.x.Y"), QStringLiteral("Y"), pid + 1}).isNull());

    // The root window outlives this test, and without this it would go on naming a window that no
    // longer exists.
    XDeleteProperty(display, DefaultRootWindow(display), activeAtom);
    XSync(display, False);
}

}  // namespace
}  // namespace ploxen
