/*
 * Draws the orbs in software and runs their clocks only while they can be seen. A setter stores a
 * parameter, queues a repaint and places the centre content again; `updateClock()` starts or stops
 * the frame timer from the activity flag, visibility and, if asked, the desktop's reduced motion.
 * While the timer runs, each tick advances `clock_` and `paint()` draws that state; when it is
 * stopped, a static pose is drawn instead and the cached images are dropped. `RecorderOrbItem`
 * uses the same machinery but imposes its own tuning and switches the animation from what it
 * learns about its window.
 */
#include "ui/visuals/EnergyOrbItem.h"

#include "platform/ReduceMotion.h"
#include "ui/theme/SpringValue.h"
#include "ui/theme/Theme.h"
#include "ui/visuals/Waveforms.h"

#include <QGuiApplication>
#include <QRadialGradient>
#include <QQuickWindow>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <cmath>

namespace ploxen {

namespace {

// Whether `item` can be seen: shown itself and in a window that is shown. A window that is hidden
// keeps its items' own visibility, and a clock ticking there would wake the process sixty times a
// second for nothing (the launch greeting's orb did after the greeting was put away mid-reveal).
bool shownInAVisibleWindow(const QQuickItem& item)
{
    // An item outside any scene has no window, so the pointer is tested before it is asked.
    return item.isVisible() && item.window() && item.window()->isVisible();
}

// Keeps `watch` on the visibility of the window `item` is in now, calling `changed` when that
// window is shown or hidden.
void followWindowVisibility(QQuickItem* item, QPointer<QWindow>& watched, QMetaObject::Connection& watch,
                            std::function<void()> changed)
{
    // Returning early for an unchanged window matters because `changed` leads back here: the
    // callback runs `updateClock()`, which calls this again while the connection is still
    // delivering its signal. The second half lets a null window through only when there is nothing
    // to watch, and reconnects if the window is the same but the connection is gone.
    if (watched == item->window() && (watch || !watched))
        return;
    // The old connection goes first, or an orb moved to another window would still answer to the
    // one it left.
    QObject::disconnect(watch);
    watch = {};
    watched = item->window();
    if (watched)
        watch = QObject::connect(watched, &QWindow::visibleChanged, item, std::move(changed));
}

}  // namespace

OrbSpinnerItem::OrbSpinnerItem(QQuickItem* parent) : QQuickPaintedItem(parent), timer_(uiFrameScheduler())
{
    setAntialiasing(true);
    setSize(QSizeF(kSize, kSize));
    setImplicitSize(kSize, kSize);
}

OrbSpinnerItem::~OrbSpinnerItem() = default;

// The spoke at `step` is opaque and each earlier one is dimmer by an equal share of 0.75. The
// second `+ kSpokes` and `%` are needed because C++ remainders keep the sign: with step 0 and
// index 1, -1 becomes kSpokes - 1, the furthest behind, and the opacity is 1 - 0.75 = 0.25.
double OrbSpinnerItem::spokeOpacity(int index, int step)
{
    // The spokes behind the brightest fade towards a quarter.
    const int behind = ((step - index) % kSpokes + kSpokes) % kSpokes;
    return 1.0 - 0.75 * behind / (kSpokes - 1);
}

void OrbSpinnerItem::itemChange(ItemChange change, const ItemChangeData& value)
{
    QQuickPaintedItem::itemChange(change, value);
    if (change == ItemVisibleHasChanged || change == ItemSceneChange)
        updateClock();
}

// Safe to call at any time and as often as wanted: a running timer is left alone, and
// `spinningChanged` is emitted only when the timer's state really differs from before.
void OrbSpinnerItem::updateClock()
{
    followWindowVisibility(this, watchedWindow_, windowWatch_, [this] { updateClock(); });
    const bool wanted = shownInAVisibleWindow(*this);
    const bool was = timer_.isActive();
    if (!wanted) {
        timer_.stop();
    } else if (!was) {
        // One step every 1/kSpokes of a second carries the bright spoke round once a second.
        // `step_` is kept across a stop, so the spinner resumes where it was.
        timer_.start(1.0 / kSpokes, [this] {
            step_ = (step_ + 1) % kSpokes;
            update();
            Q_EMIT stepChanged();
        });
    }
    if (was != timer_.isActive())
        Q_EMIT spinningChanged();
}

void OrbSpinnerItem::paint(QPainter* painter)
{
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->translate(width() / 2, height() / 2);
    // Lengths are fractions of this radius. A spoke ends at 0.88 of it, and the round cap adds
    // half the pen's 0.22, so the ink reaches 0.99 and stays inside the item.
    const double outer = std::min(width(), height()) / 2;
    for (int i = 0; i < kSpokes; ++i) {
        painter->save();
        painter->rotate(360.0 * i / kSpokes);
        QColor white(Qt::white);
        white.setAlphaF(spokeOpacity(i, step_));
        painter->setPen(QPen(white, outer * 0.22, Qt::SolidLine, Qt::RoundCap));
        painter->drawLine(QPointF(0, -outer * 0.45), QPointF(0, -outer * 0.88));
        painter->restore();
    }
}

EnergyOrbItem::EnergyOrbItem(QQuickItem* parent) : QQuickPaintedItem(parent), timer_(uiFrameScheduler())
{
    setAntialiasing(true);
    setImplicitSize(EnergyOrbPlan::orbSize, EnergyOrbPlan::orbSize);
    connect(&Theme::shared(), &Theme::appearanceChanged, this, [this] { update(); });
    // The centre: a spinner scaled by 1.5, or the live waveform scaled by 0.9, over the rings.
    spinner_ = new OrbSpinnerItem(this);
    // Items scale about their own centre by default, so `layoutCentre()` can place both children
    // by their unscaled sizes.
    spinner_->setScale(1.5);
    spinner_->setVisible(false);
    waveform_ = new CompactWaveformItem(this);
    waveform_->setSize(QSizeF(CompactWaveformRules::barCount * CompactWaveformRules::barWidth
                                  + (CompactWaveformRules::barCount - 1) * CompactWaveformRules::barSpacing,
                              CompactWaveformRules::maxBarHeight));
    waveform_->setScale(0.9);
    waveform_->setVisible(false);
    layoutCentre();
}

EnergyOrbItem::~EnergyOrbItem() = default;

// The common tail of the setters. `update()` only queues a paint, so whatever a slot of
// `parametersChanged` writes to `p_` (as `RecorderOrbItem` does) is already in place when the orb
// is drawn.
void EnergyOrbItem::changed()
{
    update();
    layoutCentre();
    Q_EMIT parametersChanged();
}

void EnergyOrbItem::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    layoutCentre();
}

