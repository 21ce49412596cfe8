/*
 * Paints a gradient border whose colours follow phase_, and moves that phase while the item is on
 * show. Visibility and scene changes arrive in itemChange, which calls appeared() to set the phase
 * or start the frame timer, and stops the timer when the item goes. Setters skip equal values, so
 * changed() fires only on a real change.
 */
#include "ui/visuals/AuroraBorderItem.h"

#include "ui/theme/AuroraBorder.h"
#include "ui/theme/PlatformVisuals.h"
#include "ui/theme/SpringValue.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace ploxen {

namespace {
constexpr double kAuroraBorderFrameInterval = 1.0 / 60.0;
}

AuroraBorderItem::AuroraBorderItem(QQuickItem* parent)
    : QQuickPaintedItem(parent), repeats_(PlatformVisuals::allowsIdleRepeatAnimations()), timer_(uiFrameScheduler())
{
    setAntialiasing(true);
}

AuroraBorderItem::~AuroraBorderItem() = default;

void AuroraBorderItem::setCornerRadius(double radius)
{
    if (radius == cornerRadius_)
        return;
    cornerRadius_ = radius;
    update();
    Q_EMIT changed();
}

void AuroraBorderItem::setActive(bool active)
{
    if (active == active_)
        return;
    active_ = active;
    // The resting phase is taken when the view is shown, not when it turns active later.
    if (!active_)
        timer_.stop();
    update();
    Q_EMIT changed();
}

void AuroraBorderItem::setLineWidth(double width)
{
    if (width == lineWidth_)
        return;
    lineWidth_ = width;
    update();
    Q_EMIT changed();
}

// Read only in appeared(): a timer already running keeps turning until the item is hidden or
// turned inactive.
void AuroraBorderItem::setRepeats(bool repeats)
{
    if (repeats == repeats_)
        return;
    repeats_ = repeats;
    Q_EMIT changed();
}

void AuroraBorderItem::itemChange(ItemChange change, const ItemChangeData& value)
{
    QQuickPaintedItem::itemChange(change, value);
    // An item can become visible before or after it enters a window, so each event checks that the
    // other condition already holds.
    if ((change == ItemVisibleHasChanged && value.boolValue && window())
        || (change == ItemSceneChange && value.window && isVisible()))
        appeared();
    if ((change == ItemVisibleHasChanged && !value.boolValue) || (change == ItemSceneChange && !value.window))
        timer_.stop();
}

void AuroraBorderItem::appeared()
{
    if (!active_)
        return;
    if (!repeats_) {
        phase_ = 0.5;
        update();
        Q_EMIT changed();
        return;
    }
    phase_ = 0;
    timer_.start(kAuroraBorderFrameInterval, [this] {
        // Each frame adds about 0.00225, so 444 frames make a cycle; fmod wraps the phase back
        // below 1.
        phase_ = std::fmod(phase_ + kAuroraBorderFrameInterval / cyclePeriod, 1.0);
        update();
        Q_EMIT changed();
    });
}

void AuroraBorderItem::paint(QPainter* painter)
{
    if (!active_ || width() <= 0 || height() <= 0)
        return;
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setOpacity(borderOpacity());
    // Stroked inside the bounds: the shape is inset by half the line width.
    const double inset = lineWidth_ / 2;
    const QRectF shape = QRectF(0, 0, width(), height()).adjusted(inset, inset, -inset, -inset);
    // The radius shrinks with the inset so that the stroke's outer edge keeps the requested curve:
    // radius 12 with width 1.2 is drawn at 11.4. Half of either side is the upper limit.
    const double radius = std::min({std::max(cornerRadius_ - inset, 0.0), shape.width() / 2, shape.height() / 2});
    QLinearGradient gradient(QPointF(0, 0), QPointF(width(), 0));
    gradient.setStops(AuroraBorderPalette::evenlySpaced(phase_ * 4));
    QPen pen(QBrush(gradient), lineWidth_, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    painter->drawRoundedRect(shape, radius, radius);
}

}  // namespace ploxen
