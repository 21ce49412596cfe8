#include "ui/overlay/TopOfScreenLayout.h"

#include "platform/InMemoryScreenEdgeReservation.h"

#include <QList>
#include <utility>

#include <gtest/gtest.h>

namespace ploxen {
namespace {

using Surface = TopOfScreenLayout::Surface;
using Frames = TopOfScreenLayout::Frames;

// A 1280-point screen: the resting pill at the top centre, the launch greeting hanging from the
// top around the notch strip, the timer pill in that strip, the card under the pill, the due alert
// 48 points down.
const QRectF kRestingPill(620, 16, 40, 14);
const QRectF kGreeting(370, 0, 540, 258);
const QRectF kRecordingPillWithBadge(586, 10.5, 108, 60.5);
const QRectF kTimerPill(526, 0, 228, 32);
const QRectF kCard(472.72, 27, 334.56, 128);
const QRectF kBanner(530, 76, 220, 44);
const QRectF kAlert(430, 48, 420, 150);

struct StackCase {
    const char* what;
    std::optional<QRectF> pill;
    Frames own;
    Frames expected;
};

TEST(TopOfScreenLayout, EachSurfaceKeepsItsPlaceUnlessItWouldCoverOneBeforeIt)
{
    const double g = TopOfScreenLayout::gap;
    const std::optional<QRectF> none;
    const StackCase cases[] = {
        {"the timer pill alone, no pill", none, {{none, kTimerPill, none, none, none}}, {{none, kTimerPill, none, none, none}}},
        {"the timer pill under the resting pill", kRestingPill, {{none, kTimerPill, none, none, none}},
         {{none, kTimerPill.translated(0, 30 + g), none, none, none}}},
        {"the alert clear of the resting pill", kRestingPill, {{none, none, none, none, kAlert}}, {{none, none, none, none, kAlert}}},
        {"the alert under the card", kRestingPill, {{none, none, kCard, none, kAlert}},
         {{none, none, kCard.translated(0, 30 + g - 27), none, kAlert.translated(0, 30 + g + 128 + g - 48)}}},
        {"all three under a recording pill with its badge", kRecordingPillWithBadge, {{none, kTimerPill, kCard, none, kAlert}},
         {{none, kTimerPill.translated(0, 71 + g), kCard.translated(0, 71 + g + 32 + g - 27), none,
           kAlert.translated(0, 71 + g + 32 + g + 128 + g - 48)}}},
        {"the hint banner under the card, the alert under both", kRestingPill, {{none, none, kCard, kBanner, kAlert}},
         {{none, none, kCard.translated(0, 30 + g - 27), kBanner.translated(0, 30 + g + 128 + g - 76),
           kAlert.translated(0, 30 + g + 128 + g + 44 + g - 48)}}},
        {"the greeting alone, no pill", none, {{kGreeting, none, none, none, none}}, {{kGreeting, none, none, none, none}}},
        // The resting pill lies where the greeting hangs from the top.
        {"the greeting under the resting pill", kRestingPill, {{kGreeting, none, none, none, none}},
         {{kGreeting.translated(0, 30 + g), none, none, none, none}}},
        {"the timer pill and the alert under the greeting", kRestingPill, {{kGreeting, kTimerPill, none, none, kAlert}},
         {{kGreeting.translated(0, 30 + g), kTimerPill.translated(0, 30 + g + 258 + g), none, none,
           kAlert.translated(0, 30 + g + 258 + g + 32 + g - 48)}}},
        {"the card and the banner under the greeting and a recording pill", kRecordingPillWithBadge, {{kGreeting, none, kCard, kBanner, none}},
         {{kGreeting.translated(0, 71 + g), none, kCard.translated(0, 71 + g + 258 + g - 27),
           kBanner.translated(0, 71 + g + 258 + g + 128 + g - 76), none}}},
        // Beside the pill nothing moves.
        {"a surface off to the side", kRestingPill, {{none, QRectF(10, 0, 100, 32), none, none, none}}, {{none, QRectF(10, 0, 100, 32), none, none, none}}},
    };
    for (const StackCase& c : cases) {
        SCOPED_TRACE(c.what);
        const Frames frames = TopOfScreenLayout::stacked(c.pill, c.own);
        for (std::size_t i = 0; i < frames.size(); ++i) {
            ASSERT_EQ(frames[i].has_value(), c.expected[i].has_value()) << i;
            if (frames[i]) {
                EXPECT_NEAR(frames[i]->top(), c.expected[i]->top(), 1e-9) << i;
                EXPECT_EQ(frames[i]->size(), c.expected[i]->size()) << i;
                EXPECT_EQ(frames[i]->left(), c.expected[i]->left()) << i;
            }
        }
        // None covers the pill or another.
        for (std::size_t i = 0; i < frames.size(); ++i) {
            if (frames[i] && c.pill)
                EXPECT_FALSE(frames[i]->intersects(*c.pill)) << i;
            for (std::size_t j = i + 1; j < frames.size(); ++j) {
                if (frames[i] && frames[j])
                    EXPECT_FALSE(frames[i]->intersects(*frames[j])) << i << " and " << j;
            }
        }
    }
}

TEST(TopOfScreenLayout, ASurfaceThatComesOrGoesMovesTheOnesAfterIt)
{
    TopOfScreenLayout layout;
    QList<std::pair<Surface, QRectF>> moves;
    QObject::connect(&layout, &TopOfScreenLayout::moved, [&](Surface surface, const QRectF& frame) { moves.append({surface, frame}); });
    layout.setPillFrame(kRestingPill);
    const QRectF alert = layout.place(Surface::dueAlert, kAlert);
    EXPECT_EQ(alert, kAlert);
    EXPECT_EQ(moves.size(), 0);

    // The card comes: the alert goes under it, and is told so.
    const QRectF card = layout.place(Surface::previewCard, kCard);
    ASSERT_EQ(moves.size(), 1);
    EXPECT_EQ(moves[0].first, Surface::dueAlert);
    EXPECT_DOUBLE_EQ(moves[0].second.top(), card.bottom() + TopOfScreenLayout::gap);
    EXPECT_EQ(layout.frame(Surface::dueAlert), moves[0].second);

    // The pill grows: both move down; it shrinks: both come back.
    layout.setPillFrame(kRecordingPillWithBadge);
    EXPECT_EQ(moves.size(), 3);
    EXPECT_GT(layout.frame(Surface::previewCard)->top(), kRecordingPillWithBadge.bottom());
    layout.setPillFrame(kRestingPill);
    EXPECT_EQ(layout.frame(Surface::previewCard), card);

    // The card goes: the alert takes its own place again.
    moves.clear();
    layout.release(Surface::previewCard);
    ASSERT_EQ(moves.size(), 1);
    EXPECT_EQ(moves[0].second, kAlert);
    EXPECT_FALSE(layout.frame(Surface::previewCard).has_value());
    layout.release(Surface::previewCard);
    EXPECT_EQ(moves.size(), 1);
}

// The strip the pill keeps is no top panel: the notch, the banner and the cards are placed by the
// area the desktop's panels leave, where they were before the strip.
TEST(TopOfScreenLayout, TheSurfacesArePlacedByTheAreaWithoutThePillsStrip)
{
    TopOfScreenLayout layout;
    const QRect screen(0, 0, 1280, 800);
    EXPECT_EQ(layout.usableArea(QRect(0, 38, 1280, 762)), QRect(0, 38, 1280, 762));
    InMemoryScreenEdgeReservation edge;
    edge.addOthersTopEdge(24, 0, 1279);
    layout.setPillStrip(&edge);
    edge.reserveTop({QRect(0, 24, 1280, 776), 38, 440, 839});
    EXPECT_EQ(layout.usableArea(edge.availableArea(screen)), QRect(0, 24, 1280, 776));
    edge.release();
    EXPECT_EQ(layout.usableArea(edge.availableArea(screen)), QRect(0, 24, 1280, 776));
}

// A window of its own (a meeting's summary) goes below the strip the pill keeps: also while a
// pill hidden for inactivity has given the strip back, for it takes it again when it shows. A
// strip on another screen takes nothing.
TEST(TopOfScreenLayout, AWindowOfItsOwnGoesBelowThePillsStripEvenWhileThePillIsHidden)
{
    TopOfScreenLayout layout;
    const QRect screen(0, 0, 1280, 800);
    EXPECT_EQ(layout.areaBelowPillStrip(screen), screen);
    InMemoryScreenEdgeReservation edge;
    layout.setPillStrip(&edge);
    EXPECT_EQ(layout.areaBelowPillStrip(screen), screen);
    edge.reserveTop({screen, 38, 440, 839});
    EXPECT_EQ(layout.areaBelowPillStrip(edge.availableArea(screen)), QRect(0, 38, 1280, 762));
    edge.release();
    ASSERT_EQ(edge.availableArea(screen), screen);
    EXPECT_EQ(layout.areaBelowPillStrip(edge.availableArea(screen)), QRect(0, 38, 1280, 762));
    EXPECT_EQ(layout.areaBelowPillStrip(QRect(1280, 0, 1024, 768)), QRect(1280, 0, 1024, 768));
}

}  // namespace
}  // namespace ploxen