void EnergyOrbItem::layoutCentre()
{
    // `setImplicitSize()` in the constructor can reach this through `geometryChange()` before the
    // two children exist.
    if (!spinner_ || !waveform_)
        return;
    const QString face = centreContent();
    spinner_->setVisible(face == QLatin1String("spinner"));
    waveform_->setVisible(face == QLatin1String("waveform"));
    // Motion is allowed for the centre's waveform; its level is three times the input's.
    waveform_->setLevel(std::min(p_.audioLevel * 3, 1.0));
    waveform_->setAnimationActive(face == QLatin1String("waveform"));
    // The same centre as `paint()` uses, floating offset included, so the content moves with the
    // rings; a stopped orb sits exactly in the middle.
    QPointF centre(width() / 2, height() / 2);
    if (timer_.isActive())
        centre += EnergyOrbPlan::offset(p_, clock_);
    for (QQuickItem* item : {static_cast<QQuickItem*>(spinner_), static_cast<QQuickItem*>(waveform_)})
        item->setPosition(centre - QPointF(item->width() / 2, item->height() / 2));
}

// `decltype` gives each setter the type of its field. An equal value returns before `changed()`,
// so writing the same value again neither repaints nor emits.
#define PLOXEN_ORB_SETTER(setter, field)   \
    void EnergyOrbItem::setter(decltype(EnergyOrbParameters::field) value) \
    {                                      \
        if (p_.field == value)             \
            return;                        \
        p_.field = value;                  \
        changed();                         \
    }
