#include "ui/notch/NotchLaunchIntroController.h"

#include "platform/Log.h"
#include "ui/notch/NotchGeometry.h"
#include "ui/overlay/TopOfScreenLayout.h"
#include "ui/theme/SpringValue.h"
#include "ui/timers/FloatingCardWindow.h"

#include <QPointer>
#include <QQuickItem>

#include <algorithm>

static void initNotchIntroResources()
{
    Q_INIT_RESOURCE(NotchPanels);
}

namespace ploxen {

bool LaunchIntroPolicy::shouldShowLaunchIntro(bool hasCompletedOnboarding, bool didShowThisSession, bool isTesting)
{
    return hasCompletedOnboarding && !didShowThisSession && !isTesting;
}

NotchLaunchIntroController::NotchLaunchIntroController(Services services, QObject* parent)
    : QObject(parent)
    , services_(std::move(services))
{
    static const bool registered = (initNotchIntroResources(), true);
    Q_UNUSED(registered);
    if (!services_.notchArea)
        services_.notchArea = [] { return NotchGeometry::notchDeadspaceRect(); };
    if (services_.layout) {
        connect(services_.layout, &TopOfScreenLayout::moved, this, [this](TopOfScreenLayout::Surface surface, const QRectF& frame) {
            if (surface != TopOfScreenLayout::Surface::launchGreeting || !window_)
                return;
            // A fade under way goes on at the new place, and one going out still takes it down.
            if (window_->isAnimating())
                fadeTo(frame, fadeGoal_);
            else
                window_->setFrame(frame, window_->opacity());
        });
    }
}

NotchLaunchIntroController::~NotchLaunchIntroController()
{
    hideWork_.cancel();
    fadeWork_.cancel();
    if (services_.layout)
        services_.layout->release(TopOfScreenLayout::Surface::launchGreeting);
}

QRectF NotchLaunchIntroController::frame() const
{
    const QRectF notch = services_.notchArea();
    const double width = std::max(notch.width() + widthExtra, minContentWidth);
    return NotchGeometry::notchPanelFrame(notch, width, extraHeightBelow);
}

bool NotchLaunchIntroController::isVisible() const
{
    return window_ && window_->isVisible();
}

void NotchLaunchIntroController::showIfNeeded()
{
    const bool onboarded = services_.hasCompletedOnboarding && services_.hasCompletedOnboarding();
    if (!LaunchIntroPolicy::shouldShowLaunchIntro(onboarded, didPresent_, services_.isTesting))
        return;
    didPresent_ = true;
    if (services_.playStartupSound)
        services_.playStartupSound();
    show(autoHideAfter);
}

void NotchLaunchIntroController::show(double autoHideSeconds)
{
    if (!window_) {
        window_ = std::make_unique<FloatingCardWindow>(FloatingCardWindow::Options{
            QUrl(QStringLiteral("qrc:/qml/notch/NotchLaunchIntroView.qml")), QStringLiteral("Ploxen intro"), frame().size(), false,
            // Left alone by the window manager, whose frame around it would take the clicks it
            // passes through.
            true, false});
    }
    hideWork_.cancel();
    // The display it plays on stays the one for its geometry and its hide.
    const QRectF own = frame();
    NotchGeometry::setPreferredScreen(NotchGeometry::screenNameContaining(own.center()));
    // Under the pill when that rests where it would hang, and the others under it.
    const QRectF target = services_.layout ? services_.layout->place(TopOfScreenLayout::Surface::launchGreeting, own) : own;
    if (QQuickItem* view = window_->card()) {
        const QRectF notch = services_.notchArea();
        view->setProperty("deadspaceWidth", notch.width());
        view->setProperty("deadspaceHeight", notch.height());
        view->setProperty("panelWidth", target.width());
        view->setProperty("contentHeight", contentHeight);
        view->setProperty("topCornerRadius", NotchGeometry::notchTopCornerRadius);
        view->setProperty("bottomCornerRadius", NotchGeometry::notchBottomRadius);
        // A fresh view state: phase compact, nothing revealed.
        QMetaObject::invokeMethod(view, "runOpeningSequence");
    }
    window_->setFrame(target, 0);
    window_->orderFront();
    fadeTo(target, 1);
    LogLine(QStringLiteral("[Ploxen][NOTCH]"), QStringLiteral("👋")).text(QStringLiteral("Launch greeting shown"));
    std::weak_ptr<int> alive = alive_;
    hideWork_ = uiFrameScheduler().schedule(secondsToDuration(autoHideSeconds), [this, alive] {
        if (!alive.expired())
            hide(false);
    });
}

void NotchLaunchIntroController::hideIfVisible(bool immediately)
{
    if (isVisible())
        hide(immediately);
}

void NotchLaunchIntroController::hide(bool immediately)
{
    hideWork_.cancel();
    if (!window_)
        return;
    if (immediately) {
        tearDown();
        return;
    }
    if (QQuickItem* view = window_->card())
        QMetaObject::invokeMethod(view, "runClosingSequence");
    std::weak_ptr<int> alive = alive_;
    fadeWork_ = uiFrameScheduler().schedule(secondsToDuration(closeDelay), [this, alive] {
        if (alive.expired() || !window_)
            return;
        fadeTo(window_->frame(), 0);
    });
}

void NotchLaunchIntroController::fadeTo(const QRectF& frame, double opacity)
{
    fadeGoal_ = opacity;
    if (opacity > 0) {
        window_->animateTo(frame, opacity, fadeSeconds, CubicBezier::easeOut());
        return;
    }
    std::weak_ptr<int> alive = alive_;
    window_->animateTo(frame, 0, fadeSeconds, CubicBezier::easeIn(), [this, alive] {
        if (!alive.expired())
            tearDown();
    });
}

void NotchLaunchIntroController::tearDown()
{
    fadeWork_.cancel();
    window_->orderOut();
    if (services_.layout)
        services_.layout->release(TopOfScreenLayout::Surface::launchGreeting);
    // The greeting plays once per process: its window, view and QML engine (about 2.5 MB with the
    // orb's ring images) go with it, on a later turn, since this may run inside the window's own
    // animation step.
    window_.release()->deleteLater();
    LogLine(QStringLiteral("[Ploxen][NOTCH]"), QStringLiteral("👋")).text(QStringLiteral("Launch greeting gone"));
    NotchGeometry::clearPreferredScreen();
    // The handler runs once, on a later turn.
    std::function<void()> handler = std::exchange(hideHandler_, nullptr);
    if (handler)
        uiFrameScheduler().schedule(Duration::zero(), std::move(handler));
}

}  // namespace ploxen
