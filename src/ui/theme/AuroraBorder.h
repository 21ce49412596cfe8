#pragma once

// The aurora border: a thin teal gradient outline that marks active panels and buttons, and the
// same palette as the outline of the small drawn pill of the newer design. One palette of six
// stops, transparent at both ends, bright aqua near the middle. The view form (AuroraBorderItem)
// spaces the colours evenly from the leading to the trailing edge; the pill form lays them at
// their own locations along a slightly diagonal axis and clips them to the stroked pill outline.

#include <QColor>
#include <QGradientStops>
#include <QPointF>
#include <QRectF>

#include <array>
#include <utility>

class QPainter;
class QPainterPath;

namespace ploxen {

namespace AuroraBorderPalette {

struct Stop {
    QColor rgb;               // opaque
    double opacity;           // the view form's opacity
    double gradientOpacity;   // the pill form's alpha (the third stop is opaque there)
    double location;          // the pill form's position along the axis
};

const std::array<Stop, 6>& stops();
// The view form: the six colours at their opacity, evenly spaced, their hue turned by `hueDegrees`.
QGradientStops evenlySpaced(double hueDegrees = 0);

}  // namespace AuroraBorderPalette

namespace PillBorderStyle {

inline constexpr double lineWidth = 3;
inline constexpr double activeSoftLineWidth = 6;

// The border fade's scale for an audio level: 1 + 0.12 × level.
double fadeScale(double level);
// The pill form's stops with every alpha multiplied by `finalOpacity` (clamped to [0, 1]).
QGradientStops gradientStops(double finalOpacity);
// The gradient axis for a pill rectangle at a border phase (clamped to [0, 1]), y down.
std::pair<QPointF, QPointF> gradientPoints(const QRectF& rect, double borderPhase);
// Paints the gradient from `start` to `end` (not extended past either) inside the outline of
// `pillPath` stroked at lineWidth × widthScale with round caps and joins. Nothing at all when
// `finalOpacity` is 0.0005 or less.
void drawBorder(QPainter& painter, const QPainterPath& pillPath, const QGradientStops& stops, QPointF start, QPointF end,
                double finalOpacity, double widthScale = 1);

}  // namespace PillBorderStyle

}  // namespace ploxen