PLOXEN_ORB_SETTER(setAudioLevel, audioLevel)
PLOXEN_ORB_SETTER(setIsRecording, isRecording)
PLOXEN_ORB_SETTER(setSpeedMultiplier, speedMultiplier)
PLOXEN_ORB_SETTER(setUseCompactWaveformOverlay, useCompactWaveformOverlay)
PLOXEN_ORB_SETTER(setMotionReactivity, motionReactivity)
PLOXEN_ORB_SETTER(setAmbientPulseAmount, ambientPulseAmount)
PLOXEN_ORB_SETTER(setIsOnDarkSurface, isOnDarkSurface)
#undef PLOXEN_ORB_SETTER

void EnergyOrbItem::setAppState(const QString& state)
{
    if (p_.appState == state)
        return;
    p_.appState = state;
    changed();
}

void EnergyOrbItem::setAnimationActive(bool active)
{
    if (animationActive_ == active)
        return;
    animationActive_ = active;
    // The timer is settled first because `changed()` then queues the paint, and `paint()` chooses
    // between the moving clock and the static pose by whether the timer runs.
    updateClock();
    changed();
}

void EnergyOrbItem::setStillWhenMotionReduced(bool still)
{
    if (stillWhenMotionReduced_ == still)
        return;
    stillWhenMotionReduced_ = still;
    // The desktop setting is watched only while it matters; dropping the old connection first
    // keeps it to one at most. `updateClock()` then reads the current value, since changes made
    // while unwatched were not heard.
    disconnect(motionWatch_);
    if (still)
        motionWatch_ = connect(&desktopReduceMotion(), &ReduceMotionSetting::changed, this, [this] { updateClock(); });
    updateClock();
    changed();
}

void EnergyOrbItem::setBlur(double points)
{
    // Clamped before the comparison, so -3 on an orb without blur counts as no change.
    points = std::max(0.0, points);
    if (blur_ == points)
        return;
    blur_ = points;
    changed();
}

void EnergyOrbItem::setAnimationFrameInterval(double seconds)
{
    if (frameInterval_ == seconds || seconds <= 0)
        return;
    // The tick callback reads this field for its step while the timer keeps the period it was
    // started with, and `updateClock()` never restarts a running timer. Without the stop below,
    // the orb would step by the new interval at the old pace.
    frameInterval_ = seconds;
    // The clock restarts at the new period.
    timer_.stop();
    updateClock();
    changed();
}

// Processing wins over recording, so an orb in both states shows the spinner. An empty result
// hides both children.
QString EnergyOrbItem::centreContent() const
{
    if (p_.appState == QLatin1String("processing"))
        return QStringLiteral("spinner");
    if (p_.isRecording && p_.useCompactWaveformOverlay)
        return QStringLiteral("waveform");
    return {};
}

void EnergyOrbItem::itemChange(ItemChange change, const ItemChangeData& value)
{
    QQuickPaintedItem::itemChange(change, value);
    if (change == ItemVisibleHasChanged || change == ItemSceneChange)
        updateClock();
}

// Decides whether the orb moves, and must be called after any change to the flags it reads. The
// base condition is the activity flag plus a visible item in a visible window; reduced motion
// counts only if `stillWhenMotionReduced_` is set.
void EnergyOrbItem::updateClock()
{
    followWindowVisibility(this, watchedWindow_, windowWatch_, [this] { updateClock(); });
    const bool wanted = animationActive_ && shownInAVisibleWindow(*this)
        && !(stillWhenMotionReduced_ && desktopReduceMotion().reduceMotion());
    const bool was = timer_.isActive();
    if (!wanted) {
        timer_.stop();
        releaseImages();
    } else if (!timer_.isActive()) {
        timer_.start(frameInterval_, [this] {
            // The clock moves before the repaint and the layout, so rings and centre content show
            // the same tick. `clock_` is not reset on a stop: a later start goes on from the
            // phases reached.
            clock_.tick(p_, frameInterval_);
            update();
            layoutCentre();
        });
    }
    if (was != timer_.isActive())
        Q_EMIT clockRunningChanged();
    // Starting or stopping the timer adds or removes the floating offset, so the children are
    // placed again.
    layoutCentre();
}

