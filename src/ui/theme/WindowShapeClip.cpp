#include "ui/theme/WindowShapeClip.h"

#include "ui/notch/TopAttachedNotchShape.h"
#include "ui/theme/PlatformVisuals.h"

#include <QImage>
#include <QPainter>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTransform>
#include <QWindow>

#include <utility>
#include <vector>

namespace ploxen {

namespace {

// A shape outside every window: X shows nothing of a window cut to it (an empty mask would mean
// "unclipped" instead).
const QRegion kNothingShows(-1, -1, 1, 1);

}  // namespace

WindowShapeClip::WindowShapeClip(QWindow& window, bool hasCompositor)
    : QObject(&window)
    , window_(window)
    , hasCompositor_(hasCompositor)
{
    auto* quick = qobject_cast<QQuickWindow*>(&window);
    if (hasCompositor_ || !quick)
        return;
    waitsForFrames_ = true;
    // The render thread syncs with the main thread blocked, and swaps later on its own.
    connect(quick, &QQuickWindow::beforeSynchronizing, this, [this] { drawing_ = shape_; }, Qt::DirectConnection);
    connect(quick, &QQuickWindow::frameSwapped, this, [this] {
        QMetaObject::invokeMethod(this, [this, drawn = drawing_] {
            drawn_ = drawn;
            send();
        }, Qt::QueuedConnection);
    }, Qt::DirectConnection);
    // A window shown again shows nothing until it has drawn a frame.
    connect(quick, &QWindow::visibleChanged, this, [this](bool visible) {
        if (visible)
            return;
        drawn_ = QRegion();
        send();
    });
}

WindowShapeClip::WindowShapeClip(QWindow& window)
    : WindowShapeClip(window, PlatformVisuals::hasCompositor())
{
}

WindowShapeClip::~WindowShapeClip() = default;

QRegion WindowShapeClip::coveredPixels(const QList<QPainterPath>& outlines, const QRect& bounds)
{
    if (bounds.isEmpty() || outlines.isEmpty())
        return {};
    QImage coverage(bounds.size(), QImage::Format_Alpha8);
    coverage.fill(0);
    {
        QPainter painter(&coverage);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.translate(-bounds.topLeft());
        // One by one: paths of opposite winding would cancel each other out in one fill.
        for (const QPainterPath& outline : outlines)
            painter.fillPath(outline, Qt::black);
    }
    // Rows whose runs equal the row above grow that row's rectangles, so a plain rectangle stays one.
    std::vector<QRect> rects;
    std::vector<std::pair<int, int>> previousRuns;
    std::size_t previousFirst = 0;
    std::vector<std::pair<int, int>> runs;
    for (int y = 0; y < coverage.height(); ++y) {
        runs.clear();
        const uchar* line = coverage.constScanLine(y);
        for (int x = 0; x < coverage.width();) {
            if (line[x] != 255) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < coverage.width() && line[x] == 255)
                ++x;
            runs.emplace_back(start, x);
        }
        if (!runs.empty() && runs == previousRuns) {
            for (std::size_t i = previousFirst; i < rects.size(); ++i)
                rects[i].setBottom(rects[i].bottom() + 1);
            continue;
        }
        previousFirst = rects.size();
        for (const auto& [start, end] : runs)
            rects.emplace_back(bounds.left() + start, bounds.top() + y, end - start, 1);
        previousRuns.swap(runs);
    }
    QRegion region;
    region.setRects(rects.data(), static_cast<int>(rects.size()));
    return region;
}

void WindowShapeClip::setShape(const QRegion& region)
{
    if (hasCompositor_ || region == shape_)
        return;
    shape_ = region;
    send();
}

void WindowShapeClip::setOutlines(const QList<QPainterPath>& outlines)
{
    if (hasCompositor_ || (outlines == outlines_ && window_.size() == outlinedSize_))
        return;
    outlines_ = outlines;
    outlinedSize_ = window_.size();
    const QRegion region = coveredPixels(outlines, QRect(QPoint(0, 0), window_.size()));
    // An empty mask would mean "unclipped": with nothing to show the last shape stays.
    if (!region.isEmpty())
        setShape(region);
}

void WindowShapeClip::setHidden(bool hidden)
{
    if (hasCompositor_ || hidden == hidden_)
        return;
    hidden_ = hidden;
    send();
}

void WindowShapeClip::send()
{
    if (shape_.isEmpty() && !hidden_)
        return;
    QRegion shown = hidden_ ? QRegion() : waitsForFrames_ ? shape_.intersected(drawn_) : shape_;
    if (shown.isEmpty())
        shown = kNothingShows;
    if (shown != window_.mask())
        window_.setMask(shown);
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
    // Transforms (a Scale that springs) change no item property: every frame drawn looks again.
    if (auto* quick = qobject_cast<QQuickWindow*>(&window_); quick && !items_.isEmpty())
        connect(quick, &QQuickWindow::afterAnimating, this, reshape);
    reshapeToItems();
}

void WindowShapeClip::reshapeToItems()
{
    if (items_.isEmpty())
        return;
    QList<QPainterPath> outlines;
    for (const QPointer<QQuickItem>& item : std::as_const(items_)) {
        if (!item || !item->isVisible() || item->width() <= 0 || item->height() <= 0)
            continue;
        bool invertible = false;
        const QTransform toScene = item->itemTransform(nullptr, &invertible);
        if (!invertible)
            continue;
        const QRectF rect(0, 0, item->width(), item->height());
        const double radius = item->property("radius").toDouble();
        const double flare = item->property("flareRadius").toDouble();
        QPainterPath outline;
        if (flare > 0)
            outline = TopAttachedNotchShape::path(rect, flare, radius);
        else
            outline.addRoundedRect(rect, radius, radius);
        outlines << toScene.map(outline);
    }
    setOutlines(outlines);
}

}  // namespace ploxen
