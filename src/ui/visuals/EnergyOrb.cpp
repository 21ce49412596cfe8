#include "ui/visuals/EnergyOrb.h"

#include "ui/visuals/Waveforms.h"

#include <QConicalGradient>
#include <QMatrix4x4>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ploxen {

QColor colorFromHex(const QString& hex)
{
    int start = 0;
    int end = hex.size();
    while (start < end && !hex.at(start).isLetterOrNumber())
        ++start;
    while (end > start && !hex.at(end - 1).isLetterOrNumber())
        --end;
    const QString digits = hex.mid(start, end - start);
    // Like a hex scanner: the longest leading run of hex digits, none read as 0.
    quint64 value = 0;
    for (const QChar c : digits) {
        const char16_t u = c.toLower().unicode();
        int d = -1;
        if (u >= u'0' && u <= u'9')
            d = u - u'0';
        else if (u >= u'a' && u <= u'f')
            d = 10 + (u - u'a');
        if (d < 0)
            break;
        value = value * 16 + static_cast<quint64>(d);
    }
    int a = 255, r = 0, g = 0, b = 0;
    switch (digits.size()) {
    case 8:
        a = (value >> 24) & 0xFF;
        r = (value >> 16) & 0xFF;
        g = (value >> 8) & 0xFF;
        b = value & 0xFF;
        break;
    case 6:
        r = (value >> 16) & 0xFF;
        g = (value >> 8) & 0xFF;
        b = value & 0xFF;
        break;
    case 3:
        r = ((value >> 8) & 0xF) * 17;
        g = ((value >> 4) & 0xF) * 17;
        b = (value & 0xF) * 17;
        break;
    default:
        break;
    }
    return QColor(r, g, b, a);
}

namespace OrbSurfaceBlendPolicy {

QPainter::CompositionMode blendMode(bool isOnDarkSurface, bool darkAppearance)
{
    return isOnDarkSurface || darkAppearance ? QPainter::CompositionMode_Screen : QPainter::CompositionMode_SourceOver;
}

}  // namespace OrbSurfaceBlendPolicy

PlasmaRingGeometry PlasmaRingGeometry::at(double morphPhase, double morphAmount)
{
    PlasmaRingGeometry g;
    g.scaleX = 1 + morphAmount * std::sin(morphPhase);
    g.scaleY = 1 + morphAmount * std::cos(1.3 * morphPhase);
    g.tiltDegrees = 65 + 15 * std::sin(0.7 * morphPhase);
    return g;
}

QTransform PlasmaRingGeometry::transform(double size, double rotationDegrees, const std::array<double, 3>& axis) const
{
    QMatrix4x4 m;
    // Applied to a point in this order: squash, turn in the plane, tilt in depth.
    m.rotate(static_cast<float>(tiltDegrees), static_cast<float>(axis[0]), static_cast<float>(axis[1]),
             static_cast<float>(axis[2]));
    m.rotate(static_cast<float>(rotationDegrees), 0, 0, 1);
    m.scale(static_cast<float>(scaleX), static_cast<float>(scaleY));
    // Perspective 1: the eye one ring size away.
    return m.toTransform(static_cast<float>(std::max(size, 1.0)));
}

namespace {

// x·a + y·(256 − a) per channel of two premultiplied pixels, a in 0..256.
inline quint32 mixPixels(quint32 x, quint32 a, quint32 y)
{
    const quint32 b = 256 - a;
    const quint32 redBlue = (((x & 0x00ff00ffu) * a + (y & 0x00ff00ffu) * b) >> 8) & 0x00ff00ffu;
    const quint32 alphaGreen = (((x >> 8) & 0x00ff00ffu) * a + ((y >> 8) & 0x00ff00ffu) * b) & 0xff00ff00u;
    return alphaGreen | redBlue;
}

// Each channel times a / 255, a in 0..255.
inline quint32 scalePixel(quint32 x, quint32 a)
{
    quint32 redBlue = (x & 0x00ff00ffu) * a;
    redBlue = ((redBlue + ((redBlue >> 8) & 0x00ff00ffu) + 0x00800080u) >> 8) & 0x00ff00ffu;
    quint32 alphaGreen = ((x >> 8) & 0x00ff00ffu) * a;
    alphaGreen = (alphaGreen + ((alphaGreen >> 8) & 0x00ff00ffu) + 0x00800080u) & 0xff00ff00u;
    return alphaGreen | redBlue;
}

inline quint32 screenPixels(quint32 s, quint32 d)
{
    quint32 out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const quint32 a = (s >> shift) & 0xff;
        const quint32 b = (d >> shift) & 0xff;
        const quint32 product = a * b + 0x80;
        out |= (a + b - ((product + (product >> 8)) >> 8)) << shift;
    }
    return out;
}

