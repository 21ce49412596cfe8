/*
 * Turns an image address into a small square picture of a blurred rounded shape. For a request,
 * lookOf parses and checks the address, then picture paints the layers over each other on a
 * transparent ground, in a square whose size comes from border. No state is kept between requests,
 * so the static functions also work on their own.
 */
#include "ui/theme/DrawnBlurPicture.h"

#include <QPainter>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace ploxen {

std::optional<DrawnBlurPicture::Look> DrawnBlurPicture::lookOf(const QString& id)
{
    const QStringList parts = id.split(QLatin1Char('/'));
    // Exactly five parts: "12/8/6/1/0,0,0,0.3" reads as radius 12, blur 8, six layers, outside
    // only, black at 0.3.
    if (parts.size() != 5)
        return std::nullopt;
    const QStringList channels = parts[4].split(QLatin1Char(','));
    if (channels.size() != 4)
        return std::nullopt;
    // Slots 0 to 2 are for the numbers, 3 for the flag and 4 to 7 for the colour channels.
    bool ok[8] = {};
    Look look;
    look.radius = parts[0].toDouble(&ok[0]);
    look.blur = parts[1].toDouble(&ok[1]);
    look.layers = parts[2].toInt(&ok[2]);
    look.outsideOnly = parts[3] == QLatin1String("1");
    ok[3] = look.outsideOnly || parts[3] == QLatin1String("0");
    double rgba[4] = {};
    for (int i = 0; i < 4; ++i) {
        rgba[i] = channels[i].toDouble(&ok[4 + i]);
        ok[4 + i] = ok[4 + i] && rgba[i] >= 0 && rgba[i] <= 1;
    }
    // A picture is a few times the blur and radius wide: keep it to what a view draws.
    if (!std::all_of(std::begin(ok), std::end(ok), [](bool b) { return b; }) || look.radius < 0 || look.radius > 512
        || look.blur <= 0 || look.blur > 256 || look.layers < 1 || look.layers > 64)
        return std::nullopt;
    look.color = QColor::fromRgbF(float(rgba[0]), float(rgba[1]), float(rgba[2]), float(rgba[3]));
    return look;
}

int DrawnBlurPicture::border(const Look& look)
{
    // Radius 12 with blur 8 gives 20, a picture 41 wide; radius 2 with the same blur gives 16, so
    // 33.
    return int(std::ceil(look.blur + std::max(look.radius, look.blur)));
}

QImage DrawnBlurPicture::picture(const Look& look)
{
    const int side = 2 * border(look) + 1;
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // As the control's layers: `layers` of them over each other give the colour's own (half of it
    // for a shadow), spread from `blur` inside the outline (a shadow: from the outline) to `blur`
    // outside it.
    const double strength = std::min(look.color.alphaF() * (look.outsideOnly ? 0.5 : 1.0), 0.999);
    // Stacked layers of opacity a let (1 − a)^n through, solved here for a: strength 0.5 in four
    // layers needs about 0.159 each. The cap at 0.999 keeps single layers translucent, as at full
    // strength each would be opaque and the blur a hard edge.
    const double layerOpacity = 1 - std::pow(1 - strength, 1.0 / std::max(look.layers, 1));
    QColor layerColor = look.color;
    layerColor.setAlphaF(float(layerOpacity));
    painter.setBrush(layerColor);
    // Inset by the blur, so a layer spread by all of it just reaches the picture's edge.
    const QRectF outline(look.blur, look.blur, side - 2 * look.blur, side - 2 * look.blur);
    for (int index = 0; index < look.layers; ++index) {
        // Blur 8 in four layers spreads 2, 4, 6, 8 for a shadow, and −6, −2, 2, 6 otherwise.
        const double spread = look.outsideOnly ? look.blur * (index + 1) / look.layers
                                               : look.blur * (2 * (index + 0.5) / look.layers - 1);
        const QRectF layer = outline.adjusted(-spread, -spread, spread, spread);
        if (layer.width() <= 0 || layer.height() <= 0)
            continue;
        // The corner grows and shrinks with the spread, which keeps the layers' corners
        // concentric; it stops at 0, a square corner.
        const double radius = std::max(0.0, std::min({look.radius + spread, layer.width() / 2, layer.height() / 2}));
        painter.drawRoundedRect(layer, radius, radius);
    }
    return image;
}

DrawnBlurPicture::DrawnBlurPicture()
    : QQuickImageProvider(QQuickImageProvider::Image)
{
}

QImage DrawnBlurPicture::requestImage(const QString& id, QSize* size, const QSize&)
{
    // A refused address yields a null image and an empty size.
    const std::optional<Look> look = lookOf(id);
    const QImage image = look ? picture(*look) : QImage();
    if (size)
        *size = image.size();
    return image;
}

}  // namespace ploxen
