#include "ui/visuals/SymbolItem.h"

#include <QPainter>

#include <cmath>

namespace ploxen {

namespace {

QPainterPath symbolPolyline(std::initializer_list<QPointF> points)
{
    QPainterPath path;
    bool first = true;
    for (const QPointF& p : points) {
        if (first)
            path.moveTo(p);
        else
            path.lineTo(p);
        first = false;
    }
    return path;
}

}  // namespace

SymbolItem::SymbolItem(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    setImplicitWidth(pointSize_);
    setImplicitHeight(pointSize_);
}

void SymbolItem::setName(const QString& name)
{
    if (name == name_)
        return;
    name_ = name;
    update();
    Q_EMIT changed();
}

void SymbolItem::setColor(const QColor& color)
{
    if (color == color_)
        return;
    color_ = color;
    update();
    Q_EMIT changed();
}

void SymbolItem::setPointSize(double size)
{
    if (size == pointSize_)
        return;
    pointSize_ = size;
    setImplicitWidth(size);
    setImplicitHeight(size);
    update();
    Q_EMIT changed();
}

void SymbolItem::setWeight(double weight)
{
    if (weight == weight_)
        return;
    weight_ = weight;
    update();
    Q_EMIT changed();
}

QStringList SymbolItem::knownNames()
{
    return {QStringLiteral("chevron.down"),   QStringLiteral("checkmark"),         QStringLiteral("magnifyingglass"),
            QStringLiteral("xmark"),          QStringLiteral("xmark.circle.fill"), QStringLiteral("ellipsis"),
            QStringLiteral("ellipsis.circle"), QStringLiteral("note.text"),        QStringLiteral("bell.badge"),
            QStringLiteral("arrow.up.forward.square"), QStringLiteral("sparkles"), QStringLiteral("tray"),
            QStringLiteral("mic"),            QStringLiteral("book.closed"),       QStringLiteral("plus"),
            QStringLiteral("pencil"),         QStringLiteral("trash"),             QStringLiteral("star"),
            QStringLiteral("star.fill")};
}

QPainterPath SymbolItem::unitPath(const QString& name, bool* filled)
{
    *filled = false;
    QPainterPath path;
    if (name == QLatin1String("chevron.down")) {
        path = symbolPolyline({{0.15, 0.35}, {0.5, 0.68}, {0.85, 0.35}});
    } else if (name == QLatin1String("checkmark")) {
        path = symbolPolyline({{0.14, 0.52}, {0.4, 0.78}, {0.88, 0.22}});
    } else if (name == QLatin1String("magnifyingglass")) {
        path.addEllipse(QPointF(0.42, 0.42), 0.28, 0.28);
        path.moveTo(0.62, 0.62);
        path.lineTo(0.88, 0.88);
    } else if (name == QLatin1String("xmark")) {
        path = symbolPolyline({{0.2, 0.2}, {0.8, 0.8}});
        path.moveTo(0.8, 0.2);
        path.lineTo(0.2, 0.8);
    } else if (name == QLatin1String("xmark.circle.fill")) {
        *filled = true;
        path.addEllipse(QPointF(0.5, 0.5), 0.45, 0.45);
        QPainterPath cross;
        cross.addRect(QRectF(0.46, 0.26, 0.08, 0.48));
        cross.addRect(QRectF(0.26, 0.46, 0.48, 0.08));
        QTransform turn;
        turn.translate(0.5, 0.5);
        turn.rotate(45);
        turn.translate(-0.5, -0.5);
        path = path.subtracted(turn.map(cross));
    } else if (name == QLatin1String("ellipsis")) {
        *filled = true;
        for (double x : {0.2, 0.5, 0.8})
            path.addEllipse(QPointF(x, 0.5), 0.075, 0.075);
    } else if (name == QLatin1String("ellipsis.circle")) {
        path.addEllipse(QPointF(0.5, 0.5), 0.44, 0.44);
        for (double x : {0.3, 0.5, 0.7}) {
            path.moveTo(x + 0.035, 0.5);
            path.addEllipse(QPointF(x, 0.5), 0.035, 0.035);
        }
    } else if (name == QLatin1String("note.text")) {
        path.addRoundedRect(QRectF(0.18, 0.1, 0.64, 0.8), 0.08, 0.08);
        for (double y : {0.34, 0.5, 0.66}) {
            path.moveTo(0.32, y);
            path.lineTo(y == 0.66 ? 0.54 : 0.68, y);
        }
    } else if (name == QLatin1String("bell.badge")) {
        path.moveTo(0.2, 0.72);
        path.cubicTo(0.28, 0.6, 0.26, 0.5, 0.28, 0.38);
        path.cubicTo(0.3, 0.2, 0.62, 0.18, 0.66, 0.4);
        path.cubicTo(0.68, 0.52, 0.66, 0.62, 0.76, 0.72);
        path.closeSubpath();
        path.moveTo(0.42, 0.82);
        path.lineTo(0.56, 0.82);
        path.addEllipse(QPointF(0.78, 0.2), 0.1, 0.1);
    } else if (name == QLatin1String("arrow.up.forward.square")) {
        path.addRoundedRect(QRectF(0.12, 0.12, 0.76, 0.76), 0.16, 0.16);
        path.moveTo(0.36, 0.64);
        path.lineTo(0.64, 0.36);
        path.moveTo(0.42, 0.36);
        path.lineTo(0.64, 0.36);
        path.lineTo(0.64, 0.58);
    } else if (name == QLatin1String("sparkles")) {
        *filled = true;
        const auto star = [&path](QPointF c, double r) {
            path.moveTo(c.x(), c.y() - r);
            path.quadTo(c.x(), c.y(), c.x() + r, c.y());
            path.quadTo(c.x(), c.y(), c.x(), c.y() + r);
            path.quadTo(c.x(), c.y(), c.x() - r, c.y());
            path.quadTo(c.x(), c.y(), c.x(), c.y() - r);
        };
        star(QPointF(0.42, 0.55), 0.34);
        star(QPointF(0.78, 0.22), 0.16);
    } else if (name == QLatin1String("tray")) {
        path = symbolPolyline({{0.12, 0.55}, {0.3, 0.2}, {0.7, 0.2}, {0.88, 0.55}, {0.88, 0.82}, {0.12, 0.82}, {0.12, 0.55}});
        path.lineTo(0.36, 0.55);
        path.lineTo(0.42, 0.65);
        path.lineTo(0.58, 0.65);
        path.lineTo(0.64, 0.55);
        path.lineTo(0.88, 0.55);
    } else if (name == QLatin1String("mic")) {
        path.addRoundedRect(QRectF(0.36, 0.1, 0.28, 0.5), 0.14, 0.14);
        path.moveTo(0.24, 0.46);
        path.cubicTo(0.24, 0.78, 0.76, 0.78, 0.76, 0.46);
        path.moveTo(0.5, 0.72);
        path.lineTo(0.5, 0.9);
    } else if (name == QLatin1String("book.closed")) {
        path.addRoundedRect(QRectF(0.2, 0.1, 0.6, 0.8), 0.06, 0.06);
        path.moveTo(0.32, 0.1);
        path.lineTo(0.32, 0.9);
        path.moveTo(0.44, 0.3);
        path.lineTo(0.68, 0.3);
    } else if (name == QLatin1String("plus")) {
        path = symbolPolyline({{0.5, 0.18}, {0.5, 0.82}});
        path.moveTo(0.18, 0.5);
        path.lineTo(0.82, 0.5);
    } else if (name == QLatin1String("pencil")) {
        path = symbolPolyline({{0.2, 0.8}, {0.24, 0.64}, {0.68, 0.2}, {0.8, 0.32}, {0.36, 0.76}, {0.2, 0.8}});
        path.moveTo(0.6, 0.28);
        path.lineTo(0.72, 0.4);
    } else if (name == QLatin1String("trash")) {
        path = symbolPolyline({{0.16, 0.26}, {0.84, 0.26}});
        path.moveTo(0.4, 0.26);
        path.lineTo(0.42, 0.14);
        path.lineTo(0.58, 0.14);
        path.lineTo(0.6, 0.26);
        path.moveTo(0.24, 0.26);
        path.lineTo(0.3, 0.88);
        path.lineTo(0.7, 0.88);
        path.lineTo(0.76, 0.26);
        for (double x : {0.42, 0.58}) {
            path.moveTo(x, 0.4);
            path.lineTo(x, 0.74);
        }
    } else if (name == QLatin1String("star") || name == QLatin1String("star.fill")) {
        *filled = name == QLatin1String("star.fill");
        for (int i = 0; i <= 10; ++i) {
            const double angle = -M_PI / 2 + i * M_PI / 5;
            const double r = i % 2 == 0 ? 0.44 : 0.18;
            const QPointF p(0.5 + r * std::cos(angle), 0.54 + r * std::sin(angle));
            if (i == 0)
                path.moveTo(p);
            else
                path.lineTo(p);
        }
        path.closeSubpath();
    }
    return path;
}

void SymbolItem::paint(QPainter* painter)
{
    bool filled = false;
    const QPainterPath unit = unitPath(name_, &filled);
    if (unit.isEmpty())
        return;
    const double side = std::min(width(), height());
    QTransform scale;
    scale.translate((width() - side) / 2, (height() - side) / 2);
    scale.scale(side, side);
    const QPainterPath path = scale.map(unit);
    painter->setRenderHint(QPainter::Antialiasing);
    if (filled) {
        painter->fillPath(path, color_);
        return;
    }
    QPen pen(color_, std::max(1.0, pointSize_ * 0.09 * weight_));
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(path);
}

}  // namespace ploxen
