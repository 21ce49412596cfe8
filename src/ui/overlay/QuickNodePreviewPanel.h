#pragma once

// The preview panel on screen: a floating card window at the pill's level, placed exactly and
// never taking focus, holding NodePreviewCard.qml. Its moves and fades run on the UI frame clock
// along the exact timing curves they are given; the window's opacity is the card's, so no
// compositor is needed for the fade itself.

#include "ui/overlay/NodePreviewPanel.h"

#include <QObject>
#include <QStringList>

#include <memory>

class QQuickItem;
class QQuickWindow;

namespace ploxen {

class FloatingCardWindow;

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
    QRectF frame() const override;
    double opacity() const override;
    bool takesClicks() const override;
    void setTakesClicks(bool takesClicks) override;

    QQuickWindow* window() const;
    QQuickItem* card() const;
    QStringList qmlIssues() const;

private Q_SLOTS:
    void cardTapped();

private:
    std::unique_ptr<FloatingCardWindow> panel_;
    std::function<void()> onTap_;
};

}  // namespace ploxen
