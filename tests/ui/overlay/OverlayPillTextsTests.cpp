#include "ui/overlay/OverlayPillView.h"

#include "delivery/TextDelivery.h"
#include "dictation/ListeningHints.h"
#include "dictation/PendingRecordingStart.h"
#include "ui/overlay/OverlayPillFonts.h"
#include "ui/overlay/OverlayPillPainter.h"
#include "support/EventLoop.h"

#include <gtest/gtest.h>

namespace ploxen {
namespace {

using S = OverlayState;

class OverlayPillTextsTest : public ::testing::Test {
protected:
    OverlayPillTextsTest()
    {
        OverlayPillView::Services s;
        s.scheduler = &time.scheduler();
        s.measureStatusText = [](const QString& text) { return 6.0 * text.size(); };
        view = std::make_unique<OverlayPillView>(s);
    }
    void advance(double seconds) { time.advance(secondsToDuration(seconds)); }

    test::VirtualTime time;
    std::unique_ptr<OverlayPillView> view;
};

TEST_F(OverlayPillTextsTest, RecordingAndProcessingLooksTakeNoTextButCanBeCleared)
{
    for (OverlayState busy : {S::listening, S::locked, S::processing}) {
        view->updateState(S::success);
        view->setTranscribedText(QStringLiteral("kept"));
        view->updateState(busy);
        view->setTranscribedText(QStringLiteral("partial words"), true, 0.4f);
        EXPECT_TRUE(view->transcribedText().isEmpty()) << toString(busy).toStdString();
    }
    view->updateState(S::recoverable);
    view->setTranscribedText(QStringLiteral("recover me"));
    view->setTranscribedText(QString(), false, 0);
    EXPECT_TRUE(view->transcribedText().isEmpty());
}

TEST_F(OverlayPillTextsTest, ANewTextCrossFadesOverSixteenHundredthsWithAnEaseOutCubic)
{
    view->updateState(S::success);
    view->setTranscribedText(QStringLiteral("first"));
    EXPECT_FALSE(view->isTextTransitionRunning());
    view->setTranscribedText(QStringLiteral("second"));
    EXPECT_EQ(view->previousTranscribedText(), QStringLiteral("first"));
    EXPECT_EQ(view->textTransitionProgress(), 0);
    advance(0.08 + 1.0 / 60);  // five ticks: 5/60 s of 0.16
    const double p = (5.0 / 60) / 0.16;
    EXPECT_NEAR(view->textTransitionProgress(), 1 - (1 - p) * (1 - p) * (1 - p), 1e-6);
    advance(0.2);
    EXPECT_EQ(view->textTransitionProgress(), 1);
    EXPECT_FALSE(view->previousTranscribedText().has_value());
    EXPECT_FALSE(view->isTextTransitionRunning());
    view->setTranscribedText(QStringLiteral("second"));  // the same text: no fade
    EXPECT_FALSE(view->isTextTransitionRunning());
}

TEST_F(OverlayPillTextsTest, StatusTextsDefaultAndResizeTheProcessingPill)
{
    view->updateState(S::processing);
    view->setProcessingStatus(QStringLiteral("   "));
    EXPECT_EQ(view->processingStatusText(), QStringLiteral("Processing..."));
    EXPECT_EQ(view->targetSize().width(), 6 * 13 + 24);
    // A status wider than the pill's window can hold wraps onto a second line of a taller pill
    // that stays inside the window.
    view->setProcessingStatus(QString(200, QLatin1Char('x')));
    EXPECT_EQ(view->targetSize(), QSizeF(OverlayPillView::statusMaximumWidth, OverlayPillView::twoLineHeight));
    EXPECT_LE(view->targetSize().width(), OverlayPillView::viewWidth - 16);
    view->setProcessingStatus(QStringLiteral("Still setting up"));
    EXPECT_EQ(view->targetSize().height(), OverlayPillView::expandedHeight);
    EXPECT_EQ(view->statusPillWidth(QString()), 25);
    view->setSuccessStatus(QString());
    EXPECT_EQ(view->successStatusText(), QStringLiteral("Done"));
    view->setListeningHint(QString());
    EXPECT_EQ(view->listeningHintText(), ListeningHints::text(InputMode::dictation, false));
}

TEST_F(OverlayPillTextsTest, TheAutoLockHintShowsTwoSecondsAndRestoresOnlyInTheSameState)
{
    view->updateState(S::listening);
    view->showAutoLockHint();
    EXPECT_EQ(view->transcribedText(), ListeningHints::autoLockText());
    advance(2.01);
    EXPECT_TRUE(view->transcribedText().isEmpty());

    view->showAutoLockHint();
    view->updateState(S::locked);
    advance(2.01);  // the hint's end finds another state and leaves the text to it
    EXPECT_TRUE(view->transcribedText().isEmpty());
    view->showAutoLockHint();
    view->updateState(S::processing);  // leaving the recording looks ends the hint's timer
    EXPECT_EQ(view->runningTimerCount(), 1);  // the wave only
}

TEST_F(OverlayPillTextsTest, ToastsCoverThePillForTheirDuration)
{
    view->updateState(S::listening);
    view->showToast(QStringLiteral("  "));
    EXPECT_FALSE(view->toastText().has_value());
    view->showToast(QStringLiteral("Copied"));
    EXPECT_TRUE(view->isToastActive());
    EXPECT_FALSE(view->compactWaveform().visible);
    advance(1.0);
    view->showToast(QStringLiteral("Copied"));  // the same toast is not prolonged
    advance(0.16);
    EXPECT_FALSE(view->toastText().has_value());
    EXPECT_TRUE(view->compactWaveform().visible);
    // ... unless it is asked for longer than it showed for: then it stays that long from then on.
    view->showToast(QStringLiteral("Saved"), 1.15);
    advance(1.0);
    view->showToast(QStringLiteral("Saved"), 4.0);
    advance(3.9);
    EXPECT_EQ(view->toastText(), QStringLiteral("Saved"));
    view->showToast(QStringLiteral("Saved"), 4.0);  // no longer than that: not prolonged again
    advance(0.11);
    EXPECT_FALSE(view->toastText().has_value());

    view->showToast(QStringLiteral("Stays"), 0);
    advance(60);
    EXPECT_EQ(view->toastText(), QStringLiteral("Stays"));
    view->showToast(QStringLiteral("Replaced"), 1.15);
    EXPECT_EQ(view->toastText(), QStringLiteral("Replaced"));
}

TEST_F(OverlayPillTextsTest, TheBadgeLivesOnlyInLooksThatCarryIt)
{
    view->updateState(S::mini);
    view->setModeBadge(QStringLiteral("Agent"), std::nullopt);
    EXPECT_FALSE(view->modeBadgeText().has_value());
    view->updateState(S::listening);
    view->setModeBadge(QStringLiteral("  Agent  "), std::nullopt);
    EXPECT_EQ(view->modeBadgeText(), QStringLiteral("Agent"));
    view->updateState(S::processing);
    EXPECT_EQ(view->modeBadgeText(), QStringLiteral("Agent"));
    view->updateState(S::mini);
    EXPECT_FALSE(view->modeBadgeText().has_value());
    view->updateState(S::listening);
    view->setModeBadgeSuppressed(true);
    view->setModeBadge(QStringLiteral("Agent"), std::nullopt);
    EXPECT_FALSE(view->modeBadgeText().has_value());
    view->setModeBadgeSuppressed(false);
    view->setModeBadge(QStringLiteral("   "), std::nullopt);
    EXPECT_EQ(view->modeBadgeText(), QString());  // empty, not absent
    view->setModeBadge(std::nullopt, std::nullopt);
    EXPECT_FALSE(view->modeBadgeText().has_value());
}

TEST_F(OverlayPillTextsTest, TheTranslationPickerChoosesFromTheBadge)
{
    QStringList chosen;
    view->updateState(S::listening);
    view->configureTranslationTargetPicker({{QStringLiteral("en"), QStringLiteral("English")},
                                            {QStringLiteral("de"), QStringLiteral("German")}},
                                           QStringLiteral("de"), [&](const QString& code) { chosen << code; });
    EXPECT_EQ(view->modeBadgeText(), QStringLiteral("Translate · German ▾"));
    EXPECT_TRUE(view->translationTargetMenu().isEmpty());  // nothing drawn yet
    view->setModeBadgeRect(QRectF(150, 69, 100, 21));
    const auto menu = view->translationTargetMenu();
    ASSERT_EQ(menu.size(), 2);
    EXPECT_EQ(menu[1].title, QStringLiteral("German"));
    EXPECT_TRUE(menu[1].checked);
    EXPECT_FALSE(menu[0].checked);
    EXPECT_EQ(view->translationTargetMenuAnchor(), QPointF(150, 69 + 21 + 3));
    EXPECT_TRUE(view->translationTargetPickerContains(QPointF(147, 70)));  // 4 points of slack
    EXPECT_FALSE(view->translationTargetPickerContains(QPointF(140, 70)));

    view->selectTranslationTarget(QStringLiteral("en"));
    EXPECT_EQ(view->modeBadgeText(), QStringLiteral("Translate · English ▾"));
    view->selectTranslationTarget(QStringLiteral("en"));  // the selected one again still reports
    view->selectTranslationTarget(QStringLiteral("fr"));  // unknown: nothing
    EXPECT_EQ(chosen, (QStringList{QStringLiteral("en"), QStringLiteral("en")}));

    view->updateState(S::processing);
    EXPECT_FALSE(view->translationTargetPickerContains(QPointF(160, 75)));
}

}  // namespace
}  // namespace ploxen

