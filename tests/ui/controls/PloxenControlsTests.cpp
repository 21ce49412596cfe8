// The shared QML controls, loaded offscreen: their looks per variant and state in both
// appearances, hover and press from real pointer events, and their small behaviours.

#include "platform/Scheduler.h"
#include "ui/theme/PloxenAppearance.h"
#include "ui/theme/PloxenQml.h"
#include "ui/theme/SpringValue.h"
#include "ui/theme/Theme.h"

#include "support/EventLoop.h"
#include "ui/controls/QmlControlsFixture.h"

#include <QImage>
#include <QMouseEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QJSValue>
#include <QQmlListReference>
#include <QQuickItem>

#include <functional>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include <memory>

namespace ploxen {
namespace {

// WCAG contrast of two opaque colours (a translucent fill is first laid over `under`).
double relativeLuminance(const QColor& c)
{
    // Each channel is made linear before it is weighted, with a straight piece near black. A
    // channel of 0.5 becomes about 0.21; white sums to 1 and black to 0.
    auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

// Plain source-over blending onto a colour taken as opaque: the alpha of `under` is ignored and
// the result has full alpha. White at 0.1 over black gives 0.1 in every channel.
QColor over(const QColor& top, const QColor& under)
{
    const double a = top.alphaF();
    return QColor::fromRgbF(top.redF() * a + under.redF() * (1 - a), top.greenF() * a + under.greenF() * (1 - a),
                            top.blueF() * a + under.blueF() * (1 - a));
}

// The order matters: the fill is laid on the page first, then the text on that result, so
// translucent text is judged by the colour it really shows. Taking the larger luminance over the
// smaller makes dark on light and light on dark equal. Black on white gives 1.05 / 0.05 = 21, and
// equal colours give 1.
double contrast(const QColor& text, const QColor& fill, const QColor& page)
{
    const QColor background = over(fill, page);
    const double a = relativeLuminance(over(text, background));
    const double b = relativeLuminance(background);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// Wraps the shared QML fixture in short calls: show() builds a window from a QML snippet, child()
// finds items in it by objectName, and the pointer helpers send events in window coordinates. The
// tests look their items up again after each show() instead of carrying pointers from one window
// to the next.
class PloxenControlsTest : public test::QmlControlsFixture {
protected:
    // Shows `body` (one control named "target", plus anything else) in a 600 x 400 window.
    QQuickItem* show(const QByteArray& body)
    {
        // Null means either that the snippet did not load or that it has no item named "target".
        // Snippets without such an item are shown for their other items, and their tests ignore
        // the result and use child().
        return showWindow(body, 600, 400, QStringLiteral("qrc:/PloxenControlsTest.qml")) ? child("target") : nullptr;
    }
    QQuickItem* child(const char* name, QQuickItem* under = nullptr) const { return find(QString::fromLatin1(name), under); }
    // `buttons` are those held once the event has happened, which is why a release passes none and
    // a press passes the left button.
    void mouse(QEvent::Type type, QPointF at, Qt::MouseButtons buttons = Qt::NoButton) { sendMouse(type, at, buttons); }
    void hover(QQuickItem* item) { mouse(QEvent::MouseMove, centreOf(item)); }
    // The last point inside the 600 x 400 window. The pointer leaves a control by an ordinary
    // move, so a snippet must keep its control away from that corner.
    void leave() { mouse(QEvent::MouseMove, QPointF(599, 399)); }
    // Sends a press and a release at the centre with no move before them. A test that needs the
    // hovered look calls hover() itself.
    void click(QQuickItem* item)
    {
        mouse(QEvent::MouseButtonPress, centreOf(item), Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, centreOf(item));
    }
};

// One row of expected looks. `variant` is pasted into the QML source as an enum name, so a
// misspelt one shows up in the QML and not in the C++ build.
struct ButtonLookCase {
    const char* variant;
    bool hovered;
    bool disabled;
    QColor fill;
    QColor foreground;
    QColor shadow;
};

TEST_F(PloxenControlsTest, ButtonsTakeTheirLookFromVariantHoverAndDisabledState)
{
    const Theme& t = Theme::shared();
    const QColor gray(0x8e, 0x8e, 0x93);
    const QColor clear(Qt::transparent);
    // The token colours are copied into the rows here, so the appearance must not change while the
    // loop runs.
    const ButtonLookCase cases[] = {
        {"Primary", false, false, Qt::white, Qt::black, QColor::fromRgbF(0, 0, 0, 0.08)},
        {"Primary", true, false, QColor::fromRgbF(1, 1, 1, 0.9), Qt::black, QColor::fromRgbF(0, 0, 0, 0.15)},
        {"Secondary", false, false, t.ploxenBg(), t.ploxenText(), QColor::fromRgbF(0, 0, 0, 0.1)},
        {"Secondary", true, false, t.ploxenBgLight(), t.ploxenText(), QColor::fromRgbF(0, 0, 0, 0.2)},
        {"Ghost", false, false, clear, t.ploxenTextMuted(), clear},
        {"Ghost", true, false, QColor::fromRgbF(1, 1, 1, 0.1), t.ploxenText(), clear},
        {"Outline", true, false, QColor::fromRgbF(1, 1, 1, 0.05), t.ploxenText(), clear},
        {"Danger", true, false, Theme::shared().alpha(t.ploxenRed(), 0.9), Qt::white, Theme::shared().alpha(t.ploxenRed(), 0.3)},
        {"Black", false, false, Qt::black, Qt::white, QColor::fromRgbF(0, 0, 0, 0.1)},
        // Disabled replaces fill and text only: the red shadow stays.
        {"Danger", false, true, Theme::shared().alpha(gray, 0.3), gray, Theme::shared().alpha(t.ploxenRed(), 0.15)},
    };
    for (const ButtonLookCase& c : cases) {
        SCOPED_TRACE(std::string(c.variant) + (c.hovered ? " hovered" : "") + (c.disabled ? " disabled" : ""));
        QQuickItem* button = show("PloxenButton { objectName: 'target'; x: 100; y: 100; title: 'Save'; variant: PloxenButton."
                                  + QByteArray(c.variant) + (c.disabled ? "; isDisabled: true }" : " }"));
        ASSERT_NE(button, nullptr);
        if (c.hovered)
            hover(button);
        // Checked before the colours, so that a pointer move that did not arrive is told apart
        // from a wrong look.
        EXPECT_EQ(button->property("hovered").toBool(), c.hovered);
        // Comparing rgba() brings both sides to eight bits a channel. QColor's own comparison is
        // finer and could tell apart two colours that were reached by different arithmetic but
        // draw the same.
        EXPECT_EQ(color(button, "fillColor").rgba(), c.fill.rgba());
        EXPECT_EQ(color(button, "foregroundColor").rgba(), c.foreground.rgba());
        EXPECT_EQ(color(button, "shadowColor").rgba(), c.shadow.rgba());
        // The scale is read as the value aimed for, straight after the hover, so the test need not
        // let an animation run.
        EXPECT_DOUBLE_EQ(button->property("targetScale").toDouble(), c.hovered ? 1.02 : 1.0);
        EXPECT_DOUBLE_EQ(button->property("shadowRadius").toDouble(), c.hovered ? 8 : 2);
    }
}

TEST_F(PloxenControlsTest, ButtonSizesIconSidesPressAndDisabledClicks)
{
    const struct { const char* size; double height; double fontSize; } sizes[] = {
        {"Small", 28, 12}, {"Medium", 32, 14}, {"Large", 48, 16}};
    for (const auto& s : sizes) {
        // A new button is built for each size, and the title's font is read from the item inside
        // it, so the size is shown to reach the text as well as the height.
        QQuickItem* button = show("PloxenButton { objectName: 'target'; title: 'Go'; size: PloxenButton." + QByteArray(s.size) + " }");
        ASSERT_NE(button, nullptr);
        EXPECT_DOUBLE_EQ(button->height(), s.height) << s.size;
        EXPECT_DOUBLE_EQ(child("title")->property("font").value<QFont>().pixelSize(), s.fontSize) << s.size;
    }

    // The snippet gives the button its own `clicks` property, which lets C++ count the clicked
    // signals without a signal spy.
    QQuickItem* button = show("PloxenButton { objectName: 'target'; x: 50; y: 50; title: 'Next'; icon: 'arrow.right';"
                              " iconPosition: PloxenButton.Trailing; property int clicks: 0; onClicked: clicks++ }");
    ASSERT_NE(button, nullptr);
    QQuickItem* icon = child("icon");
    QQuickItem* title = child("title");
    EXPECT_TRUE(icon->isVisible());
    // A trailing icon starts 8 points after the title ends. Half a point is allowed for the
    // rounding of text widths.
    EXPECT_NEAR(icon->x(), title->x() + title->width() + 8, 0.5);
    // Pressed and hovered: the press wins the scale, the shadow keeps the hovered look.
    hover(button);
    mouse(QEvent::MouseButtonPress, centreOf(button), Qt::LeftButton);
    EXPECT_DOUBLE_EQ(button->property("targetScale").toDouble(), 0.97);
    EXPECT_DOUBLE_EQ(button->property("shadowRadius").toDouble(), 8);
    mouse(QEvent::MouseButtonRelease, centreOf(button));
    EXPECT_EQ(button->property("clicks").toInt(), 1);

    // Disabling stops the clicks, so the count stays at the 1 from before, but it does not stop
    // the hover growth: 1.02 is still expected below.
    button->setProperty("isDisabled", true);
    click(button);
    EXPECT_EQ(button->property("clicks").toInt(), 1);
    hover(button);
    EXPECT_DOUBLE_EQ(button->property("targetScale").toDouble(), 1.02);

    // Without an icon the row holds the title alone.
    button = show("PloxenButton { objectName: 'target'; title: 'Plain' }");
    EXPECT_FALSE(child("icon")->isVisible());
    // The 32 is the padding of both sides together. A gap still kept for the hidden icon would
    // make the button wider than this and fail.
    EXPECT_DOUBLE_EQ(button->implicitWidth(), child("title")->implicitWidth() + 32);

    QQuickItem* iconButton = show("PloxenIconButton { objectName: 'target'; x: 10; y: 10; icon: 'xmark' }");
    EXPECT_EQ(iconButton->size(), QSizeF(32, 32));
    EXPECT_DOUBLE_EQ(child("icon")->property("pointSize").toDouble(), 14);
    hover(iconButton);
    EXPECT_EQ(color(iconButton, "fillColor").rgba(), QColor::fromRgbF(1, 1, 1, 0.1).rgba());
}

// Text laid on a token fill must stay readable when the tokens turn light.
TEST_F(PloxenControlsTest, TextOnTokenFillsStaysReadableInBothAppearances)
{
    for (bool light : {false, true}) {
        SCOPED_TRACE(light ? "light" : "dark");
        // Applied before the page colour is read and before any control is built, so that both
        // sides of each contrast come from the same appearance.
        PloxenAppearance::apply(light);
        const QColor page = Theme::shared().ploxenBg();
        QQuickItem* button = show("PloxenButton { objectName: 'target'; title: 'Keep'; variant: PloxenButton.Secondary }");
        // 4.5 is the WCAG AA minimum for text of normal size. The page is passed along because a
        // translucent fill lets it show through.
        EXPECT_GE(contrast(color(button, "foregroundColor"), color(button, "fillColor"), page), 4.5);
        QQuickItem* field = show("PloxenSearchField { objectName: 'target'; text: 'notes' }");
        EXPECT_GE(contrast(color(child("input"), "color"), color(field, "fillColor"), page), 4.5);
        show("PloxenEmptyState { objectName: 'target'; width: 500; height: 300; icon: 'tray'; title: 'Nothing yet'; description: 'x' }");
        // The title stands on the page with no fill of its own, so the page serves as the fill
        // too; laying an opaque colour over itself changes nothing.
        EXPECT_GE(contrast(color(child("title"), "color"), page, page), 4.5);
        QQuickItem* pill = show("PloxenStatusPill { objectName: 'target'; text: 'Listening' }");
        EXPECT_GE(contrast(color(child("label"), "color"), color(pill, "color"), page), 4.5);
    }
}

TEST_F(PloxenControlsTest, CardsBrightenOnHoverAndOnlyClickableOnesGrow)
{
    for (bool clickable : {false, true}) {
        QQuickItem* card = show("PloxenCard { objectName: 'target'; x: 100; y: 100; property int clicks: 0; onClicked: clicks++; clickable: "
                                + QByteArray(clickable ? "true" : "false") + "; Item { width: 100; height: 40 } }");
        ASSERT_NE(card, nullptr);
        // The content of 100 x 40 gets 16 points on each side: 100 + 32 by 40 + 32.
        EXPECT_EQ(card->size(), QSizeF(132, 72));
        EXPECT_EQ(color(card, "borderColor"), Theme::shared().ploxenBorder5());
        hover(card);
        EXPECT_EQ(color(card, "borderColor"), Theme::shared().ploxenBorder10());
        EXPECT_DOUBLE_EQ(card->property("shadowRadius").toDouble(), 8);
        // The border and the shadow answer the hover on either kind of card. Growth is the sign
        // that a click does something, so a card that takes no clicks stays at 1.0.
        EXPECT_DOUBLE_EQ(card->property("targetScale").toDouble(), clickable ? 1.01 : 1.0);
        // The same click is sent to both kinds. The plain card must not emit clicked, and its
        // counter stays at 0.
        click(card);
        EXPECT_EQ(card->property("clicks").toInt(), clickable ? 1 : 0);
    }
}

TEST_F(PloxenControlsTest, SearchFieldWidensWithFocusAndOpaquesOnHover)
{
    QQuickItem* field = show("PloxenSearchField { objectName: 'target'; x: 20; y: 20 }");
    ASSERT_NE(field, nullptr);
    // Hover and focus change different things: hover makes the fill opaque and leaves the width at
    // 192, while focus widens the field to 256. Checking the width again after the hover keeps the
    // two apart.
    EXPECT_DOUBLE_EQ(field->property("targetWidth").toDouble(), 192);
    EXPECT_EQ(child("prompt")->property("text").toString(), QStringLiteral("Search..."));
    EXPECT_TRUE(child("prompt")->isVisible());
    EXPECT_EQ(color(field, "fillColor"), Theme::shared().alpha(Theme::shared().ploxenBg(), 0.5));
    hover(field);
    EXPECT_EQ(color(field, "fillColor"), Theme::shared().ploxenBg());
    EXPECT_DOUBLE_EQ(field->property("targetWidth").toDouble(), 192);
    // The pointer goes away first, so that the width and ring checked next come from the focus
    // alone.
    leave();

    // An item has active focus only in an active window, so activation is asked for before the
    // focus is forced, and the events are then processed to let both take effect.
    window->requestActivate();
    child("input")->forceActiveFocus();
    test::processEvents();
    EXPECT_TRUE(field->property("isFocused").toBool());
    EXPECT_DOUBLE_EQ(field->property("targetWidth").toDouble(), 256);
    EXPECT_EQ(color(field, "ringColor"), Theme::shared().ploxenBorder10());
    field->setProperty("text", QStringLiteral("meeting"));
    EXPECT_FALSE(child("prompt")->isVisible());
}

TEST_F(PloxenControlsTest, SegmentedControlSpringsItsIndicatorToTheClickedSegment)
{
    // Selection 7 lies outside the three segments. The control must load with it, keep it without
    // showing an indicator, and accept a click as usual.
    QQuickItem* control = show("PloxenSegmentedControl { objectName: 'target'; x: 10; y: 10; selection: 7;"
                               " segments: ['Day', 'Week', 'Month'] }");
    ASSERT_NE(control, nullptr);
    QQuickItem* indicator = child("indicator");
    // Out of range: no indicator and every title muted, until a click repairs it.
    EXPECT_FALSE(indicator->isVisible());
    for (const char* name : {"segment0", "segment1", "segment2"})
        EXPECT_EQ(color(child(name), "color"), Theme::shared().ploxenTextMuted()) << name;
    // The named item is the title; its parent is the segment itself, which has the place and width
    // the indicator should take.
    QQuickItem* week = child("segment1")->parentItem();
    click(week);
    layOut(window->contentItem());
    EXPECT_EQ(control->property("selection").toInt(), 1);
    EXPECT_TRUE(indicator->isVisible());
    EXPECT_EQ(color(child("segment1"), "color"), QColor(Qt::black));

    click(child("segment2")->parentItem());
    // A twentieth of a second on the test's own clock leaves the indicator on its way. Had it
    // jumped to the new segment, the check against the target would fail.
    time.advance(secondsToDuration(0.05));
    const double midway = indicator->x();
    // A segment's x is measured inside the track, the indicator's from the control's edge, and the
    // 4 is the inset between them. The empty control at the end measures 8 x 8, which is that
    // inset twice.
    const double target = 4 + child("segment2")->parentItem()->x();
    EXPECT_LT(midway, target);
    // Two more seconds let the spring settle, so place and width can be held to a hundredth of a
    // point.
    time.advance(secondsToDuration(2));
    EXPECT_NEAR(indicator->x(), target, 0.01);
    EXPECT_NEAR(indicator->width(), child("segment2")->parentItem()->width(), 0.01);

    QQuickItem* empty = show("PloxenSegmentedControl { objectName: 'target'; segments: [] }");
    EXPECT_EQ(empty->size(), QSizeF(8, 8));
}

TEST_F(PloxenControlsTest, StatusPillsRingOngoingStatesOnly)
{
    const Theme& t = Theme::shared();
    // Idle counts as ongoing and keeps its ring; Success and Error are final and lose it.
    // Listening and Success share the green dot, so the ring is what tells them apart.
    const struct { const char* status; QColor dot; bool ring; } cases[] = {
        {"Idle", t.ploxenTextMuted(), true}, {"Listening", t.ploxenGreen(), true}, {"Processing", t.ploxenCyan(), true},
        {"Success", t.ploxenGreen(), false}, {"Error", t.ploxenRed(), false}};
    for (const auto& c : cases) {
        show("PloxenStatusPill { objectName: 'target'; text: 'x'; status: PloxenStatusPill." + QByteArray(c.status) + " }");
        EXPECT_EQ(color(child("dot"), "color"), c.dot) << c.status;
        QQuickItem* ring = child("pulse");
        EXPECT_EQ(ring->isVisible(), c.ring) << c.status;
        // The ring sits on the dot's outline, at its size.
        EXPECT_EQ(ring->size(), QSizeF(8, 8));
        // `border` is a grouped property, which C++ sees as an object of its own, so its width
        // takes a second read.
        EXPECT_DOUBLE_EQ(ring->property("border").value<QObject*>()->property("width").toDouble(), 2);
    }
}

TEST_F(PloxenControlsTest, PulseAndRingKeepTheirRestingLookWhateverTheirParametersAndAcrossShowings)
{
    // The scales, opacity and durations differ from plain values on purpose: none of them may
    // alter what is drawn at rest. The root has no item named "target", so show()'s result is not
    // used.
    show("Item { width: 40; height: 20;"
         " Rectangle { objectName: 'dot'; width: 10; height: 10;"
         "  PloxenPulseRing { objectName: 'pulse'; ringColor: 'red'; duration: 0.2; maxScale: 3 }"
         "  PloxenRing { objectName: 'ring'; ringScale: 2.5; ringOpacity: 0.9; duration: 0.1 } } }");
    QQuickItem* dot = child("dot");
    // Each pass ends by hiding and showing the dot, so the second and third passes check the look
    // after a new showing, where an animation could start again.
    for (int showing = 0; showing < 3; ++showing) {
        SCOPED_TRACE(showing);
        QQuickItem* pulse = child("pulse");
        EXPECT_EQ(pulse->size(), QSizeF(10, 10));
        EXPECT_DOUBLE_EQ(pulse->scale(), 1);
        EXPECT_DOUBLE_EQ(pulse->opacity(), 1);
        EXPECT_EQ(color(pulse->property("border").value<QObject*>(), "color"), QColor(Qt::red));
        EXPECT_DOUBLE_EQ(pulse->property("border").value<QObject*>()->property("width").toDouble(), 2);
        QQuickItem* ring = child("ring");
        EXPECT_DOUBLE_EQ(ring->scale(), 1);
        // The ring is invisible at rest although its ringOpacity is 0.9, while the pulse rests
        // fully opaque at its normal size.
        EXPECT_DOUBLE_EQ(ring->opacity(), 0);
        // Nothing grows, fades or repeats in between.
        time.advance(std::chrono::seconds(2));
        EXPECT_DOUBLE_EQ(pulse->scale(), 1);
        EXPECT_DOUBLE_EQ(pulse->opacity(), 1);
        // Hiding the parent hides the pulse and the ring with it, so both see a change of
        // visibility without being touched themselves.
        dot->setVisible(false);
        dot->setVisible(true);
    }
}

TEST_F(PloxenControlsTest, BadgesShoutAndKeysSinkWhenPressed)
{
    show("PloxenBadge { objectName: 'target'; text: 'Beta straße' }");
    // The upper case follows the full Unicode rule: the sharp s turns into two letters, so the
    // label is one character longer than the text it was given.
    EXPECT_EQ(child("label")->property("text").toString(), QStringLiteral("BETA STRASSE"));

    QQuickItem* key = show("PloxenKey { objectName: 'target'; key: 'K' }");
    // One letter gets the smallest key, 36 wide. A longer name such as "Control" widens it, which
    // the last check of this test covers.
    EXPECT_EQ(key->size(), QSizeF(36, 32));
    key->setProperty("isPressed", true);
    // Pressing shrinks the key and moves it down half a point. Both are read as the values aimed
    // for, so no time has to pass.
    EXPECT_DOUBLE_EQ(key->property("targetScale").toDouble(), 0.96);
    EXPECT_DOUBLE_EQ(key->property("targetOffset").toDouble(), 0.5);
    QQuickItem* wide = show("PloxenKey { objectName: 'target'; key: 'Control' }");
    EXPECT_GT(wide->width(), 36);
}

TEST_F(PloxenControlsTest, ProgressClampsAndShimmerBandsFollowTheirGeometry)
{
    // The fill is the progress held between 0 and 1, times the width of 200: 0.25 gives 50, 3 is
    // held to 1 and gives 200, and -0.5 gives 0 and not a negative width.
    const struct { double progress; double fill; } cases[] = {{-0.5, 0}, {0, 0}, {0.25, 50}, {1, 200}, {3, 200}};
    for (const auto& c : cases) {
        show("PloxenProgressBar { objectName: 'target'; width: 200; progress: " + QByteArray::number(c.progress) + " }");
        EXPECT_DOUBLE_EQ(child("fill")->width(), c.fill) << c.progress;
        EXPECT_DOUBLE_EQ(child("fill")->property("radius").toDouble(), 2);
    }

    // Repeating idle animations off: the band rests over the leading part; a narrow view still
    // gets a 120-point band.
    const struct { double width; double band; } bands[] = {{200, 144}, {100, 120}};
    // Both rows fit 72 percent of the width with a floor of 120: a width of 200 gives 144, while
    // 100 would give 72 and is raised to 120.
    for (const auto& b : bands) {
        show("PloxenSkeletonBar { objectName: 'target'; width: " + QByteArray::number(b.width) + "; height: 12 }");
        QQuickItem* shimmer = child("shimmer");
        EXPECT_DOUBLE_EQ(shimmer->property("bandWidth").toDouble(), b.band);
        EXPECT_DOUBLE_EQ(shimmer->property("phase").toDouble(), 0);
        EXPECT_DOUBLE_EQ(child("band")->x(), 0);
        EXPECT_DOUBLE_EQ(child("band")->rotation(), 14);
    }
    // Where repeats are allowed the sweep starts before the leading edge.
    show("Item { PloxenSkeletonBar { objectName: 'target'; width: 200; height: 12 } }");
    QQuickItem* shimmer = child("shimmer");
    // The order counts: repeats are allowed first, then `active` goes off and on so that the sweep
    // begins anew under that setting. The phase is read straight after, before the band has
    // travelled.
    shimmer->setProperty("repeats", true);
    shimmer->setProperty("active", false);
    shimmer->setProperty("active", true);
    EXPECT_LE(shimmer->property("phase").toDouble(), -1.19);
    shimmer->setProperty("active", false);
    EXPECT_FALSE(shimmer->isVisible());
}

TEST_F(PloxenControlsTest, TooltipsStandAboveTheirViewAndEmptyStatesOfferAButtonOnlyWithBoth)
{
    show("Rectangle { id: anchor; objectName: 'anchor'; x: 200; y: 200; width: 60; height: 20;"
         " PloxenTooltip { objectName: 'target'; target: anchor; text: 'Copy' } }");
    QQuickItem* tip = child("target");
    ASSERT_NE(tip, nullptr);
    QQuickItem* anchor = child("anchor");
    // The anchor's centre is at 230, 210, so the tip's must be at 230, 170. Centres are compared
    // because the tip's own size depends on its text.
    EXPECT_NEAR(centreOf(tip).y(), centreOf(anchor).y() - 40, 0.5);
    EXPECT_NEAR(centreOf(tip).x(), centreOf(anchor).x(), 0.5);
    // The tip is a child of the anchor and must not stretch it.
    EXPECT_EQ(anchor->size(), QSizeF(60, 20));

    // A title without an action would give a button that does nothing, and an action without a
    // title a blank one, so the button needs both.
    const struct { const char* properties; bool button; } cases[] = {
        {"hasAction: true; actionTitle: 'Record'", true},
        {"hasAction: true", false},
        {"actionTitle: 'Record'", false},
    };
    for (const auto& c : cases) {
        show("PloxenEmptyState { objectName: 'target'; width: 900; height: 600; icon: 'mic'; title: 'No recordings';"
             " description: 'Hold the trigger key and speak. Everything you dictate shows up here, newest first, for"
             " as long as you keep it.'; " + QByteArray(c.properties) + " }");
        EXPECT_EQ(child("actionButton")->isVisible(), c.button) << c.properties;
        QQuickItem* description = child("description");
        // The view is 900 wide, yet the text keeps to 400. Long text must then take more lines and
        // not be cut, which the next two checks hold.
        EXPECT_LE(description->width(), 400);
        EXPECT_GT(description->property("lineCount").toInt(), 1);
        EXPECT_FALSE(description->property("truncated").toBool());
    }
}

TEST_F(PloxenControlsTest, ThinkingWordsWrapAroundAndCycleOnlyWhereAllowed)
{
    QQuickItem* cycler = show("ThinkingWordCycler { objectName: 'target' }");
    ASSERT_NE(cycler, nullptr);
    EXPECT_FALSE(cycler->property("cycling").toBool());
    // Index 11 is the end of the word list, so a single advance() crosses it. Without the wrap the
    // next index would have no word to show.
    cycler->setProperty("index", 11);
    EXPECT_EQ(cycler->property("shownText").toString(), QStringLiteral("Connecting\u2026"));
    QMetaObject::invokeMethod(cycler, "advance");
    EXPECT_EQ(cycler->property("shownText").toString(), QStringLiteral("Thinking\u2026"));
    EXPECT_EQ(child("label")->property("lineCount").toInt(), 1);

    cycler->setProperty("cycles", true);
    // Appearing twice in a row must not leave two timers running, or the words would change at the
    // wrong pace. The count of running timers below must therefore be 1.
    for (int i = 0; i < 2; ++i)
        QMetaObject::invokeMethod(cycler, "appear");
    EXPECT_TRUE(cycler->property("cycling").toBool());
    const auto timers = cycler->findChildren<QObject*>();
    int running = 0;
    for (QObject* o : timers) {
        // The timer's C++ class is private to Qt, so it is known by its class name. The start of
        // the name is compared, since the QML engine can add a suffix to it.
        if (QByteArray(o->metaObject()->className()).startsWith("QQmlTimer") && o->property("running").toBool()) {
            ++running;
            EXPECT_EQ(o->property("interval").toInt(), 2400);
        }
    }
    EXPECT_EQ(running, 1);
    // A hidden cycler must stop, so that no timer wakes the application for text nobody sees.
    cycler->setVisible(false);
    EXPECT_FALSE(cycler->property("cycling").toBool());
}

TEST_F(PloxenControlsTest, FadesBackdropsAndTheRestingRingFollowTheirFixedRecipes)
{
    show("Item { width: 200; height: 100;"
         " PloxenFade { objectName: 'bottom'; width: 100; height: 40 }"
         " PloxenFade { objectName: 'top'; edge: 'top'; width: 100; height: 40 }"
         " PloxenBackdrop { objectName: 'half'; width: 10; height: 10; tint: Qt.rgba(1, 0, 0, 0.5) }"
         " PloxenBackdrop { objectName: 'none'; width: 10; height: 10 }"
         " Rectangle { objectName: 'dot'; width: 10; height: 10; PloxenRing { objectName: 'ring'; ringOpacity: 0.8 } } }");
    const QColor shade = QColor::fromRgbF(0, 0, 0, 0.2);
    // At the clear end the alpha alone is checked, as the colour under a zero alpha is not seen.
    // The shaded end moves with `edge`, which is the bottom when not given.
    EXPECT_EQ(color(child("bottom"), "topColor").alpha(), 0);
    EXPECT_EQ(color(child("bottom"), "bottomColor").rgba(), shade.rgba());
    EXPECT_EQ(color(child("top"), "topColor").rgba(), shade.rgba());
    EXPECT_EQ(color(child("top"), "bottomColor").alpha(), 0);
    // The backdrop draws its tint at 80 percent of the tint's own alpha: 0.5 * 0.8 = 0.4. The
    // small tolerance covers alpha stored in steps. Without a tint it is fully clear.
    EXPECT_NEAR(color(child("half"), "color").alphaF(), 0.4, 0.002);
    EXPECT_EQ(color(child("none"), "color").alpha(), 0);
    EXPECT_DOUBLE_EQ(child("ring")->opacity(), 0);
    EXPECT_EQ(child("ring")->size(), QSizeF(10, 10));
}

// The meeting accent: one gradient, leading to trailing, of the accent colours at faint strengths.
TEST_F(PloxenControlsTest, TheMeetingAccentRunsCyanIntoGreenIntoBlueAtItsFaintStrengths)
{
    QQuickItem* dot = show("Rectangle { objectName: 'target'; width: 120; height: 6; gradient: MeetingAurora {} }");
    ASSERT_NE(dot, nullptr);
    // The rectangle's gradient is a script value: a Gradient object or a preset's name.
    QObject* gradient = dot->property("gradient").value<QJSValue>().toQObject();
    ASSERT_NE(gradient, nullptr);
    EXPECT_EQ(gradient->property("orientation").toInt(), int(Qt::Horizontal));
    // `stops` is a QML list property, which QQmlListReference reads by name through the
    // meta-object system, so no private Qt header is needed.
    QQmlListReference stops(gradient, "stops");
    ASSERT_EQ(stops.count(), 4);
    const Theme& t = Theme::shared();
    const struct {
        double position;
        QColor colour;
        double opacity;
    } expected[] = {{0, t.ploxenCyan(), 0.24}, {1.0 / 3, t.ploxenCyan(), 0.16}, {2.0 / 3, t.ploxenGreen(), 0.12}, {1, t.ploxenBlue(), 0.14}};
    for (qsizetype i = 0; i < 4; ++i) {
        const QColor stop = stops.at(i)->property("color").value<QColor>();
        EXPECT_NEAR(stops.at(i)->property("position").toDouble(), expected[i].position, 1e-6) << i;
        // rgb() leaves the alpha out, so colour and strength are judged apart. The strength may be
        // off by 0.003, which covers rounding to one of 255 steps, at most about 0.002.
        EXPECT_EQ(stop.rgb(), expected[i].colour.rgb()) << i;
        EXPECT_NEAR(stop.alphaF(), expected[i].opacity, 0.003) << i;
    }
}

TEST_F(PloxenControlsTest, HowToTagsNumberTheirStepsInOrderAndWrapLongOnes)
{
    // The first two steps have the same text on purpose. They must still be numbered 1 and 2,
    // which finding a step's number by its text would get wrong.
    QQuickItem* tag = show("FeatureHowToGhostTag { objectName: 'target'; x: 20; y: 20; steps: ['Hold the key', 'Hold the key', "
                           "'Speak, then let go: the words land where the cursor was, with the punctuation the sentence asks for'] }");
    ASSERT_NE(tag, nullptr);
    click(tag);
    QQuickItem* popover = child("howToPopover");
    ASSERT_NE(popover, nullptr);
    QStringList numbers;
    QList<QQuickItem*> texts;
    // Through the visual tree: the rows have no object parent.
    std::function<void(QQuickItem*)> walk = [&](QQuickItem* under) {
        // Children are visited in their order, each item before what lies under it, so the numbers
        // are gathered in the order of the rows and the list compared below also proves that
        // order.
        for (QQuickItem* item : under->childItems()) {
            if (item->objectName() == QLatin1String("howToStepNumber"))
                numbers << item->property("text").toString();
            if (item->objectName() == QLatin1String("howToStepText"))
                texts << item;
            walk(item);
        }
    };
    walk(popover);
    EXPECT_EQ(numbers, (QStringList{"1.", "2.", "3."}));
    // Must stop the test when it fails, as texts[2] is read next.
    ASSERT_EQ(texts.size(), 3);
    EXPECT_GT(texts[2]->property("lineCount").toInt(), 1);  // wrapped, not cut
    EXPECT_EQ(texts[2]->property("truncated").toBool(), false);
}

TEST_F(PloxenControlsTest, ModeTagsShowTheirTextOnACapsuleThatFollowsIt)
{
    QQuickItem* tag = show("TranscriptionModeGhostTag { objectName: 'target'; text: 'Local' }");
    ASSERT_NE(tag, nullptr);
    EXPECT_EQ(child("label", tag)->property("text").toString(), QStringLiteral("Local"));
    // The implicit width is the one the tag asks for from its content. Comparing two texts avoids
    // fixing a number that depends on the installed font.
    const double narrow = tag->implicitWidth();
    tag->setProperty("text", QStringLiteral("Cloud (BYOK) via Groq"));
    EXPECT_GT(tag->implicitWidth(), narrow);
}

// The monogram's tile runs from its top-left corner to its bottom-right one: its top-right and
// bottom-left corners, alike, lie between the two; and it is rounded, its very corner left clear.
TEST_F(PloxenControlsTest, TheMonogramTileRunsCornerToCorner)
{
    // The white sheet is drawn first, under the tile, so that the pixels the rounded corner leaves
    // clear read as pure white.
    ASSERT_NE(show("Rectangle { anchors.fill: parent; color: 'white' }\n"
                   "DiagonalGradientTile { objectName: 'target'; x: 40; y: 40; width: 96; height: 96; radius: 24; "
                   "fromColor: 'blue'; toColor: 'red' }"),
              nullptr);
    const QImage drawn = window->grabWindow().convertToFormat(QImage::Format_RGB32);
    // Takes points measured from the tile's own top-left corner, which stands at 40, 40 in the
    // window.
    const auto at = [&](int x, int y) { return QColor(drawn.pixel(40 + x, 40 + y)); };
    // The samples lie 20 points either side of the centre at 48, so opposite ones are mirror
    // images. At 28 points in, they are also past the corner radius of 24.
    const QColor topLeft = at(28, 28);
    const QColor bottomRight = at(68, 68);
    const QColor topRight = at(68, 28);
    const QColor bottomLeft = at(28, 68);
    EXPECT_GT(topLeft.blue(), topLeft.red() + 60);
    EXPECT_GT(bottomRight.red(), bottomRight.blue() + 60);
    // Halfway between blue and red the two channels are about equal. A gradient running straight
    // across or down would turn one of these two corners blue and the other red.
    for (const QColor& across : {topRight, bottomLeft}) {
        EXPECT_NEAR(across.red(), across.blue(), 24) << across.name().toStdString();
        EXPECT_LT(across.red(), bottomRight.red());
        EXPECT_LT(across.blue(), topLeft.blue());
    }
    // This pixel is about 32 points from the centre of the corner's circle at 24, 24, beyond its
    // radius of 24, so the sheet must show through.
    EXPECT_EQ(at(1, 1), QColor(Qt::white)) << "the corner is rounded";
}

// The mode tag's edge is a thin ring whose colour runs from its leading end to its trailing one,
// with nothing drawn over the tag's fill inside the ring.
TEST_F(PloxenControlsTest, TheModeTagsEdgeIsAThinRingOfThreeColoursAcross)
{
    // The text is empty so that no letter lies on the pixels read later, and the fixed size gives
    // the gradient and the samples known places.
    QQuickItem* tag = show("Rectangle { anchors.fill: parent; color: 'black' }\n"
                           "TranscriptionModeGhostTag { objectName: 'target'; x: 40; y: 40; width: 300; height: 40; text: '' }");
    ASSERT_NE(tag, nullptr);
    QQuickItem* edge = child("edge", tag);
    ASSERT_NE(edge, nullptr);
    QObject* path = nullptr;
    // inherits() takes the class name as text, which finds the path without including Qt's private
    // header for it.
    for (QObject* candidate : edge->findChildren<QObject*>()) {
        if (candidate->inherits("QQuickShapePath"))
            path = candidate;
    }
    ASSERT_NE(path, nullptr);
    QObject* gradient = path->property("fillGradient").value<QObject*>();
    ASSERT_NE(gradient, nullptr);
    // Four numbers are compared as one line: from the left end to x = 300, the tag's width, with
    // no slope.
    EXPECT_EQ(QLineF(gradient->property("x1").toReal(), gradient->property("y1").toReal(), gradient->property("x2").toReal(),
                     gradient->property("y2").toReal()),
              QLineF(0, 0, 300, 0));
    QList<QColor> stops;
    for (QObject* stop : gradient->findChildren<QObject*>()) {
        if (stop->inherits("QQuickGradientStop"))
            stops << stop->property("color").value<QColor>();
    }
    ASSERT_EQ(stops.size(), 3);
    EXPECT_NEAR(stops[1].alphaF(), 0.22, 0.01);
    // rgb() sets the alpha byte to full, so it is masked off before the comparison with a
    // six-digit colour.
    EXPECT_EQ(stops[1].rgb() & 0xffffff, 0x2ecfb3u);
    EXPECT_EQ(stops[2].rgb() & 0xffffff, 0x907ee2u);

    // On the top edge the ring is drawn; a few pixels inside, only the tag's fill is.
    const QImage drawn = window->grabWindow().convertToFormat(QImage::Format_RGB32);
    // All three pixels are in the middle column, where a gradient across has a single colour, so
    // they can differ by depth alone: the top row, 4 down, and 20 down at mid height.
    const QRgb ring = drawn.pixel(40 + 150, 40);
    const QRgb inside = drawn.pixel(40 + 150, 40 + 4);
    const QRgb fillOnly = drawn.pixel(40 + 150, 40 + 20);
    EXPECT_NE(ring, inside);
    EXPECT_EQ(inside, fillOnly);
}

// The meeting panel's faint tint runs corner to corner, top left to bottom right, as its border
// does, and only when asked for.
TEST_F(PloxenControlsTest, TheMeetingGlassTintRunsFromTheTopLeftCornerToTheBottomRight)
{
    // The tint item exists in both cases and `includeTint` changes its visibility, so its gradient
    // can be checked either way.
    for (const bool includeTint : {true, false}) {
        QQuickItem* panel = show(QByteArray("MeetingGlassPanel { objectName: \"target\"; width: 320; height: 180; includeTint: ")
                                 + (includeTint ? "true" : "false") + " }");
        ASSERT_NE(panel, nullptr);
        QQuickItem* tint = child("meetingGlassTint", panel);
        ASSERT_NE(tint, nullptr);
        EXPECT_EQ(tint->isVisible(), includeTint);
        QObject* path = nullptr;
        for (QObject* candidate : tint->findChildren<QObject*>()) {
            if (candidate->inherits("QQuickShapePath"))
                path = candidate;
        }
        ASSERT_NE(path, nullptr);
        QObject* gradient = path->property("fillGradient").value<QObject*>();
        ASSERT_NE(gradient, nullptr);
        EXPECT_EQ(QPointF(gradient->property("x1").toReal(), gradient->property("y1").toReal()), QPointF(0, 0));
        // The end point is the panel's own size, so the line follows the panel's corners and not a
        // fixed angle.
        EXPECT_EQ(QPointF(gradient->property("x2").toReal(), gradient->property("y2").toReal()), QPointF(320, 180));
    }
}

// A still blurred shape is drawn as one picture of its layers, which every still shape of the
// same look shares whatever its size, and looks as its layers do; one too narrow for the picture's
// corners, or one that is not still, is drawn in layers.
TEST_F(PloxenControlsTest, AStillBlurredShapeIsOneSharedPictureThatLooksAsItsLayersDo)
{
    const struct {
        const char* name;
        const char* look;
    } looks[] = {
        {"a blurred shape", "color: Qt.rgba(0, 0, 0, 0.3); radius: 16; blur: 8; yOffset: 2"},
        {"a shadow", "color: Qt.rgba(0, 0, 0, 0.45); radius: 9; blur: 5; outsideOnly: true; xOffset: 1"},
    };
    // Counts direct children of the rectangle class, which are the layers. The picture is also a
    // child but of another class, so it is not counted.
    const auto layerCount = [](QQuickItem* blur) {
        int count = 0;
        for (QQuickItem* item : blur->childItems())
            count += item->inherits("QQuickRectangle") ? 1 : 0;
        return count;
    };
    for (const auto& look : looks) {
        SCOPED_TRACE(look.name);
        const QByteArray shape(look.look);
        // The first two shapes have the same size and height in the window and stand 280 points
        // apart, so their pixels can be compared one to one. The third differs in size to test the
        // sharing. The fourth is 12 points wide, less than two corners of radius 16 or 9.
        ASSERT_NE(show("Rectangle { anchors.fill: parent; color: 'white' }\n"
                       "Item { x: 40; y: 40; width: 200; height: 120; PloxenDrawnBlur { objectName: 'target'; " + shape + " } }\n"
                       "Item { x: 320; y: 40; width: 200; height: 120; PloxenDrawnBlur { objectName: 'still'; still: true; " + shape + " } }\n"
                       "Item { x: 40; y: 220; width: 260; height: 90; PloxenDrawnBlur { objectName: 'wider'; still: true; " + shape + " } }\n"
                       "Item { x: 400; y: 240; width: 12; height: 12; PloxenDrawnBlur { objectName: 'narrow'; still: true; " + shape + " } }"),
                  nullptr);
        QQuickItem* layered = child("target");
        QQuickItem* still = child("still");
        QQuickItem* wider = child("wider");
        QQuickItem* narrow = child("narrow");
        ASSERT_TRUE(layered && still && wider && narrow);
        // Without `still` the blur is built of 12 layers and the picture stays hidden. The narrow
        // shape must do the same although it asks to be still.
        EXPECT_EQ(layerCount(layered), 12);
        EXPECT_FALSE(child("drawnBlurPicture", layered)->isVisible());
        EXPECT_EQ(layerCount(narrow), 12) << "too narrow for the picture's corners";
        EXPECT_FALSE(child("drawnBlurPicture", narrow)->isVisible());
        QQuickItem* picture = child("drawnBlurPicture", still);
        ASSERT_NE(picture, nullptr);
        EXPECT_TRUE(picture->isVisible());
        EXPECT_EQ(layerCount(still), 0);
        EXPECT_EQ(layerCount(wider), 0);
        // The grab below is only meaningful once the picture has loaded, so its status is checked
        // first.
        EXPECT_EQ(picture->property("status").toInt(), 1) << "ready";
        // The shapes measure 200 x 120 and 260 x 90, so an equal source shows that the size has no
        // part in choosing the picture.
        EXPECT_EQ(child("drawnBlurPicture", wider)->property("source"), picture->property("source")) << "one picture for both";

        // The still shape's pixels are its layers' (280 points to the right), to the few levels by
        // which the layers blended one by one into the window round otherwise than the picture's.
        const QImage drawn = window->grabWindow().convertToFormat(QImage::Format_RGB32);
        int largest = 0;
        qint64 total = 0;
        int shaded = 0;
        int outside = 0;
        // The box reaches at least 20 points past the shape on every side, which takes in the
        // blur, and ends above the shapes of the lower row.
        for (int y = 20; y < 190; ++y) {
            for (int x = 20; x < 260; ++x) {
                const QRgb a = drawn.pixel(x, y);
                const QRgb b = drawn.pixel(x + 280, y);
                // Points that are white in both are skipped, as counting the empty surroundings
                // would pull the average down and hide a real difference.
                if (a == qRgb(255, 255, 255) && b == qRgb(255, 255, 255))
                    continue;
                // The channel that differs most stands for the pixel, so a shift in one colour is
                // not averaged away by the other two.
                const int difference = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
                // Shaded in one, clear in the other: where the shapes' outlines or blur differ.
                const auto clear = [](QRgb c) { return std::min({qRed(c), qGreen(c), qBlue(c)}) >= 248; };
                outside += clear(a) != clear(b) ? 1 : 0;
                largest = std::max(largest, difference);
                total += difference;
                ++shaded;
            }
        }
        // Out of 240 * 170 = 40800 compared points, more than 20000 must be shaded. Two empty
        // areas would otherwise agree perfectly, and the average below would divide by zero.
        ASSERT_GT(shaded, 20000) << "the shapes are drawn";
        EXPECT_LE(largest, 12) << "levels, at the rounded corners";
        // The two limits catch different faults: a few corner pixels may differ by up to 12
        // levels, but a faint shift over the whole shape breaks the average long before it reaches
        // 12.
        EXPECT_LE(double(total) / shaded, 0.75) << "levels on average";
        // A picture one point off leaves some 260 such pixels.
        EXPECT_LE(outside, 120) << "pixels shaded in one shape and clear in the other";
        // The window is dropped before the next look is shown. The item pointers of this pass must
        // not be used after this.
        window.reset();
    }
}

}  // namespace
}  // namespace ploxen