// The static pose is computed from the current parameters and leaves `clock_` untouched.
EnergyOrbClock EnergyOrbItem::shownClock() const
{
    return timer_.isActive() ? clock_ : EnergyOrbClock::staticPose(p_);
}

void EnergyOrbItem::paint(QPainter* painter)
{
    const EnergyOrbClock clock = shownClock();
    // The orb's dimensions come from this constant, not from the item: a larger item adds room
    // around the orb, a smaller one crops it.
    const double S = EnergyOrbPlan::orbSize;
    // Drawn into an image of the orb's own at the screen's pixels, handed over whole.
    // A blurred orb is drawn at half the screen's pixels (a quarter of the work for the rings and
    // the blur): the blur, wider than two of those pixels, leaves nothing finer to see.
    const double screenRatio = std::sqrt(std::abs(painter->deviceTransform().determinant()));
    // A blur of 4 points on a screen of ratio 1 gives 4 / 2 × 1 = 2 and halves the ratio to 0.5; a
    // blur of 3 gives 1.5 and keeps every pixel.
    const double ratio = blur_ / 2 * screenRatio >= 2 ? screenRatio / 2 : screenRatio;
    // Rounded up so that a fraction of a pixel at the edge is still covered, and at least 1 so
    // that an item without size never yields a null image to paint on.
    const QSize pixels(std::max(1, static_cast<int>(std::ceil(width() * ratio))),
                       std::max(1, static_cast<int>(std::ceil(height() * ratio))));
    if (frame_.size() != pixels)
        frame_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    // The buffer is reused between frames (and starts uninitialised), so the old content must be
    // cleared before anything is blended in.
    frame_.fill(Qt::transparent);
    QPointF centre(width() / 2, height() / 2);
    if (timer_.isActive())
        centre += EnergyOrbPlan::offset(p_, clock);
    const bool r = p_.reducedEffects;

    // The glow: violet into cyan into clear, softer and larger than the orb.
    {
        // This painter lives in its own block so that it has ended before `drawImageProjected()`
        // writes to the same image.
        QPainter glowPainter(&frame_);
        glowPainter.setRenderHint(QPainter::Antialiasing, true);
        glowPainter.scale(ratio, ratio);
        glowPainter.translate(centre);
        const double scale = EnergyOrbPlan::glowScale(p_, clock.morphPhase());
        glowPainter.scale(scale, scale);
        // The ellipse ends at 98 points while the gradient runs to 112, so its rim falls at 0.875
        // of the gradient, between cyan and clear. There about 0.42 of the cyan's alpha is left:
        // 0.05 for the full look.
        const double radius = 0.7 * S;
        QRadialGradient glow(QPointF(0, 0), 0.8 * S);
        QColor violet = colorFromHex(QStringLiteral("8B5CF6"));
        violet.setAlphaF(r ? 0.14 : 0.25);
        QColor cyan = colorFromHex(QStringLiteral("06B6D4"));
        cyan.setAlphaF(r ? 0.08 : 0.12);
        glow.setColorAt(0, violet);
        glow.setColorAt(0.375, violet);
        glow.setColorAt(0.7, cyan);
        glow.setColorAt(1, QColor(0, 0, 0, 0));
        glowPainter.setPen(Qt::NoPen);
        glowPainter.setBrush(glow);
        glowPainter.drawEllipse(QPointF(0, 0), radius, radius);
    }

    const QPainter::CompositionMode blend = OrbSurfaceBlendPolicy::blendMode(p_.isOnDarkSurface, Theme::shared().lightMode() == false);
    const std::vector<OrbRingLayer> rings = EnergyOrbPlan::rings(p_, clock);
    for (std::size_t i = 0; i < rings.size(); ++i) {
        const OrbRingLayer& ring = rings[i];
        // The flat rings carry twice the pixels they land on: the tilt towards the eye magnifies
        // the near side of a ring up to about twice.
        const RingImage& flat = ringImage(i, ring, blend, 2 * ratio);
        // Points per pixel of the flat image, which spans twice its extent: an extent of 80 points
        // on 320 pixels gives 0.5.
        const double toPoints = 2 * flat.extent / flat.image.width();
        const PlasmaRingGeometry g = PlasmaRingGeometry::at(ring.morphPhase, ring.morphAmount);
        // QTransform products apply from left to right: image pixels become points, the image's
        // middle moves to the origin, the ring is squashed, turned and tilted there, then it is
        // moved to the orb's centre and scaled to frame pixels. The tilt must come while the ring
        // is centred on the origin.
        const QTransform imageToFrame = QTransform::fromScale(toPoints, toPoints) * QTransform::fromTranslate(-flat.extent, -flat.extent)
                                        * g.transform(ring.size, ring.rotationDegrees, ring.axis)
                                        * QTransform::fromTranslate(centre.x(), centre.y()) * QTransform::fromScale(ratio, ratio);
        drawImageProjected(frame_, flat.image, imageToFrame, blend, flat.band);
    }
    // As the drawn blurs of the pages spread an edge over twice their blur: a Gaussian of half of it.
    if (blur_ > 0)
        blurImage(frame_, blur_ / 2 * ratio);
    // Smoothing is needed only when the half-size frame is stretched back to the screen's pixels.
    if (ratio != screenRatio)
        painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    // The target comes from the rounded-up pixel count, not from the item's size, which keeps the
    // scale exact: 141 points at ratio 1.25 take 177 pixels and are drawn 141.6 points wide.
    painter->drawImage(QRectF(0, 0, pixels.width() / ratio, pixels.height() / ratio), frame_);
    // A still orb is not painted again until something changes, and the item keeps what it drew:
    // the frame and the flat rings (1.9 MB at 320 points, four times that at twice the pixels) are
    // only worth keeping while it moves.
    if (!timer_.isActive())
        releaseImages();
}