// Where along a row the sample (u, v) / w, each linear in the pixel centre's x, lies within
// `radius` of `centre`: within the disc the quadratic (u − cx·w)² + (v − cy·w)² − radius²·w² is
// not positive (w > 0). False when it does not bound an interval (a perspective so steep that
// the row runs off towards the horizon); otherwise [lo, hi] of pixel centres, lo > hi when none.
bool projectedDiscSpan(double u0, double v0, double w0, double du, double dv, double dw, QPointF centre, double radius,
                       double& lo, double& hi)
{
    const double U0 = u0 - centre.x() * w0, U1 = du - centre.x() * dw;
    const double V0 = v0 - centre.y() * w0, V1 = dv - centre.y() * dw;
    const double r2 = radius * radius;
    const double a = U1 * U1 + V1 * V1 - r2 * dw * dw;
    const double b = 2 * (U0 * U1 + V0 * V1 - r2 * w0 * dw);
    const double c = U0 * U0 + V0 * V0 - r2 * w0 * w0;
    if (!(a > 1e-9 * (U1 * U1 + V1 * V1 + r2 * dw * dw)))
        return false;
    const double discriminant = b * b - 4 * a * c;
    if (discriminant < 0) {
        lo = 1;
        hi = 0;
        return true;
    }
    const double root = std::sqrt(discriminant);
    lo = (-b - root) / (2 * a);
    hi = (-b + root) / (2 * a);
    return true;
}

}  // namespace

