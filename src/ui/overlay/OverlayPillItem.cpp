#include "ui/overlay/OverlayPillItem.h"

#include "ui/overlay/OverlayPillPainter.h"
#include "ui/overlay/OverlayPillView.h"
#include "ui/overlay/OverlayWindowHost.h"
#include "ui/visuals/Waveforms.h"

#include <QCursor>
#include <QHoverEvent>
#include <QMouseEvent>

namespace ploxen {

OverlayPillItem::OverlayPillItem(QQuickItem* parent)
    : QQuickPaintedItem(parent)
    , compactWaveform_(new CompactWaveformItem(this))
{
    setAntialiasing(true);
    setFillColor(Qt::transparent);
    setAcceptHoverEvents(true);
    setAcceptedMouseButtons(Qt::LeftButton);
    setWidth(OverlayPillView::viewWidth);
    setHeight(OverlayPillView::viewHeight);
    compactWaveform_->setVisible(false);
}

OverlayPillItem::~OverlayPillItem() = default;

void OverlayPillItem::setView(OverlayPillView* view)
{
    if (view_)
        disconnect(view_, nullptr, this, nullptr);
    view_ = view;
    if (!view_)
        return;
    connect(view_, &OverlayPillView::displayNeeded, this, [this] { update(); });
    connect(view_, &OverlayPillView::hostedViewsChanged, this, [this] { syncHostedViews(); });
    syncHostedViews();
    update();
}

void OverlayPillItem::syncHostedViews()
{
    if (!view_)
        return;
    const OverlayPillView::HostedView& compact = view_->compactWaveform();
    compactWaveform_->setVisible(compact.visible);
    compactWaveform_->setLevel(compact.level);
    compactWaveform_->setAnimationActive(compact.animationActive);
    if (compact.visible) {
        compactWaveform_->setPosition(compact.frame.topLeft());
        compactWaveform_->setSize(compact.frame.size());
    }
}

void OverlayPillItem::paint(QPainter* painter)
{
    if (view_)
        OverlayPillPainter::paint(*painter, *view_);
}

void OverlayPillItem::hoverEnterEvent(QHoverEvent* event)
{
    if (events_)
        events_->handleMouseEntered(mapToGlobal(event->position()));
}

void OverlayPillItem::hoverLeaveEvent(QHoverEvent* event)
{
    Q_UNUSED(event);
    if (events_)
        events_->handleMouseExited(QCursor::pos());
}

void OverlayPillItem::hoverMoveEvent(QHoverEvent* event)
{
    if (events_)
        events_->handleMouseMoved(event->position());
}

void OverlayPillItem::mousePressEvent(QMouseEvent* event)
{
    if (events_)
        events_->handleMouseDown(event->position());
    event->accept();
}

}  // namespace ploxen
