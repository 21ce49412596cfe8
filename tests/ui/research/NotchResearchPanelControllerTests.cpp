#include "ui/research/NotchResearchPanelController.h"

#include "platform/InMemoryGlobalPointerMonitor.h"
#include "research/ResearchFeedDates.h"
#include "support/EventLoop.h"
#include "ui/notch/NotchGeometry.h"
#include "ui/research/NotchResearchPanelLayout.h"
#include "ui/research/NotchResearchPanelModel.h"
#include "ui/research/ResearchMapPreviewCard.h"
#include "ui/theme/SpringValue.h"
#include "ui/timers/FloatingCardWindow.h"
#include "ui/visuals/EnergyOrbItem.h"

#include "support/DesktopScreen.h"

#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

namespace ploxen {
namespace {

const QRectF kResearchPanelNotch(490, 0, 300, 38);

PaperResult researchPanelResult(int index, const QString& url)
{
    PaperResult result;
    result.id = QString::number(index);
    result.title = QStringLiteral("Result %1").arg(index);
    result.url = QUrl(url);
    result.source = ResearchSource::papers;
    return result;
}

class NotchResearchPanelControllerTest : public ::testing::Test {
protected:
    NotchResearchPanelControllerTest()
    {
        setUiFrameSchedulerForTesting(&time.scheduler());
        NotchResearchPanelController::Services services;
        services.pointer = &pointer;
        services.notchArea = [] { return kResearchPanelNotch; };
        services.openLink = [this](const QUrl& url) { opened << url.toString(); };
        services.clearConversationContext = [this] { calls << "clearContext"; };
        panel = std::make_unique<NotchResearchPanelController>(std::move(services));
    }
    ~NotchResearchPanelControllerTest() override
    {
        panel.reset();
        setUiFrameSchedulerForTesting(nullptr);
    }

    NotchResearchPanelController::Request results(int count, const char* tag = "close")
    {
        NotchResearchPanelController::Request request;
        request.topic = QStringLiteral("protein folding");
        for (int i = 0; i < count; ++i)
            request.results.append(researchPanelResult(i, QStringLiteral("https://example.org/%1").arg(i)));
        request.onDidPresent = [this] { calls << "didPresent"; };
        request.onDidClose = [this, tag] { calls << QString::fromLatin1(tag); };
        return request;
    }
    void advance(double seconds) { time.advance(secondsToDuration(seconds)); }
    // Through the panel's visual tree: the cards are a repeater's, parented only there.
    QList<QQuickItem*> named(const QString& name, QQuickItem* under = nullptr) const
    {
        QList<QQuickItem*> found;
        for (QQuickItem* item : (under ? under : panel->window()->card())->childItems()) {
            if (item->objectName() == name)
                found << item;
            found += named(name, item);
        }
        return found;
    }
    QString shown(const char* objectName) const
    {
        auto* item = panel->window()->card()->findChild<QQuickItem*>(QString::fromLatin1(objectName));
        return item ? item->property("text").toString() : QStringLiteral("<missing>");
    }

