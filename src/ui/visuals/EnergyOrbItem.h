#pragma once

// The large energy orb (140 points) and the small compact orb glyph as painted items, and the
// recorder orb of the main window, which moves only while somebody can see it.
//
// EnergyOrbItem owns a clock only while `animationActive` is set and it shows in a shown window;
// otherwise it draws the static pose. Blur is approximated by a soft halo stroke under each ring
// (no shader blur on the software renderer). A ring's halo, stroke and colour sweep never change
// in the ring's own plane, only how that plane turns and tilts: each ring is drawn flat once into
// an image (again when its size, colours, blend or the screen's pixel ratio change) and each frame
// only maps that image through the ring's perspective into the orb's frame (drawImageProjected).
// Those images and the frame are kept only while the orb moves; a still one lets go of them once
// painted.
// Stroking the sweep under the perspective with QPainter cost about 11 CPU-ms a frame at 320
// points, a quarter of a core at 24 frames a second. RecorderOrbItem runs at 24 ticks a second with its
// calm tuning and lets a window activity probe decide whether it may move.

#include "ui/theme/FrameTimer.h"
#include "ui/visuals/EnergyOrb.h"

#include <QImage>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QWindow>

#include <vector>

namespace ploxen {

class CompactWaveformItem;

// The indeterminate circular progress indicator in the orb's centre: eight white spokes, the
// brightest one stepping round once a second. It keeps a clock only while it shows.
class OrbSpinnerItem : public QQuickPaintedItem {
    Q_OBJECT
    Q_PROPERTY(int step READ step NOTIFY stepChanged)
    Q_PROPERTY(bool spinning READ spinning NOTIFY spinningChanged)

public:
    static constexpr int kSpokes = 8;
    static constexpr double kSize = 20;
    explicit OrbSpinnerItem(QQuickItem* parent = nullptr);
    ~OrbSpinnerItem() override;
    int step() const { return step_; }
    bool spinning() const { return timer_.isActive(); }
    // The opacity of spoke `index` (0 at twelve o'clock, clockwise) when `step` is the brightest.
    static double spokeOpacity(int index, int step);
    void paint(QPainter* painter) override;

Q_SIGNALS:
    void stepChanged();
    void spinningChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData& value) override;

private:
    void updateClock();

    int step_ = 0;
    FrameTimer timer_;
    QPointer<QWindow> watchedWindow_;
    QMetaObject::Connection windowWatch_;
};

class EnergyOrbItem : public QQuickPaintedItem {
    Q_OBJECT
    Q_PROPERTY(double audioLevel READ audioLevel WRITE setAudioLevel NOTIFY parametersChanged)
    Q_PROPERTY(bool isRecording READ isRecording WRITE setIsRecording NOTIFY parametersChanged)
    Q_PROPERTY(QString appState READ appState WRITE setAppState NOTIFY parametersChanged)
    Q_PROPERTY(double speedMultiplier READ speedMultiplier WRITE setSpeedMultiplier NOTIFY parametersChanged)
    Q_PROPERTY(bool useCompactWaveformOverlay READ useCompactWaveformOverlay WRITE setUseCompactWaveformOverlay NOTIFY parametersChanged)
    Q_PROPERTY(double motionReactivity READ motionReactivity WRITE setMotionReactivity NOTIFY parametersChanged)
    Q_PROPERTY(double ambientPulseAmount READ ambientPulseAmount WRITE setAmbientPulseAmount NOTIFY parametersChanged)
    Q_PROPERTY(bool isOnDarkSurface READ isOnDarkSurface WRITE setIsOnDarkSurface NOTIFY parametersChanged)
    Q_PROPERTY(bool animationActive READ animationActive WRITE setAnimationActive NOTIFY parametersChanged)
    Q_PROPERTY(double animationFrameInterval READ animationFrameInterval WRITE setAnimationFrameInterval NOTIFY parametersChanged)
    Q_PROPERTY(bool clockRunning READ clockRunning NOTIFY clockRunningChanged)
    // A decorative orb (the launch greeting's) holds its still pose while the desktop asks for
    // less motion (platform/ReduceMotion.h), and moves again when it no longer does.
    Q_PROPERTY(bool stillWhenMotionReduced READ stillWhenMotionReduced WRITE setStillWhenMotionReduced NOTIFY parametersChanged)
    // What the centre shows: "spinner", "waveform" or "" (nothing).
    Q_PROPERTY(QString centreContent READ centreContent NOTIFY parametersChanged)
    // The orb's glow and rings blurred by this many points (0: sharp), drawn without a shader
    // effect so the software renderer shows it; the box must leave room for the blur to spread.
    Q_PROPERTY(double blur READ blur WRITE setBlur NOTIFY parametersChanged)

public:
    explicit EnergyOrbItem(QQuickItem* parent = nullptr);
    ~EnergyOrbItem() override;

    const EnergyOrbParameters& parameters() const { return p_; }
    double audioLevel() const { return p_.audioLevel; }
    void setAudioLevel(double level);
    bool isRecording() const { return p_.isRecording; }
    void setIsRecording(bool recording);
    QString appState() const { return p_.appState; }
    void setAppState(const QString& state);
    double speedMultiplier() const { return p_.speedMultiplier; }
    void setSpeedMultiplier(double multiplier);
    bool useCompactWaveformOverlay() const { return p_.useCompactWaveformOverlay; }
    void setUseCompactWaveformOverlay(bool use);
    double motionReactivity() const { return p_.motionReactivity; }
    void setMotionReactivity(double reactivity);
    double ambientPulseAmount() const { return p_.ambientPulseAmount; }
    void setAmbientPulseAmount(double amount);
    bool isOnDarkSurface() const { return p_.isOnDarkSurface; }
    void setIsOnDarkSurface(bool dark);
    bool animationActive() const { return animationActive_; }
    void setAnimationActive(bool active);
    double animationFrameInterval() const { return frameInterval_; }
    void setAnimationFrameInterval(double seconds);
    bool clockRunning() const { return timer_.isActive(); }
    bool stillWhenMotionReduced() const { return stillWhenMotionReduced_; }
    void setStillWhenMotionReduced(bool still);
    QString centreContent() const;
    double blur() const { return blur_; }
    void setBlur(double points);

