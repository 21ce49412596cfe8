#pragma once

// Without a compositor a translucent window has no alpha blending: its clear pixels show black
// instead of the windows beneath. Such a window is clipped to what it draws (its mask), so the
// screen around the drawn shape keeps what lies beneath. With a compositor nothing is clipped.
// The shape is either set directly or follows the Qt Quick items named "windowShape" (rectangles,
// rounded by their radius) under a content item, through moves, resizes, scaling and showing.

#include <QObject>
#include <QPointer>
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

    // Clips the window to `region` (window coordinates); unchanged regions are not sent again.
    void setShape(const QRegion& region);
    // Clips the window to the items named "windowShape" under `content` and keeps following them.
    // A content without any leaves the window unclipped.
    void follow(QQuickItem* content);
    bool clips() const { return !hasCompositor_; }
    const QRegion& shape() const { return shape_; }

private:
    void reshapeToItems();

    QWindow& window_;
    bool hasCompositor_;
    QRegion shape_;
    QList<QPointer<QQuickItem>> items_;
};

}  // namespace ploxen
