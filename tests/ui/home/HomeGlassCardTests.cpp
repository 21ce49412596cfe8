// The home cards' shared surface and the platform switch: one page takes one look. With the
// switch as this platform has it the glass cards, the metric cards and the setup hint all draw
// their flat look; forced off, all take the translucent one. In either look the card draws its
// own layers, shadow and pointer response.

#include "ui/controls/QmlControlsFixture.h"
#include "ui/theme/PlatformVisuals.h"

#include <QQuickItem>

#include <gtest/gtest.h>

static void initHomeGlassResources()
{
    Q_INIT_RESOURCE(HomePage);
}

namespace ploxen {
namespace {

class HomeGlassCardTest : public test::QmlControlsFixture {
protected:
    ~HomeGlassCardTest() override { PlatformVisuals::setReducedCompositorEffectsForTesting(std::nullopt); }

    // A glass card that responds to the pointer beside a metric card and a setup hint, as the home
    // page holds them.
    bool showHome()
    {
        initHomeGlassResources();
        if (!showWindow("Column { x: 20; y: 20; spacing: 20; width: 260\n"
                        " HomeGlassCard { objectName: 'glass'; width: 200; height: 80; respondsToHover: true }\n"
                        " OverviewMetricCard { objectName: 'metric'; width: 160; height: 70; icon: 'clock.fill'; title: 'Time saved'; value: '12m' }\n"
                        " HomeSetupHintCard { objectName: 'hint'; width: 240; Text { text: 'Set up' } } }",
                        320, 340, QStringLiteral("qrc:/qml/home/HomeGlassCardTest.qml")))
            return false;
        time.settle();
        layOut();
        return true;
    }
    void pointAt(QPointF at)
    {
        sendMouse(QEvent::MouseMove, at);
        time.settle();
    }
};

TEST_F(HomeGlassCardTest, EveryHomeSurfaceTakesTheLookOfThePlatformSwitch)
{
    const struct {
        const char* name;
        std::optional<bool> forced;
        bool flat;
    } looks[] = {{"as this platform has it", std::nullopt, true}, {"forced translucent", false, false}};
    for (const auto& look : looks) {
        SCOPED_TRACE(look.name);
        PlatformVisuals::setReducedCompositorEffectsForTesting(look.forced);
        ASSERT_TRUE(showHome());
        QQuickItem* glass = find("glass");
        QQuickItem* metric = find("metric");
        QQuickItem* hint = find("hint");
        ASSERT_TRUE(glass && metric && hint);
        EXPECT_EQ(glass->property("flat").toBool(), look.flat);
        EXPECT_EQ(metric->property("reduced").toBool(), look.flat);
        EXPECT_EQ(hint->property("reduced").toBool(), look.flat);
        // The metric card's own glass panel is drawn in the same look as the card around it.
        QQuickItem* panel = find(look.flat ? "homeGlassPanelFlat" : "homeGlassPanelTranslucent", glass);
        ASSERT_NE(panel, nullptr);
        EXPECT_NE(find(look.flat ? "homeGlassPanelFlat" : "homeGlassPanelTranslucent", metric), nullptr);
        EXPECT_EQ(find(look.flat ? "homeGlassPanelTranslucent" : "homeGlassPanelFlat"), nullptr);
        EXPECT_NEAR(color(panel, "color").alphaF(), look.flat ? 0.992 : 0.965, 0.005);
        window.reset();
    }
}

TEST_F(HomeGlassCardTest, UnderThePointerTheFlatCardGrowsAtOnceAndKeepsItsShadowTheTranslucentOneTurnsTeal)
{
    for (const bool flat : {true, false}) {
        SCOPED_TRACE(flat ? "flat" : "translucent");
        PlatformVisuals::setReducedCompositorEffectsForTesting(flat);
        ASSERT_TRUE(showHome());
        QQuickItem* glass = find("glass");
        ASSERT_NE(glass, nullptr);
        const QColor resting = color(glass, "shadowColor");
        EXPECT_NEAR(resting.alphaF(), flat ? 0.12 : 0.18, 0.005);
        EXPECT_EQ(glass->property("shadowY").toDouble(), flat ? 2 : 5);
        EXPECT_DOUBLE_EQ(glass->scale(), 1.0);

        pointAt(centreOf(glass));
        ASSERT_TRUE(glass->property("isHovered").toBool());
        if (flat) {
            EXPECT_DOUBLE_EQ(glass->scale(), 1.008);
            EXPECT_EQ(color(glass, "shadowColor"), resting);
            EXPECT_EQ(glass->property("shadowY").toDouble(), 2);
        } else {
            EXPECT_TRUE(test::waitUntil([&] { return glass->scale() > 1.0079; }, std::chrono::seconds(2)));
            EXPECT_EQ(color(glass, "shadowColor").rgb() & 0xffffff, QColor("#2ECFB3").rgb() & 0xffffff);
            EXPECT_EQ(glass->property("shadowY").toDouble(), 8);
        }
        pointAt(QPointF(2, 330));
        EXPECT_FALSE(glass->property("isHovered").toBool());
        EXPECT_TRUE(test::waitUntil([&] { return glass->scale() < 1.0001; }, std::chrono::seconds(2)));
        window.reset();
    }
}

TEST_F(HomeGlassCardTest, ACardThatDoesNotRespondToThePointerNeverGrows)
{
    ASSERT_TRUE(showHome());
    QQuickItem* metricGlass = find("homeGlassPanelFlat", find("metric"));
    ASSERT_NE(metricGlass, nullptr);
    QQuickItem* card = metricGlass->parentItem();
    pointAt(centreOf(card));
    EXPECT_DOUBLE_EQ(card->scale(), 1.0);
    EXPECT_FALSE(card->property("isHovered").toBool());
}

// A glass card's shadow is still: it is drawn as one picture shared by the cards of its look,
// not as twelve layers of items for every card (some 190 KB a card, nine cards on the home page).
TEST_F(HomeGlassCardTest, EachCardsShadowIsOnePictureSharedByTheCardsOfItsLook)
{
    ASSERT_TRUE(showHome());
    QQuickItem* metricGlass = find("homeGlassPanelFlat", find("metric"));
    ASSERT_NE(metricGlass, nullptr);
    for (QQuickItem* card : {find("glass"), metricGlass->parentItem()}) {
        ASSERT_NE(card, nullptr);
        QQuickItem* shadow = find("homeGlassShadow", card);
        ASSERT_NE(shadow, nullptr);
        QQuickItem* picture = find("drawnBlurPicture", shadow);
        ASSERT_NE(picture, nullptr);
        EXPECT_TRUE(picture->isVisible());
        EXPECT_EQ(picture->property("status").toInt(), 1) << "ready";
        int layers = 0;
        for (QQuickItem* item : shadow->childItems())
            layers += item->inherits("QQuickRectangle") ? 1 : 0;
        EXPECT_EQ(layers, 0);
    }
}

}  // namespace
}  // namespace ploxen
