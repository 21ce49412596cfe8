/*
 * Runs and paints the release glow behind the pill. `start` notes the scheduler's time and ticks
 * sixty times a second; `frame` turns the time passed into progress from 0 to 1 and asks for a
 * repaint, and `paint` hands that progress to the stateless `paintPoof`. The frame that reaches 1
 * schedules a separate turn that stops the ticking and then calls `onComplete`. That turn holds a
 * weak reference to `lifetime_`, so it does nothing once the view is gone.
 */
#include "ui/overlay/OverlayPoofView.h"

#include "ui/overlay/OverlayPillPainter.h"
#include "ui/theme/CubicBezier.h"
#include "ui/theme/SpringValue.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

#include <algorithm>

namespace ploxen {

OverlayPoofView::OverlayPoofView(QQuickItem* parent)
    : QQuickPaintedItem(parent)
    , tick_(uiFrameScheduler())
{
    setAntialiasing(true);
    setFillColor(Qt::transparent);
}

OverlayPoofView::~OverlayPoofView()
{
    stop();
}

void OverlayPoofView::start()
{
    startTime_ = tick_.scheduler().clock().now();
    didComplete_ = false;
    t_ = 0;
    stop();
    tick_.start(1.0 / 60.0, [this] { frame(); });
    update();
}

void OverlayPoofView::stop()
{
    tick_.stop();
}

void OverlayPoofView::frame()
{
    // Ticks that still arrive before the scheduled stop end here, so completion is scheduled once
    // per run.
    if (didComplete_)
        return;
    const double elapsed = std::chrono::duration<double>(tick_.scheduler().clock().now() - startTime_).count();
    // A zero or negative duration counts as finished on the first frame; otherwise 0.3 s of 0.75 s
    // gives 0.4.
    t_ = std::clamp(duration > 0 ? elapsed / duration : 1.0, 0.0, 1.0);
    update();
    if (t_ < 1)
        return;
    didComplete_ = true;
    std::weak_ptr<int> alive = lifetime_;
    tick_.scheduler().schedule(Duration::zero(), [this, alive] {
        if (alive.expired())
            return;
        stop();
        if (onComplete)
            onComplete();
    });
}

void OverlayPoofView::paint(QPainter* painter)
{
    paintPoof(*painter, boundingRect(), pillRect, t_);
}

void OverlayPoofView::paintPoof(QPainter& p, const QRectF& bounds, const QRectF& pill, double t)
{
    p.save();
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.fillRect(bounds, Qt::black);
    p.restore();
    const double e = easeOutCubic(t);
    const double s = 1 - e;
    if (s <= 0.001)
        return;
    const QColor violet(167, 139, 250);
    const QColor cyan(6, 182, 212);
    const QColor pink(236, 72, 153);
    const auto at = [](QColor c, double alpha) {
        c.setAlphaF(static_cast<float>(std::clamp(alpha, 0.0, 1.0)));
        return c;
    };
    const QPointF centre = pill.center();
    const double height = pill.height();
    // Grows from 1.1 pill heights to 2.95: for a 20 point pill, from 22 points towards 59.
    const double outer = (1.1 + 1.85 * e) * height;
    const auto glow = [&](QPointF c, double end, double factor) {
        QRadialGradient gradient(c, end, c, 0.55 * height);
        gradient.setColorAt(0, at(violet, 0));
        gradient.setColorAt(0.18, at(violet, 0));
        gradient.setColorAt(0.3, at(violet, 0.72 * s * factor));
        gradient.setColorAt(0.55, at(cyan, 0.45 * s * factor));
        gradient.setColorAt(0.78, at(pink, 0.22 * s * factor));
        gradient.setColorAt(1, at(pink, 0));
        p.fillRect(bounds, gradient);
    };
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    glow(centre, outer, 1);
    glow(QPointF(centre.x() - 10 * e, centre.y() - 8 * e), 0.9 * outer, 0.75);
    // Nothing above the pill: full strength below its top edge, gone within 9 points above it.
    QLinearGradient fade(QPointF(0, pill.top() + 11), QPointF(0, pill.top() - 9));
    fade.setColorAt(0, QColor(255, 255, 255, 255));
    fade.setColorAt(1, QColor(255, 255, 255, 0));
    // DestinationIn multiplies what is already painted by the fade's alpha, so both glows must
    // come first; at the pill's top edge 0.45 is left.
    p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    p.fillRect(bounds, fade);
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.fillPath(OverlayPillPainter::capsulePath(pill.adjusted(-1, -1, 1, 1)), Qt::black);
    p.restore();
}

}  // namespace ploxen