    test::VirtualTime time;
    InMemoryGlobalPointerMonitor pointer;
    std::unique_ptr<NotchResearchPanelController> panel;
    QStringList calls;
    QStringList opened;
};

TEST_F(NotchResearchPanelControllerTest, OpensUnderTheNotchSizedForItsResultsAndClosesBackIntoIt)
{
    panel->show(results(1));
    ASSERT_NE(panel->window()->card(), nullptr) << panel->window()->buildError().toStdString();
    EXPECT_TRUE(panel->isVisible());
    // 320 + 38 + 12 high, 684 wide, centred on the notch and flush with the screen top.
    EXPECT_EQ(panel->frame(), QRectF(640 - 342, 0, 684, 370));
    EXPECT_EQ(panel->window()->window()->title(), QStringLiteral("Ploxen research panel"));
    EXPECT_EQ(panel->model()->introPhase(), NotchResearchPanelModel::Phase::stretching);
    panel->close(true);  // ignored while fading in
    advance(0.3);
    EXPECT_EQ(calls, QStringList{"didPresent"});
    EXPECT_DOUBLE_EQ(panel->window()->opacity(), 1);
    advance(1.5);
    EXPECT_EQ(panel->model()->introPhase(), NotchResearchPanelModel::Phase::expanded);
    EXPECT_NEAR(panel->model()->revealProgress(), 1, 0.01);
    EXPECT_EQ(shown("researchPanelTitle"), QStringLiteral("Research Results"));
    EXPECT_EQ(shown("researchPanelTopic"), QStringLiteral("protein folding"));

    panel->close(true);
    EXPECT_EQ(panel->model()->introPhase(), NotchResearchPanelModel::Phase::collapsing);
    advance(0.2);
    EXPECT_EQ(panel->model()->introPhase(), NotchResearchPanelModel::Phase::retracting);
    EXPECT_TRUE(panel->isVisible());
    advance(0.4);
    EXPECT_FALSE(panel->isVisible());
    // Closed as the user closes it: the follow-up context stays for the next question.
    EXPECT_EQ(calls, (QStringList{"didPresent", "close"}));
    EXPECT_FALSE(pointer.isActive());
}

// At rest the closed panel lets go of its window (its engine, view and picture); a panel that
// shows or is closing keeps it, and the next show builds it again with the new content.
TEST_F(NotchResearchPanelControllerTest, AtRestAClosedPanelLetsGoOfItsWindowAndTheNextShowBuildsItAgain)
{
    EXPECT_FALSE(panel->releaseWhileHidden()) << "no window yet";
    panel->show(results(1));
    advance(2);
    EXPECT_FALSE(panel->releaseWhileHidden());
    panel->close(true);
    advance(0.2);
    EXPECT_FALSE(panel->releaseWhileHidden()) << "let go while closing";
    advance(0.4);
    ASSERT_FALSE(panel->isVisible());
    EXPECT_TRUE(panel->releaseWhileHidden());
    EXPECT_EQ(panel->window(), nullptr);
    EXPECT_FALSE(panel->releaseWhileHidden());

    panel->show(results(2, "again"));
    ASSERT_NE(panel->window(), nullptr);
    ASSERT_NE(panel->window()->card(), nullptr) << panel->window()->buildError().toStdString();
    advance(2);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(shown("researchPanelTopic"), QStringLiteral("protein folding"));
    EXPECT_EQ(panel->window()->card()->property("model").value<QObject*>(), panel->model());
    EXPECT_EQ(calls.count(QStringLiteral("didPresent")), 2);
    panel->close(false);
    EXPECT_TRUE(calls.contains(QStringLiteral("again")));
}

TEST_F(NotchResearchPanelControllerTest, AShowDuringAnAnimatedCloseOpensTheNewContentAgain)
{
    // Overtaking the close at three moments: before the fade, during it, and just before its end.
    for (const double after : {0.1, 0.4, 0.46}) {
        SCOPED_TRACE(after);
        calls.clear();
        panel->show(results(2, "first"));
        advance(2);
        panel->close(true);
        advance(after);
        panel->show(results(3, "second"));
        advance(2);
        EXPECT_TRUE(panel->isVisible());
        EXPECT_DOUBLE_EQ(panel->window()->opacity(), 1);
        EXPECT_EQ(panel->model()->introPhase(), NotchResearchPanelModel::Phase::expanded);
        EXPECT_NEAR(panel->model()->revealProgress(), 1, 0.01);
        EXPECT_EQ(panel->model()->results().size(), 3);
        // The first caller's close callback is dropped, not called.
        EXPECT_FALSE(calls.contains(QStringLiteral("first")));
        panel->dismissForNewCommand();
        EXPECT_EQ(calls.last(), QStringLiteral("second"));
    }
}

TEST_F(NotchResearchPanelControllerTest, APressOutsideOrEscapeClosesAPressInsideDoesNot)
{
    panel->show(results(1));
    advance(2);
    ASSERT_TRUE(pointer.press(QPoint(640, 100)));
    advance(1);
    EXPECT_TRUE(panel->isVisible());
    ASSERT_TRUE(pointer.press(QPoint(20, 700)));
    advance(1);
    EXPECT_FALSE(panel->isVisible());

    panel->show(results(1));
    advance(2);
    Q_EMIT panel->window()->escapePressed(true);
    advance(1);
    EXPECT_FALSE(panel->isVisible());
    // Neither close forgets what a follow-up would follow.
    EXPECT_FALSE(calls.contains(QStringLiteral("clearContext"))) << calls.join(QLatin1Char(' ')).toStdString();
}

TEST_F(NotchResearchPanelControllerTest, DismissingForANewCommandKeepsTheContextAndAnEmptyShowChangesNothing)
{
    panel->show(NotchResearchPanelController::Request{});
    EXPECT_EQ(panel->window(), nullptr);
    panel->show(results(1));
    advance(2);
    panel->show(NotchResearchPanelController::Request{});
    EXPECT_TRUE(panel->isVisible());
    panel->dismissForNewCommand();
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(calls, (QStringList{"didPresent", "close"}));
    panel->show(results(1));
    advance(2);
    panel->close(false);
    EXPECT_EQ(calls.last(), QStringLiteral("clearContext"));
}

TEST_F(NotchResearchPanelControllerTest, OnlyWebLinksOpenAndOpeningOneClosesThePanel)
{
    NotchResearchPanelController::Request request = results(0);
    request.results = {researchPanelResult(0, QStringLiteral("file:///etc/passwd")), researchPanelResult(1, QStringLiteral("tuskel://qa/x")),
                       researchPanelResult(2, QStringLiteral("https://example.org/third"))};
    panel->show(request);
    advance(2);
    for (const QVariant& card : panel->model()->results())
        panel->model()->open(card.toMap().value(QStringLiteral("url")).toString());
    EXPECT_EQ(opened, QStringList{"https://example.org/third"});
    advance(1);
    EXPECT_FALSE(panel->isVisible());
}

// "Open in Workspace" opens the workspace and the panel steps aside, as after a link: it would
// otherwise stay drawn over the workspace it opened.
TEST_F(NotchResearchPanelControllerTest, OpeningTheWorkspaceClosesThePanel)
{
    NotchResearchPanelController::Request request = results(2);
    request.onOpenDocument = [this] { calls << "openDocument"; };
    panel->show(request);
    advance(2);
    ASSERT_TRUE(panel->isVisible());
    panel->model()->openDocument();
    advance(1);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(calls, (QStringList{"didPresent", "openDocument", "close"}));
}

// A feed item without a date shows no date (not "Jan 1, 0001"); a dated one shows its day.
TEST_F(NotchResearchPanelControllerTest, AResultWithoutADateShowsNoDate)
{
    NotchResearchPanelController::Request request = results(0);
    PaperResult undated = researchPanelResult(0, QStringLiteral("https://example.org/undated"));
    undated.publishedAt = ResearchFeedDates::earliest();
    PaperResult dated = researchPanelResult(1, QStringLiteral("https://example.org/dated"));
    dated.publishedAt = Date::fromDateTime(QDateTime(QDate(2025, 6, 10), QTime(12, 0), Qt::UTC));
    request.results = {undated, dated};
    panel->show(request);
    advance(2);
    const QVariantList cards = panel->model()->results();
    ASSERT_EQ(cards.size(), 2);
    EXPECT_EQ(cards[0].toMap().value(QStringLiteral("date")).toString(), QString());
    EXPECT_EQ(cards[1].toMap().value(QStringLiteral("date")).toString(), QLocale().toString(QDate(2025, 6, 10), QStringLiteral("MMM d, yyyy")));
}

// The meta row under a card's title: the venue, then "•" and the date whenever there is a date,
// also when the venue is empty; without a date neither the separator nor a date shows.
TEST_F(NotchResearchPanelControllerTest, TheSeparatorAndDateShowWheneverTheResultHasADate)
{
    const Date june = Date::fromDateTime(QDateTime(QDate(2025, 6, 10), QTime(12, 0), Qt::UTC));
    const struct {
        const char* venue;
        std::optional<Date> publishedAt;
        bool separator;
    } rows[] = {{"Nature", june, true}, {"", june, true}, {"Nature", std::nullopt, false}, {"", std::nullopt, false}};
    NotchResearchPanelController::Request request = results(0);
    for (const auto& row : rows) {
        PaperResult result = researchPanelResult(int(request.results.size()), QStringLiteral("https://example.org/r"));
        result.venue = QString::fromUtf8(row.venue);
        result.publishedAt = row.publishedAt.value_or(ResearchFeedDates::earliest());
        request.results.append(result);
    }
    panel->show(request);
    advance(2);
    const QList<QQuickItem*> separators = named(QStringLiteral("researchResultSeparator"));
    ASSERT_EQ(separators.size(), std::size(rows));
    for (qsizetype i = 0; i < separators.size(); ++i)
        EXPECT_EQ(separators[i]->isVisible(), rows[i].separator) << "venue \"" << rows[i].venue << "\" dated " << rows[i].publishedAt.has_value();
}

// A result card's fill runs diagonally, from its top-left corner to its bottom-right one, with its
// bands parallel to the other diagonal: points mirrored across the card's centre along that other
// diagonal take one colour, points along the main diagonal do not.
TEST_F(NotchResearchPanelControllerTest, AResultCardsFillRunsFromItsTopLeftCornerToItsBottomRight)
{
    panel->show(results(1));
    advance(2);
    QQuickItem* fill = named(QStringLiteral("researchCardFill")).value(0);
    ASSERT_NE(fill, nullptr);
    ASSERT_GT(fill->width(), fill->height());
    const QImage picture = panel->window()->window()->grabWindow();
    ASSERT_FALSE(picture.isNull());
    // Inside the card's padding, clear of its texts and rounded corners.
    const double a = 8 / fill->height();
    const auto at = [&](double x, double y) {
        const QPointF scene = fill->mapToScene(QPointF(x * fill->width(), y * fill->height()));
        return picture.pixelColor((scene * picture.devicePixelRatio()).toPoint());
    };
    const auto distance = [](const QColor& p, const QColor& q) {
        return std::abs(p.red() - q.red()) + std::abs(p.green() - q.green()) + std::abs(p.blue() - q.blue());
    };
    const QColor topRight = at(1 - a, a);
    const QColor bottomLeft = at(a, 1 - a);
    const QColor topLeft = at(a, a);
    const QColor bottomRight = at(1 - a, 1 - a);
    EXPECT_LE(distance(topRight, bottomLeft), 3) << qPrintable(topRight.name()) << " " << qPrintable(bottomLeft.name());
    EXPECT_GE(distance(topLeft, bottomRight), 12) << qPrintable(topLeft.name()) << " " << qPrintable(bottomRight.name());
}

// Behind the header, centred 79 points below the top of the content: the blue glow, a circle 220
// across blurred by 48, and the slow idle orb framed 168, blurred by 12, at 0.78. The orb moves
// while the panel shows. Both draw on the software renderer: what they add to the picture spreads
// past the glow's circle, as a blur does, and ends within their reach (the orb's rings, tilted
// towards the eye, some 170 points from the middle, and its blur).
TEST_F(NotchResearchPanelControllerTest, TheBackgroundHasItsBlurredGlowAndItsMovingOrb)
{
    panel->show(results(1));
    ASSERT_NE(panel->window()->card(), nullptr) << panel->window()->buildError().toStdString();
    advance(2);
    auto* orb = qobject_cast<EnergyOrbItem*>(named(QStringLiteral("researchPanelOrb")).value(0));
    QQuickItem* glow = named(QStringLiteral("researchPanelGlow")).value(0);
    QQuickItem* content = named(QStringLiteral("researchPanelContent")).value(0);
    ASSERT_TRUE(orb && glow && content);
    EXPECT_FALSE(orb->isRecording());
    EXPECT_EQ(orb->appState(), QStringLiteral("idle"));
    EXPECT_DOUBLE_EQ(orb->audioLevel(), 0.08);
    EXPECT_DOUBLE_EQ(orb->speedMultiplier(), 0.42);
    EXPECT_TRUE(orb->isOnDarkSurface());
    EXPECT_FALSE(orb->useCompactWaveformOverlay());
    EXPECT_DOUBLE_EQ(orb->blur(), 12);
    EXPECT_DOUBLE_EQ(orb->opacity(), 0.78);
    EXPECT_DOUBLE_EQ(glow->width(), 220);
    EXPECT_DOUBLE_EQ(glow->property("blur").toDouble(), 48);
    EXPECT_DOUBLE_EQ(glow->property("radius").toDouble(), 110);
    const QPointF centre = content->mapToScene(QPointF(content->width() / 2, 79));
    EXPECT_EQ(orb->mapToScene(QPointF(orb->width() / 2, orb->height() / 2)), centre);
    EXPECT_EQ(glow->mapToScene(QPointF(110, 110)), centre);

    ASSERT_TRUE(orb->clockRunning()) << "the orb moves while the panel shows";
    const double turned = orb->liveClock().rotationPhase();
    advance(0.5);
    EXPECT_GT(orb->liveClock().rotationPhase(), turned);

    QQuickWindow* window = panel->window()->window();
    const QImage with = window->grabWindow();
    test::keepScreenshot(with, QStringLiteral("research-panel-background"));
    orb->setVisible(false);
    glow->setVisible(false);
    const QImage without = window->grabWindow();
    orb->setVisible(true);
    glow->setVisible(true);
    ASSERT_FALSE(with.isNull());
    ASSERT_EQ(with.size(), without.size());
    const double ratio = with.devicePixelRatio();
    // How many pixels the glow and orb change, by their distance from the centre (the cards'
    // gradients are dithered, a step of one either way from one picture to the next).
    const auto changed = [&](int x, int y) {
        const QRgb a = with.pixel(x, y);
        const QRgb b = without.pixel(x, y);
        return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))}) > 1;
    };
    int nearCentre = 0, pastTheCircle = 0, beyondReach = 0;
    for (int y = 0; y < with.height(); ++y) {
        for (int x = 0; x < with.width(); ++x) {
            if (!changed(x, y))
                continue;
            const double d = std::hypot(x / ratio - centre.x(), y / ratio - centre.y());
            nearCentre += d < 100;
            pastTheCircle += d > 115 && d < 140;
            beyondReach += d > 195;
        }
    }
    EXPECT_GT(nearCentre, 1000);
    EXPECT_GT(pastTheCircle, 500) << "the glow is blurred past its circle";
    EXPECT_EQ(beyondReach, 0);
}

