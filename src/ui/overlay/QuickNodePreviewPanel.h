#pragma once

// The preview panel on screen: a floating card window at the pill's level, placed exactly and
// never taking focus, holding NodePreviewCard.qml. Its moves and fades run on the UI frame clock
// along the exact timing curves they are given; the window's opacity is the card's, so no
// compositor is needed for the fade itself.
// The card window, with a QML engine of its own (about 1.5 MB), is built when a card is first
// given or shown, not with the pill: most runs never show one, and it is let go again at rest.
// Without it the panel keeps the frame, opacity and click policy it is told and hands them to the
// window it builds.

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
    bool releaseWhileHidden() override;
    bool pointerInside() const override;
    void setPointerWatcher(std::function<void(bool inside)> watcher) override;

    // These build the card window if it is not built yet.
    QQuickWindow* window() const;
    QQuickItem* card() const;
    QStringList qmlIssues() const;

private Q_SLOTS:
    void cardTapped();
    void cardHoverChanged();

private:
    FloatingCardWindow& built() const;

    mutable std::unique_ptr<FloatingCardWindow> panel_;
    std::function<void()> onTap_;
    std::function<void(bool)> pointerWatcher_;
    // What the window takes once built.
    QRectF frame_{QPointF(0, 0), cardPanelSize};
    double opacity_ = 1;
    bool takesClicks_ = false;
};

}  // namespace ploxen
