#pragma once

// The pill's real window: a 400 × 92 Qt Quick window without frame or focus that stays above the
// other windows and is placed exactly (the window manager leaves it alone), with the pill item as
// its content. On X11 its input region is set through the SHAPE extension, so clicks outside the
// pill reach the windows beneath without any watch on the pointer; without a compositor the
// window is clipped to the pill (and its badge), since transparent pixels would show black. The
// release poof gets a second transparent window that never takes input. Offscreen the same
// windows exist and render; only the input region is merely remembered.

#include "ui/overlay/OverlayWindowHost.h"

#include <QObject>
#include <QPointer>
#include <QRegion>

#include <memory>

class QQuickWindow;

namespace ploxen {

class OverlayPillItem;
class WindowShapeClip;
class OverlayPoofView;

class QuickOverlayWindowHost final : public QObject, public OverlayWindowHost {
    Q_OBJECT
public:
    explicit QuickOverlayWindowHost(bool hasCompositor, QObject* parent = nullptr);
    ~QuickOverlayWindowHost() override;

    void attach(OverlayPillView& view, OverlayWindowHostEvents& events) override;
    std::optional<QRect> screenAvailableGeometry() const override;
    QRect frame() const override;
    void setPosition(QPoint topLeft) override;
    void orderFront() override;
    void orderOut() override;
    bool isVisible() const override;
    void displayNow() override;
    void requestUpdate() override;
    QPointF cursorPosition() const override;
    void setInputRegion(const QRegion& region) override;
    void popUpMenu(const QList<MenuItem>& items, QPoint global, std::function<void(const QString&)> chosen) override;
    void startPoof(PoofRun run) override;
    void stopPoof() override;
    void destroyPoof() override;

    QQuickWindow* window() const { return window_.get(); }
    QQuickWindow* poofWindow() const { return poofWindow_.get(); }
    OverlayPillItem* pillItem() const { return pillItem_; }
    const QRegion& inputRegion() const { return inputRegion_; }

private:
    void applyInputShape();
    void updateClipMask();

    std::unique_ptr<QQuickWindow> window_;
    OverlayPillItem* pillItem_ = nullptr;
    OverlayPillView* view_ = nullptr;
    OverlayWindowHostEvents* events_ = nullptr;
    QRegion inputRegion_;
    WindowShapeClip* clip_ = nullptr;
    std::unique_ptr<QQuickWindow> poofWindow_;
    OverlayPoofView* poofView_ = nullptr;
};

}  // namespace ploxen
