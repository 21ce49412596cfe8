/*
 * Checks the orb from its parts up to the finished item. Colours, ring geometry, the clock and the
 * image routines are called directly with plain values; the item cases then run inside a window on
 * virtual time, which moves only through time.advance, so a second of animation gives an exact
 * number of ticks. Ticks add to the clock's rotation, the rings are laid out from that clock, and
 * their flat images are projected onto the target. An item's clock needs a shown window to run, so
 * several cases call window.show before they look at motion.
 */
#include "ui/visuals/EnergyOrb.h"
#include "ui/visuals/EnergyOrbItem.h"

#include "platform/ReduceMotion.h"
#include "support/EventLoop.h"
#include "ui/theme/SpringValue.h"
#include "ui/theme/Theme.h"
#include "ui/visuals/Waveforms.h"

#include <QLinearGradient>
#include <QPainter>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace ploxen {
namespace {

TEST(EnergyOrbPieces, HexColoursBlendRulesAndRingGeometry)
{
    // Eight digits put alpha first, so 80 in front of FF0000 is alpha 128, and three digits are
    // doubled: F80 is FF8800, or 255, 136, 0. Blanks around the text and a missing # are accepted.
    // Text that is not hex, or has a length such as 5, gives opaque black.
    const struct { const char* text; QColor colour; } colours[] = {
        {"#8B5CF6", QColor(139, 92, 246)}, {"8B5CF6", QColor(139, 92, 246)}, {"80FF0000", QColor(255, 0, 0, 128)},
        {"F80", QColor(255, 136, 0)},      {"xyz", QColor(0, 0, 0)},         {"12345", QColor(0, 0, 0)},
        {"  #06b6d4 ", QColor(6, 182, 212)},
    };
    for (const auto& c : colours)
        EXPECT_EQ(colorFromHex(QString::fromLatin1(c.text)), c.colour) << c.text;

    using OrbSurfaceBlendPolicy::blendMode;
    // Either flag on its own is enough for Screen; source-over is left for when both are off.
    EXPECT_EQ(blendMode(true, false), QPainter::CompositionMode_Screen);
    EXPECT_EQ(blendMode(false, true), QPainter::CompositionMode_Screen);
    EXPECT_EQ(blendMode(false, false), QPainter::CompositionMode_SourceOver);

    for (double phase : {0.0, 1.0, 2.5}) {
        // With a morph amount of 0 the ring keeps its proportions at each of these phases and only
        // its tilt may vary, between 50 and 80 degrees.
        const PlasmaRingGeometry round = PlasmaRingGeometry::at(phase, 0);
        EXPECT_DOUBLE_EQ(round.scaleX, 1);
        EXPECT_DOUBLE_EQ(round.scaleY, 1);
        EXPECT_GE(round.tiltDegrees, 50);
        EXPECT_LE(round.tiltDegrees, 80);
    }
    // At phase 0 the whole amount goes into the height, 1 + 0.1 = 1.1, the width is untouched, and
    // the tilt sits in the middle of its range.
    const PlasmaRingGeometry squashed = PlasmaRingGeometry::at(0, 0.1);
    EXPECT_DOUBLE_EQ(squashed.scaleX, 1.0);
    EXPECT_DOUBLE_EQ(squashed.scaleY, 1.1);
    EXPECT_DOUBLE_EQ(squashed.tiltDegrees, 65);
}

TEST(EnergyOrbClock, TurnsAtItsRatesForAnyTickPeriodAndNeverJumpsOnALevelChange)
{
    EnergyOrbParameters idle;
    EnergyOrbParameters loud;
    loud.isRecording = true;
    loud.audioLevel = 0.5;
    // The expected rates are 90 degrees a second times the speed for the phase, and times the
    // speed once more for the first ring: idle is 90 * 0.85 = 76.5 and 76.5 * 0.85 = 65.025. At
    // level 0.5 while recording the speed is 1.1475.
    const struct { EnergyOrbParameters p; double phasePerSecond; double ringOnePerSecond; } cases[] = {
        {idle, 76.5, 65.025}, {loud, 1.1475 * 90, 1.1475 * 1.1475 * 90}};
    for (const auto& c : cases) {
        for (double interval : {1.0 / 60, 1.0 / 24}) {
            EnergyOrbClock clock;
            // Rounded rather than truncated, since a quotient a hair under 60 would otherwise lose
            // a tick and a sixtieth of the turn.
            const int ticks = static_cast<int>(std::lround(1 / interval));
            for (int i = 0; i < ticks; ++i)
                clock.tick(c.p, interval);
            EXPECT_NEAR(clock.rotationPhase(), c.phasePerSecond, 1e-9) << interval;
            EXPECT_NEAR(clock.ringRotation(0), c.ringOnePerSecond, 1e-9) << interval;
            // The last ring turns 1.8 times as far as the first, 117.045 degrees for the idle
            // case; the angle is compared within one turn.
            EXPECT_NEAR(clock.ringRotation(3), std::fmod(1.8 * c.ringOnePerSecond, 360), 1e-9);
        }
    }
    // A minute of silence, then the level rises: the next tick turns ring 1 by a tick's worth.
    EnergyOrbParameters p;
    p.isRecording = true;
    EnergyOrbClock clock;
    for (int i = 0; i < 3600; ++i)
        clock.tick(p, 1.0 / 60);
    const double before = clock.ringRotation(0);
    p.audioLevel = 0.2;
    clock.tick(p, 1.0 / 60);
    // Adding 360 before the modulo keeps the step positive when the angle wraps: from 359 to 1 it
    // gives 2, not -358.
    const double step = std::fmod(clock.ringRotation(0) - before + 360, 360);
    EXPECT_GT(step, 0);
    // This bound holds only if each tick adds its own share. Were the angle worked out as total
    // time times current speed, a rate of 65 degrees a second that grew by 1% would move a
    // minute's worth of turning by 39 degrees at once.
    EXPECT_LT(step, 3);

    // Energy starts from a resting value and levels off: 0.12 is reached by level 0.2 and is still
    // 0.12 at level 1. Reduced effects lower the values, from 0.045 at rest to 0.067 at level 0.5.
    const struct { bool reduced; double level; double energy; } energies[] = {
        {false, 0, 0.07}, {false, 0.2, 0.12}, {false, 1, 0.12}, {true, 0, 0.045}, {true, 0.5, 0.067}};
    for (const auto& e : energies) {
        EnergyOrbParameters q;
        q.reducedEffects = e.reduced;
        q.audioLevel = e.level;
        EXPECT_NEAR(q.ringEnergy(), e.energy, 1e-12);
    }
    // A negative reactivity counts as none: with the level still at 0.5, speed and energy stay at
    // the silent values 0.85 and 0.07 instead of dropping below them.
    EnergyOrbParameters numb = loud;
    numb.motionReactivity = -2;
    EXPECT_DOUBLE_EQ(numb.activeSpeed(), 0.85);
    EXPECT_DOUBLE_EQ(numb.ringEnergy(), 0.07);

    EXPECT_EQ(EnergyOrbPlan::rings(idle, EnergyOrbClock::staticPose(idle)).size(), 4u);
    EnergyOrbParameters lighter;
    lighter.reducedEffects = true;
    EXPECT_EQ(EnergyOrbPlan::rings(lighter, EnergyOrbClock::staticPose(lighter)).size(), 3u);
    // The second ring turns against the first, and its angle stays negative, about -78.54, instead
    // of being wrapped to 281.46. The 132 is the phase of the still pose, which the item shows
    // when it is not animated.
    EXPECT_NEAR(EnergyOrbClock::staticPose(idle).ringRotation(1), -0.7 * 132 * 0.85, 1e-9);
}

TEST(EnergyOrbPieces, AnImageDrawnThroughAPerspectiveLooksAsQPainterDrawsIt)
{
    // A soft, lopsided picture with an edge that fades out, as the rings' flat images are.
    QImage source(120, 80, QImage::Format_ARGB32_Premultiplied);
    source.fill(Qt::transparent);
    {
        // The block ends the painter before the picture is read as a source below.
        QPainter p(&source);
        p.setRenderHint(QPainter::Antialiasing, true);
        QLinearGradient sweep(0, 0, 120, 80);
        sweep.setColorAt(0, QColor(255, 40, 0, 220));
        sweep.setColorAt(1, QColor(0, 120, 255, 90));
        p.setBrush(sweep);
        p.setPen(QPen(QColor(255, 255, 255, 200), 6));
        p.drawEllipse(QRectF(10, 8, 90, 60));
    }
    // The third and sixth values make this a true perspective: the divisor is 1 at the picture's
    // origin and 1 + 120 * 0.0012 + 80 * 0.0009 = 1.216 at its far corner, so scale changes across
    // the image and an affine shortcut would not match.
    const QTransform perspective(0.9, 0.25, 0.0012, -0.3, 1.1, 0.0009, 70, 35, 1);
    for (const auto mode : {QPainter::CompositionMode_SourceOver, QPainter::CompositionMode_Screen}) {
        QImage background(200, 160, QImage::Format_ARGB32_Premultiplied);
        background.fill(QColor(90, 100, 110));
        QImage expected = background;
        QImage drawn = background;
        {
            QPainter p(&expected);
            p.setCompositionMode(mode);
            p.setRenderHint(QPainter::SmoothPixmapTransform, true);
            p.setTransform(perspective);
            p.drawImage(QPointF(0, 0), source);
        }
        drawImageProjected(drawn, source, perspective, mode);
        // Two measures are needed because the resampling need not match bit for bit. A single
        // pixel may differ by up to 24 in a channel, as at an edge, while the mean over all 32000
        // pixels must stay under 0.5, which rules out a slight shift of the whole picture.
        int worst = 0;
        double total = 0;
        for (int y = 0; y < expected.height(); ++y) {
            for (int x = 0; x < expected.width(); ++x) {
                const QRgb a = expected.pixel(x, y);
                const QRgb b = drawn.pixel(x, y);
                const int d = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
                worst = std::max(worst, d);
                total += d;
            }
        }
        EXPECT_LE(worst, 24) << mode;
        EXPECT_LT(total / (expected.width() * expected.height()), 0.5) << mode;
        // Fails if nothing was drawn at all, whatever the two measures say.
        EXPECT_FALSE(drawn == background) << mode;
    }
}

TEST(EnergyOrbPieces, ARingsFlatImageIsClearOutsideItsBandAndSkippingTheBandChangesNoPixel)
{
    EnergyOrbParameters p;
    p.speedMultiplier = 0.54;
    EnergyOrbClock clock = EnergyOrbClock::staticPose(p);
    const QImage background = [] {
        QImage image(320, 320, QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(128, 128, 128));
        return image;
    }();
    int poses = 0;
    // The first frame is the still pose; each later one comes 3.1 seconds of clock time on, so the
    // rings are checked at different angles and morphs.
    for (int frame = 0; frame < 3; ++frame, clock.tick(p, 3.1)) {
        for (const OrbRingLayer& ring : EnergyOrbPlan::rings(p, clock)) {
            for (const auto blend : {QPainter::CompositionMode_SourceOver, QPainter::CompositionMode_Screen}) {
                const FlatOrbRing flat = EnergyOrbPlan::flatRing(ring, blend, 2);
                for (int y = 0; y < flat.image.height(); ++y) {
                    const auto* row = reinterpret_cast<const quint32*>(flat.image.constScanLine(y));
                    for (int x = 0; x < flat.image.width(); ++x) {
                        // Distances are taken from the middle of a texel, hence the 0.5. The band
                        // is a promise that everything outside it is fully clear: the drawing
                        // routine may skip those texels, so a single faint one out there would go
                        // missing from the picture.
                        const double d = std::hypot(x + 0.5 - flat.band.centre.x(), y + 0.5 - flat.band.centre.y());
                        if (row[x] != 0 && (d < flat.band.inner || d > flat.band.outer))
                            FAIL() << "ring " << ring.size << ": texel " << x << "," << y << " at " << d << " outside "
                                   << flat.band.inner << ".." << flat.band.outer;
                    }
                }
                // As the orb places it, and once more in a steep perspective that runs off towards
                // the horizon.
                const double toPoints = 2 * flat.extent / flat.image.width();
                const PlasmaRingGeometry g = PlasmaRingGeometry::at(ring.morphPhase, ring.morphAmount);
                // Qt applies the left factor first. Texels are scaled to points, moved so that the
                // image's middle is the origin, and only then tilted and turned; with the shift
                // after the turn, the ring would swing around its corner.
                const QTransform base = QTransform::fromScale(toPoints, toPoints) * QTransform::fromTranslate(-flat.extent, -flat.extent)
                                        * g.transform(ring.size, ring.rotationDegrees, ring.axis);
                // The first placement centres the ring in the 320-pixel image. In the second the
                // divisor is 1 + 0.007x + 0.005y, which falls to 0 at about x = -143 on the middle
                // line, so the routine has to cope with points that have no finite position.
                for (const QTransform& placed : {base * QTransform::fromTranslate(160, 160),
                                                 base * QTransform(1, 0, 0.007, 0, 1, 0.005, 0, 0, 1) * QTransform::fromTranslate(150, 170)}) {
                    QImage whole = background;
                    QImage skipping = background;
                    drawImageProjected(whole, flat.image, placed, blend);
                    drawImageProjected(skipping, flat.image, placed, blend, flat.band);
                    // Two untouched pictures would also be equal, so something must have been
                    // drawn before the comparison means anything. That one is exact, with no
                    // tolerance, because skipping clear texels may not alter a pixel.
                    ASSERT_FALSE(whole == background);
                    ASSERT_TRUE(skipping == whole) << "ring " << ring.size << " frame " << frame << " blend " << blend;
                    ++poses;
                }
            }
        }
    }
    // 3 frames, 4 rings, 2 blends and 2 placements make 48. An empty ring list would skip the
    // checks above without failing them, and this count catches that.
    EXPECT_EQ(poses, 3 * 4 * 2 * 2);
}

// A blur spreads a sharp line as a Gaussian of the sigma asked for would: nothing of it is lost,
// it stays where it was, spreads by that sigma and stays premultiplied; clear stays clear.
TEST(EnergyOrbPieces, ABlurSpreadsALineAsAGaussianOfItsSigma)
{
    for (const double sigma : {3.0, 7.5, 15.0}) {
        SCOPED_TRACE(sigma);
        // The line sits in the middle, 100 pixels from either side, and the row read later is 50
        // from top and bottom. That is over three times the largest sigma, 15, so hardly anything
        // is lost over the edges.
        QImage image(201, 101, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        for (int y = 0; y < image.height(); ++y)
            image.setPixelColor(100, y, QColor(255, 128, 0, 255));
        QImage clear(32, 32, QImage::Format_ARGB32_Premultiplied);
        clear.fill(Qt::transparent);
        const QImage untouched = clear;
        blurImage(image, sigma);
        blurImage(clear, sigma);
        EXPECT_TRUE(clear == untouched);
        // Across the middle row, far enough from the top and bottom for the line to reach it whole
        // from above and below.
        const auto* row = reinterpret_cast<const quint32*>(image.constScanLine(50));
        // The row's alpha is treated as a distribution: its sum is what is left of the line's 255,
        // its mean the position and its variance the spread.
        double mass = 0, mean = 0, variance = 0;
        for (int x = 0; x < image.width(); ++x) {
            const double a = qAlpha(row[x]);
            // In premultiplied pixels a colour channel cannot exceed alpha, so passes that round
            // colour and alpha differently would show up here.
            ASSERT_LE(qRed(row[x]), qAlpha(row[x])) << x;
            ASSERT_LE(qGreen(row[x]), qAlpha(row[x])) << x;
            mass += a;
            mean += a * x;
        }
        mean /= mass;
        // A second pass, because the variance needs the finished mean.
        for (int x = 0; x < image.width(); ++x)
            variance += qAlpha(row[x]) * (x - mean) * (x - mean);
        variance /= mass;
        EXPECT_NEAR(mass, 255, 255 * 0.05);
        EXPECT_NEAR(mean, 100, 0.05);
        // For sigma 3 the measured spread must lie between 2.76 and 3.24; the margin leaves room
        // for 8-bit rounding and for an approximated Gaussian.
        EXPECT_NEAR(std::sqrt(variance), sigma, sigma * 0.08);
        // A Gaussian's peak is 255 / (2.507 * sigma), about 34 for sigma 3, and the limit is 42.5.
        // A blur that left part of the line sharp in the middle would exceed it.
        EXPECT_LT(qAlpha(row[100]), 255 / (sigma * 2));
    }
}

// Puts the frame scheduler of the UI on virtual time for the length of a test. The destructor's
// body takes it out again before the members go, so the global setting does not outlive the
// scheduler it points to. The window is declared after the time and is therefore destroyed first.
class EnergyOrbItemTest : public ::testing::Test {
protected:
    EnergyOrbItemTest() { setUiFrameSchedulerForTesting(&time.scheduler()); }
    ~EnergyOrbItemTest() override { setUiFrameSchedulerForTesting(nullptr); }
    test::VirtualTime time;
    QQuickWindow window;
};

TEST_F(EnergyOrbItemTest, TheClockRunsOnlyWhenAllowedAndShownAndTheCentreFollowsTheState)
{
    auto* orb = new EnergyOrbItem(window.contentItem());
    EXPECT_EQ(orb->implicitWidth(), 140);
    orb->setAnimationActive(true);
    EXPECT_FALSE(orb->clockRunning()) << "its window is not shown yet";
    window.show();
    EXPECT_TRUE(orb->clockRunning());
    // A hair over a second: exactly 60 ticks, whatever the rounding of 1/60.
    time.advance(secondsToDuration(1.004));
    // 76.5 is one second at the idle rate, as in the clock case. The same figure after hiding
    // shows that time spent hidden is not caught up.
    EXPECT_NEAR(orb->liveClock().rotationPhase(), 76.5, 1e-6);
    orb->setVisible(false);
    EXPECT_FALSE(orb->clockRunning());
    time.advance(secondsToDuration(1));
    EXPECT_NEAR(orb->liveClock().rotationPhase(), 76.5, 1e-6);
    orb->setVisible(true);
    // A hidden window keeps its items visible, yet nobody sees them move.
    window.hide();
    EXPECT_FALSE(orb->clockRunning());
    time.advance(secondsToDuration(1));
    EXPECT_NEAR(orb->liveClock().rotationPhase(), 76.5, 1e-6);
    window.show();
    EXPECT_TRUE(orb->clockRunning());
    orb->setAnimationFrameInterval(1.0 / 24);
    time.advance(secondsToDuration(1.004));
    // Fewer, longer ticks cover the same angle: 24 of them add another 76.5 degrees.
    EXPECT_NEAR(orb->liveClock().rotationPhase(), 2 * 76.5, 1e-6);
    orb->setAnimationActive(false);
    // Once animation is off the item shows the fixed pose at 132, not the 153 degrees its live
    // clock had reached.
    EXPECT_EQ(orb->shownClock().rotationPhase(), 132);

    // Processing wins over recording, the state is matched with its exact case, and the waveform
    // needs both recording and the overlay.
    const struct { const char* state; bool recording; bool overlay; const char* centre; } centres[] = {
        {"processing", true, true, "spinner"}, {"Processing", false, true, ""}, {"idle", true, true, "waveform"},
        {"idle", true, false, ""}};
    for (const auto& c : centres) {
        orb->setAppState(QString::fromLatin1(c.state));
        orb->setIsRecording(c.recording);
        orb->setUseCompactWaveformOverlay(c.overlay);
        EXPECT_EQ(orb->centreContent(), QString::fromLatin1(c.centre)) << c.state;
    }
    // Deleted by hand while the window and the virtual scheduler are still in place, as the window
    // would otherwise destroy it only during teardown.
    delete orb;
}

TEST_F(EnergyOrbItemTest, TheCentreDrawsTheSpinnerWhileProcessingAndTheWaveformWhileRecording)
{
    window.resize(200, 200);
    window.setColor(Qt::black);
    auto* orb = new EnergyOrbItem(window.contentItem());
    orb->setSize(QSizeF(140, 140));
    // A 140-point orb at 30, 30 has its centre at 100, 100, the middle of the square from 80 to
    // 120 counted below.
    orb->setPosition(QPointF(30, 30));
    window.show();
    // Near-white pixels in the 40-point square at the orb's centre: only a centre face draws there.
    const auto whiteAtCentre = [&] {
        const QImage image = window.grabWindow();
        int white = 0;
        for (int y = 80; y < 120; ++y)
            for (int x = 80; x < 120; ++x)
                white += qGray(image.pixel(x, y)) > 200;
        return white;
    };
    // The baseline: the orb's own glow has no pixel this bright in the square, so later counts
    // come from the centre face.
    EXPECT_EQ(whiteAtCentre(), 0);

    orb->setAppState(QStringLiteral("processing"));
    OrbSpinnerItem* spinner = orb->spinner();
    ASSERT_TRUE(spinner->isVisible());
    EXPECT_FALSE(orb->centreWaveform()->isVisible());
    EXPECT_DOUBLE_EQ(spinner->scale(), 1.5);
    // The middle staying at 70, 70 shows that the scale of 1.5 works around the spinner's centre
    // and not its corner.
    EXPECT_EQ(spinner->mapToItem(orb, spinner->boundingRect().center()), QPointF(70, 70));
    EXPECT_GT(whiteAtCentre(), 20);
    // One turn a second, on the frame clock, and only while it shows.
    ASSERT_TRUE(spinner->spinning());
    window.hide();
    EXPECT_FALSE(spinner->spinning());
    window.show();
    ASSERT_TRUE(spinner->spinning());
    time.advance(secondsToDuration(0.5 + 0.001));
    // A turn has eight steps of 0.125 seconds, so half a second is step 4; the extra millisecond
    // keeps the reading clear of the tick itself.
    EXPECT_EQ(spinner->step(), 4);
    // The spoke whose index equals the step is fully opaque, and each step behind it costs 0.75 /
    // 7. At step 0, spoke 7 is one behind, and spoke 1 is seven behind, which leaves 0.25.
    const struct { int index; int step; double opacity; } spokes[] = {{0, 0, 1}, {7, 0, 1 - 0.75 / 7}, {1, 0, 0.25}, {3, 3, 1}};
    for (const auto& spoke : spokes)
        EXPECT_NEAR(OrbSpinnerItem::spokeOpacity(spoke.index, spoke.step), spoke.opacity, 1e-12) << spoke.index;

    orb->setAppState(QStringLiteral("idle"));
    orb->setIsRecording(true);
    orb->setAudioLevel(0.2);
    EXPECT_FALSE(spinner->isVisible());
    EXPECT_FALSE(spinner->spinning());
    CompactWaveformItem* waveform = orb->centreWaveform();
    ASSERT_TRUE(waveform->isVisible());
    // The waveform gets a boosted level: 0.2 arrives as 0.6. Three times 0.9 would be 2.7, and the
    // second reading shows it held at 1.
    EXPECT_DOUBLE_EQ(waveform->level(), 0.6);
    EXPECT_TRUE(waveform->animationActive());
    EXPECT_DOUBLE_EQ(waveform->scale(), 0.9);
    EXPECT_EQ(waveform->mapToItem(orb, waveform->boundingRect().center()), QPointF(70, 70));
    orb->setAudioLevel(0.9);
    EXPECT_DOUBLE_EQ(waveform->level(), 1);

    orb->setUseCompactWaveformOverlay(false);
    EXPECT_FALSE(waveform->isVisible());
    EXPECT_FALSE(waveform->animationActive());
    delete orb;
}

TEST_F(EnergyOrbItemTest, EachRingIsDrawnFlatOnceWhileMovingAndNoImageIsKeptWhileStill)
{
    // On mid grey, where source-over and screen blending differ.
    const auto picture = [](EnergyOrbItem& orb, double ratio) {
        // The image has ratio times as many pixels while the painter still works in points, so one
        // orb of 320 points fills it at either ratio.
        QImage image(QSize(320, 320) * ratio, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(QColor(128, 128, 128));
        QPainter painter(&image);
        orb.paint(&painter);
        return image;
    };
    // A new item has no images from earlier paints, which makes its picture the reference for what
    // the long-lived orb should show.
    const auto fresh = [&](double ratio) {
        EnergyOrbItem other(window.contentItem());
        other.setSize(QSizeF(320, 320));
        return picture(other, ratio);
    };
    // The theme is one shared object, so the test sets its starting mode instead of relying on
    // what was left there.
    Theme::shared().setLightMode(true);
    window.show();
    auto* orb = new EnergyOrbItem(window.contentItem());
    orb->setSize(QSizeF(320, 320));
    orb->setAnimationActive(true);
    const QImage first = picture(*orb, 1);
    // The count is a running total, one per ring: 4 after the first paint, then 8 and 12 as the
    // blend and the pixel ratio change.
    EXPECT_EQ(orb->ringImagesDrawn(), 4);
    // A second of frames moves the rings without drawing any of them again.
    time.advance(secondsToDuration(1.004));
    EXPECT_FALSE(picture(*orb, 1) == first);
    EXPECT_EQ(orb->ringImagesDrawn(), 4);
    EXPECT_GT(orb->heldImageBytes(), 0u);
    // Drawn again for a new blend, and for a new pixel ratio.
    Theme::shared().setLightMode(false);
    picture(*orb, 1);
    EXPECT_EQ(orb->ringImagesDrawn(), 8);
    picture(*orb, 2);
    EXPECT_EQ(orb->ringImagesDrawn(), 12);
    Theme::shared().setLightMode(true);

    // Still, it keeps none of its images once it has painted, and paints the same without them.
    orb->setAnimationActive(false);
    EXPECT_EQ(orb->heldImageBytes(), 0u);
    const QImage light = picture(*orb, 1);
    EXPECT_EQ(orb->heldImageBytes(), 0u);
    // The orb's live clock has run for a second and the new item's has not, yet both show the
    // fixed still pose, so the pictures must be identical.
    EXPECT_TRUE(light == fresh(1));
    EXPECT_TRUE(picture(*orb, 1) == light);
    Theme::shared().setLightMode(false);
    const QImage dark = picture(*orb, 1);
    EXPECT_FALSE(dark == light);
    EXPECT_TRUE(dark == fresh(1));
    EXPECT_TRUE(picture(*orb, 2) == fresh(2));
    EXPECT_EQ(orb->heldImageBytes(), 0u);
    delete orb;
}

TEST_F(EnergyOrbItemTest, TheCompactGlyphClampsItsLevelAndDimsWhenPaused)
{
    // Levels 2 and -1 are held to 1 and 0. The sizes grow evenly between those ends, so 0.5 gives
    // a core of 12.5 and a rim of 13.1 even when paused; pausing lowers only the two opacities.
    const struct { double level; bool paused; CompactParticleOrbItem::Look look; } cases[] = {
        {2, false, {0.62, 0.72, 14, 14.2}}, {-1, false, {0.34, 0.72, 11, 12}}, {0.5, true, {0.22, 0.35, 12.5, 13.1}}};
    for (const auto& c : cases) {
        const auto look = CompactParticleOrbItem::look(c.level, c.paused);
        EXPECT_NEAR(look.glowOpacity, c.look.glowOpacity, 1e-12);
        EXPECT_NEAR(look.coreWhiteOpacity, c.look.coreWhiteOpacity, 1e-12);
        EXPECT_NEAR(look.coreSize, c.look.coreSize, 1e-12);
        EXPECT_NEAR(look.rimSize, c.look.rimSize, 1e-12);
    }
}

TEST_F(EnergyOrbItemTest, TheRecorderOrbIsCalmAndMovesOnlyWhileItsWindowAllows)
{
    // Four flags must be set and four clear for motion. Each loop flips one flag on a new copy, so
    // every flag is shown to stop the motion by itself.
    RecorderOrbWindowState all{true, true, false, true, true, false, false, false};
    EXPECT_TRUE(all.allowsMotion());
    for (bool RecorderOrbWindowState::*flag : {&RecorderOrbWindowState::isAttached, &RecorderOrbWindowState::isAppActive,
                                               &RecorderOrbWindowState::isKeyWindow, &RecorderOrbWindowState::isWindowVisible}) {
        RecorderOrbWindowState s = all;
        s.*flag = false;
        EXPECT_FALSE(s.allowsMotion());
    }
    for (bool RecorderOrbWindowState::*flag : {&RecorderOrbWindowState::isAppHidden, &RecorderOrbWindowState::isMiniaturized,
                                               &RecorderOrbWindowState::isOccluded, &RecorderOrbWindowState::isViewHidden}) {
        RecorderOrbWindowState s = all;
        s.*flag = true;
        EXPECT_FALSE(s.allowsMotion());
    }

    auto* orb = new RecorderOrbItem(window.contentItem());
    EXPECT_DOUBLE_EQ(orb->animationFrameInterval(), 1.0 / 24);
    EXPECT_DOUBLE_EQ(orb->speedMultiplier(), 0.54);
    EXPECT_DOUBLE_EQ(orb->ambientPulseAmount(), 0.014);
    orb->setIsRecording(true);
    // Recording changes speed and pulse at once through the setter, without a tick or a paint in
    // between.
    EXPECT_DOUBLE_EQ(orb->speedMultiplier(), 0.68);
    EXPECT_DOUBLE_EQ(orb->ambientPulseAmount(), 0.022);
    EXPECT_DOUBLE_EQ(orb->motionReactivity(), 0);
    // The window is not shown, so not active: the orb stays still.
    orb->refreshActivity();
    test::processEvents();
    EXPECT_FALSE(orb->windowAllowsMotion());
    EXPECT_FALSE(orb->clockRunning());
    delete orb;
}

TEST_F(EnergyOrbItemTest, TheRecorderOrbFollowsTheDesktopsWishForLessMotion)
{
    InMemoryReduceMotionSetting desktop;
    setDesktopReduceMotionForTesting(&desktop);
    // Set before the item exists, so the first check covers the value picked up on creation and
    // the later ones cover changes while it lives.
    desktop.set(true);
    auto* still = new RecorderOrbItem(window.contentItem());
    EXPECT_TRUE(still->reduceMotion());
    desktop.set(false);
    EXPECT_FALSE(still->reduceMotion());
    desktop.set(true);
    EXPECT_TRUE(still->reduceMotion());
    // The item goes before the setting is taken away, and the setting is taken away before the
    // local object behind it ends.
    delete still;
    setDesktopReduceMotionForTesting(nullptr);
}

TEST_F(EnergyOrbItemTest, ADecorativeOrbStandsStillWhileTheDesktopAsksForLessMotion)
{
    InMemoryReduceMotionSetting desktop;
    setDesktopReduceMotionForTesting(&desktop);
    desktop.set(true);
    // With the window shown and animation on, the wish for less motion is the only thing left that
    // can stop the clock.
    window.show();
    auto* orb = new EnergyOrbItem(window.contentItem());
    orb->setAnimationActive(true);
    // An orb that does not ask to follow the wish keeps moving (the pill's shows a state).
    EXPECT_TRUE(orb->clockRunning());
    orb->setStillWhenMotionReduced(true);
    EXPECT_FALSE(orb->clockRunning());
    const double phase = orb->liveClock().rotationPhase();
    time.advance(secondsToDuration(1));
    EXPECT_DOUBLE_EQ(orb->liveClock().rotationPhase(), phase);
    desktop.set(false);
    // Motion resumes by itself when the wish is withdrawn; animationActive was left on throughout.
    EXPECT_TRUE(orb->clockRunning());
    desktop.set(true);
    EXPECT_FALSE(orb->clockRunning());
    delete orb;
    setDesktopReduceMotionForTesting(nullptr);
}

}  // namespace
}  // namespace ploxen