namespace ploxen {
namespace {

// With the real fonts: what a hint or toast says is shown whole, inside the pill's window.
TEST(OverlayPillFit, LongHintsAndToastsWrapInsideThePillsWindowInsteadOfBeingCut)
{
    test::VirtualTime time;
    OverlayPillView::Services s;
    s.scheduler = &time.scheduler();
    OverlayPillView view(s);
    const QString hint = QStringLiteral("Virtual audio input detected. Choose your real microphone in the sound settings, then dictate again.");
    view.updateState(OverlayState::processing);
    view.setProcessingStatus(hint);
    time.advance(std::chrono::seconds(2));
    const QRectF pill = view.pillRect();
    EXPECT_TRUE(QRectF(0, 0, OverlayPillView::viewWidth, OverlayPillView::viewHeight).contains(pill))
        << pill.x() << "," << pill.y() << " " << pill.width() << "x" << pill.height();
    const QStringList lines = OverlayPillPainter::fittedLines(hint, OverlayPillFonts::statusFont(), pill.width() - 24);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines.join(QLatin1Char(' ')), hint) << "nothing cut";
    EXPECT_GE(pill.height(), OverlayPillView::twoLineHeight - 0.5);

    // A toast longer than 32 characters reads whole on one line.
    const QString toast = QStringLiteral("I couldn't finish that yet. Try again.");
    EXPECT_EQ(OverlayPillPainter::toastDisplayText(toast), toast);
    EXPECT_LT(view.toastPillWidth(toast), OverlayPillView::statusMaximumWidth);
    EXPECT_EQ(view.toastPillHeight(toast), OverlayPillView::expandedHeight);
    // One that cannot fit on a line wraps onto two.
    EXPECT_EQ(view.toastPillHeight(hint), OverlayPillView::twoLineHeight);
}

// The pill names a failed speech model setup in words that fit one line of its toast, with the
// real fonts; the reason, which would wrap there, goes to the banner.
TEST(OverlayPillFit, AFailedSpeechSetupIsNamedOnOneLineOfTheToast)
{
    test::VirtualTime time;
    OverlayPillView::Services s;
    s.scheduler = &time.scheduler();
    const OverlayPillView view(s);
    const QString reason = QStringLiteral("The speech model download failed: the model hub answered HTTP 503 (service unavailable); try again later.");
    for (bool filesOnDisk : {false, true}) {
        LocalTranscriptionSetupSnapshot setup;
        setup.state = LocalTranscriptionSetupState::failed(reason);
        setup.cachePresent = filesOnDisk;
        const QString text = PendingRecordingStartPolicy::failedLocalSetupPillText(setup);
        EXPECT_EQ(view.toastPillHeight(text), OverlayPillView::expandedHeight) << text.toStdString();
    }
    EXPECT_EQ(view.toastPillHeight(reason), OverlayPillView::twoLineHeight);
}

// Every word of a delivery that put nothing in, or could not read its paste back, reads whole on
// the toast's two lines with the real fonts: a notice cut at its end would hide where the text is.
TEST(OverlayPillFit, EveryDeliveryNoticeReadsWholeOnTheToastsTwoLines)
{
    using Place = TextDelivery::NotPastedTextPlace;
    using Road = TextDelivery::NotPastedRoad;
    const TextInjectionRefusal refusals[] = {TextInjectionRefusal::none,          TextInjectionRefusal::targetGone,
                                             TextInjectionRefusal::targetNotInFront, TextInjectionRefusal::targetChanged,
                                             TextInjectionRefusal::passwordField,  TextInjectionRefusal::pasteKeyNotSent,
                                             TextInjectionRefusal::neverFetched};
    QStringList notices{TextDelivery::noPlaceToTypeMessage, TextDelivery::passwordFieldMessage,
                        TextDelivery::unverifiedPasteWords(true), TextDelivery::unverifiedPasteWords(false)};
    for (const TextInjectionRefusal refusal : refusals) {
        for (const Road road : {Road::recordingTarget, Road::window, Road::bestEffort}) {
            for (const bool inHistory : {true, false}) {
                for (const QString& key : {QStringLiteral("Press Ctrl+V to paste."), QStringLiteral("Press Ctrl+Shift+V to paste."),
                                           QStringLiteral("Press Shift+Insert to paste.")})
                    notices << TextDelivery::nothingPastedWords(refusal, road, {Place::Kind::copied, key, inHistory});
                for (const Place::Kind kind : {Place::Kind::history, Place::Kind::copyFailed, Place::Kind::newerCopyKept})
                    notices << TextDelivery::nothingPastedWords(refusal, road, {kind, {}, inHistory});
            }
        }
    }
    notices.removeDuplicates();
    const double width = OverlayPillView::statusMaximumWidth - 20;
    for (const QString& notice : notices) {
        const QStringList lines = OverlayPillPainter::fittedLines(notice, OverlayPillFonts::toastFont(), width);
        EXPECT_EQ(lines.join(QLatin1Char(' ')), notice) << "cut at the end of its second line";
    }
}

}  // namespace
}  // namespace ploxen