// The "Open" label sits in the middle of its button, as much room above it as below.
TEST_F(NotchResearchPanelControllerTest, TheOpenButtonsLabelSitsInTheMiddleOfTheButton)
{
    panel->show(results(1));
    advance(2);
    QQuickItem* open = named(QStringLiteral("researchResultOpen")).value(0);
    ASSERT_NE(open, nullptr);
    const QImage picture = panel->window()->window()->grabWindow();
    ASSERT_FALSE(picture.isNull());
    const QRect box = QRectF(open->mapToScene(QPointF(0, 0)) * picture.devicePixelRatio(),
                             QSizeF(open->width(), open->height()) * picture.devicePixelRatio()).toAlignedRect();
    // The label's light rows against the button's dark fill.
    int first = -1;
    int last = -1;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x) {
            if (qGray(picture.pixel(x, y)) > 160) {
                first = first < 0 ? y : first;
                last = y;
                break;
            }
        }
    }
    ASSERT_GE(first, 0) << "no label drawn";
    const int above = first - box.top();
    const int below = box.bottom() - last;
    EXPECT_LE(std::abs(above - below), 2) << above << " above, " << below << " below";
}

// The map card under the answer: the still map with the map data's attribution once it loaded, the
// map box saying "Map preview unavailable" when it could not be drawn; the link to the maps either way.
TEST_F(NotchResearchPanelControllerTest, AnAnswerAboutAPlaceHoldsItsMapCardInThePanel)
{
    QImage map(556, 313, QImage::Format_RGB32);
    map.fill(Qt::darkGreen);
    const QList<std::pair<const char*, ResearchMapPreviewResult>> cases = {
        {"loaded", ResearchMapPreviewResult(ResearchMapLoadedPreview{map, QString::fromUtf8("Eiffel Tower · Paris, France"), {48.86, 2.29, 10}})},
        {"failed", ResearchMapPreviewResult(failure(ResearchMapPreviewError{ResearchMapPreviewError::Kind::exceeded}))},
    };
    for (const auto& [state, outcome] : cases) {
        SCOPED_TRACE(state);
        NotchResearchPanelController::Request request;
        request.topic = QStringLiteral("where is the Eiffel Tower");
        request.displayMode = ResearchDisplayMode::factualAnswer;
        request.factualAnswer = FactualAnswer{request.topic, QStringLiteral("The Eiffel Tower stands in Paris, France."), {}, {}};
        request.mapPreviewLoader = [outcome](QString, CancellationToken) -> QCoro::Task<ResearchMapPreviewResult> { co_return outcome; };
        panel->show(request);
        advance(2);
        ASSERT_NE(panel->mapCard(), nullptr);
        EXPECT_EQ(panel->model()->mapCard(), panel->mapCard());
        EXPECT_EQ(panel->mapCard()->stateName(), QString::fromLatin1(state));
        QQuickItem* card = panel->window()->card();
        const auto visible = [&](const char* name) {
            auto* item = card->findChild<QQuickItem*>(QString::fromLatin1(name));
            return item && item->isVisible();
        };
        const bool loaded = QLatin1String(state) == QLatin1String("loaded");
        EXPECT_TRUE(visible("researchMapSlot"));
        EXPECT_EQ(visible("researchMapSnapshot"), loaded);
        EXPECT_EQ(visible("research-map-apple-attribution"), loaded);
        EXPECT_EQ(visible("researchMapPlaceholder"), !loaded);
        if (loaded)
            EXPECT_EQ(shown("researchMapAttribution"), QStringLiteral("OpenStreetMap contributors"));
        else
            EXPECT_EQ(shown("researchMapPlaceholderTitle"), QStringLiteral("Map preview unavailable"));
        EXPECT_TRUE(visible("research-map-open-link"));
        EXPECT_EQ(shown("researchAnswerText"), QStringLiteral("The Eiffel Tower stands in Paris, France."));
        EXPECT_EQ(shown("researchPanelTitle"), QStringLiteral("Answer"));
    }
}

