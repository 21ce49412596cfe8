#pragma once

// The preview panel on screen: a transparent Qt Quick window at the pill's level that never takes
// focus, holding NodePreviewCard.qml. Its moves and fades run on the UI frame clock along the
// exact timing curves they are given; the window's opacity is the card's, so no compositor is
// needed for the fade itself.

#include "ui/overlay/NodePreviewPanel.h"
#include "ui/theme/AnimatedValue.h"
#include "ui/theme/FrameTimer.h"

#include <QObject>
#include <QStringList>

#include <memory>

class QQmlComponent;
class QQmlEngine;
class QQuickItem;
class QQuickWindow;

namespace ploxen {

class QuickNodePreviewPanel final : public QObject, public NodePreviewPanel {
    Q_OBJECT
public:
    QuickNodePreviewPanel();
    ~QuickNodePreviewPanel() override;

    void setContent(NodePreviewType type, const QString& text, std::function<void()> onTap) override;
    void setFrame(const QRectF& frame, double opacity) override;
    void animateTo(const QRectF& frame, double opacity, double duration, CubicBezier curve,
                   std::function<void()> completion) override;
    void orderFront() override;
    void orderOut() override;
    bool isVisible() const override;
    QRectF frame() const override { return frame_; }
    double opacity() const override { return opacity_; }
    bool takesClicks() const override { return takesClicks_; }
    void setTakesClicks(bool takesClicks) override;

    QQuickWindow* window() const { return window_.get(); }
    QQuickItem* card() const { return card_; }
    const QStringList& qmlIssues() const { return qmlIssues_; }

private Q_SLOTS:
    void cardTapped();

private:
    void apply();
    void step();

    std::unique_ptr<QQmlEngine> engine_;
    std::unique_ptr<QQuickWindow> window_;
    std::unique_ptr<QQmlComponent> component_;
    QQuickItem* card_ = nullptr;
    std::function<void()> onTap_;
    QRectF frame_;
    double opacity_ = 1;
    bool takesClicks_ = false;
    AnimatedValue x_;
    AnimatedValue y_;
    AnimatedValue fade_;
    FrameTimer timer_;
    std::function<void()> completion_;
    QStringList qmlIssues_;
};

}  // namespace ploxen
