/*
 * Stacks the surfaces at the top of the screen so that none covers the pill or one before it. Each
 * change to the pill or a surface's own place leads to relayout(), which starts again from the own
 * places, so surfaces move back up when room is freed. The caller of place() gets its frame as the
 * result; other showing surfaces hear of theirs through moved().
 */
#include "ui/overlay/TopOfScreenLayout.h"

#include "platform/ScreenEdgeReservation.h"

#include <QList>

namespace ploxen {

namespace {

// The enum's order is the array index and thus the stacking order: reordering it changes which
// surface gives way.
std::size_t indexOf(TopOfScreenLayout::Surface surface)
{
    return static_cast<std::size_t>(surface);
}

}  // namespace

TopOfScreenLayout::TopOfScreenLayout(QObject* parent) : QObject(parent) {}

TopOfScreenLayout::~TopOfScreenLayout() = default;

TopOfScreenLayout& TopOfScreenLayout::shared()
{
    static TopOfScreenLayout layout;
    return layout;
}

TopOfScreenLayout::Frames TopOfScreenLayout::stacked(const std::optional<QRectF>& pill, const Frames& ownPlaces)
{
    Frames frames{};
    QList<QRectF> taken;
    if (pill && !pill->isEmpty())
        taken << *pill;
    for (std::size_t i = 0; i < ownPlaces.size(); ++i) {
        if (!ownPlaces[i])
            continue;
        // With the pill at 0 to 50 and a taken frame at 60 to 100, a 30-high frame wanting top 40
        // goes to 54, then to 104. Each move goes strictly down past one of finitely many frames,
        // so the loop ends.
        QRectF frame = *ownPlaces[i];
        // Moving under one may land on another that lies lower: go on until nothing is covered.
        for (bool moved = true; moved;) {
            moved = false;
            for (const QRectF& other : std::as_const(taken)) {
                if (frame.intersects(other)) {
                    frame.moveTop(other.bottom() + gap);
                    moved = true;
                }
            }
        }
        frames[i] = frame;
        taken << frame;
    }
    return frames;
}

QRect TopOfScreenLayout::usableArea(const QRect& available) const
{
    return pillStrip_ ? pillStrip_->withoutOwnStrip(available) : available;
}

QRect TopOfScreenLayout::areaBelowPillStrip(const QRect& available) const
{
    const std::optional<ScreenEdgeReservation::TopStrip> strip = pillStrip_ ? pillStrip_->lastReserved() : std::nullopt;
    // A strip on another screen takes nothing from this one.
    if (!strip || !strip->area.intersects(available))
        return available;
    QRect area = available;
    // QRect::bottom() is the last row inside: a strip from 0 with height 60 has bottom 59, so the
    // area starts at 60.
    area.setTop(std::max(available.top(), strip->rect().bottom() + 1));
    return area;
}

void TopOfScreenLayout::setPillFrame(const std::optional<QRectF>& frame)
{
    if (frame == pill_)
        return;
    pill_ = frame;
    relayout(std::nullopt);
}

QRectF TopOfScreenLayout::place(Surface surface, const QRectF& ownPlace)
{
    ownPlaces_[indexOf(surface)] = ownPlace;
    relayout(surface);
    return frames_[indexOf(surface)].value_or(ownPlace);
}

void TopOfScreenLayout::release(Surface surface)
{
    if (!ownPlaces_[indexOf(surface)])
        return;
    ownPlaces_[indexOf(surface)].reset();
    relayout(surface);
}

std::optional<QRectF> TopOfScreenLayout::frame(Surface surface) const
{
    return frames_[indexOf(surface)];
}

void TopOfScreenLayout::relayout(std::optional<Surface> placing)
{
    const Frames before = frames_;
    // Stored before any signal goes out, so a slot that asks for frame() sees the new layout.
    frames_ = stacked(pill_, ownPlaces_);
    for (std::size_t i = 0; i < frames_.size(); ++i) {
        const auto surface = static_cast<Surface>(i);
        // The surface being placed or released learns its frame from the call itself.
        if (surface == placing || !frames_[i] || frames_[i] == before[i])
            continue;
        Q_EMIT moved(surface, *frames_[i]);
    }
}

}  // namespace ploxen
