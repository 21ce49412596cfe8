#include "ui/overlay/OverlayPillView.h"

#include "support/EventLoop.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <functional>

namespace ploxen {
namespace {

using S = OverlayState;

class OverlayPillViewTest : public ::testing::Test {
protected:
    OverlayPillView::Services services()
    {
        OverlayPillView::Services s;
        s.scheduler = &time.scheduler();
        s.measureStatusText = [](const QString& text) { return 6.0 * text.size() + 0.5; };
        return s;
    }
    void advance(double seconds) { time.advance(secondsToDuration(seconds)); }
    void settleSize()
    {
        view.snapActiveGeometryForFirstVisibleFrameIfNeeded();
        advance(2);
    }

    test::LogCapture log;
    test::VirtualTime time;
    OverlayPillView view{services()};
};

struct OverlayPillLookCase {
    OverlayState state;
    QSizeF size;
    OverlayPillView::FrameAnimation animation;
    bool waveformShown;
};

TEST_F(OverlayPillViewTest, EveryStateHasItsSizeAnimationAndWaveform)
{
    using A = OverlayPillView::FrameAnimation;
    // Status widths here: 6 points a character plus 0.5, rounded up, plus 24.
    const OverlayPillLookCase cases[] = {
        {S::mini, {40, 14}, A::none, false},          {S::idle, {38, 16}, A::none, false},
        {S::loading, {40, 14}, A::loading, false},    {S::listening, {108, 25}, A::wave, true},
        {S::locked, {108, 29}, A::wave, true},        {S::processing, {6 * 16 + 1 + 24, 25}, A::wave, false},
        {S::success, {6 * 4 + 1 + 24, 25}, A::wave, false},
        {S::recoverable, {6 * 12 + 1 + 24, 25}, A::wave, false},
        {S::error, {108, 25}, A::wave, false},
    };
    for (const OverlayPillLookCase& c : cases) {
        SCOPED_TRACE(toString(c.state).toStdString());
        view.updateState(c.state);
        EXPECT_EQ(view.targetSize(), c.size);
        EXPECT_EQ(view.compactWaveform().visible, c.waveformShown);
        advance(2);
        EXPECT_NEAR(view.currentSize().width(), c.size.width(), 0.06);
        EXPECT_NEAR(view.currentSize().height(), c.size.height(), 0.06);
        // A resting pill that settled runs no timer at all.
        EXPECT_EQ(view.runningAnimation(), c.animation);
    }
    // The loading look shows its own status.
    view.updateState(S::loading);
    EXPECT_EQ(view.processingStatusText(), QStringLiteral("Still setting up"));
}

struct HoverCase {
    OverlayState state;
    QSizeF normal;
    QSizeF hovered;
};

TEST_F(OverlayPillViewTest, HoverSizesPerState)
{
    const HoverCase cases[] = {{S::mini, {40, 14}, {200, 25}}, {S::idle, {38, 16}, {200, 25}},
                               {S::listening, {108, 25}, {108, 25}}, {S::locked, {108, 29}, {196, 29}}};
    for (const HoverCase& c : cases) {
        SCOPED_TRACE(toString(c.state).toStdString());
        view.updateState(c.state);
        view.setHovered(true);
        EXPECT_EQ(view.targetSize(), c.hovered);
        view.setHovered(false);
        EXPECT_EQ(view.targetSize(), c.normal);
    }
    view.updateState(S::processing);
    const QSizeF before = view.targetSize();
    view.setHovered(true);
    EXPECT_EQ(view.targetSize(), before);
}

TEST_F(OverlayPillViewTest, HoveringTheRestingPillEasesFifteenPercentATickAndFadesTheHintIn)
{
    view.updateState(S::idle);
    advance(1);
    view.setHovered(true);
    EXPECT_EQ(view.runningAnimation(), OverlayPillView::FrameAnimation::idle);
    advance(1.0 / 30 + 1e-6);
    EXPECT_NEAR(view.currentSize().width(), 38 + (200 - 38) * 0.15, 1e-9);
    EXPECT_NEAR(view.hoverOpacity(), 0.15, 1e-9);
    advance(3);
    EXPECT_EQ(view.currentSize(), QSizeF(200, 25));
    EXPECT_EQ(view.hoverOpacity(), 1);
    EXPECT_EQ(view.runningAnimation(), OverlayPillView::FrameAnimation::none);
}

// The last frame of an easing shows the size it snapped to, not the step before it.
TEST_F(OverlayPillViewTest, TheRestingPillsLastFrameIsDrawnAtItsSettledSize)
{
    QList<QSizeF> drawn;
    QObject::connect(&view, &OverlayPillView::displayNeeded, [&] { drawn << view.pillRect().size(); });
    for (const S state : {S::idle, S::mini}) {
        SCOPED_TRACE(toString(state).toStdString());
        drawn.clear();
        view.updateState(state);
        advance(3);
        ASSERT_EQ(view.runningAnimation(), OverlayPillView::FrameAnimation::none);
        ASSERT_FALSE(drawn.isEmpty());
        EXPECT_EQ(drawn.last(), view.targetSize());
    }
}

TEST_F(OverlayPillViewTest, TheReleaseDissolveTakesFortyFiveWaveTicksAndLogsOnce)
{
    view.updateState(S::listening);
    view.startBorderDissolveAnimation();
    EXPECT_NEAR(view.releasePoofRemainingDuration(), 0.75, 1e-9);
    for (int tick = 0; tick < 44; ++tick)
        advance(1.0 / 60);
    EXPECT_TRUE(view.isBorderDissolving());
    EXPECT_GT(view.borderFadeOpacity(), 0);
    EXPECT_GT(view.borderFadeScale(), 1.3);
    advance(1.0 / 60);
    EXPECT_FALSE(view.isBorderDissolving());
    EXPECT_EQ(view.borderFadeOpacity(), 0);
    EXPECT_EQ(view.borderFadeScale(), 1);
    EXPECT_EQ(view.releasePoofRemainingDuration(), 0);
    advance(1);
    EXPECT_EQ(log.count({QStringLiteral("☁️ [OverlayWindow] Border fade-out complete (poof)")}), 1);

    // Processing keeps a running dissolve; without one the ring is gone at once.
    view.updateState(S::listening);
    view.startBorderDissolveAnimation();
    view.updateState(S::processing);
    EXPECT_TRUE(view.isBorderDissolving());
    OverlayPillView fresh(services());
    fresh.updateState(S::processing);
    EXPECT_EQ(fresh.borderFadeOpacity(), 0);
}

TEST_F(OverlayPillViewTest, AudioLevelIsAmplifiedOnlyWhileRecording)
{
    view.updateState(S::listening);
    view.setAudioLevel(0.02f);
    EXPECT_FLOAT_EQ(view.audioLevel(), 0.5f);
    view.setAudioLevel(0.5f);
    EXPECT_FLOAT_EQ(view.audioLevel(), 1.0f);
    EXPECT_TRUE(view.compactWaveform().animationActive);
    view.updateState(S::processing);
    view.setAudioLevel(0.5f);
    EXPECT_FLOAT_EQ(view.audioLevel(), 0.0f);
    EXPECT_FALSE(view.compactWaveform().animationActive);
}

TEST_F(OverlayPillViewTest, BarsFollowTheLevelWhileRecordingAndRestInSuccess)
{
    view.updateState(S::listening);
    view.setAudioLevel(0.04f);  // 1 after amplification
    advance(1);
    const auto bars = view.bars();
    EXPECT_GT(bars[5], bars[0]);  // the centre carries the full level, the ends 90 %
    EXPECT_NEAR(bars[5], 0.9, 0.03);
    view.updateState(S::success);
    advance(1);
    for (double bar : view.bars())
        EXPECT_NEAR(bar, 0.8, 1e-3);
    view.updateState(S::error);  // the error pill jitters without any input
    advance(0.1);
    const auto before = view.bars();
    advance(0.1);
    EXPECT_NE(before, view.bars());
}

TEST_F(OverlayPillViewTest, AToastOnAnyLookGetsThePillsRoomForItsWholeTextUntilItEnds)
{
    // The toast is drawn in place of the look, so a pill sized for "Done" would cut it short.
    const QString toast = QStringLiteral("Countdown started: 5 minutes");
    const QSizeF toastSize(view.toastPillWidth(toast), view.toastPillHeight(toast));
    ASSERT_GT(toastSize.width(), 108);
    for (const OverlayState state : {S::listening, S::locked, S::processing, S::success, S::recoverable, S::error}) {
        SCOPED_TRACE(toString(state).toStdString());
        view.forceReset();
        if (state == S::locked)
            view.updateState(S::listening);
        view.updateState(state);
        view.setSuccessStatus(QStringLiteral("Done"));
        const QSizeF own = view.targetSize();
        const QSizeF withToast(std::max(own.width(), toastSize.width()), std::max(own.height(), toastSize.height()));
        view.showToast(toast, 1.5);
        EXPECT_EQ(view.targetSize(), withToast);
        // A newer status of the look underneath does not shrink the pill under the toast.
        view.setProcessingStatus(QStringLiteral("Working"));
        view.setHovered(true);
        view.setHovered(false);
        EXPECT_EQ(view.targetSize(), withToast);
        advance(1);
        EXPECT_NEAR(view.currentSize().width(), toastSize.width(), 0.06);
        advance(1);
        EXPECT_EQ(view.targetSize(), state == S::processing ? QSizeF(6 * 7 + 1 + 24, 25) : own);
    }
}

// A notice over a recording or processing look may be gone a moment later (the dictation ends):
// its whole text shows from its first frame, not once the pill has eased out to it.
TEST_F(OverlayPillViewTest, ANoticeOverAnActiveLookShowsItsWholeTextFromItsFirstFrame)
{
    const QString notice = QStringLiteral("Virtual audio input detected. Checking for speech\u2026");
    const QSizeF noticeSize(view.toastPillWidth(notice), view.toastPillHeight(notice));
    for (const OverlayState state : {S::listening, S::locked, S::processing, S::success}) {
        SCOPED_TRACE(toString(state).toStdString());
        view.forceReset();
        if (state == S::locked)
            view.updateState(S::listening);
        view.updateState(state);
        advance(2);
        ASSERT_LT(view.currentSize().width(), noticeSize.width());
        view.showToast(notice, 2.2);
        advance(1.0 / 60);
        EXPECT_GE(view.currentSize().width() + 1e-6, noticeSize.width());
        EXPECT_GE(view.currentSize().height() + 1e-6, noticeSize.height());
        // The look moves on under the notice (the dictation's text is in): still whole.
        view.updateState(S::success);
        advance(1.0 / 60);
        EXPECT_GE(view.currentSize().width() + 1e-6, noticeSize.width());
    }
}

// A notice that comes to show on the pill is said to a screen reader once, in its words: asked
// again while it shows it is not new, carried over a reset of the pill it was said already, and a
// notice of other words, or the same words once the first has gone, is said as it comes.
TEST_F(OverlayPillViewTest, ANoticeThatComesToShowIsSaidOnceInItsWords)
{
    QStringList said;
    QObject::connect(&view, &OverlayPillView::announcementRequested, [&](const QString& words) { said << words; });
    const QString history = QStringLiteral("Nothing was pasted: no text field had the focus where you began dictating. The text is in History.");
    struct Step {
        const char* name;
        std::function<void()> act;
        QStringList heard;
    };
    const Step steps[] = {
        {"a notice comes", [&] { view.showToast(QStringLiteral("  ") + history, 3.0); }, {history}},
        {"the same notice asked again while it shows", [&] { view.showToast(history, 2.0); }, {}},
        {"it is carried over a reset of the pill", [&] {
             const double left = view.toastRemainingSeconds();
             view.dismissToast();
             view.resumeToast(history, left);
         }, {}},
        {"a notice of other words", [&] { view.showToast(QStringLiteral("Copied"), 1.0); }, {QStringLiteral("Copied")}},
        {"the same words once the first has gone", [&] {
             advance(2);
             view.showToast(QStringLiteral("Copied"), 1.0);
         }, {QStringLiteral("Copied")}},
        {"words of nothing", [&] { view.showToast(QStringLiteral("   "), 1.0); }, {}},
    };
    for (const Step& step : steps) {
        said.clear();
        step.act();
        EXPECT_EQ(said, step.heard) << step.name;
    }
}

TEST_F(OverlayPillViewTest, ForceResetSnapsToACleanMiniAtOnce)
{
    view.updateState(S::listening);
    settleSize();
    view.setModeBadge(QStringLiteral("Agent"), std::nullopt);
    view.showToast(QStringLiteral("Copied"), 0);
    view.setProcessingStatus(QStringLiteral("Working"));
    view.forceReset();
    EXPECT_EQ(view.state(), S::mini);
    EXPECT_EQ(view.currentSize(), QSizeF(40, 14));
    EXPECT_FALSE(view.modeBadgeText().has_value());
    EXPECT_FALSE(view.toastText().has_value());
    EXPECT_EQ(view.processingStatusText(), QStringLiteral("Thinking..."));
    for (double bar : view.bars())
        EXPECT_EQ(bar, 0.3);
}

TEST_F(OverlayPillViewTest, TheLockedPillsStopButtonAndElapsedTime)
{
    view.updateState(S::listening);
    view.setLockedMode(true);
    EXPECT_EQ(view.state(), S::locked);
    view.setHovered(true);
    EXPECT_EQ(view.targetSize(), QSizeF(196, 29));
    view.setStopButtonRect(QRectF(150, 36, 34, 20));
    EXPECT_EQ(view.buttonAction(QPointF(160, 45)), QStringLiteral("stop"));
    EXPECT_FALSE(view.buttonAction(QPointF(100, 45)).has_value());
    view.setHovered(false);
    EXPECT_FALSE(view.stopButtonRect().has_value());
    EXPECT_FALSE(view.buttonAction(QPointF(160, 45)).has_value());

    advance(5.9);
    EXPECT_EQ(view.recordingDurationText(), QStringLiteral("0:05"));
    advance(75 - 5.9);
    EXPECT_EQ(view.recordingDurationText(), QStringLiteral("1:15"));
    // Locking again while locked keeps the elapsed time.
    view.setLockedMode(true);
    EXPECT_EQ(view.recordingDurationText(), QStringLiteral("1:15"));

    view.updateState(S::processing);
    view.setLockedMode(true);
    EXPECT_TRUE(log.contains(QStringLiteral("🔒 [OverlayView] Ignoring setLockedMode(true) outside recording state (state=processing)")));
    EXPECT_EQ(view.state(), S::processing);
}

}  // namespace
}  // namespace ploxen
