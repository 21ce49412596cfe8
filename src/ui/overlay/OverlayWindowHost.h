#pragma once

// What the overlay window needs of the desktop: a frameless, always-on-top window that never takes
// focus, sized 400 × 92 and showing the pill view; the screen to place it on; the pointer; which
// part of the window takes the mouse; a small menu; and a separate transparent window for the
// release poof. `QuickOverlayWindowHost` is the real one (X11 or offscreen); tests use a recording
// fake. The host reports pointer events and application activity back to the window through
// `OverlayWindowHostEvents`. Main thread only.

#include <QList>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QRegion>
#include <QString>

#include <functional>
#include <optional>

namespace ploxen {

class OverlayPillView;

class OverlayWindowHostEvents {
public:
    virtual ~OverlayWindowHostEvents() = default;
    // Global pointer positions; view coordinates for moves and presses.
    virtual void handleMouseEntered(QPointF global) = 0;
    virtual void handleMouseExited(QPointF global) = 0;
    virtual void handleMouseMoved(QPointF viewPoint) = 0;
    virtual void handleMouseDown(QPointF viewPoint) = 0;
    virtual void handleApplicationActivityChanged(bool active) = 0;
};

class OverlayWindowHost {
public:
    struct MenuItem {
        QString code;
        QString title;
        bool checked = false;
    };
    struct PoofRun {
        QRect frame;              // the poof window, global
        QRectF pillRect;          // the pill inside it
        double duration = 0.75;   // seconds
        std::function<void()> onComplete;
    };

    virtual ~OverlayWindowHost() = default;

    virtual void attach(OverlayPillView& view, OverlayWindowHostEvents& events) = 0;
    // The available area (without panels) of the screen the pill belongs on; none without screens.
    virtual std::optional<QRect> screenAvailableGeometry() const = 0;
    // The window's frame in global coordinates.
    virtual QRect frame() const = 0;
    virtual void setPosition(QPoint topLeft) = 0;
    virtual void orderFront() = 0;
    virtual void orderOut() = 0;
    virtual bool isVisible() const = 0;
    // Draws the current view now instead of at the next frame.
    virtual void displayNow() = 0;
    // Asks for a redraw at the next frame.
    virtual void requestUpdate() = 0;
    virtual QPointF cursorPosition() const = 0;
    // The part of the window (window coordinates) that takes mouse events; everything else lets
    // them through to the windows beneath. An empty region takes none.
    virtual void setInputRegion(const QRegion& region) = 0;
    virtual void popUpMenu(const QList<MenuItem>& items, QPoint global, std::function<void(const QString& code)> chosen) = 0;
    virtual void startPoof(PoofRun run) = 0;
    virtual void stopPoof() = 0;
    virtual void destroyPoof() = 0;
};

}  // namespace ploxen
