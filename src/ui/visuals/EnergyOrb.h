#pragma once

// The pieces of the audio-reactive orbs: colours read from hex text, the rule for how rings
// blend, the geometry of one tilted, morphing plasma ring, and the large energy orb's clock and
// layer plan (glow plus four rings, three on the lighter variant). The plan is pure: views step
// `EnergyOrbClock` from a frame timer and draw `EnergyOrbPlan::layers()`.
//
// A ring's angle is not "rotation phase × current speed" (that product jumps by phase × Δspeed
// whenever the level changes, over a thousand degrees after a minute): each ring integrates
// rate × speed × Δphase tick by tick, which turns it exactly as fast at a steady speed and never
// makes it jump.

#include <QColor>
#include <QGradientStops>
#include <QImage>
#include <QPainter>
#include <QSizeF>
#include <QString>
#include <QTransform>

#include <array>
#include <optional>
#include <vector>

namespace ploxen {

// #RGB, #RRGGBB or #AARRGGBB (the sign and surrounding non-alphanumerics optional); anything
// else is opaque black, never an error.
QColor colorFromHex(const QString& hex);

namespace OrbSurfaceBlendPolicy {
// Screen on a dark surface or in the dark look; normal (source over) on light ones.
QPainter::CompositionMode blendMode(bool isOnDarkSurface, bool darkAppearance);
}

// One ring's drawing transform inside a `size` square centred at the origin: the horizontal and
// vertical squash, the in-plane rotation, and the tilt of 65 + 15 sin(0.7 phase) degrees about
// `axis`, seen with perspective.
struct PlasmaRingGeometry {
    double scaleX = 1;
    double scaleY = 1;
    double tiltDegrees = 65;
    static PlasmaRingGeometry at(double morphPhase, double morphAmount);
    QTransform transform(double size, double rotationDegrees, const std::array<double, 3>& axis) const;
};

struct EnergyOrbParameters {
    double audioLevel = 0;
    bool isRecording = false;
    QString appState = QStringLiteral("idle");
    double speedMultiplier = 1;
    bool useCompactWaveformOverlay = true;
    double motionReactivity = 1;
    double ambientPulseAmount = 0;
    bool isOnDarkSurface = false;
    bool reducedEffects = false;  // the lighter variant of the newer design

    double activeSpeed() const;
    double ringEnergy() const;
};

struct OrbRingLayer {
    double size = 0;              // points
    QGradientStops gradient;      // swept around the ring
    double rotationDegrees = 0;
    double morphPhase = 0;
    double morphAmount = 0;
    std::array<double, 3> axis{};
    double blur = 0;              // points, with the global multiplier
    double lineWidth = 0;
    double opacity = 1;
};

class EnergyOrbClock {
public:
    static constexpr int ringCount = 4;
    // Ring turn rates relative to the base rotation (the fourth turns 1.8 times as fast).
    static constexpr std::array<double, ringCount> ringRates{1.0, -0.7, 1.3, 1.8};

    // The static pose: rotation 132 and morph 1.25, each ring at its rate × 132 × speed.
    static EnergyOrbClock staticPose(const EnergyOrbParameters& p);

    // One tick of `frameInterval` seconds.
    void tick(const EnergyOrbParameters& p, double frameInterval);

    double rotationPhase() const { return rotation_; }
    double morphPhase() const { return morph_; }
    double floatPhase() const { return float_; }
    double driftPhase() const { return drift_; }
    double ringRotation(int ring) const { return ringRotation_[ring]; }

private:
    double rotation_ = 0;
    double morph_ = 0;
    double float_ = 0;
    double drift_ = 0;
    std::array<double, ringCount> ringRotation_{};
};

// Draws `source` into `target` through `sourceToTarget` (source pixels to target pixels; it may
// be a perspective), sampled bilinearly, blended source-over or screen; both images premultiplied
// ARGB32. What QPainter::drawImage does under a perspective with smooth transforms, in a fraction
// of its time: the software rasteriser's perspective path costs about 100 ns a pixel and hands
// the spans to its thread pool. Other formats or modes go through QPainter.
// `clearOutside`, when given, is a ring (in source pixels) outside which the source is clear, as a
// ring's flat image is: target pixels whose samples fall wholly in its hole or beyond its rim are
// skipped without being sampled, which leaves the result exactly as without it.
struct SourceRing {
    QPointF centre;
    double inner = 0;
    double outer = 0;
};
void drawImageProjected(QImage& target, const QImage& source, const QTransform& sourceToTarget, QPainter::CompositionMode mode,
                        const std::optional<SourceRing>& clearOutside = std::nullopt);

// Blurs `image` (premultiplied ARGB32) in place, as a Gaussian of `sigma` pixels would, by three
// box blurs across and three down; what lies beyond its edges counts as clear. Its cost grows with
// the pixels alone, not with sigma.
void blurImage(QImage& image, double sigma);

// A ring drawn flat, face on: `pixelScale` pixels a point, `extent` points from its centre to
// each edge, clear outside `band`.
struct FlatOrbRing {
    QImage image;
    double extent = 0;
    SourceRing band;
};

namespace EnergyOrbPlan {
inline constexpr double orbSize = 140;
inline constexpr double globalBlurMultiplier = 1.25;
std::vector<OrbRingLayer> rings(const EnergyOrbParameters& p, const EnergyOrbClock& clock);
// Its halo and stroke along its colour sweep, composed with `blend`.
FlatOrbRing flatRing(const OrbRingLayer& ring, QPainter::CompositionMode blend, double pixelScale);
double glowScale(const EnergyOrbParameters& p, double morphPhase);
QPointF offset(const EnergyOrbParameters& p, const EnergyOrbClock& clock);
}

}  // namespace ploxen
