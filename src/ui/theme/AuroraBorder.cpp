/*
 * Computes the colours and geometry of a teal gradient outline and paints it. Both stop builders
 * read the one palette: evenlySpaced ignores the stored locations, while gradientStops keeps them
 * and scales the alphas. For a pill, the caller takes stops from gradientStops and an axis from
 * gradientPoints and hands both to drawBorder. Nothing is kept between calls except the constant
 * palette.
 */
#include "ui/theme/AuroraBorder.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ploxen {

namespace AuroraBorderPalette {

const std::array<Stop, 6>& stops()
{
    static const std::array<Stop, 6> values{{
        {QColor(26, 188, 176), 0, 0, 0},
        {QColor(24, 169, 160), 0.94, 0.94, 0.14},
        {QColor(42, 219, 197), 0.98, 1, 0.42},
        {QColor(98, 238, 222), 0.68, 0.68, 0.6},
        {QColor(42, 219, 197), 0.9, 0.9, 0.86},
        {QColor(26, 188, 176), 0, 0, 1},
    }};
    return values;
}

QGradientStops evenlySpaced(double hueDegrees)
{
    QGradientStops result;
    const auto& all = stops();
    for (size_t i = 0; i < all.size(); ++i) {
        QColor c = all[i].rgb.toHsv();
        if (hueDegrees != 0) {
            // Adding 360 before the remainder keeps the hue from going negative for turns down to
            // −360: hue 170 turned by −200 becomes 330.
            const double hue = std::fmod(c.hsvHueF() * 360 + hueDegrees + 360, 360) / 360;
            c.setHsvF(hue, c.hsvSaturationF(), c.valueF());
        }
        c = c.toRgb();
        c.setAlphaF(all[i].opacity);
        // Six colours land at 0, 0.2, 0.4, 0.6, 0.8 and 1.
        result.append({static_cast<double>(i) / (all.size() - 1), c});
    }
    return result;
}

}  // namespace AuroraBorderPalette

namespace PillBorderStyle {

double fadeScale(double level)
{
    return 1 + 0.12 * level;
}

QGradientStops gradientStops(double finalOpacity)
{
    // At 0.5 the third stop, opaque in the palette, gets alpha 0.5 and the second 0.47.
    const double opacity = std::clamp(finalOpacity, 0.0, 1.0);
    QGradientStops result;
    for (const AuroraBorderPalette::Stop& stop : AuroraBorderPalette::stops()) {
        QColor c = stop.rgb;
        c.setAlphaF(stop.gradientOpacity * opacity);
        result.append({stop.location, c});
    }
    return result;
}

std::pair<QPointF, QPointF> gradientPoints(const QRectF& rect, double borderPhase)
{
    // At phase 0.5 the axis is centred and tilted the most. A 100 × 20 pill at the origin then
    // gives dx 0, overhang 8 and dy 0.4, so the axis runs from (−8, 5.2) to (108, 14.8).
    const double p = std::clamp(borderPhase, 0.0, 1.0);
    const double w = rect.width();
    const double h = rect.height();
    const double dx = (p - 0.5) * w * 0.05;
    const double overhang = w * 0.08;
    const double dy = std::sin(p * std::numbers::pi) * h * 0.02;
    return {QPointF(rect.left() - overhang + dx, rect.top() + 0.28 * h - dy),
            QPointF(rect.right() + overhang + dx, rect.bottom() - 0.28 * h + dy)};
}

void drawBorder(QPainter& painter, const QPainterPath& pillPath, const QGradientStops& stops, QPointF start, QPointF end,
                double finalOpacity, double widthScale)
{
    // Written as a negation so that NaN returns here too.
    if (!(finalOpacity > 0.0005))
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    QPainterPathStroker stroker;
    stroker.setWidth(lineWidth * widthScale);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    // The stroke is centred on the path, so a width of 3 reaches 1.5 to either side of it.
    const QPainterPath band = stroker.createStroke(pillPath);
    // Intersecting keeps a clip the caller has already set.
    painter.setClipPath(band, Qt::IntersectClip);
    // Opacity must already be in the stops: finalOpacity only decides whether to draw, and the
    // painter's own opacity is replaced until restore.
    painter.setOpacity(1);
    // Past either end the gradient is not extended: every stop set ends transparent there anyway,
    // and pad spread repeats those transparent ends.
    QLinearGradient gradient(start, end);
    gradient.setStops(stops);
    gradient.setSpread(QGradient::PadSpread);
    painter.fillPath(band, gradient);
    painter.restore();
}

}  // namespace PillBorderStyle

}  // namespace ploxen
