#pragma once

// The small symbol images of the controls, pages and panels ("house", "chevron.down",
// "gearshape", "bell.badge" ...), named by the design's symbol names and drawn as glyphs of the
// Material Icons font (fonts-material-design-icons-iconfont) in the caller's colour, at a point
// size like a glyph of the text font. One table maps every design name to its glyph; a name
// outside it draws nothing (and is logged once), so a view never shows a wrong picture.

#include <QColor>
#include <QQuickPaintedItem>
#include <QString>
#include <QStringList>

#include <optional>

namespace ploxen {

class SymbolItem : public QQuickPaintedItem {
    Q_OBJECT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY changed)
    // The glyph size in points; the item is that size square unless sized otherwise.
    Q_PROPERTY(double pointSize READ pointSize WRITE setPointSize NOTIFY changed)
    // The design's stroke weight (1 regular ... 1.5 bold, or a font weight). The icon font has one
    // weight, so it changes nothing; kept so views can say what the design asks.
    Q_PROPERTY(double weight READ weight WRITE setWeight NOTIFY changed)
    // Whether `name` has a glyph.
    Q_PROPERTY(bool known READ known NOTIFY changed)

public:
    // The family of the icon font.
    static constexpr const char* kFontFamily = "Material Icons";

    struct Glyph {
        const char* designName;    // the design's symbol name
        const char* materialName;  // the icon font's own name for the glyph
        char32_t codepoint;
    };

    explicit SymbolItem(QQuickItem* parent = nullptr);

    QString name() const { return name_; }
    void setName(const QString& name);
    QColor color() const { return color_; }
    void setColor(const QColor& color);
    double pointSize() const { return pointSize_; }
    void setPointSize(double size);
    double weight() const { return weight_; }
    void setWeight(double weight);
    bool known() const { return glyphFor(name_).has_value(); }

    // The whole table, sorted by design name.
    static const QList<Glyph>& glyphs();
    static std::optional<Glyph> glyphFor(const QString& designName);
    static QStringList knownNames();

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