void drawImageProjected(QImage& target, const QImage& source, const QTransform& sourceToTarget, QPainter::CompositionMode mode,
                        const std::optional<SourceRing>& clearOutside)
{
    if (target.isNull() || source.isNull())
        return;
    const bool screen = mode == QPainter::CompositionMode_Screen;
    if (target.format() != QImage::Format_ARGB32_Premultiplied || source.format() != QImage::Format_ARGB32_Premultiplied
        || (!screen && mode != QPainter::CompositionMode_SourceOver)) {
        QPainter painter(&target);
        painter.setCompositionMode(mode);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        const double ratio = target.devicePixelRatio();
        painter.setTransform(sourceToTarget * QTransform::fromScale(1 / ratio, 1 / ratio));
        painter.drawImage(QPointF(0, 0), source);
        return;
    }
    bool invertible = false;
    const QTransform back = sourceToTarget.inverted(&invertible);
    if (!invertible)
        return;
    const QRect area = sourceToTarget.mapRect(QRectF(0, 0, source.width(), source.height())).toAlignedRect() & target.rect();
    if (area.isEmpty())
        return;
    const int width = source.width();
    const int height = source.height();
    const qsizetype stride = source.bytesPerLine() / 4;
    const auto* texels = reinterpret_cast<const quint32*>(source.constBits());
    // Outside the image is clear, so its edge fades out as QPainter's does.
    const auto texel = [&](int x, int y) -> quint32 {
        return x < 0 || y < 0 || x >= width || y >= height ? 0u : texels[y * stride + x];
    };
    const double m11 = back.m11(), m12 = back.m12(), m13 = back.m13();
    for (int y = area.top(); y <= area.bottom(); ++y) {
        auto* row = reinterpret_cast<quint32*>(target.scanLine(y));
        // The centre of each target pixel, taken back into the image; along a row the homogeneous
        // coordinates step by the first column of the inverse.
        const double cy = y + 0.5;
        const double u0 = back.m21() * cy + back.dx();
        const double v0 = back.m22() * cy + back.dy();
        const double w0 = back.m23() * cy + back.m33();
        // The part of the row whose samples land within a pixel of the image (and in front of the
        // eye): each bound is linear in x, a + b·x > 0 at a pixel centre x + 0.5.
        double from = area.left();
        double to = area.right() + 1;
        const auto keep = [&](double a, double b) {
            if (b == 0) {
                if (a <= 0)
                    to = from;
                return;
            }
            const double x = -a / b - 0.5;
            if (b > 0)
                from = std::max(from, std::floor(x) + 1);
            else
                to = std::min(to, std::ceil(x));
        };
        keep(w0 - 1e-9, m13);
        keep(u0 + 0.5 * w0, m11 + 0.5 * m13);
        keep(v0 + 0.5 * w0, m12 + 0.5 * m13);
        keep((width + 0.5) * w0 - u0, (width + 0.5) * m13 - m11);
        keep((height + 0.5) * w0 - v0, (height + 0.5) * m13 - m12);
        // The samples of a ring's hole and of what lies beyond its rim read only clear texels: a
        // sample reads the four texel centres within √2 of it.
        double holeFrom = to;
        double holeTo = to;
        if (clearOutside && from < to) {
            constexpr double reach = 1.5;
            double lo = 0, hi = 0;
            if (projectedDiscSpan(u0, v0, w0, m11, m12, m13, clearOutside->centre, clearOutside->outer + reach, lo, hi)) {
                from = std::max(from, std::floor(lo - 0.5));
                to = std::min(to, std::ceil(hi - 0.5) + 1);
            }
            if (clearOutside->inner > reach
                && projectedDiscSpan(u0, v0, w0, m11, m12, m13, clearOutside->centre, clearOutside->inner - reach, lo, hi) && lo < hi) {
                holeFrom = std::max(from, std::ceil(lo - 0.5) + 1);
                holeTo = std::min(to, std::floor(hi - 0.5));
                if (holeFrom >= holeTo)
                    holeFrom = holeTo = to;
            }
        }
        const int first = static_cast<int>(from);
        const int last = static_cast<int>(to);
        const int skipFrom = static_cast<int>(holeFrom);
        const int skipTo = static_cast<int>(holeTo);
        const double start = first + 0.5;
        double u = u0 + m11 * start;
        double v = v0 + m12 * start;
        double w = w0 + m13 * start;
        for (int x = first; x < last; ++x, u += m11, v += m12, w += m13) {
            if (x == skipFrom && skipTo > skipFrom) {
                const int jump = skipTo - x;
                x = skipTo;
                u += m11 * jump;
                v += m12 * jump;
                w += m13 * jump;
                if (x >= last)
                    break;
            }
            // Texel centres sit at half pixels. The bounds above leave rounding at their edges.
            const double inverse = 1 / w;
            const double su = u * inverse - 0.5;
            const double sv = v * inverse - 0.5;
            if (w <= 0 || su <= -1 || sv <= -1 || su >= width || sv >= height)
                continue;
            // Above -1, so truncation after a shift by one floors.
            const int iu = static_cast<int>(su + 1) - 1;
            const int iv = static_cast<int>(sv + 1) - 1;
            const quint32 topLeft = texel(iu, iv);
            const quint32 topRight = texel(iu + 1, iv);
            const quint32 bottomLeft = texel(iu, iv + 1);
            const quint32 bottomRight = texel(iu + 1, iv + 1);
            if ((topLeft | topRight | bottomLeft | bottomRight) == 0)
                continue;
            const auto fu = static_cast<quint32>((su - iu) * 256);
            const auto fv = static_cast<quint32>((sv - iv) * 256);
            const quint32 s = mixPixels(mixPixels(bottomRight, fu, bottomLeft), fv, mixPixels(topRight, fu, topLeft));
            const quint32 d = row[x];
            row[x] = screen ? screenPixels(s, d) : s + scalePixel(d, 255 - (s >> 24));
        }
    }
}

double EnergyOrbParameters::activeSpeed() const
{
    if (!isRecording)
        return 0.85 * speedMultiplier;
    return (1 + 0.35 * std::min(audioLevel * 5, 1.0) * std::max(motionReactivity, 0.0)) * 0.85 * speedMultiplier;
}

double EnergyOrbParameters::ringEnergy() const
{
    const double k = reducedEffects ? 0.022 : 0.05;
    const double b = reducedEffects ? 0.045 : 0.07;
    return std::max(motionReactivity, 0.0) * std::min(audioLevel * 5, 1.0) * k + b + std::max(ambientPulseAmount, 0.0);
}

EnergyOrbClock EnergyOrbClock::staticPose(const EnergyOrbParameters& p)
{
    EnergyOrbClock c;
    c.rotation_ = 132;
    c.morph_ = 1.25;
    const double s = p.activeSpeed();
    for (int i = 0; i < ringCount; ++i)
        c.ringRotation_[i] = ringRates[i] * 132 * s;
    return c;
}

