#include "ui/visuals/EnergyOrb.h"

#include "ui/visuals/Waveforms.h"

#include <QMatrix4x4>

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
