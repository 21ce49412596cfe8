#include "ui/theme/WindowShapeClip.h"

#include "ui/theme/PlatformVisuals.h"

#include <QPainterPath>
#include <QQuickItem>
#include <QWindow>

namespace ploxen {

WindowShapeClip::WindowShapeClip(QWindow& window, bool hasCompositor)
    : QObject(&window)
    , window_(window)
    , hasCompositor_(hasCompositor)
{
}

WindowShapeClip::WindowShapeClip(QWindow& window)
    : WindowShapeClip(window, PlatformVisuals::hasCompositor())
{
}

WindowShapeClip::~WindowShapeClip() = default;

void WindowShapeClip::setShape(const QRegion& region)
{
    if (hasCompositor_ || region == shape_)
        return;
    shape_ = region;
    window_.setMask(region);
}

void WindowShapeClip::follow(QQuickItem* content)
{
    if (hasCompositor_ || !content)
        return;
    QList<QQuickItem*> found = content->findChildren<QQuickItem*>(QString::fromLatin1(shapeItemName));
    if (content->objectName() == QLatin1String(shapeItemName))
        found.prepend(content);
    const auto reshape = [this] { reshapeToItems(); };
    // A shape item moves with its ancestors too (anchors, scale): follow the whole chain up to the content.
    QList<QQuickItem*> watched;
    for (QQuickItem* item : found) {
        items_.append(item);
        for (QQuickItem* link = item; link; link = link->parentItem()) {
            if (!watched.contains(link))
                watched.append(link);
            if (link == content)
                break;
        }
    }
    for (QQuickItem* item : watched) {
        for (auto signal : {&QQuickItem::xChanged, &QQuickItem::yChanged, &QQuickItem::widthChanged, &QQuickItem::heightChanged,
                            &QQuickItem::scaleChanged, &QQuickItem::visibleChanged})
            connect(item, signal, this, reshape);
    }
    reshapeToItems();
}

void WindowShapeClip::reshapeToItems()
{
    if (items_.isEmpty())
        return;
    QRegion region;
    for (const QPointer<QQuickItem>& item : std::as_const(items_)) {
        if (!item || !item->isVisible() || item->width() <= 0 || item->height() <= 0)
            continue;
        const QRectF scene = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        const double radius = item->property("radius").toDouble() * scene.width() / item->width();
        QPainterPath path;
        path.addRoundedRect(scene, radius, radius);
        region += QRegion(path.toFillPolygon().toPolygon());
    }
    // An empty mask would mean "unclipped": with nothing visible the last shape stays.
    if (!region.isEmpty())
        setShape(region);
}

}  // namespace ploxen
