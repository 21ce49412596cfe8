#pragma once

// Without a compositor a translucent window has no alpha blending: its clear pixels show black
// instead of the windows beneath, and a pixel half covered by an antialiased edge shows half
// dark. Such a window is clipped to the pixels its shape covers whole (its mask), so the screen
// around the drawn shape keeps what lies beneath. With a compositor nothing is clipped.
// The shape is either set directly or follows the Qt Quick items named "windowShape" under a
// content item: rectangles rounded by their `radius`, or, with a `flareRadius`, the outline of a
// panel hanging from the top edge (top corners flaring outward by it, bottom corners rounded by
// `radius`); through moves, resizes, scaling, transforms and showing. A Qt Quick window draws its
// frames later than its shape changes, and pixels it has not drawn yet show what the screen held
// there (black, or an old picture): it shows only what both its last drawn frame and its new shape
// cover until a frame drawn for the new shape is on the screen, and nothing before its first.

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
    // The shape asked for; until its frame is drawn the window may show less.
    const QRegion& shape() const { return shape_; }

private:
    void reshapeToItems();
    void send();

    QWindow& window_;
    bool hasCompositor_;
    bool hidden_ = false;
    QRegion shape_;
    // For a Qt Quick window: the shape its last frame on the screen was drawn for, and the one of
    // the frame being drawn (render thread).
    bool waitsForFrames_ = false;
    QRegion drawn_;
    QRegion drawing_;
    QList<QPainterPath> outlines_;
    QSize outlinedSize_;
    QList<QPointer<QQuickItem>> items_;
};

}  // namespace ploxen
