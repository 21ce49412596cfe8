/*
 * Checks the aurora border in three layers: the palette's gradient stops, the style functions that
 * turn level, opacity and phase into a scale, stops, points and a painted band, and the Quick item
 * that shows the border. Drawing goes into in-memory images whose alpha is read back pixel by
 * pixel, and the item's turning runs on a virtual clock.
 */
#include "ui/theme/AuroraBorder.h"

#include "support/EventLoop.h"
#include "ui/theme/SpringValue.h"
#include "ui/visuals/AuroraBorderItem.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>

#include <gtest/gtest.h>

namespace ploxen {
namespace {

TEST(AuroraBorderPalette, FadesInAndOutAroundTheAquaMiddle)
{
    const QGradientStops even = AuroraBorderPalette::evenlySpaced();
    ASSERT_EQ(even.size(), 6);
    const double alphas[] = {0, 0.94, 0.98, 0.68, 0.9, 0};
    for (int i = 0; i < 6; ++i) {
        EXPECT_DOUBLE_EQ(even[i].first, i * 0.2);
        EXPECT_NEAR(even[i].second.alphaF(), alphas[i], 0.003);
    }
    // rgb() returns an opaque value with 0xFF in the top byte; the mask leaves the colour alone.
    EXPECT_EQ(even[3].second.rgb() & 0xFFFFFF, 0x62EEDEu);
    // A turned hue moves the colour but keeps its opacity.
    const QGradientStops turned = AuroraBorderPalette::evenlySpaced(2);
    EXPECT_NE(turned[3].second.rgb(), even[3].second.rgb());
    EXPECT_NEAR(turned[3].second.hsvHueF() * 360, even[3].second.hsvHueF() * 360 + 2, 0.6);
    EXPECT_NEAR(turned[3].second.alphaF(), 0.68, 0.003);
}

TEST(PillBorderStyle, ScalesClampsAndPlacesItsGradient)
{
    for (auto [level, scale] : {std::pair{0.0, 1.0}, {1.0, 1.12}, {0.5, 1.06}})
        EXPECT_DOUBLE_EQ(PillBorderStyle::fadeScale(level), scale);

    // Opacity is clamped to 0..1: 1.5 gives the stops of 1, and -1 gives stops that are all
    // transparent.
    EXPECT_EQ(PillBorderStyle::gradientStops(1.5), PillBorderStyle::gradientStops(1));
    EXPECT_DOUBLE_EQ(PillBorderStyle::gradientStops(1)[2].second.alphaF(), 1);
    EXPECT_DOUBLE_EQ(PillBorderStyle::gradientStops(1)[2].first, 0.42);
    for (const QGradientStop& stop : PillBorderStyle::gradientStops(-1))
        EXPECT_EQ(stop.second.alpha(), 0);

    const QRectF rect(0, 0, 100, 40);
    // Both points move right by 5 as the phase goes from 0 to 1, while y swings 0.8 outward at 0.5
    // and comes back. Phase 3 gives the points of phase 1, so the phase is clamped and does not
    // wrap.
    const struct { double phase; QPointF start; QPointF end; } cases[] = {
        {0, {-10.5, 11.2}, {105.5, 28.8}},
        {0.5, {-8, 10.4}, {108, 29.6}},
        {1, {-5.5, 11.2}, {110.5, 28.8}},
        {3, {-5.5, 11.2}, {110.5, 28.8}},
    };
    for (const auto& c : cases) {
        const auto [start, end] = PillBorderStyle::gradientPoints(rect, c.phase);
        EXPECT_NEAR(start.x(), c.start.x(), 1e-9) << c.phase;
        EXPECT_NEAR(start.y(), c.start.y(), 1e-9) << c.phase;
        EXPECT_NEAR(end.x(), c.end.x(), 1e-9) << c.phase;
        EXPECT_NEAR(end.y(), c.end.y(), 1e-9) << c.phase;
    }
}

TEST(PillBorderStyle, PaintsABandOnTheOutlineOrNothing)
{
    QPainterPath pill;
    pill.addRoundedRect(QRectF(20, 20, 100, 40), 20, 20);
    const auto [start, end] = PillBorderStyle::gradientPoints(QRectF(20, 20, 100, 40), 0.5);
    const auto paint = [&](double opacity, double widthScale) {
        QImage image(140, 80, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        PillBorderStyle::drawBorder(painter, pill, PillBorderStyle::gradientStops(opacity), start, end, opacity, widthScale);
        return image;
    };
    QImage blank(140, 80, QImage::Format_ARGB32_Premultiplied);
    blank.fill(Qt::transparent);
    // An opacity this close to 0 must leave the image untouched, to the last pixel.
    EXPECT_EQ(paint(0.0005, 1), blank);
    // Width scale 2: a 6-point band centred on the top edge (y = 20) at the middle of the pill.
    const QImage wide = paint(1, 2);
    // The band covers y 17 to 23, so these rows lie inside it, while 15 and 25 lie clear of its
    // soft edge.
    for (int y : {18, 20, 22})
        EXPECT_GT(qAlpha(wide.pixel(70, y)), 100) << y;
    for (int y : {15, 25})
        EXPECT_EQ(qAlpha(wide.pixel(70, y)), 0) << y;
}

class AuroraBorderItemTest : public ::testing::Test {
protected:
    AuroraBorderItemTest()
    {
        setUiFrameSchedulerForTesting(&time.scheduler());
        window.resize(200, 100);
        item = new AuroraBorderItem(window.contentItem());
        item->setSize(QSizeF(120, 40));
        item->setCornerRadius(20);
        // Starts hidden, because the moment of showing picks the resting phase and each test
        // decides when that is.
        item->setVisible(false);
    }
    ~AuroraBorderItemTest() override
    {
        // The item goes while the clock and the window still exist; members are destroyed after
        // this body.
        delete item;
        setUiFrameSchedulerForTesting(nullptr);
    }
    test::VirtualTime time;
    QQuickWindow window;
    AuroraBorderItem* item = nullptr;
};

TEST_F(AuroraBorderItemTest, RestsTurnedTwoDegreesOnlyWhenShownActive)
{
    item->setVisible(true);
    EXPECT_DOUBLE_EQ(item->phase(), 0);
    EXPECT_DOUBLE_EQ(item->borderOpacity(), 0);
    // Turning active after being shown keeps the hue until the next showing.
    item->setActive(true);
    EXPECT_DOUBLE_EQ(item->phase(), 0);
    EXPECT_DOUBLE_EQ(item->borderOpacity(), 0.95);
    item->setVisible(false);
    item->setVisible(true);
    EXPECT_DOUBLE_EQ(item->phase(), 0.5);
    EXPECT_FALSE(item->isTurning());

    // Where repeats are allowed the hue turns once every 7.4 s, and stops when hidden.
    item->setRepeats(true);
    item->setVisible(false);
    item->setVisible(true);
    EXPECT_TRUE(item->isTurning());
    // Half of the 7.4 s turn, so the phase is 3.7 / 7.4 = 0.5.
    time.advance(secondsToDuration(3.7));
    EXPECT_NEAR(item->phase(), 0.5, 0.01);
    item->setVisible(false);
    EXPECT_FALSE(item->isTurning());
}

TEST_F(AuroraBorderItemTest, TheOutlineStaysInsideTheItem)
{
    item->setActive(true);
    item->setLineWidth(2);
    item->setVisible(true);
    QImage image(160, 80, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        // Leaves 20 pixels free on every side, so paint outside the item would land in the image
        // and be noticed instead of being cut off.
        painter.translate(20, 20);
        item->paint(&painter);
    }
    const QRect inside(20, 20, 120, 40);
    int painted = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) == 0)
                continue;
            ++painted;
            EXPECT_TRUE(inside.contains(x, y)) << x << "," << y;
        }
    }
    // Without this an item that painted nothing would pass.
    EXPECT_GT(painted, 100);
}

}  // namespace
}  // namespace ploxen