// A result worked out on this computer is tagged as such, not as a web result.
TEST_F(NotchResearchPanelControllerTest, SourcesAreTaggedByWhereTheyCameFrom)
{
    NotchResearchPanelController::Request request;
    request.topic = QStringLiteral("12 times 7");
    request.displayMode = ResearchDisplayMode::factualAnswer;
    PaperResult math = researchPanelResult(0, QStringLiteral("https://en.wikipedia.org/wiki/Arithmetic"));
    math.venue = QStringLiteral("Local evaluator");
    math.source = ResearchSource::web;
    PaperResult clock = math;
    clock.venue = QStringLiteral("System clock");
    PaperResult web = math;
    web.venue = QStringLiteral("Web");
    request.factualAnswer = FactualAnswer{request.topic, QStringLiteral("Result: 84"), {math, clock, web}, {}};
    panel->show(request);
    QStringList badges;
    for (const QVariant& card : panel->model()->sources())
        badges << card.toMap().value(QStringLiteral("badge")).toString();
    EXPECT_EQ(badges, (QStringList{QStringLiteral("ON DEVICE"), QStringLiteral("ON DEVICE"), QStringLiteral("WEB")}));
}

// The panel is as tall as its cards, so a source card is never cut off mid-title at its bottom
// edge; only content beyond the panel's largest size scrolls.
TEST_F(NotchResearchPanelControllerTest, AnAnswersPanelIsAsTallAsItsCardsWithinItsLimits)
{
    const auto answerWith = [](int sources) {
        NotchResearchPanelController::Request request;
        request.topic = QStringLiteral("history of the printing press");
        request.displayMode = ResearchDisplayMode::factualAnswer;
        FactualAnswer answer{request.topic, QStringLiteral("Gutenberg's press spread across Europe within decades. ").repeated(3), {}, {}};
        for (int i = 0; i < sources; ++i) {
            PaperResult source = researchPanelResult(i, QStringLiteral("https://example.org/%1").arg(i));
            source.title = QStringLiteral("How movable type changed the spread of books and learning in early modern Europe, part %1").arg(i);
            source.snippet = QStringLiteral("A long look at presses, printers and readers. ").repeated(4);
            source.venue = QStringLiteral("Web");
            answer.sources.append(source);
        }
        request.factualAnswer = answer;
        return request;
    };
    const auto flick = [this] { return panel->window()->card()->findChild<QQuickItem*>(QStringLiteral("researchFactualAnswer")); };

    panel->show(answerWith(2));
    advance(2);
    ASSERT_NE(flick(), nullptr);
    EXPECT_GT(panel->model()->reportedBodyHeight(), 0);
    EXPECT_EQ(panel->frame().height(),
              NotchResearchPanelLayout::fittedPanelHeight(ResearchDisplayMode::factualAnswer, panel->model()->reportedBodyHeight(), 38));
    // Everything fits: the content is no taller than its view.
    EXPECT_LE(flick()->property("contentHeight").toDouble(), flick()->height() + 1);

    // Five long sources are more than the largest panel holds: it stops there and scrolls.
    panel->show(answerWith(5));
    advance(2);
    EXPECT_EQ(panel->frame().height(), 680 + 16 + 38);
    EXPECT_GT(flick()->property("contentHeight").toDouble(), flick()->height());
}

