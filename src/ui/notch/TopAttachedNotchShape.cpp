/*
 * Traces the panel outline as one closed run of lines and curves, down the left side, along the
 * bottom and up the right.
 */
#include "ui/notch/TopAttachedNotchShape.h"

namespace ploxen::TopAttachedNotchShape {

QPainterPath path(const QRectF& r, double t, double b)
{
    // With a 200 wide rectangle and t = 6, the straight sides stand at 6 and 194.
    QPainterPath p;
    p.moveTo(r.left(), r.top());
    p.quadTo(QPointF(r.left() + t, r.top()), QPointF(r.left() + t, r.top() + t));
    p.lineTo(r.left() + t, r.bottom() - b);
    p.quadTo(QPointF(r.left() + t, r.bottom()), QPointF(r.left() + t + b, r.bottom()));
    p.lineTo(r.right() - t - b, r.bottom());
    p.quadTo(QPointF(r.right() - t, r.bottom()), QPointF(r.right() - t, r.bottom() - b));
    p.lineTo(r.right() - t, r.top() + t);
    p.quadTo(QPointF(r.right() - t, r.top()), QPointF(r.right(), r.top()));
    p.lineTo(r.left(), r.top());
    return p;
}

}  // namespace ploxen::TopAttachedNotchShape