void EnergyOrbItem::releaseImages()
{
    frame_ = QImage();
    ringImages_ = {};
}

std::size_t EnergyOrbItem::heldImageBytes() const
{
    std::size_t bytes = std::size_t(frame_.sizeInBytes());
    for (const RingImage& ring : ringImages_)
        bytes += std::size_t(ring.image.sizeInBytes());
    return bytes;
}

// Returns the flat picture of ring `index`, redrawing it only when something that shows in it has
// changed. Rotation, morph and axis are left out of the comparison because the projection in
// `paint()` applies them, so a ring that merely turns reuses its image. The reference holds until
// the next call that grows the vector or until `releaseImages()`; `paint()` is done with each one
// before asking for the next.
const EnergyOrbItem::RingImage& EnergyOrbItem::ringImage(std::size_t index, const OrbRingLayer& ring,
                                                         QPainter::CompositionMode blend, double pixelScale)
{
    if (ringImages_.size() <= index)
        ringImages_.resize(index + 1);
    RingImage& flat = ringImages_[index];
    if (!flat.image.isNull() && flat.size == ring.size && flat.lineWidth == ring.lineWidth && flat.blur == ring.blur
        && flat.opacity == ring.opacity && flat.gradient == ring.gradient && flat.blend == blend && flat.pixelScale == pixelScale)
        return flat;
    FlatOrbRing drawn = EnergyOrbPlan::flatRing(ring, blend, pixelScale);
    flat = {ring.size, ring.lineWidth, ring.blur, ring.opacity, ring.gradient, blend, pixelScale, drawn.extent,
            std::move(drawn.image), drawn.band};
    // Counts real redraws, not cache hits.
    ++ringImagesDrawn_;
    return flat;
}

