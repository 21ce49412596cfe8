#pragma once

#include "app/shell/StatusItem.h"

#include <QObject>

#include <memory>

class QQmlEngine;
class QQuickWindow;

namespace ploxen {

// The welcome popover as a small frameless QML window placed under the tray icon.
class QmlWelcomePopover final : public QObject, public WelcomePopover {
    Q_OBJECT
public:
    explicit QmlWelcomePopover(QObject* parent = nullptr);
    ~QmlWelcomePopover() override;

    bool isShown() const override;
    void show(const QRect& anchor, bool signedIn) override;
    void close() override;
    void setClosedHandler(std::function<void()> handler) override;

    // Where a popover of `size` goes for `anchor`: centred below it, kept inside `screen`, and
    // above it when there is no room below (a tray at the bottom of the screen); without an anchor,
    // the screen's top right corner.
    static QPoint placement(const QRect& anchor, const QSize& size, const QRect& screen);

    QQuickWindow* window() const { return window_.get(); }

private:
    std::unique_ptr<QQmlEngine> engine_;
    std::unique_ptr<QQuickWindow> window_;
    std::function<void()> closed_;
};

}  // namespace ploxen
