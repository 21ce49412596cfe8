/*
 * Runs the pill's entrance, idle teaser and expanded card as three animated amounts and blends
 * them into one frame for the view. Calls such as click() set targets and start a chain of
 * one-shot frame timers; frame() steps the amounts, emits changed() and rearms itself until
 * nothing moves. The teaser runs on its own timer, where a generation number retires older steps.
 * Delays go through after(), which drops callbacks once the object is gone.
 */
#include "ui/overlay/PillComponentPreviewState.h"

#include "platform/MainThread.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ploxen {

namespace {

double lerp(double from, double to, double amount)
{
    return from + (to - from) * amount;
}

}  // namespace

// --- PillComponentPreviewState ---------------------------------------------------------------

PillComponentPreviewState::PillComponentPreviewState(Scheduler& scheduler, QObject* parent)
    : QObject(parent)
    , scheduler_(scheduler)
{
    assertMainThread("PillComponentPreviewState");
}

PillComponentPreviewState::~PillComponentPreviewState()
{
    teaserTimer_.cancel();
    frameTimer_.cancel();
}

// Halfway through the entrance (p = 0.5) the collapsed pill is 61 wide, sits 4 lower and has scale
// 0.9875; the expanded frame ignores p.
PillComponentGeometry PillComponentPreviewState::geometry(bool expanded, bool teaserVisible, double p)
{
    if (expanded)
        return {expandedMinWidth, expandedHeight, 0, 1, 40};
    const double width = teaserVisible ? expandedMinWidth : lerp(collapsedStartWidth, collapsedReadyWidth, p);
    return {width, collapsedHeight, introRise * (1 - p), 0.975 + 0.025 * p, 26};
}

PillComponentGeometry PillComponentPreviewState::displayedGeometry() const
{
    // The collapsed frame with the teaser blended in, then the expanded one blended over it; at
    // rest this is exactly the settled geometry of the current state.
    const PillComponentGeometry collapsed = geometry(false, false, reveal_.value());
    const PillComponentGeometry open = geometry(true, true, 1);
    const double e = expanded_.value();
    // The clamp keeps the width between collapsed and expanded even if the teaser value leaves 0
    // to 1; with reveal 1 and teaser 0.5 this gives 74 + 218 * 0.5 = 183.
    const double width = lerp(collapsed.width, expandedMinWidth, std::clamp(teaser_.value(), 0.0, 1.0));
    return {lerp(width, open.width, e), lerp(collapsed.height, open.height, e),
            lerp(collapsed.offsetY, open.offsetY, e), lerp(collapsed.scale, open.scale, e),
            lerp(collapsed.cornerRadius, open.cornerRadius, e)};
}

TimerHandle PillComponentPreviewState::after(double seconds, std::function<void()> work)
{
    // Some callers drop the returned handle, so the destructor cannot cancel those timers; the
    // expired weak pointer stops them from touching a destroyed object.
    std::weak_ptr<int> alive = lifetime_;
    return scheduler_.schedule(secondsToDuration(seconds), [alive, work = std::move(work)] {
        if (!alive.expired())
            work();
    });
}

void PillComponentPreviewState::appear()
{
    reveal_.setImmediately(0);
    teaser_.setImmediately(0);
    isTeaserVisible_ = false;
    borderMotionPhase_ = -0.18;
    Q_EMIT changed();
    after(0.12, [this] {
        reveal_.springTo(1, 0.72, 0.84);
        startFrames();
    });
    scheduleIdleTeaser();
}

void PillComponentPreviewState::disappear()
{
    teaserTimer_.cancel();
    teaserTimer_ = {};
}

void PillComponentPreviewState::click()
{
    if (isExpanded_) {
        isExpanded_ = false;
        expanded_.springTo(0, 0.52, 0.82);
        startFrames();
        Q_EMIT changed();
        // Until this runs the teaser amount stays at 1, so the width holds at 292 while the height
        // already shrinks; only then does the pill narrow.
        after(0.06, [this] {
            isTeaserVisible_ = false;
            teaser_.easeInOutTo(0, 0.24);
            startFrames();
            Q_EMIT changed();
        });
        scheduleIdleTeaser();
        return;
    }
    // The width jumps to the expanded one at once; the running teaser task is left alone and
    // finds the pill expanded.
    isTeaserVisible_ = true;
    teaser_.setImmediately(1);
    isExpanded_ = true;
    expanded_.springTo(1, 0.58, 0.82);
    startFrames();
    Q_EMIT changed();
}

void PillComponentPreviewState::scheduleIdleTeaser()
{
    teaserTimer_.cancel();
    // A show or hide step that carries an older number returns without changing anything.
    const quint64 generation = ++teaserGeneration_;
    teaserTimer_ = after(1.0, [this, generation] { teaserShowStep(generation); });
}

void PillComponentPreviewState::teaserShowStep(quint64 generation)
{
    if (generation != teaserGeneration_)
        return;
    // An open card ends the cycle here; the click that collapses it starts a new one.
    if (isExpanded_) {
        teaserTimer_ = {};
        return;
    }
    isTeaserVisible_ = true;
    teaser_.springTo(1, 0.48, 0.82);
    startFrames();
    Q_EMIT changed();
    teaserTimer_ = after(5.0, [this, generation] { teaserHideStep(generation); });
}

void PillComponentPreviewState::teaserHideStep(quint64 generation)
{
    if (generation != teaserGeneration_)
        return;
    teaserTimer_ = {};
    if (isExpanded_)
        return;
    isTeaserVisible_ = false;
    teaser_.easeInOutTo(0, 0.24);
    startFrames();
    Q_EMIT changed();
}

void PillComponentPreviewState::startFrames()
{
    // A valid handle means a frame is already pending, so several calls in a row still give a
    // single chain.
    if (frameTimer_.isValid())
        return;
    frameTimer_ = after(1.0 / frameRate, [this] { frame(); });
}

void PillComponentPreviewState::frame()
{
    // Cleared first, because startFrames() below does nothing while the handle is valid.
    frameTimer_ = {};
    const double dt = 1.0 / frameRate;
    bool moving = false;
    // step() stands before || so that each value advances; the other way round, one moving value
    // would keep the later ones from being stepped.
    for (PillAnimatedValue* value : {&reveal_, &expanded_, &teaser_})
        moving = value->step(dt) || moving;
    Q_EMIT changed();
    if (moving)
        startFrames();
}

}  // namespace ploxen
