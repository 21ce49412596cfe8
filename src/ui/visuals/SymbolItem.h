#pragma once

// The small symbol images of the controls and panels ("chevron.down", "checkmark", "note.text",
// "bell.badge" ...), drawn as vector paths in the caller's colour at a point size like a glyph of
// the system font. Names follow the design's symbol names; an unknown name draws nothing.

#include <QColor>
#include <QPainterPath>
#include <QQuickPaintedItem>
#include <QString>
#include <QStringList>

namespace ploxen {

class SymbolItem : public QQuickPaintedItem {
    Q_OBJECT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY changed)
    // The glyph size in points; the item is that size square unless sized otherwise.
    Q_PROPERTY(double pointSize READ pointSize WRITE setPointSize NOTIFY changed)
    // Stroke weight: 1 regular, 1.25 medium/semibold, 1.5 bold.
    Q_PROPERTY(double weight READ weight WRITE setWeight NOTIFY changed)

public:
    explicit SymbolItem(QQuickItem* parent = nullptr);

    QString name() const { return name_; }
    void setName(const QString& name);
    QColor color() const { return color_; }
    void setColor(const QColor& color);
    double pointSize() const { return pointSize_; }
    void setPointSize(double size);
    double weight() const { return weight_; }
    void setWeight(double weight);

    // Every name that draws something.
    static QStringList knownNames();
    // The symbol in a unit square (0…1), as strokes (`filled` false) or a filled shape.
    static QPainterPath unitPath(const QString& name, bool* filled);

    void paint(QPainter* painter) override;

Q_SIGNALS:
    void changed();

private:
    QString name_;
    QColor color_ = Qt::white;
    double pointSize_ = 12;
    double weight_ = 1;
};

}  // namespace ploxen
