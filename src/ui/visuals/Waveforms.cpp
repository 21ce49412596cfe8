#include "ui/visuals/Waveforms.h"

#include "ui/theme/PlatformVisuals.h"
#include "ui/theme/SpringValue.h"

#include <QDateTime>
#include <QPainter>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

namespace ploxen {

namespace {

std::mt19937& waveformGenerator()
{
    static std::mt19937 generator(std::random_device{}());
    return generator;
}

void paintBarRow(QPainter& p, const QRectF& bounds, const std::vector<double>& heights, double width, double spacing,
                 const QColor& color)
{
    const int n = static_cast<int>(heights.size());
    const double total = n * width + (n - 1) * spacing;
    double x = bounds.center().x() - total / 2;
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    for (double h : heights) {
        p.drawRoundedRect(QRectF(x, bounds.center().y() - h / 2, width, h), width / 2, width / 2);
        x += width + spacing;
    }
}

const QDateTime& waveformReferenceDate()
{
    static const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    return reference;
}

}  // namespace

double waveformRandom(double low, double high)
{
    std::uniform_real_distribution<double> distribution(low, std::nextafter(high, high + 1));
    return distribution(waveformGenerator());
}

void seedWaveformRandomForTesting(quint32 seed)
{
    waveformGenerator().seed(seed);
}

// --- CompactWaveform ---------------------------------------------------------------------------

namespace CompactWaveformRules {

double displayLevel(double level)
{
    return std::min(0.8 * std::pow(std::clamp(level, 0.0, 1.0), 0.9), 0.82);
}

std::array<double, barCount> barHeights(double e, double t)
{
    std::array<double, barCount> heights{};
    const int n = barCount;
    for (int i = 0; i < n; ++i) {
        const double c = 1 - std::abs(i - (n - 1) / 2.0) / (n / 2.0);
        const double base = 0.08 + e * (0.25 + 0.07 * c);
        const double swing = (0.07 + 0.02 * c) + e * (0.24 + 0.09 * c);
        const double wobble = (1 + 0.4 * std::sin(0.85 * i + t * (5.3 + 0.16 * i)) + 0.24 * std::sin(1.44 * i + t * (9.7 + 0.21 * i))
                               + 0.22 * std::sin(3.4 * t - 0.58 * i) + 0.14 * std::sin(14.2 * t + 2.07 * i))
                              / 2;
        heights[i] = std::max(maxBarHeight * std::min(base + swing * wobble, 0.92), 2.4);
    }
    return heights;
}

}  // namespace CompactWaveformRules

CompactWaveformItem::CompactWaveformItem(QQuickItem* parent)
    : QQuickPaintedItem(parent)
    , timeline_(uiFrameScheduler())
    , springTimer_(uiFrameScheduler())
{
    setAntialiasing(true);
    timelineSeconds_ = nowSeconds();
}

CompactWaveformItem::~CompactWaveformItem() = default;

double CompactWaveformItem::nowSeconds() const
{
    const QDateTime now = timeline_.scheduler().clock().wallNow();
    return waveformReferenceDate().msecsTo(now) / 1000.0;
}

void CompactWaveformItem::setLevel(double level)
{
    if (level == level_)
        return;
    level_ = level;
    // The bars ease to a new level on a spring instead of snapping.
    displayed_.springTo(CompactWaveformRules::displayLevel(level), 0.16, 0.68);
    if (!springTimer_.isActive()) {
        springTimer_.start(1.0 / 60.0, [this] {
            if (!displayed_.step(1.0 / 60.0))
                springTimer_.stop();
            update();
        });
    }
    updateTimeline();
    Q_EMIT levelChanged();
}

void CompactWaveformItem::setAnimationActive(bool active)
{
    if (active == animationActive_)
        return;
    animationActive_ = active;
    updateTimeline();
    Q_EMIT animationActiveChanged();
}

void CompactWaveformItem::updateTimeline()
{
    const bool run = animationActive_ && CompactWaveformRules::displayLevel(level_) >= CompactWaveformRules::pauseBelow;
    if (run == timeline_.isActive())
        return;
    if (run)
        timeline_.start(CompactWaveformRules::timelineInterval, [this] { tick(); });
    else
        timeline_.stop();  // paused: the bars keep the last date's heights
    Q_EMIT timelineRunningChanged();
}

void CompactWaveformItem::tick()
{
    timelineSeconds_ = nowSeconds();
    update();
}

std::array<double, CompactWaveformRules::barCount> CompactWaveformItem::currentHeights() const
{
    return CompactWaveformRules::barHeights(displayed_.value(), timelineSeconds_);
}

void CompactWaveformItem::paint(QPainter* painter)
{
    const auto heights = currentHeights();
    paintBarRow(*painter, boundingRect(), std::vector<double>(heights.begin(), heights.end()), CompactWaveformRules::barWidth,
                CompactWaveformRules::barSpacing, WaveformPalette::lavender);
}

// --- MiniWaveform ------------------------------------------------------------------------------

MiniWaveformItem::MiniWaveformItem(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void MiniWaveformItem::setAnimationActive(bool active)
{
    if (active == animationActive_)
        return;
    animationActive_ = active;
    update();
    Q_EMIT animationActiveChanged();
}

double MiniWaveformItem::barHeight() const
{
    // Motion needs both the caller and the platform switch; the switch is off, so the bars rest.
    return 10 * restingScale;
}

void MiniWaveformItem::paint(QPainter* painter)
{
    paintBarRow(*painter, boundingRect(), std::vector<double>(4, barHeight()), 3, 2, WaveformPalette::lavender);
}

// --- Spring bars -------------------------------------------------------------------------------

SpringBars::SpringBars(int count, double initial, QObject* parent)
    : QObject(parent)
    , values_(count, AnimatedValue(initial))
    , timer_(uiFrameScheduler())
{
}

void SpringBars::setTargets(const std::vector<double>& targets, double response, double damping)
{
    for (std::size_t i = 0; i < values_.size() && i < targets.size(); ++i)
        values_[i].springTo(targets[i], response, damping);
    if (timer_.isActive())
        return;
    timer_.start(1.0 / 60.0, [this] {
        bool moving = false;
        for (AnimatedValue& value : values_)
            moving = value.step(1.0 / 60.0) || moving;
        Q_EMIT changed();
        if (!moving)
            timer_.stop();
    });
}

std::vector<double> SpringBars::heights() const
{
    std::vector<double> heights;
    for (const AnimatedValue& value : values_)
        heights.push_back(value.value());
    return heights;
}

// --- HomePodOrb --------------------------------------------------------------------------------

HomePodOrbItem::HomePodOrbItem(QQuickItem* parent)
    : QQuickPaintedItem(parent)
    , bars_(barCount, barHeight(0, 1))
{
    setAntialiasing(true);
    connect(&bars_, &SpringBars::changed, this, [this] { update(); });
}

double HomePodOrbItem::barHeight(double level, double randomFactor)
{
    return std::max(maxBarHeight * (level * randomFactor + 0.1), 4.0);
}

void HomePodOrbItem::setLevel(double level)
{
    if (level == level_)
        return;
    level_ = level;
    std::vector<double> targets;
    for (int i = 0; i < barCount; ++i)
        targets.push_back(barHeight(level, waveformRandom(0.5, 1.0)));
    bars_.setTargets(targets, 0.12, 0.5);
    update();
    Q_EMIT levelChanged();
}

void HomePodOrbItem::setAnimationActive(bool active)
{
    if (active == animationActive_)
        return;
    animationActive_ = active;
    isAnimating_ = motionWanted();
    update();
    Q_EMIT animationActiveChanged();
}

void HomePodOrbItem::setIsAnimating(bool animating)
{
    isAnimating_ = animating && motionWanted();
    update();
    Q_EMIT animationActiveChanged();
}

bool HomePodOrbItem::motionWanted() const
{
    return animationActive_ && PlatformVisuals::allowsIdleRepeatAnimations() && level_ > 0.012;
}

void HomePodOrbItem::paint(QPainter* painter)
{
    QPainter& p = *painter;
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = boundingRect();
    const bool breathing = motionWanted() && isAnimating_;
    const double scale = breathing ? 1.5 : 1.0;
    const double opacity = breathing ? 0.3 : 0.55;
    QColor purple(175, 82, 222);  // the platform's standard purple
    for (int i = 0; i < 3; ++i) {
        QRadialGradient disc(bounds.center(), 100 * scale);
        QColor centre = purple;
        centre.setAlphaF(0.6f);
        disc.setColorAt(0, centre);
        disc.setColorAt(1, Qt::transparent);
        p.save();
        p.setOpacity(opacity);
        p.setPen(Qt::NoPen);
        p.setBrush(disc);
        const double w = bounds.width() * scale;
        const double h = bounds.height() * scale;
        p.drawEllipse(QRectF(bounds.center().x() - w / 2, bounds.center().y() - h / 2, w, h));
        p.restore();
    }
    paintBarRow(p, bounds, bars_.heights(), 3, 3, WaveformPalette::lavender);
}

// --- OrbWaveformBars ---------------------------------------------------------------------------

OrbWaveformBarsItem::OrbWaveformBarsItem(QQuickItem* parent)
    : QQuickPaintedItem(parent)
    , bars_(barCount, 0.15)
{
    setAntialiasing(true);
    connect(&bars_, &SpringBars::changed, this, [this] { update(); });
}

double OrbWaveformBarsItem::relativeHeight(double level, double randomFactor)
{
    return std::min(level * 15, 1.0) * randomFactor + 0.1;
}

void OrbWaveformBarsItem::setLevel(double level)
{
    // The first level sets nothing: the bars start at 0.15.
    if (!levelSet_) {
        levelSet_ = true;
        level_ = level;
        Q_EMIT levelChanged();
        return;
    }
    if (level == level_)
        return;
    level_ = level;
    std::vector<double> targets;
    for (int i = 0; i < barCount; ++i)
        targets.push_back(relativeHeight(level, waveformRandom(0.5, 1.0)));
    bars_.setTargets(targets, 0.12, 0.5);
    Q_EMIT levelChanged();
}

std::vector<double> OrbWaveformBarsItem::barHeights() const
{
    std::vector<double> heights;
    for (double relative : bars_.heights())
        heights.push_back(std::max(relative * 50, 6.0));
    return heights;
}

void OrbWaveformBarsItem::paint(QPainter* painter)
{
    paintBarRow(*painter, boundingRect(), barHeights(), 4, 4, WaveformPalette::orbLavender);
}

}  // namespace ploxen
