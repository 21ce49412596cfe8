/*
 * Runs the agent's panel through show, updateStep and hide, keeping the phase and step texts in
 * members that publish copies into the QML item. Without a window publish does nothing, so steps
 * that arrive while the panel is gone are still recorded. Two timers share the window: show
 * cancels a pending tear-down and hide cancels a pending expansion, so the latest call wins.
 */
#include "ui/notch/NotchAgentWorkingController.h"

#include "ui/notch/NotchGeometry.h"
#include "ui/theme/SpringValue.h"
#include "ui/timers/FloatingCardWindow.h"

#include <QQuickItem>

#include <algorithm>

// Stands outside the namespace because Q_INIT_RESOURCE cannot be used inside one.
static void initNotchAgentResources()
{
    Q_INIT_RESOURCE(NotchPanels);
}

namespace ploxen {

// Streaming leaves the switch for the values at the end. A failed tool result lowers only the
// energy, 0.18 instead of 0.34, at the same speed.
NotchAgentWorkingController::OrbMotion NotchAgentWorkingController::orbMotion(const NotchProgressPhase& phase)
{
    using K = NotchProgressPhase::Kind;
    switch (phase.kind) {
    case K::agentToolCall:
        return {0.42, 0.95};
    case K::agentToolResult:
        return {phase.isError ? 0.18 : 0.34, 0.45};
    case K::finding:
        return {0.2, 0.5};
    case K::collecting:
        return {0.28, 0.5};
    case K::structuring:
        return {0.24, 0.5};
    case K::ready:
        return {0.18, 0.5};
    case K::agentThinking:
        return {0.22, 0.55};
    case K::agentStreaming:
        break;
    }
    return {0.3, 0.8};
}

NotchAgentWorkingController::NotchAgentWorkingController(std::function<QRectF()> notchArea, QObject* parent)
    : QObject(parent)
    , notchArea_(std::move(notchArea))
{
    // The static runs the registration once per process, however many controllers are made.
    static const bool registered = (initNotchAgentResources(), true);
    Q_UNUSED(registered);
    if (!notchArea_)
        notchArea_ = [] { return NotchGeometry::notchDeadspaceRect(); };
}

NotchAgentWorkingController::~NotchAgentWorkingController()
{
    expandWork_.cancel();
    hideWork_.cancel();
}

bool NotchAgentWorkingController::isVisible() const
{
    return window_ && window_->isVisible();
}

void NotchAgentWorkingController::show()
{
    phase_ = NotchProgressPhase::agentThinking();
    stepText_ = QStringLiteral("Thinking…");
    recentSteps_.clear();
    if (!window_) {
        // The notch and the frame are taken once and kept, also across tear-downs. The frame is
        // as wide as the view it holds: 60 wider than the notch, at least 280.
        if (!notch_)
            notch_ = notchArea_();
        const QRectF notch = *notch_;
        // A notch 200 wide gives a frame 280 wide; one 240 wide gives 300.
        const QRectF frame = NotchGeometry::notchPanelFrame(notch, std::max(notch.width() + 60, contentWidth), extraHeightBelow);
        window_ = std::make_unique<FloatingCardWindow>(FloatingCardWindow::Options{
            QUrl(QStringLiteral("qrc:/qml/notch/NotchAgentWorkingView.qml")), QStringLiteral("Ploxen agent"), frame.size(), false});
        window_->setFrame(frame, 1);
        if (QQuickItem* view = window_->card()) {
            view->setProperty("deadspaceWidth", notch.width());
            view->setProperty("deadspaceHeight", notch.height());
            view->setProperty("topCornerRadius", NotchGeometry::notchTopCornerRadius);
            view->setProperty("bottomCornerRadius", NotchGeometry::notchBottomRadius);
        }
    }
    // A show within the tear-down delay keeps the existing window. The view is collapsed first so
    // that the panel grows out again.
    hideWork_.cancel();
    if (QQuickItem* view = window_->card())
        view->setProperty("isExpanded", false);
    // Published before the window comes to the front, so it does not appear with the last run's
    // step.
    publish();
    window_->orderFront();
    // The weak pointer expires with the controller, so the callback tests it before touching any
    // member.
    std::weak_ptr<int> alive = alive_;
    expandWork_.cancel();
    expandWork_ = uiFrameScheduler().schedule(secondsToDuration(expandDelay), [this, alive] {
        if (alive.expired() || !window_)
            return;
        if (QQuickItem* view = window_->card())
            view->setProperty("isExpanded", true);
    });
}

void NotchAgentWorkingController::updateStep(const NotchProgressPhase& phase, const QString& text)
{
    phase_ = phase;
    stepText_ = text;
    // Repeating the latest text adds no entry, though the phase may still change. Steps a, b, b,
    // c, d leave b, c, d.
    if (recentSteps_.isEmpty() || recentSteps_.last() != text) {
        recentSteps_.append(text);
        while (recentSteps_.size() > 3)
            recentSteps_.removeFirst();
    }
    publish();
}

void NotchAgentWorkingController::hide()
{
    // Without this, a hide soon after show would be undone by the pending expansion.
    expandWork_.cancel();
    if (window_ && window_->card())
        window_->card()->setProperty("isExpanded", false);
    hideWork_.cancel();
    std::weak_ptr<int> alive = alive_;
    hideWork_ = uiFrameScheduler().schedule(secondsToDuration(tearDownDelay), [this, alive] {
        if (alive.expired() || !window_)
            return;
        window_->orderOut();
        window_.reset();
    });
}

void NotchAgentWorkingController::publish()
{
    QQuickItem* view = window_ ? window_->card() : nullptr;
    if (!view)
        return;
    const OrbMotion motion = orbMotion(phase_);
    view->setProperty("energy", motion.energy);
    view->setProperty("speed", motion.speed);
    view->setProperty("stepText", stepText_);
    view->setProperty("recentSteps", recentSteps_.size() >= 2 ? recentSteps_.mid(recentSteps_.size() - 2) : QStringList());
}

}  // namespace ploxen
