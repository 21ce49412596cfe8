#include "ui/overlay/OverlayWindow.h"

#include "input/HotkeyHealthMonitor.h"

#include "support/EventLoop.h"
#include "support/LogCapture.h"
#include "ui/overlay/OverlayHintPillContent.h"
#include "ui/overlay/OverlayPillFonts.h"
#include "ui/overlay/OverlayPillItem.h"
#include "ui/overlay/QuickNodePreviewPanel.h"
#include "ui/overlay/QuickOverlayWindowHost.h"
#include "ui/theme/SpringValue.h"
#include "ui/visuals/Waveforms.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>

#include <gtest/gtest.h>

#include <algorithm>

namespace ploxen {
namespace {

// The preview card's windows that exist now.
qsizetype previewWindowCount()
{
    const QWindowList windows = QGuiApplication::allWindows();
    return std::count_if(windows.cbegin(), windows.cend(), [](const QWindow* w) { return w->title() == QStringLiteral("Ploxen preview"); });
}

// The real pill windows, rendered by the software scene graph of the offscreen platform.
class OverlayWindowOffscreen : public ::testing::Test {
protected:
    OverlayWindowOffscreen() { setUiFrameSchedulerForTesting(&time.scheduler()); }
    ~OverlayWindowOffscreen() override
    {
        window.reset();
        setUiFrameSchedulerForTesting(nullptr);
    }

    void make(bool compositor)
    {
        OverlayWindow::Services services;
        services.scheduler = &time.scheduler();
        auto host = std::make_unique<QuickOverlayWindowHost>(compositor);
        quickHost = host.get();
        services.host = std::move(host);
        auto panel = std::make_unique<QuickNodePreviewPanel>();
        quickPanel = panel.get();
        services.previewPanel = std::move(panel);
        window = std::make_unique<OverlayWindow>(std::move(services), true, false);
        time.settle();
    }

    QImage grab()
    {
        quickHost->window()->requestUpdate();
        test::processEvents();
        return quickHost->window()->grabWindow();
    }