    // The clock whose pose is drawn: the live one while running, else the static pose.
    EnergyOrbClock shownClock() const;
    // The centre's two faces; at most one shows.
    OrbSpinnerItem* spinner() const { return spinner_; }
    CompactWaveformItem* centreWaveform() const { return waveform_; }
    const EnergyOrbClock& liveClock() const { return clock_; }
    void paint(QPainter* painter) override;
    // How many times a ring's flat image was drawn since the item was made.
    int ringImagesDrawn() const { return ringImagesDrawn_; }
    // The bytes of the frame and flat ring images kept between paints: none while still.
    std::size_t heldImageBytes() const;

Q_SIGNALS:
    void parametersChanged();
    void clockRunningChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData& value) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void changed();
    void updateClock();
    // Shows the centre's face for the state and keeps it on the orb's moving centre.
    void layoutCentre();

    EnergyOrbParameters p_;
    bool animationActive_ = false;
    bool stillWhenMotionReduced_ = false;
    double blur_ = 0;
    QMetaObject::Connection motionWatch_;
    double frameInterval_ = 1.0 / 60.0;
    EnergyOrbClock clock_;
    FrameTimer timer_;
    QPointer<QWindow> watchedWindow_;
    QMetaObject::Connection windowWatch_;
    OrbSpinnerItem* spinner_ = nullptr;
    CompactWaveformItem* waveform_ = nullptr;

private:
    // One ring drawn flat, and what it was drawn for.
    struct RingImage {
        double size = 0;
        double lineWidth = 0;
        double blur = 0;
        double opacity = 0;
        QGradientStops gradient;
        QPainter::CompositionMode blend = QPainter::CompositionMode_SourceOver;
        double pixelScale = 0;
        double extent = 0;  // half the side of the square it covers, in points
        QImage image;
        SourceRing band;  // in the image's pixels: clear outside it
    };
    const RingImage& ringImage(std::size_t index, const OrbRingLayer& ring, QPainter::CompositionMode blend, double pixelScale);
    void releaseImages();
    std::vector<RingImage> ringImages_;
    int ringImagesDrawn_ = 0;
    QImage frame_;
};

class CompactParticleOrbItem : public QQuickPaintedItem {
    Q_OBJECT
    Q_PROPERTY(double level READ level WRITE setLevel NOTIFY changed)
    Q_PROPERTY(bool isPaused READ isPaused WRITE setPaused NOTIFY changed)

public:
    struct Look {
        double glowOpacity;
        double coreWhiteOpacity;
        double coreSize;
        double rimSize;
    };
    explicit CompactParticleOrbItem(QQuickItem* parent = nullptr);
    double level() const { return level_; }
    void setLevel(double level);
    bool isPaused() const { return paused_; }
    void setPaused(bool paused);
    static Look look(double level, bool paused);
    void paint(QPainter* painter) override;

Q_SIGNALS:
    void changed();

private:
    double level_ = 0;
    bool paused_ = false;
};

// What the recorder orb's window probe sees; motion only when all is well.
struct RecorderOrbWindowState {
    bool isAttached = false;
    bool isAppActive = false;
    bool isAppHidden = false;
    bool isKeyWindow = false;
    bool isWindowVisible = false;
    bool isMiniaturized = false;
    bool isOccluded = false;
    bool isViewHidden = false;
    bool allowsMotion() const
    {
        return isAttached && isAppActive && isKeyWindow && isWindowVisible && !isAppHidden && !isMiniaturized && !isOccluded
               && !isViewHidden;
    }
};

class RecorderOrbItem : public EnergyOrbItem {
    Q_OBJECT
    Q_PROPERTY(bool windowAllowsMotion READ windowAllowsMotion NOTIFY windowAllowsMotionChanged)
    // The desktop's reduce-motion wish (platform/ReduceMotion.h), followed as it changes.
    Q_PROPERTY(bool reduceMotion READ reduceMotion WRITE setReduceMotion NOTIFY windowAllowsMotionChanged)

public:
    explicit RecorderOrbItem(QQuickItem* parent = nullptr);
    ~RecorderOrbItem() override;
    bool windowAllowsMotion() const { return windowAllowsMotion_; }
    bool reduceMotion() const { return reduceMotion_; }
    void setReduceMotion(bool reduce);
    // The probe's verdict for the current window and application.
    RecorderOrbWindowState probeState() const;
    // Recomputes the verdict; deliveries are folded into one on the next turn of the event loop.
    void refreshActivity();

Q_SIGNALS:
    void windowAllowsMotionChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData& value) override;

private:
    void applyTuning();
    void watch(QWindow* window);
    void publish(bool allows);

    QPointer<QWindow> watched_;
    QList<QMetaObject::Connection> connections_;
    std::optional<bool> published_;
    bool deliveryScheduled_ = false;
    bool windowAllowsMotion_ = false;
    bool reduceMotion_ = false;
};

}  // namespace ploxen