TEST_F(NotchResearchPanelControllerTest, AGuidesStepsAppearOneByOneAndTickOnAPress)
{
    NotchResearchPanelController::Request request;
    request.topic = QStringLiteral("bake bread");
    request.displayMode = ResearchDisplayMode::howToSteps;
    HowToGuide guide;
    guide.prep = QStringLiteral("Flour");
    for (int i = 0; i < 5; ++i)
        guide.steps.append(HowToStep(QStringLiteral("Step %1").arg(i)));
    request.howToGuide = guide;
    panel->show(request);
    const double reveals[] = {0.10, 0.19, 0.28, 0.37, 0.46};
    double now = 0;
    for (int i = 0; i < 5; ++i) {
        advance(reveals[i] - now - 0.005);
        EXPECT_EQ(panel->model()->visibleStepCount(), i);
        advance(0.01);
        now = reveals[i] + 0.005;
        EXPECT_EQ(panel->model()->visibleStepCount(), i + 1);
    }
    panel->model()->toggleStep(3);
    panel->model()->toggleStep(1);
    panel->model()->toggleStep(1);
    QList<bool> checked;
    for (const QVariant& step : panel->model()->steps())
        checked << step.toMap().value(QStringLiteral("checked")).toBool();
    EXPECT_EQ(checked, (QList<bool>{false, false, false, true, false}));
}

}  // namespace
}  // namespace ploxen