    test::LogCapture log;
    test::VirtualTime time;
    QuickOverlayWindowHost* quickHost = nullptr;
    QuickNodePreviewPanel* quickPanel = nullptr;
    std::unique_ptr<OverlayWindow> window;
};

TEST_F(OverlayWindowOffscreen, ThePillWindowIsAFramelessTopWindowThatNeverTakesFocus)
{
    make(true);
    QQuickWindow* w = quickHost->window();
    for (Qt::WindowType flag : {Qt::FramelessWindowHint, Qt::WindowStaysOnTopHint, Qt::WindowDoesNotAcceptFocus,
                                Qt::X11BypassWindowManagerHint, Qt::Tool})
        EXPECT_TRUE(w->flags().testFlag(flag)) << flag;
    EXPECT_EQ(w->size(), QSize(400, 92));
    EXPECT_TRUE(w->isVisible());
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(w->position(), OverlayWindow::topCenterPosition(available));
    EXPECT_TRUE(quickHost->inputRegion().contains(QPoint(200, 46)));
    EXPECT_FALSE(quickHost->inputRegion().contains(QPoint(20, 46)));
}

// A notice on the pill (a delivery's or a failure's words) is read by a screen reader: the pill
// is a text of its window named by them while they show, and by nothing once they have gone.
// A failed command's words show first as a passing notice, then on the error look, and once the
// pill rests they are to stay for the failure's time: they stay that long, not only for what was
// left of the notice.
TEST_F(OverlayWindowOffscreen, AFailuresWordsAfterTheirOwnPassingNoticeStayForTheFailuresTime)
{
    make(true);
    const QString words = QStringLiteral("This field holds a single line. No line break was added.");
    window->showToast(words, 1.15);
    window->setState(OverlaySurface::State::error);
    window->setProcessingStatus(words);
    time.advance(std::chrono::seconds(1));
    window->resetToMini(false);
    window->showToast(words, 4.0);
    time.advance(std::chrono::milliseconds(10));
    QAccessibleInterface* pill = QAccessible::queryAccessibleInterface(quickHost->pillItem());
    ASSERT_NE(pill, nullptr);
    EXPECT_EQ(pill->text(QAccessible::Name), words);
    time.advance(std::chrono::milliseconds(3900));
    EXPECT_EQ(pill->text(QAccessible::Name), words) << "gone with the notice";
    time.advance(std::chrono::milliseconds(200));
    EXPECT_EQ(pill->text(QAccessible::Name), QString());
}

TEST_F(OverlayWindowOffscreen, TheNoticeThePillShowsIsItsNameOnTheAccessibilityBus)
{
    make(true);
    const QString words = QStringLiteral("Copied. Press Ctrl+V to paste.");
    window->showToast(words, 4.0);
    time.advance(std::chrono::milliseconds(10));
    QAccessibleInterface* pill = QAccessible::queryAccessibleInterface(quickHost->pillItem());
    ASSERT_NE(pill, nullptr);
    EXPECT_EQ(pill->role(), QAccessible::StaticText);
    EXPECT_EQ(pill->text(QAccessible::Name), words);
    // Reached from the window, as the accessibility bus walks it.
    QAccessibleInterface* frame = QAccessible::queryAccessibleInterface(quickHost->window());
    ASSERT_NE(frame, nullptr);
    bool reached = false;
    for (int i = 0; i < frame->childCount(); ++i)
        reached = reached || (frame->child(i) && frame->child(i)->object() == quickHost->pillItem());
    EXPECT_TRUE(reached);

    time.advance(std::chrono::seconds(4));
    EXPECT_EQ(pill->text(QAccessible::Name), QString());
}

// A hint on the pill ("Ploxen Loading", a warning, a permission hint) is read by a screen reader
// as it shows, and goes with it.
TEST_F(OverlayWindowOffscreen, AHintThePillShowsIsItsNameWhileItShows)
{
    make(true);
    QAccessibleInterface* pill = QAccessible::queryAccessibleInterface(quickHost->pillItem());
    ASSERT_NE(pill, nullptr);
    for (const auto& [text, style] : {std::pair{QStringLiteral("Ploxen Loading"), OverlayHintPillStyle::processing},
                                      std::pair{QStringLiteral("Another shortcut uses your trigger key; remove the shortcut."),
                                                OverlayHintPillStyle::notice},
                                      std::pair{QStringLiteral("Ploxen Ready"), OverlayHintPillStyle::success}}) {
        // The words drawn: a status the pill knows by its own word ("Planning", "Done") reads so.
        const QString shown = OverlayHintPillContent::displayText(text, style);
        window->showDetachedStatusPill(text, style, 3.0);
        time.advance(std::chrono::milliseconds(10));
        EXPECT_EQ(pill->text(QAccessible::Name), shown) << text.toStdString();
        time.advance(std::chrono::seconds(4));
        EXPECT_NE(pill->text(QAccessible::Name), shown) << "gone with the hint";
        window->resetToMini(false);
        time.advance(std::chrono::seconds(2));
        EXPECT_EQ(pill->text(QAccessible::Name), QString());
    }
    window->showPermissionHint(PermissionIssueKind::accessibilityMissing, std::nullopt);
    time.advance(std::chrono::milliseconds(10));
    EXPECT_EQ(pill->text(QAccessible::Name), hintText(PermissionIssueKind::accessibilityMissing));
}

TEST_F(OverlayWindowOffscreen, TheListeningPillDrawsItsCapsuleAndHostsTheWaveform)
{
    make(true);
    window->setState(OverlayState::listening);
    time.advance(std::chrono::milliseconds(100));
    const QImage image = grab();
    ASSERT_FALSE(image.isNull());
    const QColor centre = image.pixelColor(image.width() / 2 + 40, image.height() / 2);
    EXPECT_GT(centre.alpha(), 200);
    EXPECT_LT(centre.lightness(), 80);  // the dark pill surface
    // The software renderer grabs without alpha: nothing is drawn around the pill, and the
    // recording ring shows teal on its top edge.
    EXPECT_EQ(image.pixelColor(5, 5).rgb() & 0xFFFFFF, 0u);
    const QColor ring = image.pixelColor(200, 35);
    EXPECT_GT(ring.green(), ring.red() + 40) << ring.name().toStdString();
    CompactWaveformItem* waveform = quickHost->pillItem()->compactWaveform();
    EXPECT_TRUE(waveform->isVisible());
    EXPECT_EQ(QSizeF(waveform->width(), waveform->height()), QSizeF(34, 14));
    EXPECT_EQ(waveform->position(), QPointF(183, 39));

    window->setAIPresentationHidden(true);
    EXPECT_FALSE(quickHost->window()->isVisible());
    EXPECT_TRUE(quickHost->inputRegion().isEmpty());
}

// What a screen reader hears of the pill's recording looks unasked: the start once the press is a
// recording's, a moment after it, and the end of a recording whose start it heard; a press that
// turned into a chord (the meeting chord pressed trigger key first) records for that moment and
// says nothing.
TEST_F(OverlayWindowOffscreen, ARecordingIsHeardStartingAndStoppingAndAPressThatBecameAChordIsNot)
{
    make(true);
    using namespace std::chrono_literals;
    struct Step {
        OverlayState state;
        std::chrono::milliseconds then;  // how long it stays
    };
    struct Press {
        const char* name;
        QList<Step> steps;
        QStringList heard;
    };
    const Press presses[] = {
        {"a dictation", {{OverlayState::listening, 1500ms}, {OverlayState::processing, 500ms}, {OverlayState::idle, 500ms}},
         {QStringLiteral("Listening"), QStringLiteral("Recording stopped")}},
        {"the trigger key, then Shift a moment after", {{OverlayState::listening, 90ms}, {OverlayState::idle, 1s}}, {}},
        {"the hands-free lock", {{OverlayState::listening, 150ms}, {OverlayState::locked, 2s}, {OverlayState::processing, 500ms}},
         {QStringLiteral("Listening"), QStringLiteral("Recording stopped")}},
        {"Shift, then the trigger key", {{OverlayState::idle, 1s}}, {}},
    };
    // A reader hears a notification each time it comes to show, by its name then.
    QStringList heard;
    const QList<QQuickItem*> notices = quickHost->pillItem()->findChildren<QQuickItem*>(QStringLiteral("recordingAnnouncement"));
    ASSERT_FALSE(notices.isEmpty());
    for (QQuickItem* notice : notices) {
        QObject::connect(notice, &QQuickItem::visibleChanged, notice, [notice, &heard] {
            QAccessibleInterface* read = QAccessible::queryAccessibleInterface(notice);
            if (notice->isVisible() && read && read->role() == QAccessible::Notification)
                heard << read->text(QAccessible::Name);
        });
    }
    for (const Press& press : presses) {
        SCOPED_TRACE(press.name);
        heard.clear();
        for (const Step& step : press.steps) {
            window->setState(step.state);
            time.advance(step.then);
        }
        EXPECT_EQ(heard, press.heard);
    }
    for (QQuickItem* notice : notices)
        QObject::disconnect(notice, &QQuickItem::visibleChanged, notice, nullptr);
}

TEST_F(OverlayWindowOffscreen, WithoutACompositorTheWindowIsCutToThePill)
{
    make(false);
    window->setState(OverlayState::processing);
    time.advance(std::chrono::seconds(1));
    const QRegion mask = quickHost->window()->mask();
    EXPECT_TRUE(mask.contains(QPoint(200, 46)));
    EXPECT_FALSE(mask.contains(QPoint(5, 5)));
    EXPECT_FALSE(mask.contains(QPoint(200, 10)));
}

TEST_F(OverlayWindowOffscreen, ThePreviewCardLoadsThemedAndOpensItsItem)
{
    make(true);
    ASSERT_NE(quickPanel->card(), nullptr) << quickPanel->qmlIssues().join(QLatin1Char('\n')).toStdString();
    int opened = 0;
    window->showNotePreview(QStringLiteral("Buy milk"), QUuid::createUuid(), 4.0, [&] { ++opened; });
    EXPECT_TRUE(quickPanel->isVisible());
    EXPECT_TRUE(quickPanel->takesClicks());
    EXPECT_FALSE(quickPanel->window()->flags().testFlag(Qt::WindowTransparentForInput));
    QQuickItem* card = quickPanel->card();
    EXPECT_EQ(card->property("text").toString(), QStringLiteral("Buy milk"));
    EXPECT_TRUE(card->property("clickable").toBool());
    QObject* label = card->findChild<QObject*>(QStringLiteral("openLabel"));
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->property("visible").toBool());
    QMetaObject::invokeMethod(card, "tapped");
    EXPECT_EQ(opened, 1);
    EXPECT_FALSE(quickPanel->isVisible());