CompactParticleOrbItem::CompactParticleOrbItem(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    setImplicitSize(18, 18);
    connect(&Theme::shared(), &Theme::appearanceChanged, this, [this] { update(); });
}

void CompactParticleOrbItem::setLevel(double level)
{
    if (level_ == level)
        return;
    level_ = level;
    update();
    Q_EMIT changed();
}

void CompactParticleOrbItem::setPaused(bool paused)
{
    if (paused_ == paused)
        return;
    paused_ = paused;
    update();
    Q_EMIT changed();
}

// The level is clamped to 0..1 and drives the glow and both sizes; pausing fixes the two opacities
// but leaves the sizes following the level. Level 0.5, not paused, gives 0.34 + 0.14 = 0.48, then
// 0.72, 12.5 and 13.1.
CompactParticleOrbItem::Look CompactParticleOrbItem::look(double level, bool paused)
{
    const double l = std::clamp(level, 0.0, 1.0);
    return {paused ? 0.22 : 0.34 + 0.28 * l, paused ? 0.35 : 0.72, 11 + 3 * l, 12 + 2.2 * l};
}

void CompactParticleOrbItem::paint(QPainter* painter)
{
    const Look l = look(level_, paused_);
    const Theme& t = Theme::shared();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->translate(width() / 2, height() / 2);
    painter->setPen(Qt::NoPen);
    // The radii here are absolute: the glow's 9 just fills the implicit 18 by 18 size, and a
    // larger item does not enlarge the drawing.
    QRadialGradient glow(QPointF(0, 0), 9);
    glow.setColorAt(0, t.alpha(t.ploxenBlue(), l.glowOpacity));
    glow.setColorAt(0.7, t.alpha(t.ploxenBlue(), l.glowOpacity * 0.6));
    glow.setColorAt(1, QColor(0, 0, 0, 0));
    painter->setBrush(glow);
    painter->drawEllipse(QPointF(0, 0), 9, 9);
    // The gradient is wider than the ellipse filled with it, so the core's edge cuts through the
    // colour before it has faded to clear.
    QRadialGradient core(QPointF(0, 0), 8.5);
    core.setColorAt(0.5 / 8.5, QColor::fromRgbF(1, 1, 1, l.coreWhiteOpacity));
    core.setColorAt(0.4, t.alpha(t.ploxenBlue(), 0.86));
    core.setColorAt(0.75, t.alpha(t.ploxenAccent(), 0.7));
    core.setColorAt(1, QColor(0, 0, 0, 0));
    painter->setBrush(core);
    painter->drawEllipse(QPointF(0, 0), l.coreSize / 2, l.coreSize / 2);
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.16), 0.8));
    painter->drawEllipse(QPointF(0, 0), l.rimSize / 2, l.rimSize / 2);
}

RecorderOrbItem::RecorderOrbItem(QQuickItem* parent) : EnergyOrbItem(parent)
{
    // The fields are written directly, not through the setters, so nothing is emitted or laid out
    // halfway through construction.
    p_.appState = QStringLiteral("idle");
    p_.useCompactWaveformOverlay = false;
    p_.motionReactivity = 0;
    p_.isOnDarkSurface = false;
    frameInterval_ = 1.0 / 24.0;
    ReduceMotionSetting& desktop = desktopReduceMotion();
    reduceMotion_ = desktop.reduceMotion();
    connect(&desktop, &ReduceMotionSetting::changed, this, [this, &desktop] { setReduceMotion(desktop.reduceMotion()); });
    applyTuning();
    // Any parameter set from outside is followed by the tuning: `setSpeedMultiplier(2)` stores 2,
    // emits, and the slot puts back 0.54 or 0.68. `applyTuning()` writes the fields itself and
    // does not emit `parametersChanged`, so this cannot loop.
    connect(this, &EnergyOrbItem::parametersChanged, this, [this] { applyTuning(); });
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this] { refreshActivity(); });
}

RecorderOrbItem::~RecorderOrbItem()
{
    // QObject would cut these connections only in its own destructor, after this class's members
    // are gone; a window signal in between would call into a half-destroyed orb.
    for (const auto& c : connections_)
        disconnect(c);
}

