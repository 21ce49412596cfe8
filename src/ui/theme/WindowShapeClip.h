#pragma once

// Without a compositor a translucent window has no alpha blending: its clear pixels show black
// instead of the windows beneath, and a pixel half covered by an antialiased edge shows half
// dark. Such a window is clipped to the pixels its shape covers whole (its mask), so the screen
// around the drawn shape keeps what lies beneath. With a compositor nothing is clipped.
// The shape is either set directly or follows the Qt Quick items named "windowShape" under a
// content item: rectangles rounded by their `radius`, or, with a `flareRadius`, the outline of a
// panel hanging from the top edge (top corners flaring outward by it, bottom corners rounded by
// `radius`); through moves, resizes, scaling, transforms and showing.

#include <QList>
#include <QObject>
#include <QPainterPath>
#include <QPointer>
#include <QRect>
#include <QRegion>

class QQuickItem;
class QWindow;

namespace ploxen {

class WindowShapeClip final : public QObject {
    Q_OBJECT
public:
    // The shape item's object name in QML.
    static constexpr const char* shapeItemName = "windowShape";

    explicit WindowShapeClip(QWindow& window, bool hasCompositor);
    // Asks the desktop whether a compositor runs.
    explicit WindowShapeClip(QWindow& window);
    ~WindowShapeClip() override;

    // The pixels that one of `outlines` covers whole, within `bounds`.
    static QRegion coveredPixels(const QList<QPainterPath>& outlines, const QRect& bounds);

    // Clips the window to `region` (window coordinates); unchanged regions are not sent again.
    void setShape(const QRegion& region);
    // Clips the window to the pixels that one of `outlines` (window coordinates) covers whole.
    void setOutlines(const QList<QPainterPath>& outlines);
    // A hidden window shows nothing (a clear window would show black); its shape is kept.
    void setHidden(bool hidden);
    // Clips the window to the items named "windowShape" under `content` and keeps following them.
    // A content without any leaves the window unclipped.
    void follow(QQuickItem* content);
    bool clips() const { return !hasCompositor_; }
    const QRegion& shape() const { return shape_; }

private:
    void reshapeToItems();
    void send();

    QWindow& window_;
    bool hasCompositor_;
    bool hidden_ = false;
    QRegion shape_;
    QList<QPainterPath> outlines_;
    QSize outlinedSize_;
    QList<QPointer<QQuickItem>> items_;
};

}  // namespace ploxen