    window->showReminderPreview(QStringLiteral("Call Anna at five"), 4.0, {});
    time.advance(std::chrono::milliseconds(300));
    EXPECT_DOUBLE_EQ(quickPanel->opacity(), 1);
    EXPECT_TRUE(quickPanel->window()->flags().testFlag(Qt::WindowTransparentForInput));
    EXPECT_FALSE(card->findChild<QObject*>(QStringLiteral("openLabel"))->property("visible").toBool());
    time.advance(std::chrono::seconds(4));
    EXPECT_FALSE(quickPanel->isVisible());
}

// The real card tells the pill that the pointer rests on it: the card stays past its time, and
// goes once the pointer has left.
TEST_F(OverlayWindowOffscreen, ThePreviewCardStaysWhileThePointerRestsOnIt)
{
    make(true);
    window->showNotePreview(QStringLiteral("Buy milk"), QUuid::createUuid(), 4.0, [] {});
    time.advance(std::chrono::milliseconds(300));
    QQuickWindow* card = quickPanel->window();
    const auto move = [&](QPointF at) {
        QMouseEvent event(QEvent::MouseMove, at, card->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(card, &event);
    };
    move(QPointF(card->width() / 2, card->height() / 2));
    ASSERT_TRUE(quickPanel->pointerInside());
    time.advance(std::chrono::seconds(10));
    EXPECT_TRUE(quickPanel->isVisible());
    move(QPointF(-20, -20));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(card, &leave);
    EXPECT_FALSE(quickPanel->pointerInside());
    time.advance(std::chrono::seconds(1));
    EXPECT_FALSE(quickPanel->isVisible());
}

// The pill places, hides and sets up its preview panel from the start; the card window (a QML
// engine of its own) comes only with the first card, where the panel was last put.
TEST_F(OverlayWindowOffscreen, ThePreviewCardWindowIsBuiltWithTheFirstCardAtThePlaceItWasGiven)
{
    make(true);
    window->setState(OverlayState::listening);
    time.advance(std::chrono::milliseconds(300));
    window->resetToMini(false);
    time.settle();
    EXPECT_EQ(previewWindowCount(), 0);
    EXPECT_FALSE(quickPanel->isVisible());

    const QRectF placed(100, 120, 334.56, 128);
    quickPanel->setFrame(placed, 0.5);
    quickPanel->setTakesClicks(true);
    EXPECT_EQ(previewWindowCount(), 0);
    quickPanel->setContent(NodePreviewType::note, QStringLiteral("Buy milk"), [] {});
    quickPanel->orderFront();
    EXPECT_EQ(previewWindowCount(), 1);
    EXPECT_EQ(quickPanel->frame(), placed);
    EXPECT_DOUBLE_EQ(quickPanel->opacity(), 0.5);
    EXPECT_EQ(quickPanel->window()->position(), placed.topLeft().toPoint());
    EXPECT_FALSE(quickPanel->window()->flags().testFlag(Qt::WindowTransparentForInput));
    EXPECT_EQ(quickPanel->card()->property("text").toString(), QStringLiteral("Buy milk"));
}

// At rest the pill lets go of the card window once the card has slid out, never while it shows;
// the next card builds it again and draws as the first did.
TEST_F(OverlayWindowOffscreen, AHiddenPreviewCardIsLetGoAtRestAndTheNextOneDrawsAsBefore)
{
    make(true);
    const auto showCard = [&] {
        window->showNotePreview(QStringLiteral("Buy milk"), QUuid::createUuid(), 4.0, [] {});
        time.advance(std::chrono::milliseconds(400));
        test::processEvents();
        return quickPanel->window()->grabWindow();
    };
    const QImage first = showCard();
    const QRectF shownAt = quickPanel->frame();
    EXPECT_EQ(window->releaseHiddenCards(), 0) << "a card on screen keeps its window";
    EXPECT_TRUE(quickPanel->isVisible());
    time.advance(std::chrono::seconds(5));
    ASSERT_FALSE(quickPanel->isVisible());

    EXPECT_EQ(window->releaseHiddenCards(), 1);
    EXPECT_EQ(previewWindowCount(), 0);
    const QImage again = showCard();
    EXPECT_EQ(previewWindowCount(), 1);
    EXPECT_EQ(quickPanel->frame(), shownAt);
    const auto paintedPixels = [](const QImage& image) {
        int painted = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                painted += qAlpha(image.pixel(x, y)) > 0;
        return painted;
    };
    ASSERT_GT(paintedPixels(first), first.width() * first.height() / 2) << "the card drew";
    EXPECT_EQ(again, first);
}

// A note saved from a screen of one 5 MB line: the card gets a bounded start of it, cut with "…",
// and its word count from the panel, so the view never lays out or splits the whole text.
TEST_F(OverlayWindowOffscreen, ThePreviewCardShowsABoundedStartOfAnOverlongText)
{
    make(true);
    ASSERT_NE(quickPanel->card(), nullptr) << quickPanel->qmlIssues().join(QLatin1Char('\n')).toStdString();
    const QString line = QStringLiteral("one two three four five six ") + QString(5 * 1024 * 1024, QLatin1Char('x'));
    window->showNotePreview(line, QUuid::createUuid(), 4.0, {});
    time.advance(std::chrono::milliseconds(300));
    QQuickItem* card = quickPanel->card();
    const QString shown = card->property("text").toString();
    EXPECT_EQ(shown.size(), NodePreviewPanel::shownCharacterLimit + 1);
    EXPECT_TRUE(shown.startsWith(QStringLiteral("one two three"))) << shown.left(40).toStdString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("x…")));
    EXPECT_EQ(card->property("wordCount").toInt(), 7);
    EXPECT_EQ(card->findChild<QObject*>(QStringLiteral("savedText"))->property("maximumLineCount").toInt(), 2);

    window->showNotePreview(QStringLiteral("Buy milk"), QUuid::createUuid(), 4.0, {});
    EXPECT_EQ(card->property("text").toString(), QStringLiteral("Buy milk"));
    EXPECT_EQ(card->findChild<QObject*>(QStringLiteral("savedText"))->property("maximumLineCount").toInt(), 1);
}

}  // namespace
}  // namespace ploxen