void EnergyOrbClock::tick(const EnergyOrbParameters& p, double frameInterval)
{
    const double dt = frameInterval * 60;
    const double s = p.activeSpeed();
    const double turn = dt * s * 1.5;
    rotation_ += turn;
    morph_ += dt * s * 0.03;
    float_ += dt * p.speedMultiplier * 0.035;
    drift_ += dt * p.speedMultiplier * 0.025;
    for (int i = 0; i < ringCount; ++i)
        ringRotation_[i] = std::fmod(ringRotation_[i] + ringRates[i] * s * turn, 360.0);
}

namespace {

// One line of `count` pixels in a row blurred by a box `2 * radius + 1` wide into `out`, whose
// pixels lie `step` apart.
void boxBlurLine(const quint32* in, quint32* out, int count, qsizetype step, int radius)
{
    // Sums divided by the box's width as a multiplication by its reciprocal, rounded.
    const quint64 reciprocal = ((quint64(1) << 32) + quint64(radius)) / quint64(2 * radius + 1);
    const auto mean = [reciprocal](quint32 sum) { return quint32((sum * reciprocal + (quint64(1) << 31)) >> 32); };
    quint32 a = 0, r = 0, g = 0, b = 0;
    for (int i = 0; i <= std::min(radius, count - 1); ++i) {
        const quint32 p = in[i];
        a += p >> 24;
        r += (p >> 16) & 0xff;
        g += (p >> 8) & 0xff;
        b += p & 0xff;
    }
    for (int x = 0; x < count; ++x) {
        // Each sum of a colour stays at most that of alpha: the result is premultiplied still.
        out[x * step] = mean(a) << 24 | mean(r) << 16 | mean(g) << 8 | mean(b);
        if (x + radius + 1 < count) {
            const quint32 p = in[x + radius + 1];
            a += p >> 24;
            r += (p >> 16) & 0xff;
            g += (p >> 8) & 0xff;
            b += p & 0xff;
        }
        if (x - radius >= 0) {
            const quint32 p = in[x - radius];
            a -= p >> 24;
            r -= (p >> 16) & 0xff;
            g -= (p >> 8) & 0xff;
            b -= p & 0xff;
        }
    }
}

}  // namespace

void blurImage(QImage& image, double sigma)
{
    if (sigma < 0.5 || image.isNull())
        return;
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // The widths of three boxes whose sum of variances is sigma squared.
    constexpr int passes = 3;
    const double ideal = std::sqrt(12 * sigma * sigma / passes + 1);
    int lower = int(std::floor(ideal));
    if (lower % 2 == 0)
        --lower;
    const int upper = lower + 2;
    const int lowerCount = int(std::lround((12 * sigma * sigma - passes * lower * lower - 4 * passes * lower - 3 * passes) / (-4.0 * lower - 4)));
    const int width = image.width();
    const int height = image.height();
    const qsizetype stride = image.bytesPerLine() / 4;
    auto* pixels = reinterpret_cast<quint32*>(image.bits());
    std::vector<quint32> line(std::size_t(std::max(width, height)));
    for (int pass = 0; pass < passes; ++pass) {
        const int radius = ((pass < lowerCount ? lower : upper) - 1) / 2;
        if (radius <= 0)
            continue;
        for (int y = 0; y < height; ++y) {
            quint32* row = pixels + y * stride;
            std::copy(row, row + width, line.begin());
            boxBlurLine(line.data(), row, width, 1, radius);
        }
        for (int x = 0; x < width; ++x) {
            for (int y = 0; y < height; ++y)
                line[std::size_t(y)] = pixels[y * stride + x];
            boxBlurLine(line.data(), pixels + x, height, stride, radius);
        }
    }
}