void RecorderOrbItem::applyTuning()
{
    // Calm and cheap: recording shows only as a faster, slightly livelier orb.
    p_.speedMultiplier = p_.isRecording ? 0.68 : 0.54;
    p_.ambientPulseAmount = p_.isRecording ? 0.022 : 0.014;
    p_.motionReactivity = 0;
    p_.useCompactWaveformOverlay = false;
    // All three must hold before the animation is switched on; `updateClock()` still adds its own
    // test of the window's visibility.
    const bool allowed = isVisible() && windowAllowsMotion_ && !reduceMotion_;
    if (animationActive_ != allowed) {
        animationActive_ = allowed;
        updateClock();
    }
}

void RecorderOrbItem::setReduceMotion(bool reduce)
{
    if (reduceMotion_ == reduce)
        return;
    reduceMotion_ = reduce;
    applyTuning();
    Q_EMIT windowAllowsMotionChanged();
}

// Reads the state afresh on each call. Without a window the window flags, occlusion included, all
// stay false, so `isAttached` is what tells a detached orb from one in an ordinary window.
RecorderOrbWindowState RecorderOrbItem::probeState() const
{
    RecorderOrbWindowState s;
    QWindow* w = window();
    s.isAttached = w != nullptr;
    s.isAppActive = QGuiApplication::applicationState() == Qt::ApplicationActive;
    s.isAppHidden = false;  // no such state on this desktop
    s.isKeyWindow = w && w->isActive();
    s.isWindowVisible = w && w->isVisible();
    s.isMiniaturized = w && w->windowStates().testFlag(Qt::WindowMinimized);
    s.isOccluded = w && !w->isExposed();
    for (const QQuickItem* item = this; item; item = item->parentItem()) {
        if (!item->isVisible())
            s.isViewHidden = true;
    }
    return s;
}

void RecorderOrbItem::itemChange(ItemChange change, const ItemChangeData& value)
{
    EnergyOrbItem::itemChange(change, value);
    // The new window is watched before the state is probed; leaving a scene passes null here.
    if (change == ItemSceneChange)
        watch(value.window);
    if (change == ItemSceneChange || change == ItemVisibleHasChanged)
        refreshActivity();
}

void RecorderOrbItem::watch(QWindow* window)
{
    for (const auto& c : connections_)
        disconnect(c);
    connections_.clear();
    watched_ = window;
    if (!window) {
        publish(false);
        return;
    }
    connections_ << connect(window, &QWindow::activeChanged, this, [this] { refreshActivity(); })
                 << connect(window, &QWindow::visibleChanged, this, [this] { refreshActivity(); })
                 << connect(window, &QWindow::windowStateChanged, this, [this] { refreshActivity(); })
                 << connect(window, &QWindow::visibilityChanged, this, [this] { refreshActivity(); });
}

void RecorderOrbItem::refreshActivity()
{
    publish(probeState().allowsMotion());
}

// Takes note of the latest answer and delivers it from the event loop, once for a burst of window
// signals. Going true, false, true within one turn causes a single delivery of true; if the last
// value equals the one in force, nothing is emitted. `published_` starts empty, so even a first
// false is not mistaken for a repeat.
void RecorderOrbItem::publish(bool allows)
{
    if (published_ == allows)
        return;
    published_ = allows;
    if (deliveryScheduled_)
        return;
    deliveryScheduled_ = true;
    QPointer<RecorderOrbItem> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self)
            return;
        // Cleared before the value is applied, so that a `publish()` caused by the tuning or by a
        // slot of the signal can schedule another delivery.
        self->deliveryScheduled_ = false;
        // Read now rather than captured when the timer was set, so that answers which arrived in
        // the meantime count.
        const bool value = self->published_.value_or(false);
        if (self->windowAllowsMotion_ != value) {
            self->windowAllowsMotion_ = value;
            self->applyTuning();
            Q_EMIT self->windowAllowsMotionChanged();
        }
    });
}

}  // namespace ploxen
