/*
 * Computes a popover's corner and tail offset from plain geometry: it places the popover by its
 * anchor, clamps it to the screen, then measures the tail from the clamped position.
 */
#include "ui/account/TrayPopoverPlacement.h"

#include <algorithm>

namespace ploxen {

TrayPopoverPlacement TrayPopoverPlacement::place(const std::optional<QRect>& trayIcon, const QPoint& pointer, const QSize& size,
                                                 const QRect& screen)
{
    const QRect anchor = trayIcon && trayIcon->isValid() ? *trayIcon : QRect(pointer, QSize(1, 1));
    TrayPopoverPlacement placed;
    const int centreX = anchor.center().x();
    int x = centreX - kTailInset - kTailWidth / 2;
    int y = 0;
    // A tray in the lower half of the screen (a bottom panel) gets the popover above it.
    const bool above = screen.isValid() ? anchor.center().y() > screen.center().y() : false;
    placed.tailOnTop = !above;
    y = above ? anchor.top() - kGap - size.height() : anchor.bottom() + 1 + kGap;
    if (screen.isValid()) {
        // QRect::right() is left + width - 1, hence the + 1. The inner max keeps the bounds in
        // order, as std::clamp requires, and pins a too wide popover to the left edge.
        x = std::clamp(x, screen.left(), std::max(screen.left(), screen.right() + 1 - size.width()));
        y = std::clamp(y, screen.top(), std::max(screen.top(), screen.bottom() + 1 - size.height()));
    }
    placed.topLeft = QPoint(x, y);
    // With the anchor's centre at 1880, a popover 300 wide and a screen from 0 to 1919, x drops
    // from 1836 to 1620 and the tail moves to 250.
    const int tailLeft = centreX - kTailWidth / 2 - x;
    placed.tailX = std::clamp(tailLeft, 14, std::max(14, size.width() - 14 - kTailWidth));
    return placed;
}

}  // namespace ploxen
