#pragma once

// The lavender bar waveforms that stand for the microphone or for work in progress. They hold no
// audio state: the caller passes a level already normalised to 0…1 and whether motion is allowed.
//   CompactWaveform   seven bars that wobble over time, scaled by the level (the pill while it
//                     listens, the recorder card, the orb's centre); a 24 Hz timeline that pauses
//                     when motion is off or the level is near silence, and a spring on the level
//   MiniWaveform      four short bars at a fixed height (idle decoration never repeats here)
//   HomePodOrb        eleven level-scaled bars, random per level, before three soft purple discs
//   OrbWaveformBars   eleven bars redrawn at random on each level change
// The pure rules are the static functions; the items paint them.

#include "ui/theme/AnimatedValue.h"
#include "ui/theme/FrameTimer.h"

#include <QColor>
#include <QQuickPaintedItem>

#include <array>
#include <functional>
#include <random>
#include <vector>

namespace ploxen {

namespace WaveformPalette {
inline const QColor lavender{216, 208, 240};
inline const QColor orbLavender{167, 139, 250};
}  // namespace WaveformPalette

// Uniform draws from closed ranges for the random bars; seeded so tests repeat.
double waveformRandom(double low, double high);
void seedWaveformRandomForTesting(quint32 seed);

namespace CompactWaveformRules {
inline constexpr int barCount = 7;
inline constexpr double barWidth = 2.5;
inline constexpr double barSpacing = 2.3;
inline constexpr double maxBarHeight = 17.8;
inline constexpr double timelineInterval = 1.0 / 24.0;
inline constexpr double pauseBelow = 0.012;
// min(0.8 × clamp(level)^0.9, 0.82).
double displayLevel(double level);
// The bar heights at `seconds` since 1 January 2001 for a display level.
std::array<double, barCount> barHeights(double displayLevel, double seconds);
}  // namespace CompactWaveformRules

class CompactWaveformItem : public QQuickPaintedItem {
    Q_OBJECT
    Q_PROPERTY(double level READ level WRITE setLevel NOTIFY levelChanged)
    Q_PROPERTY(bool animationActive READ animationActive WRITE setAnimationActive NOTIFY animationActiveChanged)
    Q_PROPERTY(bool timelineRunning READ timelineRunning NOTIFY timelineRunningChanged)

public:
    explicit CompactWaveformItem(QQuickItem* parent = nullptr);
    ~CompactWaveformItem() override;

    double level() const { return level_; }
    void setLevel(double level);
    bool animationActive() const { return animationActive_; }
    void setAnimationActive(bool active);
    bool timelineRunning() const { return timeline_.isActive(); }
    // The heights drawn now.
    std::array<double, CompactWaveformRules::barCount> currentHeights() const;
    double displayedLevel() const { return displayed_.value(); }

    void paint(QPainter* painter) override;

Q_SIGNALS:
    void levelChanged();
    void animationActiveChanged();
    void timelineRunningChanged();

private:
    void updateTimeline();
    void tick();
    double nowSeconds() const;

    double level_ = 0;
    bool animationActive_ = false;
    double timelineSeconds_ = 0;
    AnimatedValue displayed_;
    FrameTimer timeline_;
    FrameTimer springTimer_;
};

class MiniWaveformItem : public QQuickPaintedItem {
    Q_OBJECT
    Q_PROPERTY(bool animationActive READ animationActive WRITE setAnimationActive NOTIFY animationActiveChanged)

public:
    static constexpr double restingScale = 0.62;
    explicit MiniWaveformItem(QQuickItem* parent = nullptr);
    bool animationActive() const { return animationActive_; }
    void setAnimationActive(bool active);
    // 6.2 points while idle decoration is not allowed to repeat.
    double barHeight() const;
    void paint(QPainter* painter) override;

Q_SIGNALS:
    void animationActiveChanged();

private:
    bool animationActive_ = false;
};

// Eleven level-scaled bars easing on a spring toward random heights; shared by HomePodOrb and
// OrbWaveformBars.
class SpringBars : public QObject {
    Q_OBJECT
public:
    SpringBars(int count, double initial, QObject* parent = nullptr);
    void setTargets(const std::vector<double>& targets, double response, double damping);
    const std::vector<AnimatedValue>& values() const { return values_; }
    std::vector<double> heights() const;

Q_SIGNALS:
    void changed();

private:
    std::vector<AnimatedValue> values_;
    FrameTimer timer_;
};

class HomePodOrbItem : public QQuickPaintedItem {
    Q_OBJECT
    Q_PROPERTY(double level READ level WRITE setLevel NOTIFY levelChanged)
    Q_PROPERTY(bool animationActive READ animationActive WRITE setAnimationActive NOTIFY animationActiveChanged)
    Q_PROPERTY(bool isAnimating READ isAnimating WRITE setIsAnimating NOTIFY animationActiveChanged)

public:
    static constexpr int barCount = 11;
    static constexpr double maxBarHeight = 50;
    explicit HomePodOrbItem(QQuickItem* parent = nullptr);
    double level() const { return level_; }
    void setLevel(double level);
    bool animationActive() const { return animationActive_; }
    void setAnimationActive(bool active);
    bool isAnimating() const { return isAnimating_; }
    void setIsAnimating(bool animating);
    // Whether the discs breathe: never while idle decoration may not repeat.
    bool motionWanted() const;
    // max(50 × (level × r + 0.1), 4) with r drawn in 0.5…1.
    static double barHeight(double level, double randomFactor);
    std::vector<double> barHeights() const { return bars_.heights(); }
    void paint(QPainter* painter) override;

Q_SIGNALS:
    void levelChanged();
    void animationActiveChanged();

private:
    double level_ = 0;
    bool animationActive_ = false;
    bool isAnimating_ = false;
    SpringBars bars_;
};

class OrbWaveformBarsItem : public QQuickPaintedItem {
    Q_OBJECT
    Q_PROPERTY(double level READ level WRITE setLevel NOTIFY levelChanged)

public:
    static constexpr int barCount = 11;
    explicit OrbWaveformBarsItem(QQuickItem* parent = nullptr);
    double level() const { return level_; }
    void setLevel(double level);
    // min(v × 15, 1) × r + 0.1, relative to 50 points.
    static double relativeHeight(double level, double randomFactor);
    std::vector<double> barHeights() const;
    void paint(QPainter* painter) override;

Q_SIGNALS:
    void levelChanged();

private:
    double level_ = 0;
    bool levelSet_ = false;
    SpringBars bars_;
};

}  // namespace ploxen
