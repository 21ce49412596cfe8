#pragma once

// The outline of every panel hanging from the top screen edge around the notch (drawn by
// TopAttachedNotchShape.qml): the top edge flush with the screen edge, the top corners flaring
// outward into it, the bottom corners rounded, so the body is 2 × topCornerRadius narrower than
// the rectangle. The radii are not limited: callers keep them inside the rectangle. Here the same
// outline cuts a window to its panel where no compositor draws transparency.

#include <QPainterPath>
#include <QRectF>

namespace ploxen::TopAttachedNotchShape {

QPainterPath path(const QRectF& rect, double topCornerRadius = 6, double bottomCornerRadius = 14);

}  // namespace ploxen::TopAttachedNotchShape
