/*
 * Shows a compact status capsule at the notch and animates its body inside a window that is larger
 * than the body. Both show and update copy a model into the QML card and then call position, which
 * sets the window frame once and moves only the body from there on. All body motion shares five
 * animated values and one frame timer, so a new motion replaces the one in progress. Each show,
 * update or hide raises autoHideGeneration_, which makes the callbacks of earlier hides give up. A
 * window must exist before present or position runs.
 */
#include "ui/notch/NotchCompactController.h"

#include "ui/notch/NotchAnimationProfile.h"
#include "ui/notch/NotchGeometry.h"
#include "ui/overlay/TopOfScreenLayout.h"
#include "ui/theme/SpringValue.h"
#include "ui/timers/FloatingCardWindow.h"

#include <QPointer>
#include <QQuickItem>

// The resources live in a static library: without a reference from code the linker drops them.
static void initNotchPanelResources()
{
    Q_INIT_RESOURCE(NotchPanels);
}

namespace ploxen {

namespace {

// Serves both as the timer's interval and as the time each step advances; the two must agree for
// the animation durations to hold.
constexpr double kFrameSeconds = 1.0 / 60.0;

// Adds room at both sides and below, with the top edge unchanged, so the body can overshoot
// without the window being resized.
QRectF outerBox(const QRectF& frame)
{
    using C = NotchCompactController;
    return frame.adjusted(-C::overshootSide, 0, C::overshootSide, C::overshootBottom);
}

}  // namespace

NotchCompactController::NotchCompactController(Services services, QObject* parent)
    : QObject(parent)
    , services_(std::move(services))
    , bodyTimer_(uiFrameScheduler())
{
    static const bool registered = (initNotchPanelResources(), true);
    Q_UNUSED(registered);
    if (!services_.notchArea)
        services_.notchArea = [] { return NotchGeometry::notchDeadspaceRect(); };
    // Made once, not with each window: the window is let go at rest and built again.
    if (services_.layout) {
        connect(services_.layout, &TopOfScreenLayout::moved, this, [this](TopOfScreenLayout::Surface surface, const QRectF& frame) {
            // Moves of other surfaces do not concern this panel, and a hidden one asks the layout
            // again at its next position call.
            if (surface != TopOfScreenLayout::Surface::timerPill || !isVisible())
                return;
            frame_ = frame;
            // Only the window moves. The body's coordinates are relative to it, so an animation in
            // progress carries on.
            window_->setFrame(outerBox(frame), 1);
        });
    }
}

// Gives the place in the layout back even when the panel is destroyed while still showing.
NotchCompactController::~NotchCompactController()
{
    autoHide_.cancel();
    bodyTimer_.stop();
    if (services_.layout)
        services_.layout->release(TopOfScreenLayout::Surface::timerPill);
}

void NotchCompactController::ensureWindow()
{
    if (window_)
        return;
    window_ = std::make_unique<FloatingCardWindow>(FloatingCardWindow::Options{
        QUrl(QStringLiteral("qrc:/qml/notch/NotchCompactSingleView.qml")), QStringLiteral("Ploxen status"),
        QSizeF(400, 64), false});
    if (QQuickItem* card = window_->card()) {
        // Connected by name because these signals belong to the QML item and have no C++ member to
        // point to. The receivers must therefore stay declared as slots.
        connect(card, SIGNAL(tapped()), this, SLOT(viewTapped()));
        connect(card, SIGNAL(longPressed()), this, SLOT(viewTapped()));
        connect(card, SIGNAL(cancelTapped()), this, SLOT(viewCancelTapped()));
    }
}

// Returns true only when a window was dropped. A visible, fading or still moving panel keeps its
// window; after a release, ensureWindow builds a new one at the next show.
bool NotchCompactController::releaseWhileHidden()
{
    if (!window_ || window_->isVisible() || hiding_ || bodyTimer_.isActive())
        return false;
    bodyDone_ = nullptr;
    window_.reset();
    return true;
}

QRectF NotchCompactController::frameFor(const NotchCompactModel& model) const
{
    // Read afresh on each call, so the frame follows whatever notchArea answers at that show or
    // update.
    const QRectF notch = services_.notchArea();
    // Every fixed-width child of the row fits: both paddings, the orb, the notch, the 32-point
    // gap, the text area and the cancel button.
    const double content = 2 * NotchGeometry::notchPanelPadding + notchTrailingWidth(model) + NotchGeometry::compactLeftWidth
                           + notch.width() + 32 + (model.isTimerCancelable ? 20 : 0);
    return NotchGeometry::notchPanelFrame(notch, content, detailRowHeight);
}

// Requires window_. The model is stored even when the card is missing, because viewTapped decides
// by model_.
void NotchCompactController::present(const NotchCompactModel& model)
{
    model_ = model;
    // A capsule with nothing to open, cancel or tell on hover lets clicks through: under the pill it
    // can lie over a window's toolbar, where it would eat the click meant for a button.
    window_->setTakesClicks(model.isExpandable || model.isTimerCancelable || !model.hoverHintText.value_or(QString()).isEmpty());
    QQuickItem* card = window_->card();
    if (!card)
        return;
    const QRectF notch = services_.notchArea();
    card->setProperty("leadingIcon", model.leadingIcon);
    card->setProperty("leadingWaveLevel", model.leadingWaveLevel);
    card->setProperty("trailingText", model.trailingText);
    // Needed beside phaseIndex, which is 0 both for no phase and for a phase without a research
    // stage.
    card->setProperty("hasPhase", model.progressPhase.has_value());
    card->setProperty("phaseIndex", model.progressPhase ? model.progressPhase->researchStageIndex().value_or(0) : 0);
    card->setProperty("hoverHintText", model.hoverHintText.value_or(QString()));
    card->setProperty("isExpandable", model.isExpandable);
    card->setProperty("isTimerCancelable", model.isTimerCancelable);
    card->setProperty("orbActive", model.isOrbActive());
    card->setProperty("orbPaused", model.isPaused());
    card->setProperty("shimmerActive", model.isShimmerActive());
    card->setProperty("changeKey", model.changeKey());
    card->setProperty("trailingWidth", notchTrailingWidth(model));
    card->setProperty("deadspaceWidth", notch.width());
    card->setProperty("deadspaceHeight", notch.height());
    card->setProperty("panelPadding", NotchGeometry::notchPanelPadding);
    card->setProperty("topCornerRadius", NotchGeometry::notchTopCornerRadius);
    card->setProperty("bottomCornerRadius", NotchGeometry::notchBottomRadius);
    card->setProperty("detailRowHeight", detailRowHeight);
}

// Replaces both callbacks, also with empty ones, so an action from an earlier showing cannot run
// for this model.
void NotchCompactController::show(const NotchCompactModel& model, bool animated, Action onOpenExpanded, Action onCancelTimer)
{
    ensureWindow();
    cancelPendingAutoHide();
    onOpenExpanded_ = std::move(onOpenExpanded);
    onCancelTimer_ = std::move(onCancelTimer);
    // A fresh view: it starts unhovered and plays its settle-in again.
    if (QQuickItem* card = window_->card()) {
        // Both writes are needed: setting true over true would give the view no change to react
        // to.
        card->setProperty("hasSettledIn", false);
        card->setProperty("hasSettledIn", true);
    }
    present(model);
    position(frameFor(model), animated);
}

// A visible panel takes the callbacks exactly as given, empty ones included.
void NotchCompactController::update(const NotchCompactModel& model, bool animated, Action onOpenExpanded, Action onCancelTimer)
{
    if (isVisible()) {
        cancelPendingAutoHide();
        present(model);
        onOpenExpanded_ = std::move(onOpenExpanded);
        onCancelTimer_ = std::move(onCancelTimer);
        position(frameFor(model), animated);
        return;
    }
    // For a hidden panel an empty callback means keeping the stored one. It is passed as a copy,
    // since show assigns to the same member.
    show(model, animated, onOpenExpanded ? std::move(onOpenExpanded) : onOpenExpanded_,
         onCancelTimer ? std::move(onCancelTimer) : onCancelTimer_);
}

void NotchCompactController::position(const QRectF& ownTarget, bool animated)
{
    // The layout may answer with another rectangle than the one asked for, so everything below
    // works from target.
    const QRectF target = services_.layout ? services_.layout->place(TopOfScreenLayout::Surface::timerPill, ownTarget) : ownTarget;
    // Read before hiding_ is cleared: a panel that is fading out counts as not visible and enters
    // again from the start.
    const bool wasVisible = window_->isVisible() && !hiding_;
    hiding_ = false;
    // Taken in screen coordinates before the window moves, since bodyFrame adds the window's
    // origin. A body at x 10 in a window at 500 stands at 510; if the window goes to 480, the body
    // starts at 30 and does not jump.
    const QRectF previousBody = bodyFrame();
    frame_ = target;
    const QRectF box = outerBox(target);
    window_->setFrame(box, 1);
    // In window coordinates: the body rests overshootSide from the left edge and touches the top.
    const QRectF rest(overshootSide, 0, target.width(), target.height());
    if (animated) {
        const double inset = wasVisible ? 5 : 8;
        const double lift = wasVisible ? 3 : 8;
        // From where the body shows now when it already does, else from a little smaller and higher.
        const QRectF start = wasVisible && previousBody.isValid() ? previousBody.translated(-box.topLeft())
                                                                  : rest.adjusted(inset, 0, -inset, 0).translated(0, -lift);
        // A new panel fades in from 0; one already showing keeps full opacity. For a 300 wide
        // target the new panel's body starts 284 wide and 8 points higher.
        setBody(start, wasVisible ? 1 : 0);
        // The body first grows to fill the whole window box, then the completion below brings it
        // back to rest.
        const QRectF overshoot = rest.adjusted(-overshootSide, 0, overshootSide, overshootBottom);
        animateBody(overshoot, 1, wasVisible ? NotchAnimationProfile::panelShowDurationUpdate : NotchAnimationProfile::panelShowDurationInitial,
                    NotchAnimationProfile::panelShowTiming, [this, rest] {
                        animateBody(rest, 1, NotchAnimationProfile::panelSettleDuration, NotchAnimationProfile::panelSettleTiming, {});
                    });
    } else {
        // The pending completion is dropped along with the timer, so an earlier animation cannot
        // go on to move the body from its rest.
        bodyTimer_.stop();
        bodyDone_ = nullptr;
        setBody(rest, 1);
    }
    // Comes after the body is placed, so the window does not appear with the previous pose.
    if (!window_->isVisible())
        window_->orderFront();
    NotchGeometry::setPreferredScreen(NotchGeometry::screenNameContaining(target.center()));
}

void NotchCompactController::cancelPendingAutoHide()
{
    // Cancelling covers only a timer that has not fired. The new generation also stops the
    // completion of a fade-out already under way.
    ++autoHideGeneration_;
    autoHide_.cancel();
    autoHide_ = TimerHandle();
}

void NotchCompactController::hide(double afterSeconds, bool animated)
{
    cancelPendingAutoHide();
    // Read after the cancel above, which raised it, so this hide holds the current number until
    // the next request.
    const quint64 generation = autoHideGeneration_;
    QPointer<NotchCompactController> self(this);
    auto work = [self, generation, animated] {
        if (!self || !self->window_ || !self->window_->isVisible() || self->autoHideGeneration_ != generation)
            return;
        self->autoHide_ = TimerHandle();
        if (!animated) {
            self->window_->orderOut();
            self->quiesceHiddenPanel();
            return;
        }
        // Marks the window as leaving while it is still on screen; position and releaseWhileHidden
        // both depend on this.
        self->hiding_ = true;
        // Starts from the body's present values, so a hide in the middle of another motion
        // continues from there, 6 points upward.
        const QRectF up = QRectF(self->bodyX_.value(), self->bodyY_.value() - 6, self->bodyWidth_.value(), self->bodyHeight_.value());
        self->animateBody(up, 0, NotchAnimationProfile::panelHideDuration, NotchAnimationProfile::panelHideTiming, [self, generation] {
            if (!self || !self->window_ || self->autoHideGeneration_ != generation)
                return;
            self->hiding_ = false;
            self->window_->orderOut();
            // Restored only after the window is off screen, so the return to full size and opacity
            // is not seen.
            self->setBody(QRectF(overshootSide, 0, self->frame_->width(), self->frame_->height()), 1);
            self->quiesceHiddenPanel();
        });
    };
    if (afterSeconds <= 0)
        work();
    else
        autoHide_ = uiFrameScheduler().schedule(secondsToDuration(afterSeconds), work);
}

void NotchCompactController::quiesceHiddenPanel()
{
    // The emptied model goes through present so that the card and model_ agree; without a card
    // only model_ is reset. The layout place and the preferred screen are then given up until the
    // next position call.
    NotchCompactModel rest;
    rest.leadingWaveLevel = 0;
    rest.trailingText.clear();
    if (window_->card())
        present(rest);
    else
        model_ = rest;
    if (services_.layout)
        services_.layout->release(TopOfScreenLayout::Surface::timerPill);
    NotchGeometry::clearPreferredScreen();
}

// Stays true during a fade-out, so an update at that moment takes the visible path and position
// brings the panel back.
bool NotchCompactController::isVisible() const
{
    return window_ && window_->isVisible();
}

// Empty until the first position call. After a hide it still holds the last frame.
std::optional<QRectF> NotchCompactController::currentFrame() const
{
    return frame_;
}

QRectF NotchCompactController::bodyFrame() const
{
    if (!window_)
        return {};
    return QRectF(bodyX_.value(), bodyY_.value(), bodyWidth_.value(), bodyHeight_.value()).translated(window_->frame().topLeft());
}

void NotchCompactController::viewTapped()
{
    if (model_.isExpandable && onOpenExpanded_)
        onOpenExpanded_();
}

void NotchCompactController::viewCancelTapped()
{
    if (onCancelTimer_)
        onCancelTimer_();
}

// --- The body inside the window ---------------------------------------------------------------------------

void NotchCompactController::setBody(const QRectF& rect, double opacity)
{
    // Jumps to the values and publishes them, but leaves bodyTimer_ alone; the caller stops it or
    // starts a new animation.
    bodyX_.setImmediately(rect.x());
    bodyY_.setImmediately(rect.y());
    bodyWidth_.setImmediately(rect.width());
    bodyHeight_.setImmediately(rect.height());
    bodyOpacity_.setImmediately(opacity);
    stepBody();
}

void NotchCompactController::animateBody(const QRectF& rect, double opacity, double duration, CubicBezier curve,
                                         std::function<void()> done)
{
    bodyX_.curveTo(rect.x(), duration, curve);
    bodyY_.curveTo(rect.y(), duration, curve);
    bodyWidth_.curveTo(rect.width(), duration, curve);
    bodyHeight_.curveTo(rect.height(), duration, curve);
    bodyOpacity_.curveTo(opacity, duration, curve);
    // Replaces any completion still waiting, so an interrupted animation's completion does not
    // run.
    bodyDone_ = std::move(done);
    bodyTimer_.start(kFrameSeconds, [this] {
        bool moving = bodyX_.step(kFrameSeconds);
        // The step stands to the left of "||" so that it runs on every tick. On the right it would
        // be skipped while an earlier value is moving, and the values would drift apart.
        moving = bodyY_.step(kFrameSeconds) || moving;
        moving = bodyWidth_.step(kFrameSeconds) || moving;
        moving = bodyHeight_.step(kFrameSeconds) || moving;
        moving = bodyOpacity_.step(kFrameSeconds) || moving;
        stepBody();
        if (moving)
            return;
        // The timer is stopped and the completion taken out before it is called, because it may
        // start the next animation, as position's settle does, and that sets both again.
        bodyTimer_.stop();
        if (auto finished = std::exchange(bodyDone_, nullptr))
            finished();
    });
}

void NotchCompactController::stepBody()
{
    QQuickItem* card = window_ ? window_->card() : nullptr;
    if (!card)
        return;
    card->setProperty("bodyX", bodyX_.value());
    card->setProperty("bodyY", bodyY_.value());
    card->setProperty("bodyWidth", bodyWidth_.value());
    card->setProperty("bodyHeight", bodyHeight_.value());
    // Without a compositor a fading body shows as a black capsule with its content gone: it shows
    // whole until it has faded out.
    const double opacity = bodyOpacity_.value();
    card->setProperty("bodyOpacity", window_->blendsOpacity() ? opacity : (opacity > 0 ? 1.0 : 0.0));
}

}  // namespace ploxen
