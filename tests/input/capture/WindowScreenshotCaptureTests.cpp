#include "input/capture/WindowScreenshotCapture.h"

#include "platform/InMemoryWindowList.h"
#include "platform/InMemoryWorkspace.h"

#include "support/LogCapture.h"
#include "support/QtPrinters.h"

#include <QBuffer>
#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace ploxen {
namespace {

// Random pixels compress badly, so the ladder has work to do; a fixed seed keeps it repeatable.
QImage noisyImage(int width, int height, quint32 seed = 7)
{
    QImage image(width, height, QImage::Format_RGB32);
    QRandomGenerator random(seed);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            row[x] = random.generate() | 0xff000000u;
    }
    return image;
}

// A picture with large calm areas and some noise: it fits at its own size.
QImage lightlyNoisyImage(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(40, 90, 160));
    QRandomGenerator random(11);
    for (int i = 0; i < width * height / 50; ++i)
        image.setPixel(int(random.bounded(width)), int(random.bounded(height)), random.generate() | 0xff000000u);
    return image;
}

QByteArray jpeg(const QImage& image, int quality)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", quality);
    return data;
}

QSize decodedSize(const QByteArray& data)
{
    return QImage::fromData(data, "JPEG").size();
}

TEST(WindowScreenshotCaptureLadder, TargetSizes)
{
    struct Row {
        QSize image;
        int side;
        QSize target;
    };
    const Row rows[] = {
        {{800, 600}, 1200, {800, 600}},    // never enlarged
        {{2400, 1600}, 1200, {1200, 800}},
        {{1200, 1}, 1200, {1200, 1}},
        {{1200, 1}, 360, {360, 1}},
        {{1, 5000}, 360, {1, 360}},        // 0.072 of a pixel is raised to 1
        {{999, 333}, 480, {480, 160}},     // truncated toward zero
        {{0, 600}, 1200, {}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(WindowScreenshotCapture::targetSizeForLongestSide(row.image, row.side), row.target)
            << row.image.width() << "x" << row.image.height() << " at " << row.side;
}

TEST(WindowScreenshotCaptureLadder, SmallWindowIsEncodedAsItIsAtTheFirstQuality)
{
    const QImage image = lightlyNoisyImage(800, 600);
    const auto data = WindowScreenshotCapture::compressedJPEGData(image, WindowScreenshotCapture::maxJPEGBytes);
    ASSERT_TRUE(data);
    EXPECT_EQ(*data, jpeg(image, 58));
    EXPECT_EQ(decodedSize(*data), QSize(800, 600));
}

TEST(WindowScreenshotCaptureLadder, LargeWindowIsRedrawnAtTheFirstSideBeforeEncoding)
{
    const QImage image = lightlyNoisyImage(2400, 1600);
    const auto data = WindowScreenshotCapture::compressedJPEGData(image, WindowScreenshotCapture::maxJPEGBytes);
    ASSERT_TRUE(data);
    EXPECT_EQ(decodedSize(*data), QSize(1200, 800));
}

TEST(WindowScreenshotCaptureLadder, NoisyWindowGoesDownTheLadderUntilItFits)
{
    const QImage image = noisyImage(1600, 1200);
    // A limit just below the smallest JPEG of the first side: only a smaller side can fit.
    const int limit = int(jpeg(image.scaled(1200, 900, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), 18).size()) - 1;
    const auto data = WindowScreenshotCapture::compressedJPEGData(image, limit);
    ASSERT_TRUE(data);
    EXPECT_LE(data->size(), limit);
    const QSize size = decodedSize(*data);
    EXPECT_LT(size.width(), 1200);
    EXPECT_EQ(size.width() * 3, size.height() * 4);  // the shape is kept
}

TEST(WindowScreenshotCaptureLadder, NothingFitsGivesNoneAndAnEmptyImageGivesNone)
{
    EXPECT_FALSE(WindowScreenshotCapture::compressedJPEGData(noisyImage(400, 300), 300));
    EXPECT_FALSE(WindowScreenshotCapture::compressedJPEGData(QImage(), WindowScreenshotCapture::maxJPEGBytes));
}

TEST(WindowScreenshotCapture, OnScreenWindowTest)
{
    struct Row {
        const char* name;
        WindowListEntry entry;
        bool passes;
    };
    const Row rows[] = {
        {"normal", {1, 42, 0, 800, 600, std::nullopt, {}}, true},
        {"smallest allowed", {1, 42, 0, 120, 90, 1.0, {}}, true},
        {"too narrow", {1, 42, 0, 119, 400, std::nullopt, {}}, false},
        {"too low", {1, 42, 0, 400, 89, std::nullopt, {}}, false},
        {"nearly transparent", {1, 42, 0, 800, 600, 0.05, {}}, false},
        {"faint but visible", {1, 42, 0, 800, 600, 0.06, {}}, true},
        {"panel layer", {1, 42, 25, 800, 600, std::nullopt, {}}, false},
        {"other process", {1, 43, 0, 800, 600, std::nullopt, {}}, false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(WindowScreenshotCapture::bestOnScreenWindowInfo({row.entry}, 42).has_value(), row.passes) << row.name;
}

class WindowScreenshotCaptureTest : public testing::Test {
protected:
    WindowScreenshotCaptureTest()
        : capture_({&workspace_, &windows_, [](const std::optional<QString>& id) {
                        return id && id->compare(QStringLiteral("ploxen"), Qt::CaseInsensitive) == 0;
                    }})
    {
        workspace_.setRunningApplications({ploxen_, editor_});
    }

    const RunningApplicationInfo ploxen_{QStringLiteral("ploxen"), QStringLiteral("Ploxen"), 100};
    const RunningApplicationInfo editor_{QStringLiteral("org.gnome.gedit"), QStringLiteral("Gedit"), 200};
    test::LogCapture log_;
    InMemoryWorkspace workspace_;
    InMemoryWindowList windows_;
    WindowScreenshotCapture capture_;
};

TEST_F(WindowScreenshotCaptureTest, CapturesTheFrontRealWindowOfTheApplication)
{
    const QImage picture = lightlyNoisyImage(2400, 1600);
    windows_.addWindow({5, 200, 25, 800, 40, std::nullopt, QStringLiteral("toolbar")}, lightlyNoisyImage(800, 40));
    windows_.addWindow({6, 200, 0, 100, 80, std::nullopt, QStringLiteral("tiny")}, lightlyNoisyImage(100, 80));
    windows_.addWindow({7, 200, 0, 2400, 1600, std::nullopt, QStringLiteral("  notes.txt ")}, picture);
    windows_.addWindow({8, 200, 0, 2400, 1600, std::nullopt, QStringLiteral("behind")}, lightlyNoisyImage(2400, 1600));
    workspace_.setFrontmost(editor_);

    const auto shot = capture_.captureCurrentWindowScreenshot(std::nullopt);
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->applicationName, QStringLiteral("Gedit"));
    EXPECT_EQ(shot->bundleIdentifier, QStringLiteral("org.gnome.gedit"));
    EXPECT_EQ(shot->windowTitle, QStringLiteral("  notes.txt "));
    EXPECT_EQ(shot->pixelWidth, 2400);  // the captured picture's, not the scaled JPEG's
    EXPECT_EQ(shot->pixelHeight, 1600);
    EXPECT_FALSE(shot->isPloxenOwned);
    EXPECT_EQ(shot->jpegData, *WindowScreenshotCapture::compressedJPEGData(picture, 220000));
    EXPECT_EQ(shot->contextLine(), QStringLiteral("Gedit · notes.txt"));
    EXPECT_TRUE(shot->dataURL().startsWith(QStringLiteral("data:image/jpeg;base64,/9j/")));
    EXPECT_EQ(log_.count({QStringLiteral("[SelectionCapture] ✅ Captured current window screenshot app=Gedit size=2400x1600 bytes=%1")
                              .arg(shot->jpegData.size())}),
              1);
}

TEST_F(WindowScreenshotCaptureTest, NeverCapturesThisApplication)
{
    windows_.addWindow({1, 100, 0, 800, 600, std::nullopt, {}}, lightlyNoisyImage(800, 600));
    windows_.addWindow({2, 200, 0, 800, 600, std::nullopt, {}}, lightlyNoisyImage(800, 600));
    workspace_.setFrontmost(ploxen_);

    EXPECT_FALSE(capture_.captureCurrentWindowScreenshot(std::nullopt));
    EXPECT_EQ(log_.count({QStringLiteral("[SelectionCapture] ⚠️ Skipping Ploxen-owned window screenshot")}), 1);
    EXPECT_EQ(windows_.imageRequests(), 0);

    // Given another application, that one's window is taken even with this one in front.
    const auto shot = capture_.captureCurrentWindowScreenshot(editor_);
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->bundleIdentifier, QStringLiteral("org.gnome.gedit"));
}

TEST_F(WindowScreenshotCaptureTest, TheApplicationBeneathOurWindowsIsTheFrontRealWindowOfAnotherApplication)
{
    const RunningApplicationInfo workspaceView{QStringLiteral("ploxen"), QStringLiteral("Ploxen"), 150};
    const RunningApplicationInfo notice{QStringLiteral("Zenity"), QStringLiteral("Zenity"), 300};
    workspace_.setRunningApplications({ploxen_, workspaceView, editor_, notice});
    // Front to back: our main window, our workspace drawn by a helper process, another
    // application's panel and small window, a window that names no process, then the notice.
    windows_.addWindow({1, 100, 0, 1200, 700, std::nullopt, QStringLiteral("Ploxen")}, lightlyNoisyImage(120, 90));
    windows_.addWindow({2, 150, 0, 800, 600, std::nullopt, QStringLiteral("Summary")}, lightlyNoisyImage(120, 90));
    windows_.addWindow({3, 200, 25, 800, 40, std::nullopt, QStringLiteral("toolbar")}, lightlyNoisyImage(120, 90));
    windows_.addWindow({4, 200, 0, 100, 80, std::nullopt, QStringLiteral("tiny")}, lightlyNoisyImage(120, 90));
    windows_.addWindow({5, 0, 0, 800, 600, std::nullopt, QStringLiteral("nobody's")}, lightlyNoisyImage(120, 90));
    windows_.addWindow({6, 300, 0, 400, 200, std::nullopt, QStringLiteral("Notice")}, lightlyNoisyImage(120, 90));
    windows_.addWindow({7, 200, 0, 800, 600, std::nullopt, QStringLiteral("notes.txt")}, lightlyNoisyImage(120, 90));
    EXPECT_EQ(capture_.applicationBeneathOwnWindows(100), notice);

    InMemoryWindowList ours;
    ours.addWindow({1, 100, 0, 1200, 700, std::nullopt, QStringLiteral("Ploxen")}, lightlyNoisyImage(120, 90));
    ours.addWindow({2, 150, 0, 800, 600, std::nullopt, QStringLiteral("Summary")}, lightlyNoisyImage(120, 90));
    const WindowScreenshotCapture onlyOurs({&workspace_, &ours, [](const std::optional<QString>& id) {
                                                return id && id->compare(QStringLiteral("ploxen"), Qt::CaseInsensitive) == 0;
                                            }});
    EXPECT_EQ(onlyOurs.applicationBeneathOwnWindows(100), std::nullopt);
}

TEST_F(WindowScreenshotCaptureTest, SaysWhyNothingWasCaptured)
{
    struct Row {
        const char* name;
        std::function<void()> setUp;
        QString line;
    };
    const Row rows[] = {
        {"no application", [&] { workspace_.setFrontmost(std::nullopt); },
         QStringLiteral("[SelectionCapture] ⚠️ No app available for window screenshot")},
        {"only unfit windows",
         [&] {
             workspace_.setFrontmost(editor_);
             windows_.addWindow({3, 200, 0, 100, 600, std::nullopt, {}}, lightlyNoisyImage(100, 600));
             windows_.addWindow({4, 200, 0, 800, 600, 0.01, {}}, lightlyNoisyImage(800, 600));
         },
         QStringLiteral("[SelectionCapture] ⚠️ No on-screen window found for screenshot: Gedit")},
        {"unreadable list", [&] { windows_.setReadable(false); },
         QStringLiteral("[SelectionCapture] ⚠️ No on-screen window found for screenshot: Gedit")},
        {"no picture",
         [&] {
             windows_.setReadable(true);
             windows_.addWindow({9, 200, 0, 800, 600, std::nullopt, {}});
         },
         QStringLiteral("[SelectionCapture] ⚠️ CGWindowListCreateImage failed for window=9")},
    };
    for (const Row& row : rows) {
        row.setUp();
        const int before = log_.count({row.line});
        EXPECT_FALSE(capture_.captureCurrentWindowScreenshot(std::nullopt)) << row.name;
        EXPECT_EQ(log_.count({row.line}) - before, 1) << row.name;
    }
}

TEST(CapturedWindowScreenshot, ContextLineFallsBackForMissingNameAndBlankTitle)
{
    CapturedWindowScreenshot shot;
    shot.windowTitle = QStringLiteral("   ");
    EXPECT_EQ(shot.contextLine(), QStringLiteral("Current App · Current Window"));
    shot.applicationName = QStringLiteral("Gedit");
    EXPECT_EQ(shot.contextLine(), QStringLiteral("Gedit · Current Window"));
    shot.jpegData = QByteArray("\xff\xd8\xff", 3);
    EXPECT_EQ(shot.dataURL(), QStringLiteral("data:image/jpeg;base64,/9j/"));
    EXPECT_EQ(shot.mimeType(), QStringLiteral("image/jpeg"));
}

}  // namespace
}  // namespace ploxen
