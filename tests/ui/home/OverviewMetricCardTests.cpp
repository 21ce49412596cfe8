// The overview's figure tile as the pointer and the column's entrance drive it: its look at rest
// and under the pointer in both effect modes, the caption's size, and the delayed entrance.

#include "ui/controls/QmlControlsFixture.h"
#include "ui/theme/PlatformVisuals.h"

#include <QCoreApplication>
#include <QPointer>
#include <QQuickItem>

#include <functional>

#include <gtest/gtest.h>

static void initHomeResources()
{
    // Qt's macro declares a function of the global namespace, so it cannot be used inside a
    // namespace; this is why the helper stands before ploxen opens.
    Q_INIT_RESOURCE(HomePage);
}

namespace ploxen {
namespace {

class OverviewMetricCardTest : public test::QmlControlsFixture {
protected:
    // The override is shared by the whole process. Clearing it here also covers a test that an
    // ASSERT ended early, so the next test starts with the platform's own choice.
    ~OverviewMetricCardTest() override { PlatformVisuals::setReducedCompositorEffectsForTesting(std::nullopt); }

    // Shows one tile and returns it, or null if the window did not come up. The extra text is
    // pasted into the map of initial properties straight after the value, so it has to begin with
    // a comma. The tile starts at 40, 40, which leaves free window around it for the pointer to
    // move to.
    QQuickItem* show(const QByteArray& title, const QByteArray& extra = {})
    {
        initHomeResources();
        if (!showWindow("Loader { id: host; objectName: 'host'; x: 40; y: 40; width: 160; height: 70;"
                        " Component.onCompleted: setSource('qrc:/qml/home/OverviewMetricCard.qml',"
                        " { icon: 'clock.fill', title: '" + title + "', value: '12m' " + extra + " }) }",
                        300, 200, QStringLiteral("qrc:/OverviewMetricCardTest.qml")))
            return nullptr;
        // The Loader sets its source on completion, so the item is asked for only after things
        // have settled and been laid out.
        time.settle();
        layOut();
        return find("host")->property("item").value<QQuickItem*>();
    }
    void pointAt(QPointF at)
    {
        sendMouse(QEvent::MouseMove, at);
        time.settle();
    }
    // Two seconds are enough for the springs to come within the tolerances the tests use.
    void settleSprings() { time.advance(std::chrono::seconds(2)); }
};

TEST_F(OverviewMetricCardTest, UnderThePointerTheCardGrowsGlowsChangesItsEdgeAndShiftsItsBadgeAndReturnsAfter)
{
    // With reduced effects the card does not grow, and its glow is stronger and sits one point
    // lower: 0.9 and 9 instead of 0.78 and 8.
    const struct {
        bool reduced;
        double hoveredScale;
        double glowOpacity;
        double glowDrop;
    } modes[] = {{false, 1.012, 0.78, 8}, {true, 1.0, 0.9, 9}};
    for (const auto& mode : modes) {
        // Chosen before the tile is built, so that it starts out in this mode.
        PlatformVisuals::setReducedCompositorEffectsForTesting(mode.reduced);
        QQuickItem* card = show("Time saved");
        ASSERT_NE(card, nullptr);
        QQuickItem* body = find("metricBody");
        QQuickItem* glow = find("metricGlow");
        QQuickItem* resting = find("metricRestingBorder");
        QQuickItem* hovered = find("metricHoverBorder");
        ASSERT_TRUE(body && glow && resting && hovered);

        EXPECT_FALSE(glow->isVisible()) << mode.reduced;
        EXPECT_DOUBLE_EQ(body->scale(), 1.0);
        EXPECT_DOUBLE_EQ(resting->opacity(), 1.0);
        EXPECT_FALSE(hovered->isVisible());
        EXPECT_DOUBLE_EQ(card->property("badgeShift").toDouble(), 0.0);

        pointAt(centreOf(card));
        EXPECT_TRUE(card->property("isHovered").toBool());
        if (mode.reduced) {
            // No animation: the glow and edge are there at once, only the badge still moves.
            EXPECT_NEAR(glow->opacity(), mode.glowOpacity, 1e-9);
            EXPECT_LT(card->property("badgeShift").toDouble(), 1.0);
        }
        settleSprings();
        // A spring only approaches its end value, so the animated figures get a tolerance; the
        // glow's offset is fixed and is compared as it is.
        EXPECT_NEAR(body->scale(), mode.hoveredScale, 1e-4) << mode.reduced;
        EXPECT_TRUE(glow->isVisible());
        EXPECT_NEAR(glow->opacity(), mode.glowOpacity, 1e-3) << mode.reduced;
        EXPECT_DOUBLE_EQ(glow->y(), mode.glowDrop);
        EXPECT_NEAR(resting->opacity(), 0.0, 1e-3);
        EXPECT_TRUE(hovered->isVisible());
        EXPECT_NEAR(card->property("badgeShift").toDouble(), 1.0, 1e-3);

        // This point lies outside the tile, which begins at 40, 40, so the hover ends.
        pointAt(QPointF(5, 5));
        settleSprings();
        EXPECT_FALSE(glow->isVisible()) << mode.reduced;
        EXPECT_NEAR(body->scale(), 1.0, 1e-4);
        EXPECT_NEAR(resting->opacity(), 1.0, 1e-3);
        EXPECT_NEAR(card->property("badgeShift").toDouble(), 0.0, 1e-3);
        // Destroys the tile with its window, so the pointers above must not be used past this line
        // and the next mode starts afresh.
        window.reset();
    }
}

TEST_F(OverviewMetricCardTest, OnlyTheExactResearchCaptionIsTheCompactOne)
{
    // The title is matched exactly: lower case or one trailing space is enough to get the usual 10
    // pixels instead of 9.
    const struct {
        const char* title;
        int pixelSize;
    } cases[] = {{"Research Requests", 9}, {"research requests", 10}, {"Research Requests ", 10}, {"Time saved", 10}};
    for (const auto& c : cases) {
        ASSERT_NE(show(c.title), nullptr) << c.title;
        QQuickItem* caption = find("overviewMetricTitle");
        ASSERT_NE(caption, nullptr);
        EXPECT_EQ(caption->property("font").value<QFont>().pixelSize(), c.pixelSize) << c.title;
        window.reset();
    }
}

TEST_F(OverviewMetricCardTest, TheEntranceWaitsItsDelayThenRisesIntoPlace)
{
    // With animateOverview false the tile is held before its entrance. The delay is in seconds, so
    // 0.2 stands for 200 milliseconds.
    QQuickItem* card = show("Time saved", ", animateOverview: false, animationDelay: 0.2");
    ASSERT_NE(card, nullptr);
    QQuickItem* body = find("metricBody");
    // Hidden and 12 points low, but holding its place.
    EXPECT_DOUBLE_EQ(body->opacity(), 0.0);
    EXPECT_DOUBLE_EQ(card->property("rise").toDouble(), 12.0);
    // Only the look is held back: the tile keeps its height, so its neighbours need not move when
    // it appears.
    EXPECT_GT(card->height(), 0);

    card->setProperty("animateOverview", true);
    // 190 milliseconds fall just short of the delay, so nothing may have moved. The next 100 bring
    // the total to 290, which is 90 into the entrance.
    time.advance(std::chrono::milliseconds(190));
    EXPECT_DOUBLE_EQ(body->opacity(), 0.0);
    EXPECT_DOUBLE_EQ(card->property("rise").toDouble(), 12.0);
    time.advance(std::chrono::milliseconds(100));
    EXPECT_GT(body->opacity(), 0.0);
    settleSprings();
    EXPECT_NEAR(body->opacity(), 1.0, 1e-3);
    EXPECT_NEAR(card->property("rise").toDouble(), 0.0, 1e-2);
}

// The overview column's four figures change in place: the tiles stay while the model's figures
// change (a model made anew at every change had the Repeater build all four tiles, their glass and
// glows again after each dictation), and each shows its own figure.
TEST_F(OverviewMetricCardTest, TheColumnsTilesStayWhileTheirFiguresChange)
{
    initHomeResources();
    // A plain object takes the place of the overview model, with the properties and the function
    // set out here. The null parts leave the column with its figures alone.
    ASSERT_TRUE(showWindow("QtObject { id: overview; objectName: 'overview'\n"
                           " property string routeTag: ''; property string words: '0'; property string sessions: '0 sessions'\n"
                           " property string researchRequests: '1'; property string dictationTime: '2m'\n"
                           " property string timeSaved: '3m'; property string activeReminders: '4'\n"
                           " property var quickActions: null; property var setupCards: null; property var feedback: null\n"
                           " function openReminders() {} }\n"
                           "Loader { objectName: 'host'; x: 10; y: 10; width: 320; height: 600;"
                           " Component.onCompleted: setSource('qrc:/qml/home/RedesignedOverviewColumn.qml', { overview: overview }) }",
                           360, 640, QStringLiteral("qrc:/OverviewColumnTest.qml")));
    time.settle();
    layOut();
    // Collects the tiles depth first through the visual children, so the list keeps their order in
    // the column. A std::function is used because the walk has to call itself.
    const auto tiles = [&] {
        QList<QQuickItem*> found;
        const std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
            for (QQuickItem* child : item->childItems()) {
                if (child->objectName() == QStringLiteral("overviewMetric"))
                    found << child;
                walk(child);
            }
        };
        walk(window->contentItem());
        return found;
    };
    const QList<QQuickItem*> before = tiles();
    ASSERT_EQ(before.size(), 4);
    const auto values = [&] {
        QStringList shown;
        for (QQuickItem* tile : tiles())
            shown << tile->property("value").toString();
        return shown;
    };
    // The order is research requests, dictation time, time saved, reminders; the words and
    // sessions are not among these four tiles.
    EXPECT_EQ(values(), (QStringList{"1", "2m", "3m", "4"}));
    // A QPointer turns null when its object is destroyed. Comparing addresses alone could miss a
    // new tile that was given the memory of an old one.
    QList<QPointer<QQuickItem>> held;
    for (QQuickItem* tile : before)
        held << tile;

    // The object is not a visual item, so the walk over the tiles cannot reach it; it is looked up
    // among the window's QObject children.
    QObject* overview = nullptr;
    for (QObject* o : window->findChildren<QObject*>(QStringLiteral("overview")))
        overview = o;
    ASSERT_NE(overview, nullptr);
    // Two of the four figures change, so the check below also shows that the other two keep
    // theirs.
    overview->setProperty("timeSaved", QStringLiteral("4m"));
    overview->setProperty("researchRequests", QStringLiteral("2"));
    time.settle();
    // Objects released with deleteLater wait for this event. Sending it now makes sure a replaced
    // tile is really gone before the pointers are looked at.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(values(), (QStringList{"2", "2m", "4m", "4"}));
    EXPECT_EQ(tiles(), before);
    for (const QPointer<QQuickItem>& tile : held)
        EXPECT_FALSE(tile.isNull()) << "a tile was built again";
}

}  // namespace
}  // namespace ploxen