namespace EnergyOrbPlan {

namespace {

QGradientStops energyOrbStops(std::initializer_list<QColor> colours)
{
    // Every ring's sweep begins and ends clear.
    QGradientStops stops;
    const int n = static_cast<int>(colours.size()) + 2;
    int i = 0;
    stops.append({0.0, QColor(0, 0, 0, 0)});
    for (const QColor& c : colours)
        stops.append({static_cast<double>(++i) / (n - 1), c});
    stops.append({1.0, QColor(0, 0, 0, 0)});
    return stops;
}

QColor energyOrbAlpha(QColor c, double opacity)
{
    c.setAlphaF(c.alphaF() * opacity);
    return c;
}

}  // namespace

std::vector<OrbRingLayer> rings(const EnergyOrbParameters& p, const EnergyOrbClock& clock)
{
    const double S = orbSize;
    const bool r = p.reducedEffects;
    const double M = clock.morphPhase();
    const double E = p.ringEnergy();
    const double pi = std::numbers::pi;
    std::vector<OrbRingLayer> layers;
    layers.push_back({S, energyOrbStops({colorFromHex(QStringLiteral("06B6D4")), colorFromHex(QStringLiteral("3B82F6"))}),
                      clock.ringRotation(0), M, E, {1.0, 0.3, 0.2}, (r ? 14 : 24) * globalBlurMultiplier, 20, 1});
    layers.push_back({0.85 * S,
                      energyOrbStops({energyOrbAlpha(WaveformPalette::orbLavender, 0.92),
                                      energyOrbAlpha(colorFromHex(QStringLiteral("7C82FF")), 0.88)}),
                      clock.ringRotation(1), M + pi / 3, 1.2 * E, {0.5, 1.0, 0.3}, (r ? 11 : 18) * globalBlurMultiplier, 18,
                      r ? 0.48 : 0.68});
    if (!r)
        layers.push_back({0.7 * S, energyOrbStops({colorFromHex(QStringLiteral("22C55E")), colorFromHex(QStringLiteral("EAB308"))}),
                          clock.ringRotation(2), M + pi / 2, 0.8 * E, {0.2, 0.8, 0.5}, 16 * globalBlurMultiplier, 14, 0.7});
    layers.push_back({0.55 * S, energyOrbStops({QColor::fromRgbF(1, 1, 1, 0.9), colorFromHex(QStringLiteral("06B6D4"))}),
                      clock.ringRotation(3), 1.5 * M, 1.5 * E, {0.7, 0.7, 0}, (r ? 8 : 12) * globalBlurMultiplier, 12,
                      r ? 0.76 : 1});
    return layers;
}

FlatOrbRing flatRing(const OrbRingLayer& ring, QPainter::CompositionMode blend, double pixelScale)
{
    const double extent = ring.size / 2 + (ring.lineWidth + ring.blur) / 2 + 1;
    const int side = std::max(1, static_cast<int>(std::ceil(2 * extent * pixelScale)));
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const double radius = ring.size / 2;
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.scale(side / (2 * extent), side / (2 * extent));
        p.translate(extent, extent);
        // The halo and the stroke meet in the image as they would on the surface: source-over
        // and screen both give the same result composed here first.
        p.setCompositionMode(blend);
        QConicalGradient sweep(QPointF(0, 0), 0);
        sweep.setStops(ring.gradient);
        const QRectF box(-radius, -radius, ring.size, ring.size);
        QPainterPath arc;
        arc.arcMoveTo(box, 0);
        // An open arc of 0.82 of the circle (clockwise on screen, y down).
        arc.arcTo(box, 0, -0.82 * 360);
        // The blur stands in as a wide, faint halo under the stroke.
        p.setOpacity(ring.opacity * 0.35);
        p.strokePath(arc, QPen(QBrush(sweep), ring.lineWidth + ring.blur, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin));
        p.setOpacity(ring.opacity * 0.6);
        p.strokePath(arc, QPen(QBrush(sweep), ring.lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin));
    }
    // Both strokes (round caps included) lie within half the halo's width of the circle;
    // antialiasing reaches a pixel further.
    const double toPixels = side / (2 * extent);
    const double halfWidth = (ring.lineWidth + ring.blur) / 2;
    const SourceRing band{QPointF(side / 2.0, side / 2.0), (radius - halfWidth) * toPixels - 1.5, (radius + halfWidth) * toPixels + 1.5};
    return {std::move(image), extent, band};
}

double glowScale(const EnergyOrbParameters& p, double morphPhase)
{
    return 1 + std::sin(0.5 * morphPhase) * (p.reducedEffects ? 0.018 : 0.05);
}

QPointF offset(const EnergyOrbParameters& p, const EnergyOrbClock& clock)
{
    return {std::cos(0.7 * clock.driftPhase()) * (p.reducedEffects ? 1.6 : 3),
            std::sin(clock.floatPhase()) * (p.reducedEffects ? 2.2 : 4)};
}

}  // namespace EnergyOrbPlan

}  // namespace ploxen
