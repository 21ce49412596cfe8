/*
 * Drives the recording pill: its state, place on screen, visibility and mouse region, and the
 * hint, poof and preview card that go with it. State changes and resets run on the main thread, at
 * once or posted there; text and badge calls are queued through `enqueue`. `setStateOnMain`
 * decides whether a change applies now or after the border dissolve, and `applyState` carries it
 * to the view and the host window. Delayed work carries a token or generation number and does
 * nothing once a newer event has raised the counter, so code that ends such work raises it.
 */
#include "ui/overlay/OverlayWindow.h"

#include "input/HotkeyHealthMonitor.h"
#include "platform/Log.h"
#include "platform/MainThread.h"
#include "ui/overlay/NodePreviewPanel.h"
#include "ui/overlay/OverlayHintPillContent.h"
#include "ui/overlay/OverlayPillPainter.h"
#include "ui/overlay/TopOfScreenLayout.h"
#include "ui/theme/PlatformVisuals.h"

#include <QPainterPath>
#include <QPointer>

#include <algorithm>
#include <cmath>

namespace ploxen {

namespace {

LogLine overlayLog(const QString& emoji = {}, LogLevel level = LogLevel::Info)
{
    return LogLine(QStringLiteral("[OverlayWindow]"), emoji, level);
}

// Builds a capsule from a rounded rectangle whose radius is half the shorter side; a 120 by 30
// rectangle gets a radius of 15. The outline is rounded to whole pixels, since QRegion takes
// integer polygons.
QRegion capsuleRegion(const QRectF& rect)
{
    QPainterPath path;
    const double radius = std::min(rect.width(), rect.height()) / 2;
    path.addRoundedRect(rect, radius, radius);
    return QRegion(path.toFillPolygon().toPolygon());
}

constexpr double kNodePreviewSlideInSeconds = 0.2;
// A card slides in from this far under its place.
constexpr double kNodePreviewSlideInDistance = 10;
constexpr double kNodePreviewSlideOutSeconds = 0.24;
constexpr double kDefaultNodePreviewSeconds = 4.0;

}  // namespace

OverlayWindow::OverlayWindow(Services services, bool suppressBootAnimation, bool startHidden, QObject* parent)
    : QObject(parent)
    , services_(std::move(services))
    , scheduler_(services_.scheduler ? *services_.scheduler : Scheduler::main())
    , shakeTimer_(scheduler_)
{
    assertMainThread("OverlayWindow");
    // Later code calls the host without checking it, so a missing one ends the program here.
    if (!services_.host)
        qFatal("OverlayWindow needs a host window");
    // The view and this window then share one scheduler, so their animations and delayed work run
    // on the same clock.
    if (!services_.view.scheduler)
        services_.view.scheduler = &scheduler_;
    view_ = std::make_unique<OverlayPillView>(services_.view);
    view_->setUseSeparatePoofWindow(services_.useSeparatePoofWindow);
    // The view's callbacks hold only a weak reference: once `lifetime_` is gone they do nothing.
    // They read the handler when called, so one set after construction is used too.
    std::weak_ptr<int> alive = lifetime_;
    view_->onStopRecording = [this, alive] {
        if (!alive.expired() && onStopRecording_)
            onStopRecording_();
    };
    view_->onCancelRecording = [this, alive] {
        if (!alive.expired() && onCancelRecording_)
            onCancelRecording_();
    };
    // The pill's rectangle changes while it animates, so a redraw request also brings the mouse
    // region and the frame told to the other top surfaces up to date.
    connect(view_.get(), &OverlayPillView::displayNeeded, this, [this] {
        services_.host->requestUpdate();
        refreshInputRegion();
        publishPillFrame();
    });
    if (services_.topLayout) {
        // The layout moves the place it gave out, which is 10 points taller than the card, so that
        // extra height is taken off again before the card is set there.
        connect(services_.topLayout, &TopOfScreenLayout::moved, this, [this](TopOfScreenLayout::Surface surface, const QRectF& frame) {
            NodePreviewPanel* panel = services_.previewPanel.get();
            // A card already sliding out finishes where it is.
            if (surface == TopOfScreenLayout::Surface::previewCard && panel && panel->isVisible()
                && (nodePreviewHideWorkItem_.isValid() || nodePreviewHeldByPointer_))
                panel->setFrame(frame.adjusted(0, 0, 0, -kNodePreviewSlideInDistance), 1);
        });
    }
    if (services_.previewPanel) {
        services_.previewPanel->setPointerWatcher([this, alive](bool inside) {
            if (!alive.expired())
                nodePreviewPointerChanged(inside);
        });
    }
    services_.host->attach(*view_, *this);

    // Placed before it is ordered front, so the pill does not first show somewhere else.
    positionAtTopCenter();
    if (startHidden)
        orderHostOut();
    else
        orderHostFront();
    view_->updateState(OverlayState::mini);
    if (startHidden)
        view_->quiesceForHiddenPresentation();
    scheduleIdleAutoHideIfNeeded(QStringLiteral("init"));
    // The flag records that monitoring was started, so the destructor stops it only in that case.
    if (services_.startInputFocusMonitoring) {
        focusMonitoring_ = true;
        services_.startInputFocusMonitoring([this, alive](bool focused) {
            if (!alive.expired())
                handleInputFocusReport(focused);
        });
    }
    syncIdleHitPolicy(QStringLiteral("init"));
    overlayLog().text(QStringLiteral("Ploxen overlay initialized with mini state"));
    if (!suppressBootAnimation)
        runLaunchPulse();
}

// Ends what would otherwise outlast the window: focus monitoring, the card, the timers, the poof
// window and the strip reserved at the top of the screen. Work with no handle kept here, such as
// that from `enqueue`, is stopped by the expired `lifetime_` instead.
OverlayWindow::~OverlayWindow()
{
    if (focusMonitoring_ && services_.stopInputFocusMonitoring)
        services_.stopInputFocusMonitoring();
    nodePreviewHideWorkItem_.cancel();
    if (services_.previewPanel)
        services_.previewPanel->orderOut();
    hintPillHideWorkItem_.cancel();
    idleAutoHideWorkItem_.cancel();
    stuckStateTimer_.cancel();
    if (services_.useSeparatePoofWindow)
        services_.host->destroyPoof();
    if (services_.topStrip)
        services_.topStrip->release();
}

// --- Scheduling helpers ------------------------------------------------------------------------

TimerHandle OverlayWindow::after(double seconds, std::function<void()> work)
{
    // Work scheduled here is dropped silently if the window has gone by then. The returned handle
    // is needed only to cancel earlier; some callers let it go and rely on a token check instead.
    std::weak_ptr<int> alive = lifetime_;
    return scheduler_.schedule(secondsToDuration(seconds), [alive, work = std::move(work)] {
        if (!alive.expired())
            work();
    });
}

// Hands the work to the scheduler even when called on the main thread, so callers must not count
// on its effect when this returns. From another thread the work is first posted over and then
// scheduled in the same way.
void OverlayWindow::enqueue(std::function<void()> work)
{
    if (isMainThread()) {
        after(0, std::move(work));
        return;
    }
    std::weak_ptr<int> alive = lifetime_;
    QPointer<OverlayWindow> self(this);
    postToMainThread([self, alive, work = std::move(work)]() mutable {
        if (self && !alive.expired())
            self->after(0, std::move(work));
    });
}

// Returns true when the caller is on the main thread and must do the work itself; `work` is then
// left unrun. Returns false when it was posted, and the caller must return at once, or the work
// would happen twice.
bool OverlayWindow::runInlineOrPost(std::function<void()> work)
{
    if (isMainThread())
        return true;
    QPointer<OverlayWindow> self(this);
    postToMainThread([self, work = std::move(work)] {
        if (self)
            work();
    });
    return false;
}

// Counts the timers and the delayed switch still to come. The switch counts through its flag
// because its timer handle is not kept; queued work and the launch pulse are not counted. An error
// pill still shaking with a hint to hide gives 2 plus the view's own timers.
int OverlayWindow::pendingWorkCount() const
{
    return view_->runningTimerCount() + (shakeTimer_.isActive() ? 1 : 0) + (stuckStateTimer_.isValid() ? 1 : 0)
           + (hintPillHideWorkItem_.isValid() ? 1 : 0) + (idleAutoHideWorkItem_.isValid() ? 1 : 0)
           + (nodePreviewHideWorkItem_.isValid() ? 1 : 0) + (pendingProcessingTransition_ ? 1 : 0);
}

// --- Geometry ----------------------------------------------------------------------------------

QPoint OverlayWindow::topCenterPosition(const QRect& available, QSize window)
{
    // An area 1920 wide starting at 0 and a window 300 wide give x = 810.
    const double x = available.x() + (available.width() - window.width()) * 0.5;
    // 12 below the top, lifted by 35: 23 above it.
    const double y = available.y() + topInset - floatingPillVerticalLift;
    return QPoint(qRound(x), qRound(y));
}

// Tests the true capsule shape, not its bounding box; an empty rectangle contains nothing. For 100
// by 20 at the origin the radius is 10: (50, 1) lies in the straight middle and counts, while (2,
// 2) is 11.3 from the centre of the round end and does not.
bool OverlayWindow::capsuleContains(QPointF point, const QRectF& rect)
{
    if (rect.width() <= 0 || rect.height() <= 0 || point.x() < rect.left() || point.x() > rect.right()
        || point.y() < rect.top() || point.y() > rect.bottom())
        return false;
    const double r = std::min(rect.width(), rect.height()) / 2;
    if (point.x() >= rect.left() + r && point.x() <= rect.right() - r)
        return true;
    const QPointF leftCentre(rect.left() + r, rect.center().y());
    const QPointF rightCentre(rect.right() - r, rect.center().y());
    const auto within = [&](QPointF c) { return std::hypot(point.x() - c.x(), point.y() - c.y()) <= r; };
    return within(leftCentre) || within(rightCentre);
}

// Centres the poof window on the pill and keeps it 4 points from the sides of the screen. The
// right limit is applied last, so on a screen too narrow for both it wins over the left one.
QRect OverlayWindow::poofFrame(const QRectF& pill, const QRect& screen)
{
    const QPointF c = pill.center();
    double x = c.x() - poofSize.width() / 2.0;
    x = std::max(x, screen.x() + 4.0);
    x = std::min(x, screen.x() + screen.width() - poofSize.width() - 4.0);
    double y = c.y() - poofSize.height() / 2.0;
    // Kept 4 points above the bottom of the screen; no limit at the top.
    y = std::min(y, screen.y() + screen.height() - poofSize.height() - 4.0);
    return QRect(qRound(x), qRound(y), poofSize.width(), poofSize.height());
}

ScreenEdgeReservation::TopStrip OverlayWindow::topStripFor(const QRect& available, QSize window)
{
    ScreenEdgeReservation::TopStrip strip;
    strip.area = available;
    const QPoint position = topCenterPosition(available, window);
    // The pill is centred in its window.
    const double foot = position.y() + (window.height() + OverlayPillView::lockedExpandedHeight) / 2.0;
    // The foot is that of the pill at its locked expanded height, whatever its state, so the strip
    // stays the same while the pill grows and shrinks. Rounding up covers a last fraction of a
    // pixel.
    strip.height = static_cast<int>(std::ceil(foot)) - available.y();
    strip.left = position.x();
    // The right edge is inclusive: a window 300 wide at x = 810 ends at 1109.
    strip.right = position.x() + window.width() - 1;
    return strip;
}

// The view's coordinates start at the window's top left corner, so adding the host's position
// gives screen coordinates.
QRectF OverlayWindow::pillRectOnScreen() const
{
    return view_->pillRect().translated(services_.host->frame().topLeft());
}

std::optional<QRect> OverlayWindow::placementArea() const
{
    const std::optional<QRect> screen = services_.host->screenAvailableGeometry();
    // Placed by the area the desktop reports with the strip in it, the pill would move down
    // under its own strip each time.
    if (!screen || !services_.topStrip)
        return screen;
    return services_.topStrip->withoutOwnStrip(*screen);
}

// Does nothing without a screen area. The host moves first, because the mouse region sync and the
// published frame below read its position.
void OverlayWindow::positionAtTopCenter()
{
    const std::optional<QRect> area = placementArea();
    if (!area)
        return;
    services_.host->setPosition(topCenterPosition(*area));
    syncTopStrip(area);
    syncIdleHitPolicy(QStringLiteral("position"));
    publishPillFrame();
}

// Reserves, keeps or gives back the strip at the top of the screen. Callers that have just placed
// the pill pass the area; those that only show or hide it pass none, which leaves an existing
// reservation as it is.
void OverlayWindow::syncTopStrip(std::optional<QRect> area)
{
    ScreenEdgeReservation* strip = services_.topStrip;
    if (!strip)
        return;
    // A pill that hid for inactivity gives the screen back whole, until it shows again.
    if (closed_ || idleHiddenDueToInactivity_) {
        strip->release();
        return;
    }
    // Kept where it is while nothing placed the pill anew.
    if (!area && strip->reserved())
        return;
    if (!area)
        area = placementArea();
    if (!area) {
        strip->release();
        return;
    }
    strip->reserveTop(topStripFor(*area));
}

// The layout of the top surfaces learns at once whether the pill shows: a pill shown again without a
// frame drawn yet, or one hidden, would otherwise keep its old place there.
void OverlayWindow::orderHostFront()
{
    // The host must change first: `publishPillFrame` asks it whether it is visible.
    services_.host->orderFront();
    syncTopStrip();
    publishPillFrame();
}

void OverlayWindow::orderHostOut()
{
    services_.host->orderOut();
    syncTopStrip();
    publishPillFrame();
}

// --- States ------------------------------------------------------------------------------------

void OverlayWindow::setState(State state)
{
    // Off the main thread the change is only posted, so the caller may go on before the pill has
    // changed.
    if (!runInlineOrPost([this, state] { setStateOnMain(state); }))
        return;
    setStateOnMain(state);
}

// A repeated state returns before anything else, so it neither restarts the stuck-state guard nor
// ends a running hint.
void OverlayWindow::setStateOnMain(OverlayState state)
{
    if (state == currentState_)
        return;
    // A change from elsewhere ends a running hint, so its timer cannot later reset the new state
    // to mini; a change the hint itself makes must not.
    if (!isApplyingDetachedHintState_ && hintPillHideWorkItem_.isValid())
        hideHintPill();

    // Only listening to processing waits for the border dissolve; locked to processing goes
    // straight through below. `currentState_` stays listening until the delay is over, so a second
    // request in that time lands here again and is ignored.
    if (currentState_ == OverlayState::listening && state == OverlayState::processing) {
        if (pendingProcessingTransition_) {
            overlayLog().text(QStringLiteral("Ignoring duplicate listening->processing transition"));
            return;
        }
        pendingProcessingTransition_ = true;
        const quint64 token = ++processingTransitionToken_;
        // Remembers which hint asked for the switch, so that `hintPillExpired` can take back its
        // own switch and no other.
        pendingTransitionHintToken_ = isApplyingDetachedHintState_ ? std::optional<quint64>(hintPillLifecycleToken_)
                                                                    : std::nullopt;
        overlayLog().text(QStringLiteral("State -> processing (with %1s border dissolve animation)")
                              .arg(processingTransitionDelay, 0, 'f', 1));
        if (services_.useSeparatePoofWindow)
            startPoofBehindPill(processingTransitionDelay);
        view_->startBorderDissolveAnimation();
        // The timer's handle is not kept, so it cannot be cancelled; raising the token makes it do
        // nothing instead.
        after(processingTransitionDelay, [this, token, state] { completeDelayedProcessingTransition(token, state); });
        return;
    }

    // A state that arrives during the dissolve replaces the pending switch: the old target must
    // not land on top of it.
    cancelDelayedProcessingTransition();
    currentState_ = state;
    overlayLog().text(QStringLiteral("State -> ") + toString(state));
    // An active pill must not vanish for inactivity, and one already hidden that way counts as
    // present again before it is ordered front.
    if (!OverlayStates::isResting(state)) {
        restoreFromIdleAutoHideIfNeeded(QStringLiteral("state:") + toString(state));
        cancelIdleAutoHide();
    }
    // Only loading and processing are guarded against lasting forever; entering any other state
    // takes the guard off.
    if (state == OverlayState::loading || state == OverlayState::processing)
        restartStuckStateGuard();
    else
        cancelStuckStateGuard();
    applyState(state);
}

// Raises the token so the switch's timer finds itself stale, and stops the poof that went with it.
// Ordinary state changes come through here too, so a confirmation poof in its own window also ends
// with the next one.
void OverlayWindow::cancelDelayedProcessingTransition()
{
    pendingProcessingTransition_ = false;
    pendingTransitionHintToken_.reset();
    ++processingTransitionToken_;
    stopPoof();
}

// Three things must still hold: a switch is pending, this timer is the latest one, and the pill is
// still listening. This path skips `applyState`, so the pill is neither moved nor ordered front
// again, and the guard and the mouse region have to be handled here.
void OverlayWindow::completeDelayedProcessingTransition(quint64 token, OverlayState target)
{
    if (!pendingProcessingTransition_ || token != processingTransitionToken_ || currentState_ != OverlayState::listening)
        return;
    overlayLog().text(QStringLiteral("Border dissolve complete - now switching to processing state"));
    currentState_ = target;
    pendingProcessingTransition_ = false;
    pendingTransitionHintToken_.reset();
    view_->updateState(target);
    stopPoof();
    // Processing reached on release is guarded like any other: a pill left there returns to mini.
    restartStuckStateGuard();
    syncIdleHitPolicy(QStringLiteral("delayedState:") + toString(target));
}

// Carries the new state to the view and the host window. The view is told before the window is
// shown, since the mouse region and the published frame are worked out from its pill size.
void OverlayWindow::applyState(OverlayState state)
{
    // The shake moves the host window, so leaving the error state ends it and puts the window back
    // before the new look is set.
    if (state != OverlayState::error)
        stopShake();
    view_->updateState(state);
    if (OverlayStates::isRecording(state))
        view_->snapActiveGeometryForFirstVisibleFrameIfNeeded();
    syncIdleHitPolicy(QStringLiteral("trackingArea"));
    if (!pendingProcessingTransition_
        && (state == OverlayState::listening || state == OverlayState::idle || state == OverlayState::mini))
        positionAtTopCenter();
    // A hidden pill still follows its state in `currentState_` and the view, but stays off the
    // screen.
    if (aiPresentationHidden_) {
        view_->quiesceForHiddenPresentation();
        orderHostOut();
    } else {
        orderHostFront();
        if (OverlayStates::isRecording(state)) {
            // Draws the recording look now rather than with the next update, so the latency marks
            // come after it.
            services_.host->displayNow();
            logLatencyMarks(state);
        }
    }
    if (state == OverlayState::error)
        startShake();
    if (OverlayStates::isResting(state))
        scheduleIdleAutoHideIfNeeded(QStringLiteral("state:") + toString(state));
    else
        cancelIdleAutoHide();
    syncIdleHitPolicy(QStringLiteral("state:") + toString(state));
}

void OverlayWindow::logLatencyMarks(OverlayState state)
{
    // Without a log service nothing happens; without a token source the marks are still logged,
    // just with no token.
    if (!services_.logLatencyMark)
        return;
    const std::optional<QUuid> token = services_.currentLatencyToken ? services_.currentLatencyToken() : std::nullopt;
    const QMap<QString, QString> details{{QStringLiteral("state"), toString(state)}};
    services_.logLatencyMark(QStringLiteral("overlay_order_front"), token, details);
    services_.logLatencyMark(QStringLiteral("overlay_first_frame_flushed"), token, details);
}

// Restarting gives a new loading or processing state the full time, even if the one before it had
// almost used up its own.
void OverlayWindow::restartStuckStateGuard()
{
    stuckStateTimer_.cancel();
    stuckStateTimer_ = after(maxActiveStateDuration, [this] { stuckStateGuardFired(); });
}

void OverlayWindow::cancelStuckStateGuard()
{
    stuckStateTimer_.cancel();
    stuckStateTimer_ = {};
}

// The handle is emptied first, so `pendingWorkCount` no longer counts a timer that has fired. The
// state is checked once more, so a pill that has moved on is left alone; otherwise the reset takes
// a preview card away as well.
void OverlayWindow::stuckStateGuardFired()
{
    stuckStateTimer_ = {};
    if (currentState_ != OverlayState::processing && currentState_ != OverlayState::loading)
        return;
    overlayLog(QStringLiteral("⚠️"), LogLevel::Warning)
        .text(QStringLiteral("Stuck state safety: auto-resetting from %1 after %2s")
                  .arg(toString(currentState_))
                  .arg(static_cast<int>(maxActiveStateDuration)));
    overlayLog(QStringLiteral("💡")).text(QStringLiteral("If you're processing long audio, consider increasing maxActiveStateDuration"));
    resetToMiniOnMain(false);
}

void OverlayWindow::startShake()
{
    shakePhase_ = 0;
    shakeTimer_.start(1.0 / 60.0, [this] { shakeTick(); });
}

// A sideways swing that dies away. The phase grows by 0.5 a frame and the shake ends once it
// passes 15, so after 31 frames, about half a second. At the first step the phase is 0.5 and the
// offset sin(1) * 4 * exp(-0.05), about 3.2 points, which moves the window by 3 pixels.
void OverlayWindow::shakeTick()
{
    shakePhase_ += 0.5;
    shakeOffset_ = std::sin(2 * shakePhase_) * 4 * std::exp(-shakePhase_ / 10);
    const QRect frame = services_.host->frame();
    services_.host->setPosition(QPoint(qRound(frame.x() + shakeOffset_), frame.y()));
    if (shakePhase_ > 15)
        stopShake();
}

// Placing the window anew undoes the steps of the shake. It happens only if a shake ran, so that
// ordinary state changes do not move the window through here.
void OverlayWindow::stopShake()
{
    const bool wasShaking = shakeTimer_.isActive() || shakePhase_ != 0;
    shakeTimer_.stop();
    shakeOffset_ = 0;
    shakePhase_ = 0;
    if (wasShaking)
        positionAtTopCenter();
}

// Shows the idle look from 0.3 s to 0.9 s after creation, then the mini look again. Only the view
// changes; `currentState_` stays mini, which is why both steps can test for it.
void OverlayWindow::runLaunchPulse()
{
    // Only a pill still resting pulses: a recording started meanwhile keeps its look.
    after(0.3, [this] {
        if (currentState_ == OverlayState::mini)
            view_->updateState(OverlayState::idle);
    });
    after(0.9, [this] {
        if (currentState_ == OverlayState::mini)
            view_->updateState(OverlayState::mini);
    });
}

// --- Reset, lock, hand-over --------------------------------------------------------------------

void OverlayWindow::resetToMini(bool preservingNodePreview)
{
    if (!runInlineOrPost([this, preservingNodePreview] { resetToMiniOnMain(preservingNodePreview); }))
        return;
    resetToMiniOnMain(preservingNodePreview);
}

void OverlayWindow::resetToMiniOnMain(bool preservingNodePreview)
{
    // Makes lock requests from before this reset stale.
    ++overlaySessionToken_;
    overlayLog(QStringLiteral("🔁")).text(QStringLiteral("overlaySessionToken=%1 (resetToMini)").arg(overlaySessionToken_));
    cancelDelayedProcessingTransition();
    // Set directly rather than through `setStateOnMain`, which would return early and skip the
    // reset if the pill were already mini.
    currentState_ = OverlayState::mini;
    // Cleared before the pill is placed and shown below, since `syncTopStrip` would otherwise give
    // the strip back as for a hidden pill.
    idleHiddenDueToInactivity_ = false;
    isHovered_ = false;
    stopShake();
    cancelStuckStateGuard();
    // A notice outlives the reset that ends its dictation a moment later (the virtual-input notice
    // comes with the release): it keeps its own time instead of flashing for a fraction of it.
    const std::optional<QString> toast = view_->toastText();
    const double toastLeft = view_->toastRemainingSeconds();
    view_->forceReset();
    if (toast && toastLeft > 0)
        view_->resumeToast(*toast, toastLeft);
    view_->clearTranslationTargetPicker();
    view_->setModeBadge(std::nullopt, std::nullopt);
    NodePreviewPanel* panel = services_.previewPanel.get();
    // The card's frame is worked out from the pill window's, so it is placed again after that
    // window may have moved.
    if (preservingNodePreview && panel && panel->isVisible()) {
        placeNodePreview();
        positionAtTopCenter();
        placeNodePreview();
    } else {
        hideNodePreview();
        positionAtTopCenter();
    }
    if (aiPresentationHidden_)
        orderHostOut();
    else
        orderHostFront();
    services_.host->displayNow();
    syncIdleHitPolicy(QStringLiteral("resetToMini"));
    scheduleIdleAutoHideIfNeeded(QStringLiteral("resetToMini"));
    // The pill is mini now, but the input focus noted earlier may still hold: if it does, this
    // moves the pill on to idle.
    setPassiveInputFocusActive(passiveInputFocusActive_, QStringLiteral("resetToMini"));
    overlayLog().text(QStringLiteral("Force reset to mini"));
}

void OverlayWindow::setLockedMode(bool locked)
{
    if (!locked) {
        enqueue([this] { applyLockedMode(false, std::nullopt); });
        return;
    }
    // The request remembers the reset count it saw: a reset in between makes it stale.
    const quint64 requested = overlaySessionToken_;
    enqueue([this, requested] { applyLockedMode(true, requested); });
}

// Unlocking carries no token and reaches the view in every state, while locking is refused when
// stale or outside a recording. A lock requested at token 7 is dropped if a reset has raised the
// token to 8 before the queued work runs.
void OverlayWindow::applyLockedMode(bool locked, std::optional<quint64> requestedToken)
{
    if (locked) {
        if (requestedToken && *requestedToken != overlaySessionToken_) {
            overlayLog(QStringLiteral("🧯"))
                .text(QStringLiteral("Ignoring stale lock request (token %1 != current %2)").arg(*requestedToken).arg(overlaySessionToken_));
            return;
        }
        if (!OverlayStates::isRecording(currentState_)) {
            overlayLog(QStringLiteral("🧯"))
                .text(QStringLiteral("Ignoring lock request outside recording state (state=%1)").arg(toString(currentState_)));
            return;
        }
        view_->setLockedMode(true);
        view_->setHovered(isHovered_);
        // Locked is entered here without `setStateOnMain`, so on the way from listening the window
        // is neither placed again nor reordered.
        if (currentState_ != OverlayState::locked) {
            currentState_ = OverlayState::locked;
            syncIdleHitPolicy(QStringLiteral("trackingArea"));
            syncIdleHitPolicy(QStringLiteral("lockedMode:lock"));
        }
        return;
    }
    view_->setLockedMode(false);
    view_->setHovered(isHovered_);
    // Only a locked pill goes back to listening. In another state the view's flag is cleared but
    // the state stays, so a late unlock cannot bring back a recording that has ended.
    if (currentState_ == OverlayState::locked) {
        currentState_ = OverlayState::listening;
        syncIdleHitPolicy(QStringLiteral("trackingArea"));
        syncIdleHitPolicy(QStringLiteral("lockedMode:unlock"));
    }
}

void OverlayWindow::setAIPresentationHidden(bool hidden)
{
    if (!runInlineOrPost([this, hidden] { setAIPresentationHiddenOnMain(hidden); }))
        return;
    setAIPresentationHiddenOnMain(hidden);
}

// Hiding ends the idle timer, the card and the hint but keeps `currentState_`, and states set
// while hidden are still followed. The region sync then gives the host an empty mouse region.
void OverlayWindow::setAIPresentationHiddenOnMain(bool hidden)
{
    if (hidden == aiPresentationHidden_)
        return;
    LogLine(QStringLiteral("[Ploxen][AI_UI]"), QStringLiteral("🧭")).text(QStringLiteral("overlayHidden=%1").arg(hidden ? 1 : 0));
    aiPresentationHidden_ = hidden;
    if (hidden) {
        cancelIdleAutoHide();
        hideNodePreview();
        hideHintPill();
        view_->quiesceForHiddenPresentation();
        orderHostOut();
        syncIdleHitPolicy(QStringLiteral("aiHidden"));
        return;
    }
    // Shown again: placed, but not ordered front until the next state or reset.
    positionAtTopCenter();
    syncIdleHitPolicy(QStringLiteral("aiShown"));
}

void OverlayWindow::close()
{
    hideNodePreview();
    hideHintPill();
    cancelIdleAutoHide();
    cancelStuckStateGuard();
    stopShake();
    view_->quiesceForHiddenPresentation();
    // Set before the window is ordered out, because `syncTopStrip` reads it there to give the
    // strip back.
    closed_ = true;
    orderHostOut();
}

// --- Texts, toasts, badges ---------------------------------------------------------------------

void OverlayWindow::setAudioLevel(float level)
{
    enqueue([this, level] { view_->setAudioLevel(level); });
}

void OverlayWindow::setTranscribedText(const QString& text)
{
    enqueue([this, text] { view_->setTranscribedText(text, false, 1); });
}

void OverlayWindow::setPartialText(const QString& text, float progress)
{
    // Blank partial text still goes to the view but is not reported as a visible token.
    enqueue([this, text, progress] {
        if (!text.trimmed().isEmpty() && services_.noteFirstTokenVisible)
            services_.noteFirstTokenVisible();
        view_->setTranscribedText(text, true, progress);
    });
}

void OverlayWindow::clearPartialText()
{
    enqueue([this] { view_->setTranscribedText(QString(), false, 0); });
}

void OverlayWindow::setProcessingStatus(const QString& text)
{
    // The hidden flag is read when the queued work runs, not when the call is made, so a text
    // asked for just before hiding is dropped.
    enqueue([this, text] {
        if (!aiPresentationHidden_)
            view_->setProcessingStatus(text);
    });
}

void OverlayWindow::setSuccessStatus(const QString& text)
{
    enqueue([this, text] {
        if (!aiPresentationHidden_)
            view_->setSuccessStatus(text);
    });
}

void OverlayWindow::announce(const QString& words)
{
    view_->announce(words);
}

void OverlayWindow::setListeningHint(const QString& hint)
{
    enqueue([this, hint] { view_->setListeningHint(hint); });
}

void OverlayWindow::showAutoLockHint()
{
    enqueue([this] { view_->showAutoLockHint(); });
}

void OverlayWindow::showToast(const QString& text, std::optional<double> durationSeconds)
{
    const double duration = durationSeconds.value_or(OverlayPillView::defaultToastDuration);
    enqueue([this, text, duration] {
        if (!aiPresentationHidden_)
            view_->showToast(text, duration);
    });
}

void OverlayWindow::dismissToast()
{
    enqueue([this] { view_->dismissToast(); });
}

void OverlayWindow::setModeBadge(const QString& text, const std::optional<QImage>& icon)
{
    enqueue([this, text, icon] { view_->setModeBadge(text, icon); });
}

void OverlayWindow::clearModeBadge()
{
    enqueue([this] { view_->setModeBadge(std::nullopt, std::nullopt); });
}

void OverlayWindow::setTranslationTargetPicker(const QList<TranslationTargetLanguage>& targets, const QString& selectedCode,
                                               std::function<void(const QString&)> onSelect)
{
    view_->configureTranslationTargetPicker(targets, selectedCode, std::move(onSelect));
}

void OverlayWindow::clearTranslationTargetPicker()
{
    view_->clearTranslationTargetPicker();
}

void OverlayWindow::showProcessingPill(const QString& text)
{
    if (services_.willShowProcessingPill)
        services_.willShowProcessingPill();
    // On the main thread the visibility and state calls below act at once, while the others are
    // queued. The presentation must be shown again before the status is set, since
    // `setProcessingStatus` drops its text while it is hidden.
    resetTransientHintSurfaces(false, true);
    setDetachedProcessingPillEnabled(false);
    setAIPresentationHidden(false);
    setState(OverlayState::processing);
    setProcessingStatus(text);
}

bool OverlayWindow::canPresentStartupWarmupStatus() const
{
    // Without the service the answer is no.
    return services_.canPresentStartupWarmupStatus ? services_.canPresentStartupWarmupStatus() : false;
}

void OverlayWindow::completeStartupWarmupStatusFlow(bool showReadyState)
{
    if (services_.completeStartupWarmupStatusFlow)
        services_.completeStartupWarmupStatusFlow(showReadyState);
}

void OverlayWindow::cancelStartupWarmupStatusFlow(const QString& reason)
{
    if (services_.cancelStartupWarmupStatusFlow)
        services_.cancelStartupWarmupStatusFlow(reason);
}

// --- Hint pill ---------------------------------------------------------------------------------

void OverlayWindow::showDetachedStatusPill(const QString& text, OverlayHintPillStyle style, double durationSeconds)
{
    enqueue([this, text, style, durationSeconds] { applyDetachedStatusPill(text, style, durationSeconds); });
}

// Borrows the pill's own states to show a message for a while. A hidden presentation or an empty
// display text returns early and leaves a hint already running untouched.
void OverlayWindow::applyDetachedStatusPill(const QString& text, OverlayHintPillStyle style, double duration)
{
    if (aiPresentationHidden_)
        return;
    const QString display = OverlayHintPillContent::displayText(text, style);
    if (display.isEmpty())
        return;
    // Raised before the state changes, so the timer of an earlier hint no longer matches and
    // `setStateOnMain` ties a delayed switch to this hint, not the one before.
    const quint64 token = ++hintPillLifecycleToken_;
    view_->setLockedMode(false);
    view_->setModeBadgeSuppressed(true);
    hintPillHideWorkItem_.cancel();
    hintPillHideWorkItem_ = {};

    // Tells `setStateOnMain` that the hint makes this change, so it records the hint's token with
    // a delayed switch. It must be cleared right after the call, or later changes would count as
    // the hint's.
    isApplyingDetachedHintState_ = true;
    OverlayState aimed = OverlayState::processing;
    switch (style) {
    case OverlayHintPillStyle::processing:
    case OverlayHintPillStyle::notice:
        view_->setProcessingStatus(display);
        aimed = OverlayState::processing;
        break;
    case OverlayHintPillStyle::success:
        view_->setSuccessStatus(display);
        aimed = OverlayState::success;
        break;
    case OverlayHintPillStyle::failure:
        aimed = OverlayState::error;
        break;
    }
    setStateOnMain(aimed);
    isApplyingDetachedHintState_ = false;
    // Entering the hint's look resets the badge suppression for that look; the hint keeps it.
    view_->setModeBadgeSuppressed(true);
    services_.host->displayNow();
    // A duration of 0 or less still shows the hint for 0.1 s.
    hintPillHideWorkItem_ = after(std::max(duration, 0.1), [this, token, aimed, style] { hintPillExpired(token, aimed, style); });
}

// Ends a hint whose time is up, unless a newer hint or `hideHintPill` has raised the token since.
void OverlayWindow::hintPillExpired(quint64 token, OverlayState aimed, OverlayHintPillStyle style)
{
    if (token != hintPillLifecycleToken_)
        return;
    hintPillHideWorkItem_ = {};
    // The hint's words are replaced in the view, so the next success or processing look does not
    // show them.
    if (style == OverlayHintPillStyle::success)
        view_->setSuccessStatus(OverlayPillView::defaultSuccessStatus);
    else
        view_->setProcessingStatus(QString());
    // A hint that borrowed a recording pill gives it back as it was: its delayed switch to
    // processing must not land after it ended, or the pill would show processing mid-recording.
    if (pendingProcessingTransition_ && pendingTransitionHintToken_ == token) {
        // `currentState_` stayed listening through the delay, so telling the view that state again
        // is enough.
        cancelDelayedProcessingTransition();
        view_->updateState(currentState_);
    }
    // Resets only a pill that reached the hint's state. A processing hint whose switch was still
    // pending leaves `currentState_` at listening, so the recording goes on.
    if (currentState_ == aimed)
        resetToMiniOnMain(false);
    restoreModeBadgeSuppressionForState();
    services_.host->displayNow();
}

void OverlayWindow::restoreModeBadgeSuppressionForState()
{
    view_->setModeBadgeSuppressed(false);
}

// Ends the hint's timer and badge suppression without touching the state: a pill already in the
// hint's state stays there until something else changes it.
void OverlayWindow::hideHintPill()
{
    hintPillHideWorkItem_.cancel();
    hintPillHideWorkItem_ = {};
    ++hintPillLifecycleToken_;
    restoreModeBadgeSuppressionForState();
}

void OverlayWindow::dismissHintPill(bool)
{
    enqueue([this] { hideHintPill(); });
}

void OverlayWindow::resetTransientHintSurfaces(bool, bool clearModeBadge)
{
    enqueue([this, clearModeBadge] {
        if (clearModeBadge)
            view_->setModeBadge(std::nullopt, std::nullopt);
        restoreModeBadgeSuppressionForState();
        hideHintPill();
        services_.host->displayNow();
    });
}

void OverlayWindow::setDetachedProcessingPillEnabled(bool enabled)
{
    enqueue([this, enabled] {
        usesDetachedProcessingPill_ = enabled;
        view_->setUsesDetachedProcessingPill(enabled);
        if (!enabled)
            hideHintPill();
    });
}

// A non-empty detail replaces the standard text. A missing microphone uses the failure style,
// which sends the pill to the error state and so shakes it; the other issues use the notice style
// and the processing look.
void OverlayWindow::showPermissionHint(PermissionIssueKind issue, const std::optional<QString>& detail)
{
    const QString text = detail && !detail->isEmpty() ? *detail : hintText(issue);
    const OverlayHintPillStyle style =
        issue == PermissionIssueKind::microphoneMissing ? OverlayHintPillStyle::failure : OverlayHintPillStyle::notice;
    enqueue([this, text, style] { applyDetachedStatusPill(text, style, permissionHintDuration); });
}

void OverlayWindow::showHotkeyPermissionMissingToast()
{
    showPermissionHint(PermissionIssueKind::accessibilityMissing, std::nullopt);
}

// --- Pointer, hover, idle presence -------------------------------------------------------------

QRegion OverlayWindow::inputRegion() const
{
    const QRectF pill = view_->pillRect().adjusted(-idleHitPadding, -idleHitPadding, idleHitPadding, idleHitPadding);
    return capsuleRegion(pill);
}

// Runs with each redraw request, so the region is sent only when it has changed. While the
// presentation is hidden it leaves the empty region set by `syncIdleHitPolicy` alone.
void OverlayWindow::refreshInputRegion()
{
    if (aiPresentationHidden_ || interactionMode_ != InteractionMode::pillOnlyInteractive)
        return;
    const QRegion region = inputRegion();
    if (inputRegionApplied_ && region == appliedInputRegion_)
        return;
    appliedInputRegion_ = region;
    inputRegionApplied_ = true;
    services_.host->setInputRegion(region);
}

// Works out afresh whether the pointer is over the pill and which part of the window takes the
// mouse. It asks the host for the cursor, since the pill can move or change size under a pointer
// that stands still. `reason` is used only for the log.
void OverlayWindow::syncIdleHitPolicy(const QString& reason)
{
    if (aiPresentationHidden_) {
        interactionMode_ = InteractionMode::pillOnlyInteractive;
        if (!inputRegionApplied_ || !appliedInputRegion_.isEmpty()) {
            appliedInputRegion_ = QRegion();
            inputRegionApplied_ = true;
            services_.host->setInputRegion(QRegion());
        }
        return;
    }
    // The locked pill opens only under the pointer itself (its stop button sits at the edge).
    const bool locked = view_->isInLockedMode() || currentState_ == OverlayState::locked;
    const double margin = locked ? 0 : idleHitPadding;
    const QRectF pill = pillRectOnScreen().adjusted(-margin, -margin, margin, margin);
    const bool inside = capsuleContains(services_.host->cursorPosition(), pill);
    if (inside != isHovered_) {
        isHovered_ = inside;
        view_->setHovered(inside);
    }
    // The window takes the mouse over the pill and 4 points around it, and passes it through
    // everywhere else, through its input region rather than a watch on every pointer move.
    const QRegion region = inputRegion();
    // An unchanged region ends here, after the hover was updated, so repeated calls neither reach
    // the host nor fill the log.
    if (interactionMode_ == InteractionMode::pillOnlyInteractive && inputRegionApplied_ && region == appliedInputRegion_)
        return;
    interactionMode_ = InteractionMode::pillOnlyInteractive;
    appliedInputRegion_ = region;
    inputRegionApplied_ = true;
    services_.host->setInputRegion(region);
    overlayLog(QStringLiteral("🧭"))
        .text(QStringLiteral("idle hit policy=%1 reason=%2")
                  .arg(inside ? QStringLiteral("interactive") : QStringLiteral("passThrough"), reason));
}

// Hover matters in the resting and locked states only, so the event is ignored in the others, and
// also when the point lies outside the capsule. Entering a resting pill starts its idle time
// afresh; a locked one has no idle timer to restart.
void OverlayWindow::handleMouseEntered(QPointF global)
{
    const bool locked = view_->isInLockedMode() || currentState_ == OverlayState::locked;
    if (!OverlayStates::isResting(currentState_) && !locked)
        return;
    const double margin = locked ? 0 : idleHitPadding;
    if (!capsuleContains(global, pillRectOnScreen().adjusted(-margin, -margin, margin, margin)))
        return;
    overlayLog(QStringLiteral("🖱️")).text(QStringLiteral("Mouse entered"));
    restoreFromIdleAutoHideIfNeeded(QStringLiteral("mouseEntered"));
    const bool wasHovered = isHovered_;
    isHovered_ = true;
    view_->setHovered(true);
    if (!wasHovered && hoverPopArmed_) {
        hoverPopArmed_ = false;
        lastHoverPopAt_ = scheduler_.clock().now();
    }
    scheduleIdleAutoHideIfNeeded(QStringLiteral("mouseEntered"));
    syncIdleHitPolicy(QStringLiteral("mouseEntered"));
}

// An exit reported while the point is still inside the capsule is ignored, so the hover does not
// drop while the pointer is on the pill.
void OverlayWindow::handleMouseExited(QPointF global)
{
    const bool locked = view_->isInLockedMode() || currentState_ == OverlayState::locked;
    if (!OverlayStates::isResting(currentState_) && !locked)
        return;
    const double margin = locked ? 0 : idleHitPadding;
    if (capsuleContains(global, pillRectOnScreen().adjusted(-margin, -margin, margin, margin)))
        return;
    isHovered_ = false;
    view_->setHovered(false);
    hoverPopArmed_ = true;
    syncIdleHitPolicy(QStringLiteral("mouseExited"));
}

// Needed for the locked pill alone: the mouse region is padded but its hover has no margin, so the
// pointer can enter the window beside the pill and only then cross its true edge. Moves catch that
// crossing in both directions.
void OverlayWindow::handleMouseMoved(QPointF viewPoint)
{
    const bool locked = view_->isInLockedMode() || currentState_ == OverlayState::locked;
    if (!locked)
        return;
    const bool inside = capsuleContains(viewPoint, view_->pillRect());
    if (inside == isHovered_)
        return;
    isHovered_ = inside;
    view_->setHovered(inside);
    syncIdleHitPolicy(QStringLiteral("mouseMoved"));
}

// Tries the targets in order: the translation picker, the padded capsule, the locked pill's
// buttons, and last a plain click. The picker comes first so that it answers even where it lies
// outside the capsule.
void OverlayWindow::handleMouseDown(QPointF viewPoint)
{
    if (view_->translationTargetPickerContains(viewPoint)) {
        QList<OverlayWindowHost::MenuItem> items;
        for (const auto& item : view_->translationTargetMenu())
            items.append({item.code, item.title, item.checked});
        const QPointF anchor = view_->translationTargetMenuAnchor().value_or(viewPoint);
        std::weak_ptr<int> alive = lifetime_;
        // The anchor is in view coordinates, so the window's corner is added to place the menu on
        // the screen. The choice may come after this window is gone, hence the check in the
        // callback.
        services_.host->popUpMenu(items, (anchor + services_.host->frame().topLeft()).toPoint(),
                                  [this, alive](const QString& code) {
                                      if (!alive.expired())
                                          view_->selectTranslationTarget(code);
                                  });
        return;
    }
    const QRectF pill = view_->pillRect().adjusted(-idleHitPadding, -idleHitPadding, idleHitPadding, idleHitPadding);
    if (!capsuleContains(viewPoint, pill))
        return;
    restoreFromIdleAutoHideIfNeeded(QStringLiteral("mouseDown"));
    scheduleIdleAutoHideIfNeeded(QStringLiteral("mouseDown"));
    if (view_->isInLockedMode()) {
        // A click on the locked pill that hits no button does nothing; it must not fall through to
        // the plain click below.
        const auto action = view_->buttonAction(viewPoint);
        if (!action)
            return;
        overlayLog(QStringLiteral("🖱️")).text(QStringLiteral("Locked mode button clicked: ") + *action);
        const QString chosen = *action;
        enqueue([this, chosen] {
            if (chosen == QLatin1String("stop") && onStopRecording_)
                onStopRecording_();
        });
        return;
    }
    overlayLog(QStringLiteral("🖱️")).text(QStringLiteral("Mouse clicked - opening settings or locking"));
    // The handler is queued rather than called from inside the mouse event, and looked up when the
    // work runs.
    enqueue([this] {
        if (onClicked_)
            onClicked_();
    });
}

void OverlayWindow::handleApplicationActivityChanged(bool active)
{
    syncIdleHitPolicy(active ? QStringLiteral("didBecomeActive") : QStringLiteral("didResignActive"));
}

// Starts the idle time afresh for a resting pill that is not hidden. In other cases it returns
// before touching a timer already set, so a change to an active state has to call
// `cancelIdleAutoHide` itself.
void OverlayWindow::scheduleIdleAutoHideIfNeeded(const QString& reason)
{
    if (!OverlayStates::isResting(currentState_) || aiPresentationHidden_)
        return;
    cancelIdleAutoHide();
    const int setting = services_.idlePillAutoHideMinutes ? services_.idlePillAutoHideMinutes() : 5;
    // At least 2 minutes: a setting of 0 or 1 still gives 120 s. Without the service the setting
    // is 5, which gives 300 s.
    const int minutes = std::max(2, setting);
    idleAutoHideWorkItem_ = after(minutes * 60.0, [this, minutes, reason] {
        idleAutoHideWorkItem_ = {};
        if (!OverlayStates::isResting(currentState_) || aiPresentationHidden_)
            return;
        // Set before the window is ordered out, so `syncTopStrip` gives the strip back instead of
        // keeping it.
        idleHiddenDueToInactivity_ = true;
        view_->quiesceForHiddenPresentation();
        orderHostOut();
        syncIdleHitPolicy(QStringLiteral("idleAutoHide"));
        overlayLog(QStringLiteral("💤")).text(QStringLiteral("Auto-hid idle pill after %1 min inactivity (%2)").arg(minutes).arg(reason));
    });
}

void OverlayWindow::cancelIdleAutoHide()
{
    idleAutoHideWorkItem_.cancel();
    idleAutoHideWorkItem_ = {};
}

// Undoes hiding for inactivity only; a pill hidden by `setAIPresentationHidden` stays hidden.
void OverlayWindow::restoreFromIdleAutoHideIfNeeded(const QString& reason)
{
    if (!idleHiddenDueToInactivity_ || aiPresentationHidden_)
        return;
    idleHiddenDueToInactivity_ = false;
    // On the way into an active state the pill is only marked present and its strip reserved
    // again; `applyState` orders the window front afterwards.
    if (!OverlayStates::isResting(currentState_)) {
        syncTopStrip();
        return;
    }
    orderHostFront();
    syncIdleHitPolicy(QStringLiteral("idleAutoShow:") + reason);
    overlayLog(QStringLiteral("👁️")).text(QStringLiteral("Restored idle pill visibility (%1)").arg(reason));
}

void OverlayWindow::setOnPassiveInputFocusChanged(std::function<void(bool)> handler)
{
    onPassiveInputFocusChanged_ = std::move(handler);
}

// Focus reports during a recording or another active state are dropped. A handler, once set,
// decides alone; without one the pill changes between mini and idle by itself.
void OverlayWindow::handleInputFocusReport(bool focused)
{
    if (!OverlayStates::isResting(currentState_))
        return;
    if (onPassiveInputFocusChanged_)
        onPassiveInputFocusChanged_(focused);
    else
        setPassiveInputFocusActive(focused, QStringLiteral("accessibilityFallback"));
}

// Maps input focus to the resting look: idle when active, mini when not. During an active state
// the wish is only remembered, and `resetToMiniOnMain` applies it when the pill comes to rest.
void OverlayWindow::setPassiveInputFocusActive(bool active, const QString& reason)
{
    const QString why = reason.isEmpty() ? QStringLiteral("unknown") : reason;
    const OverlayState aimed = active ? OverlayState::idle : OverlayState::mini;
    if (passiveInputFocusActive_ == active && currentState_ == aimed)
        return;
    passiveInputFocusActive_ = active;
    if (!OverlayStates::isResting(currentState_))
        return;
    // The look is already right and only the remembered flag changed, so the mouse region is all
    // that is synced.
    if (currentState_ == aimed) {
        syncIdleHitPolicy(QStringLiteral("passiveInput:") + why);
        return;
    }
    overlayLog().text(QStringLiteral("Passive input focus -> %1 (%2)").arg(active ? QStringLiteral("active") : QStringLiteral("inactive"), why));
    setStateOnMain(aimed);
}

// --- Release poof ------------------------------------------------------------------------------

void OverlayWindow::startPoofBehindPill(double duration)
{
    if (!services_.useSeparatePoofWindow)
        return;
    // Cuts off an earlier run, whose late completion would otherwise stop this one.
    const quint64 token = ++poofToken_;
    const QRectF pill = pillRectOnScreen();
    const QRect screen = services_.host->screenAvailableGeometry().value_or(services_.host->frame());
    OverlayWindowHost::PoofRun run;
    run.frame = poofFrame(pill, screen);
    // The poof window has its own coordinates: a pill at x = 900 in a poof window starting at 800
    // is passed on at x = 100.
    run.pillRect = pill.translated(-run.frame.topLeft());
    // A zero or negative duration becomes 0.05 s.
    run.duration = std::max(duration, 0.05);
    std::weak_ptr<int> alive = lifetime_;
    run.onComplete = [this, alive, token] {
        if (!alive.expired() && token == poofToken_)
            stopPoof();
    };
    services_.host->startPoof(std::move(run));
}

void OverlayWindow::stopPoof()
{
    if (!services_.useSeparatePoofWindow)
        return;
    // Raised before the host is told, so a completion that arrives while the host is stopping is
    // already stale and cannot call back in here.
    ++poofToken_;
    services_.host->stopPoof();
}

double OverlayWindow::releasePoofRemainingDuration() const
{
    // Answered on the main thread only: waiting there for the main thread from a caller it waits
    // on would never return.
    if (!isMainThread()) {
        overlayLog(QStringLiteral("⚠️"), LogLevel::Warning)
            .text(QStringLiteral("releasePoofRemainingDuration asked off the main thread; answering 0"));
        return 0;
    }
    return view_->releasePoofRemainingDuration();
}

// The duration reaches only the separate poof window; without one the view runs its own border
// dissolve, which is given none.
void OverlayWindow::triggerConfirmationPoof(std::optional<double> durationSeconds)
{
    const double duration = durationSeconds.value_or(defaultConfirmationPoofDuration);
    enqueue([this, duration] {
        if (PlatformVisuals::isTahoeOrLater())
            return;
        if (services_.useSeparatePoofWindow)
            startPoofBehindPill(duration);
        else
            view_->startBorderDissolveAnimation();
    });
}

// --- Note and reminder preview -----------------------------------------------------------------

QRectF OverlayWindow::nodePreviewFrame(QSizeF size) const
{
    // The card is centred on the pill sideways but hangs from the pill window's bottom edge, so
    // its own height does not move its top: a window ending at y = 150 puts it at y = 108.
    const QRectF pill = pillRectOnScreen();
    const QRect window = services_.host->frame();
    // Its top edge 42 points above the bottom of the pill window, just under the pill.
    return QRectF(pill.center().x() - size.width() / 2, window.y() + window.height() - 42, size.width(), size.height());
}

// With a layout the card goes where the layout puts it, not always where it would go by itself. A
// card 60 high asks for 70, and the extra 10 are taken off the answer again.
QRectF OverlayWindow::placedNodePreviewFrame()
{
    const QRectF own = nodePreviewFrame(NodePreviewPanel::cardPanelSize);
    if (!services_.topLayout)
        return own;
    // Its place reaches down over the way it slides in, so that the surface under it (a due
    // alert) is not covered while it slides.
    const QRectF placed = services_.topLayout->place(TopOfScreenLayout::Surface::previewCard, own.adjusted(0, 0, 0, kNodePreviewSlideInDistance));
    return placed.adjusted(0, 0, 0, -kNodePreviewSlideInDistance);
}

void OverlayWindow::releaseNodePreviewPlace()
{
    if (services_.topLayout)
        services_.topLayout->release(TopOfScreenLayout::Surface::previewCard);
}

// Tells the layout which part of the screen the pill takes. It must run after each move, show or
// hide of the window, since it reads the host's frame and visibility as they are now.
void OverlayWindow::publishPillFrame()
{
    if (!services_.topLayout)
        return;
    if (!services_.host->isVisible()) {
        services_.topLayout->setPillFrame(std::nullopt);
        return;
    }
    // The size the pill is heading for, so the others move once rather than with every frame.
    const QSizeF size = view_->targetSize();
    const QRect window = services_.host->frame();
    // The pill is centred in its view: a view 300 wide and a pill 100 wide leave 100 on each side.
    QRectF pill(window.x() + (OverlayPillView::viewWidth - size.width()) / 2,
                window.y() + (OverlayPillView::viewHeight - size.height()) / 2, size.width(), size.height());
    if (const std::optional<QRectF> badge = OverlayPillPainter::modeBadgeRect(*view_))
        pill = pill.united(badge->translated(window.topLeft()));
    // A pill shrinking still covers more than its new size: the others stay clear of what it covered
    // until it has shrunk, and then move up once.
    const QRectF now = view_->pillRect().translated(window.topLeft());
    const std::optional<QRectF> covered = services_.topLayout->pillFrame();
    // A pill going from 120 wide to 40 does not yet fit its target, so the frame published before
    // stays joined in with each call until the drawn pill is within half a point of the new size.
    if (covered && !pill.adjusted(-0.5, -0.5, 0.5, 0.5).contains(now))
        pill = pill.united(*covered);
    services_.topLayout->setPillFrame(pill);
}

void OverlayWindow::placeNodePreview()
{
    NodePreviewPanel* panel = services_.previewPanel.get();
    if (!panel)
        return;
    // A card sliding out finishes where it is; its completion orders it out.
    if (panel->isVisible() && !nodePreviewHideWorkItem_.isValid() && !nodePreviewHeldByPointer_)
        return;
    // Without a layout the card keeps the size it has, or takes the standard one if it has none
    // yet.
    const QRectF frame = services_.topLayout
                             ? placedNodePreviewFrame()
                             : nodePreviewFrame(panel->frame().size().isEmpty() ? NodePreviewPanel::cardPanelSize : panel->frame().size());
    // A card still fading in goes on to full opacity at its new place: stopped where it was, it
    // stayed clear, a black box without a compositor, until it slid out.
    if (panel->isVisible())
        panel->animateTo(frame, 1, kNodePreviewSlideInSeconds, CubicBezier{0.16, 1, 0.3, 1}, {});
    else
        panel->setFrame(frame, panel->opacity());
}

// Takes the card away at once, with no slide. Raising the generation makes a slide-out still under
// way find itself stale. Opacity goes back to 1 only after the panel is ordered out, so a
// half-faded card does not flash up.
void OverlayWindow::hideNodePreview()
{
    nodePreviewHideWorkItem_.cancel();
    nodePreviewHideWorkItem_ = {};
    nodePreviewHeldByPointer_ = false;
    ++nodePreviewGeneration_;
    releaseNodePreviewPlace();
    NodePreviewPanel* panel = services_.previewPanel.get();
    if (!panel)
        return;
    panel->orderOut();
    panel->setFrame(panel->frame(), 1);
    panel->setTakesClicks(false);
}

void OverlayWindow::showNotePreview(const QString& text, const std::optional<QUuid>& noteId,
                                    std::optional<double> durationSeconds, std::function<void()> onOpen)
{
    // Clickable only when there is a note to open and a way to open it.
    std::function<void()> tap = noteId && onOpen ? std::move(onOpen) : std::function<void()>();
    const double duration = durationSeconds.value_or(kDefaultNodePreviewSeconds);
    // The lambda holds a copy of `tap`, so when nothing was posted the original can still be moved
    // below.
    if (!runInlineOrPost([this, text, duration, tap] { showNodePreview(true, text, duration, tap); }))
        return;
    showNodePreview(true, text, duration, std::move(tap));
}

// Unlike a note, a reminder needs no id to be clickable; an `onOpen` is enough.
void OverlayWindow::showReminderPreview(const QString& text, std::optional<double> durationSeconds, std::function<void()> onOpen)
{
    const double duration = durationSeconds.value_or(kDefaultNodePreviewSeconds);
    if (!runInlineOrPost([this, text, duration, onOpen] { showNodePreview(false, text, duration, onOpen); }))
        return;
    showNodePreview(false, text, duration, std::move(onOpen));
}

int OverlayWindow::releaseHiddenCards()
{
    NodePreviewPanel* panel = services_.previewPanel.get();
    // A card still to slide out keeps its panel until a later rest.
    if (!panel || nodePreviewHideWorkItem_.isValid() || nodePreviewHeldByPointer_)
        return 0;
    return panel->releaseWhileHidden() ? 1 : 0;
}

// Shows a card, replacing one still up. A missing panel or blank text returns before anything is
// touched, so a card already showing keeps its time.
void OverlayWindow::showNodePreview(bool isNote, const QString& text, double duration, std::function<void()> onTap)
{
    NodePreviewPanel* panel = services_.previewPanel.get();
    const QString trimmed = text.trimmed();
    if (!panel || trimmed.isEmpty())
        return;
    nodePreviewHideWorkItem_.cancel();
    nodePreviewHideWorkItem_ = {};
    nodePreviewHeldByPointer_ = false;
    // Every show starts a new generation: a slide-out of an earlier card that is still running
    // must not take this one away when it completes.
    const quint64 generation = ++nodePreviewGeneration_;
    std::weak_ptr<int> alive = lifetime_;
    std::function<void()> action;
    if (onTap) {
        // The card is taken away before the handler runs, so it does not stay over what the
        // handler opens.
        action = [this, alive, onTap] {
            if (alive.expired())
                return;
            hideNodePreview();
            onTap();
        };
    }
    panel->setTakesClicks(static_cast<bool>(action));
    panel->setContent(isNote ? NodePreviewType::note : NodePreviewType::reminder, trimmed, std::move(action));
    const QRectF finalFrame = placedNodePreviewFrame();
    // Starts 10 points below its place and fully clear, then rises and fades in over 0.2 s.
    panel->setFrame(finalFrame.translated(0, kNodePreviewSlideInDistance), 0);
    panel->orderFront();
    panel->animateTo(finalFrame, 1, kNodePreviewSlideInSeconds, CubicBezier{0.16, 1, 0.3, 1}, {});
    nodePreviewHideWorkItem_ = after(std::max(duration, 0.1), [this, generation] {
        // Emptied first, because other methods read the card's phase from two values: a valid
        // timer or the held flag means it still stands, and neither of them on a visible card
        // means it is sliding out.
        nodePreviewHideWorkItem_ = {};
        NodePreviewPanel* panel = services_.previewPanel.get();
        if (!panel || generation != nodePreviewGeneration_)
            return;
        // A user reaching for "Open note" keeps the card: it goes once the pointer leaves it.
        if (panel->pointerInside()) {
            nodePreviewHeldByPointer_ = true;
            return;
        }
        slideOutNodePreview(generation);
    });
}

// Matters only for a card whose time ran out under the pointer; before that, entering and leaving
// change nothing.
void OverlayWindow::nodePreviewPointerChanged(bool inside)
{
    if (inside || !nodePreviewHeldByPointer_)
        return;
    nodePreviewHeldByPointer_ = false;
    slideOutNodePreview(nodePreviewGeneration_);
}

// Moves the card up 14 points while it fades out over 0.24 s. Its place in the layout is held
// until the end, so it is not given to another surface while the card can still be seen.
void OverlayWindow::slideOutNodePreview(quint64 generation)
{
    NodePreviewPanel* panel = services_.previewPanel.get();
    if (!panel || generation != nodePreviewGeneration_)
        return;
    const QRectF out = panel->frame().translated(0, -14);
    std::weak_ptr<int> alive = lifetime_;
    panel->animateTo(out, 0, kNodePreviewSlideOutSeconds, CubicBezier{0.4, 0, 0.2, 1}, [this, alive, generation] {
        if (alive.expired() || generation != nodePreviewGeneration_)
            return;
        releaseNodePreviewPlace();
        if (NodePreviewPanel* panel = services_.previewPanel.get())
            panel->orderOut();
    });
}

}  // namespace ploxen
